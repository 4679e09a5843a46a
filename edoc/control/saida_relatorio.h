#pragma once
// A report of the window to its output when it has pages.
#include "edoc/control/tf_edoc_base.h"
#include "platform/report/document.h"

namespace edoc {

// The report when it has pages; whether it had.
inline bool saidaComDados(TF_eDoc_Base& janela, const report::Document& d, bool p_imprimir)
{
    if (!d.isEmpty())
        janela.saidaRelatorio(d, p_imprimir);
    return !d.isEmpty();
}

} // namespace edoc
