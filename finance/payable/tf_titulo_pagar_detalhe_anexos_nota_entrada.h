#pragma once
// The attachments of a purchase invoice, read only: its own, those of its titles (direct, through its
// instalments) and those of the titles that pay a settlement with the invoice. A click on the file name
// opens the file.
#include "frame/bases/tf_single_form5.h"
#include <QVariant>

namespace db {
class DataSource;
class Query;
} // namespace db

namespace ui {
class DBGrid;
}

namespace finance {

class TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada : public frame::TF_Single_Form5 {
public:
    explicit TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada(ui::Form* owner = nullptr);

    db::Query* Q_NotaEntradaAnexos;
    db::DataSource* DS_NotaEntradaAnexos;
    ui::DBGrid* dbgAnexos;

    // Opens the list for the invoice; false when it has no rows.
    bool abre(const QVariant& sequencialNotaEntrada);
    // The current row's file written and opened (TIPO "N" from the invoice's table, else the title's).
    void abreArquivo();
};

} // namespace finance
