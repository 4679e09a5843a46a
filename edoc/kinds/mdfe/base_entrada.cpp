// The MDFe tab's entry point of both managers and the selection its workers receive.
#include "edoc/control/entrada_comum.h"
#include "edoc/control/tf_edoc_base.h"
#include "frame/routines/database_routines.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/page_control.h"
#include "platform/db/field.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/button.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "frame/routines/log_routines.h"

namespace edoc {

namespace {
using entrada::kNadaProprio;
using entrada::reabrir;
using frame::aviso;

} // namespace

// Lays out the tab first, then loads the manifests, and configures the document type only when
// there is at least one.
void TF_eDoc_Base::gerenciarMDFe()
{
    mostrarSomente(TabSheetMDFe);
    Panel4->setVisible(true);
    btnEncerra->setVisible(true);
    btnPreview->setVisible(true);
    btnExporta->setVisible(true);
    for (ui::Control* c : std::initializer_list<ui::Control*>{btnInserirCondutor, btnComprovante, btnInutiliza,
                                                              btnDocumentos, btnTermoCompromisso, BtnCertificados})
        c->setVisible(false);
    posicionarImpressao(QStringLiteral("DAMDFE"), 350);
    reabrir(Q_MDFe);
    // The steps below need a current row, since the parameters are read by the emitter's CNPJ
    // found in it. An empty list therefore warns, releases the window and leaves before them.
    if (Q_MDFe->isEmpty()) {
        aviso(kNadaProprio);
        liberarSemMostrar();
        return;
    }
    carregarParametros(Q_MDFe->fieldByName(QStringLiteral("EMITENTE_CNPJ")).value());
    VerificaVencimentoCertificado(QStringLiteral("mdfe"));
    carregarMotivosContingencia();
    configurarTipo(TipoDocumento::MDFe, true);
    mostrar();
}


// ---- the selection the workers receive

db::Query* TF_eDoc_Base::selecionarMDFe()
{
    // The marks of the former selection are cleared before the grid's are taken, and the query is
    // reopened last so that it reads the new ones. The returned query belongs to the window and is
    // shared: a second call reopens the object an earlier pointer refers to.
    frame::LimpaClausulaIn(1);
    selecionarGrade(cxGridDBTVMDFe, QStringLiteral("ID_MDFE"));
    entrada::reabrir(Q_MDFeSelecionado);
    return Q_MDFeSelecionado;
}

// ---- the emission form of the mode list

TFormaEmissao TF_eDoc_Base::obterFormaEmissaoMDFe() const
{
    // Index 1 alone means contingency (code 2); whatever else the list holds counts as normal
    // (code 1), the mode resolverMDFe requires.
    if (comboModo->itemIndex() == 1)
        return {2, QStringLiteral("CONTINGENCIA"), {}};
    return {1, QStringLiteral("NORMAL"), {}};
}

} // namespace edoc
