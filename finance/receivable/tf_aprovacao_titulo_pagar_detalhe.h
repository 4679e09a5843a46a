#pragma once
// "Detalhes da Devolução": for a receivable title raised by a merchandise return, its order, invoice and agent,
// its collection instructions, the returned items with a discount and the agent's commission account of the
// order. The windows that supply the title live outside this module; their data are this window's plain
// inputs: the mode, the company and the title key and, in history mode, the order key.
#include "frame/bases/tf_consult_form.h"

namespace db {
class DataSource;
class Query;
} // namespace db

namespace ui {
class DBGrid;
class DBText;
class MenuItem;
class PageControl;
class Panel;
class PopupMenu;
class SpeedButton;
class TabSheet;
} // namespace ui

namespace finance {

class TF_AprovacaoTituloPagarDetalhe : public frame::TF_Consult_Form {
public:
    explicit TF_AprovacaoTituloPagarDetalhe(ui::Form* owner = nullptr);
    ~TF_AprovacaoTituloPagarDetalhe() override;

    // --- inputs ---
    // true: opened by the return order entry (history), the title's and the order's keys given; false
    // (approval): the company and the title given, the order read from the title.
    bool titulo_historico = false;
    qint64 empresa = 0;  // approval mode; history mode uses the current company
    double titulo = 0;   // sequencial_titulo_receber
    double pedido = 0;   // history mode: the order entry's current order

    // --- data ---
    db::Query* Q_Detalhes;      // sequencial_titulo_receber
    db::Query* Q_Instrucao;     // SEQUENCIAL_TITULO_RECEBER
    db::Query* Q_Comissao;      // sequencial_pedido
    db::Query* Q_ContaCorrente; // sequencial_pedido
    db::DataSource* DS_Detalhes;
    db::DataSource* DS_Instrucao;
    db::DataSource* DS_Comissao;
    db::DataSource* DS_ContaCorrente;

    // --- controls ---
    ui::SpeedButton* b_titulo; // "&Título Receber"
    ui::SpeedButton* b_pedido; // "&Pedido"
    ui::Panel* pnlCabecalho;
    ui::DBText* txtPedido;
    ui::DBText* txtNotaFiscal;
    ui::DBText* txtTitulo;
    ui::DBText* txtAgente;
    ui::PageControl* PageControl1;
    ui::TabSheet* tsInstrucoes;
    ui::TabSheet* tsItens;
    ui::TabSheet* tsContaCorrente;
    ui::DBGrid* dbgInstrucao;
    ui::DBGrid* dbgItens;
    ui::DBText* txtDescontoTotal;
    ui::DBText* txtDescComissao;
    ui::DBGrid* dbgContaCorrente;
    ui::DBText* txtValorPedido;
    ui::DBText* txtValorComissao;
    ui::DBText* txtExtornoComissao;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* TituloReceber1; // Ctrl+T
    ui::MenuItem* Pedido1;        // Ctrl+P

    void FormShow() override;
    void b_tituloClick();
    void b_pedidoClick();

private:
    void abre(db::Query* q, const char* parametro, const QVariant& valor);
};

} // namespace finance
