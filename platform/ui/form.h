#pragma once
#include "platform/ui/container.h"
#include "platform/ui/dialogs.h"
#include <QPointer>
#include <QScopeGuard>
#include <memory>
#include <vector>

class QEventLoop;

namespace db {
class Dataset;
class DataSource;
class StoredProc;
class UpdateSql;
} // namespace db

namespace ui {

class PopupMenu;

enum class CloseAction { None, Hide, Free, Minimize };
enum class BorderStyle { Sizeable, Single, Dialog, None };
enum class Position { Designed, ScreenCenter, OwnerFormCenter };

// A top-level window. Descendants build their components in the constructor and bind handlers:
//   class TF_Exemplo : public ui::Form {
//   public:
//       explicit TF_Exemplo(ui::Form* owner = nullptr) : ui::Form(owner, "F_Exemplo") {
//           B_OK = new ui::Button(this, "B_OK");
//           B_OK->onClick = [this] { B_OKClick(); };
//           onShow = [this] { FormShow(); };
//       }
//   };
// and are created with ui::createForm<T>(…) (runs onCreate after the constructor) and freed with
// free() (runs onDestroy while the whole object is alive) or held in a ui::FormPtr.
class Form : public Container {
public:
    explicit Form(Form* owner = nullptr, const QString& name = {});
    ~Form() override;

    ControlKind kind() const override { return ControlKind::Form; }
    // The C++ class name without namespace ("TF_Cte"), used by the test modal driver.
    QString className() const;

    Form* ownerForm() const { return owner_; }
    QString caption() const override;
    void setCaption(const QString& caption) override;
    void setBorderStyle(BorderStyle style);
    BorderStyle borderStyle() const { return border_; }
    void setBorderIcons(bool systemMenu, bool minimize, bool maximize);
    void setPosition(Position position) { position_ = position; }
    void maximize();

    // --- life ---
    // Runs onCreate (createForm calls it once after the constructor).
    void create();
    // Runs onDestroy, then deletes the window (and the windows it owns).
    void free();
    // Frees the window once the current event has been handled.
    void release();

    void show();
    void hide();
    // Closes as VCL does: a modal window ends its modal show with mrCancel; otherwise close query, close
    // event with its action (Hide by default; None keeps the window open, Free frees it).
    void close();
    // Shows the window modally through the application's modal driver; returns the modal result.
    int showModal();
    bool isModal() const { return modal_; }
    int modalResult() const { return modalResult_; }
    // A non-zero result ends a modal show (after the close query and the close event agree).
    void setModalResult(int result);
    // Runs the close query and close event of a modal show that has a result; false (and the result
    // back to 0) when the window stays open. Called by the modal drivers.
    bool closeModal();
    // Whether the current modal show has closed (a test handler may close it itself).
    bool modalEnded() const { return modalEnded_; }

    // --- focus and keys ---
    Control* activeControl() const;
    // Focuses a control; nullptr takes the focus away from the active control (its exit runs).
    void setActiveControl(Control* control);
    // Moves the focus to the next (or previous) control in tab order that can take it. The tab order is the
    // reading order of the window (rows top to bottom, each row left to right, a panel's or page's controls
    // together where the panel stands), unless the window set one of its own with ui::setTabOrder.
    void selectNext(Control* from = nullptr, bool forward = true, bool checkTabStop = true);
    bool keyPreview = false;
    PopupMenu* popupMenu() const { return formPopup_; }
    void setFormPopupMenu(PopupMenu* menu)
    {
        formPopup_ = menu;
        setPopupMenu(menu);
    }

    // --- components ---
    // Every component of the window in creation order (controls, menus, timers, registered datasets…).
    const std::vector<Component*>& components() const { return components_; }
    int componentCount() const { return int(components_.size()); }
    // Found without regard to case; nullptr when absent.
    Component* findComponent(const QString& name) const;
    template <class T>
    T* find(const QString& name) const
    {
        return dynamic_cast<T*>(findComponent(name));
    }
    db::Dataset* findDataset(const QString& name) const;
    db::DataSource* findDataSource(const QString& name) const;
    // Registers a dataset, data source, update object or stored procedure under its name; owned ones are
    // freed with the window, after its controls, in the reverse order of their registration (the update
    // objects after the datasets that may name them).
    template <class D>
    D* add(D* object, bool owned = true)
    {
        addData(object, owned);
        return object;
    }

    // --- events ---
    std::function<void()> onCreate, onShow, onHide, onActivate, onDeactivate, onDestroy;
    // The window's size changed, by the user or by code (at the first show too). It runs once the current
    // event is done, when the controls are laid out for the new size; several changes in one go run it once.
    std::function<void()> onResize;
    std::function<void(CloseAction& action)> onClose;
    std::function<void(bool& canClose)> onCloseQuery;

    // Called by components.
    void addComponent(Component* component);
    void forgetComponent(Component* component);
    // The focus moved to a control of this window (nullptr: to the window itself): the exit of the
    // control that had it and the enter of the new one run, dispatched for a user's move.
    void focusMoved(Control* now, bool byUser);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    friend class DesktopModalDriver;
    void addData(db::Dataset* dataset, bool owned);
    void addData(db::DataSource* source, bool owned);
    void addData(db::UpdateSql* update, bool owned);
    void addData(db::StoredProc* proc, bool owned);
    void applyWindowFlags();
    void activated();
    void centre();
    // The widget the focus goes to from start: reading order, or the window's own chain.
    QWidget* nextFocus(QWidget* start, bool forward, bool checkTabStop);

    Form* owner_ = nullptr;
    std::vector<Component*> components_;
    std::vector<std::unique_ptr<Component>> data_; // wrappers of the registered non-visual components
    PopupMenu* formPopup_ = nullptr;
    BorderStyle border_ = BorderStyle::Sizeable;
    Position position_ = Position::Designed;
    bool systemMenu_ = true, minimize_ = true, maximize_ = true;
    bool modal_ = false;
    bool modalEnded_ = false;
    int modalResult_ = mrNone;
    QPointer<Control> entered_;
    bool moving_ = false;
    bool created_ = false;
    bool destroying_ = false;
    bool shownOnce_ = false;
    bool resizePending_ = false;
    QEventLoop* loop_ = nullptr;
};

// Frees a window with Form::free().
struct FormDeleter {
    void operator()(Form* form) const
    {
        if (form)
            form->free();
    }
};
template <class T>
using FormPtr = std::unique_ptr<T, FormDeleter>;

template <class T, class... Args>
T* createForm(Args&&... args)
{
    T* form = new T(std::forward<Args>(args)...);
    // A window whose onCreate fails is freed.
    auto freeOnFailure = qScopeGuard([form] { form->free(); });
    form->create();
    freeOnFailure.dismiss();
    return form;
}

template <class T, class... Args>
FormPtr<T> makeForm(Args&&... args)
{
    return FormPtr<T>(createForm<T>(std::forward<Args>(args)...));
}

} // namespace ui
