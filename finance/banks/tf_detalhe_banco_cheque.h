#pragma once
// The seven cheque-position dialogs of the bank editor's page "Cheque": the line and column of one item of
// the cheque on the bank row being edited (F_Banco.DS_Banco), the year width and the due-date text for two of
// them. Nothing is saved here: the values go with the bank's save.
#include "frame/bases/tf_single_form.h"

namespace ui {
class DBComboBox;
class DBEdit;
class DBLookupComboBox;
} // namespace ui

namespace db {
class DataSource;
class MemTable;
} // namespace db

namespace finance {

// One item of the cheque.
struct ItemCheque {
    const char* classe;  // TF_Detalhe_Banco_Cheque_*
    const char* caption;
    const char* linha;   // line column of TALMO_FIN.BANCO
    const char* coluna;  // column column
    enum Extra { Nenhum, Ano, Vencimento } extra;
};

// Item 0 value, 1 and 2 the two lines in words, 3 payee, 4 city and date, 5 year, 6 due date.
const ItemCheque& ItemChequeBanco(int Item);

class TF_Detalhe_Banco_Cheque : public frame::TF_Single_Form {
public:
    TF_Detalhe_Banco_Cheque(ui::Form* owner, const ItemCheque& item);
    ~TF_Detalhe_Banco_Cheque() override;

    const ItemCheque& Item;
    ui::DBEdit* edtLinha;
    ui::DBEdit* edtColuna;
    ui::DBLookupComboBox* cbQtdCaracteres = nullptr; // year: ANO_QUANTIDADE_CASAS
    ui::DBEdit* edtDescricao = nullptr;              // due date: DESCRICAO_VENCIMENTO
    db::MemTable* Q_QtdCaracteres = nullptr;         // the two year widths
    db::DataSource* DS_QtdCaracteres = nullptr;

    void FormShow() override;
};

} // namespace finance
