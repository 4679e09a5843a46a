// What both managers share of an NFe's cancellation: the selection's checks, the return-occurrence check, the
// database's cancellation package, the cancelled row and the printed note's cancellation.
#include "edoc/kinds/nfe/nfe_setters.h"
#include "edoc/control/tf_edoc_base.h"
#include "edoc/dialogs/tf_edoc_cancelamento.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/log_routines.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"
#include "platform/ui/abort.h"
#include "platform/ui/memo.h"
#include "platform/ui/messages.h"
#include <optional>
#include <stdexcept>

namespace edoc {

namespace {

// Each statement gets a query of its own, so no parameter carries over from the one before. The
// callback runs after the text is set, since it looks the parameters up by name; a statement
// without parameters passes an empty callback.
void executarCancelamentoNFe(const QString& sql, const std::function<void(db::Query&)>& parametros)
{
    db::Query q(QStringLiteral("Q_CancelamentoNFe"));
    q.setSql(sql);
    parametros(q);
    q.execSql();
}

} // namespace

// The query is built on the first call and reopened on each one. The reference returned is to that
// single shared query, so a later call for another note changes the row under whoever still holds
// it.
db::Query& TF_eDoc_Base::consultaCancelamentoNFe(int id_nota_fiscal)
{
    if (!Q_cancelamento) {
        Q_cancelamento = add(new db::Query(QStringLiteral("Q_cancelamento")));
        // DATA_CANCELAMENTO_NFE is the stored cancellation date or, when there is none, the
        // current time, as text in the form that CANCELAR_NFE's call parses. The left joins keep
        // the note in the result when it has no state row, output note or coupon.
        Q_cancelamento->setSql(db::sqlLines(uR"sql(
            SELECT N.CHAVE_ACESSO,
                   N.ID_NOTA_FISCAL,
                   N.NUMERO_DOCUMENTO,
                   N.SERIE,
                   N.SITUACAO,
                   N.JUSTIFICATIVA_CANCELAMENTO,
                   N.DATA_EMISSAO,
                   TO_CHAR(COALESCE(N.DATA_CANCELAMENTO, CAST(SYSDATE() AS TIMESTAMP(0))), 'DD/MM/YYYY HH24:MI:SS') DATA_CANCELAMENTO_NFE,
                   N.NUMERO_PROTOCOLO,
                   ES.FUSO_HORARIO,
                   N.ESPECIE,
                   N.MODELO,
                   N.CODIGO_EMPRESA,
                   CP.ID_CUPOM
              FROM TALMO_NFE.NOTA_FISCAL N
              JOIN TALMO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA
              LEFT JOIN TALMO_MAT.ESTADO ES ON ES.UF = E.UF
              LEFT JOIN TALMO_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL
              LEFT JOIN TALMO_PDV.CUPOM CP ON CP.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA
             WHERE N.ID_NOTA_FISCAL = :ID_NOTA_FISCAL
            )sql"));
    }
    Q_cancelamento->close();
    Q_cancelamento->paramByName(QStringLiteral("ID_NOTA_FISCAL")).setAsInteger(id_nota_fiscal);
    Q_cancelamento->open();
    return *Q_cancelamento;
}

// One return occurrence on an item of the note's order is enough for true. COUNT yields a row even
// when nothing matches, so the field is read without an empty test.
bool TF_eDoc_Base::VerificaBO(int AID_NFe)
{
    db::Query q(QStringLiteral("Q_VerificaBO"));
    q.setSql(db::sqlLines(uR"sql(
        SELECT COUNT(*)
          FROM TALMO_MAT.NOTA_SAIDA N
          JOIN TALMO_VEN.BOLETIM_OCORRENCIA_DEV_ITEM B ON N.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO
         WHERE N.ID_NOTA_FISCAL = :ID_NFE
        )sql"));
    q.paramByName(QStringLiteral("ID_NFE")).setAsInteger(AID_NFe);
    q.open();
    return q.field(0).asInteger() > 0;
}

// Walks the whole selection first and refuses afterwards, so that the message can name all the
// unauthorised notes at once. It also leaves tipoReimpressaoNFe_ set for gerenciaCancelamento,
// which hands it to the dialog and therefore has to come later.
void TF_eDoc_Base::verificaSelecaoCancelamento(db::Query& selecao)
{
    // Reset on each check, so a "1" from an earlier selection does not stay behind.
    tipoReimpressaoNFe_ = QStringLiteral("0");
    QStringList naoAutorizadas;
    int contadas = 0;
    bool scan = false;
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        const int id = int(selecao.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger());
        if (VerificaBO(id)) {
            ui::messageDlg(QStringLiteral("Nota fiscal [")
                               + selecao.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString().rightJustified(8, u'0')
                               + QStringLiteral("] \rcontem Ocorrencia de Devolução não podendo ser cancelada!"),
                           ui::mtInformation, ui::mbOK);
            // A note with an occurrence is announced and left out of the remaining tests and of
            // the count. It does not block the others, but a selection made only of such notes
            // ends with contadas at 0 and is refused below.
            continue;
        }
        if (selecao.fieldByName(QStringLiteral("SITUACAO")).asString() != QLatin1String("A"))
            naoAutorizadas << selecao.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString();
        // One document of type "1" sets the value for the whole selection; later rows do not set
        // it back.
        if (selecao.fieldByName(QStringLiteral("TIPO_DOCUMENTO")).asString() == QLatin1String("1"))
            tipoReimpressaoNFe_ = QStringLiteral("1");
        if (selecao.fieldByName(QStringLiteral("FORMA_EMISSAO")).asInteger() == 3)
            scan = true;
        ++contadas;
    }
    // Shows the text and ends the operation through ui::abort, so the user sees only the first
    // refusal that applies, in the order of the tests below.
    const auto recusa = [](const QString& texto) {
        frame::aviso(texto);
        ui::abort();
    };
    if (!naoAutorizadas.isEmpty())
        recusa(QStringLiteral("Não é permitido o cancelamento da(s) nota(s) ") + naoAutorizadas.join(QLatin1Char(','))
               + QStringLiteral(" pois somente é permitido o cancelamento de notas fiscais Autorizadas! "));
    if (contadas == 0)
        recusa(QStringLiteral("Atenção! Selecione uma nota para prosseguir! "));
    if (scan)
        recusa(QStringLiteral("Atenção! Para prosseguir altere o modo de emissão para SCAN, pois existe NFe selecionada "
                              "transmitida em Contigência SCAN "));
    // This flag and the next are not worked out here: they are read as they stand, so they must be
    // up to date for the selection before the call.
    if (V_ValidaSigSifApuracaoFechamentoAbate)
        recusa(QStringLiteral("Atenção! Operação não permitida, Data de Abate está fechada na Apuração do Mapa de Abate "
                              "SIGSIF. Caso seja necessário reabra a apuração.!"));
    if (V_ExistGuiaRecolhimento)
        recusa(QStringLiteral("Atenção! Operação não permitida, Nota(s) de Entrada de Acerto selecionada(s) possui(em) "
                              "Guia(s) de Recolhimento de ICMS vinculada(s). Deverá excluir todas as Guia Recolhimento ICMS "
                              "Antes de prosseguir com o cancelamento."));
}

void TF_eDoc_Base::cancelarNotaFiscalBanco(int id_nota_fiscal, const QString& data_cancelamento)
{
    DadosCancelamento& dados = cancelamento();
    // A blank reason falls back to the one stored on the note, or to a fixed text when that is
    // null. It is read from Q_cancelamento, which must already be open on this note. The result is
    // written back to the shared cancellation data, so the UPDATE in setarSituacaoNFeCancelada
    // records the same reason as the package.
    if (dados.justificativa.trimmed().isEmpty()) {
        const db::Field& guardada = Q_cancelamento->fieldByName(QStringLiteral("JUSTIFICATIVA_CANCELAMENTO"));
        dados.justificativa = guardada.isNull() ? QStringLiteral("Erro na Digitação da Nota Fiscal") : guardada.asString();
    }
    // The receipt and the destination order: the selection row's when the dialog worked on several documents
    // with the reader, else the dialog's; none when both are below 1.
    const auto* dialogo = dynamic_cast<const TF_eDocCancelamentoBase*>(dialogoCancelamentoAberto());
    const bool comLeitor = dialogo && dialogo->vVariosDocumentosComLeitor;
    // Chooses between the dialog's number and the selection row's. With 15 in the dialog and 7 in
    // the row, the result is 7 when the reader handled several documents and 15 otherwise; with 0
    // in both, a null is bound.
    const auto valor = [&](int doDialogo, const char* coluna) -> QVariant {
        const qint64 daLinha = Q_NFeSelecionada_->active() && !Q_NFeSelecionada_->isEmpty()
                                   ? Q_NFeSelecionada_->fieldByName(QLatin1String(coluna)).asInteger()
                                   : 0;
        if (doDialogo < 1 && daLinha < 1)
            return QVariant();
        return comLeitor ? daLinha : qint64(doDialogo);
    };
    try {
        // The user is set before the cancellation is called, so the package call runs with it in
        // place.
        executarCancelamentoNFe(QStringLiteral("CALL PKG_TALMO.SET_USUARIO(SESSION_USER)"), [](db::Query&) {});
        // The date arrives as text and has to be in the form DD/MM/YYYY HH24:MI:SS, for example
        // "05/03/2024 14:07:09".
        executarCancelamentoNFe(
            QStringLiteral("CALL PKG_NOTA_FISCAL.CANCELAR_NFE(:ID_NOTA_FISCAL, :REIMPRIME_NOTA, :JUSTIFICATIVA, "
                           "CAST(TO_TIMESTAMP(:DATA_CANCELAMENTO, 'DD/MM/YYYY HH24:MI:SS') AS TIMESTAMP(0)), "
                           ":MOTIVO_CANCELAMENTO, :ID_RECEPCAO_FISICA, :SEQUENCIA_PEDIDO_DESTINO)"),
            [&](db::Query& q) {
                q.paramByName(QStringLiteral("ID_NOTA_FISCAL")).setAsInteger(id_nota_fiscal);
                q.paramByName(QStringLiteral("REIMPRIME_NOTA")).setAsInteger(dados.reimprime);
                q.paramByName(QStringLiteral("JUSTIFICATIVA")).setAsString(dados.justificativa);
                q.paramByName(QStringLiteral("DATA_CANCELAMENTO")).setAsString(data_cancelamento);
                q.paramByName(QStringLiteral("MOTIVO_CANCELAMENTO")).setAsString(dados.motivo);
                q.paramByName(QStringLiteral("ID_RECEPCAO_FISICA")).setValue(valor(dados.id_recepcao_produto, "ID_RECEPCAO_PRODUTO"));
                q.paramByName(QStringLiteral("SEQUENCIA_PEDIDO_DESTINO"))
                    .setValue(valor(dados.sequencial_pedido_destino, "SEQUENCIAL_PEDIDO_DESTINO"));
            });
    } catch (const std::exception& e) {
        // The database's message is translated before it goes on, so callers receive a text meant
        // for the user, as std::runtime_error.
        throw std::runtime_error(frame::TraduzMensagemPkg(QString::fromUtf8(e.what())).toStdString());
    }
}

void gravarCancelamentoNFe(const QString& protocoloCancelamento, const QString& dataCancelamento,
                           const QString& xmlDestinatario, const QString& justificativa, int id_nota_fiscal)
{
    // Writes the cancelled state, protocol, XML, date and reason in a single UPDATE run inside
    // emReplicacao. It neither opens nor commits a transaction of its own;
    // setarSituacaoNFeCancelada provides one around it.
    emReplicacao([&] {
        executarCancelamentoNFe(
            QStringLiteral("UPDATE TALMO_NFE.NOTA_FISCAL SET XML_CANCELAMENTO = :XML_CANCELAMENTO, "
                           "NUMERO_PROTOCOLO_CANCELAMENTO = :PROTOCOLO, SITUACAO = 'C', "
                           "DATA_CANCELAMENTO = TO_TIMESTAMP(:DATA_CANCELAMENTO, 'dd/MM/YYYY HH24:MI:ss'), "
                           "JUSTIFICATIVA_CANCELAMENTO = :JUSTIFICATIVA, USUARIO_CANCELAMENTO = TRIM(SESSION_USER) "
                           "WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL"),
            [&](db::Query& q) {
                q.paramByName(QStringLiteral("XML_CANCELAMENTO")).setAsString(xmlDestinatario);
                q.paramByName(QStringLiteral("PROTOCOLO")).setAsString(protocoloCancelamento);
                q.paramByName(QStringLiteral("DATA_CANCELAMENTO")).setAsString(dataCancelamento);
                q.paramByName(QStringLiteral("JUSTIFICATIVA")).setAsString(justificativa);
                q.paramByName(QStringLiteral("ID_NOTA_FISCAL")).setAsInteger(id_nota_fiscal);
            });
    });
}

void TF_eDoc_Base::setarSituacaoNFeCancelada(const QString& protocoloCancelamento, const QString& dataCancelamento,
                                             const QString& xmlDestinatario, int id_nota_fiscal)
{
    // The resolve's road: the package and the row in one transaction (the caller's when one is open).
    db::Connection& conexao = frame::ConexaoPrincipal();
    // Stays empty when the caller already has a transaction open; the commit at the end is then
    // skipped and the outcome remains the caller's to decide.
    std::optional<db::Transaction> transacao;
    if (!conexao.inTransaction())
        transacao.emplace(conexao);
    {
        // The note is read again unless the shared query is open, has a row and stands on this
        // same id. A row left from another note would supply the wrong date and reason.
        if (!Q_cancelamento || !Q_cancelamento->active() || Q_cancelamento->isEmpty()
            || Q_cancelamento->fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger() != id_nota_fiscal)
            consultaCancelamentoNFe(id_nota_fiscal);
        // The package goes first because it also settles the reason that the UPDATE then stores.
        // The two dates differ in origin: the package receives the one read from the note, the
        // UPDATE the one passed by the caller.
        cancelarNotaFiscalBanco(id_nota_fiscal, Q_cancelamento->fieldByName(QStringLiteral("DATA_CANCELAMENTO_NFE")).asString());
        gravarCancelamentoNFe(protocoloCancelamento, dataCancelamento, xmlDestinatario, cancelamento().justificativa,
                              id_nota_fiscal);
    }
    if (transacao)
        transacao->commit();
}

QString TF_eDoc_Base::avisoNFeNaoAutorizada()
{
    return QStringLiteral("Atenção! Somente é permitido cancelar uma NFe na situação \"Autorizada\"!");
}

// Tells the user why before returning false, so callers should not add a message of their own. The
// state is tested first, and a note that is not authorised never reaches the MDFe check.
bool TF_eDoc_Base::nfeCancelavel(db::Query& nota, int id_nota_fiscal)
{
    if (nota.fieldByName(QStringLiteral("SITUACAO")).asString() != QLatin1String("A")) {
        frame::aviso(avisoNFeNaoAutorizada());
        return false;
    }
    // The check also leaves Q_MDFeDocumentos on the linked document, from which the message takes
    // the situation's description.
    if (existeMDFeVinculado(0, id_nota_fiscal)) {
        frame::aviso(QStringLiteral("Atenção! A NFe não poderá ser cancelada pois está ligada a um MDFe que está com a "
                                    "situação \"")
                     + Q_MDFeDocumentos->fieldByName(QStringLiteral("DESCRICAO_SITUACAO")).asString()
                     + QStringLiteral("\"!"));
        return false;
    }
    return true;
}

// Cancels through the database package alone, with no request to the document server. The note
// must be in situation "A", and nothing happens unless the dialog was confirmed.
void TF_eDoc_Base::cancelarNotaImpressa(int id_nota_fiscal)
{
    db::Query& q = consultaCancelamentoNFe(id_nota_fiscal);
    if (q.fieldByName(QStringLiteral("SITUACAO")).asString() != QLatin1String("A")) {
        frame::aviso(QStringLiteral("Atenção! Somente é permitido cancelar uma nota fiscal eletrônica na situação \"Impressa\"!"));
        return;
    }
    if (!cancelamento().cancelamento_nota)
        return;
    db::Connection& conexao = frame::ConexaoPrincipal();
    std::optional<db::Transaction> transacao;
    if (!conexao.inTransaction())
        transacao.emplace(conexao);
    try {
        cancelarNotaFiscalBanco(id_nota_fiscal, q.fieldByName(QStringLiteral("DATA_CANCELAMENTO_NFE")).asString());
        // Here the work is committed in both cases: through the own transaction or, when the
        // caller had one open, on the connection itself. A caller's earlier changes in that
        // transaction are committed along with it.
        if (transacao)
            transacao->commit();
        else
            conexao.commit();
    } catch (const std::exception& e) {
        // rolled back before the box: the installation's country is read on a connection whose failed
        // transaction would refuse it
        const std::string causa = e.what();
        // Mirrors the commit: the own transaction is rolled back, and one that was already open is
        // ended by a ROLLBACK, provided the connection still reports it.
        if (transacao)
            transacao->rollback();
        else if (conexao.inTransaction())
            conexao.execScript(QStringLiteral("ROLLBACK"));
        avisaFalhaCancelamentoNotaImpressa();
        // Thrown again with the original text after the box, so the caller still learns of the
        // failure.
        throw std::runtime_error(causa);
    }
}

void TF_eDoc_Base::gerenciaCancelamento(db::Query& selecao)
{
    // Opened for the active company before the dialog, because UTILIZA_NFE is read from these
    // parameters further down.
    abrirParametrosVendas(codigoEmpresaAtiva());
    auto* dialogo = dynamic_cast<TF_eDocCancelamentoBase*>(dialogoCancelamentoAberto());
    // The dialog has to exist already; this method shows it but does not create it. Its absence is
    // a programming error, hence logic_error and not a message to the user.
    if (!dialogo)
        throw std::logic_error("O cancelamento da NFe precisa do diálogo de cancelamento.");
    // Cleared so that the reason typed for an earlier cancellation is not offered for these notes.
    dialogo->MemoJustificativaCancelamento->setText(QString());
    dialogo->validaReimpressao(tipoReimpressaoNFe_);
    dialogo->showModal();
    // Leaving the dialog without confirming ends here, with no note touched and the selection's
    // marks as they were.
    if (!cancelamento().cancelamento_nota)
        return;
    // The rows read before any note changes; those with a return occurrence stay out.
    QList<QPair<int, QString>> notas;
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        const int id = int(selecao.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger());
        if (!VerificaBO(id))
            notas << qMakePair(id, selecao.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString());
    }
    // Read once, so all the notes of the run take the same road, the electronic or the printed
    // one.
    const bool utilizaNFe = Q_ParametrosVendas_->fieldByName(QStringLiteral("UTILIZA_NFE")).asInteger() != 0;
    // The notes are cancelled one by one. An exception from one ends the loop: the notes after it
    // are not attempted, and printed notes already committed stay cancelled.
    for (const auto& [id, chave] : notas) {
        if (utilizaNFe)
            cancelarNFeEletronica(id, chave);
        else
            cancelarNotaImpressa(id);
    }
    // Reached only when the loop ends without an exception.
    remarcarSelecaoNFe();
}

void TF_eDoc_Base::avisaFalhaCancelamentoNotaImpressa()
{
    // The box is left out when the configured country code is 5860. The setting is read from the
    // database, which is why cancelarNotaImpressa rolls back before calling this.
    if (frame::ValorConfiguracao(QStringLiteral("CODIGO_PAIS_EMPRESA")).toInt() != 5860)
        ui::messageDlg(QStringLiteral("Ocorreu um erro durante o cancelamento da Nota.\rVerifique a mensagem destacada "
                                      "em vermelho no campo \"\"Progresso\"\" !"),
                       ui::mtError, ui::mbOK);
}

void TF_eDoc_Base::remarcarSelecaoNFe() { remarcarSelecao(*Q_NFeSelecionada_, QStringLiteral("ID_NOTA_FISCAL")); }

} // namespace edoc
