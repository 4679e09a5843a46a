#pragma once
// The trip-monitoring window's progress box as the tests read it: the first line holding a text, with its
// colour (an invalid colour when none holds it).
#include "integrations/monitoring/tf_integracao_monitoramento_viagens.h"
#include "platform/ui/rich_log.h"
#include <QColor>
#include <utility>

namespace integrationstest {

inline std::pair<QString, QColor> linhaDoProgresso(integrations::TF_IntegracaoMonitoramentoViagens& w, const QString& contem)
{
    const QStringList l = w.memoRetorno_->lines();
    for (int i = 0; i < l.size(); ++i)
        if (l[i].contains(contem))
            return {l[i], w.memoRetorno_->lineColor(i)};
    return {};
}

} // namespace integrationstest
