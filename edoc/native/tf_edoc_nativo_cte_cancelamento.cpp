// The native manager's CTe cancellation: the selection's checks, the dialog, and per CTe the database's
// cancellation and the cancellation event (110111) through the CTe component, in one transaction.
#include "edoc/api/manager_dialogs.h"
#include "edoc/api/reply_readers.h"
#include "edoc/native/cte_servicos_comum.h"
#include "edoc/native/tf_edoc_nativo.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/event_time.h"
#include "platform/fiscal/fiscal_error.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"
#include "platform/ui/abort.h"
#include "platform/ui/color_names.h"
#include "platform/ui/form.h"
#include "platform/ui/messages.h"
#include <optional>
#include <stdexcept>

namespace edoc {

namespace {

using namespace servicos;

// Both the step that stores the cancellation and the one that chooses between commit and rollback
// rely on this test, so a code added here changes the two together.
bool aceito(const QString& codigo) { return codigo == QLatin1String("101") || codigo == QLatin1String("135"); }

db::Connection& conexao() { return db::Database::byName(QStringLiteral("Data_Base")).connection(); }

} // namespace

// ---- the checks

void TF_eDoc_Nativo::verificaSelecaoCancelamentoCTe(db::Query& selecao)
{
    // Reset before the checks; gerenciaCancelamentoCTe later hands this value to the dialog.
    tipoReimpressaoCTe_ = QStringLiteral("0");
    QStringList naoAutorizadas;
    int linhas = 0;
    bool formularioSeguranca = false;
    // The whole selection is read before any message, so one warning can name all the unauthorised
    // numbers: with 10 in A, 11 in C and 12 in P it lists 11,12.
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        ++linhas;
        if (selecao.fieldByName(QStringLiteral("SITUACAO")).asString() != QLatin1String("A"))
            naoAutorizadas << selecao.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString();
        if (selecao.fieldByName(QStringLiteral("FORMA_EMISSAO")).asInteger() == 3)
            formularioSeguranca = true;
    }
    if (!naoAutorizadas.isEmpty()) {
        aviso(QStringLiteral("Não é permitido o cancelamento da(s) CTe(s) ") + naoAutorizadas.join(QLatin1Char(','))
              + QStringLiteral(" pois somente é permitido o cancelamento de CTe Autorizadas! "));
        // The abort leaves by exception, so the remaining checks do not run.
        ui::abort();
    }
    // An empty selection passes the test above, having no unauthorised row, and is caught here.
    if (linhas == 0) {
        aviso(QStringLiteral("Atenção! Selecione uma CTe para prosseguir! "));
        ui::abort();
    }
    // A CTe sent in form 3 is cancelled in that mode of the window's CTe list.
    if (formularioSeguranca && obterFormaEmissaoCTe().codigo != 3) {
        aviso(QStringLiteral("Atenção! Para prosseguir altere o modo de emissão para SCAN, pois existe CTe selecionada "
                             "transmitida em Contigência SCAN "));
        ui::abort();
    }
}

bool TF_eDoc_Nativo::existeMDFeVinculado(double id_cte, double id_nota_fiscal)
{
    // The query is reopened with the new ids and left open on its first row, because
    // cancelarCTeNativo reads DESCRICAO_SITUACAO from it for the warning.
    Q_MDFeDocumentos->close();
    Q_MDFeDocumentos->paramByName(QStringLiteral("ID_CTE")).setAsInteger(qint64(id_cte));
    Q_MDFeDocumentos->paramByName(QStringLiteral("ID_NOTA_FISCAL")).setAsInteger(qint64(id_nota_fiscal));
    Q_MDFeDocumentos->open();
    if (Q_MDFeDocumentos->isEmpty())
        return false;
    // The first row alone decides: D or C does not block the cancellation, any other situation
    // does.
    Q_MDFeDocumentos->first();
    const QString situacao = Q_MDFeDocumentos->fieldByName(QStringLiteral("SITUACAO_MDFE")).asString();
    return situacao != QLatin1String("D") && situacao != QLatin1String("C");
}

bool TF_eDoc_Nativo::existeTituloRecebidoCTe(double id_cte)
{
    db::Query q(QStringLiteral("Q_TituloRecebidoCTe"));
    // Counts the CTe's titles with any amount received, so a partial receipt blocks the
    // cancellation too. COUNT yields a row even with no titles, which is why the result is read
    // without an isEmpty test.
    q.setSql(db::sqlLines(uR"sql(
        SELECT COUNT(*)
          FROM TALMO_FIS.CTE_TITULO_RECEBER CT
         WHERE CT.ID_CTE = :ID_CTE
           AND PKG_TITULO_RECEBER.VALOR_RECEBIDO_TODOS(CT.SEQUENCIAL_TITULO_RECEBER) > 0
        )sql"));
    q.paramByName(QStringLiteral("ID_CTE")).setAsInteger(qint64(id_cte));
    q.open();
    return q.field(0).asInteger() > 0;
}

int TF_eDoc_Nativo::documentoEmitidoForaSistemaCTe(double id_cte)
{
    db::Query q(QStringLiteral("Q_DocumentoForaSistema"));
    q.setSql(db::sqlLines(uR"sql(
        SELECT NVL(CAT.DOCUMENTO_EMITIDO_FORA_SISTEMA, 0)
          FROM TALMO_FIS.CTE C
          JOIN TALMO_FIS.CATEGORIA_CTE CAT ON CAT.ID_CATEGORIA_CTE = C.ID_CATEGORIA_CTE
         WHERE C.ID_CTE = :ID_CTE
        )sql"));
    q.paramByName(QStringLiteral("ID_CTE")).setAsInteger(qint64(id_cte));
    q.open();
    // A CTe without a category gives no row and a null flag becomes 0 through NVL; both count as
    // issued by the system, so cancelarCTeNativo sends the event.
    return q.isEmpty() ? 0 : int(q.field(0).asInteger());
}

// ---- the cancellation

void TF_eDoc_Nativo::gerenciaCancelamentoCTe(db::Query& selecao)
{
    // The dialog must already be open when this runs; none, or one of another type, is a
    // programming error and raises.
    auto* dialogo = dynamic_cast<DialogoCancelamentoNFe*>(dialogoCancelamentoAberto());
    if (!dialogo)
        throw std::logic_error("O cancelamento do CTe precisa do diálogo de cancelamento.");
    dialogo->limparJustificativa();
    dialogo->validaReimpressao(tipoReimpressaoCTe_);
    dialogo->form()->showModal();
    // The dialog answers through the shared cancellation data, and a refusal ends here before any
    // CTe is touched.
    if (!cancelamento().cancelamento_nota)
        return;
    // The ids are copied first, so the loop does not depend on the selection's cursor while the
    // rows change state.
    QList<double> ids;
    for (selecao.first(); !selecao.eof(); selecao.next())
        ids << selecao.fieldByName(QStringLiteral("ID_CTE")).asFloat();
    // A CTe refused by the checks just returns and the next one follows, but an exception ends the
    // loop and skips restoring the selection.
    for (const double id : ids)
        cancelarCTeNativo(id);
    restaurarSelecaoCTe(selecao);
}

void TF_eDoc_Nativo::cancelarCTeNativo(double id_cte)
{
    const int id = int(id_cte);
    // The row is read again because the list may be out of date. The query stays open, since
    // cancelarCTeBanco still takes the stored justification from it.
    Q_cancelamentoCTe->close();
    Q_cancelamentoCTe->paramByName(QStringLiteral("ID_CTE")).setAsInteger(id);
    Q_cancelamentoCTe->open();
    const auto coluna = [this](const char* nome) { return Q_cancelamentoCTe->fieldByName(QLatin1String(nome)).asString(); };
    if (coluna("SITUACAO") != QLatin1String("A")) {
        aviso(QStringLiteral("Atenção! Somente é permitido cancelar uma CTe na situação \"Autorizada\"!"));
        return;
    }
    // A zero stands in for the invoice id, as the search here is by CTe.
    if (existeMDFeVinculado(id_cte, 0)) {
        aviso(QStringLiteral("Atenção! O CTe não poderá ser cancelado pois está ligado a um MDFe que está com a situação \"")
              + Q_MDFeDocumentos->fieldByName(QStringLiteral("DESCRICAO_SITUACAO")).asString() + QStringLiteral("\"!"));
        return;
    }
    if (existeTituloRecebidoCTe(id_cte)) {
        aviso(QStringLiteral("Atenção! O CTe não poderá ser cancelado pois possui Título a Receber recebido. Estorne o "
                             "recebimento antes de cancelar o CTe!"));
        return;
    }
    const QString chave = coluna("CHAVE_ACESSO"), protocolo = coluna("PROTOCOLO"), fuso = coluna("FUSO"),
                  dataCancelamento = coluna("DATA_CANCELAMENTO_CTE");
    // Another station may have cancelled it since the list was read: "P" only from "A".
    if (!setarSituacaoCTeCancelamentoProcessamento(id)) {
        aviso(QStringLiteral("Atenção! Somente é permitido cancelar uma CTe na situação \"Autorizada\"!"));
        return;
    }
    // Cleared for each CTe, so the message of the previous one in the loop is not taken for this
    // one's.
    cancelamento().ultimaMensagem.clear();
    // The CTe is already in P at this point, so giving up has to return it to authorised.
    if (!cancelamento().cancelamento_nota) {
        setarSituacaoCTeVoltaAutorizado(id);
        return;
    }

    exibirLog(QStringLiteral("Configurando Cancelamento..."), preto());
    // A transaction is opened when none is active; otherwise the work joins the caller's, and the
    // two lambdas below end whichever one applies.
    std::optional<db::Transaction> transacao;
    if (!conexao().inTransaction())
        transacao.emplace(conexao());
    const auto desfazer = [&transacao] {
        if (transacao)
            transacao->rollback();
        else if (conexao().inTransaction())
            conexao().execScript(QStringLiteral("ROLLBACK"));
    };
    const auto confirmar = [&transacao] {
        if (transacao)
            transacao->commit();
        else
            conexao().commit();
    };
    frame::TRetornoManager R;
    bool enviado = false, respondido = false;
    try {
        // The database goes first: if it refuses the cancellation, the exception comes before any
        // event has reached the authority, while a refused event can still be rolled back here.
        cancelarCTeBanco(id, dataCancelamento);
        if (documentoEmitidoForaSistemaCTe(id_cte) != 0) {
            // Issued outside the system: the authority knows nothing of it, so no event.
            confirmar();
            exibirLog(QString(), verde());
            exibirLog(QStringLiteral("CTe emitido fora do sistema cancelado sem evento na SEFAZ."), verde());
            return;
        }
        exibirLog(QStringLiteral("Carregando dados Cancelamento..."), preto());
        exibirLog(QStringLiteral("Recebendo Retorno..."), preto());
        const QString dataHoraEvento = frame::DataHoraEvento(fuso);
        // Set just before the call, so an exception inside it counts as possibly sent. respondido
        // is set after the reply has been read, so an unreadable reply also leaves the outcome
        // unknown.
        enviado = true;
        const QString resposta =
            spdCTe_.CancelarCTEvento(chave, protocolo, QStringLiteral("1"), dataHoraEvento, cancelamento().justificativa);
        R = lerRetornoEnvioEvento(resposta);
        respondido = true;
        // validaRetornoCancelamentoCTe raises on a code that is not accepted. A reply with
        // situation 219 skips it and reaches the refusal below without the error dialog, unless
        // its code is an accepted one.
        if (R.situacao != QLatin1String("219"))
            validaRetornoCancelamentoCTe(R.protocoloCancelamento, R.codigoRetorno, R.descricaoRetorno,
                                         cancelamento().justificativa, id_cte, R.dataCancelamento);
        if (!aceito(R.codigoRetorno)) {
            // The rollback must come first, or it would undo the return to authorised. That return
            // is needed because P was written before a transaction opened here, so rolling back
            // does not remove it.
            desfazer();
            setarSituacaoCTeVoltaAutorizado(id);
            exibirLog(QString(), vermelho());
            exibirLog(R.descricaoSituacao, vermelho());
            return;
        }
        // The event's distribution file goes in with the cancellation: one commit for both.
        const fiscal::TspdCTe::EventoRegistrado& evento = spdCTe_.UltimoEventoRegistrado();
        // An error with the event's file is shown but does not stop the cancellation, which the
        // authority has already accepted.
        if (!evento.erro.isEmpty())
            exibirLog(evento.erro, vermelho());
        // The event's own document is stored when the component has one, otherwise the XML of the
        // reply.
        setarSituacaoCTeCancelado(id, chave, QStringLiteral("N"),
                                  evento.procEvento.isEmpty() ? R.XML
                                                              : QStringList{QString::fromUtf8(evento.procEvento)},
                                  R.dataCancelamento);
        confirmar();
    } catch (const ui::Abort&) {
        // An abort is passed on without the error dialog, after the database work is undone.
        desfazer();
        throw;
    } catch (const std::exception& e) {
        ui::messageDlg(QStringLiteral("Ocorreu um erro durante o cancelamento da CTe.\rVerifique a mensagem destacada em "
                                      "vermelho no campo \"Progresso\" !"),
                       ui::mtError, ui::mbOK);
        desfazer();
        exibirLog(R.descricaoRetorno, vermelho());
        const QString codigo = R.codigoRetorno.trimmed();
        // Whether the authority registered the event is not known, or it holds one already: only a
        // consultation settles it, never a second event. Any other failure leaves the CTe authorised.
        const auto* fiscal = dynamic_cast<const fiscal::FiscalError*>(&e);
        // A failure of the call keeps the CTe in P unless it is a FiscalError stating that nothing
        // can have arrived. Codes 218 and 631 come in a reply that was read, so talvezChegou is
        // false for them and the codes are tested separately. A failure in cancelarCTeBanco has
        // enviado false and an empty code, so the CTe goes back to authorised.
        const bool talvezChegou = enviado && !respondido && (!fiscal || fiscal->mayHaveArrived());
        if (talvezChegou || codigo == QLatin1String("218") || codigo == QLatin1String("631"))
            exibirLog(QStringLiteral("O CTe ficou em Processamento: utilize o botão Resolver para consultar na SEFAZ a "
                                     "situação do cancelamento; não o cancele novamente."),
                      vermelho());
        else
            setarSituacaoCTeVoltaAutorizado(id);
        // The caller gets the same text as a plain runtime_error; the FiscalError type does not
        // pass beyond this point.
        throw std::runtime_error(e.what());
    }
}

void TF_eDoc_Nativo::cancelarCTeBanco(int id_cte, const QString& data_cancelamento)
{
    // This is a reference into the shared data, so the text chosen here is also what the event
    // sends and the CTe row stores. A typed justification wins, then the one saved with the CTe,
    // then the fixed text.
    QString& justificativa = cancelamento().justificativa;
    if (justificativa.trimmed().isEmpty()) {
        const db::Field& guardada = Q_cancelamentoCTe->fieldByName(QStringLiteral("JUSTIFICATIVA_CANCELAMENTO"));
        justificativa = guardada.isNull() ? QStringLiteral("Erro na Digitação da Nota Fiscal") : guardada.asString();
    }
    executar(QStringLiteral("CALL PKG_TALMO.SET_USUARIO(SESSION_USER)"), [](db::Query&) {});
    // The date must arrive as text with the day first and a 24-hour time, or the conversion fails
    // and the cancellation stops before the event.
    executar(QStringLiteral("CALL PKG_CTE.CANCELAR_CTE(:ID_CTE, CAST(TO_TIMESTAMP(:DATA_CANCELAMENTO, "
                            "'DD/MM/YYYY HH24:MI:SS') AS TIMESTAMP(0)), 'C')"),
             [&](db::Query& q) {
                 q.paramByName(QStringLiteral("ID_CTE")).setAsInteger(id_cte);
                 q.paramByName(QStringLiteral("DATA_CANCELAMENTO")).setAsString(data_cancelamento);
             });
}

QString TF_eDoc_Nativo::validaRetornoCancelamentoCTe(const QString& p_numero_protocolo,
                                                     const QString& p_codigo_retorno_sefaz,
                                                     const QString& p_mensagem_cancelamento,
                                                     const QString& p_justificativa_cancelamento, double id_cte,
                                                     const QString& pDataCancelamento)
{
    // Kept before the test, so the authority's message remains available when the code is refused.
    cancelamento().ultimaMensagem = p_mensagem_cancelamento;
    // The exception comes before the UPDATE, so a refused cancellation writes nothing here.
    if (!aceito(p_codigo_retorno_sefaz.trimmed()))
        throw std::runtime_error(p_mensagem_cancelamento.toStdString());
    // The protocol and date are those of the authority's reply, not the date given to
    // cancelarCTeBanco. Nothing is committed here: cancelarCTeNativo still has to store the
    // event's file, and a failure there undoes this row as well.
    executar(QStringLiteral("UPDATE TALMO_FIS.CTE SET NUMERO_PROTOCOLO_CANCELAMENTO = :NUMERO_PROTOCOLO, "
                            "JUSTIFICATIVA_CANCELAMENTO = :JUSTIFICATIVA, USUARIO_CANCELAMENTO = TRIM(SESSION_USER), "
                            "DATA_CANCELAMENTO = TO_TIMESTAMP(:DATA_CANCELAMENTO, 'dd/MM/YYYY HH24:MI:ss'), "
                            "SITUACAO = 'C' WHERE ID_CTE = :ID_CTE"),
             [&](db::Query& q) {
                 q.paramByName(QStringLiteral("NUMERO_PROTOCOLO")).setAsString(p_numero_protocolo);
                 q.paramByName(QStringLiteral("JUSTIFICATIVA")).setAsString(p_justificativa_cancelamento);
                 q.paramByName(QStringLiteral("DATA_CANCELAMENTO")).setAsString(pDataCancelamento);
                 q.paramByName(QStringLiteral("ID_CTE")).setAsInteger(qint64(id_cte));
             });
    exibirLog(QString(), verde());
    exibirLog(p_mensagem_cancelamento, verde());
    // Reached with 101 or 135 only; the code is returned as received, without trimming.
    return p_codigo_retorno_sefaz;
}

} // namespace edoc
