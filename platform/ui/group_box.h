/*
 * Declares a container whose caption and child area both come from an inner QGroupBox, so callers
 * add controls without handling the frame themselves.
 */
#pragma once
#include "platform/ui/container.h"

class QGroupBox;

namespace ui {

// A captioned frame around controls.
class GroupBox : public Container {
public:
    GroupBox(Control* parent, const QString& name, const QString& caption = {});
    ControlKind kind() const override { return ControlKind::GroupBox; }

    QString caption() const override;
    void setCaption(const QString& caption) override;
    QWidget* childHost() override;

private:
    QGroupBox* box_;
};

} // namespace ui
