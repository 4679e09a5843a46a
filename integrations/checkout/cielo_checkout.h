#pragma once
// The card checkout of an order's payment link at the card operator: the eight operations on one order (its
// link, the payments made through it, the payment by the checkout order number, the capture and the
// cancellation), each keeping the order's card state and its card history. Every operation opens its own
// checkout connection and answers "OK" or the failure's text; none raises.
#include "edoc/api/integracoes_faturamento.h"
#include <QString>
#include <memory>

namespace db {
class Decimal;
}
namespace net {
class HttpTransport;
}

namespace integrations {

class TBrevantoCheckoutConn;

class TCieloCheckout : public edoc::ICheckoutCartao {
public:
    // Without a transport, one over libcurl.
    explicit TCieloCheckout(std::shared_ptr<net::HttpTransport> transporte = {});
    ~TCieloCheckout() override;

    QString CriarLinkPagamento(const QString& AIdPedido, QString& AJsonRetorno);
    QString AtualizarLinkPagamento(const QString& AIdPedido, QString& AJsonRetorno);
    QString ExcluirLinkPagamento(const QString& AIdPedido, QString& AJsonRetorno);
    QString ConsultarLinkPagamento(const QString& AIdPedido, QString& AJsonRetorno);
    QString ConsultarPagamentoIDLink(const QString& AIdPedido, QString& AJsonRetorno);
    QString ConsultarPagamentoCheckoutOrderNumber(const QString& AIdPedido, QString& AJsonRetorno) override;
    QString CapturarTransacao(const QString& AIdPedido, QString& AJsonRetorno) override;
    QString CancelarTransacao(const QString& AIdPedido, QString& AJsonRetorno);

    // The status code of a status word (upper-cased): 1 pending … 8 charge-back, 0 any other.
    static int StatusTransacao(const QString& AStatus);
    // The value of the first member named value (case ignored, trimmed) in document order, objects searched
    // depth first and of an array its first element only; empty when none or on any error.
    static QString getCamposJsonString(const QString& AJson, const QString& AValue);
    // Whole cents of an amount and thousandths of a weight, as the service takes them: 12.5 → "1250" and
    // "12500" (formatted with two or three decimals, separators removed).
    static QString textoCentavos(const db::Decimal& valor);
    static QString textoMilesimos(const db::Decimal& peso);

private:
    enum class Operacao { Criar, Atualizar, Excluir, Consultar, PagamentosLink, PagamentoPedido, Capturar, Cancelar };
    QString executar(Operacao operacao, const QString& AIdPedido, QString& AJsonRetorno);

    std::shared_ptr<net::HttpTransport> transporte_;
};

// Fills the managers' card checkout slot with this module.
void instalarCheckoutCartao();

} // namespace integrations
