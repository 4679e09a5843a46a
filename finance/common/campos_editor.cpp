/*
 * Creates the controls of the finance editors and ties the data-bound ones to their source and
 * column, so that a form can lay out a field in one call. The parent goes to the control's
 * constructor, and the caller gets a plain pointer for further settings.
 */
#include "finance/common/campos_editor.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_text.h"
#include "platform/ui/label.h"

namespace finance {

ui::DBEdit* campoEdit(ui::Control* parent, const char* nome, const char* campo, db::DataSource* ds, int largura)
{
    auto* e = new ui::DBEdit(parent, QLatin1String(nome));
    e->setDataSource(ds);
    e->setDataField(QLatin1String(campo));
    e->setWidth(largura);
    return e;
}

ui::DBDateEdit* campoData(ui::Control* parent, const char* nome, const char* campo, db::DataSource* ds)
{
    auto* e = new ui::DBDateEdit(parent, QLatin1String(nome));
    e->setDataSource(ds);
    e->setDataField(QLatin1String(campo));
    // Date fields share one fixed width; unlike the other builders, this one takes none.
    e->setWidth(100);
    return e;
}

ui::DBText* campoTexto(ui::Control* parent, const char* nome, const char* campo, db::DataSource* ds, int largura)
{
    auto* t = new ui::DBText(parent, QLatin1String(nome));
    t->setDataSource(ds);
    t->setDataField(QLatin1String(campo));
    t->setWidth(largura);
    return t;
}

ui::Label* rotuloCampo(ui::Control* parent, const char* nome, const QString& texto, int largura)
{
    auto* l = new ui::Label(parent, QLatin1String(nome), texto);
    // A width of 0 leaves the label at the size it gave itself.
    if (largura)
        l->setWidth(largura);
    return l;
}

} // namespace finance
