#pragma once
#include "platform/ui/control.h"

class QToolButton;

namespace ui {

// A flat tool-bar button with caption and glyph. It never takes the focus, so the control being edited
// keeps it (and its exit does not run) when the button is clicked.
class SpeedButton : public Control {
public:
    SpeedButton(Control* parent, const QString& name, const QString& caption = {});
    ControlKind kind() const override { return ControlKind::SpeedButton; }

    QString caption() const override;
    void setCaption(const QString& caption) override;
    // A picture from a file or a Qt resource path.
    void setGlyph(const QString& path);
    void setFlat(bool flat);
    // Buttons of one group index stay down one at a time.
    int groupIndex = 0;
    bool down() const;
    void setDown(bool down);

private:
    QToolButton* button_;
};

} // namespace ui
