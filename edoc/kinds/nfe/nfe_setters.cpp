/*
 * Writes the state, XML, receipt and emission form of one note, found by its id. Most writers hand
 * their SQL and a binding function to executarNfe, which puts the writer's message before a
 * database error. tomarNFeParaEnvio and trocarSituacaoNFe also test the current situation in the
 * WHERE clause and report through the row count whether they won the row. The other plain updates
 * ignore that count, so an id without a row passes silently. gravarRetornoNFe calls the small
 * writers in sequence, so that one answer is stored whole or not at all.
 */
#include "edoc/kinds/nfe/nfe_setters.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include <optional>
#include <QScopeGuard>
#include <stdexcept>

namespace edoc {
namespace {

// One bound statement; the rows it changed. A failure raises prefixo + sep + the database's text.
qint64 executarNfe(const QString& prefixo, const QString& sql, const std::function<void(db::Query&)>& parametros,
                const QString& sep = QStringLiteral("\r"))
{
    // Binding happens inside the trap too, so a wrong parameter name is reported with the same
    // prefix as a failed statement. Callers get a std::runtime_error whatever the original type
    // was.
    try {
        db::Query q(QStringLiteral("Q_SetterNFe"));
        q.setSql(sql);
        parametros(q);
        q.execSql();
        return q.rowsAffected();
    } catch (const std::exception& e) {
        throw std::runtime_error((prefixo + sep + QString::fromUtf8(e.what())).toStdString());
    }
}

// The id is captured by value, so the returned function stays valid after this call ends. Writers
// with more parameters call it inside their own binding function.
std::function<void(db::Query&)> porId(int id)
{
    return [id](db::Query& q) { q.paramByName(QStringLiteral("ID_NOTA_FISCAL")).setAsInteger(id); };
}

} // namespace

void emReplicacao(const std::function<void()>& bloco)
{
    db::Connection& conexao = db::Database::byName(QStringLiteral("Data_Base")).connection();
    const auto replicacao = [](bool ligada) {
        db::Query q(QStringLiteral("Q_Replicacao"));
        q.setSql(ligada ? QStringLiteral("CALL PKG_RPL.ENABLE_REPLICATION_MODE()")
                        : QStringLiteral("CALL PKG_RPL.DISABLE_REPLICATION_MODE()"));
        q.execSql();
    };
    // Switched on before the guard exists: if this fails, the block does not run and nothing is
    // switched off.
    replicacao(true);
    // The guard runs on a normal return and on an exception alike. Its destructor is noexcept, so
    // an error escaping from here would end the program; that is why it is swallowed. In a failed
    // transaction the call is skipped, since the database refuses statements until the rollback.
    const auto desligar = qScopeGuard([&] {
        if (!conexao.transactionFailed()) {
            try {
                replicacao(false);
            } catch (const std::exception&) {
            }
        }
    });
    bloco();
}

// Sets "P" whatever the row held before; where two stations may compete, tomarNFeParaEnvio is the
// one that tests first.
void setarSituacaoNFeProcessamento(int id)
{
    executarNfe(QStringLiteral("Problemas ao setar a NFe em processamento"),
             QStringLiteral("UPDATE TALMO_NFE.NOTA_FISCAL SET SITUACAO = 'P', USUARIO_TRANSMISSAO = TRIM(SESSION_USER) "
                            "WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL"),
             porId(id));
}

// Test and change are one statement, so of two stations only one sees a count of 1. A blank
// situation is trimmed to '', becomes NULL and then 'D', so it can be taken; a row in 'P' gives 0
// rows and false.
bool tomarNFeParaEnvio(int id)
{
    return executarNfe(QStringLiteral("Problemas ao setar a NFe em processamento"),
                    QStringLiteral("UPDATE TALMO_NFE.NOTA_FISCAL SET SITUACAO = 'P', USUARIO_TRANSMISSAO = TRIM(SESSION_USER), "
                                   "DATA_TRANSMISSAO = CURRENT_TIMESTAMP WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL "
                                   "AND COALESCE(NULLIF(TRIM(SITUACAO), ''), 'D') = 'D'"),
                    porId(id))
           == 1;
}

void setarSituacaoNFeAutorizada(const QString& protocolo, const QString& dataAutorizacao, const QString& situacao,
                                int id)
{
    if (situacao != QLatin1String("A"))
        return;
    // In this mask MM is the month and MI the minutes; the text must come day first with a 24-hour
    // clock.
    executarNfe(QStringLiteral("Problemas ao setar a NFe para Autorizada"),
             QStringLiteral("UPDATE TALMO_NFE.NOTA_FISCAL SET SITUACAO = 'A', "
                            "DATA_AUTORIZACAO = TO_TIMESTAMP(:DATA_AUTORIZACAO, 'dd/MM/YYYY HH24:MI:ss'), "
                            "NUMERO_PROTOCOLO = :NUMERO_PROTOCOLO WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL"),
             [&](db::Query& q) {
                 q.paramByName(QStringLiteral("DATA_AUTORIZACAO")).setAsString(dataAutorizacao);
                 q.paramByName(QStringLiteral("NUMERO_PROTOCOLO")).setAsString(protocolo);
                 porId(id)(q);
             });
}

void setarSituacaoNFeDigitacao(int id)
{
    executarNfe(QStringLiteral("Problemas ao setar a NFe em digitação"),
             QStringLiteral("UPDATE TALMO_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL"),
             porId(id));
}

// Runs outside executarNfe, so a database error reaches the caller without a prefix. False does
// not tell a row in another situation from an id that does not exist.
bool trocarSituacaoNFe(int id, const QString& de, const QString& para)
{
    db::Query q(QStringLiteral("Q_SituacaoCancelamentoNFe"));
    q.setSql(QStringLiteral("UPDATE TALMO_NFE.NOTA_FISCAL SET SITUACAO = :PARA WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL "
                            "AND SITUACAO = :DE"));
    q.paramByName(QStringLiteral("PARA")).setAsString(para);
    q.paramByName(QStringLiteral("DE")).setAsString(de);
    q.paramByName(QStringLiteral("ID_NOTA_FISCAL")).setAsInteger(id);
    q.execSql();
    return q.rowsAffected() == 1;
}

void setarSituacaoNFeDenegada(int id)
{
    executarNfe(QStringLiteral("Problemas ao setar a situação da NFe para Denegada!"),
             QStringLiteral("CALL PKG_NOTA_FISCAL.DENEGAR_NFE_FACADE(:ID_NOTA_FISCAL)"), porId(id));
}

void setarXMLNFe(int id, const QStringList& xml)
{
    // Two empty lines join to a lone line break, which is not empty but trims to nothing, so it
    // takes the guarded update below.
    const QString texto = xml.join(QStringLiteral("\r\n"));
    if (texto.isEmpty())
        return;
    // Blanks (the server's error answer) never take the place of a stored XML.
    executarNfe(QStringLiteral("Problemas ao setar o XML na NFe!"),
             texto.trimmed().isEmpty()
                 ? QStringLiteral("UPDATE TALMO_NFE.NOTA_FISCAL SET ARQUIVO_NFE = :ARQUIVO_NFE "
                                  "WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL AND COALESCE(ARQUIVO_NFE, '') = ''")
                 : QStringLiteral("UPDATE TALMO_NFE.NOTA_FISCAL SET ARQUIVO_NFE = :ARQUIVO_NFE "
                                  "WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL"),
             [&](db::Query& q) {
                 q.paramByName(QStringLiteral("ARQUIVO_NFE")).setAsString(texto);
                 porId(id)(q);
             });
}

void setarReciboNFe(int id, const QString& recibo)
{
    // The trap encloses the replication calls as well, so a failure to switch the mode on also
    // carries the receipt's message.
    try {
        emReplicacao([&] {
            db::Query q(QStringLiteral("Q_SetterNFe"));
            q.setSql(QStringLiteral("UPDATE TALMO_NFE.NOTA_FISCAL SET NUMERO_RECIBO = :NUMERO_RECIBO "
                                    "WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL"));
            q.paramByName(QStringLiteral("NUMERO_RECIBO")).setAsString(recibo);
            porId(id)(q);
            q.execSql();
        });
    } catch (const std::exception& e) {
        throw std::runtime_error(
            (QStringLiteral("Problemas ao setar o recibo na NFe! \r") + QString::fromUtf8(e.what())).toStdString());
    }
}

// The message already ends in a blank, so the separator passed is empty.
void setarFormaEmissaoNFe(int id, int formaEmissao, const QString& justificativa)
{
    executarNfe(QStringLiteral("Problemas ao setar a forma de Emissão para Contingência! "),
             QStringLiteral("CALL PKG_NOTA_FISCAL.SETARFORMAEMISSAO(:P_ID_NOTA, :P_FORMA_EMISSAO, :P_JUSTIFICATIVA)"),
             [&](db::Query& q) {
                 q.paramByName(QStringLiteral("P_ID_NOTA")).setAsInteger(id);
                 q.paramByName(QStringLiteral("P_FORMA_EMISSAO")).setAsInteger(formaEmissao);
                 q.paramByName(QStringLiteral("P_JUSTIFICATIVA")).setAsString(justificativa);
             },
             QString());
}

void validarRegraTransportadora(int id)
{
    executarNfe(QStringLiteral("Problemas na Validação"),
             QStringLiteral("CALL PKG_NOTA_FISCAL.VALIDAREGRATRANSPORTADORA(:ID_NOTA_FISCAL)"), porId(id));
}

void gravarRetornoNFe(int id, const RetornoNFe& r)
{
    db::Connection& conexao = db::Database::byName(QStringLiteral("Data_Base")).connection();
    // A transaction is opened only when the caller has none. In the caller's, nothing is committed
    // here, and the caller must roll back when an exception comes out.
    std::optional<db::Transaction> transacao;
    if (!conexao.inTransaction())
        transacao.emplace(conexao);
    if (!r.recibo.trimmed().isEmpty())
        setarReciboNFe(id, r.recibo.trimmed());
    setarXMLNFe(id, r.xml);
    if (r.situacao == QLatin1String("A")) {
        setarSituacaoNFeAutorizada(r.protocolo, r.dataAutorizacao, r.situacao, id);
    } else if (r.situacao == QLatin1String("G")) {
        setarSituacaoNFeDenegada(id);
    } else if (r.situacao == QLatin1String("D")) {
        // Back to typing also resets the emission form to 1, so that a contingency form does not
        // stay on the note.
        setarSituacaoNFeDigitacao(id);
        setarFormaEmissaoNFe(id, 1, r.justificativa);
    } else if (r.situacao == QLatin1String("P")) {
        setarSituacaoNFeProcessamento(id);
        validarRegraTransportadora(id);
    }
    if (transacao)
        transacao->commit();
}

} // namespace edoc
