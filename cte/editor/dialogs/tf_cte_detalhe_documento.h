#pragma once
#include "frame/bases/tf_detail_grid5.h"

namespace frame {
class LookupField;
}

namespace ui {
class DBCheckBox;
class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBText;
class GroupBox;
class Label;
class Panel;
class SpeedButton;
} // namespace ui

namespace cte {

class TF_CteDetalhe;

// A paper or producer invoice of the CTe with its taxes, totals and pickup place, on the editor's
// paper-invoice list; stored by its own save. Postal codes go through the editor's TF_CEP.
class TF_CteDetalheDocumento : public frame::TF_DetailGrid5 {
public:
    explicit TF_CteDetalheDocumento(TF_CteDetalhe& editor);

    TF_CteDetalhe& F_CteDetalhe;

    ui::Panel* pnlDados;
    ui::Label* lblSerie;
    ui::DBEdit* edtSerie;
    ui::Label* lblNumero;
    ui::DBEdit* edtNumero;
    ui::Label* lblDataEmissao;
    ui::DBDateEdit* edtDataEmissao;
    ui::Label* lblCFOP;
    ui::DBEdit* edtCFOP;
    ui::SpeedButton* btnCFOP;
    ui::DBText* txtNomeCFOP;
    ui::Label* lblBaseCalculoICMS;
    ui::DBEdit* edtBaseCalculoICMS;
    ui::Label* lblValorICMS;
    ui::DBEdit* edtValorICMS;
    ui::Label* lblBaseCalculoICMSST;
    ui::DBEdit* edtBaseCalculoICMSST;
    ui::Label* lblValorICMSST;
    ui::DBEdit* edtValorICMSST;
    ui::Label* lblTotalProdutos;
    ui::DBEdit* edtTotalProdutos;
    ui::Label* lblTotalNota;
    ui::DBEdit* edtTotalNota;
    ui::Label* lblInscricaoEstadual;
    ui::DBEdit* edtInscricaoEstadual; // upper case
    ui::Label* lblCNPJ;
    ui::DBEdit* edtCNPJ;
    ui::DBCheckBox* chkRetiradaDiferente; // RETIRADA_DIFERENTE 1 ticked, 0 not
    ui::GroupBox* gbRetirada;
    ui::Label* lblRetiradaCNPJ;
    ui::DBEdit* edtRetiradaCNPJ;
    ui::Label* lblRetiradaRazaoSocial;
    ui::DBEdit* edtRetiradaRazaoSocial;
    ui::Label* lblRetiradaEndereco;
    ui::DBEdit* edtRetiradaEndereco;
    ui::Label* lblRetiradaNumero;
    ui::DBEdit* edtRetiradaNumero;
    ui::Label* lblRetiradaBairro;
    ui::DBEdit* edtRetiradaBairro;
    ui::Label* lblRetiradaCidade;
    ui::DBEdit* edtRetiradaCidade; // filled from the postal code: always locked
    ui::Label* lblRetiradaUF;
    ui::DBComboBox* cbxRetiradaUF; // the 27 state codes; always locked
    ui::Label* lblRetiradaCEP;
    ui::DBEdit* edtRetiradaCEP;
    ui::SpeedButton* btnRetiradaCEP;

    // Focus on "Série", the pickup box applied, "CNPJ" and "Inscrição Estadual" shown only when the
    // company validates and requires the fiscal data.
    void FormShow() override;
    // Unticked in edit or insert: the pickup columns are cleared. Then the pickup inputs and the CEP
    // button open (ticked) or lock; "Cidade" and "UF" stay locked.
    void chkRetiradaDiferenteClick();
    // The address search of TF_CEP for a row put into edit first; only while the button is enabled.
    void btnRetiradaCEPClick();
    // In edit or insert, a CEP is looked up; not found or failing: the message, the focus back, abort.
    void edtRetiradaCEPExit();

private:
    frame::LookupField* cfopField_;
    // 0: the found address into the row and the focus on "Número"; -1 and other answers: their message
    // and the focus on "CEP".
    bool takeAddress(int answer);
};

extern TF_CteDetalheDocumento* F_CteDetalheDocumento;

} // namespace cte
