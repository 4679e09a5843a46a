#pragma once
#include "platform/db/data_source.h"
#include "platform/db/mem_table.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/edit.h"
#include "platform/ui/form.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"

// A small window of the kind the system builds: a tool bar, data-aware edits over a memory table and a
// grid of the same rows with a tick column.
class TF_Cliente : public ui::Form {
public:
    explicit TF_Cliente(ui::Form* owner = nullptr);

    db::MemTable* T_Cliente;
    db::DataSource* DS_Cliente;
    ui::ToolBar* ToolBar1;
    ui::SpeedButton* B_Grava;
    ui::SpeedButton* B_Sair;
    ui::Panel* pnlDados;
    ui::DBEdit* edtNome;
    ui::DBEdit* edtCep;
    ui::DBEdit* edtCnpj;
    ui::DBEdit* edtValor;
    ui::Edit* edtBusca;
    ui::GridView* cxgCliente;
    ui::GridColumn* colSel;
    ui::GridColumn* colNome;
    ui::GridColumn* colSituacao;
    ui::GridColumn* colValor;

    // Adds a row (id, name, CEP, situation, value).
    void addRow(int id, const QString& nome, const QString& cep, const QString& situacao, double valor);
};
