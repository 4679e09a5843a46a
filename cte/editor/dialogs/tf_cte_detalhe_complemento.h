#pragma once
#include "frame/bases/tf_detail_grid5.h"
#include <QVariant>

namespace db {
class DataSource;
class Dataset;
class Query;
class UpdateSql;
} // namespace db

namespace frame {
class LookupField;
}

namespace ui {
class DBCheckBox;
class DBEdit;
class DBText;
class GridView;
class GroupBox;
class Label;
class Panel;
} // namespace ui

namespace cte {

class TF_CteDetalhe;

// One complement of values of the CTe: the complemented CTe's key and value, its ICMS (locked while the
// carrier is under Simples Nacional) and its components by expense type, each stored at once.
class TF_CteDetalheComplemento : public frame::TF_DetailGrid5 {
public:
    explicit TF_CteDetalheComplemento(TF_CteDetalhe& editor);

    QString SQL;     // the search last opened
    QVariant Result; // the expense type chosen in the components' search

    // the components of the complement (parameter ID_CTE_COMPLEMENTO)
    db::Query* Q_Componentes;
    db::DataSource* DS_Componentes;
    db::UpdateSql* UPD_Componentes;

    ui::Panel* pnlDados;
    ui::Label* lblChaveAcesso;
    ui::DBEdit* edtChaveAcesso;
    ui::Label* lblValor;
    ui::DBEdit* edtValor;
    ui::GroupBox* grpICMS;
    ui::Label* lblSituacaoTributaria;
    ui::DBEdit* edtSituacaoTributaria;
    ui::SpeedButton* btnPesquisaSituacaoTributaria;
    ui::DBText* txtSituacaoTributaria;
    ui::Label* lblBaseCalculo;
    ui::DBEdit* edtBaseCalculo;
    ui::Label* lblAliquota;
    ui::DBEdit* edtAliquota;
    ui::Label* lblAliquotaReducao;
    ui::DBEdit* edtAliquotaReducao;
    ui::Label* lblValorImposto;
    ui::DBEdit* edtValorImposto;
    ui::DBCheckBox* chkSimplesNacional;
    ui::GroupBox* grpComponentes;
    ui::Panel* pnlBotoesComponentes;
    ui::SpeedButton* btnInserirComponente;
    ui::SpeedButton* btnAlterarComponente;
    ui::SpeedButton* btnExcluirComponente;
    ui::GridView* grdComponentes; // "Valor" typed in the grid, summed in the footer

    // The components of the row, and the ICMS group by the Simples Nacional box.
    void FormShow() override;
    // Ticked: the ICMS group locked and its fields grey; else open and white.
    void chkSimplesNacionalClick();
    void chkSimplesNacionalExit();
    void btnPesquisaSituacaoTributariaClick();
    void edtSituacaoTributariaKeyDown(int& Key);
    void edtSituacaoTributariaExit();
    // An expense type chosen in the search (none: nothing), the complement stored first, then a new
    // component, or the current one, of that type; the grid takes the focus for its value.
    void btnInserirComponenteClick();
    void btnAlterarComponenteClick();
    // After the question, the current component is deleted at once.
    void btnExcluirComponenteClick();
    void Q_ComponentesAfterInsert(db::Dataset& DataSet);
    // A posted component is stored at once.
    void Q_ComponentesAfterPost(db::Dataset& DataSet);
    // Insert always; alter and delete with a current component.
    void atualizaBotoes();

private:
    // The chosen expense type, or null; the complement saved and back in edit for a choice.
    bool escolheTipoDespesa();
    void tipoDespesaNoComponente();
    db::DataSource* complemento_;
    frame::LookupField* situacao_;
};

extern TF_CteDetalheComplemento* F_CteDetalheComplemento;

} // namespace cte
