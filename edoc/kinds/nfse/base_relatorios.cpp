// The service notes' conference copy of both managers.
#include "edoc/control/saida_relatorio.h"
#include "edoc/printing/relatorios_gerenciador.h"

namespace edoc {

bool TF_eDoc_Base::imprimeNFSeConferencia(bool p_imprimir)
{
    return saidaComDados(*this, relatorioNFSeConferencia(logotipoRelatorio(QStringLiteral("RelatorioNFSe"))), p_imprimir);
}

} // namespace edoc
