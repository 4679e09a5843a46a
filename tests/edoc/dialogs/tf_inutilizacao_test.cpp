// The number-voiding windows: their field checks and reply readers, the voiding through the fake document
// server and through a recording native manager, and what is stored.
#include "edoc/dialogs/dialogos_texto.h"
#include "edoc/dialogs/tf_inutilizacao.h"
#include "frame/bases/lookup_field.h"
#include "platform/db/field.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/speed_button.h"
#include "tests/edoc/dialogs/dialogos_fixture.h"
#include "tests/peers/fake_document_server.h"

namespace edoctest {
namespace {

using edoc::TF_Inutilizacao_CTe;
using edoc::TF_Inutilizacao_eDoc;
using peers::FakeDocumentServer;

// Tests the windows that void a range of document numbers. Two table tests feed free functions
// that check the typed fields and read the server's reply. The other tests open a window on the
// test database, type a range with digitar, queue the answers to the coming boxes and click
// B_Grava. They then compare what the fake server or the recording native manager received, what
// the window shows and which row was stored. Box answers have to be queued before the click that
// raises the boxes, and TearDown fails a test that leaves one unused.
const char* const kSenha = "s3nh@-servidor-47";

// Each refusing row breaks one rule and keeps the other values valid, so the message it expects
// shows which check fired.
TEST(InutilizacaoTexto, FieldChecksInOrder)
{
    // Exactly the minimum length: 9 letters, a space and 5 letters make 15. The same text cut with
    // left(14) falls one short and is refused, so the two rows hold the limit from both sides.
    const QString motivo15 = QStringLiteral("Numeracao pulad"); // 15
    struct Caso {
        // A default QVariant stands for a field left empty, which the checks must tell apart from
        // a number.
        QVariant inicial, final, serie, emitente;
        bool cte;
        QString motivo;
        QString recusa; // empty: accepted
        // The flag expected on the refusal. The default lets a row leave it out; the row with the
        // inverted range, 10 to 9, is the one that sets it.
        bool aviso = false;
    } casos[] = {
        {{}, 10, 1, 94701, true, motivo15, QStringLiteral("O Campo faixa inicial deve ser preenchido!")},
        {10, {}, 1, 94701, true, motivo15, QStringLiteral("O Campo faixa final deve ser preenchido!")},
        {10, 10, {}, 94701, true, motivo15, QStringLiteral("O Campo Série deve ser preenchido!")},
        {10, 10, 1, {}, true, motivo15, QStringLiteral("O Emitente deve ser preenchido!")},
        {10, 10, 1, {}, false, motivo15, {}}, // the NFe window has no emitter
        {10, 9, 1, 94701, true, motivo15,
         QStringLiteral("O campo faixa inicial não pode ser maior que o campo faixa final!"), true},
        {10, 10, 1, 94701, true, motivo15, {}},
        {10, 10, 1, 94701, true, motivo15.left(14),
         QStringLiteral("O Campo motivo deve ser preenchido e ter no mínimo 15 caracteres!")},
        // padded or broken over lines, the text the authority gets is shorter
        {10, 10, 1, 94701, true, QStringLiteral("   Numeracao pul   "),
         QStringLiteral("O Campo motivo deve ser preenchido e ter no mínimo 15 caracteres!")},
        {10, 10, 1, 94701, true, QStringLiteral("Numeracao\r\npulada"), {}},
        {10, 10, 1, 94701, true, QStringLiteral("\r\nNumeracao pul\r\n"),
         QStringLiteral("O Campo motivo deve ser preenchido e ter no mínimo 15 caracteres!")},
    };
    // The length rule counts the text after folding and trimming. "   Numeracao pul   " has 19
    // characters typed but 13 left, so it is refused; "Numeracao", a line break and "pulada" stays
    // above 15 and passes.
    for (const Caso& c : casos) {
        // The struct lists the emitter before the cte flag, while the function takes the flag
        // first; keep the argument order when adding a field.
        const auto r = edoc::conferirInutilizacao(c.inicial, c.final, c.serie, c.cte, c.emitente, c.motivo);
        // Reason and expected refusal together tell which row failed, since the loop has no other
        // label.
        SCOPED_TRACE(c.motivo.toStdString() + " " + c.recusa.toStdString());
        if (c.recusa.isEmpty()) {
            EXPECT_FALSE(r.has_value());
        } else {
            // Stops here when nothing was refused, because the next lines read through the
            // optional and an empty one has nothing to read.
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(r->mensagem, c.recusa);
            EXPECT_EQ(r->aviso, c.aviso);
        }
    }
    // Carriage return, line feed and tab each become one space, and the ends are trimmed. The
    // Windows line break therefore leaves two spaces between the first two words, while the tab
    // leaves one.
    EXPECT_EQ(edoc::justificativaDobrada(QStringLiteral(" Numeracao\r\npulada\tpor falha ")),
              QStringLiteral("Numeracao  pulada por falha"));
}

// Two readers of the same reply are covered: recusaRetornoInutilizacao decides whether the voiding
// was refused and with which text, and lerRetornoInutilizacao splits a reply into protocol and
// message.
TEST(InutilizacaoTexto, RepliesAcceptedAndRead)
{
    // The accepted rows carry 102 between bars, yet that code alone is not enough: "rejeicao" in
    // the three casings tried here refuses the reply, while the exception word counts in capitals.
    struct Caso {
        QString resposta;
        // No value means accepted. A refusal holds the text for the user: what follows the second
        // comma, or the whole reply when it has no commas, as in the row with code 101.
        std::optional<QString> recusa;
    } casos[] = {
        {QStringLiteral("135230000000001|102|Inutilizacao de numero homologado"), std::nullopt},
        // an exception is refused even with the code between bars; the text after the second comma is shown
        {QStringLiteral("EXCEPTION,EInutilizacao,Rejeicao: 256 - Numeracao ja inutilizada |102|"),
         QStringLiteral("Rejeicao: 256 - Numeracao ja inutilizada |102|")},
        {QStringLiteral("135230000000001|102|Rejeicao parcial"), QStringLiteral("135230000000001|102|Rejeicao parcial")},
        {QStringLiteral("x,y,REJEICAO 241|102|"), QStringLiteral("REJEICAO 241|102|")},
        {QStringLiteral("x,y,rejeicao 241|102|"), QStringLiteral("rejeicao 241|102|")},
        {QStringLiteral("135230000000001|101|Cancelado"), QStringLiteral("135230000000001|101|Cancelado")},
        {QStringLiteral("exception,E,texto |102|"), std::nullopt}, // only the word in capitals is an exception
    };
    // The optionals are compared whole, so an accepted reply and a refusal with an empty text
    // would not pass for each other.
    for (const Caso& c : casos)
        EXPECT_EQ(edoc::recusaRetornoInutilizacao(c.resposta), c.recusa) << c.resposta.toStdString();

    // Both the bar and the semicolon part the reply's fields, and blanks around the whole reply
    // are dropped before the protocol is taken.
    struct Leitura {
        QString resposta;
        // Selects the reading of the message. From "135230000000001;102;Homologado, numeros 1 a 5"
        // the CTe reading keeps "Homologado, numeros 1 a 5"; the other one drops everything up to
        // the first comma and keeps " numeros 1 a 5", leading space included.
        bool cte;
        QString protocolo, mensagem;
    } leituras[] = {
        {QStringLiteral(" 135230000000001|102|Inutilizacao de numero homologado "), true,
         QStringLiteral("135230000000001"), QStringLiteral("Inutilizacao de numero homologado")},
        {QStringLiteral("135230000000001|102|,Inutilizacao de numero homologado"), false,
         QStringLiteral("135230000000001"), QStringLiteral("Inutilizacao de numero homologado")},
        {QStringLiteral("135230000000001;102;Homologado, numeros 1 a 5"), true, QStringLiteral("135230000000001"),
         QStringLiteral("Homologado, numeros 1 a 5")},
        {QStringLiteral("135230000000001;102;Homologado, numeros 1 a 5"), false, QStringLiteral("135230000000001"),
         QStringLiteral(" numeros 1 a 5")},
        {QStringLiteral("135230000000001|102|Homologado"), false, QStringLiteral("135230000000001"),
         QStringLiteral("102 Homologado")}, // no comma: nothing more dropped
    };
    // With the flag off and no comma in the reply there is nothing to cut at, so the code stays in
    // the message and the bar after it shows as a space: "102 Homologado".
    for (const Leitura& l : leituras) {
        const auto r = edoc::lerRetornoInutilizacao(l.resposta, l.cte);
        EXPECT_EQ(r.protocolo, l.protocolo) << l.resposta.toStdString();
        EXPECT_EQ(r.mensagem, l.mensagem) << l.resposta.toStdString();
    }
}

// Gives each test a fake document server of its own and points companies 901 and 902 at it. A test
// that wants the native route or no parameters changes the settings afterwards, before its click.
class InutilizacaoTest : public DialogosTest {
protected:
    void SetUp() override
    {
        // The base goes first because the UPDATE below only changes settings rows that already
        // exist; with none there it would change nothing and raise no error.
        DialogosTest::SetUp();
        // Group, user, password and delimiter must equal those written to the settings below,
        // since the windows log in with the stored ones.
        fake = std::make_unique<FakeDocumentServer>(
            peers::ManagerAccount{QString::fromLatin1(cnpj901), QStringLiteral("GRUPO47"), QStringLiteral("usuario47"),
                                  QString::fromLatin1(kSenha)},
            QStringLiteral(","));
        // Runs after the server is built because the port is known only from fake->port(). The 'M'
        // sends the voiding to the document server; tests that need another route set 'N'.
        tests::execSql(QStringLiteral("UPDATE talmo_nfe.parametros SET mensageiro = 'M', edoc_host = '127.0.0.1',"
                                      " edoc_porta = %1, edoc_grupo = 'GRUPO47', edoc_usuario = 'usuario47',"
                                      " edoc_senha = '%2', edoc_delimitador = ',' WHERE codigo_empresa IN (901, 902)")
                           .arg(fake->port())
                           .arg(QLatin1String(kSenha)));
    }
    void TearDown() override
    {
        // A leftover answer means a box the test expected was not shown, which the other checks
        // could miss.
        EXPECT_EQ(session->dialogs.pending(), 0);
        // The server goes before the base clean-up, so nothing of this fixture outlives the base's
        // own set-up.
        fake.reset();
        DialogosTest::TearDown();
    }

    // Types a voiding as a user: series, range and motive (Tab between them).
    static void digitar(edoc::TF_InutilizacaoBase& w, const QString& serie, const QString& inicial,
                        const QString& final, const QString& motivo)
    {
        // Each field is left after typing, as a user would with Tab, so that whatever the window
        // does on leaving a field has run before B_Grava is clicked.
        ui::testing::typeAndLeave(w.edtSerie, serie);
        ui::testing::typeAndLeave(w.edtFaixaInicial, inicial);
        ui::testing::typeAndLeave(w.edtFaixaFinal, final);
        ui::testing::typeAndLeave(w.memMotivo, motivo);
    }
    static QVariant linha(const QString& sql) { return valor(sql); }
    // The NFe voiding window, shown.
    static TF_Inutilizacao_eDoc* janelaNfe()
    {
        // Created without an owner, so the caller has to free the window; the tests do it with a
        // scope guard right after this call.
        auto* w = ui::createForm<TF_Inutilizacao_eDoc>(nullptr);
        // The type is chosen before the window is activated: 0 here, and 1 in the service note
        // test, whose request goes to the nfse path.
        w->setarTipoInutilizacao(0);
        ui::testing::activate(*w);
        return w;
    }

    // Built in SetUp and released in TearDown, so the requests it holds are those of the current
    // test alone.
    std::unique_ptr<FakeDocumentServer> fake;
};

// Follows one voiding from the typed fields to the request, the stored row and the refreshed list,
// then tries a number inside the same range to see a refusal leave no trace.
TEST_F(InutilizacaoTest, ACteRangeGoesToTheServerFieldByFieldAndIsStoredWithItsProtocol)
{
    // Of the three rows only the first may be listed for emitter 94701: the second has no protocol
    // and the third belongs to 94702. The first is dated two days back so that the new voiding
    // must sort above it.
    tests::execSql(QStringLiteral(
        "INSERT INTO talmo_fis.cte_inutilizacao (id_cte_inutilizacao, serie, numero_inicial, numero_final, data_criacao,"
        " usuario_criacao, motivo, codigo_empresa, numero_protocolo, id_entidade_emit) VALUES"
        " (nextval('talmo_fis.sq_cte_inutilizacao'), 1, 1, 2, localtimestamp - interval '2 days', 'OUTRO',"
        " 'Registrada antes pelo outro usuario', 901, '135000000000001', 94701),"
        " (nextval('talmo_fis.sq_cte_inutilizacao'), 1, 3, 4, localtimestamp, 'OUTRO', 'Sem protocolo nao aparece', 901,"
        " NULL, 94701),"
        " (nextval('talmo_fis.sq_cte_inutilizacao'), 1, 5, 6, localtimestamp, 'OUTRO', 'De outro emitente', 902,"
        " '135000000000002', 94702)"));
    auto* w = ui::createForm<TF_Inutilizacao_CTe>(nullptr);
    // A guard rather than a call at the end, because a failing ASSERT returns from the test early
    // and would leave the window behind.
    const auto free = qScopeGuard([w] { w->free(); });
    ui::testing::activate(*w);
    // the current company and its own carrier
    EXPECT_EQ(w->cmbEmpresa->items().value(w->cmbEmpresa->itemIndex()), QStringLiteral("(901) EMPRESA SP"));
    EXPECT_EQ(w->Emitente->edit()->text(), QStringLiteral("4701"));
    EXPECT_EQ(w->Emitente->label()->caption(), QStringLiteral("TRANSPORTADORA SP"));
    // The lookup shows the carrier's code, 4701, while the rows are stored under its id, 94701.
    EXPECT_EQ(w->idEmitentePadrao(), 94701);
    EXPECT_EQ(w->cxGridInutilizacao->rowCount(), 1); // the emitter's rows with a protocol
    EXPECT_EQ(w->B_Grava->caption(), QStringLiteral("&Inutilizar"));
    EXPECT_EQ(w->B_Grava->hint(), QStringLiteral("Inutiliza faixa de numeração"));
    EXPECT_FALSE(w->B_Novo->visible());

    // "&" and "=" part the fields of a form post, so a reason sent without encoding would be cut
    // at the "&" and yield an extra field.
    const QString motivo = QStringLiteral("Falha no sistema & numeracao=pulada");
    digitar(*w, QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("15"), motivo);
    ui::testing::grab(w, png(QStringLiteral("inutilizacao_cte.png")));
    // Two boxes are expected in this order: the question before anything is sent, then the message
    // read from the server's reply.
    session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja realmente Inutilizar essa faixa de numeração?"))
        .answer(ui::mrOk, QStringLiteral("Inutilizacao de numero homologado"));
    ui::testing::click(w->B_Grava);

    // Asserted rather than expected, because front() on an empty list is undefined.
    ASSERT_EQ(fake->requests().size(), 1u);
    const peers::ManagerRequest r = fake->requests().front();
    EXPECT_EQ(r.problem, QString());
    EXPECT_EQ(r.path, QStringLiteral("/ManagerAPIWeb/cte/inutiliza"));
    const QString ano = QString::number(QDate::currentDate().year() % 100); // a number: no leading zero
    // The order matters as well as the values: the loop below compares field by field at the same
    // position.
    const peers::Pairs esperado = {{"Ano", ano},           {"cnpj", cnpj901},        {"Serie", "1"},
                                   {"CTIni", "10"},        {"CTFin", "15"},          {"Justificativa", motivo}};
    ASSERT_EQ(r.fields.size(), 7u); // the motive's "&" and "=" added no field
    for (std::size_t i = 0; i < esperado.size(); ++i)
        EXPECT_EQ(r.fields.at(i), esperado.at(i));
    // The seventh field repeats the other six as Name=value lines parted by CR LF, with no line
    // break after the last. The three texts go into one arg call, so a percent sign in the reason
    // could not be taken for a placeholder.
    EXPECT_EQ(r.field(QStringLiteral("arquivo")),
              QStringLiteral("Ano=%1\r\ncnpj=%2\r\nSerie=1\r\nCTIni=10\r\nCTFin=15\r\nJustificativa=%3")
                  .arg(ano, QLatin1String(cnpj901), motivo));

    const QString protocolo = w->protocolo();
    EXPECT_TRUE(protocolo.startsWith(QLatin1String("1352"))) << protocolo.toStdString();
    EXPECT_EQ(w->retorno(), QStringLiteral("Inutilizacao de numero homologado"));
    db::Query q;
    // User and date are compared inside the database, so the test need not know the login and does
    // not depend on the two clocks agreeing.
    q.setSql(QStringLiteral("SELECT serie, numero_inicial, numero_final, motivo, codigo_empresa, id_entidade_emit,"
                            " usuario_criacao = session_user mesmo_usuario, data_criacao::date = current_date hoje"
                            " FROM talmo_fis.cte_inutilizacao WHERE numero_protocolo = :p"));
    q.paramByName(QStringLiteral("p")).setAsString(protocolo);
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("serie")).asInteger(), 1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("numero_inicial")).asInteger(), 10);
    EXPECT_EQ(q.fieldByName(QStringLiteral("numero_final")).asInteger(), 15);
    EXPECT_EQ(q.fieldByName(QStringLiteral("motivo")).asString(), motivo);
    EXPECT_EQ(q.fieldByName(QStringLiteral("codigo_empresa")).asInteger(), 901);
    EXPECT_EQ(q.fieldByName(QStringLiteral("id_entidade_emit")).asInteger(), 94701);
    EXPECT_TRUE(q.fieldByName(QStringLiteral("mesmo_usuario")).asBoolean());
    EXPECT_TRUE(q.fieldByName(QStringLiteral("hoje")).asBoolean());
    // newest first, the fields cleared for the next range of the same emitter
    ASSERT_EQ(w->cxGridInutilizacao->rowCount(), 2);
    EXPECT_EQ(w->cxGridInutilizacao->rowValue(0, QStringLiteral("NUMERO_PROTOCOLO")).toString(), protocolo);
    EXPECT_EQ(w->edtFaixaInicial->text(), QString());
    EXPECT_EQ(w->memMotivo->text(), QString());
    EXPECT_EQ(w->Q_Inutilizacao->fieldByName(QStringLiteral("ID_ENTIDADE_EMIT")).asInteger(), 94701);

    // the same range again: the server's refusal, nothing more stored
    digitar(*w, QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("12"), QStringLiteral("Segunda tentativa igual"));
    // Number 12 lies within the 10 to 15 voided above, so the server refuses it although this
    // exact range was not sent before.
    session->dialogs.answer(ui::mrYes)
        .answer(ui::mrOk, QStringLiteral("Problemas ao inutilizar faixa de numeração!\rRejeicao: 256"));
    ui::testing::click(w->B_Grava);
    // Three rows for company 901: the two seeded ones, with and without protocol, and the voiding
    // of 10 to 15. The third seeded row belongs to 902.
    EXPECT_EQ(linha(QStringLiteral("SELECT count(*) FROM talmo_fis.cte_inutilizacao WHERE codigo_empresa = 901")).toInt(), 3);
}

// The question is still asked first; the company's settings decide only after the user has said
// yes.
TEST_F(InutilizacaoTest, ACteCompanyWithoutTheServerGetsTheNoticeAndNothingIsSent)
{
    // Overrides the 'M' written by SetUp, so the company no longer works through the document
    // server.
    tests::execSql(QStringLiteral("UPDATE talmo_nfe.parametros SET mensageiro = 'N' WHERE codigo_empresa = 901"));
    auto* w = ui::createForm<TF_Inutilizacao_CTe>(nullptr);
    const auto free = qScopeGuard([w] { w->free(); });
    ui::testing::activate(*w);
    digitar(*w, QStringLiteral("1"), QStringLiteral("20"), QStringLiteral("20"), QStringLiteral("Numero pulado no sistema"));
    session->dialogs.answer(ui::mrYes).answer(ui::mrOk, QStringLiteral("Norma Técnica 2023.001"));
    ui::testing::click(w->B_Grava);
    // The notice comes as an error box, which tells it from the information shown after a voiding.
    EXPECT_EQ(session->dialogs.shown().back().kind, ui::mtError);
    EXPECT_EQ(fake->count(QStringLiteral("cte"), QStringLiteral("inutiliza")), 0);
    EXPECT_TRUE(fake->requests().empty());
    // Counts the whole table, so it also relies on no row being left there by another test.
    EXPECT_EQ(linha(QStringLiteral("SELECT count(*) FROM talmo_fis.cte_inutilizacao")).toInt(), 0);

    // a company without parameters: its own box, nothing sent either
    tests::execSql(QStringLiteral("DELETE FROM talmo_nfe.parametros WHERE codigo_empresa = 901"));
    // Nothing is typed again: the range stays in the fields after the notice. The settings are
    // read again at each click, so deleting the row while the window is open is enough to change
    // the outcome.
    session->dialogs.answer(ui::mrYes).answer(
        ui::mrOk, QStringLiteral("Parâmetros não cadastrados para empresa 901! Por Favor verifique!"));
    ui::testing::click(w->B_Grava);
    EXPECT_TRUE(fake->requests().empty());
}

TEST_F(InutilizacaoTest, ChoosingAnotherCompanyTakesItsOwnCarrierAndList)
{
    auto* w = ui::createForm<TF_Inutilizacao_CTe>(nullptr);
    const auto free = qScopeGuard([w] { w->free(); });
    ui::testing::activate(*w);
    // The pick has to reload three things together: the carrier shown, the emitter of the record
    // being typed and the filter of the list. If one lagged behind, a range could be voided for
    // one emitter and listed under another.
    ui::testing::pickEntry(w->cmbEmpresa, QStringLiteral("(902) EMPRESA SEM ESTADO"));
    EXPECT_EQ(w->Emitente->edit()->text(), QStringLiteral("4702"));
    EXPECT_EQ(w->Emitente->label()->caption(), QStringLiteral("TRANSPORTADORA SEM ESTADO"));
    EXPECT_EQ(w->Q_Inutilizacao->fieldByName(QStringLiteral("ID_ENTIDADE_EMIT")).asInteger(), 94702);
    // The list query takes the emitter's id, 94702, and not the code 4702 shown in the field.
    EXPECT_EQ(w->Q_Lista->paramByName(QStringLiteral("ID_ENTIDADE_EMIT")).value().toLongLong(), 94702);
}

// The server accepts the range and the insert then fails, so the numbers are voided with no row to
// prove it. The box is then the user's record of the protocol and the range.
TEST_F(InutilizacaoTest, AFailingStoreNamesTheProtocolAndTheRange)
{
    // A trigger that raises on insert makes the store fail while the rest of the voiding runs as
    // usual.
    tests::execSql(QStringLiteral(
        "CREATE FUNCTION talmo_fis.recusa_inutilizacao_teste() RETURNS trigger LANGUAGE plpgsql AS"
        " $$ BEGIN RAISE EXCEPTION 'gravacao recusada'; END $$;"
        "CREATE TRIGGER tg_recusa_inutilizacao_teste BEFORE INSERT ON talmo_fis.cte_inutilizacao"
        " FOR EACH ROW EXECUTE FUNCTION talmo_fis.recusa_inutilizacao_teste()"));
    // Declared before the window's guard and therefore run after it: the window is freed first,
    // then the trigger is dropped. Left in place, the trigger would make later tests fail to
    // store.
    const auto drop = qScopeGuard([] {
        tests::execSql(QStringLiteral("DROP TRIGGER tg_recusa_inutilizacao_teste ON talmo_fis.cte_inutilizacao;"
                                      "DROP FUNCTION talmo_fis.recusa_inutilizacao_teste()"));
    });
    auto* w = ui::createForm<TF_Inutilizacao_CTe>(nullptr);
    const auto free = qScopeGuard([w] { w->free(); });
    ui::testing::activate(*w);
    digitar(*w, QStringLiteral("2"), QStringLiteral("30"), QStringLiteral("31"), QStringLiteral("Numeros pulados no sistema"));
    // This is just the start of the text; the box goes on with the range, the protocol and the
    // database's error, checked below.
    session->dialogs.answer(ui::mrYes).answer(ui::mrOk, QStringLiteral("Problemas ao inutilizar faixa de numeração!\r"));
    ui::testing::click(w->B_Grava);
    const QString box = session->dialogs.shown().back().text;
    EXPECT_TRUE(box.contains(QStringLiteral("30 a 31"))) << box.toStdString();
    EXPECT_TRUE(box.contains(w->protocolo())) << box.toStdString();
    // Needed for the check above to mean something, since a text contains the empty string
    // whatever it says.
    EXPECT_FALSE(w->protocolo().isEmpty());
    EXPECT_TRUE(box.contains(QStringLiteral("gravacao recusada"))) << box.toStdString();
    // One call and no second attempt, because the range is already voided at the server.
    EXPECT_EQ(fake->count(QStringLiteral("cte"), QStringLiteral("inutiliza")), 1);
}

TEST_F(InutilizacaoTest, ServiceNotesGoToTheirPathAndListOnlyTheirSeries)
{
    // The company's service note series is S1, so of the two stored rows the one with series 1
    // must stay out of the list.
    tests::execSql(QStringLiteral(
        "INSERT INTO talmo_ven.parametros (codigo_empresa, serie_nfse) VALUES (901, 'S1');"
        "INSERT INTO talmo_mat.inutilizacao_nfe (id_inutilizacao_nfe, serie, numero_inicial, numero_final, data_criacao,"
        " motivo, codigo_empresa, numero_protocolo, indicador_operacao) VALUES"
        " (nextval('talmo_mat.sq_inutilizacao_nfe'), 'S1', 1, 1, localtimestamp, 'Servico antigo', 901, '1', 1),"
        " (nextval('talmo_mat.sq_inutilizacao_nfe'), '1', 1, 1, localtimestamp, 'Nota antiga', 901, '2', 1)"));
    auto* w = ui::createForm<TF_Inutilizacao_eDoc>(nullptr);
    const auto free = qScopeGuard([w] { w->free(); });
    // Set before activation, so that the list is already limited to the service series when the
    // window first shows.
    w->setarTipoInutilizacao(1);
    ui::testing::activate(*w);
    EXPECT_EQ(w->caption(), QStringLiteral("Inutilização"));
    ASSERT_EQ(w->cxGridInutilizacao->rowCount(), 1);
    EXPECT_EQ(w->cxGridInutilizacao->rowValue(0, QStringLiteral("SERIE")).toString(), QStringLiteral("S1"));
    EXPECT_EQ(w->cxGridInutilizacao->rowValue(0, QStringLiteral("MENSAGEIRO")).toString(), QStringLiteral("M"));

    digitar(*w, QStringLiteral("S1"), QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("RPS pulados pelo sistema"));
    session->dialogs.answer(ui::mrYes).answer(ui::mrOk, QStringLiteral("Inutilizacao de numero homologado"));
    ui::testing::click(w->B_Grava);
    ASSERT_EQ(fake->requests().size(), 1u);
    const peers::ManagerRequest r = fake->requests().front();
    EXPECT_EQ(r.path, QStringLiteral("/ManagerAPIWeb/nfse/inutiliza"));
    EXPECT_EQ(r.problem, QString());
    EXPECT_EQ(r.field(QStringLiteral("Grupo")), QStringLiteral("GRUPO47"));
    // The range travels as NFIni here, where the CTe request names it CTIni.
    EXPECT_EQ(r.field(QStringLiteral("NFIni")), QStringLiteral("7"));
    ASSERT_EQ(w->cxGridInutilizacao->rowCount(), 2);
    // The operation is not touched in this test, so the row carries the starting choice, 1.
    EXPECT_EQ(linha(QStringLiteral("SELECT indicador_operacao FROM talmo_mat.inutilizacao_nfe WHERE numero_protocolo = '%1'")
                        .arg(w->protocolo()))
                  .toInt(),
              1);
}

// The same range is voided twice through the native manager: first refused with 539, then accepted
// with 102. The second click needs no retyping, as the fields survive a refusal.
TEST_F(InutilizacaoTest, ANativeVoidingStoresItsProtocolAndXmlOnlyFor102)
{
    // With 'N' the NFe window uses the native manager, and the fake server must receive nothing.
    tests::execSql(QStringLiteral("UPDATE talmo_nfe.parametros SET mensageiro = 'N' WHERE codigo_empresa = 901"));
    // The returned manager records each request in pedidos and answers with whatever resposta
    // holds at that moment, so the answer is set before the click.
    GerenciadorNativoGravador& nativo = instalarNativo();
    TF_Inutilizacao_eDoc* w = janelaNfe();
    const auto free = qScopeGuard([w] { w->free(); });
    // "Operação" by the mouse only: typed keys change nothing
    ui::testing::focus(w->cmbOperacao);
    // On a plain combo box each of these keys could move the choice from entry 1 towards the
    // first: a digit by its text, Up by one step, Home directly.
    for (int key : {int('0'), int(ui::VK_UP), int(ui::VK_HOME)})
        ui::testing::pressKey(key, 0, w->cmbOperacao);
    EXPECT_EQ(w->cmbOperacao->itemIndex(), 1);
    ui::testing::pickEntry(w->cmbOperacao, QStringLiteral("0 - Entrada"));

    nativo.resposta.codigoRetorno = QStringLiteral("539");
    nativo.resposta.descricaoRetorno = QStringLiteral("Rejeicao: Duplicidade de NF-e");
    digitar(*w, QStringLiteral("3"), QStringLiteral("100"), QStringLiteral("101"), QStringLiteral("Notas puladas pelo sistema"));
    session->dialogs.answer(ui::mrYes).answer(ui::mrOk, QStringLiteral("539 - Rejeicao: Duplicidade de NF-e"));
    ui::testing::click(w->B_Grava);
    ASSERT_EQ(nativo.pedidos.size(), 1u);
    // The first argument is skipped and not checked. The rest must come in this order: CNPJ, model
    // 55 of the NF-e, series, first number, last number and reason.
    EXPECT_EQ(nativo.pedidos.front().argumentos.mid(1),
              (QStringList{QString::fromLatin1(cnpj901), "55", "3", "100", "101", "Notas puladas pelo sistema"}));
    // A refused range leaves no row at all, not even one marked as refused.
    EXPECT_EQ(linha(QStringLiteral("SELECT count(*) FROM talmo_mat.inutilizacao_nfe")).toInt(), 0);
    EXPECT_TRUE(fake->requests().empty());

    nativo.resposta.codigoRetorno = QStringLiteral("102");
    nativo.resposta.descricaoRetorno = QStringLiteral("Inutilizacao de numero homologado");
    nativo.resposta.protocolo = QStringLiteral("135240000000777");
    nativo.resposta.XML = QStringList{QStringLiteral("<retInutNFe><infInut><cStat>102</cStat></infInut></retInutNFe>")};
    session->dialogs.answer(ui::mrYes).answer(ui::mrOk, QStringLiteral("102 - Inutilizacao de numero homologado"));
    ui::testing::click(w->B_Grava);
    db::Query q;
    q.setSql(QStringLiteral("SELECT serie, numero_inicial, numero_final, indicador_operacao, xml, codigo_empresa"
                            " FROM talmo_mat.inutilizacao_nfe WHERE numero_protocolo = '135240000000777'"));
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("serie")).asString(), QStringLiteral("3"));
    // The 0 comes from the entry "0 - Entrada" picked with the mouse before the first attempt.
    EXPECT_EQ(q.fieldByName(QStringLiteral("indicador_operacao")).asInteger(), 0);
    EXPECT_EQ(q.fieldByName(QStringLiteral("codigo_empresa")).asInteger(), 901);
    // The stored text is the first entry of the answer's XML list, unchanged.
    EXPECT_EQ(q.fieldByName(QStringLiteral("xml")).asString(), nativo.resposta.XML.front());
    EXPECT_EQ(w->cxGridInutilizacao->rowCount(), 1);
    ui::testing::grab(w, png(QStringLiteral("inutilizacao_nfe.png")));
}

// The voiding is recorded before its post; an answer lost on the way leaves it sent without an answer, listed;
// the same range sent again takes that row, and the authority's 256 for it stores the range as voided with
// that answer. A 256 for a range never sent is a refusal: nothing is kept.
TEST_F(InutilizacaoTest, ANativeVoidingIsRecordedBeforeItsPostAndALostAnswerIsReconciled)
{
    tests::execSql(QStringLiteral("UPDATE talmo_nfe.parametros SET mensageiro = 'N' WHERE codigo_empresa = 901"));
    GerenciadorNativoGravador& nativo = instalarNativo();
    TF_Inutilizacao_eDoc* w = janelaNfe();
    const auto free = qScopeGuard([w] { w->free(); });
    // Situation 'E' marks a voiding that was sent and has no answer yet.
    const QString enviadas = QStringLiteral("SELECT count(*) FROM talmo_mat.inutilizacao_nfe WHERE situacao = 'E'");
    // Starts at -1 so that a hook that did not run cannot be mistaken for one that found no row.
    int noPost = -1;
    // Runs while the request is being made. It counts the rows first and then throws, so the test
    // sees the state at the moment of the post and the window sees a lost connection.
    nativo.aoPedir = [&] {
        noPost = linha(enviadas).toInt();
        throw std::runtime_error("Falha de comunicação com a SEFAZ: a conexão caiu antes da resposta");
    };
    digitar(*w, QStringLiteral("4"), QStringLiteral("200"), QStringLiteral("203"), QStringLiteral("Notas puladas pelo sistema"));
    session->dialogs.answer(ui::mrYes);
    session->dialogs.answer(ui::mrOk, QStringLiteral("fica registrada como enviada, sem resposta"));
    ui::testing::click(w->B_Grava);
    EXPECT_EQ(noPost, 1);
    // The failed call must not undo the record: without this row nobody could tell that the range
    // may already be voided.
    EXPECT_EQ(linha(enviadas).toInt(), 1);
    EXPECT_EQ(w->cxGridInutilizacao->rowCount(), 1); // listed as sent

    // The hook no longer throws, so this time the manager's answer reaches the window.
    nativo.aoPedir = [&] { noPost = linha(enviadas).toInt(); };
    nativo.resposta.codigoRetorno = QStringLiteral("256");
    nativo.resposta.descricaoRetorno = QStringLiteral("Rejeicao: Uma NF-e da faixa ja esta inutilizada na Base de dados da SEFAZ");
    // Cleared so that the row is settled by the 256 answer itself, with no protocol to lean on.
    nativo.resposta.protocolo.clear();
    nativo.resposta.XML = QStringList{QStringLiteral("<retInutNFe><infInut><cStat>256</cStat></infInut></retInutNFe>")};
    digitar(*w, QStringLiteral("4"), QStringLiteral("200"), QStringLiteral("203"), QStringLiteral("Notas puladas pelo sistema"));
    session->dialogs.answer(ui::mrYes).answer(ui::mrOk, QStringLiteral("256 - ") + nativo.resposta.descricaoRetorno);
    ui::testing::click(w->B_Grava);
    EXPECT_EQ(noPost, 1); // the same row, not a second one
    // One text checks three things: a single row for series 4, situation 'I', and the XML of the
    // 256 answer.
    EXPECT_EQ(linha(QStringLiteral("SELECT count(*) || '|' || min(situacao) || '|' || min(xml) FROM talmo_mat.inutilizacao_nfe"
                                   " WHERE serie = '4'"))
                  .toString(),
              QStringLiteral("1|I|") + nativo.resposta.XML.front());

    // a range that was never sent: its 256 keeps nothing
    digitar(*w, QStringLiteral("4"), QStringLiteral("203"), QStringLiteral("204"), QStringLiteral("Notas puladas pelo sistema"));
    // 203 to 204 shares number 203 with the stored range, yet it must not count as sent before:
    // the earlier row is taken for the same first and last number, not for an overlap.
    session->dialogs.answer(ui::mrYes).answer(ui::mrOk, QStringLiteral("256 - ") + nativo.resposta.descricaoRetorno);
    ui::testing::click(w->B_Grava);
    EXPECT_EQ(linha(QStringLiteral("SELECT count(*) FROM talmo_mat.inutilizacao_nfe WHERE serie = '4'")).toInt(), 1);
    // The row recorded before this post has to be gone again after the refusal, otherwise it would
    // stay listed as waiting for an answer.
    EXPECT_EQ(linha(enviadas).toInt(), 0);
    // The request that lost its answer counts too, as do the two answered with 256.
    EXPECT_EQ(nativo.pedidos.size(), 3u);
}

} // namespace
} // namespace edoctest
