#pragma once
// What the series rule of a CTe says when a category or a carrier has no series to number it with.
#include <QString>

namespace cte {

// name: "id-description" of the category, "sequence-name" of the carrier.
QString categorySeriesMissing(const QString& name);
QString categorySpeciesMissing(const QString& name);
QString carrierSeriesMissing(const QString& name);
// Shown as the series rule shows them: confirmation icon, OK button.
void tellSeriesMissing(const QString& text);

} // namespace cte
