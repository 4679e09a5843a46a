#pragma once
#include "platform/ui/control.h"
#include "platform/ui/text_options.h"

class QLabel;

namespace ui {

// A text on the window (labels and data texts). An ampersand marks the shortcut of the focus control.
class CustomLabel : public Control {
public:
    CustomLabel(Control* parent, const QString& name, const QString& caption = {});

    QString caption() const override { return caption_; }
    void setCaption(const QString& caption) override;
    void setFocusControl(Control* control);
    void setTextAlign(TextAlign align);
    void setWordWrap(bool on);
    void setTransparent(bool on);
    void setColor(const QColor& color) override;
    // The width the caption needs in the label's font (a shortcut's "&" takes no room).
    int captionWidth() const;
    // Whether "&" marks a shortcut (true) or is shown as it is.
    bool showAccelChar = true;

protected:
    QLabel* label() const { return label_; }
    // Whether a fixed width gives way to a caption that needs more (labels; data texts keep their width).
    virtual bool fitsCaption() const { return false; }
    int leastWidth() const override;
    void changeEvent(QEvent* event) override;
    void colorTarget(QPalette& palette, const QColor& color) const override;

private:
    void show();
    QLabel* label_;
    QString caption_;
    Control* focusControl_ = nullptr;
};

} // namespace ui
