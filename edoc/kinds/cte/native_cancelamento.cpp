// The native manager's CTe cancellation event (110111) through the CTe component; the checks, the dialog and
// the transaction are the base's.
#include "edoc/api/manager_dialogs.h"
#include "edoc/api/reply_readers.h"
#include "edoc/native/cte_servicos_comum.h"
#include "edoc/native/tf_edoc_nativo.h"
#include "edoc/kinds/cte/cancelamento_cte.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/event_time.h"
#include "platform/fiscal/core/fiscal_error.h"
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

// The two reply codes taken as a cancelled CTe. The match is exact, so a padded "135 " fails
// unless the caller trims it first.
bool aceito(const QString& codigo) { return codigo == QLatin1String("101") || codigo == QLatin1String("135"); }

} // namespace

// ---- the event

bool TF_eDoc_Nativo::enviarEventoCancelamentoCTe(EventoCancelamentoCTe& evento)
{
    // Declared outside the try so the handler can read whatever part of the reply arrived; it is
    // still blank when the send itself throws.
    frame::TRetornoManager R;
    try {
        exibirLog(QStringLiteral("Carregando dados Cancelamento..."), preto());
        exibirLog(QStringLiteral("Recebendo Retorno..."), preto());
        const QString dataHoraEvento = frame::DataHoraEvento(evento.fuso);
        // Set before the call, so a throw from the component leaves enviado true and respondido
        // false: the event may have gone out and its outcome is unknown.
        evento.enviado = true;
        const QString resposta = spdCTe_.CancelarCTEvento(evento.chave, evento.protocolo, QStringLiteral("1"),
                                                          dataHoraEvento, cancelamento().justificativa);
        R = lerRetornoEnvioEvento(resposta);
        // Set once the reply has been read, and before the validation that can throw, so a refusal
        // still counts as an answer.
        evento.respondido = true;
        // Situation 219 skips the validation, which would throw on a refused code and otherwise
        // update the CTe row.
        if (R.situacao != QLatin1String("219"))
            validaRetornoCancelamentoCTe(R.protocoloCancelamento, R.codigoRetorno, R.descricaoRetorno,
                                         cancelamento().justificativa, evento.id_cte, R.dataCancelamento);
        // A refusal that skipped the validation ends here as false with its failure lines, instead
        // of as an exception.
        if (!aceito(R.codigoRetorno)) {
            evento.linhasFalha = QStringList{QString(), R.descricaoSituacao};
            return false;
        }
        // The event's distribution file goes in with the cancellation: one commit for both.
        const fiscal::TspdCTe::EventoRegistrado& registrado = spdCTe_.UltimoEventoRegistrado();
        // An error reported with the registered event is only logged; the cancellation is still
        // stored below.
        if (!registrado.erro.isEmpty())
            exibirLog(registrado.erro, vermelho());
        // The component's event file is preferred; when it is empty, the XML read from the reply
        // is stored in its place.
        setarSituacaoCTeCancelado(evento.id_cte, evento.chave, QStringLiteral("N"),
                                  registrado.procEvento.isEmpty() ? R.XML
                                                                  : QStringList{QString::fromUtf8(registrado.procEvento)},
                                  R.dataCancelamento);
        return true;
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception&) {
        // If the throw came before the reply was read, this is a single empty line and registrado
        // below stays false.
        evento.linhasFalha = QStringList{R.descricaoRetorno};
        const QString codigo = R.codigoRetorno.trimmed();
        // The authority holds an event for it already.
        evento.registrado = codigo == QLatin1String("218") || codigo == QLatin1String("631");
        throw;
    }
}

// Keeps the message, refuses by exception, then writes the cancellation to the CTe row. The code
// is returned as received, untrimmed.
QString TF_eDoc_Nativo::validaRetornoCancelamentoCTe(const QString& p_numero_protocolo,
                                                     const QString& p_codigo_retorno_sefaz,
                                                     const QString& p_mensagem_cancelamento,
                                                     const QString& p_justificativa_cancelamento, double id_cte,
                                                     const QString& pDataCancelamento)
{
    // Kept before the check so the message is still available after a refusal throws.
    cancelamento().ultimaMensagem = p_mensagem_cancelamento;
    if (!aceito(p_codigo_retorno_sefaz.trimmed()))
        throw std::runtime_error(p_mensagem_cancelamento.toStdString());
    // Protocol, reason, user, date and state 'C' change in one statement, so the row cannot hold a
    // cancelled state without the rest. The date travels as text and must fit the mask, as
    // 05/03/2024 14:07:09 does.
    executar(QStringLiteral("UPDATE TALMO_FIS.CTE SET NUMERO_PROTOCOLO_CANCELAMENTO = :NUMERO_PROTOCOLO, "
                            "JUSTIFICATIVA_CANCELAMENTO = :JUSTIFICATIVA, USUARIO_CANCELAMENTO = TRIM(SESSION_USER), "
                            "DATA_CANCELAMENTO = TO_TIMESTAMP(:DATA_CANCELAMENTO, 'dd/MM/YYYY HH24:MI:ss'), "
                            "SITUACAO = 'C' WHERE ID_CTE = :ID_CTE"),
             [&](db::Query& q) {
                 q.paramByName(QStringLiteral("NUMERO_PROTOCOLO")).setAsString(p_numero_protocolo);
                 q.paramByName(QStringLiteral("JUSTIFICATIVA")).setAsString(p_justificativa_cancelamento);
                 q.paramByName(QStringLiteral("DATA_CANCELAMENTO")).setAsString(pDataCancelamento);
                 // The id arrives as a double and is cut to a whole number for the key.
                 q.paramByName(QStringLiteral("ID_CTE")).setAsInteger(qint64(id_cte));
             });
    exibirLog(QString(), verde());
    exibirLog(p_mensagem_cancelamento, verde());
    return p_codigo_retorno_sefaz;
}

} // namespace edoc
