#pragma once
#include "platform/ui/control.h"
#include <QDate>

namespace ui {

class InputLine;

// A date typed as dd/mm/yyyy or picked from a calendar; empty means no date. A text that is not a date
// is refused on exit (the edit keeps the focus).
class CustomDateEdit : public Control {
public:
    CustomDateEdit(Control* parent, const QString& name);

    QDate date() const;              // invalid when empty or not a date
    void setDate(const QDate& date); // from code: onChange runs when it changes
    bool isEmpty() const;
    QString text() const override;
    void setText(const QString& text) override;
    QString caption() const override { return text(); }
    void setReadOnly(bool on) override;
    void doExit() override;

protected:
    InputLine* line() const { return line_; }
    void showDate(const QDate& date);
    // A user's change (typing or a calendar pick); the date edit already shows it.
    virtual void userChanged();
    virtual bool beforeUserEdit() { return true; }
    void colorTarget(QPalette& palette, const QColor& color) const override;
    // Throws when the text is neither empty nor a date.
    void checkDate() const;

private:
    void popupCalendar();
    InputLine* line_;
};

} // namespace ui
