// The service note's workers of both managers (through the document server) and its status labels.
#include "edoc/control/tf_edoc_base.h"
#include "edoc/kinds/nfse/nfse_manager.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/timer.h"
#include "platform/ui/button.h"
#include "platform/ui/group_box.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/label.h"

namespace edoc {

void TF_eDoc_Base::enviarNFSe(db::Query& selecao) { NFSeManager(*this).enviarNFSe(selecao); }
void TF_eDoc_Base::resolverNFSe(db::Query& selecao) { NFSeManager(*this).resolverNFSe(selecao); }
void TF_eDoc_Base::gerenciaReenvioemailsNFSe(db::Query& selecao) { NFSeManager(*this).gerenciaReenvioemailsNFSe(selecao); }

void TF_eDoc_Base::aposGerenciarNFSe()
{
    // The list stays editable for its ticks; the service notes have one mode.
    if (Q_NFSe->active() && !Q_NFSe->isEmpty())
        Q_NFSe->edit();
    carregarModosNFSe(*comboModo);
}

void carregarModosNFSe(ui::ComboBox& comboModo) { comboModo.setItems({QStringLiteral("Normal")}); }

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
