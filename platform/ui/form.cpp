/*
 * Runs a top-level window from construction to deletion and turns Qt's events into the handlers
 * set on it. Event overrides pass those handlers through Application::dispatch, while create() and
 * a direct close() call them plainly, so an exception reaches the caller. A modal show goes from
 * showModal() to the modal driver; setModalResult() asks for its end and closeModal() lets the
 * handlers agree or refuse. entered_ and moving_ carry the focus state between focusMoved() calls,
 * and destroying_ keeps teardown from running hide, close and resize handlers. components_ holds
 * plain pointers for lookup by name, while data_ owns the wrappers of registered data objects.
 */
#include "platform/ui/form.h"
#include <algorithm>
#include <map>
#include "platform/db/data_source.h"
#include "platform/db/dataset.h"
#include "platform/db/stored_proc.h"
#include "platform/db/update_sql.h"
#include "platform/ui/application.h"
#include "platform/ui/lang_table.h"
#include "platform/ui/modal_driver.h"
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScreen>
#include <QShowEvent>
#include <cxxabi.h>
#include <typeinfo>

namespace ui {

namespace {

// Lets a dataset stand among the window's components. The name is read from the dataset at each
// call, so a later rename is found; a dataset that is not owned must therefore outlive its entry.
class DatasetEntry : public Component {
public:
    DatasetEntry(db::Dataset* ds, bool owned)
        : ds_(ds)
        , owned_(owned)
    {
    }
    ~DatasetEntry() override
    {
        if (owned_)
            delete ds_;
    }
    ControlKind kind() const override { return ControlKind::Dataset; }
    QString name() const override { return ds_->name; }
    db::Dataset* dataset() const override { return ds_; }

private:
    db::Dataset* ds_;
    bool owned_;
};

class DataSourceEntry : public Component {
public:
    DataSourceEntry(db::DataSource* ds, bool owned)
        : ds_(ds)
        , owned_(owned)
    {
    }
    ~DataSourceEntry() override
    {
        if (owned_)
            delete ds_;
    }
    ControlKind kind() const override { return ControlKind::DataSource; }
    QString name() const override { return ds_->name; }
    db::DataSource* dataSourceObject() const override { return ds_; }

private:
    db::DataSource* ds_;
    bool owned_;
};

// An update object or stored procedure registered by name.
template <class T, ControlKind Kind>
class NamedEntry : public Component {
public:
    NamedEntry(T* object, bool owned)
        : object_(object)
        , owned_(owned)
    {
    }
    ~NamedEntry() override
    {
        if (owned_)
            delete object_;
    }
    ControlKind kind() const override { return Kind; }
    QString name() const override { return object_->name; }

private:
    T* object_;
    bool owned_;
};

} // namespace

Form::Form(Form* owner, const QString& name)
    : Container(nullptr, name)
    , owner_(owner)
{
    // The owner becomes the Qt parent too, so an owned window is among its children() and goes
    // down with it.
    if (owner)
        setParent(owner, Qt::Window);
    setWindowFlag(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    // The descendant's constructor has not run yet, so at this call the object is still a plain
    // Form.
    Application::instance().formCreated(this);
}

Form::~Form()
{
    // Set before anything is deleted, so that a close, resize or deactivation arriving during
    // teardown runs no handler and a nested free() returns at once. onDestroy runs in free(), not
    // here.
    destroying_ = true;
    Application::instance().formDestroyed(this);
    // Owned windows first (their destroy events run), then controls and non-visual components while this
    // window is still whole, then the registered datasets and data sources.
    const QObjectList kids = children();
    // kids is a copy, because each free() deletes a window and so takes it out of the live
    // children() list. The next loop takes a fresh copy, since those windows are gone by then.
    for (QObject* o : kids) {
        if (auto* f = dynamic_cast<Form*>(o))
            f->free();
    }
    const QObjectList rest = children();
    for (QObject* o : rest) {
        if (dynamic_cast<Component*>(o))
            delete o;
    }
    // Datasets, data sources and stored procedures in reverse order of registration, then the update
    // objects the datasets may name.
    for (auto it = data_.rbegin(); it != data_.rend(); ++it) {
        // reset() leaves an empty slot, so the walk stays valid. The loop below then destroys the
        // update objects, last registered first, along with the empty slots.
        if ((*it)->kind() != ControlKind::UpdateSql)
            it->reset();
    }
    while (!data_.empty())
        data_.pop_back();
    components_.clear();
}

QString Form::className() const
{
    // typeid sees the dynamic type, which is still Form while Form's own constructor or destructor
    // runs. If demangling fails, the mangled name is used instead; the demangled buffer comes from
    // malloc and must be released with free.
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled : mangled);
    std::free(demangled);
    const int colon = name.lastIndexOf(QLatin1String("::"));
    return colon >= 0 ? name.mid(colon + 2) : name;
}

QString Form::caption() const { return windowTitle(); }

void Form::setCaption(const QString& caption) { setWindowTitle(caption); }

void Form::setBorderStyle(BorderStyle style)
{
    border_ = style;
    // A later setBorderIcons() can set both again, but applyWindowFlags() still gives a Dialog
    // border neither button. Border and icon changes reach the window when show() next applies the
    // flags.
    if (style == BorderStyle::Dialog)
        minimize_ = maximize_ = false;
}

void Form::setBorderIcons(bool systemMenu, bool minimize, bool maximize)
{
    systemMenu_ = systemMenu;
    minimize_ = minimize;
    maximize_ = maximize;
}

void Form::maximize() { setWindowState(windowState() | Qt::WindowMaximized); }

void Form::applyWindowFlags()
{
    Qt::WindowFlags f = border_ == BorderStyle::Dialog ? Qt::Dialog : Qt::Window;
    if (border_ == BorderStyle::None) {
        f |= Qt::FramelessWindowHint;
    } else {
        f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (systemMenu_)
            f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (minimize_ && border_ != BorderStyle::Dialog)
            f |= Qt::WindowMinimizeButtonHint;
        if (maximize_ && border_ == BorderStyle::Sizeable)
            f |= Qt::WindowMaximizeButtonHint;
    }
    // setWindowFlags() hides a visible window, so it has to be shown again at the end. That uses
    // QWidget::show(), because Form::show() would come back into this method.
    const bool wasVisible = isVisible();
    if (windowFlags() != f)
        setWindowFlags(f);
    // Single and Dialog borders fix the size at the larger of the current size and the size hint,
    // per dimension: 300x200 with a hint of 320x180 becomes 320x200.
    if (border_ != BorderStyle::Sizeable && border_ != BorderStyle::None)
        setFixedSize(size().expandedTo(sizeHint()));
    if (wasVisible)
        QWidget::show();
}

void Form::centre()
{
    QRect area;
    // OwnerFormCenter without an owner falls back to the screen, whose available area leaves out
    // task bars.
    if (position_ == Position::OwnerFormCenter && owner_)
        area = owner_->frameGeometry();
    else if (QScreen* s = screen())
        area = s->availableGeometry();
    if (area.isValid()) {
        QRect r = frameGeometry();
        r.moveCenter(area.center());
        move(r.topLeft());
    }
}

void Form::create()
{
    if (created_)
        return;
    // Set before the handlers, so a second call does nothing even if onCreate threw. The language
    // tables are applied first, which lets onCreate change texts they have set.
    created_ = true;
    for (Component* c : components_) {
        if (auto* t = dynamic_cast<LangTable*>(c))
            t->apply();
    }
    if (onCreate)
        onCreate();
}

void Form::free()
{
    if (destroying_)
        return;
    // Guards against a second free() from onDestroy and keeps the hide below from running onHide.
    // A modal show in progress gets mrCancel and its loop is told to quit. The object is gone when
    // this returns, so callers must not touch it afterwards.
    destroying_ = true;
    if (modal_)
        modalResult_ = mrCancel;
    if (loop_)
        loop_->quit();
    QWidget::hide();
    Application::instance().dispatch(onDestroy);
    delete this;
}

void Form::release()
{
    // Queued so that a handler of this window can ask for its end and still return into a living
    // object. Qt drops the call if the window is deleted first.
    QMetaObject::invokeMethod(
        this, [this] { free(); }, Qt::QueuedConnection);
}

void Form::show()
{
    // A window already on screen only comes to the front: flags, size and position stay as they
    // are and onShow does not run.
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    // a window never sized by code takes the size its controls need, before a fixed border fixes it
    if (!shownOnce_ && position_ != Position::Designed && !testAttribute(Qt::WA_Resized))
        adjustSize();
    applyWindowFlags();
    // Centring belongs to the first show; later shows leave the window where it was last.
    const bool centrar = !shownOnce_ && position_ != Position::Designed;
    if (centrar)
        centre();
    shownOnce_ = true;
    QWidget::show();
    // the show handler may have given the window another size
    if (centrar)
        centre();
    activateWindow();
}

void Form::hide()
{
    // The window stays on screen for now: the result asks the modal show to end, and showModal()
    // hides the window when the driver returns.
    if (modal_) {
        setModalResult(mrCancel);
        return;
    }
    QWidget::hide();
}

void Form::close()
{
    if (modal_) {
        setModalResult(mrCancel);
        return;
    }
    bool canClose = true;
    if (onCloseQuery)
        onCloseQuery(canClose);
    if (!canClose)
        return;
    // Hide is the default, which onClose may replace. Free hides at once but deletes later through
    // release(), since close() may have been called from one of the window's own handlers.
    CloseAction action = CloseAction::Hide;
    if (onClose)
        onClose(action);
    switch (action) {
    case CloseAction::None: return;
    case CloseAction::Hide: QWidget::hide(); return;
    case CloseAction::Minimize: showMinimized(); return;
    case CloseAction::Free:
        QWidget::hide();
        release();
        return;
    }
}

int Form::showModal()
{
    if (modal_)
        throw std::logic_error("Form is already shown modally");
    // show() merely raises a visible window, and Qt applies a changed modality only to a window
    // that is hidden and shown again.
    if (isVisible())
        QWidget::hide();
    modalResult_ = mrNone;
    modalEnded_ = false;
    modal_ = true;
    setWindowModality(Qt::ApplicationModal);
    // Becomes null if the window is freed while the driver runs. Then no member may be read, and
    // the caller gets mrCancel.
    QPointer<Form> self(this);
    {
        // The modal show ends however the driver returns, unless the window was freed meanwhile.
        const auto end = qScopeGuard([&] {
            if (self) {
                modal_ = false;
                QWidget::hide();
                setWindowModality(Qt::NonModal);
            }
        });
        show();
        Application::instance().modalDriver().run(*this);
    }
    return self ? modalResult_ : mrCancel;
}

void Form::setModalResult(int result)
{
    modalResult_ = result;
    // mrNone does not stop the loop; closeModal() writes it back when the window is to stay open.
    if (result != mrNone && loop_)
        loop_->quit();
}

bool Form::closeModal()
{
    // None stands for "stay open", and it is the outcome both when the query refuses and when a
    // handler fails in dispatch. Any other action ends the show, Minimize included; Free also
    // queues the deletion.
    CloseAction action = CloseAction::None;
    const bool ok = Application::instance().dispatch([&] {
        bool canClose = true;
        if (onCloseQuery)
            onCloseQuery(canClose);
        if (canClose) {
            action = CloseAction::Hide;
            if (onClose)
                onClose(action);
        }
    });
    if (!ok)
        action = CloseAction::None;
    if (action == CloseAction::None) {
        modalResult_ = mrNone;
        return false;
    }
    if (action == CloseAction::Free)
        release();
    modalEnded_ = true;
    return true;
}

Control* Form::activeControl() const
{
    // focusWidget() remembers the window's focus even while another window is active. Focus on the
    // window itself counts as no active control.
    Control* c = Application::controlOf(focusWidget());
    return c == this ? nullptr : c;
}

void Form::setActiveControl(Control* control)
{
    if (control) {
        control->setFocus();
        return;
    }
    {
        Application::QuietFocus quiet;
        QWidget::setFocus(Qt::OtherFocusReason);
    }
    // The exit is run here directly with byUser false, so an exception from it reaches the caller.
    // An inactive window runs no exit at this point.
    if (isActiveWindow())
        focusMoved(nullptr, false);
}

void Form::focusMoved(Control* now, bool byUser)
{
    if (now == this)
        now = nullptr;
    // A closed window runs no exit: the focus that leaves its fields afterwards is no user's move.
    if (!isVisible()) {
        entered_ = nullptr;
        return;
    }
    if (moving_) {
        // The focus moved again inside an exit handler ("focus back to the edit"): no events for that.
        entered_ = now;
        return;
    }
    Control* previous = entered_;
    if (previous == now)
        return;
    // entered_ already names the new control while the old one's exit runs. If A's exit puts the
    // focus back on A during a move to B, the nested call sets entered_ to A, and the check after
    // the exit then skips B's enter.
    entered_ = now;
    if (previous) {
        bool ok = true;
        {
            // A refused exit leaves the focus where its handler put it.
            auto stay = qScopeGuard([this] { entered_ = activeControl(); });
            // Both guards also run when a direct exit throws, so moving_ cannot stay set and
            // entered_ matches the real focus again.
            moving_ = true;
            const auto moved = qScopeGuard([this] { moving_ = false; });
            if (byUser)
                ok = Application::instance().dispatch([previous] { previous->doExit(); });
            else
                previous->doExit();
            if (ok)
                stay.dismiss();
        }
        // entered_ is a QPointer, so this also stops when the exit handler deleted the control the
        // focus was going to.
        if (!ok || entered_ != now)
            return;
    }
    if (!now)
        return;
    if (byUser)
        Application::instance().dispatch([now] { now->doEnter(); });
    else
        now->doEnter();
}

namespace {

// The window's own order (ui::setTabOrder) replaces the reading order.
bool ownTabOrder(const QWidget* window) { return window->property("ui_ownTabOrder").toBool(); }

// Where a widget stands among its siblings in reading order: rows from the top (a sibling starting above
// the middle of the row's first one shares its row), each row from the left.
int readingRank(QWidget* w, std::map<QWidget*, std::map<QWidget*, int>>& ranks)
{
    QWidget* parent = w->parentWidget();
    // The order of a parent's children is worked out once per search and kept in ranks. Equal
    // positions keep child order because the sorts are stable.
    auto found = ranks.find(parent);
    if (found == ranks.end()) {
        std::vector<QWidget*> kids;
        for (QObject* o : parent->children()) {
            if (o->isWidgetType() && !static_cast<QWidget*>(o)->isWindow())
                kids.push_back(static_cast<QWidget*>(o));
        }
        std::stable_sort(kids.begin(), kids.end(),
                         [](QWidget* a, QWidget* b) { return a->geometry().top() < b->geometry().top(); });
        std::vector<std::vector<QWidget*>> rows;
        int rowMiddle = 0;
        for (QWidget* k : kids) {
            const QRect g = k->geometry();
            // The row's first widget sets the limit: top 10 and height 24 give 22, so a sibling at
            // 14 joins the row and one at 40 starts the next. The minimum of 1 lets siblings with
            // the same top share a row even when the first has no height.
            if (rows.empty() || g.top() >= rowMiddle) {
                rows.emplace_back();
                rowMiddle = g.top() + std::max(1, g.height() / 2);
            }
            rows.back().push_back(k);
        }
        std::map<QWidget*, int> order;
        int n = 0;
        for (auto& row : rows) {
            std::stable_sort(row.begin(), row.end(),
                             [](QWidget* a, QWidget* b) { return a->geometry().left() < b->geometry().left(); });
            for (QWidget* k : row)
                order[k] = n++;
        }
        found = ranks.emplace(parent, std::move(order)).first;
    }
    const auto it = found->second.find(w);
    return it == found->second.end() ? 0 : it->second;
}

// The path of ranks from the window down to the widget, compared as words are.
std::vector<int> readingPath(QWidget* w, QWidget* window, std::map<QWidget*, std::map<QWidget*, int>>& ranks)
{
    // A panel of rank 1 has path {1} and its first child {1, 0}, which sorts after the panel and
    // before a sibling at {2}. The window itself has an empty path and sorts first.
    std::vector<int> path;
    for (QWidget* p = w; p && p != window; p = p->parentWidget())
        path.push_back(readingRank(p, ranks));
    std::reverse(path.begin(), path.end());
    return path;
}

} // namespace

QWidget* Form::nextFocus(QWidget* start, bool forward, bool checkTabStop)
{
    // Starting at the window means going forward to the first control in reading order, or
    // backward to the last.
    if (!start)
        start = this;
    Control* startControl = Application::controlOf(start);
    // A widget with a focus proxy is passed over, since its proxy is the one that takes the focus.
    // Inner widgets of the starting control are refused too, so a move always reaches another
    // control.
    auto takes = [&](QWidget* w) {
        if (w->window() != this || w->focusProxy() || !w->isVisible() || !w->isEnabled())
            return false;
        const Qt::FocusPolicy p = w->focusPolicy();
        if (checkTabStop ? !(p & Qt::TabFocus) : p == Qt::NoFocus)
            return false;
        Control* c = Application::controlOf(w);
        return c && c != this && c != startControl;
    };
    if (ownTabOrder(this)) {
        QWidget* w = start;
        // The focus chain is a ring, so coming back to start means that nothing else takes the
        // focus; the count bounds the walk.
        for (int guard = 0; guard < 10000; ++guard) {
            w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
            if (!w || w == start)
                return nullptr;
            if (takes(w))
                return w;
        }
        return nullptr;
    }
    std::map<QWidget*, std::map<QWidget*, int>> ranks;
    std::vector<std::pair<std::vector<int>, QWidget*>> order;
    // start goes in without the takes() test, because it marks the place to move from even if it
    // could not take the focus itself.
    order.emplace_back(readingPath(start, this, ranks), start);
    // findChildren() also reaches into owned windows; takes() drops those widgets by their
    // window().
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w != start && takes(w))
            order.emplace_back(readingPath(w, this, ranks), w);
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto at = std::find_if(order.begin(), order.end(), [&](const auto& e) { return e.second == start; });
    const int n = int(order.size());
    if (n < 2)
        return nullptr;
    const int i0 = int(at - order.begin());
    // Wraps at both ends: with n = 4, forward from 3 gives 4 % 4 = 0 and backward from 0 gives 3 %
    // 4 = 3.
    const int i = forward ? (i0 + 1) % n : (i0 + n - 1) % n;
    return order[i].second;
}

void Form::selectNext(Control* from, bool forward, bool checkTabStop)
{
    QWidget* start = from ? (from->focusProxy() ? from->focusProxy() : from) : focusWidget();
    if (QWidget* w = nextFocus(start, forward, checkTabStop))
        Application::controlOf(w)->setFocus();
}

bool Form::focusNextPrevChild(bool next)
{
    if (ownTabOrder(this))
        return Container::focusNextPrevChild(next);
    // Only widgets with a Tab focus policy qualify here. When there is none, the container's own
    // handling decides.
    QWidget* w = nextFocus(focusWidget(), next, true);
    if (!w)
        return Container::focusNextPrevChild(next);
    // as the user's Tab: the exit and enter run through the dispatcher
    w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void Form::addComponent(Component* component)
{
    // owner_ doubles as the mark of membership, so a component registered twice is listed once.
    if (component->owner_ == this)
        return;
    component->owner_ = this;
    components_.push_back(component);
}

void Form::forgetComponent(Component* component)
{
    for (auto it = components_.begin(); it != components_.end(); ++it) {
        if (*it == component) {
            components_.erase(it);
            break;
        }
    }
    component->owner_ = nullptr;
}

Component* Form::findComponent(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    // When several components share a name, the one registered first wins. Unnamed components
    // cannot be found, as an empty name returns early.
    for (Component* c : components_) {
        if (c != this && c->name().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return nullptr;
}

db::Dataset* Form::findDataset(const QString& name) const
{
    Component* c = findComponent(name);
    return c ? c->dataset() : nullptr;
}

db::DataSource* Form::findDataSource(const QString& name) const
{
    Component* c = findComponent(name);
    return c ? c->dataSourceObject() : nullptr;
}

void Form::addData(db::Dataset* dataset, bool owned)
{
    // data_ owns the wrapper and components_ only points to it. The owned flag concerns the
    // dataset alone: when false, the wrapper goes with the window and the dataset stays.
    data_.push_back(std::make_unique<DatasetEntry>(dataset, owned));
    addComponent(data_.back().get());
}

void Form::addData(db::DataSource* source, bool owned)
{
    data_.push_back(std::make_unique<DataSourceEntry>(source, owned));
    addComponent(data_.back().get());
}

void Form::addData(db::UpdateSql* update, bool owned)
{
    data_.push_back(std::make_unique<NamedEntry<db::UpdateSql, ControlKind::UpdateSql>>(update, owned));
    addComponent(data_.back().get());
}

void Form::addData(db::StoredProc* proc, bool owned)
{
    data_.push_back(std::make_unique<NamedEntry<db::StoredProc, ControlKind::StoredProc>>(proc, owned));
    addComponent(data_.back().get());
}

void Form::showEvent(QShowEvent* event)
{
    Container::showEvent(event);
    // Spontaneous events come from the window system, such as a restore after minimizing, and do
    // not count as a show.
    if (!event->spontaneous())
        Application::instance().dispatch(onShow);
}

void Form::hideEvent(QHideEvent* event)
{
    Container::hideEvent(event);
    // the field the focus was in when the window closed does not run its exit at the next show either
    if (!event->spontaneous())
        entered_ = nullptr;
    // Forgetting the window here makes its next activation run onActivate, even if no other window
    // was active in between.
    if (Application::instance().lastActive_ == this)
        Application::instance().lastActive_ = nullptr;
    if (!event->spontaneous() && !destroying_)
        Application::instance().dispatch(onHide);
}

void Form::closeEvent(QCloseEvent* event)
{
    // Ignored so that Qt does not hide the window by itself; close() decides, with the close query
    // and the action.
    event->ignore();
    if (destroying_)
        return;
    Application::instance().dispatch([this] { close(); });
}

void Form::resizeEvent(QResizeEvent* event)
{
    Container::resizeEvent(event);
    if (!onResize || destroying_ || resizePending_)
        return;
    // Pages that are not shown and controls inside them are laid out after this event.
    resizePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the handler, so a resize made inside onResize queues another run
            // instead of being lost.
            resizePending_ = false;
            if (onResize && !destroying_)
                Application::instance().dispatch(onResize);
        },
        Qt::QueuedConnection);
}

bool Form::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        activated();
    else if (event->type() == QEvent::WindowDeactivate && !destroying_)
        Application::instance().dispatch(onDeactivate);
    return Container::event(event);
}

void Form::activated()
{
    Application& app = Application::instance();
    // Coming back from another program or a non-kit window is not an activation of the window.
    if (app.lastActive_ == this)
        return;
    // Set before the handler, so a message box opened by onActivate does not cause a second run
    // when the window becomes active again.
    app.lastActive_ = this;
    app.dispatch(onActivate);
}

} // namespace ui
