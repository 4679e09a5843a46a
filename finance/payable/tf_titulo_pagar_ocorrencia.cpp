/*
 * Builds the observation window: one word-wrapped memo fills the client area, read only for the
 * user and empty until code holding the form sets its text through the public mObservacao.
 */
#include "finance/payable/tf_titulo_pagar_ocorrencia.h"
#include "platform/ui/memo.h"

namespace finance {

TF_Titulo_Pagar_Ocorrencia::TF_Titulo_Pagar_Ocorrencia(ui::Form* owner)
    : ui::Form(owner, QStringLiteral("F_Titulo_Pagar_Ocorrencia"))
{
    setCaption(QStringLiteral("Observação"));
    mObservacao = new ui::Memo(this, QStringLiteral("mObservacao"));
    mObservacao->setAlign(ui::Align::Client);
    mObservacao->setReadOnly(true);
    mObservacao->setWordWrap(true);
    mObservacao->setText(QString());
    setSize(480, 260);
    setPosition(ui::Position::OwnerFormCenter);
}

} // namespace finance
