#pragma once
// The bank-slip web service (PlugBoleto): its address catalogue with the production/homologation choice, the
// HTTP client with the service's identification headers, the escape decoding of its bodies, the history of
// every exchange about a title and the coloured line of a progress box.
#include "finance/slips/plugboleto/plug_boleto_settings.h"
#include "platform/net/http_transport.h"
#include <QString>
#include <memory>
#include <stdexcept>

class QColor;
namespace db {
class Dataset;
}
namespace ui {
class RichLog;
}

namespace finance::slips {

// The service's addresses. Producao "1" selects the production hosts for the operations that follow the
// environment; any other value, the empty text included, the homologation hosts.
class TServicosPlugBoleto {
public:
    TServicosPlugBoleto(); // the installation's [PlugBoleto] hosts
    explicit TServicosPlugBoleto(const PlugBoletoSettings& settings);

    QString Producao;

    QString IncluiServicoBoleto() const;
    QString ConsultaBoleto() const;
    QString SolicitandoPDF() const;
    QString ProtocoloPDF() const;
    QString DescartaServicoBoleto() const;
    QString GeraArquivoRemessa() const;
    QString GeraArquivoRemessaAlteracao() const;
    QString GeraArquivoRemessaBaixa() const;
    QString ConsultaRemessaAlteracao() const;
    QString ConsultaRemessaBaixa() const;
    QString IncluiContaCorrente() const;
    QString AlteraContaCorrente() const;
    QString IncluiConvenioConta() const;
    QString AlteraConvenioConta() const;
    QString UploadArquivoRetornoRemessa() const;
    QString ConsultaArquivoRetornoRemessa() const;

private:
    enum class Host { Principal, Impressao };
    QString endereco(Host host, bool escolhido, const char* caminho, bool sempreHttps = false) const;
    PlugBoletoSettings settings_;
};

// A reply status of 400 or above: the status and the reply's body (secrets blanked).
class PlugBoletoErroProtocolo : public std::runtime_error {
public:
    PlugBoletoErroProtocolo(int status, const QString& corpo, const QString& endereco);
    int status() const { return status_; }
    const QString& corpo() const { return corpo_; }
    const QString& mensagem() const { return mensagem_; }

private:
    int status_;
    QString corpo_, mensagem_;
};

// One client of the service: the transport (libcurl unless given), the headers Content-Type, cnpj-sh,
// token-sh and cnpj-cedente, the time-outs and CA file of the settings. No Authorization header is sent.
// Transport failures raise net::ServiceError; a status of 400 or above PlugBoletoErroProtocolo.
class ClientePlugBoleto {
public:
    ClientePlugBoleto(const PlugBoletoSettings& settings, const QString& cnpjCedente,
                      std::unique_ptr<net::HttpTransport> transport = {});
    ~ClientePlugBoleto();

    net::HttpResponse post(const QString& url, const QByteArray& body);
    net::HttpResponse get(const QString& url);
    const std::vector<std::pair<QByteArray, QByteArray>>& cabecalhos() const { return cabecalhos_; }

private:
    net::HttpRequest requisicao(const QString& url) const;
    net::HttpResponse verificar(const net::HttpResponse& resposta, const QString& url) const;
    PlugBoletoSettings settings_;
    std::vector<std::pair<QByteArray, QByteArray>> cabecalhos_;
    std::unique_ptr<net::HttpTransport> transport_;
};

// A client whose cnpj-cedente is the dataset's CNPJ text in its current row as stored (also when empty), or
// the settings' default beneficiary when the dataset has no such column. Refuses a CNPJ holding a line
// break (net::ServiceError, Configuration).
std::unique_ptr<ClientePlugBoleto> CriarHttpPlugBoleto(const db::Dataset& dataset);
std::unique_ptr<ClientePlugBoleto> CriarHttpPlugBoleto(const db::Dataset& dataset,
                                                       const PlugBoletoSettings& settings,
                                                       std::unique_ptr<net::HttpTransport> transport = {});

// Producao from the dataset's conta_homologada text ("1": production); "0" when it has no such column.
void DefinirAmbientePlugBoleto(const db::Dataset& dataset, TServicosPlugBoleto& servicos);

// Every "\uXXXX" escape replaced by its character (a surrogate pair by the one character it makes); a text
// without escapes is returned unchanged.
QString DecodificarEscapesPlugBoleto(const QString& texto);

// One exchange about a title, as the history keeps it.
struct tLogBoleto {
    double sequencial_ttulo_receber = 0;
    QString json_envio;
    QString json_retorno;
    QString resultado;
    QString mensagem;
};

// One history row through pkg_historico_plugboleto.inserir_log, in a transaction of its own (a savepoint
// when one is open); never fails towards the caller.
void GravarHistoricoPlugBoleto(const QString& envio, const QString& retorno, double titulo,
                               const QString& resultado, const QString& mensagem);
inline void GravarHistoricoPlugBoleto(const tLogBoleto& log)
{
    GravarHistoricoPlugBoleto(log.json_envio, log.json_retorno, log.sequencial_ttulo_receber, log.resultado,
                              log.mensagem);
}

// A line of the progress box in the colour, bold unless black.
void ExibirMensagemPlugBoleto(ui::RichLog* progresso, const QString& texto, const QColor& cor);

} // namespace finance::slips
