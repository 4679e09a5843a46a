#pragma once
#include <QLineEdit>
#include <functional>

namespace ui {

enum class CharCase { Normal, Upper, Lower };
// Which keys an edit accepts: all, digits only, an integer (digits and a leading minus), or a number
// with decimal comma.
enum class KeyFilter { None, Digits, Integer, Number };
enum class TextAlign { Left, Right, Center };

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
    void dropEvent(QDropEvent* event) override;

private:
    bool allowEdit();
    CharCase case_ = CharCase::Normal;
    KeyFilter keys_ = KeyFilter::None;
    int quiet_ = 0;
};

} // namespace ui
