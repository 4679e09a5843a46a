#pragma once
#include "platform/ui/text_options.h"
#include <QLineEdit>
#include <functional>

namespace ui {

// The QLineEdit inside the kit's single-line edits: a user's change is announced before it happens
// (beforeUserEdit may refuse it: data-aware edits put their dataset in edit state there) and after
// (onUserEdit); changes made by code through setTextQuiet announce nothing.
class InputLine : public QLineEdit {
public:
    explicit InputLine(QWidget* parent = nullptr);

    std::function<bool()> beforeUserEdit;
    std::function<void()> onUserEdit;

    // Sets the text without announcing it; returns whether it changed.
    bool setTextQuiet(const QString& text);
    // Character case and key filter (through a validator; ignored while an input mask is set).
    void setFilter(CharCase charCase, KeyFilter keys);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool allowEdit();
    // An input mask with nothing typed in it yet: typing starts at its first position.
    bool blankMask() const;
    void caretToMaskStart();
    CharCase case_ = CharCase::Normal;
    KeyFilter keys_ = KeyFilter::None;
    int quiet_ = 0;
};

} // namespace ui
