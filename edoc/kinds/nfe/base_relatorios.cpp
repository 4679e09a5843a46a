// The notes' own reports of both managers: the DANFE conference copy, the pending stubs and the vouchers.
#include "edoc/control/saida_relatorio.h"
#include "edoc/printing/relatorios_gerenciador.h"

namespace edoc {

bool TF_eDoc_Base::imprimeDanfeConferencia(const MarcaConferencia& marca, bool p_imprimir)
{
    return saidaComDados(*this, relatorioDanfeConferencia(marca, logotipoRelatorio(QStringLiteral("Relatorio"))), p_imprimir);
}

bool TF_eDoc_Base::imprimeCanhotosPendentes(bool p_imprimir)
{
    return saidaComDados(*this, relatorioCanhotosPendentes(logotipoRelatorio(QStringLiteral("ppRelatorio"))), p_imprimir);
}

bool TF_eDoc_Base::imprimeVoucher(double id_nota_fiscal, bool p_imprimir)
{
    return saidaComDados(*this, relatorioVoucher(id_nota_fiscal, logotipoRelatorio(QStringLiteral("ppVoucher"))), p_imprimir);
}

bool TF_eDoc_Base::imprimeValePallet(double id_nota_fiscal, bool p_imprimir)
{
    return saidaComDados(*this, relatorioValePallet(id_nota_fiscal, logotipoRelatorio(QStringLiteral("ValePallet"))), p_imprimir);
}

} // namespace edoc
