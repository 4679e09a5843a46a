#pragma once
#include "platform/ui/container.h"

namespace ui {

enum class Bevel { None, Lowered, Raised };

// A panel: a container with an optional bevel and a caption drawn in its centre.
class Panel : public Container {
public:
    Panel(Control* parent, const QString& name);
    ControlKind kind() const override { return ControlKind::Panel; }

    void setCaption(const QString& caption) override;
    void setBevelOuter(Bevel bevel);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Bevel bevel_ = Bevel::Raised;
};

} // namespace ui
