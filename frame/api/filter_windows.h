#pragma once
// What the register bases use of the filter windows TF_FiltroGlobal2 (criteria rows, for the
// TF_EntryGrid5 family) and TF_FiltroGlobal (SQL condition composer, for the TF_EntryGrid2 family).
// The filter windows implement these contracts and install their creators in the creation points.
#include "frame/api/creation_point.h"
#include "platform/db/types.h"
#include <QString>
#include <QVariant>
#include <vector>

namespace db {
class Query;
}

namespace ui {
class Form;
}

namespace frame {

// TF_FiltroGlobal2 as the registers see it.
class CriteriaFilterWindow {
public:
    virtual ~CriteriaFilterWindow() = default;
    // The window itself (the register frees it after use).
    virtual ui::Form& window() = 0;
    // Shows the criteria for MTable; on OK rewrites and reopens MTable and sets OK.
    virtual void Filtro(db::Query& MTable) = 0;

    // The criteria rows (columns CONECTOR, CAMPO, OPERADOR, VALOR1, VALOR2; cached updates only).
    db::Query* Q_Criterio = nullptr;
    // True when the register's query was changed and reopened.
    bool OK = false;
};

// TF_FiltroGlobal as the registers see it.
class ConditionFilterWindow {
public:
    struct ParameterValue {
        QVariant value;
        QString name;
        db::FieldType dataType = db::FieldType::Unknown;
    };

    virtual ~ConditionFilterWindow() = default;
    virtual ui::Form& window() = 0;
    // The new SQL text (Oculto: built and tested at once, without showing the window); the register's
    // current SQL when the user cancels.
    virtual QString Filtro(db::Query& MainTable, bool Oculto) = 0;
    // The criterion memo (MemoWhere) and the chosen order (ListFieldOrderSelect) as comma text.
    virtual QString criterio() const = 0;
    virtual void setCriterio(const QString& text) = 0;
    virtual QString ordem() const = 0;
    virtual void setOrdem(const QString& commaText) = 0;

    QString SQL_MAINTABLE;
    QString CONDICAO_EXTRA;
    int ParametersCount = 0;
    std::vector<ParameterValue> ParametersValues;
};

// TF_FiltroGlobal2: created owned by the register (the argument).
CreationPoint<CriteriaFilterWindow*, ui::Form*>& filtroGlobal2Creation();
// TF_FiltroGlobal: created owned by the application object.
CreationPoint<ConditionFilterWindow*>& filtroGlobalCreation();

} // namespace frame
