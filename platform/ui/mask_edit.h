#pragma once
#include "platform/ui/custom_edit.h"
#include "platform/ui/edit_mask.h"
#include "platform/ui/text_options.h"

namespace ui {

class InputLine;

// A single-line edit with an optional Delphi edit mask, character case, key filter and maximum length.
// With a mask, text() is the value as the mask saves it (literals or not) and setText() takes a value.
class MaskEdit : public CustomEdit {
public:
    MaskEdit(Control* parent, const QString& name);

    QString text() const override;
    void setText(const QString& text) override;
    QString caption() const override { return text(); }
    void setCaption(const QString& caption) override { setText(caption); }
    // The text exactly as shown (with the mask's literals and blanks).
    QString shownText() const;

    QString editMask() const { return mask_.source(); }
    void setEditMask(const QString& delphiMask);
    CharCase charCase() const { return case_; }
    void setCharCase(CharCase cc);
    KeyFilter keyFilter() const { return keys_; }
    void setKeyFilter(KeyFilter keys);
    int maxLength() const;
    void setMaxLength(int length);
    void setPasswordChar(QChar c);
    void setTextAlign(TextAlign align);
    void setReadOnly(bool on) override;
    void selectAll() override;

protected:
    InputLine* line() const { return line_; }
    // The mask in force (the edit's own; data-aware edits fall back to the field's).
    virtual const EditMask& activeMask() const { return mask_; }
    void applyMask();
    void applyFilter();
    // Shows a value (formatted by the mask) without announcing a change.
    bool showValue(const QString& value);
    // A user's change: marks the edit modified and runs onChange through the dispatcher.
    virtual void userEdited();
    virtual bool beforeUserEdit() { return true; }
    void colorTarget(QPalette& palette, const QColor& color) const override;

    EditMask mask_;

private:
    InputLine* line_;
    CharCase case_ = CharCase::Normal;
    KeyFilter keys_ = KeyFilter::None;
};

} // namespace ui
