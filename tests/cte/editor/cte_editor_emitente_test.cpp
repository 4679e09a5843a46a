// The emitter, category and places of the service in the CTe editor, and the numbering decision.
#include "cte/editor/cte_numbering.h"
#include "platform/db/field.h"
#include "platform/db/mem_table.h"
#include "platform/ui/abort.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/cte/editor/cte_editor_fixture.h"
#include "tests/support/test_database.h"
#include <QScopeGuard>

namespace {

// A row with the columns the decision reads, all text but the numbers.
std::unique_ptr<db::MemTable> numberingRow(const QMap<QString, QVariant>& values)
{
    // The columns are declared before createDataSet builds the table, and the row is appended
    // before any value goes in. No post follows, so numberingStep gets a row that is still being
    // entered.
    auto t = std::make_unique<db::MemTable>();
    for (const char* c : {"EMITENTE_UF", "CIDADE_INICIO_PRESTACAO_UF", "CIDADE_FINAL_PRESTACAO_UF", "EXPEDIDOR_UF",
                          "REMETENTE_UF", "RECEBEDOR_UF", "DESTINATARIO_UF"})
        t->addField(QLatin1String(c), db::FieldType::String, 2);
    // Numbers and ids are Float columns although the cases give integers such as 901. With the
    // seven text columns above, these are the names a case may use as keys, since each key goes to
    // fieldByName as it stands.
    for (const char* c : {"NUMERO_DOCUMENTO", "ID_CATEGORIA_CTE", "EMITENTE_ID_ENTIDADE"})
        t->addField(QLatin1String(c), db::FieldType::Float);
    t->createDataSet();
    t->append();
    // A column the case leaves out gets no value here, and that is how a case says "empty": "all
    // empty" names EMITENTE_UF alone.
    for (auto it = values.begin(); it != values.end(); ++it)
        t->fieldByName(it.key()).setValue(it.value());
    return t;
}

} // namespace

// With flag 1 the states decide. The start is the start city's state, or the dispatcher's, or the
// sender's; the end is the final city's, or the receiver's, or the consignee's. Both must differ
// from the emitter's state for OutOfState: for an SP emitter, MG to RJ qualifies, while SP to RJ,
// MG to SP and no states at all fall to SeriesRule.
TEST(CteNumberingTest, TheDecisionFollowsTheFlagTheStatesAndTheTrackers)
{
    using cte::NumberingStep;
    // An invalid QVariant is a tracker without a category. The pair {null, 5} counts as a change
    // and {null, null} does not.
    const QVariant null;
    const struct {
        const char* name;
        QMap<QString, QVariant> row;
        // Passed as the second argument of numberingStep. The cases with 1 turn on the states,
        // those with 0 on the number, the category with the emitter, and the trackers.
        int flag;
        // Three pairs, each the value before and the value after: category, start city, end city.
        // In {901, 901, 3, 5, 4, 4} only the start differs, 3 against 5, and one differing pair is
        // enough to number a CTe again.
        cte::NumberingTrackers trackers;
        // With flag 0, a row without a number, or with number 0, gives SeriesRule once it has both
        // category and emitter, and None when the category is absent. A row that has a number,
        // such as 7, gives SeriesRule only when a tracker pair differs.
        NumberingStep expected;
    } cases[] = {
        {"start MG end RJ",
         {{"EMITENTE_UF", "SP"}, {"CIDADE_INICIO_PRESTACAO_UF", "MG"}, {"CIDADE_FINAL_PRESTACAO_UF", "RJ"}},
         1,
         {},
         NumberingStep::OutOfState},
        {"start SP",
         {{"EMITENTE_UF", "SP"}, {"CIDADE_INICIO_PRESTACAO_UF", "SP"}, {"CIDADE_FINAL_PRESTACAO_UF", "RJ"}},
         1,
         {},
         NumberingStep::SeriesRule},
        {"end SP",
         {{"EMITENTE_UF", "SP"}, {"CIDADE_INICIO_PRESTACAO_UF", "MG"}, {"CIDADE_FINAL_PRESTACAO_UF", "SP"}},
         1,
         {},
         NumberingStep::SeriesRule},
        {"dispatcher before sender",
         {{"EMITENTE_UF", "SP"},
          {"EXPEDIDOR_UF", "MG"},
          {"REMETENTE_UF", "SP"},
          {"RECEBEDOR_UF", "RJ"},
          {"DESTINATARIO_UF", "SP"}},
         1,
         {},
         NumberingStep::OutOfState},
        {"sender and consignee",
         {{"EMITENTE_UF", "SP"}, {"REMETENTE_UF", "MG"}, {"DESTINATARIO_UF", "RJ"}},
         1,
         {},
         NumberingStep::OutOfState},
        {"receiver in SP",
         {{"EMITENTE_UF", "SP"}, {"REMETENTE_UF", "MG"}, {"RECEBEDOR_UF", "SP"}, {"DESTINATARIO_UF", "RJ"}},
         1,
         {},
         NumberingStep::SeriesRule},
        {"all empty", {{"EMITENTE_UF", "SP"}}, 1, {}, NumberingStep::SeriesRule},
        {"no number, category and emitter",
         {{"ID_CATEGORIA_CTE", 901}, {"EMITENTE_ID_ENTIDADE", 101}},
         0,
         {},
         NumberingStep::SeriesRule},
        {"number 0 counts as none",
         {{"ID_CATEGORIA_CTE", 901}, {"EMITENTE_ID_ENTIDADE", 101}, {"NUMERO_DOCUMENTO", 0}},
         0,
         {},
         NumberingStep::SeriesRule},
        {"no number, no category", {{"EMITENTE_ID_ENTIDADE", 101}}, 0, {}, NumberingStep::None},
        {"numbered, trackers unchanged",
         {{"ID_CATEGORIA_CTE", 901}, {"EMITENTE_ID_ENTIDADE", 101}, {"NUMERO_DOCUMENTO", 7}},
         0,
         {901, 901, 3, 3, 4, 4},
         NumberingStep::None},
        {"numbered, category changed",
         {{"ID_CATEGORIA_CTE", 902}, {"EMITENTE_ID_ENTIDADE", 101}, {"NUMERO_DOCUMENTO", 7}},
         0,
         {901, 902, 3, 3, 4, 4},
         NumberingStep::SeriesRule},
        {"numbered, category from none",
         {{"NUMERO_DOCUMENTO", 7}},
         0,
         {null, 5, 0, 0, 0, 0},
         NumberingStep::SeriesRule},
        {"numbered, no category either side",
         {{"NUMERO_DOCUMENTO", 7}},
         0,
         {null, null, 0, 0, 0, 0},
         NumberingStep::None},
        {"numbered, start changed", {{"NUMERO_DOCUMENTO", 7}}, 0, {901, 901, 3, 5, 4, 4}, NumberingStep::SeriesRule},
        {"numbered, end changed", {{"NUMERO_DOCUMENTO", 7}}, 0, {901, 901, 3, 3, 4, 0}, NumberingStep::SeriesRule},
    };
    for (const auto& c : cases) {
        // Puts the case's name in a failure message, since the same EXPECT line serves the whole
        // table.
        SCOPED_TRACE(c.name);
        // A new row for each case, so that no state or number carries over from the case before.
        const auto row = numberingRow(c.row);
        EXPECT_EQ(cte::numberingStep(*row, c.flag, c.trackers), c.expected);
    }
}

class CteEditorEmitenteTest : public CteEditorTest {
public:
    // The rows have fixed ids, so they go in once. firstSetUp guards against a second call in the
    // same process, as happens when googletest repeats the suite, which would insert the cities
    // 31, 33 and 35 again.
    static void SetUpTestSuite()
    {
        if (!firstSetUp<CteEditorEmitenteTest>())
            return;
        // cities whose codes differ from their ids; a carrier of SP with the out-of-state series
        tests::execSql(QStringLiteral(R"SQL(
INSERT INTO talmo_fin.cidade (id_cidade, codigo, descricao, uf, codigo_municipio_ibge)
VALUES (31, 3101, 'BELO HORIZONTE', 'MG', 3106200), (33, 3301, 'RIO DE JANEIRO', 'RJ', 3304557),
       (35, 3501, 'CAMPINAS', 'SP', 3509502);
UPDATE talmo_ven.entidade SET rg_inscricao = '110.042.490.114' WHERE id_entidade = 102;
)SQL"));
    }
};

// Follows one exit of the emitter's edit through its effects: the emitter's columns are copied
// from the entity, then species, series and number are assigned. The same handler is then run with
// an entity that is no carrier.
TEST_F(CteEditorEmitenteTest, AnActiveCarrierFillsTheEmitterAndANewCteIsNumbered)
{
    auto w = openRegister();
    // The callback runs on the open editor and has to end by closing it, through closeEditor,
    // "Gravar" or "Sair"; the callbacks in these tests all do so.
    novo(*w, [&](cte::TF_CteDetalhe& ed) {
        // The numbering needs a category, an emitter and no number. Without the category the
        // decision is None, as the table test shows, and the number would stay empty.
        field(ed, "ID_CATEGORIA_CTE").setValue(kCategoriaNenhuma);
        field(ed, "NUMERO_DOCUMENTO").clear();
        field(ed, "EMITENTE_CODIGO_ENTIDADE").setValue(fx::kCodEmitente2);
        // The handler is called directly with the edit as sender, so the test does not depend on
        // where the focus is.
        ed.OnExitEmitente(ed.edtEmitente);
        EXPECT_EQ(field(ed, "EMITENTE_ID_ENTIDADE").asInteger(), fx::kEmitente2);
        EXPECT_EQ(field(ed, "EMITENTE_RAZAO_SOCIAL").asString(), QStringLiteral("TRANSPORTADORA TESTE DOIS"));
        EXPECT_EQ(field(ed, "EMITENTE_INSCRICAO_ESTADUAL").asString(), QStringLiteral("110042490114"));
        EXPECT_EQ(field(ed, "EMITENTE_UF").asString(), QStringLiteral("SP"));
        // 35 is the IBGE code of the state of São Paulo, the first two digits of a municipality
        // code such as 3509502. It is not the id 35 given to CAMPINAS above.
        EXPECT_EQ(field(ed, "EMITENTE_UF_CODIGO_IBGE").asInteger(), 35);
        EXPECT_EQ(field(ed, "EMITENTE_CEP").asString(), QStringLiteral("01001-000"));
        EXPECT_EQ(field(ed, "ESPECIE").asString(), QStringLiteral("CTe"));
        EXPECT_EQ(field(ed, "SERIE").asInteger(), 1);
        // Only its presence is checked, since the next number depends on what the carrier has
        // already used.
        EXPECT_GT(field(ed, "NUMERO_DOCUMENTO").asInteger(), 0);
        // leaving the start city with the same city assigns nothing
        field(ed, "CIDADE_INICIO_PRESTACAO_CODIGO").setValue(3501);
        // This first exit takes in the change to 3501, with any numbering that follows from it,
        // before the marker number is written.
        ed.dbeLocalInicioPrestacaoCidadeExit();
        // 4444 is a marker: if the numbering ran again, it would be replaced.
        field(ed, "NUMERO_DOCUMENTO").setValue(4444);
        // Entering and leaving with 3501 unchanged gives an equal tracker pair, which for a
        // numbered CTe means NumberingStep::None.
        ed.dbeLocalInicioPrestacaoCidadeEnter();
        ed.dbeLocalInicioPrestacaoCidadeExit();
        EXPECT_EQ(field(ed, "NUMERO_DOCUMENTO").asInteger(), 4444);
        // a non-carrier clears the thirteen columns without a message
        session->dialogs.clear();
        field(ed, "EMITENTE_CODIGO_ENTIDADE").setValue(fx::kCodNaoTransportadora);
        ed.OnExitEmitente(ed.edtEmitente);
        EXPECT_TRUE(session->dialogs.shown().empty());
        // Seven of the thirteen columns are sampled. The columns were filled by the exit above, so
        // a null here comes from clearing and not from a new record.
        for (const char* c : {"EMITENTE_ID_ENTIDADE", "EMITENTE_RAZAO_SOCIAL", "EMITENTE_CNPJ", "EMITENTE_UF",
                              "EMITENTE_UF_CODIGO_IBGE", "EMITENTE_CEP", "EMITENTE_INSCRICAO_ESTADUAL"})
            EXPECT_TRUE(field(ed, c).isNull()) << c;
        closeEditor(ed);
    });
}

// The emitter's columns are filled although the handler ends in ui::Abort, and the abort keeps it
// from drawing a number. Both halves matter: the user sees whom the code found, and no number is
// used up.
TEST_F(CteEditorEmitenteTest, AnInactiveCarrierIsAnErrorThatKeepsItsDataAndDrawsNoNumber)
{
    auto w = openRegister();
    novo(*w, [&](cte::TF_CteDetalhe& ed) {
        // Same start as the active carrier's test, no number and a category set, so the missing
        // number at the end can only come from the carrier being inactive.
        field(ed, "NUMERO_DOCUMENTO").clear();
        field(ed, "ID_CATEGORIA_CTE").setValue(kCategoriaNenhuma);
        field(ed, "EMITENTE_CODIGO_ENTIDADE").setValue(fx::kCodEmitenteInativo);
        session->dialogs.clear();
        // The answer is queued before the call because the message box opens inside the handler.
        session->dialogs.answer(ui::mrOk);
        // The abort is caught here; let through, it would leave the callback before the checks and
        // before closeEditor.
        EXPECT_THROW(ed.OnExitEmitente(ed.edtEmitente), ui::Abort);
        ASSERT_EQ(session->dialogs.shown().size(), 1u);
        EXPECT_EQ(session->dialogs.shown().back().text,
                  QStringLiteral("Atenção! Esse Emitente encontra-se inativado no Sistema. Verificar o Cadastro de "
                                 "Entidades! "));
        EXPECT_EQ(session->dialogs.shown().back().kind, ui::MsgKind::Error);
        EXPECT_EQ(field(ed, "EMITENTE_ID_ENTIDADE").asInteger(), 103);
        EXPECT_EQ(field(ed, "EMITENTE_RAZAO_SOCIAL").asString(), QStringLiteral("TRANSPORTADORA INATIVA"));
        EXPECT_TRUE(field(ed, "NUMERO_DOCUMENTO").isNull());
        // An active code replaces the inactive one, whose exit ends in an abort, before the editor
        // is closed.
        field(ed, "EMITENTE_CODIGO_ENTIDADE").setValue(fx::kCodEmitente1);
        closeEditor(ed);
    });
}

// The three city edits have handlers of their own but obey one rule: the typed code is looked up,
// and description, state and id are written together or emptied together.
TEST_F(CteEditorEmitenteTest, ACityShowsItsDescriptionStateAndIdAndAnUnknownCodeLeavesNoId)
{
    auto w = openRegister();
    novo(*w, [&](cte::TF_CteDetalhe& ed) {
        const struct {
            ui::DBEdit* edit;
            const char* code;
            const char* desc;
            const char* uf;
            // Spelled out instead of being built from a prefix, because the end city's id column
            // says FIM where its other columns say FINAL.
            const char* id;
            // A std::function, since each place is left through a differently named member of the
            // editor.
            std::function<void()> exit;
        } places[] = {
            {ed.dbeLocalEmissaoCidade, "CIDADE_LOCAL_EMISSAO_CODIGO", "CIDADE_LOCAL_EMISSAO_DESC",
             "CIDADE_LOCAL_EMISSAO_UF", "ID_CIDADE_LOCAL_EMISSAO", [&] { ed.dbeLocalEmissaoCidadeExit(); }},
            {ed.dbeLocalInicioPrestacaoCidade, "CIDADE_INICIO_PRESTACAO_CODIGO", "CIDADE_INICIO_PRESTACAO_DESC",
             "CIDADE_INICIO_PRESTACAO_UF", "ID_CIDADE_INICIO_PRESTACAO",
             [&] { ed.dbeLocalInicioPrestacaoCidadeExit(); }},
            {ed.dbeLocalFinalPrestacaoCidade, "CIDADE_FINAL_PRESTACAO_CODIGO", "CIDADE_FINAL_PRESTACAO_DESC",
             "CIDADE_FINAL_PRESTACAO_UF", "ID_CIDADE_FIM_PRESTACAO", [&] { ed.dbeLocalFinalPrestacaoCidFINadeExit(); }},
        };
        for (const auto& p : places) {
            SCOPED_TRACE(p.code);
            // Code 3301 has to give id 33, so code and id cannot be confused unnoticed.
            field(ed, p.code).setValue(3301);
            p.exit();
            EXPECT_EQ(field(ed, p.desc).asString(), QStringLiteral("RIO DE JANEIRO"));
            EXPECT_EQ(field(ed, p.uf).asString(), QStringLiteral("RJ"));
            EXPECT_EQ(field(ed, p.id).asInteger(), 33);
            // The unknown code comes after a known one, so the nulls below show that the old city
            // is removed, not merely that nothing was ever loaded.
            field(ed, p.code).setValue(9999);
            p.exit();
            EXPECT_TRUE(field(ed, p.desc).isNull());
            EXPECT_TRUE(field(ed, p.uf).isNull());
            EXPECT_TRUE(field(ed, p.id).isNull());
        }
        closeEditor(ed);
    });
}

// Leaving the category edit also runs the emitter's exit. An unknown category gives a warning but
// does not abort, so the emitter's data still arrives.
TEST_F(CteEditorEmitenteTest, AnUnknownCategoryWarnsAndTheEmitterExitStillRuns)
{
    auto w = openRegister();
    novo(*w, [&](cte::TF_CteDetalhe& ed) {
        field(ed, "EMITENTE_CODIGO_ENTIDADE").setValue(fx::kCodEmitente1);
        // Emptied so that the name found again below proves that the emitter's exit ran.
        field(ed, "EMITENTE_RAZAO_SOCIAL").clear();
        field(ed, "ID_CATEGORIA_CTE").setValue(977);
        session->dialogs.clear();
        session->dialogs.answer(ui::mrOk);
        ed.edtCodigoCategoriaExit();
        // The category warning has to come first. The number of messages is left open, because the
        // emitter's exit runs afterwards in the same call.
        ASSERT_FALSE(session->dialogs.shown().empty());
        EXPECT_EQ(session->dialogs.shown().front().text, QStringLiteral("Atenção! Categoria não localizada!"));
        EXPECT_TRUE(field(ed, "DESC_CATEGORIA_CTE").isNull());
        EXPECT_EQ(field(ed, "EMITENTE_RAZAO_SOCIAL").asString(), QStringLiteral("TRANSPORTADORA TESTE UM"));
        // a known one shows its description
        field(ed, "ID_CATEGORIA_CTE").setValue(kCategoriaReceber);
        ed.edtCodigoCategoriaExit();
        EXPECT_EQ(field(ed, "DESC_CATEGORIA_CTE").asString(), QStringLiteral("GERA RECEBER"));
        closeEditor(ed);
    });
}

// The company check belongs to edtEmitenteExit. OnExitEmitente, called directly in the first test,
// takes the same emitter without objection, so the two entry points are not interchangeable.
TEST_F(CteEditorEmitenteTest, AnotherCompanysEmitterIsWarnedClearedAndFocused)
{
    auto w = openRegister();
    novo(*w, [&](cte::TF_CteDetalhe& ed) {
        field(ed, "EMITENTE_CODIGO_ENTIDADE").setValue(fx::kCodEmitente2);
        session->dialogs.clear();
        session->dialogs.answer(ui::mrOk);
        ed.edtEmitenteExit();
        ASSERT_FALSE(session->dialogs.shown().empty());
        EXPECT_EQ(session->dialogs.shown().back().text,
                  QStringLiteral(
                      "Operação não permitida! Empresa relacionada ao Emitente diferente da empresa selecionada!"));
        // The code is emptied, so the refused emitter does not stay in the record.
        EXPECT_TRUE(field(ed, "EMITENTE_CODIGO_ENTIDADE").isNull());
        closeEditor(ed);
    });
}

// One entity with a distinct value in every field, loaded as each party.
TEST_F(CteEditorEmitenteTest, EachPartyTakesTheProceduresValuesIntoItsOwnColumns)
{
    // Each value differs from the others, so a value copied into the wrong column fails the
    // comparison. With nulls or repeated texts a swap would pass unseen.
    exec(QStringLiteral(
        "UPDATE talmo_ven.entidade SET fantasia = 'FANT', email = 'a@b.c', rg_inscricao = 'IE9',"
        " complemento = 'COMPL', cpf_cnpj = '33.444.555/0001-66', telefone = '6799' WHERE id_entidade = 111"));
    // Entity 111 is shared with other tests. The scope guard puts it back even when an exception
    // ends the test early, and it is declared before the register is opened, so it runs after the
    // register is gone.
    const auto restore = qScopeGuard([] {
        tests::execSql(
            QStringLiteral("UPDATE talmo_ven.entidade SET fantasia = NULL, email = NULL, rg_inscricao = NULL,"
                           " complemento = NULL, cpf_cnpj = NULL, telefone = '6730001111'"
                           " WHERE id_entidade = 111"));
    });
    auto w = openRegister();
    novo(*w, [&](cte::TF_CteDetalhe& ed) {
        const struct {
            int parte;
            const char* prefix;
            // Full column name, because the consignee's is cut to DESTINATARIO_INSCRI_ESTADUAL and
            // does not follow the others.
            const char* inscricao;
            // Also in full: the taker has TOMADOR_TELEFONE where the others end in FONE.
            const char* fone;
            // False for dispatcher and receiver, whose e-mail is not compared.
            bool email;
        } parties[] = {
            {cte::TF_CteDetalhe::Remetente, "REMETENTE", "REMETENTE_INSCRICAO_ESTADUAL", "REMETENTE_FONE", true},
            {cte::TF_CteDetalhe::Destinatario, "DESTINATARIO", "DESTINATARIO_INSCRI_ESTADUAL", "DESTINATARIO_FONE",
             true},
            {cte::TF_CteDetalhe::Expedidor, "EXPEDIDOR", "EXPEDIDOR_INSCRICAO_ESTADUAL", "EXPEDIDOR_FONE", false},
            {cte::TF_CteDetalhe::Recebedor, "RECEBEDOR", "RECEBEDOR_INSCRICAO_ESTADUAL", "RECEBEDOR_FONE", false},
            {cte::TF_CteDetalhe::Tomador, "TOMADOR", "TOMADOR_INSCRICAO_ESTADUAL", "TOMADOR_TELEFONE", true},
        };
        const auto f = [&](const QString& name) -> db::Field& { return ed.MainTable->fieldByName(name); };
        for (const auto& p : parties) {
            SCOPED_TRACE(p.prefix);
            const QString x = QLatin1String(p.prefix) + QLatin1Char('_');
            // The id goes straight into the column and carregaDadosParte is called by hand, so the
            // copy is tested apart from the search by code in parteExit.
            f(x + QStringLiteral("ID_ENTIDADE")).setValue(fx::kRemetente);
            // Kind 0 is the main address, so the address columns come from the entity itself and
            // not from a delivery place or a property.
            f(x + QStringLiteral("TIPO_ENDERECO")).setValue(0);
            ed.carregaDadosParte(p.parte);
            EXPECT_EQ(f(x + QStringLiteral("RAZAO_SOCIAL")).asString(), QStringLiteral("REMETENTE ENTIDADE"));
            EXPECT_EQ(f(x + QStringLiteral("CNPJ")).asString(), QStringLiteral("33.444.555/0001-66"));
            EXPECT_EQ(f(QLatin1String(p.inscricao)).asString(), QStringLiteral("IE9"));
            EXPECT_EQ(f(x + QStringLiteral("COMPLEMENTO")).asString(), QStringLiteral("COMPL"));
            EXPECT_EQ(f(x + QStringLiteral("CEP")).asString(), QStringLiteral("79002-100"));
            EXPECT_EQ(f(x + QStringLiteral("UF")).asString(), QStringLiteral("MS"));
            EXPECT_EQ(f(x + QStringLiteral("CIDADE")).asString(), QStringLiteral("CAMPO GRANDE"));
            EXPECT_FALSE(f(QLatin1String(p.fone)).isNull());
            // A zero id means no delivery place and has to become null in the column, so that it
            // is not taken for a link to a place 0.
            EXPECT_TRUE(f(x + QStringLiteral("ID_LOCAL_ENTREGA")).isNull()); // returned 0
            if (p.email)
                EXPECT_EQ(f(x + QStringLiteral("EMAIL")).asString(), QStringLiteral("a@b.c"));
        }
        EXPECT_EQ(f(QStringLiteral("TOMADOR_NOME_FANTASIA")).asString(), QStringLiteral("FANT"));
        // an emptied dispatcher loses name, address and kind, keeps its CNPJ
        f(QStringLiteral("EXPEDIDOR_ID_ENTIDADE")).setValue(0);
        ed.carregaDadosParte(cte::TF_CteDetalhe::Expedidor);
        EXPECT_TRUE(f(QStringLiteral("EXPEDIDOR_RAZAO_SOCIAL")).isNull());
        EXPECT_TRUE(f(QStringLiteral("EXPEDIDOR_ENDERECO")).isNull());
        EXPECT_EQ(f(QStringLiteral("EXPEDIDOR_TIPO_ENDERECO")).asInteger(), 0);
        EXPECT_EQ(f(QStringLiteral("EXPEDIDOR_CNPJ")).asString(), QStringLiteral("33.444.555/0001-66"));
        closeEditor(ed);
    });
}

// parteExit turns a typed code into an id and a name and then copies the party's data. The
// outcomes covered are a known code, an unknown code with and without a linked party, an inactive
// party and an emptied code.
TEST_F(CteEditorEmitenteTest, APartyCodeFindsItsEntityAndAnUnknownOneGoesBackToTheLinkedParty)
{
    auto w = openRegister();
    novo(*w, [&](cte::TF_CteDetalhe& ed) {
        const auto f = [&](const char* name) -> db::Field& { return field(ed, name); };
        f("REM_CODIGO_ENTIDADE").setValue(6001);
        ed.parteExit(cte::TF_CteDetalhe::Remetente);
        EXPECT_EQ(f("REMETENTE_ID_ENTIDADE").asInteger(), fx::kRemetente);
        // Two separate names: this one goes with the link, the one in REMETENTE_RAZAO_SOCIAL is
        // part of the copied data. The inactive party below gets the first without the second.
        EXPECT_EQ(f("NOME_REMETENTE_ENT").asString(), QStringLiteral("REMETENTE ENTIDADE"));
        EXPECT_EQ(f("REMETENTE_RAZAO_SOCIAL").asString(), QStringLiteral("REMETENTE ENTIDADE"));
        EXPECT_EQ(f("REMETENTE_CEP").asString(), QStringLiteral("79002-100"));
        // unknown code: warned, the code of the linked party back, nothing else touched
        f("REM_CODIGO_ENTIDADE").setValue(777777);
        session->dialogs.clear();
        session->dialogs.answer(ui::mrOk);
        EXPECT_THROW(ed.parteExit(cte::TF_CteDetalhe::Remetente), ui::Abort);
        ASSERT_EQ(session->dialogs.shown().size(), 1u);
        EXPECT_EQ(session->dialogs.shown().back().text,
                  QStringLiteral("Atenção! Remetente não localizado com o código informado! Verifique"));
        // The code is restored from the party still linked: 777777 is typed, id and data stay, and
        // 6001 comes back, so code and id agree again.
        EXPECT_EQ(f("REM_CODIGO_ENTIDADE").asInteger(), 6001);
        EXPECT_EQ(f("REMETENTE_ID_ENTIDADE").asInteger(), fx::kRemetente);
        EXPECT_EQ(f("REMETENTE_RAZAO_SOCIAL").asString(), QStringLiteral("REMETENTE ENTIDADE"));
        // unknown code with no party linked: the code is emptied
        f("DEST_CODIGO_ENTIDADE").setValue(777777);
        session->dialogs.answer(ui::mrOk);
        // The new CTe has no consignee yet, so there is no code to go back to and the edit ends up
        // null.
        EXPECT_THROW(ed.parteExit(cte::TF_CteDetalhe::Destinatario), ui::Abort);
        EXPECT_EQ(session->dialogs.shown().back().text,
                  QStringLiteral("Atenção! Destinatário não localizado com o código informado! Verifique"));
        EXPECT_TRUE(f("DEST_CODIGO_ENTIDADE").isNull());
        // an inactive party: its text, id and name left, no data copy
        f("EXPEDIDOR_CODIGO_ENTIDADE").setValue(fx::kCodEmitenteInativo);
        session->dialogs.answer(ui::mrOk);
        EXPECT_THROW(ed.parteExit(cte::TF_CteDetalhe::Expedidor), ui::Abort);
        EXPECT_EQ(session->dialogs.shown().back().text,
                  QStringLiteral("Atenção! Esse Expedidor encontra-se inativado no Sistema. Verificar o Cadastro de "
                                 "Entidades! "));
        EXPECT_EQ(f("EXPEDIDOR_ID_ENTIDADE").asInteger(), 103);
        EXPECT_EQ(f("NOME_EXPEDIDOR_ENT").asString(), QStringLiteral("TRANSPORTADORA INATIVA"));
        // Id and name were set, but the abort came before the data copy, so the company name is
        // still null.
        EXPECT_TRUE(f("EXPEDIDOR_RAZAO_SOCIAL").isNull());
        // an emptied taker loses its id and name
        f("TOMADOR_CODIGO_ENTIDADE").setValue(6003);
        // The taker is linked first, so that the nulls after the second exit show a link being
        // removed.
        ed.parteExit(cte::TF_CteDetalhe::Tomador);
        EXPECT_EQ(f("TOMADOR_ID_ENTIDADE").asInteger(), fx::kTomador);
        f("TOMADOR_CODIGO_ENTIDADE").clear();
        ed.parteExit(cte::TF_CteDetalhe::Tomador);
        EXPECT_TRUE(f("TOMADOR_ID_ENTIDADE").isNull());
        EXPECT_TRUE(f("NOME_TOMADOR_ENT").isNull());
        f("EXPEDIDOR_ID_ENTIDADE").clear();
        f("REMETENTE_ID_ENTIDADE").clear();
        closeEditor(ed);
    });
}

// The emitter in the register's search box only filters the list. The CTe is opened with emitter 2
// while the box says emitter 1, and it has to show and keep the emitter stored in its own row.
TEST_F(CteEditorEmitenteTest, AStoredCteKeepsItsOwnEmitterWhateverTheRegistersBoxSays)
{
    addCte(9951, {{QStringLiteral("emitente_id_entidade"), QString::number(fx::kEmitente2)}});
    auto w = openRegister();
    w->edtEmitente->setText(QString::number(fx::kCodEmitente2));
    ui::testing::click(w->B_Localiza);
    // An assertion and not an expectation, because the edits that follow need the CTe in the list.
    ASSERT_TRUE(idSet(*w).contains(9951));
    // the CTe saved once with its emitter's data
    altera(*w, 9951, [&](cte::TF_CteDetalhe& ed) { ui::testing::click(ed.B_Grava); });
    // the box moves to another emitter while the list still shows the CTe
    w->edtEmitente->setText(QString::number(fx::kCodEmitente1));
    altera(*w, 9951, [&](cte::TF_CteDetalhe& ed) {
        // The earlier save stored the emitter's data with the CTe, so code, id and name can all be
        // compared with emitter 2 here.
        EXPECT_EQ(field(ed, "EMITENTE_CODIGO_ENTIDADE").asInteger(), fx::kCodEmitente2);
        EXPECT_EQ(field(ed, "EMITENTE_ID_ENTIDADE").asInteger(), fx::kEmitente2);
        EXPECT_EQ(field(ed, "EMITENTE_RAZAO_SOCIAL").asString(), QStringLiteral("TRANSPORTADORA TESTE DOIS"));
        // nothing was touched: "Sair" asks nothing
        ui::testing::click(ed.B_Sair);
        // The absence of a question shows that opening alone did not mark the record as changed,
        // which filling in the box's emitter would have done.
        EXPECT_TRUE(session->dialogs.shown().empty());
    });
    // Read from the database as well, since the editor's fields alone would not show a changed
    // row.
    EXPECT_EQ(value(QStringLiteral("SELECT emitente_id_entidade FROM talmo_fis.cte WHERE id_cte = 9951")),
              QString::number(fx::kEmitente2));
}

TEST_F(CteEditorEmitenteTest, AfterANewCteIsSavedTheListShowsOnlyWhatItsFiltersSelect)
{
    addCte(9952);
    auto w = openRegister();
    qint64 fora = 0, dentro = 0;
    novo(*w, [&](cte::TF_CteDetalhe& ed) {
        // emitted before the register's period
        fora = field(ed, "ID_CTE").asInteger();
        // Forty days before the server's date lies outside the register's period. The server's
        // date is used so that the test does not depend on the clock of the machine it runs on.
        field(ed, "DATA_EMISSAO").setValue(QDateTime(tests::serverToday().addDays(-40), QTime(0, 0)));
        ui::testing::click(ed.B_Grava);
    });
    // The CTe must really be stored first; otherwise its absence from the list would prove nothing
    // about the filter.
    ASSERT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fis.cte WHERE id_cte = %1").arg(fora)),
              QStringLiteral("1"));
    EXPECT_FALSE(idSet(*w).contains(fora));
    novo(*w, [&](cte::TF_CteDetalhe& ed) {
        dentro = field(ed, "ID_CTE").asInteger();
        ui::testing::click(ed.B_Grava);
    });
    // An exact set: the older CTe and the one inside the period are listed, and the one saved 40
    // days back stays out even after this second save.
    EXPECT_EQ(idSet(*w), (QSet<qint64>{9952, dentro}));
    // The list also stands on the CTe just saved, not on its first row.
    EXPECT_EQ(w->MainTable->fieldByName(QStringLiteral("ID_CTE")).asInteger(), dentro);
}

// Tracker values left by one CTe must not count as a change in the next one opened. If they did, a
// numbered CTe would get a new series and number just by being shown.
TEST_F(CteEditorEmitenteTest, AReusedEditorDecidesTheNumberingOnTheCteItShows)
{
    // The carrier numbers in series 1 without a separate out-of-state series, so a wrong
    // renumbering would move the second CTe away from its series 7.
    exec(QStringLiteral("UPDATE talmo_ven.transportadora SET serie_transporte = 1, utiliza_serie_tran_fora_estado = 0"
                        " WHERE id_entidade = %1")
             .arg(fx::kEmitente1));
    addCte(9961);
    // a CTe stored in another series than the carrier's, with its category
    addCte(9962, {{QStringLiteral("serie"), QStringLiteral("7")},
                  {QStringLiteral("numero_documento"), QStringLiteral("500")},
                  {QStringLiteral("especie"), QStringLiteral("'CTe'")},
                  {QStringLiteral("id_categoria_cte"), QString::number(kCategoriaNenhuma)}});
    auto w = openRegister();
    altera(*w, 9961, [&](cte::TF_CteDetalhe& ed) {
        // the previous CTe leaves the start city's trackers apart (changed without the numbering running)
        ed.dbeLocalInicioPrestacaoCidadeEnter();
        // Set by hand after the enter handler, so the before and after values of the start city
        // differ when this CTe is closed, like the pair 3 and 5 in the table test.
        ed.newInicioPrestacaoServico = 3501;
        closeEditor(ed);
    });
    altera(*w, 9962, [&](cte::TF_CteDetalhe& ed) {
        // Series and number are compared as one text. Renumbering by the carrier's rule would give
        // series 1 in place of 7/500.
        EXPECT_EQ(field(ed, "SERIE").asString() + u'/' + field(ed, "NUMERO_DOCUMENTO").asString(),
                  QStringLiteral("7/500"));
        closeEditor(ed);
    });
}
