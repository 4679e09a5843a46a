/*
 * Keeps each log line as a text block of a read-only QTextEdit, so a line's index is its block
 * number. The add methods go through addLine, and the readers look up the same blocks. A document
 * without text still holds one block, so a property on the edit tells "no lines" from "one empty
 * line": addLine sets it and clear resets it.
 */
#include "platform/ui/rich_log.h"
#include "platform/ui/application.h"
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace ui {

namespace {
// Whether a line was added since the last clear (an empty first line leaves the document empty).
constexpr const char* kHasLines = "richLogHasLines";
} // namespace

RichLog::RichLog(Control* parent, const QString& name)
    : Control(parent, name)
    , edit_(new QTextEdit(this))
{
    edit_->setReadOnly(true);
    edit_->setUndoRedoEnabled(false);
    setInner(edit_);
    setAlign(Align::Client);
}

void RichLog::addStep(const QString& text) { addLine(text, Qt::black, false); }

void RichLog::addSuccess(const QString& text) { addLine(text, QColor(0, 128, 0), true); }

void RichLog::addError(const QString& text) { addLine(text, Qt::red, true); }

void RichLog::addLine(const QString& text, const QColor& color, bool bold)
{
    QTextCursor c(edit_->document());
    c.movePosition(QTextCursor::End);
    // The document's first block is the first line, also when that line is empty.
    if (edit_->property(kHasLines).toBool())
        c.insertBlock();
    edit_->setProperty(kHasLines, true);
    QTextCharFormat f;
    f.setForeground(color);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    // lineColor and lineBold read the block's format, not the text's, and an empty line has no
    // characters to carry one.
    c.setBlockCharFormat(f);
    // A line feed inside text starts a further block, so one call can add several indexes.
    c.insertText(text, f);
    edit_->verticalScrollBar()->setValue(edit_->verticalScrollBar()->maximum());
    // Handlers of pending events can run here, before addLine returns to its caller.
    Application::instance().processMessages();
}

void RichLog::clear()
{
    edit_->clear();
    edit_->setProperty(kHasLines, false);
}

void RichLog::removeFrom(int index)
{
    // The first block has no separator before it to cut from, and only clear resets the property.
    if (index <= 0)
        return clear();
    const QTextBlock primeira = edit_->document()->findBlockByNumber(index);
    if (!primeira.isValid() || !edit_->property(kHasLines).toBool())
        return;
    QTextCursor c(edit_->document());
    // With lines a, b, c and index 1, b starts at position 2; cutting from 1 takes the separator
    // too, so no empty line stays after a.
    c.setPosition(primeira.position() - 1); // the end of the line before it
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    c.removeSelectedText();
}

QStringList RichLog::lines() const
{
    QStringList out;
    if (!edit_->property(kHasLines).toBool())
        return out;
    for (QTextBlock b = edit_->document()->begin(); b.isValid(); b = b.next())
        out << b.text();
    return out;
}

QColor RichLog::lineColor(int index) const
{
    const QTextBlock b = edit_->document()->findBlockByNumber(index);
    return b.isValid() ? b.charFormat().foreground().color() : QColor();
}

bool RichLog::lineBold(int index) const
{
    const QTextBlock b = edit_->document()->findBlockByNumber(index);
    return b.isValid() && b.charFormat().fontWeight() >= QFont::Bold;
}

} // namespace ui
