#pragma once
// The rows of a form on a container that places its children in rows: a label, its field, what follows the
// field in the row (a look-up button, a complement such as the looked-up name). The labels of one FormRows
// share the width of the widest caption among them, measured in the labels' font, so that the fields line
// up and no caption is cut.
#include <QString>
#include <vector>

namespace ui {

class Container;
class Control;
class Label;

class FormRows {
public:
    explicit FormRows(Container* parent);
    FormRows(const FormRows&) = delete;
    FormRows& operator=(const FormRows&) = delete;
    // Ends the last row and aligns the labels.
    ~FormRows();

    // Starts a row (the one before ends) with its label; the controls made on the container next are the row's.
    Label* label(const char* name, const QString& caption);
    // The row's field: the label's focus control (its Alt+letter, the warnings that name the field), the width.
    template <class C>
    C* field(C* control, int width)
    {
        tie(control, width);
        return control;
    }
    // Ends the current row (nothing when there is none); a field given after it, on a row of its own (a memo
    // under its label), is still the last label's.
    void end();
    // Gives every label the width of the widest caption (at least least); returns that width.
    int align(int least = 0);

    // The width a label needs for its caption in its font (an accelerator's "&" takes no room).
    static int captionWidth(const Label& label);
    // Gives labels made elsewhere (the first column of rows that hold several fields) the width of the widest
    // caption among them (at least least); returns that width.
    static int alignColumn(const std::vector<Label*>& labels, int least = 0);

private:
    void tie(Control* control, int width);

    Container* parent_;
    std::vector<Label*> labels_;
    Label* current_ = nullptr;
    bool open_ = false;
};

} // namespace ui
