#pragma once
// Small routines shared by the CTe editor's source files: building bound controls and the messages.
#include "platform/db/data_source.h"
#include "platform/ui/abort.h"
#include "platform/ui/color_names.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/db_text.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/page_control.h"
#include "platform/ui/tab_sheet.h"
#include <QString>
#include <utility>

namespace cte::editor_detail {

// Frees a dialog kept in a global, the global cleared first (nothing when it holds none).
template <class Form>
void freeDialog(Form*& global)
{
    if (Form* form = std::exchange(global, nullptr))
        form->free();
}

inline QColor colour(const char* name) { return ui::colorFromName(QLatin1String(name)); }

inline ui::Label* label(ui::Control* parent, const char* name, const char* caption)
{
    return new ui::Label(parent, QLatin1String(name), QString::fromUtf8(caption));
}

inline ui::DBEdit* dbEdit(ui::Control* parent, const char* name, db::DataSource* source, const char* field, int width)
{
    auto* e = new ui::DBEdit(parent, QLatin1String(name));
    e->setDataSource(source);
    e->setDataField(QLatin1String(field));
    e->setWidth(width);
    return e;
}

// A bound edit that only shows (read-only, menu colour).
inline ui::DBEdit* shownEdit(ui::Control* parent, const char* name, db::DataSource* source, const char* field,
                             int width)
{
    ui::DBEdit* e = dbEdit(parent, name, source, field, width);
    e->setReadOnly(true);
    e->setColor(colour("clMenu"));
    e->setTabStop(false); // shown only: Tab passes it by
    return e;
}

inline ui::DBText* dbText(ui::Control* parent, const char* name, db::DataSource* source, const char* field, int width)
{
    auto* t = new ui::DBText(parent, QLatin1String(name));
    t->setDataSource(source);
    t->setDataField(QLatin1String(field));
    t->setWidth(width);
    return t;
}

inline ui::DBDateEdit* dbDate(ui::Control* parent, const char* name, db::DataSource* source, const char* field)
{
    auto* d = new ui::DBDateEdit(parent, QLatin1String(name));
    d->setDataSource(source);
    d->setDataField(QLatin1String(field));
    d->setWidth(110);
    return d;
}

// A bound list box over a code list: keeps keyField, shows listField.
inline ui::DBLookupComboBox* codeBox(ui::Control* parent, const char* name, db::DataSource* source, const char* field,
                                     db::DataSource* list, const char* keyField, const char* listField, int width)
{
    auto* c = new ui::DBLookupComboBox(parent, QLatin1String(name));
    c->setDataSource(source);
    c->setDataField(QLatin1String(field));
    c->setListSource(list);
    c->setKeyField(QString::fromUtf8(keyField));
    c->setListField(QLatin1String(listField));
    c->setWidth(width);
    return c;
}

inline ui::TabSheet* page(ui::PageControl* pages, const char* name, const char* caption)
{
    return new ui::TabSheet(pages, QLatin1String(name), QString::fromUtf8(caption));
}

inline ui::PageControl* pages(ui::Control* parent, const char* name)
{
    auto* p = new ui::PageControl(parent, QLatin1String(name));
    p->setAlign(ui::Align::Client);
    return p;
}

// A party's address kind, bound to its TIPO_ENDERECO column.
inline ui::DBRadioGroup* addressKind(ui::Control* parent, const char* name, db::DataSource* source, const char* field)
{
    auto* g = new ui::DBRadioGroup(parent, QLatin1String(name), QStringLiteral("Tipo Endereço"));
    g->setItems({QStringLiteral("Principal"), QStringLiteral("Local Entrega"), QStringLiteral("Propriedade Rural")});
    g->values = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")};
    g->setColumns(3);
    g->setDataSource(source);
    g->setDataField(QLatin1String(field));
    return g;
}

inline void warn(const QString& text) { ui::messageDlg(text, ui::mtWarning, ui::mbOK); }

// Refusal: the warning, then the silent abort.
[[noreturn]] inline void refuse(const QString& text)
{
    warn(text);
    ui::abort();
}

} // namespace cte::editor_detail
