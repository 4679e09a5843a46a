// The editor's part of the modality lines, tab "Modalidade Pagamento": the line query and its totals, the
// "Valor Carteira" header, the grid and its three commands, a new line's defaults and the checks of a post; the
// modality window, created once with the editor.
#include "finance/payable/modality/linhas_modalidade.h"
#include "finance/payable/modality/tf_titulo_pagar_detalhe_modalidade.h"
#include "finance/payable/modality/verificacoes_linha.h"
#include "finance/payable/tf_titulo_pagar.h"
#include "finance/payable/tf_titulo_pagar_detalhe.h"
#include "frame/routines/database_routines.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/data_aware.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/messages.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/panel.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include <optional>

namespace finance {

namespace {

const QString kFormatoModalidade = QStringLiteral("##,###,##0.00");

db::Decimal decimalCampo(const db::Field& f) { return f.isNull() ? db::Decimal() : f.asDecimal(); }

db::Decimal decimalValor(const QVariant& v)
{
    db::Decimal d;
    return db::toDecimal(v, d) ? d : db::Decimal();
}

bool editavel(const db::Query& t) { return t.state() == db::DatasetState::Edit || t.state() == db::DatasetState::Insert; }

db::Query& tituloDe(const TF_Titulo_Pagar_Detalhe& e) { return *e.Registro->Q_TituloPagar; }

bool devolucao(const TF_Titulo_Pagar_Detalhe& e) { return e.Registro->utiliza_devolucao == 1; }

QVariant sequencialDe(const TF_Titulo_Pagar_Detalhe& e)
{
    return tituloDe(e).fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).value();
}

void focaSePuder(ui::Control* c)
{
    if (c && c->enabled() && c->visible() && c->canFocus())
        c->setFocus();
}

// The lines and their totals read again.
void reabreLinhas(TF_Titulo_Pagar_Detalhe& e)
{
    LinhasModalidadeTitulo& l = *e.linhasModalidade;
    const QVariant titulo = sequencialDe(e);
    l.abre(titulo);
    l.abreTotal(titulo);
}

// A. Formats, what is still to assign, "Ad&iciona", the title's unassigned value and the favoured party.
void linhasAbertas(TF_Titulo_Pagar_Detalhe& e)
{
    LinhasModalidadeTitulo& l = *e.linhasModalidade;
    db::Query& q = *l.Q_Titulo_Modalidade;
    for (const char* c : {"VALOR", "VALOR_DOCUMENTO", "VALOR_RECEITA_BRUTA_ACUMULADA", "VALOR_HONORARIO",
                          "VALOR_OUTRAS_ENTIDADES"})
        q.fieldByName(QLatin1String(c)).displayFormat = kFormatoModalidade;
    db::Query& t = tituloDe(e);
    if (!e.MainTable)
        e.MainTable = &t;
    if (!t.active() || t.isEmpty())
        return;
    const bool liquidado = !t.fieldByName(QStringLiteral("DATA_BAIXA")).isNull();
    const db::Decimal devido = liquidado ? db::Decimal() : e.CalculaValorLiquidoTitulo();
    const db::Decimal pago = e.SomaPagamentosTitulo();
    e.AbreHistoricoPagamento();
    const bool semLinhas = q.isEmpty();
    const db::Decimal lancado = semLinhas ? db::Decimal() : decimalCampo(q.fieldByName(QStringLiteral("VALOR_TOTAL_LANCADO")));
    const db::Decimal rejeitado =
        semLinhas ? db::Decimal() : decimalCampo(q.fieldByName(QStringLiteral("VALOR_TOTAL_REJEITADO")));
    const db::Decimal resto = (devido - pago) - (lancado - rejeitado);
    l.SpeedButton1->setEnabled(resto > db::Decimal());
    // The unassigned value is computed for the header; the title's next save writes it (the old opening put
    // the title in edit and saved it, also a title opened only to be viewed).
    l.valorCarteira.reset();
    if (!liquidado && (semLinhas || devido - pago > db::Decimal())) {
        db::Decimal novo = semLinhas ? devido - pago : resto;
        l.valorCarteira = novo < db::Decimal() ? db::Decimal() : novo;
    }
    l.txtValorCarteira->setCaption(db::formatDecimal(
        kFormatoModalidade, l.valorCarteira ? *l.valorCarteira : decimalCampo(t.fieldByName(QStringLiteral("VALOR_CARTEIRA")))));
    // 6. the favoured party is chosen on the title only while it has no lines
    for (ui::Component* c : e.components()) {
        auto* campo = dynamic_cast<ui::DataAware*>(c);
        auto* controle = dynamic_cast<ui::Control*>(c);
        if (campo && controle && campo->dataField().compare(QLatin1String("CODIGO_FAVORECIDO"), Qt::CaseInsensitive) == 0
            && campo->dataSet() == &t)
            controle->setEnabled(semLinhas);
    }
    if (auto* b = e.find<ui::SpeedButton>(QStringLiteral("btnFavorecido")))
        b->setEnabled(semLinhas);
}

// The unassigned value the last opening computed goes into the title as it is posted (its own save or the
// saves of the tab's commands), while it is not settled.
void carteiraNoSalvamento(TF_Titulo_Pagar_Detalhe& e, db::Dataset& t)
{
    const LinhasModalidadeTitulo& l = *e.linhasModalidade;
    if (!l.valorCarteira || !t.fieldByName(QStringLiteral("DATA_BAIXA")).isNull())
        return;
    db::Field& carteira = t.fieldByName(QStringLiteral("VALOR_CARTEIRA"));
    if (carteira.isNull() || decimalCampo(carteira) != *l.valorCarteira)
        carteira.setValue(QVariant::fromValue(*l.valorCarteira));
}

// B. A new line's defaults.
void novaLinha(TF_Titulo_Pagar_Detalhe& e, db::Dataset& q)
{
    LinhasModalidadeTitulo& l = *e.linhasModalidade;
    db::Query& t = tituloDe(e);
    const auto poe = [&q](const char* campo, const QVariant& v) { q.fieldByName(QLatin1String(campo)).setValue(v); };
    poe("ID_TITULO_PAGAR_MODALIDADE",
        qint64(frame::ProximoValorSequencia(QStringLiteral("TALMO_FIN.SQ_TITULO_PAGAR_MODALIDADE"))));
    poe("SEQUENCIAL_TITULO_PAGAR", sequencialDe(e));
    poe("MODALIDADE_PAGAMENTO", QStringLiteral("01"));
    poe("DESCRICAO_MODALIDADE", QStringLiteral("Crédito Conta Corrente"));
    for (const char* c : {"VALOR_RECEITA_BRUTA_ACUMULADA", "PAGAMENTO_FGTS", "VALOR_OUTRAS_ENTIDADES"})
        poe(c, 0);
    poe("CODIGO_INDICE", 1);
    l.abreTotal(sequencialDe(e));
    poe("VALOR",
        QVariant::fromValue(decimalCampo(t.fieldByName(QStringLiteral("VALOR_ATUALIZADO"))) - l.totalAberto()));
    db::Query f(QStringLiteral("Q_TipoContaFornecedor"));
    f.setSql(QStringLiteral("SELECT /*PRG #6018 */ TIPO_CONTA FROM TALMO_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR"));
    bool ok = false;
    const qint64 fornecedor = e.DBEdit2->text().trimmed().toLongLong(&ok);
    f.paramByName(QStringLiteral("CODIGO_FORNECEDOR")).setValue(ok ? QVariant(fornecedor) : QVariant());
    f.open();
    poe("TIPO_CONTA", !f.isEmpty() && f.field(0).asString().trimmed() == QLatin1String("2") ? QStringLiteral("2")
                                                                                            : QStringLiteral("1"));
}

// C. The checks of a post; a refusal shows its message, moves the focus and aborts.
void verificaLinha(TF_Titulo_Pagar_Detalhe& e, db::Dataset& q)
{
    LinhasModalidadeTitulo& l = *e.linhasModalidade;
    TF_Titulo_Pagar_Detalhe_Modalidade* janela = F_Titulo_Pagar_Detalhe_Modalidade;
    // C2
    if (janela)
        janela->SetaValorCampoBoleto(true);
    db::Query& t = tituloDe(e);
    ContextoVerificacaoLinha c;
    c.validarCnpjCpf = frame::ValorConfiguracao(QStringLiteral("VALIDAR_CNPJ_CPF")).toString().trimmed() == QLatin1String("1");
    l.abreTotal(sequencialDe(e));
    c.totalAbertoLinhas = l.totalAberto();
    if (q.state() == db::DatasetState::Edit)
        c.valorAnteriorLinha = decimalValor(q.fieldByName(QStringLiteral("VALOR")).oldValue());
    c.valorLiquidoTitulo = decimalCampo(t.fieldByName(QStringLiteral("VALOR_LIQUIDO")));
    c.valorTitulo = decimalCampo(t.fieldByName(QStringLiteral("VALOR")));
    c.valorAbertoTitulo = decimalCampo(t.fieldByName(QStringLiteral("VALOR_ABERTO")));
    c.valorAtualizadoTitulo = decimalCampo(t.fieldByName(QStringLiteral("VALOR_ATUALIZADO")));
    if (janela)
        c.leiautePagfor = janela->leiaute_pagfor;
    const RecusaLinha r = VerificaLinhaModalidade(q, c);
    if (!r.recusada())
        return;
    ui::messageDlg(r.mensagem, r.erro ? ui::mtError : ui::mtWarning, ui::mbOK);
    if (janela && r.foco == FocoRecusaLinha::ValorPagFor)
        focaSePuder(janela->find<ui::Control>(QStringLiteral("edtValorcbFormaLancPagFor")));
    else if (janela && r.foco == FocoRecusaLinha::FormaPagFor)
        focaSePuder(janela->find<ui::Control>(QStringLiteral("cbFormaLancPagFor")));
    ui::abort();
}

// "Ad&iciona": the title saved, a new line in the modality window; afterwards (also when the button is
// disabled, as its menu item reaches here all the same) the title in edit and the lines read again.
void adicionaLinha(TF_Titulo_Pagar_Detalhe& e)
{
    LinhasModalidadeTitulo& l = *e.linhasModalidade;
    db::Query& t = tituloDe(e);
    TF_Titulo_Pagar_Detalhe_Modalidade* janela = F_Titulo_Pagar_Detalhe_Modalidade;
    if (l.SpeedButton1->enabled() && editavel(t)) {
        if (devolucao(e)) {
            e.Gravar(t);
            l.Q_Titulo_Modalidade->insert();
            janela->MainTable = l.Q_Titulo_Modalidade;
            janela->showModal();
        } else {
            e.Grava();
            if (!editavel(t))
                t.edit();
            janela->NovoRegistro(l.Q_Titulo_Modalidade);
        }
    }
    if (!editavel(t))
        t.edit();
    reabreLinhas(e);
}

// "&Modifica": a title still being inserted is saved first; the current line in the modality window.
void modificaLinha(TF_Titulo_Pagar_Detalhe& e)
{
    LinhasModalidadeTitulo& l = *e.linhasModalidade;
    db::Query& t = tituloDe(e);
    db::Query& q = *l.Q_Titulo_Modalidade;
    TF_Titulo_Pagar_Detalhe_Modalidade* janela = F_Titulo_Pagar_Detalhe_Modalidade;
    if (t.state() == db::DatasetState::Insert) {
        if (devolucao(e))
            e.Gravar(t);
        else
            e.Grava();
        if (!editavel(t))
            t.edit();
    }
    // without a line there is nothing to change (the old window raised the dataset's error)
    if (q.active() && !q.isEmpty()) {
        if (devolucao(e)) {
            q.edit();
            janela->MainTable = &q;
            janela->showModal();
        } else {
            janela->AlteraRegistro(&q);
        }
    }
    reabreLinhas(e);
}

// "Excl&ui", only while enabled: at once in refund mode, else after the base's question.
void excluiLinha(TF_Titulo_Pagar_Detalhe& e)
{
    LinhasModalidadeTitulo& l = *e.linhasModalidade;
    db::Query& q = *l.Q_Titulo_Modalidade;
    if (!l.SpeedButton3->enabled())
        return;
    if (q.active() && !q.isEmpty()) {
        if (devolucao(e)) {
            q.del();
            q.applyUpdates();
            q.commitUpdates();
        } else {
            F_Titulo_Pagar_Detalhe_Modalidade->ExcluiRegistro(&q);
            l.abre(sequencialDe(e));
        }
    }
    l.abreTotal(sequencialDe(e));
}

void criaAbaModalidade(TF_Titulo_Pagar_Detalhe& e, LinhasModalidadeTitulo& l)
{
    ui::TabSheet* aba = e.tsModalidade;
    auto* cab = new ui::Panel(aba, QStringLiteral("pnlModalidade"));
    cab->setAlign(ui::Align::Top);
    cab->setFlow(ui::Flow::Horizontal);
    cab->setBevelOuter(ui::Bevel::None);
    l.lblValorCarteira = new ui::Label(cab, QStringLiteral("lblValorCarteira"), QStringLiteral("Valor Carteira"));
    l.txtValorCarteira = new ui::Label(cab, QStringLiteral("txtValorCarteira"), QString());
    l.txtValorCarteira->setWidth(120);
    l.txtValorCarteira->setFontBold(true);
    cab->addSpace();
    const auto botao = [&e, cab](const char* nome, const char* texto, void (*acao)(TF_Titulo_Pagar_Detalhe&)) {
        auto* b = new ui::SpeedButton(cab, QLatin1String(nome), QString::fromUtf8(texto));
        b->setWidth(90);
        b->onClick = [&e, acao] { acao(e); };
        return b;
    };
    l.SpeedButton1 = botao("SpeedButton1", "Ad&iciona", adicionaLinha);
    l.SpeedButton2 = botao("SpeedButton2", "&Modifica", modificaLinha);
    l.SpeedButton3 = botao("SpeedButton3", "Excl&ui", excluiLinha);

    l.dbgModalidade = new ui::DBGrid(aba, QStringLiteral("dbgModalidade"));
    l.dbgModalidade->setAlign(ui::Align::Client);
    l.dbgModalidade->setDataSource(l.DS_Titulo_Modalidade);
    l.dbgModalidade->setEditing(false);
    const struct {
        const char* campo;
        const char* titulo;
        int largura;
    } colunas[] = {
        {"CODIGO_BANCO_MODALIDADE", "Banco", 50},
        {"MODALIDADE_PAGAMENTO", "Modalidade", 75},
        {"DESCRICAO_MODALIDADE", "Descrição", 220},
        {"VALOR", "Valor", 100},
        {"CODIGO_BANCO_FORNECEDOR", "Banco Fornecedor", 105},
        {"CODIGO_AGENCIA_FORNECEDOR", "Agencia Fornecedor", 115},
        {"DIGITO_AGENCIA_FORNECEDOR", "Dígito", 45},
        {"CONTA_CORRENTE_FORNECEDOR", "CC Fornecedor", 100},
        {"DIGITO_CONTA_FORNECEDOR", "Dígito", 45},
    };
    for (const auto& c : colunas)
        l.dbgModalidade->addColumn(QLatin1String(c.campo), QString::fromUtf8(c.titulo))->setWidth(c.largura);
    l.dbgModalidade->onCellDblClick = [&e, &l](int, ui::GridColumn&) {
        if (l.SpeedButton2->enabled())
            modificaLinha(e);
    };
    // The menu reaches "Ad&iciona" and "&Modifica" whatever their buttons' state; "Excl&ui" looks at its own.
    l.pmModalidade = new ui::PopupMenu(&e, QStringLiteral("pmModalidade"));
    const auto item = [&e, &l](const char* nome, ui::SpeedButton* b, const char* atalho,
                               void (*acao)(TF_Titulo_Pagar_Detalhe&)) {
        auto* i = new ui::MenuItem(l.pmModalidade, QLatin1String(nome), b->caption());
        i->setShortCut(atalho);
        i->onClick = [&e, acao] { acao(e); };
    };
    item("Adiciona2", l.SpeedButton1, "Ins", adicionaLinha);
    item("Modifica2", l.SpeedButton2, "Enter", modificaLinha);
    item("Exclui2", l.SpeedButton3, "Ctrl+Del", excluiLinha);
    l.dbgModalidade->setPopupMenu(l.pmModalidade);
}

} // namespace

void TF_Titulo_Pagar_Detalhe::criaModalidade()
{
    if (linhasModalidade)
        return;
    linhasModalidade = std::make_unique<LinhasModalidadeTitulo>(*this);
    LinhasModalidadeTitulo& l = *linhasModalidade;
    criaAbaModalidade(*this, l);
    l.Q_Titulo_Modalidade->afterOpen = [this](db::Dataset&) { linhasAbertas(*this); };
    l.Q_Titulo_Modalidade->afterInsert = [this](db::Dataset& q) { novaLinha(*this, q); };
    l.Q_Titulo_Modalidade->beforePost = [this](db::Dataset& q) { verificaLinha(*this, q); };
    listasAbertura.push_back([this] { reabreLinhas(*this); });
    // after the register's checks of the title (set before its editor is created)
    db::Query& titulo = *Registro->Q_TituloPagar;
    titulo.beforePost = [this, doRegistro = titulo.beforePost](db::Dataset& t) {
        if (doRegistro)
            doRegistro(t);
        carteiraNoSalvamento(*this, t);
    };
    F_Titulo_Pagar_Detalhe_Modalidade = ui::createForm<TF_Titulo_Pagar_Detalhe_Modalidade>(this, Registro, *linhasModalidade);
}

} // namespace finance
