#pragma once
// "Exportação dos Produtos Expedidos - Manual": the shipped quantity and weight of each item of one of the
// return's new orders (list 0 of talmo.clausula_in), typed by hand. Each posted row is written at once, in the
// open transaction when there is one (the return wizard's), else in one of its own; items cannot be added or
// removed here.
#include "frame/bases/tf_single_form.h"

namespace db {
class DataSource;
class Query;
class UpdateSql;
} // namespace db

namespace ui {
class DBGrid;
class Edit;
class Label;
class Panel;
class SpeedButton;
} // namespace ui

namespace finance {

class TF_DevolucaoExportacaoProdutosManual : public frame::TF_Single_Form {
public:
    explicit TF_DevolucaoExportacaoProdutosManual(ui::Form* owner = nullptr);
    ~TF_DevolucaoExportacaoProdutosManual() override;

    ui::Panel* pnlPedido;
    ui::Edit* EditPedido; // the order's key, shown as "0" when none
    ui::SpeedButton* b_pedido;
    ui::Label* lblCliente;
    ui::DBGrid* DBGrid1;
    db::Query* Q_Item_Pedido; // parameter sequencial_pedido
    db::UpdateSql* UPD_Item_Pedido;
    db::DataSource* DS_Item_Pedido;

    void FormShow() override;
    void FormClose();
    void EditPedidoExit();
    void b_pedidoClick();

private:
    void postaItem();
};

} // namespace finance
