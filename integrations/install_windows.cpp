#include "integrations/api/install_windows.h"
#include "integrations/insurance/averbacao_seguro.h"
#include "integrations/monitoring/tf_integracao_monitoramento_viagens.h"
#include "integrations/webhooks/reclassificacao.h"

namespace integrations {

void installWindows()
{
    // The managers reach the insurance endorsement and the reclassification webhook through their slots and
    // make the trip-monitoring window through its creation point.
    instalarAverbacaoSeguro();
    instalarMonitoramentoViagens();
    instalarReclassificacao();
}

} // namespace integrations
