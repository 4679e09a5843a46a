// The title editor's "Boleto" tab (the stored slips and their five commands, also the register's batch entry) and
// its "Serasa/PEFIN" tab (the credit-bureau item of the title and its slip).
#include "finance/api/notificacao.h"
#include "finance/receivable/tf_titulo_receber_novo.h"
#include "finance/receivable/tf_titulo_receber_novo_detalhe.h"
#include "finance/slips/tf_edoc_impressao_boleto.h"
#include "finance/slips/tf_rel_divergencia_homologacao.h"
#include "finance/slips/tf_titulo_receber_novo_detalhe_boleto.h"
#include "finance/slips/tf_titulo_receber_novo_detalhe_boleto_complementar.h"
#include "frame/routines/control_routines.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"
#include "platform/db/types.h"
#include "platform/ui/abort.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/edit.h"
#include "platform/ui/form.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/group_box.h"
#include "platform/ui/memo.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include <QFileInfo>
#include <QScopeGuard>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;
using frame::ConexaoPrincipal;

namespace finance {
namespace {

// Builds the two slip tabs, runs the slip commands behind their buttons and drives the register's
// batch. A command first checks the title through small queries keyed by CHAVE, then hands the
// work to a dialog or print form, and reloads its tab when the stored data may have changed.
// ImpressaoBoletoPelaTelaTituloReceber is the shared mode switch: set, refusals are thrown and
// recorded as inconsistencies per title; clear, they appear as messages. The batch goes from the
// register into the editor's own handler, and the choices of its first dialog are kept on the
// register for the titles that follow.
constexpr const char* kNaoExisteBoleto = "ATENÇÃO: Não existe Boleto Gerado. Deseja gerar?";
constexpr const char* kSemBoletoComplemento =
    "Não é permitido gerar um complemento se não foi gerado boleto! Por favor, verifique!";
// Kept as UTF-8 bytes because the same text serves two channels: the message boxes decode it with
// fromUtf8, and the batch both records it and throws it in a runtime_error, whose what() carries
// plain bytes.
constexpr const char* kPossuiRecebimento = "Operação não permitida porque o título já possui histórico de "
                                           "recebimento. Por favor utilize a opção Complementar!";
constexpr const char* kValorModificado = "Operação não permitida porque o valor original do título já foi "
                                         "modificado. Por favor utilize a opção Substituir ou Complementar!";

// One grid column. The field name is read as Latin-1 and so has to stay plain ASCII, while the
// heading is read as UTF-8 and may carry accents.
struct ColunaBoleto {
    const char* campo;
    const char* titulo;
    int largura;
};

// Builds a read-only grid that fills its parent and gets its columns in the order of the list. The
// data source may still be closed here, since columns are bound by field name and the queries are
// opened later by AbreBoletos and AbreSerasa.
ui::GridView* gradeBoleto(ui::Control* pai, const char* nome, db::DataSource* ds,
                          std::initializer_list<ColunaBoleto> colunas)
{
    auto* g = new ui::GridView(pai, QLatin1String(nome));
    g->setAlign(ui::Align::Client);
    g->setDataSource(ds);
    g->setEditing(false);
    for (const ColunaBoleto& c : colunas)
        g->addColumn(QLatin1String(c.campo), QString::fromUtf8(c.titulo))->setWidth(c.largura);
    return g;
}

// Runs from the afterOpen handlers, when the result's fields can be looked up. A result without
// the named field is left as it is, because findField is tested before use.
void formatoValor(db::Dataset& ds, const char* campo)
{
    if (db::Field* f = ds.findField(QLatin1String(campo)))
        f->displayFormat = u",0.00"_s;
}

void informa(const char* texto) { ui::messageDlg(QString::fromUtf8(texto), ui::mtInformation, ui::mbOK); }

} // namespace

// ---- the tabs

void TF_Titulo_Receber_Novo_Detalhe::criaAbasBoleto()
{
    // Nothing is opened while the tabs are built; the queries only get their SQL and handlers
    // here. The tab sheets and the five command buttons wired at the end have to exist before this
    // method runs.
    qryTituloReceberBoleto = add(new db::Query(u"qryTituloReceberBoleto"_s));
    // Newest slip first, with the id breaking ties between slips of the same creation time.
    // btnEnviaClick repeats this ordering in its own query, so both must change together or the
    // slip sent would no longer be the one at the top of the list.
    qryTituloReceberBoleto->setSql(db::sqlLines(uR"SQL(
        SELECT /*PRG# 4050*/
               B.ID_TITULO_RECEBER_BOLETO, B.SEQUENCIAL_TITULO_RECEBER, B.BOLETO_IMPRESSO, B.NOME_ARQUIVO,
               B.USUARIO_CRIACAO, B.DATA_CRIACAO, B.ORIGEM, B.VALOR_BOLETO, B.JUSTIFICATIVA,
               CASE WHEN B.ORIGEM = 'A' THEN 'Faturamento' ELSE 'Manual' END DESCRICAO_ORIGEM
          FROM TALMO_FIN.TITULO_RECEBER_BOLETO B
         WHERE B.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER
         ORDER BY B.DATA_CRIACAO DESC, B.ID_TITULO_RECEBER_BOLETO DESC)SQL"_s));
    // Binding the key at each opening is what lets AbreBoletos simply close and open: the query
    // follows whatever title the editor holds at that moment. The other queries of this method
    // have no such handler and get their key from the caller.
    qryTituloReceberBoleto->beforeOpen = [this](db::Dataset&) {
        qryTituloReceberBoleto->paramByName(u"SEQUENCIAL_TITULO_RECEBER"_s).setValue(valor("CHAVE"));
    };
    qryTituloReceberBoleto->afterOpen = [](db::Dataset& ds) { formatoValor(ds, "VALOR_BOLETO"); };
    DS_TituloReceberBoleto = add(new db::DataSource(u"DS_TituloReceberBoleto"_s, qryTituloReceberBoleto));
    dbgBoleto = gradeBoleto(tsBoleto, "dbgBoleto", DS_TituloReceberBoleto,
                            {{"DESCRICAO_ORIGEM", "Origem", 90},
                             {"DATA_CRIACAO", "Criação", 130},
                             {"USUARIO_CRIACAO", "Usuário", 110},
                             {"VALOR_BOLETO", "Valor Boleto", 100},
                             {"JUSTIFICATIVA", "Justificativa", 320}});

    Q_InstrucaoValor = add(new db::Query(u"Q_InstrucaoValor"_s));
    // A row means that a numeric instruction which changes the value field and updates the title
    // was applied to it. The EXISTS clause also demands a stored slip, so a title without any slip
    // gives an empty result even if such an instruction is there. ValorModificadoPorInstrucao
    // tests just for emptiness.
    Q_InstrucaoValor->setSql(db::sqlLines(uR"SQL(
        SELECT IT.SEQUENCIAL_INSTRUCAO_RECEBER
          FROM TALMO_FIN.INSTRUCAO_TITULO IT
          JOIN TALMO_FIN.INSTRUCAO_COBRANCA IC ON IC.CODIGO_INSTRUCAO_COBRANCA = IT.CODIGO_INSTRUCAO_COBRANCA
         WHERE IT.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER
           AND IC.CAMPO_MODIFICACAO = 'V'
           AND IC.TIPO_COMPLEMENTO = 'N'
           AND IC.ATUALIZA_TITULO = 1
           AND EXISTS (SELECT 1 FROM TALMO_FIN.TITULO_RECEBER_BOLETO B
                        WHERE B.SEQUENCIAL_TITULO_RECEBER = IT.SEQUENCIAL_TITULO_RECEBER))SQL"_s));
    Q_VerficaConversao = add(new db::Query(u"Q_VerficaConversao"_s));
    // Looks for the title on the destination side of a conversion whose origin is 'B'. A row makes
    // verificaConversao refuse, so a title that came out of a replacement or complementary slip
    // can't be the source of a further one.
    Q_VerficaConversao->setSql(db::sqlLines(uR"SQL(
        SELECT I.SEQUENCIAL_ITEM_CONVERSAO
          FROM TALMO_FIN.ITEM_CONVERSAO_RECEBER I
         WHERE I.SEQUENCIAL_TITULO_DESTINO = :SEQUENCIAL_TITULO_RECEBER
           AND I.ORIGEM = 'B')SQL"_s));
    Q_RetiradaBanco = add(new db::Query(u"Q_RetiradaBanco"_s));
    Q_RetiradaBanco->setSql(db::sqlLines(uR"SQL(
        SELECT PKG_TITULO_RECEBER.POSSUI_RETIRADA_BANCO(:SEQUENCIAL_TITULO_RECEBER) POSSUI_RETIRADA_BANCO)SQL"_s));

    // "Serasa/PEFIN"
    Q_OrigemSerasa = add(new db::Query(u"Q_OrigemSerasa"_s));
    // Starts from the items that contain this title and then lists every title on those items, not
    // just this one. If item 50 covers titles 7 and 8, opening title 7 shows both rows, and the
    // footer sums both values. The left joins keep titles that have no index or species.
    Q_OrigemSerasa->setSql(db::sqlLines(uR"SQL(
        SELECT TR.CODIGO_EMPRESA, TR.SEQUENCIAL_TITULO_RECEBER, I.DESCRICAO DESCRICAO_INDICE, ET.CODIGO_ESPECIE,
               TR.NUMERO_TITULO, TR.DATA_VENCIMENTO, TR.VALOR
          FROM TALMO_FIN.TITULO_RECEBER TR
          JOIN TALMO_FIN.SERASA_PEFIN_ITEM_DOCUMENTO D ON D.SEQUENCIAL_TITULO_RECEBER = TR.SEQUENCIAL_TITULO_RECEBER
          JOIN TALMO_FIN.SERASA_PEFIN_ITEM SI ON SI.ID_SERASA_PEFIN_ITEM = D.ID_SERASA_PEFIN_ITEM
                                             AND SI.INDICADOR_TIPO_COMUNICADO = 'B'
          LEFT JOIN TALMO_FIN.INDICE I ON I.CODIGO_INDICE = TR.CODIGO_INDICE
          LEFT JOIN TALMO_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = TR.SEQUENCIAL_ESPECIE_TITULO
         WHERE D.ID_SERASA_PEFIN_ITEM IN (SELECT D2.ID_SERASA_PEFIN_ITEM FROM TALMO_FIN.SERASA_PEFIN_ITEM_DOCUMENTO D2
                                           WHERE D2.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER)
         ORDER BY TR.CODIGO_EMPRESA, TR.SEQUENCIAL_TITULO_RECEBER)SQL"_s));
    Q_OrigemSerasa->afterOpen = [](db::Dataset& ds) { formatoValor(ds, "VALOR"); };
    DS_OrigemSerasa = add(new db::DataSource(u"DS_OrigemSerasa"_s, Q_OrigemSerasa));
    Q_BoletoSerasa = add(new db::Query(u"Q_BoletoSerasa"_s));
    // The remittance is left-joined, so an item not yet placed in one still gives a row. Its
    // closing date and user are then null, which btnVisualizaBoletoSerasaClick treats as a
    // remittance that is still open.
    Q_BoletoSerasa->setSql(db::sqlLines(uR"SQL(
        SELECT SI.CODIGO_EMPRESA, SI.DATA_EMISSAO, SI.DATA_VENCIMENTO, SI.VALOR_BOLETO, SI.ID_ESPECIE_COBRANCA,
               SI.ID_SERASA_PEFIN_ITEM, SI.SEQUENCIAL_TITULO_GERADO, SI.NUMERO_TITULO, SI.NUMERO_TITULO_BANCO,
               SI.DATA_BASE, SP.DATA_FECHAMENTO, SP.USUARIO_FECHAMENTO, SP.NUMERO_REMESSA
          FROM TALMO_FIN.SERASA_PEFIN_ITEM SI
          JOIN TALMO_FIN.SERASA_PEFIN_ITEM_DOCUMENTO D ON D.ID_SERASA_PEFIN_ITEM = SI.ID_SERASA_PEFIN_ITEM
          LEFT JOIN TALMO_FIN.SERASA_PEFIN SP ON SP.ID_SERASA_PEFIN = SI.ID_SERASA_PEFIN
         WHERE SI.INDICADOR_TIPO_COMUNICADO = 'B'
           AND D.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER)SQL"_s));
    Q_BoletoSerasa->afterOpen = [](db::Dataset& ds) { formatoValor(ds, "VALOR_BOLETO"); };
    DS_BoletoSerasa = add(new db::DataSource(u"DS_BoletoSerasa"_s, Q_BoletoSerasa));

    auto* botoes = new ui::Panel(tsSerasa, u"pnlBotoesSerasa"_s);
    botoes->setAlign(ui::Align::Top);
    btnVisualizaBoletoSerasa = new ui::SpeedButton(botoes, u"btnVisualizaBoletoSerasa"_s, u"Visualiza"_s);
    // Stays disabled until AbreSerasa has found a slip item for the title.
    btnVisualizaBoletoSerasa->setEnabled(false);
    btnVisualizaBoletoSerasa->onClick = [this] { btnVisualizaBoletoSerasaClick(); };
    botoes->addSpace();
    auto* origem = new ui::GroupBox(tsSerasa, u"gbOrigemSerasa"_s, u"Origem"_s);
    origem->setAlign(ui::Align::Top);
    origem->setHeight(180);
    dbgOrigemSerasa = gradeBoleto(origem, "dbgOrigemSerasa", DS_OrigemSerasa,
                                  {{"CODIGO_EMPRESA", "Empresa", 60},
                                   {"SEQUENCIAL_TITULO_RECEBER", "Chave", 70},
                                   {"DESCRICAO_INDICE", "Índice", 80},
                                   {"CODIGO_ESPECIE", "Espécie", 60},
                                   {"NUMERO_TITULO", "Número Título", 120},
                                   {"DATA_VENCIMENTO", "Vencimento", 90},
                                   {"VALOR", "Valor", 100}});
    dbgOrigemSerasa->columnByField(u"VALOR"_s)->setFooter(ui::FooterKind::Sum, u",0.00"_s);
    auto* destino = new ui::GroupBox(tsSerasa, u"gbBoletoDestino"_s, u"Boleto Destino"_s);
    destino->setAlign(ui::Align::Client);
    dbgBoletoSerasa = gradeBoleto(destino, "dbgBoletoSerasa", DS_BoletoSerasa,
                                  {{"CODIGO_EMPRESA", "Empresa", 60},
                                   {"NUMERO_TITULO", "Número Título", 120},
                                   {"NUMERO_TITULO_BANCO", "Número Título Banco", 130},
                                   {"DATA_EMISSAO", "Emissão", 90},
                                   {"DATA_VENCIMENTO", "Vencimento", 90},
                                   {"VALOR_BOLETO", "Valor", 100}});
    dbgBoletoSerasa->columnByField(u"VALOR_BOLETO"_s)->setFooter(ui::FooterKind::Sum, u",0.00"_s);

    // These handlers test their button's enabled state themselves, because they are also called
    // directly: the register's batch calls btnNovoBoletoClick, and so do "Visualiza" and "Envia"
    // when no slip is stored.
    btnVisualiza->onClick = [this] { btnVisualizaBoletoClick(); };
    btnEnvia->onClick = [this] { btnEnviaClick(); };
    btnAtualizar->onClick = [this] { btnNovoBoletoClick(); };
    btnSubstituir->onClick = [this] { btnSubstituirBoletoClick(); };
    btnComplementar->onClick = [this] { btnComplementarClick(); };
}

void TF_Titulo_Receber_Novo_Detalhe::AbreBoletos()
{
    // Reopening is needed even for the same title, as it runs beforeOpen again and reads the slips
    // that a dialog has just stored.
    qryTituloReceberBoleto->close();
    qryTituloReceberBoleto->open();
}

// Reloads both halves of the tab for the current title. Both queries name their parameter alike,
// which is what allows the common loop; a query with another parameter name could not simply be
// added to the list.
void TF_Titulo_Receber_Novo_Detalhe::AbreSerasa()
{
    for (db::Query* q : {Q_OrigemSerasa, Q_BoletoSerasa}) {
        q->close();
        q->paramByName(u"SEQUENCIAL_TITULO_RECEBER"_s).setValue(valor("CHAVE"));
        q->open();
    }
    btnVisualizaBoletoSerasa->setEnabled(!Q_BoletoSerasa->isEmpty());
}

// Titles with a supplier authorization code keep just viewing and sending. A title without the
// code returns at once and nothing is enabled again here, so the buttons' normal state has to be
// set before this call.
void TF_Titulo_Receber_Novo_Detalhe::RestringeBotoesBoletoSupplier()
{
    if (db::isNull(valor("SUPPLIER_CODIGO_AUTORIZACAO")))
        return;
    // The whole button container is disabled first and the two allowed buttons are switched on
    // afterwards; in the reverse order the container call would undo them.
    frame::HabilitaControles(btnVisualiza->parentControl(), false);
    btnVisualiza->setEnabled(true);
    btnEnvia->setEnabled(true);
}

// ---- checks

void TF_Titulo_Receber_Novo_Detalhe::VerificaSituacaoNota(double p_sequencial_titulo_receber)
{
    const db::Result r = ConexaoPrincipal().exec(u"SELECT NF.SITUACAO, NF.NUMERO_DOCUMENTO "
                                                 "FROM TALMO_FIN.RELACIONAMENTO_TITULO_RECEBER R "
                                                 "JOIN TALMO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA "
                                                 "JOIN TALMO_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL "
                                                 "WHERE R.SEQUENCIAL_TITULO_RECEBER = $1 "
                                                 "ORDER BY R.ID_RELACIONAMENTO_TITULO_RECEB"_s,
                                                 {qint64(p_sequencial_titulo_receber)});
    if (!r.rowCount() || r.value(0, 0).toString() == u"A"_s)
        return;
    const QString texto =
        u"Só é possível visualizar o boleto se a Nota Fiscal "_s + r.value(0, 1).toString() + u" estiver Autorizada!"_s;
    // In a batch the text must travel in the exception, because loteNovosBoletos records it
    // against the title and goes on without stopping for a message box.
    if (ImpressaoBoletoPelaTelaTituloReceber)
        throw std::runtime_error(texto.toStdString());
    ui::messageDlg(texto + u" Por favor, verifique!"_s, ui::mtError, ui::mbOK);
    ui::abort();
}

// Shares the editor's receipts query. It is reopened only if it is closed or stands on another
// title, so repeated checks of one title cost no further read. After a batch the query is left on
// the last title checked, not on the one in the editor.
bool TF_Titulo_Receber_Novo_Detalhe::PossuiHistoricoRecebimento(const QVariant& chave)
{
    db::Param& p = Q_Recebimentos->paramByName(u"SEQUENCIAL"_s);
    if (!Q_Recebimentos->active() || p.value().toLongLong() != chave.toLongLong()) {
        Q_Recebimentos->close();
        p.setValue(chave);
        Q_Recebimentos->open();
    }
    return !Q_Recebimentos->isEmpty();
}

// Unlike the receipts check, this one reads again on each call. An empty result also covers titles
// without a stored slip, because the query itself asks for one.
bool TF_Titulo_Receber_Novo_Detalhe::ValorModificadoPorInstrucao(const QVariant& chave)
{
    Q_InstrucaoValor->close();
    Q_InstrucaoValor->paramByName(u"SEQUENCIAL_TITULO_RECEBER"_s).setValue(chave);
    Q_InstrucaoValor->open();
    return !Q_InstrucaoValor->isEmpty();
}

// The corresponding account wins over the title's own account whenever it is not zero: with 12 as
// corresponding and 7 as own account the result is 12, with 0 and 7 it is 7. Works on the editor's
// title and on a register row alike, provided that the dataset has both fields. Zero means that
// neither is given.
double TF_Titulo_Receber_Novo_Detalhe::contaBoleto(db::Dataset& linha)
{
    const double correspondente = linha.fieldByName(u"SEQ_CONTA_CORRESPONDENTE"_s).asFloat();
    return qint64(correspondente != 0 ? correspondente : linha.fieldByName(u"SEQUENCIAL_CONTA_CORRENTE"_s).asFloat());
}

// ---- "Visualiza"

void TF_Titulo_Receber_Novo_Detalhe::btnVisualizaBoletoClick()
{
    // Cleared before any check, so that a refusal by VerificaSituacaoNota is shown as a message
    // and not thrown as a batch error. The print form below receives the same cleared flag.
    ImpressaoBoletoPelaTelaTituloReceber = false;
    if (!btnVisualiza->enabled())
        return;
    // With nothing stored there is nothing to show, so the user is offered a new slip instead.
    // Viewing doesn't continue after that; it takes another click.
    if (qryTituloReceberBoleto->isEmpty()) {
        if (ui::messageDlg(QString::fromUtf8(kNaoExisteBoleto), ui::mtWarning, ui::mbYesNo) == ui::mrYes)
            btnNovoBoletoClick();
        return;
    }
    VerificaSituacaoNota(valor("CHAVE").toDouble());
    ui::FormPtr<slips::TF_eDocImpressaoBoleto> boleto(ui::createForm<slips::TF_eDocImpressaoBoleto>(this));
    boleto->ImpressaoBoletoPelaTelaTituloReceber = ImpressaoBoletoPelaTelaTituloReceber;
    boleto->Empresa = valor("CODIGO_EMPRESA").toDouble();
    boleto->ImprimeBoletoGerado(valor("CHAVE").toDouble(), true);
}

// ---- "Atualizar"

void TF_Titulo_Receber_Novo_Detalhe::btnNovoBoletoClick()
{
    db::Query& t = *MainTable;
    // The checks below read the database by key, so unsaved changes would escape them. The title
    // is put back into edit afterwards, so the user can go on typing where saving had ended the
    // edit state.
    if (editando() || inserindo()) {
        Grava();
        if (t.active() && !editando())
            t.edit();
    }
    // Holds for the batch as well: with the button disabled the call returns and no new slip is
    // made.
    if (!btnAtualizar->enabled())
        return;
    if (ImpressaoBoletoPelaTelaTituloReceber) {
        loteNovosBoletos();
        return;
    }
    const QVariant chave = valor("CHAVE");
    // 1. A web-service species makes no further slip once one is stored.
    const QVariant convenio =
        frame::BuscaValorCampo(u"TALMO_FIN.ESPECIE_COBRANCA"_s, u"ID_CONVENIO_PLUGBOLETO"_s, u"ID_ESPECIE_COBRANCA"_s,
                               QString(), valor("ID_ESPECIE_COBRANCA"));
    // Both conditions are needed. The first slip of such a species is allowed, and species whose
    // agreement id is null or blank may be updated repeatedly.
    if (!qryTituloReceberBoleto->isEmpty() && !db::isNull(convenio) && !convenio.toString().trimmed().isEmpty()) {
        ui::messageDlg(u"Atenção! Não é permitido atualizar boletos para Espécie de Cobrança que utiliza PlugBoleto! "
                       "Utilize as opções substituir ou complementar"_s,
                       ui::mtWarning, ui::mbOK);
        ui::abort();
    }
    // 2-4.
    VerificaSituacaoNota(chave.toDouble());
    // A title with receipts is turned away before its instructions are looked at, so if both rules
    // apply the user reads the advice about receipts.
    if (PossuiHistoricoRecebimento(chave)) {
        informa(kPossuiRecebimento);
        return;
    }
    if (ValorModificadoPorInstrucao(chave)) {
        informa(kValorModificado);
        return;
    }
    // 5. The slip account's homologation (it warns itself): the account the slip is made for, the title's or
    // else its bank's default one, as the run and the own number take it.
    double conta = contaBoleto(t);
    QString numeroConta = valor("NUMERO_CONTA").toString();
    // Falls back to the bank's default account if the title gives none. With no account on the
    // title and 31 as the bank's default, conta becomes 31; if that lookup gives nothing either,
    // the command ends with the message below.
    if (conta <= 0)
        conta = frame::BuscaValorCampo(u"TALMO_FIN.BANCO"_s, u"SEQUENCIAL_CONTA_CORRENTE"_s, u"CODIGO_BANCO"_s,
                                       QString(), valor("CODIGO_BANCO"))
                    .toDouble();
    if (conta <= 0) {
        informa("Não foi informado a Conta Corrente no Título a Receber e o seu banco não tem conta padrão!");
        return;
    }
    // The title's account number belongs to the title's account, so it is read again when the
    // bank's default has replaced that account, or when the title carries no number. Otherwise the
    // homologation check would compare a number with a different account.
    if (conta != contaBoleto(t) || numeroConta.trimmed().isEmpty())
        numeroConta = frame::BuscaValorCampo(u"TALMO_FIN.CONTA_CORRENTE"_s, u"NUMERO_CONTA"_s,
                                             u"SEQUENCIAL_CONTA_CORRENTE"_s, QString(), qint64(conta))
                          .toString();
    if (!frame::BoletoHomologado(numeroConta, true, conta, valor("ID_ESPECIE_COBRANCA").toDouble()))
        return;
    // 6, 7.
    ui::FormPtr<slips::TF_Titulo_Receber_Novo_Detalhe_Boleto> dialogo(
        ui::createForm<slips::TF_Titulo_Receber_Novo_Detalhe_Boleto>(this));
    dialogo->setSequencialTitulo(chave.toDouble());
    // The parameters may be closed or empty, so both are tested before the field is read; in
    // either case the option stays off.
    dialogo->habilitaOpcaoValorDocumento(Q_ParametrosVendas->active() && !Q_ParametrosVendas->isEmpty()
                                         && Q_ParametrosVendas->fieldByName(u"DESCONTO_ABATIMENTO_BOLETO"_s).asFloat() == 1);
    dialogo->showModal();
    // The list is read again only if the dialog reports a new slip; closing it without one leaves
    // the tab as it is.
    if (dialogo->getNovoBoletoGerado())
        AbreBoletos();
}

// Walks the register's rows and makes a slip for each marked title that has none. Refusals
// specific to a title are recorded and the loop goes on, but receipts or a changed value end the
// whole run. The first title that passes shows the dialog; later ones replay its choices.
void TF_Titulo_Receber_Novo_Detalhe::loteNovosBoletos()
{
    db::Query& lista = *Registro->Q_Titulo_Receber;
    lista.disableControls();
    // A new dialog for the next row after one was discarded; the stored choices are reused.
    ui::FormPtr<slips::TF_Titulo_Receber_Novo_Detalhe_Boleto> dialogo;
    // Runs on normal end and on the thrown stop alike. The dialog is released first, then the
    // register's controls are switched on again.
    const auto fim = qScopeGuard([&] {
        dialogo.reset();
        lista.enableControls();
    });
    // Creates the dialog on first need and then returns the same one, until a failure discards it.
    // Titles refused before this point therefore never cost a form.
    const auto novoDialogo = [&] {
        if (!dialogo)
            dialogo.reset(ui::createForm<slips::TF_Titulo_Receber_Novo_Detalhe_Boleto>(this));
        return dialogo.get();
    };
    db::Connection& c = ConexaoPrincipal();
    for (lista.first(); !lista.eof(); lista.next()) {
        // Rows with stored slips are left to b_BoletoClick, which prints them in its own loop
        // afterwards.
        if (lista.fieldByName(u"check"_s).asString() != u"1"_s || lista.fieldByName(u"QTDE_BOLETOS"_s).asFloat() != 0)
            continue;
        const QVariant chave = lista.fieldByName(u"CHAVE"_s).value();
        const double titulo = chave.toDouble();
        bool falhou = false;
        // Old reasons go first, so what remains recorded for the title comes from this run. The
        // rows of titles that are not marked are untouched.
        c.exec(u"DELETE FROM TALMO_FIN.TITULO_RECEB_INCONSISTENCIA WHERE SEQUENCIAL_TITULO_RECEBER = $1"_s,
               {chave.toLongLong()});
        if (lista.fieldByName(u"TIPO_COBRANCA"_s).asString() != u"CO"_s) {
            Registro->InsereInconsistencia(
                titulo, u"Somente é permitido gerar boletos para títulos de Espécie Cobrança do Tipo Cobrança!"_s);
            continue;
        }
        if (!db::isNull(lista.fieldByName(u"DATA_BAIXA"_s).value())) {
            Registro->InsereInconsistencia(titulo, u"Não é permitido gerar boleto de títulos liquidados!"_s);
            continue;
        }
        try {
            // With the mode flag set a refusal arrives as an exception. The title is only marked
            // as failed here, not skipped, so the account check below can add its own reason to
            // the same run.
            VerificaSituacaoNota(titulo);
        } catch (const std::exception& e) {
            Registro->InsereInconsistencia(titulo, QString::fromUtf8(e.what()));
            falhou = true;
        }
        // 5. The whole batch stops here, with the stopping title's reason recorded first.
        const char* parada = PossuiHistoricoRecebimento(chave) ? kPossuiRecebimento
                             : ValorModificadoPorInstrucao(chave) ? kValorModificado
                                                                  : nullptr;
        // Thrown outside the try blocks of this loop, so it leaves through btnNovoBoletoClick and
        // b_BoletoClick. The remaining rows are not visited and the register's loop over stored
        // slips doesn't start either; the guards still restore the controls.
        if (parada) {
            Registro->InsereInconsistencia(titulo, QString::fromUtf8(parada));
            throw std::runtime_error(parada);
        }
        // 6.
        if (lista.fieldByName(u"SEQUENCIAL_CONTA_CORRENTE"_s).asFloat() <= 0) {
            falhou = true;
            vErroHomologacao = false;
            Registro->InsereInconsistencia(titulo, u"Não foi informado a Conta Corrente no Título a Receber!"_s);
        } else if (!frame::BoletoHomologado(lista.fieldByName(u"NUMERO_CONTA"_s).asString(), false, contaBoleto(lista),
                                            lista.fieldByName(u"ID_ESPECIE_COBRANCA"_s).asFloat())) {
            falhou = true;
            vErroHomologacao = true;
            // Only needed for the text of the inconsistency. In that text the species is padded to
            // five digits: 12 appears as 00012, and a longer number is kept whole.
            const QString conta =
                frame::BuscaValorCampo(u"TALMO_FIN.CONTA_CORRENTE"_s, u"NUMERO_CONTA"_s,
                                       u"SEQUENCIAL_CONTA_CORRENTE"_s, QString(),
                                       lista.fieldByName(u"SEQUENCIAL_CONTA_CORRENTE"_s).value())
                    .toString();
            Registro->InsereInconsistencia(
                titulo, u"ATENÇÃO: Não está homologada a impressão de boleto para a conta \" "_s + conta
                            + u" \", espécie de cobrança "_s
                            + QString::number(qint64(lista.fieldByName(u"ID_ESPECIE_COBRANCA"_s).asFloat()))
                                  .rightJustified(5, u'0')
                            + u" e não será possível a emissão do boleto, por favor, contacte o administrador do "
                              "sistema!"_s);
        }
        // Tested only now so that an invoice refusal and an account refusal are both on record
        // before the title is passed over.
        if (falhou)
            continue;
        // 7. The dialog once, its answers for the rest.
        try {
            slips::TF_Titulo_Receber_Novo_Detalhe_Boleto* d = novoDialogo();
            d->ImpressaoBoletoPelaTelaTituloReceber = true;
            d->setSequencialTitulo(titulo);
            if (!vMostrouTelaImpressaoBoleto) {
                // Set before the dialog opens, so it is shown at most once in this loop even if it
                // ends in an exception.
                vMostrouTelaImpressaoBoleto = true;
                d->HabilitaDesabilitaComponentes(Registro->BoletosNovos > 0);
                d->showModal();
            } else {
                // Replays the first dialog's choices from the register by filling the fields and
                // clicking the buttons, so later titles run through the same handlers as a user's
                // click. Any value other than 'V' prints. The fields have to be filled before the
                // click that uses them.
                d->edtDataBase->setDate(Registro->ImpressaoBoletoDataBase);
                d->mmJustificativa->setText(Registro->ImpressaoBoletoJustificativa);
                d->rdgValorDocumento->setItemIndex(Registro->ImpressaoBoletoValorDocumento);
                if (Registro->ImprimeVisualiza != u"V"_s)
                    d->B_Imprime->click();
                else
                    d->B_Visualiza->click();
                d->B_Sair->click();
            }
        } catch (const ui::Abort&) {
            dialogo.reset();
        } catch (const std::exception& e) {
            // The failure concerns this title alone. The dialog is dropped because its state after
            // an exception is unknown, and the next title gets a fresh one from novoDialogo.
            Registro->InsereInconsistencia(titulo, QString::fromUtf8(e.what()));
            dialogo.reset();
        }
    }
}

// ---- "Envia"

void TF_Titulo_Receber_Novo_Detalhe::btnEnviaClick()
{
    if (!btnEnvia->enabled())
        return;
    // The same offer as in "Visualiza": a title without a slip may get one now, and sending it
    // needs another click.
    if (qryTituloReceberBoleto->isEmpty()) {
        if (ui::messageDlg(QString::fromUtf8(kNaoExisteBoleto), ui::mtWarning, ui::mbYesNo) == ui::mrYes)
            btnNovoBoletoClick();
        return;
    }
    if (ui::messageDlg(u"Deseja Gerar Notificação para o Título Selecionado?"_s, ui::mtConfirmation, ui::mbYesNo)
        != ui::mrYes)
        return;
    // 3. The newest slip (the list's first row, whatever row is selected).
    const db::Result b = ConexaoPrincipal().exec(u"SELECT NOME_ARQUIVO, BOLETO_IMPRESSO FROM TALMO_FIN.TITULO_RECEBER_BOLETO "
                                                 "WHERE SEQUENCIAL_TITULO_RECEBER = $1 "
                                                 "ORDER BY DATA_CRIACAO DESC, ID_TITULO_RECEBER_BOLETO DESC LIMIT 1"_s,
                                                 {valor("CHAVE").toLongLong()});
    if (!b.rowCount())
        return;
    // The stored image has to become a real file, since the notification takes its attachment by
    // path. An empty path means that writing failed and stops the command before a window is
    // created.
    const QString caminho =
        slips::GravaBoletoTemporario(valor("CHAVE").toDouble(), b.value(0, 0).toString(), b.value(0, 1).toByteArray());
    if (caminho.isEmpty())
        throw std::runtime_error("Não foi possível gravar o boleto na pasta temporária.");
    // The name is taken from the path actually written, and this one value serves both the tag and
    // the attachment, so the two agree.
    const QString nome = QFileInfo(caminho).fileName();

    // 4. The entity and its tags.
    NotifyWindow* n = notifyCreation().create(this);
    if (!n)
        throw std::runtime_error("A janela de notificação não está disponível.");
    // Set up right after the window is known to exist, so it is released on each way out,
    // including an exception while the tags or texts are filled.
    const auto libera = qScopeGuard([n] { n->window().free(); });
    TEntidade entidade;
    entidade.idEntidade = valor("ID_ENTIDADE").toString();
    const auto tag = [&](const char* variavel, const QVariant& v) { entidade.adicionarTag(QString::fromUtf8(variavel), v); };
    tag("<EMPRESA_CNPJ>", valor("EMPRESA_CNPJ"));
    tag("<EMPRESA_RAZAO_SOCIAL>", valor("EMPRESA_RAZAO_SOCIAL"));
    tag("<EMPRESA_ENDERECO>", valor("EMPRESA_ENDERECO"));
    tag("<EMPRESA_CEP>", valor("EMPRESA_CEP"));
    tag("<EMPRESA_UF>", valor("EMPRESA_UF"));
    tag("<EMPRESA_CIDADE>", valor("EMPRESA_CIDADE"));
    tag("<LISTA_ANEXO>", nome);
    tag("<CLIENTE_CNPJ>", valor("CLIENTE_CNPJ"));
    tag("<CLIENTE_RAZAO_SOCIAL>", valor("RAZAO_SOCIAL_CLIENTE"));
    // These tags get a null text: they speak of overdue lists, credit limits and remittances, for
    // which this command gathers no data.
    for (const char* vazio : {"<CLIENTE_LISTA_ATRASADOS>", "<CLIENTE_TOTAL_ATRASADOS>", "<CLIENTE_LISTA_VENCER>",
                              "<CLIENTE_TOTAL_VENCER>", "<CLIENTE_LISTA_ABERTOS>", "<CLIENTE_TOTAL_ABERTOS>",
                              "<CLIENTE_LIMITE_CREDITO>", "<CLIENTE_SALDO_LIMITE_CREDITO>", "<DATA_REMESSA>",
                              "<CONTA_REMESSA>", "<AGENCIA_REMESSA>", "<CLIENTE_TITULOS_VENCIMENTO_DIA>"})
        tag(vazio, QString());
    tag("<RAZAO_SOCIAL_REPRESENTANTE>", valor("RAZAO_SOCIAL_REPRESENTANTE"));
    tag("<TITULO_NUMERO_NOTA>", valor("NOTA_SAIDA"));
    // Converted to text here to fix the day/month/year form; 5 March 2024 becomes 05/03/2024.
    tag("<TITULO_DATA_VENCIMENTO>", valor("DATA_VENCIMENTO").toDate().toString(u"dd/MM/yyyy"_s));
    // The list holds a pointer to the local entity, not a copy, so entidade must stay alive as
    // long as the window works with the list.
    const EntidadesNotificacao lista{&entidade};

    // 5-7.
    n->gerenciarNotificacoes(1, u"TALMO_VEN.ENTIDADE"_s, lista, valor("CODIGO_EMPRESA").toDouble(), true);
    TAnexo anexo;
    anexo.caminhoArquivo = caminho;
    anexo.nomeArquivo = nome;
    anexo.tamanhoArquivo = n->getTamanhoArquivoFormatado(caminho);
    n->adicionarAnexo(anexo, 0);
    // The standard subject and message are filled in only if the parameter is 1. With the
    // parameters closed, empty or set otherwise, this code leaves both texts alone. Both lookups
    // use the same id and condition, so they come from the same stored text.
    if (Q_Parametros->active() && !Q_Parametros->isEmpty()
        && Q_Parametros->fieldByName(u"ENVIAR_EMAIL_BOLETO"_s).asFloat() == 1) {
        const QVariant texto = Q_Parametros->fieldByName(u"ID_AUTO_TEXTO"_s).value();
        const QString condicao = u"id_processo_notificacao = 1"_s;
        n->setAssunto(frame::BuscaValorCampo(u"talmo.auto_texto"_s, u"assunto"_s, u"id_auto_texto"_s, condicao, texto)
                          .toString());
        n->setMensagem(frame::BuscaValorCampo(u"talmo.auto_texto"_s, u"mensagem"_s, u"id_auto_texto"_s, condicao, texto)
                           .toString());
    }
    // 8. The composer queues the notification; the file stays in the temporary folder.
    n->window().showModal();
}

// ---- "Complementar" and "Substituir"

bool TF_Titulo_Receber_Novo_Detalhe::verificaConversao(const QString& tipoBoleto)
{
    // 1. No stored slip; 2. the invoice; 3. a title made by a conversion; 4. the withdrawal instruction read.
    if (qryTituloReceberBoleto->isEmpty()) {
        informa(kSemBoletoComplemento);
        return false;
    }
    const QVariant chave = valor("CHAVE");
    VerificaSituacaoNota(chave.toDouble());
    // Closed and opened again each time, because the key may have changed and a conversion may
    // have been made since the last call.
    Q_VerficaConversao->close();
    Q_VerficaConversao->paramByName(u"SEQUENCIAL_TITULO_RECEBER"_s).setValue(chave);
    Q_VerficaConversao->open();
    if (!Q_VerficaConversao->isEmpty()) {
        ui::messageDlg(u"Não é permitido gerar um Boleto "_s + tipoBoleto
                           + u" de um Título que foi originado de um Boleto Substituto ou Complementar! "_s,
                       ui::mtError, ui::mbOK);
        ui::abort();
    }
    // Read here but judged by the callers: after a true result Q_RetiradaBanco is open on the
    // current title, and btnComplementarClick and btnSubstituirBoletoClick read
    // POSSUI_RETIRADA_BANCO from it. They must not read it after a false result.
    Q_RetiradaBanco->close();
    Q_RetiradaBanco->paramByName(u"SEQUENCIAL_TITULO_RECEBER"_s).setValue(chave);
    Q_RetiradaBanco->open();
    return true;
}

// Gives the instruction code that the refusal messages quote in parentheses. With the parameters
// closed or empty the result is a null string and the parentheses stay empty.
QString TF_Titulo_Receber_Novo_Detalhe::instrucaoCancelamento() const
{
    return Q_ParametrosVendas->active() && !Q_ParametrosVendas->isEmpty()
               ? Q_ParametrosVendas->fieldByName(u"CODIGO_INSTRUCAO_CANCELAMENTO"_s).asString()
               : QString();
}

// The counterpart of "Substituir": here receipts are required, there they are forbidden, so a
// title qualifies for one command at most. Both also need the bank withdrawal and a remaining
// updated value above zero.
void TF_Titulo_Receber_Novo_Detalhe::btnComplementarClick()
{
    if (!verificaConversao(u"Complementar"_s))
        return;
    // The title is checked for receipts before the withdrawal, so a title without any is sent to
    // the other command whatever its instructions are.
    if (!PossuiHistoricoRecebimento(valor("CHAVE"))) {
        informa("Operação não permitida porque o título não possui histórico de recebimento! Por favor utilize a "
                "opção Substituir!");
        return;
    }
    if (Q_RetiradaBanco->fieldByName(u"POSSUI_RETIRADA_BANCO"_s).asFloat() == 1 && valor("VALOR_ATUALIZADO").toDouble() > 0)
        abreBoletoComplementar(u"C"_s);
    else
        ui::messageDlg(u"Operação não permitida! O título não possui a instrução ("_s + instrucaoCancelamento()
                           + u") de retirada do banco, ou já está baixado. Por favor verifique!"_s,
                       ui::mtInformation, ui::mbOK);
}

void TF_Titulo_Receber_Novo_Detalhe::btnSubstituirBoletoClick()
{
    if (!verificaConversao(u"Substituto"_s))
        return;
    if (PossuiHistoricoRecebimento(valor("CHAVE"))) {
        informa(kPossuiRecebimento);
        return;
    }
    const double retirada = Q_RetiradaBanco->fieldByName(u"POSSUI_RETIRADA_BANCO"_s).asFloat();
    const double atualizado = valor("VALOR_ATUALIZADO").toDouble();
    if (retirada == 1 && atualizado > 0) {
        abreBoletoComplementar(u"S"_s);
        return;
    }
    // Separates the two reasons that "Complementar" puts into one message. A title that has
    // neither the withdrawal nor a remaining value is told about the withdrawal first.
    if (retirada == 0)
        ui::messageDlg(u"Operação não permitida! O título não possui a instrução ("_s + instrucaoCancelamento()
                           + u") de retirada do banco. Por favor verifique!"_s,
                       ui::mtInformation, ui::mbOK);
    else if (atualizado == 0)
        informa("Operação não permitida porque o título já foi baixado. Por favor verifique!");
}

// Opens the shared dialog in one of two modes, "S" for a replacement or "C" for a complement. The
// mode is set before showModal, and the title is reloaded after the window is gone.
void TF_Titulo_Receber_Novo_Detalhe::abreBoletoComplementar(const QString& origem)
{
    const bool substituto = origem == u"S"_s;
    {
        ui::FormPtr<slips::TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar> janela(
            ui::createForm<slips::TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar>(this));
        if (substituto)
            janela->setCaption(u"Título a Receber Detalhe - Boleto Substituto"_s);
        janela->v_origem_processo = origem;
        if (!substituto) {
            janela->showModal();
        } else {
            // For a replacement the title is reloaded even if the dialog fails, and the error then
            // goes on to the caller. The window is released before the reload, as on the normal
            // path. In the other mode an exception leaves without reloading.
            try {
                janela->showModal();
            } catch (...) {
                janela.reset();
                recarregaAposComplementar();
                throw;
            }
        }
    }
    recarregaAposComplementar();
}

void TF_Titulo_Receber_Novo_Detalhe::recarregaAposComplementar()
{
    db::Query& t = *MainTable;
    // A field can be written only while the title is being edited or inserted, so the edit state
    // is entered first if neither holds.
    if (!editando() && !inserindo())
        t.edit();
    // The open value is worked out by the server: the package function is passed in place of a
    // column name and evaluated on the title's row. FormShow then refreshes the editor with the
    // title as the dialog left it.
    grava("VALOR_ABERTO", frame::BuscaValorCampo(u"TALMO_FIN.TITULO_RECEBER"_s,
                                                 u"PKG_TITULO_RECEBER.VALOR_ABERTO(Sequencial_Titulo_Receber)"_s,
                                                 u"Sequencial_Titulo_Receber"_s, QString(), valor("CHAVE")));
    FormShow();
}

// ---- "Visualiza" of the PEFIN item

void TF_Titulo_Receber_Novo_Detalhe::btnVisualizaBoletoSerasaClick()
{
    if (!btnVisualizaBoletoSerasa->enabled() || Q_BoletoSerasa->isEmpty())
        return;
    db::Query& s = *Q_BoletoSerasa;
    // The remittance counts as open only if the closing date is null and the closing user is
    // blank; either one alone is enough to go on.
    if (db::isNull(s.fieldByName(u"DATA_FECHAMENTO"_s).value())
        && s.fieldByName(u"USUARIO_FECHAMENTO"_s).asString().trimmed().isEmpty()) {
        ui::messageDlg(u"Atenção! Não é possivel visualizar o boleto pois a remessa "_s
                           + s.fieldByName(u"NUMERO_REMESSA"_s).asString()
                           + u" ainda não foi fechada. Por favor, verifique!"_s,
                       ui::mtError, ui::mbOK);
        ui::abort();
    }
    // Copied out of the query before the generation starts, so the clean-up and the print form
    // don't depend on the query's current row.
    const qint64 item = qint64(s.fieldByName(u"ID_SERASA_PEFIN_ITEM"_s).asFloat());
    const QDate dataBase = s.fieldByName(u"DATA_BASE"_s).asDateTime().date();
    db::Connection& c = ConexaoPrincipal();
    {
        // The temporary title is made and committed by the server first (the engine records the slip in
        // transactions of its own), so it is removed in a guard that runs also when the generation fails.
        const db::Result r = c.exec(u"SELECT PKG_SERASA_PEFIN_ITEM.GERA_BOLETO_PEFIN($1)"_s, {item});
        // Without a returned row the key is 0, and the same 0 goes into the clause list and the
        // clean-up.
        const qint64 temporario = r.rowCount() ? r.value(0, 0).toLongLong() : 0;
        const auto limpa = qScopeGuard([&c, item, temporario] {
            try {
                // Deleting the temporary title and clearing the item's link to it are committed
                // together, so the item isn't left pointing at a title that is gone.
                db::Transaction limpeza(c);
                c.exec(u"DELETE FROM TALMO_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = $1"_s, {temporario});
                c.exec(u"UPDATE TALMO_FIN.SERASA_PEFIN_ITEM SET SEQUENCIAL_TITULO_GERADO = NULL "
                       "WHERE ID_SERASA_PEFIN_ITEM = $1"_s,
                       {item});
                limpeza.commit();
            } catch (const std::exception&) {
                // The clean-up must not hide the generation's own error.
            }
        });
        // List 10 is emptied first, so the run sees the temporary title alone and no keys left
        // there by an earlier use.
        frame::LimpaClausulaIn(10);
        frame::InsereClausulaIn(10, temporario);
        ui::FormPtr<slips::TF_eDocImpressaoBoleto> boleto(ui::createForm<slips::TF_eDocImpressaoBoleto>(this));
        boleto->ImpressaoBoletoPelaTelaTituloReceber = ImpressaoBoletoPelaTelaTituloReceber;
        boleto->ID_SERASA_PEFIN_ITEM = double(item);
        boleto->Imprimir = 0;
        boleto->Empresa = valor("CODIGO_EMPRESA").toDouble();
        boleto->GerarBoleto(u"M"_s, u"N"_s, 0, dataBase, QString(), true, true, false);
    }
    // Comes after the inner block on purpose: the form has been released and the clean-up has run
    // by then, so the tab shows the item without the temporary title. If the generation throws,
    // this reload is not reached.
    AbreSerasa();
}

} // namespace finance

// ---- the register's slip batch

namespace finance {

// Called at the end of b_BoletoClick, when the batch has noted an account that isn't homologated.
void TF_Titulo_Receber_Novo::ImprimeDivergenciaHomologacao()
{
    ui::FormPtr<slips::TF_Rel_DivergenciaHomologacao> relatorio(ui::createForm<slips::TF_Rel_DivergenciaHomologacao>());
    relatorio->Pr_ImprimeDivergenciaHomologacao();
}

// Works in two passes over the marked titles: those without a slip go through the editor's batch,
// those with stored slips are printed here. Both share the editor's flags, so the dialog shown in
// the first pass also settles the choices for the second.
void TF_Titulo_Receber_Novo::b_BoletoClick()
{
    const int n = QuantidadeTitulosMarcados();
    if (n < 1) {
        ui::messageDlg(u"Nenhum título foi selecionado."_s, ui::mtWarning, ui::mbOK);
        return;
    }
    // One letter makes the whole question plural. With one title it asks about "do boleto do
    // Título selecionado", with three about "dos boletos dos Títulos selecionados".
    const QString s = n >= 2 ? u"s"_s : QString();
    if (ui::messageDlg(u"Confirma a geração do"_s + s + u" boleto"_s + s + u" do"_s + s + u" Título"_s + s
                           + u" selecionado"_s + s + u"?"_s,
                       ui::mtConfirmation, ui::mbYesNo)
        != ui::mrYes)
        return;
    TF_Titulo_Receber_Novo_Detalhe& editor = *F_Detalhe;
    db::Query& lista = *Q_Titulo_Receber;
    lista.disableControls();
    // 7. Also on failure: the flag cleared, the list read again, its controls back.
    const auto fim = qScopeGuard([&] {
        editor.ImpressaoBoletoPelaTelaTituloReceber = false;
        lista.enableControls();
        lista.close();
        lista.open();
    });
    // Counted before the first pass and kept on the register, because the editor's batch and the
    // dialog opened below both ask whether there are new slips.
    BoletosNovos = QuantidadeBoletosNovos();
    editor.vMostrouTelaImpressaoBoleto = false;
    editor.vErroHomologacao = false;
    // 4. The titles without a slip through the editor's batch.
    if (BoletosNovos > 0) {
        // The flag has to be set before the handler is called, since it is what turns
        // btnNovoBoletoClick into the batch. It is cleared again as soon as the pass ends.
        editor.ImpressaoBoletoPelaTelaTituloReceber = true;
        editor.FormShow();
        editor.vErroHomologacao = false;
        editor.btnNovoBoletoClick();
        editor.ImpressaoBoletoPelaTelaTituloReceber = false;
    }
    // 5. The titles with stored slips, in view order.
    std::vector<QVariant> chaves;
    for (int r = 0; r < view_TituloReceber->rowCount(); ++r)
        if (view_TituloReceber->rowValue(r, u"check"_s).toString() == u"1"_s
            && view_TituloReceber->rowValue(r, u"QTDE_BOLETOS"_s).toString() != u"0"_s)
            chaves.push_back(view_TituloReceber->rowValue(r, u"CHAVE"_s));
    db::Connection& c = ConexaoPrincipal();
    for (const QVariant& chave : chaves) {
        // A key that can no longer be found in the list is passed over, as the checks below would
        // otherwise read another title's row.
        if (!lista.locate(u"CHAVE"_s, chave))
            continue;
        editor.ImpressaoBoletoPelaTelaTituloReceber = true;
        const double titulo = chave.toDouble();
        try {
            c.exec(u"DELETE FROM TALMO_FIN.TITULO_RECEB_INCONSISTENCIA WHERE SEQUENCIAL_TITULO_RECEBER = $1"_s,
                   {chave.toLongLong()});
            if (lista.fieldByName(u"TIPO_COBRANCA"_s).asString() != u"CO"_s) {
                InsereInconsistencia(
                    titulo, u"Somente é permitido gerar boletos para títulos de Espécie Cobrança do Tipo Cobrança!"_s);
            } else if (!db::isNull(lista.fieldByName(u"DATA_BAIXA"_s).value())) {
                // no
                InsereInconsistencia(titulo, u"Não é permitido gerar boleto de títulos liquidados!"_s);
            } else if (editor.vMostrouTelaImpressaoBoleto) {
                ui::FormPtr<slips::TF_eDocImpressaoBoleto> boleto(ui::createForm<slips::TF_eDocImpressaoBoleto>(this));
                boleto->ImpressaoBoletoPelaTelaTituloReceber = true;
                boleto->Empresa = lista.fieldByName(u"CODIGO_EMPRESA"_s).asFloat();
                // Stored slips are shown or printed according to the choice made in the dialog:
                // 'V' shows them, another value prints.
                boleto->ImprimeBoletoGerado(titulo, ImprimeVisualiza == u"V"_s);
            } else {
                ui::FormPtr<slips::TF_Titulo_Receber_Novo_Detalhe_Boleto> dialogo(
                    ui::createForm<slips::TF_Titulo_Receber_Novo_Detalhe_Boleto>(&editor));
                dialogo->ImpressaoBoletoPelaTelaTituloReceber = true;
                dialogo->setSequencialTitulo(titulo);
                dialogo->HabilitaDesabilitaComponentes(BoletosNovos > 0);
                dialogo->showModal();
                // Set only after the dialog has returned. If it ends in an exception the flag
                // stays false, and the next title is offered the dialog again.
                editor.vMostrouTelaImpressaoBoleto = true;
            }
        } catch (const ui::Abort&) {
            // A message was shown already.
        } catch (const std::exception& e) {
            InsereInconsistencia(titulo, QString::fromUtf8(e.what()));
        }
    }
    // 6.
    if (editor.vErroHomologacao)
        ImprimeDivergenciaHomologacao();
}

} // namespace finance
