#pragma once
#include "platform/ui/testing/scripted_dialogs.h"
#include "platform/ui/testing/scripted_modal_driver.h"

namespace ui::testing {

// Installs scripted dialogs and a scripted modal driver for its lifetime (and an exception handler that
// records what reaches it), restoring the previous ones afterwards. Test glue wires onUnexpected.
class ScriptedSession {
public:
    explicit ScriptedSession(std::function<void(const QString& problem)> onUnexpected = {});
    ~ScriptedSession();
    ScriptedSession(const ScriptedSession&) = delete;
    ScriptedSession& operator=(const ScriptedSession&) = delete;

    ScriptedDialogs dialogs;
    ScriptedModalDriver modal;
    // Texts of the exceptions that reached the application's handler; each is also reported through
    // onUnexpected unless errorsExpected is set.
    QStringList errors;
    bool errorsExpected = false;

private:
    std::function<void(const QString&)> onUnexpected_;
    Dialogs* previousDialogs_;
    ModalDriver* previousDriver_;
    std::function<void(std::exception_ptr)> previousHandler_;
};

} // namespace ui::testing
