// The CTe windows that the frame and other subsystems create through creation points.
// Every window of the subsystem is named at the end, each with the window that opens it.
#include "cte/api/install_windows.h"
#include "cte/copy/tf_cte_copiar.h"
#include "cte/correction/tf_carta_correcao_eletronica_cte.h"
#include "cte/import/tf_cte_importar_arquivo_xml.h"
#include "cte/register/tf_cte.h"
#include "cte/routes/tf_rota_transportadora.h"
#include "frame/api/register_creation.h"
#include "platform/ui/application.h"

namespace cte {

void installWindows()
{
    // The register Ex_F_Cte opens, owned by the application object.
    frame::cteRegisterCreation().install([] { return ui::Application::instance().createForm<TF_Cte>(); });
    // The copy dialog, owned by the register that opens it.
    cteCopiarCreation().install(
        [](ui::Form* owner) -> CteCopiarDialog* { return ui::createForm<TF_CteCopiar>(owner); });
    // The route register the CTe editor's "Incluir Nova Rota" drives without showing it.
    rotaTransportadoraCreation().install([] { return ui::createForm<TF_RotaTransportadora>(); });
    // The correction letters of a CTe, owned by the application object (the register frees them).
    cartaCorrecaoEletronicaCTeCreation().install([]() -> CartaCorrecaoEletronicaCTeWindow* {
        return ui::Application::instance().createForm<TF_CartaCorrecaoEletronicaCTe>();
    });
    // The XML import launcher the register's import handler shows, without owner.
    cteImportarArquivoXMLCreation().install(
        []() -> CteImportarArquivoXMLWindow* { return ui::createForm<TF_CteImportarArquivoXML>(); });
}

} // namespace cte

// The index of the cte windows: those installed above, and every other one with the window that opens it
// (tools/check-window-index keeps it whole).
//   TF_CEP: opened by TF_CteDetalhe.
//   TF_CartaCorrecaoEletronicaDetalheCTe: opened by TF_CartaCorrecaoEletronicaCTe.
//   TF_CartaCorrecaoEletronicaDetalheCTeItem: opened by TF_CartaCorrecaoEletronicaDetalheCTe.
//   TF_CartaCorrecaoEletronicaImpressao: opened by TF_CartaCorrecaoEletronicaCTe.
//   TF_CompPagFreteCTe: opened by TF_PagamentoFreteCTe_Detalhe.
//   TF_CteDetalhe: opened by TF_Cte.
//   TF_CteDetalheCarga: opened by TF_CteDetalhe.
//   TF_CteDetalheComplemento: opened by TF_CteDetalhe.
//   TF_CteDetalheDocumento: opened by TF_CteDetalhe.
//   TF_CteDetalheDocumentoNFe: opened by TF_CteDetalhe.
//   TF_CteDetalheDocumentoOutros: opened by TF_CteDetalhe.
//   TF_CteDetalheImportarDoc: no window opens it yet.
//   TF_CteDetalheImportarDocMsg: opened by TF_CteDetalheImportarDoc.
//   TF_CteDetalheMotorista: opened by TF_CteDetalhe.
//   TF_CteDetalheSeguro: opened by TF_CteDetalhe.
//   TF_CteDetalheServico: opened by TF_CteDetalhe.
//   TF_CteDetalheSubContratacao: opened by TF_CteDetalhe.
//   TF_CteDetalheValePedagio: opened by TF_CteDetalhe.
//   TF_CteDetalheVeiculo: opened by TF_CteDetalhe.
//   TF_CteImportarArquivoXMLDetalhe: opened by TF_CteImportarArquivoXML.
//   TF_CteImportarArquivoXMLDetalheInconsistencias: opened by TF_CteImportarArquivoXMLDetalhe.
//   TF_InfoPagPrazoCTe: opened by TF_PagamentoFreteCTe_Detalhe.
//   TF_PagamentoFreteCTe_Detalhe: opened by TF_CteDetalhe.
//   TF_RotaTransportadoraDetalhe: opened by TF_RotaTransportadora.
