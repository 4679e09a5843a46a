#pragma once
#include <QStringList>

class QWidget;

namespace ui::testing {

// The texts a window shows cut at its present size: captions of labels, buttons, check and radio boxes,
// group boxes and tabs that need more width than they have, each as "name: text". Data texts (a label
// bound to a field) are included; word-wrapped labels and hidden controls are not.
QStringList cutTexts(QWidget* window);
// cutTexts on each page of each page control of the window in turn (the page each shows is left as it was);
// a text cut on several pages is named once.
QStringList cutTextsOnEveryPage(QWidget* window);

} // namespace ui::testing
