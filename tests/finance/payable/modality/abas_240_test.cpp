// The CitiBank, Itaú, Santander and Bradesco CNAB 240 tabs: what each launch form stores (text byte for byte,
// code, extras), the Santander steps, the PIX steps, the look-ups of the favoured and slip banks and of the
// CitiBank branch, and the value lists of the sub-pages.
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/db_combo_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/finance/payable/modality/modalidade_fixture.h"

namespace {

using modalidade_teste::ModalidadeTest;
using Janela = finance::TF_Titulo_Pagar_Detalhe_Modalidade;

// Names the combo that holds a bank's launch forms. Bradesco (237) is the default branch, so a
// bank missing from the cases would silently get Bradesco's combo.
const char* comboDe(int banco)
{
    switch (banco) {
    case 745: return "cbFormaLancCtb";
    case 341: return "cbFormaLancItau";
    case 33: return "dbFormaLancamentoSantander";
    default: return "cbFormaLancBradesco";
    }
}

// One entry of a bank's launch-form list. The order of a bank's entries in kFormas is the order of
// the items in its combo, so moving a line here changes the positions the tests expect.
struct Forma {
    int banco;
    // The exact text in UTF-8, trailing blanks and tabs included: several Bradesco items end in a
    // tab, and trimming one here would break the comparison of bytes.
    const char* item;
    // Kept as text because of the leading zeros: CitiBank's codes have three digits ("071"), the
    // other banks' two ("01").
    const char* codigo;
};
// The lists as the bank's layouts name them.
const Forma kFormas[] = {
    {745, "DOC COMPE", "071"},
    {745, "Transf. de fundos de uma conta Citibank para outra conta Citibank", "072"},
    {745, "Cheque administrativo", "073"},
    {745, "Pagamento de título bancário (Ficha de Compensação)", "081"},
    {745, "TED (novo)", "083"},
    {341, "CRÉDITO EM CONTA CORRENTE NO ITAÚ", "01"}, {341, "CHEQUE PAGAMENTO/ADMINISTRATIVO", "02"},
    {341, "DOC \"C\"", "03"}, {341, "CRÉDITO EM CONTA POUPANÇA NO ITAÚ", "05"},
    {341, "CRÉDITO EM CONTA CORRENTE DE MESMA TITULARIDADE", "06"}, {341, "DOC \"D\"", "07"},
    {341, "ORDEM DE PAGAMENTO À DISPOSIÇÃO", "10"}, {341, "PAGAMENTO DE CONCESSIONÁRIAS", "13"},
    {341, "DARF NORMAL", "16"}, {341, "GPS - GUIA DA PREVIDÊNCIA SOCIAL", "17"}, {341, "DARF SIMPLES", "18"},
    {341, "IPTU", "19"}, {341, "GARE - SP ICMS", "22"}, {341, "IPVA", "25"}, {341, "DPVAT", "27"},
    {341, "GR-PR - COM CÓDIGO DE BARRAS", "28"}, {341, "PAGAMENTO DE TÍTULOS EM COBRANÇA NO ITAÚ", "30"},
    {341, "PAGAMENTO DE TÍTULOS EM COBRANÇA EM OUTROS BANCOS", "31"}, {341, "TED - OUTRO TITULAR", "41"},
    {341, "TED - MESMO TITULAR", "43"}, {341, "CARTÃO SALÁRIO", "60"}, {341, "PIX TRANSFERÊNCIA", "45"},
    {341, "PIX QR-CODE", "47"},
    {33, "Crédito em Conta Corrente", "01"}, {33, "Transferências para outros bancos (DOC, TED CIP e TED STR)", "03"},
    {33, "Crédito em Conta Poupança", "05"}, {33, "Ordem de Pagamento/Recibo", "10"},
    {33, "Pagamento de Contas e Tributos com Código de Barras", "11"}, {33, "Tributo - DARF Normal", "16"},
    {33, "Tributo - GPS (Guia da Previdência Social)", "17"}, {33, "Tributo - DARF Simples", "18"},
    {33, "Caixa \"Autenticação\"", "20"}, {33, "Tributo - GARE SP ICMS", "22"}, {33, "Tributo - GARE SP DR", "23"},
    {33, "Tributo - GARE SP ITCMD", "24"}, {33, "Tributo - IPVA SP, RS e MG", "25"},
    {33, "Tributo - LICENCIAMENTO SP, RS e MG", "26"}, {33, "Tributo - DPVAT SP, RS e MG", "27"},
    {33, "Liquidação de Títulos do Próprio Banco", "30"}, {33, "Liquidação de Títulos outros Bancos", "31"},
    {33, "Ordem de Crédito por Teleprocessamento - OCT", "35"},
    {237, "Cadastro de favorecidos \t", "99"}, {237, "Cartão Salário\t", "04"},
    {237, "Cheque Pagamento / Administrativo\t", "02"}, {237, "Crédito em Conta Corrente\t", "01"},
    {237, "Crédito em Conta Poupança\t", "05"}, {237, "Débito em Conta Corrente\t", "50"},
    {237, "Depósito Judicial em Conta Corrente\t", "71"}, {237, "Depósito Judicial em Poupança\t", "72"},
    {237, "DOC/TED\t", "03"}, {237, "Extrato de Conta Corrente\t", "40"}, {237, "Extrato de Conta Investimento\t", "73"},
    {237, "Extrato para Gestão de Caixa\t", "70"}, {237, "Liquidação de Títulos do Próprio Banco", "30"},
    {237, "OP à Disposição\t", "10"}, {237, "Pagamento com Autenticação\t", "20"},
    {237, "Pagamento de Contas e Tributos com Código de Barras\t", "11"},
    {237, "Pagamento de Títulos de Outros Bancos", "31"}, {237, "Pix QR-CODE", "47"}, {237, "Pix Transferência", "45"},
    {237, "TED - Mesma Titularidade \t", "43"}, {237, "TED - Outra Titularidade \t", "41"},
    {237, "TED para Transferência de Conta Investimento\t", "44"}, {237, "Tributo - DARF Normal\t", "16"},
    {237, "Tributo - DARF Simples\t", "18"}, {237, "Tributo - DARJ\t", "21"}, {237, "Tributo - DPVAT\t", "27"},
    {237, "Tributo - GARE-SP DR\t", "23"}, {237, "Tributo - GARE-SP ICMS\t", "22"},
    {237, "Tributo - GARE-SP ITCMD\t", "24"}, {237, "Tributo - GPS (Guia da Previdência Social)\t", "17"},
    {237, "Tributo - IPTU - Prefeituras\t", "19"}, {237, "Tributo - IPVA\t", "25"}, {237, "Tributo - Licenciamento\t", "26"},
};

// Drives the window through its combos and checks the line's fields behind it. The expected
// positions, texts and codes come from kFormas, through posicao and escolhe.
class Abas240Test : public ModalidadeTest {
protected:
    void SetUp() override
    {
        ModalidadeTest::SetUp();
        // The modality lines hang on title 1, so it has to exist before a test opens the window.
        addTitulo(1);
    }
    // The user picks the item at this position of the tab's list.
    static void escolhe(Janela& m, int banco, int posicao)
    {
        auto* cb = m.find<ui::DBComboBox>(QLatin1String(comboDe(banco)));
        // An ASSERT leaves just this helper, not the test that called it. It stops a position past
        // the end of the list from being read.
        ASSERT_LT(posicao, cb->items().size());
        ui::testing::pickEntry(cb, cb->items().at(posicao));
    }
    // Counts the entries of this bank alone, so other banks' lines in kFormas do not shift the
    // result. For (341, "03") it passes "01" at 0 and "02" at 1 and returns 2. A code the bank
    // does not have gives -1, which is no position escolhe can pick.
    static int posicao(int banco, const char* codigo)
    {
        int i = 0;
        for (const Forma& f : kFormas)
            if (f.banco == banco) {
                if (QLatin1String(f.codigo) == QLatin1String(codigo))
                    return i;
                ++i;
            }
        return -1;
    }
};

TEST_F(Abas240Test, EachLaunchFormStoresItsTextByteForByteAndItsCode)
{
    for (int banco : {745, 341, 33, 237}) {
        SCOPED_TRACE(banco);
        // Sets Bradesco's layout to the one this tab belongs to, before the line is opened.
        if (banco == 237)
            exec(QStringLiteral("UPDATE talmo_fin.banco SET leiaute_pagfor = 'CNAB 240' WHERE codigo_banco = 237"));
        novaLinha(banco, [&](Janela& m, db::Query& q) {
            // the supplier's bank is Santander's, so no account message interrupts the walk
            q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).setValue(33);
            auto* cb = m.find<ui::DBComboBox>(QLatin1String(comboDe(banco)));
            // Position within this bank's list; it moves on only for entries of the bank, so it
            // matches the combo's index and ends as the number of items expected.
            int i = 0;
            for (const Forma& f : kFormas) {
                if (f.banco != banco)
                    continue;
                SCOPED_TRACE(f.item);
                // value(i) gives an empty string past the end, so a list that is too short fails
                // here instead of being read out of range. The check comes before the pick, since
                // a wrong item would make the field checks below meaningless.
                ASSERT_EQ(cb->items().value(i), QString::fromUtf8(f.item));
                escolhe(m, banco, i);
                // Compared as bytes, so a lost trailing tab, as in "DOC/TED\t", or a changed
                // accent counts as a difference.
                EXPECT_EQ(campo(q, "DESCRICAO_MODALIDADE").toUtf8(), QByteArray(f.item));
                EXPECT_EQ(campo(q, "MODALIDADE_PAGAMENTO"), QLatin1String(f.codigo));
                // Written again after each pick, because a form may empty or replace the
                // supplier's bank, as a PIX transfer does; the next pick has to start from 33
                // again.
                q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).setValue(33);
                ++i;
            }
            // After the walk i is the number of the bank's entries in kFormas, so an item the
            // table does not list is caught too.
            EXPECT_EQ(cb->items().size(), i);
        });
    }
}

TEST_F(Abas240Test, EveryStoredBradescoTextReadsBackIntoItsItem)
{
    // Counts Bradesco's entries alone, starting at 0, to give the index the combo should show.
    int i = 0;
    for (const Forma& f : kFormas) {
        if (f.banco != 237)
            continue;
        SCOPED_TRACE(f.item);
        // Each round inserts the same id 11, so the line of the round before has to go first.
        exec(QStringLiteral("DELETE FROM talmo_fin.titulo_pagar_modalidade"));
        db::Query gravar(QStringLiteral("Q_Grava"));
        // The line is written straight to the table and not picked in the window, so the test sees
        // how a stored text is matched to an item when an existing line is opened.
        gravar.setSql(QStringLiteral("INSERT INTO talmo_fin.titulo_pagar_modalidade (id_titulo_pagar_modalidade, "
                                     "sequencial_titulo_pagar, valor, codigo_indice, codigo_banco_modalidade, "
                                     "modalidade_pagamento, descricao_modalidade) VALUES (11, 1, 10, 1, 237, :MP, :D)"));
        gravar.paramByName(QStringLiteral("MP")).setValue(QLatin1String(f.codigo));
        // Bound as a parameter, so accents, tabs and trailing blanks reach the column as they
        // stand in kFormas.
        gravar.paramByName(QStringLiteral("D")).setValue(QString::fromUtf8(f.item));
        gravar.execSql();
        db::Query& q = linhas(1);
        // The index is checked rather than the displayed text: a stored text that matched no item
        // could still be shown, but would not give position i.
        altera(q, [&](Janela& m) { EXPECT_EQ(m.find<ui::DBComboBox>(QStringLiteral("cbFormaLancBradesco"))->itemIndex(), i); });
        ++i;
    }
}

TEST_F(Abas240Test, TheListsExtrasOnTheLine)
{
    // Fills the four account fields with a value that is not empty, so a form that clears them can
    // be told from one that leaves them alone.
    const auto conta = [](db::Query& q) {
        for (const char* c : {"CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR",
                              "DIGITO_CONTA_FORNECEDOR"})
            q.fieldByName(QLatin1String(c)).setAsString(QStringLiteral("12"));
    };
    // True when the four fields are empty together; a form that cleared just some of them would
    // not count as having emptied the account.
    const auto contaVazia = [](db::Query& q) {
        return campo(q, "CODIGO_AGENCIA_FORNECEDOR").isEmpty() && campo(q, "DIGITO_AGENCIA_FORNECEDOR").isEmpty()
               && campo(q, "CONTA_CORRENTE_FORNECEDOR").isEmpty() && campo(q, "DIGITO_CONTA_FORNECEDOR").isEmpty();
    };
    novaLinha(745, [&](Janela& m, db::Query& q) {
        for (const char* mp : {"071", "072", "073", "081", "083"}) {
            // Filled again in each round, because the form before may have emptied it.
            q.fieldByName(QStringLiteral("CODIGO_FILIAL")).setAsString(QStringLiteral("010"));
            escolhe(m, 745, posicao(745, mp));
            // The branch stays for the administrative cheque "073" and is emptied by the other
            // four: for "071" both sides are true, for "073" both are false.
            EXPECT_EQ(campo(q, "CODIGO_FILIAL").isEmpty(), QLatin1String(mp) != QLatin1String("073")) << mp;
        }
    });
    novaLinha(341, [&](Janela& m, db::Query& q) {
        for (const char* mp : {"01", "02", "03", "10", "41"}) {
            conta(q);
            escolhe(m, 341, posicao(341, mp));
            // The cheque "02" and the payment order "10" empty the supplier's account; "01", "03"
            // and "41" keep it.
            EXPECT_EQ(contaVazia(q), QLatin1String(mp) == QLatin1String("02") || QLatin1String(mp) == QLatin1String("10")) << mp;
        }
        // a new line's person type "F" only when empty
        q.fieldByName(QStringLiteral("TIPO_PESSOA_FAVORECIDO")).setAsString(QStringLiteral("J"));
        escolhe(m, 341, posicao(341, "03"));
        EXPECT_EQ(campo(q, "TIPO_PESSOA_FAVORECIDO"), QStringLiteral("J"));
    });
    novaLinha(33, [&](Janela& m, db::Query& q) {
        // With the supplier already at Santander, the credit forms picked below do not stop at the
        // account message.
        q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).setValue(33);
        // Positions 0 and 1 of Santander's list are "01", credit in account, and "03", transfer to
        // other banks. The clearing code follows the form: "000" for the first, "700" for the
        // second.
        escolhe(m, 33, 0);
        EXPECT_EQ(campo(q, "CODIGO_COMPENSACAO"), QStringLiteral("000"));
        escolhe(m, 33, 1);
        EXPECT_EQ(campo(q, "CODIGO_COMPENSACAO"), QStringLiteral("700"));
        // Filled just before the pick, so the empty fields afterwards can be put down to the
        // payment order "10" and not to the forms picked earlier.
        conta(q);
        escolhe(m, 33, posicao(33, "10"));
        EXPECT_TRUE(contaVazia(q));
    });
}

TEST_F(Abas240Test, SantanderAccountCheckObservationWarningAndTheFavouredBankKept)
{
    // The message is matched as a whole, with its line breaks, the blank before the first "!" and
    // the two at the end.
    const QString conta = QStringLiteral("Atenção !\r\n\r\nÉ necessário que o fornecedor, possua uma conta no Banco "
                                         "Santander para efetuar o pagamento!!");
    novaLinha(33, [&](Janela& m, db::Query& q) {
        q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).setValue(341);
        // The answer is queued before the pick, because the message comes up while the pick is
        // still running. pending() at 0 afterwards shows that it was really asked for.
        session->dialogs.answer(ui::mrOk, conta);
        escolhe(m, 33, 0);
        EXPECT_EQ(session->dialogs.pending(), 0);
        // After the message the supplier's bank has been changed from 341 to Santander's 33.
        EXPECT_EQ(campo(q, "CODIGO_BANCO_FORNECEDOR"), QStringLiteral("33"));
        // The bank is 33 by now, so picking the same form again must add no dialog.
        const int antes = int(session->dialogs.shown().size());
        escolhe(m, 33, 0);
        EXPECT_EQ(int(session->dialogs.shown().size()), antes);
    });
    // The observation is stored on the title before the window opens on its line.
    exec(QStringLiteral("UPDATE talmo_fin.titulo_pagar SET observacao_pagfor = 'PAGAMENTO ELETRONICO' WHERE sequencial_titulo_pagar = 1"));
    linhaSalva(QStringLiteral("codigo_banco_modalidade, codigo_banco_fornecedor"), QStringLiteral("33, 237"),
               [&](Janela& m, db::Query& q) {
                   session->dialogs.answer(ui::mrOk, QStringLiteral("Atenção! O Título possui observação Pagamento Eletrônico e a "
                                                                    "Modalidade selecionada não permite o envio.\r\nPor Favor verificar."));
                   // Form "11", bills with a bar code, brings up the warning about the electronic
                   // payment observation; the savings credit "05" picked next must not.
                   escolhe(m, 33, posicao(33, "11"));
                   EXPECT_EQ(session->dialogs.pending(), 0);
                   const int antes = int(session->dialogs.shown().size());
                   escolhe(m, 33, posicao(33, "05"));
                   EXPECT_EQ(int(session->dialogs.shown().size()), antes);
                   // a favoured bank the user typed stays on "03"
                   q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).setValue(104);
                   escolhe(m, 33, posicao(33, "03"));
                   EXPECT_EQ(campo(q, "CODIGO_BANCO_FORNECEDOR"), QStringLiteral("104"));
               });
}

TEST_F(Abas240Test, PixTransferTakesTheSuppliersKeyOnlyIntoEmptyFieldsAndQrCodeClearsIt)
{
    for (int banco : {341, 237}) {
        SCOPED_TRACE(banco);
        novaLinha(banco, [&](Janela& m, db::Query& q) {
            // Filled beforehand, so that the empty fields checked after the pick prove the
            // transfer cleared them.
            for (const char* c : {"CODIGO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR", "PIX_QRCODE"})
                q.fieldByName(QLatin1String(c)).setAsString(QStringLiteral("77"));
            q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).setValue(1);
            // The line holds no key yet, so type "03" and the key have to come from the supplier.
            escolhe(m, banco, posicao(banco, "45"));
            EXPECT_EQ(campo(q, "MODALIDADE_PAGAMENTO"), QStringLiteral("45"));
            EXPECT_EQ(campo(q, "TIPO_CHAVE"), QStringLiteral("03"));
            EXPECT_EQ(campo(q, "CHAVE_PIX"), QStringLiteral("11111111000191"));
            for (const char* c : {"CODIGO_BANCO_FORNECEDOR", "CODIGO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR", "PIX_QRCODE"})
                EXPECT_TRUE(campo(q, c).isEmpty()) << c;
            // The purpose code is checked for Itaú only; this test expects nothing of it for
            // Bradesco.
            if (banco == 341)
                EXPECT_EQ(campo(q, "FINALIDADE_DOC"), QStringLiteral("20"));
            // Both banks have to turn to their PIX page, but the page control and the page have
            // different names on each tab.
            EXPECT_EQ(m.estado.paginaAtiva(QLatin1String(banco == 341 ? "pgFormaLancItau" : "pgFormaLancBradesco")),
                      QLatin1String(banco == 341 ? "tbPIX" : "TabPix"));
            // a key the user typed stays
            q.fieldByName(QStringLiteral("TIPO_CHAVE")).setAsString(QStringLiteral("02"));
            q.fieldByName(QStringLiteral("CHAVE_PIX")).setAsString(QStringLiteral("pagar@exemplo.com.br"));
            // The same form again, now with a key on the line: the supplier's key must not
            // overwrite it, nor its type.
            escolhe(m, banco, posicao(banco, "45"));
            EXPECT_EQ(campo(q, "CHAVE_PIX"), QStringLiteral("pagar@exemplo.com.br"));
            EXPECT_EQ(campo(q, "TIPO_CHAVE"), QStringLiteral("02"));
            // The transfer emptied this field, so it is filled again to show that the QR code form
            // keeps it while it drops the key and its type.
            q.fieldByName(QStringLiteral("PIX_QRCODE")).setAsString(QStringLiteral("QR"));
            escolhe(m, banco, posicao(banco, "47"));
            EXPECT_TRUE(campo(q, "CHAVE_PIX").isEmpty());
            EXPECT_TRUE(campo(q, "TIPO_CHAVE").isEmpty());
            EXPECT_EQ(campo(q, "PIX_QRCODE"), QStringLiteral("QR"));
        });
    }
}

TEST_F(Abas240Test, BankAndBranchLookUps)
{
    // Read from the bank table rather than written out here, so the look-ups are compared with the
    // name actually stored.
    const QString nome341 = value(QStringLiteral("SELECT nome FROM talmo_fin.banco WHERE codigo_banco = 341"));
    // credit-page banks: the name, emptied with the code; Bradesco refuses an unknown one
    for (const char* campoBanco : {"dbeCodBancoFornCtb", "dbeCodBancoFornItau", "dbeCodBancoFornSantander",
                                   "dbeCodBancoFornBradesco"}) {
        SCOPED_TRACE(campoBanco);
        // The end of the field's name tells which bank's line to open: "dbeCodBancoFornItau" gives
        // 341, and "Bradesco" falls through to 237.
        const int banco = QLatin1String(campoBanco).endsWith(QLatin1String("Ctb"))    ? 745
                          : QLatin1String(campoBanco).endsWith(QLatin1String("Itau")) ? 341
                          : QLatin1String(campoBanco).endsWith(QLatin1String("Santander")) ? 33
                                                                                         : 237;
        novaLinha(banco, [&](Janela& m, db::Query& q) {
            m.bancoFavorecidoExit(QLatin1String(campoBanco));
            // Field and edit are both set by hand, because the exit handler is called directly and
            // no focus change takes place.
            q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).setValue(341);
            auto* e = m.find<ui::DBEdit>(QLatin1String(campoBanco));
            e->setText(QStringLiteral("341"));
            m.bancoFavorecidoExit(QLatin1String(campoBanco));
            EXPECT_EQ(campo(q, "BANCO_CREDITO"), nome341);
            // The look-up must find no bank for 998. BANCO_CREDITO still holds the name of 341 at
            // this point, so the check below shows that an old name is removed.
            q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).setValue(998);
            e->setText(QStringLiteral("998"));
            // The message is queued for Bradesco alone; on the other three tabs the unknown code
            // just empties the name.
            if (banco == 237)
                session->dialogs.answer(ui::mrOk, QStringLiteral("Banco não encontrado. Verifique!"));
            m.bancoFavorecidoExit(QLatin1String(campoBanco));
            EXPECT_EQ(session->dialogs.pending(), 0);
            EXPECT_TRUE(campo(q, "BANCO_CREDITO").isEmpty());
            // No answer is queued for the empty code, on Bradesco's tab either: leaving the field
            // blank is not an unknown bank. The name was emptied by 998 and has to stay empty.
            q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).clear();
            e->setText(QString());
            m.bancoFavorecidoExit(QLatin1String(campoBanco));
            EXPECT_TRUE(campo(q, "BANCO_CREDITO").isEmpty());
        });
    }
    // slip banks: an unknown bank leaves an empty name; Bradesco warns
    for (const auto& [banco, aba, campoBanco] : {std::tuple{745, "TabCitibank", "dbtCodBancoFornCtb"},
                                                std::tuple{341, "TabItau", "dbtCodBancoFornItau"},
                                                std::tuple{237, "TabBradescoCNAB240", "dbtCodBancoFornBradesco"}}) {
        SCOPED_TRACE(aba);
        novaLinha(banco, [&](Janela& m, db::Query& q) {
            // Here the handler is called with the tab's name, while the code is typed into that
            // tab's own bank field, so the two in each tuple belong together.
            auto* e = m.find<ui::DBEdit>(QLatin1String(campoBanco));
            q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).setValue(341);
            e->setText(QStringLiteral("341"));
            m.bancoBoletoExit(QLatin1String(aba));
            // The label is named after its tab: "lblNomeBancoBoleto" and "TabItau" give
            // "lblNomeBancoBoletoTabItau". Unlike on the credit page, the name is read from a
            // label, not from a field of the line.
            EXPECT_EQ(m.find<ui::Label>(QStringLiteral("lblNomeBancoBoleto") + QLatin1String(aba))->caption(), nome341);
            // Leaving the field with a known bank also fills the line's bar code type, so the exit
            // does more than show a name.
            EXPECT_EQ(campo(q, "ID_TIPO_CODBAR"), QStringLiteral("901"));
            q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).setValue(998);
            e->setText(QStringLiteral("998"));
            if (banco == 237)
                session->dialogs.answer(ui::mrOk, QStringLiteral("Banco não encontrado. Verifique!"));
            m.bancoBoletoExit(QLatin1String(aba));
            EXPECT_EQ(session->dialogs.pending(), 0);
            // The caption held the name of 341 a moment ago, so an empty one shows that the
            // unknown code cleared it.
            EXPECT_TRUE(m.find<ui::Label>(QStringLiteral("lblNomeBancoBoleto") + QLatin1String(aba))->caption().isEmpty());
        });
    }
    // the CitiBank branch
    novaLinha(745, [&](Janela& m, db::Query& q) {
        // Set in the field alone; the handler for the branch is checked by what it writes to the
        // label.
        q.fieldByName(QStringLiteral("CODIGO_FILIAL")).setAsString(QStringLiteral("010"));
        m.filialCitibankExit();
        EXPECT_EQ(m.find<ui::Label>(QStringLiteral("lblNomeFilialCitiBank"))->caption(), QStringLiteral("CURITUBA"));
        // A branch with no name has to clear the label, or CURITUBA would stay beside the code
        // 999.
        q.fieldByName(QStringLiteral("CODIGO_FILIAL")).setAsString(QStringLiteral("999"));
        m.filialCitibankExit();
        EXPECT_TRUE(m.find<ui::Label>(QStringLiteral("lblNomeFilialCitiBank"))->caption().isEmpty());
    });
}


TEST_F(Abas240Test, TheSubPagesOfferTheirValueLists)
{
    // Each group's expected content in display order, as value=caption pairs joined by "|". Odd
    // blanks count, as in "15=Debêntures " or "01= Crédito em Conta". The taxpayer lists look
    // alike but differ: on Itaú's and Santander's tax pages 1 is CPF and 2 is CNPJ, while on
    // Bradesco's and on the three IPVA pages 1 is CNPJ and 2 is CPF. Merging them would store the
    // wrong type.
    const struct {
        const char* grupo;
        const char* lista;
    } casos[] = {
        {"rgTipoServicoItau", "10=Dividendos|15=Debêntures |20=Fornecedores|22=Tributos|30=Salários|40=Fundos De "
                              "Investimentos|50=Sinistros De Seguros|60=Despesas Viajante Em Trânsito|80=Representantes "
                              "Autorizados|90=Benefícios|98=Diversos"},
        {"cxDBRG_itau_pix", "10=Dividendos|15=Debêntures |20=Fornecedores|22=Tributos|30=Salários|40=Fundos De "
                            "Investimentos|50=Sinistros De Seguros|60=Despesas Viajante Em Trânsito|80=Representantes "
                            "Autorizados|90=Benefícios|98=Diversos"},
        {"rgTipoServicoDupItau", "20=Pagamento Fornecedores|98=Pagamentos Diversos|22=Tributos"},
        {"rgTipoServicoDupBradesco", "20=Pagamento Fornecedores|98=Pagamentos Diversos|22=Tributos"},
        {"rgpnlTipoServicoTributoItau", "22=Pagamento de Tributos|90=Pagamento Benefícios|98=Pagamentos Diversos"},
        {"rgpnlTipoServicoTributoBradesco", "22=Pagamento de Tributos|90=Pagamento Benefícios|98=Pagamentos Diversos"},
        {"rgTipoServicoSantander", "03=Bloqueto Eletrônico|10=Pagamento Dividendos|14=Consulta de Tributos a Pagar|20=Pagamento "
                                   "Fornecedor|22=Pagamento de Contas, Tributos e Impostos|29=Alegação do Sacado|50=Pagamento "
                                   "Sinistros Segurados|60=Pagamento Despesas Viajante em Trânsito|70=Pagamento "
                                   "Autorizado|75=Pagamento Credenciados|80=Pagamento Representantes/Vendedores |90=Pagamento "
                                   "Benefícios|98=Pagamentos Diversos"},
        {"rgpnlTipoServicoTributoSantander", "14=Consulta de Tributos a pagar|22=Pagamento de Contas, Tributos e "
                                             "Impostos|90=Pagamento Benefícios|98=Pagamentos Diversos"},
        {"rgTipoServicoBradesco", "01= Crédito em Conta|02=Pagamento de Aluguel/Condomínio|03=Pagamento de "
                                  "Duplicata/Títulos|04=Pagamento de Dividendos|05=Pagamento de Mensalidade "
                                  "Escolar|06=Pagamento de Salários|07=Pagamento a Fornecedores|08=Operações de "
                                  "Câmbios/Fundos/Bolsa de Valores|09=Repasse de Arrecadação/Pagamento de "
                                  "Tributos|10=Transferência Internacional em Real|11=DOC para Poupança|12=DOC para Depósito "
                                  "Judicial|13=Outros|16=Pagamento de bolsa auxílio|17=Remuneração à "
                                  "cooperado|18=Pagamento de honorários|19=Pagamento de prebenda (Remuneração a padres e "
                                  "sacerdotes)"},
        {"rgTipoContaSantander", "CC=1 - Conta Corrente|PP=2 - Poupança"},
        {"rgCamaraCompensacaoSantander", "018=TED CIP|810=TED STR|700=DOC|888=TED CIP ou STR"},
        {"rgTipoContribuinteItau", "1=CPF|2=CNPJ|3=NIT / PIS / PASEP|4=CEI|6=NB|7=Nº do Título|8=DEBCAD|9=REFERÊNCIA"},
        {"rgTipoContribuinteSantander", "1=CPF|2=CNPJ|3=NIT / PIS / PASEP|4=CEI|6=NB|7=Nº do Título|8=DEBCAD|9=REFERÊNCIA"},
        {"rgTipoContribuinteBradesco", "1=CNPJ|2=CPF|3=NIT / PIS / PASEP|4=CEI|6=NB|7=Nº do Título|8=DEBCAD|9=REFERÊNCIA"},
        {"rgTipoContribuinteIpvaItau", "1=CNPJ|2=CPF|3=NIT / PIS / PASEP|4=CEI|6=NB|7=Nº do Título|8=DEBCAD|9=REFERÊNCIA"},
        {"rgTipoContribuinteIpvaSantander", "1=CNPJ|2=CPF|3=NIT / PIS / PASEP|4=CEI|6=NB|7=Nº do Título|8=DEBCAD|9=REFERÊNCIA"},
        {"rgTipoContribuinteIpvaBradesco", "1=CNPJ|2=CPF|3=NIT / PIS / PASEP|4=CEI|6=NB|7=Nº do Título|8=DEBCAD|9=REFERÊNCIA"},
        {"rgParcelaIpvaItau", "0=Pagamento de DPVAT|1=Parcela Única com Desconto|2=Parcela Única sem Desconto|3=Parcela Nº "
                              "1|4=Parcela Nº 2|5=Parcela Nº 3|6=Parcela Nº 4|7=Parcela Nº 5|8=Parcela Nº 6"},
        {"rgParcelaIpvaBradesco", "0=Pagamento de DPVAT|1=Parcela Única com Desconto|2=Parcela Única sem Desconto|3=Parcela "
                                  "Nº 1|4=Parcela Nº 2|5=Parcela Nº 3|6=Parcela Nº 4|7=Parcela Nº 5|8=Parcela Nº 6"},
        {"rgPessoaFavorecidoItau", "F=Física |J=Jurídica"},
        {"rgPessoaFavorecidoBradesco", "F=Física |J=Jurídica"},
    };
    // One Itaú line is enough, since the window holds the groups of the other banks' tabs as well
    // and find() reaches them by name.
    novaLinha(341, [&](Janela& m, db::Query&) {
        for (const auto& c : casos) {
            const auto* g = m.find<ui::DBRadioGroup>(QLatin1String(c.grupo));
            // Stops before the pointer is used when a group is missing. It leaves the lambda, so
            // the groups after it are not checked in that run.
            ASSERT_NE(g, nullptr) << c.grupo;
            QStringList l;
            // The stored value and the caption sit in two parallel lists. If values is shorter,
            // value(i) gives an empty string and the pair reads "=caption", which fails the
            // comparison instead of going out of range.
            for (int i = 0; i < g->items().size(); ++i)
                l << g->values.value(i) + QLatin1Char('=') + g->items().at(i);
            EXPECT_EQ(l.join(QLatin1Char('|')), QString::fromUtf8(c.lista)) << c.grupo;
        }
        // Santander's new Renavam on its vehicle-levy page only; the tax texts in upper case
        EXPECT_NE(m.find<ui::DBEdit>(QStringLiteral("dbeNovoRenavamIpvaSantander")), nullptr);
        EXPECT_EQ(m.find<ui::DBEdit>(QStringLiteral("dbeNovoRenavamIpvaItau")), nullptr);
        EXPECT_EQ(m.find<ui::DBEdit>(QStringLiteral("dbeNomeContribuinteItau"))->charCase(), ui::CharCase::Upper);
        EXPECT_EQ(m.find<ui::DBEdit>(QStringLiteral("dbePlacaIpvaBradesco"))->charCase(), ui::CharCase::Upper);
    });
}

TEST_F(Abas240Test, PaymentCodeAndTheSearchKeysOfTheSlipBank)
{
    // ON CONFLICT DO NOTHING lets the test run when the row is still there from an earlier,
    // interrupted run.
    exec(QStringLiteral("INSERT INTO talmo_rh.parametro_pagamento_inss (id_parametro_pagamento_inss, codigo, descricao) "
                        "VALUES (9802, '2100', 'EMPRESAS EM GERAL - CNPJ') ON CONFLICT DO NOTHING"));
    for (const char* campoCodigo : {"dbtCodigoPagamentoItau", "dbtCodigoPagamentoBradesco"}) {
        SCOPED_TRACE(campoCodigo);
        const int banco = QLatin1String(campoCodigo).endsWith(QLatin1String("Itau")) ? 341 : 237;
        novaLinha(banco, [&](Janela& m, db::Query& q) {
            // The payment code panel belongs to form "16" (DARF), so the form is picked before the
            // field is used.
            escolhe(m, banco, posicao(banco, "16"));
            auto* e = m.find<ui::DBEdit>(QLatin1String(campoCodigo));
            // Makes sure the panel is showing, so that the typing below happens in a field the
            // user could reach.
            ASSERT_TRUE(m.estado.visivel(QLatin1String(banco == 341 ? "pnlCodigoPagamento" : "pnlCodigoPagamentoBradesco")));
            const int antes = int(session->dialogs.shown().size());
            // A "0" counts as no code: leaving the field must not bring up the message for an
            // unknown one.
            ui::testing::typeAndLeave(e, QStringLiteral("0"));
            EXPECT_EQ(int(session->dialogs.shown().size()), antes);
            e->setText(QString());
            ui::testing::typeAndLeave(e, QStringLiteral("2100"));
            // The typed code is looked up and the line takes the row's id as well as its
            // description, so both have to follow when the code changes.
            EXPECT_EQ(campo(q, "ID_PARAMETRO_PAGAMENTO_INSS"), QStringLiteral("9802"));
            EXPECT_EQ(campo(q, "DESCRICAO_PARAMETRO_PAG_INSS"), QStringLiteral("EMPRESAS EM GERAL - CNPJ"));
            e->setText(QString());
            // The expected text has a carriage return with no line feed after it, unlike the
            // Santander messages; the difference is part of the match.
            session->dialogs.answer(ui::mrOk, QStringLiteral("Atenção! \rCódigo de Pagamento não localizado!"));
            ui::testing::typeAndLeave(e, QStringLiteral("7777"));
            EXPECT_EQ(session->dialogs.pending(), 0);
            // The id and description of 2100 were on the line, so empty fields show that an
            // unknown code removes them and does not leave the previous one in force.
            EXPECT_TRUE(campo(q, "ID_PARAMETRO_PAGAMENTO_INSS").isEmpty());
            EXPECT_TRUE(campo(q, "DESCRICAO_PARAMETRO_PAG_INSS").isEmpty());
            // a form other than "16" empties the payment code
            q.fieldByName(QStringLiteral("CODIGO_PARAMETRO_PAG_INSS")).setAsString(QStringLiteral("2100"));
            // The code is put straight into the field, and then the GPS form "17" is picked, which
            // has to empty it.
            escolhe(m, banco, posicao(banco, "17"));
            EXPECT_TRUE(campo(q, "CODIGO_PARAMETRO_PAG_INSS").isEmpty());
        });
    }
    // The row was added for this test alone and is removed here. A failed ASSERT inside the
    // lambdas leaves just the lambda, so this line is still reached.
    exec(QStringLiteral("DELETE FROM talmo_rh.parametro_pagamento_inss WHERE id_parametro_pagamento_inss = 9802"));
    // F3 in a disabled slip-bank field opens nothing; enabled, it opens the bank search
    novaLinha(341, [&](Janela& m, db::Query&) {
        // Form "31", slips of other banks, brings up the slip page that holds the bank field.
        escolhe(m, 341, posicao(341, "31"));
        auto* banco = m.find<ui::DBEdit>(QStringLiteral("dbtCodBancoFornItau"));
        ASSERT_TRUE(m.estado.visivel(QStringLiteral("TabDupBancariaItau")));
        const int janelas = int(session->modal.shown().size());
        banco->setEnabled(false);
        ui::testing::focus(banco);
        int f3 = ui::VK_F3;
        // The handler is called directly, so its own check for a disabled field is tested whatever
        // the key handling does with such a control.
        banco->onKeyDown(f3, {});
        EXPECT_EQ(int(session->modal.shown().size()), janelas);
        banco->setEnabled(true);
        // The search window is modal, so the script that cancels it has to be in place before the
        // key is pressed.
        session->modal.once<frame::TF_PesquisaGlobal>([](frame::TF_PesquisaGlobal& f) { f.B_Cancela->click(); });
        ui::testing::focus(banco);
        ui::testing::pressKey(ui::VK_F3);
        // The count rises by exactly one: the press on the enabled field opened the search, and
        // the one on the disabled field did not.
        EXPECT_EQ(int(session->modal.shown().size()), janelas + 1);
    });
}


TEST_F(Abas240Test, UnibancoRevenueCodeF3OnlyWhileItsGpsSearchShows)
{
    for (const char* mp : {"05", "07"}) {
        SCOPED_TRACE(mp);
        // The form is put between quotes in the SQL text, so "07" is stored with its leading zero.
        // The line is stored first and then opened, so the visibility checked below comes from
        // reading the line and not from a pick.
        linhaSalva(QStringLiteral("codigo_banco_modalidade, modalidade_pagamento"), QStringLiteral("409, '%1'").arg(QLatin1String(mp)),
                   [&](Janela& m, db::Query&) {
                       // Of the two forms tried, "07" shows the search button and "05" does not;
                       // the key has to follow the button.
                       const bool mostra = QLatin1String(mp) == QLatin1String("07");
                       ASSERT_EQ(m.find<ui::SpeedButton>(QStringLiteral("psqCodPagGPSUnb"))->visible(), mostra);
                       const int janelas = int(session->modal.shown().size());
                       // A script is queued only when a window is expected. With "05" none is, so
                       // there is nothing to cancel.
                       if (mostra)
                           session->modal.once<frame::TF_PesquisaGlobal>([](frame::TF_PesquisaGlobal& f) { f.B_Cancela->click(); });
                       int f3 = ui::VK_F3;
                       m.find<ui::DBEdit>(QStringLiteral("dbeCodPagGPSUnb"))->onKeyDown(f3, {});
                       // For "07" the count goes up by one, for "05" it stays, although the key
                       // handler is called directly in both cases and so has to look at the button
                       // itself.
                       EXPECT_EQ(int(session->modal.shown().size()), janelas + (mostra ? 1 : 0));
                   });
    }
}

} // namespace
