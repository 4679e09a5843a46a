// The NFCe component's service status at the state's NFCe authoriser of the fake authority on 127.0.0.1 (TLS,
// the test A1), set up from an nfceConfig.ini; the certificate's secrets in no message, file or memory after.
#include "platform/fiscal/core/certificate.h"
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/fiscal/nfe/tspd_nfce.h"
#include "platform/xml/document.h"
#include "platform/xml/schema.h"
#include "tests/fiscal/key_memory.h"
#include "tests/peers/a1_certificate.h"
#include "tests/peers/fake_tax_authority.h"
#include "tests/peers/test_ca.h"
#include "tests/support/reference_files.h"
#include "tests/sys/test_files.h"
#include <QDirIterator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Distinctive on purpose: the last test searches the messages and the folder's files for this
// text, and an ordinary word could turn up there by chance.
const char* const senhaNfce = "nfce-s3nha";

QString nfceSchema(const char* name) { return tests::nfeSchemaDir() + u'/' + QLatin1String(name); }

class NfceStatus : public ::testing::Test {
protected:
    // The members are built before this body runs, so the fake's base address and the folder
    // already exist when the files are written.
    NfceStatus()
    {
        tests::writeFile(dir.filePath("a1.pfx"), peers::pkcs12(peers::testClientCertificate(), QString::fromLatin1(senhaNfce)));
        // The state's NFe sections point elsewhere: the NFCe must use its own.
        QByteArray servers = "[UF]\r\nMS=MS\r\n";
        // The suffix is the environment as the tax layouts number it, 1 production and 2
        // homologation. The dot becomes a dash in the path, so "MS-NFCe.2" is served at
        // /MS-NFCe-2/ and the path of a request tells which section the component read.
        for (const char* section : {"MS.1", "MS.2", "MS-NFCe.1", "MS-NFCe.2"}) {
            const QByteArray base = fake.baseUrl().toUtf8() + '/' + QByteArray(section).replace('.', '-');
            servers += "[" + QByteArray(section) + "]\r\nNFeStatusServico4=" + base + "/NFeStatusServico4.asmx\r\n";
        }
        tests::writeFile(dir.filePath("servidores.ini"), servers);
        tests::writeFile(dir.filePath("ca.pem"), peers::testAuthority().certificatePem);
        // Ambiente=1 is homologation in the component's own numbering, not the layout's. The
        // folder and file names are relative and are resolved against this ini's folder. The
        // password is not written here, which the search through the files relies on.
        tests::writeFile(dir.filePath("nfceConfig.ini"),
                         "[Componente]\r\nAmbiente=1\r\nDiretorioEsquemas=" + tests::nfeSchemaDir().toUtf8()
                             + "\r\nDiretorioXmlDestinatario=xml\r\nDiretorioTemplates=modelos\r\n"
                               "ArquivoServidores=servidores.ini\r\nArquivoCertificadosAC=ca.pem\r\n"
                               "TempoLimiteConexao=2\r\nTempoLimiteResposta=2\r\n");
        // The setters come after the load, so nothing read from the ini can replace their values.
        nfce.LoadConfig(dir.filePath("nfceConfig.ini"));
        nfce.setCNPJ(QStringLiteral("11222333000181"));
        nfce.setUF(QStringLiteral("MS"));
        nfce.setCaminhoCertificado(dir.filePath("a1.pfx"));
        nfce.setSenhaCertificado(QString::fromLatin1(senhaNfce));
    }
    // Members are destroyed in reverse order: the component goes first, while its server and
    // folder still exist.
    peers::FakeTaxAuthority fake;
    QTemporaryDir dir;
    fiscal::TspdNFCe nfce;
};

TEST_F(NfceStatus, TheConfigurationNamesTheFolders)
{
    // The ini says only "xml" and "modelos"; the expected values are full paths under the ini's
    // folder, independent of the working directory.
    EXPECT_EQ(nfce.DiretorioXmlDestinatario(), dir.filePath("xml"));
    EXPECT_EQ(nfce.DiretorioTemplates(), dir.filePath("modelos"));
    // The [UF] section maps MS to plain "MS"; the NFCe component has to arrive at the separate
    // authoriser name from that.
    EXPECT_EQ(nfce.autorizadorNFCe(), QStringLiteral("MS-NFCe"));
}

// Both environments at the NFCe paths; the authoriser's own status; a request of the other environment.
TEST_F(NfceStatus, StatusAtTheStatesNfceAuthoriserInEachEnvironment)
{
    // In the last row the component runs as production and posts tpAmb 1 to the production path,
    // while the fake is told to act as environment 2. The two disagree, hence 252.
    const struct {
        const char* nome;
        int ambiente;    // the component's (0 production, 1 homologation)
        int servido;     // the fake's environment (0: the path's)
        int roteiro;     // scripted status of MS-NFCe (0: none)
        const char* caminho;
        const char* codigo;
    } casos[] = {
        {"homologação", 1, 0, 0, "/MS-NFCe-2/NFeStatusServico4.asmx", "107"},
        {"produção", 0, 0, 0, "/MS-NFCe-1/NFeStatusServico4.asmx", "107"},
        {"paralisado", 1, 0, 108, "/MS-NFCe-2/NFeStatusServico4.asmx", "108"},
        {"sem previsão", 0, 0, 109, "/MS-NFCe-1/NFeStatusServico4.asmx", "109"},
        {"outro ambiente", 0, 2, 0, "/MS-NFCe-1/NFeStatusServico4.asmx", "252"},
    };
    for (const auto& c : casos) {
        // The fake keeps its settings between rows, so both are set on each pass. Without the
        // return to 107, the last row would start with the 109 left by the one before.
        fake.setStatusService(QStringLiteral("MS-NFCe"), c.roteiro == 0 ? 107 : c.roteiro);
        fake.setEnvironment(c.servido);
        nfce.setAmbiente(c.ambiente);
        const QString r = nfce.StatusDoServico();
        EXPECT_EQ(fake.lastPath(), QString::fromLatin1(c.caminho)) << c.nome;
        const xml::Document d = xml::Document::parse(r.toUtf8(), QStringLiteral("r"));
        EXPECT_EQ(d.root().child(QStringLiteral("cStat")).text(), QString::fromLatin1(c.codigo)) << c.nome;
        EXPECT_EQ(d.root().child(QStringLiteral("verAplic")).text(), QStringLiteral("SP_NFCE_PL009_V4")) << c.nome;
        EXPECT_NO_THROW(xml::Schemas::validate(r.toUtf8(), nfceSchema("retConsStatServ_v4.00.xsd"), QStringLiteral("r")))
            << c.nome;
        const QByteArray pedido = fake.lastMessage(QStringLiteral("NFeStatusServico4"));
        EXPECT_NO_THROW(xml::Schemas::validate(pedido, nfceSchema("consStatServ_v4.00.xsd"), QStringLiteral("pedido")))
            << c.nome;
        // The component's 0 and 1 become the layout's tpAmb 1 and 2. The code 50 is MS in the
        // national table of states. Matching both elements as one string also fixes their order.
        EXPECT_TRUE(pedido.contains("<tpAmb>" + QByteArray::number(c.ambiente == 0 ? 1 : 2) + "</tpAmb><cUF>50</cUF>"))
            << c.nome << pedido.toStdString();
    }
    // The NFe sections hold addresses that the fake would answer, so a misrouted call need not
    // fail by itself; this count makes it visible.
    EXPECT_EQ(fake.requestsAt(QStringLiteral("MS")), 0); // the NFe sections are not the NFCe's
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join('\n').toStdString();
}

TEST_F(NfceStatus, AStateWithoutNfceAddressesIsNamedAndNothingIsSent)
{
    // The list is rewritten after LoadConfig, so the test depends on the component reading it no
    // earlier than the status call. An NFe address for MS stays in it, to catch a component that
    // falls back on the NFe section.
    tests::writeFile(dir.filePath("servidores.ini"), "[UF]\r\nMS=MS\r\n[MS.2]\r\nNFeStatusServico4=https://127.0.0.1:9/x\r\n");
    try {
        nfce.StatusDoServico();
        ADD_FAILURE() << "no NFCe address, yet a status";
    } catch (const fiscal::FiscalError& e) {
        // The name tells the expected refusal apart from a mere connection failure at the NFe
        // address left in the list.
        EXPECT_TRUE(e.message().contains(QLatin1String("MS-NFCe"))) << e.what();
    }
    EXPECT_EQ(fake.requests(), 0);
}

// The password and the private key's text after the status calls, answered and failing: in no message,
// reply, error text or file, and the key in no memory.
TEST_F(NfceStatus, TheCertificateSecretsAreLeftNowhere)
{
    std::vector<QByteArray> lines;
    bool clean = false;
    // A new key is made on each attempt, up to three, until a search finds none of its text. A
    // copy left by the test's own key making would otherwise be blamed on the status calls.
    for (int attempt = 0; attempt < 3 && !clean; ++attempt) {
        const QString p12 = dir.filePath(QStringLiteral("nova-%1.pfx").arg(attempt));
        tests::writeFile(p12, peers::pkcs12(peers::freshClientCertificate(), QString::fromLatin1(senhaNfce)));
        {
            QByteArray pem = fiscal::Certificate::load(p12, QString::fromLatin1(senhaNfce)).privateKeyPem();
            lines = tests::maskedLines(pem);
            // Freeing a buffer does not clear it, so the PEM is overwritten before its scope ends;
            // only the masked lines are kept to search with.
            pem.fill('\0');
        }
        // An empty list would find nothing and let the test pass without having searched.
        ASSERT_EQ(lines.size(), 3u);
        nfce.setCaminhoCertificado(p12);
        // Has the component read the new certificate before the search, so that what the loading
        // itself leaves behind is part of the starting check.
        nfce.VencimentoCertificado();
        clean = !tests::MemorySearch(lines).finds();
    }
    ASSERT_TRUE(clean) << "every fresh key's text was in memory before the calls";
    tests::MemorySearch search(lines);
    QStringList textos;
    textos << nfce.StatusDoServico();
    EXPECT_FALSE(search.finds()) << search.where();
    // The failing call leaves by an exception, another way out than the answered one, so memory is
    // searched again after it.
    fake.setMisbehaviour(peers::FakeTaxAuthority::Misbehaviour::Http500);
    try {
        nfce.StatusDoServico();
        ADD_FAILURE() << "an HTTP 500 read as a status";
    } catch (const fiscal::FiscalError& e) {
        textos << e.message();
    }
    EXPECT_FALSE(search.finds()) << search.where();
    // The fake answers normally again, so the next failure can only come from the wrong password.
    fake.setMisbehaviour(peers::FakeTaxAuthority::Misbehaviour::None);
    nfce.setSenhaCertificado(QStringLiteral("senha-errada"));
    try {
        nfce.StatusDoServico();
        ADD_FAILURE() << "a wrong password read the certificate";
    } catch (const fiscal::FiscalError& e) {
        textos << e.message();
    }
    textos << QString::fromUtf8(fake.lastMessage(QStringLiteral("NFeStatusServico4")));
    for (const QString& t : textos)
        EXPECT_FALSE(t.contains(QLatin1String(senhaNfce)) || t.contains(QLatin1String("senha-errada"))) << t.toStdString();
    // The walk takes in the ini, the server list and the .pfx files, besides whatever the
    // component wrote during the calls.
    QDirIterator files(dir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString f = files.next();
        EXPECT_FALSE(tests::readFile(f).contains(senhaNfce)) << f.toStdString();
    }
}

} // namespace
