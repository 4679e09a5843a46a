// The checks and completions of a CTe save, through the editor's "&Grava" on the register's row.
#include "cte/record/service_states.h"
#include "platform/db/update_sql.h"
#include "platform/ui/abort.h"
#include "platform/ui/application.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/radio_button.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/cte/editor/cte_editor_fixture.h"
#include "tests/support/test_database.h"
#include <QScopeGuard>

namespace {

// The caption expected on the delivery place messages, compared at the end of the delivery place
// test.
const QString kCaption = QStringLiteral("Conhecimento de Transporte Eletronico - CT-e");

// Adds the rows that the save rules look at to the common editor fixture, and puts the numbering
// and carrier tables back before each test. Most tests type into the editor's fields, click
// B_Grava and then compare three things: the scripted message boxes, the state of the editor's
// dataset, and what the table really holds.
class CteSaveChecksTest : public CteEditorTest {
public:
    static void SetUpTestSuite()
    {
        // The inserts below carry no ON CONFLICT clause, so they depend on firstSetUp to hold back
        // a repeated run.
        if (!firstSetUp<CteSaveChecksTest>())
            return;
        // One CFOP for each kind of operation: 5353 inside the state (DE), 6353 outside it (FE)
        // and 7358 abroad (EI). 5999 is left out because a test needs a CFOP that is not found.
        // The three categories are all manual: 911 is complete, 912 has no series and 913 has no
        // species, so each lack can be provoked by itself.
        tests::execSql(QStringLiteral(R"SQL(
INSERT INTO talmo_mat.natureza_operacao (codigo_natureza_operacao, nome, operacao, tipo_natureza)
VALUES (5353, 'PRESTACAO DENTRO DO ESTADO', 'S', 'DE'), (6353, 'PRESTACAO FORA DO ESTADO', 'S', 'FE'),
       (7358, 'PRESTACAO EXPORTACAO', 'S', 'EI');
INSERT INTO talmo_fis.categoria_cte (id_categoria_cte, descricao, documento_manual, serie, especie)
VALUES (911, 'MANUAL', 1, 3, 'NFST'), (912, 'MANUAL SEM SERIE', 1, NULL, 'NFST'), (913, 'MANUAL SEM ESPECIE', 1, 3, NULL);
)SQL"));
    }

protected:
    void SetUp() override
    {
        // The common set-up goes first; the statements after it then have the last word on the
        // carriers.
        CteEditorTest::SetUp();
        // With the counters emptied, the next number follows only from the CTes a test stores
        // itself. The UPDATE has no WHERE: every carrier starts with series 1, no out-of-state
        // series and the out-of-state rule off, whatever an earlier test left there.
        exec(QStringLiteral("DELETE FROM talmo_fis.cte_numeracao; DELETE FROM talmo_ven.transportadora_cte;"
                            "UPDATE talmo_ven.transportadora SET utiliza_serie_tran_fora_estado = 0,"
                            " serie_transporte = 1, serie_transporte_fora_estado = NULL,"
                            " sequencial_transportadora = NULL;"));
    }

    // The last message box shown.
    ui::testing::ScriptedDialogs::Shown lastMessage() const
    {
        // Without any box an empty Shown is returned, so a test that expected one fails on the
        // comparison instead of calling back() on an empty list.
        return session->dialogs.shown().empty() ? ui::testing::ScriptedDialogs::Shown{}
                                                : session->dialogs.shown().back();
    }
    // Reads from the table and not from the editor's dataset, which may still hold typed values
    // that were never saved. The expression is pasted into the SELECT, so it can be a column or a
    // concatenation. It must not contain a marker such as %1, because the second arg() would fill
    // it.
    static QString stored(qint64 id, const QString& expression)
    {
        return value(QStringLiteral("SELECT %1 FROM talmo_fis.cte WHERE id_cte = %2").arg(expression).arg(id));
    }
};

// One way to have a save refused. An empty function means there is nothing to do at that step, and
// the loop tests each one before calling it.
struct Refusal {
    const char* name;
    std::function<void()> database;               // before the register opens (undone by undo)
    std::function<void(cte::TF_CteDetalhe&)> row; // in the editor, before the save
    ui::MsgKind kind;
    const char* text;
    // Null leaves the caption unchecked.
    const char* caption = nullptr;
    std::function<void()> undo = {};
    // False limits the case to the edit of a stored CTe.
    bool onInsert = true;
};

} // namespace

// Each case runs on a stored CTe and, where onInsert allows, on a new one. "SOJA" is the trace of
// the user's typing: it must survive in the editor while the table keeps "ARROZ".
TEST_F(CteSaveChecksTest, ARefusedSaveStoresNothingAndLeavesTheTypedRowInEditOnTheSameCte)
{
    // The lambda keeps only the pointer to the field name, so the name has to be a string literal;
    // the value is copied.
    const auto set = [](const char* f, const QVariant& v) {
        return [f, v](cte::TF_CteDetalhe& ed) { field(ed, f).setValue(v); };
    };
    // Runs a and then b. Nesting it sets more than two fields, as the CFOP case does with the CFOP
    // and both states.
    const auto both = [](std::function<void(cte::TF_CteDetalhe&)> a, std::function<void(cte::TF_CteDetalhe&)> b) {
        return [a, b](cte::TF_CteDetalhe& ed) {
            a(ed);
            b(ed);
        };
    };
    // A case that changes shared tables in its database step also brings the undo for it, since
    // the employee, entity and parameter rows outlive the round.
    const std::vector<Refusal> cases{
        {"no CTe right",
         [] { exec(QStringLiteral("UPDATE talmo_rh.funcionario SET cte_permitir_faturar = 0")); },
         {},
         ui::MsgKind::Warning,
         "O seu Usuário não tem Permissão para Manifestar um CTe (Cadastro de Funcionário aba \"Permissões\" sub-aba "
         "\"CTe\". Por Favor Verifique!",
         nullptr,
         [] { exec(QStringLiteral("UPDATE talmo_rh.funcionario SET cte_permitir_faturar = NULL")); }},
        // the emitter's look-up copies the entity's postal code into the row
        {"emitter's postal code",
         [] { exec(QStringLiteral("UPDATE talmo_ven.entidade SET cep = NULL WHERE id_entidade = 101")); },
         set("EMITENTE_CEP", QVariant()), ui::MsgKind::Warning, "Por favor informe o CEP do Emitente!", nullptr,
         [] { exec(QStringLiteral("UPDATE talmo_ven.entidade SET cep = '79002-000' WHERE id_entidade = 101")); }},
        {"modal",
         {},
         set("MODAL", QVariant()),
         ui::MsgKind::Warning,
         "Por favor informe a Modalidade na Aba \"Dados - Geral\"!"},
        {"finality",
         {},
         set("TIPO_CTE", QVariant()),
         ui::MsgKind::Warning,
         "Por favor informe a Finalidade de Emissão na Aba \"Dados - Geral\"!"},
        {"no environment",
         [] { exec(QStringLiteral("UPDATE talmo_nfe.parametros SET identificacao_ambiente_cte = NULL")); },
         {},
         ui::MsgKind::Warning,
         "Atenção! Não foi possível obeter a Identificação Ambiente de Transmissão do CTe! Verifique nos parâmetros "
         "de NFe/CTe",
         nullptr,
         [] { exec(QStringLiteral("UPDATE talmo_nfe.parametros SET identificacao_ambiente_cte = 2")); },
         false}, // a new row is refused by its defaults already
        {"CFOP inside the state between two states",
         {},
         both(both(set("CFOP", 5353), set("CIDADE_INICIO_PRESTACAO_UF", QStringLiteral("MS"))),
              set("CIDADE_FINAL_PRESTACAO_UF", QStringLiteral("SP"))),
         ui::MsgKind::Warning,
         "Não pode utilizar esta CFOP, pois não é Fora do Estado!"},
        {"receiving party missing",
         {},
         set("TOMADOR_PAPEL", 2),
         ui::MsgKind::Information,
         "ATENÇÃO! É necessário informar o Recebedor, por favor verifique.",
         "Conhecimento de Transporte Eletronico - CT-e"},
        {"dispatcher missing",
         {},
         set("TOMADOR_PAPEL", 1),
         ui::MsgKind::Information,
         "ATENÇÃO! É necessário informar o Expedidor, por favor verifique.",
         "Conhecimento de Transporte Eletronico - CT-e"},
        {"typed service before emission",
         {},
         both(set("ORIGEM", QStringLiteral("M")),
              set("DATA_PRESTACAO_SERVICO", QDateTime(tests::serverToday().addDays(-1), QTime(0, 0)))),
         ui::MsgKind::Warning,
         "O Campo Prestação Serviço não pode ser Menor que a Data Emissão!"},
        {"inactive sender",
         {},
         set("REMETENTE_ID_ENTIDADE", 103),
         ui::MsgKind::Error,
         "Atenção! Esse Remetente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "},
        {"inactive taker",
         {},
         set("TOMADOR_ID_ENTIDADE", 103),
         ui::MsgKind::Error,
         "Atenção! Esse Tomador encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "},
        {"cargo value with authorised emitter insurance",
         [] {
             // The rule needs an authorised insurance with responsavel_seguro 4 and a changed
             // cargo value, here 150.50 to 200. The same change passes with responsavel_seguro 3
             // in the test of passing saves. The row names CTe 9201, so a new CTe would not meet
             // it, hence edit only.
             exec(QStringLiteral(
                 "INSERT INTO talmo_fis.cte_seguro (id_cte_seguro, id_cte, responsavel_seguro, autorizado)"
                 " VALUES (1, 9201, 4, 1)"));
         },
         set("VALOR_TOTAL_CARGA", 200), ui::MsgKind::Error,
         "Atenção! Não é permitido alterar o valor da carga com o seguro autorizado! ", nullptr,
         [] { exec(QStringLiteral("DELETE FROM talmo_fis.cte_seguro")); }, false},
    };
    // The edit comes before the insert, and each round builds its CTes, register and database
    // change anew.
    for (const Refusal& c : cases) {
        for (const bool insert : {false, true}) {
            if (insert && !c.onInsert)
                continue;
            SCOPED_TRACE(std::string(c.name) + (insert ? " (insert)" : " (edit)"));
            // The count of three at the end of the round holds only because every round starts
            // from an empty table.
            exec(QStringLiteral("DELETE FROM talmo_fis.cte"));
            addCte(9200);
            // 9201 lies between two neighbours, so the check that the register still stands on it
            // cannot succeed by falling to the first or last row.
            addCte(9201, {{QStringLiteral("produto_predominante"), QStringLiteral("'ARROZ'")},
                          {QStringLiteral("valor_total_carga"), QStringLiteral("150.50")}});
            addCte(9202);
            // Done before the register opens, so that whatever it reads on opening already shows
            // the changed state.
            if (c.database)
                c.database();
            // Restores the shared rows at the end of every round. The register is declared after
            // the guard and is therefore destroyed before the undo runs.
            const auto undo = qScopeGuard([&] {
                if (c.undo)
                    c.undo();
            });
            auto w = openRegister();
            // The expectations inside act count for nothing if the editor never opens; this flag
            // turns that into a failure.
            bool ran = false;
            const auto act = [&](cte::TF_CteDetalhe& ed) {
                ran = true;
                // Remembered before the save, to show afterwards that the refusal did not move the
                // editor to another CTe or give a new one another key.
                const qint64 id = field(ed, "ID_CTE").asInteger();
                // Typed in every case, even those with no row step, so there is always a change
                // that the refusal could lose or store by mistake.
                field(ed, "PRODUTO_PREDOMINANTE").setAsString(QStringLiteral("SOJA"));
                if (c.row)
                    c.row(ed);
                // The answer must be queued before the click, because the box opens and is
                // answered while the click is still running.
                session->dialogs.answer(ui::mrOk);
                ui::testing::click(ed.B_Grava);
                const auto m = lastMessage();
                EXPECT_EQ(m.text, QString::fromUtf8(c.text));
                EXPECT_EQ(m.kind, c.kind);
                if (c.caption)
                    EXPECT_EQ(m.caption, QString::fromUtf8(c.caption));
                // After the refusal the user must be able to correct and save again: the editor
                // stays open, the dataset stays in its state and the typed value is still there.
                EXPECT_TRUE(ed.isVisible());
                EXPECT_EQ(ed.MainTable->state(), insert ? db::DatasetState::Insert : db::DatasetState::Edit);
                EXPECT_EQ(field(ed, "PRODUTO_PREDOMINANTE").asString(), QStringLiteral("SOJA"));
                EXPECT_EQ(field(ed, "ID_CTE").asInteger(), id);
                // Closing must not store the typed row either; the counts and values below would
                // show it.
                closeEditor(ed);
            };
            if (insert)
                novo(*w, act);
            else
                altera(*w, 9201, act);
            EXPECT_TRUE(ran);
            // A refused insert would show up here as a fourth row.
            EXPECT_EQ(count(QStringLiteral("talmo_fis.cte")), 3);
            // Both columns are checked in one string. "SOJA" or the typed 200 reaching the table
            // would change it, and a NULL in either column would make the whole expression NULL.
            EXPECT_EQ(stored(9201, QStringLiteral("produto_predominante || valor_total_carga")),
                      QStringLiteral("ARROZ150.50"));
            // Checked for edits only, since a new CTe leaves no stored row for the register to
            // return to.
            if (!insert)
                EXPECT_EQ(w->MainTable->fieldByName(QStringLiteral("ID_CTE")).asInteger(), 9201);
            // Otherwise a next round that shows no box could be compared with this round's
            // message.
            session->dialogs.clear();
        }
    }
}

// The counterpart of the refusals: rows close to the refused ones that must save without any box,
// and columns that the save fills by itself.
TEST_F(CteSaveChecksTest, PassingSavesCompleteTheRow)
{
    struct Pass {
        const char* name;
        // The values are pieces of SQL, not plain text, so strings carry their own quotes, as in
        // "'V'".
        QMap<QString, QString> stored; // the CTe's columns
        std::function<void(cte::TF_CteDetalhe&)> row;
        // Split at "/" to read the fields, whose values are joined the same way: the three columns
        // of the fourth case give "1/321/2".
        const char* columns; // of the saved row, joined by "/"
        const char* expected;
    };
    // Evaluated by the database, so that "yesterday" follows the server's date and not the test
    // machine's.
    const auto yesterday = QStringLiteral("current_date - 1");
    // The first two cases have a service date before the emission, which is refused for origin "M"
    // in the table of refusals; origins "V" and "I" may be saved with it.
    const std::vector<Pass> cases{
        {"trip CTe served before emission",
         {{QStringLiteral("origem"), QStringLiteral("'V'")}, {QStringLiteral("data_prestacao_servico"), yesterday}},
         {},
         "ORIGEM",
         "V"},
        {"imported CTe served before emission",
         {{QStringLiteral("origem"), QStringLiteral("'I'")}, {QStringLiteral("data_prestacao_servico"), yesterday}},
         {},
         "ORIGEM",
         "I"},
        {"cargo value with an insurance by someone else",
         {},
         [](cte::TF_CteDetalhe& ed) { field(ed, "VALOR_TOTAL_CARGA").setValue(99); },
         "VALOR_TOTAL_CARGA",
         "99"},
        {"copies of contributor and PIS base, environment",
         {},
         [](cte::TF_CteDetalhe& ed) {
             // Each target is first given a wrong value that the save must replace: the
             // contributor's 1 goes over the 0, the PIS base 321 over the COFINS base 5, and the
             // environment typed as 1 returns to the 2 held in the parameters.
             field(ed, "CTESUB_CONTRIBUINTE").setValue(1);
             field(ed, "CTESUB_TOMADOR_ICMS").setValue(0);
             field(ed, "BASE_CALCULO_PIS").setValue(321);
             field(ed, "BASE_CALCULO_COFINS").setValue(5);
             field(ed, "TIPO_AMBIENTE").setValue(1);
         },
         "CTESUB_TOMADOR_ICMS/BASE_CALCULO_COFINS/TIPO_AMBIENTE",
         "1/321/2"},
        {"information of the taker's document",
         {},
         [](cte::TF_CteDetalhe& ed) {
             // The field says 0 while the radio button is checked; the saved row must follow the
             // button and hold 1.
             field(ed, "CTESUB_INF_NFE_CTE_TOMADOR").setValue(0);
             ed.rdbInfNfeCteTomador->setChecked(true);
         },
         "CTESUB_INF_NFE_CTE_TOMADOR",
         "1"},
        {"active taker, receiving party for role 2",
         {},
         [](cte::TF_CteDetalhe& ed) {
             // Role 2 is refused when no receiving party is given, so the code of one is supplied
             // here along with an active taker.
             field(ed, "TOMADOR_ID_ENTIDADE").setValue(fx::kTomador);
             field(ed, "TOMADOR_PAPEL").setValue(2);
             field(ed, "RECEBEDOR_CODIGO_ENTIDADE").setValue(6002);
         },
         "TOMADOR_ID_ENTIDADE",
         "113"},
    };
    for (const Pass& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM talmo_fis.cte"));
        // A copy, because the case is const. The cargo value of 10 makes the 99 of the third case
        // a real change.
        QMap<QString, QString> columns = c.stored;
        columns[QStringLiteral("valor_total_carga")] = QStringLiteral("10");
        addCte(9301, columns);
        // An authorised insurance accompanies every case, but with responsavel_seguro 3, which
        // must not block a changed cargo value.
        exec(QStringLiteral("INSERT INTO talmo_fis.cte_seguro (id_cte_seguro, id_cte, responsavel_seguro, autorizado)"
                            " VALUES (2, 9301, 3, 1)"));
        auto w = openRegister();
        altera(*w, 9301, [&](cte::TF_CteDetalhe& ed) {
            // Gives every case something to save, and its arrival in the table proves that the
            // save went through.
            field(ed, "PRODUTO_PREDOMINANTE").setAsString(QStringLiteral("SALVO"));
            if (c.row)
                c.row(ed);
            ui::testing::click(ed.B_Grava);
            EXPECT_TRUE(session->dialogs.shown().empty());
            QStringList got;
            // These values come from the editor's dataset after the save, so they also show that
            // the user sees the completed row.
            for (const QString& name : QString::fromUtf8(c.columns).split(QLatin1Char('/')))
                got << field(ed, name.toLatin1().constData()).asString();
            EXPECT_EQ(got.join(QLatin1Char('/')), QString::fromUtf8(c.expected));
        });
        EXPECT_EQ(stored(9301, QStringLiteral("produto_predominante")), QStringLiteral("SALVO"));
    }
}

// The insurance rule protects the value of a stored CTe. The test meets the same insurance row
// twice, first with a new CTe and then with the stored one.
TEST_F(CteSaveChecksTest, AnInsertWithAnyCargoValuePassesTheInsuranceRule)
{
    auto w = openRegister();
    // Kept outside the lambda because the stored row is checked, and edited again, after the
    // editor has closed.
    qint64 id = 0;
    novo(*w, [&](cte::TF_CteDetalhe& ed) {
        // The key is already in the new row before it is saved, which lets the insurance name it
        // beforehand.
        id = field(ed, "ID_CTE").asInteger();
        // the emitter's authorised insurance already names the new CTe (laid past the foreign key, which
        // would want the CTe stored first)
        exec(QStringLiteral("SET session_replication_role = replica;"
                            "INSERT INTO talmo_fis.cte_seguro (id_cte_seguro, id_cte, responsavel_seguro, autorizado)"
                            " VALUES (3, %1, 4, 1);"
                            "SET session_replication_role = DEFAULT")
                 .arg(id));
        // The insurance is authorised with responsavel_seguro 4, the combination that refuses an
        // edit; the insert must pass all the same.
        field(ed, "VALOR_TOTAL_CARGA").setValue(12345.67);
        ui::testing::click(ed.B_Grava);
        EXPECT_TRUE(session->dialogs.shown().empty());
    });
    EXPECT_EQ(stored(id, QStringLiteral("valor_total_carga")), QStringLiteral("12345.67"));
    // the same insurance row refuses a change of the stored CTe's cargo value
    w->MainTable->close();
    // Reopened so that altera works on the row as the database holds it.
    w->MainTable->open();
    altera(*w, id, [&](cte::TF_CteDetalhe& ed) {
        session->dialogs.answer(ui::mrOk);
        // Now 12345.67 is a stored value and 1.00 changes it, so the rule applies.
        field(ed, "VALOR_TOTAL_CARGA").setValue(1.00);
        ui::testing::click(ed.B_Grava);
        EXPECT_EQ(lastMessage().text,
                  QStringLiteral("Atenção! Não é permitido alterar o valor da carga com o seguro autorizado! "));
        closeEditor(ed);
    });
    EXPECT_EQ(stored(id, QStringLiteral("valor_total_carga")), QStringLiteral("12345.67"));
}

// Calls validarCFOP directly on the register, without a save, while the editor's row supplies the
// states and the situation.
TEST_F(CteSaveChecksTest, ValidarCfopFollowsTheStatesOfTheService)
{
    struct Case {
        const char* inicio;
        const char* fim;
        const char* cfop;
        const char* situacao;
        const char* refusal; // empty: passes
    };
    // The pair of states decides which kind of CFOP is wanted: equal states take one from inside
    // the state, different ones one from outside, and an end in "EX" one for abroad. MS to SP with
    // 7358 is thus refused as not being from outside the state. With situation "A" nothing is
    // checked, not even whether the CFOP exists, so 5999 passes.
    const Case cases[] = {
        {"MS", "MS", "5353", "D", ""},
        {"MS", "MS", "6353", "D", "Não pode utilizar esta CFOP, pois não é de Dentro do Estado!"},
        {"MS", "SP", "6353", "D", ""},
        {"MS", "SP", "5353", "D", "Não pode utilizar esta CFOP, pois não é Fora do Estado!"},
        {"MS", "SP", "7358", "D", "Não pode utilizar esta CFOP, pois não é Fora do Estado!"},
        {"MS", "EX", "7358", "D", ""},
        {"MS", "EX", "6353", "D", "Não pode utilizar esta CFOP, pois não é Exportação/Importação!"},
        {"MS", "SP", "5999", "D", "CFOP não encontrado!"},
        {"MS", "MS", "6353", "A", ""},
        {"MS", "SP", "5999", "A", ""},
    };
    addCte(9401);
    auto w = openRegister();
    // All cases share one editor. Each sets both states and the situation again, so none inherits
    // a value from the case before.
    altera(*w, 9401, [&](cte::TF_CteDetalhe& ed) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.inicio) + ">" + c.fim + " " + c.cfop + " " + c.situacao);
            // Needed for the passing cases, which expect that no box has been shown at all.
            session->dialogs.clear();
            field(ed, "CIDADE_INICIO_PRESTACAO_UF").setAsString(QString::fromUtf8(c.inicio));
            field(ed, "CIDADE_FINAL_PRESTACAO_UF").setAsString(QString::fromUtf8(c.fim));
            field(ed, "SITUACAO").setAsString(QString::fromUtf8(c.situacao));
            const QString refusal = QString::fromUtf8(c.refusal);
            if (refusal.isEmpty()) {
                EXPECT_NO_THROW(w->validarCFOP(QString::fromUtf8(c.cfop)));
                EXPECT_TRUE(session->dialogs.shown().empty());
            } else {
                session->dialogs.answer(ui::mrOk);
                // A refusal both shows its box and throws ui::Abort, so that the steps of the
                // caller after the check do not run.
                EXPECT_THROW(w->validarCFOP(QString::fromUtf8(c.cfop)), ui::Abort);
                EXPECT_EQ(lastMessage().text, refusal);
                EXPECT_EQ(lastMessage().kind, ui::MsgKind::Warning);
            }
        }
        // The last case leaves changed fields in the row; they are dropped here and not saved.
        closeEditor(ed);
    });
}

// A number counts as taken only when emitter, series and species all match. The edits below take
// these conditions one by one, and the new CTes then show how a replacement number is found.
TEST_F(CteSaveChecksTest, ADuplicateNumberIsReplacedSilentlyAndANullSpeciesIsNeverADuplicate)
{
    addCte(9501, {{QStringLiteral("numero_documento"), QStringLiteral("50")}});
    addCte(9502, {{QStringLiteral("numero_documento"), QStringLiteral("60")}});
    addCte(9503, {{QStringLiteral("numero_documento"), QStringLiteral("70")},
                  {QStringLiteral("especie"), QStringLiteral("NULL")}});
    addCte(9504, {{QStringLiteral("numero_documento"), QStringLiteral("80")},
                  {QStringLiteral("especie"), QStringLiteral("NULL")}});
    // stored without a species before the database filled it
    exec(QStringLiteral("UPDATE talmo_fis.cte SET especie = NULL WHERE id_cte IN (9503, 9504)"));
    // another emitter, another series: not duplicates
    addCte(9505, {{QStringLiteral("numero_documento"), QStringLiteral("90")},
                  {QStringLiteral("emitente_id_entidade"), QString::number(fx::kEmitente2)}});
    // Differs from the other rows only by its series 2, so its 91 does not stand in the way of a
    // 91 in series 1.
    addCte(9506, {{QStringLiteral("numero_documento"), QStringLiteral("91")},
                  {QStringLiteral("serie"), QStringLiteral("2")}});
    auto w = openRegister();
    // Types a number into a stored CTe, saves it, and returns the number the table then holds. No
    // box may appear, whether the number was kept or replaced.
    const auto renumber = [&](qint64 id, int numero) {
        altera(*w, id, [&](cte::TF_CteDetalhe& ed) {
            field(ed, "NUMERO_DOCUMENTO").setValue(numero);
            ui::testing::click(ed.B_Grava);
            EXPECT_TRUE(session->dialogs.shown().empty());
        });
        return stored(id, QStringLiteral("numero_documento"));
    };
    // a stored CTe typed with another's number goes back to its own
    EXPECT_EQ(renumber(9502, 50), QStringLiteral("60"));
    // 9503 already has 70, but both rows have a null species, so the typed number stays.
    EXPECT_EQ(renumber(9504, 70), QStringLiteral("70"));
    // 90 belongs to a CTe of the second emitter.
    EXPECT_EQ(renumber(9501, 90), QStringLiteral("90"));
    // 91 is in use only in series 2. From here on 9501 holds 91, the highest number of its own
    // series and species, which decides the numbers of the new CTes below.
    EXPECT_EQ(renumber(9501, 91), QStringLiteral("91"));
    // a new CTe takes the number after the highest of emitter, series and species, then the next
    QList<QString> novos;
    for (int i = 0; i < 2; ++i)
        novo(*w, [&](cte::TF_CteDetalhe& ed) {
            field(ed, "ESPECIE").setAsString(QStringLiteral("CTe"));
            // 60 is still the number of 9502, so both new CTes have to be renumbered: the first to
            // 91 + 1 = 92, the second to 93.
            field(ed, "NUMERO_DOCUMENTO").setValue(60);
            ui::testing::click(ed.B_Grava);
            EXPECT_TRUE(session->dialogs.shown().empty());
            // Read inside the editor's callback, where the key of the new row is at hand.
            novos << stored(field(ed, "ID_CTE").asInteger(), QStringLiteral("numero_documento"));
        });
    EXPECT_EQ(novos, (QList<QString>{QStringLiteral("92"), QStringLiteral("93")}));
}

// The editor's GeraNumeroCte and a direct call of the database function must draw from the same
// counter. No CTe is stored between the first four draws, so only the counter can keep them apart.
TEST_F(CteSaveChecksTest, ManualNumbersAreDrawnInTurnByTwoConnectionsAndPassAStoredHigherNumber)
{
    // The first draw has no counter yet and starts from this stored 7.
    addCte(9551, {{QStringLiteral("numero_documento"), QStringLiteral("7")}});
    auto w = openRegister();
    // The last argument is the key of the CTe that wants a number; 0 stands for none.
    const auto other = [] {
        return value(QStringLiteral("SELECT talmo_fis.gerar_numero_cte_manual(101, 1, 'CTe', 0)")).toLongLong();
    };
    const auto mine = [&] { return qint64(w->F_CteDetalhe->GeraNumeroCte(101, 1, QStringLiteral("CTe"), 0)); };
    EXPECT_EQ(mine(), 8);
    EXPECT_EQ(other(), 9);
    EXPECT_EQ(mine(), 10);
    EXPECT_EQ(other(), 11);
    // A stored number above the counter moves it on: the counter stands at 11, the table at 40,
    // and the next draw gives 41.
    addCte(9552, {{QStringLiteral("numero_documento"), QStringLiteral("40")}});
    EXPECT_EQ(mine(), 41);
    // the CTe's own unique number in that series and species
    EXPECT_EQ(qint64(w->F_CteDetalhe->GeraNumeroCte(101, 1, QStringLiteral("CTe"), 9551)), 7);
    // 9551 has no number in series 2 and nothing else is stored there, so that series begins at 1.
    EXPECT_EQ(qint64(w->F_CteDetalhe->GeraNumeroCte(101, 2, QStringLiteral("CTe"), 9551)), 1);
    // a stored 0 is no number of its own
    exec(QStringLiteral("UPDATE talmo_fis.cte SET numero_documento = 0 WHERE id_cte = 9551"));
    // Since the 0 does not count, a fresh number is drawn, the one after the 41 above.
    EXPECT_EQ(qint64(w->F_CteDetalhe->GeraNumeroCte(101, 1, QStringLiteral("CTe"), 9551)), 42);
}

// A new CTe is refused when exactly one other company has the emitter's CNPJ. The rounds below
// cover the emitter's own company, a CNPJ shared by two companies, and the edit of a stored CTe.
TEST_F(CteSaveChecksTest, ValidaEmpresaEmitenteRefusesANewCteOfOneOtherCompanysCnpj)
{
    // Written with the same punctuation as in the tables, because it is both inserted and compared
    // as text.
    const QString cnpjDois = QStringLiteral("22.333.444/0001-90");
    auto w = openRegister();
    // one other company with the CNPJ: refused
    // the emitter's CNPJ comes from its entity: the second company's carrier
    novo(*w, [&](cte::TF_CteDetalhe& ed) {
        // Only the code is typed; the CNPJ that the check compares follows from it.
        field(ed, "EMITENTE_CODIGO_ENTIDADE").setValue(fx::kCodEmitente2);
        // Two answers are at hand for the save, and only the last box shown is compared.
        session->dialogs.answer(ui::mrOk);
        session->dialogs.answer(ui::mrOk);
        ui::testing::click(ed.B_Grava);
        EXPECT_EQ(lastMessage().text,
                  QStringLiteral(
                      "Operação não permitida! Empresa relacionada ao Emitente diferente da empresa selecionada!"));
        EXPECT_EQ(lastMessage().kind, ui::MsgKind::Warning);
        // The refused row is still a new one and can be corrected.
        EXPECT_EQ(ed.MainTable->state(), db::DatasetState::Insert);
        closeEditor(ed);
    });
    EXPECT_EQ(count(QStringLiteral("talmo_fis.cte")), 0);
    // its own company's CNPJ, and two companies with the CNPJ: saved
    for (const QString& cnpj : {QStringLiteral("11.222.333/0001-81"), cnpjDois}) {
        session->dialogs.clear();
        // In the second round a third company receives the CNPJ that was refused above. With two
        // companies having it, the check no longer refuses.
        if (cnpj == cnpjDois)
            exec(QStringLiteral("INSERT INTO talmo_fis.empresa (codigo_empresa, razao_social, cgc, uf, id_cidade)"
                                " VALUES (3, 'EMPRESA TESTE TRES', '%1', 'SP', 2)")
                     .arg(cnpj));
        novo(*w, [&](cte::TF_CteDetalhe& ed) {
            field(ed, "EMITENTE_CODIGO_ENTIDADE").setValue(cnpj == cnpjDois ? fx::kCodEmitente2 : fx::kCodEmitente1);
            ui::testing::click(ed.B_Grava);
            EXPECT_TRUE(session->dialogs.shown().empty());
        });
    }
    // Removed before the edit below, so that again a single other company has the CNPJ. That is
    // the very situation in which a new CTe was refused, and the edit must pass in it. It also
    // keeps the extra company away from later tests.
    exec(QStringLiteral("DELETE FROM talmo_fis.empresa WHERE codigo_empresa = 3"));
    EXPECT_EQ(count(QStringLiteral("talmo_fis.cte")), 2);
    // a change of a stored CTe is not checked
    const qint64 id = value(QStringLiteral("SELECT min(id_cte) FROM talmo_fis.cte")).toLongLong();
    altera(*w, id, [&](cte::TF_CteDetalhe& ed) {
        field(ed, "EMITENTE_CODIGO_ENTIDADE").setValue(fx::kCodEmitente2);
        ui::testing::click(ed.B_Grava);
    });
    // The CNPJ followed the new emitter into the table, so the edit was really stored.
    EXPECT_EQ(stored(id, QStringLiteral("emitente_cnpj")), cnpjDois);
}

// The list of previous documents is applied before the insurance check refuses the save. Its rows
// must then be rolled back and yet stay pending, or the next save would lose them.
TEST_F(CteSaveChecksTest, PreviousDocumentsAreWrittenOnceAcrossAFailedAndASuccessfulSave)
{
    // The stored 10 and the authorised insurance below make the change to 20 the reason for the
    // refusal.
    addCte(9601, {{QStringLiteral("valor_total_carga"), QStringLiteral("10")}});
    exec(QStringLiteral("INSERT INTO talmo_fis.cte_seguro (id_cte_seguro, id_cte, responsavel_seguro, autorizado)"
                        " VALUES (4, 9601, 4, 1)"));
    // The query only points to this object. It is declared before the register, so it is still
    // there while the register is being destroyed.
    db::UpdateSql statements;
    statements.insertSql = {
        QStringLiteral("INSERT INTO talmo_fis.cte_docanterior (id_cte_docanterior, chave_acesso, id_cte) "
                       "VALUES (:ID_CTE_DOCANTERIOR, :CHAVE_ACESSO, :ID_CTE)")};
    auto w = openRegister();
    altera(*w, 9601, [&](cte::TF_CteDetalhe& ed) {
        db::Query& docs = *ed.Q_documentoAnterior;
        docs.updateObject = &statements;
        // The new document is only held in the query until a save applies it.
        docs.insert();
        docs.fieldByName(QStringLiteral("ID_CTE_DOCANTERIOR")).setValue(1);
        docs.fieldByName(QStringLiteral("ID_CTE")).setValue(9601);
        docs.fieldByName(QStringLiteral("CHAVE_ACESSO")).setAsString(QString(44, QLatin1Char('5')));
        field(ed, "VALOR_TOTAL_CARGA").setValue(20);
        session->dialogs.answer(ui::mrOk);
        ui::testing::click(ed.B_Grava); // refused after the list was applied
        EXPECT_EQ(lastMessage().kind, ui::MsgKind::Error);
        // The insert was rolled back together with the refused save.
        EXPECT_EQ(count(QStringLiteral("talmo_fis.cte_docanterior")), 0);
        // The rollback does not touch the query's list; the row must still be marked as unsaved
        // for the next attempt.
        EXPECT_TRUE(docs.updatesPending());
        // Lifts the refusal without touching the editor, so the second click saves the same typed
        // row.
        exec(QStringLiteral("UPDATE talmo_fis.cte_seguro SET autorizado = 0"));
        ui::testing::click(ed.B_Grava);
        // Only the save that succeeded may mark the list as written.
        EXPECT_FALSE(docs.updatesPending());
        // Detached before the editor is left, as the query must not keep a pointer to a local
        // object.
        docs.updateObject = nullptr;
    });
    // Neither 0, which would mean the row was lost, nor 2, which would mean it was written by both
    // attempts. The condition is part of the text given to count.
    EXPECT_EQ(count(QStringLiteral("talmo_fis.cte_docanterior WHERE id_cte = 9601")), 1);
    EXPECT_EQ(stored(9601, QStringLiteral("valor_total_carga")), QStringLiteral("20.00"));
}

// Calls atualizaSerieNumeroCTeForaEstado directly. With the emitter in MS, the out-of-state series
// is taken only when both the start and the end of the service lie outside MS, the carrier's rule
// is on, the cities have changed and the CTe is not closed.
TEST_F(CteSaveChecksTest, OutOfStateSeriesFollowsTheStatesOfTheServiceAndTheCarriersRule)
{
    struct Case {
        const char* name;
        QMap<QString, QString> columns; // of the CTe (emitter in MS)
        bool rule = true;
        bool companySeries = true; // the company's out-of-state series 8 over the carrier's 7
        bool citiesChanged = true;
        const char* expected; // series/number/species after the rule
    };
    // Carries the two city states in the same map as the stored columns, under upper-case keys
    // that the loop takes out again.
    const auto cols = [](const char* inicio, const char* fim, QMap<QString, QString> more = {}) {
        // the list's looked-up states of the service cities, kept apart from the stored columns
        more[QStringLiteral("CIDADE_INICIO_PRESTACAO_UF")] = QLatin1String(inicio);
        more[QStringLiteral("CIDADE_FINAL_PRESTACAO_UF")] = QLatin1String(fim);
        return more;
    };
    // "1/5/CTe" is the CTe as stored, so it means the rule did nothing. Series 8 already has
    // number 40, which gives "8/41"; series 7 is empty and gives "7/1". With an empty city state
    // the dispatcher counts before the sender, and the receiving party before the receiver: a
    // dispatcher in MS keeps series 1 although the sender is in SP.
    const std::vector<Case> cases{
        {"SP to RJ", cols("SP", "RJ"), true, true, true, "8/41/CTe"},
        {"SP to RJ, carrier's series", cols("SP", "RJ"), true, false, true, "7/1/CTe"},
        {"start and end from the parties",
         cols("", "",
              {{QStringLiteral("expedidor_uf"), QStringLiteral("''")},
               {QStringLiteral("remetente_uf"), QStringLiteral("'SP'")},
               {QStringLiteral("recebedor_uf"), QStringLiteral("'PR'")}}),
         true, true, true, "8/41/CTe"},
        {"dispatcher's state before the sender's",
         cols("", "RJ",
              {{QStringLiteral("expedidor_uf"), QStringLiteral("'MS'")},
               {QStringLiteral("remetente_uf"), QStringLiteral("'SP'")}}),
         true, true, true, "1/5/CTe"},
        {"end in the emitter's state through the receiver",
         cols("SP", "",
              {{QStringLiteral("recebedor_uf"), QStringLiteral("''")},
               {QStringLiteral("destinatario_uf"), QStringLiteral("'MS'")}}),
         true, true, true, "1/5/CTe"},
        {"start in the emitter's state", cols("MS", "SP"), true, true, true, "1/5/CTe"},
        // a state nobody gives is the emitter's, as for the editor's numbering decision
        {"no state known", cols("", ""), true, true, true, "1/5/CTe"},
        {"only the end known, outside", cols("", "RJ"), true, true, true, "1/5/CTe"},
        {"rule off", cols("SP", "RJ"), false, true, true, "1/5/CTe"},
        {"cities not changed", cols("SP", "RJ"), true, true, false, "1/5/CTe"},
        {"closed", cols("SP", "RJ", {{QStringLiteral("fechado"), QStringLiteral("1")}}), true, true, true, "1/5/CTe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once per test and not once per case, so the loop empties the numbering tables
        // itself.
        exec(QStringLiteral("DELETE FROM talmo_fis.cte; DELETE FROM talmo_fis.cte_numeracao;"
                            "DELETE FROM talmo_ven.transportadora_cte;"));
        // The carrier's own series 7 is present in every case; whether it is used depends on the
        // rule and on the company's row below.
        exec(QStringLiteral("UPDATE talmo_ven.transportadora SET utiliza_serie_tran_fora_estado = %1,"
                            " serie_transporte_fora_estado = 7 WHERE id_entidade = 101")
                 .arg(c.rule ? 1 : 0));
        // Company 2 gets series 9, which is expected nowhere and would reveal a row picked for the
        // wrong company.
        if (c.companySeries)
            exec(QStringLiteral("INSERT INTO talmo_ven.transportadora_cte (id_entidade, codigo_empresa, "
                                "serie_transporte_fora_estado) VALUES (101, 1, 8), (101, 2, 9)"));
        QMap<QString, QString> columns = c.columns;
        // take() removes the key as well, since addCte would otherwise treat the looked-up state
        // as a column of the table.
        const QString inicio = columns.take(QStringLiteral("CIDADE_INICIO_PRESTACAO_UF"));
        const QString fim = columns.take(QStringLiteral("CIDADE_FINAL_PRESTACAO_UF"));
        columns[QStringLiteral("emitente_uf")] = QStringLiteral("'MS'");
        columns[QStringLiteral("numero_documento")] = QStringLiteral("5");
        columns[QStringLiteral("especie")] = QStringLiteral("'CTe'");
        addCte(9701, columns);
        // Makes 41 the next number of series 8 and leaves series 7 without any CTe.
        addCte(9702, {{QStringLiteral("serie"), QStringLiteral("8")},
                      {QStringLiteral("numero_documento"), QStringLiteral("40")}});
        auto w = openRegister();
        altera(*w, 9701, [&](cte::TF_CteDetalhe& ed) {
            // The cities count as changed when an old and a new value differ. Only the start
            // moves, from 1 to 2, while the end stays at 2, so one changed city has to be enough.
            ed.oldInicioPrestacaoServico = 1;
            ed.newInicioPrestacaoServico = c.citiesChanged ? 2 : 1;
            ed.oldFinalPrestacaoServico = ed.newFinalPrestacaoServico = 2;
            // Set in the editor's row because the states are looked up and not stored with the
            // CTe.
            field(ed, "CIDADE_INICIO_PRESTACAO_UF").setAsString(inicio);
            field(ed, "CIDADE_FINAL_PRESTACAO_UF").setAsString(fim);
            w->atualizaSerieNumeroCTeForaEstado();
            EXPECT_EQ(QStringLiteral("%1/%2/%3")
                          .arg(field(ed, "SERIE").asString(), field(ed, "NUMERO_DOCUMENTO").asString(),
                               field(ed, "ESPECIE").asString()),
                      QString::fromUtf8(c.expected));
            // The new series and number are judged in the editor only, so nothing needs to be
            // saved.
            closeEditor(ed);
        });
    }
}

// Calls buscaSerieEspecie directly. A manual category gives its own series and species, any other
// the carrier's series, and the number is the next one within the result.
TEST_F(CteSaveChecksTest, BuscaSerieEspecieTakesTheCategoryOrTheCarriersSeries)
{
    // Carrier 101 has its own series 2 as well as one for each company, so the expected 4 shows
    // that the row of company 1 comes first. Carrier 102 has no series at all, and its sequence
    // number 78 is the one quoted in the message.
    exec(QStringLiteral("UPDATE talmo_ven.transportadora SET serie_transporte = 2, sequencial_transportadora = 77"
                        " WHERE id_entidade = 101;"
                        "UPDATE talmo_ven.transportadora SET serie_transporte = NULL, sequencial_transportadora = 78"
                        " WHERE id_entidade = 102;"
                        "INSERT INTO talmo_ven.transportadora_cte (id_entidade, codigo_empresa, serie_transporte)"
                        " VALUES (101, 1, 4), (101, 2, 6);"));
    addCte(9801, {{QStringLiteral("numero_documento"), QStringLiteral("12")}});
    // The highest numbers of the series to be found: 30 in series 4 leads to 31, and 3 in series 3
    // of "NFST" leads to 4.
    addCte(9802, {{QStringLiteral("serie"), QStringLiteral("4")},
                  {QStringLiteral("numero_documento"), QStringLiteral("30")}});
    addCte(9803, {{QStringLiteral("serie"), QStringLiteral("3")},
                  {QStringLiteral("especie"), QStringLiteral("'NFST'")},
                  {QStringLiteral("numero_documento"), QStringLiteral("3")}});
    struct Case {
        const char* name;
        double emitente;
        double categoria;
        const char* message;  // empty: none
        const char* expected; // species/series/number after the call
    };
    // Where a series or species is missing, the message names the carrier or category and the
    // three values come back as they were passed in, "CTe/1/12".
    const Case cases[] = {
        {"manual category", 101, 911, "", "NFST/3/4"},
        {"carrier with the company's series", 101, 904, "", "CTe/4/31"},
        {"carrier without a series", 102, 904,
         "A Transportadora (78-TRANSPORTADORA TESTE DOIS), esta parametrizada que Gera CT-e, mas o campo Serie esta "
         "vazio. Por favor Verique no Cadastro de Transportadora",
         "CTe/1/12"},
        {"manual category without a series", 101, 912,
         "A Categoria CT-e (912-MANUAL SEM SERIE), esta parametrizada Documento Manual, mas o campo Série esta vazio. "
         "Por favor Verique No Cadastro de Categoria CT-e",
         "CTe/1/12"},
        {"manual category without a species", 101, 913,
         "A Categoria CT-e (913-MANUAL SEM ESPECIE), esta parametrizada Documento Manual, mas o campo Espécie esta "
         "vazio. Por favor Verique No Cadastro de Categoria CT-e",
         "CTe/1/12"},
    };
    auto w = openRegister();
    altera(*w, 9801, [&](cte::TF_CteDetalhe& ed) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            session->dialogs.clear();
            // The call changes these three in place, so every case begins with fresh ones.
            QVariant especie = QStringLiteral("CTe"), serie = 1, numero = 12;
            const QString message = QString::fromUtf8(c.message);
            if (!message.isEmpty())
                session->dialogs.answer(ui::mrOk);
            ed.buscaSerieEspecie(c.emitente, c.categoria, especie, serie, numero);
            EXPECT_EQ(QStringLiteral("%1/%2/%3").arg(especie.toString(), serie.toString(), numero.toString()),
                      QString::fromUtf8(c.expected));
            if (message.isEmpty()) {
                EXPECT_TRUE(session->dialogs.shown().empty());
            } else {
                // A failed ASSERT leaves only this lambda, not the whole test.
                ASSERT_EQ(session->dialogs.shown().size(), 1u);
                EXPECT_EQ(lastMessage().text, message);
                // The box is of the confirmation kind but offers no choice, just the OK button.
                EXPECT_EQ(lastMessage().kind, ui::MsgKind::Confirmation);
                EXPECT_EQ(lastMessage().buttons, ui::mbOK);
            }
        }
        // the series and species it already has: the number stays
        QVariant especie = QStringLiteral("CTe"), serie = 4, numero = 999;
        // With series 1 the same carrier and category led to number 31. Here series 4 and the
        // species already match, so 999 must not be replaced.
        ed.buscaSerieEspecie(101, 904, especie, serie, numero);
        EXPECT_EQ(numero.toInt(), 999);
        closeEditor(ed);
    });
}

namespace {

// A city whose code differs from its id, its CEP, and a customer whose code differs from its entity id.
void addDeliveryFixture()
{
    // The differing keys let a test see which one was stored: 50 and not 9050 for the city, 7001
    // and not 111 for the customer. More than one test calls this, hence the ON CONFLICT clauses,
    // while the delivery places are emptied every time.
    tests::execSql(QStringLiteral(R"SQL(
INSERT INTO talmo_fin.cidade (id_cidade, codigo, descricao, uf, codigo_municipio_ibge)
VALUES (50, 9050, 'DOURADOS', 'MS', 5003702) ON CONFLICT DO NOTHING;
INSERT INTO talmo_fin.cep (cep, logradouro, codigo_cidade, bairro) VALUES ('79800-000', 'RUA DOURADOS', 50, 'CENTRO')
ON CONFLICT DO NOTHING;
INSERT INTO talmo_fin.cliente (codigo_cliente, id_entidade, codigo_empresa, razao_social)
VALUES (7001, 111, 1, 'REMETENTE ENTIDADE') ON CONFLICT DO NOTHING;
DELETE FROM talmo_fin.local_entrega;
)SQL"));
}

} // namespace

// The place is an extra of the save: when it cannot be registered the user is told why, but the
// CTe is saved all the same.
TEST_F(CteSaveChecksTest, ADeliveryPlaceIsRegisteredForTheSendersAddressInTheSameSave)
{
    addDeliveryFixture();
    struct Case {
        const char* name;
        const char* cep;
        qint64 entity;
        // Also gives the number of answers to queue.
        QStringList messages; // shown, in order
        bool registered;
    };
    // The common start of these messages; the reason follows directly after the "\r".
    const QString prefix = QStringLiteral("Não foi possivel cadastrar o novo endereço de entrega do Remetente. Segue "
                                          "abaixo o erro retornado:\r");
    // An empty CEP simply means no place and no message. An unknown CEP shows two boxes, one for
    // the CEP itself and one for the place. Entity 112 has no customer row, so its place has no
    // customer to belong to.
    const Case cases[] = {
        {"known CEP, customer", "79800-000", 111, {}, true},
        {"no CEP", "", 111, {}, false},
        {"unknown CEP",
         "79999-999",
         111,
         {QStringLiteral("CEP Inválido!!"),
          prefix + QStringLiteral("Não foi encontrada nenhuma cidade cadastrada com o cep informado.")},
         false},
        {"no customer",
         "79800-000",
         112,
         {prefix + QStringLiteral("A entidade não está cadastrada como cliente.")},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM talmo_fis.cte; DELETE FROM talmo_fin.local_entrega;"));
        addCte(9901);
        auto w = openRegister();
        session->dialogs.clear();
        for (int i = 0; i < c.messages.size(); ++i)
            session->dialogs.answer(ui::mrOk);
        altera(*w, 9901, [&](cte::TF_CteDetalhe& ed) {
            field(ed, "REMETENTE_TIPO_ENDERECO").setValue(1);
            // The radio group follows the field; address type 1 is the one that asks for a
            // delivery place.
            EXPECT_EQ(ed.rgRementeTipoEndereco->itemIndex(), 1);
            // The entity is chosen before the address is typed, so the address in the row is the
            // typed one, whatever the choice of an entity fills in.
            field(ed, "REMETENTE_ID_ENTIDADE").setValue(c.entity);
            field(ed, "REMETENTE_CEP").setAsString(QString::fromUtf8(c.cep));
            field(ed, "REMETENTE_LOGRADOURO").setAsString(QStringLiteral("RUA DA ENTREGA"));
            field(ed, "REMETENTE_NUMERO").setAsString(QStringLiteral("15"));
            field(ed, "REMETENTE_BAIRRO").setAsString(QStringLiteral("JARDIM"));
            field(ed, "REMETENTE_CIDADE").setAsString(QStringLiteral("DOURADOS"));
            field(ed, "REMETENTE_UF").setAsString(QStringLiteral("MS"));
            ui::testing::click(ed.B_Grava);
        });
        // Compares number, order and text of the boxes at once, so one box too many fails as well.
        EXPECT_EQ(session->dialogs.messages(), c.messages);
        // The box about the invalid CEP does not begin with the prefix and is left out of this
        // check.
        for (const auto& m : session->dialogs.shown())
            if (m.text.startsWith(prefix)) {
                EXPECT_EQ(m.kind, ui::MsgKind::Information);
                EXPECT_EQ(m.caption, kCaption);
            }
        EXPECT_EQ(count(QStringLiteral("talmo_fin.local_entrega")), c.registered ? 1 : 0);
        // Reading the place through the key in the CTe proves the link along with the values. The
        // final "true" says that the place's code equals its sequence number.
        if (c.registered)
            EXPECT_EQ(value(QStringLiteral(
                          "SELECT l.codigo_cliente || '/' || l.codigo_cidade || '/' || l.cep || '/' || l.endereco"
                          " || '/' || l.numero || '/' || (l.codigo_local = l.sequencial_local_entrega)"
                          "  FROM talmo_fin.local_entrega l JOIN talmo_fis.cte c"
                          "    ON c.remetente_id_local_entrega = l.sequencial_local_entrega WHERE c.id_cte = 9901")),
                      QStringLiteral("7001/50/79800-000/RUA DA ENTREGA/15/true"));
        else
            EXPECT_EQ(stored(9901, QStringLiteral("remetente_id_local_entrega")), QString());
        // Holds in all four cases: the CTe kept the typed address even where no place came of it.
        EXPECT_EQ(stored(9901, QStringLiteral("remetente_logradouro")), QStringLiteral("RUA DA ENTREGA"));
    }
}

// The inactive taker refuses the save only after the place has been inserted, so the place is
// rolled back while its key remains in the editor's row.
TEST_F(CteSaveChecksTest, ASaveFailingAfterThePlaceWasRegisteredLeavesOnePlaceOnceItSucceeds)
{
    addDeliveryFixture();
    addCte(9911);
    auto w = openRegister();
    altera(*w, 9911, [&](cte::TF_CteDetalhe& ed) {
        field(ed, "REMETENTE_TIPO_ENDERECO").setValue(1);
        field(ed, "REMETENTE_ID_ENTIDADE").setValue(111);
        field(ed, "REMETENTE_CEP").setAsString(QStringLiteral("79800-000"));
        field(ed, "TOMADOR_ID_ENTIDADE").setValue(103); // inactive: refused after the place
        session->dialogs.answer(ui::mrOk);
        ui::testing::click(ed.B_Grava);
        EXPECT_EQ(lastMessage().kind, ui::MsgKind::Error);
        EXPECT_EQ(count(QStringLiteral("talmo_fin.local_entrega")), 0);
        // The row now names a place that does not exist. The next save must not take this key as
        // proof that the place is registered.
        EXPECT_FALSE(field(ed, "REMETENTE_ID_LOCAL_ENTREGA").isNull()); // the rolled-back key
        field(ed, "TOMADOR_ID_ENTIDADE").setValue(fx::kTomador);
        ui::testing::click(ed.B_Grava);
    });
    EXPECT_EQ(count(QStringLiteral("talmo_fin.local_entrega")), 1);
    // One place alone is not enough: the saved CTe must name that very place and not the key that
    // was rolled back.
    EXPECT_EQ(
        value(QStringLiteral("SELECT count(*) FROM talmo_fis.cte c JOIN talmo_fin.local_entrega l"
                             " ON l.sequencial_local_entrega = c.remetente_id_local_entrega WHERE c.id_cte = 9911")),
        QStringLiteral("1"));
}

// Calls cte::serviceStates on the editor's dataset, with and without its optional second argument.
TEST_F(CteSaveChecksTest, TheServiceStatesFallBackToThePartiesAndOptionallyToTheEmissionState)
{
    addCte(9951, {{QStringLiteral("emitente_uf"), QStringLiteral("'MS'")},
                  {QStringLiteral("remetente_uf"), QStringLiteral("'PR'")}});
    auto w = openRegister();
    altera(*w, 9951, [&](cte::TF_CteDetalhe& ed) {
        // With both city states empty, the answer must come from the parties.
        field(ed, "CIDADE_INICIO_PRESTACAO_UF").setAsString(QString());
        field(ed, "CIDADE_FINAL_PRESTACAO_UF").setAsString(QString());
        const cte::ServiceStates plain = cte::serviceStates(*ed.MainTable);
        const cte::ServiceStates emission = cte::serviceStates(*ed.MainTable, true);
        // The sender gives the start, "PR", and nobody gives the end, so it stays empty. With the
        // second argument the end becomes "MS", while the start, already known from the sender,
        // does not change.
        EXPECT_EQ(plain.inicio + QLatin1Char('/') + plain.fim, QStringLiteral("PR/"));
        EXPECT_EQ(emission.inicio + QLatin1Char('/') + emission.fim, QStringLiteral("PR/MS"));
        closeEditor(ed);
    });
}

namespace {

// Message boxes as the session answers them, each first running `during` while it is up.
class WhileABoxIsUp : public ui::Dialogs {
public:
    // Puts itself in place of inner, which has to outlive it. The destructor restores inner
    // without looking at what was set in between, so these objects must end in the reverse order
    // of their creation.
    WhileABoxIsUp(ui::Dialogs& inner, std::function<void()> during)
        : inner_(inner)
        , during_(std::move(during))
    {
        ui::Application::instance().setDialogs(this);
    }
    ~WhileABoxIsUp() override { ui::Application::instance().setDialogs(&inner_); }
    int message(const ui::MessageRequest& request) override
    {
        // Runs before the box is answered, thus at a moment when the code that opened the box is
        // still waiting for it.
        during_();
        return inner_.message(request);
    }
    // The other dialogs are passed on unchanged and do not run during_.
    bool inputQuery(const QString& c, const QString& p, QString& v) override { return inner_.inputQuery(c, p, v); }
    QStringList openFiles(const ui::FileRequest& r) override { return inner_.openFiles(r); }
    QString saveFile(const ui::FileRequest& r) override { return inner_.saveFile(r); }
    QString chooseFolder(const QString& c, const QString& d) override { return inner_.chooseFolder(c, d); }
    bool choosePrinter(sys::PrinterChoice& p) override { return inner_.choosePrinter(p); }

private:
    ui::Dialogs& inner_;
    std::function<void()> during_;
};

// Another station draws the next number of emitter 101, series 1, "CTe", waiting 2 s at most for the
// counter's lock; 0 when it had to give up.
qint64 anotherStationDraws()
{
    // Without the limit a counter locked by the save would block the test for good, because the
    // save itself is waiting for its box to be answered.
    tests::execSql(QStringLiteral("SET lock_timeout = '2s'"));
    // Takes the limit off again on every way out, so it does not affect the statements that
    // follow.
    const auto reset = qScopeGuard([] { tests::execSql(QStringLiteral("RESET lock_timeout")); });
    return tests::queryValue(QStringLiteral("SELECT talmo_fis.gerar_numero_cte_manual(101, 1, 'CTe', NULL)"))
        .toLongLong();
}

} // namespace

// A counter locked while a box is open would hold up every other station until the user answers.
// The test lets another station draw a number at exactly that moment.
TEST_F(CteSaveChecksTest, NoCounterIsLockedWhileASaveShowsARefusal)
{
    // the number of the new CTe is another's, so the save must draw one; then a refusal's box is up
    addCte(9601, {{QStringLiteral("numero_documento"), QStringLiteral("5")}});
    auto w = openRegister();
    QList<qint64> drawn;
    novo(*w, [&](cte::TF_CteDetalhe& ed) {
        field(ed, "ESPECIE").setAsString(QStringLiteral("CTe"));
        // 5 is taken by 9601, and role 2 without a receiving party brings the refusal, so the save
        // has both a number to draw and a box to show.
        field(ed, "NUMERO_DOCUMENTO").setValue(5);
        field(ed, "TOMADOR_PAPEL").setValue(2);
        session->dialogs.answer(ui::mrOk, QStringLiteral("É necessário informar o Recebedor"));
        {
            // The block ends the replacement before the second save, which therefore runs with the
            // session's own dialogs.
            WhileABoxIsUp box(session->dialogs, [&] { drawn << anotherStationDraws(); });
            ui::testing::click(ed.B_Grava);
        }
        // One entry means that exactly one box was up; the next line reads the first entry and
        // needs it to exist.
        ASSERT_EQ(drawn.size(), 1);
        // 6 is the number right after the stored 5, so the refused save had taken none for itself.
        // A wait that ran out would give 0.
        EXPECT_EQ(drawn.front(), 6) << "the other station waited for the counter";
        // the sender taking the service, the save draws after the other station's number
        field(ed, "TOMADOR_PAPEL").setValue(0);
        // The other station has used 6, so the new CTe gets 7.
        ui::testing::click(ed.B_Grava);
        EXPECT_EQ(stored(field(ed, "ID_CTE").asInteger(), QStringLiteral("numero_documento")), QStringLiteral("7"));
    });
}

// Numbers only shown must not be used up, or every abandoned CTe would leave a gap. The price is
// that another station can take the number first, and the save then has to find a new one.
TEST_F(CteSaveChecksTest, ANewCteShowsTheNextNumberWithoutTakingItAndTheSaveTakesIt)
{
    addCte(9611, {{QStringLiteral("numero_documento"), QStringLiteral("20")}});
    auto w = openRegister();
    // the user picks the category: the series rule shows the carrier's series and the next number
    const auto shown = [&](cte::TF_CteDetalhe& ed) {
        // The handlers are called by hand around the change, in the order in which a user entering
        // and leaving the category box would cause them.
        ed.edtCodigoCategoriaEnter();
        field(ed, "ID_CATEGORIA_CTE").setValue(kCategoriaNenhuma);
        ed.edtCodigoCategoriaExit();
        return field(ed, "NUMERO_DOCUMENTO").asString();
    };
    novo(*w, [&](cte::TF_CteDetalhe& ed) {
        EXPECT_EQ(shown(ed), QStringLiteral("21"));
        closeEditor(ed);
    });
    // SetUp emptied this table, so any row would come from the number shown above.
    EXPECT_EQ(count(QStringLiteral("talmo_fis.cte_numeracao")), 0) << "an abandoned CTe took a number";
    qint64 id = 0;
    novo(*w, [&](cte::TF_CteDetalhe& ed) {
        // The abandoned CTe showed 21 too, and the number is still free.
        EXPECT_EQ(shown(ed), QStringLiteral("21"));
        // meanwhile another station takes 21
        EXPECT_EQ(anotherStationDraws(), 21);
        id = field(ed, "ID_CTE").asInteger();
        ui::testing::click(ed.B_Grava);
    });
    // The 21 on the screen was gone by the time of the save, so the next number is stored without
    // a question to the user.
    EXPECT_EQ(stored(id, QStringLiteral("numero_documento")), QStringLiteral("22"));
    // The other station and the save moved the same counter, from 21 to 22.
    EXPECT_EQ(value(QStringLiteral("SELECT ultimo_numero FROM talmo_fis.cte_numeracao")), QStringLiteral("22"));
}
