#pragma once
// The invoicing hooks' outside services as the managers reach them (the integrations fill the slots): the
// trip-monitoring window, made unshown per shipment through its creation point; the document-server manager's
// progress writer, which that window writes into while the manager shows; the card checkout module; the SOAP
// trip provider's send and cancellation; the meat-traceability send. Until a slot is filled its call raises
// "O serviço … não está disponível." naming the service.
#include <QColor>
#include <QString>
#include <functional>
#include <memory>

namespace ui {
class Form;
}

namespace edoc {

// What a caller sets, calls and reads back of the trip-monitoring window.
class IMonitoramentoViagens {
public:
    virtual ~IMonitoramentoViagens() = default;

    int vCodigoEmpresa = 0;
    double vSequencialRomaneio = 0;
    // True only when this run's risk-management trip insertion was accepted.
    bool vViagemFaturada = false;

    // Prepares the window for the company's provider and loads the shipment.
    virtual void FormShow() = 0;
    // The send of the shipment; failures end in the progress log and the integration log.
    virtual void btn_EnviaClick() = 0;
    // The progress lines written into the window's own box (none while the server manager shows).
    virtual QString memoRetorno() const = 0;
    virtual ui::Form& janela() = 0;
};

// Makes the window owned by owner, not shown; the slot is empty until the integrations fill it.
using CriarMonitoramentoViagens = std::function<IMonitoramentoViagens*(ui::Form* owner)>;
CriarMonitoramentoViagens& criacaoMonitoramentoViagens();

// The document-server manager's progress writer: takes the line and answers true while that window shows;
// empty (or false) otherwise.
using LogGerenciador = std::function<bool(const QString& texto, const QColor& cor)>;
LogGerenciador& logGerenciadorServidor();

// The card checkout module, one per pass of a hook, freed however the pass ends.
class ICheckoutCartao {
public:
    virtual ~ICheckoutCartao() = default;
    // Captures the order's card transaction for the invoice total and records the capture: "OK" (also when the
    // order's integration API does not enable the operation) or the error text; AJsonRetorno the service's answer.
    virtual QString CapturarTransacao(const QString& AIdPedido, QString& AJsonRetorno) = 0;
    // Consults the order's checkout payment by its order number and records it in the card history and the
    // order: "OK" (also when not enabled) or the error text.
    virtual QString ConsultarPagamentoCheckoutOrderNumber(const QString& AIdPedido, QString& AJsonRetorno) = 0;
};
using CriarCheckoutCartao = std::function<std::unique_ptr<ICheckoutCartao>()>;
CriarCheckoutCartao& criacaoCheckoutCartao();
// A module through the slot; without one "O serviço de checkout do cartão não está disponível.".
std::unique_ptr<ICheckoutCartao> criarCheckoutCartao();

// The shipment's trip at the company's SOAP monitoring provider: the XML sent and answered, the code (above 0:
// accepted; -1 when the company does not use the provider or a setting is missing) and the message (the
// provider's code, " - " and its text, or the failure). With gravar the exchange is recorded on the shipment.
struct EnvioViagemRavex {
    QString xmlEnvio;
    QString xmlRetorno;
    int codigo = 0;
    QString mensagem;
};
using EnviarViagemRavexServico =
    std::function<EnvioViagemRavex(bool gravar, double sequencialRomaneio, double codigoEmpresa)>;
EnviarViagemRavexServico& servicoEnvioViagemRavex();
// Without a service: "O serviço de envio da viagem ao monitoramento não está disponível.".
EnvioViagemRavex EnviarViagemRavex(bool Gravar, double SequencialRomaneio, double CodigoEmpresa);

// The cancellation of a shipment's trip at the SOAP provider by its send protocol: code above 0 cancelled, the
// message describing the answer, the answer's text.
struct CancelamentoViagemRavex {
    QString mensagem;
    int codigo = 0;
    QString retorno;
};
using CancelarViagemRavexServico = std::function<CancelamentoViagemRavex(
    int protocolo, const QString& romaneio, const QString& texto, bool gravar, double codigoEmpresa)>;
CancelarViagemRavexServico& servicoCancelamentoViagemRavex();
// Without a service: "O serviço de cancelamento da viagem no monitoramento não está disponível.".
CancelamentoViagemRavex CancelarViagemRavex(int Protocolo, const QString& Romaneio, const QString& Texto, bool Gravar,
                                            double CodigoEmpresa);

// The traceability XML of each order of a shipment (when the company integrates it); Xml is handed back; a
// missing setting or an answer holding "FALHA" raises.
using EnviarSafeTraceServico =
    std::function<void(QString& xml, bool gravar, double sequencialRomaneio, double codigoEmpresa)>;
EnviarSafeTraceServico& servicoSafeTrace();
// Without a service: "O serviço de rastreabilidade Safe Trace não está disponível.".
void EnviarSafeTrace(QString& Xml, bool Gravar, double SequencialRomaneio, double CodigoEmpresa);

// The trip-monitoring window through its slot; without one "O serviço de monitoramento de viagens não está
// disponível.".
IMonitoramentoViagens* criarMonitoramentoViagens(ui::Form* owner);

} // namespace edoc
