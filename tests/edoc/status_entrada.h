#pragma once
// The status query of a manager's entry runs once the window shows; tests that look at the window after it
// wait for it here.
#include "edoc/control/tf_edoc_base.h"
#include "platform/ui/testing/user_actions.h"
#include <QElapsedTimer>

namespace edoctest {

inline void esperaStatusDaEntrada(const edoc::TF_eDoc_Base& w, int limiteMs = 60000)
{
    QElapsedTimer t;
    t.start();
    while (w.statusDaEntradaPendente() && t.elapsed() < limiteMs)
        ui::testing::processEvents();
}

} // namespace edoctest
