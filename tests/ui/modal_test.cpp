/*
 * Shows dialogs modally under two drivers and checks the events they run and the results they
 * return. With the session's driver, a handler queued beforehand runs inside showModal() and acts
 * on the window; with the desktop driver a local loop runs and timers act instead. Handler or
 * timer must be set before showModal(), which does not come back until the show has ended. The
 * later tests cover the ends that go wrong: a handler that throws, a window freed while shown, and
 * a create event that fails.
 */
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/edit.h"
#include "platform/ui/form.h"
#include "platform/ui/modal_driver.h"
#include "platform/ui/testing/user_actions.h"
#include "ui_session.h"
#include <QPointer>
#include <QTimer>
#include <stdexcept>

using namespace ui::testing;

namespace {

// A dialog that records its events and the text typed when it was confirmed.
class TF_Confirma : public ui::Form {
public:
    TF_Confirma()
        : ui::Form(nullptr, QStringLiteral("F_Confirma"))
    {
        setCaption(QStringLiteral("Confirmação"));
        setBorderStyle(ui::BorderStyle::Dialog);
        edtMotivo = new ui::Edit(this, QStringLiteral("edtMotivo"));
        B_OK = new ui::Button(this, QStringLiteral("B_OK"), QStringLiteral("&OK"));
        // Gives the click a result that asks the window to close; showModal() returns it once the
        // close query agrees.
        B_OK->modalResult = ui::mrOk;
        // Runs on a refused OK as well: motivo then takes the empty text, and the next click
        // overwrites it.
        B_OK->onClick = [this] { motivo = edtMotivo->text(); };
        onShow = [this] { events << QStringLiteral("show"); };
        onActivate = [this] { events << QStringLiteral("activate"); };
        onCloseQuery = [this](bool& canClose) {
            events << QStringLiteral("closeQuery");
            // An empty reason refuses the close and the window stays up; the refused try is still
            // recorded as a closeQuery.
            canClose = !edtMotivo->text().isEmpty();
        };
        onClose = [this](ui::CloseAction&) { events << QStringLiteral("close"); };
    }

    ui::Edit* edtMotivo;
    ui::Button* B_OK;
    QStringList events;
    QString motivo;
};

// The events of a show that closes at the first try; a refused close adds one more closeQuery.
const QStringList kOrder{QStringLiteral("show"), QStringLiteral("activate"), QStringLiteral("closeQuery"),
                         QStringLiteral("close")};

TEST(Modal, HandlerSeesTheShownWindowAndItsModalResultComesBack)
{
    UiSession session;
    ui::FormPtr<TF_Confirma> dlg(ui::createForm<TF_Confirma>());
    QStringList seen;
    session.modal.once(QStringLiteral("TF_Confirma"), [&](ui::Form& f) {
        auto& d = dynamic_cast<TF_Confirma&>(f);
        // Copied before the click, so it holds only what had run when the handler got the window:
        // show and activate.
        seen = d.events;
        seen << (d.isVisible() && d.isActiveWindow() ? QStringLiteral("visible") : QStringLiteral("hidden"));
        typeText(d.edtMotivo, QStringLiteral("cliente desistiu"));
        click(d.B_OK);
    });
    EXPECT_EQ(dlg->showModal(), ui::mrOk);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("show"), QStringLiteral("activate"), QStringLiteral("visible")}));
    EXPECT_EQ(dlg->motivo, QStringLiteral("cliente desistiu"));
    EXPECT_EQ(dlg->events, kOrder);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(session.modal.shown(), QStringList{QStringLiteral("TF_Confirma")});

    // Closing from code ends the show with the cancel result.
    dlg->events.clear();
    // The driver matches the window by its object name here and by its class name above. The
    // reason typed in the first show is still in the edit, so the close query lets this close
    // through.
    session.modal.once(QStringLiteral("F_Confirma"), [](ui::Form& f) { f.close(); });
    EXPECT_EQ(dlg->showModal(), ui::mrCancel);
    EXPECT_EQ(dlg->events, kOrder);
}

TEST(Modal, DesktopLoopRunsTheSameEventsInTheSameOrder)
{
    UiSession session;
    ui::DesktopModalDriver desktop;
    // Takes the place of the session's driver, so the showModal() below runs a local event loop.
    ui::Application::instance().setModalDriver(&desktop);
    ui::FormPtr<TF_Confirma> dlg(ui::createForm<TF_Confirma>());
    QStringList seen;
    // The user acts once the local loop runs (offscreen the window is activated as a window manager
    // would): an OK the close query refuses, then, as a later event, a reason and OK.
    QTimer::singleShot(0, [&] {
        activate(*dlg);
        seen = dlg->events;
        click(dlg->B_OK);
        // Queued from inside the first event so that the refused OK is dealt with before the
        // second try begins.
        QTimer::singleShot(0, [&] {
            typeText(dlg->edtMotivo, QStringLiteral("cliente desistiu"));
            click(dlg->B_OK);
        });
    });
    EXPECT_EQ(dlg->showModal(), ui::mrOk);
    EXPECT_EQ(seen.mid(0, 2), kOrder.mid(0, 2));
    EXPECT_EQ(dlg->motivo, QStringLiteral("cliente desistiu"));
    // The refused OK ran the close query once more and kept the window open.
    EXPECT_EQ(dlg->events,
              (QStringList{QStringLiteral("show"), QStringLiteral("activate"), QStringLiteral("closeQuery"),
                           QStringLiteral("closeQuery"), QStringLiteral("close")}));
    EXPECT_FALSE(dlg->isVisible());
}

// A window with no handlers of its own.
class TF_Simples : public ui::Form {
public:
    TF_Simples()
        : ui::Form(nullptr, QStringLiteral("F_Simples"))
    {
    }
};

TEST(Modal, AShowThatFailsOrFreesItsWindowEndsTheModalState)
{
    UiSession session;
    ui::FormPtr<TF_Simples> dlg(ui::createForm<TF_Simples>());
    // The exception has to pass out through showModal(), with the modal flag, the visibility and
    // the window modality all undone on the way.
    session.modal.once(QStringLiteral("TF_Simples"), [](ui::Form&) { throw std::runtime_error("driver failed"); });
    EXPECT_THROW(dlg->showModal(), std::runtime_error);
    EXPECT_FALSE(dlg->isModal());
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->windowModality(), Qt::NonModal);
    // The window can be shown modally again.
    session.modal.once(QStringLiteral("TF_Simples"), [](ui::Form& f) { f.setModalResult(ui::mrOk); });
    EXPECT_EQ(dlg->showModal(), ui::mrOk);

    // A window freed while shown ends its show as cancelled.
    QPointer<TF_Simples> freed(ui::createForm<TF_Simples>());
    // The result is set before the free to show that it does not count: mrOk is lost and the
    // caller gets mrCancel.
    session.modal.once(QStringLiteral("TF_Simples"), [](ui::Form& f) {
        f.setModalResult(ui::mrOk);
        f.free();
    });
    // freed is a QPointer and not an owner, as the handler itself frees the window; it turns null
    // once the window is gone.
    EXPECT_EQ(freed->showModal(), ui::mrCancel);
    EXPECT_TRUE(freed.isNull());
}

TEST(Modal, AWindowWhoseCreateFailsIsFreed)
{
    // The flag belongs to the test and is held by reference, because it is set while the window is
    // destroyed and read after that.
    struct TF_Falha : TF_Simples {
        explicit TF_Falha(bool& destroyed)
        {
            onCreate = [] { throw std::runtime_error("create failed"); };
            onDestroy = [&destroyed] { destroyed = true; };
        }
    };
    UiSession session;
    bool destroyed = false;
    // The constructor only sets onCreate; the throw comes when createForm runs it on the finished
    // window. The caller gets no pointer, so createForm has to free the window itself.
    EXPECT_THROW(ui::createForm<TF_Falha>(destroyed), std::runtime_error);
    EXPECT_TRUE(destroyed);
}

} // namespace
