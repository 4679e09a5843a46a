/*
 * Puts a form into read-only mode and takes it out again. lockForReading walks the components,
 * notes the former state of each control it locks in a numbered slot and returns how many slots it
 * filled. restoreSaved needs that same list and count to undo the change, and leaves both empty. A
 * second lock before a restore would start again at slot 1 and record states that are already
 * locked.
 */
#include "frame/bases/saved_objects.h"
#include "platform/ui/custom_grid.h"
#include "platform/ui/form.h"
#include "platform/ui/menu_item.h"
#include <algorithm>

namespace frame {

int lockForReading(ui::Form& form, TSavedObjects& saved, const ui::Component* keepButton, const ui::Component* keepItem)
{
    int count = 0;
    auto save = [&](ui::Component* c) -> TSavedObject& {
        // The count goes up before it is used, so slot 0 stays free and the 512th control lands at
        // index 512, the last of the 513 elements.
        TSavedObject& s = saved[std::size_t(++count)];
        s = TSavedObject{};
        s.SavedObject = c;
        s.SavedClass = ui::kindName(c->kind());
        return s;
    };
    for (ui::Component* c : form.components()) {
        // Tested before anything is changed: a control without a slot could not be restored later.
        if (count >= kMaxSavedObjects)
            break;
        const ui::ControlKind kind = c->kind();
        if (kind == ui::ControlKind::SpeedButton && c != keepButton) {
            auto* b = static_cast<ui::Control*>(c);
            save(c).Enabled = b->enabled();
            b->setEnabled(false);
        } else if (kind == ui::ControlKind::MenuItem && c != keepItem) {
            auto* m = static_cast<ui::MenuItem*>(c);
            save(c).Enabled = m->enabled();
            m->setEnabled(false);
        } else if (kind == ui::ControlKind::DBGrid) {
            auto* g = static_cast<ui::CustomGrid*>(c);
            save(c).ReadOnly = g->readOnly();
            g->setReadOnly(true);
        }
    }
    return count;
}

void restoreSaved(ui::Form& form, TSavedObjects& saved, int& count)
{
    const auto& live = form.components();
    for (int i = 1; i <= count; ++i) {
        TSavedObject& s = saved[std::size_t(i)];
        // A component freed since it was saved is skipped.
        if (std::find(live.begin(), live.end(), s.SavedObject) != live.end()) {
            // The kind is read only once the pointer was found among the live components, since a
            // freed one must not be dereferenced.
            switch (s.SavedObject->kind()) {
            case ui::ControlKind::SpeedButton: static_cast<ui::Control*>(s.SavedObject)->setEnabled(s.Enabled); break;
            case ui::ControlKind::MenuItem: static_cast<ui::MenuItem*>(s.SavedObject)->setEnabled(s.Enabled); break;
            case ui::ControlKind::DBGrid: static_cast<ui::CustomGrid*>(s.SavedObject)->setReadOnly(s.ReadOnly); break;
            default: break;
            }
        }
        s = TSavedObject{};
    }
    count = 0;
}

} // namespace frame
