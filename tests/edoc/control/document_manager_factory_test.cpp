/*
 * Exercises how edoc::criarGerenciadorEdoc sets up a manager for a company and how
 * activeNativeManager and activeServerManager follow the managers as they come and go. The fixture
 * installs a creation hook that stores a recording window in the Windows object and hands the
 * factory a reference to it; the tests then read the window's fiscal components and the globals.
 * Dropping a reference, asking for release and closing are separate events here, because the
 * windows belong to the application object and not to the callers. The hook has to be installed
 * before a test calls the factory, and tear-down removes it before the windows go.
 */
#include "edoc/api/document_manager_factory.h"
#include "edoc/api/native_manager.h"
#include "edoc/api/server_manager.h"
#include "platform/db/query.h"
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/fiscal/cte/tspd_cte.h"
#include "platform/fiscal/mdfe/tspd_mdfe.h"
#include "platform/fiscal/nfe/tspd_nfce.h"
#include "platform/fiscal/nfe/tspd_nfe.h"
#include "tests/edoc/edoc_fixture.h"
#include "tests/edoc/empty_edoc_contract.h"
#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Declared ahead because the two classes need each other: a window keeps a reference to its
// application, which stores the windows. The constructor and close() are therefore defined after
// both.
class Windows;

// A native manager window with real components, as the window leaves them before the factory's set-up.
// Like the window it belongs to the application (Windows) and frees itself when closed.
class RecordingNative : public edoc::IImplementsEdoc, public edoc::NativeManager {
public:
    explicit RecordingNative(Windows& app);

    // Destroys this object through the application, so nothing of the window may be touched once
    // the call returns.
    void close();
    // Public, with no accessor among the overrides, so the tests read it directly to see that the
    // set-up passed it by.
    fiscal::TspdNFCe spdNFCe;
    // Set by releaseWindow and acted on by Windows::handleReleases. Between the two the window
    // still exists and can be inspected.
    bool releasePending = false;

    // The three accessors hand out the window's own components, so what the factory writes through
    // them is what the tests read back.
    fiscal::TspdNFe& spdNFe() override { return nfe_; }
    fiscal::TspdCTe& spdCTe() override { return cte_; }
    fiscal::TspdMDFe& spdMDFe() override { return mdfe_; }
    void releaseWindow() override;

    // From here to previewAbastecimentoViagem each override records a test failure. Those that
    // must return something use the comma operator: unexpected() runs first, then the empty value,
    // null pointer or placeholder query is returned.
    void parametroControleDataFaturamento(int, const QString&, int) override { unexpected(); }
    void gerenciarRomaneio() override { unexpected(); }
    void gerenciarCTe() override { unexpected(); }
    void gerenciarMDFe() override { unexpected(); }
    void gerenciarViagem() override { unexpected(); }
    void gerenciarNFSe(int) override { unexpected(); }
    void gerenciarOrdemCompra(int) override { unexpected(); }
    edoc::TNFe gerenciarNFe(int) override { return unexpected(), edoc::TNFe(); }
    void fncSetIdentificador(const QString&) override { unexpected(); }
    void fncSetEmitenteCTe(double) override { unexpected(); }
    db::Query* selecionarNFe() override { return unexpected(), nullptr; }
    db::Query* selecionarCTe() override { return unexpected(), nullptr; }
    void InformacoesDoCancelamento(ui::Component*) override { unexpected(); }
    db::Query& Q_NFeSelecionada() override { return unexpected(), query_; }
    db::Query& Q_ParametrosVendas() override { return unexpected(), query_; }
    ui::TabSheet* TabSheetRomaneio() override { return unexpected(), nullptr; }
    void resolverNFeFacade(db::Query&) override { unexpected(); }
    ui::RichLog* RichProgresso() override { return unexpected(), nullptr; }
    frame::TRetornoManager InutilizarNFe(const QString&, const QString&, const QString&, const QString&, const QString&,
                                         const QString&, const QString&) override
    {
        return unexpected(), frame::TRetornoManager();
    }
    void imprimeCartaFrete(bool) override { unexpected(); }
    void previewAbastecimentoViagem(bool) override { unexpected(); }

private:
    // ADD_FAILURE is not fatal: it marks the test as failed and execution goes on, so the calling
    // override still returns normally.
    static void unexpected() { ADD_FAILURE() << "the factory used the manager beyond its set-up"; }
    Windows& app_;
    fiscal::TspdNFe nfe_;
    fiscal::TspdCTe cte_;
    fiscal::TspdMDFe mdfe_;
    db::Query query_;
};

// The application object: owns the manager windows.
class Windows {
public:
    // Kept in creation order, so back() is the newest. Growth of the vector moves the unique_ptrs
    // and not the windows, which keeps the raw pointers held by the tests and references valid.
    std::vector<std::unique_ptr<RecordingNative>> natives;
    int released = 0; // references dropped by the callers
    // Precondition: w is still in natives, since erase needs an iterator to an element. The window
    // is destroyed inside this call.
    void free(RecordingNative* w)
    {
        natives.erase(std::find_if(natives.begin(), natives.end(), [w](const auto& p) { return p.get() == w; }));
    }
    // The pending events run: released windows go.
    void handleReleases()
    {
        std::erase_if(natives, [](const auto& p) { return p->releasePending; });
    }
    // Compares addresses without dereferencing w, so it can be asked about a window that is
    // already gone. A later window placed at the same address would count as alive.
    bool alive(const RecordingNative* w) const
    {
        return std::any_of(natives.begin(), natives.end(), [w](const auto& p) { return p.get() == w; });
    }
};

RecordingNative::RecordingNative(Windows& app)
    : app_(app)
{
    // The common base lets one loop cover the four component types. The values differ from those
    // of companies 901 and 902, so a component that still shows them was not configured by the
    // factory.
    for (fiscal::FiscalComponent* c : std::initializer_list<fiscal::FiscalComponent*>{&nfe_, &cte_, &mdfe_, &spdNFCe}) {
        c->setCNPJ(QStringLiteral("99999999000199"));
        c->setUF(QStringLiteral("RS"));
        c->setCaminhoCertificado(QStringLiteral("/janela/certificado.pfx"));
    }
}

void RecordingNative::close() { app_.free(this); }

// As a window's release: freed once the current event has been handled.
void RecordingNative::releaseWindow() { releasePending = true; }

class DocumentManagerFactory : public edoctest::EdocTest {
protected:
    void SetUp() override
    {
        EdocTest::SetUp();
        // The window enters the vector before the reference is made, so a set-up that fails later
        // still leaves it there to be examined. The lambda captures this and must not outlive the
        // fixture.
        edoc::eDocNativoCreation().install([this] {
            windows.natives.push_back(std::make_unique<RecordingNative>(windows));
            // The custom deleter only counts: the end of a reference must not destroy a window
            // owned by the vector.
            return edoc::IImplementsEdocRef(windows.natives.back().get(),
                                            [this](edoc::IImplementsEdoc*) { ++windows.released; });
        });
        for (const char* name : {"nfeConfig.ini", "cteConfig.ini", "mdfeConfig.ini", "nfceConfig.ini"})
            config(QLatin1String(name), "Ambiente=1\r\n");
    }
    void TearDown() override
    {
        // Both hooks are emptied for every test, although only one installs the second. That one
        // captures a vector local to the test body, which no longer exists at this point.
        edoc::eDocNativoCreation().install({});
        edoc::eDocCreation().install({});
        windows.natives.clear();
        EdocTest::TearDown();
    }
    // Gives null for a manager of another class. The raw pointer stays usable after a temporary
    // reference has died, because the window lives on in windows.
    RecordingNative* created(const edoc::IImplementsEdocRef& m) { return dynamic_cast<RecordingNative*>(m.get()); }

    Windows windows;
};

TEST_F(DocumentManagerFactory, TheGlobalNamesTheManagerCreatedLastAndNeverAGoneOne)
{
    EXPECT_EQ(edoc::activeNativeManager(), nullptr);
    // The returned reference is a temporary that ends with this statement; two such calls bring
    // released to 2.
    RecordingNative* first = created(edoc::criarGerenciadorEdoc(901));
    RecordingNative* second = created(edoc::criarGerenciadorEdoc(901));
    ASSERT_NE(first, second);
    EXPECT_EQ(windows.released, 2); // the callers' references are gone, the windows are not
    EXPECT_TRUE(windows.alive(first));
    EXPECT_EQ(edoc::activeNativeManager(), second);

    first->close(); // an older window going leaves the global alone
    EXPECT_EQ(edoc::activeNativeManager(), second);
    second->close();
    EXPECT_EQ(edoc::activeNativeManager(), nullptr);

    // Held in a variable this time, so its reference lasts to the end of the test. The global,
    // null after the last close, is set again by a new creation.
    edoc::IImplementsEdocRef third = edoc::criarGerenciadorEdoc(902);
    EXPECT_EQ(edoc::activeNativeManager(), created(third));
    EXPECT_EQ(created(third)->spdCTe().CNPJ(), edoctest::cnpj902);
}

TEST_F(DocumentManagerFactory, NFeCTeAndMDFeGetTheCompanyNFCeIsNotTouched)
{
    for (int empresa : {901, 902}) {
        SCOPED_TRACE(empresa);
        RecordingNative* m = created(edoc::criarGerenciadorEdoc(empresa));
        const QString cnpj = QLatin1String(empresa == 901 ? edoctest::cnpj901 : edoctest::cnpj902);
        // 902's state has no talmo_mat.estado row: its settings load all the same
        const QString uf = empresa == 901 ? QStringLiteral("SP") : QStringLiteral("ZZ");
        for (fiscal::FiscalComponent* c :
             std::initializer_list<fiscal::FiscalComponent*>{&m->spdNFe(), &m->spdCTe(), &m->spdMDFe()}) {
            EXPECT_EQ(c->CNPJ(), cnpj);
            EXPECT_EQ(c->UF(), uf);
            EXPECT_EQ(c->CaminhoCertificado(), certificado());
            // Creation succeeds for both companies; for 902 the error comes only when the
            // certificate's expiry is asked for.
            if (empresa == 901)
                EXPECT_TRUE(c->VencimentoCertificado().isValid());
            else
                EXPECT_THROW(c->VencimentoCertificado(), fiscal::FiscalError); // empty password
        }
        EXPECT_EQ(m->spdNFCe.CNPJ(), "99999999000199");
        EXPECT_EQ(m->spdNFCe.CaminhoCertificado(), "/janela/certificado.pfx");
        // The logo is set per company as well: 901 has a path, 902 ends up with an empty one.
        EXPECT_EQ(m->spdMDFe().DAMDFESettings().LogotipoEmitente,
                  empresa == 901 ? QStringLiteral("/logos/empresa901.bmp") : QString());
    }
}

// The components are configured NFe, CTe, MDFe: a bad file stops the set-up there; the error reaches the
// caller, the new window is released and no native manager is left.
TEST_F(DocumentManagerFactory, ASetUpErrorReachesTheCallerAndReleasesTheWindow)
{
    const char* files[] = {"nfeConfig.ini", "cteConfig.ini", "mdfeConfig.ini"};
    // The index bad serves both as the file that is broken and as the number of components
    // configured before the error.
    for (int bad = 0; bad < 3; ++bad) {
        SCOPED_TRACE(files[bad]);
        // Rewrites the three files so that the previous round's 7 is gone. The value 0 differs
        // from the 1 an unconfigured component reports, which makes the two states distinguishable
        // below.
        for (const char* name : files)
            config(QLatin1String(name), "Ambiente=0\r\n");
        // An earlier, properly created window stays open to show that the failure affects only the
        // new one.
        RecordingNative* before = created(edoc::criarGerenciadorEdoc(901));
        config(QLatin1String(files[bad]), "Ambiente=7\r\n");
        try {
            edoc::criarGerenciadorEdoc(902);
            ADD_FAILURE() << "no error";
        } catch (const fiscal::FiscalError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(files[bad]))) << e.message().toStdString();
        }
        // The global becomes null and does not fall back to the earlier window, although that one
        // is still open.
        EXPECT_EQ(edoc::activeNativeManager(), nullptr);
        ASSERT_EQ(windows.natives.size(), 2u);
        // The failed call returned no reference, so the window is reached through the application
        // object.
        RecordingNative* failed = windows.natives.back().get();
        EXPECT_TRUE(failed->releasePending);
        EXPECT_FALSE(before->releasePending);
        fiscal::FiscalComponent* components[] = {&failed->spdNFe(), &failed->spdCTe(), &failed->spdMDFe()};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(files[i]);
            // With bad = 1, the NFe component has 902's CNPJ and Ambiente 0, while CTe and MDFe
            // keep 99999999000199 and 1.
            EXPECT_EQ(components[i]->CNPJ(), i < bad ? edoctest::cnpj902 : "99999999000199");
            EXPECT_EQ(components[i]->Ambiente(), i < bad ? 0 : 1);
        }
        windows.handleReleases();
        EXPECT_FALSE(windows.alive(failed));
        EXPECT_TRUE(windows.alive(before));
        // Leaves natives empty, so the count of two holds again in the next round.
        before->close();
    }
}

TEST_F(DocumentManagerFactory, TheDocumentServerManagerIsKeptInItsOwnGlobal)
{
    // Its overrides do nothing or return placeholders and, unlike those of RecordingNative, record
    // no failure when called.
    class RecordingServer : public edoctest::ContratoEdocVazio, public edoc::ServerManager {
    public:
        void dadosCancelamento(const QString&, const QString&, int, int, int, bool) override { }
        db::Query& Q_NFeSelecionada() override { return query; }
        db::Query& Q_ParametrosVendas() override { return query; }
        ui::TabSheet* TabSheetRomaneio() override { return nullptr; }
        void resolverNFeFacade(db::Query&) override { }
        ui::RichLog* RichProgresso() override { return nullptr; }
        db::Query& Q_NotaFiscal() override { return query; }
        db::Query& Q_ItemNota() override { return query; }
        db::Query query;
    };
    // Owns the servers; the hook's deleter does nothing, so they live until the vector is cleared,
    // whatever happens to the references.
    std::vector<std::unique_ptr<RecordingServer>> servers;
    edoc::eDocCreation().install([&servers] {
        servers.push_back(std::make_unique<RecordingServer>());
        return edoc::IImplementsEdocRef(servers.back().get(), [](edoc::IImplementsEdoc*) {});
    });
    // With this setting the factory takes 901's manager from the eDocCreation hook. Company 902 is
    // not updated and still gets a native manager further down.
    tests::execSql(QStringLiteral("UPDATE talmo_nfe.parametros SET mensageiro = 'M' WHERE codigo_empresa = 901"));
    edoc::criarGerenciadorEdoc(901);
    edoc::criarGerenciadorEdoc(901);
    ASSERT_EQ(servers.size(), 2u);
    EXPECT_EQ(edoc::activeServerManager(), servers[1].get());
    EXPECT_EQ(edoc::activeNativeManager(), nullptr);
    RecordingNative* native = created(edoc::criarGerenciadorEdoc(902));
    EXPECT_EQ(edoc::activeNativeManager(), native);
    EXPECT_EQ(edoc::activeServerManager(), servers[1].get()); // a native manager leaves it alone
    // Destroying the servers is what resets the global; the test makes no other call to clear it.
    servers.clear();
    EXPECT_EQ(edoc::activeServerManager(), nullptr);
}

} // namespace
