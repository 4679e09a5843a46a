#pragma once
#include "cte/copy/cte_copiar_dialog.h"
#include "frame/bases/tf_detail_grid5.h"
#include <QVariant>

namespace db {
class DataSource;
class Dataset;
class Query;
} // namespace db

namespace frame {
class LookupField;
}

namespace ui {
class CheckBox;
class DateEdit;
class DBLookupComboBox;
class DBText;
class Edit;
class GroupBox;
class Label;
class Panel;
} // namespace ui

namespace cte {

class TF_Cte;

// Copy of a CTe of the register's company and emitter: the user picks the source, may replace its category,
// service type, finality and any of the five parties, and "&Copiar" has the database create the copy with a
// new key and number. The dialog edits no dataset of its own; it stays open for another copy.
class TF_CteCopiar : public frame::TF_DetailGrid5, public CteCopiarDialog {
public:
    explicit TF_CteCopiar(ui::Form* owner);
    // The source's close handlers touch the controls, which go first.
    ~TF_CteCopiar() override;

    ui::Form& window() override { return *this; }
    // edtCTe as the edit it is
    ui::Edit* cteEdit() const { return cteEdit_; }

    // series and species of the new number, from the category read last
    double serie = 0;
    QString especie;
    // 1 while edtCTe holds a key chosen in the search rather than a typed number
    double modoPesquisa = 0;

    db::DataSource* DS_DadosCte;
    db::Query* Q_TipoServico;
    db::DataSource* DS_TipoServico;
    db::Query* Q_FinalidadeEmissao;
    db::DataSource* DS_FinalidadeEmissao;
    db::Query* Q_NumeroDocumento;
    db::Query* Q_Copiar;

    // "Origem"
    ui::GroupBox* pnlOrigem;
    ui::Label* txtEmpresa;
    ui::Label* txtEmitente;
    ui::SpeedButton* btnCTe;
    ui::DBText* txtSerie;
    ui::DBText* txtDataEmissao;
    ui::DBText* txtDestinatario;
    ui::DBText* txtChave;
    ui::DBText* txtTipoServico;
    ui::DBText* txtFinalidadeEmissao;

    // "Destino"
    ui::GroupBox* pnlDestino;
    ui::CheckBox* chkCategoria;
    ui::Edit* edtCategoria;
    ui::SpeedButton* btnCategoria;
    ui::Label* txtCategoria;
    ui::CheckBox* chkTipoServico;
    ui::DBLookupComboBox* dbeTipoServico;
    ui::CheckBox* chkFinalidadeEmissao;
    ui::DBLookupComboBox* dbeFinalidadeEmissao;
    ui::CheckBox* chkRemetente;
    ui::Edit* edtRemetente;
    ui::SpeedButton* btnRemetente;
    ui::Label* txtRemetente;
    ui::CheckBox* chkDestinatario;
    ui::Edit* edtDestinatario;
    ui::SpeedButton* btnDestinatario;
    ui::Label* txtDestinatarioP;
    ui::CheckBox* chkExpedidor;
    ui::Edit* edtExpedidor;
    ui::SpeedButton* btnExpedidor;
    ui::Label* txtExpedidor;
    ui::CheckBox* chkRecebedor;
    ui::Edit* edtRecebedor;
    ui::SpeedButton* btnRecebedor;
    ui::Label* txtRecebedor;
    ui::CheckBox* chkTomador;
    ui::Edit* edtTomador;
    ui::SpeedButton* btnTomador;
    ui::Label* txtTomador;
    ui::CheckBox* chkVeiculo;
    ui::Label* lblDataDeclaracao;
    ui::DateEdit* edtDataDeclaracao;

    // --- handlers ---
    void FormShow() override;
    void FormClose(ui::CloseAction& Action) override;
    void edtCTeExit();
    void edtCTeKeyDown(int& Key);
    void btnCTeClick();
    void btnCategoriaClick();
    void edtCategoriaExit();
    void edtCategoriaKeyDown(int& Key);
    void btnRemetenteClick();
    void edtRemetenteExit();
    void edtRemetenteKeyDown(int& Key);
    void btnDestinatarioClick();
    void edtDestinatarioExit();
    void edtDestinatarioKeyDown(int& Key);
    void btnExpedidorClick();
    void edtExpedidorExit();
    void edtExpedidorKeyDown(int& Key);
    void btnRecebedorClick();
    void edtRecebedorExit();
    void edtRecebedorKeyDown(int& Key);
    void btnTomadorClick();
    void edtTomadorExit();
    void edtTomadorKeyDown(int& Key);
    void chkCategoriaClick();
    void chkTipoServicoClick();
    void chkFinalidadeEmissaoClick();
    void chkRemetenteClick();
    void chkDestinatarioClick();
    void chkExpedidorClick();
    void chkRecebedorClick();
    void chkTomadorClick();
    void dbeFinalidadeEmissaoClick();
    void Q_DadosCteAfterOpen(db::Dataset& DataSet);
    void Q_DadosCteAfterClose(db::Dataset& DataSet);
    // "&Copiar": the parties' activity, validaCopia, copiarCte, the message and the reset.
    void B_GravaClick() override;

    // --- internal operations ---
    // Ticks or unticks every box (each handler runs); the focus goes to "Categoria" with a source number,
    // else to the number.
    void desmarcaOpcoes(bool marcar);
    // The checks before a copy: a warning with the focus on the field and a silent abort.
    void validaCopia();
    // Key, number and copy in one transaction; commits after the call.
    void copiarCte();
    void mostraDataDeclaracao();
    void habilitaDataDeclaracao();

private:
    enum Parte { Remetente, Destinatario, Expedidor, Recebedor, Tomador };
    struct Party {
        ui::CheckBox* box;
        frame::LookupField* field;
        const char* sourceColumn;
        const char* role;
    };
    ui::Edit* cteEdit_;
    // the show has run: the parties' activity is checked from here on
    bool showing_ = false;
    Party parties_[5];
    frame::LookupField* categoryField_ = nullptr;

    QVariant empresa() const;
    QVariant emitente() const;
    bool hasSource() const;
    // Opens the source for a key of the register's company and emitter.
    void openSource(const QVariant& idCte);
    // A check box's handler for a code field: editable and searchable when ticked; read-only with the
    // source's value (0 without a source) and its exit run when unticked.
    void toggleCode(ui::CheckBox* box, frame::LookupField* field, const char* sourceColumn,
                    void (TF_CteCopiar::*exit)());
    void toggleList(ui::CheckBox* box, ui::DBLookupComboBox* list);
    void partyExit(int parte);
    void partySearch(int parte);
    // The inactive-party error: the label emptied, the focus back, a silent abort.
    void refuseInactive(int parte);
    bool inactive(int parte) const;
    QVariant partyId(int parte) const;
    // serie and especie of a category (0: the carrier's own).
    void readSeries(const QVariant& idCategoria);
    int chosen(const ui::DBLookupComboBox* list) const;
};

} // namespace cte
