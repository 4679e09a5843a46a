/*
 * Shows the invoice layouts in a read-only grid and passes inserting, changing and deleting to a
 * detail form, which also edits the layout itself. The detail form is created in FormCreate and
 * freed in FormDestroy, so the button handlers need FormCreate to have run. Both forms share
 * MainTable: the handlers set on it here number a new row and refuse a repeated description,
 * wherever the row is posted from. Apart from the grid, two methods define a paper form and select
 * it for printing.
 */
#include "edoc/printing/tf_layout_nota_fiscal.h"
#include "edoc/api/impressao_documentos.h"
#include "edoc/printing/tf_layout_nota_fiscal_detalhe.h"
#include "frame/routines/database_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/update_sql.h"
#include "platform/sys/printer_forms.h"
#include "platform/sys/printers.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/abort.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include <QPrinterInfo>
#include <stdexcept>

namespace edoc {

namespace {

// The printer the application prints on: the system's default, else the first installed.
QString impressoraAtual()
{
    // The system's default is used only if it is also among the listed printers.
    const QString padrao = QPrinterInfo::defaultPrinterName();
    const QStringList todas = sys::printerNames();
    if (!padrao.isEmpty() && todas.contains(padrao))
        return padrao;
    // With no printer installed this gives an empty string, which SetFormToPrinter tests for.
    return todas.value(0);
}

} // namespace

void MostraLayoutNotaFiscal()
{
    ui::FormPtr<TF_LayoutNotaFiscal> janela = ui::makeForm<TF_LayoutNotaFiscal>();
    janela->showModal();
}

TF_LayoutNotaFiscal::TF_LayoutNotaFiscal(ui::Form* owner)
    : frame::TF_EntryGrid5(owner, QStringLiteral("F_LayoutNotaFiscal"))
{
    setCaption(QStringLiteral("Layout Nota Fiscal"));
    MainTable->setSql(db::sqlLines(uR"sql(
        SELECT L.*
          FROM TALMO_FIS.LAYOUT_NOTA_FISCAL L
        /* Clausula WHERE */
        /* Clausula ORDER BY */
         ORDER BY L.ID_LAYOUT_NOTA_FISCAL
        )sql"));
    // Only the description is written. The LAYOUT column is read by the L.* above but is saved
    // separately, by the detail form's GravaLayout.
    UPD_MainTable->modifySql = db::sqlLines(uR"sql(
        UPDATE TALMO_FIS.LAYOUT_NOTA_FISCAL
           SET DESCRICAO = :DESCRICAO
         WHERE ID_LAYOUT_NOTA_FISCAL = :OLD_ID_LAYOUT_NOTA_FISCAL
        )sql");
    // A new row is stored without a LAYOUT, and the detail form then starts from a blank report.
    UPD_MainTable->insertSql = db::sqlLines(uR"sql(
        INSERT INTO TALMO_FIS.LAYOUT_NOTA_FISCAL (ID_LAYOUT_NOTA_FISCAL, DESCRICAO)
        VALUES (:ID_LAYOUT_NOTA_FISCAL, :DESCRICAO)
        )sql");
    UPD_MainTable->deleteSql = {QStringLiteral(
        "DELETE FROM TALMO_FIS.LAYOUT_NOTA_FISCAL WHERE ID_LAYOUT_NOTA_FISCAL = :OLD_ID_LAYOUT_NOTA_FISCAL")};
    // Both handlers act on the table rather than on the buttons, so they hold for the detail
    // form's changes too.
    MainTable->afterInsert = [this](db::Dataset& ds) { MainTableAfterInsert(ds); };
    MainTable->beforePost = [this](db::Dataset& ds) { MainTableBeforePost(ds); };

    cxGridPrincipal = new ui::Panel(this, QStringLiteral("cxGridPrincipal"));
    cxGridPrincipal->setAlign(ui::Align::Client);
    cxGridPrincipal->setBevelOuter(ui::Bevel::None);
    cxGridPrincipalDBTableView1 = new ui::GridView(cxGridPrincipal, QStringLiteral("cxGridPrincipalDBTableView1"));
    cxGridPrincipalDBTableView1->setAlign(ui::Align::Client);
    cxGridPrincipalDBTableView1->setDataSource(DS_MainTable);
    // The grid itself does not edit; a double click on a cell leads to editFromGrid instead.
    cxGridPrincipalDBTableView1->setEditing(false);
    for (const auto& [campo, titulo] : {std::pair{"ID_LAYOUT_NOTA_FISCAL", "Código"}, std::pair{"DESCRICAO", "Descrição"}}) {
        const QString field = QString::fromLatin1(campo);
        ui::GridColumn* c = cxGridPrincipalDBTableView1->addColumn(field, QString::fromUtf8(titulo),
                                                                   QStringLiteral("cxGridPrincipalDBTableView1") + field);
        c->setReadOnly(true);
    }
    cxGridPrincipalDBTableView1->onCellDblClick = [this](int, ui::GridColumn&) { editFromGrid(); };
    B_Localiza->setVisible(false);
    B_Print->setVisible(false);
    setSize(560, 420);
}

void TF_LayoutNotaFiscal::FormCreate()
{
    TF_EntryGrid5::FormCreate();
    F_LayoutNotaFiscalDetalhe = ui::createForm<TF_LayoutNotaFiscalDetalhe>(*this);
}

void TF_LayoutNotaFiscal::FormShow()
{
    TF_EntryGrid5::FormShow();
    // Closing first forces the rows to be read again each time the window is shown.
    MainTable->close();
    MainTable->open();
}

void TF_LayoutNotaFiscal::FormDestroy()
{
    TF_EntryGrid5::FormDestroy();
    // The member is set to null before the form is freed, so it does not point to a freed form.
    if (F_LayoutNotaFiscalDetalhe)
        std::exchange(F_LayoutNotaFiscalDetalhe, nullptr)->free();
}

void TF_LayoutNotaFiscal::B_NovoClick() { F_LayoutNotaFiscalDetalhe->NovoRegistro(MainTable); }

void TF_LayoutNotaFiscal::B_AlteraClick()
{
    TF_EntryGrid5::B_AlteraClick();
    F_LayoutNotaFiscalDetalhe->AlteraRegistro(MainTable);
}

void TF_LayoutNotaFiscal::B_ExcluiClick()
{
    TF_EntryGrid5::B_ExcluiClick();
    F_LayoutNotaFiscalDetalhe->ExcluiRegistro(MainTable, true, 0);
}

// Takes the key from the sequence as soon as the row is inserted, not when it is posted. The code
// is thus visible while typing and ready for the check in MainTableBeforePost; a cancelled insert
// leaves a gap in the numbers.
void TF_LayoutNotaFiscal::MainTableAfterInsert(db::Dataset&)
{
    MainTable->fieldByName(QStringLiteral("ID_LAYOUT_NOTA_FISCAL"))
        .setValue(frame::ProximoValorSequencia(QStringLiteral("TALMO_FIS.SQ_LAYOUT_NOTA_FISCAL")));
}

void TF_LayoutNotaFiscal::MainTableBeforePost(db::Dataset&)
{
    // a layout is found by its description: two may not share one
    const QString descricao = MainTable->fieldByName(QStringLiteral("DESCRICAO")).asString().trimmed();
    db::Query q;
    q.setSql(QStringLiteral("SELECT 1 FROM TALMO_FIS.LAYOUT_NOTA_FISCAL WHERE DESCRICAO = :DESCRICAO"
                            " AND ID_LAYOUT_NOTA_FISCAL <> :ID_LAYOUT_NOTA_FISCAL"));
    q.paramByName(QStringLiteral("DESCRICAO")).setAsString(descricao);
    // The row's own key is left out of the search, so saving a layout with its description
    // unchanged is not taken for a duplicate.
    q.paramByName(QStringLiteral("ID_LAYOUT_NOTA_FISCAL")).setAsFloat(MainTable->fieldByName(QStringLiteral("ID_LAYOUT_NOTA_FISCAL")).asFloat());
    q.open();
    if (!q.isEmpty()) {
        ui::messageDlg(QStringLiteral("Já existe um layout com a descrição %1! Por favor, verifique!").arg(descricao),
                       ui::mtError, ui::mbOK);
        // The message comes first, then abort keeps the post from going on.
        ui::abort();
    }
}

// ---- paper forms

void TF_LayoutNotaFiscal::SetCustomForm(const QString& FormName, int ax, int ay)
{
    // Without a printer this returns quietly, while SetFormToPrinter throws in the same situation.
    if (sys::printerNames().isEmpty())
        return;
    // replaced by name and selected by name (never by its position among the printer's forms)
    sys::PrinterForms::define(FormName, ax, ay);
    sys::PrinterForms::select(FormName);
}

void TF_LayoutNotaFiscal::SetFormToPrinter(const QString& FormName)
{
    // The form goes to the printer chosen by impressoraAtual, not to one named by the caller.
    const QString impressora = impressoraAtual();
    if (impressora.isEmpty())
        throw std::runtime_error("OpenPrinter() failed.");
    // The form must already be defined, for instance by SetCustomForm; an unknown name ends in an
    // exception before the printer's default is touched.
    if (!sys::PrinterForms::find(FormName))
        throw std::runtime_error("Falha no WinSpool.SetPrinter().");
    sys::PrinterForms::setDefault(impressora, FormName);
}

} // namespace edoc
