/*
 * Reads and maintains the bar-code types of a bank and the slices that make up each one. The
 * look-ups send one statement each over the connection of Data_Base, while deleting and copying go
 * through numaTransacao so that their effects are kept or dropped together. The name check and the
 * column list are built on the same catalogue fragment, so a name that the list offers also passes
 * the check. Codes and ids arrive as QVariant and are turned into 64-bit integers before they are
 * bound.
 */
#include "finance/banks/tipo_codbar.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/transaction.h"
#include "platform/db/types.h"
#include <functional>

namespace finance {

namespace {

db::Database& baseTipos() { return db::Database::byName(QStringLiteral("Data_Base")); }

// The columns of the line that identify it: a slice never writes them.
const QString kCamposConfigBoleto = QStringLiteral(R"SQL(
  FROM INFORMATION_SCHEMA.COLUMNS C
 WHERE C.TABLE_SCHEMA = 'talmo_fin'
   AND C.TABLE_NAME = 'titulo_pagar_modalidade'
   AND UPPER(C.COLUMN_NAME) NOT IN ('ID_TITULO_PAGAR_MODALIDADE', 'SEQUENCIAL_TITULO_PAGAR')
)SQL");

// Runs work in a transaction of its own, or under a savepoint of the one open (which is left to its owner).
void numaTransacao(const std::function<void(db::Connection&)>& work)
{
    db::Database& base = baseTipos();
    db::Connection& c = base.connection();
    // With a transaction already open, release keeps the work but leaves the commit to the owner,
    // who can still roll everything back. Release and commit are reached only when work returns,
    // so an exception from it skips them and goes on to the caller.
    if (base.inTransaction()) {
        db::Savepoint s(c, "tipo_codbar");
        work(c);
        s.release();
        return;
    }
    db::Transaction t(c);
    work(c);
    t.commit();
}

} // namespace

qint64 TipoCodBarPadraoBanco(const QVariant& CodigoBanco)
{
    bool ok = false;
    const qint64 banco = CodigoBanco.toLongLong(&ok);
    // Text that is not a number ends here like a null, with 0 and no query sent.
    if (db::isNull(CodigoBanco) || !ok)
        return 0;
    const db::Result r = baseTipos().connection().exec(QStringLiteral(R"SQL(
SELECT /*PRG #6018 */ TC.ID_TIPO_CODBAR
  FROM TALMO_FIN.TIPO_CODBAR TC
 WHERE TC.CODIGO_BANCO = $1
   AND TC.CODIGO_BARRA_PADRAO = 1
)SQL"),
                                                       {banco});
    return r.rowCount() == 0 ? 0 : r.value(0, 0).toLongLong();
}

bool ExisteOutroTipoCodBarPadrao(const QVariant& CodigoBanco, const QVariant& IdTipoCodBar)
{
    // A type without an id yet is bound as null and compared as -1, so any default of the bank
    // then counts as another one. If the bank's default is type 7, asking with 7 gives false, and
    // asking with 8 or null gives true.
    const db::Result r = baseTipos().connection().exec(QStringLiteral(R"SQL(
SELECT /*PRG# 3467*/ 1
  FROM TALMO_FIN.TIPO_CODBAR TC
 WHERE TC.CODIGO_BANCO = $1
   AND TC.CODIGO_BARRA_PADRAO = 1
   AND TC.ID_TIPO_CODBAR <> COALESCE($2, -1)
)SQL"),
                                                       {CodigoBanco.toLongLong(),
                                                        db::isNull(IdTipoCodBar) ? QVariant() : QVariant(IdTipoCodBar.toLongLong())});
    return r.rowCount() > 0;
}

int QuantidadeConfigBoleto(const QVariant& IdTipoCodBar)
{
    const db::Result r = baseTipos().connection().exec(
        QStringLiteral("SELECT /*PRG# 3467*/ COUNT(1) FROM TALMO_FIN.CONFIG_BOLETO WHERE ID_TIPO_CODBAR = $1"),
        {IdTipoCodBar.toLongLong()});
    return r.rowCount() == 0 || db::isNull(r.value(0, 0)) ? 0 : r.value(0, 0).toInt();
}

int ProximaOrdemConfigBoleto(const QVariant& IdTipoCodBar)
{
    // The aggregate answers one row even for a type without slices, so the value is read without a
    // row check. Orders 1, 2 and 5 give 6: gaps are not filled.
    const db::Result r = baseTipos().connection().exec(QStringLiteral(R"SQL(
SELECT /*PRG# 3467*/ COALESCE(MAX(CB.ORDEM), 0) + 1
  FROM TALMO_FIN.CONFIG_BOLETO CB
 WHERE CB.ID_TIPO_CODBAR = $1
   AND CB.TIPO = 0
)SQL"),
                                                       {IdTipoCodBar.toLongLong()});
    return r.value(0, 0).toInt();
}

bool NomeCampoConfigBoletoValido(const QString& NomeCampo)
{
    // Spaces around the name are ignored, and a blank name is refused without a query.
    const QString nome = NomeCampo.trimmed();
    if (nome.isEmpty())
        return false;
    try {
        const db::Result r = baseTipos().connection().exec(
            QStringLiteral("SELECT /*PRG# 3496*/ 1") + kCamposConfigBoleto + QStringLiteral("   AND UPPER(C.COLUMN_NAME) = UPPER($1)"),
            {nome});
        return r.rowCount() > 0;
    } catch (const std::exception&) {
        return false;
    }
}

QString SqlCamposConfigBoleto()
{
    return QStringLiteral("SELECT UPPER(C.COLUMN_NAME) \"Nome do Campo\"") + kCamposConfigBoleto
        + QStringLiteral(" ORDER BY C.ORDINAL_POSITION");
}

QStringList CamposConfigBoleto()
{
    const db::Result r = baseTipos().connection().exec(SqlCamposConfigBoleto());
    QStringList nomes;
    for (int i = 0; i < r.rowCount(); ++i)
        nomes << r.value(i, 0).toString();
    return nomes;
}

void ExcluiTipoCodBar(const QVariant& IdTipoCodBar)
{
    const qint64 id = IdTipoCodBar.toLongLong();
    numaTransacao([id](db::Connection& c) {
        // The slices go before their type, so none is left at any point with the id of a deleted
        // type.
        c.exec(QStringLiteral("DELETE /*PRG# 3467*/ FROM TALMO_FIN.CONFIG_BOLETO WHERE ID_TIPO_CODBAR = $1"), {id});
        c.exec(QStringLiteral("DELETE /*PRG# 3467*/ FROM TALMO_FIN.TIPO_CODBAR WHERE ID_TIPO_CODBAR = $1"), {id});
    });
}

void CopiaTipoCodBar(const QVariant& IdTipoCodBarOrigem, const QVariant& CodigoBancoDestino)
{
    const qint64 origem = IdTipoCodBarOrigem.toLongLong();
    const qint64 destino = CodigoBancoDestino.toLongLong();
    numaTransacao([origem, destino](db::Connection& c) {
        c.exec(QStringLiteral("CALL /*PRG #3564*/ PKG_TIPO_CODBAR.COPIAR(ID_TIPO_CODBAR_ORIGEM => $1, "
                              "CODIGO_BANCO_DESTINO => $2)"),
               {origem, destino});
    });
}

} // namespace finance
