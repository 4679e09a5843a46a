// The Banco do Brasil tab (bank 1): launch form and value; the favoured party with its identification; the
// sub-tabs credit (account and service type), slip (slip entry) and tax (its panels by launch form).
#include "finance/common/campos_editor.h"
#include "finance/payable/modality/tf_titulo_pagar_detalhe_modalidade.h"
#include "platform/db/data_source.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/db_combo_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/db_text.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"

namespace finance {

void TF_Titulo_Pagar_Detalhe_Modalidade::criaTabBrasil()
{
    ui::TabSheet* t = TabBrasil = criaAba("TabBrasil", "Banco do Brasil");
    criaFormaLancamento(t, "dbFormaLancamento");
    auto* ds = DS_Titulo_Modalidade;
    criaPagamentoFgts(t, "ckPagFGTSBB");
    t->addSpace();
    t->newRow();
    auto* favorecido = new ui::Panel(t, QStringLiteral("pnlFavorecidoBB"));
    favorecido->setBevelOuter(ui::Bevel::None);
    rotuloCampo(favorecido, "lblFavorecidoBB", QStringLiteral("Favorecido"), 130);
    campoEdit(favorecido, "dbRazaoFavorecidoBB", "RAZAO_SOCIAL_FAVORECIDO", ds, 300);
    auto* dados = new ui::Panel(favorecido, QStringLiteral("pnlDadosFavorecidoBB"));
    dados->setBevelOuter(ui::Bevel::None);
    rotuloCampo(dados, "lblCnpjFavorecidoBB", QStringLiteral("CNPJ/CPF"), 70);
    campoEdit(dados, "dbCnpjFavorecidoBB", "CNPJ_CPF_FAVORECIDO", ds, 140);
    grupoPessoaFavorecido(dados, QStringLiteral("rgPessoaFavorecidoBB"));
    dados->addSpace();
    favorecido->addSpace();
    t->newRow();

    auto* pg = new ui::PageControl(t, QStringLiteral("pgFormaLancBB"));
    pg->setAlign(ui::Align::Client);
    auto* credito = new ui::TabSheet(pg, QStringLiteral("TabCreditoCCBB"), QStringLiteral("Crédito"));
    auto* boleto = new ui::TabSheet(pg, QStringLiteral("TabDupBancariaBB"), QStringLiteral("Boleto"));
    auto* tributo = new ui::TabSheet(pg, QStringLiteral("TabTributoBB"), QStringLiteral("Tributo"));

    criaContaFavorecido(credito, QStringLiteral("BB"), "dbeCodBancoForn", "psqBancoBB1");
    auto* servico = new ui::Panel(credito, QStringLiteral("pnlTipoServPagBB"));
    servico->setBevelOuter(ui::Bevel::None);
    auto* rgServico = new ui::DBRadioGroup(servico, QStringLiteral("rgTipoServicoBB"), QStringLiteral("Tipo de Serviço"));
    rgServico->setItems({QStringLiteral("Pagamento Fornecedor"), QStringLiteral("Pagamento Salário"),
                         QStringLiteral("Pagamento Diversos")});
    rgServico->values = {QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("98")};
    rgServico->setColumns(3);
    rgServico->setDataSource(ds);
    rgServico->setDataField(QStringLiteral("FINALIDADE_DOC"));
    servico->addSpace();

    criaBoleto(boleto, "TabBrasil");
    criaServicoBoleto(boleto, "rgTipoServicoDupBB");

    criaPaineisTributo(tributo, QStringLiteral("BB"));
}

void TF_Titulo_Pagar_Detalhe_Modalidade::criaPagamentoFgts(ui::Container* pai, const char* nome)
{
    auto* fgts = new ui::DBCheckBox(pai, QLatin1String(nome), QStringLiteral("Pagamento FGTS"));
    fgts->setDataSource(DS_Titulo_Modalidade);
    fgts->setDataField(QStringLiteral("PAGAMENTO_FGTS"));
    fgts->valueChecked = QStringLiteral("1");
    fgts->valueUnchecked = QStringLiteral("0");
    fgts->onClick = [this] { MostraFormaLancamento(); };
}

void TF_Titulo_Pagar_Detalhe_Modalidade::criaServicoBoleto(ui::Container* boleto, const char* nome)
{
    auto* servico = new ui::DBRadioGroup(boleto, QLatin1String(nome), QStringLiteral("Tipo de Serviço"));
    servico->setItems({QStringLiteral("Pagamento Fornecedor"), QStringLiteral("Pagamento Diversos")});
    servico->values = {QStringLiteral("20"), QStringLiteral("98")};
    servico->setColumns(2);
    servico->setDataSource(DS_Titulo_Modalidade);
    servico->setDataField(QStringLiteral("FINALIDADE_DOC"));
    boleto->addSpace();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::criaPaineisTributo(ui::Container* tributo, const QString& sufixo)
{
    // The tax panels, each with its column.
    const struct {
        const char* painel;
        const char* rotulo;
        const char* legenda;
        const char* campo;
    } paineis[] = {
        {"pnlFGTS", "lblFGTS", "Identificador FGTS", "ID_FGTS"},
        {"pnlDataExercicio", "lblExercicio", "Exercício (MMAAAA)", "EXERCICIO"},
        {"pnlParcelaTributo", "lblParcelaTributo", "Nº Parcela / Notificação", "NUMERO_PARCELA_NOTIFICACAO"},
        {"pnlReceitaTributo", "lblReceitaTributo", "Receita Bruta Acumulada", "VALOR_RECEITA_BRUTA_ACUMULADA"},
        {"pnlValorOutrasEntidades", "lblOutrasEntidades", "Valor Outras Entidades", "VALOR_OUTRAS_ENTIDADES"},
        {"pnlIeTributo", "lblIeTributo", "Inscrição Estadual", "INSCRICAO_ESTADUAL"},
        {"pnlDividaAtivaTributo", "lblDividaAtiva", "Dívida Ativa / Nº Etiqueta", "CODIGO_DIVIDA_ATIVA"},
        {"pnlTipoServicoTributo", "lblTipoServicoTributo", "Tipo de Serviço", "FINALIDADE_DOC"},
    };
    for (const auto& p : paineis) {
        const QString nome = QLatin1String(p.painel) + sufixo;
        auto* painel = new ui::Panel(tributo, nome);
        painel->setBevelOuter(ui::Bevel::None);
        rotuloCampo(painel, (QLatin1String(p.rotulo) + sufixo).toLatin1().constData(), QString::fromUtf8(p.legenda), 180);
        campoEdit(painel, (QStringLiteral("db") + nome).toLatin1().constData(), p.campo, DS_Titulo_Modalidade, 160);
        painel->addSpace();
        tributo->newRow();
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::criaBlocosFavorecido(ui::Container* pai, const QString& sufixo)
{
    auto* favorecido = new ui::Panel(pai, QStringLiteral("pnlFavorecido") + sufixo);
    favorecido->setBevelOuter(ui::Bevel::None);
    rotuloCampo(favorecido, (QStringLiteral("lblFavorecido") + sufixo).toLatin1().constData(), QStringLiteral("Favorecido"), 130);
    campoEdit(favorecido, (QStringLiteral("dbRazaoFavorecido") + sufixo).toLatin1().constData(), "RAZAO_SOCIAL_FAVORECIDO",
              DS_Titulo_Modalidade, 300);
    auto* dados = new ui::Panel(favorecido, QStringLiteral("pnlDadosFavorecido") + sufixo);
    dados->setBevelOuter(ui::Bevel::None);
    rotuloCampo(dados, (QStringLiteral("lblCnpjFavorecido") + sufixo).toLatin1().constData(), QStringLiteral("CNPJ/CPF"), 70);
    campoEdit(dados, (QStringLiteral("dbCnpjFavorecido") + sufixo).toLatin1().constData(), "CNPJ_CPF_FAVORECIDO",
              DS_Titulo_Modalidade, 140);
    grupoPessoaFavorecido(dados, QStringLiteral("rgPessoaFavorecido") + sufixo);
    dados->addSpace();
    favorecido->addSpace();
    pai->newRow();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::criaContaFavorecido(ui::Container* pai, const QString& sufixo, const char* banco,
                                                            const char* pesquisa)
{
    const auto nome = [&sufixo](const char* base) { return (QLatin1String(base) + sufixo).toLatin1(); };
    rotuloCampo(pai, nome("lblBancoForn").constData(), QStringLiteral("Banco do Fornecedor"), 130);
    campoEdit(pai, banco, "CODIGO_BANCO_FORNECEDOR", DS_Titulo_Modalidade, 60);
    auto* psq = new ui::SpeedButton(pai, QLatin1String(pesquisa), QStringLiteral("..."));
    psq->setWidth(24);
    psq->setHint(QStringLiteral("Operação ainda não disponível"));
    psq->onClick = [] {
        ui::messageBox(QStringLiteral("Operação ainda não disponível"), QStringLiteral(".:: Opção Não Disponível ::."),
                       ui::mtInformation, ui::mbOK);
    };
    campoTexto(pai, nome("txtBancoCredito").constData(), "BANCO_CREDITO", DS_Titulo_Modalidade, 220);
    pai->addSpace();
    pai->newRow();
    rotuloCampo(pai, nome("lblAgencia").constData(), QStringLiteral("Agência"), 130);
    campoEdit(pai, nome("dbAgForn").constData(), "CODIGO_AGENCIA_FORNECEDOR", DS_Titulo_Modalidade, 60);
    campoEdit(pai, nome("dbDigAgForn").constData(), "DIGITO_AGENCIA_FORNECEDOR", DS_Titulo_Modalidade, 30);
    rotuloCampo(pai, nome("lblConta").constData(), QStringLiteral("Conta"), 45);
    campoEdit(pai, nome("dbCcForn").constData(), "CONTA_CORRENTE_FORNECEDOR", DS_Titulo_Modalidade, 90);
    campoEdit(pai, nome("dbDigCcForn").constData(), "DIGITO_CONTA_FORNECEDOR", DS_Titulo_Modalidade, 30);
    pai->addSpace();
    pai->newRow();
}

} // namespace finance
