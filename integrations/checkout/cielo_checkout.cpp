/*
 * Runs the payment-link operations of an order against the card checkout: create, change, delete
 * and query the link, read its payments, capture and cancel. The public methods funnel into
 * executar, which reads the order, checks it, builds path and body, renews the bearer token if
 * needed, sends through TBrevantoCheckoutConn and hands the answer to the matching gravarRetorno
 * function. Those functions update the order and add a history row in one transaction. That
 * history is also input: its latest row supplies the amount sent and shows whether a capture was
 * already made. Failures travel as exceptions and become the returned text in executar.
 */
#include "integrations/checkout/cielo_checkout.h"
#include "integrations/checkout/brevanto_checkout_conn.h"
#include "integrations/registry/registro_envio.h"
#include "platform/db/database.h"
#include "platform/db/decimal.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"
#include "platform/net/http_transport.h"
#include "platform/sys/json.h"
#include <QDateTime>
#include <optional>

namespace integrations {

namespace {

using sys::json::Value;

// Also what the user sees when the resource is disabled: no request goes out, the answer stays
// empty and the functions that read it raise this text.
const QString kRetornoVazio = QStringLiteral("Retorno da API vazio. Por favor verifique.");

// The order with its charging species, the amounts in reais and the weight in kilograms.
const char16_t* const kPedido = uR"sql(
    SELECT P.SEQUENCIAL_PEDIDO, P.NUMERO_PEDIDO, P.ID_LINK, P.ORDER_NUMBER_LINK, P.CARTAO_SITUACAO,
           EC.TIPO_INTEGRACAO_API, EC.ID_INTEGRACAO_API,
           COALESCE(PKG_PEDIDO.BUSCA_VALOR_PRE_AUTORIZACAO(P.SEQUENCIAL_PEDIDO), 0) VALOR_TOTAL,
           COALESCE(H.VALOR, 0) VALOR_ENVIADO,
           COALESCE(T.VALOR, H.VALOR, 0) VALOR_TOTAL_NOTA,
           COALESCE(I.PESO, 0) PESO,
           COALESCE(I.DESCRICAO_PRODUTOS, '') DESCRICAO_PRODUTOS
      FROM TALMO_VEN.PEDIDO P
      LEFT JOIN TALMO_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA
      LEFT JOIN LATERAL (SELECT HT.VALOR
                           FROM TALMO_VEN.HISTORICO_TRANSACAO_CARTAO HT
                          WHERE HT.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO
                          ORDER BY HT.ID_HISTORICO_TRANSACAO_CARTAO DESC
                          FETCH FIRST 1 ROWS ONLY) H ON TRUE
      LEFT JOIN LATERAL (SELECT SUM(TR.VALOR) VALOR
                           FROM TALMO_FIN.RELACIONAMENTO_TITULO_RECEBER R
                           JOIN TALMO_FIN.TITULO_RECEBER TR ON TR.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER
                          WHERE R.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) T ON TRUE
      LEFT JOIN LATERAL (SELECT SUM(X.PESO_ITEM) PESO,
                                SUBSTR(STRING_AGG(RPAD(SUBSTR(COALESCE(X.DESCRICAO, ' '), 1, 20), 20) || ' - '
                                                  || LPAD(TRANSLATE(TO_CHAR(X.PESO_ITEM, 'FM9,999.000'), ',.', '.,'), 10)
                                                  || '(KG) - R$'
                                                  || LPAD(TRANSLATE(TO_CHAR(X.VALOR_ITEM, 'FM999,999.00'), ',.', '.,'), 10)
                                                  || '|', '' ORDER BY X.SEQUENCIAL_ITEM_PEDIDO), 1, 512)
                                    DESCRICAO_PRODUTOS
                           FROM (SELECT IP.SEQUENCIAL_ITEM_PEDIDO, PR.DESCRICAO,
                                        CASE WHEN COALESCE(IP.EXPEDIDO, 0) = 1 AND COALESCE(IP.MODO_EXPEDICAO, ' ') <> 'b'
                                             THEN COALESCE(NULLIF(IP.QUANTIDADE_PESO, 0), IP.QUANTIDADE)
                                             WHEN LOWER(TRIM(PR.UNIDADE_MEDIDA_INDEA)) = 'u'
                                             THEN IP.QUANTIDADE * COALESCE(PR.PESO_MEDIO_ESTOQUE, PR.PESO_LIQUIDO, 0)
                                             ELSE IP.QUANTIDADE END PESO_ITEM,
                                        ROUND(CASE WHEN COALESCE(IP.EXPEDIDO, 0) = 1 AND COALESCE(IP.MODO_EXPEDICAO, ' ') <> 'b'
                                                   THEN COALESCE(NULLIF(IP.QUANTIDADE_PESO, 0), IP.QUANTIDADE)
                                                   ELSE IP.QUANTIDADE END * COALESCE(IP.VALOR_UNITARIO, 0), 2) VALOR_ITEM
                                   FROM TALMO_VEN.ITEM_PEDIDO IP
                                   LEFT JOIN TALMO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IP.SEQUENCIAL_PRODUTO
                                  WHERE IP.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) X) I ON TRUE
     WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
    )sql";

// One history row: the event time and the validity base are texts of the service (ISO 8601) or empty; a
// validity of "AGORA" is now plus the hours.
const char16_t* const kHistorico = uR"sql(
    INSERT INTO TALMO_VEN.HISTORICO_TRANSACAO_CARTAO
      (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO, OPERACAO, DATA, DATA_EVENTO, VIGENCIA_AUTORIZACAO, VALOR,
       STATUS, BANDEIRA, CODIGO_AUTORIZACAO, LINK_PREAUTORIZACAO)
    VALUES
      (NEXTVAL('TALMO_VEN.SQ_HISTORICO_TRANSACAO_CARTAO'), :SEQUENCIAL_PEDIDO, :OPERACAO, LOCALTIMESTAMP(0),
       COALESCE(CAST(CAST(NULLIF(CAST(:DATA_EVENTO AS VARCHAR), '') AS TIMESTAMPTZ) AS TIMESTAMP(0)), LOCALTIMESTAMP(0)),
       CASE WHEN CAST(:VIGENCIA AS VARCHAR) = 'AGORA' THEN LOCALTIMESTAMP(0) + MAKE_INTERVAL(HOURS => CAST(:HORAS AS INTEGER))
            ELSE CAST(CAST(NULLIF(CAST(:VIGENCIA AS VARCHAR), '') AS TIMESTAMPTZ) AS TIMESTAMP(0))
                 + MAKE_INTERVAL(HOURS => CAST(:HORAS AS INTEGER)) END,
       CAST(NULLIF(CAST(:VALOR_CENTAVOS AS VARCHAR), '') AS NUMERIC) / 100, :STATUS,
       NULLIF(CAST(:BANDEIRA AS VARCHAR), ''), NULLIF(CAST(:CODIGO_AUTORIZACAO AS VARCHAR), ''),
       NULLIF(CAST(:LINK_PREAUTORIZACAO AS VARCHAR), ''))
    )sql";

// 360 hours are 15 days. Used where the service gives no end date for a link, and added to the
// base time of a payment.
constexpr int kHorasVigencia = 360;

// The rows are written as positional lists such as {operation, event, validity, hours, cents,
// status, brand, code, link}, so changing the order of the fields silently changes what those
// lists store.
struct Historico {
    // "A" is written for a link, "V" for a capture, "C" for a cancelled, refused or expired
    // payment, "F" for a good payment read by order number and "P" for one read by link.
    QString operacao;
    // Empty stores the database's current time.
    QString dataEvento;
    QString vigencia; // "AGORA", an ISO text, or empty for none
    // Added to the validity base. With an empty vigencia the sum is null whatever the hours are.
    int horas = 0;
    // Whole cents as text: "12345" is stored as 123.45, and an empty text as null.
    QString valorCentavos;
    int status = 0;
    QString bandeira, codigoAutorizacao, link;
};

// The order as the checks in executar and the link body need it, read once; later updates of the
// row do not change this copy.
struct Pedido {
    qint64 sequencial = 0;
    QString numero, idLink, orderNumber, cartaoSituacao, tipoIntegracao, idApi;
    // valorEnviado is the value of the latest history row. valorTotalNota is the sum of the
    // order's receivable titles and falls back to that same history value, so without titles the
    // two are equal and the capture carries no separate amount.
    db::Decimal valorTotal, valorEnviado, valorTotalNota, peso;
    QString descricao;
};

// A failure whose message is meant for the user. It keeps the QString beside the standard what(),
// and executar returns that text as the operation's result.
class Falha : public std::runtime_error {
public:
    explicit Falha(const QString& texto) : std::runtime_error(texto.toStdString()), texto_(texto) {}
    const QString& texto() const { return texto_; }

private:
    QString texto_;
};

QString textoDe(const std::exception& e)
{
    // Exceptions of other types, such as those of the database layer, carry only what(), which is
    // read as UTF-8.
    if (const auto* f = dynamic_cast<const Falha*>(&e))
        return f->texto();
    return QString::fromUtf8(e.what());
}

void executarSql(TBrevantoCheckoutConn& conexao, const QString& sql,
                 const std::function<void(db::Query&)>& parametros = {})
{
    db::Query q(QString(), conexao.nome());
    q.setSql(sql);
    // The callback runs after the SQL is set, since it addresses the parameters by the names in
    // that text. Statements without parameters, such as the replication calls, leave it out.
    if (parametros)
        parametros(q);
    q.execSql();
}

void inserirHistorico(TBrevantoCheckoutConn& conexao, qint64 pedido, const Historico& h)
{
    // The shared statement is kept as lines and joined here because executarSql takes a single
    // text. Empty texts are passed as they are; the SQL turns them into null or the current time.
    executarSql(conexao, db::sqlLines(kHistorico).join(u'\n'), [&](db::Query& q) {
        q.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setAsInteger(pedido);
        q.paramByName(QStringLiteral("OPERACAO")).setAsString(h.operacao);
        q.paramByName(QStringLiteral("DATA_EVENTO")).setAsString(h.dataEvento);
        q.paramByName(QStringLiteral("VIGENCIA")).setAsString(h.vigencia);
        q.paramByName(QStringLiteral("HORAS")).setAsInteger(h.horas);
        q.paramByName(QStringLiteral("VALOR_CENTAVOS")).setAsString(h.valorCentavos);
        q.paramByName(QStringLiteral("STATUS")).setAsInteger(h.status);
        q.paramByName(QStringLiteral("BANDEIRA")).setAsString(h.bandeira);
        q.paramByName(QStringLiteral("CODIGO_AUTORIZACAO")).setAsString(h.codigoAutorizacao);
        q.paramByName(QStringLiteral("LINK_PREAUTORIZACAO")).setAsString(h.link);
    });
}

void chamarPacote(TBrevantoCheckoutConn& conexao, const char* procedimento, qint64 pedido)
{
    // A procedure name cannot be bound as a parameter, so it is placed in the text. Callers pass
    // fixed literals, and only the order id is bound.
    executarSql(conexao, QStringLiteral("CALL PKG_PEDIDO.%1(:SEQUENCIAL_PEDIDO)").arg(QLatin1String(procedimento)),
                [&](db::Query& q) { q.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setAsInteger(pedido); });
}

// A member's text: strings and numbers as written, empty for a missing member or another type.
QString texto(const Value* v)
{
    return v && (v->isString() || v->isNumber()) ? v->text() : QString();
}

// Walks nested members by name and gives null at the first one that is missing or has a parent
// that is not an object. Since texto accepts null, a path such as payment, status can be read in
// one expression and yields an empty text when absent. The result points into raiz, so raiz has to
// outlive its use.
const Value* caminho(const Value& raiz, std::initializer_list<const char*> nomes)
{
    const Value* v = &raiz;
    for (const char* nome : nomes) {
        if (!v->isObject())
            return nullptr;
        v = v->find(QLatin1String(nome));
        if (!v)
            return nullptr;
    }
    return v;
}

// The common gate for answers that must be objects: blank text and valid JSON of another kind,
// such as an array, both raise a Falha, so callers can use find directly on the result.
Value objetoDaResposta(const QString& resposta)
{
    if (resposta.trimmed().isEmpty())
        throw Falha(kRetornoVazio);
    Value v = sys::json::parse(resposta.toUtf8());
    if (!v.isObject())
        throw Falha(QStringLiteral("Retorno da API não é um objeto JSON: %1").arg(resposta));
    return v;
}

// The checkout species: the operator's code or its integration type number.
bool especieCheckout(const QString& tipo)
{
    const QString t = tipo.trimmed().toUpper();
    return t == QLatin1String("1") || t == QLatin1String("CIELO");
}

// A block of statements on the connection: applied whole or not at all.
void emBloco(TBrevantoCheckoutConn& conexao, const std::function<void()>& corpo)
{
    db::Transaction transacao(conexao.Conexao().connection());
    // An exception thrown by corpo skips the commit and passes on to the caller. Answers are
    // parsed before the block is entered, so an unreadable one does not open a transaction.
    corpo();
    transacao.commit();
}

void atualizarCartaoSituacao(TBrevantoCheckoutConn& conexao, qint64 pedido, const QString& situacao)
{
    // IS DISTINCT FROM leaves the row alone when the state is already the wanted one and still
    // updates a null state; with a plain <> a null would compare as unknown and the order would
    // keep it.
    executarSql(conexao,
                QStringLiteral("UPDATE TALMO_VEN.PEDIDO SET CARTAO_SITUACAO = :CARTAO_SITUACAO "
                               "WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO "
                               "AND CARTAO_SITUACAO IS DISTINCT FROM :CARTAO_SITUACAO"),
                [&](db::Query& q) {
                    q.paramByName(QStringLiteral("CARTAO_SITUACAO")).setAsString(situacao);
                    q.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setAsInteger(pedido);
                });
}

Pedido lerPedido(TBrevantoCheckoutConn& conexao, qint64 sequencial)
{
    db::Query q(QStringLiteral("TPedido"), conexao.nome());
    q.setSql(db::sqlLines(kPedido));
    q.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setAsInteger(sequencial);
    q.open();
    // An id text that is not a number arrives here as 0 and is reported the same way as an order
    // that does not exist.
    if (q.isEmpty())
        throw Falha(QStringLiteral("Pedido não foi encontrado, Verifique."));
    Pedido p;
    p.sequencial = sequencial;
    p.numero = q.fieldByName(QStringLiteral("NUMERO_PEDIDO")).asString();
    p.idLink = q.fieldByName(QStringLiteral("ID_LINK")).asString();
    p.orderNumber = q.fieldByName(QStringLiteral("ORDER_NUMBER_LINK")).asString();
    p.cartaoSituacao = q.fieldByName(QStringLiteral("CARTAO_SITUACAO")).asString();
    p.tipoIntegracao = q.fieldByName(QStringLiteral("TIPO_INTEGRACAO_API")).asString();
    p.idApi = q.fieldByName(QStringLiteral("ID_INTEGRACAO_API")).asString();
    p.valorTotal = q.fieldByName(QStringLiteral("VALOR_TOTAL")).asDecimal();
    p.valorEnviado = q.fieldByName(QStringLiteral("VALOR_ENVIADO")).asDecimal();
    p.valorTotalNota = q.fieldByName(QStringLiteral("VALOR_TOTAL_NOTA")).asDecimal();
    p.peso = q.fieldByName(QStringLiteral("PESO")).asDecimal();
    p.descricao = q.fieldByName(QStringLiteral("DESCRICAO_PRODUTOS")).asString();
    q.close();
    return p;
}

bool preAutorizacaoVigente(TBrevantoCheckoutConn& conexao, qint64 pedido)
{
    db::Query q(QString(), conexao.nome());
    // Only "A" rows count. The latest validity among them decides, and the delivery date stands in
    // when none of them has one. Without "A" rows the answer is 0. The aggregate yields one row in
    // any case, which is why the field is read without an isEmpty test.
    q.setSql(db::sqlLines(uR"sql(
        SELECT CASE WHEN COUNT(*) > 0
                     AND COALESCE(MAX(H.VIGENCIA_AUTORIZACAO), MAX(P.DATA_ENTREGA)) >= LOCALTIMESTAMP(0)
                    THEN 1 ELSE 0 END VIGENTE
          FROM TALMO_VEN.HISTORICO_TRANSACAO_CARTAO H
          JOIN TALMO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = H.SEQUENCIAL_PEDIDO
         WHERE H.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
           AND H.OPERACAO = 'A'
        )sql"));
    q.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setAsInteger(pedido);
    q.open();
    return q.fieldByName(QStringLiteral("VIGENTE")).asInteger() == 1;
}

// A new bearer token of the API and its validity (the request's time plus "expires_in" seconds).
void gerarToken(const std::shared_ptr<net::HttpTransport>& transporte, const QString& idApi, const QString& pedido,
                QString& token, QDateTime& validade)
{
    // One message for the failures tested below: resource disabled, request refused, token missing
    // or lifetime unreadable.
    const QString falha = QStringLiteral("Falha ao gerar o Token de Autenticação.");
    // The token request gets a connection object of its own over the same transport; the caller's
    // connection is used only to store the result.
    TBrevantoCheckoutConn conexao(transporte);
    if (!conexao.RecursoHabilitado(idApi, QStringLiteral("Token")))
        throw Falha(falha);
    // The time comes from the database, whose clock validarToken later compares with, and is read
    // before the request. The validity therefore counts from a moment no later than the issue:
    // asked at 10:00:00 with 1200 seconds, it ends at 10:20:00.
    db::Query agora(QString(), conexao.nome());
    agora.setSql(QStringLiteral("SELECT LOCALTIMESTAMP(0) AGORA"));
    agora.open();
    const QDateTime momento = agora.fieldByName(QStringLiteral("AGORA")).asDateTime();
    agora.close();
    int status = 0;
    QString resposta;
    // Basic authentication is used because this call obtains the bearer token. The empty resource
    // name keeps it out of the integration log.
    const QString resultado = conexao.RequestJson(
        idApi, QStringLiteral("I"), conexao.RetornaNomeServico(idApi, QStringLiteral("Token")), QString(), pedido,
        Value::object(), QString(), status, resposta, QStringLiteral("I"), TAutenticacao::BASIC, false, true);
    // RequestJson reports "OK" for a status below 200 as well, so the 2xx range is tested
    // separately.
    if (resultado != QLatin1String("OK") || status < 200 || status > 299)
        throw Falha(falha);
    const Value v = sys::json::parse(resposta.toUtf8());
    token = texto(v.find(QStringLiteral("access_token")));
    (void)texto(v.find(QStringLiteral("token_type")));
    bool ok = false;
    // The lifetime may come as a JSON number or as text. A fraction or a missing member fails the
    // conversion and is treated as a failed request.
    const qint64 segundos = texto(v.find(QStringLiteral("expires_in"))).toLongLong(&ok);
    if (token.isEmpty() || !ok)
        throw Falha(falha);
    validade = momento.addSecs(segundos);
}

// Makes sure the API row holds a token that has not expired. The token is stored and not returned,
// because RequestJson reads it from that row; this has to run before a bearer call.
void validarToken(TBrevantoCheckoutConn& conexao, const std::shared_ptr<net::HttpTransport>& transporte,
                  const QString& idApi, const QString& pedido)
{
    db::Query q(QString(), conexao.nome());
    q.setSql(QStringLiteral("SELECT CASE WHEN VALIDADE_TOKEN IS NULL OR LOCALTIMESTAMP(0) >= VALIDADE_TOKEN "
                            "THEN 1 ELSE 0 END VENCIDO FROM TALMO_MAT.INTEGRACAO_API "
                            "WHERE ID_INTEGRACAO_API = :ID_INTEGRACAO_API"));
    q.paramByName(QStringLiteral("ID_INTEGRACAO_API")).setAsInteger(idApi.toLongLong());
    q.open();
    // A missing API row counts as expired, as do a null validity and one equal to the present
    // second.
    const bool vencido = q.isEmpty() || q.fieldByName(QStringLiteral("VENCIDO")).asInteger() == 1;
    q.close();
    if (!vencido)
        return;
    try {
        QString token;
        QDateTime validade;
        gerarToken(transporte, idApi, pedido, token, validade);
        executarSql(conexao,
                    QStringLiteral("UPDATE TALMO_MAT.INTEGRACAO_API SET TOKEN = :TOKEN, VALIDADE_TOKEN = :VALIDADE_TOKEN "
                                   "WHERE ID_INTEGRACAO_API = :ID_INTEGRACAO_API"),
                    [&](db::Query& u) {
                        u.paramByName(QStringLiteral("TOKEN")).setAsString(token);
                        u.paramByName(QStringLiteral("VALIDADE_TOKEN")).setAsDateTime(validade);
                        u.paramByName(QStringLiteral("ID_INTEGRACAO_API")).setAsInteger(idApi.toLongLong());
                    });
    } catch (const std::exception&) {
        // The cause is replaced by a general text, so what the user sees is the same for a refused
        // token request and for a failed update.
        throw Falha(QStringLiteral("Falha ao gerar novo token."));
    }
}

Value corpoLink(const Pedido& p, bool comDescricao)
{
    Value corpo = Value::object();
    corpo.insert(QStringLiteral("Type"), Value::string(QStringLiteral("Asset")));
    corpo.insert(QStringLiteral("name"), Value::string(QStringLiteral("Pedido (") + p.numero + u')'));
    corpo.insert(QStringLiteral("description"), Value::string(p.descricao));
    if (comDescricao)
        corpo.insert(QStringLiteral("showDescription"), Value::string(QStringLiteral("true")));
    corpo.insert(QStringLiteral("price"), Value::string(TCieloCheckout::textoCentavos(p.valorTotal)));
    corpo.insert(QStringLiteral("weight"), Value::string(TCieloCheckout::textoMilesimos(p.peso)));
    Value frete = Value::object();
    frete.insert(QStringLiteral("type"), Value::string(QStringLiteral("Free")));
    corpo.insert(QStringLiteral("shipping"), frete);
    corpo.insert(QStringLiteral("SoftDescriptor"), Value::string(QStringLiteral("Pedido") + p.numero));
    return corpo;
}

void gravarRetornoLink(TBrevantoCheckoutConn& conexao, qint64 pedido, const QString& letra, const QString& resposta)
{
    // The letter "D" chooses the deletion. Creation, change and query share the other path, so a
    // query also rewrites the link, adds an "A" row and calls the notification procedure.
    const bool exclusao = letra == QLatin1String("D");
    QString id, url, preco, expiracao;
    // A deletion does not read its answer, so an empty body is accepted there. id and url then
    // stay empty and the update below stores them as null, which removes the link from the order.
    if (!exclusao) {
        const Value v = objetoDaResposta(resposta);
        id = texto(v.find(QStringLiteral("id")));
        url = texto(v.find(QStringLiteral("shortUrl")));
        preco = texto(v.find(QStringLiteral("price")));
        expiracao = texto(v.find(QStringLiteral("expirationDate")));
    }
    emBloco(conexao, [&] {
        executarSql(conexao,
                    QStringLiteral("UPDATE TALMO_VEN.PEDIDO SET ID_LINK = NULLIF(CAST(:ID_LINK AS VARCHAR), ''), "
                                   "URL_LINK = NULLIF(CAST(:URL_LINK AS VARCHAR), ''), "
                                   "SITUACAO = COALESCE(NULLIF(CAST(:SITUACAO AS VARCHAR), ''), SITUACAO), "
                                   "CARTAO_SITUACAO = :CARTAO_SITUACAO WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"),
                    [&](db::Query& q) {
                        q.paramByName(QStringLiteral("ID_LINK")).setAsString(id);
                        q.paramByName(QStringLiteral("URL_LINK")).setAsString(url);
                        // An empty SITUACAO keeps the order's present state, because the SQL falls
                        // back to the column itself. Deleting the link therefore changes only the
                        // card state.
                        q.paramByName(QStringLiteral("SITUACAO")).setAsString(exclusao ? QString() : QStringLiteral("E"));
                        q.paramByName(QStringLiteral("CARTAO_SITUACAO"))
                            .setAsString(exclusao ? QStringLiteral("C") : QStringLiteral("P"));
                        q.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setAsInteger(pedido);
                    });
        if (exclusao) {
            // Status 5 is the code StatusTransacao gives for a cancelled payment. No value is
            // recorded with the row.
            inserirHistorico(conexao, pedido, {QStringLiteral("C"), {}, {}, 0, {}, 5, {}, {}, {}});
        } else {
            // An expiry given by the service is used as it is, with 0 hours added; otherwise the
            // validity is the current time plus 360 hours. Status 1 is the pending code.
            inserirHistorico(conexao, pedido,
                             {QStringLiteral("A"), {}, expiracao.isEmpty() ? QStringLiteral("AGORA") : expiracao,
                              expiracao.isEmpty() ? kHorasVigencia : 0, preco, 1, {}, {}, url});
            // Called inside the block, so a failure in the procedure also undoes the link and its
            // history row.
            chamarPacote(conexao, "INSERIR_NOTIFICACAO_LINK_PGTO", pedido);
        }
    });
}

// A capture ("V", card state "A") or a cancellation ("C", "C") of status code 1 to 8; any other writes nothing.
void gravarTransacao(TBrevantoCheckoutConn& conexao, qint64 pedido, bool captura, int codigo,
                     const QString& valorCentavos)
{
    if (codigo < 1 || codigo > 8)
        return;
    emBloco(conexao, [&] {
        atualizarCartaoSituacao(conexao, pedido, captura ? QStringLiteral("A") : QStringLiteral("C"));
        // The "V" row is more than a record: ultimaOperacaoHistorico finds it on the next attempt
        // and the capture is not sent again. It commits together with the card state.
        inserirHistorico(conexao, pedido,
                         {captura ? QStringLiteral("V") : QStringLiteral("C"), {}, {}, 0, valorCentavos, codigo, {}, {}, {}});
    });
}

// The operation letter of the order's latest card-history row (empty without one).
QString ultimaOperacaoHistorico(TBrevantoCheckoutConn& conexao, qint64 pedido)
{
    db::Query q(QString(), conexao.nome());
    q.setSql(db::sqlLines(uR"sql(
        SELECT OPERACAO
          FROM TALMO_VEN.HISTORICO_TRANSACAO_CARTAO
         WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
         ORDER BY ID_HISTORICO_TRANSACAO_CARTAO DESC
         FETCH FIRST 1 ROWS ONLY
        )sql"));
    q.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setAsInteger(pedido);
    q.open();
    // Trimmed so that a padded column still compares equal to a single letter.
    return q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("OPERACAO")).asString().trimmed();
}

// The letter names the meaning and not the HTTP method: a cancellation is sent as "U" but stored
// with "D". Both kinds of answer must contain a whole-number status.
void gravarRetornoTransacao(TBrevantoCheckoutConn& conexao, qint64 pedido, const QString& letra,
                            const QString& resposta, const QString& valorCentavos)
{
    const Value v = objetoDaResposta(resposta);
    bool ok = false;
    const int codigo = texto(v.find(QStringLiteral("status"))).toInt(&ok);
    if (!ok)
        throw Falha(QStringLiteral("Status da transação inválido: %1").arg(texto(v.find(QStringLiteral("status")))));
    const bool captura = letra != QLatin1String("D");
    // For a capture the codes 1, 3, 4, 5, 6 and 8 mean the money was not taken: they raise the
    // reason and nothing is written. Codes 2 and 7 have no reason here and go on to be recorded. A
    // cancellation skips this test, since a cancelled status is then the expected one.
    if (captura) {
        QString motivo;
        switch (codigo) {
        case 1:
        case 6: motivo = QStringLiteral("Transação em processamento"); break;
        case 3: motivo = QStringLiteral("Transação não autorizada"); break;
        case 4: motivo = QStringLiteral("Transação expirada"); break;
        case 5: motivo = QStringLiteral("Transação cancelada pelo logista"); break;
        case 8: motivo = QStringLiteral("Transação cancelada pelo cliente"); break;
        default: break;
        }
        if (!motivo.isEmpty())
            throw Falha(QStringLiteral("Erro ao capturar a transação: ") + motivo);
    }
    gravarTransacao(conexao, pedido, captura, codigo, valorCentavos);
}

void gravarRetornoPagamentoPedido(TBrevantoCheckoutConn& conexao, qint64 pedido, const QString& letra,
                                  const QString& resposta)
{
    if (letra == QLatin1String("D"))
        return;
    const Value v = objetoDaResposta(resposta);
    // The value is the unit price of the first cart item, in cents, or "0" when the cart is
    // missing, empty or has no price there.
    QString valor = QStringLiteral("0");
    if (const Value* itens = caminho(v, {"cart", "items"}); itens && itens->isArray() && itens->size() > 0)
        if (const QString preco = texto(itens->at(0).isObject() ? itens->at(0).find(QStringLiteral("unitPrice")) : nullptr);
            !preco.isEmpty())
            valor = preco;
    const QString evento = texto(caminho(v, {"payment", "createdDate"}));
    const QString finalizado = texto(caminho(v, {"payment", "finishedDate"}));
    // The service gives a word here, unlike the capture's numeric status, so it is translated
    // first.
    const int codigo = TCieloCheckout::StatusTransacao(texto(caminho(v, {"payment", "status"})));
    QString situacao, operacao;
    // Codes 0, 1 and 6, for an unknown word, a pending and an unfinished payment, return without
    // writing, so asking again later is possible. A denied payment sets the card state "R" but is
    // still a "C" row in the history.
    switch (codigo) {
    case 3: situacao = QStringLiteral("R"); operacao = QStringLiteral("C"); break;
    case 4:
    case 5:
    case 8: situacao = QStringLiteral("C"); operacao = QStringLiteral("C"); break;
    case 2:
    case 7: situacao = QStringLiteral("A"); operacao = QStringLiteral("F"); break;
    default: return;
    }
    emBloco(conexao, [&] {
        atualizarCartaoSituacao(conexao, pedido, situacao);
        // The validity is finishedDate plus 15 days, and null when the service gave no
        // finishedDate.
        inserirHistorico(conexao, pedido,
                         {operacao, evento, finalizado, kHorasVigencia, valor, codigo,
                          texto(caminho(v, {"payment", "brand"})), texto(caminho(v, {"payment", "authorizationCode"})),
                          {}});
    });
}

void gravarRetornoPagamentoLink(TBrevantoCheckoutConn& conexao, qint64 pedido, const QString& letra,
                                const QString& resposta)
{
    if (letra == QLatin1String("D"))
        return;
    const Value v = objetoDaResposta(resposta);
    QString orderNumber, evento, preco;
    // Stays 0 when the answer has no orders or the first one is not an object; the switch below
    // then leaves the order untouched. Only the first order of the list is read.
    int codigo = 0;
    if (const Value* pedidos = v.find(QStringLiteral("orders")); pedidos && pedidos->isArray() && pedidos->size() > 0
                                                                  && pedidos->at(0).isObject()) {
        const Value& primeiro = pedidos->at(0);
        orderNumber = texto(primeiro.find(QStringLiteral("orderNumber")));
        evento = texto(caminho(primeiro, {"payment", "createdDate"}));
        codigo = TCieloCheckout::StatusTransacao(texto(caminho(primeiro, {"payment", "status"})));
        preco = texto(caminho(primeiro, {"payment", "price"}));
    }
    QString situacao, cartao, operacao;
    // Sets two states at once: situacao for the order and cartao for the card. A denied payment
    // cancels the order, "C", with card state "R". An EXPIRED answer, including the one built for
    // an empty 404, has code 4 and sets all three letters to "C".
    switch (codigo) {
    case 3: situacao = QStringLiteral("C"); cartao = QStringLiteral("R"); operacao = QStringLiteral("C"); break;
    case 4:
    case 5:
    case 8: situacao = cartao = operacao = QStringLiteral("C"); break;
    case 2:
    case 7: situacao = cartao = QStringLiteral("A"); operacao = QStringLiteral("P"); break;
    default: return;
    }
    const auto replicacao = [&](const char* procedimento) {
        executarSql(conexao, QStringLiteral("CALL PKG_RPL.%1()").arg(QLatin1String(procedimento)));
    };
    try {
        emBloco(conexao, [&] {
            // Replication mode is switched on before the order is updated and off again before the
            // commit, so it spans just this update and its history row.
            replicacao("ENABLE_REPLICATION_MODE");
            // An empty order number from the answer does not erase the stored one: NULLIF makes it
            // null and COALESCE then picks the column's present value.
            executarSql(conexao,
                        QStringLiteral("UPDATE TALMO_VEN.PEDIDO "
                                       "SET ORDER_NUMBER_LINK = COALESCE(NULLIF(CAST(:ORDER_NUMBER_LINK AS VARCHAR), ''), "
                                       "ORDER_NUMBER_LINK), SITUACAO = :SITUACAO, CARTAO_SITUACAO = :CARTAO_SITUACAO, "
                                       "DATA_ALTERACAO = LOCALTIMESTAMP(0) WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"),
                        [&](db::Query& q) {
                            q.paramByName(QStringLiteral("ORDER_NUMBER_LINK")).setAsString(orderNumber);
                            q.paramByName(QStringLiteral("SITUACAO")).setAsString(situacao);
                            q.paramByName(QStringLiteral("CARTAO_SITUACAO")).setAsString(cartao);
                            q.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setAsInteger(pedido);
                        });
            // The price is already in cents, as the insert expects. The validity counts from now
            // and not from the payment's own date.
            inserirHistorico(conexao, pedido,
                             {operacao, evento, QStringLiteral("AGORA"), kHorasVigencia, preco, codigo, {}, {}, {}});
            replicacao("DISABLE_REPLICATION_MODE");
        });
    } catch (...) {
        // The block was undone; the connection leaves replication mode whatever failed.
        try {
            replicacao("DISABLE_REPLICATION_MODE");
        } catch (...) {
        }
        // Rethrows the failure of the block. A failure of the clean-up call was swallowed in the
        // inner handler, so it cannot take the place of the real cause.
        throw;
    }
}

// What executar needs to know of an operation: the resource name under which it is registered and
// logged, and the letter that selects the HTTP method.
struct Definicao {
    const char* recurso;
    const char* letra;
};

} // namespace

// The transport is kept here and handed to the connection of each operation and to the one used
// for a token, so they share one transport.
TCieloCheckout::TCieloCheckout(std::shared_ptr<net::HttpTransport> transporte)
    : transporte_(transporte ? std::move(transporte) : std::make_shared<net::CurlTransport>())
{
}

TCieloCheckout::~TCieloCheckout() = default;

int TCieloCheckout::StatusTransacao(const QString& AStatus)
{
    // Words are matched in Portuguese and English without regard to case or outer blanks: " paid "
    // and "PAGO" both give 2. An unlisted word gives 0, which the functions that store payments
    // treat as nothing to write.
    const QString s = AStatus.trimmed().toUpper();
    static const std::pair<const char16_t*, int> tabela[] = {
        {u"PENDENTE", 1}, {u"PENDING", 1},   {u"PAGO", 2},      {u"PAID", 2},           {u"NEGADO", 3},
        {u"DENIED", 3},   {u"EXPIRADO", 4},  {u"EXPIRED", 4},   {u"CANCELADO", 5},      {u"CANCELED", 5},
        {u"ANULADO", 5},  {u"VOIDED", 5},    {u"NÃO FINALIZADO", 6}, {u"NOT FINISHED", 6}, {u"AUTORIZADO", 7},
        {u"AUTHORIZED", 7}, {u"CHARGEBACK", 8}};
    for (const auto& [palavra, codigo] : tabela)
        if (s == QStringView(palavra))
            return codigo;
    return 0;
}

namespace {

// Depth-first search for a member by name, case ignored. A member is compared before its content
// is entered, and its content is searched before the next member: in {"a":{"id":"1"},"id":"2"} a
// search for "id" finds "1". Of an array only the first element is searched. The result points
// into v.
const Value* procurar(const Value& v, const QString& nome)
{
    if (v.isObject()) {
        for (int i = 0; i < v.size(); ++i) {
            if (v.nameAt(i).trimmed().compare(nome, Qt::CaseInsensitive) == 0)
                return &v.at(i);
            if (const Value* achado = procurar(v.at(i), nome))
                return achado;
        }
    } else if (v.isArray() && v.size() > 0) {
        return procurar(v.at(0), nome);
    }
    return nullptr;
}

// The status code of a transaction answer (0 when it has none).
int codigoStatus(const QString& resposta)
{
    try {
        // A missing status and one that is not a whole number also give 0, because the conversion
        // of the text fails.
        return texto(objetoDaResposta(resposta).find(QStringLiteral("status"))).toInt();
    } catch (const std::exception&) {
        return 0;
    }
}

// After a capture whose answer was lost the payment is read first, once: paid, the capture happened and is
// written; authorised, nothing was captured and the capture goes (no result); another state ends the capture
// with the order's state as the service gives it.
std::optional<QString> conciliarCaptura(TBrevantoCheckoutConn& conexao, const Pedido& p, const QString& chave,
                                        const QString& ordem, const QString& valorNota, RegistroEnvio& registro,
                                        QString& resposta)
{
    const QString recurso = QStringLiteral("ConsultarPagamentoCheckoutOrderNumber");
    // Without the query resource the outcome cannot be found out, so the record stays unanswered
    // and the capture is not repeated.
    if (!conexao.RecursoHabilitado(p.idApi, recurso))
        return registro.linhaSemResposta();
    int status = 0;
    const QString resultado = conexao.RequestJson(p.idApi, QStringLiteral("G"), conexao.RetornaNomeServico(p.idApi, recurso),
                                                  recurso, chave, Value::object(), ordem, status, resposta,
                                                  QStringLiteral("G"), TAutenticacao::OAUTH2, false, true);
    // The record is left as it was, so the next attempt starts with this question again.
    if (resultado != QLatin1String("OK"))
        return resultado;
    const QString palavra = texto(caminho(objetoDaResposta(resposta), {"payment", "status"}));
    const int codigo = TCieloCheckout::StatusTransacao(palavra);
    if (codigo == 2) {
        // The history row is written before the record is closed. If the write fails, the record
        // still counts as unanswered and a later attempt asks the service again.
        gravarTransacao(conexao, p.sequencial, true, codigo, valorNota);
        registro.responder(SituacaoEnvio::Conciliado, QString::number(codigo), palavra);
        return QStringLiteral("OK");
    }
    // Authorised but not captured: the empty result tells executar to send the capture, under the
    // record that already exists.
    if (codigo == 7)
        return std::nullopt;
    // Denied, expired, cancelled and charged-back payments are stored on the order; unknown,
    // pending and unfinished ones write nothing there. In both cases the record is closed as
    // refused.
    gravarRetornoPagamentoPedido(conexao, p.sequencial, QStringLiteral("G"), resposta);
    registro.responder(SituacaoEnvio::Recusado, QString::number(codigo), palavra);
    return QStringLiteral("Erro ao capturar a transação: pagamento ") + palavra;
}

} // namespace

QString TCieloCheckout::getCamposJsonString(const QString& AJson, const QString& AValue)
{
    try {
        const Value v = sys::json::parse(AJson.toLatin1());
        if (!v.isObject())
            return {};
        const Value* achado = procurar(v, AValue.trimmed());
        if (!achado)
            return {};
        // Strings and numbers come back as plain text; an object, array or other value comes back
        // as JSON.
        return achado->isString() || achado->isNumber() ? achado->text() : QString::fromUtf8(sys::json::write(*achado));
    } catch (...) {
        return {};
    }
}

QString TCieloCheckout::textoCentavos(const db::Decimal& valor)
{
    return valor.rounded(2, db::Decimal::Rounding::HalfAwayFromZero).toString().remove(u'.').remove(u',');
}

// The same with three places, which turns kilograms into grams: 1.2345 becomes 1.235 and then
// "1235".
QString TCieloCheckout::textoMilesimos(const db::Decimal& peso)
{
    return peso.rounded(3, db::Decimal::Rounding::HalfAwayFromZero).toString().remove(u'.').remove(u',');
}

// The public operations differ only in the Operacao they pass. p is the order id as text, r
// receives the service's answer, and the result is "OK" or the text of the failure.
QString TCieloCheckout::CriarLinkPagamento(const QString& p, QString& r) { return executar(Operacao::Criar, p, r); }
QString TCieloCheckout::AtualizarLinkPagamento(const QString& p, QString& r) { return executar(Operacao::Atualizar, p, r); }
QString TCieloCheckout::ExcluirLinkPagamento(const QString& p, QString& r) { return executar(Operacao::Excluir, p, r); }
QString TCieloCheckout::ConsultarLinkPagamento(const QString& p, QString& r) { return executar(Operacao::Consultar, p, r); }
QString TCieloCheckout::ConsultarPagamentoIDLink(const QString& p, QString& r)
{
    return executar(Operacao::PagamentosLink, p, r);
}
QString TCieloCheckout::ConsultarPagamentoCheckoutOrderNumber(const QString& p, QString& r)
{
    return executar(Operacao::PagamentoPedido, p, r);
}
QString TCieloCheckout::CapturarTransacao(const QString& p, QString& r) { return executar(Operacao::Capturar, p, r); }
QString TCieloCheckout::CancelarTransacao(const QString& p, QString& r) { return executar(Operacao::Cancelar, p, r); }

// The common path of the operations. Checks come before the request and the database is updated
// after it, so an order that fails a check causes no call to the payment service.
QString TCieloCheckout::executar(Operacao operacao, const QString& AIdPedido, QString& AJsonRetorno)
{
    // Indexed by the numeric value of Operacao, so the rows have to stay in the order of that
    // enum. Cancelling is a "U" like capturing; the difference lies in the path.
    static const Definicao definicoes[] = {
        {"CriarLinkPagamento", "I"},       {"AtualizarLinkPagamento", "U"},
        {"ExcluirLinkPagamento", "D"},     {"ConsultarLinkPagamento", "G"},
        {"ConsultarPagamentoIDLink", "G"}, {"ConsultarPagamentoCheckoutOrderNumber", "G"},
        {"CapturarTransacao", "U"},        {"CancelarTransacao", "U"}};
    const Definicao& d = definicoes[int(operacao)];
    const QString recurso = QLatin1String(d.recurso);
    const QString letra = QLatin1String(d.letra);
    bool numero = false;
    const qint64 sequencial = AIdPedido.trimmed().toLongLong(&numero);
    const qint64 idPedido = numero ? sequencial : 0;
    // Made from the parsed number and not from the input, so " 15 " and "15" give the same key in
    // the log and in the capture record.
    const QString chave = QString::number(idPedido);
    AJsonRetorno.clear();

    try {
        // Created inside the try, so a missing database connection also becomes a returned text.
        TBrevantoCheckoutConn conexao(transporte_);
        // Runs and commits before the order is read, so the amount to authorise that lerPedido
        // fetches reflects it.
        if (operacao == Operacao::Criar && idPedido != 0)
            emBloco(conexao, [&] { chamarPacote(conexao, "ATUALIZA_PERC_PRE_AUTORIZACAO", idPedido); });

        const Pedido p = lerPedido(conexao, idPedido);
        // The order reaches its charging species by an outer join, so an order without one has an
        // empty type and is refused here as well.
        if (!especieCheckout(p.tipoIntegracao))
            throw Falha(QStringLiteral("Espécie de Cobrança não configurada para Checkout Cielo, Verifique."));
        const bool porLink = operacao == Operacao::Atualizar || operacao == Operacao::Excluir
                             || operacao == Operacao::Consultar || operacao == Operacao::PagamentosLink;
        const bool transacao = operacao == Operacao::Capturar || operacao == Operacao::Cancelar;
        if (porLink && p.idLink.trimmed().isEmpty())
            throw Falha(QStringLiteral("ID Link Checkout Cielo não localizado, Verifique."));
        if (operacao == Operacao::PagamentoPedido && p.orderNumber.trimmed().isEmpty())
            throw Falha(QStringLiteral("Order Number Link não gerado para o pedido, Verifique."));
        if (operacao == Operacao::Cancelar && p.cartaoSituacao == QLatin1String("C"))
            throw Falha(QStringLiteral("A Transação já está cancelado no sistema Cielo, Verifique."));
        // More than was sent cannot be taken: an invoice of 120.00 against 100.00 sent is refused.
        // An invoice below the amount sent is accepted and becomes a partial amount in the path.
        if (transacao && p.valorEnviado < p.valorTotalNota)
            throw Falha(QStringLiteral("O Valor Total da Nota Fiscal é maior que o Valor enviado para Pagamento "
                                       "Cartão de Crédito, Verifique."));

        // Values of the service go into the path as one segment each: none addresses another resource.
        const QString link = net::encodePathSegment(p.idLink.trimmed());
        const QString ordem = net::encodePathSegment(p.orderNumber.trimmed());
        const QString valorNota = textoCentavos(p.valorTotalNota);
        // Given only when the two amounts differ: 80.00 of 100.00 sent adds "?amount=8000". With
        // equal amounts the path names none.
        const QString quantia = p.valorEnviado != p.valorTotalNota ? QStringLiteral("?amount=") + valorNota : QString();
        QString parametro;
        Value corpo = Value::object();
        switch (operacao) {
        case Operacao::Criar: corpo = corpoLink(p, true); break;
        case Operacao::Atualizar: corpo = corpoLink(p, false); parametro = link; break;
        case Operacao::Excluir:
        case Operacao::Consultar: parametro = link; break;
        // The fixed parts are added after the encoding; encoded together with the id, their slash
        // and question mark would no longer divide the path.
        case Operacao::PagamentosLink: parametro = link + QStringLiteral("/payments"); break;
        case Operacao::PagamentoPedido: parametro = ordem; break;
        case Operacao::Capturar: parametro = ordem + QStringLiteral("/capture") + quantia; break;
        case Operacao::Cancelar: parametro = ordem + QStringLiteral("/void") + quantia; break;
        }

        // A capture goes once per order: none when the history already ends in one, and one whose answer
        // was lost is first asked after at the service.
        std::unique_ptr<RegistroEnvio> registro;
        if (operacao == Operacao::Capturar) {
            // Returns before a record is made or a request goes out, so repeating a finished
            // capture is harmless to the history and leaves AJsonRetorno empty.
            if (ultimaOperacaoHistorico(conexao, idPedido) == QLatin1String("V"))
                return QStringLiteral("OK");
            // The key joins order id and order number, so a new order number for the same order
            // gets a record of its own.
            registro = std::make_unique<RegistroEnvio>(QStringLiteral("CapturarTransacao"),
                                                       chave + u'/' + p.orderNumber.trimmed());
        }

        if (conexao.RecursoHabilitado(p.idApi, recurso)) {
            // Done before the capture is reserved: a token failure raises here and leaves no
            // reservation behind for a request that was not sent.
            validarToken(conexao, transporte_, p.idApi, chave);
            if (registro && registro->situacao() == SituacaoEnvio::SemResposta) {
                const std::optional<QString> conciliada =
                    conciliarCaptura(conexao, p, chave, ordem, valorNota, *registro, AJsonRetorno);
                // With a result the question is settled and the capture is not sent. Without one
                // the code goes on to the request below, skipping reservar.
                if (conciliada)
                    return *conciliada;
            } else if (registro && !registro->reservar()) {
                // The reservation was not granted, so this attempt sends nothing and reports the
                // capture as unanswered.
                return registro->linhaSemResposta();
            }
            const bool verifica = operacao == Operacao::PagamentosLink;
            // The history is consulted only for the link's payments, where it decides whether an
            // empty 404 means an expired link. The other operations pass true and do not use it.
            const bool vigente = verifica ? preAutorizacaoVigente(conexao, idPedido) : true;
            int status = 0;
            const QString resultado = conexao.RequestJson(
                p.idApi, letra, conexao.RetornaNomeServico(p.idApi, recurso), recurso, chave, corpo, parametro, status,
                AJsonRetorno, letra, TAutenticacao::OAUTH2, verifica, vigente);
            if (resultado != QLatin1String("OK")) {
                // No answer after the request went (time-out, a dropped answer): the record stays as sent.
                if (registro && status != 0)
                    registro->responder(SituacaoEnvio::Recusado, QString::number(status), resultado);
                return resultado;
            }
        }

        // The letters here select how the answer is stored and can differ from the one sent: the
        // cancellation passes "D". With the resource disabled this switch is still reached, with
        // an empty AJsonRetorno.
        switch (operacao) {
        case Operacao::Criar: gravarRetornoLink(conexao, idPedido, QStringLiteral("I"), AJsonRetorno); break;
        case Operacao::Atualizar: gravarRetornoLink(conexao, idPedido, QStringLiteral("U"), AJsonRetorno); break;
        case Operacao::Excluir: gravarRetornoLink(conexao, idPedido, QStringLiteral("D"), AJsonRetorno); break;
        case Operacao::Consultar: gravarRetornoLink(conexao, idPedido, QStringLiteral("G"), AJsonRetorno); break;
        case Operacao::PagamentosLink:
            gravarRetornoPagamentoLink(conexao, idPedido, QStringLiteral("G"), AJsonRetorno);
            break;
        case Operacao::PagamentoPedido:
            gravarRetornoPagamentoPedido(conexao, idPedido, QStringLiteral("G"), AJsonRetorno);
            break;
        case Operacao::Capturar:
            try {
                gravarRetornoTransacao(conexao, idPedido, QStringLiteral("U"), AJsonRetorno, valorNota);
            } catch (const std::exception& e) {
                // A status the service gave refuses the capture; an answer that cannot be read says nothing.
                if (registro && codigoStatus(AJsonRetorno) != 0)
                    registro->responder(SituacaoEnvio::Recusado, {}, textoDe(e));
                // Passed on to the outer handler, which returns its text; the inner handler only
                // settles the record.
                throw;
            }
            // Closed only after the capture is in the database, so an interruption between the two
            // leaves a record that still asks for reconciliation.
            if (registro)
                registro->responder(SituacaoEnvio::Respondido, QString::number(codigoStatus(AJsonRetorno)));
            break;
        case Operacao::Cancelar:
            gravarRetornoTransacao(conexao, idPedido, QStringLiteral("D"), AJsonRetorno, valorNota);
            break;
        }
        return QStringLiteral("OK");
    } catch (const std::exception& e) {
        // Turns the checks' messages and database errors into the result, so callers compare with
        // "OK" and need no handler of their own.
        return textoDe(e);
    } catch (...) {
        return QStringLiteral("Falha desconhecida no checkout do cartão.");
    }
}

void instalarCheckoutCartao()
{
    // Puts a factory in the slot that edoc exposes, replacing what it held. Each call of the
    // factory makes a new object with the default libcurl transport. This has to run before the
    // slot is used.
    edoc::criacaoCheckoutCartao() = [] { return std::make_unique<TCieloCheckout>(); };
}

} // namespace integrations
