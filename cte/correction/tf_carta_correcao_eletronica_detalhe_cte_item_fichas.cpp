/*
 * Lays out rows of captions and values for the item editor's group panels and runs one-off
 * lookups. ficha makes a panel high enough for its rows and linhaFicha places each row in it, so
 * both need the same passo. consulta returns a query already open, owned by the caller, whose
 * columns are read through texto and numero.
 */
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte_item_fichas.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/ui/messages.h"
#include "platform/ui/label.h"
#include "platform/ui/placed_panel.h"

namespace cte::cce_item {

ui::PlacedPanel* ficha(ui::Control* painel, const QString& nome, int linhas, int passo)
{
    auto* p = new ui::PlacedPanel(painel, nome);
    p->setBevelOuter(ui::Bevel::None);
    p->setAlign(ui::Align::Top);
    // Leaves 4 pixels above and below: 3 rows of 20 give 68.
    p->setHeight(8 + passo * linhas);
    return p;
}

ui::Label* linhaFicha(ui::PlacedPanel* ficha, int linha, const QString& rotulo, const QString& nome, int passo)
{
    // Row 2 at 20 starts at 44, 18 high. A passo under 18 lowers the height too, so rows don't
    // overlap.
    const int topo = 4 + passo * linha, altura = qMin(passo, 18);
    auto* r = new ui::Label(ficha, nome + QStringLiteral("Rotulo"), rotulo);
    ui::place(r, 8, topo, kEsquerdaValor - 10, altura);
    auto* v = new ui::Label(ficha, nome);
    // Shows an "&" in the data as it is.
    v->showAccelChar = false;
    ui::place(v, kEsquerdaValor, topo, 230, altura);
    return v;
}

std::unique_ptr<db::Query> consulta(const QStringList& sql,
                                    std::initializer_list<std::pair<const char*, QVariant>> parametros)
{
    auto q = std::make_unique<db::Query>(QStringLiteral("Q_Consulta"));
    q->setSql(sql);
    for (const auto& [nome, valor] : parametros)
        q->paramByName(QLatin1String(nome)).setValue(valor);
    q->open();
    return q;
}

QString texto(const db::Query& q, const char* campo) { return q.fieldByName(QLatin1String(campo)).asString(); }

double numero(const db::Query& q, const char* campo) { return q.fieldByName(QLatin1String(campo)).asFloat(); }

void informa(const QString& mensagem) { ui::messageDlg(mensagem, ui::mtInformation, ui::mbOK); }

QString doisDecimais(const QVariant& valor)
{
    db::Decimal d;
    // Null or non-numeric gives an empty text, not "0.00".
    if (valor.isNull() || !db::toDecimal(valor, d))
        return {};
    return db::formatDecimal(QStringLiteral("0.00"), d);
}

} // namespace cte::cce_item
