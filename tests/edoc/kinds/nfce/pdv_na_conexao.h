// "conexaoPDV" on a test's own connection while the guard lives: the process's point-of-sale database when
// one was made already (closed and bound here, closed again at the end, so its next use opens it anew), else
// one of the guard's own.
#pragma once
#include "edoc/conexao/conexao_pdv.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include <memory>

namespace nfcetest {

class PdvNaConexao {
public:
    explicit PdvNaConexao(db::Connection& conexao)
    {
        db::Database* existente = db::Database::find(edoc::kConexaoPDV);
        if (!existente) {
            proprio_ = std::make_unique<db::Database>(edoc::kConexaoPDV);
            existente = proprio_.get();
        }
        existente->close();
        existente->bindHandle(&conexao);
        database_ = existente;
    }
    ~PdvNaConexao() { database_->close(); }
    PdvNaConexao(const PdvNaConexao&) = delete;
    PdvNaConexao& operator=(const PdvNaConexao&) = delete;

private:
    std::unique_ptr<db::Database> proprio_;
    db::Database* database_ = nullptr;
};

} // namespace nfcetest
