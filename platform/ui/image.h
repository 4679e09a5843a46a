#pragma once
#include "platform/ui/control.h"

class QLabel;

namespace ui {

// A picture from a file, a resource or bytes (PNG, JPEG, BMP…), optionally stretched to the control.
class Image : public Control {
public:
    Image(Control* parent, const QString& name);
    ControlKind kind() const override { return ControlKind::Image; }

    bool loadFromFile(const QString& path);
    bool loadFromData(const QByteArray& data);
    void clear();
    bool empty() const;
    void setStretch(bool on);

private:
    QLabel* label_;
};

} // namespace ui
