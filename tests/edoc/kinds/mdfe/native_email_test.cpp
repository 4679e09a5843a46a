// The native manager's MDFe e-mail: the DAMDFE and the XML to each "FA" address of the manifest's recipients,
// after a send and by hand, through the MDFe component, against the fake SMTP server on 127.0.0.1.
#include "platform/ui/button.h"
#include "tests/edoc/kinds/mdfe/envio_mdfe_fixture.h"
#include "tests/peers/fake_smtp_server.h"
#include "tests/peers/test_ca.h"
#include "tests/support/mail_reader.h"
#include <QDirIterator>

namespace {

using edoc::TF_eDoc_Nativo;
using edoctest::EnvioMDFeTest;
using edoctest::verde;
using edoctest::vermelho;

// Given both to the fake server and to the database parameters, so the two sides have to agree.
// SetUp also stores it as the sender address.
const QString kUsuarioSmtp = QStringLiteral("mdfe@transportadora.example");
// expectSemSenha searches the log, the server's commands and the temporary files for this exact
// text, so using the same value for anything else a test writes there would make that check fail.
const QString kSenhaSmtp = QStringLiteral("Smtp-mdf3@!");

// Manifest 601's addresses (the sale 2001's recipient two, CTe 1002's consignee one), in the query's order.
const QStringList kEnderecos601 = {QStringLiteral("faturamento@boacarne.com.br"), QStringLiteral("fiscal@boacarne.com.br"),
                                   QStringLiteral("recebimento@destinatario1002.com.br")};
// Kept apart from the list of 601 so that the tests can tell which manifest a message belongs to.
// SetUp inserts it and TearDown deletes it.
const QString kEndereco602 = QStringLiteral("fiscal@destinatario1004.com.br");

// Runs the manager's window against a fake SMTP server that lives as long as the test. SetUp
// points the company's mail parameters at that server and completes the recipients' addresses; a
// test then clicks send or resend, and the helpers compare what the server received with what the
// database holds. Messages accumulate in the server, so a test that resends first notes how many
// there are and passes that count on as the starting index.
class EmailMDFeTest : public EnvioMDFeTest {
protected:
    EmailMDFeTest()
        : smtp(ca, kUsuarioSmtp, kSenhaSmtp)
    {
    }
    void SetUp() override
    {
        // The base comes first because the lines below already use its temporary folder, its
        // environment and its database connection.
        EnvioMDFeTest::SetUp();
        const QString caFile = tmp.filePath(QStringLiteral("smtp-ca.pem"));
        // The fake server is built on this same authority, so the certificate has to be on disk
        // before the environment is told to use it for mail.
        ca.writeCertificate(caFile);
        ambiente->setCaEmail(caFile);
        configurarMDFe(5);
        // The first arg() fills %1 with the port; the second call then fills the two lowest
        // markers left, %2 (twice, as sender and as user) and %3. Swapping the calls would put the
        // user name in the port.
        exec(QStringLiteral("UPDATE talmo_nfe.parametros SET servidor_smtp = '127.0.0.1', porta_smtp = %1,"
                            " email_remetente = '%2', usuario_aut_smtp = '%2', senha_email = '%3' WHERE codigo_empresa = 1")
                 .arg(smtp.port())
                 .arg(kUsuarioSmtp, kSenhaSmtp));
        // the consignees of CTe 1002 (manifest 601) and CTe 1004 (manifest 602) get an invoicing address
        exec(QStringLiteral("INSERT INTO talmo_ven.entidade_email (id_entidade, tipo_mail, email)"
                            " SELECT c.destinatario_id_entidade, 'FA', v.email FROM (VALUES (2, '%1'), (4, '%2'))"
                            " AS v (id_cte, email) JOIN talmo_fis.cte c ON c.id_cte = v.id_cte ON CONFLICT DO NOTHING")
                 .arg(kEnderecos601.at(2), kEndereco602));
    }
    void TearDown() override
    {
        // Deletes by address, so the rows go whichever entity they were attached to. It has to run
        // before the base is torn down.
        exec(QStringLiteral("DELETE FROM talmo_ven.entidade_email WHERE email IN ('%1', '%2')")
                 .arg(kEnderecos601.at(2), kEndereco602));
        ambiente->setCaEmail(QString());
        EnvioMDFeTest::TearDown();
    }
    void reenvia(TF_eDoc_Nativo& w)
    {
        // The answer is queued before the click, because the question is asked while the click is
        // being handled.
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja reenviar o email da MDFe?"));
        ui::testing::click(w.btnReenvia);
    }
    // The recipients of the messages from the given one on.
    QStringList destinos(std::size_t desde = 0) const
    {
        // Flattens the recipients in order of arrival: with 4 messages already received,
        // destinos(4) lists the addresses from the fifth message on, and an empty list means
        // nothing new came.
        QStringList out;
        const auto m = smtp.messages();
        for (std::size_t i = desde; i < m.size(); ++i)
            out << m[i].recipients;
        return out;
    }
    // Each message: to one address, the stored XML and the DAMDFE attached, named by the key.
    void expectAnexos(int id, std::size_t desde)
    {
        const auto mensagens = smtp.messages();
        // With no message from `desde` on, the loop checks nothing, so the caller must also
        // compare destinos() with the addresses it expects.
        for (std::size_t i = desde; i < mensagens.size(); ++i) {
            const peers::ReceivedMail& m = mensagens[i];
            EXPECT_TRUE(m.tls);
            const tests::ReadMail mail = tests::readMail(m.data);
            EXPECT_EQ(tests::decodeWords(mail.header("Subject")),
                      QStringLiteral("Envio de Manifesto Eletrônico de Documentos Fiscais"));
            // Stops here on any other count, since the lines below index both attachments: the XML
            // first, the PDF second.
            ASSERT_EQ(mail.attachments.size(), 2u);
            EXPECT_EQ(mail.attachments[0].first, chaveMDFe(id) + QStringLiteral(".xml"));
            // Compared byte for byte with the column, so a file rebuilt or reformatted for the
            // mail would fail.
            EXPECT_EQ(mail.attachments[0].second, mdfe(id, "arquivo_mdfe").toUtf8());
            EXPECT_EQ(mail.attachments[1].first, chaveMDFe(id) + QStringLiteral(".pdf"));
            EXPECT_TRUE(mail.attachments[1].second.startsWith("%PDF"));
        }
    }
    // The password in no line of the log, no command the server saw and no file of the temporary folder.
    void expectSemSenha(const QStringList& linhas)
    {
        EXPECT_FALSE(linhas.join('\n').contains(kSenhaSmtp));
        EXPECT_FALSE(smtp.commands().join('\n').contains(kSenhaSmtp));
        // Walks the subfolders too, so a file written at any depth is read; one that cannot be
        // opened is skipped.
        QDirIterator it(tmp.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                EXPECT_FALSE(f.readAll().contains(kSenhaSmtp.toUtf8())) << f.fileName().toStdString();
        }
    }

    // Must stay declared before `smtp`: members are built in declaration order, and the server's
    // constructor takes this authority.
    peers::TestCa ca;
    peers::FakeSmtpServer smtp;
};

TEST_F(EmailMDFeTest, AfterASendEachAddressGetsTheXmlAndTheDamdfeWithoutALine)
{
    // Copied out of the window's callback so that the lines can still be examined after it
    // returns.
    QStringList linhasDoEnvio;
    naJanelaMDFe({601, 602}, [&](TF_eDoc_Nativo& w) {
        ui::testing::click(w.btnEnvia);
        linhasDoEnvio = linhas(w);
    });
    ASSERT_EQ(mdfe(601, "situacao"), QStringLiteral("A"));
    EXPECT_FALSE(linhasDoEnvio.join('\n').contains(QStringLiteral("Enviando email"))) << linhasDoEnvio.join('\n').toStdString();
    EXPECT_FALSE(linhasDoEnvio.join('\n').contains(QStringLiteral("Destinatário"))) << linhasDoEnvio.join('\n').toStdString();
    EXPECT_EQ(destinos(), kEnderecos601 + QStringList{kEndereco602});
    const auto mensagens = smtp.messages();
    ASSERT_EQ(mensagens.size(), 4u);
    // Three addresses of 601 fill messages 0 to 2, so message 3 is the one for 602; the key in the
    // attachment's name shows which manifest was mailed.
    EXPECT_EQ(tests::readMail(mensagens[0].data).attachments.at(0).first, chaveMDFe(601) + QStringLiteral(".xml"));
    EXPECT_EQ(tests::readMail(mensagens[3].data).attachments.at(0).first, chaveMDFe(602) + QStringLiteral(".xml"));
    expectSemSenha(linhasDoEnvio);
}

TEST_F(EmailMDFeTest, TheResendRefusesAManifestNotAuthorisedAndMailsEachAddressWithItsGreenLine)
{
    naJanelaMDFe({601, 602}, [&](TF_eDoc_Nativo& w) { ui::testing::click(w.btnEnvia); });
    // The send has already mailed every address, so this count is the baseline that separates the
    // resend's messages from those.
    const std::size_t aposEnvio = smtp.messages().size();
    exec(QStringLiteral("UPDATE talmo_fis.mdfe SET situacao = 'P' WHERE id_mdfe = 602"));
    naJanelaMDFe({601, 602}, [&](TF_eDoc_Nativo& w) {
        // Just the refusal is prepared, not the question that reenvia() answers: one manifest in
        // "P" stops the whole selection, and 601, although authorised, is not mailed either.
        session->dialogs.answer(ui::mrOk, QStringLiteral("Para a(s) mdfe(s) 602 selecionada(s) não é permitido envio de "
                                                         "email! Somente é permitido enviar e-mail de MDFes Autorizadas ou "
                                                         "Canceladas! "));
        ui::testing::click(w.btnReenvia);
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_EQ(smtp.messages().size(), aposEnvio);

    QStringList vistas;
    naJanelaMDFe({601}, [&](TF_eDoc_Nativo& w) {
        reenvia(w);
        vistas = linhas(w);
        for (const QString& e : kEnderecos601)
            EXPECT_EQ(linha(w, QStringLiteral("! MDFe: 601 ! Destinatário :") + e).second, verde) << vistas.join('\n').toStdString();
        EXPECT_TRUE(w.btnReenvia->isEnabled());
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_EQ(destinos(aposEnvio), kEnderecos601);
    expectAnexos(601, aposEnvio);
    expectSemSenha(vistas);
}

TEST_F(EmailMDFeTest, ARefusedAddressEndsThatManifestsMailInRed)
{
    naJanelaMDFe({601}, [&](TF_eDoc_Nativo& w) { ui::testing::click(w.btnEnvia); });
    const std::size_t aposEnvio = smtp.messages().size();
    // Set after the send, which therefore reached all the addresses; the refusal affects the
    // resend alone.
    smtp.refuseRecipient(kEnderecos601.at(1));
    QStringList vistas;
    naJanelaMDFe({601}, [&](TF_eDoc_Nativo& w) {
        reenvia(w);
        vistas = linhas(w);
        EXPECT_EQ(linha(w, kEnderecos601.at(1)).second, vermelho) << vistas.join('\n').toStdString();
    });
    // The first address was served before the refusal, and the third gets nothing although the
    // server would accept it.
    EXPECT_EQ(destinos(aposEnvio), QStringList{kEnderecos601.at(0)});
    expectSemSenha(vistas);
}

} // namespace
