/*
 * Holds the rules the integration senders and their log writers share. Operation letters become an
 * index, and labels and webhook words derive from that index; HTTP or socket statuses become log
 * texts with a pending flag. Further helpers store a resource's pointer, build the error document
 * and convert the pointer's time to and from text. Apart from the pointer update, the functions
 * touch no database.
 */
#include "integrations/registry/registro_integracoes.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/sys/json.h"

namespace integrations {

int IndiceOperacao(const QString& operacao)
{
    // An empty text is mapped to character 0 first, because at(0) needs at least one character; it
    // then ends in the default, 4. Lower case counts as well: "insert" gives 0.
    switch (operacao.isEmpty() ? char16_t(0) : operacao.at(0).toUpper().unicode()) {
    case u'I': return 0;
    case u'U': return 1;
    case u'G': return 2;
    case u'D': return 3;
    default: return 4;
    }
}

QString RotuloOperacao(int indice)
{
    switch (indice) {
    case 0: return QStringLiteral("INCLUSÃO");
    case 1: return QStringLiteral("ALTERAÇÃO");
    case 2: return QStringLiteral("CONSULTA");
    case 3: return QStringLiteral("EXCLUSÃO");
    default: return QStringLiteral("PATCH");
    }
}

QString IdentificadorLog(int indice, const QString& rotuloChamador)
{
    return rotuloChamador.isEmpty() ? RotuloOperacao(indice) : rotuloChamador + u' ' + RotuloOperacao(indice);
}

QString RetornaOperacao(const QString& operacao)
{
    // Indexes 1, 2 and 4 share the default, so "G" and an empty operation also give "update".
    switch (IndiceOperacao(operacao)) {
    case 3: return QStringLiteral("delete");
    case 0: return QStringLiteral("insert");
    default: return QStringLiteral("update");
    }
}

// The first matching test decides, and only a 2xx status clears the pending flag: 204 is
// concluded, 404 is pending on the client's side, 503 on the server's. The writer matters only for
// 10061 and 999, which are not HTTP statuses.
SituacaoIntegracao situacaoIntegracao(int status, EscritorLog escritor)
{
    const QString pendencias = QStringLiteral("Integração com pendências");
    if (status >= 200 && status <= 299)
        return {QStringLiteral("Integração Concluida"), QStringLiteral("Integração OK"), false};
    if (status >= 300 && status <= 414)
        return {QStringLiteral("Integração Pendente (Cliente)"), pendencias, true};
    if (status >= 500 && status <= 511)
        return {QStringLiteral("Integração Pendente (Servidor)"), pendencias, true};
    if (status == 10061 && escritor != EscritorLog::MonitoramentoViagens)
        return {QStringLiteral("Conexão Recusada (Servidor não está online)"), QStringLiteral("Não Houve Integração"),
                true};
    if (status == 999 && escritor == EscritorLog::MonitoramentoViagens)
        return {QStringLiteral("Integração Pendente (Falha)"), pendencias, true};
    return {QStringLiteral("ERRO DESCONHECIDO"), pendencias, true};
}

// Runs on the caller's named connection. An id without a row updates nothing and raises no error
// here.
void GravarPonteiroRecurso(const QString& banco, qint64 idRecurso, const QString& momento,
                           const QString& ultimaMensagem)
{
    db::Query ponteiro(QString(), banco);
    ponteiro.setSql(db::sqlLines(uR"sql(
        update talmo_mat.integracao_recurso
           set ponteiro_integracao = :ponteiro,
               ultima_mensagem = :ultima_mensagem
         where id_integracao_recurso = :id_recurso
        )sql"));
    ponteiro.paramByName(QStringLiteral("ponteiro")).setAsString(momento);
    ponteiro.paramByName(QStringLiteral("ultima_mensagem")).setAsString(ultimaMensagem);
    ponteiro.paramByName(QStringLiteral("id_recurso")).setAsInteger(idRecurso);
    ponteiro.execSql();
}

// The code is the string "404" whatever the failure was; only the message varies.
QString MontarJsonErro(const QString& mensagem)
{
    sys::json::Value erro = sys::json::Value::object();
    erro.insert(QStringLiteral("errorCode"), sys::json::Value::string(QStringLiteral("404")));
    erro.insert(QStringLiteral("status"), sys::json::Value::string(QStringLiteral("Erro")));
    erro.insert(QStringLiteral("message"), sys::json::Value::string(mensagem));
    return QString::fromUtf8(sys::json::write(erro));
}

namespace {
// Shared by writing and reading, so both stay in step. MM is the month and mm the minute;
// milliseconds are not kept, so a time read back is cut to the whole second.
const QString kFormaPonteiro = QStringLiteral("dd/MM/yyyy HH:mm:ss");
}

QString textoPonteiro(const QDateTime& momento) { return momento.toString(kFormaPonteiro); }

// Blanks around the text are removed first, since the format has to match the whole string.
QDateTime lerPonteiro(const QString& texto) { return QDateTime::fromString(texto.trimmed(), kFormaPonteiro); }

// The base class gets a UTF-8 copy for what(), while mensagem() returns the original QString
// without converting back.
FalhaIntegracao::FalhaIntegracao(const QString& mensagem)
    : std::runtime_error(mensagem.toStdString()), mensagem_(mensagem)
{
}

} // namespace integrations
