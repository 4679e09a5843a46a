// The service components of the editor with their dialog and the totals the database gives back after each
// change; a complement's emptied totals; and the complement-of-values dialog opened on the editor's list:
// its Simples lock, its components stored at once, its buttons, and its picture and the services'.
#include "cte/editor/dialogs/tf_cte_detalhe_complemento.h"
#include "cte/editor/dialogs/tf_cte_detalhe_servico.h"
#include "frame/bases/editor_saving.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/decimal.h"
#include "platform/db/query.h"
#include "platform/ui/color_names.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_text.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/group_box.h"
#include "platform/ui/keys.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/cte/editor/cte_editor_fixture.h"
#include <QDir>
#include <QTemporaryDir>

using namespace ui::testing;

namespace {

// Base of both suites in this file. It supplies the registered components and taxes, CTes with
// known rates, and two ways to read the totals, shown() for the edited row and stored() for the
// database. Comparing the two strings tells whether the editor has picked up what the database
// calculated.
class CteEditorServicesTest : public CteEditorTest {
public:
    // The complement suite inherits this function, so the test framework calls it for that suite
    // too. The guard is keyed on this class for both, which lets the rows be inserted by the first
    // call only.
    static void SetUpTestSuite()
    {
        if (!firstSetUp<CteEditorServicesTest>())
            return;
        // Two service items registered as transport components (the first twice), and a material that is none.
        exec(QStringLiteral(R"SQL(
INSERT INTO talmo_mat.material (codigo_material, nome) VALUES
  (9601, 'FRETE PESO T'), (9602, 'PEDAGIO T'), (9603, 'MATERIAL DE ESCRITORIO') ON CONFLICT DO NOTHING;
INSERT INTO talmo_fis.cte_componente_transporte (id_cte_componente_transporte, codigo_material, descricao) VALUES
  (9601, 9601, 'FRETE PESO'), (9602, 9602, 'PEDAGIO'), (9604, 9601, 'FRETE PESO OUTRO') ON CONFLICT DO NOTHING;
INSERT INTO talmo_fis.situacao_tributaria (codigo_situacao_tributaria, descricao, codigo_tipo_tributacao,
                                           codigo_tipo_reducao)
VALUES ('00', 'TRIBUTADA INTEGRALMENTE', 1, 0) ON CONFLICT DO NOTHING;
INSERT INTO talmo_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins, descricao, codigo_tipo_tributacao,
                                                      operacao)
VALUES ('01', 'TRIBUTAVEL', 1, 'S') ON CONFLICT DO NOTHING;
INSERT INTO talmo_fro.tipo_despesa (sequencial_tipo_despesa, descricao) VALUES
  (961, 'DESCARGA T'), (962, 'REENTREGA T') ON CONFLICT DO NOTHING;
)SQL"));
    }

protected:
    // Registers what the test does in the next window of type T. It must come before the click or
    // call that opens the window, because a modal window runs its whole life inside that call.
    template <class T>
    void whenShown(std::function<void(T&)> act)
    {
        session->modal.once<T>(std::move(act));
    }
    // Leaves a detail window without saving. A row still in edit is cancelled first, so the close
    // does not meet a pending change.
    static void giveUp(frame::TF_DetailGrid5& d)
    {
        if (frame::isEditing(d.MainTable))
            d.MainTable->cancel();
        d.close();
    }
    // A typing CTe taxed at 12 % ICMS, 1.65 % PIS and 7.60 % COFINS.
    static void addTaxedCte(int id, const QMap<QString, QString>& more = {})
    {
        // The values are SQL text, so codes carry their own quotes and numbers do not. Both totals
        // start at 0, and what a test sees in them later comes from its components or from its own
        // overrides.
        QMap<QString, QString> c{{QStringLiteral("icms_cst"), QStringLiteral("'00'")},
                                 {QStringLiteral("icms_aliquota"), QStringLiteral("12")},
                                 {QStringLiteral("situacao_tributaria_pis_cofins"), QStringLiteral("'01'")},
                                 {QStringLiteral("aliquota_pis"), QStringLiteral("1.65")},
                                 {QStringLiteral("aliquota_cofins"), QStringLiteral("7.60")},
                                 {QStringLiteral("valor_prestacao_servico_total"), QStringLiteral("0")},
                                 {QStringLiteral("valor_prestacao_serv_receber"), QStringLiteral("0")}};
        // Inserting an existing key replaces its value, so the caller's columns win over the
        // defaults above. A complement test passes its own totals of 100 this way.
        for (auto it = more.begin(); it != more.end(); ++it)
            c.insert(it.key(), it.value());
        addCte(id, c);
    }
    // The totals as the edited row holds them and as the database stores them.
    static QString shown(cte::TF_CteDetalhe& ed)
    {
        QStringList v;
        // The fields stand in the same order as the columns in stored(), and the decimal comma
        // becomes a point, because the two strings are compared as they are. A total added to one
        // must be added to the other at the same place.
        for (const char* f : {"VALOR_PRESTACAO_SERVICO_TOTAL", "VALOR_PRESTACAO_SERV_RECEBER", "ICMS_BASE_CALCULO",
                              "ICMS_VALOR", "BASE_CALCULO_PIS", "VALOR_PIS", "VALOR_COFINS"})
            v << db::formatDecimal(QStringLiteral("0.00"), field(ed, f).asDecimal()).replace(u',', u'.');
        return v.join(u'/');
    }
    // The grid row of a material.
    static int rowOf(cte::TF_CteDetalhe& ed, int material)
    {
        // Looks the row up by its material, so the tests do not depend on the order of the grid.
        // With no match the test is marked as failed but goes on with row 0.
        for (int r = 0; r < ed.grdServicos->rowCount(); ++r)
            if (ed.grdServicos->rowValue(r, QStringLiteral("CODIGO_MATERIAL")).toInt() == material)
                return r;
        ADD_FAILURE() << "no row of " << material;
        return 0;
    }
    static QString stored(int id)
    {
        // concat_ws leaves out null values together with their separator. A total that is null
        // would therefore shorten the string and fail the comparison instead of showing as zero.
        return value(
            QStringLiteral("SELECT concat_ws('/', valor_prestacao_servico_total, valor_prestacao_serv_receber, "
                           "icms_base_calculo, icms_valor, base_calculo_pis, valor_pis, valor_cofins) "
                           "FROM talmo_fis.cte WHERE id_cte = %1")
                .arg(id));
    }
    // Where the pictures go: $CTE_TEST_PICTURES when set (to look at them), else a folder of the test's own.
    QString picture(const QString& name)
    {
        // The folder named by the variable is created when it does not exist yet, and pictures
        // written there outlive the test.
        const QString kept = qEnvironmentVariable("CTE_TEST_PICTURES");
        if (!kept.isEmpty()) {
            QDir().mkpath(kept);
            return QDir(kept).filePath(name);
        }
        return pictures_.filePath(name);
    }
    // Deletes its folder when the fixture object goes, which is after each single test.
    QTemporaryDir pictures_;
};

// The dialog shows the material's name on leaving its code and searches the distinct service items; a valid
// material that is no transport component is refused with the warning; the component of a material registered
// twice is its first.
TEST_F(CteEditorServicesTest, TheServiceDialogNamesServiceItemsAndRefusesOtherMaterials)
{
    addTaxedCte(9701);
    auto w = openRegister();
    altera(*w, 9701, [&](cte::TF_CteDetalhe& ed) {
        selectPage(ed.tbsServicosImpostos);
        whenShown<cte::TF_CteDetalheServico>([&](cte::TF_CteDetalheServico& d) {
            EXPECT_EQ(d.caption(), QStringLiteral("Detalhes CT-e Serviço"));
            EXPECT_TRUE(d.edtServico->focused());
            // Material 9603 exists but has no transport component, so leaving the edit shows no
            // name. The refusal itself comes only at the save.
            typeAndLeave(d.edtServico, QStringLiteral("9603"));
            EXPECT_EQ(d.txtServico->caption(), QString());
            // A valid value is entered before the save, so the material is the only thing left to
            // refuse.
            typeAndLeave(d.edtValor, QStringLiteral("10"));
            session->dialogs.answer(ui::mrOk, QStringLiteral("Atenção Serviço não cadastrado!"));
            click(d.B_Grava);
            EXPECT_EQ(session->dialogs.shown().back().kind, ui::MsgKind::Warning);
            // The row is still being inserted after the refusal. The dialog stays open and the
            // rest of the test corrects the same row.
            EXPECT_EQ(d.MainTable->state(), db::DatasetState::Insert);

            // This window opens on top of the dialog that is still running, so its handler is
            // registered from inside the dialog's own.
            whenShown<frame::TF_PesquisaGlobal5>([](frame::TF_PesquisaGlobal5& s) {
                QStringList linhas;
                // Only the three materials of this suite are compared, as the search may list
                // others. Material 9601 must appear once although two components point to it, and
                // 9603 must not appear.
                for (s.Query->first(); !s.Query->eof(); s.Query->next())
                    if (s.Query->field(0).asInteger() >= 9601 && s.Query->field(0).asInteger() <= 9603)
                        linhas << s.Query->field(0).asString() + u' ' + s.Query->field(1).asString();
                EXPECT_EQ(linhas, (QStringList{QStringLiteral("9601 FRETE PESO T"), QStringLiteral("9602 PEDAGIO T")}));
                ASSERT_TRUE(s.Query->locate(QStringLiteral("Código"), 9601));
                s.B_OKClick();
            });
            // The focus was moved on by the earlier steps, and F3 opens the search of the edit
            // that has it.
            focus(d.edtServico);
            pressKey(ui::VK_F3);
            EXPECT_EQ(d.txtServico->caption(), QStringLiteral("FRETE PESO T"));
            // The second save goes through with the value typed before the refusal, which is why
            // 10.00 is expected in the database.
            click(d.B_Grava);
        });
        click(ed.btnInserirServicos);
        // Zero pending windows means that the service dialog and its search were both really
        // shown. Without this check, expectations inside a handler that never ran would be missed.
        EXPECT_EQ(session->modal.pending(), 0);
        closeEditor(ed);
    });
    // Material 9601 belongs to components 9601 and 9604, and the one stored must be 9601. A single
    // entry also shows that the refused attempt left no row behind.
    EXPECT_EQ(value(QStringLiteral("SELECT string_agg(id_componente_transporte || '/' || valor, ',') FROM "
                                   "talmo_fis.cte_servico_componente WHERE id_cte = 9701")),
              QStringLiteral("9601/10.00"));
}

// A component of a negative value is refused at its save; 0 and a positive one are stored.
TEST_F(CteEditorServicesTest, ANegativeComponentIsRefused)
{
    addTaxedCte(9708);
    auto w = openRegister();
    altera(*w, 9708, [&](cte::TF_CteDetalhe& ed) {
        selectPage(ed.tbsServicosImpostos);
        // The pairs sit on both sides of the limit: -0,01 is the smallest negative amount with two
        // decimals and 0 is the first value accepted. The amounts use a decimal comma because they
        // are typed into the edit.
        for (const auto& [valor, aceito] :
             {std::pair{"-100", false}, std::pair{"-0,01", false}, std::pair{"0", true}, std::pair{"25,50", true}}) {
            SCOPED_TRACE(valor);
            whenShown<cte::TF_CteDetalheServico>([&](cte::TF_CteDetalheServico& d) {
                typeAndLeave(d.edtServico, QStringLiteral("9601"));
                typeAndLeave(d.edtValor, QLatin1String(valor));
                // An answer is queued only where a refusal is expected. The check for pending
                // dialogs after the click then proves that the message came.
                if (!aceito)
                    session->dialogs.answer(ui::mrOk,
                                            QStringLiteral("Atenção! O valor do componente não pode ser negativo!"));
                click(d.B_Grava);
                if (!aceito) {
                    EXPECT_EQ(d.MainTable->state(), db::DatasetState::Insert);
                    // A refused save leaves the dialog open with its row in insert, so the test
                    // has to close it or the click below would not return.
                    giveUp(d);
                }
            });
            click(ed.btnInserirServicos);
            EXPECT_EQ(session->dialogs.pending(), 0);
        }
        closeEditor(ed);
    });
    EXPECT_EQ(value(QStringLiteral("SELECT string_agg(valor::text, ',' ORDER BY valor) FROM "
                                   "talmo_fis.cte_servico_componente WHERE id_cte = 9708")),
              QStringLiteral("0.00,25.50"));
    // The total is the sum of the two accepted rows, 0 + 25.50. The refused amounts must not have
    // touched it.
    EXPECT_EQ(value(QStringLiteral("SELECT valor_prestacao_servico_total FROM talmo_fis.cte WHERE id_cte = 9708")),
              QStringLiteral("25.50"));
}

// After an insert, an alter and a delete the row shows the database's totals: the components' sum and the
// taxes recomputed on it. The delete stores nothing of the CTe.
TEST_F(CteEditorServicesTest, AfterEachChangeTheTotalsShownAreTheDatabases)
{
    addTaxedCte(9702);
    // The first component goes straight into the table, before the editor opens, so the first
    // comparison covers totals that the editor only had to load.
    exec(QStringLiteral("INSERT INTO talmo_fis.cte_servico_componente (id_cte_servico, id_cte, "
                        "id_componente_transporte, valor) VALUES (97021, 9702, 9602, 86.40)"));
    auto w = openRegister();
    altera(*w, 9702, [&](cte::TF_CteDetalhe& ed) {
        selectPage(ed.tbsServicosImpostos);
        EXPECT_EQ(shown(ed), stored(9702));
        // On 86.40 the 12 % ICMS is 10.368, stored as 10.37. PIS at 1.65 % is 1.4256, stored as
        // 1.43, and COFINS at 7.60 % is 6.5664, stored as 6.57.
        EXPECT_EQ(stored(9702), QStringLiteral("86.40/86.40/86.40/10.37/86.40/1.43/6.57"));

        whenShown<cte::TF_CteDetalheServico>([&](cte::TF_CteDetalheServico& d) {
            typeAndLeave(d.edtServico, QStringLiteral("9601"));
            typeAndLeave(d.edtValor, QStringLiteral("1000,10"));
            click(d.B_Grava);
        });
        click(ed.btnInserirServicos);
        // The sum is now 86.40 + 1000.10 = 1086.50. The taxes are worked out on the whole sum and
        // not added up per component: 130.38, then 17.92725 to 17.93 and 82.574 to 82.57.
        EXPECT_EQ(stored(9702), QStringLiteral("1086.50/1086.50/1086.50/130.38/1086.50/17.93/82.57"));
        EXPECT_EQ(shown(ed), stored(9702));
        EXPECT_EQ(ed.grdServicos->footerText(ed.grdServicos->columnByField(QStringLiteral("VALOR"))),
                  QStringLiteral("1.086,50"));

        // The name is already there when the dialog opens on an existing row, before any edit has
        // been left.
        whenShown<cte::TF_CteDetalheServico>([&](cte::TF_CteDetalheServico& d) {
            EXPECT_EQ(d.txtServico->caption(), QStringLiteral("FRETE PESO T"));
            typeAndLeave(d.edtValor, QStringLiteral("0,05"));
            click(d.B_Grava);
        });
        // Double-clicking a cell opens the component of that row for change, so the row is looked
        // up by material first.
        doubleClickCell(ed.grdServicos, rowOf(ed, 9601), ed.grdServicos->column(0));
        // The sum drops to 86.40 + 0.05 = 86.45. ICMS is 10.374, PIS 1.426425 and COFINS 6.5702,
        // which round to the same taxes as at the start.
        EXPECT_EQ(stored(9702), QStringLiteral("86.45/86.45/86.45/10.37/86.45/1.43/6.57"));
        EXPECT_EQ(shown(ed), stored(9702));

        // an unsaved change of the CTe stays unsaved through the delete
        field(ed, "PRODUTO_PREDOMINANTE").setAsString(QStringLiteral("MILHO"));
        // The delete button works on the focused row, so the focus is put on material 9602 and
        // only the 0.05 component remains.
        ed.grdServicos->setFocusedRow(rowOf(ed, 9602));
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
        click(ed.btnExcluirServicos);
        // ICMS on 0.05 is 0.006 and rounds up to 0.01, while PIS (0.000825) and COFINS (0.0038)
        // round down to 0.00.
        EXPECT_EQ(stored(9702), QStringLiteral("0.05/0.05/0.05/0.01/0.05/0.00/0.00"));
        EXPECT_EQ(shown(ed), stored(9702));
        // The dash stands for null, so the predominant product typed before the delete has not
        // reached the database.
        EXPECT_EQ(value(QStringLiteral("SELECT coalesce(produto_predominante, '-') FROM talmo_fis.cte WHERE "
                                       "id_cte = 9702")),
                  QStringLiteral("-"));
        // Refreshing the totals after the delete must not reload the whole row, or the typed
        // product would be lost here.
        EXPECT_EQ(field(ed, "PRODUTO_PREDOMINANTE").asString(), QStringLiteral("MILHO"));
        closeEditor(ed);
    });
}

// A complement's totals are typed: each emptied one becomes 0 on leaving; a normal CTe's stays empty.
TEST_F(CteEditorServicesTest, OnAComplementAnEmptiedTotalBecomesZero)
{
    struct Case {
        int tipoCte;
        const char* expected; // both totals after emptying and leaving ("-" null)
    };
    // On a normal CTe the first total is read-only, so trying to empty it leaves 100.00. The
    // second can be emptied and stays null. On the complement both can be emptied and both come
    // back as 0.00.
    const Case cases[] = {{1, "0.00/0.00"}, {0, "100.00/-"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tipoCte);
        // Both cases use id 9703, so the CTe of the previous case has to go before the next one is
        // added.
        exec(QStringLiteral("DELETE FROM talmo_fis.cte"));
        addTaxedCte(9703, {{QStringLiteral("tipo_cte"), QString::number(c.tipoCte)},
                           {QStringLiteral("valor_prestacao_servico_total"), QStringLiteral("100")},
                           {QStringLiteral("valor_prestacao_serv_receber"), QStringLiteral("100")}});
        auto w = openRegister();
        altera(*w, 9703, [&](cte::TF_CteDetalhe& ed) {
            selectPage(ed.tbsServicosImpostos);
            selectPage(ed.tbsImpostosGeral);
            selectPage(ed.tbsPrestacaoServico);
            EXPECT_EQ(ed.edtValorPrestacaoServico->readOnly(), c.tipoCte != 1);
            typeAndLeave(ed.edtValorPrestacaoServico, QString());
            typeAndLeave(ed.dbeValorServicoReceber, QString());
            // Null and zero have to stay apart here, since they are the very difference between
            // the two cases. Null is written as a dash and a value with two decimals.
            const auto text = [&](const char* f) {
                const db::Field& v = field(ed, f);
                return v.isNull() ? QStringLiteral("-")
                                  : db::formatDecimal(QStringLiteral("0.00"), v.asDecimal()).replace(u',', u'.');
            };
            EXPECT_EQ(text("VALOR_PRESTACAO_SERVICO_TOTAL") + u'/' + text("VALOR_PRESTACAO_SERV_RECEBER"),
                      QLatin1String(c.expected));
            closeEditor(ed);
        });
    }
}

// The picture of "Serviços" with two components and their sum.
TEST_F(CteEditorServicesTest, PictureOfTheServicesWithTheirComponents)
{
    addTaxedCte(9704);
    // The two amounts give 4500.00 + 350.25 = 4850.25, which the total's edit must show with
    // thousands separator and decimal comma as 4.850,25.
    exec(QStringLiteral("INSERT INTO talmo_fis.cte_servico_componente (id_cte_servico, id_cte, "
                        "id_componente_transporte, valor) VALUES (97041, 9704, 9601, 4500.00), "
                        "(97042, 9704, 9602, 350.25)"));
    auto w = openRegister();
    altera(*w, 9704, [&](cte::TF_CteDetalhe& ed) {
        selectPage(ed.tbsServicosImpostos);
        // Lets the events waiting after the page change be handled before the grid is read and the
        // picture taken.
        processEvents();
        ASSERT_EQ(ed.grdServicos->rowCount(), 2);
        EXPECT_EQ(ed.grdServicos->rowText(0, ed.grdServicos->column(2)), QStringLiteral("4.500,00"));
        EXPECT_EQ(ed.edtValorPrestacaoServico->text(), QStringLiteral("4.850,25"));
        // Only an empty picture fails. Its look is not compared with anything, so a changed layout
        // must be judged by eye.
        EXPECT_FALSE(isBlank(grab(&ed, picture(QStringLiteral("cte_editor_servicos.png")))));
        closeEditor(ed);
    });
}

// ---- the complement-of-values dialog, opened as no control of the editor does: NovoRegistro on its list

class CteEditorComplementTest : public CteEditorServicesTest {
protected:
    // Checks the three component buttons together. The tests expect insert alone on an empty list
    // and all three once there is a component.
    static void buttons(cte::TF_CteDetalheComplemento& d, bool insert, bool alter, bool remove)
    {
        EXPECT_EQ(d.btnInserirComponente->enabled(), insert);
        EXPECT_EQ(d.btnAlterarComponente->enabled(), alter);
        EXPECT_EQ(d.btnExcluirComponente->enabled(), remove);
    }
    // Prepares the expense search that the next click on insert or alter opens. A null code
    // cancels that search. The code is captured by value because the handler runs after this
    // function has returned.
    void chooseExpense(const QVariant& code)
    {
        whenShown<frame::TF_PesquisaGlobal5>([code](frame::TF_PesquisaGlobal5& s) {
            if (code.isNull()) {
                s.B_CancelaClick();
                return;
            }
            ASSERT_TRUE(s.Query->locate(QStringLiteral("Código"), code));
            s.B_OKClick();
        });
    }
    // Counts the whole table and not the components of one complement, so the numbers expected
    // below hold only while no other test's components are in it.
    static int components() { return count(QStringLiteral("talmo_fis.cte_complemento_componente")); }
};

// Follows one new complement through its dialog: first the lock on the ICMS edits, then inserting,
// altering and deleting a component. Each step checks the database as well as the state of the
// datasets, since components are stored without waiting for the dialog's own save.
TEST_F(CteEditorComplementTest, SimplesLocksTheIcmsGroupAndComponentsAreStoredAtOnce)
{
    addTaxedCte(9705, {{QStringLiteral("tipo_cte"), QStringLiteral("1")}});
    auto w = openRegister();
    altera(*w, 9705, [&](cte::TF_CteDetalhe& ed) {
        // This whole block runs inside the NovoRegistro call near the end of the test, which opens
        // the dialog and returns when it is closed.
        whenShown<cte::TF_CteDetalheComplemento>([&](cte::TF_CteDetalheComplemento& d) {
            EXPECT_EQ(d.caption(), QStringLiteral("Detalhes CT-e Complemento"));
            EXPECT_TRUE(d.edtChaveAcesso->focused());
            EXPECT_EQ(d.MainTable->fieldByName(QStringLiteral("SIMPLES_NACIONAL_ICMS")).asInteger(), 0);
            const QColor white = ui::colorFromName(QStringLiteral("clWhite"));
            const QColor grey = ui::colorFromName(QStringLiteral("clBtnFace"));
            const ui::DBEdit* icms[] = {d.edtSituacaoTributaria, d.edtBaseCalculo, d.edtAliquota, d.edtAliquotaReducao,
                                        d.edtValorImposto};
            // The box starts at 0, so the first click turns Simples on and the second turns it off
            // again. The order matters, because the steps that follow type into an edit of the
            // group and need it unlocked.
            for (bool simples : {true, false}) {
                SCOPED_TRACE(simples);
                click(d.chkSimplesNacional);
                EXPECT_EQ(d.MainTable->fieldByName(QStringLiteral("SIMPLES_NACIONAL_ICMS")).asInteger(),
                          simples ? 1 : 0);
                for (const ui::DBEdit* e : icms) {
                    EXPECT_EQ(e->readOnly(), simples) << e->name().toStdString();
                    EXPECT_EQ(e->color(), simples ? grey : white) << e->name().toStdString();
                }
                EXPECT_EQ(d.btnPesquisaSituacaoTributaria->enabled(), !simples);
            }
            typeAndLeave(d.edtSituacaoTributaria, QStringLiteral("00"));
            EXPECT_EQ(d.txtSituacaoTributaria->caption(), QStringLiteral("TRIBUTADA INTEGRALMENTE"));
            typeAndLeave(d.edtValor, QStringLiteral("180"));

            // empty list: insert only; a search with nothing chosen does nothing
            buttons(d, true, false, false);
            // Null makes the prepared search cancel. Neither the complement nor a component may
            // come into being from a search without a choice.
            chooseExpense(QVariant());
            click(d.btnInserirComponente);
            EXPECT_EQ(d.MainTable->state(), db::DatasetState::Insert);
            EXPECT_EQ(count(QStringLiteral("talmo_fis.cte_complemento")), 0);
            EXPECT_EQ(d.Q_Componentes->state(), db::DatasetState::Browse);

            // a type: the complement stored and back in edit, a component of that type stored once posted
            chooseExpense(961);
            click(d.btnInserirComponente);
            // A component row carries the id of its complement, so choosing a type first stores
            // the complement with the 180.00 typed so far. It then returns to edit, and the user
            // can go on with it.
            EXPECT_EQ(d.MainTable->state(), db::DatasetState::Edit);
            EXPECT_EQ(value(QStringLiteral("SELECT concat_ws('/', id_cte, valor, cst_icms, simples_nacional_icms) "
                                           "FROM talmo_fis.cte_complemento")),
                      QStringLiteral("9705/180.00/00/0"));
            // So far the component exists only as a new row in the dataset, with its expense type
            // filled in. It still lacks its amount, and the test posts it below.
            EXPECT_EQ(d.Q_Componentes->state(), db::DatasetState::Insert);
            EXPECT_EQ(d.Q_Componentes->fieldByName(QStringLiteral("DESCRICAO_TIPO_DESPESA")).asString(),
                      QStringLiteral("DESCARGA T"));
            activate(d); // the search window took the activation
            EXPECT_TRUE(d.grdComponentes->focused());
            d.Q_Componentes->fieldByName(QStringLiteral("VALOR")).setAsString(QStringLiteral("120,10"));
            d.Q_Componentes->post();
            EXPECT_EQ(value(QStringLiteral("SELECT string_agg(sequencial_tipo_despesa || '/' || valor, ',') "
                                           "FROM talmo_fis.cte_complemento_componente")),
                      QStringLiteral("961/120.10"));
            // Posting alone must bring the component to the database. No change may be left
            // waiting for the save of the dialog.
            EXPECT_FALSE(d.Q_Componentes->updatesPending());
            buttons(d, true, true, true);

            // alter: another type for the current component
            chooseExpense(962);
            // Only the type is exchanged. The search puts the component in edit and the post
            // stores it, so the amount of 120.10 must still be there with type 962.
            click(d.btnAlterarComponente);
            EXPECT_EQ(d.Q_Componentes->state(), db::DatasetState::Edit);
            d.Q_Componentes->post();
            EXPECT_EQ(value(QStringLiteral("SELECT string_agg(sequencial_tipo_despesa || '/' || valor, ',') "
                                           "FROM talmo_fis.cte_complemento_componente")),
                      QStringLiteral("962/120.10"));
            EXPECT_EQ(d.grdComponentes->footerText(d.grdComponentes->columnByField(QStringLiteral("VALOR"))),
                      QStringLiteral("120,10"));

            // delete: No keeps it, Yes deletes it at once
            session->dialogs.answer(ui::mrNo, QStringLiteral("Deseja excluir o registro?"));
            click(d.btnExcluirComponente);
            EXPECT_EQ(components(), 1);
            session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja excluir o registro?"));
            click(d.btnExcluirComponente);
            EXPECT_EQ(components(), 0);
            // With the last component gone, the buttons must be back as they were for the empty
            // list.
            buttons(d, true, false, false);
            EXPECT_FALSE(isBlank(grab(&d, picture(QStringLiteral("cte_detalhe_complemento.png")))));
            // The complement is still in edit after having been stored, so it is cancelled before
            // the dialog closes.
            giveUp(d);
        });
        // The dialog is opened directly on the editor's list, and the handler above must already
        // be registered at this point.
        cte::F_CteDetalheComplemento->NovoRegistro(ed.Q_CteComplemento);
        EXPECT_EQ(session->modal.pending(), 0);
        closeEditor(ed);
    });
}

// The dialog reopens the components of the complement row it shows.
TEST_F(CteEditorComplementTest, OnShowTheDialogReadsTheRowsComponents)
{
    addTaxedCte(9706, {{QStringLiteral("tipo_cte"), QStringLiteral("1")}});
    // The complements differ in all that is checked: 97061 has Simples on and two components, 20 +
    // 30 = 50, and 97062 has it off and a single component of 60. Components left over from the
    // other row would show in both count and sum.
    exec(QStringLiteral(
        "INSERT INTO talmo_fis.cte_complemento (id_cte_complemento, id_cte, valor, simples_nacional_icms) VALUES "
        "(97061, 9706, 50, 1), (97062, 9706, 60, 0);"
        "INSERT INTO talmo_fis.cte_complemento_componente (id_cte_complemento_componente, id_cte_complemento, "
        "sequencial_tipo_despesa, valor) VALUES (970611, 97061, 961, 20), (970612, 97061, 962, 30), "
        "(970621, 97062, 962, 60)"));
    auto w = openRegister();
    altera(*w, 9706, [&](cte::TF_CteDetalhe& ed) {
        ASSERT_EQ(ed.Q_CteComplemento->recordCount(), 2);
        // Record numbers start at 1. The second round opens the same dialog again after it has
        // shown the first row, which is where a list that is not reopened would be noticed.
        for (int row : {1, 2}) {
            SCOPED_TRACE(row);
            // The dialog works on the current row of the list it is given, so the cursor is placed
            // before the call.
            ed.Q_CteComplemento->setRecNo(row);
            whenShown<cte::TF_CteDetalheComplemento>([&](cte::TF_CteDetalheComplemento& d) {
                EXPECT_EQ(d.Q_Componentes->recordCount(), row == 1 ? 2 : 1);
                EXPECT_EQ(d.grdComponentes->footerText(d.grdComponentes->columnByField(QStringLiteral("VALOR"))),
                          row == 1 ? QStringLiteral("50,00") : QStringLiteral("60,00"));
                EXPECT_EQ(d.edtBaseCalculo->readOnly(), row == 1); // the first is under Simples Nacional
                // Both rows already have components, so all three buttons are available as soon as
                // the dialog is shown, without any click.
                buttons(d, true, true, true);
                giveUp(d);
            });
            // Opens the dialog on the existing row, whereas the test before used NovoRegistro to
            // start a new one.
            cte::F_CteDetalheComplemento->AlteraRegistro(ed.Q_CteComplemento);
        }
        closeEditor(ed);
    });
}

} // namespace
