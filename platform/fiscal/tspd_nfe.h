#pragma once
#include "platform/fiscal/fiscal_component.h"

namespace fiscal {

// The NFe component: for now its set-up (configuration, company, certificate, printing settings); its
// operations come on the same core.
class TspdNFe : public FiscalComponent {
public:
    PrintSettings& DanfeSettings() { return danfe_; }
    // Folder of the authorised files (key + "-nfe.xml").
    QString DiretorioXmlDestinatario() const { return config_.diretorioXml; }
    void setDiretorioXmlDestinatario(const QString& dir) { config_.diretorioXml = dir; }

protected:
    PrintSettings* printSettings() override { return &danfe_; }

private:
    PrintSettings danfe_;
};

} // namespace fiscal
