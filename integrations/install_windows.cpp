#include "integrations/api/install_windows.h"
#include "integrations/insurance/averbacao_seguro.h"
#include "integrations/monitoring/tf_integracao_monitoramento_viagens.h"
#include "integrations/traceability/safetrace_envio.h"
#include "integrations/webhooks/reclassificacao.h"

namespace integrations {

void installWindows()
{
    // The managers reach the insurance endorsement, the reclassification webhook and the traceability export
    // through their slots and make the trip-monitoring window through its creation point.
    instalarAverbacaoSeguro();
    instalarMonitoramentoViagens();
    instalarReclassificacao();
    safetrace::instalarSafeTrace();
}

} // namespace integrations
