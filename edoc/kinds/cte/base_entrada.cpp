// The CTe and trip tabs' entry points of both managers.
#include "edoc/control/entrada_comum.h"
#include "edoc/control/tf_edoc_base.h"
#include "platform/db/field.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "frame/routines/log_routines.h"

namespace edoc {

namespace {
using entrada::kNada;
using entrada::kNadaProprio;
using entrada::reabrir;
using frame::aviso;

} // namespace

void TF_eDoc_Base::prepararBotoesCTe()
{
    btnExportaRomaneioExcel->setVisible(false);
    Panel4->setVisible(true);
    btnDocumentos->setVisible(true);
    BtnCertificados->setVisible(false);
    btnTermoCompromisso->setVisible(false);
    LblDanfeDacte->setCaption(QStringLiteral("DACTE"));
    btnComprovante->setVisible(false);
}

void TF_eDoc_Base::gerenciarCTe()
{
    mostrarSomente(TabSheetCTe);
    prepararBotoesCTe();
    reabrir(Q_Cte);
    if (Q_Cte->isEmpty()) {
        aviso(kNadaProprio);
        liberarSemMostrar();
        return;
    }
    carregarParametros(Q_Cte->fieldByName(QStringLiteral("CNPJ")).value());
    VerificaVencimentoCertificado(QStringLiteral("cte"));
    carregarMotivosContingencia();
    configurarTipo(TipoDocumento::CTe, true);
    mostrar();
}

void TF_eDoc_Base::gerenciarViagem()
{
    mostrarSomente(TabSheetViagem);
    prepararBotoesCTe();
    reabrir(Q_Viagem);
    if (Q_Viagem->isEmpty()) {
        aviso(kNada);
        liberarSemMostrar();
        return;
    }
    carregarParametros(Q_Viagem->fieldByName(QStringLiteral("CNPJ")).value());
    VerificaVencimentoCertificado(QStringLiteral("cte"));
    carregarMotivosContingencia();
    configurarTipo(TipoDocumento::CTe, true);
    v_sequencial_viagem_selecionada = int(Q_Viagem->fieldByName(QStringLiteral("ID_CTE_VIAGEM")).asInteger());
    verificarMDFeRomaneioViagem(0, v_sequencial_viagem_selecionada);
    mostrar();
}


} // namespace edoc
