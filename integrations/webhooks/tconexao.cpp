/*
 * Carries webhook documents over HTTP and keeps the integration log of the sends. Both the
 * question by GET and the send start from one function that builds the request out of the API's
 * row in the database. A send then sorts its answer: HTTP error statuses and accepted answers are
 * returned, while a missing or malformed answer, or a refusal when the caller has the answer read,
 * is logged and thrown. The last answer with a successful HTTP status stays in the object, so that
 * a caller can still examine it after the exception.
 */
#include "integrations/webhooks/tconexao.h"
#include <QUrl>
#include <QUrlQuery>
#include "frame/routines/database_routines.h"
#include "integrations/registry/integration_settings.h"
#include "integrations/registry/registro_integracoes.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"
#include "platform/net/http_transport.h"
#include "platform/net/service_error.h"
#include <optional>

namespace integrations {

namespace {

const QString kForaDoPadrao = QStringLiteral("Atenção Json fora do padrão esperado pelo Brevanto ERP! Campos esperados: "
                                             "status e message, por favor verifique!");

std::unique_ptr<db::Query> consulta(const QString& banco, const QStringList& sql)
{
    auto q = std::make_unique<db::Query>(QString(), banco);
    q->setSql(sql);
    return q;
}

QString textoDoMembro(const sys::json::Value& v)
{
    // Strings and numbers lose their JSON form and other values keep it: "x" gives x, 5 gives 5
    // and {"a":1} stays {"a":1}.
    return v.isString() || v.isNumber() ? v.text() : QString::fromUtf8(sys::json::write(v));
}

// The outcome of a send that did not end in an HTTP error status: the result, or a failure to log and
// raise with the answer held for it.
struct Falha {
    QString texto;
    QString retida; // the answer kept as the call's answer, empty when none
    // Logged in place of the real status, so a 200 whose body is malformed goes into the log as
    // 404.
    int status = 404;
};

} // namespace

TConexao::TConexao(std::shared_ptr<net::HttpTransport> transporte)
    : idHTTP_(transporte ? std::move(transporte) : std::make_shared<net::CurlTransport>())
{
}

TConexao::~TConexao() = default;

bool TConexao::RecursoHabilitado(const QString& ANomeApi, const QString& ANomeRecurso)
{
    return frame::RecursoIntegracaoExiste(ANomeApi, ANomeRecurso);
}

namespace {

// A column of the first resource of an enabled API (name contained, case ignored, with an address) whose
// column `por` equals the value (case ignored); empty when none.
QString colunaDoRecurso(const QString& nomeApi, const char* por, const QString& valor, const char* coluna)
{
    // A column name can't be a bound parameter, so the placeholder POR is replaced in the text
    // first; with "nome_recurso" the line reads upper(ir.nome_recurso). The replacement touches
    // every line, so no other capital POR may appear in this SQL. `coluna` must be one of the two
    // selected columns.
    auto q = consulta(QStringLiteral("Data_Base"),
                      db::sqlLines(uR"sql(
        select ir.stored_procedure, ir.nome_recurso
          from talmo_mat.integracao_api ia
          join talmo_mat.integracao_recurso ir on ir.id_integracao_api = ia.id_integracao_api
         where upper(ir.POR) = upper(:valor)
           and strpos(upper(ia.nome), upper(:nome_api)) > 0
           and ia.url is not null
         order by ir.id_integracao_recurso
        )sql")
                          .replaceInStrings(QStringLiteral("POR"), QLatin1String(por)));
    q->paramByName(QStringLiteral("valor")).setAsString(valor);
    q->paramByName(QStringLiteral("nome_api")).setAsString(nomeApi);
    q->open();
    return q->isEmpty() ? QString() : q->fieldByName(QLatin1String(coluna)).asString();
}

} // namespace

QString TConexao::RetornaNomeServico(const QString& ANomeApi, const QString& ANomeRecurso)
{
    // Without a configured path the resource's own name is used as the path.
    const QString caminho = colunaDoRecurso(ANomeApi, "nome_recurso", ANomeRecurso, "stored_procedure");
    return caminho.isEmpty() ? ANomeRecurso : caminho;
}

QString TConexao::RetornaNomeRecurso(const QString& ANomeApi, const QString& AServico)
{
    // The reverse lookup, needed by the log, which receives the path but also finds its row by
    // resource name.
    const QString nome = colunaDoRecurso(ANomeApi, "stored_procedure", AServico, "nome_recurso");
    return nome.isEmpty() ? AServico : nome;
}

// The namespace must be written out: the bare name would find this member and call itself without
// end.
QString TConexao::RetornaOperacao(const QString& AOperacao) { return integrations::RetornaOperacao(AOperacao); }

sys::json::Value TConexao::RetornaHeadJson(const QString& ADocumento, const QString& AOperacao,
                                           const QString& Aid_integracao)
{
    sys::json::Value head = sys::json::Value::object();
    head.insert(QStringLiteral("documento"), sys::json::Value::string(ADocumento));
    head.insert(QStringLiteral("operacao"), sys::json::Value::string(AOperacao));
    head.insert(QStringLiteral("id_integracao"), sys::json::Value::number(Aid_integracao.trimmed()));
    return head;
}

std::optional<net::HttpRequest> TConexao::montarPedido(const QString& ANomeApi, const QString& AServico)
{
    auto api = consulta(conexao_.nome(), db::sqlLines(uR"sql(
        select id_integracao_api, nome, url, trim(usuario) usuario, trim(senha) senha
          from talmo_mat.integracao_api
         where upper(nome) = upper(:nome_api)
        )sql"));
    api->paramByName(QStringLiteral("nome_api")).setAsString(ANomeApi);
    api->open();
    // A missing row and a blank address both end as an empty optional, which leaves the reaction
    // to each caller: ConsultarDocumento throws and RequestJson returns an error JSON.
    QString url = api->isEmpty() ? QString() : api->fieldByName(QStringLiteral("url")).asString().trimmed();
    if (url.isEmpty())
        return std::nullopt;
    // One closing slash is removed because one is added before the service: "/api/" with "x" gives
    // "/api/x".
    if (url.endsWith(u'/'))
        url.chop(1);

    const IntegrationSettings settings = IntegrationSettings::installation();
    net::HttpRequest pedido;
    pedido.service = QStringLiteral("Webhook %1").arg(api->fieldByName(QStringLiteral("nome")).asString());
    pedido.url = url + u'/' + AServico;
    pedido.headers = {{"Content-Type", "application/json; charset=UTF-8"},
                      {"Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"},
                      {"User-Agent", "Mozilla/3.0 (compatible; Indy Library)"}};
    net::basicAuthorization(pedido, api->fieldByName(QStringLiteral("usuario")).asString(),
                            api->fieldByName(QStringLiteral("senha")).asString());
    pedido.timeouts = settings.timeouts;
    pedido.caFile = settings.caFile;
    api->close();

    return pedido;
}

// Asks about an earlier send, and 200 and 404 are the two statuses taken as an answer. Any other
// one throws, so that a server error isn't mistaken for "not there", which would make the caller
// send again.
bool TConexao::ConsultarDocumento(const QString& ANomeApi, const QString& AServico, const sys::json::Value& ACabecalho)
{
    std::optional<net::HttpRequest> pedido = montarPedido(ANomeApi, AServico);
    if (!pedido)
        throw FalhaIntegracao(QStringLiteral("URL API não informado."));
    QUrlQuery pergunta;
    // Just these members go into the address, although ACabecalho may be the whole document; one
    // that is missing is left out. The values are encoded beforehand so that a character such as &
    // inside one can't split the query.
    for (const char* membro : {"documento", "operacao", "id_integracao"})
        if (const sys::json::Value* v = ACabecalho.find(QLatin1String(membro)))
            pergunta.addQueryItem(QLatin1String(membro), QString::fromUtf8(QUrl::toPercentEncoding(v->text())));
    pedido->url += u'?' + pergunta.toString(QUrl::FullyEncoded);
    const net::HttpResponse r = idHTTP_->send("GET", *pedido);
    if (r.status == 200)
        return true;
    if (r.status == 404)
        return false;
    throw FalhaIntegracao(QStringLiteral("HTTP %1%2").arg(r.status).arg(net::httpStatusText(r.status)));
}

// A caller has to handle both ways out: text returned for HTTP errors, a missing address and
// accepted answers, and FalhaIntegracao for the rest. AOperacao chooses the HTTP verb, AMetodoLog
// the log's identifier, and "N" in AJsonRetorno has the answer read instead of returned raw.
QString TConexao::RequestJson(const QString& ANomeApi, const QString& AOperacao, const QString& AServico,
                              const QString& Aid_integracao, const sys::json::Value& AJson, int& AStatusCode,
                              const QString& AMetodoLog, const QString& AJsonRetorno)
{
    const QByteArray corpo = sys::json::write(AJson);
    const QString envio = QString::fromUtf8(corpo);
    const int metodo = IndiceOperacao(AOperacao);
    const int indiceLog = IndiceOperacao(AMetodoLog);

    std::optional<net::HttpRequest> montado = montarPedido(ANomeApi, AServico);
    if (!montado)
        return MontarJsonErro(QStringLiteral("URL API não informado."));
    net::HttpRequest& pedido = *montado;
    pedido.body = corpo;

    QString resposta;
    // Cleared before the send: if no answer comes, the caller mustn't judge this call by the
    // previous one's.
    ultimaResposta_.clear();
    std::optional<Falha> falha;
    try {
        // For any other index nothing is sent; resposta stays empty and fails the format test
        // below, which ends in an exception.
        if (metodo == 0 || metodo == 1 || metodo == 3) {
            const QByteArray verbo = metodo == 0 ? "POST" : (metodo == 1 ? "PUT" : "DELETE");
            const net::HttpResponse r = idHTTP_->send(verbo, pedido);
            AStatusCode = r.status;
            // A server may echo the credentials: no text of it goes anywhere with them.
            const QString texto = net::withoutSecrets(QString::fromUtf8(r.body), pedido.secrets);
            if (r.status < 200 || r.status > 299) {
                QString resultado;
                if (r.status == 403 && texto.trimmed().isEmpty())
                    resultado = MontarJsonErro(QStringLiteral("403 : Permissão negada"));
                else if (texto.trimmed().isEmpty())
                    resultado = QStringLiteral("HTTP %1%2").arg(r.status).arg(net::httpStatusText(r.status));
                else
                    resultado = texto;
                GravarLogIntegracao(ANomeApi, AServico, indiceLog, {}, r.status, envio, {}, Aid_integracao);
                return resultado;
            }
            resposta = texto;
            ultimaResposta_ = texto;
        }
        const qsizetype chave = resposta.indexOf(QLatin1String("\"mensagem\""));
        // The 10 is the length of "mensagem" with its two quotes; just the first occurrence is
        // renamed.
        if (chave >= 0)
            resposta.replace(chave, 10, QStringLiteral("\"message\""));
        // A plain text search, so the words may stand anywhere, even nested. An empty body fails
        // it too, and then there is no answer to keep.
        if (!resposta.contains(QLatin1String("status")) || !resposta.contains(QLatin1String("message")))
            falha = Falha{kForaDoPadrao, resposta};
    } catch (const net::ServiceError& e) {
        // No response came back, so AStatusCode keeps the caller's value and the log takes a
        // status chosen here.
        falha = Falha{e.message(), {}, e.kind() == net::ServiceError::Kind::ConnectFailed ? 10061 : 404};
    }

    if (!falha) {
        // Logged with the real status before the answer is read, so a refusal found below adds a
        // second log row.
        GravarLogIntegracao(ANomeApi, AServico, indiceLog, {}, AStatusCode, envio, resposta, Aid_integracao);
        if (AJsonRetorno != QLatin1String("N"))
            return resposta;
        try {
            const sys::json::Value documento = sys::json::parse(resposta.toUtf8());
            // The text search above may have matched a nested "status"; an object without one at
            // its top level is returned as it came. A status of exactly OK gives "OK", and any
            // other is a failure.
            if (!documento.isObject())
                falha = Falha{QStringLiteral("A resposta não é um objeto JSON: %1").arg(resposta), {}};
            else if (const sys::json::Value* status = documento.find(QStringLiteral("status")); !status)
                return resposta;
            else if (status->isString() && status->text() == QLatin1String("OK"))
                return QStringLiteral("OK");
            else {
                const sys::json::Value* mensagem = documento.find(QStringLiteral("message"));
                falha = Falha{mensagem ? textoDoMembro(*mensagem) : textoDoMembro(*status), {}};
            }
        } catch (const sys::json::ParseError& e) {
            falha = Falha{e.message(), {}};
        }
    }

    // falha is set by now, because the block above either returns or fills it. With an answer
    // kept, the log gets that answer and the error text separately; otherwise the text is wrapped
    // as JSON and serves as both.
    const bool retida = !falha->retida.isEmpty();
    const QString resultado = retida ? falha->retida : MontarJsonErro(falha->texto);
    GravarLogIntegracao(ANomeApi, AServico, indiceLog, {}, falha->status, envio, resultado, Aid_integracao,
                        retida ? falha->texto : QString());
    throw FalhaIntegracao(falha->texto);
}

void TConexao::GravarLogIntegracao(const QString& ANomeApi, const QString& AServico, int AIndiceLog,
                                   const QString& ARotulo, int AStatus, const QString& AJsonEnvio,
                                   const QString& AJsonRetorno, const QString& AChave, const QString& AMensagemErro)
{
    const QString identificador = IdentificadorLog(AIndiceLog, ARotulo);
    const SituacaoIntegracao situacao = situacaoIntegracao(AStatus, EscritorLog::Webhook);
    const QString mensagem = AMensagemErro.isEmpty() ? AJsonRetorno : AMensagemErro;
    const QString nomeRecurso = RetornaNomeRecurso(ANomeApi, AServico);

    db::Database& banco = conexao_.database();
    // inside a caller's transaction a savepoint: the caller ends its transaction
    db::NestedTransaction gravacao(banco.connection(), "grava_log_webhook");
    try {
        // The resource's row is locked first: two stations logging calls of one resource resolve each
        // other's rows in the order of their ids.
        auto recurso = consulta(conexao_.nome(), db::sqlLines(uR"sql(
            select id_integracao_recurso, to_char(localtimestamp, 'DD/MM/YYYY HH24:MI:SS') momento
              from talmo_mat.integracao_recurso
             where upper(nome_recurso) = upper(:nome_recurso)
               and strpos(upper(stored_procedure), upper(:servico)) > 0
             order by id_integracao_recurso
             fetch first 1 rows only
               for update
            )sql"));
        recurso->paramByName(QStringLiteral("nome_recurso")).setAsString(nomeRecurso);
        recurso->paramByName(QStringLiteral("servico")).setAsString(AServico);
        recurso->open();
        // Without a matching resource row there is nothing to attach the log to, so the call goes
        // unlogged and no error is raised.
        if (recurso->isEmpty()) {
            gravacao.rollback();
            return;
        }
        const qint64 idRecurso = recurso->fieldByName(QStringLiteral("id_integracao_recurso")).asInteger();
        const QString momento = recurso->fieldByName(QStringLiteral("momento")).asString();
        recurso->close();

        // Drawn after the row is locked, so that ids follow the order of the lock. Taken earlier,
        // a station holding 10 could write after one holding 11, and the id < :id_novo test would
        // miss row 11.
        const qint64 idLog = qint64(frame::ProximoValorSequencia(QStringLiteral("talmo_mat.sq_integracao_log")));

        // The new call takes over the pending rows of the same resource, identifier and key, even
        // if it fails itself. With row 10 pending and the new id 15, row 10 gets
        // id_resolve_integracao 15 and flag 0, and row 15 carries the flag if it is pending in
        // turn.
        auto resolve = consulta(conexao_.nome(), db::sqlLines(uR"sql(
            update talmo_mat.integracao_log
               set id_resolve_integracao = :id_novo,
                   resolve_integracao = 0
             where id_integracao_recurso = :id_recurso
               and id_integracao_log < :id_novo
               and identificador = :identificador
               and chave = :chave
               and resolve_integracao = 1
            )sql"));
        resolve->paramByName(QStringLiteral("id_novo")).setAsInteger(idLog);
        resolve->paramByName(QStringLiteral("id_recurso")).setAsInteger(idRecurso);
        resolve->paramByName(QStringLiteral("identificador")).setAsString(identificador);
        resolve->paramByName(QStringLiteral("chave")).setAsString(AChave);
        resolve->execSql();
        const qint64 resolvidas = resolve->rowsAffected();

        auto insere = consulta(conexao_.nome(), db::sqlLines(uR"sql(
            insert into talmo_mat.integracao_log
              (id_integracao_log, id_integracao_recurso, timestamp_log, identificador, chave, situacao,
               json_envio, json_retorno, mensagem_retorno, resolve_integracao, id_resolve_integracao)
            values
              (:id_integracao_log, :id_integracao_recurso, :timestamp_log, :identificador, :chave, :situacao,
               :json_envio, :json_retorno, :mensagem_retorno, :resolve_integracao, null)
            )sql"));
        insere->paramByName(QStringLiteral("id_integracao_log")).setAsInteger(idLog);
        insere->paramByName(QStringLiteral("id_integracao_recurso")).setAsInteger(idRecurso);
        insere->paramByName(QStringLiteral("timestamp_log")).setAsString(momento);
        insere->paramByName(QStringLiteral("identificador")).setAsString(identificador);
        insere->paramByName(QStringLiteral("chave")).setAsString(AChave);
        insere->paramByName(QStringLiteral("situacao")).setAsString(situacao.situacao);
        insere->paramByName(QStringLiteral("json_envio")).setAsString(AJsonEnvio);
        insere->paramByName(QStringLiteral("json_retorno")).setAsString(AJsonRetorno);
        insere->paramByName(QStringLiteral("mensagem_retorno")).setAsString(mensagem);
        insere->paramByName(QStringLiteral("resolve_integracao")).setAsInteger(situacao.pendente ? 1 : 0);
        insere->execSql();

        // Skipped when the call resolved pending rows. It comes before the commit, with the moment
        // already stored in the log row.
        if (resolvidas == 0)
            GravarPonteiroRecurso(conexao_.nome(), idRecurso, momento, situacao.ultimaMensagem);
        gravacao.commit();
    } catch (...) {
        gravacao.rollback();
        throw;
    }
}

} // namespace integrations
