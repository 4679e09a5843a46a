// The cargo and toll-voucher lists of the editor with their dialogs, driven as a user does: the unit code and
// its name, the checks of a posted row and their boxes, the CTe stored first where the list says, the lists
// shut on a released CTe, and a failing store that leaves the dialog in edit.
#include "cte/editor/dialogs/tf_cte_detalhe_carga.h"
#include "cte/editor/dialogs/tf_cte_detalhe_complemento.h"
#include "cte/editor/dialogs/tf_cte_detalhe_servico.h"
#include "cte/editor/dialogs/tf_cte_detalhe_vale_pedagio.h"
#include "frame/bases/editor_saving.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/query.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/db_text.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/keys.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/cte/editor/cte_editor_fixture.h"
#include <QPointer>

using namespace ui::testing;

namespace {

using Kind = ui::MsgKind;

// Adds to the editor fixture a CNPJ mask in the configuration table and shortcuts for scripting
// modal dialogs. An opening click does not return until its dialog has closed, so the tests queue
// the dialog's actions first, click afterwards, and then check that nothing is left pending.
class CteEditorCargoTest : public CteEditorTest {
protected:
    void SetUp() override
    {
        CteEditorTest::SetUp();
        // The voucher test relies on this mask: the digits 24567890000186 are shown as
        // 24.567.890/0001-86 but stored without punctuation.
        exec(QStringLiteral("INSERT INTO talmo.config_talmo (mascara_cnpj) VALUES ('99.999.999/9999-99;0;_')"));
    }
    void TearDown() override
    {
        // The row lives in the database and not in the fixture, so left behind it would be joined
        // by a second one from the next test's SetUp.
        exec(QStringLiteral("DELETE FROM talmo.config_talmo"));
        CteEditorTest::TearDown();
    }
    template <class T>
    void whenShown(std::function<void(T&)> act)
    {
        // The action serves one showing of a form of type T. It may capture locals of the test by
        // reference, because it runs inside the click or key press that opens the form, while
        // those locals are still alive.
        session->modal.once<T>(std::move(act));
    }
    // Leaves a dialog without storing its row.
    static void giveUp(frame::TF_DetailGrid5& d)
    {
        // Cancelling first means close meets no unsaved row; a dialog that is not editing goes
        // straight to close.
        if (frame::isEditing(d.MainTable))
            d.MainTable->cancel();
        d.close();
    }
    // Valid only after at least one message box was shown, since back() on an empty list is
    // undefined.
    Kind lastKind() const { return session->dialogs.shown().back().kind; }
    static QString stored(const QString& sql) { return value(sql); }
};

// The unit typed in the dialog of an existing cargo row ("01", KG): what the dialog shows after leaving the
// field and the TIPO_MEDIDA the save stores; an empty unit is refused and the dialog stays in edit.
TEST_F(CteEditorCargoTest, TheUnitCodeIsWrittenWithTwoDigitsAndNamesTheStoredUnit)
{
    struct Case {
        const char* typed;
        const char* shownCode;
        const char* shownName;  // nullptr: not looked at
        const char* storedTipo; // nullptr: refused
    };
    // "5" is padded to "05" and finds MMBTU, which is stored. "07" and "A" match no unit: the name
    // shown goes blank, yet the save is accepted and keeps the old KG, giving "07/KG" and "A/KG".
    // The empty code is refused.
    const Case cases[] = {
        {"5", "05", "MMBTU", "MMBTU"},
        {"07", "07", "", "KG"},
        {"A", "A", "", "KG"},
        {"", "", nullptr, nullptr},
    };
    addCte(9901);
    auto w = openRegister();
    altera(*w, 9901, [&](cte::TF_CteDetalhe& ed) {
        selectPage(ed.tbsCteNormal);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            // Puts the row back to 01/KG with 10 for each case, so that no case sees what the one
            // before it stored.
            exec(QStringLiteral("DELETE FROM talmo_fis.cte_carga WHERE id_cte = 9901;"
                                "INSERT INTO talmo_fis.cte_carga (id_cte_carga, id_cte, codigo_unidade_medida, "
                                "tipo_medida, quantidade) VALUES (99011, 9901, '01', 'KG', 10)"));
            // The rows were replaced behind the dataset's back; reopening makes the editor read
            // the new one before the dialog is opened on it.
            ed.Q_CteCarga->close();
            ed.Q_CteCarga->open();
            whenShown<cte::TF_CteDetalheCarga>([&](cte::TF_CteDetalheCarga& d) {
                EXPECT_EQ(d.caption(), QStringLiteral("Detalhe CT-e Carga"));
                EXPECT_TRUE(d.edtUnidadeMedida->focused());
                EXPECT_EQ(d.txtUnidadeMedida->caption(), QStringLiteral("KG"));
                // Leaving the field is what triggers the padding and the name lookup, so the
                // checks below have to come after it.
                typeAndLeave(d.edtUnidadeMedida, QLatin1String(c.typed));
                EXPECT_EQ(d.edtUnidadeMedida->text(), QLatin1String(c.shownCode));
                if (c.shownName)
                    EXPECT_EQ(d.txtUnidadeMedida->caption(), QLatin1String(c.shownName));
                // Queued before the click because the box opens, and must be answered, while the
                // click is still running.
                if (!c.storedTipo)
                    session->dialogs.answer(ui::mrOk,
                                            QStringLiteral("ATENÇÃO: É necessário informar a unidade de medida!"));
                click(d.B_Grava);
                // After a refusal the dialog is still open with its row in edit. It has to be
                // given up here, or the click on btnAlterarCarga would never return. In the
                // accepted cases the save itself ends the dialog.
                if (!c.storedTipo) {
                    EXPECT_EQ(lastKind(), Kind::Information);
                    EXPECT_EQ(d.MainTable->state(), db::DatasetState::Edit);
                    giveUp(d);
                }
            });
            click(ed.btnAlterarCarga);
            EXPECT_EQ(session->modal.pending(), 0);
            // Compares code and name as one text: "5" must give 05/MMBTU, while the refused empty
            // code must leave 01/KG untouched.
            EXPECT_EQ(stored(QStringLiteral("SELECT codigo_unidade_medida || '/' || tipo_medida FROM "
                                            "talmo_fis.cte_carga WHERE id_cte = 9901")),
                      c.storedTipo ? QLatin1String(c.shownCode) + u'/' + QLatin1String(c.storedTipo)
                                   : QStringLiteral("01/KG"));
        }
        closeEditor(ed);
    });
}

// From a new CTe not yet stored: the insert stores the CTe first; the search lists the six units; a quantity
// of 0 or below is refused with the information box; the row is stored with the chosen unit's name.
TEST_F(CteEditorCargoTest, AnInsertFromANewCteStoresItFirstAndRefusesQuantitiesNotAboveZero)
{
    auto w = openRegister();
    novo(*w, [&](cte::TF_CteDetalhe& ed) {
        // The new row already has its key before it is stored, so the id can be used to look for
        // it in the database later.
        const qint64 id = field(ed, "ID_CTE").asInteger();
        selectPage(ed.tbsCteNormal);
        whenShown<cte::TF_CteDetalheCarga>([&](cte::TF_CteDetalheCarga& d) {
            // Checked while the dialog is open and before its own row is saved, which shows that
            // the CTe was stored ahead of the dialog and not together with the cargo row.
            EXPECT_EQ(count(QStringLiteral("talmo_fis.cte WHERE id_cte = %1").arg(id)), 1);
            // A modal within a modal: this action is queued from inside the cargo dialog and runs
            // when F3 opens the search further down.
            whenShown<frame::TF_PesquisaGlobal5>([](frame::TF_PesquisaGlobal5& s) {
                QStringList linhas;
                for (s.Query->first(); !s.Query->eof(); s.Query->next())
                    linhas << s.Query->field(0).asString() + u' ' + s.Query->field(1).asString();
                EXPECT_EQ(linhas, (QStringList{QStringLiteral("00 M3"), QStringLiteral("01 KG"),
                                               QStringLiteral("02 TON"), QStringLiteral("03 UNIDADE"),
                                               QStringLiteral("04 LITROS"), QStringLiteral("05 MMBTU")}));
                // The loop above left the query at its end, so the wanted unit has to be located
                // before the choice is confirmed. The column goes by its displayed title, accent
                // included.
                ASSERT_TRUE(s.Query->locate(QStringLiteral("Código"), QStringLiteral("02")));
                s.B_OKClick();
            });
            focus(d.edtUnidadeMedida);
            pressKey(ui::VK_F3);
            EXPECT_EQ(d.txtUnidadeMedida->caption(), QStringLiteral("TON"));
            // Six units make six SELECTs, joined by five UNION ALL.
            EXPECT_EQ(d.SQL.count(QStringLiteral("UNION ALL")), 5);
            // none or zero: informed; below zero: a message of its own
            const std::pair<const char*, QString> cases[] = {
                {"", QStringLiteral("ATENÇÃO: É necessário informar a quantidade!")},
                {"0", QStringLiteral("ATENÇÃO: É necessário informar a quantidade!")},
                {"-1", QStringLiteral("ATENÇÃO: A quantidade não pode ser negativa!")},
                {"-0,0001", QStringLiteral("ATENÇÃO: A quantidade não pode ser negativa!")},
            };
            // The four values go through the same unsaved row, one after another. "-0,0001" is the
            // smallest step below zero that four decimals can hold, so it shows that the sign is
            // tested without rounding to zero first.
            for (const auto& [q, message] : cases) {
                SCOPED_TRACE(q);
                typeAndLeave(d.edtQuantidade, QLatin1String(q));
                session->dialogs.answer(ui::mrOk, message);
                click(d.B_Grava);
                EXPECT_EQ(lastKind(), Kind::Information);
                // Still Insert: the refusal comes before anything is posted, so the next quantity
                // can be typed into the same row.
                EXPECT_EQ(d.MainTable->state(), db::DatasetState::Insert);
            }
            typeAndLeave(d.edtQuantidade, QStringLiteral("12,5"));
            click(d.B_Grava);
        });
        click(ed.btnInserirCarga);
        EXPECT_EQ(session->modal.pending(), 0);
        // Storing the CTe early does not finish the editing; the editor is in Edit and no longer
        // in Insert, so later changes update the stored row.
        EXPECT_EQ(ed.MainTable->state(), db::DatasetState::Edit);
        // string_agg puts the rows into one text, so a row left by a refused attempt would show up
        // after a comma. The typed 12,5 comes back as 12.5000.
        EXPECT_EQ(stored(QStringLiteral("SELECT string_agg(codigo_unidade_medida || '/' || tipo_medida || '/' || "
                                        "quantidade, ',') FROM talmo_fis.cte_carga WHERE id_cte = %1")
                             .arg(id)),
                  QStringLiteral("02/TON/12.5000"));
        EXPECT_EQ(ed.grdCarga->rowText(0, ed.grdCarga->column(1)), QStringLiteral("TON"));
        closeEditor(ed);
    });
}

// The toll voucher: type and combination may stay empty; each of the four other fields is required (error
// box); the CNPJs carry the installation's mask.
TEST_F(CteEditorCargoTest, ATollVoucherNeedsItsFourFieldsAndShowsItsCodes)
{
    struct Case {
        const char* missing; // the field left empty (nullptr: none)
    };
    // The first four cases leave out one field each and end in a refusal. The complete one comes
    // last and is the only one that stores a row.
    const Case cases[] = {
        {"CNPJ_FORNECEDOR"}, {"NUMERO_COMPROVANTE"}, {"CNPJ_PAGAMENTO"}, {"VALOR_VALE_PEDAGIO"}, {nullptr}};
    addCte(9902);
    auto w = openRegister();
    altera(*w, 9902, [&](cte::TF_CteDetalhe& ed) {
        selectPage(ed.tbsTransporte);
        selectPage(ed.tbsValePedagio);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.missing ? c.missing : "none");
            whenShown<cte::TF_CteDetalheValePedagio>([&](cte::TF_CteDetalheValePedagio& d) {
                EXPECT_EQ(d.caption(), QStringLiteral("Detalhes CT-e Vale Pedagio"));
                EXPECT_TRUE(d.edtCnpjFornecedor->focused());
                // Ties each column to its input and a valid text. The proof number is typed in
                // lower case on purpose: it is expected back as VP-77.
                const struct {
                    const char* column;
                    ui::DBEdit* edit;
                    const char* text;
                } inputs[] = {{"CNPJ_FORNECEDOR", d.edtCnpjFornecedor, "12345678000195"},
                              {"NUMERO_COMPROVANTE", d.edtNumeroComprovante, "vp-77"},
                              {"CNPJ_PAGAMENTO", d.edtCnpjPagamento, "24567890000186"},
                              {"VALOR_VALE_PEDAGIO", d.edtValorValePedagio, "86,40"}};
                // Fills in everything but the field under test, so the refusal can have no other
                // cause.
                for (const auto& i : inputs)
                    if (!c.missing || qstrcmp(c.missing, i.column) != 0)
                        typeAndLeave(i.edit, QLatin1String(i.text));
                if (c.missing) {
                    session->dialogs.answer(ui::mrOk,
                                            QStringLiteral("Todos os campos são de preenchimento obrigatório"));
                    click(d.B_Grava);
                    EXPECT_EQ(lastKind(), Kind::Error);
                    EXPECT_EQ(d.MainTable->state(), db::DatasetState::Insert);
                    giveUp(d);
                    // Leaves this dialog's action only; the loop over the cases goes on with the
                    // next missing field.
                    return;
                }
                EXPECT_EQ(d.lcbTipo->text(), QString());
                EXPECT_EQ(d.lcbCombinacaoVeicular->text(), QString());
                // Looks at the displayed text, which carries the mask; the stored value checked
                // after the loop is digits only.
                EXPECT_EQ(d.edtCnpjPagamento->shownText(), QStringLiteral("24.567.890/0001-86"));
                click(d.B_Grava);
            });
            click(ed.btnInserirValePedagio);
            EXPECT_EQ(session->modal.pending(), 0);
        }
        // concat_ws skips nulls, so without the coalesce an empty type or combination would vanish
        // from the text. The two dashes prove that both were stored as null. One entry also proves
        // that the four refused rows were dropped.
        EXPECT_EQ(stored(QStringLiteral(
                      "SELECT string_agg(concat_ws('/', cnpj_fornecedor, numero_comprovante, "
                      "cnpj_pagamento, valor_vale_pedagio, coalesce(tipo, '-'), coalesce(combinacao_veicular, '-')), "
                      "',') FROM talmo_fis.cte_vale_pedagio WHERE id_cte = 9902")),
                  QStringLiteral("12345678000195/VP-77/24567890000186/86.40/-/-"));
        EXPECT_EQ(ed.grdValePedagio->rowText(0, ed.grdValePedagio->column(3)), QStringLiteral("86,40"));
        closeEditor(ed);
    });
}

// Only the toll insert stores the CTe first: alter and delete (popup keys, double click) leave the CTe's
// unsaved changes unsaved. The type box shows code and description.
TEST_F(CteEditorCargoTest, AlteringOrDeletingATollVoucherLeavesTheCteUnsaved)
{
    addCte(9903);
    // Two vouchers with different jobs: VP-1 has both codes and gets altered, VP-2 has none and
    // gets deleted.
    exec(QStringLiteral("INSERT INTO talmo_fis.cte_vale_pedagio (id_cte_vale_pedagio, id_cte, cnpj_fornecedor, "
                        "numero_comprovante, cnpj_pagamento, valor_vale_pedagio, tipo, combinacao_veicular) VALUES "
                        "(99031, 9903, '12345678000195', 'VP-1', '24567890000186', 10.00, '01', '07'), "
                        "(99032, 9903, '12345678000195', 'VP-2', '24567890000186', 20.00, NULL, NULL)"));
    auto w = openRegister();
    altera(*w, 9903, [&](cte::TF_CteDetalhe& ed) {
        selectPage(ed.tbsTransporte);
        selectPage(ed.tbsValePedagio);
        // Changes the CTe in the editor without saving it. From here on, reading SOJA from the
        // database means that something stored the CTe.
        field(ed, "PRODUTO_PREDOMINANTE").setAsString(QStringLiteral("SOJA"));
        const auto produto = [] {
            return stored(QStringLiteral("SELECT coalesce(produto_predominante, '-') FROM talmo_fis.cte "
                                         "WHERE id_cte = 9903"));
        };
        // Taken after the change in the editor, so it also serves as the value that alter and
        // delete must leave in place.
        const QString before = produto();
        whenShown<cte::TF_CteDetalheValePedagio>([&](cte::TF_CteDetalheValePedagio& d) {
            EXPECT_EQ(d.lcbTipo->text(), QStringLiteral("01 - TAG"));
            EXPECT_EQ(d.lcbCombinacaoVeicular->text(), QStringLiteral("07 - Veículo Comercial 5 eixos"));
            typeAndLeave(d.edtValorValePedagio, QStringLiteral("11,50"));
            click(d.B_Grava);
        });
        doubleClickCell(ed.grdValePedagio, 0, ed.grdValePedagio->column(0));
        // The second way into the same dialog, the Return key; opening it is enough here, so its
        // row is given up unchanged.
        whenShown<cte::TF_CteDetalheValePedagio>([&](cte::TF_CteDetalheValePedagio& d) { giveUp(d); });
        focus(ed.grdValePedagio);
        pressKey(ui::VK_RETURN);
        EXPECT_EQ(session->modal.pending(), 0);
        // Rows count from 0, so this is VP-2. Without the move the delete would not be sure to hit
        // the voucher meant for it.
        ed.grdValePedagio->setFocusedRow(1);
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
        focus(ed.grdValePedagio);
        pressKey(ui::VK_DELETE, ui::ssCtrl);
        // A store of the CTe by the double click, the Return key or the delete would show here as
        // SOJA.
        EXPECT_EQ(produto(), before);
        // VP-1 went from 10.00 to 11.50 and VP-2 is gone, so the vouchers were written even though
        // the CTe was not.
        EXPECT_EQ(stored(QStringLiteral("SELECT string_agg(numero_comprovante || '/' || valor_vale_pedagio, ',') "
                                        "FROM talmo_fis.cte_vale_pedagio WHERE id_cte = 9903")),
                  QStringLiteral("VP-1/11.50"));
        // the insert stores it
        whenShown<cte::TF_CteDetalheValePedagio>([&](cte::TF_CteDetalheValePedagio& d) { giveUp(d); });
        // The voucher dialog is given up, yet SOJA is in the database afterwards: the CTe is
        // stored before the dialog opens, whatever becomes of the voucher.
        focus(ed.grdValePedagio);
        pressKey(ui::VK_INSERT);
        EXPECT_EQ(produto(), QStringLiteral("SOJA"));
        closeEditor(ed);
    });
}

// A released CTe shuts every list: buttons, popup keys, double clicks and the handlers themselves do nothing.
TEST_F(CteEditorCargoTest, OnAReleasedCteEveryListHandlerDoesNothing)
{
    addCte(9904, {{QStringLiteral("fechado"), QStringLiteral("1")}});
    // One row for each of the three lists. The component and its material share the key 99041 and
    // are not cleared by the fixture's SetUp, hence ON CONFLICT DO NOTHING, which lets the test
    // run again on the same database.
    exec(QStringLiteral(
        "INSERT INTO talmo_fis.cte_carga (id_cte_carga, id_cte, codigo_unidade_medida, tipo_medida, quantidade) "
        "VALUES (99041, 9904, '01', 'KG', 10);"
        "INSERT INTO talmo_fis.cte_vale_pedagio (id_cte_vale_pedagio, id_cte, cnpj_fornecedor, numero_comprovante, "
        "cnpj_pagamento, valor_vale_pedagio) VALUES (99041, 9904, '1', 'VP', '2', 1);"
        "INSERT INTO talmo_fis.cte_componente_transporte (id_cte_componente_transporte, codigo_material) "
        "VALUES (99041, 99041) ON CONFLICT DO NOTHING;"
        "INSERT INTO talmo_mat.material (codigo_material, nome) VALUES (99041, 'FRETE T') ON CONFLICT DO NOTHING;"
        "INSERT INTO talmo_fis.cte_servico_componente (id_cte_servico, id_cte, id_componente_transporte, valor) "
        "VALUES (99041, 9904, 99041, 5)"));
    auto w = openRegister();
    altera(*w, 9904, [&](cte::TF_CteDetalhe& ed) {
        // Pairs each grid with its three buttons and the pages leading to it, outer page first,
        // because an inner page can be reached only once the one around it is selected.
        const struct {
            std::vector<ui::TabSheet*> pages; // selected in this order
            ui::GridView* grid;
            ui::SpeedButton* buttons[3];
        } lists[] = {
            {{ed.tbsDados, ed.tbsCteNormal, ed.tbsCarga},
             ed.grdCarga,
             {ed.btnInserirCarga, ed.btnAlterarCarga, ed.btnExcluirCarga}},
            {{ed.tbsServicosImpostos, ed.tbsPrestacaoServico},
             ed.grdServicos,
             {ed.btnInserirServicos, ed.btnAlterarServicos, ed.btnExcluirServicos}},
            {{ed.tbsTransporte, ed.tbsValePedagio},
             ed.grdValePedagio,
             {ed.btnInserirValePedagio, ed.btnAlterarValePedagio, ed.btnExcluirValePedagio}},
        };
        for (const auto& l : lists) {
            SCOPED_TRACE(l.grid->name().toStdString());
            for (ui::TabSheet* p : l.pages)
                selectPage(p);
            // With an empty grid, alter and delete would have nothing to act on and the test would
            // pass without proving anything.
            ASSERT_EQ(l.grid->rowCount(), 1);
            for (ui::SpeedButton* b : l.buttons) {
                EXPECT_FALSE(b->enabled());
                click(b);
            }
            // Keys go to the focused control, so focus is set again before each one in case the
            // previous key moved it.
            focus(l.grid);
            pressKey(ui::VK_INSERT);
            focus(l.grid);
            pressKey(ui::VK_RETURN);
            focus(l.grid);
            pressKey(ui::VK_DELETE, ui::ssCtrl);
            doubleClickCell(l.grid, 0, l.grid->column(0));
        }
        // Called directly, the handlers get past the disabled buttons, so each must check for
        // itself that the CTe is released.
        ed.btnInserirCargaClick();
        ed.btnAlterarCargaClick();
        ed.btnExcluirCargaClick();
        ed.btnInserirServicosClick();
        ed.btnAlterarServicosClick();
        ed.btnExcluirServicosClick();
        ed.ppValePedagioInserirClick();
        ed.ppValePedagioAlterarClick();
        ed.ppValePedagioExcluirClick();
        // Lets queued events run first, so a dialog that a handler had merely posted would still
        // be seen by the checks below.
        processEvents();
        // The editor itself is the one modal on record, and no box appeared either, not even the
        // question before a delete.
        EXPECT_EQ(session->modal.shown(), QStringList{QStringLiteral("TF_CteDetalhe")});
        EXPECT_TRUE(session->dialogs.shown().empty());
        closeEditor(ed);
    });
    EXPECT_EQ(count(QStringLiteral("talmo_fis.cte_carga WHERE id_cte = 9904")), 1);
    EXPECT_EQ(count(QStringLiteral("talmo_fis.cte_vale_pedagio WHERE id_cte = 9904")), 1);
    EXPECT_EQ(count(QStringLiteral("talmo_fis.cte_servico_componente WHERE id_cte = 9904")), 1);
}

// A database error while a dialog stores its row rolls the store back and leaves the dialog in edit with
// what was typed; the error reaches the error handler.
TEST_F(CteEditorCargoTest, AFailingStoreRollsBackAndLeavesTheDialogInEdit)
{
    // Refuses the quantity 13 alone, so the same dialog can fail first and then succeed with 14
    // while the trigger is still in place.
    exec(QStringLiteral(R"SQL(
CREATE OR REPLACE FUNCTION talmo_fis.falha_carga_teste() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.quantidade = 13 THEN
    RAISE EXCEPTION 'carga recusada pelo teste';
  END IF;
  RETURN NEW;
END $$;
)SQL"));
    exec(QStringLiteral("CREATE TRIGGER tg_falha_carga BEFORE INSERT ON talmo_fis.cte_carga FOR EACH ROW "
                        "EXECUTE FUNCTION talmo_fis.falha_carga_teste()"));
    addCte(9905);
    auto w = openRegister();
    // Set before the editor opens, since the trigger will raise an error on purpose and the
    // session has to expect it.
    session->errorsExpected = true;
    altera(*w, 9905, [&](cte::TF_CteDetalhe& ed) {
        selectPage(ed.tbsCteNormal);
        whenShown<cte::TF_CteDetalheCarga>([&](cte::TF_CteDetalheCarga& d) {
            typeAndLeave(d.edtUnidadeMedida, QStringLiteral("1"));
            typeAndLeave(d.edtQuantidade, QStringLiteral("13"));
            click(d.B_Grava);
            // An ASSERT and not an EXPECT, because front() on an empty list would be undefined.
            ASSERT_EQ(session->errors.size(), 1);
            EXPECT_TRUE(session->errors.front().contains(QStringLiteral("carga recusada pelo teste")));
            // The state is Edit and not Insert, although the table holds no such row, as the count
            // of 0 below shows. This differs from a refused check, which leaves the new row in
            // Insert.
            EXPECT_EQ(d.MainTable->state(), db::DatasetState::Edit);
            EXPECT_EQ(d.edtUnidadeMedida->text(), QStringLiteral("01"));
            EXPECT_EQ(count(QStringLiteral("talmo_fis.cte_carga WHERE id_cte = 9905")), 0);
            // once the value passes, the same dialog stores it
            typeAndLeave(d.edtQuantidade, QStringLiteral("14"));
            click(d.B_Grava);
        });
        click(ed.btnInserirCarga);
        EXPECT_EQ(session->modal.pending(), 0);
        closeEditor(ed);
    });
    // Both objects live in the database and would outlast the test, making its CREATE TRIGGER fail
    // on a second run. The trigger goes first because it depends on the function.
    exec(QStringLiteral("DROP TRIGGER tg_falha_carga ON talmo_fis.cte_carga;"
                        "DROP FUNCTION talmo_fis.falha_carga_teste()"));
    // One entry, 01/14.0000: the failed attempt left nothing behind and the second save did not
    // store the row twice.
    EXPECT_EQ(value(QStringLiteral("SELECT string_agg(codigo_unidade_medida || '/' || quantidade, ',') FROM "
                                   "talmo_fis.cte_carga WHERE id_cte = 9905")),
              QStringLiteral("01/14.0000"));
}

// The editor creates the four dialogs once, unowned, each in its unit's global, and frees them with itself,
// each global cleared first.
TEST_F(CteEditorCargoTest, TheEditorCreatesTheDialogsOnceAndFreesThemWithItself)
{
    addCte(9906);
    auto w = openRegister();
    // Filled as soon as the register is open, before any editor is shown. A QPointer turns null
    // when its object is destroyed, so it can tell a freed dialog from one whose global was merely
    // cleared.
    const QList<QPointer<ui::Form>> dialogs{cte::F_CteDetalheCarga, cte::F_CteDetalheComplemento,
                                            cte::F_CteDetalheServico, cte::F_CteDetalheValePedagio};
    for (const QPointer<ui::Form>& d : dialogs) {
        ASSERT_FALSE(d.isNull());
        // Without a parent no other widget deletes the dialog, so its life depends on the editor
        // alone.
        EXPECT_EQ(d->parentWidget(), nullptr) << d->objectName().toStdString();
    }
    altera(*w, 9906, [&](cte::TF_CteDetalhe& ed) { closeEditor(ed); });
    EXPECT_EQ(cte::F_CteDetalheCarga, dialogs[0].data()); // the same instances serve every show
    // Destroying the register takes the editor with it, and the editor's dialogs in turn.
    w.reset();
    EXPECT_EQ(cte::F_CteDetalheCarga, nullptr);
    EXPECT_EQ(cte::F_CteDetalheComplemento, nullptr);
    EXPECT_EQ(cte::F_CteDetalheServico, nullptr);
    EXPECT_EQ(cte::F_CteDetalheValePedagio, nullptr);
    // The null globals above would also fit dialogs that were leaked; this shows that the objects
    // themselves are gone.
    for (const QPointer<ui::Form>& d : dialogs)
        EXPECT_TRUE(d.isNull());
}

} // namespace
