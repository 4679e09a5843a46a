/*
 * Edits a date in a masked line beside a button that opens a calendar. The line's text is the only
 * store: date(), isEmpty() and text() read it, so a half-typed date is neither empty nor valid.
 * Typing and calendar picks both end in userChanged, changes by code go through setDate, and
 * doExit refuses to leave a half-typed or impossible date.
 */
#include "platform/ui/custom_date_edit.h"
#include "platform/ui/application.h"
#include "platform/ui/input_line.h"
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QToolButton>
#include <stdexcept>

namespace ui {

namespace {

const QString kFormat = QStringLiteral("dd/MM/yyyy");
const QString kBlank = QStringLiteral("__/__/____");

} // namespace

CustomDateEdit::CustomDateEdit(Control* parent, const QString& name)
    : Control(parent, name)
{
    auto* box = new QWidget(this);
    auto* lay = new QHBoxLayout(box);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    line_ = new InputLine(box);
    line_->setInputMask(QStringLiteral("00/00/0000;_"));
    auto* button = new QToolButton(box);
    button->setText(QStringLiteral("▾"));
    // Clicking the button leaves the focus in the line, so it does not set off the exit check.
    button->setFocusPolicy(Qt::NoFocus);
    lay->addWidget(line_);
    lay->addWidget(button);
    setInner(box);
    setFocusProxy(line_);
    box->setFocusProxy(line_);
    watch(line_);
    watch(button);
    setWidth(100);
    line_->beforeUserEdit = [this] { return beforeUserEdit(); };
    line_->onUserEdit = [this] { userChanged(); };
    QObject::connect(button, &QToolButton::clicked, this, [this] { popupCalendar(); });
}

bool CustomDateEdit::isEmpty() const
{
    const QString t = line_->displayText();
    // The mask's slashes and blanks are part of the displayed text, so only a digit shows that
    // something was typed.
    for (QChar c : t) {
        if (c.isDigit())
            return false;
    }
    return true;
}

QDate CustomDateEdit::date() const { return QDate::fromString(line_->displayText(), kFormat); }

void CustomDateEdit::showDate(const QDate& date)
{
    line_->setTextQuiet(date.isValid() ? date.toString(kFormat) : QString());
}

void CustomDateEdit::setDate(const QDate& date)
{
    const QDate before = this->date();
    // Needed beside the date: clearing a half-typed 12/__/____ goes from one invalid date to
    // another, and only the emptiness tells that the edit changed.
    const bool wasEmpty = isEmpty();
    showDate(date);
    if ((before != this->date() || wasEmpty != isEmpty()) && onChange)
        onChange();
}

QString CustomDateEdit::text() const { return isEmpty() ? QString() : line_->displayText(); }

// Anything after the date is cut off, so "05/03/2024 14:30" gives 05/03/2024; a text that is no
// date empties the edit.
void CustomDateEdit::setText(const QString& text) { setDate(QDate::fromString(text.left(10), kFormat)); }

void CustomDateEdit::setReadOnly(bool on)
{
    Control::setReadOnly(on);
    line_->setReadOnly(on);
}

void CustomDateEdit::checkDate() const
{
    if (!isEmpty() && !date().isValid())
        throw std::runtime_error(QStringLiteral("'%1' não é uma data válida").arg(line_->displayText()).toStdString());
}

void CustomDateEdit::doExit()
{
    try {
        checkDate();
    } catch (...) {
        // A date that is not one takes the focus back, quietly, and the error goes on.
        Application::QuietFocus quiet;
        line_->setFocus();
        throw;
    }
    Control::doExit();
}

void CustomDateEdit::userChanged() { fire(onChange, true); }

void CustomDateEdit::popupCalendar()
{
    if (readOnly() || !beforeUserEdit())
        return;
    auto* cal = new QCalendarWidget(this);
    cal->setWindowFlag(Qt::Popup);
    cal->setAttribute(Qt::WA_DeleteOnClose);
    if (date().isValid())
        cal->setSelectedDate(date());
    QObject::connect(cal, &QCalendarWidget::clicked, this, [this, cal](const QDate& d) {
        // showDate sets the text quietly, so userChanged is called by hand, once the new date is
        // in the line.
        showDate(d);
        cal->close();
        userChanged();
    });
    cal->move(mapToGlobal(QPoint(0, height())));
    cal->show();
}

void CustomDateEdit::colorTarget(QPalette& palette, const QColor& color) const
{
    palette.setColor(QPalette::Base, color);
}

} // namespace ui
