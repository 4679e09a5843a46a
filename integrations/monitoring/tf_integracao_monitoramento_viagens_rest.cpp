// The gates before a provider's sequence (the company's parameters and the shipment's progress, then the
// login) and the common REST operation every provider's operations are rows of.
#include "integrations/monitoring/trafegus_settings.h"
#include "integrations/registry/integration_settings.h"
#include "integrations/monitoring/tf_integracao_monitoramento_viagens.h"
#include <QUrl>
#include "integrations/monitoring/consultas_romaneio.h"
#include "integrations/monitoring/monitoramento_log.h"
#include "integrations/registry/registro_integracoes.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/net/http_transport.h"
#include "platform/net/service_error.h"
#include "platform/sys/json.h"
#include "platform/ui/abort.h"
#include "platform/ui/color_names.h"
#include "platform/ui/memo.h"
#include <optional>
#include "frame/routines/log_routines.h"

namespace integrations {

namespace {

using frame::preto;
using frame::vermelho;
const QString kMascara = QStringLiteral("****");

using monitoramento::abrir;
using monitoramento::campo;

// A query with no row counts as null. isEmpty is tested first, so the field is read only when
// there is a row to read it from.
bool nulo(db::Query& q, const char* coluna)
{
    return q.isEmpty() || q.fieldByName(QLatin1String(coluna)).isNull();
}


// Gives a value only when the text parses as a JSON object. An array, a bare number or text that
// does not parse comes back as nullopt, so callers test one condition instead of catching
// ParseError themselves.
std::optional<sys::json::Value> objeto(const QString& texto)
{
    try {
        sys::json::Value v = sys::json::parse(texto.toUtf8());
        if (v.isObject())
            return v;
    } catch (const sys::json::ParseError&) {
    }
    return std::nullopt;
}

} // namespace

// A closed or empty query reads as 0, the status that ValidaParametrizacao treats as a trip not
// yet sent. The value is the one fetched when the query was last opened.
int TF_IntegracaoMonitoramentoViagens::statusRomaneio() const
{
    return Q_ValidaStatusRomaneio->active() && !Q_ValidaStatusRomaneio->isEmpty()
               ? int(Q_ValidaStatusRomaneio->fieldByName(QStringLiteral("STATUS_MONITORAMENTO")).asInteger())
               : 0;
}

// Puts the form into its failed state without stopping anything: the caller still has to return
// false or abort. vJsonEnvio is cleared because the callers here fail before a request of their
// own has gone out, and 999 takes the place of an HTTP status.
void TF_IntegracaoMonitoramentoViagens::falhaRegistrada(const QString& recurso, const QString& identificador,
                                                        const QString& mensagem)
{
    vStatusCode = 999;
    vRecurso = recurso;
    vJsonEnvio.clear();
    vIdentificador = identificador;
    exibirLog(mensagem, vermelho());
    vErro = true;
}

// ---- the parameters and the shipment's progress

bool TF_IntegracaoMonitoramentoViagens::ValidaParametrizacao(double, const QString& AIntegracao)
{
    // Must run before statusRomaneio, which reads this query. Opening it on each call brings in
    // the status stored by an earlier operation.
    abrir(*Q_ValidaStatusRomaneio, vCodigoEmpresa, vSequencialRomaneio);
    const int S = statusRomaneio();
    const QString& B = actionButton;
    const QString& L = AIntegracao;
    const QString romaneio = chaveRomaneio();
    const QString semApi = QStringLiteral("Atenção, API para comunicação com sistema de monitoramento não parametrizada. "
                                          "Verifique nos Parâmetros Comerciais, aba Sistema Monitoramento");
    bool resultado = true;
    // Records the failure and carries on, so one call can log several messages while vRecurso and
    // vIdentificador keep only the last. For T with no API, status 2 and Envia, both the missing
    // parameter and the trip already sent are logged, and the second one stays in the fields.
    const auto falha = [&](const QString& recurso, const QString& identificador, const QString& mensagem) {
        falhaRegistrada(recurso, identificador, mensagem);
        resultado = false;
    };
    // The letter picks the checks. X has only the test of its API parameter, and a letter other
    // than these three passes with true.
    const bool P = L == QLatin1String("P"), T = L == QLatin1String("T"), X = L == QLatin1String("X");
    // For P, cancelling needs status 3, so Cancela at status 2 is refused. The else means that a
    // missing API parameter hides this message.
    if (P) {
        if (nulo(*Q_Parametros, "ID_API_CARGA_PATHFIND"))
            falha(QStringLiteral("Parametrização"), QStringLiteral("API não encontrada"), semApi);
        else if (S != 3 && B == QLatin1String("Cancela"))
            falha(QStringLiteral("Validação Romaneio "), QStringLiteral("Viagem não liberada"),
                  QStringLiteral("Atenção viagem não liberada!"));
    }
    if (X && nulo(*Q_Parametros, "ID_API_RAVEX"))
        falha(QStringLiteral("Parametrização"), QStringLiteral("API não encontrada"), semApi);
    if (T) {
        if (nulo(*Q_Parametros, "ID_API_CARGA_TRAFEGUS"))
            falha(QStringLiteral("Parametrização"), QStringLiteral("API não encontrada"), semApi);
        else if (nulo(*Q_Parametros, "CODIGO_PGR_PADRAO"))
            falha(QStringLiteral("Parametrização"), QStringLiteral("Código PGR Padrão não encontrada"),
                  QStringLiteral("Atenção, Código PGR Padrão para comunicação com sistema de monitoramento não "
                                 "parametrizada. Verifique nos Parâmetros Comerciais, aba Sistema Monitoramento"));
        // These status tests stand outside the parameter chain above, so they run even when a
        // parameter is missing. Status 1 blocks Envia and sends the user to Resolve.
        if (S == 1 && B == QLatin1String("Envia"))
            falha(QStringLiteral("Validação Romaneio Trafegus"), romaneio,
                  QStringLiteral("Atenção Viagem Agendada, utilize a opção resolve!"));
        if (S == 3 && B == QLatin1String("Cancela"))
            falha(QStringLiteral("Validação Romaneio Trafegus"), romaneio, QStringLiteral("Atenção, Viagem Cancelada"));
    }
    // Both letters share the status numbers but not their meaning: 3 is a released trip for P and
    // a cancelled one for T. So Cancela at status 3 passes for P and is refused for T, while Envia
    // and Resolve are refused for both.
    if (P || T) {
        const QString rotulo = P ? QStringLiteral("Validação Romaneio Pathfind") : QStringLiteral("Validação Romaneio Trafegus");
        if (S == 0 && B == QLatin1String("Resolve"))
            falha(rotulo, romaneio, QStringLiteral("Atenção, viagem não enviada, utilize o botão Envia"));
        if (S == 3 && (B == QLatin1String("Envia") || B == QLatin1String("Resolve")))
            falha(rotulo, romaneio, P ? QStringLiteral("Viagem Liberada") : QStringLiteral("Atenção Viagem Cancelada"));
        if (S == 2 && B == QLatin1String("Envia"))
            falha(rotulo, romaneio,
                  P ? QStringLiteral("Viagem em Liberação, utilize a opção Resolve") : QStringLiteral("Atenção Viagem Enviada!"));
    }
    if (P) {
        // This query returns the orders at fault, so a row means failure. The route point query
        // further down works the other way round: there, having no row is the failure.
        abrir(*Q_ValidaRotaIdRomaneio, vCodigoEmpresa, vSequencialRomaneio);
        if (!Q_ValidaRotaIdRomaneio->isEmpty())
            falha(QStringLiteral("Validação Romaneio"), QStringLiteral("Pedido sem id de monitoramento"),
                  QStringLiteral("Atenção, pedido ") + campo(*Q_ValidaRotaIdRomaneio, "SEQUENCIAL_PEDIDO")
                      + QStringLiteral(" não possui id de monitoramento informado "));
        // Leaves before the route point query, so its message appears only when each earlier check
        // has passed.
        if (!resultado)
            return false;
        abrir(*Q_ValidaRotaMonitoramentoPOI, vCodigoEmpresa, vSequencialRomaneio);
        // The check lists route points, not orders: the message names the shipment's first order.
        if (Q_ValidaRotaMonitoramentoPOI->isEmpty())
            falha(QStringLiteral("Validação Romaneio"), QStringLiteral("Pedido sem poi de monitoramento"),
                  QStringLiteral("Atenção, pedido ") + campo(*Q_Romaneio, "NUMERO_PEDIDO")
                      + QStringLiteral(" não possui poi de monitoramento informado "));
    }
    return resultado;
}

// ---- the login

bool TF_IntegracaoMonitoramentoViagens::recursoConfigurado(double AIdAPI, const QString& ARecurso, const QString& rotulo)
{
    // One button's run reads a resource once while it is called again and again (an invoice's items).
    if (!Q_ParametrosIntegracao->active() || recursoLido_ != std::make_pair(AIdAPI, ARecurso)) {
        // The query is closed before its parameters change and reopened for the new pair. While
        // the pair stays the same, the row in memory is used again, so a change made in the table
        // meanwhile is not seen.
        Q_ParametrosIntegracao->close();
        Q_ParametrosIntegracao->paramByName(QStringLiteral("ID_INTEGRACAO_API")).setAsInteger(qint64(AIdAPI));
        Q_ParametrosIntegracao->paramByName(QStringLiteral("NOME_RECURSO")).setAsString(ARecurso);
        Q_ParametrosIntegracao->open();
        // Recorded after open, so a read that throws is not remembered as the resource now loaded.
        recursoLido_ = {AIdAPI, ARecurso};
    }
    // Both tests run even if the first fails. A row without credentials and with another resource
    // name logs two lines and leaves Recurso Pendente in vIdentificador.
    bool ok = true;
    if (nulo(*Q_ParametrosIntegracao, "USUARIO") || nulo(*Q_ParametrosIntegracao, "SENHA")) {
        falhaRegistrada(rotulo, QStringLiteral("Autenticação Pendente"),
                        QStringLiteral("Atenção, recurso login não parametrizado no Console de Integração"));
        ok = false;
    }
    // Only the requested name is put in upper case, so the configured one must already be: login
    // matches LOGIN but not Login.
    if (campo(*Q_ParametrosIntegracao, "NOME_RECURSO") != ARecurso.toUpper()) {
        falhaRegistrada(rotulo, QStringLiteral("Recurso Pendente"),
                        QStringLiteral("Atenção, recurso ") + ARecurso + QStringLiteral(" não parametrizado na API ")
                            + QString::number(qint64(AIdAPI)) + QStringLiteral(", verifique no console de Integração."));
        ok = false;
    }
    return ok;
}

// Prepares what enviar adds to later requests: autorizacao_ with the headers and segredos_ with
// the texts to mask. Missing configuration aborts, while a failed token request returns false with
// vErro set, so the caller must check the result.
bool TF_IntegracaoMonitoramentoViagens::Autenticacao(double AIdAPI, const QString& ARecurso)
{
    exibirLog(QStringLiteral("Executando Autenticação"), preto());
    // The result is not used here. The test of vErro decides, so a failure recorded earlier in the
    // same run also stops the login.
    recursoConfigurado(AIdAPI, ARecurso, QStringLiteral("Authenticate"));
    if (vErro)
        ui::abort();
    const QString L = letra();
    const QString usuario = campo(*Q_ParametrosIntegracao, "USUARIO");
    const QString senha = campo(*Q_ParametrosIntegracao, "SENHA");
    if (L == QLatin1String("T")) {
        // Every request carries the installation's application code: none, no request.
        if (!TrafegusSettings::installation().valid()) {
            falhaRegistrada(QStringLiteral("Authenticate"), QStringLiteral("Autenticação Pendente"),
                            QStringLiteral("Atenção, código de aplicação Trafegus não configurado"));
            ui::abort();
        }
        // This request is never sent. It serves to let the helper build the header and the list of
        // secrets, which are then kept for the real requests. T needs no token, so the login ends
        // here without network traffic.
        net::HttpRequest r;
        net::basicAuthorization(r, usuario, senha);
        autorizacao_ = r.headers;
        segredos_ = r.secrets;
        return true;
    }
    // Other letters leave with autorizacao_ and segredos_ as they were.
    if (L != QLatin1String("P") && L != QLatin1String("X"))
        return true;

    bool resultado = true;
    Q_ValidaToken->close();
    Q_ValidaToken->paramByName(QStringLiteral("ID_INTEGRACAO_API")).setAsInteger(qint64(AIdAPI));
    Q_ValidaToken->paramByName(QStringLiteral("NOME_RECURSO")).setAsString(ARecurso);
    Q_ValidaToken->open();
    const QString guardado = campo(*Q_ValidaToken, "TOKEN");
    // A stored token is used again only when it is not empty and the query marks it as current
    // with VIGENTE equal to 1. Otherwise a new one is requested.
    if (!guardado.isEmpty() && campo(*Q_ValidaToken, "VIGENTE") == QLatin1String("1")) {
        accessToken = guardado;
    } else {
        const bool ravex = L == QLatin1String("X");
        QByteArray corpo;
        QString envio, mostrado;
        if (ravex) {
            // X logs in with a form and P with JSON. For the form, the log receives just an empty
            // object and the screen a copy with the password masked.
            corpo = net::formBody({{QStringLiteral("password"), senha},
                                   {QStringLiteral("username"), usuario},
                                   {QStringLiteral("grant_type"), QStringLiteral("password")}});
            envio = QStringLiteral("{}");
            mostrado = QString::fromUtf8(net::formBody({{QStringLiteral("password"), kMascara},
                                                        {QStringLiteral("username"), usuario},
                                                        {QStringLiteral("grant_type"), QStringLiteral("password")}}));
        } else {
            sys::json::Value v = sys::json::Value::object();
            v.insert(QStringLiteral("operationCode"), sys::json::Value::string(campo(*Q_ParametrosIntegracao, "OPERADOR")));
            v.insert(QStringLiteral("userCode"), sys::json::Value::string(usuario));
            v.insert(QStringLiteral("uuid"), sys::json::Value::string(senha));
            corpo = sys::json::write(v);
            // The mask goes in after corpo has been written. Swapping these steps would send the
            // mask to the provider as the uuid and the login would fail.
            v.insert(QStringLiteral("uuid"), sys::json::Value::string(kMascara));
            envio = QString::fromUtf8(sys::json::write(v));
            mostrado = envio;
        }
        // Declared outside the try so that the catch can still show and log the reply when the
        // failure comes after it arrived, for example in the UPDATE.
        Resposta resposta;
        QString novo;
        try {
            resposta = enviar("POST", campo(*Q_ParametrosIntegracao, "RECURSO"), corpo,
                              ravex ? QByteArray("application/x-www-form-urlencoded") : QByteArray("application/json"),
                              mostrado);
            const std::optional<sys::json::Value> doc = objeto(resposta.texto);
            const sys::json::Value* membro = doc ? doc->find(ravex ? QStringLiteral("access_token") : QStringLiteral("token"))
                                                 : nullptr;
            // Success is judged by the token, not by the HTTP status: a missing member, one that
            // is not a string or an empty one goes down the failure path below. It also guarantees
            // that novo is not empty when it is used as a search text for masking.
            if (!membro || !membro->isString() || membro->text().isEmpty())
                throw FalhaIntegracao(QString());
            novo = membro->text();
            db::Query grava(QStringLiteral("Q_GravaToken"));
            grava.setSql(QStringLiteral("UPDATE TALMO_MAT.INTEGRACAO_API SET TOKEN = :TOKEN WHERE ID_INTEGRACAO_API = :ID"));
            grava.paramByName(QStringLiteral("TOKEN")).setAsString(novo);
            grava.paramByName(QStringLiteral("ID")).setAsInteger(Q_ParametrosIntegracao->fieldByName(QStringLiteral("ID_INTEGRACAO_API")).asInteger());
            // The token is stored before accessToken takes it. If the UPDATE throws, accessToken
            // keeps its former value and the login counts as failed.
            grava.execSql();
            accessToken = novo;
            QString retorno = resposta.texto;
            retorno.replace(novo, kMascara);
            GravarLogIntegracao(ARecurso, 0, QStringLiteral("Atualização Token"), retorno, envio, chaveRomaneio(),
                                resposta.status, AIdAPI);
        } catch (const std::exception&) {
            QString retorno = resposta.texto;
            // The password travelled in the body and need not be among the secrets enviar masks,
            // so it is masked here. The test for empty matters because QString::replace with an
            // empty search text inserts the mask between all the characters.
            if (!senha.isEmpty())
                retorno.replace(senha, kMascara);
            vStatusCode = resposta.status;
            vRecurso = QStringLiteral("Authenticate");
            vJsonEnvio = envio;
            vIdentificador = QStringLiteral("Validação Token Pendente");
            exibirLog(QStringLiteral("Erro ao executar ") + retorno, vermelho());
            resultado = false;
            vErro = true;
            // The log row gets 999 to mark the failure, while vStatusCode keeps the status held in
            // resposta.
            GravarLogIntegracao(ARecurso, 0, QStringLiteral("Atualização Token Falha"), retorno, envio, chaveRomaneio(), 999,
                                AIdAPI);
        }
    }
    net::HttpRequest r;
    net::bearerAuthorization(r, accessToken);
    autorizacao_ = r.headers;
    segredos_ = r.secrets;
    return resultado;
}

// ---- one request

TF_IntegracaoMonitoramentoViagens::Resposta TF_IntegracaoMonitoramentoViagens::enviar(const QByteArray& metodo, const QString& url,
                                                                                     const QByteArray& corpo,
                                                                                     const QByteArray& tipo,
                                                                                     const QString& corpoMostrado)
{
    const IntegrationSettings ajustes = IntegrationSettings::installation();
    net::HttpRequest r;
    r.service = QStringLiteral("Monitoramento de viagens");
    r.url = url;
    r.caFile = ajustes.caFile;
    r.timeouts.connect = ajustes.timeouts.connect;
    r.timeouts.reply = std::chrono::milliseconds(10'000);
    // Works on a copy, so the Content-Type added next does not pile up in autorizacao_ from one
    // request to the next.
    r.headers = autorizacao_;
    r.headers.emplace_back("Content-Type", tipo);
    if (letra() == QLatin1String("T")) {
        const TrafegusSettings trafegus = TrafegusSettings::installation();
        // Tested again although the login did so, because the settings are read anew for each
        // request.
        if (!trafegus.valid())
            throw FalhaIntegracao(QStringLiteral("Atenção, código de aplicação Trafegus não configurado"));
        r.headers.emplace_back("X-App-Trafegus", trafegus.applicationCode.toLatin1());
    }
    r.secrets = segredos_;
    r.body = corpo;
    // Cleared before sending, so that when send throws the status of the previous request is not
    // taken for this one.
    statusResposta_ = 0;
    mmRequest->setText(corpoMostrado.isEmpty() ? QString::fromUtf8(corpo) : corpoMostrado);
    // Credentials in clear over the network: said once per host (the machine's own address excepted).
    const QUrl destino(url);
    // A caller passes corpoMostrado when the body holds credentials. This catches the login
    // itself, which may run before segredos_ has anything in it.
    const bool credenciais = !corpoMostrado.isEmpty() || !segredos_.isEmpty();
    if (credenciais && destino.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0
        && destino.host() != QLatin1String("127.0.0.1") && !hostsAvisados_.contains(destino.host())) {
        // Only the host name is remembered, so two ports on one host give a single warning. The
        // request goes ahead after the warning.
        hostsAvisados_ << destino.host();
        exibirLog(QStringLiteral("Atenção: credenciais enviadas sem criptografia (http://) para %1; "
                                 "configure o endereço com https://.")
                      .arg(destino.host()),
                  vermelho());
    }
    const net::HttpResponse resposta = transport_->send(metodo, r);
    statusResposta_ = resposta.status;
    // A reply that echoes the credentials shows, logs and stores them masked.
    QString texto = QString::fromUtf8(resposta.body);
    for (const QString& segredo : r.secrets)
        if (!segredo.isEmpty())
            texto.replace(segredo, kMascara);
    return {resposta.status, texto};
}

void TF_IntegracaoMonitoramentoViagens::gravarStatus(int status)
{
    // The status is bound as text, although statusRomaneio reads it as an integer.
    // Q_ValidaStatusRomaneio is not refreshed here, so it shows the new value only after being
    // opened again.
    db::Query q(QStringLiteral("Q_StatusMonitoramento"));
    q.setSql(QStringLiteral("UPDATE TALMO_VEN.ROMANEIO SET STATUS_MONITORAMENTO = :STATUS WHERE SEQUENCIAL_ROMANEIO = :ROMANEIO"));
    q.paramByName(QStringLiteral("STATUS")).setAsString(QString::number(status));
    q.paramByName(QStringLiteral("ROMANEIO")).setAsInteger(qint64(vSequencialRomaneio));
    q.execSql();
}

// ---- the common REST operation

bool TF_IntegracaoMonitoramentoViagens::executarOperacao(double AIdAPI, const QString& ARecurso, const OperacaoRest& op)
{
    if (!op.linhaProgresso.isEmpty() && !op.progressoAposConfiguracao)
        exibirLog(op.linhaProgresso, preto());
    recursoEmCurso_ = ARecurso;
    if (!recursoConfigurado(AIdAPI, ARecurso, op.rotuloConfiguracao)) {
        // recursoConfigurado has already logged the reason and set vErro, so here the row only
        // chooses between returning false and aborting the whole sequence.
        if (op.configuracaoFalsoErro)
            return false;
        ui::abort();
    }
    if (!op.linhaProgresso.isEmpty() && op.progressoAposConfiguracao)
        exibirLog(op.linhaProgresso, preto());
    QString url = campo(*Q_ParametrosIntegracao, "RECURSO");
    // Each name is replaced throughout the url in the order of op.valores, so a name that begins
    // another must come after it. With :id set to 7 and replaced first, :idItem would turn into
    // 7Item and no longer be found.
    for (const auto& [nome, valor] : op.valores)
        url.replace(nome, net::encodePathSegment(valor));
    if (!op.sufixoUrl.isEmpty())
        url += net::encodePathSegment(op.sufixoUrl);
    const QByteArray corpo = op.corpo.isEmpty() ? QByteArray("{}") : op.corpo;
    // The logged text is the row's own envioLog if given, else the url when envioEhUrl is set,
    // else the body, which is an empty object when the row has none.
    const QString envio = op.envioLog ? *op.envioLog : op.envioEhUrl ? url : QString::fromUtf8(corpo);
    QString chave = op.chave ? *op.chave : chaveRomaneio();
    Resposta resposta;
    try {
        resposta = enviar(op.metodo, url, corpo, "application/json");
        if (op.validaStatus)
            ValidaStatusRetorno(resposta.status);
        // Logging at this point keeps a record of replies that then fail the test. Rows without
        // this flag log only on success.
        if (op.logAntesDoTeste)
            GravarLogIntegracao(ARecurso, op.codigoOperacao, op.identificadorLog, resposta.texto, envio, chave, resposta.status,
                                AIdAPI);
        const std::optional<sys::json::Value> doc = objeto(resposta.texto);
        // Cleared so that a code returned by an earlier operation cannot pass for this one's.
        codigoRetornado_.clear();
        bool sucesso;
        // The first rule the row defines wins: a code member that must not be empty, then a test
        // on the raw text, then op.sucesso. The last is called unchecked, so a row without the
        // other two must supply it, and it must accept a null pointer when the reply is not a JSON
        // object.
        if (!op.membroCodigo.isEmpty()) {
            codigoRetornado_ = getCamposJsonString(resposta.texto, op.membroCodigo);
            sucesso = !codigoRetornado_.isEmpty();
        } else if (op.sucessoTexto) {
            sucesso = op.sucessoTexto(resposta.status, resposta.texto);
        } else {
            sucesso = op.sucesso(resposta.status, doc ? &*doc : nullptr);
        }
        if (sucesso) {
            vStatusCode = resposta.status;
            // Replaces the code found by the test and must come before op.gravar, which can then
            // store codigoRetornado_. Without the any-level flag the member is looked up in the
            // object itself, and a missing one gives an empty text.
            if (!op.membroGravado.isEmpty()) {
                const sys::json::Value* m = doc ? doc->find(op.membroGravado) : nullptr;
                codigoRetornado_ = op.membroGravadoEmQualquerNivel ? getCamposJsonString(resposta.texto, op.membroGravado)
                                   : m ? m->text()
                                       : QString();
            }
            if (op.gravar)
                op.gravar();
            // Each success is logged once: either before the test, or here on one side of
            // linhaSucesso. The early record cannot carry the returned code as identifier or key,
            // since the code is not known at that point.
            const bool registrar = !op.logAntesDoTeste;
            const QString identificadorLog = op.identificadorEhCodigo ? codigoRetornado_ : op.identificadorLog;
            if (op.chaveEhCodigo)
                chave = codigoRetornado_;
            if (registrar && op.logAntesDaLinha)
                GravarLogIntegracao(ARecurso, op.codigoOperacao, identificadorLog, resposta.texto, envio, chave,
                                    resposta.status, AIdAPI);
            if (op.linhaSucesso)
                op.linhaSucesso();
            if (registrar && !op.logAntesDaLinha)
                GravarLogIntegracao(ARecurso, op.codigoOperacao, identificadorLog, resposta.texto, envio, chave,
                                    resposta.status, AIdAPI);
            return true;
        }
        // The row's own handler takes over completely: its result is returned as it is, and
        // nothing is logged or flagged here.
        if (op.senao)
            return op.senao(resposta.status, resposta.texto);
        ui::abort();
    } catch (const std::exception& e) {
        // Set again because a callback may have run another operation in the meantime. The
        // exception can also come from op.gravar or the log, after the provider has already
        // accepted the request.
        recursoEmCurso_ = ARecurso;
        vStatusCode = resposta.status;
        vRecurso = op.rotuloFalha;
        vJsonEnvio = op.envioFalhaApenasUrl ? QStringLiteral("Apenas url: ") + url : envio;
        vIdentificador = op.identificadorFalha;
        if (op.msgFalha)
            vMsgRetorno = QStringLiteral("Falha");
        // The transport's message is shown only when no reply text was received, as with a refused
        // connection. Once there is a text, that text is the detail, unless the row supplies its
        // own detalheFalha.
        const auto* transporte = dynamic_cast<const net::ServiceError*>(&e);
        QString detalhe;
        if (op.detalheFalha)
            detalhe = op.detalheFalha(resposta.texto);
        else
            detalhe = transporte && resposta.texto.isEmpty() ? transporte->message() : resposta.texto;
        exibirLog(op.textoFalha + detalhe + op.fechoFalha, vermelho());
        // Falso leaves vErro as it is, whereas FalsoErro sets it for the steps that follow.
        // Relancar must stay inside this handler, because a bare throw passes on the exception
        // being handled. Abortar has no break and relies on abort not returning.
        switch (op.fim) {
        case OperacaoRest::Fim::Abortar: ui::abort();
        case OperacaoRest::Fim::FalsoErro: vErro = true; return false;
        case OperacaoRest::Fim::Falso: return false;
        case OperacaoRest::Fim::Relancar: throw;
        }
    }
    return false;
}

} // namespace integrations
