/*
 * Keeps a model of the window's controls by name, apart from the controls themselves.
 * registraProjeto takes a snapshot of the form, the setters change a working copy of it, and
 * aplica carries that copy to the controls; restauraProjeto puts the snapshot back into the
 * working copy. Setters touch no control, so nothing shows until aplica runs. A restored state
 * also needs aplica before the window reflects it.
 */
#include "finance/payable/modality/modalidade_estado.h"
#include "platform/ui/custom_radio_group.h"
#include "platform/ui/form.h"
#include "platform/ui/page_control.h"
#include "platform/ui/tab_sheet.h"

namespace finance {

namespace {

// Controls whose caption is a caption (in edits, memos and data texts it is the value shown).
bool legendaPropria(const ui::Control& c)
{
    switch (c.kind()) {
    case ui::ControlKind::CheckBox:
    case ui::ControlKind::DBCheckBox:
    case ui::ControlKind::RadioGroup:
    case ui::ControlKind::DBRadioGroup:
    case ui::ControlKind::RadioButton:
    case ui::ControlKind::Button:
    case ui::ControlKind::SpeedButton:
    case ui::ControlKind::Label:
    case ui::ControlKind::Panel:
    case ui::ControlKind::GroupBox:
    case ui::ControlKind::TabSheet:
        return true;
    default:
        return false;
    }
}

// Records one control; a second control with the same name would replace the first, so names have
// to be unique in the form.
void coletaEstado(ui::Control* c, QHash<QString, EstadoControle>& mapa)
{
    {
        EstadoControle e;
        // For a tab sheet the flag that counts is whether its tab is offered; aplica makes the
        // same distinction when writing back.
        if (auto* t = dynamic_cast<ui::TabSheet*>(c))
            e.visivel = t->tabVisible();
        else
            e.visivel = c->visible();
        e.habilitado = c->enabled();
        e.somenteLeitura = c->readOnly();
        e.cor = c->color();
        e.legenda = c->caption();
        // Stays empty for a page control without an active page, which aplica takes as leaving the
        // page alone.
        if (auto* p = dynamic_cast<ui::PageControl*>(c); p && p->activePage())
            e.paginaAtiva = p->activePage()->name();
        mapa.insert(c->name(), e);
    }
}

const EstadoControle& estadoVazio()
{
    // One shared default object lets estado return a reference even for a name it does not hold.
    static const EstadoControle vazio;
    return vazio;
}

} // namespace

void EstadoModalidade::registraProjeto(const ui::Form& form)
{
    // Cleared first so that controls recorded from an earlier form do not linger. Nameless
    // controls are left out because the name is the only key.
    projeto_.clear();
    for (ui::Component* comp : form.components())
        if (auto* c = dynamic_cast<ui::Control*>(comp); c && !c->name().isEmpty())
            coletaEstado(c, projeto_);
    restauraProjeto();
}

void EstadoModalidade::restauraProjeto()
{
    atual_ = projeto_;
    alterados_ = 0;
}

// Looks up without inserting, so merely reading an unknown name does not make conhece answer true
// for it.
const EstadoControle& EstadoModalidade::estado(const QString& nome) const
{
    const auto it = atual_.constFind(nome);
    return it == atual_.cend() ? estadoVazio() : *it;
}

// The single way in for all setters. A name not yet known is created with the defaults, visible
// and enabled, and then gets the one value written. The counter rises with each call: two writes
// to one control count as two, even if the value is the same.
EstadoControle& EstadoModalidade::altera(const QString& nome)
{
    ++alterados_;
    return atual_[nome];
}

void EstadoModalidade::setVisivel(const QString& nome, bool on) { altera(nome).visivel = on; }
void EstadoModalidade::setHabilitado(const QString& nome, bool on) { altera(nome).habilitado = on; }
void EstadoModalidade::setSomenteLeitura(const QString& nome, bool on) { altera(nome).somenteLeitura = on; }
void EstadoModalidade::setCor(const QString& nome, const QColor& cor) { altera(nome).cor = cor; }
void EstadoModalidade::setLegenda(const QString& nome, const QString& legenda) { altera(nome).legenda = legenda; }
void EstadoModalidade::setPaginaAtiva(const QString& pc, const QString& pagina) { altera(pc).paginaAtiva = pagina; }
void EstadoModalidade::setItemHabilitado(const QString& nome, int item, bool on)
{
    altera(nome).itensHabilitados[item] = on;
}

bool EstadoModalidade::itemHabilitado(const QString& nome, int item) const
{
    // Only switched items are in the map: after setItemHabilitado("g", 2, false), item 2 answers
    // false and items 0 and 1 answer true.
    const auto& itens = estado(nome).itensHabilitados;
    const auto it = itens.find(item);
    return it == itens.end() || it->second;
}

// Compares before each write, so a control already in the wanted state is not touched and raises
// no needless change. Names that the form does not have are passed over.
void EstadoModalidade::aplica(ui::Form& form) const
{
    for (auto it = atual_.cbegin(); it != atual_.cend(); ++it) {
        auto* c = form.find<ui::Control>(it.key());
        if (!c)
            continue;
        const EstadoControle& e = *it;
        if (auto* t = dynamic_cast<ui::TabSheet*>(c)) {
            if (t->tabVisible() != e.visivel)
                t->setTabVisible(e.visivel);
        } else if (c->visible() != e.visivel) {
            c->setVisible(e.visivel);
        }
        if (c->enabled() != e.habilitado)
            c->setEnabled(e.habilitado);
        if (c->readOnly() != e.somenteLeitura)
            c->setReadOnly(e.somenteLeitura);
        if (c->color() != e.cor)
            c->setColor(e.cor);
        if (legendaPropria(*c) && c->caption() != e.legenda)
            c->setCaption(e.legenda);
        if (auto* rg = dynamic_cast<ui::CustomRadioGroup*>(c)) {
            // Goes through all items and not just the recorded ones, so an item switched off
            // earlier comes back on once its entry is gone after restauraProjeto.
            for (int i = 0; i < rg->items().size(); ++i) {
                const auto item = e.itensHabilitados.find(i);
                const bool on = item == e.itensHabilitados.end() || item->second;
                if (rg->itemEnabled(i) != on)
                    rg->setItemEnabled(i, on);
            }
        }
        if (auto* p = dynamic_cast<ui::PageControl*>(c); p && !e.paginaAtiva.isEmpty()) {
            auto* pagina = form.find<ui::TabSheet>(e.paginaAtiva);
            // A page whose tab is hidden is not brought to the front; the page control then keeps
            // its current page.
            if (pagina && pagina->tabVisible() && p->activePage() != pagina)
                p->setActivePage(pagina);
        }
    }
}

} // namespace finance
