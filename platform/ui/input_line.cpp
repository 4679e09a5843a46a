/*
 * Filters what the user types and calls the two hooks around a user's change. Keys that would
 * change the text and drops first pass allowEdit, then go to QLineEdit, where the validator may
 * still reject the result; an accepted edit reaches onUserEdit through textEdited. Text set by
 * code skips this path. With a blank input mask, focus and left clicks put the caret at the start.
 */
#include "platform/ui/input_line.h"
#include <QKeyEvent>
#include <QMouseEvent>
#include <QValidator>

namespace ui {

namespace {

class FilterValidator : public QValidator {
public:
    FilterValidator(CharCase cc, KeyFilter keys, QObject* parent)
        : QValidator(parent)
        , case_(cc)
        , keys_(keys)
    {
    }

    // The case is changed in place before the characters are checked. The result is Invalid or
    // Acceptable and never Intermediate, so unfinished input such as a lone "-" or an empty text
    // passes.
    State validate(QString& input, int&) const override
    {
        if (case_ == CharCase::Upper)
            input = input.toUpper();
        else if (case_ == CharCase::Lower)
            input = input.toLower();
        for (int i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            switch (keys_) {
            case KeyFilter::None: break;
            case KeyFilter::Digits:
                if (!c.isDigit())
                    return Invalid;
                break;
            case KeyFilter::Integer:
                if (!c.isDigit() && !(c == QLatin1Char('-') && i == 0))
                    return Invalid;
                break;
            case KeyFilter::Number:
                if (!c.isDigit() && !(c == QLatin1Char('-') && i == 0) && c != QLatin1Char(',')
                    && c != QLatin1Char('.'))
                    return Invalid;
                // A comma may occur once while dots are not counted: "1.234,5" passes and "1,2,3"
                // is refused.
                if (c == QLatin1Char(',') && input.indexOf(QLatin1Char(','), i + 1) >= 0)
                    return Invalid;
                break;
            }
        }
        return Acceptable;
    }

private:
    CharCase case_;
    KeyFilter keys_;
};

bool changesText(QKeyEvent* e)
{
    if (e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Undo)
        || e->matches(QKeySequence::Redo) || e->matches(QKeySequence::Delete)
        || e->matches(QKeySequence::DeleteEndOfWord) || e->matches(QKeySequence::DeleteStartOfWord))
        return true;
    if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete)
        return true;
    const QString t = e->text();
    // Ctrl or Alt combinations count as commands, not typing; the editing ones among them were
    // matched above.
    return !t.isEmpty() && t.at(0).isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

} // namespace

InputLine::InputLine(QWidget* parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (quiet_ == 0 && onUserEdit)
            onUserEdit();
    });
}

bool InputLine::setTextQuiet(const QString& text)
{
    // Under a mask, text() leaves out blanks, so equal texts can still display differently; the
    // early return is therefore limited to unmasked lines.
    if (text == QLineEdit::text() && inputMask().isEmpty())
        return false;
    const QString before = displayText();
    ++quiet_;
    setText(text);
    --quiet_;
    return displayText() != before;
}

void InputLine::setFilter(CharCase charCase, KeyFilter keys)
{
    case_ = charCase;
    keys_ = keys;
    // Only a validator created here has this line as its parent, so repeated calls do not pile up
    // old ones.
    if (validator() && validator()->parent() == this)
        delete validator(); // a shared one (a data edit's key filter) stays
    if (charCase != CharCase::Normal || keys != KeyFilter::None)
        setValidator(new FilterValidator(charCase, keys, this));
    else
        setValidator(nullptr);
}

bool InputLine::allowEdit()
{
    if (isReadOnly())
        return false;
    return !beforeUserEdit || beforeUserEdit();
}

void InputLine::keyPressEvent(QKeyEvent* event)
{
    if (changesText(event) && !allowEdit()) {
        // Accepting a refused key keeps it from travelling on to the parent widget.
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool InputLine::blankMask() const
{
    if (inputMask().isEmpty())
        return false;
    // A blank mask still returns its separators, "//" for a date mask, so only a letter or digit
    // counts as typed.
    for (QChar c : text()) {
        if (c.isLetterOrNumber())
            return false;
    }
    return true;
}

void InputLine::caretToMaskStart()
{
    if (blankMask())
        setCursorPosition(0);
}

void InputLine::focusInEvent(QFocusEvent* event)
{
    // The base class runs first because it may move the caret itself; the mask start must be set
    // last.
    QLineEdit::focusInEvent(event);
    caretToMaskStart();
}

void InputLine::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        caretToMaskStart();
}

void InputLine::dropEvent(QDropEvent* event)
{
    if (!allowEdit())
        return;
    QLineEdit::dropEvent(event);
}

} // namespace ui
