#pragma once
#include <QColor>
#include <QString>

namespace ui {

// VCL colour names ("clRed", "clBtnFace", …), "$00BBGGRR" hex and TColor integers (BGR) → QColor.
// Names are matched without regard to case; an unknown name gives an invalid colour.
QColor colorFromName(const QString& name);
// The reverse: the standard name of a colour when it has one ("clRed"), else "$00BBGGRR".
QString colorToName(const QColor& color);

} // namespace ui
