#pragma once
#include "frame/api/filter_windows.h"
#include "frame/filter/janela_filtro.h"
#include <QVariant>
#include <vector>

namespace db {
class Query;
enum class FieldType;
} // namespace db
namespace ui {
class ListBox;
class CheckBox;
class GroupBox;
class Label;
class Memo;
class PageControl;
class SpeedButton;
class TabSheet;
class ToolBar;
} // namespace ui

namespace frame {

// The condition composer of the TF_EntryGrid2 registers: the user writes the selection criterion over
// the register's columns, helped by operator buttons, and picks sort columns; the result is the new SQL
// text. The criterion is accepted only over the register's columns and the operators of CondicaoFiltro;
// the values the buttons write are text literals in the form that check reads back; sort entries are quoted
// column names in both directions.
class TF_FiltroGlobal : public JanelaFiltro, public ConditionFilterWindow {
public:
    explicit TF_FiltroGlobal(ui::Form* owner = nullptr);
    ~TF_FiltroGlobal() override;

    ui::PageControl* PageControl1 = nullptr;
    ui::TabSheet* TabSheet1 = nullptr; // "Critério de Seleção"
    ui::TabSheet* TabSheet2 = nullptr; // "Classificação"
    ui::ListBox* ListFieldWhere = nullptr;
    ui::Memo* MemoWhere = nullptr;
    ui::SpeedButton* SpeedButton1 = nullptr;  // "&Limpar"
    ui::SpeedButton* SpeedButton2 = nullptr;  // "&Restaurar"
    ui::GroupBox* GroupBox1 = nullptr;        // "Operadores"
    ui::SpeedButton* SpeedButton3 = nullptr;  // =
    ui::SpeedButton* SpeedButton6 = nullptr;  // <>
    ui::SpeedButton* SpeedButton14 = nullptr; // <
    ui::SpeedButton* SpeedButton16 = nullptr; // >
    ui::SpeedButton* SpeedButton13 = nullptr; // <=
    ui::SpeedButton* SpeedButton15 = nullptr; // >=
    ui::SpeedButton* SpeedButton9 = nullptr;  // E
    ui::SpeedButton* SpeedButton8 = nullptr;  // OU
    ui::SpeedButton* SpeedButton4 = nullptr;  // (
    ui::SpeedButton* SpeedButton5 = nullptr;  // )
    ui::SpeedButton* SpeedButton7 = nullptr;  // Iniciado por
    ui::SpeedButton* SpeedButton11 = nullptr; // Contendo
    ui::SpeedButton* SpeedButton10 = nullptr; // Finalizado por
    ui::SpeedButton* SpeedButton12 = nullptr; // Período
    ui::ListBox* ListFieldOrder = nullptr;
    ui::SpeedButton* B_adiciona = nullptr;
    ui::SpeedButton* B_Remove = nullptr;
    ui::ListBox* ListFieldOrderSelect = nullptr;
    ui::CheckBox* ckDesc = nullptr;
    db::Query* Query1 = nullptr;

    db::Query* MTable = nullptr; // the register's query
    QString StrWhere;            // the criterion as it was when the window opened
    QString ResultCommand;       // the new SQL
    // SQL_MAINTABLE: the register's base SELECT; CONDICAO_EXTRA: a condition the register always adds
    // (program text, taken as it is); ParametersValues: value, name and type of each parameter of the
    // register's query.

    ui::Form& window() override { return *this; }
    // The new SQL text, or the register's current one when the user cancels. With Oculto the window is
    // not shown: the SQL is built and tested at once from what the caller set.
    QString Filtro(db::Query& MainTable, bool Oculto) override;
    QString criterio() const override;
    void setCriterio(const QString& text) override;
    QString ordem() const override;
    void setOrdem(const QString& commaText) override;

    // Fragments of the operator buttons.
    QString Expressao(const QString& titulo, const QString& operador);
    // 1 "Iniciado por", 2 "Contendo", 3 "Finalizado por".
    QString ExpressaoLike(int opcao);
    QString Periodo();
    QString FormataValor(const QString& Valor);
    // The order list's comma text with each quoted "column desc" written as "column" desc.
    static QString AjustaOrdenacao(const QString& Texto);

    void B_OKClick() override;
    void B_CancelaClick() override;
    void SpeedButton1Click();
    void SpeedButton2Click();
    void B_adicionaClick();
    void B_RemoveClick();

private:
    void append(const QString& texto);
    QString selectedColumn() const;
    QString orderClause() const;
    void appendComparison(ui::SpeedButton* button, const QString& titulo, const QString& operador);
};

extern TF_FiltroGlobal* F_FiltroGlobal;

} // namespace frame
