/*
 * Draws a caption through an inner QLabel. The raw caption is kept and the label's text is rebuilt
 * from it when the caption or the focus control changes, because the focus control decides who
 * interprets the ampersands. A new caption, font or wrap mode can alter the width needed, so those
 * paths lead to applyGeometry.
 */
#include "platform/ui/custom_label.h"
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>

namespace ui {

CustomLabel::CustomLabel(Control* parent, const QString& name, const QString& caption)
    : Control(parent, name)
    , label_(new QLabel(this))
{
    setInner(label_);
    label_->setFocusPolicy(Qt::NoFocus);
    setFocusPolicy(Qt::NoFocus);
    setCaption(caption);
}

void CustomLabel::setCaption(const QString& caption)
{
    caption_ = caption;
    show();
    if (fitsCaption())
        applyGeometry();
}

// 0 sets no minimum: wrapped text can take more lines instead of more width.
int CustomLabel::leastWidth() const
{
    return fitsCaption() && !label_->wordWrap() ? captionWidth() : 0;
}

void CustomLabel::changeEvent(QEvent* event)
{
    Control::changeEvent(event);
    if (event->type() == QEvent::FontChange && fitsCaption())
        applyGeometry();
}

void CustomLabel::show()
{
    // With a buddy, QLabel turns "&x" into a shortcut itself, so it needs the raw caption.
    if (focusControl_ || !showAccelChar) {
        label_->setTextFormat(Qt::PlainText);
        label_->setText(caption_);
        return;
    }
    // Without a focus control the ampersands are only marks: "&&" shows one, "&x" shows x.
    QString t;
    // Skipping the mark and copying what follows turns "R&&D &x" into "R&D x".
    for (int i = 0; i < caption_.size(); ++i) {
        if (caption_.at(i) == QLatin1Char('&') && i + 1 < caption_.size())
            ++i;
        t += caption_.at(i);
    }
    label_->setText(t);
}

int CustomLabel::captionWidth() const
{
    QString t = caption_;
    // "&&" is parked as \x01 so that removing the single marks doesn't take it too.
    if (showAccelChar)
        t.replace(QLatin1String("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
    const QMargins m = label_->contentsMargins();
    return QFontMetrics(label_->font()).horizontalAdvance(t) + 2 * label_->margin() + m.left() + m.right();
}

void CustomLabel::setFocusControl(Control* control)
{
    focusControl_ = control;
    label_->setBuddy(control ? (control->qtWidget() ? control->qtWidget() : control) : nullptr);
    // The text depends on focusControl_, so it is rebuilt after the change.
    show();
}

void CustomLabel::setTextAlign(TextAlign align)
{
    label_->setAlignment(align == TextAlign::Right    ? Qt::AlignRight | Qt::AlignVCenter
                         : align == TextAlign::Center ? Qt::AlignHCenter | Qt::AlignVCenter
                                                      : Qt::AlignLeft | Qt::AlignVCenter);
}

void CustomLabel::setWordWrap(bool on)
{
    label_->setWordWrap(on);
    applyGeometry();
}

void CustomLabel::setTransparent(bool on) { label_->setAutoFillBackground(!on); }

void CustomLabel::setColor(const QColor& color)
{
    // QLabel paints its Window colour only when auto-filled; an invalid colour turns the fill off,
    // overriding an earlier setTransparent.
    label_->setAutoFillBackground(color.isValid());
    Control::setColor(color);
}

void CustomLabel::colorTarget(QPalette& palette, const QColor& color) const
{
    palette.setColor(QPalette::Window, color);
}

} // namespace ui
