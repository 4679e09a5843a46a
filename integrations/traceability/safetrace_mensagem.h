#pragma once
// The meat-traceability message of a shipment's orders for the SafeTrace service: per order the shipped boxes
// and the carcass quarters their deboning took in, with slaughter batch, slaughtering plant and rural property;
// written as the service's XML.
#include <QString>
#include <memory>
#include <vector>

namespace xml {
class Element;
}

namespace integrations::safetrace {

struct loteDesossa {
    QString inter;
};

struct caixa {
    int codigoArquivo = 2;
    QString numeroPedido;
    qint64 codigoProduto = 0;
    QString nomeProduto;
    QString pesoLiquidoProduto;
    QString idCaixa;
    QString dataDesossa;
    loteDesossa lote;
    QString sifFrigorifico;
    QString numeroNota;
    QString palete;
    qint64 cnpjDestino = 0;
};

struct entrada {
    int codigoArquivo = 1;
    QString numeroPedido;
    QString dataAbate;
    QString loteAbate;
    QString sequencialAbateLote;
    QString sexo;
    QString idBanda;
    int qtdeDentes = 0;
    QString acabamento;
    QString pesoCarcacaQuente;
    QString dataDesossa;
    QString loteDesossa;
    QString nomeQuarto;
    QString sifFrigorifico;
    QString razaosocialFrigorifico;
    qint64 cnpjFrigorifico = 0;
    QString ufFrigorifico;
    QString municipioFrigorifico;
    QString nomePropriedade;
    QString razaoSocialPropriedade;
    qint64 cnpjPropriedade = 0;
    QString ufPropriedade;
    QString municipioPropriedade;
    QString latitudePropriedade;
    QString longitudePropriedade;
    QString nirfPropriedade;
    QString CAR;
    QString codPropriedade;
    QString nfPropriedade;
    QString GTA;
    QString sifDesossa;
};

struct pedido {
    QString tipoProteina;
    QString numeroPedido;
    QString emailRetorno;
    QString sifFrigorifico;
    QString siglaWebService = QStringLiteral("SAFETRACE");
    std::vector<entrada> entradas;
    std::vector<caixa> caixas;
};

struct romaneio {
    std::vector<pedido> pedidos;
};

// An order of a shipment that the export takes: its company exports and its customer's group takes part.
struct PedidoSafeTrace {
    double sequencialPedido = 0;
    QString emailRetorno;
    QString sif;
    bool clienteAtivo = false; // the customer itself, not only its head office, takes part
};
std::vector<PedidoSafeTrace> PedidosRomaneioSafeTrace(double sequencialRomaneio, double sequencialPedido);

// The message of the shipment's orders (pedido 0: every order), built by PreencherRomaneioSafeTrace. Any failure
// is raised as "Erro na geração dos dados de Integração Safe Trace: " and its text.
std::unique_ptr<romaneio> GerarRomaneioSafeTrace(double sequencialRomaneio, double sequencialPedido);
void PreencherRomaneioSafeTrace(romaneio& mensagem, double sequencialRomaneio, double sequencialPedido);

// The object as an element named after its class under the parent, its properties as children in order.
void SerializarObjetoXML(xml::Element& pai, const romaneio& objeto);
void SerializarObjetoXML(xml::Element& pai, const pedido& objeto);

// The XML text of the message (its "pedidos" element) or of one order (its "pedido" element), after the
// document's declaration line.
QString GerarXMLSafeTrace(const romaneio& objeto);
QString GerarXMLSafeTrace(const pedido& objeto);

} // namespace integrations::safetrace
