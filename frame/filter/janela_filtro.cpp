/*
 * Builds the common frame of a filter window and sorts column types into text, date and number for
 * the derived windows. The two buttons only forward to pure virtual methods, so the derived window
 * decides what OK and Cancel do.
 */
#include "frame/filter/janela_filtro.h"
#include "platform/db/types.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"

namespace frame {

JanelaFiltro::JanelaFiltro(ui::Form* owner, const QString& name)
    : ui::Form(owner, name)
{
    buildToolBarFrame(this, QStringLiteral("Filtro"), true);
    setBorderIcons(true, false, false);
    // The buttons are placed on ToolBar1, so buildToolBarFrame has to come before them.
    B_OK = new ui::SpeedButton(ToolBar1, QStringLiteral("B_OK"), QStringLiteral("&OK"));
    B_Cancela = new ui::SpeedButton(ToolBar1, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
    B_OK->onClick = [this] { B_OKClick(); };
    B_Cancela->onClick = [this] { B_CancelaClick(); };
}

bool JanelaFiltro::CampoTexto(db::FieldType t)
{
    return t == db::FieldType::String || t == db::FieldType::FixedChar || t == db::FieldType::Memo;
}

bool JanelaFiltro::CampoData(db::FieldType t) { return t == db::FieldType::Date || t == db::FieldType::DateTime; }

bool JanelaFiltro::CampoNumero(db::FieldType t)
{
    return t == db::FieldType::Integer || t == db::FieldType::LargeInt || t == db::FieldType::Float
           || t == db::FieldType::Numeric;
}

QDate JanelaFiltro::LeData(const QString& texto)
{
    const QString v = texto.trimmed();
    const QDate d = QDate::fromString(v, QStringLiteral("dd/MM/yyyy"));
    // The strict form is tried first, and 5/3/2024 is read by the second one. If neither fits, the
    // result is an invalid QDate, which callers must test with isValid().
    return d.isValid() ? d : QDate::fromString(v, QStringLiteral("d/M/yyyy"));
}

} // namespace frame
