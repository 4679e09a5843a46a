/*
 * Shared behaviour of the visual controls, each a QWidget that may wrap an inner Qt widget doing
 * the work. Construction places the control in its parent's layout and then registers it with the
 * form; setInner later adds the working widget, its focus link and its event filter. Colour and
 * size setters store their value and rebuild the result through applyColors or applyGeometry.
 * Input to the inner widget passes through eventFilter first, which may swallow it while the
 * control is read-only or turn a double click into a handler call.
 */
#include "platform/ui/control.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/popup_menu.h"
#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <algorithm>

namespace ui {

Control::Control(Control* parent, const QString& name)
    : QWidget(parent ? parent->childHost() : nullptr)
{
    Application::instance().ensureRouter();
    // The name is set before the parent and the form hear of the control, so both can already read
    // it. The derived constructor has not run yet: kind() is still pure virtual and must not be
    // called from childAdded or addComponent.
    setObjectName(name);
    if (parent)
        parent->childAdded(this);
    if (Form* f = parent ? parent->form() : nullptr)
        f->addComponent(this);
}

Control::~Control()
{
    // Children go first, while this object is still a Control for their lookups.
    const auto kids = findChildren<Control*>(Qt::FindDirectChildrenOnly);
    // The list is a copy, so children leaving the parent do not disturb the loop. Controls lying
    // deeper, under a plain host widget, are left to Qt's own deletion.
    for (Control* c : kids)
        delete c;
}

void Control::setName(const QString& name) { setObjectName(name); }

Control* Control::parentControl() const
{
    // Plain Qt widgets between a control and its container, such as a separate child host, are
    // skipped.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* c = dynamic_cast<Control*>(w))
            return c;
    }
    return nullptr;
}

Form* Control::form() const
{
    // The search starts at the control itself, which is why a form gets itself.
    for (const QWidget* w = this; w; w = w->parentWidget()) {
        if (auto* f = dynamic_cast<const Form*>(w))
            return const_cast<Form*>(f);
    }
    return nullptr;
}

QList<Control*> Control::controls() const { return {}; }

// Qt sets this attribute when the widget itself is disabled, not when a parent is; isEnabled()
// would mix the two.
bool Control::enabled() const { return !testAttribute(Qt::WA_ForceDisabled); }

void Control::setEnabled(bool on) { QWidget::setEnabled(on); }

bool Control::visible() const
{
    if (isWindow())
        return isVisible();
    // A child not yet shown is hidden to Qt even if nobody hid it. Asking for the explicit flag as
    // well makes such a child count as visible.
    return !(testAttribute(Qt::WA_WState_ExplicitShowHide) && testAttribute(Qt::WA_WState_Hidden));
}

namespace {

// Boxes drawn in the window's face colour while read-only, unless the window gave them a colour of their own.
bool readOnlyFace(const Control& c)
{
    switch (c.kind()) {
    case ControlKind::ComboBox:
    case ControlKind::DBComboBox:
    case ControlKind::DBLookupComboBox: return true;
    default: return false;
    }
}

} // namespace

void Control::setReadOnly(bool on)
{
    const bool changed = readOnly_ != on;
    readOnly_ = on;
    // The new flag is already stored, since applyColors and eventFilter read it; other kinds need
    // no repaint.
    if (!changed || !readOnlyFace(*this))
        return;
    // applyColors copied the disabled text colours over the active ones and may have set a grey
    // face. It only adds colours, so they have to be reset here first.
    if (!on) {
        // editable again: the style's colours, then the control's own
        QWidget* target = inner_ ? inner_ : this;
        QPalette p = target->palette();
        const QPalette style = QApplication::palette(target);
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::Text,
                                         QPalette::ButtonText, QPalette::WindowText})
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
                p.setColor(group, role, style.color(group, role));
        target->setPalette(p);
    }
    applyColors();
}

void Control::setTabStop(bool on)
{
    tabStop_ = on;
    QWidget* target = inner_ ? inner_ : this;
    // A widget that takes no focus stays so; turning the tab stop off still leaves focus by mouse
    // click.
    if (target->focusPolicy() != Qt::NoFocus)
        target->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
}

void Control::setColor(const QColor& color)
{
    color_ = color;
    applyColors();
}

void Control::setFontColor(const QColor& color)
{
    fontColor_ = color;
    applyColors();
}

void Control::setFontBold(bool bold)
{
    QFont f = font();
    f.setBold(bold);
    setFont(f);
}

void Control::setFontSize(int points)
{
    QFont f = font();
    f.setPointSize(points);
    setFont(f);
}

void Control::colorTarget(QPalette& palette, const QColor& color) const
{
    // This overload of setColor sets every colour group, Disabled included; applyColors puts the
    // Disabled ones back afterwards.
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Base, color);
    palette.setColor(QPalette::Button, color);
}

void Control::applyColors()
{
    QWidget* target = inner_ ? inner_ : this;
    QPalette p = target->palette();
    // The control's own colour wins; only a read-only box without one takes the window's colour.
    // readOnly_ is tested before readOnlyFace, so a call from setInner during construction does
    // not reach the pure virtual kind() while the flag is false.
    const QColor fill =
        !color_.isValid() && readOnly_ && readOnlyFace(*this) ? QApplication::palette().color(QPalette::Window) : color_;
    if (fill.isValid()) {
        colorTarget(p, fill);
        if (!inner_)
            setAutoFillBackground(true);
        // disabled, a control looks disabled whatever its colour (a white field in a locked panel)
        const QPalette style = QApplication::palette(target);
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
            p.setColor(QPalette::Disabled, role, style.color(QPalette::Disabled, role));
    }
    if (readOnly_ && readOnlyFace(*this)) {
        // a read-only box shows its text as a disabled one does: it cannot be picked from
        for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
                p.setColor(group, role, p.color(QPalette::Disabled, role));
    }
    // Comes last so that the control's own font colour beats the read-only look. It covers the
    // Disabled group too.
    if (fontColor_.isValid()) {
        p.setColor(QPalette::WindowText, fontColor_);
        p.setColor(QPalette::Text, fontColor_);
        p.setColor(QPalette::ButtonText, fontColor_);
    }
    target->setPalette(p);
}

void Control::setCaption(const QString& caption) { caption_ = caption; }

bool Control::setTextProperty(const QString& property, const QString& value)
{
    // The virtual setters do the work, so a class that overrides them is served here as well. Keep
    // the names in step with textProperty.
    if (property.compare(QLatin1String("Caption"), Qt::CaseInsensitive) == 0) {
        setCaption(value);
        return true;
    }
    if (property.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0) {
        setText(value);
        return true;
    }
    if (property.compare(QLatin1String("Hint"), Qt::CaseInsensitive) == 0) {
        setHint(value);
        return true;
    }
    return false;
}

QString Control::textProperty(const QString& property) const
{
    if (property.compare(QLatin1String("Caption"), Qt::CaseInsensitive) == 0)
        return caption();
    if (property.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0)
        return text();
    if (property.compare(QLatin1String("Hint"), Qt::CaseInsensitive) == 0)
        return hint();
    return {};
}

void Control::setAlign(Align align)
{
    align_ = align;
    // The size policy must be right before the container moves the control and sets the stretch of
    // its row.
    applyGeometry();
    if (Control* p = parentControl())
        p->childAlignChanged(this);
}

void Control::setWidth(int width)
{
    width_ = width;
    applyGeometry();
}

void Control::setHeight(int height)
{
    height_ = height;
    applyGeometry();
}

void Control::setSize(int width, int height)
{
    width_ = width;
    height_ = height;
    applyGeometry();
}

void Control::applyGeometry()
{
    // A window takes the size as its initial size; its border decides whether the user may change it.
    if (isWindow()) {
        // For example, setSize(400, 0) gives a width of 400 and the height of the size hint; 0 for
        // both leaves the window as it is.
        if (width_ > 0 || height_ > 0) {
            // a side given as 0 takes what the controls need
            const QSize natural = width_ > 0 && height_ > 0 ? QSize() : sizeHint();
            const QSize size(width_ > 0 ? width_ : natural.width(), height_ > 0 ? height_ : natural.height());
            // a window of fixed size (shown with a fixed border) takes the new size as its fixed size
            if (minimumSize() == maximumSize())
                setFixedSize(size);
            else
                resize(size);
        }
        return;
    }
    // Top with a height of 30 fills the width and stays 30 high; Client fills both ways and
    // ignores the stored sizes.
    const bool fillWidth = align_ == Align::Top || align_ == Align::Bottom || align_ == Align::Client;
    const bool fillHeight = align_ == Align::Left || align_ == Align::Right || align_ == Align::Client;
    QSizePolicy sp = sizePolicy();
    if (fillWidth) {
        // An earlier setFixedWidth set both limits, which would keep the control from stretching.
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        sp.setHorizontalPolicy(QSizePolicy::Expanding);
    } else if (width_ > 0) {
        // A width of 60 becomes 84 if the text needs 84.
        setFixedWidth(std::max(width_, leastWidth()));
        sp.setHorizontalPolicy(QSizePolicy::Fixed);
    } else if (sp.horizontalPolicy() == QSizePolicy::Expanding) {
        // Left from an earlier align, Expanding would go on claiming free width.
        sp.setHorizontalPolicy(QSizePolicy::Preferred);
    }
    if (fillHeight) {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        sp.setVerticalPolicy(QSizePolicy::Expanding);
    } else if (height_ > 0) {
        setFixedHeight(height_);
        sp.setVerticalPolicy(QSizePolicy::Fixed);
    }
    setSizePolicy(sp);
}

void Control::setPopupMenu(PopupMenu* menu)
{
    popupMenu_ = menu;
    // NoContextMenu makes Qt hand the request to the parent, so it arrives in contextMenuEvent
    // below instead of opening the inner widget's own menu. The inner widget must already be set
    // for this to take effect.
    if (inner_)
        inner_->setContextMenuPolicy(menu ? Qt::NoContextMenu : Qt::DefaultContextMenu);
}

void Control::contextMenuEvent(QContextMenuEvent* event)
{
    if (popupMenu_) {
        popupMenu_->popup(event->globalPos());
        event->accept();
        return;
    }
    // The base class ignores the event, so an enclosing control with a menu can still answer it.
    QWidget::contextMenuEvent(event);
}

void Control::setFocus()
{
    {
        // The guard covers just Qt's own focus change and ends with this block, before the form is
        // told.
        Application::QuietFocus quiet;
        QWidget::setFocus(Qt::OtherFocusReason);
    }
    Form* f = form();
    // Focus may not have arrived, for instance on a disabled control or in an inactive window;
    // then the form is not told.
    if (f && isActiveWindow() && Application::controlOf(QApplication::focusWidget()) == this)
        f->focusMoved(this, false);
}

bool Control::focused() const
{
    // The focus usually sits on the inner widget, so it is mapped back to its control before
    // comparing.
    QWidget* fw = QApplication::focusWidget();
    return fw && Application::controlOf(fw) == this;
}

bool Control::canFocus() const
{
    const QWidget* target = inner_ ? inner_ : this;
    // Unlike enabled() and visible(), these Qt calls take the parents into account: a control in a
    // disabled panel cannot take the focus.
    return target->focusPolicy() != Qt::NoFocus && isEnabled() && isVisible();
}

void Control::click()
{
    if (onClick)
        onClick();
}

void Control::childAdded(Control*) { }

void Control::childAlignChanged(Control*) { }

void Control::doEnter()
{
    if (onEnter)
        onEnter();
}

void Control::doExit()
{
    if (onExit)
        onExit();
}

void Control::setInner(QWidget* inner)
{
    inner_ = inner;
    // Call this once per control: Qt refuses a second layout on the same widget. Adding the inner
    // widget to the layout also makes it a child of this control, which then owns it.
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(inner);
    setFocusProxy(inner);
    setFocusPolicy(inner->focusPolicy());
    watch(inner);
    // Colours set before the inner widget existed went to the control's own palette and are
    // applied to the inner one here.
    applyColors();
}

void Control::watch(QWidget* widget) { widget->installEventFilter(this); }

void Control::fire(const std::function<void()>& handler, bool byUser)
{
    // Calling an empty std::function would throw.
    if (!handler)
        return;
    if (byUser)
        Application::instance().dispatch(handler);
    else
        handler();
}

bool Control::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        // Returning true keeps the event from the Qt widget. This test comes before the handler,
        // so a control that blocks input while read-only does not fire onDblClick either.
        if (readOnly() && blockWhenReadOnly())
            return true;
        if (onDblClick) {
            fire(onDblClick, true);
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        if (readOnly() && blockWhenReadOnly())
            return true;
        break;
    case QEvent::KeyPress: {
        if (readOnly() && blockWhenReadOnly()) {
            const int k = static_cast<QKeyEvent*>(event)->key();
            // Tab and Shift+Tab still pass, or the keyboard user could not leave the control.
            if (k != Qt::Key_Tab && k != Qt::Key_Backtab)
                return true;
        }
        break;
    }
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ui
