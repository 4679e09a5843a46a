#pragma once
// What every caller of the document server shares, the correction letters included: the URL encoding of
// form values and texts, and the error convention of its replies.
#include <QByteArray>
#include <QString>
#include <optional>

namespace net {
class HttpTransport;
}

namespace edoc {

struct DocumentServerSettings;

// One request to the document server: the address (ServerURL + path and query, as the caller wrote
// them), the identification cookie's value ("ManagerAPIWeb=…;", empty: none) and the password it holds
// (the request's secret: no error text shows it); a POST sends the body as a form, unencoded.
struct PedidoManager {
    QString url;
    QString cookie;
    QString senha;
    bool post = false;
    QByteArray corpo;
};

// Sends it with the installation's time-outs and CA file and answers the reply's text (in the charset its
// content type names, else UTF-8). A status other than 2xx and an HTML page in place of a reply are
// net::ServiceErrors naming the address only; transport failures are the transport's ServiceErrors.
QString enviarPedidoManager(net::HttpTransport& transporte, const DocumentServerSettings& settings,
                            const PedidoManager& pedido);

// The PDF whose address the server answered to a print or preview request ("url=1") written to arquivo: an
// error reply raises its message; only an http or https address (trimmed) on serverUrl's host is fetched (the
// settings' time-outs and CA file; senha: the request's secret); a download that is not a PDF ("%PDF-" first)
// is refused and no file is left. (prints2 writes this routine; this body stands in until theirs lands.)
void baixarPdfServidor(net::HttpTransport& transporte, const DocumentServerSettings& settings, const QString& serverUrl,
                       const QString& resposta, const QString& arquivo, const QString& senha, const QString& delimitador);

// Letters, digits and !$'()*-.@_ stay; a blank becomes "+"; every other byte of the UTF-8 form becomes
// "%" and two upper-case hexadecimal digits.
QString codificarURL(const QString& texto);

// The message of an error reply: a reply holding "EXCEPTION" in any letter case anywhere. The message is
// the field after the first delimiter, a blank and everything after the second (further delimiters
// included); with one delimiter a blank and the text after it; with none a blank and the reply. nullopt
// for any other reply.
std::optional<QString> mensagemExceptionManager(const QString& retorno, const QString& delimitador);
// Raises std::runtime_error with that message when the reply is an error.
void validaException(const QString& retorno, const QString& delimitador);
// Whether the reply is an error.
bool validaExceptionSemRetornarExcecao(const QString& retorno);

} // namespace edoc
