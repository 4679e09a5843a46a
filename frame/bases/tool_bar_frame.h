#pragma once
// The frame every base window shares: a panel across the top holding a strip, the white tool bar and a
// bevel line under it. The bases inherit it next to ui::Form.
#include <QString>

namespace ui {
class BevelLine;
class Form;
class Panel;
class ToolBar;
} // namespace ui

namespace frame {

class ToolBarFrame {
public:
    ui::Panel* Panel_ToolBar = nullptr;
    ui::Panel* Panel_TopToolBar = nullptr;
    ui::ToolBar* ToolBar1 = nullptr;
    ui::BevelLine* Bevel_Panel = nullptr;

protected:
    // Builds the frame as the window's first row (the window's own controls follow it), centres the
    // window on the screen, gives it its caption and, with fixedBorder, a fixed border.
    void buildToolBarFrame(ui::Form* form, const QString& caption, bool fixedBorder);
};

} // namespace frame
