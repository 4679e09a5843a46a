// The NFe send both managers share: the selection's checks, the chain of the send command around the batch, the
// outcome writer, the note's emission form and numbering, the remittance on account and order check and the
// invoicing hooks' places.
#include "edoc/api/integracoes_faturamento.h"
#include "edoc/kinds/nfe/envio_lote.h"
#include "edoc/kinds/nfe/nfe_setters.h"
#include "edoc/kinds/nfe/nfe_tx2_builder.h"
#include "edoc/control/tf_edoc_base.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/log_routines.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"
#include "platform/ui/abort.h"
#include "platform/ui/application.h"
#include "platform/ui/group_box.h"
#include "platform/ui/messages.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/tab_sheet.h"
#include <QDateTime>
#include <memory>
#include <optional>
#include <stdexcept>

namespace edoc {

namespace {

using frame::preto;
using frame::vermelho;

// How many notes of list 1 are not in the situation a command takes; an authorised note without its stored
// file counts as in processing (the resolve stores it).
int notasForaDaSituacao(const QString& situacao)
{
    // The SQL reads the situation trimmed, and a null or blank one counts as 'D'. So a note with a
    // blank SITUACAO is not counted when 'D' is asked for, but it is counted when 'P' is. Zero
    // means that no note of list 1 stands in the way, which is also the answer for an empty list.
    db::Query q(QStringLiteral("Q_NFeForaSituacao"));
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM TALMO_NFE.NOTA_FISCAL N WHERE N.ID_NOTA_FISCAL IN "
                            "(SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 1) "
                            "AND CASE WHEN TRIM(N.SITUACAO) = 'A' AND NULLIF(N.ARQUIVO_NFE, '') IS NULL THEN 'P' "
                            "ELSE COALESCE(NULLIF(TRIM(N.SITUACAO), ''), 'D') END <> :SITUACAO"));
    q.paramByName(QStringLiteral("SITUACAO")).setAsString(situacao);
    q.open();
    return int(q.field(0).asInteger());
}

void avisoOk(const QString& texto) { ui::messageDlg(texto, ui::mtWarning, ui::mbOK); }

} // namespace

// True tells the caller to stop, and the message has already been shown here. The check applies
// only while the purchase order tab is visible. With the tab hidden it answers false without
// touching the cursor.
bool notasDeEntradaESaidaJuntas(TF_eDoc_Base& janela, db::Query& selecao)
{
    if (!janela.TabSheetOrdemCompra->tabVisible())
        return false;
    int entradas = 0;
    int saidas = 0;
    // TIPO_DOCUMENTO 0 counts as an entry and any other value as an exit. The walk leaves the
    // cursor past the last row, so whoever reads the selection next has to call first() again.
    for (selecao.first(); !selecao.eof(); selecao.next())
        (selecao.fieldByName(QStringLiteral("TIPO_DOCUMENTO")).asInteger() == 0 ? entradas : saidas)++;
    if (entradas == 0 || saidas == 0)
        return false;
    ui::messageDlg(QStringLiteral("Por favor, selecione e envie primeiro a Nota de Entrada e depois a Nota de Devolução!"),
                   ui::mtError, ui::mbOK);
    return true;
}

// Undoes the take made by tomarNFeParaEnvio for one note, so that it can be corrected and sent
// again. The situation is written before the log line that announces it.
void devolverNFeDoLote(TF_eDoc_Base& janela, int id, const QString& numero, const QString& motivo)
{
    setarSituacaoNFeDigitacao(id);
    janela.exibirLog(QStringLiteral("NFe %1 não foi enviada: %2 A NFe voltou para Digitação.").arg(numero, motivo.trimmed()),
                     vermelho());
}

// Takes and builds the notes one by one. The result holds just the notes whose TX2 was generated,
// in selection order, so it can be shorter than the selection or empty. With three notes, one
// refused by the take and one failing in the build, it has one entry.
std::vector<NotaTomadaNFe> tomarNotasDoLote(TF_eDoc_Base& janela, db::Query& selecao, const ContextoTX2NFe& contexto)
{
    std::vector<NotaTomadaNFe> lote;
    // Reads the number from the row as it is at the moment of the call, not when the lambda is
    // made. The same call can therefore give another number once atualizarNumeracaoNFe has
    // refreshed the row.
    const auto numeroDe = [&selecao] { return selecao.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString(); };
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        const int id = int(selecao.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger());
        // Only a note still in typing is taken: one another station sent meanwhile never goes twice.
        if (!tomarNFeParaEnvio(id)) {
            janela.exibirLog(QStringLiteral("NFe %1 não entrou no lote: ela não está mais em Digitação (outra estação "
                                            "pode tê-la enviado).")
                                 .arg(numeroDe()),
                             vermelho());
            continue;
        }
        TNFe nfe;
        nfe.id_nota = id;
        // A row with form 1 gets the form now in force on the window, recorded before the TX2 is
        // built. A row with any other form keeps the one it was given earlier.
        if (selecao.fieldByName(QStringLiteral("FORMA_EMISSAO")).asInteger() == 1)
            janela.aplicarFormaEmissaoAtualNFe(nfe);
        validarRegraTransportadora(id);
        // Has to come before the number is read on the next line, since it copies the stored
        // number, series and key into the current row. The log lines and the batch entry then
        // carry the refreshed number.
        janela.atualizarNumeracaoNFe(selecao);
        const QString numero = numeroDe();
        try {
            // Fills nfe, whose access key and content go into the batch entry below. Only this
            // step is trapped per note: a build failure returns that one note to typing and the
            // loop goes on with the next.
            gerarTX2NFe(nfe, contexto);
        } catch (const ui::Abort&) {
            // Abort has a handler of its own ahead of the general one, so that it ends the whole
            // operation instead of being logged as a single note's failure. The other handlers
            // here follow the same pattern.
            throw;
        } catch (const std::exception& e) {
            devolverNFeDoLote(janela, id, numero, frame::mensagemDe(e));
            continue;
        }
        lote.push_back({id, numero, nfe.chave_acesso, nfe.NFe});
        janela.exibirLog(QStringLiteral("NFe ") + numero + QStringLiteral(" adicionado ao lote."), preto());
    }
    return lote;
}

// 'E' checks a send and any other text checks a resolve. Failed checks don't stop the later ones,
// so the user may see several warnings in one go and then gets a single false. The size limit is
// the exception and returns at once.
bool TF_eDoc_Base::validarOperacaoNFe(const QString& operacao)
{
    bool resultado = true;
    db::Query& selecao = *Q_NFeSelecionada_;
    const bool envio = operacao == QLatin1String("E");
    if (!selecao.active() || selecao.isEmpty()) {
        avisoOk(QStringLiteral("Atenção! Selecione uma nota para prosseguir! "));
        resultado = false;
    }
    // The limit belongs to the send alone: 50 notes pass and 51 are refused. A resolve has no
    // limit here.
    if (envio && selecao.active() && selecao.recordCount() > 50) {
        avisoOk(QStringLiteral("Atenção! Envio não permitido, selecione no máximo 50 NFe´s"));
        return false;
    }
    // This check counts over list 1 in the database and not over the rows of the selection, so the
    // list has to hold the same notes as the selection when this is called. An authorised note
    // without its stored file is refused for a send and accepted for a resolve.
    if (notasForaDaSituacao(envio ? QStringLiteral("D") : QStringLiteral("P")) > 0) {
        avisoOk(envio ? QStringLiteral("Atenção! Somente é permitido enviar NFe em Digitação!\r"
                                       "Utilize o botão resolver caso tenha NFe em Processamento.")
                      : QStringLiteral("Atenção! Somente é permitido resolver NFe em Processamento!\r"
                                       "Utilize o botão enviar caso tenha NFe em Digitação."));
        resultado = false;
    }
    if (envio) {
        // Form 1 needs no reason. With any other form a reason made only of spaces counts as
        // missing.
        const TFormaEmissao forma = obterFormaEmissaoNFe();
        if (forma.codigo != 1 && obterMotivoContingencia().trimmed().isEmpty()) {
            avisoOk(QStringLiteral("Atenção! Informe o motivo da Contingência para prosseguir! "));
            resultado = false;
        }
    }
    return resultado;
}

// Runs the send in a fixed order: checks, pre-authorisations, batch, billing hooks, slips, voucher
// and monitoring. An exception other than Abort is logged here and not passed on, so the caller
// can't tell a failed chain from a finished one. The steps after the failing one are skipped, but
// what was already sent stays sent.
void TF_eDoc_Base::orquestrarEnvioNFe(db::Query& selecao)
{
    if (!validarOperacaoNFe(QStringLiteral("E")))
        return;
    // Read once, so that the hooks before the batch and those after it follow the same answer even
    // if the tab changes while the send runs.
    const bool romaneio = TabSheetRomaneio_->tabVisible();
    try {
        RichProgresso_->clear();
        if (romaneio) {
            // Must precede the batch: it throws on the first note Supplier Pay refuses, and that
            // jumps to the handler below before any note has been sent.
            validarPreAutorizacoesSupplierPay(selecao);
            consultarPreAutorizacaoCartao(selecao);
        }
        // The returned value is not used. The hooks that follow query the database for the
        // situation of the notes, so the outcome of each note must have been written by the time
        // this returns.
        enviarLoteNFe(selecao);
        if (romaneio) {
            enviarFaturamentoSupplierPay(selecao);
            solicitarBoletosSupplierPay(selecao);
            capturarTransacaoCartao(selecao);
        }
        exibirLog(QString(), preto());
        gerarBoletosFaturamento(selecao);
        try {
            gerarValePallet(selecao);
        } catch (const ui::Abort&) {
            throw;
        } catch (const std::exception&) {
            // the voucher never stops the send
        }
        remarcarSelecaoNFe();
        if (utilizaSistemaMonitoramento)
            enviarXMLViagemMonitoramento();
        if (utilizaIntegracaoSafeTrace)
            enviarXMLSafeTrace();
        enviarMonitoramentoViagemNFe();
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        remarcarSelecaoNFe();
        exibirLog(QString(), vermelho());
        exibirLog(frame::mensagemDe(e), vermelho());
    }
}

// There is no return statement although a value is declared, so this relies on
// operacaoIndisponivel never coming back. The same holds for enviarNFeUnica below.
frame::TRetornoManager TF_eDoc_Base::enviarLoteNFe(db::Query&) { operacaoIndisponivel(btnEnvia, QStringLiteral("NFe")); }

frame::TRetornoManager TF_eDoc_Base::enviarNFeUnica(const QString&, const QString&)
{
    operacaoIndisponivel(btnEnvia, QStringLiteral("NFe"));
}

// Writes one server answer to its note. 'C' goes to the cancellation writer, while 'A', 'G', 'D'
// and 'P' go through gravarRetornoNFe. Any other situation leaves the note as it was.
void TF_eDoc_Base::aplicarRetornoNFe(const frame::TRetornoManager& r, bool reenvio)
{
    const int id = int(r.id_documento);
    // A cancellation has its own protocol, date and XML, so it is handled first and returns before
    // the ordinary outcome is put together.
    if (r.situacao == QLatin1String("C")) {
        setarSituacaoNFeCancelada(r.protocoloCancelamento, r.dataCancelamento, xmlCancelamentoNFe(r), id);
        return;
    }
    if (r.situacao != QLatin1String("A") && r.situacao != QLatin1String("G") && r.situacao != QLatin1String("D")
        && r.situacao != QLatin1String("P"))
        return;
    // A rejected note is forgotten by the server before it goes back to typing.
    if (r.situacao == QLatin1String("D"))
        descartarNFeNoServidor(r.chaveAcesso);
    // The justification comes from the contingency reason now held by the window and not from the
    // answer. The XML is filled for 'A' alone, so for the other situations it stays empty.
    RetornoNFe gravar;
    gravar.situacao = r.situacao;
    gravar.protocolo = r.protocolo;
    gravar.dataAutorizacao = r.dataAutorizacao;
    gravar.justificativa = obterMotivoContingencia();
    if (r.situacao == QLatin1String("A"))
        gravar.xml = xmlAutorizadoNFe(r);
    // Recorded before the possible resend below, so that an outcome written by the new send comes
    // after this one and is not overwritten by it.
    gravarRetornoNFe(id, gravar);
    // An EPEC answer still in processing is sent again under the same access key, after the server
    // has dropped its copy. This happens only when the caller asks for it with reenvio. With
    // reenvio false the 'P' is just recorded.
    if (r.situacao == QLatin1String("P") && r.EPEC && reenvio) {
        descartarNFeNoServidor(r.chaveAcesso);
        enviarNFeUnica(QString::number(id), r.chaveAcesso);
    }
}

// The default gives no lines, so an authorised note is recorded with an empty xml unless a window
// supplies its own version.
QStringList TF_eDoc_Base::xmlAutorizadoNFe(const frame::TRetornoManager&) { return {}; }

void TF_eDoc_Base::descartarNFeNoServidor(const QString&) {}

QString TF_eDoc_Base::xmlCancelamentoNFe(const frame::TRetornoManager& r) { return r.xmlDestinatario; }

// The description goes into nfe for the TX2, while the code and the reason are written to the
// database. id_nota must be set beforehand, as tomarNotasDoLote does, because it picks the row to
// update.
void TF_eDoc_Base::aplicarFormaEmissaoAtualNFe(TNFe& nfe)
{
    const TFormaEmissao forma = obterFormaEmissaoNFe();
    nfe.descricaoFormaEmissao = forma.descricao;
    setarFormaEmissaoNFe(nfe.id_nota, forma.codigo, obterMotivoContingencia());
}

// Reads number, series and key back from the database and copies them into the open queries, so
// that screen and later reads agree with what is stored. If the note's row is not found, nothing
// is changed.
void TF_eDoc_Base::atualizarNumeracaoNFe(db::Query& selecao)
{
    const QVariant id = selecao.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).value();
    db::Query q(QStringLiteral("Q_NumeracaoNFe"));
    q.setSql(QStringLiteral("SELECT NUMERO_DOCUMENTO, SERIE, CHAVE_ACESSO FROM TALMO_NFE.NOTA_FISCAL "
                            "WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL"));
    q.paramByName(QStringLiteral("ID_NOTA_FISCAL")).setAsInteger(id.toLongLong());
    q.open();
    if (q.isEmpty())
        return;
    // Writes to whichever row the target query stands on, so the cursor has to be on the right
    // note first. A column the target lacks is skipped, which lets queries with different column
    // lists share this.
    const auto copiar = [&q](db::Query& destino) {
        destino.edit();
        for (const char* coluna : {"NUMERO_DOCUMENTO", "SERIE", "CHAVE_ACESSO"})
            if (db::Field* f = destino.findField(QLatin1String(coluna)))
                f->setValue(q.fieldByName(QLatin1String(coluna)).value());
        destino.post();
    };
    // The window's list is a second query over the notes and needs its own copy. When it is the
    // very query passed in, this block is skipped and the copy below does the work alone.
    if (db::Query* lista = consultaAtiva(); lista && lista != &selecao && lista->active()) {
        // locate moves the cursor of the list, so the note the user was on is remembered and
        // located again after the copy.
        const QVariant atual = lista->fieldByName(QStringLiteral("ID_NOTA_FISCAL")).value();
        if (lista->locate(QStringLiteral("ID_NOTA_FISCAL"), id)) {
            copiar(*lista);
            lista->locate(QStringLiteral("ID_NOTA_FISCAL"), atual);
        }
    }
    // No locate is needed here: id was read from this query's current row, and the cursor has not
    // moved since.
    copiar(selecao);
    // Lets the window repaint with the new number while a batch is running. Other pending events
    // are handled here too, so event handlers can run in the middle of the caller's loop.
    ui::Application::instance().processMessages();
}

// True when at least one order of the load still lacks what its category demands. With two such
// orders on a closed remittance, one with a key and one with a blank key, the count is 1 and the
// answer true. Apart from Abort, a failed query is logged and answered with false.
bool TF_eDoc_Base::remessaContaOrdemPendente(int sequencial_romaneio)
{
    try {
        db::Query q(QStringLiteral("Q_RemessaContaOrdem"));
        // An order belongs to the load either by its own column or through an exit note of that
        // load. Orders in situation 'C' or 'R' are left out. While DATA_FECHAMENTO_REMESSA is
        // null, every remaining order counts, even one whose key is filled in.
        q.setSql(QStringLiteral(
            "SELECT COUNT(*) FROM TALMO_VEN.PEDIDO P "
            "JOIN TALMO_VEN.CATEGORIA_PEDIDO C ON C.SEQUENCIAL_CATEGORIA_PEDIDO = P.CATEGORIA "
            "JOIN TALMO_VEN.NOTA_VENDA_ADQUIRENTE A ON A.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO "
            "JOIN TALMO_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO "
            "WHERE (P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO "
            "       OR P.SEQUENCIAL_PEDIDO IN (SELECT S.SEQUENCIAL_PEDIDO FROM TALMO_MAT.NOTA_SAIDA S "
            "                                   WHERE S.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO)) "
            "AND COALESCE(P.SITUACAO, ' ') NOT IN ('C', 'R') "
            "AND COALESCE(C.EXIGIR_CHAVE_ADIQUIRENTE_ROMAN, 0) = 1 "
            "AND (NULLIF(TRIM(A.CHAVE_ACESSO_NOTA_VENDA), '') IS NULL OR R.DATA_FECHAMENTO_REMESSA IS NULL)"));
        q.paramByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).setAsInteger(sequencial_romaneio);
        q.open();
        return q.field(0).asInteger() > 0;
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        exibirLog(frame::TraduzMensagemPkg(frame::mensagemDe(e)), vermelho());
        return false;
    }
}

// ---- Supplier Pay and card hooks

namespace {

using frame::verde;

// The notes of list 1 whose order's client is analysed by Supplier Pay; with filtrarAutorizada only those
// authorised (an FS-DA note when its credit type says so, one still in processing when it lets FS-DA go first).
const char16_t* const kSupplierPayClientes = uR"sql(
    SELECT DISTINCT N.ID_NOTA_FISCAL, N.ESPECIE || ' ' || N.NUMERO_DOCUMENTO DOCUMENTO
      FROM TALMO_NFE.NOTA_FISCAL N
      JOIN TALMO_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL
      JOIN TALMO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO
      JOIN TALMO_FIN.CLIENTE C ON C.ID_ENTIDADE = P.ID_ENTIDADE
      LEFT JOIN TALMO_FIN.TIPO_ANALISE_CREDITO T ON T.FORMA_ANALISE_CREDITO = C.FORMA_ANALISE_CREDITO
     WHERE N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 1)
       AND COALESCE(C.FORMA_ANALISE_CREDITO, 0) = 2
       AND (:FILTRARAUTORIZADA = 0
            OR (N.SITUACAO = 'A' AND COALESCE(N.FORMA_EMISSAO, 1) <> 5)
            OR (N.SITUACAO = 'A' AND N.FORMA_EMISSAO = 5 AND COALESCE(T.SUPPLIER_ENVIO_NFE_FSDA, 0) = 0)
            OR (N.SITUACAO IN ('P', 'A') AND N.FORMA_EMISSAO = 5 AND COALESCE(T.SUPPLIER_ENVIO_NFE_FSDA, 0) = 1))
     ORDER BY N.ID_NOTA_FISCAL
    )sql";

// The authorised notes of list 1 whose order is charged by card through the card operator's checkout.
const char16_t* const kVendasCartao = uR"sql(
    SELECT DISTINCT N.ID_NOTA_FISCAL, N.ESPECIE || ' ' || N.NUMERO_DOCUMENTO DOCUMENTO, P.SEQUENCIAL_PEDIDO,
           EC.TIPO_INTEGRACAO_API, N.VALOR_TOTAL
      FROM TALMO_NFE.NOTA_FISCAL N
      JOIN TALMO_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL
      JOIN TALMO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO
      JOIN TALMO_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA
     WHERE N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 1)
       AND N.SITUACAO = 'A'
       AND EC.TIPO = 'CT'
       AND EC.TIPO_INTEGRACAO_API = 'CIELO'
     ORDER BY N.ID_NOTA_FISCAL
    )sql";

// The order's newest card pre-authorisation.
const char16_t* const kHistoricoTransacaoCartao = uR"sql(
    SELECT H.ID_HISTORICO_TRANSACAO_CARTAO, H.SEQUENCIAL_PEDIDO, H.OPERACAO, H.DATA, H.VIGENCIA_AUTORIZACAO, H.VALOR,
           H.STATUS,
           CASE H.STATUS WHEN 1 THEN 'Pendente' WHEN 2 THEN 'Pago' WHEN 3 THEN 'Negado' WHEN 4 THEN 'Expirado'
                         WHEN 5 THEN 'Cancelado' WHEN 6 THEN 'Não Finalizado' WHEN 7 THEN 'Autorizado'
                         ELSE 'Chargeback' END DESCRICAO_STATUS,
           H.LINK_PREAUTORIZACAO, H.MOTIVO, H.BANDEIRA, H.CODIGO_AUTORIZACAO, H.DATA_EVENTO
      FROM TALMO_VEN.HISTORICO_TRANSACAO_CARTAO H
     WHERE H.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
       AND H.OPERACAO = 'F'
     ORDER BY H.DATA DESC, H.ID_HISTORICO_TRANSACAO_CARTAO DESC
    )sql";

// The row shape shared by the Supplier Pay and card queries. pedido and valor are filled only when
// the query returns those columns, so for Supplier Pay notes they stay empty and 0.
struct NotaHook {
    int id = 0;
    QString documento;
    QString pedido;
    double valor = 0;
};

// Runs one of the hook queries and returns its rows. The default -1 means the SQL has no
// FILTRARAUTORIZADA parameter, as in kVendasCartao, while 0 and 1 are bound to it. DISTINCT works
// on whole rows, so a note with two card orders comes back twice, once for each order.
QList<NotaHook> notasHook(const char16_t* sql, int filtrarAutorizada = -1)
{
    db::Query q(QStringLiteral("Q_NotasHook"));
    q.setSql(db::sqlLines(sql));
    if (filtrarAutorizada >= 0)
        q.paramByName(QStringLiteral("FILTRARAUTORIZADA")).setAsInteger(filtrarAutorizada);
    q.open();
    // All rows are read before the hooks act on them, so the situations they change along the way
    // do not alter which notes get visited.
    QList<NotaHook> notas;
    for (; !q.eof(); q.next()) {
        NotaHook n;
        n.id = int(q.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger());
        n.documento = q.fieldByName(QStringLiteral("DOCUMENTO")).asString();
        if (db::Field* f = q.findField(QStringLiteral("SEQUENCIAL_PEDIDO")))
            n.pedido = f->asString();
        if (db::Field* f = q.findField(QStringLiteral("VALOR_TOTAL")))
            n.valor = f->asFloat();
        notas << n;
    }
    return notas;
}

// One call of the Supplier Pay package for a note.
void chamarSupplierPay(const char* procedimento, int id_nota_fiscal)
{
    db::Query q(QStringLiteral("Q_SupplierPay"));
    // A procedure name can't be a bound parameter, so it is placed in the text, and the callers
    // pass fixed literals for it. The note's id is bound in the usual way.
    q.setSql(QStringLiteral("CALL PKG_SUPPLIER_PAY.%1(:P_ID_NOTA_FISCAL)").arg(QLatin1String(procedimento)));
    q.paramByName(QStringLiteral("P_ID_NOTA_FISCAL")).setAsInteger(id_nota_fiscal);
    q.execSql();
}

QString traduzida(const std::exception& e) { return frame::TraduzMensagemPkg(frame::mensagemDe(e)); }

// One package call per authorised Supplier Pay note of the selection, each in its own trap: its black line, the
// call, its green line; a failure is a red line and, with emProcessamento, puts that note in processing.
void chamarSupplierPayAutorizadas(TF_eDoc_Base& janela, const char* procedimento, const QString& inicio,
                                  const QString& ok, bool emProcessamento)
{
    // The value 1 asks for the situation filter. The query runs anew on each call, so it sees what
    // the batch or an earlier hook has just written.
    for (const NotaHook& n : notasHook(kSupplierPayClientes, 1)) {
        try {
            janela.exibirLog(inicio + n.documento, preto());
            chamarSupplierPay(procedimento, n.id);
            janela.exibirLog(ok, verde());
        } catch (const ui::Abort&) {
            throw;
        } catch (const std::exception& e) {
            // The situation is set before the message is shown, and the loop then moves on to the
            // next note.
            if (emProcessamento)
                setarSituacaoNFeProcessamento(n.id);
            janela.exibirLog(traduzida(e), vermelho());
        }
    }
}

} // namespace

// Passes 0 to skip the situation filter, because this runs before the send, when the notes are not
// yet authorised. Unlike the hooks after the send, it does not go on past a failure: the
// translated message is thrown again and stops the chain.
void TF_eDoc_Base::validarPreAutorizacoesSupplierPay(db::Query&)
{
    for (const NotaHook& n : notasHook(kSupplierPayClientes, 0)) {
        try {
            exibirLog(QStringLiteral("Supplier Pay - Validando Pré-Autorizações...") + n.documento, preto());
            chamarSupplierPay("REVALIDARPREAUTORIZACAO", n.id);
            exibirLog(QString(), verde());
            exibirLog(QStringLiteral("Supplier Pay - Pré-Autorizações - Ok"), verde());
        } catch (const ui::Abort&) {
            throw;
        } catch (const std::exception& e) {
            throw std::runtime_error(traduzida(e).toStdString());
        }
    }
}

// A failure puts the note in processing. As solicitarBoletosSupplierPay runs afterwards and
// queries again, such a note no longer passes the 'A' filter and no slip is requested for it. The
// exception is a form 5 note whose credit type accepts it while in processing.
void TF_eDoc_Base::enviarFaturamentoSupplierPay(db::Query&)
{
    chamarSupplierPayAutorizadas(*this, "ENVIARFATURAMENTO", QStringLiteral("Supplier Pay - Enviando Faturamento ..."),
                                 QStringLiteral("Supplier Pay - Faturamento OK"), true);
}

// Passes false: the billing has already been dealt with by then, so a failed slip request is only
// logged and the note keeps its situation.
void TF_eDoc_Base::solicitarBoletosSupplierPay(db::Query&)
{
    chamarSupplierPayAutorizadas(*this, "SOLICITARBOLETOS", QStringLiteral("Supplier Pay - Solicitando Boletos ..."),
                                 QStringLiteral("Supplier Pay - Boletos Ok"), false);
}

// Can be called for any note, because the query decides whether there is something to cancel. It
// needs a Supplier Pay transaction code on the order, a cancellation date on the note, no Supplier
// Pay cancellation date yet, and a client with credit analysis form 2. Otherwise it returns
// without a log line.
void TF_eDoc_Base::cancelarFaturamentoSupplierPay(int id_nota_fiscal)
{
    db::Query q(QStringLiteral("Q_SupplierNotaCancelamento"));
    q.setSql(QStringLiteral(
        "SELECT N.ID_NOTA_FISCAL FROM TALMO_NFE.NOTA_FISCAL N "
        "JOIN TALMO_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL "
        "JOIN TALMO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO "
        "JOIN TALMO_FIN.CLIENTE C ON C.ID_ENTIDADE = P.ID_ENTIDADE "
        "WHERE N.ID_NOTA_FISCAL = :ID_NOTA_FISCAL AND NULLIF(TRIM(P.SUPPLIER_CODIGO_TRANSACAO), '') IS NOT NULL "
        "AND N.DATA_CANCELAMENTO IS NOT NULL AND N.SUPPLIER_PAY_DATA_CANCELADA IS NULL "
        "AND COALESCE(C.FORMA_ANALISE_CREDITO, 0) = 2"));
    q.paramByName(QStringLiteral("ID_NOTA_FISCAL")).setAsInteger(id_nota_fiscal);
    q.open();
    if (q.isEmpty())
        return;
    q.close();
    exibirLog(QStringLiteral("Supplier Pay - Solicitando Cancelamento ..."), preto());
    try {
        db::Connection& conexao = db::Database::byName(QStringLiteral("Data_Base")).connection();
        // A transaction is opened only if none is running. Inside an outer one the call joins it,
        // and the commit is left to whoever opened it. Being declared inside the try, it is
        // already destroyed when the handler below changes the note's situation.
        std::optional<db::Transaction> transacao;
        if (!conexao.inTransaction())
            transacao.emplace(conexao);
        chamarSupplierPay("CANCELARFATURAMENTO", id_nota_fiscal);
        if (transacao)
            transacao->commit();
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        // The note goes to processing and the error is also thrown on, so a caller looping over
        // notes stops there unless it traps each call.
        setarSituacaoNFeProcessamento(id_nota_fiscal);
        throw std::runtime_error(traduzida(e).toStdString());
    }
    exibirLog(QStringLiteral("Supplier Pay - Cancelamento Ok"), verde());
}

void TF_eDoc_Base::consultarPreAutorizacaoCartao(db::Query&)
{
    const QList<NotaHook> notas = notasHook(kVendasCartao);
    if (notas.isEmpty())
        return;
    std::unique_ptr<ICheckoutCartao> modulo;
    db::Query historico(QStringLiteral("Q_HistoricoTransacaoCartao"));
    historico.setSql(db::sqlLines(kHistoricoTransacaoCartao));
    const QString preAutorizacao = QStringLiteral("A Pré Autorização do Cartão de Crédito do Pedido ");
    for (const NotaHook& n : notas) {
        try {
            exibirLog(QStringLiteral("Integração Vendas Cartão - Consultando Pagamento ...") + n.documento, preto());
            // The checkout module is made for the first note that needs it and reused for the
            // rest. Creating it inside the try makes a failure count against that note alone, and
            // the next note tries again because the pointer is still empty.
            if (!modulo)
                modulo = criarCheckoutCartao();
            QString json;
            const QString resultado = modulo->ConsultarPagamentoCheckoutOrderNumber(n.pedido, json);
            if (resultado != QLatin1String("OK"))
                throw std::runtime_error(resultado.toStdString());
            // The query is reused for each note, so it is closed before the order parameter
            // changes and opened again to fetch that order's rows.
            historico.close();
            historico.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setAsInteger(n.pedido.toLongLong());
            historico.open();
            // The first row is the newest pre-authorisation, thanks to the descending order of the
            // query. With no row, the date is left invalid and the check below treats it as
            // expired.
            const QDateTime vigencia = historico.isEmpty()
                                           ? QDateTime()
                                           : historico.fieldByName(QStringLiteral("VIGENCIA_AUTORIZACAO")).asDateTime();
            QString recusa;
            // The first reason found wins: validity, then status, then value. Only status 2 and 7
            // pass, so status 5 is refused with "Cancelado" in the text. The value may equal the
            // authorised one but not exceed it: a note of 1,050.00 against 1,000.00 is refused,
            // one of 1,000.00 is not.
            if (!vigencia.isValid() || frame::DataHoraServidor() > vigencia) {
                recusa = preAutorizacao + n.pedido + QStringLiteral(" expirou!");
            } else if (const int status = int(historico.fieldByName(QStringLiteral("STATUS")).asInteger());
                       status != 2 && status != 7) {
                recusa = preAutorizacao + n.pedido + QStringLiteral(" está com status (")
                         + historico.fieldByName(QStringLiteral("DESCRICAO_STATUS")).asString() + QStringLiteral(")");
            } else if (const double valor = historico.fieldByName(QStringLiteral("VALOR")).asFloat(); n.valor > valor) {
                recusa = QStringLiteral("O Valor da Nota Fiscal (") + db::formatFloat(QStringLiteral("#,##0.00"), n.valor)
                         + QStringLiteral(") ultrapassa o valor Pré Autorizado no Cartão de Crédito (")
                         + db::formatFloat(QStringLiteral("#,##0.00"), valor) + QStringLiteral(")");
            }
            if (!recusa.isEmpty()) {
                // A refusal ends like an exception does below, with the note in processing and a
                // red line, and the remaining notes are still checked.
                setarSituacaoNFeProcessamento(n.id);
                exibirLog(recusa, vermelho());
            }
        } catch (const ui::Abort&) {
            throw;
        } catch (const std::exception& e) {
            setarSituacaoNFeProcessamento(n.id);
            exibirLog(traduzida(e), vermelho());
        }
    }
}

void TF_eDoc_Base::capturarTransacaoCartao(db::Query&)
{
    // The notes are queried again here, so the capture covers those that are authorised at this
    // moment. With none, the loop does not run and no module is created.
    const QList<NotaHook> notas = notasHook(kVendasCartao);
    std::unique_ptr<ICheckoutCartao> modulo;
    for (const NotaHook& n : notas) {
        try {
            exibirLog(QStringLiteral("Integração Vendas Cartão - Atualizando valor da transação ...") + n.documento,
                      preto());
            if (!modulo)
                modulo = criarCheckoutCartao();
            QString json;
            const QString resultado = modulo->CapturarTransacao(n.pedido, json);
            // Any answer other than "OK" is itself the error text. Throwing it sends it through
            // the same translation and red line as a real exception.
            if (resultado != QLatin1String("OK"))
                throw std::runtime_error(resultado.toStdString());
            exibirLog(QStringLiteral("Integração Vendas Cartão - Transação OK"), verde());
        } catch (const ui::Abort&) {
            throw;
        } catch (const std::exception& e) {
            // The note keeps the state the authority gave it: a capture is the sale's, not the note's.
            exibirLog(traduzida(e), vermelho());
        }
    }
}
// Works on the row where the cursor stands and does not walk the selection. A closed query, or one
// at its end, prints nothing.
void TF_eDoc_Base::gerarValePallet(db::Query& selecao)
{
    if (selecao.active() && !selecao.eof())
        imprimeValePallet(selecao.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat(), false);
}

// Three conditions must hold before the trip is sent: an active company, its parameter row with
// UTILIZA_MONITORAMENTO_VIAGEM equal to 1, and a layout found in layoutsMonitoramentoAposEnvio. If
// one is missing, it returns silently.
void TF_eDoc_Base::enviarMonitoramentoViagemNFe()
{
    const QVariant empresa = codigoEmpresaAtiva();
    if (empresa.isNull())
        return;
    db::Query q(QStringLiteral("Q_ValidaMonitoramentoInegracao"));
    q.setSql(QStringLiteral("SELECT COALESCE(UTILIZA_MONITORAMENTO_VIAGEM, 0) UTILIZA_MONITORAMENTO_VIAGEM, "
                            "LAYOUT_INTEGRACAO FROM TALMO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(empresa.toLongLong());
    q.open();
    if (!q.isEmpty() && q.fieldByName(QStringLiteral("UTILIZA_MONITORAMENTO_VIAGEM")).asInteger() == 1
        && layoutsMonitoramentoAposEnvio().contains(q.fieldByName(QStringLiteral("LAYOUT_INTEGRACAO")).asString()))
        enviarIntegracaoViagem();
}

// With this default a company whose LAYOUT_INTEGRACAO is "T" has its trip sent after the notes,
// and one with another layout does not.
QStringList TF_eDoc_Base::layoutsMonitoramentoAposEnvio() const { return {QStringLiteral("T")}; }

// ---- the workers a window has not built: the warning that the operation is not available yet

void resolverNotasDaSelecao(TF_eDoc_Base& janela, db::Query& Q_Notas,
                            const std::function<QString(int id, db::Query& Q_Notas)>& chaveDe,
                            const std::function<void(int id, const QString& chave)>& resolver)
{
    // Starts at the row where the query stands, without calling first(), so the caller has to
    // position it. The try surrounds the whole loop: an error in one note ends the walk, and the
    // notes after it are left unresolved.
    try {
        for (; !Q_Notas.eof(); Q_Notas.next()) {
            const int id = int(Q_Notas.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger());
            // The key decides the path. A note with a key is handed to the caller's resolver, and
            // one without goes straight back to typing with no server call.
            const QString chave = chaveDe(id, Q_Notas);
            if (!chave.isEmpty()) {
                resolver(id, chave);
            } else {
                // It never reached the authority.
                janela.exibirLog(QStringLiteral("Resolvendo NFe..."), preto());
                setarSituacaoNFeDigitacao(id);
                janela.exibirLog(QStringLiteral("NFe Resolvida!!"), preto());
            }
            janela.exibirLog(QString(), preto());
        }
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        janela.remarcarSelecaoNFe();
        janela.exibirLog(frame::mensagemDe(e), vermelho());
    }
}

// Repeats the billing hooks after a resolve, since notes may have become authorised or cancelled
// by it. The first three hooks ignore the query they receive and work from list 1, while the
// cancellation walks Q_Notas itself.
void TF_eDoc_Base::depoisDoResolveNFe(db::Query& Q_Notas)
{
    remarcarSelecaoNFe();
    try {
        enviarFaturamentoSupplierPay(Q_Notas);
        solicitarBoletosSupplierPay(Q_Notas);
        capturarTransacaoCartao(Q_Notas);
        // first() is needed because resolverNotasDaSelecao leaves the cursor at the end. The
        // cancellation throws on failure, so the first one that fails ends this loop and is logged
        // below.
        for (Q_Notas.first(); !Q_Notas.eof(); Q_Notas.next())
            cancelarFaturamentoSupplierPay(int(Q_Notas.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger()));
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        exibirLog(frame::mensagemDe(e), vermelho());
    }
    // The list shows what the rows hold after the integrations too.
    remarcarSelecaoNFe();
}

void TF_eDoc_Base::resolverNFeFacade(db::Query&) { operacaoIndisponivel(btnResolve, QStringLiteral("NFe")); }
void TF_eDoc_Base::gerenciaReenvioemails(db::Query&, bool) { operacaoIndisponivel(btnReenvia, QStringLiteral("NFe")); }
void TF_eDoc_Base::cancelarNFeEletronica(int, const QString&)
{
    operacaoIndisponivel(btnCancela, QStringLiteral("NFe"));
}

// The mode change and the service status a window words its own way (nothing here).
void TF_eDoc_Base::alterarModoNFe(const QString&) { }
void TF_eDoc_Base::atualizarStatusNFe() { }

} // namespace edoc
