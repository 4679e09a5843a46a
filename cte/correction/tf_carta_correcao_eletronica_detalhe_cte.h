#pragma once
#include "frame/bases/tf_detail_grid5.h"

namespace db {
class DataSource;
class MemTable;
} // namespace db

namespace ui {
class Button;
class GridView;
class GroupBox;
class Label;
class RichLog;
} // namespace ui

namespace cte {

class TF_CartaCorrecaoEletronicaCTe;

// The letter editor: the items of one correction letter, kept in a cached list that the item editor
// appends to and the letter processing stores, and the progress box of that processing. It edits no
// dataset of the register (the base's show and close find no MainTable).
class TF_CartaCorrecaoEletronicaDetalheCTe : public frame::TF_DetailGrid5 {
public:
    explicit TF_CartaCorrecaoEletronicaDetalheCTe(TF_CartaCorrecaoEletronicaCTe& registro);

    TF_CartaCorrecaoEletronicaCTe& F_CartaCorrecaoEletronicaCTe;
    // The letter shown (ID_CTE_CCE); a new letter's key is drawn before its row exists.
    double idCTeCCe = 0;

    // The letter's items with their catalogue columns (cached; never applied: the processing stores them).
    db::Query* Q_CTeCCeItem;
    db::DataSource* DS_CTeCCeItem;
    // Scratch copy of the items for the dependency check.
    db::MemTable* Q_CTeCCeItemEspelho;
    // The CTe's contributor observations (plates, then drivers) for the event text.
    db::Query* Q_ObsCont;

    ui::Panel* pnlCodigo;
    ui::Label* lblCodigo;
    ui::Label* lblCodigoEvento;
    ui::GroupBox* grpCampos;
    ui::GridView* cxGridItens;
    ui::Panel* pnlBotoesItens;
    ui::Button* B_IncluirAlteracao;
    ui::Button* B_ExcluiAlteracao;
    ui::GroupBox* grpProcesso;
    ui::RichLog* logProgresso;

    // A new letter: a key from TALMO_FIS.SQ_CTE_CCE, the progress box cleared, the modal show.
    void gerenciarCCE();
    void limparFormulario();
    // "&OK" and "&Cancela" together.
    void habilitarControles(bool habilitar);
    // Every item whose field needs another group has an item of that group; the first failure is told
    // and the item editor opens on the missing group.
    bool verificaTagDependencia();

    void FormShow() override;
    // "&OK": closed period, registered letter, empty list, dependencies, then the processing.
    void B_GravaClick() override;
    // "&Cancela": closes and reads the register's letter list again.
    void B_SairClick() override;
    // The hidden "new": the closed-period refusal before the base's new row.
    void B_NovoClick() override;
    void B_IncluirAlteracaoClick();
    void B_ExcluiAlteracaoClick();

private:
    // The item editor, shown modally, freed and the box cleared on every path; before the show it may
    // be moved to a group.
    void abrirEditorItem(const QString& grupo);
    bool cartaRegistrada();
};

} // namespace cte
