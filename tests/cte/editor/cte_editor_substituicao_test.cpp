// The keys of the complement, annulment and substitute CTe (mirrored into each other, loading the source),
// the taker's options of "CT-e Substituição" and the release check of that page.
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/color_names.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/group_box.h"
#include "platform/ui/page_control.h"
#include "platform/ui/radio_button.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/cte/editor/cte_editor_fixture.h"
#include <QDir>
#include <QTemporaryDir>

using namespace ui::testing;

namespace {

// Exercises the access key fields of the editor and the taker's options of the substitution page,
// from user input to the columns of MainTable and the stored row. The key tests enter or leave a
// field and then read its mirror column and the messages shown. The option tests switch radio
// buttons and follow the flags written, the columns emptied and the inputs opened. Answers to
// message boxes have to be queued in session->dialogs before the action that asks, and that list
// is cleared wherever a test compares all messages of one step.
const QString kK1 = QStringLiteral("50240111222333000181570010000000011000000019");
const QString kK2 = QStringLiteral("50240111222333000181570010000000021000000024");
const QString kK3 = QStringLiteral("50240111222333000181570010000000031000000030");
const QString kSubstitutoNaoEncontrado = QStringLiteral("ATENÇÃO. Chave de Acesso não encontrada ou o CTe não esta autorizado");
const QString kAlterada = QStringLiteral("A Chave de Acesso foi alterada. Deseja atualizar os dados do CTE?");

class CteEditorSubstituicaoTest : public CteEditorTest {
protected:
    // Turns a value into the SQL text addCte expects: K1 is put between quotes and an empty string
    // becomes NULL, which is how the cases say that nothing was stored. The text is not escaped,
    // so it must hold no quote itself, as is true of keys made of digits.
    static QString quoted(const QString& s)
    {
        return s.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + s + QLatin1Char('\'');
    }
    // Brings the page of an edit to the front (and its parent page).
    static void showPageOf(cte::TF_CteDetalhe& ed, ui::Control* edit)
    {
        // A control not named in one of the three branches ends up on the substitution page, so a
        // further key field elsewhere needs its own branch.
        if (edit == ed.dbeChaveAcessoReferenciada) {
            selectPage(ed.tbsGeral);
        } else if (edit == ed.DBEdit100) {
            selectPage(ed.tbsCteComplementoValores);
        } else if (edit == ed.dbeChaveAcessoAnulado) {
            selectPage(ed.tbsCteAnulacaoValores);
        } else {
            // The outer page first, then the substitution page within it.
            selectPage(ed.tbsCteNormal);
            selectPage(ed.tbsCteSubstituicao);
        }
    }
    // Open takes both conditions: the input accepts typing and has the normal window colour, so
    // one that is unlocked but still tinted does not count. enabled() is not looked at, which is
    // why the tests check the enclosing groups separately.
    static bool open(ui::Control* input)
    {
        return !input->readOnly() && input->color() == ui::colorFromName(QStringLiteral("clWindow"));
    }
};

// Leaving a key field: a changed key goes into its mirror column and loads the source (here a key no
// authorised CTe has, so the load's warning shows it ran); a key changed over a value asks first; the
// annulled key never asks; the finality is the one the box shows.
TEST_F(CteEditorSubstituicaoTest, LeavingAKeyMirrorsItAndLoadsTheSourceByTheFinalityShown)
{
    // One key field left once. campo is the field typed into and alvo the column watched for the
    // copy; campo also decides which control is used.
    struct Case {
        const char* name;
        // Stored as tipo_cte; in the cases 0 is normal, 1 complement, 2 annulment and 3
        // substitute.
        int finalidade;
        const char* campo; // column of the edit left
        QString entrada;   // stored before (empty: none)
        QString nova;      // typed
        int resposta;      // answer to the question (0: none asked)
        const char* alvo;  // mirror column
        QString esperado;  // mirror column afterwards (empty: null)
        bool carrega;
    };
    // In the second case K1 is stored, K2 is typed and the answer is yes: the mirror goes from K3
    // to K2 and the load runs. With a no the mirror keeps K3, although K2 stays in the field. An
    // unchanged key, or the normal finality, leaves K3 alone without any box.
    const Case cases[] = {
        {"complement, referenced typed",
         1,
         "CHAVE_ACESSO_REFERENCIADO",
         {},
         kK1,
         0,
         "CHAVE_ACESSO_COMPLEMENTO",
         kK1,
         true},
        {"complement, referenced changed, yes", 1, "CHAVE_ACESSO_REFERENCIADO", kK1, kK2, ui::mrYes,
         "CHAVE_ACESSO_COMPLEMENTO", kK2, true},
        {"complement, referenced changed, no", 1, "CHAVE_ACESSO_REFERENCIADO", kK1, kK2, ui::mrNo,
         "CHAVE_ACESSO_COMPLEMENTO", kK3, false},
        {"complement, referenced unchanged", 1, "CHAVE_ACESSO_REFERENCIADO", kK1, kK1, 0, "CHAVE_ACESSO_COMPLEMENTO",
         kK3, false},
        {"complement, complemented typed",
         1,
         "CHAVE_ACESSO_COMPLEMENTO",
         {},
         kK1,
         0,
         "CHAVE_ACESSO_REFERENCIADO",
         kK1,
         true},
        {"complement, complemented changed, yes", 1, "CHAVE_ACESSO_COMPLEMENTO", kK1, kK2, ui::mrYes,
         "CHAVE_ACESSO_REFERENCIADO", kK2, true},
        {"substitute, referenced typed",
         3,
         "CHAVE_ACESSO_REFERENCIADO",
         {},
         kK1,
         0,
         "CTESUB_CH_ACESSO_CTE_ORIGINAL",
         kK1,
         true},
        {"substitute, replaced changed, no", 3, "CTESUB_CH_ACESSO_CTE_ORIGINAL", kK1, kK2, ui::mrNo,
         "CHAVE_ACESSO_REFERENCIADO", kK3, false},
        {"substitute, replaced changed, yes", 3, "CTESUB_CH_ACESSO_CTE_ORIGINAL", kK1, kK2, ui::mrYes,
         "CHAVE_ACESSO_REFERENCIADO", kK2, true},
        {"annulment, annulled typed",
         2,
         "CTEANU_CH_ACESSO_ANULADA",
         {},
         kK1,
         0,
         "CHAVE_ACESSO_REFERENCIADO",
         kK1,
         true},
        {"annulment, annulled changed: no question", 2, "CTEANU_CH_ACESSO_ANULADA", kK1, kK2, 0,
         "CHAVE_ACESSO_REFERENCIADO", kK2, true},
        {"annulment, annulled unchanged", 2, "CTEANU_CH_ACESSO_ANULADA", kK1, kK1, 0, "CHAVE_ACESSO_REFERENCIADO", kK3,
         false},
        {"normal, referenced typed",
         0,
         "CHAVE_ACESSO_REFERENCIADO",
         {},
         kK1,
         0,
         "CHAVE_ACESSO_COMPLEMENTO",
         kK3,
         false},
    };
    // Raised before each use, so the cases take 9401, 9402 and so on, and none finds the row of
    // another.
    int id = 9400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // the mirror column holds K3 beforehand, unless it is the field itself
        QMap<QString, QString> columns{{QStringLiteral("tipo_cte"), QString::number(c.finalidade)},
                                       {QString::fromLatin1(c.alvo).toLower(), quoted(kK3)}};
        // An empty entrada is stored as NULL: the typed key then replaces nothing, and no question
        // is due.
        columns[QString::fromLatin1(c.campo).toLower()] = quoted(c.entrada);
        addCte(++id, columns);
        auto w = openRegister();
        altera(*w, id, [&](cte::TF_CteDetalhe& ed) {
            // The first branch is cast to ui::Control* so that the whole conditional has one type
            // although the edits can be of different classes. What matches none of the three names
            // is taken as the replaced key.
            ui::Control* edit = QLatin1String(c.campo) == QLatin1String("CHAVE_ACESSO_REFERENCIADO")
                                    ? static_cast<ui::Control*>(ed.dbeChaveAcessoReferenciada)
                                : QLatin1String(c.campo) == QLatin1String("CHAVE_ACESSO_COMPLEMENTO") ? ed.DBEdit100
                                : QLatin1String(c.campo) == QLatin1String("CTEANU_CH_ACESSO_ANULADA")
                                    ? ed.dbeChaveAcessoAnulado
                                    : ed.dbeChaveAcessoSubstituido;
            showPageOf(ed, edit);
            // Drops what opening the editor may have shown, so that messages() below holds only
            // what leaving the field brought up.
            session->dialogs.clear();
            // The answers are queued in the order the boxes come: the question first, then the
            // warning of the load.
            if (c.resposta)
                session->dialogs.answer(c.resposta, kAlterada);
            if (c.carrega)
                session->dialogs.answer(ui::mrOk, kSubstitutoNaoEncontrado);
            typeAndLeave(edit, c.nova);
            QStringList expected;
            if (c.resposta)
                expected << kAlterada;
            if (c.carrega)
                expected << kSubstitutoNaoEncontrado;
            // The whole list is compared, so an extra box, a missing one or a wrong order fails.
            // Where neither is expected it must be empty.
            EXPECT_EQ(session->dialogs.messages(), expected);
            if (c.resposta) {
                EXPECT_EQ(session->dialogs.shown().front().kind, ui::MsgKind::Warning);
                EXPECT_EQ(session->dialogs.shown().front().buttons, ui::mbYesNo);
            }
            EXPECT_EQ(field(ed, c.alvo).asString(), c.esperado);
            // the typed key stays in its field
            EXPECT_EQ(field(ed, c.campo).asString(), c.nova);
            closeEditor(ed);
        });
    }
}

// Each entry replaces the remembered value: entering one key and then another, changing neither, loads
// nothing; the memory outlives the CTe.
TEST_F(CteEditorSubstituicaoTest, EnteringTwoKeysWithoutChangingEitherLoadsNothing)
{
    // The two stored keys differ on purpose. If the value of the first entry were kept, leaving
    // the second field would compare K2 with K1, take it for a change and load.
    addCte(9451, {{QStringLiteral("tipo_cte"), QStringLiteral("1")},
                  {QStringLiteral("chave_acesso_referenciado"), quoted(kK1)},
                  {QStringLiteral("chave_acesso_complemento"), quoted(kK2)}});
    auto w = openRegister();
    altera(*w, 9451, [&](cte::TF_CteDetalhe& ed) {
        selectPage(ed.tbsGeral);
        focus(ed.dbeChaveAcessoReferenciada);
        // Entering the field is enough to remember its value; nothing is typed in this test.
        EXPECT_EQ(ed.chaveAcessoEntrada, kK1);
        selectPage(ed.tbsCteComplementoValores);
        focus(ed.DBEdit100);
        EXPECT_EQ(ed.chaveAcessoEntrada, kK2);
        leave();
        // The exit value equals the remembered entry value, K2 in both, so the key counts as
        // unchanged.
        EXPECT_EQ(ed.chaveAcessoSaida, kK2);
        EXPECT_TRUE(session->dialogs.shown().empty());
        EXPECT_EQ(field(ed, "CHAVE_ACESSO_REFERENCIADO").asString(), kK1);
        closeEditor(ed);
    });
    altera(*w, 9451, [&](cte::TF_CteDetalhe& ed) {
        // No key field has been entered in this second opening, and the value of the first is
        // still there. Until a field is entered, it says nothing about the CTe now open.
        EXPECT_EQ(ed.chaveAcessoEntrada, kK2);
        closeEditor(ed);
    });
}

// Walks a single editor through the options in turn. Each block starts from the state the one
// before left behind, so their order cannot be changed.
TEST_F(CteEditorSubstituicaoTest, TheTakersOptionsStoreTheirFlagsAndClearWhatBelongsToAnOptionTurnedOff)
{
    addCte(9461, {{QStringLiteral("tipo_cte"), QStringLiteral("3")},
                  {QStringLiteral("id_categoria_cte"), QStringLiteral("904")}});
    auto w = openRegister();
    altera(*w, 9461, [&](cte::TF_CteDetalhe& ed) {
        selectPage(ed.tbsCteNormal);
        selectPage(ed.tbsCteSubstituicao);
        // With no flag stored nothing is selected, and the contributor's group stays disabled
        // until its button is clicked.
        EXPECT_FALSE(ed.rdbTomadorContribuinte->checked());
        EXPECT_FALSE(ed.grpTomadorContribuinte->enabled());
        // a contributor without an option takes the CT-e key
        click(ed.rdbTomadorContribuinte);
        EXPECT_TRUE(ed.rdbChaveAcessoCteTomador->checked());
        EXPECT_TRUE(ed.grpTomadorContribuinte->enabled());
        EXPECT_TRUE(ed.dbeChaveAcessoCteEmitidoTomador->enabled());
        // Only the inputs of the chosen option are open; dbeCNPJEmitente speaks here for the seven
        // information fields.
        EXPECT_TRUE(open(ed.dbeChaveAcessoCteEmitidoTomador));
        EXPECT_FALSE(open(ed.dbeChaveAcessoNfeEmitidoTomador));
        EXPECT_FALSE(open(ed.dbeCNPJEmitente));
        EXPECT_EQ(field(ed, "CTESUB_CONTRIBUINTE").asInteger(), 1);
        EXPECT_EQ(field(ed, "CTESUB_CHV_CTE_EMITIDO_TOMADOR").asInteger(), 1);
        // The flag of the option not taken is written as 0.
        EXPECT_EQ(field(ed, "CTESUB_NAO_CONTRIBUINTE").asInteger(), 0);
        // Gives the next click something to clear; without a key in the column the null check
        // after it would prove nothing.
        typeAndLeave(ed.dbeChaveAcessoCteEmitidoTomador, kK1);

        // the NF-e key clears the CT-e key; the information clears the NF-e key and opens the seven fields
        click(ed.rdbChaveAcessoNfeTomador);
        EXPECT_FALSE(ed.rdbChaveAcessoCteTomador->checked());
        EXPECT_TRUE(field(ed, "CTESUB_CH_ACESSO_CTE").isNull());
        EXPECT_EQ(field(ed, "CTESUB_CHV_CTE_EMITIDO_TOMADOR").asInteger(), 0);
        EXPECT_EQ(field(ed, "CTESUB_CHV_NFE_EMITIDO_TOMADOR").asInteger(), 1);
        typeAndLeave(ed.dbeChaveAcessoNfeEmitidoTomador, kK2);
        click(ed.rdbInfNfeCteTomador);
        EXPECT_TRUE(field(ed, "CTESUB_CH_ACESSO_NFE").isNull());
        EXPECT_EQ(field(ed, "CTESUB_CHV_NFE_EMITIDO_TOMADOR").asInteger(), 0);
        EXPECT_EQ(field(ed, "CTESUB_INF_NFE_CTE_TOMADOR").asInteger(), 1);
        EXPECT_TRUE(ed.grpInformacaoSubstuicaoTomador->enabled());
        // The element type is spelled out because the inputs are of different control classes,
        // from which the compiler could deduce no common type.
        for (ui::Control* input : std::initializer_list<ui::Control*>{
                 ed.dbeCNPJEmitente, ed.dbeModeloSubstiuicao, ed.dbeSerieTomador, ed.dbeSubSerieTomador,
                 ed.dbeNumeroTomador, ed.dbeValorTomador, ed.dbeDataEmissaoTomador}) {
            SCOPED_TRACE(input->name().toStdString());
            EXPECT_TRUE(open(input));
        }
        EXPECT_FALSE(open(ed.dbeChaveAcessoNfeEmitidoTomador));

        // re-selecting a selected button runs nothing
        field(ed, "CTESUB_CONTRIBUINTE").setValue(0);
        // The flag was set to 0 behind the button's back. Had the click run the option's code, it
        // would be 1 again.
        click(ed.rdbTomadorContribuinte);
        EXPECT_EQ(field(ed, "CTESUB_CONTRIBUINTE").asInteger(), 0);
        // Brings the flag back in line with the selected button before the next step.
        field(ed, "CTESUB_CONTRIBUINTE").setValue(1);

        // a non-contributor clears the three options and their columns, and opens the annulment key only
        field(ed, "CTESUB_CNPJ").setAsString(QStringLiteral("11222333000181"));
        // Three of the seven columns are filled as a sample, so that the nulls found after the
        // click are the work of the click.
        field(ed, "CTESUB_SERIE").setAsString(QStringLiteral("1"));
        field(ed, "CTESUB_VALOR_DOCUMENTO").setValue(10);
        click(ed.rdbTomadorNaoContribuinte);
        EXPECT_FALSE(ed.rdbTomadorContribuinte->checked());
        for (ui::RadioButton* b : {ed.rdbChaveAcessoCteTomador, ed.rdbChaveAcessoNfeTomador, ed.rdbInfNfeCteTomador})
            EXPECT_FALSE(b->checked()) << b->name().toStdString();
        for (const char* column : {"CTESUB_CNPJ", "CTESUB_SERIE", "CTESUB_VALOR_DOCUMENTO"})
            EXPECT_TRUE(field(ed, column).isNull()) << column;
        // The flags fall to 0, whereas the data columns checked above become null.
        for (const char* column : {"CTESUB_CONTRIBUINTE", "CTESUB_CHV_CTE_EMITIDO_TOMADOR",
                                   "CTESUB_CHV_NFE_EMITIDO_TOMADOR", "CTESUB_INF_NFE_CTE_TOMADOR"})
            EXPECT_EQ(field(ed, column).asInteger(), 0) << column;
        EXPECT_EQ(field(ed, "CTESUB_NAO_CONTRIBUINTE").asInteger(), 1);
        EXPECT_FALSE(ed.grpTomadorContribuinte->enabled());
        EXPECT_TRUE(ed.grpTomadorNaoContribuinte->enabled());
        EXPECT_TRUE(open(ed.dbeChaveAcessoCteAnulacao));
        // Typed only so that the way back to the contributor has an annulment key to remove.
        typeAndLeave(ed.dbeChaveAcessoCteAnulacao, kK3);

        // back to a contributor: the annulment key goes, and it is not brought back
        click(ed.rdbTomadorContribuinte);
        EXPECT_TRUE(field(ed, "CTESUB_CH_ACESSO_ANULACAO").isNull());
        EXPECT_FALSE(open(ed.dbeChaveAcessoCteAnulacao));
        click(ed.B_Grava);
    });
    // Reads contributor 1, non-contributor 0 and CT-e key option 1. That option is on again
    // because the non-contributor had cleared all three, and a contributor without one takes the
    // CT-e key. The annulment key is null and concat_ws skips it, hence three parts from four
    // columns.
    EXPECT_EQ(value(QStringLiteral("SELECT concat_ws('/', ctesub_contribuinte, ctesub_nao_contribuinte, "
                                   "ctesub_chv_cte_emitido_tomador, ctesub_ch_acesso_anulacao) FROM talmo_fis.cte "
                                   "WHERE id_cte = 9461")),
              QStringLiteral("1/0/1"));
}

// In browse the options only set their controls: nothing is written into the row.
TEST_F(CteEditorSubstituicaoTest, ARowInBrowseGetsTheControlsSetAndNothingWritten)
{
    // The row holds the NF-e option together with its key, so that any write by the option change
    // would show as a lost key or an altered flag.
    addCte(9471, {{QStringLiteral("tipo_cte"), QStringLiteral("3")},
                  {QStringLiteral("ctesub_ch_acesso_nfe"), quoted(kK2)},
                  {QStringLiteral("ctesub_chv_nfe_emitido_tomador"), QStringLiteral("1")},
                  {QStringLiteral("ctesub_contribuinte"), QStringLiteral("1")}});
    auto w = openRegister();
    altera(*w, 9471, [&](cte::TF_CteDetalhe& ed) {
        // Leaves the edit state, in which the options would write their columns; the assertion
        // after it makes sure that browse was really reached.
        ed.MainTable->cancel();
        ASSERT_EQ(ed.MainTable->state(), db::DatasetState::Browse);
        // The button is set from code, not clicked, and its handling still runs: the controls
        // checked next have changed.
        ed.rdbTomadorNaoContribuinte->setChecked(true);
        EXPECT_FALSE(ed.rdbChaveAcessoNfeTomador->checked());
        EXPECT_FALSE(open(ed.dbeChaveAcessoNfeEmitidoTomador));
        EXPECT_TRUE(open(ed.dbeChaveAcessoCteAnulacao));
        EXPECT_EQ(ed.MainTable->state(), db::DatasetState::Browse);
        EXPECT_EQ(field(ed, "CTESUB_CH_ACESSO_NFE").asString(), kK2);
        EXPECT_EQ(field(ed, "CTESUB_CONTRIBUINTE").asInteger(), 1);
        // The flag was never stored, so it reads as an empty text and not as 0.
        EXPECT_EQ(field(ed, "CTESUB_NAO_CONTRIBUINTE").asString(), QString());
        ed.close();
    });
    // ctesub_nao_contribuinte is still null and concat_ws leaves it out, so the expected text has
    // two parts: K2 and 1.
    EXPECT_EQ(value(QStringLiteral("SELECT concat_ws('/', ctesub_ch_acesso_nfe, ctesub_contribuinte, "
                                   "ctesub_nao_contribuinte) FROM talmo_fis.cte WHERE id_cte = 9471")),
              kK2 + QStringLiteral("/1"));
}

// The show selects the options of the stored flags, and keeps the columns of the selected ones.
TEST_F(CteEditorSubstituicaoTest, TheShowTakesTheStoredOptionsAndKeepsTheirColumns)
{
    struct Case {
        const char* name;
        QMap<QString, QString> stored;
        // The expected state of the five buttons: the two kinds of taker, then the CT-e key, the
        // NF-e key and the information.
        bool contribuinte, naoContribuinte, cte, nfe, inf;
        const char* kept; // a column the option owns, still there
    };
    // No case stores the flag of the CT-e key, which is what allows the last check of the loop to
    // expect that column null each time.
    const Case cases[] = {
        {"information",
         {{QStringLiteral("ctesub_contribuinte"), QStringLiteral("1")},
          {QStringLiteral("ctesub_inf_nfe_cte_tomador"), QStringLiteral("1")},
          {QStringLiteral("ctesub_cnpj"), QStringLiteral("'11222333000181'")},
          {QStringLiteral("ctesub_numero_documento"), QStringLiteral("'778'")}},
         true,
         false,
         false,
         false,
         true,
         "CTESUB_NUMERO_DOCUMENTO"},
        {"NF-e key",
         {{QStringLiteral("ctesub_contribuinte"), QStringLiteral("1")},
          {QStringLiteral("ctesub_chv_nfe_emitido_tomador"), QStringLiteral("1")},
          {QStringLiteral("ctesub_ch_acesso_nfe"), quoted(kK2)}},
         true,
         false,
         false,
         true,
         false,
         "CTESUB_CH_ACESSO_NFE"},
        {"non-contributor",
         {{QStringLiteral("ctesub_nao_contribuinte"), QStringLiteral("1")},
          {QStringLiteral("ctesub_ch_acesso_anulacao"), quoted(kK3)}},
         false,
         true,
         false,
         false,
         false,
         "CTESUB_CH_ACESSO_ANULACAO"},
    };
    int id = 9480;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case is const, so its columns are copied before tipo_cte 3, common to all of them,
        // is added.
        QMap<QString, QString> columns = c.stored;
        columns[QStringLiteral("tipo_cte")] = QStringLiteral("3");
        addCte(++id, columns);
        auto w = openRegister();
        altera(*w, id, [&](cte::TF_CteDetalhe& ed) {
            EXPECT_EQ(ed.rdbTomadorContribuinte->checked(), c.contribuinte);
            EXPECT_EQ(ed.rdbTomadorNaoContribuinte->checked(), c.naoContribuinte);
            EXPECT_EQ(ed.rdbChaveAcessoCteTomador->checked(), c.cte);
            EXPECT_EQ(ed.rdbChaveAcessoNfeTomador->checked(), c.nfe);
            EXPECT_EQ(ed.rdbInfNfeCteTomador->checked(), c.inf);
            // A click on an option empties what belongs to the others. The selection made while
            // the window opens must leave the stored data as they are.
            EXPECT_FALSE(field(ed, c.kept).isNull());
            // an empty flag of an option left off stays empty
            EXPECT_TRUE(field(ed, "CTESUB_CHV_CTE_EMITIDO_TOMADOR").isNull());
            closeEditor(ed);
        });
    }
}

// validaCTeSubstituto is called directly. A refusal is a warning followed by ui::Abort, and
// passing means that nothing is thrown.
TEST_F(CteEditorSubstituicaoTest, TheReleaseCheckRefusesAnOptionLeftEmptyAndPassesWithoutTheSubSeries)
{
    // The three texts differ in the option they name, so comparing them in full shows which of the
    // checks refused.
    const QString cteVazia = QStringLiteral("Atenção! Foi marcada a opção de Chave de CTe substituto Emitido pelo "
                                            "Tomador e o mesmo não foi preenchido! Por Favor verifique!");
    const QString nfeVazia = QStringLiteral("Atenção! Foi marcada a opção de Chave de NFe Emitido pelo Tomador e o "
                                            "mesmo não foi preenchido! Por Favor verifique!");
    const QString infVazia = QStringLiteral("Atenção! Foi marcada a opção de Informações NF ou CT emitido pelo "
                                            "Tomador as informações não foram preenchidas! Por Favor verifique!");
    addCte(9491, {{QStringLiteral("tipo_cte"), QStringLiteral("3")}});
    auto w = openRegister();
    altera(*w, 9491, [&](cte::TF_CteDetalhe& ed) {
        selectPage(ed.tbsCteNormal);
        selectPage(ed.tbsCteSubstituicao);
        // Selecting the contributor already turns on the CT-e key, so the first click in the loop
        // below meets a selected button and only the second one changes the option.
        click(ed.rdbTomadorContribuinte);
        // the CT-e and NF-e options without their key, focus on the key
        for (auto [option, edit, text] :
             {std::tuple{ed.rdbChaveAcessoCteTomador, ed.dbeChaveAcessoCteEmitidoTomador, cteVazia},
              std::tuple{ed.rdbChaveAcessoNfeTomador, ed.dbeChaveAcessoNfeEmitidoTomador, nfeVazia}}) {
            SCOPED_TRACE(option->name().toStdString());
            click(option);
            // Moves the focus to another field first; finding it on the empty key afterwards can
            // then only be due to the check.
            focus(ed.dbeChaveAcessoSubstituido);
            session->dialogs.clear();
            session->dialogs.answer(ui::mrOk, text);
            EXPECT_THROW(ed.validaCTeSubstituto(), ui::Abort);
            EXPECT_EQ(session->dialogs.messages(), QStringList{text});
            EXPECT_EQ(session->dialogs.shown().back().kind, ui::MsgKind::Warning);
            EXPECT_TRUE(edit->focused());
            // filled, it passes
            typeAndLeave(edit, kK1);
            EXPECT_NO_THROW(ed.validaCTeSubstituto());
        }
        // the information option: each of six fields empty is refused; the sub-series may stay empty
        click(ed.rdbInfNfeCteTomador);
        // Fills the six required columns and empties the sub-series. It runs anew in every round,
        // because the column cleared in the round before is still empty; each round then has
        // exactly one gap, and the refusal belongs to that column.
        const auto fill = [&] {
            field(ed, "CTESUB_CNPJ").setAsString(QStringLiteral("11222333000181"));
            field(ed, "CTESUB_MODELO_DOCUMENTO").setAsString(QStringLiteral("55"));
            field(ed, "CTESUB_SERIE").setAsString(QStringLiteral("1"));
            field(ed, "CTESUB_NUMERO_DOCUMENTO").setAsString(QStringLiteral("778"));
            field(ed, "CTESUB_DATA_EMISSAO").setValue(QDateTime(QDate(2024, 3, 5), QTime()));
            field(ed, "CTESUB_VALOR_DOCUMENTO").setValue(150);
            field(ed, "CTESUB_SUBSERIE").clear();
        };
        for (const char* column : {"CTESUB_CNPJ", "CTESUB_MODELO_DOCUMENTO", "CTESUB_SERIE", "CTESUB_NUMERO_DOCUMENTO",
                                   "CTESUB_DATA_EMISSAO", "CTESUB_VALOR_DOCUMENTO"}) {
            SCOPED_TRACE(column);
            fill();
            field(ed, column).clear();
            session->dialogs.clear();
            session->dialogs.answer(ui::mrOk, infVazia);
            EXPECT_THROW(ed.validaCTeSubstituto(), ui::Abort);
            EXPECT_EQ(session->dialogs.messages(), QStringList{infVazia});
        }
        fill();
        // Cleared for the last time: the two passes that follow may add no message, since the
        // final check wants the list empty.
        session->dialogs.clear();
        EXPECT_NO_THROW(ed.validaCTeSubstituto());
        // a non-contributor needs no key here
        click(ed.rdbTomadorNaoContribuinte);
        // The click has emptied the contributor's columns and no annulment key was typed, yet the
        // check lets the row through.
        EXPECT_NO_THROW(ed.validaCTeSubstituto());
        EXPECT_TRUE(session->dialogs.shown().empty());
        closeEditor(ed);
    });
}

TEST_F(CteEditorSubstituicaoTest, PictureOfTheSubstitutionPageWithTheInformationOpen)
{
    // With the contributor and information flags stored, the page opens its information fields
    // without a click. The sub-series is the one field of the group left without a value.
    addCte(9499, {{QStringLiteral("tipo_cte"), QStringLiteral("3")},
                  {QStringLiteral("ctesub_ch_acesso_cte_original"), quoted(kK1)},
                  {QStringLiteral("ctesub_contribuinte"), QStringLiteral("1")},
                  {QStringLiteral("ctesub_inf_nfe_cte_tomador"), QStringLiteral("1")},
                  {QStringLiteral("ctesub_cnpj"), QStringLiteral("'11222333000181'")},
                  {QStringLiteral("ctesub_modelo_documento"), QStringLiteral("'55'")},
                  {QStringLiteral("ctesub_serie"), QStringLiteral("'1'")},
                  {QStringLiteral("ctesub_numero_documento"), QStringLiteral("'778'")},
                  {QStringLiteral("ctesub_valor_documento"), QStringLiteral("150")},
                  {QStringLiteral("ctesub_data_emissao"), QStringLiteral("DATE '2024-03-05'")}});
    // Receives the picture when no folder is asked for, and is deleted with its content when the
    // test ends. It has to be declared out here to exist still when grab writes the file.
    QTemporaryDir pasta;
    const QString kept = qEnvironmentVariable("CTE_TEST_PICTURES");
    // The folder named by the variable may not exist yet; mkpath also creates missing parents and
    // accepts one that is already there.
    if (!kept.isEmpty())
        QDir().mkpath(kept);
    const QString png =
        QDir(kept.isEmpty() ? pasta.path() : kept).filePath(QStringLiteral("cte_editor_substituicao.png"));
    auto w = openRegister();
    altera(*w, 9499, [&](cte::TF_CteDetalhe& ed) {
        selectPage(ed.tbsCteNormal);
        selectPage(ed.tbsCteSubstituicao);
        // Lets the page finish its layout and painting before it is grabbed.
        processEvents();
        // Checked before the grab, because a picture that is not blank does not tell by itself
        // that the information group was open.
        EXPECT_TRUE(ed.rdbInfNfeCteTomador->checked());
        EXPECT_TRUE(ed.grpInformacaoSubstuicaoTomador->enabled());
        EXPECT_FALSE(isBlank(grab(&ed, png)));
        closeEditor(ed);
    });
}

} // namespace
