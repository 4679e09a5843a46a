/*
 * Adds the exit command and its own Enter rules to the \"5\" global form's window.
 */
#include "frame/bases/tf_single_form5.h"
#include "frame/bases/enter_as_tab.h"

namespace frame {

TF_Single_Form5::TF_Single_Form5(ui::Form* owner, const QString& name)
    : TF_Global_Form5(owner, name)
{
    buildSingleWindow(this, ToolBar1, QStringLiteral("Fechar a tela"), QStringLiteral("&Sair"));
}

void TF_Single_Form5::FormKeyPress(QChar& Key)
{
    EnterRules rules;
    // These two flags leave Enter to memos and table views.
    rules.memos = true;
    rules.tableViews = true;
    enterAsTab(*this, Key, rules);
}

void TF_Single_Form5::B_SairClick() { close(); }

} // namespace frame
