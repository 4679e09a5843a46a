/*
 * Builds a small warning window with an Ok button, a red centred message area and fixed lines of
 * advice below it. The constructor does all the work but gives lblMensagem no text, so whoever
 * opens the window has to fill it in first.
 */
#include "finance/slips/tf_mensagem_nosso_numero.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include <QColor>

using namespace Qt::StringLiterals;

namespace finance::slips {

TF_MensagemNossoNumero::TF_MensagemNossoNumero(ui::Form* owner)
    : frame::TF_Single_Form5(owner, u"F_MensagemNossoNumero"_s)
{
    setCaption(u"Limite da Faixa de Nosso Número atingido ..."_s);
    B_Sair->setCaption(u"&Ok"_s);
    auto* corpo = new ui::Panel(this, u"pnlMensagem"_s);
    corpo->setAlign(ui::Align::Client);
    corpo->setBevelOuter(ui::Bevel::None);
    corpo->setMargins(12);
    lblMensagem = new ui::Label(corpo, u"lblMensagem"_s);
    lblMensagem->setFontColor(Qt::red);
    lblMensagem->setFontBold(true);
    lblMensagem->setTextAlign(ui::TextAlign::Center);
    lblMensagem->setWordWrap(true);
    lblMensagem->setWidth(460);
    lblMensagem->setHeight(130);
    corpo->newRow();
    // One sentence runs over the three labels, each on its own row, so any change of wording has
    // to be read across all of them.
    lblObservacao1 = new ui::Label(
        corpo, u"lblObservacao1"_s, u"Observação: Caso não deseje visualizar esta mensagem até que se atualize"_s);
    corpo->newRow();
    lblObservacao2 = new ui::Label(
        corpo, u"lblObservacao2"_s, u"a Faixa de números válidos, acesse o cadastro de Contas Correntes"_s);
    corpo->newRow();
    lblObservacao3 = new ui::Label(corpo, u"lblObservacao3"_s,
                                   u"e desmarque a opção de \"Exibir aviso de término da faixa\"."_s);
    setSize(500, 300);
}

} // namespace finance::slips
