#include "platform/fiscal/core/fiscal_error.h"
#include "platform/fiscal/cte/tspd_cte.h"
#include "tests/fiscal/fiscal_fixture.h"
#include "tests/peers/fake_smtp_server.h"
#include "tests/peers/test_ca.h"
#include "tests/support/mail_reader.h"
#include "tests/sys/test_files.h"
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QString kUser = QStringLiteral("cte@transportadora.example");
const QString kPassword = QStringLiteral("Smtp-s3nh@!");

using tests::ReadMail;
using tests::decodeWords;
using tests::readMail;

class CteEmail : public ::testing::Test {
protected:
    CteEmail()
        : smtp(ca, kUser, kPassword)
    {
        // The client trusts the server through this file; with another CA in its place the send is
        // refused, as the failure table shows.
        ca.writeCertificate(dir.filePath("smtp-ca.pem"));
        fiscal::TEmailSettings& e = setup.cte().EmailSettings();
        e.ServidorSmtp = "127.0.0.1";
        // The port belongs to this one server: a test that starts another has to set Porta again.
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

    // Puts the bytes in the fixture's temporary folder and returns the full path; the last part of
    // it becomes the attachment's name in the mail.
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        tests::writeFile(path, bytes);
        return path;
    }

    QTemporaryDir dir;
    // Declared before smtp, whose constructor takes it: members are built in order of declaration.
    peers::TestCa ca;
    peers::FakeSmtpServer smtp;
    fiscaltest::ComponentSetup setup;
};

TEST_F(CteEmail, OneMessageWithCopiesBodyAndAttachmentsIntactOverTls)
{
    fiscal::TEmailSettings& e = setup.cte().EmailSettings();
    e.CC = "copia@cliente.example";
    e.CCo = "oculta@transportadora.example";
    // Bytes that a careless transfer would damage: a line with a lone dot ends an SMTP message, a
    // leading dot needs doubling, then come the 256 byte values and a run of 200000 characters
    // without a line break.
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
    // The envelope has the addresses in the order To, Cc, hidden copy, with the two of
    // EmailDestinatario split at the semicolon.
    EXPECT_EQ(m.recipients, (QStringList{"tomador@cliente.example", "financeiro@cliente.example",
                                         "copia@cliente.example", "oculta@transportadora.example"}));
    EXPECT_FALSE(m.data.contains("oculta@")) << "the hidden copy is in the envelope only";

    const ReadMail mail = readMail(m.data);
    EXPECT_TRUE(mail.header("To").contains("tomador@cliente.example"));
    EXPECT_TRUE(mail.header("To").contains("financeiro@cliente.example"));
    EXPECT_TRUE(mail.header("Cc").contains("copia@cliente.example"));
    EXPECT_TRUE(mail.header("Bcc").isEmpty());
    // The accented subject travels as encoded words, so it is decoded before the comparison.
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
    // Runs once the case's own server and component exist, so it may change either.
    std::function<void(peers::FakeSmtpServer&, fiscal::TEmailSettings&)> arrange;
    QStringList message; // all of these in the error
    bool authTried;
};

TEST_F(CteEmail, FailuresNameTheServerAndItsAnswerNeverThePassword)
{
    // authTried follows how far the dialogue gets: a wrong password and a refused recipient are
    // met at or after the login, while the other four cases end before the password is sent.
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
             // Static, so this CA is made once, on the first call. The server keeps its
             // certificate from the fixture's CA, which the client no longer trusts.
             static peers::TestCa other("Outra CA");
             const QString path = e.ArquivoCertificadosAC + ".outra.pem";
             other.writeCertificate(path);
             e.ArquivoCertificadosAC = path;
         },
         {"127.0.0.1", "não confiável"},
         false},
        {"address that is not one",
         [](peers::FakeSmtpServer&, fiscal::TEmailSettings& e) {
             // One good address beside one without a domain: the whole send fails and the good one
             // gets no message either.
             e.EmailDestinatario = "tomador@cliente.example; fulano";
         },
         {"endereço de e-mail inválido", "fulano"},
         false},
    };
    const QString xmlFile = file("a.xml", "<a/>");
    const QString pdfFile = file("a.pdf", "%PDF-1.4");
    for (const Failure& c : cases) {
        // A server per case keeps one case's stall, refusals and login count out of the next.
        peers::FakeSmtpServer server(ca, kUser, kPassword);
        fiscaltest::ComponentSetup own;
        fiscal::TspdCTe& cte = own.cte();
        // The copy brings the fixture server's port along, so Porta has to be replaced before the
        // case is arranged.
        cte.EmailSettings() = setup.cte().EmailSettings();
        cte.EmailSettings().Porta = server.port();
        c.arrange(server, cte.EmailSettings());
        // Read after arrange, which may have changed it; the check below covers this password and
        // the fixture's.
        const QString password = cte.EmailSettings().Senha;
        try {
            cte.EnviarConhecimentoTomadorAnexos(xmlFile, pdfFile);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const fiscal::FiscalError& e) {
            const bool leaks = e.message().contains(password) || e.message().contains(kPassword);
            EXPECT_FALSE(leaks) << c.name;
            // The message goes into the test output only when neither password is in it.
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

// A server keeping its messages writes each one as it is taken (the demo's mail can be opened while the program
// runs); a server started again on the same folder adds to it and never writes over an earlier message.
TEST_F(CteEmail, AKeptMessageIsWrittenOnArrivalAndARestartedServerAddsToTheFolder)
{
    QTemporaryDir correio;
    ASSERT_TRUE(correio.isValid());
    // Not created here: the server has to make the folder itself.
    const QString caixa = correio.filePath(QStringLiteral("caixa"));
    const QString xmlFile = file("a.xml", "<a/>");
    const QString pdfFile = file("a.pdf", "%PDF-1.4");
    smtp.keepMessagesIn(caixa);
    fiscal::TEmailSettings& e = setup.cte().EmailSettings();
    e.Assunto = QStringLiteral("primeira");
    setup.cte().EnviarConhecimentoTomadorAnexos(xmlFile, pdfFile);
    ASSERT_EQ(smtp.messages().size(), 1u);
    EXPECT_EQ(tests::readFile(QDir(caixa).filePath(QStringLiteral("mail-1.eml"))), smtp.messages()[0].data);

    QByteArray segunda;
    {
        // Stands for the restarted server. It is new and counts no message of its own yet, but the
        // folder already holds mail-1.eml, so its first message must become mail-2.eml.
        peers::FakeSmtpServer outro(ca, kUser, kPassword);
        outro.keepMessagesIn(caixa);
        e.Porta = outro.port();
        e.Assunto = QStringLiteral("segunda");
        setup.cte().EnviarConhecimentoTomadorAnexos(xmlFile, pdfFile);
        ASSERT_EQ(outro.messages().size(), 1u);
        // Copied out because outro ends with this block, before the files are compared.
        segunda = outro.messages()[0].data;
    }
    EXPECT_EQ(QDir(caixa).entryList(QDir::Files), (QStringList{"mail-1.eml", "mail-2.eml"}));
    EXPECT_EQ(tests::readFile(QDir(caixa).filePath(QStringLiteral("mail-1.eml"))), smtp.messages()[0].data);
    EXPECT_EQ(tests::readFile(QDir(caixa).filePath(QStringLiteral("mail-2.eml"))), segunda);
    EXPECT_TRUE(segunda.contains("segunda"));
}

} // namespace
