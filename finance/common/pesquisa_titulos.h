#pragma once
// The search panel both title registers build: the company box over the permitted companies, the status
// boxes, and the search row (field, operator, text, button, case) with the F9 item of the pop-up menu.
// Each builder makes the controls with the names both registers give them, in the panel's flow.
#include <QString>
#include <QStringList>

namespace db {
class DataSource;
}
namespace ui {
class CheckBox;
class ComboBox;
class DBLookupComboBox;
class Edit;
class Label;
class MenuItem;
class Panel;
class PopupMenu;
class RadioButton;
class SpeedButton;
} // namespace ui

namespace finance {

// The permitted companies (TALMO.PERMISSAO_EMPRESA 1), each "(" + TO_CHAR(code, formato) + ") " + name,
// plus 0 "<Todas>", ordered by the shown text; marca follows the SELECT (a program mark, or empty).
QStringList SqlEmpresasPermitidas(const QString& formato, const QString& marca = {});

// The comparison operators of every search field, and the pattern ones a text field puts before them.
const QStringList& OperadoresComparacao();
const QStringList& OperadoresTexto();

// The SQL operator of a chosen one: "LIKE" for the pattern operators, the comparison itself otherwise.
QString OperadorSql(const QString& escolhido);

// The list block of a search field: "CRITERIO-" + two digits.
QString BlocoCriterio(int campo);

// Label "Empresa" (lblEmpresa) and the company box over lista (key CODIGO_EMPRESA, shown RAZAO_SOCIAL).
ui::DBLookupComboBox* CriaComboEmpresa(ui::Panel* painel, const QString& nome, db::DataSource* lista,
                                      ui::Label** rotulo = nullptr);
// CheckBox1..3 "Abertos", "Liquidados", "Vencidos"; "Abertos" ticked.
void CriaCaixasSituacao(ui::Panel* painel, ui::CheckBox*& abertos, ui::CheckBox*& liquidados,
                        ui::CheckBox*& vencidos);
// Label "Pesquisar por" (lblCampo), the field box ComboBox1 with the fields, the operator box ComboBox2
// and the text Word_Search.
void CriaCampoPesquisa(ui::Panel* painel, const QStringList& campos, int largura, ui::ComboBox*& campo,
                       ui::ComboBox*& operador, ui::Edit*& texto, ui::Label** rotulo = nullptr);
// B_Pesquisa "&Pesquisar", hint "Pesquisar (F9)".
ui::SpeedButton* CriaBotaoPesquisa(ui::Panel* painel);
// RadioMaiuscula (ticked), RadioMinuscula, RadioIdentico.
void CriaCaixaTexto(ui::Panel* painel, ui::RadioButton*& maiusculas, ui::RadioButton*& minusculas,
                    ui::RadioButton*& identico);
// Pesquisar1 "&Pesquisar" (F9) of the pop-up menu, clicking the button.
ui::MenuItem* CriaMenuPesquisar(ui::PopupMenu* menu, ui::SpeedButton* botao);
// The case of the search text: 0 upper, 1 lower, 2 as typed.
int CaixaEscolhida(const ui::RadioButton* maiusculas, const ui::RadioButton* minusculas);

} // namespace finance
