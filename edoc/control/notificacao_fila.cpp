/*
 * Queues an e-mail by inserting its row and then one row per attached file, all inside a single
 * unit of work. That unit is opened first and closed last, so an exception in between leaves
 * before anything is confirmed.
 */
#include "edoc/control/notificacao_fila.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/db/transaction.h"
#include <QFile>
#include <optional>
#include <stdexcept>

namespace edoc {

double enfileirarNotificacao(const NotificacaoFila& n, const QList<AnexoFila>& anexos)
{
    db::Connection& c = frame::ConexaoPrincipal();
    std::optional<db::Transaction> transacao;
    // Exactly one of the two is filled. The savepoint lets a failure undo this notification
    // without discarding the caller's earlier work.
    std::optional<db::Savepoint> ponto;
    if (c.inTransaction())
        ponto.emplace(c, "notificacao_fila");
    else
        transacao.emplace(c);
    // Taken before the insert because the attachment rows need the same id.
    const double id = frame::ProximoValorSequencia(QStringLiteral("TALMO.SQ_NOTIFICACAO"));
    c.exec(QStringLiteral("INSERT INTO TALMO.NOTIFICACAO (ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, DATA_CRIACAO,"
                          " USUARIO_CRIACAO, TIPO, REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO, TABELA, CHAVE,"
                          " CODIGO_EMPRESA)"
                          " VALUES ($1, $2, CASE WHEN $3 THEN LOCALTIMESTAMP(0) ELSE CURRENT_DATE END, TRIM(SESSION_USER),"
                          " 'E', $4, $5, $6, $7, 0, $8, $9, $10)"),
           {id, n.idProcesso, n.dataComHora, n.remetente, n.destinatario, n.assunto, n.mensagem, n.tabela, n.chave,
            n.codigoEmpresa});
    for (const AnexoFila& a : anexos) {
        QFile arquivo(a.caminho);
        if (!arquivo.open(QIODevice::ReadOnly))
            throw std::runtime_error(
                QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(a.caminho, arquivo.errorString()).toStdString());
        // The whole file is read into memory and stored as bytes, so the path is not needed
        // afterwards.
        c.exec(QStringLiteral("INSERT INTO TALMO.NOTIFICACAO_ANEXO (ID_NOTIFICACAO_ANEXO, ID_NOTIFICACAO, ANEXO, NOME_ARQUIVO)"
                              " VALUES ($1, $2, $3, $4)"),
               {frame::ProximoValorSequencia(QStringLiteral("TALMO.SQ_NOTIFICACAO_ANEXO")), id, arquivo.readAll(), a.nomeArquivo});
    }
    // After a release, the caller's own commit still decides whether the rows stay.
    if (ponto)
        ponto->release();
    else
        transacao->commit();
    return id;
}

} // namespace edoc
