/*
 * Looks up a registered API and its resources by id, sends one JSON request to it over HTTP and
 * reduces the outcome to "OK" or an error document. RecursoHabilitado and RetornaNomeServico are
 * the lookups a caller makes first; the second supplies the service path that RequestJson appends
 * to the API's URL. RequestJson reads URL and credentials from the database at the moment of the
 * call, so a token stored just before is the one sent. Success and failure both end in
 * GravarLogIntegracao, whose own failures do not reach the caller. The queries run on the
 * instance's connection, found by the name nome() gives.
 */
#include "integrations/checkout/brevanto_checkout_conn.h"
#include "integrations/registry/integration_settings.h"
#include "integrations/registry/conexao_integracao.h"
#include "integrations/registry/registro_integracoes.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"
#include "platform/net/http_transport.h"
#include "platform/net/service_error.h"
#include <QDateTime>
#include <optional>

namespace integrations {

namespace {

// Ties the query to the connection named banco. The caller still has to set the parameters the SQL
// names before it opens or executes the query, which ends with the caller's scope, also when an
// exception leaves it.
std::unique_ptr<db::Query> consulta(const QString& banco, const QStringList& sql)
{
    auto q = std::make_unique<db::Query>(QString(), banco);
    q->setSql(sql);
    return q;
}

qint64 idApi(const QString& AIdAPI)
{
    bool ok = false;
    // Blanks around the number are accepted and text that is not a whole number becomes 0: " 12 "
    // gives 12, while "12a" and an empty text give 0. The lookups then search for id 0 instead of
    // raising.
    const qint64 id = AIdAPI.trimmed().toLongLong(&ok);
    return ok ? id : 0;
}

// The join brings in the API row, so a resource under an API whose url is null counts as disabled.
// Among resources whose names differ only in case the lowest id wins. A url made of blanks passes
// here and is refused later by RequestJson, which trims it.
const char16_t* const kRecurso = uR"sql(
    select ir.id_integracao_recurso, ir.stored_procedure
      from talmo_mat.integracao_api ia
      join talmo_mat.integracao_recurso ir on ir.id_integracao_api = ia.id_integracao_api
     where ia.id_integracao_api = :id_integracao_api
       and upper(ir.nome_recurso) = upper(:nome_recurso)
       and ia.url is not null
     order by ir.id_integracao_recurso
     fetch first 1 rows only
    )sql";

// An HTTP error's cause: its status and reason, then the body the service gave (none for an empty one).
QString causaHttp(int status, const QString& corpo)
{
    const QString linha = QStringLiteral("HTTP %1%2").arg(status).arg(net::httpStatusText(status));
    // Only the test is made on the trimmed body; the text appended is the body as it came. A body
    // of blanks alone leaves just the status line.
    return corpo.trimmed().isEmpty() ? linha : linha + QStringLiteral(": ") + corpo;
}

} // namespace

TBrevantoCheckoutConn::TBrevantoCheckoutConn(std::shared_ptr<net::HttpTransport> transporte)
    : restClient_(transporte ? std::move(transporte) : std::make_shared<net::CurlTransport>())
{
    // The shared entry is only inspected here. A missing entry and a blank server name both stop
    // construction before conexao_ is created, so the other methods can use conexao_ without
    // testing it.
    const db::Database* compartilhada = db::Database::find(QStringLiteral("Data_Base"));
    if (!compartilhada || compartilhada->param(QStringLiteral("SERVER NAME")).trimmed().isEmpty())
        throw std::runtime_error("Não foi possível conectar ao banco de dados.");
    conexao_ = std::make_unique<ConexaoIntegracao>(false);
}

// Defined here because the header only forward-declares ConexaoIntegracao, and unique_ptr needs
// the complete type to delete it.
TBrevantoCheckoutConn::~TBrevantoCheckoutConn() = default;

db::Database& TBrevantoCheckoutConn::Conexao() { return conexao_->database(); }

QString TBrevantoCheckoutConn::nome() const { return conexao_->nome(); }

bool TBrevantoCheckoutConn::RecursoHabilitado(const QString& AIdAPI, const QString& ANomeRecurso)
{
    auto q = consulta(nome(), db::sqlLines(kRecurso));
    q->paramByName(QStringLiteral("id_integracao_api")).setAsInteger(idApi(AIdAPI));
    q->paramByName(QStringLiteral("nome_recurso")).setAsString(ANomeRecurso);
    q->open();
    // The existence of a row is the whole answer; the columns the query selects are not read.
    return !q->isEmpty();
}

QString TBrevantoCheckoutConn::RetornaNomeServico(const QString& AIdAPI, const QString& ANomeRecurso)
{
    // This lookup does not join the API, so unlike RecursoHabilitado it gives a path even when the
    // API has no url. Callers that care have to ask RecursoHabilitado first.
    auto q = consulta(nome(), db::sqlLines(uR"sql(
        select stored_procedure
          from talmo_mat.integracao_recurso
         where id_integracao_api = :id_integracao_api
           and upper(nome_recurso) = upper(:nome_recurso)
         order by id_integracao_recurso
         fetch first 1 rows only
        )sql"));
    q->paramByName(QStringLiteral("id_integracao_api")).setAsInteger(idApi(AIdAPI));
    q->paramByName(QStringLiteral("nome_recurso")).setAsString(ANomeRecurso);
    q->open();
    // No row and a row without a path end the same way: the resource name itself serves as the
    // path.
    const QString caminho = q->isEmpty() ? QString() : q->fieldByName(QStringLiteral("stored_procedure")).asString();
    return caminho.isEmpty() ? ANomeRecurso : caminho;
}

QString TBrevantoCheckoutConn::MontarJsonExpirado()
{
    using sys::json::Value;
    // Taken once, so the three createdDate members carry the same instant. It is UTC text with a
    // zone mark, which the history insert can cast to a timestamp with time zone.
    const Value agora = Value::string(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    // Built from the inside out: payment, then order, then the outer object. The shape matches
    // what the reader of a link's payments looks for, orders[0].payment with status, price and
    // createdDate, so an expired link goes through the same code as a real answer.
    Value pagamento = Value::object();
    pagamento.insert(QStringLiteral("$id"), Value::string(QStringLiteral("3")));
    pagamento.insert(QStringLiteral("price"), Value::string(QStringLiteral("0")));
    pagamento.insert(QStringLiteral("numberOfPayments"), Value::string(QStringLiteral("1")));
    pagamento.insert(QStringLiteral("createdDate"), agora);
    pagamento.insert(QStringLiteral("status"), Value::string(QStringLiteral("EXPIRED")));
    Value pedido = Value::object();
    pedido.insert(QStringLiteral("$id"), Value::string(QStringLiteral("2")));
    // Left empty on purpose of the reader: the order update treats an empty orderNumber as "keep
    // the stored one".
    pedido.insert(QStringLiteral("orderNumber"), Value::string(QString()));
    pedido.insert(QStringLiteral("createdDate"), agora);
    pedido.insert(QStringLiteral("payment"), pagamento);
    Value pedidos = Value::array();
    pedidos.append(pedido);
    Value expirado = Value::object();
    expirado.insert(QStringLiteral("$id"), Value::string(QStringLiteral("1")));
    expirado.insert(QStringLiteral("productId"), Value::string(QString()));
    expirado.insert(QStringLiteral("createdDate"), agora);
    expirado.insert(QStringLiteral("orders"), pedidos);
    return QString::fromUtf8(sys::json::write(expirado));
}

QString TBrevantoCheckoutConn::RequestJson(const QString& AIdAPI, const QString& AOperacao, const QString& AServico,
                                           const QString& ARecurso, const QString& Aid_integracao,
                                           const sys::json::Value& AJson, const QString& AParametro,
                                           int& AStatusCode, QString& AJsonRetorno, const QString& AMetodoLog,
                                           TAutenticacao AAutenticacao, bool AVerificaVigencia, bool ADataVigente)
{
    AJsonRetorno.clear();
    // The number serves as the index into verbos below, while the log's index comes from its own
    // letter, so a call can be logged under another operation than the one sent.
    const int metodo = IndiceOperacao(AOperacao);
    const int indiceLog = IndiceOperacao(AMetodoLog);
    const QByteArray corpo = sys::json::write(AJson);
    const QString envio = QString::fromUtf8(corpo);

    // Empty means success. Whatever is stored here decides both the returned text and what the log
    // receives as the answer.
    std::optional<QString> falha;
    try {
        auto api = consulta(nome(), db::sqlLines(uR"sql(
            select id_integracao_api, nome, url, trim(usuario) usuario, trim(senha) senha, trim(token) token
              from talmo_mat.integracao_api
             where id_integracao_api = :id_integracao_api
            )sql"));
        api->paramByName(QStringLiteral("id_integracao_api")).setAsInteger(idApi(AIdAPI));
        api->open();
        QString url = api->isEmpty() ? QString() : api->fieldByName(QStringLiteral("url")).asString().trimmed();
        if (url.isEmpty()) {
            AStatusCode = 500;
            AJsonRetorno = MontarJsonErro(QStringLiteral("URL API não informado."));
            falha = QStringLiteral("URL API não informado.");
        } else {
            // One trailing slash is dropped because the path is joined with its own: "base/" with
            // service "v1/items" and parameter "7" gives "base/v1/items/7". Without a parameter no
            // slash follows the service.
            if (url.endsWith(u'/'))
                url.chop(1);
            const IntegrationSettings ajustes = IntegrationSettings::installation();
            net::HttpRequest pedido;
            pedido.service = QStringLiteral("Checkout %1").arg(api->fieldByName(QStringLiteral("nome")).asString());
            pedido.url = url + u'/' + AServico + (AParametro.isEmpty() ? QString() : u'/' + AParametro);
            pedido.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
            if (AAutenticacao == TAutenticacao::BASIC)
                net::basicAuthorization(pedido, api->fieldByName(QStringLiteral("usuario")).asString(),
                                        api->fieldByName(QStringLiteral("senha")).asString());
            else
                net::bearerAuthorization(pedido, api->fieldByName(QStringLiteral("token")).asString());
            pedido.body = corpo;
            pedido.timeouts = ajustes.timeouts;
            pedido.caFile = ajustes.caFile;
            // The fields needed are already in pedido, so the query does not stay open while the
            // request waits on the network.
            api->close();
            // The order has to match the numbers IndiceOperacao returns for I, U, G, D and the
            // rest; moving an entry changes the method sent.
            static const QByteArray verbos[] = {"POST", "PUT", "GET", "DELETE", "PATCH"};
            try {
                const net::HttpResponse r = restClient_->send(verbos[metodo], pedido);
                AStatusCode = r.status;
                // A service may echo the credentials back: they go nowhere from here.
                AJsonRetorno = net::withoutSecrets(QString::fromUtf8(r.body), pedido.secrets);
                // Everything up to 299 counts as success here. A caller that needs a true 2xx has
                // to test AStatusCode itself, as the token request does.
                if (r.status > 299) {
                    // This branch leaves falha empty, so the result is "OK" while AStatusCode
                    // stays 404. With a body in the 404, or with the authorisation still valid,
                    // the answer is an ordinary failure.
                    if (AVerificaVigencia && !ADataVigente && r.status == 404 && AJsonRetorno.trimmed().isEmpty())
                        AJsonRetorno = MontarJsonExpirado();
                    else
                        falha = QStringLiteral("Erro ao executar ") + causaHttp(r.status, AJsonRetorno);
                }
            } catch (const net::ServiceError& e) {
                // The two values let a caller tell whether the request may have gone out: a failed
                // connection gives a non-zero status, any other transport failure gives 0. The
                // capture depends on this to decide whether its record may be closed as refused.
                AStatusCode = e.kind() == net::ServiceError::Kind::ConnectFailed ? 10061 : 0;
                falha = QStringLiteral("Erro ao executar ") + net::withoutSecrets(e.message(), pedido.secrets);
            }
        }
    } catch (const std::exception& e) {
        // A database failure before the request lands here and leaves AStatusCode as the caller
        // passed it, which is why callers start it at 0.
        falha = QStringLiteral("Erro ao executar ") + QString::fromUtf8(e.what());
    }

    const QString resultado = falha ? MontarJsonErro(*falha) : QStringLiteral("OK");
    // On failure the log gets the error document in place of the raw body; for an HTTP error the
    // cause inside it already contains that body.
    GravarLogIntegracao(AIdAPI, ARecurso, indiceLog, AStatusCode, envio, falha ? resultado : AJsonRetorno,
                        Aid_integracao);
    return resultado;
}

void TBrevantoCheckoutConn::GravarLogIntegracao(const QString& AIdAPI, const QString& ARecurso, int AIndiceLog,
                                                int AStatus, const QString& AJsonEnvio, const QString& AJsonRetorno,
                                                const QString& AChave) noexcept
{
    // The token request passes an empty resource name, so that exchange leaves no log row.
    if (ARecurso.isEmpty())
        return;
    try {
        db::Database& banco = Conexao();
        const SituacaoIntegracao situacao = situacaoIntegracao(AStatus, EscritorLog::Checkout);
        // The time is read from the database together with the id and reused for the log row and
        // the resource's pointer, so the two agree to the second.
        auto recurso = consulta(nome(), db::sqlLines(uR"sql(
            select id_integracao_recurso, to_char(localtimestamp, 'DD/MM/YYYY HH24:MI:SS') momento
              from talmo_mat.integracao_recurso
             where upper(nome_recurso) = upper(:nome_recurso)
               and id_integracao_api = :id_integracao_api
             order by id_integracao_recurso
             fetch first 1 rows only
            )sql"));
        recurso->paramByName(QStringLiteral("nome_recurso")).setAsString(ARecurso);
        recurso->paramByName(QStringLiteral("id_integracao_api")).setAsInteger(idApi(AIdAPI));
        recurso->open();
        // A name not registered under this API has no id to log against; the method ends before a
        // transaction is opened.
        if (recurso->isEmpty())
            return;
        const qint64 idRecurso = recurso->fieldByName(QStringLiteral("id_integracao_recurso")).asInteger();
        const QString momento = recurso->fieldByName(QStringLiteral("momento")).asString();
        recurso->close();

        // inside a caller's transaction a savepoint: the caller ends its transaction
        db::NestedTransaction gravacao(banco.connection(), "grava_log_checkout");
        try {
            // The id is drawn first because the insert and the update that follows both need it.
            auto sequencia = consulta(nome(), {QStringLiteral("SELECT nextval('talmo_mat.sq_integracao_log') SEQUENCIAL")});
            sequencia->open();
            const qint64 idLog = sequencia->fieldByName(QStringLiteral("SEQUENCIAL")).asInteger();
            sequencia->close();

            auto insere = consulta(nome(), db::sqlLines(uR"sql(
                insert into talmo_mat.integracao_log
                  (id_integracao_log, id_integracao_recurso, timestamp_log, identificador, chave, situacao,
                   resolve_integracao)
                values
                  (:id_integracao_log, :id_integracao_recurso, :timestamp_log, :identificador, :chave, :situacao,
                   :resolve_integracao)
                )sql"));
            insere->paramByName(QStringLiteral("id_integracao_log")).setAsInteger(idLog);
            insere->paramByName(QStringLiteral("id_integracao_recurso")).setAsInteger(idRecurso);
            insere->paramByName(QStringLiteral("timestamp_log")).setAsString(momento);
            insere->paramByName(QStringLiteral("identificador")).setAsString(IdentificadorLog(AIndiceLog, {}));
            insere->paramByName(QStringLiteral("chave")).setAsString(AChave);
            insere->paramByName(QStringLiteral("situacao")).setAsString(situacao.situacao);
            insere->paramByName(QStringLiteral("resolve_integracao")).setAsInteger(situacao.pendente ? 1 : 0);
            insere->execSql();

            // The texts are written by a second statement on the row just inserted. Both
            // statements share the nested transaction, so a row without its texts does not remain
            // if this one fails.
            auto textos = consulta(nome(), db::sqlLines(uR"sql(
                update talmo_mat.integracao_log
                   set json_envio = :json_envio,
                       json_retorno = :json_retorno,
                       mensagem_retorno = :mensagem_retorno
                 where id_integracao_log = :id_integracao_log
                )sql"));
            textos->paramByName(QStringLiteral("json_envio")).setAsString(AJsonEnvio);
            textos->paramByName(QStringLiteral("json_retorno")).setAsString(AJsonRetorno);
            textos->paramByName(QStringLiteral("mensagem_retorno")).setAsString(AJsonRetorno);
            textos->paramByName(QStringLiteral("id_integracao_log")).setAsInteger(idLog);
            textos->execSql();

            GravarPonteiroRecurso(nome(), idRecurso, momento, situacao.ultimaMensagem);
            gravacao.commit();
        } catch (...) {
            // Undoes the row, its texts and the pointer together, and goes no further than this
            // nested transaction. The exception ends here.
            gravacao.rollback();
        }
    } catch (...) {
        // Logging never fails the call.
    }
}

} // namespace integrations
