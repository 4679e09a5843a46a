/*
 * Stores translated texts and writes them to a form's components through their text properties.
 * Construction registers the table with the dispatcher, which calls apply on a language change;
 * destruction takes it out again. Adding entries changes nothing on screen until the next apply.
 */
#include "platform/ui/lang_table.h"
#include "platform/ui/form.h"
#include "platform/ui/lang_dispatcher.h"

namespace ui {

LangTable::LangTable(Form* form, const QString& name)
    : QObject(form)
    , form_(form)
    , name_(name)
{
    // Without a form the numbered strings still work, but apply does nothing.
    if (form)
        form->addComponent(this);
    LangDispatcher::instance().add(this);
}

LangTable::~LangTable() { LangDispatcher::instance().remove(this); }

void LangTable::add(const QString& component, const QString& property, const QString& pt, const QString& es,
                    const QString& en)
{
    entries_.push_back({component, property, {pt, es, en}});
}

void LangTable::addString(int id, const QString& pt, const QString& es, const QString& en)
{
    // Adding an id again replaces its earlier texts.
    strings_[id] = Entry{{}, {}, {pt, es, en}};
}

QString LangTable::pick(const QString (&texts)[3], int language)
{
    // Language 3 reads index 2; a number outside 1 to 3 reads index 0, which is also the fallback
    // for an empty text.
    const int i = language >= 1 && language <= 3 ? language - 1 : 0;
    return texts[i].isEmpty() ? texts[0] : texts[i];
}

QString LangTable::string(int id) const { return string(id, LangDispatcher::instance().language()); }

QString LangTable::string(int id, int language) const
{
    auto it = strings_.find(id);
    return it == strings_.end() ? QString() : pick(it->second.texts, language);
}

void LangTable::apply() { apply(LangDispatcher::instance().language()); }

void LangTable::apply(int language)
{
    if (!form_)
        return;
    // Entries run in the order added, so the later of two for the same property wins.
    for (const Entry& e : entries_) {
        const QString text = pick(e.texts, language);
        if (e.component.compare(QLatin1String("Self"), Qt::CaseInsensitive) == 0
            || e.component.compare(form_->name(), Qt::CaseInsensitive) == 0) {
            form_->setTextProperty(e.property, text);
            continue;
        }
        // An entry whose component is not found is skipped.
        if (Component* c = form_->findComponent(e.component))
            c->setTextProperty(e.property, text);
    }
}

} // namespace ui
