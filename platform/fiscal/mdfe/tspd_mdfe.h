#pragma once
#include "platform/fiscal/core/fiscal_component.h"

namespace fiscal {

// The MDFe component: for now its set-up (configuration, company, certificate, printing settings).
class TspdMDFe : public FiscalComponent {
public:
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
