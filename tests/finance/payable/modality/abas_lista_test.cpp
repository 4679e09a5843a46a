// The Banrisul, Safra, Sofisa and SICOOB tabs: the sub-tab and clearing house each launch form shows, the values
// a new line of each launch form starts with, Banrisul's PIX transfer with the supplier's key, and the handlers
// of the favoured bank, the bank of the title, the tribute payment code and the clearing house.
#include "platform/db/field.h"
#include "platform/db/mem_table.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/edit.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/finance/payable/modality/modalidade_fixture.h"
#include <QRadioButton>

namespace {

using modalidade_teste::ModalidadeTest;
using Janela = finance::TF_Titulo_Pagar_Detalhe_Modalidade;

// Component names of one bank's tab, looked up by bank code through aba(). The tests pass them to
// m.find and to m.estado.visivel, so a wrong name breaks both the widget and the model check. A
// null name means the bank has no sub-tab of that kind.
struct Aba {
    int banco;
    const char* pagina;
    const char* combo;
    const char* credito;
    const char* titulo;
    const char* contas;
    const char* tributo;
    const char* pix;
};
// One row per bank under test. Banrisul (41) has no PIX sub-tab of its own: its PIX form 45 is
// expected in the credit sub-tab. Safra (422) has just the credit and settlement sub-tabs.
const Aba kAbas[] = {
    {41, "pgcBanrisulTipoDocumentos", "cmbBanrisulModalidade", "tabBanrisulContaCorrente", "tabBanrisulTT",
     "tabBanrisulContasTributosComCodigoBarras", "tabBanrisulTributo", nullptr},
    {422, "pgcSafraTipoDocumentos", "cmbSafraModalidade", "tabSafraContaCorrente", "tabSafraTitulo", nullptr, nullptr,
     nullptr},
    {637, "pgcSofisaTipoDocumentos", "cmbSofisaModalidade", "tabSofisaContaCorrente", "tabSofisaTT",
     "tabSofisaContasTributosComCodigoBarras", "tabSofisaTributo", "tabSofisaPIX"},
    {756, "PgCSicoob", "DBLkC_ModalidadeSicoob", "TbSCreditoCCSicoob", "TbSDupBancariaSicoob",
     "TbSContasTributosComCodigoBarrasSicoob", "TbSTributoSicoob", nullptr},
};
// Finds the row by a linear search over the bank code and returns a reference into the constant
// table, so callers may keep it.
const Aba& aba(int banco)
{
    for (const Aba& a : kAbas)
        if (a.banco == banco)
            return a;
    // A bank that is not in the table gets the first row, Banrisul's, instead of an error. A new
    // bank needs its row in kAbas before a test uses it, or the test would look at Banrisul's
    // components.
    return kAbas[0];
}

// Sub-tab kinds: C credit, T settlement, B bills, R tribute, P PIX, - none.
const char* subAba(const Aba& a, char tipo)
{
    switch (tipo) {
    case 'C': return a.credito;
    case 'T': return a.titulo;
    case 'B': return a.contas;
    case 'R': return a.tributo;
    case 'P': return a.pix;
    // Null has two sources: '-' in a table, and a kind the bank lacks, such as 'P' for 41. The
    // caller reads both as "no sub-tab shown".
    default: return nullptr;
    }
}

// Name of the clearing-house radio group of a bank. The names follow no common pattern, so they
// are spelled out. Any code other than 41, 422 and 637 gives the SICOOB group.
const char* camaraDe(int banco)
{
    switch (banco) {
    case 41: return "rgpBanrisulCamaraCompensacao";
    case 422: return "rgpCamaraCompensacaoSafra";
    case 637: return "rgpCamaraCompensacaoSofisa";
    default: return "rgpCamaraCompensacaoSicoob";
    }
}

// Fixture of these tests. It adds to the base fixture a title and a payment code to look up, plus
// helpers that pick a launch form as the user does and read back which sub-tabs are shown.
class AbasListaTest : public ModalidadeTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, since addTitulo and exec belong to what it sets up.
        ModalidadeTest::SetUp();
        addTitulo(1);
        // The look-up tests expect code 2100 to resolve to id 9801 and this description. ON
        // CONFLICT DO NOTHING lets the insert pass when the row is still there from an interrupted
        // run.
        exec(QStringLiteral("INSERT INTO talmo_rh.parametro_pagamento_inss (id_parametro_pagamento_inss, codigo, descricao) "
                            "VALUES (9801, '2100', 'EMPRESAS EM GERAL - CNPJ') ON CONFLICT DO NOTHING"));
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order: the row goes while the base fixture is still up. The
        // delete uses the table's normal name, so a test that renames the table must rename it
        // back first.
        exec(QStringLiteral("DELETE FROM talmo_rh.parametro_pagamento_inss WHERE id_parametro_pagamento_inss = 9801"));
        ModalidadeTest::TearDown();
    }
    // The user picks the launch form of this code in the tab's combo (its caption from the bank's view).
    static void escolheForma(Janela& m, int banco, const char* codigo)
    {
        // Moves the cursor of the launch-form query to the code, as the combo lists captions and
        // not codes. On a miss ASSERT leaves just this helper, not the calling test, so later
        // expectations there then run against the old form.
        ASSERT_TRUE(m.Q_ModalidadePagFor->locate(QStringLiteral("MODALIDADE_PAGAMENTO"), QLatin1String(codigo))) << codigo;
        const QString legenda = m.Q_ModalidadePagFor->fieldByName(QStringLiteral("DESCRICAO_MODALIDADE")).asString();
        // Picking through the control runs the same handlers as a user's choice. Tests that want a
        // code the combo does not offer write the field and call MostraFormaLancamento themselves.
        ui::testing::pickEntry(m.find<ui::Control>(QLatin1String(aba(banco).combo)), legenda);
    }
    // The sub-tabs shown, by the model and on screen; the page hidden when none.
    static QStringList subAbasVisiveis(Janela& m, int banco)
    {
        const Aba& a = aba(banco);
        QStringList nomes;
        for (const char* s : {a.credito, a.titulo, a.contas, a.tributo, a.pix}) {
            // Skips the kinds this bank has no sub-tab for; a null name must not reach find.
            if (!s)
                continue;
            auto* t = m.find<ui::TabSheet>(QLatin1String(s));
            // The state model and the real tab are compared one by one, so a visibility change
            // made in the model but not carried to the screen, or the reverse, fails here.
            EXPECT_EQ(t->tabVisible(), m.estado.visivel(QLatin1String(s))) << s;
            if (t->tabVisible())
                nomes << QLatin1String(s);
        }
        // The page control around the sub-tabs must be visible exactly when at least one sub-tab
        // is.
        EXPECT_EQ(m.estado.visivel(QLatin1String(a.pagina)), !nomes.isEmpty()) << banco;
        // With a single sub-tab shown it must also be the active page; otherwise the right tab
        // would be visible while another one stayed in front.
        if (nomes.size() == 1)
            EXPECT_EQ(m.find<ui::PageControl>(QLatin1String(a.pagina))->activePage()->name(), nomes.first());
        return nomes;
    }
};

TEST_F(AbasListaTest, EachLaunchFormShowsItsSubTabAndClearingHouseOnASavedLine)
{
    // Saved line in edit state, clearing house "111" before each run ("111" kept: not written).
    const struct {
        // Expected result per bank and form. For example {41, "03", 'C', "700", false}: the credit
        // sub-tab shows, the clearing house goes from "111" to "700", and its radio group is
        // locked.
        int banco;
        const char* forma;
        char sub;
        // "111" means the form left the column alone, "" means it emptied it. Form 01 differs by
        // bank here: Banrisul keeps "111", while Sofisa and SICOOB empty the column.
        const char* camara;
        // Whether the user may change the clearing house. It is compared for credit forms only; in
        // the rows of the other kinds the value is just a filler.
        bool camaraHabilitada;
    } casos[] = {
        {41, "01", 'C', "111", true},  {41, "03", 'C', "700", false}, {41, "05", 'C', "700", false},
        {41, "10", 'C', "111", true},  {41, "41", 'C', "018", false}, {41, "43", 'C', "018", false},
        {41, "45", 'C', "009", false}, {41, "20", 'T', "111", true},  {41, "30", 'T', "111", true},
        {41, "31", 'T', "111", true},  {41, "11", 'B', "111", true},  {41, "16", 'R', "111", true},
        {41, "17", 'R', "111", true},  {41, "18", 'R', "111", true},  {41, "04", '-', "111", true},
        {41, "", '-', "111", true},
        {637, "01", 'C', "", true},    {637, "03", 'C', "700", false}, {637, "04", 'C', "", true},
        {637, "05", 'C', "", true},    {637, "41", 'C', "018", false}, {637, "43", 'C', "018", false},
        {637, "44", 'C', "018", false}, {637, "50", 'C', "", true},    {637, "70", 'C', "", true},
        {637, "30", 'T', "111", true}, {637, "31", 'T', "111", true}, {637, "11", 'B', "111", true},
        {637, "16", 'R', "111", true}, {637, "19", 'R', "111", true}, {637, "20", 'R', "111", true},
        {637, "27", 'R', "111", true}, {637, "45", 'P', "111", true}, {637, "47", 'P', "111", true},
        {637, "10", '-', "111", true},
        {756, "01", 'C', "", true},    {756, "03", 'C', "700", false}, {756, "05", 'C', "", true},
        {756, "41", 'C', "018", false}, {756, "43", 'C', "018", false}, {756, "30", 'T', "111", true},
        {756, "31", 'T', "111", true}, {756, "11", 'B', "111", true}, {756, "16", 'R', "111", true},
        {756, "18", 'R', "111", true}, {756, "20", '-', "111", true}, {756, "45", '-', "111", true},
        {756, "44", '-', "111", true},
        {422, "CC", 'C', "03", false}, {422, "DOC", 'C', "01", false}, {422, "TED", 'C', "02", false},
        {422, "CHQ", 'C', "111", true}, {422, "CAB", 'T', "111", true}, {422, "COB", 'T', "111", true},
        {422, "01", '-', "111", true},
    };
    for (int banco : {41, 637, 756, 422}) {
        // All forms of a bank run on the same open line, so state carries over from one to the
        // next. That also tests the way back: for Banrisul, form 05 locks the clearing house and
        // form 10, right after it, must unlock it.
        linhaSalva(QStringLiteral("codigo_banco_modalidade"), QString::number(banco), [&](Janela& m, db::Query& q) {
            q.edit();
            for (const auto& c : casos) {
                if (c.banco != banco)
                    continue;
                SCOPED_TRACE(QStringLiteral("%1 %2").arg(banco).arg(QLatin1String(c.forma)).toStdString());
                q.fieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).setAsString(QLatin1String(c.forma));
                // Reset before each form, otherwise the "700" written by form 03 would be taken
                // for the result of a later form that writes nothing.
                q.fieldByName(QStringLiteral("CODIGO_COMPENSACAO")).setAsString(QStringLiteral("111"));
                // The field was written directly, not through the combo, so the refresh of the tab
                // is called by hand.
                m.MostraFormaLancamento();
                const char* s = subAba(aba(banco), c.sub);
                EXPECT_EQ(subAbasVisiveis(m, banco), s ? QStringList{QLatin1String(s)} : QStringList{});
                EXPECT_EQ(campo(q, "CODIGO_COMPENSACAO"), QLatin1String(c.camara));
                // The locked state is read only while the model shows pnlCamaraSafra. The cheque
                // form CHQ hides that panel, so the true in its row is not compared.
                if (c.sub == 'C' && m.estado.visivel(QStringLiteral("pnlCamaraSafra"))) {
                    EXPECT_EQ(m.estado.habilitado(QLatin1String(camaraDe(banco))), c.camaraHabilitada);
                    EXPECT_EQ(m.find<ui::Control>(QLatin1String(camaraDe(banco)))->enabled(), c.camaraHabilitada);
                }
            }
        });
    }
}

TEST_F(AbasListaTest, AnUnlistedFormOnANewBanrisulOrSafraLineShowsNothingAndEmptiesTheClearingHouseAndKeyType)
{
    // Sofisa runs along as the contrast: it also shows nothing for an unknown form, but it does
    // not empty the two columns.
    for (int banco : {41, 422, 637}) {
        SCOPED_TRACE(banco);
        novaLinha(banco, [&](Janela& m, db::Query& q) {
            // "99" matches no launch form, so it cannot be picked in the combo and is written to
            // the field. The two columns are filled next so that an empty value afterwards proves
            // a reset.
            q.fieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).setAsString(QStringLiteral("99"));
            q.fieldByName(QStringLiteral("CODIGO_COMPENSACAO")).setAsString(QStringLiteral("700"));
            q.fieldByName(QStringLiteral("TIPO_CHAVE")).setAsString(QStringLiteral("01"));
            m.MostraFormaLancamento();
            EXPECT_EQ(subAbasVisiveis(m, banco), QStringList{});
            // Sofisa leaves both alone
            EXPECT_EQ(campo(q, "CODIGO_COMPENSACAO").isEmpty(), banco != 637);
            EXPECT_EQ(campo(q, "TIPO_CHAVE").isEmpty(), banco != 637);
        });
    }
}

TEST_F(AbasListaTest, BanrisulPixFormOpensThePixPanelOnlyForFortyFive)
{
    // Starts from form 03, an ordinary credit form in the same sub-tab, so the PIX controls are
    // present but must be shut.
    linhaSalva(QStringLiteral("codigo_banco_modalidade, modalidade_pagamento"), QStringLiteral("41, '03'"),
               [&](Janela& m, db::Query& q) {
                   const QStringList pix = {QStringLiteral("pnlBanrisulPix"), QStringLiteral("ckb_Banrisul_tipo_chave_pix"),
                                            QStringLiteral("ckb_Banrisul_tipo_conta_pix")};
                   for (const QString& n : pix)
                       EXPECT_FALSE(m.find<ui::Control>(n)->enabled()) << n.toStdString();
                   // The key box is made read-only and not disabled, which is why it is checked
                   // apart from the list of controls above.
                   EXPECT_TRUE(m.find<ui::DBEdit>(QStringLiteral("edt_Banrisul_chave_pix"))->readOnly());
                   escolheForma(m, 41, "45");
                   EXPECT_EQ(campo(q, "DESCRICAO_MODALIDADE"), QStringLiteral("Transferências via PIX"));
                   // "009" is the PIX entry of Banrisul's clearing-house group. The form dictates
                   // it, so the group itself must be locked while the PIX panel opens.
                   EXPECT_EQ(campo(q, "CODIGO_COMPENSACAO"), QStringLiteral("009"));
                   for (const QString& n : pix)
                       EXPECT_TRUE(m.find<ui::Control>(n)->enabled()) << n.toStdString();
                   EXPECT_FALSE(m.find<ui::DBEdit>(QStringLiteral("edt_Banrisul_chave_pix"))->readOnly());
                   EXPECT_FALSE(m.find<ui::Control>(QStringLiteral("rgpBanrisulCamaraCompensacao"))->enabled());
                   // Leaving PIX for another credit form must close the panel again and replace
                   // "009" by the new form's "018".
                   escolheForma(m, 41, "41");
                   EXPECT_EQ(campo(q, "CODIGO_COMPENSACAO"), QStringLiteral("018"));
                   EXPECT_FALSE(m.find<ui::Control>(QStringLiteral("pnlBanrisulPix"))->enabled());
               });
}

TEST_F(AbasListaTest, TributeFormsShowTheReferenceAndPaymentCodeOnlyForSixteenAndSizeTheExercise)
{
    // The suffix completes the regular names, such as edtReferenciaTributo + Banrisul. The
    // payment-code box has a differently built name for each bank, so it is stored whole.
    const struct {
        int banco;
        const char* sufixo;
        const char* codigo;
    } abas[] = {{41, "Banrisul", "edtBanrisulTributoCodPagamento"},
                {637, "Sofisa", "edtSofisaTributoCodPagamento"},
                {756, "Sicoob", "Edt_CodigoPagamentoSicoob"}};
    // The caption and the length limit go together: DDMMAAAA takes 8 characters, MMAAAA takes 6.
    // Form 17 stands between 16 and 18, so the run also checks that the limit returns from 6 to 8.
    const struct {
        const char* forma;
        bool codigo;
        const char* exercicio;
        int tamanho;
    } formas[] = {{"16", true, "Exercício (DDMMAAAA)", 8}, {"17", false, "Exercício (MMAAAA)", 6},
                  {"18", false, "Exercício (DDMMAAAA)", 8}};
    for (const auto& a : abas) {
        linhaSalva(QStringLiteral("codigo_banco_modalidade"), QString::number(a.banco), [&](Janela& m, db::Query& q) {
            const QString suf = QLatin1String(a.sufixo);
            // The favoured panel's names do not follow the suffix either, hence the choice by
            // bank; the last branch is SICOOB.
            const QString favorecido = a.banco == 41    ? QStringLiteral("PnlBanrisulFavorecido")
                                       : a.banco == 637 ? QStringLiteral("pnlSofisaFavorecido")
                                                        : QStringLiteral("PnlFavorecidoCPF_CNPJSicoob");
            q.edit();
            for (const auto& f : formas) {
                SCOPED_TRACE(QStringLiteral("%1 %2").arg(a.banco).arg(QLatin1String(f.forma)).toStdString());
                q.fieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).setAsString(QLatin1String(f.forma));
                m.MostraFormaLancamento();
                EXPECT_EQ(m.estado.visivel(QLatin1String(a.codigo)), f.codigo);
                EXPECT_EQ(m.estado.visivel(QStringLiteral("edtReferenciaTributo") + suf), f.codigo);
                EXPECT_EQ(m.estado.visivel(QStringLiteral("txtCodPagamento") + suf), f.codigo);
                // A tribute has no favoured party to fill in, so its panel must be hidden for all
                // three forms, not only for 16.
                EXPECT_FALSE(m.estado.visivel(favorecido));
                // The expected caption has accented letters in a UTF-8 source; QLatin1String would
                // turn each of them into two wrong characters.
                EXPECT_EQ(m.find<ui::Label>(QStringLiteral("lblExercicio") + suf)->caption(), QString::fromUtf8(f.exercicio));
                EXPECT_EQ(m.find<ui::DBEdit>(QStringLiteral("dbpnlDataExercicio") + suf)->maxLength(), f.tamanho);
            }
            // the favoured panel comes back with a credit form
            q.fieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).setAsString(QStringLiteral("01"));
            m.MostraFormaLancamento();
            EXPECT_TRUE(m.estado.visivel(favorecido));
        });
    }
}

TEST_F(AbasListaTest, SafraFormsSelectTheirClearingHouseCaptionDocumentKindAndOccurrence)
{
    // Opens a saved administrative cheque with document kind NF. By the time the callback runs,
    // the kind must already read OUT and the payment indicator 01, without any click.
    linhaSalva(QStringLiteral("codigo_banco_modalidade, modalidade_pagamento, tipo_documento"), QStringLiteral("422, 'CHQ', 'NF'"),
               [&](Janela& m, db::Query& q) {
                   auto* credito = m.find<ui::TabSheet>(QStringLiteral("tabSafraContaCorrente"));
                   EXPECT_EQ(credito->caption(), QStringLiteral("Cheque Administrativo"));
                   // A cheque goes through no clearing house, so the panel is hidden; TED must
                   // bring it back below.
                   EXPECT_FALSE(m.estado.visivel(QStringLiteral("pnlCamaraSafra")));
                   EXPECT_EQ(campo(q, "TIPO_DOCUMENTO"), QStringLiteral("OUT"));
                   EXPECT_EQ(campo(q, "INDICATIVO_FORMA_PAGAMENTO"), QStringLiteral("01"));
                   escolheForma(m, 422, "TED");
                   EXPECT_EQ(credito->caption(), QStringLiteral("DOC / TED / Crédito em Conta"));
                   EXPECT_TRUE(m.find<ui::Panel>(QStringLiteral("pnlCamaraSafra"))->visible());
                   // The group's values are 01, 02 and 03 in that order, so the "02" written for
                   // TED selects index 1.
                   EXPECT_EQ(m.find<ui::DBRadioGroup>(QStringLiteral("rgpCamaraCompensacaoSafra"))->itemIndex(), 1);
                   // the settlement keeps a document kind and occurrence already chosen
                   q.fieldByName(QStringLiteral("TIPO_DOCUMENTO")).setAsString(QStringLiteral("DUP"));
                   escolheForma(m, 422, "COB");
                   EXPECT_EQ(m.find<ui::TabSheet>(QStringLiteral("tabSafraTitulo"))->caption(),
                             QStringLiteral("Liquidação de cobrança"));
                   EXPECT_EQ(campo(q, "TIPO_DOCUMENTO"), QStringLiteral("DUP"));
                   // The settlement sub-tab has its own document-kind group. Index 0 shows that
                   // it, too, follows the kept DUP.
                   EXPECT_EQ(m.find<ui::DBRadioGroup>(QStringLiteral("rgTipoDocumentoSafraTT"))->itemIndex(), 0);
               });
}

// A new line of each bank and launch form: the values it starts with.
TEST_F(AbasListaTest, ANewLineStartsWithTheValuesOfItsLaunchForm)
{
    // Short name for "the column must be empty", to keep the table readable; texto below turns it
    // into an empty string.
    const char* N = nullptr;
    // Expected columns after picking a form on a new line. A new line can differ from a saved one:
    // Banrisul form 10 writes "018" here, while the saved-line test expects its clearing house
    // untouched.
    const struct {
        int banco;
        const char* forma;
        const char* camara;
        const char* finalidadeDoc;
        const char* finalidadeTed;
        const char* complemento;
        const char* indicativo;
        // Credit and settlement forms with a branch of their own empty this column and tribute
        // forms set "2". Forms without a branch keep the "2" of the common start, so Banrisul 05
        // ends with "2" where 03 ends empty.
        const char* contribuinte;
    } casos[] = {
        {41, "01", N, "20", "5", "01", "01", N},   {41, "03", "700", "20", "5", "01", "01", N},
        {41, "10", "018", "20", "5", "01", "01", N}, {41, "41", "018", "20", "5", "01", "01", N},
        {41, "43", "018", "20", "5", "01", "01", N}, {41, "45", "009", "20", "5", "01", "01", N},
        {41, "20", N, "3", N, N, N, N},            {41, "30", N, "3", N, N, N, N},
        {41, "31", N, "3", N, N, N, N},            {41, "16", N, "3", N, N, N, "2"},
        {41, "17", N, "3", N, N, N, "2"},          {41, "18", N, "3", N, N, N, "2"},
        // a new line starts as 01: forms that no branch names keep what 01 set, past the common start
        {41, "05", "700", "20", "5", "01", "01", "2"}, {41, "11", N, "20", "5", "01", "01", "2"},
        {637, "01", N, "20", "5", "01", "01", N},  {637, "05", N, "20", "5", "01", "01", N},
        {637, "50", N, "20", "5", "01", "01", N},  {637, "70", N, "20", "5", "01", "01", N},
        {637, "03", "700", "20", "5", "01", "01", N}, {637, "41", "018", "20", "5", "01", "01", N},
        {637, "43", "018", "20", "5", "01", "01", N}, {637, "44", "018", "20", "5", "01", "01", N},
        {637, "30", N, "3", N, N, N, N},           {637, "31", N, "3", N, N, N, N},
        {637, "16", N, "3", N, N, N, "2"},         {637, "20", N, "3", N, N, N, "2"},
        {637, "27", N, "3", N, N, N, "2"},         {637, "04", N, "20", "5", "01", "01", "2"},
        {756, "01", N, "20", "5", "01", "01", N},  {756, "05", N, "20", "5", "01", "01", N},
        {756, "03", "700", "20", "5", "01", "01", N}, {756, "41", "018", "20", "5", "01", "01", N},
        {756, "43", "018", "20", "5", "01", "01", N}, {756, "30", N, "3", N, N, N, N},
        {756, "31", N, "3", N, N, N, N},           {756, "16", N, "3", N, N, N, "2"},
        {756, "18", N, "3", N, N, N, "2"},         {756, "11", N, "20", "5", "01", "01", "2"},
        {422, "CC", "03", N, N, N, "01", N},       {422, "DOC", "01", N, N, N, "01", N},
        {422, "TED", "02", N, N, N, "01", N},      {422, "CHQ", N, N, N, N, "01", N},
        {422, "CAB", N, N, N, N, "01", N},         {422, "COB", N, N, N, N, "01", N},
    };
    // Keeps the null pointer of an N entry out of the string comparison and makes it compare equal
    // to an empty column.
    const auto texto = [](const char* v) { return v ? QLatin1String(v) : QLatin1String(""); };
    for (const auto& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.banco).arg(QLatin1String(c.forma)).toStdString());
        // Each form gets a fresh line. On a shared one, values kept from the form before would mix
        // in, as the next test shows for Banrisul.
        novaLinha(c.banco, [&](Janela& m, db::Query& q) {
            escolheForma(m, c.banco, c.forma);
            EXPECT_EQ(campo(q, "MODALIDADE_PAGAMENTO"), QLatin1String(c.forma));
            EXPECT_EQ(campo(q, "CODIGO_COMPENSACAO"), texto(c.camara));
            EXPECT_EQ(campo(q, "FINALIDADE_DOC"), texto(c.finalidadeDoc));
            EXPECT_EQ(campo(q, "FINALIDADE_TED"), texto(c.finalidadeTed));
            EXPECT_EQ(campo(q, "COMP_TIPO_SERVICO"), texto(c.complemento));
            EXPECT_EQ(campo(q, "INDICATIVO_FORMA_PAGAMENTO"), texto(c.indicativo));
            EXPECT_EQ(campo(q, "TIPO_CONTRIBUINTE"), texto(c.contribuinte));
            // Only Safra rows get the default document kind OUT checked; it is the same for all
            // its forms, so the table has no column for it.
            if (c.banco == 422)
                EXPECT_EQ(campo(q, "TIPO_DOCUMENTO"), QStringLiteral("OUT"));
        });
    }
}

TEST_F(AbasListaTest, ANewLineKeepsAChosenPersonTypeAndBanrisulKeepsTypedDefaults)
{
    novaLinha(41, [&](Janela& m, db::Query& q) {
        // Emptied first, so that the F found after picking the form is known to be the form's
        // default and not an earlier value.
        q.fieldByName(QStringLiteral("TIPO_PESSOA_FAVORECIDO")).clear();
        escolheForma(m, 41, "30");
        EXPECT_EQ(campo(q, "TIPO_PESSOA_FAVORECIDO"), QStringLiteral("F"));
        // The second item of the group is J. From here on the user's choice must win over the
        // default F.
        clicaItem(m, "rgPessoaFavorecidoBanrisul", 1);
        EXPECT_EQ(campo(q, "TIPO_PESSOA_FAVORECIDO"), QStringLiteral("J"));
        // Banrisul fills the credit defaults only where empty: "3" of the settlement stays
        escolheForma(m, 41, "41");
        EXPECT_EQ(campo(q, "TIPO_PESSOA_FAVORECIDO"), QStringLiteral("J"));
        EXPECT_EQ(campo(q, "FINALIDADE_DOC"), QStringLiteral("3"));
        // The settlement had emptied this column, so the credit form fills it with "5", while the
        // purpose next to it was not empty and keeps its "3".
        EXPECT_EQ(campo(q, "FINALIDADE_TED"), QStringLiteral("5"));
    });
    // Sofisa overwrites instead: form 30 leaves the purpose at "3" and form 41 puts "20" over it,
    // where Banrisul keeps the "3".
    novaLinha(637, [&](Janela& m, db::Query& q) {
        escolheForma(m, 637, "30");
        escolheForma(m, 637, "41");
        EXPECT_EQ(campo(q, "FINALIDADE_DOC"), QStringLiteral("20"));
    });
}

TEST_F(AbasListaTest, ANewLineEmptiesTheColumnsOfTheFormsItLeaves)
{
    // SICOOB from a settlement back to a credit: the bar-code type and its labels emptied
    novaLinha(756, [&](Janela& m, db::Query& q) {
        escolheForma(m, 756, "30");
        // Type, label and bar code are filled by hand, so that finding them empty after the change
        // proves they were reset and not merely never set.
        q.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).setValue(901);
        m.find<ui::Label>(QStringLiteral("LblTipoCodigoBarraSicoob"))->setCaption(QStringLiteral("PADRAO ITAU"));
        q.fieldByName(QStringLiteral("CODIGO_BARRA_BOLETO")).setAsString(QStringLiteral("123"));
        escolheForma(m, 756, "01");
        EXPECT_TRUE(campo(q, "ID_TIPO_CODBAR").isEmpty());
        EXPECT_TRUE(campo(q, "CODIGO_BARRA_BOLETO").isEmpty());
        EXPECT_TRUE(m.find<ui::Label>(QStringLiteral("LblTipoCodigoBarraSicoob"))->caption().isEmpty());
        // between two credit forms the type is not touched
        q.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).setValue(901);
        escolheForma(m, 756, "41");
        EXPECT_EQ(campo(q, "ID_TIPO_CODBAR"), QStringLiteral("901"));
    });
    // Sofisa: form 17 empties the payment code, 16 keeps it
    novaLinha(637, [&](Janela& m, db::Query& q) {
        // Fills the three columns that belong to the payment code, all of which form 17 must
        // empty.
        const auto codigo = [&] {
            q.fieldByName(QStringLiteral("CODIGO_PARAMETRO_PAG_INSS")).setAsString(QStringLiteral("2100"));
            q.fieldByName(QStringLiteral("ID_PARAMETRO_PAGAMENTO_INSS")).setValue(9801);
            q.fieldByName(QStringLiteral("NUMERO_REFERENCIA_TRIBUTO")).setAsString(QStringLiteral("REF1"));
        };
        escolheForma(m, 637, "16");
        codigo();
        // Runs the refresh again with the form still 16: showing the tab once more must not wipe
        // what the user entered.
        m.MostraFormaLancamento();
        EXPECT_EQ(campo(q, "ID_PARAMETRO_PAGAMENTO_INSS"), QStringLiteral("9801"));
        EXPECT_EQ(campo(q, "NUMERO_REFERENCIA_TRIBUTO"), QStringLiteral("REF1"));
        escolheForma(m, 637, "17");
        EXPECT_TRUE(campo(q, "ID_PARAMETRO_PAGAMENTO_INSS").isEmpty());
        EXPECT_TRUE(campo(q, "CODIGO_PARAMETRO_PAG_INSS").isEmpty());
        EXPECT_TRUE(campo(q, "NUMERO_REFERENCIA_TRIBUTO").isEmpty());
        // Sofisa PIX: favoured bank and PIX data emptied
        q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).setValue(237);
        q.fieldByName(QStringLiteral("CHAVE_PIX")).setAsString(QStringLiteral("X"));
        escolheForma(m, 637, "47");
        EXPECT_TRUE(campo(q, "CODIGO_BANCO_FORNECEDOR").isEmpty());
        EXPECT_TRUE(campo(q, "CHAVE_PIX").isEmpty());
        // On Sofisa's PIX form the purpose column holds "01", not the "20" of the credit forms.
        EXPECT_EQ(campo(q, "FINALIDADE_DOC"), QStringLiteral("01"));
        // Form 47 works with a QR code, so the key type is shut and the QR code box is open.
        EXPECT_FALSE(m.find<ui::Control>(QStringLiteral("ckb_Sofisa_tipo_chave_pix"))->enabled());
        EXPECT_TRUE(m.find<ui::Control>(QStringLiteral("edt_sofisa_pix_qrcode"))->enabled());
    });
    // an existing line is never reset
    linhaSalva(QStringLiteral("codigo_banco_modalidade, modalidade_pagamento, finalidade_doc, codigo_barra_boleto"),
               QStringLiteral("756, '30', '77', '999'"), [&](Janela& m, db::Query& q) {
                   escolheForma(m, 756, "01");
                   EXPECT_EQ(campo(q, "FINALIDADE_DOC"), QStringLiteral("77"));
                   EXPECT_EQ(campo(q, "CODIGO_BARRA_BOLETO"), QStringLiteral("999"));
               });
}

TEST_F(AbasListaTest, BanrisulPixTakesTheSupplierKeyOnceAndKeepsWhatTheUserTypes)
{
    novaLinha(41, [&](Janela& m, db::Query& q) {
        // Bank and account are filled before choosing PIX, so the checks below prove that the form
        // emptied them once a key took their place.
        q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).setValue(237);
        q.fieldByName(QStringLiteral("CONTA_CORRENTE_FORNECEDOR")).setAsString(QStringLiteral("5555"));
        escolheForma(m, 41, "45");
        EXPECT_EQ(campo(q, "CODIGO_COMPENSACAO"), QStringLiteral("009"));
        EXPECT_FALSE(m.find<ui::Control>(QStringLiteral("rgpBanrisulCamaraCompensacao"))->enabled());
        // Type and key come from the supplier's record. The type "03" is a CPF/CNPJ key, matching
        // the CNPJ digits expected in the key column.
        EXPECT_EQ(campo(q, "TIPO_CHAVE"), QStringLiteral("03"));
        EXPECT_EQ(campo(q, "CHAVE_PIX"), QStringLiteral("11111111000191"));
        EXPECT_TRUE(campo(q, "CODIGO_BANCO_FORNECEDOR").isEmpty());
        EXPECT_TRUE(campo(q, "CONTA_CORRENTE_FORNECEDOR").isEmpty());
        // a CPF/CNPJ key locks the favoured bank fields and their search, also against F3
        for (const char* n : {"edtBanrisulBancoFornecedor", "dbAgFornBanrisul", "dbCcFornBanrisul"})
            EXPECT_TRUE(m.find<ui::DBEdit>(QLatin1String(n))->readOnly()) << n;
        auto* busca = m.find<ui::SpeedButton>(QStringLiteral("btnBanrisulBancoFornecedor"));
        EXPECT_FALSE(busca->enabled());
        // The number of windows shown so far. F3 must not add one: a disabled button alone would
        // not stop the shortcut in the edit box.
        const int janelas = int(session->modal.shown().size());
        ui::testing::focus(m.find<ui::DBEdit>(QStringLiteral("edtBanrisulBancoFornecedor")));
        ui::testing::pressKey(ui::VK_F3);
        EXPECT_EQ(int(session->modal.shown().size()), janelas);
        // the user's own key survives a page change and the FGTS box
        clicaItem(m, "ckb_Banrisul_tipo_chave_pix", 1);
        ui::testing::typeAndLeave(m.edt_Banrisul_chave_pix, QStringLiteral("pagar@exemplo.com.br"));
        // The page change and the FGTS box each refresh the tab; neither may fetch the supplier's
        // key again over the typed one.
        m.PageControl1Change();
        m.find<ui::DBCheckBox>(QStringLiteral("CkBPgtoFGTSBanrisul"))->setChecked(true);
        m.pagamentoFgtsClick();
        EXPECT_EQ(campo(q, "TIPO_CHAVE"), QStringLiteral("02"));
        // Compared in lower case, so the test does not depend on the letter case in which the box
        // stores the key.
        EXPECT_EQ(campo(q, "CHAVE_PIX").toLower(), QStringLiteral("pagar@exemplo.com.br"));
        // "Dados Bancários" opens the bank fields again
        clicaItem(m, "ckb_Banrisul_tipo_chave_pix", 4);
        EXPECT_FALSE(m.find<ui::DBEdit>(QStringLiteral("edtBanrisulBancoFornecedor"))->readOnly());
        EXPECT_TRUE(busca->enabled());
    });
}

TEST_F(AbasListaTest, BanrisulPixWithoutASupplierKeyIsNotSaved)
{
    // Has no WHERE clause: all suppliers lose their key, so it does not matter which one the title
    // refers to.
    exec(QStringLiteral("UPDATE talmo_mat.fornecedor SET tipo_chave = NULL, chave_pix = NULL"));
    novaLinha(41, [&](Janela& m, db::Query& q) {
        escolheForma(m, 41, "45");
        EXPECT_TRUE(campo(q, "TIPO_CHAVE").isEmpty());
        EXPECT_TRUE(campo(q, "CHAVE_PIX").isEmpty());
        // The answer is queued before the save because the message appears inside the call. The
        // text is matched as the program writes it, spelling included.
        session->dialogs.answer(ui::mrOk, QStringLiteral("é obrigatório o campo \"Tipo PIX\" prenchido"));
        // The refusal leaves the handler by throwing ui::Abort, so the code after the check in the
        // save does not run.
        EXPECT_THROW(m.B_GravaClick(), ui::Abort);
        EXPECT_EQ(session->dialogs.pending(), 0);
        // The line must stay in insert state, so that the user can still complete the key and save
        // again.
        EXPECT_EQ(q.state(), db::DatasetState::Insert);
    });
    // Counted after the window's callback has ended, so a late write on closing would be noticed
    // too.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM talmo_fin.titulo_pagar_modalidade")), QStringLiteral("0"));
}

TEST_F(AbasListaTest, FavouredBankAndBankOfTheTitleExits)
{
    linhaSalva(QStringLiteral("codigo_banco_modalidade, modalidade_pagamento"), QStringLiteral("41, '01'"),
               [&](Janela& m, db::Query& q) {
                   auto* banco = m.find<ui::DBEdit>(QStringLiteral("edtBanrisulBancoFornecedor"));
                   // Queued first, since the message comes up while the box is being left. Zero
                   // pending afterwards proves that it was really shown.
                   session->dialogs.answer(ui::mrOk, QStringLiteral("Banco do Fornecedor não Localizado! Por favor, verifique!"));
                   ui::testing::typeAndLeave(banco, QStringLiteral("999"));
                   EXPECT_EQ(session->dialogs.pending(), 0);
                   // An unknown bank brings the focus back to the box, and no bank name is
                   // written.
                   EXPECT_TRUE(banco->focused());
                   EXPECT_TRUE(campo(q, "BANCO_CREDITO").isEmpty());
                   // The box still holds 999 and is emptied before 237 is typed, so that the two
                   // numbers cannot mix.
                   banco->setText(QString());
                   ui::testing::typeAndLeave(banco, QStringLiteral("237"));
                   // The expected name is read from the bank table, so the test does not depend on
                   // how the test data spells it.
                   EXPECT_EQ(campo(q, "BANCO_CREDITO"), value(QStringLiteral("SELECT nome FROM talmo_fin.banco WHERE codigo_banco = 237")));
               });
    // The line starts with bar-code type 903, so the 901 expected after typing bank 341 must come
    // from the exit handler.
    linhaSalva(QStringLiteral("codigo_banco_modalidade, modalidade_pagamento, id_tipo_codbar"), QStringLiteral("637, '31', 903"),
               [&](Janela& m, db::Query& q) {
                   auto* banco = m.find<ui::DBEdit>(QStringLiteral("edtSofisaBancoFornecedorTT"));
                   // Stops here if the settlement sub-tab is not shown, since typing into a hidden
                   // box would make the checks below meaningless.
                   ASSERT_TRUE(m.estado.visivel(QStringLiteral("tabSofisaTT")));
                   ui::testing::typeAndLeave(banco, QStringLiteral("341"));
                   EXPECT_EQ(campo(q, "ID_TIPO_CODBAR"), QStringLiteral("901"));
                   EXPECT_EQ(m.find<ui::Label>(QStringLiteral("lblNomeBancoTTSofisa"))->caption(), value(QStringLiteral("SELECT nome FROM talmo_fin.banco WHERE codigo_banco = 341")));
                   // a type chosen in between stays when the same bank is left again
                   q.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).setValue(902);
                   ui::testing::focus(banco);
                   ui::testing::leave();
                   EXPECT_EQ(campo(q, "ID_TIPO_CODBAR"), QStringLiteral("902"));
                   // an unknown bank: no message, the name emptied, the type kept
                   banco->setText(QString());
                   // Unlike the favoured bank above, this box queues no message: an unknown bank
                   // just empties the name and leaves the type at 902.
                   ui::testing::typeAndLeave(banco, QStringLiteral("998"));
                   EXPECT_TRUE(m.find<ui::Label>(QStringLiteral("lblNomeBancoTTSofisa"))->caption().isEmpty());
                   EXPECT_EQ(campo(q, "ID_TIPO_CODBAR"), QStringLiteral("902"));
               });
}

TEST_F(AbasListaTest, PaymentCodeExitLooksTheCodeUp)
{
    linhaSalva(QStringLiteral("codigo_banco_modalidade, modalidade_pagamento"), QStringLiteral("756, '16'"),
               [&](Janela& m, db::Query& q) {
                   auto* cod = m.find<ui::DBEdit>(QStringLiteral("Edt_CodigoPagamentoSicoob"));
                   ASSERT_TRUE(m.estado.visivel(QStringLiteral("Edt_CodigoPagamentoSicoob")));
                   ui::testing::typeAndLeave(cod, QStringLiteral("2100"));
                   // Typing code 2100 and leaving the box fills in the id and description of the
                   // row that SetUp inserted.
                   EXPECT_EQ(campo(q, "ID_PARAMETRO_PAGAMENTO_INSS"), QStringLiteral("9801"));
                   EXPECT_EQ(campo(q, "DESCRICAO_PARAMETRO_PAG_INSS"), QStringLiteral("EMPRESAS EM GERAL - CNPJ"));
                   // 0: no look-up, nothing changed
                   cod->setText(QString());
                   // Zero counts as "no code": the id found for 2100 stays, where an unknown code
                   // such as 4444 empties it.
                   ui::testing::typeAndLeave(cod, QStringLiteral("0"));
                   EXPECT_EQ(campo(q, "ID_PARAMETRO_PAGAMENTO_INSS"), QStringLiteral("9801"));
                   // unknown: the message, id and description emptied, the code kept
                   cod->setText(QString());
                   session->dialogs.answer(ui::mrOk, QStringLiteral("Atenção! \rCódigo de Pagamento não localizado!"));
                   ui::testing::typeAndLeave(cod, QStringLiteral("4444"));
                   EXPECT_EQ(session->dialogs.pending(), 0);
                   EXPECT_TRUE(campo(q, "ID_PARAMETRO_PAGAMENTO_INSS").isEmpty());
                   EXPECT_TRUE(campo(q, "DESCRICAO_PARAMETRO_PAG_INSS").isEmpty());
                   // The typed code stays in the field, so the user can see and correct it,
                   // although its id and description are gone.
                   EXPECT_EQ(campo(q, "CODIGO_PARAMETRO_PAG_INSS"), QStringLiteral("4444"));
                   // a failing look-up is swallowed
                   q.fieldByName(QStringLiteral("ID_PARAMETRO_PAGAMENTO_INSS")).setValue(9801);
                   // Renaming the table makes the look-up's SQL fail. It must be renamed back
                   // straight after the handler, before any check, because TearDown needs the old
                   // name.
                   exec(QStringLiteral("ALTER TABLE talmo_rh.parametro_pagamento_inss RENAME TO parametro_pagamento_inss_x"));
                   const std::size_t mostrados = session->dialogs.shown().size();
                   // The handler is called directly with the component's name, so the failure is
                   // limited to this one look-up and no typing or focus change takes part.
                   m.codigoPagamentoExit(QStringLiteral("Edt_CodigoPagamentoSicoob"));
                   exec(QStringLiteral("ALTER TABLE talmo_rh.parametro_pagamento_inss_x RENAME TO parametro_pagamento_inss"));
                   // Compares the number of messages before and after: the error must not reach
                   // the user.
                   EXPECT_EQ(session->dialogs.shown().size(), mostrados);
                   EXPECT_EQ(campo(q, "ID_PARAMETRO_PAGAMENTO_INSS"), QStringLiteral("9801"));
               });
}

TEST_F(AbasListaTest, TheSearchesOfTheBankOfTheTitleAndOfThePaymentCodeWriteTheirPick)
{
    linhaSalva(QStringLiteral("codigo_banco_modalidade, modalidade_pagamento"), QStringLiteral("756, '30'"),
               [&](Janela& m, db::Query& q) {
                   // Queues the pick for the search window in advance, since the window opens and
                   // closes within the click. Zero pending afterwards proves that it was opened.
                   escolhe(2, QStringLiteral("Código"), 341);
                   ui::testing::click(m.find<ui::SpeedButton>(QStringLiteral("SpBBancoFornSicoob")));
                   EXPECT_EQ(session->modal.pending(), 0);
                   EXPECT_EQ(campo(q, "CODIGO_BANCO_FORNECEDOR"), QStringLiteral("341"));
                   // The pick must do more than write the bank: it also sets the bar-code type,
                   // 901 for bank 341, just as typing the bank does.
                   EXPECT_EQ(campo(q, "ID_TIPO_CODBAR"), QStringLiteral("901"));
               });
    linhaSalva(QStringLiteral("codigo_banco_modalidade, modalidade_pagamento"), QStringLiteral("637, '16'"),
               [&](Janela& m, db::Query& q) {
                   auto* cod = m.find<ui::DBEdit>(QStringLiteral("edtSofisaTributoCodPagamento"));
                   escolhe(1, QStringLiteral("Código"), QStringLiteral("2100"));
                   ui::testing::focus(cod);
                   // F3 in the payment-code box opens the same kind of search as a button would;
                   // the pick must write both id and description.
                   ui::testing::pressKey(ui::VK_F3);
                   EXPECT_EQ(session->modal.pending(), 0);
                   EXPECT_EQ(campo(q, "ID_PARAMETRO_PAGAMENTO_INSS"), QStringLiteral("9801"));
                   EXPECT_EQ(campo(q, "DESCRICAO_PARAMETRO_PAG_INSS"), QStringLiteral("EMPRESAS EM GERAL - CNPJ"));
               });
}

TEST_F(AbasListaTest, PixClearingHouseOnAnotherBanrisulFormIsRefusedAndClearsTheKey)
{
    linhaSalva(QStringLiteral("codigo_banco_modalidade, modalidade_pagamento, tipo_chave, chave_pix"),
               QStringLiteral("41, '01', '02', 'a@b.com'"), [&](Janela& m, db::Query& q) {
                   session->dialogs.answer(ui::mrOk, QStringLiteral("Somente é permitido PIX para Forma de Lançamento"));
                   // Index 2 is "009", PIX. The line is on form 01, which does not allow it, so
                   // the message queued above must appear.
                   clicaItem(m, "rgpBanrisulCamaraCompensacao", 2);
                   EXPECT_EQ(session->dialogs.pending(), 0);
                   // back() on an empty list is undefined, so the test stops here if no message
                   // was recorded.
                   ASSERT_FALSE(session->dialogs.shown().empty());
                   EXPECT_EQ(session->dialogs.shown().back().caption, QStringLiteral(".:: Opção Não Disponível ::."));
                   // The refusal also drops the key and the type that the saved line came with.
                   EXPECT_TRUE(campo(q, "CHAVE_PIX").isEmpty());
                   EXPECT_TRUE(campo(q, "TIPO_CHAVE").isEmpty());
                   // a TED keeps the PIX panel shut
                   clicaItem(m, "rgpBanrisulCamaraCompensacao", 1);
                   EXPECT_FALSE(m.find<ui::Control>(QStringLiteral("pnlBanrisulPix"))->enabled());
               });
}

TEST_F(AbasListaTest, TheTabsOfferTheirFixedListsAndTheBanksLaunchForms)
{
    linhaSalva(QStringLiteral("codigo_banco_modalidade"), QStringLiteral("422"), [&](Janela& m, db::Query&) {
        // Writes a radio group as value=caption pairs joined by '|', so one comparison covers
        // values, captions and their order. The order matters because the tests click items by
        // index.
        const auto lista = [&m](const char* nome) {
            const auto* g = m.find<ui::DBRadioGroup>(QLatin1String(nome));
            QStringList l;
            for (int i = 0; i < g->items().size(); ++i)
                l << g->values.value(i) + QLatin1Char('=') + g->items().at(i);
            return l.join(QLatin1Char('|'));
        };
        EXPECT_EQ(lista("rgpBanrisulCamaraCompensacao"), QStringLiteral("700=DOC|018=TED|009=PIX"));
        EXPECT_EQ(lista("rgpCamaraCompensacaoSafra"), QStringLiteral("01=DOC|02=TED|03=CC"));
        EXPECT_EQ(lista("rgpCamaraCompensacaoSicoob"), QStringLiteral("700=DOC|018=TED"));
        EXPECT_EQ(lista("rgIndicativoFormaPagamentoSofisa"),
                  QStringLiteral("01=Débito em Conta Corrente|02=Débito Empréstimo/Financiamento|03=Débito Cartão de Crédito"));
        EXPECT_EQ(lista("rgOcorrenciaSafraTT"),
                  QStringLiteral("01=Inclusão|02=Alteração|03=Exclusão|04=Autorização|05=Bloqueio|06=Desbloqueio"));
        EXPECT_EQ(lista("rgTipoDocumentoSafra"),
                  QStringLiteral("DUP=Duplicata|NF=Nota Fiscal|REC=Recibo|NFF=NFF|BLQ=Bloqueto|OUT=Outros|NP=Nota Promissória"));
        // Only the start of the list is compared; it fixes CNPJ, value 2, as the first item,
        // before CPF with value 1.
        EXPECT_TRUE(lista("rgTipoContribuinteSicoob").startsWith(QStringLiteral("2=CNPJ|1=CPF|")));
        // The trailing space is part of the caption, and the comparison is exact.
        EXPECT_EQ(m.find<ui::TabSheet>(QStringLiteral("TbSTributoSicoob"))->caption(), QStringLiteral("Tributo "));
        EXPECT_EQ(m.find<ui::DBEdit>(QStringLiteral("dbAgFornBanrisul"))->maxLength(), 5);
        EXPECT_EQ(m.find<ui::DBEdit>(QStringLiteral("dbAgFornSafra"))->maxLength(), 5);
        EXPECT_EQ(m.find<ui::DBEdit>(QStringLiteral("dbeNomeContribuinteSofisa"))->charCase(), ui::CharCase::Upper);
        // the launch forms are the bank's rows of the view
        QStringList formas;
        // Walks the whole query to its end, so the cursor no longer stands on the line's own form
        // afterwards.
        for (m.Q_ModalidadePagFor->first(); !m.Q_ModalidadePagFor->eof(); m.Q_ModalidadePagFor->next())
            formas << m.Q_ModalidadePagFor->fieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).asString();
        // Sorted, because the check is about which forms the bank offers and not about the order
        // of the view.
        formas.sort();
        EXPECT_EQ(formas, (QStringList{QStringLiteral("CAB"), QStringLiteral("CC"), QStringLiteral("CHQ"),
                                       QStringLiteral("COB"), QStringLiteral("DOC"), QStringLiteral("TED")}));
    });
}

} // namespace
