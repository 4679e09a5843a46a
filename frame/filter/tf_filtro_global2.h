#pragma once
#include "frame/api/filter_windows.h"
#include "frame/filter/janela_filtro.h"
#include <QVariantList>
#include <vector>

namespace db {
class DataSource;
class Query;
class UpdateSql;
enum class FieldType;
} // namespace db
namespace ui {
class DBComboBox;
class DBEdit;
class DBGrid;
class Label;
class Panel;
class SpeedButton;
class ToolBar;
} // namespace ui

namespace frame {

// The criteria filter of the TF_EntryGrid5 registers: rows of connector, column, operator and values,
// kept in memory, that rewrite and reopen the register's query. Values always travel as bound
// parameters of the query (":pCriterioFiltro1", …), never inside its text.
class TF_FiltroGlobal2 : public JanelaFiltro, public CriteriaFilterWindow {
public:
    explicit TF_FiltroGlobal2(ui::Form* owner = nullptr);

    // Q_Criterio holds the criteria rows (CONECTOR, CAMPO, OPERADOR, VALOR1, VALOR2) in a cache that is
    // never applied.
    db::UpdateSql* Upd_Criterio = nullptr;
    db::DataSource* DS_Criterio = nullptr;
    db::Query* QryTeste = nullptr;

    ui::Panel* Panel1 = nullptr;
    ui::Label* Label1 = nullptr;
    ui::Label* Label2 = nullptr;
    ui::Label* Label3 = nullptr;
    ui::Label* Label4 = nullptr;
    // The rows, eight at a time; the controls below edit the current row.
    ui::DBGrid* DBCtrlGrid1 = nullptr;
    ui::DBComboBox* DBComboBox3 = nullptr; // CONECTOR
    ui::DBComboBox* DBComboBox1 = nullptr; // CAMPO
    ui::DBComboBox* DBComboBox2 = nullptr; // OPERADOR
    ui::DBEdit* DBEdit1 = nullptr;         // VALOR1
    ui::DBEdit* DBEdit2 = nullptr;         // VALOR2
    // Insert and delete only, deleting without a question.
    ui::Panel* DBNavigator1 = nullptr;
    ui::SpeedButton* nbInsert = nullptr;
    ui::SpeedButton* nbDelete = nullptr;

    QVariantList ParametersValues; // the register query's parameter values, by position
    QString CampoDefault;          // the register's first column

    ui::Form& window() override { return *this; }
    // Shows the criteria for the register's query; on OK rewrites and reopens it and sets OK.
    void Filtro(db::Query& MTable) override;

    // The operators and what they write.
    static const QStringList& Operadores();
    // Name prefix of the parameters that carry the criterion values.
    static QString PrefixoParametro();

    void FormCreate();
    void B_OKClick() override;
    void B_CancelaClick() override;
    void Q_CriterioNewRecord();
    void OperadorChange();
    void DBEdit1Click();
    void DBEdit2Click();
    void nbInsertClick();
    void nbDeleteClick();

private:
    struct CriteriaLines;
    // Builds the criterion lines and their values; false when a criterion names an unknown column,
    // operator or connector.
    bool buildCriteria(const db::Query& MTable, CriteriaLines& out);
    bool ValidaCriterio(const QStringList& sql, const CriteriaLines& linhas);
    void AtribuiParametros(db::Query& query, const CriteriaLines& linhas);
    QVariant typedValue(const db::Query& MTable, const QString& campo, const QString& texto);
    void postCriterion();

    std::vector<int> paramTypes_; // data types of the kept parameters (db::FieldType)
};

} // namespace frame
