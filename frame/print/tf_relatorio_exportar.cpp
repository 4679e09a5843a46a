/*
 * Asks for a path and a format and runs the matching export. The caller sets Q_Registro and
 * ppRelatorio before showing the dialog; B_LocalizaClick then passes one of them to the
 * TF_Print_Form5 held in F_Print_Form5. That form is created in FormCreate and released in
 * FormDestroy, so it is there for as long as the dialog is.
 */
#include "frame/print/tf_relatorio_exportar.h"
#include "frame/print/tf_print_form5.h"
#include "frame/routines/file_routines.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/speed_button.h"

namespace frame {

TF_RelatorioExportar* F_RelatorioExportar = nullptr;

TF_RelatorioExportar::TF_RelatorioExportar(ui::Form* owner)
    : TF_Consult_Form5(owner, QStringLiteral("F_RelatorioExportar"))
{
    setCaption(QStringLiteral("Exportar"));
    B_Localiza->setCaption(QStringLiteral("&Salvar"));
    B_Localiza->setHint(QStringLiteral("Salvar"));
    b_detalhe->setVisible(false);
    b_imprime->setVisible(false);

    Label1 = new ui::Label(this, QStringLiteral("Label1"), QStringLiteral("Caminho"));
    caminho = new ui::Edit(this, QStringLiteral("caminho"));
    caminho->setWidth(360);
    b_arquivo = new ui::SpeedButton(this, QStringLiteral("b_arquivo"), QStringLiteral("..."));
    b_arquivo->onClick = [this] { b_arquivoClick(); };
    newRow();
    Label2 = new ui::Label(this, QStringLiteral("Label2"), QStringLiteral("Formato"));
    cxComboFormaExportar = new ui::ComboBox(this, QStringLiteral("cxComboFormaExportar"));
    cxComboFormaExportar->setStyle(ui::ComboStyle::DropDownList);
    cxComboFormaExportar->setItems({QStringLiteral("Excel"), QStringLiteral("PDF")});
}

void TF_RelatorioExportar::FormCreate()
{
    TF_Consult_Form5::FormCreate();
    F_Print_Form5 = ui::createForm<TF_Print_Form5>();
}

void TF_RelatorioExportar::FormDestroy()
{
    TF_Consult_Form5::FormDestroy();
    if (F_Print_Form5) {
        TF_Print_Form5* f = F_Print_Form5;
        // The global is emptied before free, so code that runs during the release cannot reach the
        // form through it.
        F_Print_Form5 = nullptr;
        f->free();
    }
    // The test keeps the pointer intact when it already refers to another instance.
    if (F_RelatorioExportar == this)
        F_RelatorioExportar = nullptr;
}

void TF_RelatorioExportar::FormShow()
{
    TF_Consult_Form5::FormShow();
    // Index 0 is "Excel", so each showing starts with that format, whatever was chosen before.
    cxComboFormaExportar->setItemIndex(0);
}

void TF_RelatorioExportar::b_arquivoClick()
{
    const QString nome = ui::saveFile(QString(), caminho->text(), QStringLiteral("Excel (*.xlsx)"));
    // An empty name means nothing was chosen, and the path already typed is kept.
    if (nome.isEmpty())
        return;
    caminho->setText(ComExtensao(nome, QStringLiteral(".xlsx")));
}

void TF_RelatorioExportar::B_LocalizaClick()
{
    TF_Consult_Form5::B_LocalizaClick();
    const QString arquivo = caminho->text();
    if (arquivo.isEmpty()) {
        ui::messageDlg(QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"),
                       ui::mtInformation, ui::mbOK);
        caminho->setFocus();
        return;
    }
    // The chosen format decides; its extension is added when the name lacks it.
    if (cxComboFormaExportar->text() == QLatin1String("PDF")) {
        // The format texts compared here must match the items set in the constructor; a renamed
        // item would match neither branch. Without a report, or without a query in the Excel
        // branch, nothing is written.
        if (ppRelatorio)
            F_Print_Form5->exportar_pdf(*ppRelatorio, ComExtensao(arquivo, QStringLiteral(".pdf")));
    } else if (cxComboFormaExportar->text() == QLatin1String("Excel")) {
        if (Q_Registro)
            F_Print_Form5->exportar_excel2(*Q_Registro, ComExtensao(arquivo, QStringLiteral(".xlsx")));
    }
}

} // namespace frame
