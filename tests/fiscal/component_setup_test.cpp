/*
 * Checks how the fiscal components are set up: what LoadConfig takes from an ini file, the
 * printing settings of the four kinds, and when the digital certificate is read. The config tests
 * write small files into a temporary folder and compare the getters after loading. The certificate
 * tests use VencimentoCertificado as their probe, because asking for the expiry is what makes a
 * component open the file. A failure has to arrive as a FiscalError naming the key, value or file
 * concerned, with the password kept out of it.
 */
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/fiscal/cte/tspd_cte.h"
#include "platform/fiscal/mdfe/tspd_mdfe.h"
#include "platform/fiscal/nfe/tspd_nfce.h"
#include "platform/fiscal/nfe/tspd_nfe.h"
#include "tests/fiscal/fiscal_fixture.h"
#include "tests/peers/a1_certificate.h"
#include "tests/sys/test_files.h"
#include <QDir>
#include <gtest/gtest.h>

namespace {

TEST(FiscalConfig, ReadsOnlyItsOwnSectionAndOnlyTheKeysPresent)
{
    QTemporaryDir dir;
    const QByteArray text = "[NFe]\r\nIntervaloConsulta=5000\r\nNumeroTentativas=2\r\nAmbiente=0\r\n\r\n"
                            "[Componente]\r\nAmbiente=0\r\nDiretorioEsquemas=esquemas\r\n"
                            "DiretorioXmlDestinatario=/var/xml\r\nArquivoServidores=servidores.ini\r\n"
                            "TempoLimiteResposta=45\r\n";
    const QString file = tests::writeFile(dir.filePath("nfeConfig.ini"), text);
    fiscal::TspdNFe nfe;
    // Set before the load, so that the later check can tell a key absent from the file from one
    // reset to a default.
    nfe.setDiretorioTemplates("/modelos");
    nfe.LoadConfig(file);
    EXPECT_EQ(nfe.Ambiente(), 0);
    // Ambiente counts from 0 and the layout's tpAmb from 1, so the 0 in the file comes out as
    // tpAmb 1.
    EXPECT_EQ(nfe.tpAmb(), 1);
    // A relative path is taken from the ini file's own folder, not from the working directory.
    EXPECT_EQ(nfe.config().diretorioEsquemas, QDir(dir.path()).filePath("esquemas"));
    EXPECT_EQ(nfe.DiretorioXmlDestinatario(), "/var/xml");
    EXPECT_EQ(nfe.config().tempoLimiteResposta, 45);
    // The file has no TempoLimiteConexao: 15 is the value the component starts with.
    EXPECT_EQ(nfe.config().tempoLimiteConexao, 15);
    EXPECT_EQ(nfe.DiretorioTemplates(), "/modelos"); // not in the file: kept
    EXPECT_EQ(tests::readFile(file), text);          // the manager's section is left as it was

    // A file without the component's section changes nothing.
    const QString other = tests::writeFile(dir.filePath("outro.ini"), "[NFe]\r\nAmbiente=1\r\n");
    // This file says Ambiente=1 under [NFe]; still reading 0 afterwards shows that the section was
    // not taken for the component's.
    nfe.LoadConfig(other);
    EXPECT_EQ(nfe.Ambiente(), 0);
}

TEST(FiscalConfig, BadValuesAndMissingFilesAreNamed)
{
    QTemporaryDir dir;
    fiscal::TspdCTe cte;
    const QString file = tests::writeFile(dir.filePath("cteConfig.ini"), "[Componente]\r\nAmbiente=3\r\n");
    try {
        cte.LoadConfig(file);
        // FAIL returns from the test, so a load that succeeds here also skips the missing-file
        // case.
        FAIL();
    } catch (const fiscal::FiscalError& e) {
        EXPECT_TRUE(e.message().contains("Ambiente")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("\"3\"")) << e.message().toStdString();
    }
    try {
        cte.LoadConfig(dir.filePath("nada.ini"));
        FAIL();
    } catch (const fiscal::FiscalError& e) {
        EXPECT_TRUE(e.message().contains("nada.ini")) << e.message().toStdString();
    }
}

TEST(FiscalComponents, EachKindHasItsPrintingSettings)
{
    fiscal::TspdNFe nfe;
    fiscal::TspdCTe cte;
    fiscal::TspdMDFe mdfe;
    fiscal::TspdNFCe nfce;
    nfe.DanfeSettings().LogotipoEmitente = "a.bmp";
    cte.DacteSettings().LogotipoEmitente = "b.bmp";
    mdfe.DAMDFESettings().LogotipoEmitente = "c.bmp";
    nfce.DanfceSettings().LogotipoEmitente = "d.bmp";
    // Read after nfce was given "d.bmp": settings shared between the kinds would show that name
    // here instead of "b.bmp".
    EXPECT_EQ(cte.DacteSettings().LogotipoEmitente, "b.bmp");
    EXPECT_EQ(nfce.DanfceSettings().LogotipoEmitente, "d.bmp");
    EXPECT_FALSE(mdfe.AtualizarArquivoServidores());
    EXPECT_FALSE(nfe.VencimentoCertificado().isValid()); // no certificate path: no date
}

TEST(FiscalCertificate, ModernAndLegacyFilesLoadAndGiveTheExpiry)
{
    fiscaltest::ComponentSetup setup;
    // Both files hold the same client certificate, hence one expected date. A new component per
    // file keeps the first certificate from answering for the second.
    for (const QString& file : {setup.certificateFile(), setup.legacyCertificateFile()}) {
        fiscal::TspdCTe cte;
        cte.setCaminhoCertificado(file);
        cte.setSenhaCertificado(QString::fromLatin1(fiscaltest::testPassword));
        EXPECT_EQ(cte.VencimentoCertificado(), peers::testClientCertificate().notAfter) << file.toStdString();
    }
}

TEST(FiscalCertificate, KeptUntilPathOrPasswordChanges)
{
    fiscaltest::ComponentSetup setup;
    fiscal::TspdCTe& cte = setup.cte();
    const QDateTime expiry = cte.VencimentoCertificado();
    ASSERT_TRUE(expiry.isValid());
    // With the file spoilt, a second read could not give the expiry again.
    tests::writeFile(setup.certificateFile(), "not a certificate");
    cte.setSenhaCertificado(QString::fromLatin1(fiscaltest::testPassword));
    cte.setCaminhoCertificado(setup.certificateFile());
    EXPECT_EQ(cte.VencimentoCertificado(), expiry); // the same path and password: not read again
    // The changed password drops the kept certificate; the next question reads the spoilt file and
    // throws.
    cte.setSenhaCertificado("outra");
    EXPECT_THROW(cte.VencimentoCertificado(), fiscal::FiscalError);
}

TEST(FiscalCertificate, WrongPasswordIsNamedWithoutThePassword)
{
    fiscaltest::ComponentSetup setup;
    const QString wrong = QStringLiteral("Segredo-Errado-123");
    fiscal::TspdCTe cte;
    cte.setCaminhoCertificado(setup.certificateFile());
    cte.setSenhaCertificado(wrong);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    QString message;
    try {
        cte.VencimentoCertificado();
    } catch (const fiscal::FiscalError& e) {
        message = e.message();
    }
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_TRUE(message.contains("Senha do certificado digital incorreta")) << message.toStdString();
    EXPECT_TRUE(message.contains("a1.pfx"));
    EXPECT_FALSE(message.contains(wrong));
    EXPECT_EQ(out.find(wrong.toStdString()), std::string::npos);

    fiscal::TspdCTe missing;
    missing.setCaminhoCertificado(setup.path("nao-existe.pfx"));
    try {
        missing.VencimentoCertificado();
        FAIL();
    } catch (const fiscal::FiscalError& e) {
        EXPECT_TRUE(e.message().contains("nao-existe.pfx")) << e.message().toStdString();
    }
}

} // namespace
