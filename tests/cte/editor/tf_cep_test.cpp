// The postal-code window against the fake postal-code service and the test database: Consulta, the
// address search through the modal driver, the synchronisation of the city and CEP tables.
#include "cte/editor/dialogs/tf_cep.h"
#include "frame/routines/file_routines.h"
#include "frame/startup/entry_points.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/mem_table.h"
#include "platform/db/query.h"
#include "platform/ui/button.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/edit.h"
#include "platform/ui/spin_edit.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/peers/postal_code_service.h"
#include "tests/peers/test_ca.h"
#include "tests/support/test_database.h"
#include "tests/ui/ui_session.h"
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Mode = peers::PostalCodeService::Mode;
using namespace ui::testing;

namespace {

// The fake is built with this value and the settings file carries it as HashAut; the
// failing-search test also checks that it does not appear in an error message.
const QString kHash = QStringLiteral("H4sh-de-Autorizacao-0042");
constexpr int kSequenceStart = 900000; // new cities of these tests get ids above it
constexpr int kPortoAlegre = 800001;   // a city already in the table

// The service side holds the CEP as eight digits without a hyphen; the window's results and the
// cep table have it as 80010-000. The city is not in the table at the start, so looking it up has
// to create it.
peers::CepRow curitiba()
{
    return {QStringLiteral("4106902"),
            QStringLiteral("80010000"),
            QStringLiteral("RUA XV DE NOVEMBRO"),
            QStringLiteral("PR"),
            QStringLiteral("CURITIBA"),
            QStringLiteral("CENTRO"),
            {}};
}

// Same state, name and municipal code as the city that SetUp inserts, so a lookup of this CEP must
// find that city instead of adding one.
peers::CepRow portoAlegre()
{
    return {QStringLiteral("4314902"),
            QStringLiteral("90010000"),
            QStringLiteral("RUA DOS ANDRADAS"),
            QStringLiteral("RS"),
            QStringLiteral("PORTO ALEGRE"),
            QStringLiteral("CENTRO HISTORICO"),
            {}};
}

QString value(const QString& sql) { return tests::queryValue(sql); }

// Gives every test known city and CEP rows, a connection bound to Data_Base, a UI session, a
// running fake and a window. The installation settings live in a temporary file found through an
// environment variable, so a test steers the window by rewriting that file.
class TfCepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame::StartUp();
        // Clears what earlier runs left, both by city id from 800000 up and by the CEPs used here,
        // then inserts the one known city. After setval with 900000 the next key drawn is 900001,
        // so a city created by a test can be recognised by its id alone.
        tests::execSql(
            QStringLiteral(
                "DELETE FROM talmo_fin.cep WHERE codigo_cidade >= %1 OR cep IN ('80010-000', '90010-000', '01310-100', "
                "'01311-000', '01310-200');"
                "DELETE FROM talmo_fin.cidade WHERE id_cidade >= %1;"
                "INSERT INTO talmo_fin.cidade (id_cidade, codigo, descricao, uf, codigo_municipio_ibge) "
                "VALUES (%2, %2, 'PORTO ALEGRE', 'RS', 4314902);"
                "SELECT setval('talmo_fin.sq_cidade', %3);")
                .arg(kPortoAlegre - 1)
                .arg(kPortoAlegre)
                .arg(kSequenceStart));
        conn = std::make_unique<db::Connection>(tests::conninfo());
        // Lets the Data_Base object work on this connection; TearDown has to take the handle away
        // again before conn is destroyed.
        frame::DBSync(conn.get());
        session = std::make_unique<UiSession>();
        ASSERT_TRUE(dir.isValid());
        // Kept so that TearDown can put the environment back. An unset variable and an empty one
        // both read as empty here, and TearDown unsets it in either case.
        previousSettings = qgetenv("CTE_INSTALLATION_SETTINGS");
        settingsFile = dir.filePath(QStringLiteral("installation.ini"));
        qputenv("CTE_INSTALLATION_SETTINGS", settingsFile.toLocal8Bit());
        startService();
        window = ui::makeForm<cte::TF_CEP>();
    }

    // The window goes first, while the fake, the session and the connection still exist. The
    // handle is unbound from Data_Base before conn is destroyed, so the shared database object is
    // not left pointing at a closed connection.
    void TearDown() override
    {
        window.reset();
        fake.reset();
        session.reset();
        if (previousSettings.isEmpty())
            qunsetenv("CTE_INSTALLATION_SETTINGS");
        else
            qputenv("CTE_INSTALLATION_SETTINGS", previousSettings);
        db::Database& database = db::Database::byName(QStringLiteral("Data_Base"));
        // A test that stopped inside a transaction would otherwise leave it open on the shared
        // database object.
        if (database.connected() && database.inTransaction())
            database.rollback();
        database.closeDatasets();
        database.bindHandle(nullptr);
        conn.reset();
    }

    // A fake (TLS with a CA) and the installation settings that point at it.
    void startService(const peers::TestCa* ca = nullptr, const QString& caFile = {})
    {
        // Replaces an earlier fake, so its faults, modes and recorded requests are gone too. The
        // settings must then be rewritten, because the new fake has its own address.
        fake = std::make_unique<peers::PostalCodeService>(kHash, ca);
        fake->addCep(curitiba());
        fake->addCep(portoAlegre());
        writeSettings(fake->address(), caFile);
    }

    // Rewrites the whole file each time. An empty address or CA file leaves its line out
    // altogether, which is how a test gets an installation without that setting. The reply timeout
    // is text so that a value with a decimal comma can be written as well.
    void writeSettings(const QString& address, const QString& caFile = {},
                       const QString& replyTimeout = QStringLiteral("3"))
    {
        QFile f(settingsFile);
        // A failure here leaves only this helper, not the calling test, which then runs on with
        // the settings it had before.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QString text = QStringLiteral("[TextScrambler]\nModulus=256\n\n[PostalCodeService]\n");
        if (!address.isEmpty())
            text += QStringLiteral("Address=%1\n").arg(address);
        text += QStringLiteral("HashAut=%1\nConnectTimeout=2\nReplyTimeout=%2\n").arg(kHash, replyTimeout);
        if (!caFile.isEmpty())
            text += QStringLiteral("CaFile=%1\n").arg(caFile);
        f.write(text.toUtf8());
    }

    // Counts ids above the sequence start, so the Porto Alegre row with id 800001 is not included.
    int newCities() const
    {
        return value(QStringLiteral("SELECT count(*) FROM talmo_fin.cidade WHERE id_cidade > %1").arg(kSequenceStart))
            .toInt();
    }
    // Counts CEPs of Porto Alegre and of any city created later; SetUp has removed such rows, so a
    // test starts at 0.
    int cepRows() const
    {
        return value(QStringLiteral("SELECT count(*) FROM talmo_fin.cep WHERE codigo_cidade >= %1").arg(kPortoAlegre))
            .toInt();
    }

    // Values that no lookup in these tests returns. They tell a Dados that was left alone from one
    // that was emptied or filled.
    static cte::TDadosCEP sentinel()
    {
        return {42,
                QStringLiteral("m"),
                QStringLiteral("c"),
                QStringLiteral("e"),
                QStringLiteral("u"),
                QStringLiteral("n"),
                QStringLiteral("b")};
    }

    // Destruction runs in reverse order of declaration, so these four would go as window, fake,
    // session, conn, the same order in which TearDown releases them.
    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<UiSession> session;
    std::unique_ptr<peers::PostalCodeService> fake;
    ui::FormPtr<cte::TF_CEP> window;
    QTemporaryDir dir;
    QString settingsFile;
    QByteArray previousSettings;
};

// Compares field by field without stopping, so one run reports every field that differs.
void expectSameDados(const cte::TDadosCEP& a, const cte::TDadosCEP& b)
{
    EXPECT_EQ(a.IDCidade, b.IDCidade);
    EXPECT_EQ(a.CodigoMunicipio, b.CodigoMunicipio);
    EXPECT_EQ(a.CEP, b.CEP);
    EXPECT_EQ(a.Endereco, b.Endereco);
    EXPECT_EQ(a.UF, b.UF);
    EXPECT_EQ(a.Municipio, b.Municipio);
    EXPECT_EQ(a.Bairro, b.Bairro);
}

// The form is checked before anything is sent: missing hyphen, hyphen one place early or late,
// empty text and one digit too many all give -1. Dados keeps its old content, unlike after a
// well-formed CEP that the service does not know.
TEST_F(TfCepTest, ConsultaRefusesACepNotWrittenWithItsHyphen)
{
    for (const QString& cep : {QStringLiteral("01310100"), QStringLiteral("0131-0100"), QString(),
                               QStringLiteral("013101-00"), QStringLiteral("01310-1000")}) {
        window->Dados = sentinel();
        EXPECT_EQ(window->Consulta(cep), -1) << cep.toStdString();
        expectSameDados(window->Dados, sentinel());
    }
    EXPECT_EQ(fake->requestCount(), 0);
}

// The fake can write the same answer in two forms, and both must lead to the same Dados and the
// same rows.
TEST_F(TfCepTest, ConsultaFindsWritesAndHyphenates)
{
    for (const Mode mode : {Mode::Inline, Mode::MultiRef}) {
        SCOPED_TRACE(mode == Mode::Inline ? "inline" : "multi-ref");
        // Without this the second pass would find the city and the CEP of the first and write
        // nothing. The sequence is not set back, so the new city gets another id, and the checks
        // below use the id from Dados.
        tests::execSql(QStringLiteral("DELETE FROM talmo_fin.cep WHERE cep = '80010-000';"
                                      "DELETE FROM talmo_fin.cidade WHERE id_cidade > %1")
                           .arg(kSequenceStart));
        fake->setMode(mode);
        fake->clearRequests();
        ASSERT_EQ(window->Consulta(QStringLiteral("80010-000")), 0);

        const auto requests = fake->requests();
        // Must hold before requests[0] is read; it also shows that one lookup costs exactly one
        // request.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].problem, QString());
        EXPECT_EQ(requests[0].operation, QStringLiteral("ConsultaCep"));
        // The hyphen that Consulta insists on is removed for the service and put back in Dados and
        // in the table.
        EXPECT_EQ(requests[0].param(QStringLiteral("cep")), QStringLiteral("80010000"));
        EXPECT_TRUE(requests[0].param(QStringLiteral("pInfo")).contains(QStringLiteral("R40872_QK55230")));
        EXPECT_TRUE(requests[0].param(QStringLiteral("pInfo")).contains(frame::NomeEstacao()));

        const cte::TDadosCEP& d = window->Dados;
        EXPECT_EQ(d.CEP, QStringLiteral("80010-000"));
        EXPECT_EQ(d.CodigoMunicipio, QStringLiteral("4106902"));
        EXPECT_EQ(d.Endereco, QStringLiteral("RUA XV DE NOVEMBRO"));
        EXPECT_EQ(d.UF, QStringLiteral("PR"));
        EXPECT_EQ(d.Municipio, QStringLiteral("CURITIBA"));
        EXPECT_EQ(d.Bairro, QStringLiteral("CENTRO"));
        EXPECT_GT(d.IDCidade, kSequenceStart);

        const QString id = QString::number(qint64(d.IDCidade));
        // The new city uses its id as codigo too, hence the same number first. Concatenation with
        // a null gives null in SQL, so a column left unfilled would also fail this comparison.
        EXPECT_EQ(value(QStringLiteral("SELECT codigo || '|' || descricao || '|' || uf || '|' || codigo_municipio_ibge "
                                       "FROM talmo_fin.cidade WHERE id_cidade = %1")
                            .arg(id)),
                  id + QStringLiteral("|CURITIBA|PR|4106902"));
        EXPECT_EQ(value(QStringLiteral("SELECT logradouro || '|' || codigo_cidade || '|' || bairro FROM talmo_fin.cep "
                                       "WHERE cep = '80010-000'")),
                  QStringLiteral("RUA XV DE NOVEMBRO|%1|CENTRO").arg(id));
    }
}

// The CEP is well formed, so a request does go out. Not found is -1 as for a malformed CEP, but
// here the old Dados is replaced by an empty one, so no earlier address can be taken for the
// answer.
TEST_F(TfCepTest, ConsultaOfAnUnknownCepEmptiesDados)
{
    window->Dados = sentinel();
    EXPECT_EQ(window->Consulta(QStringLiteral("01310-999")), -1);
    ASSERT_EQ(fake->requestCount(), 1);
    expectSameDados(window->Dados, cte::TDadosCEP{});
    EXPECT_EQ(newCities(), 0);
}

// Two rows with the same CEP differ in street and district. The first fills both Dados and the
// table, and the second neither overwrites it nor adds another city.
TEST_F(TfCepTest, ConsultaUsesTheFirstOfSeveral)
{
    peers::CepRow second = curitiba();
    second.endereco = QStringLiteral("OUTRA RUA");
    second.bairro = QStringLiteral("OUTRO BAIRRO");
    fake->clearCeps();
    fake->addCep(curitiba());
    fake->addCep(second);
    ASSERT_EQ(window->Consulta(QStringLiteral("80010-000")), 0);
    EXPECT_EQ(window->Dados.Endereco, QStringLiteral("RUA XV DE NOVEMBRO"));
    EXPECT_EQ(value(QStringLiteral("SELECT logradouro FROM talmo_fin.cep WHERE cep = '80010-000'")),
              QStringLiteral("RUA XV DE NOVEMBRO"));
    EXPECT_EQ(newCities(), 1);
}

TEST_F(TfCepTest, ConsultaReusesACityAndKeepsAStoredCep)
{
    // The city by state and name, no key spent; the stored CEP keeps its street and district.
    tests::execSql(QStringLiteral("INSERT INTO talmo_fin.cep (cep, logradouro, codigo_cidade, bairro) "
                                  "VALUES ('90010-000', 'RUA ANTIGA', %1, 'BAIRRO ANTIGO')")
                       .arg(kPortoAlegre));
    ASSERT_EQ(window->Consulta(QStringLiteral("90010-000")), 0);
    // Dados carries the street from the service while the stored row keeps RUA ANTIGA: what the
    // user gets and what the table holds may differ.
    EXPECT_EQ(window->Dados.IDCidade, kPortoAlegre);
    EXPECT_EQ(window->Dados.Endereco, QStringLiteral("RUA DOS ANDRADAS"));
    EXPECT_EQ(newCities(), 0);
    // The sequence still stands where SetUp put it. Drawing a key would have moved it to 900001
    // even if no row had been inserted.
    EXPECT_EQ(value(QStringLiteral("SELECT last_value FROM talmo_fin.sq_cidade")), QString::number(kSequenceStart));
    EXPECT_EQ(value(QStringLiteral("SELECT logradouro || '|' || bairro FROM talmo_fin.cep WHERE cep = '90010-000'")),
              QStringLiteral("RUA ANTIGA|BAIRRO ANTIGO"));

    // A new CEP of a known city is written with that city.
    tests::execSql(QStringLiteral("DELETE FROM talmo_fin.cep WHERE cep = '90010-000'"));
    ASSERT_EQ(window->Consulta(QStringLiteral("90010-000")), 0);
    EXPECT_EQ(
        value(QStringLiteral("SELECT codigo_cidade || '|' || logradouro FROM talmo_fin.cep WHERE cep = '90010-000'")),
        QStringLiteral("%1|RUA DOS ANDRADAS").arg(kPortoAlegre));
}

// Every way in which the lookup can break gives 9, distinct from the -1 of "not found", and leaves
// neither a city nor a CEP behind. The cases cover a bad answer, a dead or slow connection,
// missing settings and data that cannot be stored.
TEST_F(TfCepTest, ConsultaFailuresAnswer9SoonAndWriteNothing)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const std::vector<Case> cases{
        {"fault", [&] { fake->setFault(QStringLiteral("SOAP-ENV:Server"), QStringLiteral("Base fora do ar")); }},
        {"html", [&] { fake->setMode(Mode::Html); }},
        {"not xml", [&] { fake->setMode(Mode::NotXml); }},
        {"closed connection", [&] { fake->setMode(Mode::Close); }},
        {"stall",
         [&] {
             // The fake holds its answer for 5 s but the window may wait only 0.3 s, so the
             // timeout has to end the call. The comma in the setting checks that a decimal comma
             // is understood.
             fake->setMode(Mode::Stall);
             fake->setStall(5s);
             writeSettings(fake->address(), {}, QStringLiteral("0,3"));
         }},
        {"refused connection",
         [&] {
             // The address is copied before the fake is destroyed, then written again, so the
             // window calls a place where the fake no longer listens.
             const QString address = fake->address();
             fake.reset();
             writeSettings(address);
         }},
        {"no address",
         [&] {
             fake->clearRequests();
             writeSettings({});
         }},
        {"municipal code not a number",
         [&] {
             peers::CepRow row = curitiba();
             // The third character is the letter O, not a zero, so the code looks right but is not
             // a number.
             row.cod_munic = QStringLiteral("41O6902");
             fake->clearCeps();
             fake->addCep(row);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fake and fresh settings for each case, because the one before may have left a
        // fault, a mode, a short timeout or no fake at all.
        startService();
        c.arrange();
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(window->Consulta(QStringLiteral("80010-000")), 9);
        // The limit lies below the 3 s reply timeout that startService writes, so a failure
        // noticed only when that timeout runs out does not pass.
        EXPECT_LT(clock.elapsed(), 2500);
        EXPECT_EQ(newCities(), 0);
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.cep WHERE cep = '80010-000'")),
                  QStringLiteral("0"));
        // Asked only in this case: after "refused connection" there is no fake to ask.
        if (std::string(c.name) == "no address") {
            EXPECT_EQ(fake->requestCount(), 0);
        }
    }
}

// The city can be inserted, but the street of 300 characters makes the CEP insert fail. PostgreSQL
// refuses further statements in a transaction after an error unless it is rolled back to a
// savepoint, so Consulta has to undo the failed statement alone and leave the caller's transaction
// usable.
TEST_F(TfCepTest, ConsultaInsideATransactionUndoesOnlyTheFailedStatement)
{
    peers::CepRow row = curitiba();
    row.endereco = QString(300, u'R'); // longer than talmo_fin.cep.logradouro
    fake->clearCeps();
    fake->addCep(row);
    db::Database& database = db::Database::byName(QStringLiteral("Data_Base"));
    database.startTransaction();
    EXPECT_EQ(window->Consulta(QStringLiteral("80010-000")), 9);
    // The caller's transaction goes on and commits.
    db::Query q(QString(), QStringLiteral("Data_Base"));
    // A statement of the caller's own after the failure: it would throw if the transaction were
    // still in its failed state, and its effect is looked up after the commit.
    q.setSql(QStringLiteral("UPDATE talmo_fin.cidade SET codigo_municipio_ibge = 4314903 WHERE id_cidade = %1")
                 .arg(kPortoAlegre));
    EXPECT_NO_THROW(q.execSql());
    EXPECT_NO_THROW(database.commit());
    // The city written before the failing statement survives the commit although Consulta answered
    // 9. The comparison of id and codigo is joined to the text as "true".
    EXPECT_EQ(value(QStringLiteral(
                        "SELECT descricao || '|' || (id_cidade = codigo) FROM talmo_fin.cidade WHERE id_cidade > %1")
                        .arg(kSequenceStart)),
              QStringLiteral("CURITIBA|true"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.cep WHERE cep = '80010-000'")), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("SELECT codigo_municipio_ibge FROM talmo_fin.cidade WHERE id_cidade = %1")
                        .arg(kPortoAlegre)),
              QStringLiteral("4314903"));
}

// With the CA named in the settings the lookup works over TLS. Without it the same server must be
// refused during the handshake, so the result is 9 and the fake's request count stays at 1.
TEST_F(TfCepTest, ConsultaOverTlsTrustsOnlyTheGivenCa)
{
    const peers::TestCa ca;
    const QString caFile = dir.filePath(QStringLiteral("ca-cep.pem"));
    ca.writeCertificate(caFile);
    startService(&ca, QStringLiteral("ca-cep.pem")); // relative to the settings file
    EXPECT_EQ(window->Consulta(QStringLiteral("80010-000")), 0);
    EXPECT_EQ(fake->requestCount(), 1);

    tests::execSql(QStringLiteral("DELETE FROM talmo_fin.cep WHERE cep = '80010-000'"));
    // Same address, but no CaFile line this time; only the trust setting differs between the two
    // lookups.
    writeSettings(fake->address());
    EXPECT_EQ(window->Consulta(QStringLiteral("80010-000")), 9);
    EXPECT_EQ(fake->requestCount(), 1);
}

// --- the address search ---

class TfCepSearchTest : public TfCepTest {
protected:
    // Replaces the base fixture's CEPs by three São Paulo streets and one in Curitiba, so a search
    // by SP gives three rows and one without criteria gives four. The order in which the streets
    // are added decides the row order that the tests expect.
    void SetUp() override
    {
        TfCepTest::SetUp();
        fake->clearCeps();
        const std::vector<std::pair<QString, QString>> streets{
            {QStringLiteral("01310100"), QStringLiteral("AVENIDA PAULISTA")},
            {QStringLiteral("01311000"), QStringLiteral("RUA AUGUSTA")},
            {QStringLiteral("01310200"), QStringLiteral("ALAMEDA SANTOS")}};
        for (const auto& [cep, street] : streets)
            fake->addCep({QStringLiteral("3550308"),
                          cep,
                          street,
                          QStringLiteral("SP"),
                          QStringLiteral("SÃO PAULO"),
                          QStringLiteral("BELA VISTA"),
                          {}});
        fake->addCep(curitiba());
    }

    // Types the criteria as a user does and searches with the button.
    void search(cte::TF_CEP& w, const QString& uf, const QString& municipio, const QString& endereco,
                const QString& bairro)
    {
        typeText(w.edtUf, uf);
        typeText(w.edtMunic, municipio);
        typeText(w.edtEnd, endereco);
        typeText(w.edtBairro, bairro);
        click(w.B_Localiza);
        // Lets pending events run before the caller looks at the rows or the focus.
        processEvents();
    }

    static QStringList rows(const cte::TF_CEP& w)
    {
        // One text per row, CEP and street with a space between, in grid order, so that content
        // and order are checked in one comparison.
        QStringList out;
        for (int r = 0; r < w.grdCEP->rowCount(); ++r)
            out << w.grdCEP->rowValue(r, QStringLiteral("Cep")).toString() + u' '
                       + w.grdCEP->rowValue(r, QStringLiteral("Endereco")).toString();
        return out;
    }
};

// The script is registered before Pesquisa, because Pesquisa opens the window modally and returns
// only once the script has closed it. Criteria typed in lower case, accents included, arrive in
// upper case, and closing with Escape gives -2.
TEST_F(TfCepSearchTest, CriteriaGoUpperCasedWithTheLimit)
{
    session->modal.once(QStringLiteral("F_CEP"), [&](ui::Form&) {
        typeText(window->spnLimite, QStringLiteral("5"));
        search(*window, QStringLiteral("sp"), QStringLiteral("são paulo"), QStringLiteral("a"), QString());
        pressKey(ui::VK_ESCAPE);
    });
    EXPECT_EQ(window->Pesquisa(), -2);
    const auto requests = fake->requests();
    ASSERT_EQ(requests.size(), 1u);
    const peers::PostalRequest& r = requests[0];
    EXPECT_EQ(r.problem, QString());
    EXPECT_EQ(r.operation, QStringLiteral("ConsultaEndereco"));
    // The names are compared as a list, so their order in the request is fixed too, and the empty
    // district is sent as an empty parameter and not left out.
    EXPECT_EQ(r.names(), (QStringList{"pHashAut", "endereco", "bairro", "nome_munic", "uf", "limit", "pInfo"}));
    EXPECT_EQ(r.param(QStringLiteral("uf")), QStringLiteral("SP"));
    EXPECT_EQ(r.param(QStringLiteral("nome_munic")), QStringLiteral("SÃO PAULO"));
    EXPECT_EQ(r.param(QStringLiteral("endereco")), QStringLiteral("A"));
    EXPECT_EQ(r.param(QStringLiteral("bairro")), QString());
    EXPECT_EQ(r.param(QStringLiteral("limit")), QStringLiteral("5"));
    EXPECT_EQ(cepRows(), 0) << "the search writes nothing";
    EXPECT_EQ(newCities(), 0);
}

// No criterion is required: the four fields go out empty, the limit is 30 when the user has not
// changed it, and all four rows of the fake come back.
TEST_F(TfCepSearchTest, EmptyCriteriaAreSentWithTheDefaultLimit)
{
    session->modal.once(QStringLiteral("F_CEP"), [&](ui::Form&) {
        click(window->B_Localiza);
        EXPECT_EQ(window->grdCEP->rowCount(), 4);
        click(window->B_Cancela);
    });
    EXPECT_EQ(window->Pesquisa(), -2);
    ASSERT_EQ(fake->requestCount(), 1);
    const peers::PostalRequest r = fake->requests()[0];
    for (const char* name : {"endereco", "bairro", "nome_munic", "uf"})
        EXPECT_EQ(r.param(QString::fromLatin1(name)), QString()) << name;
    EXPECT_EQ(r.param(QStringLiteral("limit")), QStringLiteral("30"));
}

// The service has the streets as Paulista, Augusta, Santos and the grid shows them in reverse.
// Tests that pick a row by its number depend on this order.
TEST_F(TfCepSearchTest, RowsAreInsertedAtTheCurrentPositionAndTheGridHasTheFocus)
{
    session->modal.once(QStringLiteral("F_CEP"), [&](ui::Form&) {
        search(*window, QStringLiteral("SP"), {}, {}, {});
        // Each answer inserted before the row the last one left current: the last answer comes first.
        EXPECT_EQ(rows(*window),
                  (QStringList{"01310-200 ALAMEDA SANTOS", "01311-000 RUA AUGUSTA", "01310-100 AVENIDA PAULISTA"}));
        EXPECT_TRUE(window->grdCEP->focused());
        EXPECT_EQ(window->grdCEP->rowValue(0, QStringLiteral("Municipio")).toString(), QStringLiteral("SÃO PAULO"));
        EXPECT_EQ(window->grdCEP->rowValue(0, QStringLiteral("Uf")).toString(), QStringLiteral("SP"));
        EXPECT_EQ(window->grdCEP->rowValue(0, QStringLiteral("Bairro")).toString(), QStringLiteral("BELA VISTA"));
        // No inserted row may be left waiting to be posted once the grid is filled.
        EXPECT_EQ(window->CDS->state(), db::DatasetState::Browse);
        pressKey(ui::VK_ESCAPE);
    });
    EXPECT_EQ(window->Pesquisa(), -2);
}

// Button, Enter and double click must end alike: the window closes, the CEP of the chosen row goes
// through the same lookup as Consulta, and Pesquisa returns its 0. Only this second request writes
// to the tables.
TEST_F(TfCepSearchTest, OkOnARowLooksItUpAndSyncs)
{
    struct Way {
        const char* name;
        std::function<void(cte::TF_CEP&, int row)> confirm;
    };
    const std::vector<Way> ways{
        {"button",
         [](cte::TF_CEP& w, int row) {
             clickCell(w.grdCEP, row, w.grdCEP->column(0));
             click(w.B_OK);
         }},
        {"Enter",
         [](cte::TF_CEP& w, int row) {
             clickCell(w.grdCEP, row, w.grdCEP->column(0));
             pressKey(ui::VK_RETURN);
         }},
        {"double click", [](cte::TF_CEP& w, int row) { doubleClickCell(w.grdCEP, row, w.grdCEP->column(1)); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Each way starts without the CEP and its city, so the rows found at the end were written
        // in this pass and not by an earlier one.
        tests::execSql(QStringLiteral("DELETE FROM talmo_fin.cep WHERE cep = '01311-000';"
                                      "DELETE FROM talmo_fin.cidade WHERE id_cidade > %1")
                           .arg(kSequenceStart));
        fake->clearRequests();
        session->modal.once(QStringLiteral("F_CEP"), [&](ui::Form&) {
            search(*window, QStringLiteral("SP"), {}, {}, {});
            // Row 1 is RUA AUGUSTA, the middle of three, so code that took the first or the last
            // row instead of the clicked one would be noticed. The confirmation also closes the
            // window, so the script has nothing more to do.
            way.confirm(*window, 1);
        });
        EXPECT_EQ(window->Pesquisa(), 0);
        EXPECT_EQ(window->Dados.CEP, QStringLiteral("01311-000"));
        EXPECT_EQ(window->Dados.Endereco, QStringLiteral("RUA AUGUSTA"));
        const auto requests = fake->requests();
        // The first request is the search and the second the lookup of the chosen CEP, sent
        // without its hyphen although the grid shows one.
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[1].operation, QStringLiteral("ConsultaCep"));
        EXPECT_EQ(requests[1].param(QStringLiteral("cep")), QStringLiteral("01311000"));
        EXPECT_EQ(
            value(QStringLiteral("SELECT c.logradouro || '|' || d.descricao FROM talmo_fin.cep c "
                                 "JOIN talmo_fin.cidade d ON d.id_cidade = c.codigo_cidade WHERE c.cep = '01311-000'")),
            QStringLiteral("RUA AUGUSTA|SÃO PAULO"));
    }
}

// With an empty grid there is no CEP to look up, so OK gives -1, not the -2 of a cancelled window,
// and nothing is sent.
TEST_F(TfCepSearchTest, OkBeforeAnySearchIsNotFound)
{
    session->modal.once(QStringLiteral("F_CEP"), [&](ui::Form&) { click(window->B_OK); });
    window->Dados = sentinel();
    EXPECT_EQ(window->Pesquisa(), -1);
    EXPECT_EQ(fake->requestCount(), 0);
}

// A row is selected before Escape, so the test shows that selecting alone does nothing: Dados
// keeps its content, the search remains the only request and no table is written.
TEST_F(TfCepSearchTest, EscapeCancelsAndWritesNothing)
{
    session->modal.once(QStringLiteral("F_CEP"), [&](ui::Form&) {
        search(*window, QStringLiteral("SP"), {}, {}, {});
        clickCell(window->grdCEP, 0, window->grdCEP->column(0));
        pressKey(ui::VK_ESCAPE);
    });
    window->Dados = sentinel();
    EXPECT_EQ(window->Pesquisa(), -2);
    expectSameDados(window->Dados, sentinel());
    EXPECT_EQ(fake->requestCount(), 1);
    EXPECT_EQ(cepRows(), 0);
    EXPECT_EQ(newCities(), 0);
}

// The same window is opened twice. It keeps the criteria, already turned to upper case, and the
// rows of the first use.
TEST_F(TfCepSearchTest, CriteriaAndRowsStayForTheNextUse)
{
    session->modal.once(QStringLiteral("F_CEP"), [&](ui::Form&) {
        search(*window, QStringLiteral("pr"), {}, {}, {});
        pressKey(ui::VK_ESCAPE);
    });
    EXPECT_EQ(window->Pesquisa(), -2);
    session->modal.once(QStringLiteral("F_CEP"), [&](ui::Form&) {
        EXPECT_EQ(window->edtUf->text(), QStringLiteral("PR"));
        EXPECT_EQ(rows(*window), QStringList{QStringLiteral("80010-000 RUA XV DE NOVEMBRO")});
        // No row is clicked first: the only row left from the earlier search is the current one,
        // and OK works on it without a new search.
        click(window->B_OK);
    });
    EXPECT_EQ(window->Pesquisa(), 0);
    EXPECT_EQ(window->Dados.Municipio, QStringLiteral("CURITIBA"));
}

// A failed lookup by Consulta answers 9, but a failed search raises an error that reaches the
// session's handler. The window stays open with its old rows, so the user can go on with them.
TEST_F(TfCepSearchTest, FailingSearchReachesTheHandlerAndKeepsTheRows)
{
    session->errorsExpected = true;
    session->modal.once(QStringLiteral("F_CEP"), [&](ui::Form&) {
        search(*window, QStringLiteral("SP"), {}, {}, {});
        ASSERT_EQ(window->grdCEP->rowCount(), 3);
        // Set only after a search has succeeded, so there are three rows that the failing searches
        // could lose.
        fake->setFault(QStringLiteral("SOAP-ENV:Server"), QStringLiteral("Base de CEP fora do ar"));
        click(window->B_Localiza);
        processEvents();
        EXPECT_EQ(window->grdCEP->rowCount(), 3);
        // F3 in the grid searches too, and fails the same way.
        focus(window->grdCEP);
        pressKey(ui::VK_F3);
        EXPECT_EQ(window->grdCEP->rowCount(), 3);
        pressKey(ui::VK_ESCAPE);
    });
    EXPECT_EQ(window->Pesquisa(), -2);
    // One error from the button and one from F3; the first search succeeded and adds none.
    ASSERT_EQ(session->errors.size(), 2);
    for (const QString& e : session->errors) {
        // The message has to name the service, its own fault text and the address called, but must
        // not show the authorisation value.
        EXPECT_TRUE(e.contains(QStringLiteral("Serviço de consulta de CEP"))) << e.toStdString();
        EXPECT_TRUE(e.contains(QStringLiteral("Base de CEP fora do ar"))) << e.toStdString();
        EXPECT_TRUE(e.contains(fake->address())) << e.toStdString();
        EXPECT_FALSE(e.contains(kHash)) << e.toStdString();
    }
    // One good search and two failing ones: each failure did reach the service, and none was sent
    // again.
    EXPECT_EQ(fake->requestCount(), 3);
}

// Fills three of the criteria and selects a row so that the picture shows the window in use. The
// image goes to the build directory and is only checked for existing and not being blank; its look
// is not compared with anything.
TEST_F(TfCepSearchTest, WindowWithResults)
{
    session->modal.once(QStringLiteral("F_CEP"), [&](ui::Form&) {
        search(*window, QStringLiteral("SP"), QStringLiteral("São Paulo"), {}, QStringLiteral("bela vista"));
        clickCell(window->grdCEP, 1, window->grdCEP->column(0));
        const QString path = QStringLiteral(CTE_BINARY_DIR "/tf_cep.png");
        const QImage shot = grab(window.get(), path);
        EXPECT_FALSE(isBlank(shot));
        EXPECT_TRUE(QFile::exists(path));
        pressKey(ui::VK_ESCAPE);
    });
    EXPECT_EQ(window->Pesquisa(), -2);
}

} // namespace
