/*
 * Talks HTTP with the document server and interprets the text it answers. enviarPedidoManager
 * returns the decoded text only for a 2xx reply that is not an HTML page. An error of the server's
 * own application can still be inside that text, marked by the word EXCEPTION, and surfaces only
 * when the caller runs one of the checks at the end. baixarPdfServidor runs that check itself,
 * then takes the text as the address to download.
 */
#include "edoc/api/document_server.h"
#include "edoc/api/document_server_settings.h"
#include "platform/net/http_transport.h"
#include "platform/net/service_error.h"
#include <QDir>
#include <QSaveFile>
#include <QStringDecoder>
#include <QUrl>
#include <cstring>
#include <stdexcept>

namespace edoc {

namespace {

const QString kServicoManager = QStringLiteral("Manager eDoc");

// The reply's text in the charset its content type names; UTF-8 when it names none or one unknown here.
QString textoDaResposta(const net::HttpResponse& resposta)
{
    QByteArray charset;
    // Parameter names are matched in any case and quotes are dropped: text/plain;
    // Charset="ISO-8859-1" gives ISO-8859-1. If the parameter is repeated, the last one counts.
    for (const QByteArray& parte : resposta.contentType.split(';')) {
        const QByteArray p = parte.trimmed();
        if (p.toLower().startsWith("charset="))
            charset = p.mid(8).trimmed().replace('"', "");
    }
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(resposta.body);
    }
    return QString::fromUtf8(resposta.body);
}

// A page of a proxy or of the server's own error handling, not a reply of the server's interface.
bool paginaHtml(const QString& texto)
{
    // The trim lets blank lines come before the tag, and the cut spares lowering the whole of a
    // long reply.
    const QString inicio = texto.left(512).trimmed().toLower();
    return inicio.startsWith(QLatin1String("<!doctype html")) || inicio.startsWith(QLatin1String("<html"));
}

} // namespace

QString enviarPedidoManager(net::HttpTransport& transporte, const DocumentServerSettings& settings,
                            const PedidoManager& pedido)
{
    using Kind = net::ServiceError::Kind;
    net::HttpRequest r;
    r.service = kServicoManager;
    r.url = pedido.url;
    r.timeouts = settings.timeouts;
    r.caFile = settings.caFile;
    // The password is listed so that withoutSecrets can take it out of any server text quoted in
    // an error below.
    r.secrets = QStringList{pedido.senha};
    r.headers = {{"Accept", "*/*"},
                 {"Content-Language", "pt-br"},
                 {"User-Agent", "Mozilla/3.0 (compatible; Indy Library)"}};
    if (!pedido.cookie.isEmpty())
        r.headers.emplace_back("Cookie", pedido.cookie.toUtf8());
    if (pedido.post) {
        r.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
        r.body = pedido.corpo;
    }
    const net::HttpResponse resposta = pedido.post ? transporte.post(r) : transporte.get(r);
    const QString texto = textoDaResposta(resposta);
    // Text quoted from the server becomes a single line of at most 300 characters, because it ends
    // up inside an error message.
    const auto servidor = [&r](const QString& t) {
        return net::withoutSecrets(t.simplified().left(300), r.secrets);
    };
    // Plain text from the server is added to the cause, as in "…: falha"; an HTML page or a blank
    // body adds nothing, and the status stands alone.
    if (resposta.status < 200 || resposta.status >= 300) {
        QString causa = QStringLiteral("resposta HTTP %1%2").arg(resposta.status).arg(net::httpStatusText(resposta.status));
        if (!texto.trimmed().isEmpty() && !paginaHtml(texto))
            causa += QStringLiteral(": ") + servidor(texto);
        throw net::ServiceError(Kind::HttpStatus, r.service, r.url, causa, {resposta.status, {}, {}});
    }
    // Without this test a page sent with status 200 would be returned as a reply, and callers
    // would search it for fields.
    if (paginaHtml(texto))
        throw net::ServiceError(Kind::BadReply, r.service, r.url,
                                QStringLiteral("o servidor respondeu com uma página HTML em vez da resposta do "
                                               "Manager eDoc (HTTP %1)")
                                    .arg(resposta.status),
                                {resposta.status, {}, {}});
    return texto;
}

void baixarPdfServidor(net::HttpTransport& transporte, const DocumentServerSettings& settings, const QString& serverUrl,
                       const QString& resposta, const QString& arquivo, const QString& senha, const QString& delimitador)
{
    const auto recusar = [](const QString& causa) { throw std::runtime_error(causa.toStdString()); };
    // Must come before the address is parsed: otherwise the server's own error message would be
    // reported as a bad address.
    validaException(resposta, delimitador);
    const QString texto = resposta.trimmed();
    // StrictMode makes a malformed address invalid, where the default mode would try to repair it.
    const QUrl endereco(texto, QUrl::StrictMode);
    const QString scheme = endereco.scheme().toLower();
    if (!endereco.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        recusar(QStringLiteral("o Manager eDoc não devolveu um endereço http do PDF: ") + texto.left(200));
    if (endereco.host().compare(QUrl(serverUrl).host(), Qt::CaseInsensitive) != 0)
        recusar(QStringLiteral("o endereço do PDF não é do servidor do Manager eDoc (%1): %2")
                    .arg(QUrl(serverUrl).host(), endereco.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)));
    // The address alone asks for the PDF: no cookie is added to this request.
    net::HttpRequest r;
    r.service = kServicoManager;
    r.url = endereco.toString();
    r.timeouts = settings.timeouts;
    r.caFile = settings.caFile;
    r.secrets = QStringList{senha};
    const net::HttpResponse baixado = transporte.get(r);
    if (baixado.status < 200 || baixado.status >= 300)
        recusar(QStringLiteral("o download do PDF respondeu HTTP %1%2").arg(baixado.status).arg(net::httpStatusText(baixado.status)));
    // An error text sent with status 200 stops here, before the destination file is opened.
    if (!baixado.body.startsWith("%PDF-"))
        recusar(QStringLiteral("o arquivo baixado não é um PDF"));
    // QSaveFile writes to a temporary file and puts it in place only at commit, so a failed or
    // short write leaves an existing arquivo as it was.
    QSaveFile saida(arquivo);
    if (!saida.open(QIODevice::WriteOnly) || saida.write(baixado.body) != baixado.body.size() || !saida.commit())
        recusar(QStringLiteral("não foi possível gravar o arquivo %1: %2").arg(QDir::toNativeSeparators(arquivo), saida.errorString()));
}

QString codificarURL(const QString& texto)
{
    static const char* const hex = "0123456789ABCDEF";
    // Encoding works on the UTF-8 bytes, not on characters, so one letter can give several
    // escapes: "a b&ç" becomes "a+b%26%C3%A7". Three characters per byte is the most it can need,
    // hence the reserve.
    const QByteArray bytes = texto.toUtf8();
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // The test for 0 is needed because strchr also finds the terminator: without it a NUL byte
        // would go out raw instead of as "%00".
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9')
            || (b != 0 && std::strchr("!$'()*-.@_", b)))
            out += QLatin1Char(char(b));
        else if (b == ' ')
            out += u'+';
        else
        {
            out += u'%';
            // High half of the byte first: "&" is 0x26 and gives "2", then "6".
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 0x0F]);
        }
    }
    return out;
}

std::optional<QString> mensagemExceptionManager(const QString& retorno, const QString& delimitador)
{
    // The word counts anywhere in the reply and in any case. nullopt means no error, which differs
    // from an error whose message is blank.
    if (!retorno.contains(QLatin1String("EXCEPTION"), Qt::CaseInsensitive))
        return std::nullopt;
    // Up to the first delimiter goes (nothing without one); the field up to the next one, a blank and the
    // rest make the message (an empty field when no delimiter follows). The whole delimiter goes, however
    // many characters it has.
    const qsizetype primeiro = delimitador.isEmpty() ? -1 : retorno.indexOf(delimitador);
    // With "|", the reply "EXCEPTION|Nota|rejeitada" leaves "Nota|rejeitada" here; segundo is then
    // 4 and the message is "Nota rejeitada". "EXCEPTION|Falha" has no second delimiter and gives "
    // Falha", with the blank in front.
    const QString resto = primeiro < 0 ? retorno : retorno.mid(primeiro + delimitador.size());
    const qsizetype segundo = delimitador.isEmpty() ? -1 : resto.indexOf(delimitador);
    if (segundo < 0)
        return u' ' + resto;
    return resto.left(segundo) + u' ' + resto.mid(segundo + delimitador.size());
}

void validaException(const QString& retorno, const QString& delimitador)
{
    // Returns quietly when the reply holds no error, so callers can go on to read the same text
    // after it.
    if (const auto mensagem = mensagemExceptionManager(retorno, delimitador))
        throw std::runtime_error(mensagem->toStdString());
}

bool validaExceptionSemRetornarExcecao(const QString& retorno)
{
    // The same test as in mensagemExceptionManager; the two must change together, or a reply could
    // be an error for one and not for the other.
    return retorno.contains(QLatin1String("EXCEPTION"), Qt::CaseInsensitive);
}

} // namespace edoc
