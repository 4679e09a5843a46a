// The bank tabs of the modality window as a user works them: the Bradesco PagFor modalities and their exits, the
// HSBC launch forms with their page and locks, the Real and Unibanco launch-form defaults, the FGTS box, the
// favoured-name exit, and the value lists compared with the banks' lists.
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/color_names.h"
#include "platform/ui/db_combo_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/keys.h"
#include "platform/ui/page_control.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/finance/payable/modality/modalidade_fixture.h"
#include <QDir>
#include <QRadioButton>

namespace {

using modalidade_teste::ModalidadeTest;
using finance::TF_Titulo_Pagar_Detalhe_Modalidade;
using Janela = TF_Titulo_Pagar_Detalhe_Modalidade;

// Adds three lookups to the base fixture that the tests below share: a combo box by object name,
// the visible pages of a page control, and a radio group's list as one string. The tests drive the
// window through user actions and then read the results in three places: the fields of the line's
// query, the window's state model in estado, and the widgets themselves.
class AbasBancosTest : public ModalidadeTest {
protected:
    // The base SetUp goes first, since the statement and the bill added here run through what the
    // base fixture provides. All of it is in place before a test body opens a window, so each
    // window starts from this data.
    void SetUp() override
    {
        ModalidadeTest::SetUp();
        // Touches only the row of bank 237. It gives that bank its PagFor layout before the
        // Bradesco tests open their windows, which then expect TabBradesco to be visible.
        exec(QStringLiteral("UPDATE talmo_fin.banco SET leiaute_pagfor = 'CNAB 400' WHERE codigo_banco = 237"));
        addTitulo(1);
    }
    // The name must be the exact object name of a combo box in the window, because the callers use
    // the returned pointer without testing it for null.
    static ui::DBComboBox* combo(Janela& m, const char* nome) { return m.find<ui::DBComboBox>(QLatin1String(nome)); }
    // The visible pages of a page control, by the state model and on screen.
    static QStringList paginasVisiveis(Janela& m, const char* pageControl)
    {
        // Names are collected in page order. Comparing the result with a one-name list therefore
        // proves two things at once: that page is visible, and no other page of the control is.
        QStringList nomes;
        auto* pc = m.find<ui::PageControl>(QLatin1String(pageControl));
        for (int i = 0; i < pc->pageCount(); ++i) {
            ui::TabSheet* p = pc->page(i);
            // Runs for hidden pages as well, so a page that the state model and the widget
            // disagree about is reported in whichever direction they differ. EXPECT keeps the loop
            // going, and the page name tells which one failed.
            EXPECT_EQ(p->tabVisible(), m.estado.visivel(p->name())) << p->name().toStdString();
            if (p->tabVisible())
                nomes << p->name();
        }
        return nomes;
    }
    // Turns the group into value=caption pairs joined by a bar, for example "C=C (Outra
    // Titularidade)|D=D (Mesma Titularidade)". One comparison then covers values, captions, their
    // pairing and their order.
    static QString lista(const ui::DBRadioGroup* g)
    {
        QStringList l;
        // The captions set the length of the result. Each stored value is paired with the caption
        // at the same index, so a shift between the two lists shows up as wrong pairs.
        for (int i = 0; i < g->items().size(); ++i)
            l << g->values.value(i) + QLatin1Char('=') + g->items().at(i);
        return l.join(QLatin1Char('|'));
    }
};

// Picks every entry once, in list order, on one new line. Each pick therefore starts from the
// state the previous one left, and the test also proves that a pick undoes the page and the lock
// of its predecessor.
TEST_F(AbasBancosTest, PagForModalitiesWriteTheirCodeShowOnlyTheirPageAndLockTheValue)
{
    // A row's position is the index of its entry in the drop-down, not an order of codes: 31 is
    // entry 6 and 30 is entry 7. Moving a row without moving the entry breaks the match.
    const struct {
        const char* codigo;
        const char* pagina;
        const char* legenda;
        int valorSomenteLeitura; // -1 unchanged
    } casos[] = {
        {"01", "TabSheet_cc", "Crédito em Conta Corrente", 0},
        {"02", "TabSheet_ChequeOp", "Cheque OP", 1},
        {"03", "TabSheet_doc", "DOC - Documento de Ordem de Crédito", 0},
        {"05", "TabSheet_cc", "Crédito em Conta Corrente Real Time", 0},
        {"07", "TabSheet_doc", "TED CIP", 1},
        {"08", "TabSheet_doc", "TED STR", 0},
        {"31", "TabSheet_terceiro", "Título de Terceiro", 1},
        {"30", "TabDDA", "Rastreamento de Titulos (DDA)", -1},
    };
    // The checks sit in a lambda that returns nothing, so a failing ASSERT leaves only the lambda
    // and not the test function.
    novaLinha(237, [&](Janela& m, db::Query& q) {
        ASSERT_TRUE(m.estado.visivel(QStringLiteral("TabBradesco")));
        auto* cb = combo(m, "cbFormaLancPagFor");
        // The loop indexes both the table and the drop-down up to 7, so a list of another length
        // has to stop the test here.
        ASSERT_EQ(cb->items().size(), 8);
        for (int i = 0; i < 8; ++i) {
            const auto& c = casos[i];
            SCOPED_TRACE(c.codigo);
            // Read before the pick because the row with -1 is compared with this value. For entry
            // 7 the preceding 31 has locked DBEdit1, so antes is true and the field must still be
            // read-only after 30.
            const bool antes = m.find<ui::DBEdit>(QStringLiteral("DBEdit1"))->readOnly();
            ui::testing::pickEntry(cb, i);
            EXPECT_EQ(campo(q, "MODALIDADE_PAGAMENTO"), QLatin1String(c.codigo));
            // The description stored is the entry's own text, which may differ from the page
            // caption checked below: the entry "Crédito Conta Corrente" opens a page titled
            // "Crédito em Conta Corrente".
            EXPECT_EQ(campo(q, "DESCRICAO_MODALIDADE"), cb->items().at(i));
            EXPECT_EQ(paginasVisiveis(m, "PageControl2"), QStringList{QLatin1String(c.pagina)});
            auto* pc = m.find<ui::PageControl>(QStringLiteral("PageControl2"));
            // Being visible and being active are separate states of a page, so both are checked.
            // The caption matters too, because several modalities share a page: 03, 07 and 08 all
            // use TabSheet_doc and differ in its title.
            EXPECT_EQ(pc->activePage()->name(), QLatin1String(c.pagina));
            EXPECT_EQ(pc->activePage()->caption(), QString::fromUtf8(c.legenda));
            const bool depois = m.find<ui::DBEdit>(QStringLiteral("DBEdit1"))->readOnly();
            EXPECT_EQ(depois, c.valorSomenteLeitura < 0 ? antes : c.valorSomenteLeitura == 1);
        }
        // New line: "Crédito Conta Corrente" writes document type 05 and "TED CIP" the kind C.
        EXPECT_EQ(campo(q, "TIPO_DOCUMENTO"), QStringLiteral("05"));
        // Both fields are read after the whole loop, so the values must also survive the later
        // picks of 08, 31 and 30, none of which may replace or empty them.
        EXPECT_EQ(campo(q, "CAMPO_LIVRE"), QStringLiteral("C"));
        // The credit page of "Real Time" hides the document type and shows the balance time.
        ui::testing::pickEntry(cb, 3);
        // Entries 3 and 0 share TabSheet_cc, so changing the page cannot hide or show these
        // controls. The modality itself has to do it, and going back to entry 0 proves that the
        // change is reversed.
        EXPECT_FALSE(m.estado.visivel(QStringLiteral("AdrockRadioGroup5")));
        EXPECT_TRUE(m.estado.visivel(QStringLiteral("AdrockDBDateTimeEdit1")));
        ui::testing::pickEntry(cb, 0);
        EXPECT_TRUE(m.estado.visivel(QStringLiteral("AdrockRadioGroup5")));
        EXPECT_FALSE(m.estado.visivel(QStringLiteral("AdrockDBDateTimeEdit1")));
        // A DOC hides the transfer page's balance time, a TED shows it.
        ui::testing::pickEntry(cb, 2);
        // Entry 2 is the DOC (03) and entry 5 is TED STR (08). They share TabSheet_doc, so here as
        // well the control's visibility must follow the modality and not the page.
        EXPECT_FALSE(m.estado.visivel(QStringLiteral("AdrockDBDateTimeEdit4")));
        ui::testing::pickEntry(cb, 5);
        EXPECT_TRUE(m.estado.visivel(QStringLiteral("AdrockDBDateTimeEdit4")));
    });
}

// The counterpart of the new-line case: there the choices put C and 05 into the line, here the
// stored D and 03 have to stay when the modality changes.
TEST_F(AbasBancosTest, PagForOnASavedLineKeepsTheStoredKindAndDocumentTypeAndClearsTheInstruction)
{
    // The first string names the columns and the second gives their values in the same order, with
    // text values in SQL quotes. D and 03 are chosen to differ from the new-line defaults C and
    // 05, so an overwritten field would be noticed.
    linhaSalva(QStringLiteral("codigo_banco_modalidade, modalidade_pagamento, campo_livre, tipo_documento, instrucao"),
               QStringLiteral("237, '08', 'D', '03', 'PAGAR NO CAIXA'"), [&](Janela& m, db::Query& q) {
                   auto* cb = combo(m, "cbFormaLancPagFor");
                   // The opening shows the stored modality's page.
                   EXPECT_EQ(paginasVisiveis(m, "PageControl2"), QStringList{QStringLiteral("TabSheet_doc")});
                   EXPECT_EQ(m.find<ui::TabSheet>(QStringLiteral("TabSheet_doc"))->caption(), QStringLiteral("TED STR"));
                   // Goes from 08 to 07, two modalities on the same page. The modality code must
                   // change while the kind stays D.
                   ui::testing::pickEntry(cb, QStringLiteral("TED CIP"));
                   EXPECT_EQ(campo(q, "MODALIDADE_PAGAMENTO"), QStringLiteral("07"));
                   EXPECT_EQ(campo(q, "CAMPO_LIVRE"), QStringLiteral("D"));
                   // "D" shows the short purpose list only.
                   EXPECT_TRUE(m.estado.visivel(QStringLiteral("AdrockRadioGroup4")));
                   EXPECT_FALSE(m.estado.visivel(QStringLiteral("AdrockRadioGroup3")));
                   ui::testing::pickEntry(cb, QStringLiteral("Crédito Conta Corrente"));
                   EXPECT_EQ(campo(q, "TIPO_DOCUMENTO"), QStringLiteral("03"));
                   // The instruction is read only after the second pick, so the test requires it
                   // to be empty by then without saying which of the two picks emptied it.
                   EXPECT_TRUE(campo(q, "INSTRUCAO").isEmpty());
               });
}

// A key that moved the selection would change the modality of the line, so the test compares both
// the index and the stored code after each key.
TEST_F(AbasBancosTest, PagForDropDownIgnoresTheKeyboard)
{
    novaLinha(237, [&](Janela& m, db::Query& q) {
        auto* cb = combo(m, "cbFormaLancPagFor");
        // Entry 1 is neither the first nor the last of the eight. Down, Up, End and Home would
        // each have somewhere to go from here, so an unchanged index really means that the key was
        // ignored.
        ui::testing::pickEntry(cb, 1);
        for (int key : {int('T'), int(ui::VK_DOWN), int(ui::VK_UP), int(ui::VK_END), int(ui::VK_HOME)}) {
            ui::testing::pressKey(key, 0, cb);
            EXPECT_EQ(cb->itemIndex(), 1) << key;
            EXPECT_EQ(campo(q, "MODALIDADE_PAGAMENTO"), QStringLiteral("02"));
        }
        // HSBC's drop-down as well.
        ui::testing::typeAndLeave(m.DBEdit2, QStringLiteral("399"));
        auto* hsbc = combo(m, "cbFormaLancHSBC");
        ui::testing::pickEntry(hsbc, 0);
        // The selection stands at entry 0, where Up and Home could not move it anyway. Down is the
        // arrow that would show a reaction.
        ui::testing::pressKey(int(ui::VK_DOWN), 0, hsbc);
        ui::testing::pressKey(int('L'), 0, hsbc);
        EXPECT_EQ(hsbc->itemIndex(), 0);
        EXPECT_EQ(campo(q, "MODALIDADE_PAGAMENTO"), QStringLiteral("01"));
    });
}

// Follows the focus through a chain of exits. Each leave() acts on the control that the previous
// exit focused, so the steps depend on their order and one wrong focus makes the following checks
// fail as well.
TEST_F(AbasBancosTest, PagForTransferExitsFillThePurposeTheAccountTypeAndTheKind)
{
    novaLinha(237, [&](Janela& m, db::Query& q) {
        auto* cb = combo(m, "cbFormaLancPagFor");
        ui::testing::pickEntry(cb, QStringLiteral("TED STR"));
        // The fields are prepared after the modality is chosen, because a choice can write the
        // kind itself, as TED CIP does on a new line. Cleared earlier, they could be filled again
        // before the exit under test runs.
        q.fieldByName(QStringLiteral("FINALIDADE_DOC")).clear();
        q.fieldByName(QStringLiteral("CAMPO_LIVRE")).clear();
        // "2" is not among the values of the transfer account list, which uses 01, 02, 03, 11, 12
        // and 13. It is there to be replaced when the purpose list is left.
        q.fieldByName(QStringLiteral("TIPO_CONTA")).setAsString(QStringLiteral("2"));
        // Leaving the balance time with no kind: "C", and the focus on the kind.
        ui::testing::focus(m.find<ui::Control>(QStringLiteral("AdrockDBDateTimeEdit4")));
        ui::testing::leave();
        EXPECT_EQ(campo(q, "CAMPO_LIVRE"), QStringLiteral("C"));
        EXPECT_TRUE(m.find<ui::Control>(QStringLiteral("AdrockRadioGroup2"))->focused());
        // Leaving the kind with no purpose: purpose 1, the focus on the visible (full) list.
        ui::testing::leave();
        EXPECT_EQ(campo(q, "FINALIDADE_DOC"), QStringLiteral("1"));
        EXPECT_TRUE(m.find<ui::Control>(QStringLiteral("AdrockRadioGroup3"))->focused());
        // Leaving the full list with account type "2": "01" and the focus on "Tipo Conta".
        ui::testing::leave();
        EXPECT_EQ(campo(q, "TIPO_CONTA"), QStringLiteral("01"));
        EXPECT_TRUE(m.find<ui::Control>(QStringLiteral("rgTipoContaTransferenciaPagFor"))->focused());
        // "D" kept after leaving the balance time; the short list shown and written into the line.
        clicaItem(m, "AdrockRadioGroup2", 1);
        EXPECT_EQ(campo(q, "CAMPO_LIVRE"), QStringLiteral("D"));
        // Asks the widgets and not the state model, so the swap of the two purpose lists is
        // checked as it appears on screen.
        EXPECT_TRUE(m.find<ui::Control>(QStringLiteral("AdrockRadioGroup4"))->isVisible());
        EXPECT_FALSE(m.find<ui::Control>(QStringLiteral("AdrockRadioGroup3"))->isVisible());
        ui::testing::focus(m.find<ui::Control>(QStringLiteral("AdrockDBDateTimeEdit4")));
        ui::testing::leave();
        EXPECT_EQ(campo(q, "CAMPO_LIVRE"), QStringLiteral("D"));
        // The bill has a FINALIDADE_DOC field of its own. Its value is kept here to prove that the
        // click on the short list changes the modality line and leaves the bill as it was.
        const QString finalidadeTitulo = w->Q_TituloPagar->fieldByName(QStringLiteral("FINALIDADE_DOC")).asString();
        // The index is a position and not the purpose code: the short list holds 1 and 12, so
        // index 1 writes "12".
        clicaItem(m, "AdrockRadioGroup4", 1);
        EXPECT_EQ(campo(q, "FINALIDADE_DOC"), QStringLiteral("12"));
        EXPECT_EQ(w->Q_TituloPagar->fieldByName(QStringLiteral("FINALIDADE_DOC")).asString(), finalidadeTitulo);
        // An empty purpose on leaving the kind now goes to the short list.
        q.fieldByName(QStringLiteral("FINALIDADE_DOC")).clear();
        ui::testing::focus(m.find<ui::Control>(QStringLiteral("AdrockRadioGroup2")));
        // Same exit as before with an empty purpose, and again it fills in 1. Only the target of
        // the focus differs, because kind D has the short list on screen.
        ui::testing::leave();
        EXPECT_EQ(campo(q, "FINALIDADE_DOC"), QStringLiteral("1"));
        EXPECT_TRUE(m.find<ui::Control>(QStringLiteral("AdrockRadioGroup4"))->focused());
    });
}

// An empty bank counts like 237 and keeps the panel hidden; a filled-in code other than 237 shows
// it.
TEST_F(AbasBancosTest, PagForDdaShowsTheOtherBankPanelOnlyForABankOtherThan237)
{
    novaLinha(237, [&](Janela& m, db::Query& q) {
        ui::testing::pickEntry(combo(m, "cbFormaLancPagFor"), QStringLiteral("Rastreamento de Titulo (DDA)"));
        auto* banco = m.find<ui::DBEdit>(QStringLiteral("edtBancoDDAPagFor"));
        const struct {
            const char* texto;
            bool painel;
        } casos[] = {{"237", false}, {"341", true}, {"", false}};
        // The order takes the panel from hidden to shown and back to hidden, so the empty code has
        // to close a panel that 341 has just opened.
        for (const auto& c : casos) {
            SCOPED_TRACE(c.texto);
            ui::testing::typeAndLeave(banco, QLatin1String(c.texto));
            EXPECT_EQ(m.estado.visivel(QStringLiteral("Panel14")), c.painel);
            EXPECT_EQ(m.find<ui::Control>(QStringLiteral("Panel14"))->isVisible(), c.painel);
        }
        // The last case left the bank empty, so 341 is typed again before the bank name is
        // checked. Only its presence is required, not its wording.
        ui::testing::typeAndLeave(banco, QStringLiteral("341"));
        EXPECT_FALSE(campo(q, "BANCO_CREDITO").isEmpty());
        // The other-bank fields take at most their lengths.
        const struct {
            // These are character limits of the edit boxes. The check reads the limit itself and
            // types nothing into them.
            const char* nome;
            int tamanho;
        } tamanhos[] = {{"edtMoedaPagFor", 1}, {"edtCampoLivrePagFor", 25}, {"edtDigitoCodBarPagFor", 1},
                        {"edtReconhecimentoPagFor", 2}, {"edtMotivoAlegacaoPagFor", 4}};
        for (const auto& t : tamanhos)
            EXPECT_EQ(m.find<ui::DBEdit>(QLatin1String(t.nome))->maxLength(), t.tamanho) << t.nome;
        // Leaving the DDA account type with no document type: "01", the focus on the document type.
        q.fieldByName(QStringLiteral("TIPO_DOCUMENTO")).clear();
        ui::testing::focus(m.find<ui::Control>(QStringLiteral("rgTipoContaDDAPagFor")));
        ui::testing::leave();
        EXPECT_EQ(campo(q, "TIPO_DOCUMENTO"), QStringLiteral("01"));
        EXPECT_TRUE(m.find<ui::Control>(QStringLiteral("rgTipoDocumentoDDAPagFor"))->focused());
    });
}

// The default F may only fill a gap. A person type already chosen, here J, has to survive when the
// name is left.
TEST_F(AbasBancosTest, LeavingTheFavouredNameMakesOnlyAnEmptyPersonTypeAPerson)
{
    // Each bank has its own name box and person group, but the checks read the same two fields of
    // the line for both banks.
    const struct {
        int banco;
        const char* nome;
        const char* pessoa;
    } casos[] = {{237, "edtRazaoFavorecidoPagFor", "rgPessoaFavorecidoPagFor"},
                 {399, "edtRazaoFavorecidoHSBC", "rgPessoaFavorecidoHSBC"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.banco);
        novaLinha(c.banco, [&](Janela& m, db::Query& q) {
            // Index 1 is J in both groups. J is used because it differs from the default F, so an
            // exit that overwrote it would be seen.
            clicaItem(m, c.pessoa, 1);
            EXPECT_EQ(campo(q, "TIPO_PESSOA_FAVORECIDO"), QStringLiteral("J"));
            auto* nome = m.find<ui::DBEdit>(QLatin1String(c.nome));
            // Typed in lower case on purpose: the stored name must come out in capitals, so "acme
            // transportes" is expected as "ACME TRANSPORTES".
            ui::testing::typeAndLeave(nome, QStringLiteral("acme transportes"));
            EXPECT_EQ(campo(q, "RAZAO_SOCIAL_FAVORECIDO"), QStringLiteral("ACME TRANSPORTES"));
            EXPECT_EQ(campo(q, "TIPO_PESSOA_FAVORECIDO"), QStringLiteral("J"));
            // Now the same exit meets an empty person type. A different name is typed next, so the
            // exit follows a real change of the text in both halves of the test.
            q.fieldByName(QStringLiteral("TIPO_PESSOA_FAVORECIDO")).clear();
            ui::testing::typeAndLeave(nome, QStringLiteral("OUTRO NOME"));
            EXPECT_EQ(campo(q, "TIPO_PESSOA_FAVORECIDO"), QStringLiteral("F"));
        });
    }
}

// Works through the forms on one new line, so the state carries over from pick to pick. Where a
// later check needs a certain starting value, the test sets or clears the field just before it.
TEST_F(AbasBancosTest, HsbcLaunchFormsSetTheirPageLocksAndDefaults)
{
    novaLinha(399, [&](Janela& m, db::Query& q) {
        auto* cb = combo(m, "cbFormaLancHSBC");
        // The indexes used below run from 0 to 8, so the list must have exactly nine entries. The
        // last one is blank and is tried at the end.
        ASSERT_EQ(cb->items().size(), 9);
        // The supplier's bank (104) came with the new line; the forms fill only an empty one.
        q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).clear();
        EXPECT_TRUE(cb->items().last().isEmpty());
        // The two colours stand for the state of the branch fields: the window colour when they
        // can be edited, the menu colour when they are locked.
        const QColor menu = ui::colorFromName(QStringLiteral("clMenu"));
        const QColor janela = ui::colorFromName(QStringLiteral("clWindow"));
        // Holds only the forms that open TabSheet1 and are expected to fill bank 399. Entry 2
        // (DOC), the slips at 6 and 7 and the blank entry 8 follow other rules and are tested
        // separately below.
        const struct {
            int item;
            const char* codigo;
            const char* pagina;
            const char* legenda;
            // The first three flags mean editable, so the checks negate them against readOnly. For
            // 05 that is branch locked, account free, service free; inss concerns visibility
            // instead.
            bool agenciaLivre, contaLivre, servicoLivre, inss;
        } casos[] = {
            {0, "01", "TabSheet1", "Crédito em Conta Corrente", true, true, true, false},
            {1, "02", "TabSheet1", "Crédito Administrativo", true, false, true, false},
            {3, "05", "TabSheet1", "Crédito em Conta Poupança", false, true, true, false},
            {4, "07", "TabSheet1", "Emissão de Cheque Salário", false, false, true, false},
            {5, "34", "TabSheet1", "Arrecadação de Tributos Federeais", false, false, false, true},
        };
        for (const auto& c : casos) {
            SCOPED_TRACE(c.codigo);
            ui::testing::pickEntry(cb, c.item);
            EXPECT_EQ(campo(q, "MODALIDADE_PAGAMENTO"), QLatin1String(c.codigo));
            EXPECT_EQ(paginasVisiveis(m, "PageControl3"), QStringList{QLatin1String(c.pagina)});
            EXPECT_EQ(m.find<ui::TabSheet>(QLatin1String(c.pagina))->caption(), QString::fromUtf8(c.legenda));
            for (const char* e : {"DBEdit7", "DBEdit9"}) {
                EXPECT_EQ(m.find<ui::DBEdit>(QLatin1String(e))->readOnly(), !c.agenciaLivre) << e;
                EXPECT_EQ(m.find<ui::DBEdit>(QLatin1String(e))->color(), c.agenciaLivre ? janela : menu) << e;
            }
            // For the account pair only the lock is compared, while the branch pair above is
            // compared in colour as well.
            for (const char* e : {"DBEdit8", "DBEdit10"})
                EXPECT_EQ(m.find<ui::DBEdit>(QLatin1String(e))->readOnly(), !c.contaLivre) << e;
            EXPECT_EQ(m.find<ui::Control>(QStringLiteral("AdrockDBRadioGroup12"))->readOnly(), !c.servicoLivre);
            for (const char* e : {"Label17", "DBEdit11", "DBText4", "SpeedButton9"})
                EXPECT_EQ(m.estado.visivel(QLatin1String(e)), c.inss) << e;
            // The favoured bank 399 filled when empty, with its name.
            EXPECT_EQ(campo(q, "CODIGO_BANCO_FORNECEDOR"), QStringLiteral("399"));
            EXPECT_FALSE(campo(q, "BANCO_CREDITO").isEmpty());
        }
        // Read after the last row, the tax form 34, so 95 is the purpose a new line has once that
        // form is chosen.
        EXPECT_EQ(campo(q, "FINALIDADE_DOC"), QStringLiteral("95"));
        // A new line's current account: type 1; savings: type 2.
        ui::testing::pickEntry(cb, 0);
        EXPECT_EQ(campo(q, "TIPO_CONTA"), QStringLiteral("1"));
        ui::testing::pickEntry(cb, 3);
        EXPECT_EQ(campo(q, "TIPO_CONTA"), QStringLiteral("2"));
        // The INSS code of a tax form stays while it shows; another form clears it.
        ui::testing::pickEntry(cb, 5);
        q.fieldByName(QStringLiteral("CODIGO_PARAMETRO_PAG_INSS")).setAsString(QStringLiteral("2100"));
        // Picks the entry that is already selected, so the form's rules meet a line whose INSS
        // code is filled. The code 2100 must survive this.
        ui::testing::pickEntry(cb, 5);
        EXPECT_EQ(campo(q, "CODIGO_PARAMETRO_PAG_INSS"), QStringLiteral("2100"));
        // Entry 2 is the DOC, which does not show the INSS field, so the code must not stay behind
        // in the line unseen.
        ui::testing::pickEntry(cb, 2);
        EXPECT_TRUE(campo(q, "CODIGO_PARAMETRO_PAG_INSS").isEmpty());
        // DOC with an empty favoured bank: no 399.
        q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).clear();
        // The DOC was already selected, but the bank had been filled by the earlier forms. It is
        // cleared and the DOC picked again to show that this form leaves an empty bank empty.
        ui::testing::pickEntry(cb, 2);
        EXPECT_TRUE(campo(q, "CODIGO_BANCO_FORNECEDOR").isEmpty());
        // Slips: 399 filled for HSBC's own, emptied for other banks only when it is 399.
        ui::testing::pickEntry(cb, 6);
        EXPECT_EQ(paginasVisiveis(m, "PageControl3"), QStringList{QStringLiteral("TabSheet2")});
        EXPECT_EQ(campo(q, "CODIGO_BANCO_FORNECEDOR"), QStringLiteral("399"));
        // Two one-digit fields joined: account type 1 followed by purpose 1. It is not the code
        // 11.
        EXPECT_EQ(campo(q, "TIPO_CONTA") + campo(q, "FINALIDADE_DOC"), QStringLiteral("11"));
        // The line holds 399 from the entry before, and a slip of another bank cannot keep HSBC as
        // the favoured bank, so the field is emptied.
        ui::testing::pickEntry(cb, 7);
        EXPECT_TRUE(campo(q, "CODIGO_BANCO_FORNECEDOR").isEmpty());
        EXPECT_EQ(m.find<ui::TabSheet>(QStringLiteral("TabSheet2"))->caption(),
                  QStringLiteral("Liquidação de Títulos em Carteira de Cobrança em outros Bancos"));
        // 237 stands for a bank the user has entered. Picking the same entry again must leave it
        // alone, since only the value 399 is removed.
        q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).setValue(237);
        ui::testing::pickEntry(cb, 7);
        EXPECT_EQ(campo(q, "CODIGO_BANCO_FORNECEDOR"), QStringLiteral("237"));
        // From a slip to savings: the credit page is the visible and active one.
        ui::testing::pickEntry(cb, 3);
        EXPECT_EQ(paginasVisiveis(m, "PageControl3"), QStringList{QStringLiteral("TabSheet1")});
        EXPECT_EQ(m.find<ui::PageControl>(QStringLiteral("PageControl3"))->activePage()->name(), QStringLiteral("TabSheet1"));
        // The blank item does nothing.
        ui::testing::pickEntry(cb, 8);
        EXPECT_EQ(campo(q, "MODALIDADE_PAGAMENTO"), QStringLiteral("05"));
        // An empty purpose on leaving "CNPJ/CPF": 20.
        q.fieldByName(QStringLiteral("FINALIDADE_DOC")).clear();
        ui::testing::typeAndLeave(m.find<ui::DBEdit>(QStringLiteral("edtCnpjFavorecidoHSBC")), QStringLiteral("11111111000191"));
        EXPECT_EQ(campo(q, "FINALIDADE_DOC"), QStringLiteral("20"));
    });
}

// Opening a saved line must restore page, caption and locks from the stored code without running
// the defaults that a choice by the user brings.
TEST_F(AbasBancosTest, HsbcOpeningShowsTheStoredFormsPageWithoutWriting)
{
    // The stored 22 and 237 differ from the 95 and 399 that a new line gets when form 34 is
    // chosen, so defaults written during the opening would show in these two fields.
    linhaSalva(QStringLiteral("codigo_banco_modalidade, modalidade_pagamento, finalidade_doc, codigo_banco_fornecedor"),
               QStringLiteral("399, '34', '22', 237"), [&](Janela& m, db::Query& q) {
                   EXPECT_EQ(paginasVisiveis(m, "PageControl3"), QStringList{QStringLiteral("TabSheet1")});
                   EXPECT_EQ(m.find<ui::TabSheet>(QStringLiteral("TabSheet1"))->caption(),
                             QStringLiteral("Arrecadação de Tributos Federeais"));
                   EXPECT_TRUE(m.estado.visivel(QStringLiteral("DBEdit11")));
                   // DBEdit8 belongs to the account pair, which form 34 locks. The opening has to
                   // apply the same lock as the choice does.
                   EXPECT_TRUE(m.find<ui::DBEdit>(QStringLiteral("DBEdit8"))->readOnly());
                   EXPECT_EQ(campo(q, "FINALIDADE_DOC"), QStringLiteral("22"));
                   EXPECT_EQ(campo(q, "CODIGO_BANCO_FORNECEDOR"), QStringLiteral("237"));
               });
    // The opening's caption of the other banks' slips is its own.
    linhaSalva(QStringLiteral("codigo_banco_modalidade, modalidade_pagamento"), QStringLiteral("399, '31'"),
               [&](Janela& m, db::Query&) {
                   // The opening says "em Carteira em outros Bancos", whereas choosing the entry
                   // gives "em Carteira de Cobrança em outros Bancos". The two texts must not be
                   // merged into one constant as long as this check stands.
                   EXPECT_EQ(m.find<ui::TabSheet>(QStringLiteral("TabSheet2"))->caption(),
                             QStringLiteral("Liquidação de Títulos em Carteira em outros Bancos"));
               });
}

// Covers two situations: the purpose of the bills form on new lines, with and without FGTS, and
// then a saved line taken through several forms in a row, each pick starting from what the
// previous one left.
TEST_F(AbasBancosTest, RealLaunchFormsWriteTheirDefaults)
{
    // A new bills line: purpose 98 without FGTS, 22 with the box checked before the choice.
    for (const bool fgts : {false, true}) {
        SCOPED_TRACE(fgts);
        // Each pass opens a line of its own, so the box checked in the second pass cannot affect
        // the first.
        novaLinha(356, [&](Janela& m, db::Query& q) {
            if (fgts) {
                ui::testing::pickEntry(combo(m, "cbFormaLancReal"), QStringLiteral("Pagamento de Títulos de Outros Bancos"));
                ui::testing::pickEntry(combo(m, "cbFormaLancReal"), QStringLiteral("Pagamento de Contas e Tributos com Código de Barras"));
                // The bills form is chosen before this click and once more after it. The second
                // choice finds the box already checked and therefore gives purpose 22 instead of
                // 98.
                ui::testing::click(m.find<ui::Control>(QStringLiteral("ckPagFGTSReal")));
                // Checking the box also sets the contributor type on this new line. The value 2
                // reads "CPF" in the Real lists, whereas it means "CNPJ" in Unibanco's.
                EXPECT_EQ(campo(q, "TIPO_CONTRIBUINTE"), QStringLiteral("2"));
            }
            ui::testing::pickEntry(combo(m, "cbFormaLancReal"), QStringLiteral("Pagamento de Contas e Tributos com Código de Barras"));
            EXPECT_EQ(campo(q, "MODALIDADE_PAGAMENTO"), QStringLiteral("11"));
            EXPECT_EQ(campo(q, "FINALIDADE_DOC"), fgts ? QStringLiteral("22") : QStringLiteral("98"));
        });
    }
    // A saved line changed to DARF Simples: the name and person type emptied, the tax data kept.
    linhaSalva(QStringLiteral("codigo_banco_modalidade, modalidade_pagamento, razao_social_favorecido, tipo_pessoa_favorecido, "
                              "codigo_receita_tributo, valor_receita_bruta_acumulada, finalidade_doc, tipo_contribuinte, "
                              "id_contribuinte"),
               QStringLiteral("356, '01', 'FAVORECIDO', 'J', '1234', 500, '98', 1, '11111111000191'"),
               [&](Janela& m, db::Query& q) {
                   // The stored line has every affected field filled, so the emptied ones and the
                   // kept ones can be told apart. The purpose stays at the stored 98 here.
                   ui::testing::pickEntry(combo(m, "cbFormaLancReal"), QStringLiteral("Tributo - DARF Simples"));
                   EXPECT_EQ(campo(q, "MODALIDADE_PAGAMENTO"), QStringLiteral("18"));
                   EXPECT_TRUE(campo(q, "RAZAO_SOCIAL_FAVORECIDO").isEmpty());
                   EXPECT_TRUE(campo(q, "TIPO_PESSOA_FAVORECIDO").isEmpty());
                   EXPECT_EQ(campo(q, "CODIGO_RECEITA_TRIBUTO"), QStringLiteral("1234"));
                   // 500 has an exact floating-point representation, so comparing for equality
                   // without a tolerance is sound.
                   EXPECT_EQ(q.fieldByName(QStringLiteral("VALOR_RECEITA_BRUTA_ACUMULADA")).asFloat(), 500.0);
                   EXPECT_EQ(campo(q, "FINALIDADE_DOC"), QStringLiteral("98"));
                   EXPECT_EQ(paginasVisiveis(m, "pgFormaLancReal"), QStringList{QStringLiteral("TabTributoReal")});
                   ui::testing::pickEntry(combo(m, "cbFormaLancReal"), QStringLiteral("TED - Mesma Titularidade"));
                   EXPECT_EQ(campo(q, "MODALIDADE_PAGAMENTO"), QStringLiteral("43"));
                   // Both were stored with the line, and the contributor data has no place in a
                   // transfer, so the change from the tax form to the TED has to empty them.
                   EXPECT_TRUE(campo(q, "TIPO_CONTRIBUINTE").isEmpty());
                   EXPECT_TRUE(campo(q, "ID_CONTRIBUINTE").isEmpty());
                   // This form pays out at the bank itself: the favoured bank becomes 356 and no
                   // account number may remain.
                   ui::testing::pickEntry(combo(m, "cbFormaLancReal"), QStringLiteral("Recibo (OP à Disposição)"));
                   EXPECT_EQ(campo(q, "CODIGO_BANCO_FORNECEDOR"), QStringLiteral("356"));
                   EXPECT_TRUE(campo(q, "CONTA_CORRENTE_FORNECEDOR").isEmpty());
                   ui::testing::pickEntry(combo(m, "cbFormaLancReal"), QStringLiteral("Tributo - DPVAT SP"));
                   // The purpose and the instalment joined by a slash. In the list of
                   // rgParcelaIpvaReal the value 5 reads "Parcela Nº 3", so the stored number is a
                   // list value and not the number of the instalment.
                   EXPECT_EQ(campo(q, "FINALIDADE_DOC") + "/" + campo(q, "NUMERO_PARCELA_NOTIFICACAO"), QStringLiteral("22/5"));
                   EXPECT_EQ(paginasVisiveis(m, "pgFormaLancReal"), QStringList{QStringLiteral("TabIpvaReal")});
               });
}

// Picks three forms on one new line and compares several fields at once by joining them with bars,
// so one failure message shows the whole set of defaults.
TEST_F(AbasBancosTest, UnibancoLaunchFormsWriteTheirDefaults)
{
    novaLinha(409, [&](Janela& m, db::Query& q) {
        auto* cb = combo(m, "cbFormaLancUnb");
        ASSERT_EQ(cb->items().size(), 9);
        // Another bank is put in beforehand to show that Unibanco's own credit form replaces it
        // with 409. HSBC's credit forms, in contrast, fill only an empty bank.
        q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).setValue(341);
        ui::testing::pickEntry(cb, QStringLiteral("Crédito em Conta Corrente do Unibanco"));
        // The order is modality, favoured bank, purpose, clearing code. In Unibanco's own lists
        // the purpose 2 is payment of suppliers and the clearing code 5 is DOC.
        EXPECT_EQ(campo(q, "MODALIDADE_PAGAMENTO") + "|" + campo(q, "CODIGO_BANCO_FORNECEDOR") + "|"
                      + campo(q, "FINALIDADE_DOC") + "|" + campo(q, "CODIGO_COMPENSACAO"),
                  QStringLiteral("02|409|2|5"));
        ui::testing::pickEntry(cb, QStringLiteral("OCT (Ordem de Créd. por Teleprocessamento)/Cobrança Especial"));
        EXPECT_EQ(campo(q, "MODALIDADE_PAGAMENTO"), QStringLiteral("03"));
        // The form before left purpose 2 in the line, so this proves that the OCT form empties the
        // field and does not merely leave it unset.
        EXPECT_TRUE(campo(q, "FINALIDADE_DOC").isEmpty());
        ui::testing::pickEntry(cb, QStringLiteral("Tributo - DARF Simples"));
        EXPECT_EQ(campo(q, "MODALIDADE_PAGAMENTO") + "|" + campo(q, "TIPO_CONTRIBUINTE") + "|" + campo(q, "FINALIDADE_DOC")
                      + "|" + campo(q, "CODIGO_RECEITA_TRIBUTO"),
                  QStringLiteral("05|1|6|6106"));
        // Contributor type 1 reads "CPF" on Unibanco's list.
        auto* tipo = m.find<ui::DBRadioGroup>(QStringLiteral("rgTipoContribuinteUnb"));
        // With nothing selected the index would be negative and the next line would read outside
        // the list, so the test stops here in that case.
        ASSERT_GE(tipo->itemIndex(), 0);
        EXPECT_EQ(tipo->items().at(tipo->itemIndex()), QStringLiteral("CPF"));
        EXPECT_EQ(paginasVisiveis(m, "pgFormaLancUnb"), QStringList{QStringLiteral("TabTributoUnb")});
        // The page is visible, but this field on it is switched off for DARF Simples. Enabled
        // state and visibility are separate checks.
        EXPECT_FALSE(m.find<ui::Control>(QStringLiteral("dbeReferenciaTributoUnb"))->enabled());
    });
}

// On a new Real line the box sets contributor type 2. On this saved line the stored type 1 must
// remain, although the click still has to refresh the tabs.
TEST_F(AbasBancosTest, TheFgtsBoxOfASavedLineKeepsTheContributorTypeAndRunsTheDispatcher)
{
    linhaSalva(QStringLiteral("codigo_banco_modalidade, descricao_modalidade, modalidade_pagamento, tipo_contribuinte, "
                              "pagamento_fgts"),
               QStringLiteral("1, 'Pagamento de Contas e Tributos com Código de Barras', '11', 1, 0"),
               [&](Janela& m, db::Query& q) {
                   EXPECT_FALSE(m.estado.visivel(QStringLiteral("TabTributoBB")));
                   // The counter is read after the window has opened, so runs during the opening
                   // do not count. Only an increase is required; the exact number of runs caused
                   // by one click is left open.
                   const int antes = m.execucoesDespachante;
                   ui::testing::click(m.find<ui::Control>(QStringLiteral("ckPagFGTSBB")));
                   EXPECT_EQ(campo(q, "PAGAMENTO_FGTS"), QStringLiteral("1"));
                   EXPECT_EQ(campo(q, "TIPO_CONTRIBUINTE"), QStringLiteral("1"));
                   EXPECT_GT(m.execucoesDespachante, antes);
                   // Hidden before the click and visible after it: the tax tab follows the box
                   // alone, since the launch form stays the same.
                   EXPECT_TRUE(m.estado.visivel(QStringLiteral("TabTributoBB")));
               });
}

// The values are what the groups store in the line, so a changed value or order changes what gets
// written. The texts are compared character by character: spelling, capitals and trailing spaces
// all count.
TEST_F(AbasBancosTest, TheValueListsOfTheTabsAreTheBanksLists)
{
    novaLinha(237, [&](Janela& m, db::Query&) {
        const auto g = [&m](const char* nome) { return lista(m.find<ui::DBRadioGroup>(QLatin1String(nome))); };
        EXPECT_EQ(g("AdrockRadioGroup3"),
                  QStringLiteral("1=Crédito em Conta Corrente|2=Pagamento de Aluguel/Condomínios|3=Pagamento de Duplicatas/Títulos|"
                                 "4=Pagamento de Dividendos|5=Pagamento de Mensalidades Escolares|6=Pagamento de Salários|"
                                 "7=Pagamento de Fornec/Honor.|8=Operações de Câmbio/Fundos/Bolsa Valores|"
                                 "9=Repasse Arrec./Pagto Tributos|10=Transferência Internac. em Reais|11=DOC/TED para Poupança|"
                                 "12=DOC/TED para Depósito Judicial|13=Pensão Alimentícia|14=Restituição de Imposto de Renda|"
                                 "99=Outros"));
        // A subset of the full list with the same values 1 and 12, but 12 has its own wording
        // here: "DOC para" instead of "DOC/TED para".
        EXPECT_EQ(g("AdrockRadioGroup4"), QStringLiteral("1=Crédito em Conta Corrente|12=DOC para Depósito Judicial"));
        EXPECT_EQ(g("AdrockRadioGroup2"), QStringLiteral("C=C (Outra Titularidade)|D=D (Mesma Titularidade)"));
        EXPECT_EQ(g("AdrockRadioGroup5"), QStringLiteral("01=01- Nota Fiscal / Fatura|02=02 - Fatura|03=03 - Nota Fiscal|"
                                                         "04=04 - Duplicata|05=05 - Outros"));
        // The account types of a transfer have two digits, while rgTipoContaPagFor just below uses
        // one. The two lists cannot share their values.
        EXPECT_EQ(g("rgTipoContaTransferenciaPagFor"),
                  QStringLiteral("01=Conta Corrente Individual|02=Conta Poupança Individual|"
                                 "03=Cota Depósito judicial/Dep. consignação Individual|11=Conta Corrente Conjunta|"
                                 "12=Conta Poupança Conjunta|13=Conta depósito judicial/Dep. consignação conjunta"));
        EXPECT_EQ(g("rgTipoContaPagFor"), QStringLiteral("1=1 - Conta Corrente|2=2 - Poupança"));
        // The order is that of the list on screen and not numeric: 30 to 39 come after 95. Sorting
        // the entries would break the comparison.
        EXPECT_EQ(g("AdrockDBRadioGroup12"),
                  QStringLiteral("10=Pagamento de Dividendos|20=Pagamento de Fornecedores|22=Paramento de Tributos de Impostos|"
                                 "34=Pagamento de Empréstimos|36=Pagamento de Comissões|40=Pagamento de Lojistas |"
                                 "60=Pagamento Despesas Viajante em Trânsito|61=Pag. Adiantamento/Acerto despesa de Viagens|"
                                 "62=Reembolso de Despesas|70=Reembolso Autorizado|"
                                 "90=Pagamento de Benefícios (Complementação Aposentaria/Pensão)|"
                                 "91=Pagamento Assistência Médica/Odontológica|92=Pagamento PIS/PASEP|"
                                 "95=Pagamento da Guia da Previdência Social|30=Pagamento Salário|"
                                 "31=Pagamento Adiantamento Salário|32=Pagamento Décimo Terceiro|33=Pagamento de Férias|"
                                 "39=Pagamento Aposentadoria/Outras"));
        EXPECT_EQ(g("rgTipoServicoBB"),
                  QStringLiteral("20=Pagamento Fornecedor|30=Pagamento Salários|50=Pagamento Sinistros Segurados|"
                                 "60=Pagamento Despesas Viajante em Trânsito|70=Pagamento Autorizado|75=Pagamento Credenciados|"
                                 "80=Pagto Representantes/Vendedores Autorizados|90=Pagamento Benefícios|98=Pagamento Diversos|"
                                 "22=Pagamento de Contas, Tributos e Impostos"));
        EXPECT_EQ(g("rgTipoServicoReal"),
                  QStringLiteral("03=Bloqueto Eletrônico|10=Pagamento Dividendos|14=Consulta de Tributos a pagar|"
                                 "20=Pagamento Fornecedor|22=Pagamento de Contas, Tributos e Impostos|29=Alegação do Sacado|"
                                 "30=Pagamento Salários|50=Pagamento Sinistros Segurados|"
                                 "60=Pagamento Despesas Viajante em Trânsito|70=Pagamento Autorizado|75=Pagamento Credenciados|"
                                 "80=Pagamento Representantes/Vendedores Autorizados|90=Pagamento Benefícios|"
                                 "98=Pagamentos Diversos"));
        // Three groups share this short list, so it is written once and the name of the failing
        // group is added to the message.
        const QString servicoBoleto = QStringLiteral("14=Consulta de Tributos a pagar|22=Pagamento de Contas, Tributos e Impostos|"
                                                     "90=Pagamento Benefícios|98=Pagamentos Diversos");
        for (const char* n : {"rgTipoServicoDupBB", "rgTipoServicoDupReal", "rgpnlTipoServicoTributoBB"})
            EXPECT_EQ(g(n), servicoBoleto) << n;
        EXPECT_EQ(g("rgTipoServicoUnb"), QStringLiteral("1=Pagamento Salários|2=Pagamento de Fornecedores|3=Pagamento de Terceiros|"
                                                        "4=Seviços|7=Ordem de Pagamento|8=Cheque Administrativo"));
        // The values are text: 018 has to keep its leading zero. Unibanco's group uses other codes
        // and is therefore compared separately.
        for (const char* n : {"rgCamaraCompensacaoBB", "rgCamaraCompensacaoReal", "rgCamaraCompensacaoHSBC"})
            EXPECT_EQ(g(n), QStringLiteral("700=DOC|018=TED")) << n;
        EXPECT_EQ(g("rgCamaraCompensacaoUnb"), QStringLiteral("5=DOC|7=TED|8=TED Especial"));
        // The part that all contributor lists have in common. It goes from 4 to 6 without a 5, and
        // only the entries 1 and 2 placed before it differ between the banks.
        const QString demais = QStringLiteral("3=NIT / PIS / PASEP|4=CEI|6=NB|7=Nº do Título|8=DEBCAD|9=REFERÊNCIA");
        for (const char* n : {"rgTipoContribuinteBB", "rgTipoContribuinteReal", "rgTipoContribuinteIpvaReal"})
            EXPECT_EQ(g(n), QStringLiteral("1=CNPJ|2=CPF|") + demais) << n;
        // Here 1 and 2 have swapped meanings compared with the other banks, so a contributor type
        // cannot be carried from one bank's tab to another unchanged.
        EXPECT_EQ(g("rgTipoContribuinteUnb"), QStringLiteral("1=CPF|2=CNPJ|") + demais);
        // The first two values are the single payments, so a numbered instalment is stored as its
        // number plus 2: "Parcela Nº 1" is 3 and "Parcela Nº 6" is 8.
        EXPECT_EQ(g("rgParcelaIpvaReal"), QStringLiteral("1=Parcela Única com Desconto|2=Parcela Única sem Desconto|3=Parcela Nº 1|"
                                                         "4=Parcela Nº 2|5=Parcela Nº 3|6=Parcela Nº 4|7=Parcela Nº 5|"
                                                         "8=Parcela Nº 6"));
        // These four groups have a space after "Física", while the PagFor group checked next has
        // none. That is why it is not part of the loop.
        for (const char* n : {"rgPessoaFavorecidoBB", "rgPessoaFavorecidoReal", "rgPessoaFavorecidoUnb", "rgPessoaFavorecidoHSBC"})
            EXPECT_EQ(g(n), QStringLiteral("F=Física |J=Jurídica")) << n;
        EXPECT_EQ(g("rgPessoaFavorecidoPagFor"), QStringLiteral("F=Física|J=Jurídica"));
        // The tax pages: captions, upper-case texts.
        EXPECT_EQ(m.find<ui::TabSheet>(QStringLiteral("TabTributoBB"))->caption(), QStringLiteral("Tributo"));
        // The captions on the Real and Unibanco tabs end with a space, unlike the one of
        // TabTributoBB, and the comparison is exact.
        EXPECT_EQ(m.find<ui::TabSheet>(QStringLiteral("TabTributoReal"))->caption(), QStringLiteral("Tributo "));
        EXPECT_EQ(m.find<ui::TabSheet>(QStringLiteral("TabTributoUnb"))->caption(), QStringLiteral("Tributo "));
        EXPECT_EQ(m.find<ui::TabSheet>(QStringLiteral("TabIpvaReal"))->caption(), QStringLiteral("Ipva"));
        // Takes a few text boxes from the tax pages of the three banks and reads their case
        // setting directly, without typing into them.
        for (const char* n : {"dbeNomeContribuinteBB", "dbeIdContribuinteReal", "dbeNomeContribuinteIpvaReal", "dbeTipoDocumentoTribUnb"})
            EXPECT_EQ(m.find<ui::DBEdit>(QLatin1String(n))->charCase(), ui::CharCase::Upper) << n;
    });
}

} // namespace
