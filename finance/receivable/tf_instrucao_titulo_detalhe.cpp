/*
 * Edits the complement, date and observation of the row that the instruction window has open in
 * Q_Instrucao, through controls bound to that window's DS_Instrucao. FormShow resets confirmado
 * and stamps the date; B_OKClick looks up the instruction's complement type and refuses a value
 * that does not fit it. confirmado becomes true only after those checks have passed, so it tells
 * an accepted row from a cancelled one.
 */
#include "finance/receivable/tf_instrucao_titulo_detalhe.h"
#include "finance/receivable/tf_instrucao_titulo.h"
#include "frame/routines/conversion_error.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/mem_table.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/edit.h"
#include "platform/ui/form_rows.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/popup_menu.h"
#include <QDate>

namespace finance {

TF_Instrucao_Titulo_Detalhe::TF_Instrucao_Titulo_Detalhe(TF_Instrucao_Titulo* janela)
    : frame::TFilter(janela, QStringLiteral("F_Instrucao_Titulo_Detalhe"))
    , F_Instrucao(janela)
{
    setCaption(QStringLiteral("Detalhes Instrução"));
    setBorderStyle(ui::BorderStyle::Dialog);
    setPosition(ui::Position::ScreenCenter);
    // Read once, here: the instruction window must have created DS_Instrucao before it creates
    // this form.
    db::DataSource* ds = janela->DS_Instrucao;
    auto* corpo = new ui::Panel(this, QStringLiteral("Panel1"));
    corpo->setAlign(ui::Align::Client);
    corpo->setBevelOuter(ui::Bevel::None);
    corpo->setMargins(8);
    ui::FormRows linhas(corpo);
    linhas.label("lblComplemento", QStringLiteral("Complemento"));
    edtComplemento = linhas.field(new ui::DBEdit(corpo, QStringLiteral("edtComplemento")), 220);
    edtComplemento->setDataSource(ds);
    edtComplemento->setDataField(QStringLiteral("COMPLEMENTO"));
    corpo->addSpace(12);
    // the date follows in the row, with a label of its own
    auto* lblData = new ui::Label(corpo, QStringLiteral("lblData"), QStringLiteral("Data"));
    lblData->setWidth(ui::FormRows::captionWidth(*lblData));
    edtData = new ui::DBDateEdit(corpo, QStringLiteral("edtData"));
    edtData->setDataSource(ds);
    edtData->setDataField(QStringLiteral("DATA"));
    edtData->setWidth(110);
    // Not for typing: FormShow writes the server's date into the field.
    edtData->setEnabled(false);
    linhas.label("lblObservacao", QStringLiteral("Observação"));
    linhas.end();
    memObservacao = linhas.field(new ui::DBMemo(corpo, QStringLiteral("memObservacao")), 470);
    memObservacao->setDataSource(ds);
    memObservacao->setDataField(QStringLiteral("OBSERVACAO"));
    memObservacao->setMaxLength(1024);
    memObservacao->setWordWrap(true);
    memObservacao->setHeight(110);
    linhas.align();
    auto* menu = new ui::PopupMenu(this, QStringLiteral("PopupMenu1"));
    Ok1 = new ui::MenuItem(menu, QStringLiteral("Ok1"), QStringLiteral("&OK"));
    Ok1->setShortCut("Ins");
    Ok1->onClick = [this] { Ok1Click(); };
    Cancela1 = new ui::MenuItem(menu, QStringLiteral("Cancela1"), QStringLiteral("&Cancela"));
    Cancela1->setShortCut("Esc");
    Cancela1->onClick = [this] { Cancela1Click(); };
    setFormPopupMenu(menu);
    onShow = [this] { FormShow(); };
    setSize(500, 0);
}

void TF_Instrucao_Titulo_Detalhe::FormShow()
{
    // Reset at each showing, so that an OK given for an earlier row does not count for this one.
    confirmado = false;
    if (edtComplemento->canFocus()) {
        edtComplemento->setFocus();
        // typing starts at the mask's first place
        edtComplemento->selectAll();
    }
    // The date is written only while the row is being inserted or edited; in another state the
    // field is left alone. The time is cut off: 14:35 on a given day is stored as 00:00 of that
    // day.
    db::MemTable& q = *F_Instrucao->Q_Instrucao;
    if (q.state() == db::DatasetState::Insert || q.state() == db::DatasetState::Edit)
        q.fieldByName(QStringLiteral("DATA")).setValue(frame::DataHoraServidor().date().startOfDay());
    edtData->setEnabled(false);
}

void TF_Instrucao_Titulo_Detalhe::B_OKClick()
{
    // the typed text reaches its field before it is checked
    setActiveControl(nullptr);
    // Row 0, column 1 is TIPO_COMPLEMENTO. Only the types N and D are checked below; with another
    // type the text is accepted as typed.
    const QVariant tipo = frame::ConexaoPrincipal()
                              .exec(QStringLiteral("SELECT CODIGO_INSTRUCAO_COBRANCA, TIPO_COMPLEMENTO\n"
                                                   "  FROM TALMO_FIN.INSTRUCAO_COBRANCA\n"
                                                   " WHERE CODIGO_INSTRUCAO_COBRANCA = $1"),
                                    {F_Instrucao->Edit_Instrucao->text().trimmed().toLongLong()})
                              .value(0, 1);
    db::Field& complemento = F_Instrucao->Q_Instrucao->fieldByName(QStringLiteral("COMPLEMENTO"));
    const QString texto = edtComplemento->text().trimmed();
    // For N the text must parse as a decimal and may not be negative: 0 passes, -1 is refused. A
    // text that does not parse leaves by the exception, with confirmado still false and the base
    // OK not run.
    if (tipo.toString() == QLatin1String("N")) {
        db::Decimal numero;
        if (!db::Decimal::parse(texto, numero))
            throw frame::ConversionError(QStringLiteral("'%1' não é um número válido.").arg(texto));
        if (numero.sign() < 0) {
            ui::messageDlg(QStringLiteral("Não são permitidos valores negativos!"), ui::mtError, ui::mbOK);
            edtComplemento->setFocus();
            return;
        }
    } else if (tipo.toString() == QLatin1String("D")) {
        // checked here: a failed statement would end the return's transaction
        if (!QDate::fromString(complemento.asString().trimmed(), QStringLiteral("dd/MM/yyyy")).isValid()) {
            // Reached for 31/02/2024, which is not a day of the calendar, and also for an empty
            // complement.
            ui::messageDlg(QStringLiteral("Data inválida. Por favor, verifique!"), ui::mtError, ui::mbOK);
            edtComplemento->setFocus();
            return;
        }
    }
    // With two or more titles marked in the window's grid the editor's text is put into the field
    // directly, untrimmed, besides the way it takes through the bound control.
    if (F_Instrucao->DBGrid1->selectedRows().size() >= 2)
        complemento.setAsString(edtComplemento->text());
    // Set before the base handler runs, so the flag already holds when that handler ends the
    // dialog.
    confirmado = true;
    TFilter::B_OKClick();
}

// Esc comes here as well, through Cancela1.
void TF_Instrucao_Titulo_Detalhe::B_CancelaClick()
{
    confirmado = false;
    TFilter::B_CancelaClick();
}

} // namespace finance
