#pragma once
#include <QColor>
#include <functional>

namespace ui {

class CustomComboBox;

// The colours of one item of a combo box's list (and of the closed box showing it).
struct ComboItemColors {
    QColor text;
    QColor background;
};

// Items drawn with the colours the hook gives (index, selected); an empty hook gives the ordinary look.
using ComboItemDrawing = std::function<ComboItemColors(int index, bool selected)>;
void setComboItemDrawing(CustomComboBox* combo, ComboItemDrawing drawing);

} // namespace ui
