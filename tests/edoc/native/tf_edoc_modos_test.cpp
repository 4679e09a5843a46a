// Emission modes, service status, certificate warning and EPEC watch of the native manager, against the
// fake tax authority (TLS, the test A1) and the real database.
#include "edoc/api/manager_dialogs.h"
#include "edoc/native/tf_edoc_nativo.h"
#include "platform/db/query.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/group_box.h"
#include "platform/ui/label.h"
#include "platform/ui/memo.h"
#include "platform/ui/panel.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/timer.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/edoc/native/native_manager_fixture.h"
#include "tests/peers/fake_tax_authority.h"
#include "tests/support/reference_files.h"
#include "tests/support/test_database.h"
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QTimeZone>

namespace {

using edoc::TF_eDoc_Nativo;
using peers::FakeTaxAuthority;

// Minimal EPEC dialog, window and dialog interface in one object. A test installs it through
// eDocContingenciaEPECCreation so that it can compare the global pointer with the object it made
// and see when that object is deleted.
class DialogoEPEC : public ui::Form, public edoc::DialogoContingenciaEPEC {
public:
    // The object name is the key under which the test registers its modal script, so the two
    // strings must stay equal.
    explicit DialogoEPEC(ui::Form* owner)
        : ui::Form(owner, QStringLiteral("DialogoEPEC"))
    {
    }
    // The object is its own window, so whoever holds the interface pointer reaches the form
    // without a cast.
    ui::Form* form() override { return this; }
};

// Builds a complete configuration that points the CTe, NFe and MDFe components at the fake
// authority, then lets a test work on the window while it is shown. The window is opened by
// naJanela, not by SetUp, so a test can still change the database, the ini files or the fake's
// answers before the entry's status query runs.
class ModosTest : public edoctest::NativeManagerTest {
protected:
    void SetUp() override
    {
        // The base comes first: the steps below use the directory, the config helper and the
        // database that it provides.
        NativeManagerTest::SetUp();
        // SP has its own authoriser and the other states share SVRS. ZZ is listed here as well,
        // but the tests expect no contingency server for it, which makes it the example of a state
        // without one.
        QByteArray servers = "[UF]\r\nSP=SP\r\nCE=SVRS\r\nAM=SVRS\r\nMG=SVRS\r\nZZ=SVRS\r\n";
        // The states' contingency servers as shipped.
        QFile shipped(QStringLiteral(CTE_SOURCE_DIR "/platform/fiscal/cte/cte-servidores.ini"));
        // A failed open is recorded but does not stop SetUp. The slice below would then have no
        // [SVC] text to copy.
        EXPECT_TRUE(shipped.open(QIODevice::ReadOnly));
        const QByteArray all = shipped.readAll();
        const int from = int(all.indexOf("[SVC]"));
        // Copies from "[SVC]" through the line break before the next section. With the header at
        // 100 and "\n[" at 160 the length is 160 - 100 + 1 = 61, so byte 160, the line break, is
        // included and the next appended header starts on a line of its own. This relies on
        // another section following [SVC] in the shipped file.
        servers += all.mid(from, all.indexOf("\n[", from + 1) - from + 1);
        for (const char* section : {"SP.2", "SVRS.2", "SVC-RS.2", "SVC-SP.2"}) {
            // The dot of the section name becomes a dash in the path, so SP.2 is served under
            // /SP-2. The tests then count the requests by the name without the suffix, as in
            // requestsAt("SP").
            const QByteArray base = fake.baseUrl().toUtf8() + '/' + QByteArray(section).replace('.', '-');
            servers += "[" + QByteArray(section) + "]\r\n";
            // One address per service, for example CTeStatusServicoV4 of SP.2 at
            // /SP-2/CTeStatusServicoV4.asmx. The NFe status service is left out here, and the
            // consumer note test adds it in a file of its own.
            for (const char* service : {"CTeRecepcaoSincV4", "CTeConsultaV4", "CTeStatusServicoV4", "CTeRecepcaoEventoV4"})
                servers += QByteArray(service) + "=" + base + "/" + service + ".asmx\r\n";
        }
        tests::writeFile(dir.filePath(QStringLiteral("servidores.ini")), servers);
        // The issuer of the fake's TLS certificate goes into the file named by
        // ArquivoCertificadosAC, so the connection can be verified like a real one.
        tests::writeFile(dir.filePath(QStringLiteral("ca.pem")), peers::testAuthority().certificatePem);
        // Settings shared by the three components. The time-outs of one second keep a stalled
        // authority cheap: a query that gets no answer costs a test about a second.
        const QByteArray comum = "Ambiente=1\r\nArquivoServidores=" + dir.filePath(QStringLiteral("servidores.ini")).toUtf8()
                                 + "\r\nArquivoCertificadosAC=" + dir.filePath(QStringLiteral("ca.pem")).toUtf8()
                                 + "\r\nTempoLimiteConexao=1\r\nTempoLimiteResposta=1\r\n";
        // The schema directory is given to the CTe component alone. The NFe and MDFe files hold
        // just the common settings.
        config(QStringLiteral("cteConfig.ini"), comum + "DiretorioEsquemas=" + tests::cteSchemaDir().toUtf8() + "\r\n");
        config(QStringLiteral("nfeConfig.ini"), comum);
        config(QStringLiteral("mdfeConfig.ini"), comum);
        // Ambiente=1 in the ini files goes with environment 2 at the fake: the window then reads
        // Homologação and the status queries are accepted.
        // AnotherEnvironmentIsRefusedByTheAuthority sets 1 here and gets a rejection.
        fake.setEnvironment(2);
        // Threshold of the certificate warning in days. CertificateExpiryWarnings depends on it:
        // 29 days left gives a warning, 30 does not.
        tests::execSql(QStringLiteral("UPDATE talmo_nfe.parametros SET qtd_dias_notificacao = 30 WHERE codigo_empresa = 901"));
        // The CTe is created before the list that refers to it by its id.
        cte(97101, QStringLiteral("D"), 1);
        lista(15, {97101});
    }

    // The CTe entry shown; look at the window while it is up.
    void naJanela(std::function<void(TF_eDoc_Nativo&)> look)
    {
        // The callback has to be registered before gerenciarCTe, which shows the window and
        // returns after it has closed. When the callback runs, the entry's status query has
        // already been answered, so the request counts start at one for SP and not at zero.
        whileShown(std::move(look));
        manager()->gerenciarCTe();
    }
    static QStringList itens(const TF_eDoc_Nativo& w) { return w.comboModo->items(); }

    // Googletest builds a new fixture for each test, so the request counters and programmed
    // answers start fresh. As a member it exists before SetUp runs, which needs its base address
    // for the server list.
    FakeTaxAuthority fake;
};

// ---- mode lists and forms

TEST_F(ModosTest, ModeListsFollowTheState)
{
    // One row per state, with the list and the caption expected from the NFe and the CTe loader.
    // The two follow separate assignments: for AM the NFe list offers SVC-RS while the CTe list
    // offers SVC-SP.
    struct Caso {
        const char* uf;
        QStringList nfe;
        const char* rotuloNFe;
        QStringList cte;
        const char* rotuloCTe;
    } casos[] = {
        {"SP", {"Normal", "SVC-AN", "EPEC"}, "Situação SVC-AN", {"Normal", "FS-DA", "SVC-RS", "EPEC", "NFF"}, "Situação SVC-RS"},
        {"CE", {"Normal", "SVC-AN", "EPEC"}, "Situação SVC-AN", {"Normal", "FS-DA", "SVC-SP", "EPEC", "NFF"}, "Situação SVC-SP"},
        {"AM", {"Normal", "SVC-RS", "EPEC"}, "Situação SVC-RS", {"Normal", "FS-DA", "SVC-SP", "EPEC", "NFF"}, "Situação SVC-SP"},
        {"ZZ", {"Normal", "EPEC"}, "Situação SCAN", {"Normal", "FS-DA", "EPEC", "NFF"}, "Situação SCAN"},
    };
    naJanela([&](TF_eDoc_Nativo& w) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.uf);
            // Back to the neutral caption before a load. The loaders replace it when the state has
            // a contingency server and otherwise leave it alone, so without this line the ZZ row
            // would still show the SVC-SP caption of AM.
            w.lblSituacaoScan->setCaption(QStringLiteral("Situação SCAN"));
            w.spdNFe_.setUF(QLatin1String(c.uf));
            w.carregarModosNFe();
            EXPECT_EQ(itens(w), c.nfe);
            EXPECT_EQ(w.lblSituacaoScan->caption(), QString::fromUtf8(c.rotuloNFe));
            w.lblSituacaoScan->setCaption(QStringLiteral("Situação SCAN"));
            w.spdCTe_.setUF(QLatin1String(c.uf));
            w.carregarModosCTe();
            EXPECT_EQ(itens(w), c.cte);
            EXPECT_EQ(w.lblSituacaoScan->caption(), QString::fromUtf8(c.rotuloCTe));
        }
        // The MDFe list and the plain one are loaded without setting a state first, which is why
        // they stand outside the loop.
        w.carregarModosMDFe();
        EXPECT_EQ(itens(w), (QStringList{"Normal", "Contingência"}));
        w.carregarModoNormal();
        EXPECT_EQ(itens(w), QStringList{"Normal"});
    });
}

TEST_F(ModosTest, EachCaptionYieldsItsForm)
{
    naJanela([&](TF_eDoc_Nativo& w) {
        // The codes belong to the document type, not to the caption: EPEC is 2 here but 4 for the
        // NFe below, and NFF is 3 here while the NFe falls back to 1.
        const std::pair<const char*, int> cte[] = {{"Normal", 1}, {"FS-DA", 5}, {"SVC-RS", 7}, {"SVC-SP", 8}, {"EPEC", 2}, {"NFF", 3}};
        // Filled by hand, because none of the lists loaded for a state holds SVC-RS and SVC-SP
        // together.
        w.comboModo->setItems({"Normal", "FS-DA", "SVC-RS", "SVC-SP", "EPEC", "NFF"});
        for (const auto& [legenda, codigo] : cte) {
            w.comboModo->setText(QLatin1String(legenda));
            EXPECT_EQ(w.obterFormaEmissaoCTe().codigo, codigo) << legenda;
            EXPECT_EQ(w.obterFormaEmissaoCTe().descricao, QLatin1String(legenda));
        }
        const std::pair<const char*, int> nfe[] = {{"Normal", 1}, {"SVC-AN", 6}, {"SVC-RS", 7}, {"EPEC", 4}, {"NFF", 1}};
        w.comboModo->setItems({"Normal", "SVC-AN", "SVC-RS", "EPEC", "NFF"});
        for (const auto& [legenda, codigo] : nfe) {
            w.comboModo->setText(QLatin1String(legenda));
            EXPECT_EQ(w.obterFormaEmissaoNFe().codigo, codigo) << legenda;
        }
        // With nothing selected the form falls back to 1, the normal one, so callers need no check
        // for an empty choice.
        w.comboModo->setItemIndex(-1);
        EXPECT_EQ(w.obterFormaEmissaoCTe().codigo, 1);
        w.carregarModosMDFe();
        // The description of an MDFe form is not the text in the list: entry 1 reads Contingência,
        // while the form carries CONTINGENCIA, in capitals and without the accent.
        w.comboModo->setItemIndex(1);
        EXPECT_EQ(w.obterFormaEmissaoMDFe().codigo, 2);
        EXPECT_EQ(w.obterFormaEmissaoMDFe().descricao, QStringLiteral("CONTINGENCIA"));
        w.comboModo->setItemIndex(0);
        EXPECT_EQ(w.obterFormaEmissaoMDFe().codigo, 1);
        EXPECT_EQ(w.obterFormaEmissaoMDFe().descricao, QStringLiteral("NORMAL"));
    });
}

TEST_F(ModosTest, PickingAModeAsksAndChangesTheComponentOrPutsTheListBack)
{
    naJanela([&](TF_eDoc_Nativo& w) {
        // The list and the permission are preconditions for the picks below. If either failed, the
        // queued answers would no longer match the dialogs, so the test stops here.
        ASSERT_EQ(itens(w), (QStringList{"Normal", "FS-DA", "SVC-RS", "EPEC", "NFF"}));
        ASSERT_TRUE(w.vPermiteContigenciaFSDA);
        // Yes: the component's mode, the reason box and the message.
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja realmente mudar o Modo de Transmissão?"))
            .answer(ui::mrOk, QStringLiteral("Modo de Emissão alterado com sucesso para Contingência SVC-RS\rInforme o Motivo da Contingência."));
        // pickEntry acts as the user's choice and so sets off the question. The two queued answers
        // are used in order, Yes for the question and OK for the message that follows the change.
        ui::testing::pickEntry(w.comboModo, QStringLiteral("SVC-RS"));
        EXPECT_EQ(w.spdCTe_.ModoOperacao(), fiscal::moSVCRS);
        EXPECT_TRUE(w.GroupBoxMotivoContingencia->visible());
        EXPECT_EQ(w.obterFormaEmissaoCTe().codigo, 7);
        // Pending events run first so that the reason box, just made visible, is laid out and
        // painted in the picture.
        ui::testing::processEvents();
        ui::testing::grab(&w, png(QStringLiteral("gerenciador_contingencia.png")));
        // FS-DA hides the reason box.
        session->dialogs.answer(ui::mrYes).answer(ui::mrOk, QStringLiteral("Contingência FS-DA"));
        ui::testing::pickEntry(w.comboModo, QStringLiteral("FS-DA"));
        EXPECT_EQ(w.spdCTe_.ModoOperacao(), fiscal::moFSDA);
        EXPECT_FALSE(w.GroupBoxMotivoContingencia->visible());
        // No: the list shows again the mode in force, the component keeps it.
        session->dialogs.answer(ui::mrNo, QStringLiteral("Deseja realmente mudar"));
        // The pick moves the list to EPEC before the question is answered. After No the list has
        // to return to FS-DA, because obterFormaEmissaoCTe reads the caption and would otherwise
        // report a form the component is not in.
        ui::testing::pickEntry(w.comboModo, QStringLiteral("EPEC"));
        EXPECT_EQ(w.comboModo->text(), QStringLiteral("FS-DA"));
        EXPECT_EQ(w.obterFormaEmissaoCTe().codigo, 5);
        EXPECT_EQ(w.spdCTe_.ModoOperacao(), fiscal::moFSDA);
        // Back to normal: reason cleared, the normal message.
        w.ComboBoxMotivoContingencia->setItemIndex(0);
        session->dialogs.answer(ui::mrYes).answer(ui::mrOk, QStringLiteral("Modo de Emissão alterado com sucesso para Normal"));
        ui::testing::pickEntry(w.comboModo, QStringLiteral("Normal"));
        EXPECT_EQ(w.spdCTe_.ModoOperacao(), fiscal::moNormal);
        // Index 0 was set just before the pick, so -1 here shows that the change to the normal
        // mode cleared the reason.
        EXPECT_EQ(w.ComboBoxMotivoContingencia->itemIndex(), -1);
        // Nothing left in the queue means that each scripted dialog was really shown. A missing
        // question would otherwise go unnoticed.
        EXPECT_EQ(session->dialogs.pending(), 0);
    });
}

TEST_F(ModosTest, FsdaNotPermittedIsGreyAndRefusedWithoutAQuestion)
{
    // Set before the window opens, which reads the permission on entry into
    // vPermiteContigenciaFSDA.
    tests::execSql(QStringLiteral("UPDATE talmo_ven.parametros SET permite_contigencia_fsda = 0 WHERE codigo_empresa = 901"));
    naJanela([&](TF_eDoc_Nativo& w) {
        EXPECT_FALSE(w.vPermiteContigenciaFSDA);
        // Entry 1 is FS-DA in the list for SP. It is drawn in grey, and when selected it keeps a
        // white background, so it does not look like something that can be chosen. Entry 0 is the
        // ordinary black for comparison.
        EXPECT_EQ(w.comboModoDrawItem(1, false).text, QColor(128, 128, 128));
        EXPECT_EQ(w.comboModoDrawItem(1, true).background, QColor(Qt::white));
        EXPECT_EQ(w.comboModoDrawItem(0, false).text, QColor(Qt::black));
        session->dialogs.answer(ui::mrOk, QStringLiteral("O Modo \"FS-DA\" está desabilitado nos Parâmetros Comerciais."));
        ui::testing::pickEntry(w.comboModo, QStringLiteral("FS-DA"));
        EXPECT_EQ(w.comboModo->itemIndex(), 0);
        EXPECT_EQ(w.spdCTe_.ModoOperacao(), fiscal::moNormal);
        // A single dialog was shown, the refusal. The question about changing the mode would have
        // made it two.
        EXPECT_EQ(session->dialogs.shown().size(), 1u);
        // After another mode was chosen the refusal shows that one again.
        session->dialogs.answer(ui::mrYes).answer(ui::mrOk, QStringLiteral("Contingência EPEC"));
        ui::testing::pickEntry(w.comboModo, QStringLiteral("EPEC"));
        session->dialogs.answer(ui::mrOk, QStringLiteral("desabilitado"));
        ui::testing::pickEntry(w.comboModo, QStringLiteral("FS-DA"));
        // The refusal goes back to the mode in force, not to the first entry. The earlier check
        // could not tell these apart, because there Normal was both.
        EXPECT_EQ(w.comboModo->text(), QStringLiteral("EPEC"));
        EXPECT_EQ(w.spdCTe_.ModoOperacao(), fiscal::moEPEC);
        EXPECT_EQ(session->dialogs.pending(), 0);
    });
}

// ---- service status

TEST_F(ModosTest, StatusOfTheAuthorityAndOfItsContingencyServer)
{
    // Each row gives the status code of SP, that of SVC-RS and whether SP stalls, then the two
    // label texts expected. In the last row SP runs into its time-out while SVC-RS still answers,
    // so one failure must not spoil the other label.
    struct Caso {
        const char* nome;
        int sp;
        int svc;
        bool trava;
        const char* sefaz;
        const char* scan;
    } casos[] = {
        {"107 e SVC 113", 107, 113, false, "Serviço em operação",
         "Serviço SVC em operação. Desativação prevista para a UF em 31/12/26, às 23:59 horas"},
        {"108 e SVC 107", 108, 107, false, "Serviço Paralisado Momentaneamente (curto prazo)", "Serviço em operação"},
        {"109 e SVC 114", 109, 114, false, "Serviço Paralisado sem Previsão", "SVC-[SP/RS] desabilitada pela SEFAZ de Origem"},
        {"parada", 107, 107, true, "Não foi possível verificar o status do serviço", "Serviço em operação"},
    };
    naJanela([&](TF_eDoc_Nativo& w) {
        // At the entry: SP and its contingency server (SVC-RS), once each.
        EXPECT_EQ(fake.requestsAt("SP"), 1);
        // The contingency server is the one the shipped [SVC] section gives for SP. The zero for
        // SVC-SP shows that the other one is left alone.
        EXPECT_EQ(fake.requestsAt("SVC-RS"), 1);
        EXPECT_EQ(fake.requestsAt("SVC-SP"), 0);
        EXPECT_EQ(w.lblSefaz->caption(), QStringLiteral("Serviço em operação"));
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            fake.setStatusService("SP", c.sp);
            fake.setStatusService("SVC-RS", c.svc);
            fake.setMisbehaviour("SP", c.trava ? FakeTaxAuthority::Misbehaviour::Stall : FakeTaxAuthority::Misbehaviour::None);
            // Neither mode is the normal one, so the query has to reach both servers whatever the
            // mode is. With moSVCSP set, SP's contingency status must still come from SVC-RS,
            // which the zero count for SVC-SP after the loop confirms.
            for (const fiscal::TModoOperacao modo : {fiscal::moSVCSP, fiscal::moEPEC}) {
                w.spdCTe_.setModoOperacao(modo);
                // Counts taken before the query, so that the checks below measure one call.
                // Exactly one more request per server also rules out a second try when SP stalls.
                const int sp = fake.requestsAt("SP"), svc = fake.requestsAt("SVC-RS");
                w.consultarStatusCTeComponente();
                EXPECT_EQ(w.lblSefaz->caption(), QString::fromUtf8(c.sefaz));
                EXPECT_EQ(w.lblScan->caption(), QString::fromUtf8(c.scan));
                EXPECT_EQ(w.lblScan->toolTip(), QString::fromUtf8(c.scan)) << "the hint holds the whole text";
                // Whatever the query does with the mode, it must be back afterwards, also when SP
                // timed out. Otherwise a mere status check would change how the next document is
                // sent.
                EXPECT_EQ(w.spdCTe_.ModoOperacao(), modo);
                EXPECT_EQ(fake.requestsAt("SP"), sp + 1);
                EXPECT_EQ(fake.requestsAt("SVC-RS"), svc + 1);
            }
        }
        EXPECT_EQ(fake.requestsAt("SVC-SP"), 0);
        EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join('\n').toStdString();
    });
}

TEST_F(ModosTest, AStateWithoutContingencyServerAndTheOtherComponents)
{
    naJanela([&](TF_eDoc_Nativo& w) {
        // The state is changed on the component after the entry's query, so the next call alone
        // decides the label.
        w.spdCTe_.setUF(QStringLiteral("ZZ"));
        w.consultarStatusCTeComponente();
        EXPECT_EQ(w.lblScan->caption(), QStringLiteral("UF não possui servidor de SCAN"));
        // The NFe and NFCe components do not transmit yet, the MDFe has no server list here: both labels say so,
        // their modes stay.
        w.spdNFe_.setUF(QStringLiteral("SP"));
        // A mode other than the normal one, so that the check after the failed query shows it was
        // kept and not just left at its default.
        w.spdNFe_.setModoOperacao(fiscal::moEPEC);
        w.consultarStatusNFeComponente();
        EXPECT_EQ(w.lblSefaz->caption(), QStringLiteral("Não foi possível verificar o status do serviço"));
        EXPECT_EQ(w.lblScan->caption(), QStringLiteral("Não foi possível verificar o status do serviço"));
        EXPECT_EQ(w.spdNFe_.ModoOperacao(), fiscal::moEPEC);
        // The list shows Normal, the NFe component is in EPEC: asked, the timer not started, the button off.
        w.carregarModosNFe();
        w.comboModo->setItemIndex(0);
        // Button and timer are put in the opposite of the state the entry's query left them in.
        // The button going off then proves that atualizarStatusNFe asked, and the timer staying
        // off that it was not started.
        w.btnAtualizaStatus->setEnabled(true);
        w.TimerAtualizaStatus->setEnabled(false);
        w.atualizarStatusNFe();
        EXPECT_FALSE(w.btnAtualizaStatus->enabled());
        EXPECT_FALSE(w.TimerAtualizaStatus->enabled());
        EXPECT_EQ(w.spdNFe_.ModoOperacao(), fiscal::moEPEC);
        // The NFe in EPEC form asks nothing.
        w.comboModo->setText(QStringLiteral("EPEC"));
        // Enabled beforehand, so that finding it still enabled means no query was made. The entry
        // shown in the list decides this: just above, the component was in EPEC too, but the list
        // showed Normal and the query went out.
        w.btnAtualizaStatus->setEnabled(true);
        w.atualizarStatusNFe();
        EXPECT_TRUE(w.btnAtualizaStatus->enabled());
        // The same check for the MDFe: a query that cannot be made leaves the contingency mode
        // set.
        w.spdMDFe_.setModoOperacao(fiscal::moContingencia);
        w.consultarStatusMDFeComponente();
        EXPECT_EQ(w.lblScan->caption(), QStringLiteral("Não foi possível verificar o status do serviço"));
        EXPECT_EQ(w.spdMDFe_.ModoOperacao(), fiscal::moContingencia);
    });
}

// A consumer note opened through gerenciarNFe: the NFCe component asks its state's NFCe authoriser at the
// entry and its answer is the label's; the NFe sections are not asked.
TEST_F(ModosTest, AConsumerNoteShowsTheNfceAuthoritysStatus)
{
    // Starts from the CTe server list, which already maps SP to its section, and adds the NFe
    // status service to it.
    QByteArray servers = tests::readFile(dir.filePath(QStringLiteral("servidores.ini")));
    // The section of the ordinary NFe is given a working address too. A wrong choice of section
    // would therefore reach the fake and show in lastPath as /SP-2/ instead of /SP-NFCe-2/.
    for (const char* section : {"SP-NFCe.2", "SP.2"}) {
        const QByteArray base = fake.baseUrl().toUtf8() + '/' + QByteArray(section).replace('.', '-');
        servers += "[" + QByteArray(section) + "]\r\nNFeStatusServico4=" + base + "/NFeStatusServico4.asmx\r\n";
    }
    tests::writeFile(dir.filePath(QStringLiteral("servidores-nfce.ini")), servers);
    // SetUp writes no nfceConfig.ini, so the NFCe component gets its file here, with its own
    // server list and the NFe schemas.
    config(QStringLiteral("nfceConfig.ini"),
           "Ambiente=1\r\nArquivoServidores=" + dir.filePath(QStringLiteral("servidores-nfce.ini")).toUtf8()
               + "\r\nArquivoCertificadosAC=" + dir.filePath(QStringLiteral("ca.pem")).toUtf8()
               + "\r\nDiretorioEsquemas=" + tests::nfeSchemaDir().toUtf8()
               + "\r\nTempoLimiteConexao=1\r\nTempoLimiteResposta=1\r\n");
    // The last two arguments add a column and its value to the inserted note. Model 65 is what
    // makes it a consumer note.
    nota(97611, 901, QStringLiteral(", modelo"), QStringLiteral(", '65'"));
    // 108 instead of 107, so that the entry's label can be told from the answer to the second
    // query.
    fake.setStatusService(QStringLiteral("SP-NFCe"), 108);
    // The entry's texts are copied out first, because the query made inside the callback
    // overwrites lblSefaz.
    QString sefaz, ambiente;
    whileShown([&](TF_eDoc_Nativo& w) {
        sefaz = w.lblSefaz->caption();
        ambiente = w.lblAmbiente->caption();
        fake.setStatusService(QStringLiteral("SP-NFCe"), 107);
        w.consultarStatusNFCeComponente();
        EXPECT_EQ(w.lblSefaz->caption(), QStringLiteral("Serviço em operação"));
        ui::testing::grab(&w, png(QStringLiteral("gerenciador_nfce_status.png")));
    });
    manager()->gerenciarNFe(97611);
    EXPECT_EQ(sefaz, QStringLiteral("Serviço Paralisado Momentaneamente (curto prazo)"));
    EXPECT_EQ(ambiente, QStringLiteral("Homologação"));
    // One request from the entry and one from the explicit call.
    EXPECT_EQ(fake.requestsAt(QStringLiteral("SP-NFCe")), 2);
    EXPECT_EQ(fake.lastPath(), QStringLiteral("/SP-NFCe-2/NFeStatusServico4.asmx"));
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join('\n').toStdString();
}

TEST_F(ModosTest, TheButtonAndTimerCycleAndAbroadNothingIsAsked)
{
    naJanela([&](TF_eDoc_Nativo& w) {
        // The entry's query disabled the button and started the timer (valid certificate).
        EXPECT_FALSE(w.btnAtualizaStatus->enabled());
        EXPECT_TRUE(w.TimerAtualizaStatus->enabled());
        // a CTe ticked or an operation's end enables the operation buttons, not the status button of a query
        w.habilitarBotoes(true, true);
        // habilitarBotoes must not hand back the status button while its timer runs. If it did,
        // ticking a CTe would let the user ask again before the waiting time is over.
        EXPECT_TRUE(w.btnEnvia->enabled());
        EXPECT_FALSE(w.btnAtualizaStatus->enabled());
        const int antes = fake.requests();
        w.btnAtualizaStatusClick(); // disabled: nothing
        EXPECT_EQ(fake.requests(), antes);
        // Shortened to 50 ms so that the test does not sit through the real interval.
        w.TimerAtualizaStatus->setInterval(50);
        QElapsedTimer t;
        t.start();
        // The timer fires from the event loop, so the loop has to be kept running. The limit of 5
        // s turns a timer that does not fire into a failed check instead of an endless wait.
        while (!w.btnAtualizaStatus->enabled() && t.elapsed() < 5000)
            ui::testing::processEvents();
        EXPECT_TRUE(w.btnAtualizaStatus->enabled());
        EXPECT_FALSE(w.TimerAtualizaStatus->enabled());
        w.habilitarBotoes(true, true); // given back by the timer: the operations leave it enabled
        EXPECT_TRUE(w.btnAtualizaStatus->enabled());
        ui::testing::click(w.btnAtualizaStatus);
        // Two more requests from one click, SP and its contingency server. The press also starts
        // the cycle again, with the button off and the timer on.
        EXPECT_EQ(fake.requests(), antes + 2);
        EXPECT_FALSE(w.btnAtualizaStatus->enabled());
        EXPECT_TRUE(w.TimerAtualizaStatus->enabled());
        w.habilitarBotoes(true, true);
        EXPECT_FALSE(w.btnAtualizaStatus->enabled());
        // Abroad: nothing, no request.
        tests::execSql(QStringLiteral("UPDATE talmo.config_talmo SET codigo_pais_empresa = 5860"));
        // Enabled by hand, because a disabled button ignores the press anyway and the missing
        // requests would then prove nothing. The window was already open when the country changed,
        // so the setting is read at the press.
        w.btnAtualizaStatus->setEnabled(true);
        w.btnAtualizaStatusClick();
        EXPECT_EQ(fake.requests(), antes + 2);
        EXPECT_TRUE(w.btnAtualizaStatus->enabled());
    });
}

TEST_F(ModosTest, AnotherEnvironmentIsRefusedByTheAuthority)
{
    // The fake now expects the other environment. The label has to carry the authority's own
    // rejection text, not the general one for a query that got no answer.
    fake.setEnvironment(1);
    naJanela([&](TF_eDoc_Nativo& w) {
        EXPECT_EQ(w.lblSefaz->caption(), QStringLiteral("Rejeição: Ambiente informado diverge do Ambiente de recebimento"));
    });
}

// ---- certificate

TEST_F(ModosTest, CertificateExpiryWarnings)
{
    // the days are counted on the server's calendar: the expiries are set in its zone
    const QDate hoje = tests::serverToday();
    const QTimeZone fuso(tests::queryValue(QStringLiteral("SELECT current_setting('TimeZone')")).toUtf8());
    // An invalid zone would make the expiry times below meaningless, so the test stops here.
    ASSERT_TRUE(fuso.isValid());
    // Days until the expiry and the warning expected. The rows sit on the edges: 30 is the
    // configured threshold and gives no text, 29 is the first day with a warning, 0 is the last
    // day and -1 is just past it.
    struct Caso {
        int dias;
        const char* aviso;
    } casos[] = {
        {30, ""},
        {29, "Faltam 29 Dia(s) para vencer o Certificado Digital!"},
        {0, "O Certificado Digital Vence Hoje!"},
        {-1, "O Certificado Digital expirou!"},
    };
    // Run under two default locales, because the expiry date must be worked out the same way
    // whatever the locale of the workstation is.
    for (const char* local : {"C", "pt_BR"}) {
        QLocale::setDefault(QLocale(QLatin1String(local)));
        naJanela([&](TF_eDoc_Nativo& w) {
            for (const Caso& c : casos) {
                SCOPED_TRACE(std::string(local) + " " + std::to_string(c.dias));
                // On the last day the expiry is set to 23:59, so the certificate normally still
                // holds while the test runs. The others use noon, well away from midnight, where a
                // small shift would change the day.
                const QDateTime fim(hoje.addDays(c.dias), c.dias == 0 ? QTime(23, 59) : QTime(12, 0), fuso);
                const QString arquivo = dir.filePath(QStringLiteral("a1-%1.pfx").arg(c.dias));
                // The certificate is made to expire a number of seconds from now. For -1 day
                // secsTo is negative, which yields one that has already expired.
                tests::writeFile(arquivo, peers::pkcs12(peers::clientCertificateExpiringIn(QDateTime::currentDateTime().secsTo(fim)),
                                                        QString::fromLatin1(edoctest::senhaA1)));
                w.spdCTe_.setCaminhoCertificado(arquivo);
                w.spdCTe_.setSenhaCertificado(QString::fromLatin1(edoctest::senhaA1));
                w.VerificaVencimentoCertificado(QStringLiteral("cte"));
                EXPECT_EQ(w.lblInfoCertificado->caption(), QString::fromUtf8(c.aviso));
                EXPECT_EQ(w.lblInfoDataCertificado->caption(), hoje.addDays(c.dias).toString(QStringLiteral("dd/MM/yyyy")));
                // The first character of the expected text is zero exactly when the text is empty,
                // so the date must be red when there is a warning and not red otherwise.
                EXPECT_EQ(w.lblInfoDataCertificado->fontColor() == QColor(Qt::red), *c.aviso != 0);
            }
            // A kind without a certificate date and a component without a certificate path end in
            // the same text, with no dialog scripted for either.
            w.VerificaVencimentoCertificado(QStringLiteral("nfse"));
            EXPECT_EQ(w.lblInfoCertificado->caption(), QStringLiteral("Data de Validade do Certificado não encontrada!"));
            w.spdCTe_.setCaminhoCertificado(QString());
            w.VerificaVencimentoCertificado(QStringLiteral("cte"));
            EXPECT_EQ(w.lblInfoCertificado->caption(), QStringLiteral("Data de Validade do Certificado não encontrada!"));
        });
    }
    // The default locale belongs to the whole process, so it is put back for the tests that run
    // after this one.
    QLocale::setDefault(QLocale::c());
}

TEST_F(ModosTest, AWrongPasswordIsAnErrorThatNeverShowsIt)
{
    naJanela([&](TF_eDoc_Nativo& w) {
        session->dialogs.answer(ui::mrOk, QStringLiteral("Não foi possível localizar o certificado digital. Favor verifique o "
                                                         "parâmetro \"caminho do certificado\"!\r"));
        // The certificate file is the right one and just the password is wrong, so the failure
        // comes from opening it.
        w.spdCTe_.setCaminhoCertificado(certificado());
        w.spdCTe_.setSenhaCertificado(QStringLiteral("senha-errada-77"));
        w.VerificaVencimentoCertificado(QStringLiteral("cte"));
        ASSERT_EQ(session->dialogs.shown().size(), 1u);
        const QString texto = session->dialogs.shown().front().text;
        // The fixed text with its carriage return is 104 characters long, so more than 110 means
        // that further detail follows it. That detail is where a password could slip in, hence the
        // checks on the message and on the progress log.
        EXPECT_GT(texto.size(), 110);
        EXPECT_FALSE(texto.contains(QStringLiteral("senha-errada-77")));
        EXPECT_FALSE(texto.contains(QString::fromLatin1(edoctest::senhaA1)));
        EXPECT_FALSE(w.RichProgresso_->text().contains(QStringLiteral("senha-errada-77")));
    });
}

// ---- the server window's texts, read by the shared form

TEST_F(ModosTest, StatusTextAndExpiredCertificateReplies)
{
    naJanela([&](TF_eDoc_Nativo& w) {
        // Filled by hand so that the expected indices are fixed: Normal 0, FS-DA 1, SCAN 2, EPEC
        // 3.
        w.comboModo->setItems({"Normal", "FS-DA", "SCAN", "EPEC"});
        // Replies, with the mode returned and the resulting index and labels. The first four
        // characters of the SCAN and NORMAL values are dropped, so 1234ok shows as ok. Bars,
        // semicolons and line breaks between words come out as spaces, and the text from
        // [Estatística] on is left out. FSDA and FS both select the FS-DA entry.
        struct Caso {
            const char* texto;
            const char* modo;
            int indice;
            const char* ambiente;
            const char* scan;
            const char* sefaz;
        } casos[] = {
            {"AMBIENTE=Homologação|MODOATUAL=FSDA;SCAN=XXXXSVC em|operação\r\nNORMAL=YYYYServiço;em operação[Estatística]x=1",
             "FSDA", 1, "Homologação", "SVC em operação", "Serviço em operação"},
            {"AMBIENTE=Produção MODOATUAL=FS SCAN=1234ok NORMAL=5678ok [Estatística]", "FS", 1, "Produção", "ok", "ok"},
            {"AMBIENTE=Produção MODOATUAL=EPEC SCAN=1234a NORMAL=5678b [Estatística]", "EPEC", 3, "Produção", "a", "b"},
            {"AMBIENTE=Produção MODOATUAL=normal SCAN=1234a NORMAL=5678b [Estatística]", "normal", 3, "Produção", "a", "b"},
            {"AMBIENTE=Produção MODOATUAL=Normal SCAN=1234a NORMAL=5678b [Estatística]", "Normal", 0, "Produção", "a", "b"},
        };
        // The order of the rows matters. The mode normal in small letters matches no entry and
        // leaves the list as it was, so its expected index 3 comes from the EPEC row before it.
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.texto);
            EXPECT_EQ(w.validarStatus(QString::fromUtf8(c.texto)), QString::fromUtf8(c.modo));
            EXPECT_EQ(w.comboModo->itemIndex(), c.indice);
            EXPECT_EQ(w.lblAmbiente->caption(), QString::fromUtf8(c.ambiente));
            EXPECT_EQ(w.lblScan->caption(), QString::fromUtf8(c.scan));
            EXPECT_EQ(w.lblSefaz->caption(), QString::fromUtf8(c.sefaz));
            // Here the reason box depends on the entry alone and shows for anything but Normal,
            // FS-DA included. A pick by the user hides it for FS-DA.
            EXPECT_EQ(w.GroupBoxMotivoContingencia->visible(), c.indice != 0);
        }
        // A mode-change reply after its first delimiter, in black.
        w.delimitador = QStringLiteral("|#|");
        // Cleared so that the lines compared below come from this reply alone.
        w.RichProgresso_->clear();
        // What stands before the first delimiter is dropped and the rest is trimmed at both ends.
        // A second delimiter is ordinary text and stays in the line.
        w.validarModo(QStringLiteral("OK|#| Modo alterado para FSDA |#|x "));
        EXPECT_EQ(w.RichProgresso_->lines(), QStringList{QStringLiteral("Modo alterado para FSDA |#|x")});
        try {
            // The call has to throw. Reaching the next line is itself the failure.
            w.retornaModoCTe();
            ADD_FAILURE() << "asked";
        } catch (const std::runtime_error& e) {
            // The native window has no document server to ask.
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("requisição ao Manager eDoc")));
        }
        // An expired certificate: the panel in place of the progress and the manager boxes.
        w.btnEnvia->setEnabled(true);
        const QString curto = QStringLiteral("Erro: Certificado vencido em 01/01/2026 00:00:00 (CN=EMPRESA) mais texto");
        // The return value tells the caller whether the text reported an expired certificate. The
        // call also switches the window over to the message panel, or back again when the text is
        // an ordinary one.
        EXPECT_TRUE(w.verificarCertificadoVencido(curto));
        // Two empty lines, then the notice. mid(6, 43) skips "Erro: " and takes the sentence up to
        // the time: 42 characters and the space after them, so the certificate's name in brackets
        // is not shown.
        EXPECT_EQ(w.MemoMensagemFalhaComunicacao->lines(),
                  (QStringList{QString(), QString(), QStringLiteral("Atenção! ") + curto.mid(6, 43)}));
        EXPECT_TRUE(w.pnlStatusComunicacaoManager->visible());
        EXPECT_FALSE(w.GroupBoxProgresso->visible());
        EXPECT_FALSE(w.GroupBoxEdoc->visible());
        EXPECT_FALSE(w.btnEnvia->enabled());
        EXPECT_FALSE(w.btnAtualizaStatus->enabled());
        // The documents stay within reach although sending and asking for the status are switched
        // off.
        EXPECT_TRUE(w.btnDocumentos->enabled());
        ui::testing::processEvents();
        ui::testing::grab(&w, png(QStringLiteral("gerenciador_certificado_vencido.png")));
        // An ordinary text undoes it: the panel goes and btnEnvia, enabled before the first call,
        // is enabled again.
        EXPECT_FALSE(w.verificarCertificadoVencido(QStringLiteral("Serviço em operação")));
        EXPECT_FALSE(w.pnlStatusComunicacaoManager->visible());
        EXPECT_TRUE(w.GroupBoxEdoc->visible());
        EXPECT_TRUE(w.btnEnvia->enabled());
        // The service notes have no authority status.
        w.btnAtualizaStatus->setEnabled(true);
        // Running beforehand, so that the check below shows atualizarStatusNFSe stopped it.
        w.TimerAtualizaStatus->setEnabled(true);
        w.atualizarStatusNFSe();
        EXPECT_EQ(w.lblAmbiente->caption(), QStringLiteral("Produção"));
        EXPECT_EQ(w.lblSefaz->caption(), QStringLiteral("-"));
        EXPECT_EQ(w.lblScan->caption(), QStringLiteral("-"));
        EXPECT_EQ(w.comboModo->itemIndex(), 0);
        EXPECT_FALSE(w.comboModo->enabled());
        EXPECT_FALSE(w.TimerAtualizaStatus->enabled());
        EXPECT_FALSE(w.GroupBoxMotivoContingencia->visible());
    });
}

// ---- EPEC watch

TEST_F(ModosTest, EpecAlertCountsTheCompanysNotesAwaitingAuthorisation)
{
    // Switched on before the window opens, which reads both settings on entry and starts
    // TimerStandBy from them.
    tests::execSql(QStringLiteral("UPDATE talmo_nfe.parametros SET ativa_controle_epec = 1, controle_epec_intervalo = 5"
                                  " WHERE codigo_empresa = 901"));
    // model 55 in EPEC (counted), model 57, the normal form, an authorised one, another company's
    const struct {
        int id;
        int empresa;
        const char* modelo;
        int forma;
        const char* situacao;
    } notas[] = {{97201, 901, "55", 4, "P"}, {97202, 901, "57", 4, "P"}, {97203, 901, "55", 1, "P"},
                 {97204, 901, "55", 4, "A"}, {97205, 902, "55", 4, "P"}, {97206, 901, "55", 4, "P"}};
    // The access key is put together from 20 leading digits, the model, 12 digits of series and
    // number, the emission form and 9 closing digits: 20 + 2 + 12 + 1 + 9 = 44. Model and form in
    // the key thus agree with the row, whichever of them the count looks at.
    for (const auto& n : notas) {
        nota(n.id, n.empresa, QStringLiteral(", chave_acesso, forma_emissao"),
             QStringLiteral(", '35260111222333000181") + QLatin1String(n.modelo) + QStringLiteral("001000000001")
                 + QString::number(n.forma) + QStringLiteral("000000010', ") + QString::number(n.forma));
        // The state is set afterwards by an update of its own, because the call above passes no
        // value for it.
        tests::execSql(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET situacao = '%1' WHERE id_nota_fiscal = %2")
                           .arg(QLatin1String(n.situacao))
                           .arg(n.id));
    }
    naJanela([&](TF_eDoc_Nativo& w) {
        EXPECT_TRUE(w.TimerStandBy->enabled());
        // The interval is configured in minutes and the timer takes milliseconds: 5 becomes
        // 300000.
        EXPECT_EQ(w.TimerStandBy->interval(), 5 * 60000);
        // Two of the six notes count, 97201 and 97206. The other four each differ from them in one
        // respect.
        EXPECT_EQ(w.lblTextoDocumentosPendentes->caption(), QStringLiteral("Documentos em Contingência não Autorizados: 2 (Transmitir)"));
        EXPECT_TRUE(w.pnlAlerta->visible());
        // Both counted notes become authorised, so a new count would give 0 from here on. The
        // alert still showing after the next tick therefore means that nothing was counted.
        tests::execSql(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET situacao = 'A' WHERE id_nota_fiscal IN (97201, 97206)"));
        // Another form keeps the alert as it is; the normal one counts again.
        w.comboModo->setItems({"Normal", "SVC-AN", "EPEC"});
        w.comboModo->setItemIndex(2);
        w.TimerStandByTimer();
        EXPECT_TRUE(w.pnlAlerta->visible());
        session->dialogs.answer(ui::mrOk, QStringLiteral("A forma de emissão deve estar no Modo Normal para realizar as "
                                                         "transmissões. Por Favor Verifique"));
        // In the EPEC form the press ends with the message. No modal script is registered yet, so
        // a dialog opened here would not be expected.
        w.btnContingenciaClick();
        w.comboModo->setItemIndex(0);
        w.TimerStandByTimer();
        EXPECT_EQ(w.lblTextoDocumentosPendentes->caption(), QStringLiteral("Documentos em Contingência não Autorizados: 0 (Transmitir)"));
        EXPECT_FALSE(w.pnlAlerta->visible());
        // In the normal form the press opens the EPEC dialog, owned by the window and in the global while shown.
        bool aberto = false;
        // The script runs while the dialog is shown, the time in which the global must point to
        // it. Closing the form lets the press below return.
        session->modal.once("TF_eDocContingenciaEPEC", [&](ui::Form& f) {
            EXPECT_EQ(f.ownerForm(), &w);
            EXPECT_EQ(f.caption(), QStringLiteral("Documentos em Contingência EPEC não Autorizados"));
            aberto = edoc::F_eDocContingenciaEPEC() && edoc::F_eDocContingenciaEPEC()->form() == &f;
            f.close();
        });
        w.btnContingenciaClick();
        // The checks inside the script count for something only if it ran, and this flag shows
        // that it did.
        EXPECT_TRUE(aberto);
        EXPECT_EQ(edoc::F_eDocContingenciaEPEC(), nullptr);
    });
}

TEST_F(ModosTest, TheEpecDialogIsOwnedByTheWindowKeptWhileShownAndReleasedAlsoWhenItFails)
{
    // A QPointer turns null when its object is deleted, so the release can be checked without
    // touching freed memory.
    QPointer<DialogoEPEC> dialogo;
    ui::Form* dono = nullptr;
    edoc::DialogoContingenciaEPEC* global = nullptr;
    // Kept so that the creator installed before can be put back at the end.
    const auto instalado = edoc::eDocContingenciaEPECCreation().creator();
    // The creator notes the owner it is given and the object it makes. The interface is the second
    // base of DialogoEPEC, so its address can differ from that of the form, which is why the cast
    // is written out here and repeated in the comparison below.
    edoc::eDocContingenciaEPECCreation().install([&](ui::Form* owner) {
        dono = owner;
        dialogo = new DialogoEPEC(owner);
        return static_cast<edoc::DialogoContingenciaEPEC*>(dialogo.data());
    });
    // The creator refers to local variables of this test, so it must not outlive it. The guard
    // removes it on every way out, also when a check ends the test early.
    const auto desinstala = qScopeGuard([instalado] { edoc::eDocContingenciaEPECCreation().install(instalado); });
    bool falha = false;
    // Registered with on and not with once, because the dialog is opened twice. It reads the
    // global while the dialog is up, then ends the dialog, the second time with an exception.
    session->modal.on("DialogoEPEC", [&](ui::Form& f) {
        global = edoc::F_eDocContingenciaEPEC();
        f.setModalResult(ui::mrCancel);
        if (falha)
            throw std::runtime_error("falhou");
    });
    naJanela([&](TF_eDoc_Nativo& w) {
        w.btnContingenciaClick();
        EXPECT_EQ(dono, &w);
        EXPECT_EQ(global, static_cast<edoc::DialogoContingenciaEPEC*>(dialogo.data()));
        EXPECT_EQ(edoc::F_eDocContingenciaEPEC(), nullptr);
        // The release may wait for the event loop, so events are run before the pointer is looked
        // at.
        ui::testing::processEvents();
        EXPECT_TRUE(dialogo.isNull()) << "released";
        falha = true;
        // The failure has to reach the caller of the press, and the global and the dialog still
        // have to be given up on the way.
        EXPECT_THROW(w.btnContingenciaClick(), std::runtime_error);
        ui::testing::processEvents();
        EXPECT_TRUE(dialogo.isNull()) << "released after the failure";
        EXPECT_EQ(edoc::F_eDocContingenciaEPEC(), nullptr);
    });
}

TEST_F(ModosTest, AFailingCountShowsNoneHidesTheAlertAndPassesTheFailureOn)
{
    tests::execSql(QStringLiteral("UPDATE talmo_nfe.parametros SET ativa_controle_epec = 1, controle_epec_intervalo = 5"
                                  " WHERE codigo_empresa = 901"));
    naJanela([&](TF_eDoc_Nativo& w) {
        // Alert and text are given other values first, so that the checks below prove they were
        // changed by the failing call.
        w.pnlAlerta->setVisible(true);
        w.lblTextoDocumentosPendentes->setCaption(QStringLiteral("antes"));
        // Without the table the count's query fails in the real database, so no simulated error is
        // needed.
        tests::execSql(QStringLiteral("ALTER TABLE talmo_nfe.nota_fiscal RENAME TO nota_fiscal_fora"));
        // The name is put back on every way out. The later tests use the same database and would
        // fail without the table.
        const auto volta = qScopeGuard(
            [] { tests::execSql(QStringLiteral("ALTER TABLE talmo_nfe.nota_fiscal_fora RENAME TO nota_fiscal")); });
        // The exception passes through, but the label and the alert are settled first. Otherwise
        // an old number would stay on screen as if it had just been counted.
        EXPECT_ANY_THROW(w.TrataIndicadoresContingencia(w.obterFormaEmissaoNFe()));
        EXPECT_EQ(w.lblTextoDocumentosPendentes->caption(), QStringLiteral("Documentos em Contingência não Autorizados: 0 (Transmitir)"));
        EXPECT_FALSE(w.pnlAlerta->visible());
    });
}

TEST_F(ModosTest, AnEpecWatchWithoutIntervalWarnsOnShowAndStaysOff)
{
    tests::execSql(QStringLiteral("UPDATE talmo_nfe.parametros SET ativa_controle_epec = 1, controle_epec_intervalo = NULL"
                                  " WHERE codigo_empresa = 901"));
    // Queued before the window opens, since the warning comes while it is being shown.
    session->dialogs.answer(ui::mrOk, QStringLiteral("Intervalo para o Controle de Contingência EPEC não configurado nos "
                                                     "Parametros da NFe. Por favor Verique!"));
    naJanela([&](TF_eDoc_Nativo& w) { EXPECT_FALSE(w.TimerStandBy->enabled()); });
    EXPECT_EQ(session->dialogs.pending(), 0);
}

TEST_F(ModosTest, ThePictureOfTheManagerWithTheAuthoritysAnswers)
{
    // Set before the window opens, so that the entry's own query brings the long text for code 113
    // into the picture.
    fake.setStatusService("SVC-RS", 113);
    naJanela([&](TF_eDoc_Nativo& w) {
        EXPECT_EQ(w.lblSefaz->caption(), QStringLiteral("Serviço em operação"));
        ui::testing::grab(&w, png(QStringLiteral("gerenciador_status.png")));
    });
}

} // namespace

namespace {

TEST_F(ModosTest, TheWindowShowsBeforeTheStatusOfAStalledAuthorityIsAsked)
{
    // No section is named, unlike in the status test, so the stall is not limited to SP.
    fake.setMisbehaviour(FakeTaxAuthority::Misbehaviour::Stall);
    QElapsedTimer desde;
    // -1 means that the script did not run, which the check at the end would report.
    qint64 mostrada = -1;
    // Registered directly and not through naJanela, whose callback runs after the entry's query
    // has ended. This test needs the moment before it.
    session->modal.once("TF_eDoc_Nativo", [&](ui::Form& f) {
        auto& w = static_cast<TF_eDoc_Nativo&>(f);
        mostrada = desde.elapsed();
        // on screen, nothing asked yet
        EXPECT_TRUE(w.statusDaEntradaPendente());
        EXPECT_EQ(fake.requests(), 0);
        // Lets the pending query run to its end, which here is the time-out.
        edoctest::esperaStatusDaEntrada(w);
        EXPECT_EQ(w.RichProgresso_->lines().value(0), QStringLiteral("Consultando Status do Serviço..."));
        EXPECT_EQ(w.lblSefaz->caption(), QStringLiteral("Não foi possível verificar o status do serviço"));
        EXPECT_GE(fake.requestsAt("SP"), 1);
        w.B_SairClick();
    });
    desde.start();
    manager()->gerenciarCTe();
    // each stalled query waits out its 1 s time-out; the window came before them
    EXPECT_GE(mostrada, 0);
    // 1000 ms is the time-out of a single query. A window that waited for even one stalled answer
    // could not appear sooner than that.
    EXPECT_LT(mostrada, 1000);
}

} // namespace

namespace {

// The close is the user's way out of a silent authority: it takes effect at once, the query abandoned.
TEST_F(ModosTest, SairWhileTheStatusQueryWaitsClosesTheWindowAtOnce)
{
    fake.setMisbehaviour(FakeTaxAuthority::Misbehaviour::Stall);
    // The response time-out goes up from 1 s to 30 s in the three files. With 1 s the query would
    // soon end by itself, and the test could not tell that from a query given up by the close.
    for (const char* ini : {"cteConfig.ini", "nfeConfig.ini", "mdfeConfig.ini"}) {
        QFile arquivo(dir.filePath(QString::fromLatin1(ini)));
        ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
        QByteArray texto = arquivo.readAll();
        // Closed before the same file is written again.
        arquivo.close();
        texto.replace("TempoLimiteResposta=1\r\n", "TempoLimiteResposta=30\r\n");
        tests::writeFile(arquivo.fileName(), texto);
    }
    qint64 fechada = -1;
    bool visivelDepois = true;
    session->modal.once("TF_eDoc_Nativo", [&](ui::Form& f) {
        auto& w = static_cast<TF_eDoc_Nativo&>(f);
        QElapsedTimer desde;
        // The click is scheduled first and arrives 300 ms later, while the wait below is running
        // the event loop. With the window as its context the shot is dropped if the window is gone
        // by then.
        QTimer::singleShot(300, &w, [&w] { ui::testing::click(w.B_Sair); });
        desde.start();
        // The wait may last up to 20 s, so a close that takes no effect shows as a long time
        // instead of a hanging test.
        edoctest::esperaStatusDaEntrada(w, 20000);
        fechada = desde.elapsed();
        // Read inside the script and before further events run, so it shows whether the window was
        // already hidden when the wait ended.
        visivelDepois = w.isVisible();
        ui::testing::processEvents();
    });
    manager()->gerenciarCTe();
    EXPECT_FALSE(visivelDepois);
    EXPECT_GE(fechada, 0);
    // 300 ms until the click plus ample room for a slow machine, yet far below both the 20 s wait
    // and the 30 s time-out.
    EXPECT_LT(fechada, 3000) << "the stalled query ran out its 30 s time-out before the window closed";
    // SP was really asked, so the close interrupted a query under way and not one still to be
    // started.
    EXPECT_GE(fake.requestsAt("SP"), 1);
}

} // namespace
