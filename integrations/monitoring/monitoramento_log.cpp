/*
 * Turns a provider's reply into what the trip-monitoring window can test, show and store. A
 * depth-first search picks one text out of the JSON, client errors of HTTP become messages for the
 * user, and a single SQL statement writes the log row. sucessoRavex rests on the member search,
 * and the log writer takes identifier and situation from the registry before it binds them. No
 * state is kept between calls, so the functions have no order among themselves.
 */
#include "integrations/monitoring/monitoramento_log.h"
#include "integrations/registry/registro_integracoes.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/sys/json.h"

namespace integrations {

namespace {

// Segue lets the caller go on to the next member, Achou stops with a text, and Vazia is passed up
// through every depth so that the whole search ends empty.
enum class Busca { Segue, Achou, Vazia };

QString textoDe(const sys::json::Value& v)
{
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return v.text(); // strings and numbers as written; null and containers give nothing
}

// Goes depth first, so {"a":{"success":true},"success":false} gives "true" for success: the nested
// object is entered before the later member is looked at. A member whose value is an object is
// searched into and never matched by its own name.
Busca procurar(const sys::json::Value& objeto, const QString& nome, QString& resultado)
{
    for (int i = 0; i < objeto.size(); ++i) {
        const sys::json::Value& v = objeto.at(i);
        const sys::json::Value* dentro = &v;
        if (v.isArray()) {
            // This comes before the name test, so an array that bears the wanted name also ends
            // the search when it is empty or starts with a plain value such as [1,2].
            if (v.size() == 0 || !v.at(0).isObject())
                return Busca::Vazia;
            dentro = &v.at(0);
        }
        if (dentro->isObject()) {
            if (procurar(*dentro, nome, resultado) == Busca::Vazia)
                return Busca::Vazia;
            // Tests the text and not the Achou of the nested call: a nested match that is null or
            // "" leaves the text empty and the search moves on to the next member, while such a
            // match at the top level ends it.
            if (!resultado.isEmpty())
                return Busca::Achou;
            continue;
        }
        if (objeto.nameAt(i).trimmed().compare(nome, Qt::CaseInsensitive) == 0) {
            resultado = textoDe(v);
            return Busca::Achou;
        }
    }
    return Busca::Segue;
}

} // namespace

QString getCamposJsonString(const QString& json, const QString& value)
{
    // Read as UTF-8 as it came: an accented value keeps its letters.
    sys::json::Value documento;
    try {
        documento = sys::json::parse(json.toUtf8());
    } catch (const sys::json::ParseError&) {
        // An HTML error page or a truncated reply ends here and gives the same empty text as a
        // missing member, so the result alone does not tell the two apart.
        return {};
    }
    if (!documento.isObject())
        return {};
    QString resultado;
    if (procurar(documento, value, resultado) == Busca::Vazia)
        return {};
    return resultado;
}

void ValidaStatusRetorno(int status)
{
    // A 302, a 500 or a 0 returns here too, so coming back without an exception does not mean that
    // the request succeeded.
    if (status < 400 || status > 499)
        return;
    switch (status) {
    case 400:
    case 404: throw FalhaIntegracao(QStringLiteral("Falha de Comunicação, verifique a URL no Cadastro de API"));
    case 401: throw FalhaIntegracao(QStringLiteral("Acesso não Autorizado, verifique as Credenciais no Cadastro de API"));
    case 403: throw FalhaIntegracao(QStringLiteral("Falha de Comunicação, verifique as regras de Acesso a Internet"));
    default: throw FalhaIntegracao(QStringLiteral("Falha de Comunicação"));
    }
}

bool GravarLogIntegracaoMonitoramento(const LinhaLogMonitoramento& linha)
{
    const QString identificador = IdentificadorLog(linha.operacao, linha.identificador);
    const SituacaoIntegracao situacao = situacaoIntegracao(linha.status, EscritorLog::MonitoramentoViagens);

    // One statement: the resource looked up, the row inserted with the sequence's next id and the database's
    // time, and the pointer moved to that time; a pointer never dates a row that is not there, and a resource
    // the API does not have gets nothing.
    db::Query grava(QStringLiteral("Q_GravaLogMonitoramento"));
    // When R finds no resource, L inserts nothing and P updates nothing. P takes the time from L's
    // RETURNING because the parts of one WITH share a snapshot and cannot see the new row in the
    // table itself.
    grava.setSql(db::sqlLines(uR"sql(
        WITH R AS (SELECT ID_INTEGRACAO_RECURSO
                     FROM TALMO_MAT.INTEGRACAO_RECURSO
                    WHERE ID_INTEGRACAO_API = :ID_INTEGRACAO_API
                      AND UPPER(NOME_RECURSO) = UPPER(:NOME_RECURSO)
                    ORDER BY ID_INTEGRACAO_RECURSO
                    LIMIT 1),
             L AS (INSERT INTO TALMO_MAT.INTEGRACAO_LOG
                     (ID_INTEGRACAO_LOG, ID_INTEGRACAO_RECURSO, TIMESTAMP_LOG, IDENTIFICADOR, CHAVE, SITUACAO, JSON_ENVIO,
                      JSON_RETORNO, MENSAGEM_RETORNO, RESOLVE_INTEGRACAO)
                   SELECT NEXTVAL('TALMO_MAT.SQ_INTEGRACAO_LOG'), R.ID_INTEGRACAO_RECURSO,
                          TO_CHAR(LOCALTIMESTAMP, 'DD/MM/YYYY HH24:MI:SS'), :IDENTIFICADOR, :CHAVE, :SITUACAO, :JSON_ENVIO,
                          :JSON_RETORNO, :MENSAGEM_RETORNO, :RESOLVE_INTEGRACAO
                     FROM R
                   RETURNING ID_INTEGRACAO_RECURSO, TIMESTAMP_LOG),
             P AS (UPDATE TALMO_MAT.INTEGRACAO_RECURSO X
                      SET PONTEIRO_INTEGRACAO = L.TIMESTAMP_LOG
                     FROM L
                    WHERE X.ID_INTEGRACAO_RECURSO = L.ID_INTEGRACAO_RECURSO
                      AND :MOVER_PONTEIRO = 1
                   RETURNING X.ID_INTEGRACAO_RECURSO)
        SELECT (SELECT COUNT(*) FROM L) GRAVADAS, (SELECT COUNT(*) FROM P) MOVIDOS
        )sql"));
    const QString retorno = linha.retorno.left(2000);
    grava.paramByName(QStringLiteral("ID_INTEGRACAO_API")).setAsInteger(qint64(linha.idApi));
    grava.paramByName(QStringLiteral("NOME_RECURSO")).setAsString(linha.recurso);
    grava.paramByName(QStringLiteral("IDENTIFICADOR")).setAsString(identificador);
    grava.paramByName(QStringLiteral("CHAVE")).setAsString(linha.chave);
    grava.paramByName(QStringLiteral("SITUACAO")).setAsString(situacao.situacao);
    grava.paramByName(QStringLiteral("JSON_ENVIO")).setAsString(linha.envio);
    grava.paramByName(QStringLiteral("JSON_RETORNO")).setAsString(retorno);
    grava.paramByName(QStringLiteral("MENSAGEM_RETORNO"))
        .setAsString(linha.mensagemTrafegus ? linha.mensagemTrafegus->left(2000) : retorno);
    grava.paramByName(QStringLiteral("RESOLVE_INTEGRACAO")).setAsInteger(situacao.pendente ? 1 : 0);
    // This comparison is case-sensitive, unlike the lookup in the statement, so callers must pass
    // exactly "obterRotas" to keep that pointer still.
    grava.paramByName(QStringLiteral("MOVER_PONTEIRO"))
        .setAsInteger(linha.moverPonteiro && linha.recurso != QLatin1String("obterRotas") ? 1 : 0);
    grava.open();
    // The closing SELECT of two counts gives one row even when nothing was written, so the field
    // can be read without an empty test.
    return grava.fieldByName(QStringLiteral("GRAVADAS")).asInteger() > 0;
}

bool sucessoRavex(int status, const QString& resposta)
{
    return status == 200 && getCamposJsonString(resposta, QStringLiteral("success")) == QLatin1String("true");
}

QString dataRavex(const QDateTime& t)
{
    if (!t.isValid())
        return {};
    return QDateTime(t.date(), t.time(), Qt::UTC).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

} // namespace integrations
