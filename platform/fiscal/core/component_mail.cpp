// The components' e-mail of their documents.
#include "platform/fiscal/core/email_settings.h"
#include "platform/fiscal/core/fiscal_component.h"
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/net/service_error.h"
#include "platform/net/smtp_transport.h"
#include <QFile>
#include <QFileInfo>
#include <chrono>

namespace fiscal {

namespace {

// Goes by the last suffix in any letter case, so "Nota.XML" is application/xml; other suffixes get
// the generic binary type.
QByteArray contentType(const QString& file)
{
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("xml"))
        return "application/xml";
    if (suffix == QLatin1String("pdf"))
        return "application/pdf";
    return "application/octet-stream";
}

// Reads the whole file into memory. The message carries just the file name, so the sender's
// folders do not show.
net::MailAttachment attachment(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw FiscalError(QStringLiteral("Anexo \"%1\" não pôde ser lido: %2").arg(path, f.errorString()));
    return {QFileInfo(path).fileName(), contentType(path), f.readAll()};
}

} // namespace

void FiscalComponent::enviarEmail(const QStringList& anexos, const QString& falha)
{
    // A component that sends e-mail overrides emailSettings(); the base returns null and ends
    // here.
    const TEmailSettings* settings = emailSettings();
    if (!settings)
        throw FiscalError(QStringLiteral("Este componente não envia e-mail."));
    const TEmailSettings& email = *settings;
    // Just net::ServiceError is translated below. A FiscalError from an unreadable attachment
    // passes through with its own text, without falha in front, and since attachments are read
    // before sendMail, no message has gone out by then.
    try {
        net::MailMessage message;
        message.from = email.EmailRemetente.trimmed();
        message.to = net::splitAddresses(email.EmailDestinatario);
        message.cc = net::splitAddresses(email.CC);
        message.bcc = net::splitAddresses(email.CCo);
        message.subject = email.Assunto;
        message.body = email.Mensagem;
        for (const QString& file : anexos)
            if (!file.trimmed().isEmpty())
                message.attachments.push_back(attachment(file));

        net::SmtpServer server;
        server.host = email.ServidorSmtp.trimmed();
        server.port = email.Porta;
        server.user = email.Usuario;
        server.password = email.Senha;
        // The time-outs come from the component's configuration, in seconds, while the rest of the
        // server data comes from the e-mail settings.
        server.timeouts.connect = std::chrono::seconds(config_.tempoLimiteConexao);
        server.timeouts.reply = std::chrono::seconds(config_.tempoLimiteResposta);
        server.caFile = email.ArquivoCertificadosAC;
        net::sendMail(server, message);
    } catch (const net::ServiceError& e) {
        // The given text leads and the transport's reason follows after one space, so falha should
        // be a complete sentence or lead-in.
        throw FiscalError(falha + QLatin1Char(' ') + e.message());
    }
}

} // namespace fiscal
