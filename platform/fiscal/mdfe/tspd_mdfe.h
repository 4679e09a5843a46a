#pragma once
#include "platform/fiscal/core/fiscal_component.h"

namespace fiscal {

// The MDFe component: its set-up (configuration, company, certificate, printing settings) and the
// conversion of a manifest's TX2 text.
class TspdMDFe : public FiscalComponent {
public:
    // The unsigned MDFe 3.00 XML of the TX2 text ("Formato=tx2" and one manifest's groups), its QR code from the
    // server list, checked against the MDFe schema (the signature aside, which is not made yet) and its road
    // part against the road schema. Throws FiscalError naming the line and field, or the path of a schema fault.
    QString ConverterTx2ParaXml(const QString& tx2);
    PrintSettings& DAMDFESettings() { return damdfe_; }
    // Folder of the authorised files (key + "-mdfe.xml").
    QString DiretorioXmlDestinatario() const { return config_.diretorioXml; }
    void setDiretorioXmlDestinatario(const QString& dir) { config_.diretorioXml = dir; }

protected:
    PrintSettings* printSettings() override { return &damdfe_; }

private:
    PrintSettings damdfe_;
};

} // namespace fiscal
