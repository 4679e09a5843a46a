#pragma once
#include "platform/ui/modal_driver.h"
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

namespace ui::testing {

// Modal shows in tests: a handler registered for the window's class name ("TF_CteCopiar") or its form
// name ("F_CteCopiar") acts on the shown, active window (sets fields, clicks buttons) and ends it with a
// modal result (setModalResult, or close() = mrCancel). One-shot handlers (once) run before lasting ones
// (on), in the order given. A window nobody handles, or a handler that leaves the window open, is
// reported through onUnexpected and ends with mrCancel.
class ScriptedModalDriver : public ModalDriver {
public:
    using Handler = std::function<void(Form&)>;

    ScriptedModalDriver& on(const QString& classOrFormName, Handler handler);
    ScriptedModalDriver& once(const QString& classOrFormName, Handler handler);
    template <class T>
    ScriptedModalDriver& once(std::function<void(T&)> handler)
    {
        return onceTyped([handler](Form& f) -> bool {
            if (auto* t = dynamic_cast<T*>(&f)) {
                handler(*t);
                return true;
            }
            return false;
        });
    }

    // Class names of the windows shown modally so far, in order.
    const QStringList& shown() const { return shown_; }
    int pending() const { return int(once_.size()); }

    std::function<void(const QString& problem)> onUnexpected;

    void run(Form& form) override;

private:
    struct Entry {
        QString name;
        Handler handler;
        std::function<bool(Form&)> typed;
    };
    ScriptedModalDriver& onceTyped(std::function<bool(Form&)> typed);
    void unexpected(const QString& problem);
    std::deque<Entry> once_;
    std::vector<Entry> always_;
    QStringList shown_;
};

} // namespace ui::testing
