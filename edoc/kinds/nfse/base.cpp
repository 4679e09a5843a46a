// The service note's workers not built yet: each warns that it is not available yet and ends silently.
#include "edoc/control/tf_edoc_base.h"
#include "platform/ui/timer.h"
#include "platform/ui/button.h"
#include "platform/ui/group_box.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/label.h"

namespace edoc {

void TF_eDoc_Base::enviarNFSe(db::Query&) { operacaoIndisponivel(btnEnvia, QStringLiteral("NFSe")); }
void TF_eDoc_Base::resolverNFSe(db::Query&) { operacaoIndisponivel(btnResolve, QStringLiteral("NFSe")); }
void TF_eDoc_Base::gerenciaReenvioemailsNFSe(db::Query&) { operacaoIndisponivel(btnReenvia, QStringLiteral("NFSe")); }

// The service status of the service notes: no status service; the labels and the mode list in their normal state.
void TF_eDoc_Base::atualizarStatusNFSe()
{
    if (!btnAtualizaStatus->enabled())
        return;
    tomarBotaoStatus();
    verificarCertificadoVencido(QString());
    lblAmbiente->setCaption(QStringLiteral("Produção"));
    comboModo->setItemIndex(0);
    comboModo->tag = 0;
    comboModo->setEnabled(false);
    GroupBoxMotivoContingencia->setVisible(false);
    lblSefaz->setCaption(QStringLiteral("-"));
    lblScan->setCaption(QStringLiteral("-"));
    TimerAtualizaStatus->setEnabled(false);
}

} // namespace edoc
