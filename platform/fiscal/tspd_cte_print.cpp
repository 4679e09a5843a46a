/*
 * Prints the CTe and its correction letter, exports both as PDF, and mails the files to their
 * recipients. The print and export methods check the template, and for an export the format,
 * before they build a document from the XML as UTF-8 and hand it to printDocument or savePdf.
 * Mailing is a separate path: it fills a message and a server from the component's e-mail settings
 * and gives both to net::sendMail. A net::ServiceError raised on that path leaves as a
 * FiscalError.
 */
#include "platform/fiscal/fiscal_error.h"
#include "platform/fiscal/fiscal_print.h"
#include "platform/fiscal/tspd_cte.h"
#include "platform/net/service_error.h"
#include "platform/net/smtp_transport.h"
#include "platform/report/document.h"
#include <QFile>
#include <QFileInfo>

namespace fiscal {

namespace {

// Judged by the text after the last dot, in either case: "a.XML" gives application/xml, and a name
// without a suffix the general type.
QByteArray contentType(const QString& file)
{
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("xml"))
        return "application/xml";
    if (suffix == QLatin1String("pdf"))
        return "application/pdf";
    return "application/octet-stream";
}

// Loads the whole file, so the message holds its own bytes. An unreadable file throws here, before
// a server is contacted.
net::MailAttachment attachment(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw FiscalError(QStringLiteral("Anexo \"%1\" não pôde ser lido: %2").arg(path, f.errorString()));
    return {QFileInfo(path).fileName(), contentType(path), f.readAll()};
}

} // namespace

void TspdCTe::ImprimirDACTE(const QString& aXml, const QString& aArquivoRtm, const QString& aImpressora)
{
    checkTemplate(aArquivoRtm);
    printDocument(dacteDocument(aXml.toUtf8(), dacte_), aImpressora);
}

void TspdCTe::ExportarDACTEParaPDF(const QString& aXml, const QString& aArquivoRtm, int aFormato,
                                   const QString& aArquivo)
{
    checkTemplate(aArquivoRtm);
    checkFormat(aFormato);
    savePdf(dacteDocument(aXml.toUtf8(), dacte_), aArquivo);
}

void TspdCTe::ImprimirCCe(const QString& aXmlCCe, const QString& ArquivoRtm, const QString& aImpressora)
{
    checkTemplate(ArquivoRtm);
    printDocument(cceDocument(aXmlCCe.toUtf8()), aImpressora);
}

void TspdCTe::ExportarCCe(const QString& aXmlCCe, const QString& ArquivoRtm, int aFormataExportacao,
                          const QString& FileName)
{
    checkTemplate(ArquivoRtm);
    checkFormat(aFormataExportacao);
    savePdf(cceDocument(aXmlCCe.toUtf8()), FileName);
}

void TspdCTe::EnviarConhecimentoTomadorAnexos(const QString& aCaminhoXML, const QString& aCaminhoPDF,
                                              const QStringList& aAnexos)
{
    try {
        net::MailMessage message;
        message.from = email_.EmailRemetente.trimmed();
        // splitAddresses throws ServiceError for a malformed address, so it has to stay inside the
        // try to reach the caller as a FiscalError.
        message.to = net::splitAddresses(email_.EmailDestinatario);
        message.cc = net::splitAddresses(email_.CC);
        message.bcc = net::splitAddresses(email_.CCo);
        message.subject = email_.Assunto;
        message.body = email_.Mensagem;
        // XML first, then PDF, then the extras. A blank path is skipped, so either main file may
        // be left out.
        for (const QString& file : QStringList{aCaminhoXML, aCaminhoPDF} + aAnexos)
            if (!file.trimmed().isEmpty())
                message.attachments.push_back(attachment(file));

        net::SmtpServer server;
        server.host = email_.ServidorSmtp.trimmed();
        server.port = email_.Porta;
        server.user = email_.Usuario;
        server.password = email_.Senha;
        // The settings count seconds; with zero or less, sendMail falls back to the defaults of
        // Timeouts.
        server.timeouts.connect = std::chrono::seconds(config_.tempoLimiteConexao);
        server.timeouts.reply = std::chrono::seconds(config_.tempoLimiteResposta);
        server.caFile = email_.ArquivoCertificadosAC;
        net::sendMail(server, message);
    } catch (const net::ServiceError& e) {
        throw FiscalError(QStringLiteral("E-mail do CT-e não enviado. %1").arg(e.message()));
    }
}

} // namespace fiscal
