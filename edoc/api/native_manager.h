#pragma once
// What the dialogs and prints of this subsystem use of the native manager TF_eDoc_Nativo, the manager
// window that converts, signs and transmits documents through the fiscal components. The window implements
// this contract beside IImplementsEdoc.
#include "edoc/api/impressao_documentos.h"
#include "frame/api/retorno_manager.h"
#include <QString>

namespace db {
class Query;
}
namespace fiscal {
class TspdCTe;
class TspdMDFe;
class TspdNFe;
} // namespace fiscal
namespace ui {
class Component;
class RichLog;
class TabSheet;
} // namespace ui

namespace edoc {

// Its freight letters and trip fuel report (ImpressorViagem) are those of the CTe selected in the manager.
class NativeManager : public ImpressorViagem {
public:
    // Clears the native manager's global when it names this manager.
    virtual ~NativeManager();

    // The fiscal components, configured by the factory right after the window is created.
    virtual fiscal::TspdNFe& spdNFe() = 0;
    virtual fiscal::TspdCTe& spdCTe() = 0;
    virtual fiscal::TspdMDFe& spdMDFe() = 0;

    // Handed to the cancellation dialog: copies the dialog's justification, vReimprime, vCancelar,
    // vMotivoCancelamento, vRecepcaoFisica and vPedidoDestino into the manager's cancellation values.
    virtual void InformacoesDoCancelamento(ui::Component* sender) = 0;
    // The documents of selection list 1; the cancellation dialog reads numero_documento, sequencial_nota,
    // sequencial_pedido, codigo_empresa, qtd_itens_leitor, id_recepcao_produto, sequencial_pedido_destino
    // and finalizada_tranferencia_pedido.
    virtual db::Query& Q_NFeSelecionada() = 0;
    // The sales parameters (talmo_ven.parametros) of the document's company.
    virtual db::Query& Q_ParametrosVendas() = 0;
    virtual ui::TabSheet* TabSheetRomaneio() = 0;
    // Queries or transmits each listed note and applies the answers, logging into RichProgresso.
    virtual void resolverNFeFacade(db::Query& Q_Notas) = 0;
    virtual ui::RichLog* RichProgresso() = 0;
    // Voids the NFe number range through spdNFe; the answer as lerRetornoInutilizacao reads it.
    virtual frame::TRetornoManager InutilizarNFe(const QString& aAno, const QString& aCNPJCPF, const QString& aModelo,
                                                 const QString& aSerie, const QString& aNFIni, const QString& aNFFin,
                                                 const QString& aJustificativa) = 0;
    // Frees the window once the current event has been handled (the factory's way out when the set-up of
    // a new manager fails).
    virtual void releaseWindow() = 0;
};

// The native manager created last; none before the first one and once that window is gone.
NativeManager* activeNativeManager();

} // namespace edoc
