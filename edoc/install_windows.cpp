// The e-document windows that other subsystems create through creation points.
// Every window of the subsystem is named at the end, each with the window that opens it.
#include "edoc/api/install_windows.h"
#include "edoc/api/document_manager_factory.h"
#include "edoc/api/impressao_certificado.h"
#include "edoc/api/impressao_documentos.h"
#include "edoc/api/manager_dialogs.h"
#include "edoc/dialogs/tf_edoc_cancelamento.h"
#include "edoc/dialogs/tf_edoc_contingencia_epec.h"
#include "edoc/dialogs/tf_edoc_observacao.h"
#include "edoc/dialogs/tf_exportacao_produtos_expedidos.h"
#include "edoc/dialogs/tf_inutilizacao.h"
#include "edoc/native/tf_edoc_nativo.h"
#include "edoc/printing/tf_edoc_impressao_documentos.h"
#include "edoc/printing/tf_rel_nota_avulsa_certificado_inspecao.h"
#include "edoc/printing/tf_imprime_documento.h"
#include "edoc/server/tf_edoc.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"

namespace edoc {

void installWindows()
{
    // The native manager belongs to the application: the callers' references never free it, its close does.
    eDocNativoCreation().install([] {
        auto* w = ui::Application::instance().createForm<TF_eDoc_Nativo>();
        return IImplementsEdocRef(static_cast<IImplementsEdoc*>(w), [](IImplementsEdoc*) { });
    });
    // The document-server manager too; its close only hides it, and each request makes a new one.
    eDocCreation().install([] {
        auto* w = ui::Application::instance().createForm<TF_eDoc>();
        return IImplementsEdocRef(static_cast<IImplementsEdoc*>(w), [](IImplementsEdoc*) { });
    });
    // The managers' dialogs: created for one use, released by the manager.
    eDocNFeCancelamentoCreation().install([](ui::Form* owner, db::Query* notas, db::Query* vendas, bool romaneio,
                                             std::function<void(ui::Component*)> retorno) -> DialogoCancelamentoNFe* {
        return ui::createForm<TF_eDocNFeCancelamento>(owner, notas, vendas, romaneio, std::move(retorno));
    });
    // The shipped-box transfer: created per use, owned and released by its caller.
    exportacaoProdutosExpedidosCreation().install(
        [](ui::Form* owner) -> TransferenciaExpedicao* { return ui::createForm<TF_ExportacaoProdutosExpedidos>(owner); });
    eDocObservacaoCreation().install(
        [](ui::Form* owner) -> DialogoObservacao* { return ui::createForm<TF_eDocObservacao>(owner); });
    inutilizacaoEDocCreation().install(
        [](ui::Form* owner) -> DialogoInutilizacao* { return ui::createForm<TF_Inutilizacao_eDoc>(owner); });
    // The EPEC dialog, owned by the manager window that opens it.
    eDocContingenciaEPECCreation().install(
        [](ui::Form* owner) -> DialogoContingenciaEPEC* { return ui::createForm<TF_eDocContingenciaEPEC>(owner); });
    // The transport-document printing of the managers' "Documentos" button.
    eDocImpressaoDocumentosCreation().install(
        [](ui::Form* owner, ImpressorViagem* gerenciador) -> DialogoImpressaoDocumentos* {
            return ui::createForm<TF_eDocImpressaoDocumentos>(owner, gerenciador);
        });
    // The certificate and transit guide of the managers' "Certificados" button.
    certificadoInspecaoCreation().install([](ui::Form* owner, const NotaCertificado& nota) -> ui::Form* {
        return ui::createForm<TF_Rel_Nota_Avulsa_Certificado_Inspecao>(owner, nota);
    });
    // The document templates' window; the application owns it when the caller gives no owner.
    imprimeDocumentoCreation().install([](ui::Form* owner) -> ImpressaoModeloDocumento* {
        return owner ? ui::createForm<TF_ImprimeDocumento>(owner) : ui::Application::instance().createForm<TF_ImprimeDocumento>();
    });
}

} // namespace edoc

// The index of the edoc windows: those installed above, and every other one with the window that opens it
// (tools/check-window-index keeps it whole).
//   TF_InutilizacaoBase: base of TF_Inutilizacao_CTe, TF_Inutilizacao_eDoc.
//   TF_Inutilizacao_CTe: opened by TF_eDoc.
//   TF_LayoutNotaFiscal: created by TF_eDoc_Base for the pre-printed paper form; cte-host opens the register.
//   TF_LayoutNotaFiscalDetalhe: opened by TF_LayoutNotaFiscal.
//   TF_ReimpressaoCartaFrete: opened by TF_eDoc_Base (the freight letter's reprint).
//   TF_SAT: the CF-e SAT sender's data holder, never shown; created by the first TSAT, freed by the last.
//   TF_eDocCancelamento: opened by TF_eDoc.
//   TF_eDocCancelamentoBase: base of TF_eDocCancelamento, TF_eDocNFeCancelamento.
//   TF_eDocSetaChaveNFSe: no window opens it yet.
//   TF_eDocValidaNumeroNota: opened by TF_eDoc_Base (the pre-printed invoices' first number).
//   TF_eDoc_Base: base of TF_eDoc, TF_eDoc_Nativo.
//   TF_eDoc_Impressao_Comprovantes: opened by TF_eDoc_Base (the delivery receipts).
