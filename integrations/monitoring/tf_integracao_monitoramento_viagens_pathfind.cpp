// PathFind's operations: the loading confirmation with the shipment's route points, the release request,
// its consultation and its reversal.
#include "integrations/monitoring/tf_integracao_monitoramento_viagens.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/sys/json.h"
#include "platform/ui/color_names.h"
#include "frame/routines/log_routines.h"

namespace integrations {

namespace {

using frame::verde;
using frame::vermelho;
QColor destaque() { return ui::colorFromName(QStringLiteral("clHighlight")); }

// A null document and a document without the member end the same way, in the exception, so the
// tests below compare a status the service really sent. A reply {"status":"DONE"} gives DONE,
// while {} throws instead of passing for "some other status".
QString statusDe(const sys::json::Value* documento)
{
    const sys::json::Value* s = documento ? documento->find(QStringLiteral("status")) : nullptr;
    if (!s)
        throw std::runtime_error("reply without status");
    return s->text();
}

// Reads the row the cursor stands on and moves nothing. A shipment query that is closed or has no
// row gives "0", so the three callers can fill :idRoute without checking the query first.
QString rotaDoRomaneio(db::Query& romaneio)
{
    return romaneio.active() && !romaneio.isEmpty() ? romaneio.fieldByName(QStringLiteral("ROTA_MONITORAMENTO_ID")).asString()
                                                     : QStringLiteral("0");
}

} // namespace

// Builds the body from the route point query and hands it, with the callbacks, to
// executarOperacao. For route 7 with points 10 and 11 the body is an array of one object, idRoute
// "7" and pois ["10", "11"]. With the query closed or empty the call is still made, with no route
// and an empty pois list.
bool TF_IntegracaoMonitoramentoViagens::ConfirmarCarregamento(double AIdAPI, const QString& ARecurso)
{
    // One object: the current route point's route and every point from it on.
    sys::json::Value pontos = sys::json::Value::array();
    QString rota;
    if (Q_ValidaRotaMonitoramentoPOI->active() && !Q_ValidaRotaMonitoramentoPOI->isEmpty()) {
        rota = Q_ValidaRotaMonitoramentoPOI->fieldByName(QStringLiteral("ROTA_MONITORAMENTO_ID")).asString();
        // The loop begins at the current row, with no first() before it. On rows A, B, C with the
        // cursor on B, pois receives B and C, so a rewind added here would change what is sent.
        for (; !Q_ValidaRotaMonitoramentoPOI->eof(); Q_ValidaRotaMonitoramentoPOI->next())
            pontos.append(sys::json::Value::string(
                Q_ValidaRotaMonitoramentoPOI->fieldByName(QStringLiteral("ROTA_MONITORAMENTO_POI")).asString()));
        // The loop leaves the cursor at the end. This puts it on the first row, not on the row
        // where the loop began, so a caller that wants to start from a later point has to position
        // the query again.
        Q_ValidaRotaMonitoramentoPOI->first();
    }
    sys::json::Value item = sys::json::Value::object();
    item.insert(QStringLiteral("idRoute"), sys::json::Value::string(rota));
    // The points are moved into the object and the object into the array below, so neither local
    // may be read afterwards.
    item.insert(QStringLiteral("pois"), std::move(pontos));
    sys::json::Value corpo = sys::json::Value::array();
    corpo.append(std::move(item));

    OperacaoRest op;
    op.linhaProgresso = QStringLiteral("Enviando Carregamento dos Pedidos");
    op.rotuloConfiguracao = QStringLiteral("confirmarCarregamento");
    op.corpo = sys::json::write(corpo);
    // Only the HTTP status decides here. The document is not looked at, so a reply without a
    // "status" member does not matter, unlike in the consultation and the reversal.
    op.sucesso = [](int status, const sys::json::Value*) { return status == 200; };
    // The operations here store 1 for a confirmed loading, 2 for a requested release, 3 for a
    // finished release and 0 after a reversal.
    op.gravar = [this] { gravarStatus(1); };
    op.logAntesDaLinha = true;
    op.identificadorLog = QStringLiteral("Confirmação de Careregamento Concluído");
    op.linhaSucesso = [this] { exibirLog(QStringLiteral("Carregamento de Pedidos confirmado"), verde()); };
    op.rotuloFalha = QStringLiteral("confirmarCarregamento");
    op.identificadorFalha = QStringLiteral("Confirmação de Careregamento Pendente");
    op.textoFalha = QStringLiteral("Atenção! Falha na Confirmação do Carregamento de Pedidos - ");
    op.fechoFalha = QStringLiteral(", verique no console de integração");
    return executarOperacao(AIdAPI, ARecurso, op);
}

// Only asks for the release. The outcome is learned later through ConsultarLiberacaoViagem, which
// is why the success line sends the user to the Resolve button.
bool TF_IntegracaoMonitoramentoViagens::LiberarViagem(double AIdAPI, const QString& ARecurso)
{
    OperacaoRest op;
    op.linhaProgresso = QStringLiteral("Enviando Liberação de Viagem");
    op.rotuloConfiguracao = QStringLiteral("liberarViagem");
    op.valores = {{QStringLiteral(":idRoute"), rotaDoRomaneio(*Q_Romaneio)}};
    op.envioEhUrl = true;
    // 202 is HTTP's "accepted, not yet completed". A 200 does not pass this test, and the status
    // stored is 2 rather than 3.
    op.sucesso = [](int status, const sys::json::Value*) { return status == 202; };
    op.gravar = [this] { gravarStatus(2); };
    op.linhaSucesso = [this] {
        exibirLog(QStringLiteral("Liberação de Viagem enviada, utilize o botão Resolve para verificar se a Viagem foi "
                                 "Liberada pelo sistema de monitoramento"),
                  destaque());
    };
    op.identificadorLog = QStringLiteral("Liberação de Viagem Concluído");
    op.rotuloFalha = QStringLiteral("confirmarCarregamento");
    op.envioFalhaApenasUrl = true;
    op.identificadorFalha = QStringLiteral("Liberação de Viagem Pendente");
    op.textoFalha = QStringLiteral("Atenção! Falha na Liberação da Viagem - ");
    return executarOperacao(AIdAPI, ARecurso, op);
}

// Asks how the release stands and stores 3 once it is done. Any other status is treated as still
// pending, and senao answers true for it, since waiting is not a failure.
bool TF_IntegracaoMonitoramentoViagens::ConsultarLiberacaoViagem(double AIdAPI, const QString& ARecurso)
{
    OperacaoRest op;
    op.linhaProgresso = QStringLiteral("Consultando Liberação de Viagem");
    op.rotuloConfiguracao = QStringLiteral("ConsultarLiberacaoViagem");
    op.valores = {{QStringLiteral(":idRoute"), rotaDoRomaneio(*Q_Romaneio)}};
    op.metodo = "GET";
    op.envioEhUrl = true;
    // The HTTP status is ignored. The comparison is exact and case sensitive, and a reply with no
    // status throws from statusDe instead of counting as pending.
    op.sucesso = [](int, const sys::json::Value* documento) { return statusDe(documento) == QLatin1String("DONE"); };
    op.gravar = [this] { gravarStatus(3); };
    op.linhaSucesso = [this] { exibirLog(QStringLiteral("Processo de Liberação de Viagem Concluído"), verde()); };
    op.identificadorLog = QStringLiteral("Processo de Liberação de Viagem Concluído");
    op.senao = [this](int, const QString&) {
        exibirLog(QStringLiteral("Processo de Liberação Viagem pendente no Pathfind"), destaque());
        return true;
    };
    op.rotuloFalha = QStringLiteral("confirmarCarregamento");
    op.envioFalhaApenasUrl = true;
    op.identificadorFalha = QStringLiteral("Processo de Liberação de Viagem Pendente");
    op.textoFalha = QStringLiteral("Atenção! Falha na Liberação da Viagem - ");
    return executarOperacao(AIdAPI, ARecurso, op);
}

// Success is read from the reply's text, as in the consultation, and puts the stored status back
// to 0. Of the four operations in this namespace block, this is the one that sets fim; the others
// keep the default of OperacaoRest.
bool TF_IntegracaoMonitoramentoViagens::ReverterLiberacaoViagem(double AIdAPI, const QString& ARecurso)
{
    OperacaoRest op;
    op.linhaProgresso = QStringLiteral("Cancelando Liberação de Viagem");
    op.rotuloConfiguracao = QStringLiteral("ReverterLiberacaoViagem");
    op.valores = {{QStringLiteral(":idRoute"), rotaDoRomaneio(*Q_Romaneio)}};
    op.envioEhUrl = true;
    op.sucesso = [](int, const sys::json::Value* documento) { return statusDe(documento) == QLatin1String("REVERTED"); };
    op.gravar = [this] { gravarStatus(0); };
    op.linhaSucesso = [this] { exibirLog(QStringLiteral("Liberação de Viagem Cancelada"), verde()); };
    op.identificadorLog = QStringLiteral("Processo de Cancelamento da Liberação de Viagem Concluído");
    // Shows the raw answer, for example "statuscode: 400 error: " followed by the reply's text,
    // and returns true although nothing was reverted. The stored status is not touched here.
    op.senao = [this](int status, const QString& resposta) {
        exibirLog(QStringLiteral("statuscode: ") + QString::number(status) + QStringLiteral(" error: ") + resposta, vermelho());
        return true;
    };
    op.rotuloFalha = QStringLiteral("ReverterLiberacaoViagem");
    op.envioFalhaApenasUrl = true;
    op.identificadorFalha = QStringLiteral("Processo de Cancelamento da Liberação de Viagem Pendente");
    op.textoFalha = QStringLiteral("Atenção! Falha no Cancelamento da Liberação da Viagem - ");
    op.fim = OperacaoRest::Fim::Falso;
    return executarOperacao(AIdAPI, ARecurso, op);
}

} // namespace integrations
