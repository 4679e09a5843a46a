#pragma once
#include "frame/api/creation_point.h"
#include "frame/bases/tf_entry_grid5.h"
#include <QVariant>

namespace ui {
class DBEdit;
class DBText;
class GridView;
class Panel;
class RadioGroup;
class SpeedButton;
} // namespace ui

namespace cte {

class TF_RotaTransportadoraDetalhe;

// The carriers' routes (TALMO_FIS.ROTA_TRANSPORTADORA), active or inactive ones, with their editor
// TF_RotaTransportadoraDetalhe (owned here). The CTe editor drives it without showing it.
class TF_RotaTransportadora : public frame::TF_EntryGrid5 {
public:
    explicit TF_RotaTransportadora(ui::Form* owner = nullptr);

    TF_RotaTransportadoraDetalhe* F_RotaTransportadoraDetalhe = nullptr;
    // The key the last new row drew (null when none since).
    QVariant idRotaInserida;

    ui::Panel* pnlFiltro;
    ui::RadioGroup* rdgAtivo; // "Ativas" (ATIVO 1), "Inativas" (ATIVO 0)
    ui::Panel* cxGridPrincipal;
    ui::GridView* cxGridPrincipalDBTableView1;

    void FormCreate() override;
    void FormShow() override;
    void B_NovoClick() override;
    void B_AlteraClick() override;
    void B_ExcluiClick() override;
    void B_LocalizaClick() override;
    void B_PrintClick() override;
    void rdgAtivoPropertiesChange();
    void cxGridPrincipalDBTableView1DblClick();
    void MainTableBeforeOpen(db::Dataset& DataSet);
    void MainTableAfterInsert(db::Dataset& DataSet);
    // Description, origin city, destination city and distance, in this order; a refusal is its warning and
    // a silent abort. The cities' ids come from their codes.
    void MainTableBeforePost(db::Dataset& DataSet);
    void MainTableAfterOpen(db::Dataset& DataSet) override;

    // --- the routines its editor uses, as the CTe register's ---
    void ApertaF3(int Key, ui::SpeedButton* btnPesquisa);
    void btnPesquisa(const QString& SQL, ui::DBEdit* DBEdit, bool ExecOnExit);
    void DBEditOnExit(const QString& tabela, const QString& campo, const QString& vSQL, ui::DBText* DBText,
                      const QVariant& valor, const QString& criterio, const QString& chave);
};

// The route register the CTe editor drives (unowned; the caller frees it).
frame::CreationPoint<TF_RotaTransportadora*>& rotaTransportadoraCreation();

} // namespace cte
