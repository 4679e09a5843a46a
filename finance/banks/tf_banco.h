#pragma once
// "Banco": the bank register over TALMO_FIN.BANCO. One shared instance, F_Banco: the bank editor and its
// sub-editors bind to DS_Banco and take the bank code from Q_Banco.
#include "frame/bases/tf_entry_grid2.h"
#include <memory>

namespace db {
class DataSource;
class Dataset;
class Query;
class UpdateSql;
} // namespace db

namespace ui {
class DBGrid;
}

namespace finance {

class TF_Banco_Detalhe;

class TF_Banco : public frame::TF_EntryGrid2 {
public:
    explicit TF_Banco(ui::Form* owner = nullptr);
    ~TF_Banco() override;

    db::Query* Q_Banco;
    db::UpdateSql* UpdateSQL1;
    db::DataSource* DS_Banco;
    ui::DBGrid* DBGrid1;
    TF_Banco_Detalhe* F_Banco_Detalhe = nullptr;

    void FormCreate() override;
    void FormDestroy() override;
    void B_NovoClick() override;
    void B_AlteraClick() override;
    void B_ExcluiClick() override;

    // The defaults of a new bank.
    void Q_BancoAfterInsert(db::Dataset& DataSet);
    // A remittance start below 1 becomes 1.
    void Q_BancoBeforePost(db::Dataset& DataSet);

    // The code of the current bank (null without a row).
    QVariant codigoBanco() const;

private:
    std::unique_ptr<db::UpdateSql> upd_;
};

extern TF_Banco* F_Banco;

// "Cadastrar Bancos": creates the shared register, shows it modally, then frees and clears it.
void AbreCadastroBancos(ui::Form* owner);

// Whether an account of the bank's agencies is under slip homologation, directly or as the correspondent
// account of an account that is.
bool BancoPossuiHomologacaoBoleto(const QVariant& CodigoBanco);

// The columns of TALMO_FIN.BANCO the register's statements write, as the query names them.
const QStringList& CamposGravadosBanco();

} // namespace finance
