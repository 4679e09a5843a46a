/*
 * Opens a separate database connection from the parameters of the shared "Data_Base" and prepares
 * its session. The constructor first sets the afterConnect callback, then copies the parameters,
 * and opens last, because the callback and the address must be in place by then. Queries reach the
 * connection by the name that nome() returns.
 */
#include "integrations/registry/conexao_integracao.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include <QLocale>
#include <atomic>

namespace integrations {

ConexaoIntegracao::ConexaoIntegracao(bool definirEmpresa, const QString& nome)
{
    // Atomic, so instances created on different threads draw different numbers; the first
    // generated name ends in 1.
    static std::atomic<int> contador{0};
    database_ = std::make_unique<db::Database>(nome.isEmpty() ? QStringLiteral("ConexaoIntegracao%1").arg(++contador)
                                                              : nome);
    // The flag is captured by value, since the callback is stored in the database object and can
    // outlive the constructor's parameter.
    database_->afterConnect = [definirEmpresa](db::Database& d) {
        db::Query q(QString(), d.databaseName());
        q.setSql(QStringLiteral("SET ROLE talmo_user"));
        q.execSql();
        q.setSql(QStringLiteral("CALL talmo.set_nls_parameters()"));
        q.execSql();
        if (definirEmpresa) {
            bool ok = false;
            // Parsed by the default locale's number rules; text that fails to parse, an empty one
            // included, leaves ok false and selects company 1.
            const double empresa = QLocale().toDouble(d.param(QStringLiteral("DEFAULT COMPANY")).trimmed(), &ok);
            q.setSql(QStringLiteral("CALL pkg_talmo.set_empresa(:empresa)"));
            q.paramByName(QStringLiteral("empresa")).setAsFloat(ok ? empresa : 1);
            q.execSql();
        }
    };
    const db::Database& compartilhada = db::Database::byName(QStringLiteral("Data_Base"));
    for (const QString& nome : {QStringLiteral("SERVER NAME"), QStringLiteral("USER NAME"), QStringLiteral("PASSWORD"),
                                QStringLiteral("DEFAULT COMPANY")})
        database_->setParam(nome, compartilhada.param(nome));
    // "Data_Base" given a host's connection instead of its parameters: the same database, by its address.
    if (compartilhada.param(QStringLiteral("SERVER NAME")).trimmed().isEmpty() && compartilhada.handle())
        database_->setParam(QStringLiteral("SERVER NAME"), compartilhada.handle()->conninfo());
    database_->open();
}

ConexaoIntegracao::~ConexaoIntegracao() { database_->close(); }

QString ConexaoIntegracao::nome() const { return database_->databaseName(); }

} // namespace integrations
