/*
 * Stands in for the user when a modal form is shown. run tries the front one-time entry, then the
 * first standing entry that matches, and afterwards makes sure that the form ends. One-time
 * entries are used strictly in order, so a named one that does not match holds back those behind
 * it until its form comes.
 */
#include "platform/ui/testing/scripted_modal_driver.h"
#include "platform/ui/form.h"
#include <QApplication>
#include <QPointer>

namespace ui::testing {

namespace {

bool matches(const QString& name, const Form& f)
{
    return name.compare(f.className(), Qt::CaseInsensitive) == 0 || name.compare(f.name(), Qt::CaseInsensitive) == 0;
}

} // namespace

ScriptedModalDriver& ScriptedModalDriver::on(const QString& name, Handler handler)
{
    always_.push_back({name, std::move(handler), {}});
    return *this;
}

ScriptedModalDriver& ScriptedModalDriver::once(const QString& name, Handler handler)
{
    once_.push_back({name, std::move(handler), {}});
    return *this;
}

ScriptedModalDriver& ScriptedModalDriver::onceTyped(std::function<bool(Form&)> typed)
{
    once_.push_back({{}, {}, std::move(typed)});
    return *this;
}

void ScriptedModalDriver::unexpected(const QString& problem)
{
    if (onUnexpected)
        onUnexpected(problem);
}

void ScriptedModalDriver::run(Form& form)
{
    // A handler may destroy the form; this pointer then turns null, and run leaves before touching
    // the form again.
    QPointer<Form> self(&form);
    shown_ << form.className();
    // The window is active as on a desktop (activation runs its handler now).
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(&form);
    QT_WARNING_POP

    bool handled = false;
    if (!once_.empty()) {
        Entry e = once_.front();
        // A typed entry is used up even when it declines the form, while a named one stays queued
        // unless it matches.
        if (e.typed) {
            once_.pop_front();
            handled = e.typed(form);
            if (!handled)
                unexpected(QStringLiteral("modal window %1 shown instead of the one scripted").arg(form.className()));
        } else if (matches(e.name, form)) {
            // Removed before the handler runs, so that a modal window opened inside the handler
            // meets the next entry. The copy in e keeps the handler alive.
            once_.pop_front();
            e.handler(form);
            handled = true;
        }
    }
    if (!handled) {
        for (const Entry& e : always_) {
            if (matches(e.name, form)) {
                // The copy and the break below let a handler register further standing entries,
                // which may move the stored ones.
                Handler h = e.handler;
                h(form);
                handled = true;
                break;
            }
        }
    }
    if (!self)
        return;
    if (!handled)
        unexpected(QStringLiteral("unexpected modal window %1 (\"%2\")").arg(form.className(), form.caption()));
    if (form.modalEnded())
        return;
    // A missing result after a handler is reported; an unhandled form was reported above and is
    // just cancelled.
    if (form.modalResult() == mrNone) {
        if (handled)
            unexpected(QStringLiteral("the handler of %1 left it open").arg(form.className()));
        form.setModalResult(mrCancel);
    }
    if (form.closeModal())
        return;
    // The window refuses to close: end the show anyway so that the test goes on.
    unexpected(QStringLiteral("modal window %1 refuses to close").arg(form.className()));
    form.setModalResult(mrCancel);
}

} // namespace ui::testing
