/*
 * Turns each ISMP operation into one SOAP 1.1 POST and its reply into a typed Mensagem. The
 * operations differ only in names and message types, so chamar does the work: it wraps the
 * parameter, posts it, finds the Response and Result elements and reads the Result. A reply that
 * lacks them or cannot be read becomes a BadReply ServiceError. TransporteComCopia can serve as
 * the transport to show outgoing POST bodies to a hook.
 */
#include "integrations/apisul/smp_cliente.h"
#include "frame/routines/installation_settings.h"
#include "integrations/apisul/apisul_settings.h"
#include "integrations/registry/integration_settings.h"
#include "platform/net/service_error.h"
#include "platform/net/soap_client.h"
#include "platform/xml/document.h"

namespace integrations::apisul {

namespace {

const QString kServico = QStringLiteral("Serviço SMP Apisul");

class SMPProxy : public ISMP {
public:
    SMPProxy(net::soap::Endpoint endpoint, std::shared_ptr<net::HttpTransport> transporte)
        : client_(std::move(endpoint), std::move(transporte))
    {
    }

    Mensagem InsereSMP(int token, const Mensagem& smp) override
    {
        return chamar("InsereSMP", token, "smp", smp, tipos::RetornoInsereSMP);
    }
    Mensagem BuscaSMP(int token, const Mensagem& chave) override
    {
        return chamar("BuscaSMP", token, "buscaSMPModeloIntegracao", chave, tipos::RetornoBuscaSMP);
    }
    Mensagem CancelaSMP(int token, const Mensagem& chave) override
    {
        return chamar("CancelaSMP", token, "cancelaSMPModeloIntegracao", chave, tipos::RetornoCancelaSMP);
    }

private:
    Mensagem chamar(const char* operacao, int token, const char* parametro, const Mensagem& valor,
                    const TipoMensagem& resposta)
    {
        // The concatenations below need a QByteArray: a char plus a plain const char* would be
        // pointer arithmetic.
        const QByteArray op = operacao;
        // BuscaSMP with token 7 gives a BuscaSMP element holding token with 7, then
        // buscaSMPModeloIntegracao with the fields. Unprefixed names fall into the service
        // namespace through the default xmlns; the prefixes escrever uses are declared on this
        // same start tag.
        QByteArray corpo = '<' + op + " xmlns=\"" + kNsServico.toUtf8() + '"' + namespaceDeclarations() + "><token>"
                           + QByteArray::number(token) + "</token><" + parametro + '>';
        valor.escrever(corpo);
        corpo += "</" + QByteArray(parametro) + "></" + op + '>';
        // The token as text, in the form it has in the body; malformada uses the same list to
        // strip it from the causes it quotes.
        const QStringList segredos{QString::number(token)};
        const net::soap::Reply reply =
            client_.post(net::soap::Version::Soap11, acaoSMP(QLatin1String(operacao)), corpo, segredos);
        const auto malformada = [&](const QString& causa) {
            return net::ServiceError(net::ServiceError::Kind::BadReply, client_.endpoint().service,
                                     client_.endpoint().url,
                                     QStringLiteral("resposta de %1 ilegível: %2")
                                         .arg(QLatin1String(operacao), net::withoutSecrets(causa, segredos)));
        };
        const xml::Node envelope = reply.body.child(kNsServico, QLatin1String(operacao) + QStringLiteral("Response"));
        const xml::Node resultado = envelope.child(kNsServico, QLatin1String(operacao) + QStringLiteral("Result"));
        if (!envelope || !resultado)
            throw malformada(QStringLiteral("sem %1Result no namespace do serviço").arg(QLatin1String(operacao)));
        try {
            return Mensagem::ler(resposta, resultado);
        } catch (const MensagemInvalida& e) {
            throw malformada(QString::fromUtf8(e.what()));
        }
    }

    net::soap::Client client_;
};

} // namespace

QString acaoSMP(const QString& operacao) { return kNsServico + QStringLiteral("ISMP/") + operacao; }

std::unique_ptr<ISMP> GetISMP(std::shared_ptr<net::HttpTransport> transporte)
{
    net::soap::Endpoint endpoint = soapEndpoint(kServico, ApisulSettings::installation().address,
                                                QStringLiteral("[Apisul] Address"), kSMPPath);
    return std::make_unique<SMPProxy>(std::move(endpoint), std::move(transporte));
}

TransporteComCopia::TransporteComCopia(Gancho antesDeEnviar) : antesDeEnviar_(std::move(antesDeEnviar)) {}

net::HttpResponse TransporteComCopia::post(const net::HttpRequest& request)
{
    if (antesDeEnviar_) {
        QString metodo;
        // A quoted action ending in ISMP/InsereSMP yields InsereSMP. Without a SOAPAction header
        // the hook gets an empty name.
        for (const auto& [nome, valor] : request.headers)
            if (nome.compare("SOAPAction", Qt::CaseInsensitive) == 0)
                metodo = QString::fromUtf8(valor).remove(u'"').section(u'/', -1);
        // The hook runs on the calling thread before the send, so an exception from it keeps the
        // request from going out.
        antesDeEnviar_(metodo, request.body);
    }
    return curl_.post(request);
}

net::HttpResponse TransporteComCopia::get(const net::HttpRequest& request) { return curl_.get(request); }

} // namespace integrations::apisul
