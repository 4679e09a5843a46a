/*
 * Keeps one process-wide slot for each external service the invoicing uses and calls the services
 * through them. A provider assigns its function through the reference an accessor returns. The
 * calling functions pass their slot through preenchido first, so a service nobody provided ends in
 * a readable error instead of a call on an empty slot.
 */
#include "edoc/api/integracoes_faturamento.h"
#include <stdexcept>

namespace edoc {

CriarMonitoramentoViagens& criacaoMonitoramentoViagens()
{
    // Built on the first call, so a provider may fill the slot even during static initialisation,
    // whatever the order of the source files.
    static CriarMonitoramentoViagens criar;
    return criar;
}

LogGerenciador& logGerenciadorServidor()
{
    // No function here calls this slot, so the check in preenchido does not cover it.
    static LogGerenciador log;
    return log;
}

namespace {

// Returns the very slot it was given, not a copy, so the caller can invoke the result directly in
// the same expression.
template <class Slot>
const Slot& preenchido(const Slot& slot, const char* indisponivel)
{
    if (!slot)
        throw std::runtime_error(indisponivel);
    return slot;
}

} // namespace

CriarCheckoutCartao& criacaoCheckoutCartao()
{
    static CriarCheckoutCartao criar;
    return criar;
}

std::unique_ptr<ICheckoutCartao> criarCheckoutCartao()
{
    return preenchido(criacaoCheckoutCartao(), "O serviço de checkout do cartão não está disponível.")();
}

EnviarViagemRavexServico& servicoEnvioViagemRavex()
{
    static EnviarViagemRavexServico servico;
    return servico;
}

EnvioViagemRavex EnviarViagemRavex(bool Gravar, double SequencialRomaneio, double CodigoEmpresa)
{
    return preenchido(servicoEnvioViagemRavex(), "O serviço de envio da viagem ao monitoramento não está disponível.")(
        Gravar, SequencialRomaneio, CodigoEmpresa);
}

CancelarViagemRavexServico& servicoCancelamentoViagemRavex()
{
    static CancelarViagemRavexServico servico;
    return servico;
}

CancelamentoViagemRavex CancelarViagemRavex(int Protocolo, const QString& Romaneio, const QString& Texto, bool Gravar,
                                            double CodigoEmpresa)
{
    return preenchido(servicoCancelamentoViagemRavex(),
                      "O serviço de cancelamento da viagem no monitoramento não está disponível.")(
        Protocolo, Romaneio, Texto, Gravar, CodigoEmpresa);
}

EnviarSafeTraceServico& servicoSafeTrace()
{
    static EnviarSafeTraceServico servico;
    return servico;
}

void EnviarSafeTrace(QString& Xml, bool Gravar, double SequencialRomaneio, double CodigoEmpresa)
{
    preenchido(servicoSafeTrace(), "O serviço de rastreabilidade Safe Trace não está disponível.")(
        Xml, Gravar, SequencialRomaneio, CodigoEmpresa);
}

IMonitoramentoViagens* criarMonitoramentoViagens(ui::Form* owner)
{
    // The result is a raw pointer that nothing here deletes, unlike the checkout's unique_ptr.
    return preenchido(criacaoMonitoramentoViagens(), "O serviço de monitoramento de viagens não está disponível.")(owner);
}

} // namespace edoc
