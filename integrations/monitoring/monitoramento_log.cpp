#include "integrations/monitoring/monitoramento_log.h"
#include "frame/routines/database_routines.h"
#include "integrations/registry/registro_integracoes.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"
#include "platform/sys/json.h"
#include <optional>

namespace integrations {

namespace {

enum class Busca { Segue, Achou, Vazia };

QString textoDe(const sys::json::Value& v)
{
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return v.text(); // strings and numbers as written; null and containers give nothing
}

Busca procurar(const sys::json::Value& objeto, const QString& nome, QString& resultado)
{
    for (int i = 0; i < objeto.size(); ++i) {
        const sys::json::Value& v = objeto.at(i);
        const sys::json::Value* dentro = &v;
        if (v.isArray()) {
            if (v.size() == 0 || !v.at(0).isObject())
                return Busca::Vazia;
            dentro = &v.at(0);
        }
        if (dentro->isObject()) {
            if (procurar(*dentro, nome, resultado) == Busca::Vazia)
                return Busca::Vazia;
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

    db::Query recurso(QStringLiteral("Q_ParametrosIntegracao"));
    recurso.setSql(db::sqlLines(uR"sql(
        SELECT R.ID_INTEGRACAO_RECURSO,
               TO_CHAR(LOCALTIMESTAMP, 'DD/MM/YYYY HH24:MI:SS') MOMENTO
          FROM TALMO_MAT.INTEGRACAO_RECURSO R
         WHERE R.ID_INTEGRACAO_API = :ID_INTEGRACAO_API
           AND UPPER(R.NOME_RECURSO) = UPPER(:NOME_RECURSO)
         ORDER BY R.ID_INTEGRACAO_RECURSO
         LIMIT 1
        )sql"));
    recurso.paramByName(QStringLiteral("ID_INTEGRACAO_API")).setAsInteger(qint64(linha.idApi));
    recurso.paramByName(QStringLiteral("NOME_RECURSO")).setAsString(linha.recurso);
    recurso.open();
    if (recurso.isEmpty())
        return false;
    const qint64 idRecurso = recurso.fieldByName(QStringLiteral("ID_INTEGRACAO_RECURSO")).asInteger();
    const QString momento = recurso.fieldByName(QStringLiteral("MOMENTO")).asString();
    recurso.close();

    // The row and the pointer together (in the caller's transaction when one is open): a pointer never dates
    // a row that is not there.
    db::Connection& conexao = db::Database::byName(QStringLiteral("Data_Base")).connection();
    std::optional<db::Transaction> transacao;
    if (!conexao.inTransaction())
        transacao.emplace(conexao);
    const qint64 idLog = qint64(frame::ProximoValorSequencia(QStringLiteral("talmo_mat.sq_integracao_log")));
    db::Query insere(QStringLiteral("Q_InsereLogMonitoramento"));
    insere.setSql(db::sqlLines(uR"sql(
        INSERT INTO TALMO_MAT.INTEGRACAO_LOG
          (ID_INTEGRACAO_LOG, ID_INTEGRACAO_RECURSO, TIMESTAMP_LOG, IDENTIFICADOR, CHAVE, SITUACAO, JSON_ENVIO,
           JSON_RETORNO, MENSAGEM_RETORNO, RESOLVE_INTEGRACAO)
        VALUES
          (:ID_INTEGRACAO_LOG, :ID_INTEGRACAO_RECURSO, :TIMESTAMP_LOG, :IDENTIFICADOR, :CHAVE, :SITUACAO, :JSON_ENVIO,
           :JSON_RETORNO, :MENSAGEM_RETORNO, :RESOLVE_INTEGRACAO)
        )sql"));
    const QString retorno = linha.retorno.left(2000);
    insere.paramByName(QStringLiteral("ID_INTEGRACAO_LOG")).setAsInteger(idLog);
    insere.paramByName(QStringLiteral("ID_INTEGRACAO_RECURSO")).setAsInteger(idRecurso);
    insere.paramByName(QStringLiteral("TIMESTAMP_LOG")).setAsString(momento);
    insere.paramByName(QStringLiteral("IDENTIFICADOR")).setAsString(identificador);
    insere.paramByName(QStringLiteral("CHAVE")).setAsString(linha.chave);
    insere.paramByName(QStringLiteral("SITUACAO")).setAsString(situacao.situacao);
    insere.paramByName(QStringLiteral("JSON_ENVIO")).setAsString(linha.envio);
    insere.paramByName(QStringLiteral("JSON_RETORNO")).setAsString(retorno);
    insere.paramByName(QStringLiteral("MENSAGEM_RETORNO"))
        .setAsString(linha.mensagemTrafegus ? linha.mensagemTrafegus->left(2000) : retorno);
    insere.paramByName(QStringLiteral("RESOLVE_INTEGRACAO")).setAsInteger(situacao.pendente ? 1 : 0);
    insere.execSql();

    if (linha.moverPonteiro && linha.recurso != QLatin1String("obterRotas")) {
        db::Query ponteiro(QStringLiteral("Q_PonteiroMonitoramento"));
        ponteiro.setSql(db::sqlLines(uR"sql(
            UPDATE TALMO_MAT.INTEGRACAO_RECURSO
               SET PONTEIRO_INTEGRACAO = :PONTEIRO
             WHERE ID_INTEGRACAO_RECURSO = :ID_INTEGRACAO_RECURSO
            )sql"));
        ponteiro.paramByName(QStringLiteral("PONTEIRO")).setAsString(momento);
        ponteiro.paramByName(QStringLiteral("ID_INTEGRACAO_RECURSO")).setAsInteger(idRecurso);
        ponteiro.execSql();
    }
    if (transacao)
        transacao->commit();
    return true;
}

} // namespace integrations
