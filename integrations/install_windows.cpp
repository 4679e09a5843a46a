// The integration windows that other subsystems create through creation points.
// Every window of the subsystem is named at the end, each with the window that opens it.
#include "integrations/api/install_windows.h"
#include "integrations/checkout/cielo_checkout.h"
#include "integrations/insurance/averbacao_seguro.h"
#include "integrations/monitoring/tf_integracao_monitoramento_viagens.h"
#include "integrations/traceability/safetrace_envio.h"
#include "integrations/trips/integracao_monitoramento.h"
#include "integrations/webhooks/reclassificacao.h"

namespace integrations {

void installWindows()
{
    // The managers reach the insurance endorsement, the reclassification webhook, the SOAP trip provider, the
    // traceability export and the card checkout through their slots and make the trip-monitoring window through
    // its creation point.
    instalarAverbacaoSeguro();
    instalarMonitoramentoViagens();
    instalarReclassificacao();
    instalarViagemRavex();
    safetrace::instalarSafeTrace();
    instalarCheckoutCartao();
}

} // namespace integrations

// The index of the integrations windows: those installed above, and every other one with the window that opens it
// (tools/check-window-index keeps it whole).
//   TF_IntegracaoMonitoramentoViagens: made through its creation point by instalarMonitoramentoViagens() above.
