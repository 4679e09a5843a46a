// Numbering on leaving the series, the party locks of a complement CTe, "Liberar Emissão" and "Retornar
// Digitação" with their checks in order, what they commit, and the page rules of the editor's page controls.
#include "platform/db/database.h"
#include "platform/db/decimal.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/color_names.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/cte/editor/cte_editor_fixture.h"
#include "tests/support/test_database.h"

using namespace ui::testing;

namespace {

// Parties and data of these tests (ids no other suite of the executable uses).
constexpr int kRemetenteLib = 281, kDestinatarioLib = 282, kClienteLib = 7281;
// The SQL of SetUpTestSuite repeats these ids as plain numbers, as do some corrections and the
// expected driver warning, so a changed value has to be changed there too.
constexpr int kRota = 2801;
constexpr int kMotoristaValido = 28101, kMotoristaBloqueado = 28107;

// The colour expected on an input that the editor has made read-only, compared next to the
// readOnly check itself.
const QColor kMenu = ui::colorFromName(QStringLiteral("clMenu"));

// The refusal texts are compared in full, line breaks included, so a change of wording in the
// editor fails the tests that use them.
const char* const kTransmitido = "Atenção! Operação não permitida, o CTe já foi transmitido!";
const char* const kCancelado = "Atenção! Operação não permitida, o CTe está cancelado!";
const char* const kViagem = "Atenção! Operação não permitida, CTe gerado automaticamente através de uma viagem!";
const char* const kLocalEmissao =
    "ATENÇÃO! É necessário informar o \"Local de Emissão\" na aba Dados -> Geral, por favor verifique.";
const char* const kLocalInicio =
    "ATENÇÃO! É necessário informar o \"Local Início da Prestação\" na aba Dados -> Geral, por favor verifique.";
const char* const kLocalFinal =
    "ATENÇÃO! É necessário informar o \"Local Final da Prestação\" na aba Dados -> Geral, por favor verifique.";
const char* const kRotaFalta = "ATENÇÃO! É necessário informar a Rota, por favor verifique.";
const char* const kSubContratacao = "Atenção! A Categoria é de Sub-Contratação e não foram informadas Despesas com "
                                    "Sub-Contratação! Por favor, verifique.";
// The code and name in this text come from the driver row 28107 that SetUpTestSuite inserts with
// situacao_bloqueio 'B'.
const char* const kMotorista = "Atenção!\r\nMotorista(s):28107 - MOTORISTA BLOQUEADO\r\n Estão bloqueado(s), "
                               "Verifique o Histórico Bloqueio de Transportes";
// Unlike the refusals above, this one is expected as an Information box, so clickRelease, which
// accepts nothing but warnings, cannot be used for it.
const char* const kCategoria = "ATENÇÃO: Informe a Categoria!";

// The literals are UTF-8. Read as Latin-1, each accented letter would become two characters and no
// comparison would match.
QString text(const char* s) { return QString::fromUtf8(s); }

// Text with the non-breaking spaces of currency formats as plain ones.
QString plano(QString s) { return s.replace(QChar(0x00A0), QLatin1Char(' ')); }

// Holds the rows these tests share, the resets between tests and the helpers. A test usually adds
// a CTe with addLiberavel, which would pass the release, spoils the columns it is about, opens it
// through the register and calls clickRelease. stored then tells what reached the table, apart
// from what the editor shows.
class CteEditorLiberacaoTest : public CteEditorTest {
public:
    static void SetUpTestSuite()
    {
        if (!firstSetUp<CteEditorLiberacaoTest>())
            return;
        // These rows have fixed ids and stay for the whole suite, so the guard above keeps them
        // from being inserted a second time. The postal codes may be there already from elsewhere,
        // hence ON CONFLICT for them alone. Of the two drivers, 'D' is the one the release lets
        // pass and 'B' the one it stops at.
        tests::execSql(QStringLiteral(R"SQL(
INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome, tipo_pessoa, id_cidade, cidade, uf, cep, ativa)
VALUES (281, 6281, 'REMETENTE LIBERACAO', 'J', 1, 'CAMPO GRANDE', 'MS', '79002-100', 1),
       (282, 6282, 'DESTINATARIO LIBERACAO', 'J', 2, 'SAO PAULO', 'SP', '01100-001', 1);
INSERT INTO talmo_fin.cliente (codigo_cliente, id_entidade, codigo_empresa, razao_social, nome_fantazia)
VALUES (7281, 281, 1, 'REMETENTE LIBERACAO', 'REM LIB');
INSERT INTO talmo_fis.rota_transportadora (id_rota_transportadora, descricao, id_cidade_origem, id_cidade_destino,
                                           km, ativo)
VALUES (2801, 'CG - SP LIBERACAO', 1, 2, 1014, 1);
INSERT INTO talmo_rh.funcionario (codigo_funcionario, id_entidade, nome, situacao_bloqueio)
VALUES (28101, 101, 'MOTORISTA LIVRE', 'D'), (28107, 101, 'MOTORISTA BLOQUEADO', 'B');
INSERT INTO talmo_fin.cep (cep, codigo_cidade) VALUES ('79002-100', 1), ('01100-001', 2) ON CONFLICT DO NOTHING;
)SQL"));
    }

protected:
    void SetUp() override
    {
        CteEditorTest::SetUp();
        // With the counters gone, the next number follows from the CTes stored. The credit limit
        // is set again because the test of the check order lowers it to 60 and leaves it at 100,
        // and a later CTe of 100.00 should start well within it.
        exec(QStringLiteral("DELETE FROM talmo_fis.cte_numeracao; UPDATE talmo_fin.cliente SET limite_credito = 1000 "
                            "WHERE codigo_cliente = %1")
                 .arg(kClienteLib));
    }
    void TearDown() override
    {
        // The trigger would outlive its test and refuse the closes of later ones. IF EXISTS covers
        // the tests that never create it, and the trigger goes first because PostgreSQL does not
        // drop a function that a trigger still uses.
        exec(QStringLiteral("DROP TRIGGER IF EXISTS falha_fechamento ON talmo_fis.cte;"
                            "DROP FUNCTION IF EXISTS talmo_fis.falha_fechamento()"));
        CteEditorTest::TearDown();
    }

    // A CTe in typing that passes every release check: places, route, a category without sub-contracting,
    // its sender as a client within its credit.
    static void addLiberavel(int id, const QMap<QString, QString>& columns = {})
    {
        // The values are pieces of SQL, not plain data: a text carries its own quotes, and a
        // caller can pass NULL or an expression such as current_date - 40.
        QMap<QString, QString> c{
            {QStringLiteral("especie"), QStringLiteral("'CTe'")},
            {QStringLiteral("origem"), QStringLiteral("'M'")},
            {QStringLiteral("id_categoria_cte"), QString::number(kCategoriaNenhuma)},
            {QStringLiteral("id_cidade_local_emissao"), QStringLiteral("1")},
            {QStringLiteral("id_cidade_inicio_prestacao"), QStringLiteral("1")},
            {QStringLiteral("id_cidade_fim_prestacao"), QStringLiteral("2")},
            {QStringLiteral("id_rota_transportadora"), QString::number(kRota)},
            {QStringLiteral("remetente_id_entidade"), QString::number(kRemetenteLib)},
            {QStringLiteral("destinatario_id_entidade"), QString::number(kDestinatarioLib)},
            {QStringLiteral("remetente_cep"), QStringLiteral("'79002-100'")},
            {QStringLiteral("destinatario_cep"), QStringLiteral("'01100-001'")},
            {QStringLiteral("valor_prestacao_servico_total"), QStringLiteral("100.00")},
        };
        // The caller's columns come last, so they replace a default of the same name or add a new
        // column. Passing serie = 2 adds one, passing id_rota_transportadora = NULL removes the
        // route.
        for (auto it = columns.begin(); it != columns.end(); ++it)
            c[it.key()] = it.value();
        addCte(id, c);
    }
    // The column goes into the statement as SQL text, so a caller can also ask for an expression,
    // as in fechado || '/' || numero_documento, and compare several columns in one step.
    static QString stored(int id, const char* column)
    {
        return value(
            QStringLiteral("SELECT %1 FROM talmo_fis.cte WHERE id_cte = %2").arg(QLatin1String(column)).arg(id));
    }
    // The row id is the driver's code times ten, 28107 giving 281070, so the same driver cannot be
    // put on two CTes of one test without repeating an id. The third argument fills both places
    // marked %3, so the name is the one stored for that driver.
    static void addDriver(int idCte, int codigo)
    {
        exec(
            QStringLiteral("INSERT INTO talmo_fis.cte_motorista (id_cte_motorista, id_cte, codigo_motorista, nome) "
                           "VALUES (%1, %2, %3, (SELECT nome FROM talmo_rh.funcionario WHERE codigo_funcionario = %3))")
                .arg(codigo * 10)
                .arg(idCte)
                .arg(codigo));
    }
    // Clicks "Liberar Emissão" / "Retornar Digitação" expecting one warning with that text (none when
    // null); the warnings shown.
    QStringList clickRelease(cte::TF_CteDetalhe& ed, const char* expected)
    {
        // Boxes of an earlier click would be counted with those of this one, so the record starts
        // empty.
        session->dialogs.clear();
        // a currency amount is written with the locale's spaces: the text before it identifies the box
        if (expected)
            session->dialogs.answer(ui::mrOk, text(expected).section(QLatin1Char('('), 0, 0));
        // The answer was queued under the text before the first bracket, which for the blocked
        // driver is just the opening up to "Motorista". The complete text is compared after the
        // click.
        click(ed.b_Fechar);
        QStringList shown;
        // Each box is checked for its kind and collected with plain spaces, so that an amount such
        // as R$ 40,00 compares equal whichever space the currency format puts in it.
        for (const auto& s : session->dialogs.shown()) {
            EXPECT_EQ(s.kind, ui::MsgKind::Warning) << s.text.toStdString();
            shown << plano(s.text);
        }
        // The whole list is compared, so a second box fails the test as well as a wrong one, and
        // with a null expectation a single box is already too many.
        EXPECT_EQ(shown, expected ? QStringList{text(expected)} : QStringList()) << (expected ? expected : "");
        return shown;
    }
    // The inputs of the main panel that the release state opens and closes.
    static std::vector<ui::Control*> panelInputs(cte::TF_CteDetalhe& ed)
    {
        // The finality, the referenced key and the two marked searches are left out on purpose:
        // they do not simply follow the release state, so the tests check them on their own.
        return {ed.dbeNumeroNota,    ed.dbeDataSaida,
                ed.dbeModal,         ed.dbeFormaPagamento,
                ed.edtRota,          ed.btnRota,
                ed.btnNovaRota,      ed.memObservacoesGerais,
                ed.dbeCNPJEmitente,  ed.dbeLocalEmissaoCidade,
                ed.btInsereCobranca, ed.edtRemetenteEntidade};
    }
};

// ---- numbering

TEST_F(CteEditorLiberacaoTest, LeavingTheSeriesNumbersACteWithoutANumberOrWithAChangedSeries)
{
    // max over an empty table is NULL, which coalesce turns into 0. A result of 0 therefore also
    // stands for no counter row at all, the state each case starts from.
    const auto ultimo = [] {
        return value(QStringLiteral("SELECT coalesce(max(ultimo_numero), 0) FROM talmo_fis.cte_numeracao"))
            .toLongLong();
    };
    // The expected number is the highest one stored in the series plus one: 40 + 1 = 41 in series
    // 1 and 7 + 1 = 8 in series 2. A number already in the row stays, unless a stored CTe has
    // changed its series, as 15 does when it becomes 8.
    const struct {
        const char* caso;
        bool novo;
        int numero;      // the number stored and in the row before leaving the series
        int serie;       // the series then in the row (1 is the stored one)
        qint64 esperado; // the number shown afterwards
    } casos[] = {
        // series 1 holds 40 already, series 2 holds 7
        {"stored, number 0, same series: numbered", false, 0, 1, 41},
        {"stored, a number, same series: kept", false, 15, 1, 15},
        {"stored, series changed: renumbered in the new series", false, 15, 2, 8},
        {"new, number 0: numbered", true, 0, 1, 41},
        {"new, a number: kept", true, 15, 1, 15},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Every case starts from the same three CTes, so the highest number of each series is
        // known whatever the case before it left behind.
        exec(QStringLiteral("DELETE FROM talmo_fis.cte; DELETE FROM talmo_fis.cte_numeracao"));
        addLiberavel(9001, {{QStringLiteral("numero_documento"), QStringLiteral("40")}});
        addLiberavel(9002, {{QStringLiteral("numero_documento"), QStringLiteral("7")},
                            {QStringLiteral("serie"), QStringLiteral("2")}});
        // The number here, 0 or 15, stays below the 40 of the same series, so this row never
        // raises the number expected next.
        addLiberavel(9003, {{QStringLiteral("numero_documento"), QString::number(c.numero)}});
        auto w = openRegister();
        const Action act = [&](cte::TF_CteDetalhe& ed) {
            // A new row does not come with the values of addLiberavel, so the action sets what the
            // numbering needs itself and can serve the new and the stored cases alike.
            field(ed, "ESPECIE").setAsString(QStringLiteral("CTe"));
            field(ed, "ID_CATEGORIA_CTE").setAsInteger(kCategoriaNenhuma);
            field(ed, "NUMERO_DOCUMENTO").setAsInteger(c.numero);
            field(ed, "SERIE").setAsInteger(c.serie);
            // The fields are set without typing, so the focus has to enter the series and leave it
            // again for the exit to run.
            focus(ed.dbeSerieNota);
            leave();
            EXPECT_EQ(field(ed, "NUMERO_DOCUMENTO").asInteger(), c.esperado);
            // shown, not taken: the counter moves only when a save draws the number
            EXPECT_EQ(ultimo(), 0);
            EXPECT_TRUE(session->dialogs.shown().empty());
            closeEditor(ed);
        };
        if (c.novo)
            novo(*w, act);
        else
            altera(*w, 9003, act);
    }
}

// After the series the emitter is locked; with a category so are the category and both searches, without
// one the category is asked for.
TEST_F(CteEditorLiberacaoTest, LeavingTheSeriesLocksTheEmitterAndAsksForAMissingCategory)
{
    auto w = openRegister();
    for (const bool comCategoria : {true, false}) {
        SCOPED_TRACE(comCategoria ? "category" : "no category");
        novo(*w, [&](cte::TF_CteDetalhe& ed) {
            // These two assertions fix the starting point. Had the inputs been locked from the
            // beginning, the checks after the exit would prove nothing.
            ASSERT_FALSE(ed.edtEmitente->readOnly());
            ASSERT_TRUE(ed.btnPesquisaCategoria->enabled());
            field(ed, "ESPECIE").setAsString(QStringLiteral("CTe"));
            if (comCategoria)
                field(ed, "ID_CATEGORIA_CTE").setAsInteger(kCategoriaNenhuma);
            else
                field(ed, "ID_CATEGORIA_CTE").clear();
            if (!comCategoria)
                session->dialogs.answer(ui::mrOk, text(kCategoria));
            focus(ed.dbeSerieNota);
            leave();
            EXPECT_TRUE(ed.edtEmitente->readOnly());
            EXPECT_EQ(ed.edtEmitente->color(), kMenu);
            // The two searches stay open without a category, since the user still has to find one.
            EXPECT_EQ(ed.btnPesquisaEntidade->enabled(), !comCategoria);
            EXPECT_EQ(ed.btnPesquisaCategoria->enabled(), !comCategoria);
            EXPECT_EQ(ed.edtCodigoCategoria->readOnly(), comCategoria);
            if (comCategoria) {
                EXPECT_EQ(ed.edtCodigoCategoria->color(), kMenu);
                EXPECT_TRUE(session->dialogs.shown().empty());
            } else {
                // An assertion and not an expectation, because front() on an empty list is
                // undefined.
                ASSERT_EQ(session->dialogs.shown().size(), 1u);
                EXPECT_EQ(session->dialogs.shown().front().kind, ui::MsgKind::Information);
                EXPECT_TRUE(ed.edtCodigoCategoria->focused());
            }
            // The missing category holds up the question but not the numbering: the number is
            // there in both passes.
            EXPECT_GT(field(ed, "NUMERO_DOCUMENTO").asInteger(), 0);
            closeEditor(ed);
        });
        // The box shown in the pass without a category would otherwise break the check for no
        // boxes in the loop below.
        session->dialogs.clear();
    }
    // no series or no emitter: nothing at all
    for (const char* vazio : {"SERIE", "EMITENTE_ID_ENTIDADE"}) {
        SCOPED_TRACE(vazio);
        novo(*w, [&](cte::TF_CteDetalhe& ed) {
            field(ed, "NUMERO_DOCUMENTO").setAsInteger(0);
            // With the category missing as well, the exit would have reason to ask for it, so the
            // empty list of boxes shows that it stopped before that point.
            field(ed, "ID_CATEGORIA_CTE").clear();
            field(ed, vazio).clear();
            // Called directly, so the outcome depends on the handler and the cleared field alone
            // and not on how the focus moves.
            ed.dbeSerieNotaExit();
            EXPECT_EQ(field(ed, "NUMERO_DOCUMENTO").asInteger(), 0);
            EXPECT_FALSE(ed.edtEmitente->readOnly());
            EXPECT_TRUE(session->dialogs.shown().empty());
            closeEditor(ed);
        });
    }
}

// The number shown on the series' exit holds nothing, also while another query of the connection is still
// being read: the counter row is free for another station at once.
TEST_F(CteEditorLiberacaoTest, TheNumberShownOnLeavingTheSeriesHoldsNoTransactionNorCursorOpen)
{
    addLiberavel(9011, {{QStringLiteral("numero_documento"), QStringLiteral("0")}});
    auto w = openRegister();
    altera(*w, 9011, [&](cte::TF_CteDetalhe& ed) {
        db::Query muitas;
        muitas.setSql(QStringLiteral("SELECT g FROM generate_series(1, 500) g"));
        // The query is left open across the exit from the series, so the numbering has to work
        // beside it on the same connection.
        muitas.open(); // read in part: its cursor stays open
        focus(ed.dbeSerieNota);
        leave();
        EXPECT_EQ(field(ed, "NUMERO_DOCUMENTO").asInteger(), 1);
        // The server process behind the editor's own connection, needed to look at that connection
        // from outside.
        const int pid = db::Database::byName(QStringLiteral("Data_Base")).connection().backendPid();
        // A connection that still held a transaction would be listed as "idle in transaction", and
        // one that asked about itself as "active". Plain "idle" means that the lookup of the
        // number has ended completely.
        EXPECT_EQ(value(QStringLiteral("SELECT state FROM pg_stat_activity WHERE pid = %1").arg(pid)),
                  QStringLiteral("idle"));
        // another station draws without waiting, and takes the number shown (nothing was taken for it)
        EXPECT_EQ(value(QStringLiteral("SET lock_timeout = '2s'; "
                                       "SELECT talmo_fis.gerar_numero_cte_manual(%1, 1, 'CTe', 0)")
                            .arg(fx::kEmitente1)),
                  QStringLiteral("1"));
        // The query opened before the exit still gives its full 500 rows, so the numbering did not
        // close it or cut it short.
        EXPECT_EQ(muitas.recordCount(), 500);
        closeEditor(ed);
    });
}

// ---- the parties of a complement CTe

TEST_F(CteEditorLiberacaoTest, AComplementLocksThePartyInputsButNotTheRoute)
{
    // the taker typed here, so that its panel is open by its role
    addLiberavel(9021, {{QStringLiteral("tipo_cte"), QStringLiteral("1")},
                        {QStringLiteral("tomador_papel"), QStringLiteral("4")}});
    addLiberavel(9022, {{QStringLiteral("tomador_papel"), QStringLiteral("4")}});
    auto w = openRegister();
    // The inputs of all the parties in one list, so that the locked and the open state are checked
    // on exactly the same controls.
    const auto partes = [](cte::TF_CteDetalhe& ed) {
        return std::vector<ui::Control*>{ed.edtRemetenteEntidade,    ed.btnPesquisaRemetenteEntidade,
                                         ed.rgRementeTipoEndereco,   ed.edtRemetenteCep,
                                         ed.edtDestinatarioEntidade, ed.btnPesquisaDestinatarioEntidade,
                                         ed.edtRecebedorEntidade,    ed.btnPesquisaRecebdor,
                                         ed.edtExpedidorEntidade,    ed.btnPesquisaExpedidor,
                                         ed.rdgPapelTomador,         ed.btnPesquisaTomadorEntidade,
                                         ed.pnlDadosTomador};
    };
    // The route inputs are expected open in both states, so each call also checks that the
    // complement rule did not reach too far.
    const auto expectParties = [&](cte::TF_CteDetalhe& ed, bool abertas) {
        for (ui::Control* c : partes(ed))
            EXPECT_EQ(c->enabled(), abertas) << c->name().toStdString();
        for (ui::Control* c : std::vector<ui::Control*>{ed.pnlRota, ed.btnRota, ed.edtRota})
            EXPECT_TRUE(c->enabled()) << c->name().toStdString();
    };
    // stored as a complement: opens locked
    altera(*w, 9021, [&](cte::TF_CteDetalhe& ed) {
        EXPECT_EQ(ed.dbeFinalidadeEmissao->text(), QStringLiteral("CT-e de Complemento de Valores"));
        expectParties(ed, false);
        // the finality box's entry decides: back to normal, they open
        field(ed, "TIPO_CTE").setAsInteger(0);
        // Setting the field does not pass through the finality box, so the step that its entry
        // would run is called here by hand.
        ed.habilitaPartesComplemento();
        expectParties(ed, true);
        closeEditor(ed);
    });
    // a normal CTe opens them; made a complement, they lock
    altera(*w, 9022, [&](cte::TF_CteDetalhe& ed) {
        expectParties(ed, true);
        field(ed, "TIPO_CTE").setAsInteger(1);
        // The other way in: applying the finality as a whole has to end in the same locks as the
        // direct call above.
        ed.aplicaFinalidadeEmissao();
        expectParties(ed, false);
        closeEditor(ed);
    });
}

// ---- the release states

TEST_F(CteEditorLiberacaoTest, TheReleaseActsByTheStoredAndTheRowsState)
{
    // The closed flag decides before the state does: a cancelled CTe that is closed gets the
    // transmitted message, one in typing the cancelled message. Where a message is expected,
    // fechadoDepois equals fechado, since a refusal changes nothing. The last two rows differ in
    // tipo: a trip's CTe is refused when normal and released when it is a substitute.
    const struct {
        const char* caso;
        const char* situacao;
        int fechado;
        const char* origem;
        int tipo;
        bool semRota;
        const char* mensagem; // nullptr: done
        int fechadoDepois;
    } casos[] = {
        {"typing: released", "D", 0, "M", 0, false, nullptr, 1},
        {"released: back to typing", "D", 1, "M", 0, false, nullptr, 0},
        {"released without a route: back to typing", "D", 1, "M", 0, true, nullptr, 0},
        {"authorised", "A", 1, "M", 0, false, kTransmitido, 1},
        {"processing", "P", 1, "M", 0, false, kTransmitido, 1},
        {"cancelled and closed: the transmitted message", "C", 1, "M", 0, false, kTransmitido, 1},
        {"cancelled in typing", "C", 0, "M", 0, false, kCancelado, 0},
        {"denied in typing", "G", 0, "M", 0, false, kTransmitido, 0},
        {"a trip's normal CTe", "D", 0, "V", 0, false, kViagem, 0},
        {"a trip's substitute: released", "D", 0, "V", 3, false, nullptr, 1},
    };
    int id = 9100;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // A fresh id for each case, starting at 9101, since the rows of the earlier cases are
        // still in the table.
        ++id;
        addLiberavel(id, {{QStringLiteral("situacao"), QStringLiteral("'%1'").arg(QLatin1String(c.situacao))},
                          {QStringLiteral("fechado"), QString::number(c.fechado)},
                          {QStringLiteral("origem"), QStringLiteral("'%1'").arg(QLatin1String(c.origem))},
                          {QStringLiteral("tipo_cte"), QString::number(c.tipo)},
                          {QStringLiteral("id_rota_transportadora"),
                           c.semRota ? QStringLiteral("NULL") : QString::number(kRota)}});
        auto w = openRegister();
        // v_origem is set on the register before the editor is opened, and for the substitute
        // alone.
        if (c.tipo == 3)
            w->v_origem = QStringLiteral("S");
        altera(*w, id, [&](cte::TF_CteDetalhe& ed) {
            EXPECT_TRUE(ed.b_Fechar->isVisibleTo(&ed));
            clickRelease(ed, c.mensagem);
            // The caption names the next step and not the last one, so it follows the state after
            // the click, also when the click was refused.
            EXPECT_EQ(ed.b_Fechar->caption(),
                      c.fechadoDepois ? QStringLiteral("Retornar Digitação") : QStringLiteral("Liberar Emissão"));
            closeEditor(ed);
        });
        // Read once the editor is closed, so that a change made while closing would show here too.
        EXPECT_EQ(stored(id, "fechado"), QString::number(c.fechadoDepois));
        // Releasing and returning move the fechado flag alone. A CTe in state 'D' is still 'D'
        // afterwards.
        EXPECT_EQ(stored(id, "situacao"), QLatin1String(c.situacao));
        session->dialogs.clear();
    }
    // an imported CTe has no button
    addLiberavel(9199, {{QStringLiteral("origem"), QStringLiteral("'I'")}});
    auto w = openRegister();
    altera(*w, 9199, [&](cte::TF_CteDetalhe& ed) {
        EXPECT_FALSE(ed.b_Fechar->isVisibleTo(&ed));
        closeEditor(ed);
    });
}

// A stored state newer than the row's wins: another station sent the CTe meanwhile.
TEST_F(CteEditorLiberacaoTest, TheStoredStateIsReadFirst)
{
    addLiberavel(9201);
    auto w = openRegister();
    altera(*w, 9201, [&](cte::TF_CteDetalhe& ed) {
        // The change goes into the table behind the editor, whose own row still says typing and
        // not closed. Judged by that row, the CTe would be released.
        exec(QStringLiteral("UPDATE talmo_fis.cte SET situacao = 'A', fechado = 1 WHERE id_cte = 9201"));
        // An unsaved change as a marker: if the release saved before it looked at the stored
        // state, this text would turn up in the table.
        field(ed, "OBSERVACOES_FISCO").setAsString(QStringLiteral("não gravada"));
        clickRelease(ed, kTransmitido);
        // refused before the save
        EXPECT_EQ(stored(9201, "coalesce(observacoes_fisco, '')"), QString());
        closeEditor(ed);
    });
}

// ---- the checks, in their order

TEST_F(CteEditorLiberacaoTest, TheChecksRefuseInTheirOrderWithTheirTextsAndFocus)
{
    // Everything is wrong at once: three places and the route missing, a sub-contracting category
    // without expenses, a blocked driver and too little credit. Each step mends just the fault
    // reported, so the message that follows shows which check comes next.
    addLiberavel(9301, {{QStringLiteral("id_cidade_local_emissao"), QStringLiteral("NULL")},
                        {QStringLiteral("id_cidade_inicio_prestacao"), QStringLiteral("NULL")},
                        {QStringLiteral("id_cidade_fim_prestacao"), QStringLiteral("NULL")},
                        {QStringLiteral("id_rota_transportadora"), QStringLiteral("NULL")},
                        {QStringLiteral("id_categoria_cte"), QString::number(kCategoriaSubcontratacao)}});
    // The driver who is not blocked is there to show that the warning names the blocked one alone.
    addDriver(9301, kMotoristaValido);
    addDriver(9301, kMotoristaBloqueado);
    // The CTe is worth 100.00, so a limit of 60 is exceeded by 40, the amount expected in the last
    // message.
    exec(QStringLiteral("UPDATE talmo_fin.cliente SET limite_credito = 60 WHERE codigo_cliente = %1").arg(kClienteLib));
    auto w = openRegister();
    altera(*w, 9301, [&](cte::TF_CteDetalhe& ed) {
        // The table is built inside the editor's action because its pages, inputs and corrections
        // refer to the open editor.
        const struct {
            const char* mensagem;
            ui::TabSheet* pagina; // where the user stands
            ui::Control* foco;    // focused afterwards
            std::function<void()> corrige;
        } passos[] = {
            {kLocalEmissao, ed.tbsDados, ed.dbeLocalEmissaoCidade,
             [&] { typeAndLeave(ed.dbeLocalEmissaoCidade, QStringLiteral("1")); }},
            {kLocalInicio, ed.tbsDados, ed.dbeLocalInicioPrestacaoCidade,
             [&] { typeAndLeave(ed.dbeLocalInicioPrestacaoCidade, QStringLiteral("1")); }},
            {kLocalFinal, ed.tbsDados, ed.dbeLocalFinalPrestacaoCidade,
             [&] { typeAndLeave(ed.dbeLocalFinalPrestacaoCidade, QStringLiteral("2")); }},
            {kRotaFalta, ed.tbsRecebedor, ed.edtRota, [&] { typeAndLeave(ed.edtRota, QString::number(kRota)); }},
            {kSubContratacao, ed.tbsDados, nullptr,
             [&] {
                 // Expenses with sub-contracting are rows of the current account tied to the CTe,
                 // so one row for 9301 is enough to satisfy the check.
                 exec(QStringLiteral("INSERT INTO talmo_ven.conta_corrente_entidade (id_conta_corrente_entidade, "
                                     "id_entidade, valor, id_cte, origem, tipo, codigo_empresa) "
                                     "VALUES (93011, 101, 10, 9301, 'G', 'FV', 1)"));
                 // The row went into the table behind the editor, so its query is closed and
                 // opened again to hold it.
                 ed.Q_SubContratacao->close();
                 ed.Q_SubContratacao->open();
             }},
            {kMotorista, ed.tbsDados, nullptr,
             [&] { exec(QStringLiteral("DELETE FROM talmo_fis.cte_motorista WHERE codigo_motorista = 28107")); }},
            {"ATENÇÃO! O Valor do Pedido Ultrapassou em (R$ 40,00) o limite de Crédito do Cliente. Por favor "
             "verifique.",
             ed.tbsDados, nullptr,
             [&] {
                 // Raised to exactly the value of the CTe: 100 against 100.00 is not over the
                 // limit, so the last click passes.
                 exec(QStringLiteral("UPDATE talmo_fin.cliente SET limite_credito = 100 WHERE codigo_cliente = 7281"));
             }},
        };
        for (const auto& p : passos) {
            SCOPED_TRACE(p.mensagem);
            selectPage(p.pagina);
            // The places are on the inner page "Geral", and the focus can move to an input only
            // while its page is shown.
            if (p.pagina == ed.tbsDados)
                selectPage(ed.tbsGeral);
            clickRelease(ed, p.mensagem);
            EXPECT_EQ(stored(9301, "fechado"), QStringLiteral("0"));
            // No input is named for the faults that have no single field to mend, so the focus is
            // not looked at for them.
            if (p.foco) {
                EXPECT_TRUE(p.foco->focused()) << p.foco->name().toStdString();
            }
            // Mended only after the refusal has been checked, which leaves the later faults in
            // place for the next pass.
            p.corrige();
        }
        // every check passes now
        clickRelease(ed, nullptr);
        EXPECT_EQ(stored(9301, "fechado"), QStringLiteral("1"));
        closeEditor(ed);
    });
}

// Unlike the other refusals, this one is expected to lead the user to another page. The category
// brings the tab with it, and the CTe is otherwise fit for release, so no earlier check answers
// instead.
TEST_F(CteEditorLiberacaoTest, TheSubContractingRefusalShowsItsTab)
{
    addLiberavel(9311, {{QStringLiteral("id_categoria_cte"), QString::number(kCategoriaSubcontratacao)}});
    auto w = openRegister();
    altera(*w, 9311, [&](cte::TF_CteDetalhe& ed) {
        ASSERT_TRUE(ed.tbsDespesaSubContratacao->tabVisible());
        // Starts on a main tab that is neither the target nor its parent, so both page changes
        // checked below must come from the refusal.
        selectPage(ed.tbsObservacao);
        clickRelease(ed, kSubContratacao);
        // The tab lies two levels deep, so the outer page control has to turn as well as the inner
        // one for the user to see it.
        EXPECT_EQ(ed.pcPrincipal->activePage(), ed.tbsTransporte);
        EXPECT_EQ(ed.pcTransporte->activePage(), ed.tbsDespesaSubContratacao);
        closeEditor(ed);
    });
}

// A focus that cannot move (the field on a tab not shown) stays; a field already focused keeps it.
TEST_F(CteEditorLiberacaoTest, TheFocusMovesOnlyWhereItCan)
{
    // Two faults in one CTe serve the two halves of the test: the place of emission for an input
    // out of sight, the route for one already focused.
    addLiberavel(9321, {{QStringLiteral("id_cidade_local_emissao"), QStringLiteral("NULL")},
                        {QStringLiteral("id_rota_transportadora"), QStringLiteral("NULL")}});
    auto w = openRegister();
    altera(*w, 9321, [&](cte::TF_CteDetalhe& ed) {
        // The place of emission is on another main tab, so the refusal has an input it would like
        // to focus but cannot.
        selectPage(ed.tbsObservacao);
        focus(ed.memObservacoesGerais);
        clickRelease(ed, kLocalEmissao);
        EXPECT_TRUE(ed.memObservacoesGerais->focused());
        typeText(ed.memObservacoesGerais, QStringLiteral("sem rota"));
        // Mended through the field, as its input is not on the page shown. The next click then
        // gets as far as the route.
        field(ed, "CIDADE_LOCAL_EMISSAO_CODIGO").setAsInteger(1);
        selectPage(ed.tbsRecebedor);
        focus(ed.edtRota);
        clickRelease(ed, kRotaFalta);
        EXPECT_TRUE(ed.edtRota->focused());
        closeEditor(ed);
    });
}

// Returning to typing runs the checks again, but the route's.
TEST_F(CteEditorLiberacaoTest, ReturningToTypingRunsTheChecksButTheRoutes)
{
    // The columns spoil one thing in each case and the loop adds the closed flag. Without a route
    // the return goes through, so its message is null, while the other three faults keep the CTe
    // closed.
    const struct {
        const char* caso;
        QMap<QString, QString> colunas;
        bool bloqueado;
        const char* mensagem;
    } casos[] = {
        {"no place of emission",
         {{QStringLiteral("id_cidade_local_emissao"), QStringLiteral("NULL")}},
         false,
         kLocalEmissao},
        {"no route", {{QStringLiteral("id_rota_transportadora"), QStringLiteral("NULL")}}, false, nullptr},
        {"a blocked driver", {}, true, kMotorista},
        {"sub-contracting without expenses",
         {{QStringLiteral("id_categoria_cte"), QString::number(kCategoriaSubcontratacao)}},
         false,
         kSubContratacao},
    };
    int id = 9400;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The table is const, so the closed flag is added to a copy of the columns.
        QMap<QString, QString> colunas = c.colunas;
        colunas.insert(QStringLiteral("fechado"), QStringLiteral("1"));
        addLiberavel(++id, colunas);
        if (c.bloqueado)
            addDriver(id, kMotoristaBloqueado);
        auto w = openRegister();
        altera(*w, id, [&](cte::TF_CteDetalhe& ed) {
            clickRelease(ed, c.mensagem);
            closeEditor(ed);
        });
        // A refused return leaves the 1 that was stored, a completed one turns it into 0.
        EXPECT_EQ(stored(id, "fechado"), c.mensagem ? QStringLiteral("1") : QStringLiteral("0"));
        session->dialogs.clear();
    }
}

// ---- what the release commits

TEST_F(CteEditorLiberacaoTest, ANewCteIsSavedBeforeTheChecksAndARefusalKeepsItSaved)
{
    auto w = openRegister();
    qint64 id = 0;
    novo(*w, [&](cte::TF_CteDetalhe& ed) {
        // The new row has its id before it is saved, which the count of 0 confirms. The id is kept
        // outside the action so that the row can be looked up after the editor is gone.
        id = field(ed, "ID_CTE").asInteger();
        ASSERT_EQ(count(QStringLiteral("talmo_fis.cte WHERE id_cte = %1").arg(id)), 0);
        field(ed, "ESPECIE").setAsString(QStringLiteral("CTe"));
        field(ed, "ID_CATEGORIA_CTE").setAsInteger(kCategoriaNenhuma);
        typeText(ed.memObservacoesGerais, QStringLiteral("nova, sem locais"));
        // The refusal comes from the checks, not from the save, so by now the row must already be
        // in the table.
        clickRelease(ed, kLocalEmissao);
        // In edit and no longer in insert: saving once more has to update the row just written,
        // not add a second one.
        EXPECT_EQ(ed.MainTable->state(), db::DatasetState::Edit);
        closeEditor(ed);
    });
    // Closing the editor does not undo the save. The two columns are read joined, so "D0" means
    // the state 'D' with the closed flag 0.
    EXPECT_EQ(stored(int(id), "situacao || fechado"), QStringLiteral("D0"));
    EXPECT_EQ(stored(int(id), "observacoes_gerais"), QStringLiteral("nova, sem locais"));
}

// A save refused by the save checks ends the release there.
TEST_F(CteEditorLiberacaoTest, ARefusedSaveEndsTheRelease)
{
    addLiberavel(9511);
    auto w = openRegister();
    altera(*w, 9511, [&](cte::TF_CteDetalhe& ed) {
        // The missing modality is a matter for the save checks, so its message must come before
        // any of the release's own.
        field(ed, "MODAL").clear();
        typeText(ed.memObservacoesGerais, QStringLiteral("não gravada"));
        clickRelease(ed, "Por favor informe a Modalidade na Aba \"Dados - Geral\"!");
        EXPECT_EQ(ed.MainTable->state(), db::DatasetState::Edit);
        EXPECT_EQ(ed.b_Fechar->caption(), QStringLiteral("Liberar Emissão"));
        closeEditor(ed);
    });
    // Read in order, "0/01/" says not closed, the modality still the stored 01 and no remarks, so
    // neither the cleared field nor the typed text was written. Without coalesce, a NULL remark
    // would make the whole result NULL.
    EXPECT_EQ(stored(9511, "fechado || '/' || modal || '/' || coalesce(observacoes_gerais, '')"),
              QStringLiteral("0/01/"));
}

// Follows one CTe through a release, the return to typing and a normal save, checking at each
// stage what is committed, what the editor shows and which inputs are open.
TEST_F(CteEditorLiberacaoTest, AReleaseCommitsTheTypedDataAndClosesTheWindowForInput)
{
    addLiberavel(9501, {{QStringLiteral("id_categoria_cte"), QString::number(kCategoriaReceber)}});
    auto w = openRegister();
    altera(*w, 9501, [&](cte::TF_CteDetalhe& ed) {
        typeAndLeave(ed.dbeNumeroNota, QStringLiteral("777"));
        typeText(ed.memObservacoesGerais, QStringLiteral("liberado com observação"));
        clickRelease(ed, nullptr);
        // another station sees it at once
        db::Connection outra(tests::conninfo());
        // A second connection sees committed data only, so these reads tell a finished commit from
        // a change still pending on the editor's connection.
        const auto outraVe = [&](const char* coluna) {
            return outra
                .exec(QStringLiteral("SELECT %1 FROM talmo_fis.cte WHERE id_cte = 9501").arg(QLatin1String(coluna)))
                .value(0, 0)
                .toString();
        };
        EXPECT_EQ(outraVe("fechado"), QStringLiteral("1"));
        EXPECT_EQ(outraVe("numero_documento"), QStringLiteral("777"));
        EXPECT_EQ(outraVe("observacoes_gerais"), QStringLiteral("liberado com observação"));
        // The commit must not be followed by a new transaction left open, which would hold the row
        // while the user looks at it.
        EXPECT_FALSE(db::Database::byName(QStringLiteral("Data_Base")).inTransaction());

        // the row read again, in edit, its controls bound to it
        EXPECT_EQ(ed.MainTable->state(), db::DatasetState::Edit);
        EXPECT_EQ(field(ed, "FECHADO").asInteger(), 1);
        EXPECT_EQ(ed.dbeNumeroNota->text(), QStringLiteral("777"));
        EXPECT_EQ(ed.memObservacoesGerais->text(), QStringLiteral("liberado com observação"));
        // The remarks have a query of their own, which has to be put back into edit like the main
        // row, or the memo could not be typed in after the return.
        EXPECT_EQ(ed.F_Cte.Q_Observacoes->state(), db::DatasetState::Edit);
        EXPECT_EQ(ed.b_Fechar->caption(), QStringLiteral("Retornar Digitação"));
        for (ui::Control* c : panelInputs(ed))
            EXPECT_FALSE(c->enabled()) << c->name().toStdString();
        EXPECT_FALSE(ed.dbeFinalidadeEmissao->enabled());
        EXPECT_FALSE(ed.dbeChaveAcessoReferenciada->enabled());
        // The save button stays open although the inputs are shut: the release locks the data, not
        // the whole window.
        EXPECT_TRUE(ed.B_Grava->enabled());

        // back to typing: open again, but the marked searches of an existing CTe
        clickRelease(ed, nullptr);
        EXPECT_EQ(stored(9501, "fechado"), QStringLiteral("0"));
        EXPECT_EQ(ed.b_Fechar->caption(), QStringLiteral("Liberar Emissão"));
        for (ui::Control* c : panelInputs(ed))
            EXPECT_TRUE(c->enabled()) << c->name().toStdString();
        EXPECT_TRUE(ed.dbeFinalidadeEmissao->enabled());
        EXPECT_TRUE(ed.dbeChaveAcessoReferenciada->enabled());
        for (ui::SpeedButton* b : {ed.btnPesquisaEntidade, ed.btnPesquisaCategoria})
            EXPECT_FALSE(b->enabled()) << b->name().toStdString();
        // typed again and saved through the re-read row
        typeAndLeave(ed.dbeNumeroNota, QStringLiteral("778"));
        // Takes the place of closeEditor in this test. The 778 read below shows that the re-read
        // row still saves, and the 0 that this save does not close the CTe again.
        click(ed.B_Grava);
    });
    EXPECT_EQ(stored(9501, "numero_documento"), QStringLiteral("778"));
    EXPECT_EQ(stored(9501, "fechado"), QStringLiteral("0"));
}

// A trip's substitute keeps finality and referenced key shut in both directions.
TEST_F(CteEditorLiberacaoTest, ATripsSubstituteKeepsItsFinalityAndKeyShut)
{
    addLiberavel(
        9601, {{QStringLiteral("origem"), QStringLiteral("'V'")}, {QStringLiteral("tipo_cte"), QStringLiteral("3")}});
    auto w = openRegister();
    w->v_origem = QStringLiteral("S");
    altera(*w, 9601, [&](cte::TF_CteDetalhe& ed) {
        // Each value is the closed flag expected after one click: the first click releases and
        // gives 1, the second returns to typing and gives 0.
        for (const char* estado : {"1", "0"}) {
            SCOPED_TRACE(estado);
            clickRelease(ed, nullptr);
            EXPECT_EQ(stored(9601, "fechado"), QLatin1String(estado));
            // Shut in typing as well, whereas the return opens both inputs of a CTe that is not a
            // trip's substitute.
            EXPECT_FALSE(ed.dbeFinalidadeEmissao->enabled());
            EXPECT_FALSE(ed.dbeChaveAcessoReferenciada->enabled());
        }
        closeEditor(ed);
    });
}

// A close the database refuses: the typed data stays saved, nothing else changes, the message is the
// register's.
TEST_F(CteEditorLiberacaoTest, AFailingCloseLeavesTheSavedDataTheStateAndTheLocks)
{
    // The trigger raises only when the closed flag changes. The save of the typed number is an
    // update too and passes, so the failure falls on the close alone. The CTe added next is not
    // affected either, as the trigger fires on updates and not on inserts.
    exec(QStringLiteral(R"SQL(
CREATE FUNCTION talmo_fis.falha_fechamento() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.fechado IS DISTINCT FROM OLD.fechado THEN
    RAISE EXCEPTION 'fechamento recusado pelo teste';
  END IF;
  RETURN NEW;
END $$;
CREATE TRIGGER falha_fechamento BEFORE UPDATE ON talmo_fis.cte FOR EACH ROW EXECUTE FUNCTION talmo_fis.falha_fechamento();
)SQL"));
    addLiberavel(9701);
    auto w = openRegister();
    altera(*w, 9701, [&](cte::TF_CteDetalhe& ed) {
        session->errorsExpected = true;
        typeAndLeave(ed.dbeNumeroNota, QStringLiteral("901"));
        // No warning is expected: the failure reaches the user as an error, which the session
        // records apart from the boxes.
        clickRelease(ed, nullptr);
        ASSERT_EQ(session->errors.size(), 1);
        // The register's heading, a carriage return and the bare text of the exception, without
        // the server's further details.
        EXPECT_EQ(session->errors.first(), QStringLiteral("Problemas ao Fechar CTe!\rfechamento recusado pelo teste"));
        EXPECT_EQ(ed.b_Fechar->caption(), QStringLiteral("Liberar Emissão"));
        for (ui::Control* c : panelInputs(ed))
            EXPECT_TRUE(c->enabled()) << c->name().toStdString();
        EXPECT_FALSE(db::Database::byName(QStringLiteral("Data_Base")).inTransaction());
        closeEditor(ed);
    });
    // The number is stored although the close failed, so the save is committed on its own before
    // the close is tried.
    EXPECT_EQ(stored(9701, "numero_documento"), QStringLiteral("901"));
    EXPECT_EQ(stored(9701, "fechado"), QStringLiteral("0"));
}

// The close runs in autocommit: an open transaction is a fault of the program, and nothing is called.
TEST_F(CteEditorLiberacaoTest, AnOpenTransactionStopsTheCloseBeforeItIsCalled)
{
    addLiberavel(9711);
    auto w = openRegister();
    altera(*w, 9711, [&](cte::TF_CteDetalhe& ed) {
        session->errorsExpected = true;
        // Out of edit there is nothing to write, so the release reaches the close with the
        // transaction below still open instead of meeting it in the save.
        ed.MainTable->cancel(); // nothing to save: the save step is passed
        db::Database& base = db::Database::byName(QStringLiteral("Data_Base"));
        base.startTransaction();
        clickRelease(ed, nullptr);
        ASSERT_EQ(session->errors.size(), 1);
        EXPECT_TRUE(session->errors.first().contains(QStringLiteral("transação aberta")))
            << session->errors.first().toStdString();
        // Ended before the table is read and the window closed, so that nothing of this
        // transaction reaches the steps that follow.
        base.rollback();
        EXPECT_EQ(stored(9711, "fechado"), QStringLiteral("0"));
        ed.close();
    });
}

// The list read again without the CTe (the register's period no longer holds it): released, the editor
// closed, and no other CTe put into edit.
TEST_F(CteEditorLiberacaoTest, ACteTheReReadListNoLongerHoldsIsReleasedAndNoOtherIsEdited)
{
    addLiberavel(9801);
    // Forty days back is outside the period the register opens with, so its first list holds 9801
    // alone.
    addLiberavel(9802, {{QStringLiteral("data_emissao"), QStringLiteral("current_date - 40")}});
    auto w = openRegister();
    ASSERT_EQ(ids(*w), QList<qint64>{9801});
    // Sixty days back takes in the forty of 9802, and the search has to be pressed for the list to
    // follow.
    w->edtDataInicial->setDate(tests::serverToday().addDays(-60));
    w->B_Localiza->click();
    ASSERT_EQ(idSet(*w), (QSet<qint64>{9801, 9802}));
    altera(*w, 9802, [&](cte::TF_CteDetalhe& ed) {
        // The date is changed without a new search, so the list on screen still holds 9802. The
        // period counts when the release reads the list again, and then the CTe being edited is no
        // longer in it.
        w->edtDataInicial->setDate(tests::serverToday());
        typeAndLeave(ed.dbeNumeroNota, QStringLiteral("555"));
        clickRelease(ed, nullptr);
        EXPECT_EQ(ed.modalResult(), ui::mrCancel); // closing
        // After the list is read again its current row can be another CTe, here 9801, which must
        // not be put into edit in place of the one released.
        EXPECT_NE(ed.MainTable->state(), db::DatasetState::Edit);
    });
    EXPECT_EQ(stored(9802, "fechado || '/' || numero_documento"), QStringLiteral("1/555"));
    // The other CTe is untouched: still open, and with the number addLiberavel gave it, which
    // equals its id.
    EXPECT_EQ(stored(9801, "fechado || '/' || numero_documento"), QStringLiteral("0/9801"));
    EXPECT_EQ(ids(*w), QList<qint64>{9801});
    EXPECT_EQ(w->MainTable->state(), db::DatasetState::Browse);
}

// ---- page navigation

TEST_F(CteEditorLiberacaoTest, EnteringAMainTabShowsItsFirstPage)
{
    addLiberavel(9901);
    auto w = openRegister();
    altera(*w, 9901, [&](cte::TF_CteDetalhe& ed) {
        // Each row names a main tab, the page control inside it, the inner page left open
        // beforehand and the first page expected on entering.
        const struct {
            ui::TabSheet* aba;
            ui::PageControl* paginas;
            ui::TabSheet* antes;
            ui::TabSheet* depois;
        } casos[] = {
            {ed.tbsDados, ed.pcDados, ed.tbsCteNormal, ed.tbsGeral},
            {ed.tbsRementente, ed.pcRementente, ed.tbsDocumentos, ed.tbsDadosRementente},
            {ed.tbsDestinatario, ed.pcDestinatario, ed.tbsLocalEntregaDestinatario, ed.tbsDadosDestinatario},
            {ed.tbsServicosImpostos, ed.pgcServicosImpostos, ed.tbsImpostosGeral, ed.tbsPrestacaoServico},
            {ed.tbsTransporte, ed.pcTransporte, ed.tbsValePedagio, ed.tbsTransporteGeral},
        };
        for (const auto& c : casos) {
            SCOPED_TRACE(c.aba->name().toStdString());
            // Leaves the tab first, so that selecting it below is a real change of page also when
            // it was already the one shown.
            selectPage(ed.tbsObservacao);
            c.paginas->setActivePage(c.antes);
            selectPage(c.aba);
            EXPECT_EQ(c.paginas->activePage(), c.depois);
        }
        // whatever the tab: the taxes shown are the ICMS page's
        ed.pgcServicosImpostos->setActivePage(ed.tbsImpostosGeral);
        // Turned away from the ICMS page beforehand, so that finding it active again is the work
        // of the tab change.
        ed.pgcImpostos->setActivePage(ed.tbDifal);
        selectPage(ed.tbsObservacao);
        EXPECT_EQ(ed.pgcImpostos->activePage(), ed.tbsICMS);
        // "Ct-e Normal" opens on "Carga"
        selectPage(ed.tbsDados);
        // A third level: this page control lies inside the "Ct-e Normal" page, which is itself a
        // page within the data tab.
        ed.pcCteNormal->setActivePage(ed.tbsSeguro);
        selectPage(ed.tbsCteNormal);
        EXPECT_EQ(ed.pcCteNormal->activePage(), ed.tbsCarga);
        closeEditor(ed);
    });
}

TEST_F(CteEditorLiberacaoTest, EveryChangeOfTheMainTabFillsTheTaxesAndReadsTheTotalsAgain)
{
    // The emitter is given a tax situation and rates, so that the fields filled from it can be
    // told from empty ones.
    exec(QStringLiteral(
             "UPDATE talmo_ven.transportadora SET situacao_tributaria_pis_cofins = '01', aliquota_pis = 1.65, "
             "aliquota_cofins = 7.60 WHERE id_entidade = %1")
             .arg(fx::kEmitente1));
    // Puts the emitter back when the test function is left, also by an exception or a failed
    // assertion, because other tests use the same one.
    struct Volta {
        ~Volta()
        {
            exec(QStringLiteral("UPDATE talmo_ven.transportadora SET situacao_tributaria_pis_cofins = NULL, "
                                "aliquota_pis = NULL, aliquota_cofins = NULL WHERE id_entidade = %1")
                     .arg(fx::kEmitente1));
        }
    } volta;
    addLiberavel(9911);
    auto w = openRegister();
    altera(*w, 9911, [&](cte::TF_CteDetalhe& ed) {
        // Two changes of tab with two different totals: had the totals been read at the first
        // change only, the second would still show 200.00 instead of 300.00.
        for (const auto& [aba, total] :
             {std::pair{ed.tbsObservacao, "200.00"}, std::pair{ed.tbsRementente, "300.00"}}) {
            SCOPED_TRACE(total);
            // Cleared before each change, so a value found afterwards has been filled in anew and
            // is not left from the pass before.
            field(ed, "SITUACAO_TRIBUTARIA_PIS_COFINS").clear();
            // Changed in the table alone, while the editor's row still holds the earlier total.
            // The new one can appear only by reading it again.
            exec(QStringLiteral("UPDATE talmo_fis.cte SET valor_prestacao_servico_total = %1 WHERE id_cte = 9911")
                     .arg(QLatin1String(total)));
            selectPage(aba);
            EXPECT_EQ(field(ed, "SITUACAO_TRIBUTARIA_PIS_COFINS").asString(), QStringLiteral("01"));
            // Both decimals are brought to two places before they become text, so the comparison
            // does not depend on the number of places the field carries.
            EXPECT_EQ(field(ed, "ALIQUOTA_COFINS").asDecimal().withScale(2).toString(), QStringLiteral("7.60"));
            EXPECT_EQ(field(ed, "VALOR_PRESTACAO_SERVICO_TOTAL").asDecimal().withScale(2).toString(),
                      QLatin1String(total));
        }
        closeEditor(ed);
    });
}

} // namespace
