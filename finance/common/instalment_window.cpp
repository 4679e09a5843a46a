/*
 * Builds the screen parts that the instalment windows have in common: the confirm button, the body
 * panel and the captions.
 */
#include "finance/common/instalment_window.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"

namespace finance {

ui::SpeedButton* BotaoOKParcelas(ui::ToolBar* barra, ui::SpeedButton* sair)
{
    auto* ok = new ui::SpeedButton(barra, QStringLiteral("B_OK"), QStringLiteral("&OK"));
    ok->setHint(QStringLiteral("Grava e fecha a tela"));
    // Detaching the button and attaching it again puts it behind the new OK button among the bar's
    // children; the bar is then told of it and the button shown.
    sair->setParent(nullptr);
    sair->setParent(barra);
    barra->childAdded(sair);
    sair->show();
    return ok;
}

ui::Panel* CorpoParcelas(ui::Control* janela)
{
    auto* corpo = new ui::Panel(janela, QStringLiteral("Panel1"));
    corpo->setAlign(ui::Align::Client);
    corpo->setBevelOuter(ui::Bevel::None);
    corpo->setMargins(10);
    return corpo;
}

ui::Label* RotuloParcelas(ui::Control* pai, const char* nome, const char* texto, int largura)
{
    auto* l = new ui::Label(pai, QLatin1String(nome), QString::fromUtf8(texto));
    // A negative width is treated like 0 and leaves the label's own width.
    if (largura > 0)
        l->setWidth(largura);
    return l;
}

} // namespace finance
