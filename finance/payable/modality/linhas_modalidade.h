#pragma once
// The modality lines of one payable title: the line query Q_Titulo_Modalidade (cached updates, parameter
// SEQUENCIAL_TITULO_PAGAR), its update object Upd_Titulo_Modalidade over the 73 columns of the row, and the
// data source the modality window binds its controls to. Registered on the window that owns them (the
// title editor).
#include "platform/db/decimal.h"
#include <QStringList>
#include <QVariant>
#include <optional>

namespace db {
class DataSource;
class Query;
class UpdateSql;
} // namespace db

namespace ui {
class DBGrid;
class Form;
class Label;
class MenuItem;
class PopupMenu;
class SpeedButton;
} // namespace ui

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

    // The totals of the title's lines: one row when it has lines (VALOR_TOTAL without the rejected lines,
    // VALOR_MODALIDADE_BAIXADA of the lines with payments), none otherwise.
    db::Query* Q_Total_Modalidade;
    void abreTotal(const QVariant& sequencialTitulo);
    db::Decimal valorTotal() const;             // 0 without a row
    db::Decimal valorModalidadeBaixada() const; // 0 without a row
    // The open line total: VALOR_TOTAL - VALOR_MODALIDADE_BAIXADA.
    db::Decimal totalAberto() const { return valorTotal() - valorModalidadeBaixada(); }

    // The editor's tab "Modalidade Pagamento" (built by the editor's part of the lines).
    ui::Label* lblValorCarteira = nullptr;
    ui::Label* txtValorCarteira = nullptr;
    ui::DBGrid* dbgModalidade = nullptr;
    ui::SpeedButton* SpeedButton1 = nullptr; // "Ad&iciona"
    ui::SpeedButton* SpeedButton2 = nullptr; // "&Modifica"
    ui::SpeedButton* SpeedButton3 = nullptr; // "Excl&ui"
    ui::PopupMenu* pmModalidade = nullptr;
    // The title's unassigned value as the last opening of the lines computed it; written into the title by
    // its next save (none when the opening leaves the stored value as it is).
    std::optional<db::Decimal> valorCarteira;
};

} // namespace finance
