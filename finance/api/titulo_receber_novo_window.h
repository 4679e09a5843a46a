#pragma once
// What the CTe editor uses of the receivable-title register TF_Titulo_Receber_Novo: its flags, its list and
// its own after-insert handler, its "&Novo" and "&Altera", and the window to release after one title edit.
// The register implements this contract and finance::installWindows() installs its creator.
#include "frame/api/creation_point.h"
#include <QtGlobal>

namespace db {
class Dataset;
class Query;
} // namespace db

namespace ui {
class Form;
class SpeedButton;
} // namespace ui

namespace finance {

class TituloReceberNovoWindow {
public:
    // Set: a posted title is linked to id_cte (when above 0). Clear after creation.
    bool cte = false;
    // The caller changes one existing title.
    bool avulsa = false;
    double id_cte = 0;

    // The title list (the register's main table): parameters EMPRESA, CHAVE, ABERTO, LIQUIDADO, VENCIDO.
    virtual db::Query& tituloReceber() = 0;
    // The register's own defaults of a new title; a caller's after-insert hook runs it first.
    virtual void Q_Titulo_ReceberAfterInsert(db::Dataset& DataSet) = 0;
    // "&Novo": the title editor, modally, on a new row of the list; "&Altera": on its current row.
    virtual ui::SpeedButton& novo() = 0;
    virtual ui::SpeedButton& altera() = 0;
    // "&Altera" with the editor read-only: every control disabled or read-only but its leave button, "&Novo",
    // "&Grava" and the instalments button hidden, the origin read-only; the instruction delete stays disabled.
    virtual void visualiza() = 0;
    virtual ui::Form& window() = 0;

protected:
    ~TituloReceberNovoWindow() = default;
};

// Created with the caller as owner; the caller releases the window after use.
frame::CreationPoint<TituloReceberNovoWindow*, ui::Form*>& tituloReceberNovoCreation();

// The title of the company in the register's editor, read-only (visualiza()), on a register of its own that is
// released afterwards, also after an error.
void VisualizaTituloReceber(ui::Form* owner, qint64 empresa, qint64 chave);

} // namespace finance
