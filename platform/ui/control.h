#pragma once
#include "platform/ui/component.h"
#include "platform/ui/keys.h"
#include <QColor>
#include <QWidget>
#include <functional>

namespace ui {

class Form;
class PopupMenu;

// Where a control goes in its container's rows (Qt layouts instead of pixel positions):
// None keeps the control's own size in the current row; Top and Bottom give it a row of its own across
// the container; Client gives it a row of its own that takes the remaining height; Left and Right keep
// its width and let it take the row's height.
enum class Align { None, Top, Bottom, Left, Right, Client };

// The common base of every visual control: a QWidget holding the Qt widget that does the work.
// Controls are created with their parent container and a name; the form that holds them finds them by
// that name. Events are std::function members bound by the window:
//   B_Novo = new ui::SpeedButton(ToolBar1, "B_Novo");
//   B_Novo->onClick = [this] { B_NovoClick(); };
// A real user event runs its handler through Application::dispatch; the same method called from code
// (click(), setText(), setChecked()…) runs the handler directly, so exceptions reach the caller.
class Control : public QWidget, public Component {
    Q_OBJECT
public:
    Control(Control* parent, const QString& name);
    ~Control() override;

    QString name() const override { return objectName(); }
    void setName(const QString& name);

    Control* parentControl() const;
    // The form that holds the control (the form itself for a form).
    Form* form() const;
    // Child controls in creation order (containers; empty for plain controls).
    virtual QList<Control*> controls() const;
    int controlCount() const { return int(controls().size()); }
    Control* control(int index) const { return controls().value(index); }

    // Own state, independent of the parents (as in VCL): a control in a disabled panel stays enabled.
    bool enabled() const;
    void setEnabled(bool on);
    bool visible() const;
    virtual bool readOnly() const { return readOnly_; }
    virtual void setReadOnly(bool on);
    bool tabStop() const { return tabStop_; }
    void setTabStop(bool on);
    QString hint() const { return toolTip(); }
    void setHint(const QString& hint) { setToolTip(hint); }

    // Background colour of the control's face (the edit area of edits); invalid: the style's.
    QColor color() const { return color_; }
    virtual void setColor(const QColor& color);
    QColor fontColor() const { return fontColor_; }
    virtual void setFontColor(const QColor& color);
    void setFontBold(bool bold);
    void setFontSize(int points);

    // Caption of labels, buttons, check boxes, panels; text of edits. Each maps to the other.
    virtual QString caption() const { return caption_; }
    virtual void setCaption(const QString& caption);
    virtual QString text() const { return caption(); }
    virtual void setText(const QString& text) { setCaption(text); }

    bool setTextProperty(const QString& property, const QString& value) override;
    QString textProperty(const QString& property) const override;

    Align align() const { return align_; }
    void setAlign(Align align);
    // Fixed sizes in pixels (0: the natural size).
    void setWidth(int width);
    void setHeight(int height);
    void setSize(int width, int height);

    PopupMenu* popupMenu() const { return popupMenu_; }
    void setPopupMenu(PopupMenu* menu);

    // Focus: gives the focus to the control; the enter and exit events run before it returns.
    void setFocus();
    bool focused() const;
    bool canFocus() const;

    // Runs onClick directly (exceptions reach the caller).
    virtual void click();

    std::function<void()> onEnter;
    std::function<void()> onExit;
    std::function<void()> onChange;
    std::function<void()> onClick;
    std::function<void()> onDblClick;
    std::function<void(int& key, ShiftState shift)> onKeyDown;
    std::function<void(QChar& key)> onKeyPress;

    // The Qt widget that does the work (for needs the kit does not cover).
    QWidget* qtWidget() const { return inner_; }

    // Where child controls are placed (containers) and how (called by the child's constructor).
    virtual QWidget* childHost() { return this; }
    virtual void childAdded(Control* child);
    virtual void childAlignChanged(Control* child);

    // Enter and exit as the focus moves (called by the application; data-aware controls write their
    // text into the field before the exit handler runs).
    virtual void doEnter();
    virtual void doExit();

protected:
    // Puts the working Qt widget inside the control and makes it take the focus.
    void setInner(QWidget* inner);
    // Runs a handler as a user event (dispatched) or from code (direct).
    static void fire(const std::function<void()>& handler, bool byUser);
    // Size policy and fixed sizes from align, width and height.
    void applyGeometry();
    // The least width the control's own text needs: a fixed width below it is widened to it.
    virtual int leastWidth() const { return 0; }
    void applyColors();
    // Widget whose palette takes the face colour (edits: the inner widget's Base).
    virtual void colorTarget(QPalette& palette, const QColor& color) const;
    // Watches a Qt widget of the control (double clicks; input blocked while read-only when
    // blockWhenReadOnly() says so).
    void watch(QWidget* widget);
    virtual bool blockWhenReadOnly() const { return false; }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    // True while the control's own code changes the Qt widget (signals from it are not user events).
    int codeChange_ = 0;
    struct CodeChange {
        explicit CodeChange(Control* c)
            : c_(c)
        {
            ++c_->codeChange_;
        }
        ~CodeChange() { --c_->codeChange_; }
        Control* c_;
    };

private:
    QWidget* inner_ = nullptr;
    QString caption_;
    QColor color_, fontColor_;
    bool readOnly_ = false;
    bool tabStop_ = true;
    Align align_ = Align::None;
    int width_ = 0, height_ = 0;
    PopupMenu* popupMenu_ = nullptr;
};

} // namespace ui
