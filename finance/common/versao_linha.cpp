/*
 * Detects that a stored row changed between reading and saving by comparing fingerprints of its
 * covered columns. LinhasLidas keeps, per key, the fingerprint read and the one its last save
 * left; le fills the first, and aplica runs confere, the caller's write and gravada in that order.
 * These three must share one transaction, because the lock taken by confere holds only until it
 * ends. Table and column names go into the SQL as they are, while key values are bound.
 */
#include "finance/common/versao_linha.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/db/field.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include <QRegularExpression>
#include <utility>

namespace finance {

// The order of the columns is part of the fingerprint, so versions are comparable only when built
// from the same list. Columns A and B with alias T give MD5(CAST(ROW(T.A, T.B) AS TEXT)).
QString expressaoVersao(const VersaoLinha& v, const QString& alias)
{
    QStringList c;
    for (const QString& coluna : v.colunas)
        c << (alias.isEmpty() ? coluna : alias + QLatin1Char('.') + coluna);
    return QStringLiteral("MD5(CAST(ROW(%1) AS TEXT))").arg(c.join(QStringLiteral(", ")));
}

QString leVersao(db::Connection& con, const VersaoLinha& v, const QVariant& chave, bool trava)
{
    const db::Result r = con.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = $1%4")
                                      .arg(expressaoVersao(v), v.tabela, v.chave,
                                           trava ? QStringLiteral(" FOR UPDATE") : QString()),
                                  {chave});
    // An MD5 text is never empty, so an empty result can only mean that no row was found.
    return r.rowCount() ? r.value(0, 0).toString() : QString();
}

QStringList colunasDoUpdate(const QStringList& sql)
{
    // Takes the name left of the first "=" on a line, with or without SET before it: "SET VALOR =
    // :V," gives VALOR.
    static const QRegularExpression atribuicao(QStringLiteral("^\\s*(?:SET\\s+)?([A-Za-z_][A-Za-z0-9_]*)\\s*=(?!=)"));
    QStringList colunas;
    bool noSet = false;
    for (const QString& linha : sql) {
        const QString t = linha.trimmed();
        // Trimmed lines are tested for the word and a space, so SET must share its line with the
        // first assignment, and WHERE with its condition. Lines outside the clause are skipped,
        // which keeps the key's comparison out of the result.
        if (t.startsWith(QLatin1String("SET "), Qt::CaseInsensitive))
            noSet = true;
        else if (t.startsWith(QLatin1String("WHERE "), Qt::CaseInsensitive))
            noSet = false;
        if (!noSet)
            continue;
        const QRegularExpressionMatch m = atribuicao.match(t);
        if (m.hasMatch())
            colunas << m.captured(1).toUpper();
    }
    return colunas;
}

LinhasLidas::LinhasLidas(VersaoLinha versao, QString recusa) : versao_(std::move(versao)), recusa_(std::move(recusa)) {}

bool LinhasLidas::le(db::Dataset& registro, qint64 chave)
{
    // Forgotten before reading, so that a row that is gone leaves no old version behind.
    versoes_.erase(chave);
    // read as the register reads its rows, so that the values keep the fields' types
    db::Query q(QStringLiteral("Q_LinhaLida"));
    // Reads from the same database as the register when that is itself a query.
    if (const auto* lista = dynamic_cast<const db::Query*>(&registro))
        q.databaseName = lista->databaseName;
    q.setSql(QStringLiteral("SELECT %1 VERSAO_LINHA, %2 FROM %3 WHERE %4 = :CHAVE")
                 .arg(expressaoVersao(versao_), versao_.colunas.join(QStringLiteral(", ")), versao_.tabela,
                      versao_.chave));
    q.params().setValue(QStringLiteral("CHAVE"), chave);
    q.open();
    if (q.isEmpty())
        return false;
    versoes_[chave] = {q.field(0).asString(), {}};
    QStringList nomes;
    QVariantList valores;
    // Field 0 is the version, so the columns start at 1. A covered column the register lacks is
    // not copied, yet still counts in the version.
    for (int i = 1; i < q.fieldCount(); ++i)
        if (const db::Field* f = registro.findField(q.field(i).fieldName())) {
            nomes << f->fieldName();
            valores << q.field(i).value();
        }
    registro.refreshCurrentRecord(nomes, valores);
    return true;
}

void LinhasLidas::confere(db::Connection& con, qint64 chave)
{
    const auto lida = versoes_.find(chave);
    if (lida == versoes_.end())
        return;
    Versoes& v = lida->second;
    const QString agora = leVersao(con, versao_, chave, true);
    // Either known version is accepted. With A read and B written by the last save, finding A
    // means that save rolled back and B that it committed; C is refused. The isEmpty test matters
    // for a deleted row: its empty version would otherwise equal an empty gravada and pass.
    if (agora != v.lida && (v.gravada.isEmpty() || agora != v.gravada))
        throw db::DatabaseError(recusa_);
    // The version found becomes the one read, which settles the outcome of the earlier save.
    v = {agora, {}};
}

void LinhasLidas::gravada(db::Connection& con, qint64 chave)
{
    // Read back from the table, so values the database itself set during the write are covered. No
    // lock is asked for, since the write already holds the row.
    const QString agora = leVersao(con, versao_, chave, false);
    if (agora.isEmpty()) {
        versoes_.erase(chave);
        return;
    }
    const auto lida = versoes_.find(chave);
    if (lida == versoes_.end())
        versoes_[chave] = {agora, {}}; // inserted: nothing was read before
    else
        lida->second.gravada = agora;
}

void LinhasLidas::aplica(db::Connection& con, db::UpdateKind kind, qint64 chave, const std::function<void()>& escreve)
{
    if (kind == db::UpdateKind::Modify)
        confere(con, chave);
    // Not reached when confere refuses. If the write itself throws, the versions below stay
    // untouched.
    escreve();
    if (kind == db::UpdateKind::Delete)
        esquece(chave);
    else
        gravada(con, chave);
}

} // namespace finance
