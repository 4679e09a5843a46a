/*
 * Wraps a QPlainTextEdit as a multi-line edit and keeps the user's changes apart from the code's.
 * A user's key passes eventFilter first, where beforeUserEdit can refuse it, and the resulting
 * textChanged signal trims the text to maxLength_ and calls userEdited. Text set by code goes
 * through showText, whose CodeChange guard keeps that signal from counting as a user's edit.
 */
#include "platform/ui/custom_memo.h"
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace ui {

CustomMemo::CustomMemo(Control* parent, const QString& name)
    : CustomEdit(parent, name)
    , edit_(new QPlainTextEdit(this))
{
    edit_->setTabChangesFocus(true);
    setInner(edit_);
    watch(edit_->viewport());
    setSize(185, 89);
    QObject::connect(edit_, &QPlainTextEdit::textChanged, this, [this] {
        if (codeChange_ > 0)
            return;
        // Zero means no limit. With maxLength_ 5, "abcdefg" becomes "abcde" and the cursor goes to
        // position 5, the end; without the guard, setPlainText would re-enter this handler and
        // report the edit twice.
        if (maxLength_ > 0 && edit_->toPlainText().size() > maxLength_) {
            CodeChange quiet(this);
            QTextCursor c = edit_->textCursor();
            edit_->setPlainText(edit_->toPlainText().left(maxLength_));
            c.setPosition(maxLength_);
            edit_->setTextCursor(c);
        }
        userEdited();
    });
}

QString CustomMemo::text() const { return edit_->toPlainText(); }

bool CustomMemo::showText(const QString& text)
{
    // Setting equal text would still move the cursor and drop the undo history; false also tells
    // setText to skip onChange.
    if (text == edit_->toPlainText())
        return false;
    CodeChange quiet(this);
    edit_->setPlainText(text);
    return true;
}

void CustomMemo::setText(const QString& text)
{
    if (showText(text)) {
        modified_ = false;
        if (onChange)
            onChange();
    }
}

QStringList CustomMemo::lines() const
{
    const QString t = text();
    // Splitting an empty string gives one empty line, so addLine on an empty memo would otherwise
    // start with a blank line.
    return t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n'));
}

void CustomMemo::setLines(const QStringList& lines) { setText(lines.join(QLatin1Char('\n'))); }

void CustomMemo::addLine(const QString& line)
{
    QStringList l = lines();
    l << line;
    setLines(l);
}

void CustomMemo::setReadOnly(bool on)
{
    CustomEdit::setReadOnly(on);
    edit_->setReadOnly(on);
}

void CustomMemo::setWordWrap(bool on)
{
    edit_->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void CustomMemo::setVerticalScrollBar(bool on)
{
    edit_->setVerticalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void CustomMemo::selectAll() { edit_->selectAll(); }

void CustomMemo::userEdited()
{
    modified_ = true;
    fire(onChange, true);
}

bool CustomMemo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && event->type() == QEvent::KeyPress && !edit_->isReadOnly()) {
        auto* ke = static_cast<QKeyEvent*>(event);
        // Ctrl+Enter makes a new line, also where the window takes Enter for itself (as a VCL memo does)
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && ke->modifiers() == Qt::ControlModifier) {
            // The insertion raises textChanged, so the length limit and userEdited apply here too;
            // the key is consumed even when refused.
            if (beforeUserEdit())
                edit_->insertPlainText(QStringLiteral("\n"));
            return true;
        }
        const bool edits = (!ke->text().isEmpty() && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
                           || ke->key() == Qt::Key_Backspace || ke->key() == Qt::Key_Delete
                           || ke->matches(QKeySequence::Paste) || ke->matches(QKeySequence::Cut);
        // Tab carries text but moves the focus, so it needs no permission; a refused key is
        // swallowed before it reaches the text.
        if (edits && ke->key() != Qt::Key_Tab && ke->key() != Qt::Key_Backtab && !beforeUserEdit())
            return true;
    }
    return CustomEdit::eventFilter(watched, event);
}

void CustomMemo::colorTarget(QPalette& palette, const QColor& color) const { palette.setColor(QPalette::Base, color); }

} // namespace ui
