/*
 * Swaps the application's dialogs, modal driver and exception handler for scripted ones and puts
 * the saved ones back on destruction, so nested sessions must end in reverse order of creation.
 */
#include "platform/ui/testing/scripted_session.h"
#include "platform/ui/application.h"

namespace ui::testing {

ScriptedSession::ScriptedSession(std::function<void(const QString& problem)> onUnexpected)
    : onUnexpected_(onUnexpected)
{
    Application& app = Application::instance();
    dialogs.onUnexpected = onUnexpected;
    modal.onUnexpected = onUnexpected;
    previousDialogs_ = &app.dialogs();
    previousDriver_ = &app.modalDriver();
    previousHandler_ = app.onException;
    app.setDialogs(&dialogs);
    app.setModalDriver(&modal);
    // The handler captures this, so it must be replaced before the session's members are gone.
    app.onException = [this](std::exception_ptr e) {
        errors << exceptionMessage(e);
        if (!errorsExpected && onUnexpected_)
            onUnexpected_(QStringLiteral("unexpected error: ") + errors.last());
    };
}

ScriptedSession::~ScriptedSession()
{
    Application& app = Application::instance();
    app.setDialogs(previousDialogs_);
    app.setModalDriver(previousDriver_);
    app.onException = previousHandler_;
}

} // namespace ui::testing
