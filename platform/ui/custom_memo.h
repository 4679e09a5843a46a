#pragma once
#include "platform/ui/custom_edit.h"
#include <QStringList>

class QPlainTextEdit;

namespace ui {

// A multi-line edit. Enter makes a new line (wantReturns) unless the window takes it first.
class CustomMemo : public CustomEdit {
public:
    CustomMemo(Control* parent, const QString& name);

    QString text() const override;
    void setText(const QString& text) override;
    QString caption() const override { return text(); }
    void setCaption(const QString& caption) override { setText(caption); }
    QStringList lines() const;
    void setLines(const QStringList& lines);
    void addLine(const QString& line);
    void setReadOnly(bool on) override;
    void setWordWrap(bool on);
    // A vertical scroll bar always (true) or never (false).
    void setVerticalScrollBar(bool on);
    void setMaxLength(int length) { maxLength_ = length; }
    void selectAll() override;

protected:
    QPlainTextEdit* editor() const { return edit_; }
    bool showText(const QString& text);
    virtual void userEdited();
    virtual bool beforeUserEdit() { return true; }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void colorTarget(QPalette& palette, const QColor& color) const override;

private:
    QPlainTextEdit* edit_;
    int maxLength_ = 0;
};

} // namespace ui
