#pragma once
// Captions by language for a window's translation table.
#include <initializer_list>

namespace ui {
class LangTable;
}

namespace frame {

struct CaptionText {
    const char* pt;
    const char* es; // empty keeps the Portuguese text
    const char* en;
    std::initializer_list<const char*> components;
};

// Adds the "Caption" of each component in the three languages.
void addCaptions(ui::LangTable& table, std::initializer_list<CaptionText> texts);

} // namespace frame
