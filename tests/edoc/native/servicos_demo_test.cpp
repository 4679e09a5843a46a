// The demo's stand-ins as ./run starts them (servicos-demo): a released demo CTe sent from the native manager of
// a program run under them, with nothing but the demo's data and the settings servicos-demo wrote, is authorised
// by the stand-in authority and stored; the stand-ins stop with the program, and a stop of servicos-demo ends
// the program too. Given the demo database, the document server holds the manifests the database sent it.
#include "edoc/api/document_manager_factory.h"
#include "edoc/api/install_windows.h"
#include "edoc/native/tf_edoc_nativo.h"
#include "edoc/server/tf_edoc.h"
#include "frame/routines/database_routines.h"
#include "platform/ui/color_names.h"
#include "platform/sys/ini_file.h"
#include "platform/ui/button.h"
#include "platform/xml/document.h"
#include "platform/xml/schema.h"
#include "platform/xml/signature.h"
#include "platform/xml/signer_certificate.h"
#include "tests/edoc/demo_cte_fixture.h"
#include "tests/edoc/status_entrada.h"
#include "tests/sys/test_files.h"
#include <QCoreApplication>
#include <functional>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <arpa/inet.h>
#include <csignal>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using edoc::TF_eDoc_Nativo;

const char* const bancoDoFilho = "CTE_SERVICOS_DEMO_BANCO";

bool aceita(int porta)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(porta));
    const bool ok = s >= 0 && ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (s >= 0)
        ::close(s);
    return ok;
}

// Every stand-in on a port of its own choice (but those the data names, when they are given).
QStringList portasEfemeras(bool osDosDados = true)
{
    QStringList a;
    if (osDosDados)
        for (const char* p : {"servidor", "smtp", "webhook"})
            a << QStringLiteral("--porta-") + QLatin1String(p) << QStringLiteral("0");
    for (const char* p : {"seguradora", "monitoramento", "viagem-soap", "safetrace", "checkout", "apisul"})
        a << QStringLiteral("--porta-") + QLatin1String(p) << QStringLiteral("0");
    return a;
}

// A port nobody listens on now (the kernel's choice, released at once).
int portaLivre()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    int porta = 0;
    if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        porta = ntohs(a.sin_port);
    if (s >= 0)
        ::close(s);
    return porta;
}

// The demo's data names the document server, mail and webhook ports (the insurer's comes from the settings
// servicos-demo writes): the copy under test names free ones instead, so another demo on this machine holding
// the usual ports changes nothing, and the program still finds the stand-ins through its data alone.
QStringList portasDosDados(db::Connection& demo)
{
    const int servidor = portaLivre(), smtp = portaLivre(), webhook = portaLivre();
    demo.exec(QStringLiteral("UPDATE talmo_nfe.parametros SET edoc_porta = %1 WHERE edoc_porta = 18089").arg(servidor));
    demo.exec(QStringLiteral("UPDATE talmo_pdv.parametros SET edoc_porta = %1 WHERE edoc_porta = 18089").arg(servidor));
    demo.exec(QStringLiteral("UPDATE talmo_nfe.parametros SET porta_smtp = %1 WHERE porta_smtp = 18025").arg(smtp));
    demo.exec(QStringLiteral("UPDATE talmo_mat.integracao_api SET url = 'http://127.0.0.1:%1/' "
                             "WHERE url = 'http://127.0.0.1:8094/'")
                  .arg(webhook));
    return {QStringLiteral("--porta-servidor"), QString::number(servidor), QStringLiteral("--porta-smtp"),
            QString::number(smtp), QStringLiteral("--porta-webhook"), QString::number(webhook)};
}

int portaDe(const QString& saida, const QString& servico)
{
    const auto m =
        QRegularExpression(servico + QStringLiteral(" (?:https?|smtp)://127\\.0\\.0\\.1:(\\d+)")).match(saida);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The environment of this program run under servicos-demo on the demo database banco, offscreen.
QProcessEnvironment ambienteDoFilho(const QString& banco)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(bancoDoFilho), banco);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("CTE_INSTALLATION_SETTINGS"));
    // the one test of the program runs whatever shard this one is
    for (const char* v : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"})
        env.remove(QString::fromLatin1(v));
    return env;
}

// What the program under the stand-ins does: the native manager's send of the demo CTe 1101 (id 31).
class ServicosDemoFilho : public edoctest::DemoCTeTest {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty(bancoDoFilho))
            GTEST_SKIP() << "run by ServicosDemo under servicos-demo";
        conn = std::make_unique<db::Connection>(QStringLiteral("dbname=") + qEnvironmentVariable(bancoDoFilho));
        database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        database->bindHandle(conn.get());
        edoc::installWindows();
        abrirSessao();
    }
    void TearDown() override
    {
        if (!session)
            return;
        fecharSessao();
        database.reset();
        conn.reset();
    }
};

TEST_F(ServicosDemoFilho, EnviaOCTeLiberado)
{
    naJanela<TF_eDoc_Nativo>(*session, "TF_eDoc_Nativo", {31}, [](TF_eDoc_Nativo& w) {
        ui::testing::click(w.btnEnvia);
        const auto resultado = linha(*w.RichProgresso_, QStringLiteral("Resultado"));
        EXPECT_EQ(resultado.first, QStringLiteral("CTe: 000001101 : Resultado: 100  Autorizado o uso do CT-e"))
            << w.RichProgresso_->lines().join(u'\n').toStdString();
    });
}

// The server window of company 2 (the demo's document-server company) on one of its manifests, ticked; look, leave.
void naJanelaDoServidor(ui::testing::ScriptedSession& session, int id, const std::function<void(edoc::TF_eDoc&)>& look)
{
    frame::LimpaClausulaIn(16);
    frame::InsereClausulaIn(16, id);
    session.modal.once("TF_eDoc", [&](ui::Form& f) {
        auto& w = static_cast<edoc::TF_eDoc&>(f);
        edoctest::esperaStatusDaEntrada(w);
        w.b_SelecionarTodosClick();
        look(w);
        w.B_SairClick();
    });
    edoc::criarGerenciadorEdoc(2)->gerenciarMDFe();
}

// The demo's manifests 622 (in processing) and 623 (authorised), which the stand-in holds from the database.
TEST_F(ServicosDemoFilho, ResolveOManifestoEmProcessamentoEEnviaOEmailDoAutorizado)
{
    const QColor verde = ui::colorFromName(QStringLiteral("clGreen"));
    naJanelaDoServidor(*session, 622, [&](edoc::TF_eDoc& w) {
        ui::testing::click(w.btnResolve);
        EXPECT_EQ(linha(*w.RichProgresso_, QStringLiteral("Autorizado o uso do MDF-e")).second, verde)
            << w.RichProgresso_->lines().join(u'\n').toStdString();
    });
    naJanelaDoServidor(*session, 623, [&](edoc::TF_eDoc& w) {
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja reenviar o email da MDFe?"));
        ui::testing::click(w.btnReenvia);
        EXPECT_EQ(linha(*w.RichProgresso_, QStringLiteral("Email enviado com sucesso! MDFe: 623 !")).second, verde)
            << w.RichProgresso_->lines().join(u'\n').toStdString();
    });
}

TEST(ServicosDemo, AReleasedDemoCteIsAuthorisedByTheStandInAndTheStandInsStopWithTheProgram)
{
    if (!qEnvironmentVariableIsEmpty(bancoDoFilho))
        GTEST_SKIP();
    const QString banco = edoctest::bancoDemo(QStringLiteral("servicos_demo"));
    db::Connection demo(QStringLiteral("dbname=") + banco);
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());

    QProcess p;
    p.setProcessEnvironment(ambienteDoFilho(banco));
    p.start(QStringLiteral(CTE_BINARY_DIR "/bin/servicos-demo"),
            QStringList{QStringLiteral("--pasta"), pasta.path()} + portasEfemeras(false) + portasDosDados(demo)
                + QStringList{QStringLiteral("--"), QCoreApplication::applicationFilePath(),
                              QStringLiteral("--gtest_filter=ServicosDemoFilho.EnviaOCTeLiberado")});
    ASSERT_TRUE(p.waitForFinished(180000));
    const QString saida = QString::fromLocal8Bit(p.readAllStandardOutput());
    const QString erros = QString::fromLocal8Bit(p.readAllStandardError());
    ASSERT_EQ(p.exitCode(), 0) << saida.toStdString() << erros.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("[  PASSED  ] 1 test"))) << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("requests: reception 1,"))) << saida.toStdString();
    EXPECT_FALSE(saida.contains(QStringLiteral("fault: "))) << saida.toStdString();

    // authorised, its file stored in the installation's folder and on the row
    const auto campo = [&demo](const char* coluna) {
        return demo.exec(QStringLiteral("SELECT %1 FROM talmo_fis.cte WHERE id_cte = 31").arg(QLatin1String(coluna)))
            .value(0, 0)
            .toString();
    };
    EXPECT_EQ(campo("situacao"), QStringLiteral("A"));
    const QByteArray gravado = campo("arquivo_cte").toUtf8();
    ASSERT_FALSE(gravado.isEmpty());
    EXPECT_EQ(gravado, tests::readFile(pasta.filePath(QStringLiteral("xml/")) + campo("chave_acesso")
                                       + QStringLiteral("-cte.xml")));
    xml::Schemas::validate(gravado, tests::cteSchemaDir() + QStringLiteral("/procCTe_v4.00.xsd"),
                           QStringLiteral("cteProc"));
    QString why;
    EXPECT_TRUE(xml::verifySignatures(gravado, &why)) << why.toStdString();

    // the import trusts the demo's signer: the folder cteConfig.ini names holds the A1's root
    const sys::IniFile cteConfig(pasta.filePath(QStringLiteral("cteConfig.ini")));
    const QString confiaveis =
        cteConfig.readString(QStringLiteral("Componente"), QStringLiteral("DiretorioCertificadosConfiaveis"));
    ASSERT_FALSE(confiaveis.isEmpty());
    const xml::Document documento = xml::Document::parse(gravado, QStringLiteral("cteProc"));
    const xml::SignerCertificate signatario = xml::signerCertificate(
        documento.root().child(QStringLiteral("CTe")).child(QStringLiteral("Signature")), confiaveis);
    EXPECT_TRUE(signatario.chainTrusted) << signatario.chainError.toStdString();
    // the insurer the installation names is the stand-in's
    const sys::IniFile instalacao(pasta.filePath(QStringLiteral("installation.ini")));
    EXPECT_EQ(instalacao.readString(QStringLiteral("InsuranceEndorsement"), QStringLiteral("Address")),
              QStringLiteral("http://127.0.0.1:%1").arg(portaDe(saida, QStringLiteral("insurer"))));
    EXPECT_EQ(instalacao.readString(QStringLiteral("Apisul"), QStringLiteral("Address")),
              QStringLiteral("http://127.0.0.1:%1").arg(portaDe(saida, QStringLiteral("SMP service"))));

    // nothing listens any more
    for (const char* servico : {"tax authority", "document server", "mail server", "webhook service", "insurer",
                                "trip monitoring", "SOAP trip service", "SafeTrace service", "card checkout",
                                "SMP service"}) {
        const int porta = portaDe(saida, QString::fromLatin1(servico));
        ASSERT_GT(porta, 0) << servico << "\n" << saida.toStdString();
        EXPECT_FALSE(aceita(porta)) << servico;
    }
}

TEST(ServicosDemo, AStopOfTheStandInsEndsTheProgramAndLeavesNoProcess)
{
    if (!qEnvironmentVariableIsEmpty(bancoDoFilho))
        GTEST_SKIP();
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString pidFile = pasta.filePath(QStringLiteral("filho.pid"));
    QProcess p;
    p.start(QStringLiteral(CTE_BINARY_DIR "/bin/servicos-demo"),
            QStringList{QStringLiteral("--pasta"), pasta.path()} + portasEfemeras()
                + QStringList{QStringLiteral("--"), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                              QStringLiteral("echo $$ > '%1'; exec sleep 120").arg(pidFile)});
    ASSERT_TRUE(p.waitForStarted());
    pid_t filho = 0;
    // The stand-ins start first (a test CA and certificates are made): slow on a loaded machine.
    for (int i = 0; i < 600 && !filho; ++i) {
        QThread::msleep(50);
        filho = tests::readFile(pidFile).trimmed().toInt();
    }
    ASSERT_GT(filho, 0);
    EXPECT_TRUE(QFile::exists(pasta.filePath(QStringLiteral("cteConfig.ini"))));
    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 128 + SIGTERM);
    EXPECT_NE(::kill(filho, 0), 0); // reaped: gone
}

} // namespace

namespace {

TEST(ServicosDemo, TheProgramInheritsNoneOfTheStandInsSockets)
{
    if (!qEnvironmentVariableIsEmpty(bancoDoFilho))
        GTEST_SKIP();
    // A server the program starts (the demo cluster) would otherwise keep the stand-ins' ports after them.
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    QProcess p;
    p.start(QStringLiteral(CTE_BINARY_DIR "/bin/servicos-demo"),
            QStringList{QStringLiteral("--pasta"), pasta.path()} + portasEfemeras()
                + QStringList{QStringLiteral("--"), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                              // ls without a preloaded library (a run across midnight preloads one that opens
                              // files of its own in every program)
                              QStringLiteral("exec env -u LD_PRELOAD ls /proc/self/fd")});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QStringList linhas = QString::fromLocal8Bit(p.readAllStandardOutput()).split(u'\n');
    const int inicio =
        int(linhas.indexOf(QRegularExpression(QStringLiteral("^export CTE_INSTALLATION_SETTINGS=.*")))) + 1;
    ASSERT_GT(inicio, 0);
    // the standard three and the folder ls reads
    EXPECT_EQ(linhas.mid(inicio, 4),
              (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_FALSE(linhas.value(inicio + 4).contains(QRegularExpression(QStringLiteral("^[0-9]+$"))));
}

} // namespace

namespace {

// The demo's integrations log in with what servicos-demo's stand-ins accept: a changed login on either side
// would leave the demo's sends refused.
TEST(ServicosDemo, TheDemoIntegrationsLogInAsTheStandInsExpect)
{
    if (!qEnvironmentVariableIsEmpty(bancoDoFilho))
        GTEST_SKIP();
    const QString banco = edoctest::bancoDemo(QStringLiteral("servicos_demo_logins"));
    db::Connection demo(QStringLiteral("dbname=") + banco);
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    QProcess p;
    p.start(QStringLiteral(CTE_BINARY_DIR "/bin/servicos-demo"),
            QStringList{QStringLiteral("--pasta"), pasta.path()} + portasEfemeras()
                + QStringList{QStringLiteral("--"), QStringLiteral("/bin/true")});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString saida = QString::fromLocal8Bit(p.readAllStandardOutput());
    const QString instalacao =
        QString::fromLocal8Bit(tests::readFile(pasta.filePath(QStringLiteral("installation.ini"))));

    const struct {
        const char* servico;
        const char* sql;
    } casos[] = {
        {"trip monitoring", "SELECT usuario FROM talmo_mat.integracao_api WHERE nome = 'PathFind'"},
        {"trip monitoring", "SELECT usuario FROM talmo_mat.integracao_api WHERE nome = 'Ravex'"},
        {"trip monitoring", "SELECT usuario FROM talmo_mat.integracao_api WHERE nome = 'Trafegus'"},
        {"SOAP trip service", "SELECT web_service_usuario FROM talmo_ven.parametros WHERE layout_integracao = 'R'"},
        {"SafeTrace service", "SELECT usuario_safe_trace FROM talmo_ven.parametros WHERE integra_safe_trace = 1"},
        {"card checkout", "SELECT usuario FROM talmo_mat.integracao_api WHERE nome = 'Cielo Checkout'"},
    };
    for (const auto& c : casos) {
        const QString login = demo.exec(QString::fromLatin1(c.sql)).value(0, 0).toString();
        ASSERT_FALSE(login.isEmpty()) << c.sql;
        const auto linha =
            QRegularExpression(QString::fromLatin1(c.servico)
                               + QStringLiteral(" http://127\\.0\\.0\\.1:\\d+\\S* \\(logins? ([^)]*)\\)"))
                .match(saida);
        ASSERT_TRUE(linha.hasMatch()) << c.servico << "\n" << saida.toStdString();
        EXPECT_TRUE(linha.captured(1).split(QStringLiteral(", ")).contains(login))
            << c.servico << ": " << login.toStdString();
    }
    EXPECT_TRUE(instalacao.contains(QStringLiteral("[Trafegus]\r\nApplicationCode=101"))) << instalacao.toStdString();
}

} // namespace

namespace {

// servicos-demo given the demo database: its document server holds, from the start, the manifests the database
// has sent it (company 2's 622 in processing, 623 authorised, 624 closed), so the server window resolves 622 and
// mails 623 as against the real server; a restart on the same folder holds them again, once.
TEST(ServicosDemo, TheDocumentServerHoldsTheManifestsTheDemoDatabaseSentIt)
{
    if (!qEnvironmentVariableIsEmpty(bancoDoFilho))
        GTEST_SKIP();
    const QString banco = edoctest::bancoDemo(QStringLiteral("servicos_demo_mdfe"));
    db::Connection demo(QStringLiteral("dbname=") + banco);
    const auto mdfe = [&demo](int id, const char* coluna) {
        return demo.exec(QStringLiteral("SELECT %1 FROM talmo_fis.mdfe WHERE id_mdfe = %2").arg(QLatin1String(coluna)).arg(id))
            .value(0, 0)
            .toString();
    };
    ASSERT_EQ(mdfe(622, "situacao"), QStringLiteral("P"));
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QStringList portas = portasEfemeras(false) + portasDosDados(demo);
    const auto rodar = [&](const QStringList& programa) {
        QProcess p;
        p.setProcessEnvironment(ambienteDoFilho(banco));
        p.start(QStringLiteral(CTE_BINARY_DIR "/bin/servicos-demo"),
                QStringList{QStringLiteral("--pasta"), pasta.path(), QStringLiteral("--banco"), banco} + portas
                    + QStringList{QStringLiteral("--")} + programa);
        EXPECT_TRUE(p.waitForFinished(180000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    };

    const QString saida = rodar({QCoreApplication::applicationFilePath(),
                                 QStringLiteral("--gtest_filter=ServicosDemoFilho.ResolveOManifestoEmProcessamentoEEnviaOEmailDoAutorizado")});
    EXPECT_TRUE(saida.contains(QStringLiteral("3 manifests of the database"))) << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("[  PASSED  ] 1 test"))) << saida.toStdString();
    EXPECT_FALSE(saida.contains(QStringLiteral("refused: "))) << saida.toStdString();
    // resolved by the server: authorised with a protocol and its file
    EXPECT_EQ(mdfe(622, "situacao"), QStringLiteral("A"));
    EXPECT_FALSE(mdfe(622, "numero_protocolo").isEmpty());
    EXPECT_TRUE(mdfe(622, "arquivo_mdfe").contains(mdfe(622, "chave_acesso")));
    // the closed one untouched
    EXPECT_EQ(mdfe(624, "situacao"), QStringLiteral("E"));

    // restarted on the same folder: the same three, each once (a second copy of a key would fail the start)
    const QString outra = rodar({QStringLiteral("/bin/true")});
    EXPECT_TRUE(outra.contains(QStringLiteral("3 manifests of the database"))) << outra.toStdString();
}

} // namespace
