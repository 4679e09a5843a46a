#pragma once
// The modality lines of one payable title: the line query Q_Titulo_Modalidade (cached updates, parameter
// SEQUENCIAL_TITULO_PAGAR), its update object Upd_Titulo_Modalidade over the 73 columns of the row, and the
// data source the modality window binds its controls to. Registered on the window that owns them (the
// title editor).
#include <QStringList>
#include <QVariant>

namespace db {
class DataSource;
class Query;
class UpdateSql;
} // namespace db

namespace ui {
class Form;
}

namespace finance {

// The 73 columns of TALMO_FIN.TITULO_PAGAR_MODALIDADE the update object writes, key first.
const QStringList& colunasTituloPagarModalidade();

struct LinhasModalidadeTitulo {
    explicit LinhasModalidadeTitulo(ui::Form& dono);
    db::Query* Q_Titulo_Modalidade;
    db::UpdateSql* Upd_Titulo_Modalidade;
    db::DataSource* DS_Titulo_Modalidade;
    // Close, set the title, open.
    void abre(const QVariant& sequencialTitulo);
};

} // namespace finance
