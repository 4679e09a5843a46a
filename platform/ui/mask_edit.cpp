/*
 * Puts an optional edit mask between the value callers see and the text in an InputLine. Values go
 * in through showValue, which formats them with activeMask(), and text() turns the displayed text
 * back into a value. User edits arrive from the line's callbacks, while setText is the route for
 * changes from code. Without a mask, values pass unconverted and the case and key filters apply.
 */
#include "platform/ui/mask_edit.h"
#include "platform/ui/input_line.h"

namespace ui {

MaskEdit::MaskEdit(Control* parent, const QString& name)
    : CustomEdit(parent, name)
    , line_(new InputLine(this))
{
    setInner(line_);
    line_->beforeUserEdit = [this] { return beforeUserEdit(); };
    line_->onUserEdit = [this] { userEdited(); };
    setWidth(121);
}

QString MaskEdit::shownText() const { return line_->displayText(); }

QString MaskEdit::text() const
{
    const EditMask& m = activeMask();
    return m.isEmpty() ? line_->text() : m.value(line_->displayText());
}

bool MaskEdit::showValue(const QString& value)
{
    const EditMask& m = activeMask();
    return line_->setTextQuiet(m.isEmpty() ? value : m.format(value));
}

void MaskEdit::setText(const QString& text)
{
    // The modified mark is cleared and onChange run only when showValue returns true. onChange is
    // called directly here, unlike in userEdited.
    if (showValue(text)) {
        modified_ = false;
        if (onChange)
            onChange();
    }
}

void MaskEdit::setEditMask(const QString& delphiMask)
{
    // The value is read before the mask is replaced, because text() interprets the line by the
    // mask in force.
    const QString value = text();
    mask_ = EditMask(delphiMask);
    applyMask();
    showValue(value);
}

void MaskEdit::applyMask()
{
    const EditMask& m = activeMask();
    const QString qt = m.qtMask();
    if (line_->inputMask() != qt)
        line_->setInputMask(qt);
    applyFilter();
}

void MaskEdit::applyFilter()
{
    // A mask replaces the case and key filters. case_ and keys_ keep their settings, so they apply
    // again once the mask is empty.
    if (activeMask().isEmpty())
        line_->setFilter(case_, keys_);
    else
        line_->setFilter(CharCase::Normal, KeyFilter::None);
}

void MaskEdit::setCharCase(CharCase cc)
{
    case_ = cc;
    applyFilter();
}

void MaskEdit::setKeyFilter(KeyFilter keys)
{
    keys_ = keys;
    applyFilter();
}

// 32767 is QLineEdit's default limit and stands for no limit, reported as 0; setMaxLength maps 0
// and negative lengths back to it.
int MaskEdit::maxLength() const { return line_->maxLength() == 32767 ? 0 : line_->maxLength(); }

void MaskEdit::setMaxLength(int length) { line_->setMaxLength(length > 0 ? length : 32767); }

void MaskEdit::setPasswordChar(QChar c) { line_->setEchoMode(c.isNull() ? QLineEdit::Normal : QLineEdit::Password); }

void MaskEdit::setTextAlign(TextAlign align)
{
    line_->setAlignment(align == TextAlign::Right    ? Qt::AlignRight | Qt::AlignVCenter
                        : align == TextAlign::Center ? Qt::AlignHCenter | Qt::AlignVCenter
                                                     : Qt::AlignLeft | Qt::AlignVCenter);
}

void MaskEdit::setReadOnly(bool on)
{
    CustomEdit::setReadOnly(on);
    line_->setReadOnly(on);
}

void MaskEdit::selectAll() { line_->selectAll(); }

void MaskEdit::userEdited()
{
    modified_ = true;
    fire(onChange, true);
}

void MaskEdit::colorTarget(QPalette& palette, const QColor& color) const { palette.setColor(QPalette::Base, color); }

} // namespace ui
