/*
 * Sets or toggles the SEL field of the list rows that a grid shows.
 */
#include "edoc/control/marcacao_grade.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/custom_grid.h"
#include <QVariantList>

namespace edoc {

void marcarLinhasDaGrade(ui::CustomGrid* grid, db::Query* lista, const QString& chave, int valor, int limite)
{
    // The keys are collected before the first change, because locating and posting move the list
    // while the grid is being read.
    QVariantList ids;
    const int linhas = grid->rowCount();
    for (int r = 0; r < linhas && (limite < 0 || r < limite); ++r)
        ids << grid->rowValue(r, chave);
    for (const QVariant& id : ids) {
        if (!lista->locate(chave, id))
            continue;
        lista->edit();
        db::Field& sel = lista->fieldByName(QStringLiteral("SEL"));
        // When toggling, 1 becomes 0 and anything else becomes 1.
        sel.setAsInteger(valor >= 0 ? valor : (sel.asInteger() == 1 ? 0 : 1));
        lista->post();
    }
    if (lista->active() && !lista->isEmpty())
        lista->first();
}

} // namespace edoc
