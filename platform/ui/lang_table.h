#pragma once
#include "platform/ui/component.h"
#include <QObject>
#include <QString>
#include <map>
#include <vector>

namespace ui {

// A window's translation table: texts by component, property and language, and numbered strings.
// It registers with the dispatcher and is applied when the window is created and whenever the
// language changes. An empty text for Spanish or English keeps the Portuguese one. The component
// "Self" (or the window's own name) is the window (its caption).
class LangTable : public QObject, public Component {
public:
    LangTable(Form* form, const QString& name);
    ~LangTable() override;

    ControlKind kind() const override { return ControlKind::LangTable; }
    QString name() const override { return name_; }

    void add(const QString& component, const QString& property, const QString& pt, const QString& es = {},
             const QString& en = {});
    void addString(int id, const QString& pt, const QString& es = {}, const QString& en = {});
    // A numbered string in the active language (empty when the table has none).
    QString string(int id) const;
    QString string(int id, int language) const;

    void apply();
    void apply(int language);

private:
    struct Entry {
        QString component, property;
        QString texts[3];
    };
    static QString pick(const QString (&texts)[3], int language);
    Form* form_;
    QString name_;
    std::vector<Entry> entries_;
    std::map<int, Entry> strings_;
};

} // namespace ui
