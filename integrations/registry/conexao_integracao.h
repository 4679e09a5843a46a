#pragma once
// The database connection of an integration's data module: a named database of its own (a name per
// instance), made from "Data_Base"'s parameters and opened at once, the application role and the NLS
// settings enabled after connecting; with definirEmpresa also the company of "DEFAULT COMPANY" (1 when
// missing or not a number). Closed and unregistered when destroyed.
#include <QString>
#include <memory>

namespace db {
class Database;
}

namespace integrations {

class ConexaoIntegracao {
public:
    // Raises the database's failure to connect. A name given is the database's own (one at a time).
    explicit ConexaoIntegracao(bool definirEmpresa = false, const QString& nome = {});
    ~ConexaoIntegracao();
    ConexaoIntegracao(const ConexaoIntegracao&) = delete;
    ConexaoIntegracao& operator=(const ConexaoIntegracao&) = delete;

    db::Database& database() { return *database_; }
    // The name queries give as their database.
    QString nome() const;

private:
    std::unique_ptr<db::Database> database_;
};

} // namespace integrations
