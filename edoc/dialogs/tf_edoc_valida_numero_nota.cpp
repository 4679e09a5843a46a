/*
 * Lets the user go on only after typing the number the program expects next. The caller sets
 * v_numero_nota before showing the form, and SpeedButton2Click compares the typed text with it.
 * Each refusal leaves the handler before the base class call that accepts the dialog.
 */
#include "edoc/dialogs/tf_edoc_valida_numero_nota.h"
#include "frame/routines/conversion_error.h"
#include "platform/ui/abort.h"
#include "platform/ui/edit.h"
#include "platform/ui/group_box.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"

namespace edoc {

TF_eDocValidaNumeroNota::TF_eDocValidaNumeroNota(ui::Form* owner)
    : frame::TFilter5(owner, QStringLiteral("F_eDocValidaNumeroNota"))
{
    setCaption(QStringLiteral("Formulário de Confirmação"));
    setPosition(ui::Position::ScreenCenter);
    grpNumero = new ui::GroupBox(this, QStringLiteral("grpNumero"), QStringLiteral("Informe o Número da Nota"));
    grpNumero->setAlign(ui::Align::Client);
    grpNumero->setMargins(10);
    lblNumero = new ui::Label(grpNumero, QStringLiteral("lblNumero"), QStringLiteral("Número"));
    edtNumero = new ui::Edit(grpNumero, QStringLiteral("edtNumero"));
    edtNumero->setWidth(140);
    lblNumero->setFocusControl(edtNumero);
    grpNumero->addSpace();
    setActiveControl(edtNumero);
    setSize(300, 150);
}

void TF_eDocValidaNumeroNota::SpeedButton2Click()
{
    const QString texto = edtNumero->text().trimmed();
    if (texto.isEmpty()) {
        ui::messageDlg(QStringLiteral("É necessário informar o número da Nota!"), ui::mtError, ui::mbOK);
        edtNumero->setFocus();
        ui::abort();
    }
    bool ok = false;
    // Text that is not a whole number, such as 12a or 1.000, ends in ConversionError. Leading
    // zeros do no harm: 00123 is read as 123.
    const qlonglong numero = texto.toLongLong(&ok);
    if (!ok)
        throw frame::ConversionError(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
    // Both sides are whole numbers held as double, which is exact up to 2^53, so a plain
    // comparison is enough.
    if (double(numero) != v_numero_nota) {
        ui::messageDlg(QStringLiteral("O Número de Documento informado (") + edtNumero->text()
                           + QStringLiteral(") não corresponde com a Sequencia correta de Numeração das Notas (")
                           + QString::number(qlonglong(v_numero_nota)) + QStringLiteral("). Por favor, verifique!"),
                       ui::mtError, ui::mbOK);
        ui::abort();
    }
    TFilter5::SpeedButton2Click();
}

} // namespace edoc
