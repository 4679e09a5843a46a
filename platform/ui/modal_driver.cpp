/*
 * Blocks in a local event loop until the form has a modal result and closeModal() agrees. A
 * refusal goes round again, waiting anew if the result is back to mrNone.
 */
#include "platform/ui/modal_driver.h"
#include "platform/ui/form.h"
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>

namespace ui {

void DesktopModalDriver::run(Form& form)
{
    QPointer<Form> self(&form);
    for (;;) {
        if (form.modalResult() == mrNone) {
            QEventLoop loop;
            form.loop_ = &loop;
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
            loop.exec();
            // The form may be deleted while the loop runs, so it must not be touched before this
            // check.
            if (!self)
                return;
            form.loop_ = nullptr;
            if (form.modalResult() == mrNone)
                form.setModalResult(mrCancel); // the application is quitting
        }
        if (form.closeModal())
            return;
    }
}

} // namespace ui
