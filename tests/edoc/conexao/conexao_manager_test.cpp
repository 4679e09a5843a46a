// The document-server connection against the fake document server and a real database: the two set-ups,
// the requests as the server receives them, and what a broken exchange gives.
#include "edoc/api/document_server.h"
#include "edoc/api/document_server_settings.h"
#include "edoc/conexao/conexao_manager.h"
#include "edoc/conexao/conexao_pdv.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/net/service_error.h"
#include "platform/ui/application.h"
#include "platform/ui/testing/scripted_dialogs.h"
#include "tests/edoc/edoc_fixture.h"
#include "tests/peers/fake_document_server.h"
#include "tests/peers/test_ca.h"
#include <gtest/gtest.h>
#include <mutex>

using namespace std::chrono_literals;
using edoc::ConexaoManager;
using peers::FakeDocumentServer;
using Script = FakeDocumentServer::Script;
using Kind = net::ServiceError::Kind;

namespace {

// The one password shared by conta(), configurar() and the expected cookie. TearDown searches
// every captured log line for it, so it has to stay a text that would not turn up in a log by
// chance.
const char* const kSenha = "S3nha-Manager#9";
const QString kCaption = QStringLiteral("Gerenciador de Documentos Eletrônicos");
// Stands before the reason in the dialogs of configurarConexaoManager and ends in a lone carriage
// return. The tests compare the whole text, so that character counts. The errors raised by
// setarParametrosEDocNFCe come without this prefix.
const QString kPrefixo =
    QStringLiteral("Ocorreu um erro ao configurar os Parâmetros do eDoc. Segue abaixo o erro retornado.\r");

// Every Qt message of the process while a test runs.
std::mutex logMutex;
// Filled by captureLog under logMutex, because Qt calls a message handler on whichever thread
// logs. SetUp clears it before the handler goes in, and TearDown reads it after the handler is
// out.
QStringList logLines;
void captureLog(QtMsgType, const QMessageLogContext&, const QString& text)
{
    std::lock_guard lock(logMutex);
    logLines << text;
}

// Short limits, so that the stalled reply ends quickly. The second one is the wait for the reply:
// the "stall" case holds back for 4000 ms and expects a message saying 1,5 s, so a change here has
// to be made in that text too.
edoc::DocumentServerSettings rapido()
{
    edoc::DocumentServerSettings s;
    s.timeouts = {1000ms, 1500ms};
    return s;
}

// Gives each test a fake server of its own and writes the server's port into company 901's row, so
// the connection finds it by reading the database. Dialogs are answered from a script and the log
// is captured. A derived fixture has to call this SetUp before adding its own rows.
class ConexaoManagerTest : public edoctest::EdocTest {
protected:
    // Hides the static method of the same name in EdocTest, which therefore has to be called by
    // name. PontoDeVenda inherits this one, so the preparation runs once for that suite as well.
    static void SetUpTestSuite()
    {
        EdocTest::SetUpTestSuite();
        parametrosDaBaseParaPDV();
    }

    void SetUp() override
    {
        EdocTest::SetUp();
        // The account and the delimiter are the same values that configurar() stores on the next
        // line. If they drift apart, the server refuses the cookie or splits its replies with
        // another character.
        fake = std::make_unique<FakeDocumentServer>(conta(), QStringLiteral("|"));
        configurar(901, fake->port(), QStringLiteral("|"));
        // Empties the point-of-sale tables so that no terminal or company of an earlier test
        // remains. The empresa rows go last, after the tables that refer to them by
        // codigo_empresa.
        tests::execSql(QStringLiteral("DELETE FROM talmo_pdv.pdv; DELETE FROM talmo_pdv.parametros_venda;"
                                      "DELETE FROM talmo_pdv.parametros; DELETE FROM talmo_pdv.empresa"));
        // A dialog that no test has scripted becomes a test failure that shows its text.
        dialogs.onUnexpected = [](const QString& p) { ADD_FAILURE() << p.toStdString(); };
        ui::Application::instance().setDialogs(&dialogs);
        logLines.clear();
        // Installed last, so messages logged by the preparation above are not captured. The
        // handler it replaces is kept for TearDown to put back.
        previousHandler = qInstallMessageHandler(captureLog);
    }
    void TearDown() override
    {
        // The handler is taken out before the list is read, so no new line is added during the
        // loop. The check runs after each test of this fixture and of PontoDeVenda, whatever the
        // test is about.
        qInstallMessageHandler(previousHandler);
        for (const QString& line : logLines)
            EXPECT_FALSE(line.contains(QLatin1String(kSenha))) << line.toStdString();
        // An answer still queued means that a dialog the test expected did not open.
        EXPECT_EQ(dialogs.pending(), 0);
        // The application holds a pointer to a member of this fixture, so it is cleared before the
        // fixture is destroyed.
        ui::Application::instance().setDialogs(nullptr);
        EdocTest::TearDown();
    }

    // Company 901's login as the server knows it. Group, user and password repeat the literals in
    // configurar(), and a change in one place needs the same change in the other.
    static peers::ManagerAccount conta()
    {
        return {QString::fromLatin1(edoctest::cnpj901), QStringLiteral("GRUPO1"), QStringLiteral("usuario.edoc"),
                QString::fromLatin1(kSenha)};
    }
    // Changes an existing row and inserts none: a company without a parameters row stays without
    // one, which the tests of 903 rely on.
    static void configurar(int empresa, int porta, const QString& delimitador)
    {
        // Each arg() fills the lowest numbered marker left, so the company goes to %1 although %2
        // comes first in the text. Password and delimiter go in together in one call, so a marker
        // inside the password would not be filled with the delimiter.
        tests::execSql(QStringLiteral("UPDATE talmo_nfe.parametros SET edoc_host = '127.0.0.1', edoc_porta = %2,"
                                      " edoc_grupo = 'GRUPO1', edoc_usuario = 'usuario.edoc', edoc_senha = '%3',"
                                      " edoc_delimitador = '%4' WHERE codigo_empresa = %1")
                           .arg(empresa)
                           .arg(porta)
                           .arg(QLatin1String(kSenha), delimitador));
    }
    // The expected text includes the header's name, because cookie() returns the whole line. Tests
    // that compare it with the header received put "Cookie: " back in front. The CNPJ is expected
    // as bare digits.
    QString cookieEsperado(const QString& cnpj) const
    {
        return QStringLiteral("Cookie: ManagerAPIWeb=cnpj=%1&grupo=GRUPO1&usuario=usuario.edoc&senha=%2;")
            .arg(cnpj, QLatin1String(kSenha));
    }
    // The error a request raised (a failure of the test when none).
    static net::ServiceError falha(const std::function<void()>& pedido)
    {
        // Only net::ServiceError is caught. Any other exception leaves this helper and fails the
        // test by itself, so a wrong error type is not mistaken for the expected one.
        try {
            pedido();
        } catch (const net::ServiceError& e) {
            return e;
        }
        // ADD_FAILURE records the failure but does not stop the test, so something has to be
        // returned. The placeholder's Network kind may happen to match what the caller expects;
        // the test fails all the same.
        ADD_FAILURE() << "no error";
        return net::ServiceError(Kind::Network, {}, {}, {});
    }
    // Asks for three fields, and the reply gives them in this order: key 3524 comes back as
    // 3524|100|AUTORIZADA. The filter's value has an equals sign of its own, so
    // "Filtro=chave=3524" must be split at the first one only.
    static QString consultaCTe(const QString& chave)
    {
        return QStringLiteral("/ManagerAPIWeb/cte/consulta?Campos=chave,cstat,situacao&Visao=TspdCTe&Filtro=chave=")
               + chave;
    }

    std::unique_ptr<FakeDocumentServer> fake;
    ui::testing::ScriptedDialogs dialogs;
    QtMessageHandler previousHandler = nullptr;
};

// Passes no CNPJ (a null QVariant), so the one in the cookie has to come from company 901 itself.
// The rest follows one GET from the set-up to the headers and query the server recorded.
TEST_F(ConexaoManagerTest, SetUpWithTheCompanysCnpjReachesTheServer)
{
    ConexaoManager c(rapido());
    ASSERT_TRUE(c.configurarConexaoManager(901, QVariant(), kCaption));
    EXPECT_EQ(c.ServerURL(), QStringLiteral("http://127.0.0.1:%1").arg(fake->port()));
    EXPECT_EQ(c.delimitador(), QStringLiteral("|"));
    EXPECT_EQ(c.cookie(), cookieEsperado(QString::fromLatin1(edoctest::cnpj901)));

    fake->addDocument(QStringLiteral("cte"), {{"chave", "3524"}, {"cstat", "100"}, {"situacao", "AUTORIZADA"}});
    EXPECT_EQ(c.get(consultaCTe(QStringLiteral("3524"))), QStringLiteral("3524|100|AUTORIZADA"));
    const auto requests = fake->requests();
    ASSERT_EQ(requests.size(), 1u);
    const peers::ManagerRequest& r = requests.front();
    // The server notes here what it finds wrong with a request; empty means that it accepted
    // cookie, query and form.
    EXPECT_TRUE(r.problem.isEmpty()) << r.problem.toStdString();
    EXPECT_EQ(r.method, QStringLiteral("GET"));
    EXPECT_TRUE(r.body.isEmpty());
    EXPECT_TRUE(r.header(QStringLiteral("Content-Type")).isEmpty());
    EXPECT_EQ(QStringLiteral("Cookie: ") + r.header(QStringLiteral("Cookie")), c.cookie());
    // The headers are compared literally, so a change in the HTTP client's defaults shows up here.
    // A GET carries neither a Content-Type nor a Content-Encoding.
    EXPECT_EQ(r.header(QStringLiteral("Accept")), QStringLiteral("*/*"));
    EXPECT_EQ(r.header(QStringLiteral("Content-Language")), QStringLiteral("pt-br"));
    EXPECT_EQ(r.header(QStringLiteral("User-Agent")), QStringLiteral("Mozilla/3.0 (compatible; Indy Library)"));
    EXPECT_TRUE(r.header(QStringLiteral("Content-Encoding")).isEmpty());
    // The query reaches the server as written, in its order.
    ASSERT_EQ(r.query.size(), 3u);
    EXPECT_EQ(r.query[0], std::make_pair(QStringLiteral("Campos"), QStringLiteral("chave,cstat,situacao")));
    // Visao sits between these two at index 1. The value keeps its inner equals sign.
    EXPECT_EQ(r.query[2], std::make_pair(QStringLiteral("Filtro"), QStringLiteral("chave=3524")));
    // The server took the key 3524 out of the filter and counted the query under it.
    EXPECT_EQ(fake->count(QStringLiteral("cte"), QStringLiteral("consulta"), QStringLiteral("3524")), 1);
}

TEST_F(ConexaoManagerTest, APassedCnpjGoesAsItsDigitsEvenWhenItIsNotTheCompanys)
{
    ConexaoManager c(rapido());
    // Host, port and login still come from company 901's row; the second argument replaces the
    // CNPJ alone. The punctuation is removed, which leaves the 14 digits of cnpj902 in the cookie.
    ASSERT_TRUE(c.configurarConexaoManager(901, QStringLiteral("44.555.666/0001-72"), kCaption));
    EXPECT_EQ(c.cookie(), cookieEsperado(QString::fromLatin1(edoctest::cnpj902)));
    // The server knows the account by the company's CNPJ: it refuses the other one, and says so.
    const QString reply = c.get(consultaCTe(QStringLiteral("1")));
    // The refusal is the text of a normal reply, not an exception: get() returns, and the caller
    // has to pass the text to validaExceptionSemRetornarExcecao to notice it.
    EXPECT_TRUE(edoc::validaExceptionSemRetornarExcecao(reply)) << reply.toStdString();
    EXPECT_EQ(fake->problems(), QStringList{QStringLiteral("cookie diferente da conta")});
    EXPECT_EQ(QStringLiteral("Cookie: ") + fake->requests().front().header(QStringLiteral("Cookie")), c.cookie());
}

// A server serving a further company (its own CNPJ and login) takes that company's requests; any other CNPJ is
// still refused.
TEST_F(ConexaoManagerTest, AFurtherCompanyOfTheServerIsServedAndAnUnknownOneStillRefused)
{
    // Copies group, user and password and changes only the CNPJ. The cookie built from 901's login
    // and the other CNPJ then fits this second account.
    peers::ManagerAccount outra = fake->account();
    outra.cnpj = QString::fromLatin1(edoctest::cnpj902);
    fake->addAccount(outra);
    fake->addDocument(QStringLiteral("cte"), {{"chave", "3524"}, {"cstat", "100"}, {"situacao", "AUTORIZADA"}});
    const struct {
        const char* cnpj;
        bool servido;
    } casos[] = {{"44.555.666/0001-72", true}, {"77.888.999/0001-10", false}};
    // Both expectations compare with servido, so the refused CNPJ has to give a different reply
    // and also leave a problem recorded at the server.
    for (const auto& caso : casos) {
        fake->clearRequests();
        ConexaoManager c(rapido());
        ASSERT_TRUE(c.configurarConexaoManager(901, QString::fromLatin1(caso.cnpj), kCaption));
        const QString reply = c.get(consultaCTe(QStringLiteral("3524")));
        EXPECT_EQ(reply == QStringLiteral("3524|100|AUTORIZADA"), caso.servido) << caso.cnpj << ": " << reply.toStdString();
        EXPECT_EQ(fake->problems().isEmpty(), caso.servido) << caso.cnpj;
    }
}

TEST_F(ConexaoManagerTest, EachMissingParameterRefusedInOrderChangingNothing)
{
    // Listed in the order in which the set-up checks the parameters. The loop clears the named
    // column and all those after it, so only the first missing one may be reported. With i = 2,
    // host and port are present, the other four are null, and the message must be the one about
    // the group.
    const std::vector<std::pair<const char*, QString>> colunas{
        {"edoc_host", QStringLiteral("Atenção! Host não configurado!")},
        {"edoc_porta", QStringLiteral("Atenção! Porta não configurada!")},
        {"edoc_grupo", QStringLiteral("Atenção! Grupo não configurado!")},
        {"edoc_usuario", QStringLiteral("Atenção! Usuario não configurado!")},
        {"edoc_senha", QStringLiteral("Atenção! Senha não configurada!")},
        {"edoc_delimitador", QStringLiteral("Atenção! Delimitador não configurado!")},
    };
    ConexaoManager c(rapido());
    // A good set-up first, so that there are values a refused one could damage.
    ASSERT_TRUE(c.configurarConexaoManager(901, QVariant(), kCaption));
    const QString url = c.ServerURL(), cookie = c.cookie(), delimitador = c.delimitador();
    // Company 902 has each column from the one named on null, and a different port and delimiter.
    for (std::size_t i = 0; i < colunas.size(); ++i) {
        // Writes the whole row again, since the round before left nulls in it. Port and delimiter
        // differ from 901's, so a set-up that stored part of its values before failing would show
        // in ServerURL or delimitador.
        configurar(902, fake->port() + 1, QStringLiteral(";"));
        // Builds the assignments from column i to the last; for i = 4 they are "edoc_senha = NULL,
        // edoc_delimitador = NULL".
        QStringList nulos;
        for (std::size_t j = i; j < colunas.size(); ++j)
            nulos << QStringLiteral("%1 = NULL").arg(QLatin1String(colunas[j].first));
        tests::execSql(QStringLiteral("UPDATE talmo_nfe.parametros SET %1 WHERE codigo_empresa = 902")
                           .arg(nulos.join(QStringLiteral(", "))));
        // Forgets the dialog of the round before, so that exactly one is expected below.
        dialogs.clear();
        dialogs.answer(ui::mrOk);
        EXPECT_FALSE(c.configurarConexaoManager(902, QVariant(), kCaption)) << colunas[i].first;
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].kind, ui::MsgKind::Error);
        EXPECT_EQ(dialogs.shown()[0].caption, kCaption);
        EXPECT_EQ(dialogs.shown()[0].text, kPrefixo + colunas[i].second);
        EXPECT_EQ(c.ServerURL(), url);
        EXPECT_EQ(c.cookie(), cookie);
        EXPECT_EQ(c.delimitador(), delimitador);
    }
    // An empty text is no value either; a company without parameters fails on the first.
    configurar(902, fake->port() + 1, QStringLiteral(";"));
    tests::execSql(QStringLiteral("UPDATE talmo_nfe.parametros SET edoc_grupo = '' WHERE codigo_empresa = 902"));
    dialogs.clear();
    // One answer for each of the two refusals that follow.
    dialogs.answer(ui::mrOk).answer(ui::mrOk);
    EXPECT_FALSE(c.configurarConexaoManager(902, QVariant(), kCaption));
    EXPECT_FALSE(c.configurarConexaoManager(903, QVariant(), kCaption));
    // Index 2 is the empty group of company 902, index 0 the host that company 903 lacks.
    EXPECT_EQ(dialogs.messages(), (QStringList{kPrefixo + colunas[2].second, kPrefixo + colunas[0].second}));
    EXPECT_EQ(c.ServerURL(), url);
}

// The cookie is sent as a header line built from these parameters, and in HTTP a line break ends a
// header. A value with one inside would add a header of its own to the request, so the set-up has
// to stop before the cookie is built.
TEST_F(ConexaoManagerTest, ALineBreakInAParameterIsRefusedWithoutShowingIt)
{
    ConexaoManager c(rapido());
    ASSERT_TRUE(c.configurarConexaoManager(901, QVariant(), kCaption));
    const QString cookie = c.cookie();
    // The doubled backslashes leave \r\n in the SQL text, and PostgreSQL's E'' literal turns that
    // into a real carriage return and line feed in the column.
    tests::execSql(QStringLiteral("UPDATE talmo_nfe.parametros SET edoc_senha = E'abc\\r\\nSet-Cookie: sessao=1'"
                                  " WHERE codigo_empresa = 901"));
    dialogs.answer(ui::mrOk);
    EXPECT_FALSE(c.configurarConexaoManager(901, QVariant(), kCaption));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    // The message names the column and not its content, because the column may hold the password.
    EXPECT_EQ(dialogs.shown()[0].text, kPrefixo + ConexaoManager::mensagemQuebraLinha(QStringLiteral("edoc_senha")));
    EXPECT_FALSE(dialogs.shown()[0].text.contains(QLatin1String("abc")));
    // The cookie of the earlier good set-up is still in place, and the set-up itself has sent
    // nothing to the server.
    EXPECT_EQ(c.cookie(), cookie);
    EXPECT_TRUE(fake->requests().empty());
}

// The company's row is the same as in the plain HTTP tests, so the scheme can only come from the
// settings object. No request is made, which is why the plain fake server is enough here.
TEST_F(ConexaoManagerTest, HttpsComesFromTheInstallationsSettings)
{
    edoc::DocumentServerSettings s = rapido();
    s.https = true;
    ConexaoManager c(s);
    ASSERT_TRUE(c.configurarConexaoManager(901, QVariant(), kCaption));
    EXPECT_EQ(c.ServerURL(), QStringLiteral("https://127.0.0.1:%1").arg(fake->port()));
}

// Point of sale: the company 950 exists only in the point of sale's tables, with two terminals.
class PontoDeVenda : public ConexaoManagerTest {
protected:
    // The inserts have to follow the base SetUp, which empties these same tables and starts the
    // server whose port is stored.
    void SetUp() override
    {
        ConexaoManagerTest::SetUp();
        // The CNPJ is that of the fake server's account, so company 950's cookie is accepted.
        // Terminals 11 and 12 differ in printer name, which tells the tests which row was read.
        // The contingency type is null and its reason empty, so that the values filled in on
        // reading can be seen. The password is inserted last, so nothing in it is replaced by a
        // later arg().
        tests::execSql(
            QStringLiteral(
                "INSERT INTO talmo_pdv.empresa (codigo_empresa, razao_social, cgc) VALUES (950, 'LOJA', '%1');"
                "INSERT INTO talmo_pdv.parametros (codigo_empresa, edoc_host, edoc_porta, edoc_grupo, edoc_usuario,"
                " edoc_senha, edoc_delimitador, versao_xml_nfce) VALUES (950, '127.0.0.1', %2, 'GRUPO1',"
                " 'usuario.edoc', '%3', '|', '4.00');"
                "INSERT INTO talmo_pdv.pdv (sequencial_pdv, codigo_empresa, nfce_impressora, forma_impressao) VALUES"
                " (11, 950, 'CAIXA-11', 'E'), (12, 950, 'CAIXA-12', 'L');"
                "INSERT INTO talmo_pdv.parametros_venda (codigo_empresa, serie_nota, tipo_emissao_contingencia,"
                " contingencia_motivo) VALUES (950, '1', NULL, '')")
                .arg(QStringLiteral("11.222.333/0001-81"))
                .arg(fake->port())
                .arg(QLatin1String(kSenha)));
    }
};

TEST_F(PontoDeVenda, ReadsThroughThePointOfSaleConnection)
{
    ConexaoManager c(rapido());
    // The last argument picks the terminal: 12 has to bring the printer CAIXA-12 and not the
    // company's first row.
    c.setarParametrosEDocNFCe(950, edoc::tcDBE, edoc::oeThreadEnvio, 12);
    EXPECT_EQ(c.FtipoConexao(), edoc::tcDBE);
    EXPECT_EQ(c.fOrigemEnvioNota(), edoc::oeThreadEnvio);
    EXPECT_EQ(c.ServerURL(), QStringLiteral("http://127.0.0.1:%1").arg(fake->port()));
    EXPECT_EQ(c.cookie(), cookieEsperado(QString::fromLatin1(edoctest::cnpj901)));
    db::Query& q = c.Q_Parametros_NFCe_DBE();
    EXPECT_EQ(q.fieldByName(QStringLiteral("NFCE_IMPRESSORA")).asString(), QStringLiteral("CAIXA-12"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("VERSAO_XML_NFCE")).asString(), QStringLiteral("4.00"));
    // The table holds null here and an empty reason. Type "9" and the text below are supplied when
    // the parameters are read, not stored in the row.
    EXPECT_EQ(q.fieldByName(QStringLiteral("TIPO_EMISSAO_CONTINGENCIA")).asString(), QStringLiteral("9"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("CONTINGENCIA_MOTIVO")).asString(),
              QStringLiteral("Contingência OFFLINE configurada automaticamente pelo sistema"));
    // A connection of its own, not the one of "Data_Base".
    db::Query pdv(QString(), edoc::kConexaoPDV), base(QString(), QStringLiteral("Data_Base"));
    // pg_backend_pid() identifies the server process behind a session, so two different numbers
    // mean two separate connections.
    pdv.setSql(QStringLiteral("SELECT pg_backend_pid() pid"));
    base.setSql(QStringLiteral("SELECT pg_backend_pid() pid"));
    pdv.open();
    base.open();
    EXPECT_NE(pdv.fieldByName(QStringLiteral("pid")).asString(), base.fieldByName(QStringLiteral("pid")).asString());
    // Terminal 0: any of the company's, the first.
    c.setarParametrosEDocNFCe(950, edoc::tcDBE, edoc::oePDV, 0);
    EXPECT_EQ(c.Q_Parametros_NFCe_DBE().fieldByName(QStringLiteral("NFCE_IMPRESSORA")).asString(),
              QStringLiteral("CAIXA-11"));
    // No document was added, and a query without a match answers an empty text, not an error. With
    // no problem recorded, it also shows that the server accepted the cookie built from company
    // 950's row.
    EXPECT_EQ(c.get(consultaCTe(QStringLiteral("9"))), QString());
    EXPECT_TRUE(fake->problems().isEmpty()) << fake->problems().join(u';').toStdString();
}

TEST_F(PontoDeVenda, TheCompanysOwnParametersAndNoRow)
{
    ConexaoManager c(rapido());
    // Company 901 has no row in the point-of-sale tables, so with tcBDE the values can only come
    // from its own parameters.
    c.setarParametrosEDocNFCe(901, edoc::tcBDE, edoc::oeGerenciadoreDOC, 0);
    EXPECT_EQ(c.FtipoConexao(), edoc::tcBDE);
    EXPECT_EQ(c.fOrigemEnvioNota(), edoc::oeGerenciadoreDOC);
    EXPECT_EQ(c.ServerURL(), QStringLiteral("http://127.0.0.1:%1").arg(fake->port()));
    const QString cookie = c.cookie();
    // No row, neither for the company's parameters (950 has none there) nor for a terminal it lacks.
    c.setarParametrosEDocNFCe(950, edoc::tcBDE, edoc::oeThreadEnvio, 0);
    // Neither call raises when no row is found. The connection kind changes even so, while the
    // origin and the cookie stay those of company 901: the origin is still oeGerenciadoreDOC
    // although both calls passed oeThreadEnvio.
    c.setarParametrosEDocNFCe(950, edoc::tcDBE, edoc::oeThreadEnvio, 13);
    EXPECT_EQ(c.FtipoConexao(), edoc::tcDBE);
    EXPECT_EQ(c.fOrigemEnvioNota(), edoc::oeGerenciadoreDOC);
    EXPECT_EQ(c.cookie(), cookie);
    // The query stays available after a read that found nothing, so a caller has to test isEmpty()
    // before using its fields.
    EXPECT_TRUE(c.Q_Parametros_NFCe_DBE().isEmpty());
}

TEST_F(PontoDeVenda, RefusalsRaiseAndChangeNothingButTheConnectionKind)
{
    // Here blanks count as missing, as null and empty text do. Each entry is an assignment placed
    // in the second UPDATE below, paired with the full text of the error.
    const std::vector<std::pair<const char*, QString>> casos{
        {"edoc_host = '   '", QStringLiteral("Atenção! Host não configurado!")},
        {"edoc_porta = NULL", QStringLiteral("Atenção! Porta não configurada!")},
        {"edoc_grupo = ' '", QStringLiteral("Atenção! Grupo não configurado!")},
        {"edoc_usuario = NULL", QStringLiteral("Atenção! Usuario não configurado!")},
        {"edoc_senha = ''", QStringLiteral("Atenção! Senha não configurada!")},
        {"edoc_delimitador = ' '", QStringLiteral("Atenção! Delimitador não configurado!")},
        {"edoc_usuario = E'caixa\\n01'", ConexaoManager::mensagemQuebraLinha(QStringLiteral("edoc_usuario"))},
    };
    ConexaoManager c(rapido());
    c.setarParametrosEDocNFCe(901, edoc::tcBDE, edoc::oeGerenciadoreDOC, 0);
    const QString url = c.ServerURL(), cookie = c.cookie();
    for (const auto& [mudanca, mensagem] : casos) {
        // The first UPDATE makes all the parameters valid and the second spoils a single one, so
        // each error has one possible cause. The values differ from 901's, so a partly applied
        // set-up would be noticed. There is no WHERE because SetUp leaves company 950 as the
        // table's only row.
        tests::execSql(QStringLiteral("UPDATE talmo_pdv.parametros SET edoc_host = '127.0.0.1', edoc_porta = 1,"
                                      " edoc_grupo = 'G', edoc_usuario = 'U', edoc_senha = 'S', edoc_delimitador = ';';"
                                      "UPDATE talmo_pdv.parametros SET %1")
                           .arg(QLatin1String(mudanca)));
        try {
            c.setarParametrosEDocNFCe(950, edoc::tcDBE, edoc::oePDV, 11);
            // Reached only when the call returned without raising.
            ADD_FAILURE() << mudanca;
        } catch (const std::runtime_error& e) {
            // The text travels in a std::runtime_error as UTF-8 and has to be decoded as such, or
            // its accents would not match.
            EXPECT_EQ(QString::fromUtf8(e.what()), mensagem) << mudanca;
        }
        // The kind has already switched when the check fails; origin, address, cookie and
        // delimiter are still those of company 901.
        EXPECT_EQ(c.FtipoConexao(), edoc::tcDBE);
        EXPECT_EQ(c.fOrigemEnvioNota(), edoc::oeGerenciadoreDOC);
        EXPECT_EQ(c.ServerURL(), url);
        EXPECT_EQ(c.cookie(), cookie);
        EXPECT_EQ(c.delimitador(), QStringLiteral("|"));
        // Puts the kind back to tcBDE. Without this, the next round would find tcDBE left over and
        // its check of the kind would prove nothing.
        c.setarParametrosEDocNFCe(901, edoc::tcBDE, edoc::oeGerenciadoreDOC, 0);
    }
}

TEST_F(ConexaoManagerTest, FormBodiesAsTheServerDecodesThem)
{
    using Form = FakeDocumentServer::Operation::Form;
    // Answers OK whatever it receives. What was sent is checked further down, on the requests the
    // server recorded.
    const auto eco = [](const peers::ManagerRequest&) { return QStringLiteral("OK"); };
    // Form::Fields reads the body as name=value pairs, and the list names the fields the operation
    // knows.
    fake->defineOperation(QStringLiteral("cte"), QStringLiteral("envia"),
                          {QStringLiteral("POST"), Form::Fields, {QStringLiteral("arquivo")}, eco});
    fake->defineOperation(QStringLiteral("cte"), QStringLiteral("cancela"),
                          {QStringLiteral("POST"),
                           Form::Fields,
                           {QStringLiteral("ChaveNota"), QStringLiteral("Justificativa"), QStringLiteral("CNPJ"),
                            QStringLiteral("Grupo")},
                           eco});
    // Form::EncodedText expects the whole body to be one encoded text, decoded first and only then
    // split into its lines.
    fake->defineOperation(QStringLiteral("cte"), QStringLiteral("email"),
                          {QStringLiteral("POST"),
                           Form::EncodedText,
                           {QStringLiteral("EmailDestinatario"), QStringLiteral("ChaveNota"), QStringLiteral("Assunto"),
                            QStringLiteral("Texto")},
                           eco});
    ConexaoManager c(rapido());
    ASSERT_TRUE(c.configurarConexaoManager(901, QVariant(), kCaption));

    // The TX2 text, encoded by the caller, comes back exactly.
    const QString tx2 = QStringLiteral("Formato=tx2\r\nINCLUIRCTE\r\nxNome_64=Transportes Ação & Cia = 100%+ ~ok\r\n"
                                       "SALVARCTE\r\n");
    // Only the value is encoded; "arquivo=" stays plain so that the server finds the field's name.
    // The text holds an ampersand, equals, percent and plus signs, line breaks and accents, which
    // would be lost or misread in a form if sent as they are.
    EXPECT_EQ(c.post(QStringLiteral("/ManagerAPIWeb/cte/envia"), {QStringLiteral("arquivo=") + edoc::codificarURL(tx2)}),
              QStringLiteral("OK"));
    // Several fields in one line, as the cancellation writes them.
    c.post(QStringLiteral("/ManagerAPIWeb/cte/cancela"),
           {QStringLiteral("ChaveNota=3524&Justificativa=Erro de digitação no valor"), QStringLiteral("CNPJ=11222333000181"),
            QStringLiteral("Grupo=GRUPO1")});
    // The e-mail's lines encoded as one text: no plain "&" or "=" in the body.
    const QString texto = QStringLiteral("EmailDestinatario=fiscal@cliente.com.br\r\nChaveNota=3524\r\n"
                                         "Assunto=Envio de CTe\r\nTexto=Segue o XML & o PDF");
    c.post(QStringLiteral("/ManagerAPIWeb/cte/email"), {edoc::codificarURL(texto)});

    const auto requests = fake->requests();
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& r : requests) {
        EXPECT_TRUE(r.problem.isEmpty()) << r.problem.toStdString();
        EXPECT_EQ(r.method, QStringLiteral("POST"));
        EXPECT_EQ(r.header(QStringLiteral("Content-Type")), QStringLiteral("application/x-www-form-urlencoded"));
        EXPECT_EQ(QStringLiteral("Cookie: ") + r.header(QStringLiteral("Cookie")), c.cookie());
    }
    EXPECT_EQ(requests[0].field(QStringLiteral("arquivo")), tx2);
    // Three lines were passed, but the first holds two fields, so four arrive.
    EXPECT_EQ(requests[1].fields.size(), 4u);
    // The caller left the spaces and accents of this value unencoded, and they still arrive
    // intact.
    EXPECT_EQ(requests[1].field(QStringLiteral("Justificativa")), QStringLiteral("Erro de digitação no valor"));
    // For this POST the server takes the key from the field ChaveNota, as it takes it from the
    // filter in a query.
    EXPECT_EQ(requests[1].key, QStringLiteral("3524"));
    EXPECT_FALSE(requests[2].body.contains('&') || requests[2].body.contains('='));
    EXPECT_EQ(requests[2].field(QStringLiteral("Texto")), QStringLiteral("Segue o XML & o PDF"));
    EXPECT_EQ(requests[2].field(QStringLiteral("Assunto")), QStringLiteral("Envio de CTe"));

    // Left unencoded, the text's "&" splits it into fields the server cannot read.
    fake->clearRequests();
    // The same text without codificarURL: the ampersand in "Ação & Cia" ends the field arquivo,
    // and what follows is read as another field.
    const QString reply = c.post(QStringLiteral("/ManagerAPIWeb/cte/envia"), {QStringLiteral("arquivo=") + tx2});
    EXPECT_TRUE(edoc::validaExceptionSemRetornarExcecao(reply)) << reply.toStdString();
    ASSERT_EQ(fake->problems().size(), 1);
    EXPECT_TRUE(fake->problems().front().startsWith(QLatin1String("campo"))) << fake->problems().front().toStdString();
    // A refused request is recorded with its problem but does not count as an operation carried
    // out.
    EXPECT_EQ(fake->count(QStringLiteral("cte"), QStringLiteral("envia")), 0);
}

TEST_F(ConexaoManagerTest, ConsultaAnswersTheFieldsAskedOneLinePerDocument)
{
    const QString xml = QStringLiteral("<cteProc><CTe/></cteProc>");
    // A1 and A2 share lot 7, so that one filter can match two documents. The nfe document repeats
    // the key A1 with another status, which would appear in the replies if the kinds were mixed.
    fake->addDocument(QStringLiteral("cte"),
                      {{"chave", "A1"}, {"lote", "7"}, {"cstat", "100"}, {"situacao", "AUTORIZADA"}, {"xmlcteautorizado", xml}});
    fake->addDocument(QStringLiteral("cte"), {{"chave", "A2"}, {"lote", "7"}, {"cstat", "204"}, {"situacao", "REJEITADA"}});
    fake->addDocument(QStringLiteral("nfe"), {{"chave", "A1"}, {"cstat", "999"}});
    ConexaoManager c(rapido());
    ASSERT_TRUE(c.configurarConexaoManager(901, QVariant(), kCaption));
    const QString base = QStringLiteral("/ManagerAPIWeb/cte/consulta?");
    // The columns follow the order of Campos, not that of the stored document. Lines are separated
    // by CR LF, with none after the last.
    EXPECT_EQ(c.get(base + QStringLiteral("Campos=situacao,chave,cstat&Visao=TspdCTe&Filtro=lote=7")),
              QStringLiteral("AUTORIZADA|A1|100\r\nREJEITADA|A2|204"));
    // The filter matches both documents and limite=1 keeps the first. Visao may be left out.
    EXPECT_EQ(c.get(base + QStringLiteral("limite=1&Campos=chave&Filtro=lote=7")), QStringLiteral("A1"));
    // A field holding XML comes wrapped in CDATA, and get() hands it over with the wrapping still
    // on.
    EXPECT_EQ(c.get(base + QStringLiteral("Campos=xmlcteautorizado&Filtro=chave=A1")),
              QStringLiteral("<![CDATA[") + xml + QStringLiteral("]]>"));
    EXPECT_EQ(c.get(base + QStringLiteral("Campos=chave,cstat&Filtro=chave=B9")), QString());
    EXPECT_TRUE(fake->problems().isEmpty()) << fake->problems().join(u';').toStdString();
    // What the server refuses: another kind's view, a field it does not have, an operation it does not know.
    const QStringList recusas{base + QStringLiteral("Campos=chave&Visao=TspdNFe&Filtro=chave=A1"),
                              base + QStringLiteral("Campos=chave,valor&Filtro=chave=A1"),
                              base + QStringLiteral("Filtro=chave=A1"),
                              QStringLiteral("/ManagerAPIWeb/cte/consultar?Campos=chave")};
    // The first three, the last of which names no Campos at all, are refused in the text of a
    // normal reply, so get() returns.
    for (const QString& caminho : recusas.mid(0, 3))
        EXPECT_TRUE(edoc::validaExceptionSemRetornarExcecao(c.get(caminho))) << caminho.toStdString();
    // An unknown operation is refused with an HTTP error status instead, and get() raises.
    const net::ServiceError e = falha([&] { c.get(recusas[3]); });
    EXPECT_EQ(e.kind(), Kind::HttpStatus);
    // The server notes all four, whichever way it answered.
    EXPECT_EQ(fake->problems().size(), 4);
}

TEST_F(ConexaoManagerTest, RepliesInTheCharsetTheyName)
{
    ConexaoManager c(rapido());
    ASSERT_TRUE(c.configurarConexaoManager(901, QVariant(), kCaption));
    // Each script serves one request, in the order given: the first reply is encoded in
    // ISO-8859-1, the second in the script's default. The accented letters must read the same from
    // both, so the decoding has to follow the reply's own charset.
    fake->script(QStringLiteral("cte"), QStringLiteral("consulta"), Script::reply(QStringLiteral("Situação: ação"), "ISO-8859-1"));
    fake->script(QStringLiteral("cte"), QStringLiteral("consulta"), Script::reply(QStringLiteral("Situação: ação")));
    EXPECT_EQ(c.get(consultaCTe(QStringLiteral("1"))), QStringLiteral("Situação: ação"));
    EXPECT_EQ(c.get(consultaCTe(QStringLiteral("1"))), QStringLiteral("Situação: ação"));
}

TEST_F(ConexaoManagerTest, BrokenExchangesAreErrorsNamingTheAddressOnly)
{
    struct Caso {
        const char* nome;
        Script script;
        Kind kind;
        const char* causa;
    };
    // Each cause is a part of the expected message. The stall of 4000 ms outlasts the limit of
    // 1500 ms, shown as "1,5 s". In the 500 case the server's own text repeats the password, and
    // the message must show *** in its place.
    const std::vector<Caso> casos{
        {"stall", Script::stallFor(4000ms), Kind::Timeout, "tempo de resposta esgotado após 1,5 s"},
        {"drop", Script::drop(), Kind::Network, "a conexão foi encerrada antes do fim da resposta"},
        {"truncated", Script::truncated(), Kind::Network, "a conexão foi encerrada antes do fim da resposta"},
        {"html", Script::html(), Kind::BadReply, "página HTML"},
        {"500", Script::httpStatus(500, QStringLiteral("EXCEPTION|EBanco|senha %1 recusada").arg(QLatin1String(kSenha))),
         Kind::HttpStatus, "resposta HTTP 500 (erro interno do servidor): EXCEPTION|EBanco|senha *** recusada"},
    };
    fake->addDocument(QStringLiteral("cte"), {{"chave", "3524"}, {"cstat", "100"}, {"situacao", "AUTORIZADA"}});
    ConexaoManager c(rapido());
    ASSERT_TRUE(c.configurarConexaoManager(901, QVariant(), kCaption));
    const QString endereco = QStringLiteral("http://127.0.0.1:%1/ManagerAPIWeb/cte/consulta").arg(fake->port());
    for (const Caso& caso : casos) {
        // Starts the count again, so that the single request expected below is this case's own. A
        // second one would mean that the client had sent the request again by itself.
        fake->clearRequests();
        fake->script(QStringLiteral("cte"), QStringLiteral("consulta"), caso.script);
        const net::ServiceError e = falha([&] { c.get(consultaCTe(QStringLiteral("3524"))); });
        const QString m = e.message();
        EXPECT_EQ(e.kind(), caso.kind) << caso.nome << ": " << m.toStdString();
        EXPECT_TRUE(m.contains(QString::fromUtf8(caso.causa))) << caso.nome << ": " << m.toStdString();
        // The address ends before the question mark: the query, with its filter, is left out of
        // the message.
        EXPECT_TRUE(m.contains(QStringLiteral("Manager eDoc (") + endereco + u')')) << m.toStdString();
        // Password, cookie name, query and user name: none of them may reach a message that can be
        // shown or logged.
        for (const char* segredo : {kSenha, "ManagerAPIWeb=", "Filtro", "usuario.edoc"})
            EXPECT_FALSE(m.contains(QLatin1String(segredo))) << caso.nome << ": " << m.toStdString();
        // The request reached the server and took effect; only its reply was lost.
        EXPECT_EQ(fake->count(QStringLiteral("cte"), QStringLiteral("consulta"), QStringLiteral("3524")), 1)
            << caso.nome;
    }
    // The connection is usable again afterwards.
    EXPECT_EQ(c.get(consultaCTe(QStringLiteral("3524"))), QStringLiteral("3524|100|AUTORIZADA"));
}

TEST_F(ConexaoManagerTest, TlsIsVerifiedAgainstTheCaFileOrTheSystemsBundle)
{
    // Declared before the server that receives its address, so it is destroyed after it.
    const peers::TestCa ca;
    FakeDocumentServer seguro(conta(), QStringLiteral("|"), &ca);
    // Points company 901 at the TLS server in place of the fixture's plain one.
    configurar(901, seguro.port(), QStringLiteral("|"));
    seguro.addDocument(QStringLiteral("cte"), {{"chave", "1"}, {"cstat", "100"}, {"situacao", "AUTORIZADA"}});
    edoc::DocumentServerSettings s = rapido();
    s.https = true;
    {
        // The system's bundle does not know the test CA: no request reaches the server.
        ConexaoManager c(s);
        // The set-up succeeds although the certificate will not be accepted: trust is decided at
        // the first request.
        ASSERT_TRUE(c.configurarConexaoManager(901, QVariant(), kCaption));
        const net::ServiceError e = falha([&] { c.get(consultaCTe(QStringLiteral("1"))); });
        EXPECT_EQ(e.kind(), Kind::Untrusted) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QLatin1String(kSenha)));
        // The cookie with the password travels in the request, so the exchange has to end before
        // anything is sent.
        EXPECT_TRUE(seguro.requests().empty());
    }
    // Same server and company; only the CA file is added. The request now passes, so the file is
    // what makes the certificate trusted. A new connection is built because the settings are given
    // at construction.
    s.caFile = dir.filePath(QStringLiteral("ca.pem"));
    ca.writeCertificate(s.caFile);
    ConexaoManager c(s);
    ASSERT_TRUE(c.configurarConexaoManager(901, QVariant(), kCaption));
    EXPECT_EQ(c.get(consultaCTe(QStringLiteral("1"))), QStringLiteral("1|100|AUTORIZADA"));
}

} // namespace
