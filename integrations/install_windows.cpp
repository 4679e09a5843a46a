#include "integrations/api/install_windows.h"
#include "integrations/insurance/averbacao_seguro.h"
#include "integrations/monitoring/tf_integracao_monitoramento_viagens.h"
#include "integrations/traceability/safetrace_envio.h"
#include "integrations/trips/integracao_monitoramento.h"
#include "integrations/webhooks/reclassificacao.h"

namespace integrations {

void installWindows()
{
    // The managers reach the insurance endorsement, the reclassification webhook, the SOAP trip provider and the
    // traceability export through their slots and make the trip-monitoring window through its creation point.
    instalarAverbacaoSeguro();
    instalarMonitoramentoViagens();
    instalarReclassificacao();
    instalarViagemRavex();
    safetrace::instalarSafeTrace();
}

} // namespace integrations
