#include "platform/fiscal/fiscal_error.h"
#include "platform/fiscal/tspd_cte.h"
#include "tests/fiscal/fiscal_fixture.h"
#include "tests/peers/fake_smtp_server.h"
#include "tests/peers/test_ca.h"
#include "tests/sys/test_files.h"
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QString kUser = QStringLiteral("cte@transportadora.example");
const QString kPassword = QStringLiteral("Smtp-s3nh@!");

// What a mail reader makes of a received message: headers, the text and the attachments.
struct ReadMail {
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QString body;
    std::vector<std::pair<QString, QByteArray>> attachments;

    QByteArray header(const QByteArray& name) const
    {
        for (const auto& [n, v] : headers)
            if (n.compare(name, Qt::CaseInsensitive) == 0)
                return v;
        return {};
    }
};

QString decodeWords(const QByteArray& value)
{
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([^?]*)\\?="),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString text = QString::fromUtf8(value);
    if (!text.contains(word))
        return text;
    QByteArray bytes;
    for (auto it = word.globalMatch(text); it.hasNext();)
        bytes += QByteArray::fromBase64(it.next().captured(1).toLatin1());
    return QString::fromUtf8(bytes);
}

std::vector<std::pair<QByteArray, QByteArray>> readHeaders(const QByteArray& block)
{
    std::vector<std::pair<QByteArray, QByteArray>> out;
    for (const QByteArray& line : block.split('\n')) {
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        if ((l.startsWith(' ') || l.startsWith('\t')) && !out.empty())
            out.back().second += " " + l.trimmed();
        else if (const qsizetype colon = l.indexOf(':'); colon > 0)
            out.emplace_back(l.left(colon).trimmed(), l.mid(colon + 1).trimmed());
    }
    return out;
}

QByteArray parameter(const QByteArray& header, const QByteArray& name)
{
    const QRegularExpression quoted(QString::fromLatin1(name) + "=\"([^\"]*)\"");
    const QRegularExpression plain(QString::fromLatin1(name) + "=([^;\\s]+)");
    const QString h = QString::fromUtf8(header);
    if (auto m = quoted.match(h); m.hasMatch())
        return m.captured(1).toUtf8();
    if (auto m = plain.match(h); m.hasMatch())
        return m.captured(1).toUtf8();
    return {};
}

ReadMail readMail(const QByteArray& data)
{
    ReadMail mail;
    const qsizetype split = data.indexOf("\r\n\r\n");
    mail.headers = readHeaders(data.left(split));
    const QByteArray boundary = "--" + parameter(mail.header("Content-Type"), "boundary");
    const QByteArray body = data.mid(split + 4);
    const QList<QByteArray> parts = body.split('\n');
    // Parts between boundary lines.
    QByteArray current;
    std::vector<QByteArray> blocks;
    bool inPart = false;
    for (const QByteArray& raw : parts) {
        const QByteArray line = raw.endsWith('\r') ? raw.chopped(1) : raw;
        if (line == boundary || line == boundary + "--") {
            if (inPart)
                blocks.push_back(current);
            current.clear();
            inPart = line == boundary;
            continue;
        }
        if (inPart)
            current += line + "\r\n";
    }
    for (const QByteArray& block : blocks) {
        const qsizetype end = block.indexOf("\r\n\r\n");
        const auto headers = readHeaders(block.left(end));
        QByteArray type, disposition, encoding;
        for (const auto& [n, v] : headers) {
            if (n.compare("Content-Type", Qt::CaseInsensitive) == 0)
                type = v;
            if (n.compare("Content-Disposition", Qt::CaseInsensitive) == 0)
                disposition = v;
            if (n.compare("Content-Transfer-Encoding", Qt::CaseInsensitive) == 0)
                encoding = v;
        }
        QByteArray content = block.mid(end + 4);
        if (encoding.compare("base64", Qt::CaseInsensitive) == 0)
            content = QByteArray::fromBase64(QByteArray(content).replace("\r\n", ""));
        if (disposition.startsWith("attachment")) {
            QString name = QString::fromUtf8(parameter(disposition, "filename"));
            if (name.isEmpty())
                name = QUrl::fromPercentEncoding(parameter(disposition, "filename\\*").mid(7));
            mail.attachments.emplace_back(name, content);
        } else if (type.startsWith("text/plain"))
            mail.body = QString::fromUtf8(content);
    }
    return mail;
}

class CteEmail : public ::testing::Test {
protected:
    CteEmail()
        : smtp(ca, kUser, kPassword)
    {
        ca.writeCertificate(dir.filePath("smtp-ca.pem"));
        fiscal::TEmailSettings& e = setup.cte().EmailSettings();
        e.ServidorSmtp = "127.0.0.1";
        e.Porta = smtp.port();
        e.EmailRemetente = kUser;
        e.Usuario = kUser;
        e.Senha = kPassword;
        e.EmailDestinatario = "tomador@cliente.example; financeiro@cliente.example";
        e.CC = "";
        e.CCo = "";
        e.Assunto = QStringLiteral("Envio de Conhecimento Transporte Eletrônico CT-e: 321");
        e.Mensagem = QStringLiteral("Segue em anexo o XML e o PDF do Conhecimento Transporte Eletrônico");
        e.ArquivoCertificadosAC = dir.filePath("smtp-ca.pem");
    }

    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        tests::writeFile(path, bytes);
        return path;
    }

    QTemporaryDir dir;
    peers::TestCa ca;
    peers::FakeSmtpServer smtp;
    fiscaltest::ComponentSetup setup;
};

TEST_F(CteEmail, OneMessageWithCopiesBodyAndAttachmentsIntactOverTls)
{
    fiscal::TEmailSettings& e = setup.cte().EmailSettings();
    e.CC = "copia@cliente.example";
    e.CCo = "oculta@transportadora.example";
    QByteArray pdf = "%PDF-1.4\r\n.\r\n..linha com ponto\r\n";
    for (int i = 0; i < 256; ++i)
        pdf += char(i);
    pdf += QByteArray(200000, 'x');
    const QByteArray xmlBytes =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><cteProc>São Paulo</cteProc>").toUtf8();
    const QString key = fiscaltest::normalCte(321).key();
    const QString xmlFile = file(key + ".xml", xmlBytes);
    const QString pdfFile = file(key + ".pdf", pdf);
    const QString other = file(QStringLiteral("relatório de entrega.txt"), "entregue\r\n");

    setup.cte().EnviarConhecimentoTomadorAnexos(xmlFile, pdfFile, {other});

    const auto messages = smtp.messages();
    ASSERT_EQ(messages.size(), 1u) << smtp.commands().join('\n').toStdString();
    const peers::ReceivedMail& m = messages[0];
    EXPECT_TRUE(m.tls);
    EXPECT_EQ(m.user, kUser);
    EXPECT_EQ(m.from, kUser);
    EXPECT_EQ(m.recipients, (QStringList{"tomador@cliente.example", "financeiro@cliente.example",
                                         "copia@cliente.example", "oculta@transportadora.example"}));
    EXPECT_FALSE(m.data.contains("oculta@")) << "the hidden copy is in the envelope only";

    const ReadMail mail = readMail(m.data);
    EXPECT_TRUE(mail.header("To").contains("tomador@cliente.example"));
    EXPECT_TRUE(mail.header("To").contains("financeiro@cliente.example"));
    EXPECT_TRUE(mail.header("Cc").contains("copia@cliente.example"));
    EXPECT_TRUE(mail.header("Bcc").isEmpty());
    EXPECT_EQ(decodeWords(mail.header("Subject")), e.Assunto);
    EXPECT_EQ(mail.body, e.Mensagem);
    ASSERT_EQ(mail.attachments.size(), 3u);
    EXPECT_EQ(mail.attachments[0].first, key + ".xml");
    EXPECT_EQ(mail.attachments[0].second, xmlBytes);
    EXPECT_EQ(mail.attachments[1].first, key + ".pdf");
    EXPECT_EQ(mail.attachments[1].second, pdf);
    EXPECT_EQ(mail.attachments[2].first, QStringLiteral("relatório de entrega.txt"));
    EXPECT_EQ(mail.attachments[2].second, QByteArray("entregue\r\n"));
    // The commands in clear stop at STARTTLS; the login comes after it.
    const QStringList commands = smtp.commands();
    EXPECT_LT(commands.indexOf(QRegularExpression("^STARTTLS")), commands.indexOf("AUTH"));
}

struct Failure {
    const char* name;
    std::function<void(peers::FakeSmtpServer&, fiscal::TEmailSettings&)> arrange;
    QStringList message; // all of these in the error
    bool authTried;
};

TEST_F(CteEmail, FailuresNameTheServerAndItsAnswerNeverThePassword)
{
    const std::vector<Failure> cases = {
        {"login refused",
         [](peers::FakeSmtpServer&, fiscal::TEmailSettings& e) { e.Senha = "senha-errada-123"; },
         {"127.0.0.1", "535", "Username and Password not accepted", kUser},
         true},
        {"recipient refused",
         [](peers::FakeSmtpServer& s, fiscal::TEmailSettings&) { s.refuseRecipient("financeiro@cliente.example"); },
         {"127.0.0.1", "550", "financeiro@cliente.example"},
         true},
        {"time-out",
         [](peers::FakeSmtpServer& s, fiscal::TEmailSettings&) { s.setStall(true); },
         {"127.0.0.1", "tempo", "esgotado"},
         false},
        {"password without STARTTLS",
         [](peers::FakeSmtpServer& s, fiscal::TEmailSettings&) { s.setOfferStartTls(false); },
         {"127.0.0.1", "STARTTLS"},
         false},
        {"server certificate of another CA",
         [](peers::FakeSmtpServer&, fiscal::TEmailSettings& e) {
             static peers::TestCa other("Outra CA");
             const QString path = e.ArquivoCertificadosAC + ".outra.pem";
             other.writeCertificate(path);
             e.ArquivoCertificadosAC = path;
         },
         {"127.0.0.1", "não confiável"},
         false},
        {"address that is not one",
         [](peers::FakeSmtpServer&, fiscal::TEmailSettings& e) {
             e.EmailDestinatario = "tomador@cliente.example; fulano";
         },
         {"endereço de e-mail inválido", "fulano"},
         false},
    };
    const QString xmlFile = file("a.xml", "<a/>");
    const QString pdfFile = file("a.pdf", "%PDF-1.4");
    for (const Failure& c : cases) {
        peers::FakeSmtpServer server(ca, kUser, kPassword);
        fiscaltest::ComponentSetup own;
        fiscal::TspdCTe& cte = own.cte();
        cte.EmailSettings() = setup.cte().EmailSettings();
        cte.EmailSettings().Porta = server.port();
        c.arrange(server, cte.EmailSettings());
        const QString password = cte.EmailSettings().Senha;
        try {
            cte.EnviarConhecimentoTomadorAnexos(xmlFile, pdfFile);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const fiscal::FiscalError& e) {
            const bool leaks = e.message().contains(password) || e.message().contains(kPassword);
            EXPECT_FALSE(leaks) << c.name;
            if (!leaks) {
                for (const QString& part : c.message)
                    EXPECT_TRUE(e.message().contains(part))
                        << c.name << ": " << part.toStdString() << " in " << e.what();
            }
        }
        EXPECT_TRUE(server.messages().empty()) << c.name;
        EXPECT_EQ(server.authAttempts() > 0, c.authTried) << c.name;
    }
}

} // namespace
