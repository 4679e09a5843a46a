/*
 * Aligns a memo's text through its document's default option; a memo whose widget is not a
 * QPlainTextEdit is left as it is.
 */
#include "platform/ui/memo_alignment.h"
#include "platform/ui/custom_memo.h"
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextOption>

namespace ui {

void setMemoAlignment(CustomMemo* memo, TextAlign align)
{
    auto* edit = qobject_cast<QPlainTextEdit*>(memo->qtWidget());
    if (!edit)
        return;
    // Changing a copy and writing it back keeps the option's other settings.
    QTextOption option = edit->document()->defaultTextOption();
    option.setAlignment(align == TextAlign::Center  ? Qt::AlignHCenter
                        : align == TextAlign::Right ? Qt::AlignRight
                                                    : Qt::AlignLeft);
    edit->document()->setDefaultTextOption(option);
}

} // namespace ui
