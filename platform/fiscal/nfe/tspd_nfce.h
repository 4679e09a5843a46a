#pragma once
#include "platform/fiscal/nfe/nfe_core.h"

namespace fiscal {

// The NFCe component (model 65): set-up, the service status at the state's NFCe authoriser and the DANFCE.
// The NFCe addresses are sections of their own in the NFe server list: "[<authoriser>-NFCe.<tpAmb>]", the
// authoriser being the state's one of [UF].
class TspdNFCe : public NfeCore {
public:
    PrintSettings& DanfceSettings() { return danfce_; }

    // The authority's retConsStatServ 4.00 for the component's UF at its NFCe authoriser.
    QString StatusDoServico() override;
    // The section of the state's NFCe addresses ("SP-NFCe"); FiscalError when the list has no authoriser.
    QString autorizadorNFCe();

    // The cancellation event (110111) of an NFCe at the state's NFCe authoriser (NfeCore::cancelamentoAt);
    // key + "-caneve.xml" for a registered one.
    QString CancelarNF(const QString& aChave, const QString& aNumProtocolo, const QString& aIdLote,
                       const QString& aFusoHorario, int aSequenciaEvento, const QString& aDataHoraEvento,
                       const QString& aJustificativa);
    // The authority's retConsSitNFe of an NFCe; a registered cancellation it lists writes "-caneve.xml".
    QString ConsultarNF(const QString& aChave);

    // The DANFCE (80 mm roll) of an NFCe 4.00 file (nfeProc, or NFe with its protNFe): on a printer (empty: the
    // system's default) or as a PDF file (format 1). aLote is kept for the callers ("1"). The template is
    // empty or names the built-in layout (ending in "Danfce\retrato.rtm" or "Danfce/retrato.rtm"); any other
    // is refused. A note without the authorising protNFe of its key is refused unless it is a homologation
    // one. Throws FiscalError.
    void ImprimirDanfce(const QString& aLote, const QString& aXml, const QString& aImpressora,
                        const QString& aModelo);
    void ExportarDanfce(const QString& aLote, const QString& aXml, const QString& aArquivo, int aFormato,
                        const QString& aModelo);

protected:
    PrintSettings* printSettings() override { return &danfce_; }

private:
    PrintSettings danfce_;
};

} // namespace fiscal
