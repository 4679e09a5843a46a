#pragma once
#include "platform/ui/control.h"

class QBoxLayout;
class QVBoxLayout;
class QHBoxLayout;

namespace ui {

// How a container places its children: in rows (a new row starts at newRow() or at a control aligned
// Top, Bottom or Client), one control per row, or all in one row.
enum class Flow { Rows, Vertical, Horizontal };

// A control that holds other controls (forms, panels, group boxes, tab sheets, tool bars).
class Container : public Control {
public:
    Container(Control* parent, const QString& name);

    QList<Control*> controls() const override;

    Flow flow() const { return flow_; }
    void setFlow(Flow flow) { flow_ = flow; }
    // Controls created after this call go to a new row.
    void newRow();
    // Empty space in the current row: a fixed gap, or (0) a stretch that pushes what follows to the right.
    void addSpace(int pixels = 0);
    void setMargins(int pixels);
    void setSpacing(int pixels);
    // Moves a child within its row to just after another child of the same row, or to the row's start when
    // previous is null (a tool bar's order set at run time); nothing happens when they are not in one row.
    void placeAfter(Control* child, Control* previous);

    void childAdded(Control* child) override;
    void childAlignChanged(Control* child) override;

protected:
    QVBoxLayout* rows();
    QHBoxLayout* currentRow();

private:
    QHBoxLayout* rowOf(Control* child) const;
    QVBoxLayout* rows_ = nullptr;
    QHBoxLayout* current_ = nullptr;
    Flow flow_ = Flow::Rows;
    int margins_ = 4, spacing_ = 4;
};

} // namespace ui
