#pragma once
#include <functional>
#include <vector>

namespace ui {

class LangTable;

// The active language of the windows (1 Portuguese, 2 Spanish, 3 English) and the translation tables
// that follow it: switching the language re-applies every registered table.
class LangDispatcher {
public:
    static LangDispatcher& instance();

    int language() const { return language_; }
    // Out-of-range values select Portuguese.
    void setLanguage(int language);
    std::function<void(int language)> onChangeLanguage;

    void add(LangTable* table);
    void remove(LangTable* table);
    const std::vector<LangTable*>& tables() const { return tables_; }

private:
    LangDispatcher() = default;
    int language_ = 1;
    std::vector<LangTable*> tables_;
};

} // namespace ui
