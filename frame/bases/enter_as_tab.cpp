/*
 * Decides what Enter does in a window: it is left to the focused control, spent on a column step
 * in a data grid, or blanked and turned into a focus move.
 */
#include "frame/bases/enter_as_tab.h"
#include "platform/ui/custom_grid.h"
#include "platform/ui/custom_memo.h"
#include "platform/ui/form.h"

namespace frame {

void enterAsTab(ui::Form& form, QChar& key, const EnterRules& rules)
{
    if (key != QChar(0x0D))
        return;
    ui::Control* active = form.activeControl();
    if (rules.gridColumns && active && active->kind() == ui::ControlKind::DBGrid) {
        auto* grid = static_cast<ui::CustomGrid*>(active);
        // With 3 visible columns, index 1 goes to 2 and index 2 wraps to 0; with none, nothing
        // moves.
        const int count = int(grid->visibleColumns().size());
        if (count > 0)
            grid->moveToColumn(grid->selectedIndex() + 1 < count ? grid->selectedIndex() + 1 : 0);
        return;
    }
    if (!active && rules.noActiveControl)
        return;
    if (rules.memos && dynamic_cast<ui::CustomMemo*>(active))
        return;
    if (rules.tableViews && active && active->kind() == ui::ControlKind::GridView)
        return;
    // Blanked before the focus moves, so the key stays swallowed even when selectNext throws.
    key = QChar();
    if (rules.ignoreFocusFailure) {
        try {
            form.selectNext(active);
        } catch (...) {
        }
    } else {
        form.selectNext(active);
    }
}

} // namespace frame
