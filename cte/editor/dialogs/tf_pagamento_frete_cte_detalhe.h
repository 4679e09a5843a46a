#pragma once
#include "frame/bases/tf_detail_grid5.h"

namespace db {
class DataSource;
class Dataset;
class Field;
class Query;
class UpdateSql;
} // namespace db

namespace frame {
class LookupField;
}

namespace ui {
class DBCheckBox;
class DBEdit;
class DBLookupComboBox;
class DBText;
class GridView;
class Label;
class PageControl;
class Panel;
class TabSheet;
} // namespace ui

namespace cte {

class TF_CteDetalhe;

// "Detalhes Pagamento de Frete": one freight payment of the CTe editor's list Q_PagamentoFrete, with its
// components and, for a payment in instalments, its instalments, each list edited in a dialog of its own
// that stores the row at once. Created for one use by the editor's buttons and freed afterwards. The
// window does not close while the components do not add up to the contract value or, for instalments,
// while none exists or instalments plus advance do not add up to it.
class TF_PagamentoFreteCTe_Detalhe : public frame::TF_DetailGrid5 {
public:
    explicit TF_PagamentoFreteCTe_Detalhe(TF_CteDetalhe& editor);

    TF_CteDetalhe& F_CteDetalhe;

    db::Query* Q_TipoPagamento;       // CODIGO, DESCRICAO, DESCRITIVO of talmo_fis.v_tipo_pagamento_frete
    db::Query* Q_AntecipacaoParcela;  // the three anticipation choices
    db::Query* Q_ComponentesPagFrete; // parameter ID_PAGAMENTO_FRETE
    db::Query* Q_InformacoesPagPrazo; // parameter ID_CTE_PAGAMENTO_FRETE
    db::DataSource* DS_TipoPagamento;
    db::DataSource* DS_AntecipacaoParcela;
    db::DataSource* DS_ComponentesPagFrete;
    db::DataSource* DS_InformacoesPagPrazo;
    db::UpdateSql* UPD_ComponentesPagFrete;
    db::UpdateSql* UPD_InformacoesPagPrazo;

    ui::Panel* pnlDados;
    ui::DBEdit* edtResponsavel;
    ui::SpeedButton* B_Entidade;
    ui::Label* lblNomeResponsavel;
    ui::DBLookupComboBox* lcbTipoPagamento;
    ui::DBEdit* edtValorTotalFrete;
    ui::DBEdit* edtValorContrato;
    ui::DBEdit* edtValorAdiantamento;
    ui::DBCheckBox* chkPermiteAnteciparAdiantamento;
    ui::DBCheckBox* chkTransporteAltoDesempenho;
    ui::DBLookupComboBox* lcbAntecipacaoParcela;
    ui::DBEdit* edtCnpjIpef;
    ui::DBEdit* edtBanco;
    ui::SpeedButton* B_Banco;
    ui::DBText* txtNomeBanco;
    ui::DBEdit* edtAgencia;
    ui::DBEdit* edtDigito;
    ui::DBEdit* edtChavePix;

    ui::PageControl* pcPagamento;
    ui::TabSheet* tbsComponentes; // "Componentes do Pagamento do Frete"
    ui::TabSheet* tbsPrazo;       // "Informações do Pagamento a Prazo"
    ui::SpeedButton* B_AddCompPag;
    ui::SpeedButton* B_ModPagFrete;
    ui::SpeedButton* B_ExcluiPagFrete;
    ui::GridView* grdComponentes;
    ui::SpeedButton* B_AddInfoPrazo;
    ui::SpeedButton* B_ModPagPrazo;
    ui::SpeedButton* B_ExcluiPagPrazo;
    ui::GridView* grdPrazo;

    void FormCreate() override;
    void FormShow() override;
    // The three sums (components, an instalment, instalments plus advance); a failure is shown, the payment
    // goes back into edit and the close is refused. Then the base close.
    void FormClose(ui::CloseAction& Action) override;

    // Components: adding saves the payment first; each opens TF_CompPagFreteCTe and reopens the list.
    void B_AddCompPagClick();
    void B_ModPagFreteClick();
    void B_ExcluiPagFreteClick();
    // Instalments, the same with TF_InfoPagPrazoCTe.
    void B_AddInfoPrazoClick();
    void B_ModPagPrazoClick();
    void B_ExcluiPagPrazoClick();

    // The word searches of the entity and the bank; a chosen value goes into its field and runs its exit.
    void B_EntidadeClick();
    void B_BancoClick();
    // The entity's short name beside its code; an unknown one is reported and cleared (no abort).
    void edtResponsavelExit();
    // The bank's name (an unknown one is reported, cleared and aborts); a bank clears the IPEF CNPJ.
    void edtBancoExit();
    // An IPEF CNPJ clears bank, its name, branch and digit.
    void edtCnpjIpefExit();
    void edtDigitoExit();
    void edtValorAdiantamentoExit();
    // The instalments page and the advance for type 1; switching to cash asks before deleting the
    // instalments and zeroes the advance.
    void lcbTipoPagamentoCloseUp();

    void habilitaCNPJIPEF(bool Habilitar);
    void habilitaDadosBancarios(bool Habilitar);
    void habilitaAntecipaAdiantamento(bool Habilitar);

    void Q_ComponentesPagFreteAfterInsert(db::Dataset& DataSet);
    void Q_ComponentesPagFreteBeforePost(db::Dataset& DataSet);
    void Q_InformacoesPagPrazoAfterInsert(db::Dataset& DataSet);
    void Q_InformacoesPagPrazoBeforePost(db::Dataset& DataSet);

    // The payment's IPEF CNPJ holds a digit (an unfilled mask is its literals alone).
    static bool cnpjPreenchido(const QString& cnpj);

private:
    db::Field& field(const char* name) const;
    bool editing() const;
    // Saves a payment being typed and puts it back into edit.
    void savePaymentFirst();
    void reopenComponents();
    void reopenInstalments();
    QString closeRefusal() const;
};

} // namespace cte
