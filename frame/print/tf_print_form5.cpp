/*
 * Extends the common print dialog with a preview and with exports to PDF and spreadsheet. The
 * caller hands in the query or the report; the spreadsheet exports copy the rows into a SheetTable
 * in memory and then write it with XlsxWriter in one go. exportar_relatorio opens a dialog that in
 * turn calls exportar_pdf or exportar_excel2 through F_Print_Form5, and exportar_excel2 goes on to
 * AbrePlanilha when the user agrees.
 */
#include "frame/print/tf_print_form5.h"
#include "frame/print/tf_preview.h"
#include "frame/print/tf_relatorio_exportar.h"
#include "frame/routines/file_routines.h"
#include "platform/db/query.h"
#include "platform/db/value_conversion.h"
#include "platform/report/document_output.h"
#include "platform/report/report.h"
#include "platform/sys/desktop.h"
#include "platform/sys/sheet_table.h"
#include "platform/sys/xlsx_writer.h"
#include "platform/ui/messages.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"
#include "platform/ui/wait_cursor.h"
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <utility>

namespace frame {

TF_Print_Form5* F_Print_Form5 = nullptr;

namespace {

const QString kExported = QStringLiteral("Relatório exportado com sucesso");

// Zero or a negative request means all columns, and a larger one is cut to the field count so that
// field(c) stays in range: with 8 fields, 0 gives 8, 5 gives 5 and 20 gives 8.
int columnCount(const db::Dataset& ds, int pedidas)
{
    return pedidas <= 0 ? ds.fieldCount() : std::min(pedidas, ds.fieldCount());
}

} // namespace

TF_Print_Form5::TF_Print_Form5(ui::Form* owner, const QString& name)
    : FormImpressao(owner, name)
{
    memosKeepEnter_ = true;
    B_Visualiza->setHint(QStringLiteral("Exibir o relatório em vídeo"));
    B_Imprime->setHint(QStringLiteral("Imprimir o relatório"));
    B_Exportar = new ui::SpeedButton(ToolBar1, QStringLiteral("B_Exportar"), QStringLiteral("E&xportar"));
    B_Exportar->setHint(QStringLiteral("Exportar"));
    // This button and B_Envia get no onClick here, so a descendant that shows one must also set
    // its handler.
    B_Exportar->setVisible(false);
    B_Envia = new ui::SpeedButton(ToolBar1, QStringLiteral("B_Envia"), QStringLiteral("&Envia"));
    B_Envia->setHint(QStringLiteral("Enviar E-mail"));
    B_Envia->setVisible(false);
    B_Sair = new ui::SpeedButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"));
    B_Sair->setHint(QStringLiteral("Fechar a janela"));
    B_Sair->onClick = [this] { B_SairClick(B_Sair); };
}

void TF_Print_Form5::ToolButton6Click(ui::Component*) { close(); }

void TF_Print_Form5::Preview(ui::Component*, report::Report& Report)
{
    F_Preview = ui::createForm<TF_Preview>();
    // Execute returns when the window closes, so the viewer can be freed on leaving. The exchange
    // empties F_Preview before free runs, also when Execute throws, so the global never points at
    // a freed form.
    const auto libera = qScopeGuard([] { std::exchange(F_Preview, nullptr)->free(); });
    F_Preview->Execute(Report);
}

bool TF_Print_Form5::confirmOverwrite(const QString& caminho)
{
    if (!QFileInfo::exists(caminho))
        return true;
    return ui::messageDlg(QStringLiteral("O Arquivo informado já existe. ") + QStringLiteral("\r\n")
                              + QStringLiteral("Deseja sobrescrever o arquivo existente?"),
                          ui::mtWarning, ui::mbYesNo)
           == ui::mrYes;
}

void TF_Print_Form5::exportar_pdf(report::Report& ppRelatorio, const QString& caminho)
{
    if (!confirmOverwrite(caminho))
        return;
    // Rendering comes after the overwrite question, so a refusal costs no layout work.
    report::DocumentOutput::savePdf(ppRelatorio.render(), caminho);
    ui::messageDlg(kExported, ui::mtInformation, ui::mbOK);
}

void TF_Print_Form5::exportar_excel(db::Query& Q_Registro, const QString& caminho, int NumeroTotalColunas)
{
    if (!confirmOverwrite(caminho))
        return;
    sys::SheetTable table;
    {
        // The inner block destroys the wait cursor before the file is written and the message box
        // opens.
        ui::WaitCursor wait;
        const int n = columnCount(Q_Registro, NumeroTotalColunas);
        for (int c = 0; c < n; ++c)
            table.columns.push_back({Q_Registro.field(c).displayName(), QString()});
        // The walk moves the caller's query and leaves it past the last row, so a caller that
        // cares about the current record must restore it.
        for (Q_Registro.first(); !Q_Registro.eof(); Q_Registro.next()) {
            QVariantList row;
            for (int c = 0; c < n; ++c) {
                const QString text = Q_Registro.field(c).asString();
                double number = 0;
                QDateTime date;
                // The order of the tests decides the cell type. Empty text gives a blank cell, and
                // a number is tried before a date, so text that both parsers accept becomes a
                // number; what neither accepts stays text.
                if (text.isEmpty())
                    row << QVariant();
                else if (db::parseNumber(text, number))
                    row << number;
                else if ((date = db::parseDateTime(text)).isValid())
                    row << date;
                else
                    row << text;
            }
            table.rows.push_back(row);
        }
    }
    sys::XlsxWriter::write(table, caminho);
    ui::messageDlg(kExported, ui::mtInformation, ui::mbOK);
}

// Cell types come from the declared field types, not from how the text reads, so digits in a text
// field stay text. A caller that wants a question before a file is replaced must ask it first.
void TF_Print_Form5::exportar_excel2(db::Query& Q_Registro, const QString& caminho)
{
    try {
        sys::SheetTable table;
        table.sheetName = QStringLiteral("Relatório");
        for (const db::Field* f : Q_Registro.fields())
            table.columns.push_back({f->displayName(), QString()});
        for (Q_Registro.first(); !Q_Registro.eof(); Q_Registro.next()) {
            QVariantList row;
            for (const db::Field* f : Q_Registro.fields()) {
                // Nulls are handled before the switch so that a missing amount or date becomes a
                // blank cell and not a converted value.
                if (f->isNull()) {
                    row << QVariant();
                    continue;
                }
                switch (f->dataType()) {
                case db::FieldType::Float:
                case db::FieldType::Numeric: row << f->asFloat(); break;
                case db::FieldType::Integer:
                case db::FieldType::LargeInt: row << f->asInteger(); break;
                case db::FieldType::Date:
                case db::FieldType::DateTime: row << f->asDateTime(); break;
                default: row << f->displayText(); break;
                }
            }
            table.rows.push_back(row);
        }
        // The workbook is always of the Excel 2007 format, whatever the name ends with.
        sys::XlsxWriter::write(table, caminho);
    } catch (const std::exception& e) {
        // Failures while reading rows land here as well as failures while writing. The reason
        // found for the path is preferred, and the exception's own text fills in when there is
        // none; the return skips the offer to open the file.
        const QString motivo = MotivoFalhaGravacao(caminho);
        ui::messageDlg(
            QStringLiteral("Erro ao Gerar Arquivo! Não foi possível gravar o arquivo \"%1\": %2.")
                .arg(QDir::toNativeSeparators(caminho), motivo.isEmpty() ? QString::fromUtf8(e.what()) : motivo),
            ui::mtInformation, ui::mbOK);
        return;
    }
    if (ui::messageBox(QStringLiteral("Exportação concluída! ") + QStringLiteral("\r\n")
                           + QStringLiteral("Deseja visualizar a planilha?"),
                       QStringLiteral(".:: Processo Concluído ::."), ui::mtConfirmation, ui::mbYesNo)
        == ui::mrYes)
        AbrePlanilha(caminho);
}

void TF_Print_Form5::exportar_relatorio(db::Query& Q_Registro, report::Report& ppRelatorio, int NumeroTotalColunas)
{
    F_RelatorioExportar = ui::createForm<TF_RelatorioExportar>();
    ui::FormPtr<TF_RelatorioExportar> janela(F_RelatorioExportar);
    // The dialog borrows the query and the report by pointer. They must be set before showModal,
    // because its save button reads them, and must stay alive until it returns.
    janela->Q_Registro = &Q_Registro;
    janela->ppRelatorio = &ppRelatorio;
    janela->NumeroTotalColunas = NumeroTotalColunas;
    janela->showModal();
}

void TF_Print_Form5::AbrePlanilha(const QString& Arquivo)
{
    // its own box, naming the spreadsheet programs and where the file is
    if (QFileInfo(Arquivo).isFile() && sys::Desktop::openFile(Arquivo))
        return;
    ui::messageBox(QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.")
                       + QStringLiteral("\r\n")
                       + QStringLiteral("Verifique se algum destes softwares estão instalado!")
                       + QStringLiteral("\r\nO arquivo está em: ") + QDir::toNativeSeparators(QFileInfo(Arquivo).absoluteFilePath()),
                   QStringLiteral(".:: Advertência ::."), ui::mtWarning, ui::mbOK);
}

} // namespace frame
