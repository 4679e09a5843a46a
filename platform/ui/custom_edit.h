#pragma once
#include "platform/ui/control.h"

namespace ui {

// Any edit (single-line edits and memos; the VCL TCustomEdit family).
class CustomEdit : public Control {
public:
    using Control::Control;
    bool modified() const { return modified_; }
    void setModified(bool on) { modified_ = on; }
    virtual void selectAll() = 0;
    void clear() { setText({}); }

protected:
    bool modified_ = false;
};

} // namespace ui
