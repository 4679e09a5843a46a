#include "integrations/api/install_windows.h"
#include "integrations/insurance/averbacao_seguro.h"
#include "integrations/monitoring/tf_integracao_monitoramento_viagens.h"
#include "integrations/trips/integracao_monitoramento.h"
#include "integrations/webhooks/reclassificacao.h"

namespace integrations {

void installWindows()
{
    // The managers reach the insurance endorsement, the reclassification webhook and the SOAP trip provider
    // through their slots and make the trip-monitoring window through its creation point.
    instalarAverbacaoSeguro();
    instalarMonitoramentoViagens();
    instalarReclassificacao();
    instalarViagemRavex();
}

} // namespace integrations
