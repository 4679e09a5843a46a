// The frame's windows that other windows create through creation points.
// Every window of the subsystem is named at the end, each with the window that opens it.
#include "frame/api/install_windows.h"
#include "frame/api/filter_windows.h"
#include "frame/api/grid_listing.h"
#include "frame/filter/tf_filtro_global.h"
#include "frame/filter/tf_filtro_global2.h"
#include "frame/print/tf_listagem.h"
#include "frame/print/tf_listagem5.h"
#include "platform/ui/application.h"

namespace frame {

void installWindows()
{
    // Criteria filter of the TF_EntryGrid5 registers, owned by the register.
    filtroGlobal2Creation().install(
        [](ui::Form* owner) -> CriteriaFilterWindow* { return ui::createForm<TF_FiltroGlobal2>(owner); });
    // Condition composer of the TF_EntryGrid2 registers: owned by the application object, kept in the global
    // F_FiltroGlobal, freed by the register after use.
    filtroGlobalCreation().install([]() -> ConditionFilterWindow* {
        F_FiltroGlobal = ui::Application::instance().createForm<TF_FiltroGlobal>();
        return F_FiltroGlobal;
    });
    // Grid listings of the print button: views and DBGrids, and the old listing of DBGrids.
    listagem5Creation().install([] { return std::unique_ptr<ViewListing>(new TF_Listagem5); });
    listagemCreation().install([] { return std::unique_ptr<GridListing>(new TF_Listagem); });
}

} // namespace frame

// The index of the frame windows: those installed above, and every other one with the window that opens it
// (tools/check-window-index keeps it whole).
//   FormImpressao: base of TF_Print_Form, TF_Print_Form5.
//   JanelaFiltro: base of TF_FiltroGlobal, TF_FiltroGlobal2.
//   PesquisaGlobalForm: base of PesquisaPorColunaForm, TF_PesquisaGlobal.
//   PesquisaPorColunaForm: base of TF_PesquisaGlobal2, TF_PesquisaGlobal5.
//   TCF_DetailGrid7: base of TF_Titulo_Receber_Inconsistencias.
//   TCF_Global_Form7: base of TCF_DetailGrid7.
//   TCF_Login: base of TF_Login.
//   TF_Consult_Form: base of TF_AprovacaoTituloPagarDetalhe.
//   TF_Consult_Form5: base of TF_RelatorioExportar, TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar,
//       TF_Titulo_Receber_Novo_Detalhe_Boleto_Visualiza.
//   TF_DetailGrid2: base of 15 windows.
//   TF_DetailGrid5: base of 26 windows.
//   TF_Erro: opened by the error handler DBSync installs.
//   TF_Global_Form: base of TF_Single_Form.
//   TF_Global_Form5: base of TF_Single_Form5.
//   TF_Login: opened by TF_CteDetalhe.
//   TF_PesquisaGlobal: made by StartUp, kept in F_PesquisaGlobal.
//   TF_PesquisaGlobal2: opened by TF_GerarParcelasContasPagar, TF_Titulo_Pagar_Detalhe_Custo, StartUp.
//   TF_PesquisaGlobal5: made by StartUp, kept in F_PesquisaGlobal5.
//   TF_Preview: opened by TF_Print_Form5, TF_Rel_DivergenciaHomologacao, TF_Titulo_Pagar, TF_Titulo_Pagar_Detalhe,
//       TF_Titulo_Receber_Novo, TF_eDocImpressaoBoleto.
//   TF_Print_Form: base of TF_Rel_Nota_Avulsa_Certificado_Inspecao.
//   TF_Print_Form5: opened by TF_RelatorioExportar; base of TF_ImprimeDocumento, TF_Titulo_Receber_Novo_Detalhe_Boleto,
//       TF_eDocImpressaoDocumentos, TF_eDoc_Impressao_Comprovantes.
//   TF_ProcessarContabilizacaoInconsistencia: opened by TF_Erro.
//   TF_RelatorioExportar: opened by TF_Print_Form5.
//   TF_Single_Form: base of 8 windows.
//   TF_Single_Form5: base of 12 windows.
//   TFilter: base of 9 windows.
//   TFilter5: base of TCF_Login, TF_ReimpressaoCartaFrete, TF_eDocSetaChaveNFSe, TF_eDocValidaNumeroNota.
