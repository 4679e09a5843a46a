/*
 * Expands each entry into one table row per component: an entry naming B_Novo and Novo1 adds two
 * rows with the same texts.
 */
#include "frame/bases/caption_texts.h"
#include "platform/ui/lang_table.h"

namespace frame {

void addCaptions(ui::LangTable& table, std::initializer_list<CaptionText> texts)
{
    for (const CaptionText& t : texts)
        for (const char* component : t.components)
            table.add(QString::fromLatin1(component), QStringLiteral("Caption"), QString::fromUtf8(t.pt),
                      QString::fromUtf8(t.es), QString::fromUtf8(t.en));
}

} // namespace frame
