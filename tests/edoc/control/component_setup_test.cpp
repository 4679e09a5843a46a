/*
 * Checks how a fiscal component gets its settings from three sources: what the window left in it,
 * its own ini file in the set-up folder, and the company's parameters in the database. The
 * company's parameters are loaded first into state shared by all the set-up routines; each routine
 * then applies the file and after it the company. Without the file a routine changes nothing.
 * Every source uses values of its own, so a result tells where it came from. The creators do the
 * loading and the set-up in one call.
 */
#include "edoc/api/component_setup.h"
#include "edoc/api/document_manager_factory.h"
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/fiscal/cte/tspd_cte.h"
#include "platform/fiscal/mdfe/tspd_mdfe.h"
#include "platform/fiscal/nfe/tspd_nfce.h"
#include "platform/fiscal/nfe/tspd_nfe.h"
#include "tests/edoc/edoc_fixture.h"
#include <QCoreApplication>
#include <functional>

namespace {

using edoctest::EdocTest;

// A component as a manager window leaves it before the set-up.
template <class C>
void janela(C& c, fiscal::PrintSettings& print)
{
    // These values appear in neither the files nor the company rows, so finding one later means
    // that the set-up left it alone. The server-list update starts as true so that a change to
    // false can be seen.
    c.setCNPJ(QStringLiteral("99999999000199"));
    c.setUF(QStringLiteral("RS"));
    c.setCaminhoCertificado(QStringLiteral("/janela/certificado.pfx"));
    c.setAtualizarArquivoServidores(true);
    c.setDiretorioTemplates(QStringLiteral("/janela/modelos"));
    print.LogotipoEmitente = QStringLiteral("/janela/logo.bmp");
}

// One row of the table: the company, the file's content and what the component must hold
// afterwards.
struct SetupCase {
    const char* name;
    int empresa;
    // Null and empty differ: QByteArray() writes no file, while an empty but non-null text would
    // write an empty one.
    QByteArray arquivo; // cteConfig.ini; null: no file
    // expected after the set-up
    const char* cnpj;
    const char* uf;
    const char* logo; // relative to the set-up folder when not absolute
    bool atualiza;
    bool senhaCerta; // the certificate opens with the password the component holds
};

class ComponentSetup : public EdocTest, public ::testing::WithParamInterface<SetupCase> { };

TEST_P(ComponentSetup, AppliesTheFileThenTheCompanyInOrder)
{
    const SetupCase& c = GetParam();
    if (!c.arquivo.isNull())
        config(QStringLiteral("cteConfig.ini"), c.arquivo);
    // configurarComponenteCTe takes no company; it uses the parameters loaded here, so this call
    // has to come first.
    edoc::carregarParametrosEdoc(c.empresa);
    fiscal::TspdCTe cte;
    janela(cte, cte.DacteSettings());
    // The right password beforehand, so that a failure to open the certificate shows that the
    // set-up replaced it.
    cte.setSenhaCertificado(QString::fromLatin1(edoctest::senhaA1));
    edoc::configurarComponenteCTe(cte);

    EXPECT_EQ(cte.CNPJ(), QLatin1String(c.cnpj));
    EXPECT_EQ(cte.UF(), QLatin1String(c.uf));
    const QString logo = QLatin1String(c.logo);
    // A logo named in the file is resolved against the set-up folder; an absolute path stays as it
    // is.
    EXPECT_EQ(cte.DacteSettings().LogotipoEmitente, logo.startsWith('/') ? logo : dir.filePath(logo));
    EXPECT_EQ(cte.AtualizarArquivoServidores(), c.atualiza);
    // Without a file not even the company's values are applied. The certificate path is then the
    // window's invented one, so opening it is not tried.
    if (c.arquivo.isNull()) {
        EXPECT_EQ(cte.CaminhoCertificado(), QStringLiteral("/janela/certificado.pfx"));
        EXPECT_EQ(cte.DiretorioTemplates(), QStringLiteral("/janela/modelos"));
        return;
    }
    EXPECT_EQ(cte.CaminhoCertificado(), certificado());
    // Asking for the expiry date opens the certificate, which fails with the empty password of
    // company 902.
    if (c.senhaCerta)
        EXPECT_TRUE(cte.VencimentoCertificado().isValid());
    else
        EXPECT_THROW(cte.VencimentoCertificado(), fiscal::FiscalError);
}

// In the second row the file names outro.pfx and arquivo.bmp, yet 901's certificate and logo win.
// Company 902 has an empty logo, which does not replace an earlier one, and an empty password,
// which does. The server-list update ends as false unless the file itself sets it to 1.
const SetupCase setupCases[] = {
    {"NoFileLeavesTheWindowsSettings", 901, QByteArray(), "99999999000199", "RS", "/janela/logo.bmp", true, true},
    {"CompanyValuesOverrideTheFile", 901,
     "CaminhoCertificado=outro.pfx\r\nLogotipoEmitente=arquivo.bmp\r\nDiretorioTemplates=modelos\r\n",
     edoctest::cnpj901, "SP", "/logos/empresa901.bmp", false, true},
    {"EmptyLogoKeepsTheFilesAndEmptyPasswordOverwrites", 902, "LogotipoEmitente=arquivo.bmp\r\n", edoctest::cnpj902,
     "ZZ", "arquivo.bmp", false, false},
    {"EmptyLogoWithoutOneInTheFileKeepsThePrevious", 902, "Ambiente=1\r\n", edoctest::cnpj902, "ZZ", "/janela/logo.bmp",
     false, false},
    {"TheFilesOwnServerListUpdateWins", 901, "AtualizarArquivoServidores=1\r\n", edoctest::cnpj901, "SP",
     "/logos/empresa901.bmp", true, true},
};

// The name becomes part of the test's name, where GoogleTest accepts only letters, digits and
// underscores, without repeats.
INSTANTIATE_TEST_SUITE_P(Table, ComponentSetup, ::testing::ValuesIn(setupCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each routine reads its own component's file and sets its own printing settings.
TEST_F(EdocTest, EachKindReadsItsOwnFileAndPrintingSettings)
{
    fiscal::TspdNFe nfe;
    fiscal::TspdCTe cte;
    fiscal::TspdMDFe mdfe;
    fiscal::TspdNFCe nfce;
    janela(nfe, nfe.DanfeSettings());
    janela(cte, cte.DacteSettings());
    janela(mdfe, mdfe.DAMDFESettings());
    janela(nfce, nfce.DanfceSettings());
    // One load serves all four routines below.
    edoc::carregarParametrosEdoc(901);
    const struct {
        const char* file;
        fiscal::FiscalComponent* component;
        fiscal::PrintSettings* print;
        std::function<void()> configure;
    } kinds[] = {
        {"nfeConfig.ini", &nfe, &nfe.DanfeSettings(), [&] { edoc::configurarComponenteNFe(nfe); }},
        {"cteConfig.ini", &cte, &cte.DacteSettings(), [&] { edoc::configurarComponenteCTe(cte); }},
        {"mdfeConfig.ini", &mdfe, &mdfe.DAMDFESettings(), [&] { edoc::configurarComponenteMDFe(mdfe); }},
        {"nfceConfig.ini", &nfce, &nfce.DanfceSettings(), [&] { edoc::configurarComponenteNFCe(nfce); }},
    };
    // The files add up over the rounds while all four routines run in each. After the first round
    // only nfeConfig.ini exists, so nfe has company 901's CNPJ and the other three keep the
    // window's.
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.file);
        const QString templates = QStringLiteral("modelos-") + QLatin1String(k.file);
        config(QLatin1String(k.file), "DiretorioTemplates=" + templates.toUtf8() + "\r\n");
        for (const auto& each : kinds)
            each.configure();
        for (const auto& each : kinds) {
            const bool configured = QFile::exists(dir.filePath(QLatin1String(each.file)));
            EXPECT_EQ(each.component->CNPJ(), configured ? edoctest::cnpj901 : "99999999000199") << each.file;
            EXPECT_EQ(each.print->LogotipoEmitente, configured ? "/logos/empresa901.bmp" : "/janela/logo.bmp")
                << each.file;
        }
        // The folder's name contains the file's name, so a component that read another kind's file
        // would show it.
        EXPECT_EQ(k.component->DiretorioTemplates(), dir.filePath(templates));
    }
}

TEST_F(EdocTest, CreatorsLoadTheirCompanyAndHandBackTheirOwnComponent)
{
    config(QStringLiteral("cteConfig.ini"), "Ambiente=0\r\n");
    config(QStringLiteral("nfeConfig.ini"), "Ambiente=1\r\n");
    config(QStringLiteral("nfceConfig.ini"), "Ambiente=0\r\n");
    std::unique_ptr<fiscal::TspdCTe> cte = edoc::criarComponenteCTe(901);
    std::unique_ptr<fiscal::TspdNFe> nfe = edoc::criarComponenteNFe(902);
    // Checked after the creator for 902 has run: the component keeps its own values although the
    // shared parameters now belong to the other company.
    EXPECT_EQ(cte->CNPJ(), edoctest::cnpj901);
    EXPECT_EQ(cte->Ambiente(), 0);
    EXPECT_TRUE(cte->VencimentoCertificado().isValid());
    EXPECT_EQ(nfe->CNPJ(), edoctest::cnpj902);
    EXPECT_EQ(nfe->UF(), "ZZ");
    // The shared parameters follow the last creator called: 902 here, 901 again after the next
    // one.
    EXPECT_EQ(edoc::parametrosEdoc().cnpj, edoctest::cnpj902);
    std::unique_ptr<fiscal::TspdNFCe> nfce = edoc::criarComponenteNFCe(901);
    EXPECT_EQ(nfce->CNPJ(), edoctest::cnpj901);
    EXPECT_EQ(nfce->Ambiente(), 0);
    EXPECT_EQ(edoc::parametrosEdoc().cnpj, edoctest::cnpj901);

    // a company without settings: the file is applied, then empty company values
    std::unique_ptr<fiscal::TspdCTe> semLinha = edoc::criarComponenteCTe(903);
    // Ambiente comes from the file, which is applied even though company 903 has no row.
    EXPECT_EQ(semLinha->Ambiente(), 0);
    EXPECT_TRUE(semLinha->CNPJ().isEmpty());
    EXPECT_TRUE(semLinha->CaminhoCertificado().isEmpty());
    // a file the component cannot read: its error, and no component for the caller
    config(QStringLiteral("cteConfig.ini"), "Ambiente=7\r\n");
    EXPECT_THROW(edoc::criarComponenteCTe(901), fiscal::FiscalError);
}

TEST_F(EdocTest, TheSetUpFolderIsTheProgramsUnlessSet)
{
    EXPECT_EQ(edoc::pastaConfiguracaoComponentes(), dir.path() + '/');
    // An empty folder returns to the program's own directory. Both forms end in a slash, so a file
    // name can be appended directly.
    edoc::setPastaConfiguracaoComponentes({});
    EXPECT_EQ(edoc::pastaConfiguracaoComponentes(), QCoreApplication::applicationDirPath() + '/');
}

} // namespace
