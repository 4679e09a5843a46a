#pragma once
// "Motivo Devolução": the register of the reasons for returned merchandise (TALMO_VEN.MOTIVO_DEVOLUCAO_VENDA),
// the active or the inactive ones, with its editor TF_MotivoDevolucaoDetalhe (owned here). The merchandise
// return opens it modally from its reason page.
#include "frame/bases/tf_entry_grid2.h"
#include <memory>

namespace db {
class DataSource;
class Dataset;
class UpdateSql;
} // namespace db

namespace ui {
class DBGrid;
class Panel;
class RadioGroup;
} // namespace ui

namespace finance {

class TF_MotivoDevolucaoDetalhe;

class TF_MotivoDevolucao : public frame::TF_EntryGrid2 {
public:
    explicit TF_MotivoDevolucao(ui::Form* owner = nullptr);
    ~TF_MotivoDevolucao() override;

    db::Query* Q_MotivoDevolucao;
    db::UpdateSql* UpdateSQL1;
    db::DataSource* DS_MotivoDevolucao;
    ui::Panel* pnlFiltro;
    ui::RadioGroup* rdgAtivos; // "Ativo" (ATIVO 1, the default), "Inativo" (ATIVO 0)
    ui::DBGrid* DBGrid1;
    TF_MotivoDevolucaoDetalhe* F_MotivoDevolucaoDetalhe = nullptr;

    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void B_NovoClick() override;
    void B_AlteraClick() override;
    void B_ExcluiClick() override;
    void rdgAtivosClick();

    // The value of the chosen list: 1 active, 0 inactive.
    int ativoEscolhido() const;
    // The list read again for the chosen value.
    void Reabre();

    // Key from the sequence and the defaults of a new reason.
    void Q_MotivoDevolucaoAfterInsert(db::Dataset& DataSet);
    // The "Sim"/"Não" texts of both flags, so the grid shows them without reading the row again.
    void Q_MotivoDevolucaoBeforePost(db::Dataset& DataSet);

private:
    std::unique_ptr<db::UpdateSql> upd_;
};

} // namespace finance
