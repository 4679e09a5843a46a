#pragma once
#include <QString>
#include <QVariant>

namespace db {
class Field;
}

namespace ui {

// The display text of a value of a field that is not the current record's (grids and lookup lists
// read other records with Dataset::valueAt): the field's display format applied as Field::displayText
// does. The current record goes through Field::displayText itself.
QString displayTextOf(const db::Field& field, const QVariant& value);

} // namespace ui
