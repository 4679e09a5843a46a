#pragma once
#include "platform/fiscal/fiscal_component.h"

namespace fiscal {

// The NFCe component: for now its set-up (configuration, company, certificate, printing settings).
class TspdNFCe : public FiscalComponent {
public:
    PrintSettings& DanfceSettings() { return danfce_; }

protected:
    PrintSettings* printSettings() override { return &danfce_; }

private:
    PrintSettings danfce_;
};

} // namespace fiscal
