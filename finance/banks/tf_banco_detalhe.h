#pragma once
// "Detalhes do Banco": the editor of the register's current bank (F_Banco.DS_Banco), with its payment-file
// settings, cheque print positions, bar-code types, statement histories and financial products. Each list
// is read for the bank's code when the editor shows; a sub-row is never written for an unsaved bank.
#include "frame/bases/tf_detail_grid2.h"
#include <memory>

namespace db {
class DataSource;
class Dataset;
class Query;
class UpdateSql;
} // namespace db

namespace ui {
class CheckBox;
class DBCheckBox;
class DBComboBox;
class DBEdit;
class DBGrid;
class Label;
class MenuItem;
class PageControl;
class Panel;
class PopupMenu;
class SpeedButton;
class TabSheet;
} // namespace ui

namespace finance {

class TF_Banco;
class TF_Banco_Detalhe_Extrato_Bancario;
class TF_TipoCodBar;

class TF_Banco_Detalhe : public frame::TF_DetailGrid2 {
public:
    explicit TF_Banco_Detalhe(TF_Banco* registro);
    ~TF_Banco_Detalhe() override;

    TF_Banco* F_Registro;
    TF_TipoCodBar* F_TipoCodBar = nullptr;
    TF_Banco_Detalhe_Extrato_Bancario* F_Extrato = nullptr;

    // header
    ui::DBEdit* edtCodigo;   // "Banco"
    ui::DBEdit* edtNome;     // "Nome"
    ui::DBEdit* edtHomePage; // "Página Web"
    ui::DBCheckBox* ckbCorrespondente;
    ui::PageControl* PageControl1;
    ui::TabSheet* tsPagamento;
    ui::TabSheet* tsCheque;
    ui::TabSheet* tsTipos;
    ui::TabSheet* tsExtrato;
    ui::TabSheet* tsProdutos;
    // "Pagamento Eletrônico"
    ui::DBEdit* edtRemessa;
    ui::DBEdit* edtRetorno;
    ui::DBComboBox* cbLeiaute;
    ui::DBEdit* edtIspb;
    ui::DBEdit* edtVersaoLeiaute;
    ui::DBEdit* edtDensidade;
    ui::DBEdit* edtNumeroInicial;
    // "Cheque"
    ui::SpeedButton* btnChequeValor;
    ui::SpeedButton* btnChequeExtenso;
    ui::SpeedButton* btnChequeExtenso2;
    ui::SpeedButton* btnChequeNominal;
    ui::SpeedButton* btnChequeData;
    ui::SpeedButton* btnChequeAno;
    ui::SpeedButton* btnChequeVencimento;
    ui::DBEdit* edtQuantidadeCheques;
    ui::DBEdit* edtQuantidadeLinhas;
    ui::DBEdit* edtLargura;
    ui::DBEdit* edtDigitoImpressora;
    // "Tipos de Códigos de Barra"
    db::Query* Q_TipoCodBar;
    db::DataSource* DS_TipoCodBar;
    ui::DBGrid* gridTipos;
    ui::SpeedButton* btnAdicionaTipo;
    ui::SpeedButton* btnModificaTipo;
    ui::SpeedButton* btnExcluiTipo;
    ui::SpeedButton* btnCopiaTipo;
    ui::PopupMenu* pmTipos;
    // "Extrato Bancário"
    db::Query* Q_Historico;
    db::DataSource* DS_Historico;
    ui::DBGrid* gridHistoricos;
    ui::SpeedButton* btnAdicionaHistorico;
    ui::SpeedButton* btnModificaHistorico;
    ui::SpeedButton* btnExcluiHistorico;
    ui::PopupMenu* pmHistoricos;
    // "Produtos Financeiros"
    db::Query* Q_Produto;
    db::DataSource* DS_Produto;
    ui::DBGrid* gridProdutos;
    ui::SpeedButton* btnAdicionaProduto;
    ui::SpeedButton* btnExcluiProduto;

    void FormCreate() override;
    void FormShow() override;
    void FormDestroy();

    // Code, name and correspondent flag editable (window colour) or locked (menu colour).
    void HabilitaDadosBanco(bool Habilita);
    // The name and web page of the bank with the typed code; a new bank refuses a code that exists.
    void edtCodigoExit();

    void btnAdicionaTipoClick();
    void btnModificaTipoClick();
    void btnExcluiTipoClick();
    void btnCopiaTipoClick();
    void Q_TipoCodBarAfterInsert(db::Dataset& DataSet);
    void Q_TipoCodBarBeforePost(db::Dataset& DataSet);

    void btnAdicionaHistoricoClick();
    void btnModificaHistoricoClick();
    void btnExcluiHistoricoClick();
    void Q_HistoricoAfterInsert(db::Dataset& DataSet);
    void Q_HistoricoBeforePost(db::Dataset& DataSet);

    void btnAdicionaProdutoClick();
    void btnExcluiProdutoClick();

    // The cheque-position dialog of the item (0 value … 6 due date), shown modally and freed.
    void AbreDetalheCheque(int Item);

    // The three lists read again for the bank's code.
    void AbreListas();

private:
    // A bank row in edit or insert state saved and put back into edit.
    void gravaBancoAntes();
    // A bank row in browse state put into edit.
    void bancoEmEdicao();
    std::unique_ptr<db::UpdateSql> updTipos_, updHistoricos_, updProdutos_;
};

} // namespace finance
