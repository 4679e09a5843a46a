/*
 * Holds the current language and passes each change to the registered tables, then to the
 * callback.
 */
#include "platform/ui/lang_dispatcher.h"
#include "platform/ui/lang_table.h"
#include <algorithm>

namespace ui {

LangDispatcher& LangDispatcher::instance()
{
    static LangDispatcher d;
    return d;
}

void LangDispatcher::setLanguage(int language)
{
    if (language < 1 || language > 3)
        language = 1;
    // Stored before the tables are applied, so code that asks for the language meanwhile gets the
    // new one.
    language_ = language;
    // Iterates over a copy because applying may add or remove tables; the lookup below skips those
    // removed meanwhile.
    const std::vector<LangTable*> tables = tables_;
    for (LangTable* t : tables) {
        if (std::find(tables_.begin(), tables_.end(), t) != tables_.end())
            t->apply(language);
    }
    if (onChangeLanguage)
        onChangeLanguage(language);
}

void LangDispatcher::add(LangTable* table)
{
    if (std::find(tables_.begin(), tables_.end(), table) == tables_.end())
        tables_.push_back(table);
}

void LangDispatcher::remove(LangTable* table) { std::erase(tables_, table); }

} // namespace ui
