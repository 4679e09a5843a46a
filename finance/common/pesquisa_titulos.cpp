/*
 * Supplies the texts and controls of a title search and keeps no state of its own. The builders
 * construct each control with the caller's panel or menu as first argument and hand back plain
 * pointers, several of them through reference parameters that are overwritten. What the user then
 * picks is read back in two ways: the operator goes through OperadorSql for the SQL word and, as
 * chosen, to PadraoPesquisa for the wildcards, while the number from CaixaEscolhida is the caixa
 * that PadraoPesquisa expects.
 */
#include "finance/common/pesquisa_titulos.h"
#include "platform/ui/check_box.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/panel.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/radio_button.h"
#include "platform/ui/speed_button.h"

namespace finance {

// formato is pasted between single quotes into the statement, so it must be a plain TO_CHAR format
// without a quote. With 'FM000', company 7 is shown as "(007) " and its name. ORDER BY 2 sorts the
// whole union, so the place of "<Todas>" comes from its text and not from its position in the
// statement.
QStringList SqlEmpresasPermitidas(const QString& formato, const QString& marca)
{
    // The space is added only with a mark; the next piece starts with its own space, so both forms
    // stay well separated.
    const QString select = marca.isEmpty() ? QStringLiteral("SELECT") : QStringLiteral("SELECT ") + marca;
    return QStringList{
        select + QStringLiteral(" CODIGO_EMPRESA,"),
        QStringLiteral("       '(' || TO_CHAR(CODIGO_EMPRESA, '%1') || ') ' || RAZAO_SOCIAL RAZAO_SOCIAL").arg(formato),
        QStringLiteral("  FROM TALMO_FIS.EMPRESA"),
        QStringLiteral(" WHERE TALMO.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1"),
        QStringLiteral(" UNION ALL"),
        QStringLiteral("SELECT 0, '<Todas>' FROM DUAL"),
        QStringLiteral(" ORDER BY 2"),
    };
}

const QStringList& OperadoresComparacao()
{
    // Built once at the first call and kept until the program ends, so callers may hold on to the
    // returned reference.
    static const QStringList l{QStringLiteral("="), QStringLiteral("<"),  QStringLiteral("<="),
                               QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
    return l;
}

const QStringList& OperadoresTexto()
{
    static const QStringList l{QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado")};
    return l;
}

// The match is exact: "Contendo" gives LIKE and ">=" stays ">=". A text outside the pattern list
// comes back unchanged, so only entries of the two operator lists give a usable result.
QString OperadorSql(const QString& escolhido)
{
    return OperadoresTexto().contains(escolhido) ? QStringLiteral("LIKE") : escolhido;
}

// Two digits is a minimum padded with zeros: 3 gives "CRITERIO-03" and 12 gives "CRITERIO-12".
QString BlocoCriterio(int campo) { return QStringLiteral("CRITERIO-%1").arg(campo, 2, 10, QLatin1Char('0')); }

ui::DBLookupComboBox* CriaComboEmpresa(ui::Panel* painel, const QString& nome, db::DataSource* lista,
                                      ui::Label** rotulo)
{
    auto* l = new ui::Label(painel, QStringLiteral("lblEmpresa"), QStringLiteral("Empresa"));
    // The label is created either way; a caller that does not need it passes null.
    if (rotulo)
        *rotulo = l;
    auto* c = new ui::DBLookupComboBox(painel, nome);
    c->setListSource(lista);
    c->setKeyField(QStringLiteral("CODIGO_EMPRESA"));
    c->setListField(QStringLiteral("RAZAO_SOCIAL"));
    c->setWidth(300);
    return c;
}

// The order of the boxes is that of the S/N letters BlocosSituacao reads: only the first one
// ticked is "SNN", which selects blocks A and B.
void CriaCaixasSituacao(ui::Panel* painel, ui::CheckBox*& abertos, ui::CheckBox*& liquidados,
                        ui::CheckBox*& vencidos)
{
    abertos = new ui::CheckBox(painel, QStringLiteral("CheckBox1"), QStringLiteral("Abertos"));
    liquidados = new ui::CheckBox(painel, QStringLiteral("CheckBox2"), QStringLiteral("Liquidados"));
    vencidos = new ui::CheckBox(painel, QStringLiteral("CheckBox3"), QStringLiteral("Vencidos"));
    abertos->setChecked(true);
}

void CriaCampoPesquisa(ui::Panel* painel, const QStringList& campos, int largura, ui::ComboBox*& campo,
                       ui::ComboBox*& operador, ui::Edit*& texto, ui::Label** rotulo)
{
    auto* l = new ui::Label(painel, QStringLiteral("lblCampo"), QStringLiteral("Pesquisar por"));
    if (rotulo)
        *rotulo = l;
    campo = new ui::ComboBox(painel, QStringLiteral("ComboBox1"));
    campo->setStyle(ui::ComboStyle::DropDownList);
    campo->setItems(campos);
    // As many rows as fields, so the list opens without scrolling.
    campo->setDropDownCount(int(campos.size()));
    campo->setWidth(largura);
    // The operator box is left without items: the caller fills it, because the pattern operators
    // belong to text fields only.
    operador = new ui::ComboBox(painel, QStringLiteral("ComboBox2"));
    operador->setStyle(ui::ComboStyle::DropDownList);
    operador->setWidth(100);
    texto = new ui::Edit(painel, QStringLiteral("Word_Search"));
    texto->setWidth(240);
}

ui::SpeedButton* CriaBotaoPesquisa(ui::Panel* painel)
{
    auto* b = new ui::SpeedButton(painel, QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"));
    b->setHint(QStringLiteral("Pesquisar (F9)"));
    return b;
}

void CriaCaixaTexto(ui::Panel* painel, ui::RadioButton*& maiusculas, ui::RadioButton*& minusculas,
                    ui::RadioButton*& identico)
{
    maiusculas = new ui::RadioButton(painel, QStringLiteral("RadioMaiuscula"), QStringLiteral("&Maiúsculas"));
    minusculas = new ui::RadioButton(painel, QStringLiteral("RadioMinuscula"), QStringLiteral("Mi&núsculas"));
    identico = new ui::RadioButton(painel, QStringLiteral("RadioIdentico"), QStringLiteral("&Idêntico"));
    // One choice has to be ticked from the start, since CaixaEscolhida takes the absence of the
    // first two as "as typed".
    maiusculas->setChecked(true);
}

ui::MenuItem* CriaMenuPesquisar(ui::PopupMenu* menu, ui::SpeedButton* botao)
{
    auto* m = new ui::MenuItem(menu, QStringLiteral("Pesquisar1"), QStringLiteral("&Pesquisar"));
    m->setShortCut(ui::shortCut(ui::VK_F9));
    // F9 goes through the button's own click, so both ways run the same handler. The item keeps a
    // bare pointer, so the button must live as long as the item can be triggered.
    m->onClick = [botao] { botao->click(); };
    return m;
}

int CaixaEscolhida(const ui::RadioButton* maiusculas, const ui::RadioButton* minusculas)
{
    // The third button is not consulted: whatever is neither upper nor lower counts as 2.
    return maiusculas->checked() ? 0 : minusculas->checked() ? 1 : 2;
}

} // namespace finance
