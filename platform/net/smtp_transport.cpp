/*
 * Composes a MIME message and delivers it by SMTP through libcurl. sendMail checks server, sender
 * and recipients, renders the message with MailMessage::toMime and starts the transfer, in which
 * readUpload feeds the text to libcurl and collectAnswers notes the server's replies. After a
 * failure, the result code and the last refusal among those replies decide the kind and words of
 * the ServiceError, with the password's forms masked. splitAddresses can be used beforehand to
 * turn typed address lists into the bare addresses a message needs.
 */
#include "platform/net/smtp_transport.h"
#include "platform/net/service_error.h"
#include <QDateTime>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>
#include <cerrno>
#include <curl/curl.h>

namespace net {
namespace {

using Kind = ServiceError::Kind;
const QString kService = QStringLiteral("Servidor SMTP");

// Printable characters from blank to "~". A tab or line break makes the text not plain; an empty
// text is plain.
bool isPlainAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// A header value: as it is when plain ASCII, otherwise RFC 2047 words of UTF-8 in Base64.
QByteArray headerText(QString text)
{
    // A line break inside a value would end the header and begin another, so each run of them
    // becomes one blank.
    text.replace(QRegularExpression(QStringLiteral("[\\r\\n]+")), QStringLiteral(" "));
    if (isPlainAscii(text))
        return text.toUtf8();
    QByteArray out;
    QByteArray chunk;
    // Writes the gathered bytes as one encoded word. Further words go on a continuation line,
    // which begins with a blank; mail readers drop the space between adjacent encoded words, so
    // the text joins up again.
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    // Whole characters per word, at most 45 bytes (60 in Base64).
    for (int i = 0; i < text.size(); ++i) {
        QString one(text[i]);
        // A character beyond the basic plane takes two QChars. They are converted together, since
        // half a pair has no valid UTF-8 form.
        if (text[i].isHighSurrogate() && i + 1 < text.size())
            one += text[++i];
        const QByteArray bytes = one.toUtf8();
        // With 30 letters "ã" of two bytes each, 22 fill 44 bytes; the next would make 46, so it
        // starts a second word that takes the remaining 8. A full word has 60 characters plus 12
        // of framing, 72 in all, within the 75 that RFC 2047 allows.
        if (chunk.size() + bytes.size() > 45)
            flush();
        chunk += bytes;
    }
    flush();
    return out;
}

// Lines of 76 characters, the longest MIME allows for Base64: 100 bytes become 136 characters, in
// lines of 76 and 60. Empty data gives no line.
QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    out.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b64.size(); i += 76)
        out += b64.mid(i, 76) + "\r\n";
    return out;
}

// Quotes and backslashes would need escaping within the quoted value and line breaks would end it,
// so each becomes "_".
QByteArray quotedName(const QString& name)
{
    QString n = name;
    n.replace(QRegularExpression(QStringLiteral("[\\r\\n\"\\\\]")), QStringLiteral("_"));
    return '"' + n.toUtf8() + '"';
}

// Content-Type name and Content-Disposition filename of an attachment (RFC 2231 for names beyond ASCII).
QByteArray attachmentHeaders(const MailAttachment& a)
{
    const QByteArray type = a.contentType.isEmpty() ? QByteArray("application/octet-stream") : a.contentType;
    if (isPlainAscii(a.fileName))
        return "Content-Type: " + type + "; name=" + quotedName(a.fileName)
               + "\r\n"
                 "Content-Disposition: attachment; filename="
               + quotedName(a.fileName) + "\r\n";
    // Both forms of the name are given: encoded words in "name", and percent-encoded UTF-8 in
    // "filename*", where "ação.pdf" becomes "a%C3%A7%C3%A3o.pdf".
    return "Content-Type: " + type + "; name=\"" + headerText(a.fileName)
           + "\"\r\n"
             "Content-Disposition: attachment; filename*=UTF-8''"
           + QUrl::toPercentEncoding(a.fileName) + "\r\n";
}

struct Upload {
    QByteArray data;
    qsizetype offset = 0;
};

// libcurl calls this until it returns 0, the sign of the end. With 1000 bytes and room for 600,
// the calls return 600, 400 and 0.
size_t readUpload(char* buffer, size_t size, size_t count, void* userData)
{
    auto* up = static_cast<Upload*>(userData);
    const size_t n = std::min(size * count, size_t(up->data.size() - up->offset));
    memcpy(buffer, up->data.constData() + up->offset, n);
    up->offset += qsizetype(n);
    return n;
}

// The server's answers, kept to name the last one in an error.
int collectAnswers(CURL*, curl_infotype type, char* data, size_t size, void* userData)
{
    // Takes only what the server sent; the client's own lines, among them the login, are passed
    // over. The list keeps the latest 20 answers.
    if (type == CURLINFO_HEADER_IN) {
        auto* answers = static_cast<QStringList*>(userData);
        const QString line = QString::fromUtf8(data, qsizetype(size)).trimmed();
        if (!line.isEmpty())
            *answers << line;
        if (answers->size() > 20)
            answers->removeFirst();
    }
    return 0;
}

struct Slist {
    curl_slist* list = nullptr;
    ~Slist() { curl_slist_free_all(list); }
    void add(const QByteArray& line) { list = curl_slist_append(list, line.constData()); }
};

} // namespace

// Cuts at ";" and ",", skips blank parts and returns the addresses in their order, duplicates
// included. Empty text gives an empty list; the first malformed address throws, so no partial list
// comes back.
QStringList splitAddresses(const QString& text)
{
    // One "@" with text on both sides. Blanks, angle brackets and separators are refused because
    // the address is later placed between "<" and ">" in headers and SMTP commands.
    static const QRegularExpression address(QStringLiteral("^[^\\s<>()@,;:\"\\[\\]]+@[^\\s<>()@,;:\"\\[\\]]+$"));
    QStringList out;
    for (const QString& part : text.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts)) {
        QString a = part.trimmed();
        // "Name <address>": the address alone.
        if (const qsizetype open = a.lastIndexOf(u'<'); open >= 0 && a.endsWith(u'>'))
            a = a.mid(open + 1, a.size() - open - 2).trimmed();
        if (a.isEmpty())
            continue;
        if (!address.match(a).hasMatch())
            throw ServiceError(Kind::Configuration, kService, {},
                               QStringLiteral("endereço de e-mail inválido: \"%1\"").arg(a));
        out << a;
    }
    return out;
}

// Recipients in bcc get no header here, which keeps them hidden from the others; sendMail names
// them to the server alone.
QByteArray MailMessage::toMime() const
{
    const QString domain = from.section(u'@', 1);
    // Base64 has no "_", so this boundary can't turn up inside the encoded body or an attachment.
    const QByteArray boundary = "=_" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    QByteArray m;
    m += "From: <" + from.toUtf8() + ">\r\n";
    if (!to.isEmpty())
        m += "To: " + ("<" + to.join(">, <") + ">").toUtf8() + "\r\n";
    if (!cc.isEmpty())
        m += "Cc: " + ("<" + cc.join(">, <") + ">").toUtf8() + "\r\n";
    m += "Subject: " + headerText(subject) + "\r\n";
    m += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toUtf8() + "\r\n";
    m += "Message-ID: <" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + "@" + domain.toUtf8() + ">\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    m += "This is a multi-part message in MIME format.\r\n";
    m += "--" + boundary + "\r\n";
    m += "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    m += base64Lines(body.toUtf8());
    for (const MailAttachment& a : attachments) {
        m += "--" + boundary + "\r\n";
        m += attachmentHeaders(a);
        m += "Content-Transfer-Encoding: base64\r\n\r\n";
        m += base64Lines(a.data);
    }
    // The closing "--" marks the end of the last part; without it a reader may take the message
    // for cut off.
    m += "--" + boundary + "--\r\n";
    return m;
}

void sendMail(const SmtpServer& server, const MailMessage& message)
{
    // On port 465 TLS starts with the connection, hence "smtps". On other ports the talk begins in
    // clear and may move to TLS by STARTTLS.
    const bool implicitTls = server.port == 465;
    const QString url = QStringLiteral("%1://%2:%3").arg(implicitTls ? "smtps" : "smtp", server.host).arg(server.port);
    // The password as typed and in the Base64 forms that the PLAIN and LOGIN methods send, since a
    // server may repeat either in its answer. Empty entries are ignored by withoutSecrets.
    const QStringList secrets{
        server.password,
        QString::fromLatin1(
            (QByteArray(1, '\0') + server.user.toUtf8() + QByteArray(1, '\0') + server.password.toUtf8()).toBase64()),
        QString::fromLatin1(server.password.toUtf8().toBase64())};
    if (server.host.trimmed().isEmpty() || server.port <= 0 || server.port > 65535)
        throw ServiceError(Kind::Configuration, kService, url, QStringLiteral("servidor ou porta SMTP não informados"));
    if (message.from.isEmpty())
        throw ServiceError(Kind::Configuration, kService, url, QStringLiteral("remetente não informado"));
    splitAddresses(message.from);
    // These are the recipients the server delivers to, whatever the To and Cc headers say; this is
    // how bcc is reached.
    const QStringList all = message.to + message.cc + message.bcc;
    if (all.isEmpty())
        throw ServiceError(Kind::Configuration, kService, url, QStringLiteral("nenhum destinatário informado"));

    initialiseCurl();
    CURL* curl = curl_easy_init();
    if (!curl)
        throw ServiceError(Kind::Configuration, kService, url, QStringLiteral("libcurl não pôde ser iniciada"));
    struct Cleanup {
        CURL* c;
        ~Cleanup() { curl_easy_cleanup(c); }
    } cleanup{curl};

    Upload upload{message.toMime()};
    Slist rcpt;
    for (const QString& a : all)
        rcpt.add("<" + a.toUtf8() + ">");
    const QByteArray urlBytes = url.toUtf8(), fromBytes = "<" + message.from.toUtf8() + ">";
    const QByteArray user = server.user.toUtf8(), password = server.password.toUtf8(), caFile = server.caFile.toUtf8();
    QStringList answers;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, fromBytes.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt.list);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    // Tells libcurl the message's size, which it can announce to servers that accept the SIZE
    // extension, so that one too large may be refused before it is sent.
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.data.size()));
    if (!server.user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    // With a password STARTTLS is required, and a server without it fails the call before the
    // login. Without a password TLS is tried, and the mail goes in clear if the server doesn't
    // offer it.
    if (!implicitTls)
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(server.password.isEmpty() ? CURLUSESSL_TRY : CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    const auto connect = server.timeouts.connect.count() > 0 ? server.timeouts.connect : Timeouts{}.connect;
    // This limit covers the whole exchange, so the upload of large attachments has to fit within
    // it. Zero or less takes the default, as libcurl would read 0 as no limit.
    const auto reply = server.timeouts.reply.count() > 0 ? server.timeouts.reply : Timeouts{}.reply;
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(connect.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(reply.count()));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, collectAnswers);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &answers);
    // libcurl calls collectAnswers only in verbose mode; without this line no error could quote
    // the server.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);

    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK)
        return;

    QString detail = QString::fromUtf8(errorBuffer).trimmed();
    if (detail.isEmpty())
        detail = QString::fromUtf8(curl_easy_strerror(code));
    // The last refusal (4xx, 5xx) the server gave; otherwise its last answer.
    QString answer = answers.isEmpty() ? QString() : answers.last();
    // Searched from the newest back, because a polite farewell may follow the refusal: of "250
    // ok", "550 unknown user" and "221 bye" the second is quoted.
    for (auto it = answers.crbegin(); it != answers.crend(); ++it)
        if (it->startsWith(u'4') || it->startsWith(u'5')) {
            answer = *it;
            break;
        }
    // The answer is masked together with the cause, as it is text from outside.
    auto withAnswer = [&](const QString& cause) {
        return withoutSecrets(answer.isEmpty() ? cause : cause + QStringLiteral("; resposta do servidor: ") + answer,
                              secrets);
    };
    Kind kind = Kind::Network;
    QString cause;
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT: {
        curl_off_t connected = 0;
        curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connected);
        kind = Kind::Timeout;
        // A connect time still at 0 means that no connection was made, so the connection limit is
        // named; otherwise the reply limit is.
        cause = connected == 0 ? QStringLiteral("tempo de conexão esgotado após %1").arg(secondsText(connect))
                               : QStringLiteral("tempo de resposta esgotado após %1").arg(secondsText(reply));
        cause = withAnswer(cause);
        break;
    }
    case CURLE_COULDNT_CONNECT:
        kind = Kind::ConnectFailed;
        cause = QStringLiteral("conexão recusada ou servidor inacessível (%1)").arg(withoutSecrets(detail, secrets));
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
        kind = Kind::ConnectFailed;
        cause = QStringLiteral("servidor %1 não encontrado").arg(server.host);
        break;
    case CURLE_LOGIN_DENIED:
        kind = Kind::Fault;
        cause = withAnswer(QStringLiteral("login do usuário \"%1\" recusado").arg(server.user));
        break;
    case CURLE_USE_SSL_FAILED:
        kind = Kind::Untrusted;
        cause = withAnswer(QStringLiteral("o servidor não oferece STARTTLS; a senha não é enviada sem TLS"));
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
        kind = Kind::Untrusted;
        cause = QStringLiteral("certificado do servidor não confiável (%1)").arg(withoutSecrets(detail, secrets));
        break;
    case CURLE_SSL_CACERT_BADFILE:
        kind = Kind::Configuration;
        cause = QStringLiteral("arquivo de autoridades certificadoras %1 ilegível").arg(server.caFile);
        break;
    default:
        // Once the server has answered, the failure counts as its refusal; with no answer at all,
        // as trouble on the network.
        kind = answer.isEmpty() ? Kind::Network : Kind::Fault;
        cause = withAnswer(withoutSecrets(detail, secrets));
        break;
    }
    throw ServiceError(kind, kService, url, cause);
}

} // namespace net
