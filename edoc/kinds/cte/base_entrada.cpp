// The CTe and trip tabs' entry points of both managers and the selections their workers receive.
#include "edoc/control/entrada_comum.h"
#include "edoc/control/formas_emissao.h"
#include "edoc/control/tf_edoc_base.h"
#include "frame/routines/database_routines.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/page_control.h"
#include "platform/db/field.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "frame/routines/log_routines.h"

namespace edoc {

namespace {

// Caption in the mode list and its emission form.
const formas::Forma formasCTe[] = {{"Normal", 1}, {"FS-DA", 5}, {"SVC-RS", 7}, {"SVC-SP", 8}, {"EPEC", 2}, {"NFF", 3}};
using entrada::kNada;
using entrada::kNadaProprio;
using entrada::reabrir;
using frame::aviso;

} // namespace

// Shared by both entry points, so the CTe tab and the trip tab start with the same buttons.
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

// The list is read before anything else is loaded: with no rows the window is released without
// being shown, and neither parameters nor certificate are touched.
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
    // Just after the reopening the query stands on its first row, so the parameters are those of
    // that row's CNPJ.
    carregarParametros(Q_Cte->fieldByName(QStringLiteral("CNPJ")).value());
    VerificaVencimentoCertificado(QStringLiteral("cte"));
    carregarMotivosContingencia();
    configurarTipo(TipoDocumento::CTe, true);
    mostrar();
}

// Follows the same steps as gerenciarCTe on the trip list, and also notes the trip before the
// window shows.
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
    // The first row's trip is the one kept as selected, and the check on the next line receives
    // it.
    v_sequencial_viagem_selecionada = int(Q_Viagem->fieldByName(QStringLiteral("ID_CTE_VIAGEM")).asInteger());
    verificarMDFeRomaneioViagem(0, v_sequencial_viagem_selecionada);
    mostrar();
}


// ---- the selection the workers receive

void TF_eDoc_Base::selecionarCTeAvulso() { selecionarGrade(cxGridDBTCTeAvulso, QStringLiteral("ID_CTE")); }

void TF_eDoc_Base::selecionarCTeViagem() { selecionarGrade(cxGridDBTViagem, QStringLiteral("ID_CTE")); }

// Every call clears list 1, fills it again from the active tab's grid and reruns the query that
// reads it. Any tab other than TabSheetCTe counts as the trip tab. The query returned is the
// window's own, the same object each time, so a second call changes the rows under whoever still
// holds the first result.
db::Query* TF_eDoc_Base::selecionarCTe()
{
    frame::LimpaClausulaIn(1);
    if (abaAtiva() == TabSheetCTe)
        selecionarCTeAvulso();
    else
        selecionarCTeViagem();
    entrada::reabrir(Q_CTeSelecionado);
    return Q_CTeSelecionado;
}

// ---- the emission form of the mode list

TFormaEmissao TF_eDoc_Base::obterFormaEmissaoCTe() const { return formas::formaDe(formasCTe, comboModo->text()); }

} // namespace edoc
