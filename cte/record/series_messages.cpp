/*
 * Builds the warnings of the series rule by wrapping the given name in fixed text, and shows a
 * finished text in a dialog. The builders only return strings, so a caller picks one and passes it
 * to tellSeriesMissing.
 */
#include "cte/record/series_messages.h"
#include "platform/ui/messages.h"

namespace cte {

QString categorySeriesMissing(const QString& name)
{
    return QStringLiteral("A Categoria CT-e (") + name
           + QStringLiteral("), esta parametrizada Documento Manual, mas o campo Série esta vazio. Por favor Verique "
                            "No Cadastro de Categoria CT-e");
}

QString categorySpeciesMissing(const QString& name)
{
    return QStringLiteral("A Categoria CT-e (") + name
           + QStringLiteral("), esta parametrizada Documento Manual, mas o campo Espécie esta vazio. Por favor "
                            "Verique No Cadastro de Categoria CT-e");
}

QString carrierSeriesMissing(const QString& name)
{
    return QStringLiteral("A Transportadora (") + name
           + QStringLiteral("), esta parametrizada que Gera CT-e, mas o campo Serie esta vazio. Por favor Verique no "
                            "Cadastro de Transportadora");
}

// The dialog's answer is dropped: OK is its one button, so there is no choice to report.
void tellSeriesMissing(const QString& text) { ui::messageDlg(text, ui::mtConfirmation, ui::mbOK); }

} // namespace cte
