#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte.h"
#include "cte/correction/tf_carta_correcao_eletronica_cte.h"
#include "frame/routines/database_routines.h"
#include "platform/ui/group_box.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"
#include "platform/ui/rich_log.h"

namespace cte {

TF_CartaCorrecaoEletronicaDetalheCTe::TF_CartaCorrecaoEletronicaDetalheCTe(TF_CartaCorrecaoEletronicaCTe& registro)
    : frame::TF_DetailGrid5(nullptr, QStringLiteral("F_CartaCorrecaoEletronicaDetalheCTe"))
    , F_CartaCorrecaoEletronicaCTe(registro)
{
    setCaption(QStringLiteral("Carta de Correção Eletrônica CTe Detalhe"));

    pnlCodigo = new ui::Panel(this, QStringLiteral("pnlCodigo"));
    pnlCodigo->setAlign(ui::Align::Top);
    pnlCodigo->setBevelOuter(ui::Bevel::None);
    pnlCodigo->setMargins(8);
    lblCodigo = new ui::Label(pnlCodigo, QStringLiteral("lblCodigo"), QStringLiteral("Código"));
    lblCodigoEvento = new ui::Label(pnlCodigo, QStringLiteral("lblCodigoEvento"));
    lblCodigoEvento->setWidth(120);
    pnlCodigo->addSpace();

    grpProcesso =
        new ui::GroupBox(this, QStringLiteral("grpProcesso"), QStringLiteral("Processo da Operação"));
    grpProcesso->setAlign(ui::Align::Client);
    logProgresso = new ui::RichLog(grpProcesso, QStringLiteral("logProgresso"));
    logProgresso->setAlign(ui::Align::Client);

    setSize(760, 480);
}

void TF_CartaCorrecaoEletronicaDetalheCTe::gerenciarCCE()
{
    idCTeCCe = frame::ProximoValorSequencia(QStringLiteral("TALMO_FIS.SQ_CTE_CCE"));
    limparFormulario();
    showModal();
}

void TF_CartaCorrecaoEletronicaDetalheCTe::limparFormulario() { logProgresso->clear(); }

void TF_CartaCorrecaoEletronicaDetalheCTe::FormShow()
{
    TF_DetailGrid5::FormShow();
    lblCodigoEvento->setCaption(QString::number(qint64(idCTeCCe)));
}

void TF_CartaCorrecaoEletronicaDetalheCTe::B_GravaClick() { }

void TF_CartaCorrecaoEletronicaDetalheCTe::B_NovoClick() { }

} // namespace cte
