#pragma once
#include "frame/bases/tf_detail_grid5.h"

namespace db {
class DataSource;
class Field;
} // namespace db

namespace frame {
class LookupField;
}

namespace ui {
class DBEdit;
class DBMemo;
class DBText;
class Label;
class Panel;
} // namespace ui

namespace cte {

// One sub-contracting expense of the CTe editor's list (its data source), stored at once by "&Grava":
// the carrier, the value and the note; date, species, expense type and document are shown only.
class TF_CteDetalheSubContratacao : public frame::TF_DetailGrid5 {
public:
    TF_CteDetalheSubContratacao(ui::Form* owner, db::DataSource* despesa);

    ui::Panel* pnlDados;
    ui::Label* lblEntidade;
    ui::DBEdit* edtCodigoEntidade;
    ui::SpeedButton* btnPesquisaEntidade;
    ui::DBText* txtNomeEntidade;
    ui::Label* lblValor;
    ui::DBEdit* edtValor;
    ui::Label* lblData;
    ui::DBEdit* edtData;
    ui::Label* lblDocumento;
    ui::DBEdit* edtDocumento;
    ui::Label* lblEspecieComissao;
    ui::DBEdit* edtEspecieComissao;
    ui::Label* lblTipoDespesa;
    ui::DBEdit* edtTipoDespesa;
    ui::Label* lblObservacao;
    ui::DBMemo* memObservacao;

    // The carriers' search; a chosen code runs the field's exit.
    void btnPesquisaEntidadeClick();
    void edtCodigoEntidadeKeyDown(int& Key);
    // No code empties the entity; a carrier's code takes its id and name (an inactive one is an error and
    // aborts); any other code is reported and emptied, without abort.
    void edtCodigoEntidadeExit();

private:
    db::Field& field(const char* name) const;
    void clearEntity();
    db::DataSource* despesa_;
    frame::LookupField* entidade_;
};

extern TF_CteDetalheSubContratacao* F_CteDetalheSubContratacao;

// An entity that is not active (or not there) is an error and a silent abort.
void refuseInactiveEntity(const db::Field& idEntidade);

} // namespace cte
