// The point-of-sale coupon's cancellation store, shared by both windows' NFCe roads and the native NFe
// cancellation of a consumer note.
#include "edoc/control/tf_edoc_base.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include <optional>

namespace edoc {

QString TF_eDoc_Base::dataHoraCancelamentoCupom()
{
    // the format the store reads, whatever the desktop's locale
    return frame::DataHoraServidor().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

void TF_eDoc_Base::setarCupomCancelado(const QString& data, const QString& justificativa, const QString& usuario,
                                       double id_cupom)
{
    db::Database& base = db::Database::byName(QStringLiteral("Data_Base"));
    // the two statements as one block: inside the caller's transaction, else in one of their own
    std::optional<db::Transaction> propria;
    if (!base.inTransaction())
        propria.emplace(base.connection());
    {
        db::Query cupom(QStringLiteral("Q_CupomCancelado"));
        cupom.setSql(QStringLiteral(
            "UPDATE TALMO_PDV.CUPOM SET SITUACAO = 'C',"
            " CANCELAMENTO_DATA = TO_TIMESTAMP(:CANCELAMENTO_DATA, 'DD/MM/YYYY HH24:MI:ss'),"
            " CANCELAMENTO_MOTIVO = :CANCELAMENTO_MOTIVO, CANCELAMENTO_USER = :CANCELAMENTO_USER,"
            " SITUACAO_WS_OFFLINE = 'P' WHERE ID_CUPOM = :ID_CUPOM"));
        cupom.paramByName(QStringLiteral("CANCELAMENTO_DATA")).setAsString(data);
        cupom.paramByName(QStringLiteral("CANCELAMENTO_MOTIVO")).setAsString(justificativa);
        cupom.paramByName(QStringLiteral("CANCELAMENTO_USER")).setAsString(usuario);
        cupom.paramByName(QStringLiteral("ID_CUPOM")).setValue(qint64(id_cupom));
        cupom.execSql();

        db::Query recebimentos(QStringLiteral("Q_CupomCanceladoRecebimentos"));
        recebimentos.setSql(QStringLiteral(
            "UPDATE TALMO_PDV.CUPOM_RECEBIMENTO SET RECEBIMENTO_ENVIADO = 0 WHERE ID_CUPOM = :ID_CUPOM"
            " AND EXISTS (SELECT 1 FROM TALMO_PDV.FORMA_PAGAMENTO FP"
            " WHERE FP.CODIGO_FORMA_PGTO_SEFAZ = '05' AND FP.ATIVO = 1)"));
        recebimentos.paramByName(QStringLiteral("ID_CUPOM")).setValue(qint64(id_cupom));
        recebimentos.execSql();
    } // a failure raises the database's message; a transaction of its own rolls back
    if (propria)
        propria->commit();
}

bool TF_eDoc_Base::existeFechamentoCaixa(double id_cupom, const QString& conexao)
{
    db::Query q(QStringLiteral("Q_FechamentoCaixa"), conexao);
    q.setSql(QStringLiteral("SELECT COUNT(*) QTDE FROM TALMO_PDV.FECHAMENTO F, TALMO_PDV.CUPOM C"
                            " WHERE C.ID_CUPOM = :ID_CUPOM AND F.SEQUENCIAL_PDV = C.SEQUENCIAL_PDV"
                            " AND F.DATA_FECHAMENTO >= C.CRIACAO_DATA"));
    q.paramByName(QStringLiteral("ID_CUPOM")).setValue(qint64(id_cupom));
    q.open();
    return q.fieldByName(QStringLiteral("QTDE")).asInteger() > 0;
}

} // namespace edoc
