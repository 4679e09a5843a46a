// The sub-contracting expenses of the editor: what a new expense takes from the CTe and its category,
// the carrier's entity type, the refused inactive entity and the carrier field of the dialog.
#include "cte/editor/detail_list.h"
#include "cte/editor/dialogs/tf_cte_detalhe_sub_contratacao.h"
#include "cte/register/tf_cte.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_text.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/cte/editor/cte_editor_fixture.h"

using namespace ui::testing;

namespace {

// A window's picture, kept in $CTE_TEST_PICTURES when set; it is never blank.
void picture(QWidget* window, const QString& name)
{
    // An unset variable gives grab an empty path. Otherwise folder and name are joined by a slash,
    // so "/tmp/p" and "a.png" make "/tmp/p/a.png"; the folder is not created here.
    const QString kept = qEnvironmentVariable("CTE_TEST_PICTURES");
    EXPECT_FALSE(isBlank(grab(window, kept.isEmpty() ? QString() : kept + u'/' + name)));
}

// Each test starts from CTe 9870 with document number 4321, whose category carries commission kind
// 9871 and expense type 9872. The dialog works on the list of the editor, and the tests read the
// result back from conta_corrente_entidade to see what was really stored.
class CteEditorSubcontractingTest : public CteEditorTest {
protected:
    void SetUp() override
    {
        // The base part goes first: the UPDATE below changes a category row this method does not
        // insert, and without that row it would quietly match nothing.
        CteEditorTest::SetUp();
        // Types 9873 and 9874 differ only in letter case, so a search by description has to accept
        // both, while 9875 has the highest number but is a client. ON CONFLICT lets rows left from
        // an earlier test stand; the relations are deleted so that each test sets its own.
        exec(
            QStringLiteral(
                "INSERT INTO talmo_fin.especie_comissao (sequencial_especie_comissao, nome) VALUES (9871, 'FRETE TERCEIRO') "
                "ON CONFLICT DO NOTHING;"
                "INSERT INTO talmo_fro.tipo_despesa (sequencial_tipo_despesa, descricao) VALUES (9872, 'SUBCONTRATO') "
                "ON CONFLICT DO NOTHING;"
                "UPDATE talmo_fis.categoria_cte SET sequencial_especie_comissao = 9871, sequencial_tipo_despesa = 9872 "
                " WHERE id_categoria_cte = %1;"
                "INSERT INTO talmo_ven.tipo_entidade (id_tipo_entidade, descricao) VALUES "
                " (9873, 'Transportadora'), (9874, 'TRANSPORTADORA'), (9875, 'CLIENTE') ON CONFLICT DO NOTHING;"
                "DELETE FROM talmo_ven.relacionamento_entidade;")
                .arg(kCategoriaSubcontratacao));
        addCte(9870, {{QStringLiteral("id_categoria_cte"), QString::number(kCategoriaSubcontratacao)},
                      {QStringLiteral("numero_documento"), QStringLiteral("4321")}});
    }
    // columns is pasted in as an SQL expression, so a caller can join several columns into one
    // text. The query has no ORDER BY and is meant for a CTe with at most one expense.
    static QString stored(const QString& columns)
    {
        return value(
            QStringLiteral("SELECT %1 FROM talmo_ven.conta_corrente_entidade WHERE id_cte = 9870").arg(columns));
    }
    // Counts rows in the table, so an expense held only in the list's cache is not included.
    static int expenses() { return count(QStringLiteral("talmo_ven.conta_corrente_entidade WHERE id_cte = 9870")); }
};

TEST_F(CteEditorSubcontractingTest, ANewExpenseTakesTheCteTheCategoryAndTheHighestCarrierRelation)
{
    // relations is pasted behind VALUES, and an empty one means that no relation is inserted.
    // expectedCategory holds the two stored keys and shownCategory the two names in the dialog,
    // each pair joined by a bar.
    struct Case {
        const char* what;
        int categoria;
        QString relations; // (id_entidade, id_tipo_entidade) rows for the carrier 101
        QString expectedType, expectedCategory, shownCategory;
    };
    // Without a relation the type falls back to 7. In the second case the carrier has types 9873,
    // 9874 and 9875; the last is a client and drops out, and the higher of the other two is 9874.
    // The category of that case brings neither kind nor expense type, so both halves are empty and
    // only the bar remains.
    const std::vector<Case> cases{
        {"no relation",
         kCategoriaSubcontratacao,
         {},
         QStringLiteral("7"),
         QStringLiteral("9871|9872"),
         QStringLiteral("FRETE TERCEIRO|SUBCONTRATO")},
        {"the highest of two carrier relations, whatever their case", kCategoriaNenhuma,
         QStringLiteral("(1, 101, 9873), (2, 101, 9874), (3, 101, 9875)"), QStringLiteral("9874"), QStringLiteral("|"),
         QStringLiteral("|")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The expense of the case before has to go, or expenses() would count 2 and stored() would
        // have two rows to choose from.
        exec(QStringLiteral("DELETE FROM talmo_ven.conta_corrente_entidade WHERE id_cte = 9870;"
                            "DELETE FROM talmo_ven.relacionamento_entidade;"
                            "UPDATE talmo_fis.cte SET id_categoria_cte = %1 WHERE id_cte = 9870")
                 .arg(c.categoria));
        // With no relations the statement would end at VALUES, which is a syntax error.
        if (!c.relations.isEmpty())
            exec(QStringLiteral("INSERT INTO talmo_ven.relacionamento_entidade (id_relacionamento_entidade, "
                                "id_entidade, id_tipo_entidade) VALUES ")
                 + c.relations);
        auto w = openRegister();
        altera(*w, 9870, [&](cte::TF_CteDetalhe& ed) {
            // The handler has to be in place before the click on the insert button, because the
            // dialog opens and closes within that click.
            session->modal.once<cte::TF_CteDetalheSubContratacao>([&c](cte::TF_CteDetalheSubContratacao& d) {
                // The user types the code 5001; the row stores the id 101 that belongs to it.
                typeAndLeave(d.edtCodigoEntidade, QString::number(fx::kCodEmitente1));
                EXPECT_EQ(d.txtNomeEntidade->caption(), QStringLiteral("TRANSPORTADORA TESTE UM"));
                EXPECT_TRUE(d.edtData->readOnly());
                EXPECT_EQ(d.edtDocumento->text(), QStringLiteral("4321"));
                EXPECT_EQ(d.edtEspecieComissao->text() + u'|' + d.edtTipoDespesa->text(), c.shownCategory);
                d.MainTable->fieldByName(QStringLiteral("VALOR")).setValue(150.25);
                if (c.categoria == kCategoriaSubcontratacao)
                    picture(&d, QStringLiteral("cte_editor_subcontratacao_dialogo.png"));
                click(d.B_Grava);
            });
            click(ed.btnInserirSubContratacao);
            EXPECT_EQ(expenses(), 1);
            // Values that change from run to run, such as date and user, are compared inside SQL
            // and come back as "true". A null in any operand makes the whole || chain null, so a
            // column left empty fails the comparison too.
            EXPECT_EQ(stored(QStringLiteral(
                          "id_entidade || '|' || id_tipo_entidade || '|' || valor || '|' || codigo_empresa || '|' || "
                          "(data = current_date) || '|' || documento || '|' || (valor_base = 0 AND aliquota = 0) || "
                          "'|' || tipo || '|' || origem || '|' || (usuario = session_user) || '|' || "
                          "(data_criacao IS NOT NULL)")),
                      QStringLiteral("101|%1|150.25|1|true|4321|true|FV|G|true|true").arg(c.expectedType));
            // concat treats null as an empty text, unlike ||, which is why a category without keys
            // reads as "|".
            EXPECT_EQ(stored(QStringLiteral("concat(sequencial_especie_comissao, '|', sequencial_tipo_despesa)")),
                      c.expectedCategory);
            // The dialog's save has already written the expense; it does not wait in the list's
            // cache for the editor's own save.
            EXPECT_FALSE(ed.Q_SubContratacao->updatesPending());
            EXPECT_EQ(ed.grdSubContratacao->rowCount(), 1);
            EXPECT_EQ(ed.grdSubContratacao->rowText(0, ed.grdSubContratacao->column(1)),
                      QStringLiteral("TRANSPORTADORA TESTE UM"));
            if (c.categoria == kCategoriaSubcontratacao) {
                // The outer page goes first, then the one within it, and the events run before the
                // picture is taken.
                selectPage(ed.tbsTransporte);
                selectPage(ed.tbsDespesaSubContratacao);
                processEvents();
                picture(&ed, QStringLiteral("cte_editor_subcontratacao.png"));
            }
            closeEditor(ed);
        });
    }
}

TEST_F(CteEditorSubcontractingTest, TheCarrierFieldNamesACarrierRefusesAnInactiveOneAndEmptiesAnyOtherCode)
{
    struct Case {
        const char* what;
        QString code;
        QString message; // expected box (empty: none)
        ui::MsgKind kind;
        bool aborts;
        QString row; // ID_ENTIDADE|CODIGO_ENTIDADE|NOME_ENTIDADE afterwards
    };
    // No code and an unknown code both empty the three columns, the code included, but only the
    // unknown one brings up a box. The inactive carrier is different: its data stay in the row
    // although the exit aborts, so the save needs a check of its own.
    const std::vector<Case> cases{
        {"a carrier",
         QString::number(fx::kCodEmitente1),
         {},
         ui::mtInformation,
         false,
         QStringLiteral("101|5001|TRANSPORTADORA TESTE UM")},
        {"no code", QStringLiteral("0"), {}, ui::mtInformation, false, QStringLiteral("||")},
        {"no carrier", QString::number(6004), QStringLiteral("ATENÇÃO: Entidade não cadastrada!"), ui::mtInformation,
         false, QStringLiteral("||")},
        {"an inactive carrier", QString::number(fx::kCodEmitenteInativo),
         QStringLiteral("Atenção! Essa Entidade encontra-se inativada no Sistema. Verificar o Cadastro de Entidades! "),
         ui::mtError, true, QStringLiteral("103|5003|TRANSPORTADORA INATIVA")},
    };
    auto w = openRegister();
    altera(*w, 9870, [&](cte::TF_CteDetalhe& ed) {
        // The cases share one dialog and one unsaved row. The exit handler is called directly, so
        // that the ui::Abort it throws can be expected.
        session->modal.once<cte::TF_CteDetalheSubContratacao>([&](cte::TF_CteDetalheSubContratacao& d) {
            db::Query& q = *d.MainTable;
            for (const Case& c : cases) {
                SCOPED_TRACE(c.what);
                // 999 and ANTERIOR play the carrier chosen before; if the exit did not replace or
                // empty them, they would turn up in the row compared below.
                q.fieldByName(QStringLiteral("ID_ENTIDADE")).setValue(999);
                q.fieldByName(QStringLiteral("NOME_ENTIDADE")).setAsString(QStringLiteral("ANTERIOR"));
                q.fieldByName(QStringLiteral("CODIGO_ENTIDADE")).setAsString(c.code);
                if (!c.message.isEmpty())
                    session->dialogs.answer(ui::mrOk, c.message);
                // shown() grows from case to case, so new boxes are counted from here: with 1 box
                // before the inactive carrier there must be 2 afterwards.
                const std::size_t before = session->dialogs.shown().size();
                if (c.aborts)
                    EXPECT_THROW(d.edtCodigoEntidadeExit(), ui::Abort);
                else
                    EXPECT_NO_THROW(d.edtCodigoEntidadeExit());
                // No answer may be left over, which proves that the expected box really came up.
                EXPECT_EQ(session->dialogs.pending(), 0);
                ASSERT_EQ(session->dialogs.shown().size(), before + (c.message.isEmpty() ? 0 : 1));
                if (!c.message.isEmpty())
                    EXPECT_EQ(session->dialogs.shown().back().kind, c.kind);
                EXPECT_EQ(q.fieldByName(QStringLiteral("ID_ENTIDADE")).asString() + u'|'
                              + q.fieldByName(QStringLiteral("CODIGO_ENTIDADE")).asString() + u'|'
                              + q.fieldByName(QStringLiteral("NOME_ENTIDADE")).asString(),
                          c.row);
            }
            // the search lists carriers only; the choice is looked up
            session->modal.once<frame::TF_PesquisaGlobal5>([](frame::TF_PesquisaGlobal5& s) {
                // The codes are gathered over the whole result, from first() to eof(), as the
                // cursor could stand on any row when the search opens.
                QList<qint64> codes;
                for (s.Query->first(); !s.Query->eof(); s.Query->next())
                    codes << s.Query->field(0).asInteger();
                EXPECT_TRUE(codes.contains(fx::kCodEmitente2));
                EXPECT_FALSE(codes.contains(6004)); // no carrier
                // The choice is the row the cursor stands on, so it is moved to the wanted code
                // before the OK. The first field is addressed by whatever name it has.
                s.Query->locate(s.Query->field(0).fieldName(), fx::kCodEmitente2);
                s.B_OKClick();
            });
            click(d.btnPesquisaEntidade);
            EXPECT_EQ(q.fieldByName(QStringLiteral("ID_ENTIDADE")).asInteger(), fx::kEmitente2);
            EXPECT_EQ(q.fieldByName(QStringLiteral("NOME_ENTIDADE")).asString(),
                      QStringLiteral("TRANSPORTADORA TESTE DOIS"));
            // The id of the inactive carrier is set past the exit handler, so the refusal that
            // follows has to come from Grava itself.
            q.fieldByName(QStringLiteral("ID_ENTIDADE")).setValue(103);

            // the post refuses the inactive carrier too, and nothing is stored
            session->dialogs.answer(ui::mrOk, QStringLiteral("encontra-se inativada no Sistema"));
            EXPECT_THROW(d.Grava(), ui::Abort);
            EXPECT_EQ(q.state(), db::DatasetState::Insert);
            // After the refusal the row is still an open insert; it is given up here before the
            // dialog closes.
            q.cancel();
            d.close();
        });
        click(ed.btnInserirSubContratacao);
        EXPECT_EQ(expenses(), 0);
        closeEditor(ed);
    });
}

// The list's popup and double click reach the dialog; the delete asks first and stores at once.
TEST_F(CteEditorSubcontractingTest, ThePopupAltersAndDeletesTheCurrentExpense)
{
    // The row is inserted without id_tipo_entidade, and SetUp left the carrier without relations.
    // The 7 read further down therefore shows that saving from the dialog also fills in the type
    // of an older expense.
    exec(QStringLiteral("INSERT INTO talmo_ven.conta_corrente_entidade (id_conta_corrente_entidade, id_entidade, "
                        "valor, id_cte, origem, tipo, codigo_empresa) VALUES (98701, 101, 10, 9870, 'G', 'FV', 1)"));
    auto w = openRegister();
    altera(*w, 9870, [&](cte::TF_CteDetalhe& ed) {
        ASSERT_NE(ed.ppSubContratacao, nullptr);
        EXPECT_EQ(ed.grdSubContratacao->popupMenu(), ed.ppSubContratacao);
        session->modal.once<cte::TF_CteDetalheSubContratacao>([](cte::TF_CteDetalheSubContratacao& d) {
            // Edit rather than Insert: the double click opened the existing row.
            EXPECT_EQ(d.MainTable->state(), db::DatasetState::Edit);
            d.MainTable->fieldByName(QStringLiteral("VALOR")).setValue(12.5);
            click(d.B_Grava);
        });
        doubleClickCell(ed.grdSubContratacao, 0, ed.grdSubContratacao->column(0));
        // The 12.5 set in the dialog reads back with two decimals.
        EXPECT_EQ(stored(QStringLiteral("valor || '|' || id_tipo_entidade")), QStringLiteral("12.50|7"));
        // The answer is queued before the click, because the question comes up while the click is
        // being handled.
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
        click(ed.btnExcluirSubContratacao);
        EXPECT_EQ(expenses(), 0);
        closeEditor(ed);
    });
}

} // namespace
