#pragma once
#include <QString>
#include <exception>
#include <functional>
#include <vector>

class QWidget;

namespace ui {

class Control;
class Dialogs;
class Form;
class ModalDriver;

// Creates a window and runs its create event (defined in form.h).
template <class T, class... Args>
T* createForm(Args&&... args);

// The application object: owner of the global windows, the exception-handler slot and the dispatcher
// through which every real user event (a click, a key, a focus change, a timer) runs. One instance per
// process, in the platform library, so that the host and the module share it.
class Application {
public:
    static Application& instance();

    // Runs a handler of a real user event: ui::Abort is swallowed, any other exception goes to
    // handleException. Returns true when the handler ended normally.
    bool dispatch(const std::function<void()>& handler);

    // The installed exception handler (the error window, once the module installs it). Empty: the
    // default handler shows the exception's text in an error box.
    std::function<void(std::exception_ptr)> onException;
    void handleException(std::exception_ptr error);

    // Lets pending window messages run.
    void processMessages();
    // Waits that long while window messages run (the windows paint; input follows their locks).
    void waitProcessingMessages(int ms);

    QString title() const;
    void setTitle(const QString& title);

    // The dialogs and modal driver in use: the desktop ones unless others are installed (tests).
    // The application does not own installed ones; nullptr restores the desktop ones.
    Dialogs& dialogs();
    void setDialogs(Dialogs* dialogs);
    ModalDriver& modalDriver();
    void setModalDriver(ModalDriver* driver);

    // Global windows owned by the application, freed by freeForms (last created first).
    template <class T, class... Args>
    T* createForm(Args&&... args);
    void own(Form* form);
    void freeForms();
    // Every live window, in creation order.
    const std::vector<Form*>& forms() const { return forms_; }
    Form* activeForm() const;

    // While alive, focus moves do not run enter and exit events (the code that moves the focus runs
    // them itself, or none should run).
    class QuietFocus {
    public:
        QuietFocus() { ++instance().quietFocus_; }
        ~QuietFocus() { --instance().quietFocus_; }
        QuietFocus(const QuietFocus&) = delete;
        QuietFocus& operator=(const QuietFocus&) = delete;
    };

    // The control that holds a Qt widget (the widget itself or one of its parents in the same window),
    // nullptr for none (a widget of a message box or popup over a window included).
    static Control* controlOf(QWidget* widget);

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

private:
    Application();
    ~Application();
    friend class Form;
    friend class Control;
    friend class EventRouter;
    void formCreated(Form* f);
    void formDestroyed(Form* f);
    void ensureRouter();

    std::vector<Form*> forms_;
    std::vector<Form*> owned_;
    Dialogs* dialogs_ = nullptr;
    ModalDriver* driver_ = nullptr;
    QString title_;
    int quietFocus_ = 0;
    Form* lastActive_ = nullptr; // > 0 while code moves the focus and runs enter/exit itself
};

// An exception's text for the user: the message of a db::DatabaseError or of a std::exception.
QString exceptionMessage(std::exception_ptr error);

template <class T, class... Args>
T* Application::createForm(Args&&... args)
{
    T* form = ui::createForm<T>(std::forward<Args>(args)...);
    own(form);
    return form;
}

} // namespace ui
