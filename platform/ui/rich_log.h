#pragma once
#include "platform/ui/control.h"
#include <QStringList>

class QTextEdit;

namespace ui {

// The progress box of long operations: a read-only rich text where each line is a step (black), a
// success (green, bold) or an error (red, bold). After each line pending window messages run, so that
// the window shows the progress.
class RichLog : public Control {
public:
    RichLog(Control* parent, const QString& name);
    ControlKind kind() const override { return ControlKind::RichLog; }

    void addStep(const QString& text);
    void addSuccess(const QString& text);
    void addError(const QString& text);
    void addLine(const QString& text, const QColor& color, bool bold);
    void clear();
    // The lines from index on taken away (all of them from 0); the earlier ones stay as they were.
    void removeFrom(int index);
    // Plain text of the lines, in order.
    QStringList lines() const;
    // Colour and weight of a line (for checks).
    QColor lineColor(int index) const;
    bool lineBold(int index) const;
    QString text() const override { return lines().join(QLatin1Char('\n')); }

private:
    QTextEdit* edit_;
};

} // namespace ui
