// The payment modality window through the title editor: the bank tab chosen by the line's bank, the line
// query's favoured account, the show sequence (supplier account, PIX clearing, favoured-party lock) and the
// Banrisul PIX checks of the save; the launch-form vocabulary and the GPS list.
#include "finance/api/install_windows.h"
#include "finance/banks/tipo_codbar.h"
#include "finance/payable/modality/codigo_barras_arrecadacao.h"
#include "finance/payable/modality/codigo_barras_boleto.h"
#include "finance/payable/modality/formas_lancamento.h"
#include "finance/payable/modality/leitor_codbar.h"
#include "finance/payable/modality/pix_brcode.h"
#include "finance/payable/modality/pix_chave.h"
#include "finance/slips/engine/codigo_barras.h"
#include "finance/payable/modality/linhas_modalidade.h"
#include "finance/payable/modality/tf_titulo_pagar_detalhe_modalidade.h"
#include "finance/payable/tf_titulo_pagar_detalhe.h"
#include "frame/search/tf_pesquisa_global.h"
#include "platform/db/data_source.h"
#include "platform/db/decimal.h"
#include "platform/db/mem_table.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/application.h"
#include "platform/ui/color_names.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/db_text.h"
#include "platform/ui/edit.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/page_control.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/finance/payable/modality/modalidade_fixture.h"
#include "tests/finance/payable/titulo_pagar_fixture.h"
#include "tests/support/pseudo_terminal.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/file_routines.h"
#include "platform/sys/serial_port.h"
#include "platform/ui/lamp.h"
#include "platform/ui/serial_port_dialog.h"
#include "platform/ui/button.h"
#include <QDir>

namespace {

using finance::TF_Titulo_Pagar;
using finance::TF_Titulo_Pagar_Detalhe_Modalidade;

using modalidade_teste::ModalidadeTest;

// Checks the launch-form helpers on literal values, without a window or a database. A list is one
// text of two-digit codes parted by a comma and a blank, and the empty code has to be tested on
// its own: a plain text search finds the empty string in any text, so a line without a launch form
// would otherwise seem to belong to each list it is asked about.
TEST(FormasLancamento, ACodeBelongsToAListThatContainsItAndAnEmptyCodeToNone)
{
    const QString lista = QStringLiteral("01, 03, 05, 41, 43");
    EXPECT_TRUE(finance::pertenceListaFormas(lista, QStringLiteral("03")));
    EXPECT_FALSE(finance::pertenceListaFormas(lista, QStringLiteral("04")));
    EXPECT_FALSE(finance::pertenceListaFormas(lista, QString()));
    EXPECT_FALSE(finance::pertenceListaFormas(QString(), QStringLiteral("01")));
    // The common table: every code once, PIX offered by Itaú and Bradesco CNAB 240 only.
    QSet<QString> codigos;
    // A set drops repeated values, so the set and the table can have the same size only if no code
    // occurs twice. Adding an entry under a code that is already there makes the two sizes differ
    // by one.
    for (const finance::FormaLancamento& f : finance::formasLancamentoCnab240())
        codigos.insert(f.codigo);
    EXPECT_EQ(codigos.size(), int(finance::formasLancamentoCnab240().size()));
    // The tables are asked for by a two-letter key. "B2" gets as many forms as the common table
    // holds, PIX ones included, while "BB" must come back without the QR-code form. A PIX form
    // added to the common table therefore has to be filtered out for banks such as "BB".
    EXPECT_TRUE(finance::formasOferecidas(QStringLiteral("IT")).contains(finance::kFormaPixTransferencia));
    EXPECT_FALSE(finance::formasOferecidas(QStringLiteral("BB")).contains(finance::kFormaPixQrCode));
    EXPECT_EQ(finance::formasOferecidas(QStringLiteral("B2")).size(), int(finance::formasLancamentoCnab240().size()));
    // Some banks bring a table of their own. That of 745 starts with the three-digit code "071",
    // so a launch form may not be assumed to be two characters long. For bank 41 the answer is an
    // empty table, which a caller must be ready to receive.
    EXPECT_EQ(finance::formasLancamentoProprias(745).front().codigo, QStringLiteral("071"));
    EXPECT_TRUE(finance::formasLancamentoProprias(41).empty());
}

// The counts per document type asserted here add up to the total: 4 + 3 + 2 + 29 + 11 + 12 + 13 =
// 74. Because of that a code filed under some other type makes at least one assertion fail, and
// adding a code means changing both the total and the count of its type.
TEST(CodigosGps, SeventyFourCodesByDocumentType)
{
    const auto& gps = finance::codigosGps();
    // An assertion that stops the test here keeps the later comparisons from reporting a long list
    // of follow-up failures when the table has the wrong length.
    ASSERT_EQ(gps.size(), 74u);
    QMap<QString, QList<int>> porTipo;
    QSet<int> unicos;
    for (const finance::CodigoGps& g : gps) {
        // Codes are appended in the order of the table, and QList compares element by element, so
        // the lists expected for types 1, 8 and 9 also fix the order of the codes inside these
        // types and not just their membership.
        porTipo[QLatin1String(g.tipoDocumento)] << g.codigo;
        unicos.insert(g.codigo);
    }
    EXPECT_EQ(unicos.size(), 74);
    EXPECT_EQ(porTipo.value(QStringLiteral("1")), QList<int>({1201, 3204, 4006, 6440}));
    EXPECT_EQ(porTipo.value(QStringLiteral("8")), QList<int>({6459, 9008, 9016}));
    EXPECT_EQ(porTipo.value(QStringLiteral("9")), QList<int>({4200, 4308}));
    EXPECT_EQ(porTipo.value(QStringLiteral("3")).size(), 29);
    EXPECT_EQ(porTipo.value(QStringLiteral("6")).size(), 11);
    EXPECT_EQ(porTipo.value(QStringLiteral("7")).size(), 12);
    EXPECT_EQ(porTipo.value(QStringLiteral("2")).size(), 13);
}

// Runs the SQL text that the window keeps for its GPS search, rather than the C++ table, so a slip
// in building the statement shows up here. Columns are read by position: 0 is the code, 1 the
// description and 2 the document type, the same order on which the searches rely when they ask for
// result column 1 or 3.
TEST_F(ModalidadeTest, TheGpsListQueryGivesSeventyFourRowsOrderedByDocumentType)
{
    db::Query q(QStringLiteral("Q_Gps"));
    q.setSql(janela->SQL_TipoDocUnb);
    q.open();
    int linhasGps = 0;
    QString anterior;
    QString descricao2631;
    for (q.first(); !q.eof(); q.next()) {
        ++linhasGps;
        const QString tipo = q.fields().at(2)->asString();
        // The order is checked pair by pair against the row before. The first comparison is with
        // an empty string, which sorts before any document type, so the first row passes without a
        // special case.
        EXPECT_LE(anterior, tipo);
        anterior = tipo;
        if (q.fields().at(0)->asInteger() == 2631)
            descricao2631 = q.fields().at(1)->asString();
    }
    EXPECT_EQ(linhasGps, 74);
    // One long description is compared in full, accents and slashes included, which shows that the
    // text survives being embedded in the SQL statement and read back through the connection's
    // encoding.
    EXPECT_EQ(descricao2631, QStringLiteral("Contribuição retida sobre a NF/Fatura da Empresa Prestadora de Serviço CNPJ"));
    EXPECT_TRUE(janela->SQL_TipoDocUnb.contains(QStringLiteral("/*PRG #6018 */")));
}

// Goes through the bank and layout pairs in a single showing of the window, so each choice must
// also undo the one before it. A tab that was shown for one bank and not hidden for the next would
// appear as a second entry in abasVisiveis and fail the comparison with a one-element list.
TEST_F(ModalidadeTest, TheLineBankChoosesExactlyOneTabAndBanrisulSafraSofisaSicoobReopenTheirLookups)
{
    addTitulo(1);
    addLinha(11, 1, QStringLiteral("codigo_banco_modalidade"), QStringLiteral("1"));
    db::Query& q = linhas(1);
    // The fields are the line's bank, the layout, the expected tab as "name=caption", and whether
    // the two look-ups must be open afterwards. Bank 237 has five readings: the exact text "CNAB
    // 240" gives its own tab, while the lower-case text, "CNAB 400" and the empty layout share the
    // other one. Bank 104 and a missing bank give no tab.
    const struct {
        int banco;
        const char* leiaute;
        const char* aba;
        bool listas;
    } casos[] = {
        {1, "CNAB 240", "TabBrasil=Banco do Brasil", false},      {33, "", "TabSantander=Santander", false},
        {41, "", "tabBanrisul=Banrisul", true},                    {237, "CNAB 240", "TabBradescoCNAB240=Bradesco", false},
        {237, "cnab 240", "TabBradesco=Bradesco", false},          {237, "CNAB 400", "TabBradesco=Bradesco", false},
        {237, "", "TabBradesco=Bradesco", false},                  {341, "", "TabItau=Itaú", false},
        {356, "", "TabReal=Banco Real", false},                    {399, "", "TabHSBC=HSBC", false},
        {409, "", "TabUnibanco=Unibanco", false},                  {422, "", "tabSafra=Safra", true},
        {637, "", "tabSofisa=Sofisa", true},                       {745, "", "TabCitibank=CitiBank", false},
        {756, "", "TbSSicoob=SICOOB", true},                       {104, "CNAB 240", "", false},
        {0, "", "", false},
    };
    altera(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
        for (const auto& c : casos) {
            // Both look-ups are closed before the call, otherwise one opened for an earlier bank
            // would still be active and the check below could not tell whether this call had
            // opened it.
            m.Q_ModalidadePagFor->close();
            m.Q_FinalidadeTedPagto->close();
            // A 0 in the table stands for a line without a paying bank: the field is cleared to
            // null instead of receiving the number 0. The number itself is tried in the test of
            // the bank field's exit.
            if (c.banco)
                q.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).setValue(c.banco);
            else
                q.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).clear();
            m.leiaute_pagfor = QLatin1String(c.leiaute);
            // The counter grows by one with each run of the launch-form dispatcher. Comparing it
            // before and after shows that choosing the tab runs the dispatcher exactly once,
            // whether the bank has a tab or not.
            const int antes = m.execucoesDespachante;
            m.MostraTabBanco();
            const QStringList esperado = *c.aba ? QStringList{QString::fromUtf8(c.aba)} : QStringList{};
            // abasVisiveis looks at the state model and at the real tab sheets for each bank tab,
            // so this line also fails when the model is right but was not applied to the controls.
            EXPECT_EQ(abasVisiveis(m), esperado) << c.banco << " " << c.leiaute;
            EXPECT_EQ(m.Q_ModalidadePagFor->active(), c.listas) << c.banco;
            EXPECT_EQ(m.Q_FinalidadeTedPagto->active(), c.listas) << c.banco;
            EXPECT_EQ(m.execucoesDespachante, antes + 1);
            EXPECT_TRUE(m.V_ModalidadePagamento.isEmpty());
        }
    });
    // The layout is compared as an exact text: one trailing blank is enough to send bank 237 to
    // the other Bradesco tab. Whoever writes the layout into the bank register must store it
    // without padding.
    EXPECT_EQ(finance::abaDoBanco(237, QStringLiteral("CNAB 240 ")), QStringLiteral("TabBradesco"));
}

// Three titles cover the three sources of the favoured account. The fallback works column by
// column and not for the account as a whole, so one line can mix its own bank with the supplier's
// account number. The rows and totals are read straight from the line query; the modality window
// is not shown.
TEST_F(ModalidadeTest, TheLineQueryTakesTheFavouredAccountFromTheLineTheSupplierOrTheEntityAccount)
{
    addTitulo(1);                                                                    // supplier 5001: bank 104
    addTitulo(2, {{QStringLiteral("codigo_fornecedor"), QString::number(pag::kFornecedorEntidadeInativa)}}); // entity 202
    addTitulo(3, {{QStringLiteral("codigo_fornecedor"), QStringLiteral("987654")}}); // no supplier row
    addLinha(11, 1, QStringLiteral("codigo_banco_fornecedor, codigo_agencia_fornecedor, tipo_chave, chave_pix"),
             QStringLiteral("237, 777, '02', 'A@B.COM'"));
    addLinha(12, 1);
    // Just the account digit is stored on this line. The rest has to come from entity 202, which
    // has two accounts in the fixture: 9062 is inactive and must be passed over, 9063 is active
    // and gives 1, 3344 and 80002. The digit stays "X" although account 9063 has the digit 4.
    addLinha(21, 2, QStringLiteral("digito_conta_fornecedor"), QStringLiteral("'X'"));
    addLinha(31, 3);
    exec(QStringLiteral("INSERT INTO talmo_fin.item_pagamento_eletronico (sequencial_titulo_pagar, linha, retorno, "
                        "id_titulo_pagar_modalidade) VALUES (1, 1, 'O', 11)"));
    // The reference points at the editor's one line query. A later call of linhas for another
    // title reopens that same object, so what is to be checked for title 1 must be read before
    // title 2 is opened.
    db::Query& q = linhas(1);
    ASSERT_EQ(q.recordCount(), 2);
    q.first();
    EXPECT_EQ(campo(q, "CODIGO_BANCO_FORNECEDOR") + "|" + campo(q, "CODIGO_AGENCIA_FORNECEDOR") + "|"
                  + campo(q, "CONTA_CORRENTE_FORNECEDOR") + "|" + campo(q, "TIPO_CHAVE") + "|" + campo(q, "CHAVE_PIX"),
              QStringLiteral("237|777|99887|02|A@B.COM"));
    EXPECT_EQ(campo(q, "BANCO_CREDITO"), value(QStringLiteral("SELECT nome FROM talmo_fin.banco WHERE codigo_banco = 237")));
    EXPECT_EQ(campo(q, "VALOR_TOTAL_LANCADO"), QStringLiteral("20"));
    EXPECT_EQ(campo(q, "VALOR_TOTAL_LIQUIDADO"), QStringLiteral("10"));
    EXPECT_EQ(campo(q, "VALOR_TOTAL_REJEITADO"), QStringLiteral("0"));
    q.next();
    EXPECT_EQ(campo(q, "CODIGO_BANCO_FORNECEDOR") + "|" + campo(q, "CODIGO_AGENCIA_FORNECEDOR") + "|"
                  + campo(q, "DIGITO_AGENCIA_FORNECEDOR") + "|" + campo(q, "CONTA_CORRENTE_FORNECEDOR") + "|"
                  + campo(q, "DIGITO_CONTA_FORNECEDOR") + "|" + campo(q, "TIPO_PESSOA_FAVORECIDO") + "|"
                  + campo(q, "CHAVE_PIX"),
              QStringLiteral("104|1234|5|99887|1|J|11111111000191"));
    // The supplier without bank data: the entity's first active account; the line's own digit stays.
    db::Query& q2 = linhas(2);
    ASSERT_EQ(q2.recordCount(), 1);
    EXPECT_EQ(campo(q2, "CODIGO_BANCO_FORNECEDOR") + "|" + campo(q2, "CODIGO_AGENCIA_FORNECEDOR") + "|"
                  + campo(q2, "CONTA_CORRENTE_FORNECEDOR") + "|" + campo(q2, "DIGITO_CONTA_FORNECEDOR"),
              QStringLiteral("1|3344|80002|X"));
    // Title 3 does have a line, number 31, but its supplier code has no supplier row, and then the
    // query returns nothing at all. An empty result therefore does not prove that the title has no
    // lines in the table.
    EXPECT_EQ(linhas(3).recordCount(), 0);
}

// The insert hook presets the agency, and the window then has to complete the remaining account
// fields from the supplier without touching it. The result mixes the two on purpose: agency 4444
// from the hook beside bank 104, digit 5, account 99887 and digit 1 from supplier 5001.
TEST_F(ModalidadeTest, ANewLineTakesOnlyTheEmptyAccountFieldsOfTheSupplier)
{
    addTitulo(1);
    db::Query& q = linhas(1);
    q.afterInsert = [](db::Dataset& d) {
        // The hook runs as the row is inserted, before the window completes the line, and gives
        // the row its key and title itself. The paying bank 341 is set here too, so the window
        // already knows which tab to show when it opens.
        d.fieldByName(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE")).setValue(qint64(99));
        d.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setValue(qint64(1));
        d.fieldByName(QStringLiteral("CODIGO_AGENCIA_FORNECEDOR")).setAsString(QStringLiteral("4444"));
        d.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).setValue(341);
    };
    novo(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
        EXPECT_EQ(q.state(), db::DatasetState::Insert);
        EXPECT_EQ(campo(q, "CODIGO_BANCO_FORNECEDOR"), QStringLiteral("104"));
        EXPECT_EQ(campo(q, "CODIGO_AGENCIA_FORNECEDOR"), QStringLiteral("4444"));
        EXPECT_EQ(campo(q, "DIGITO_AGENCIA_FORNECEDOR"), QStringLiteral("5"));
        EXPECT_EQ(campo(q, "CONTA_CORRENTE_FORNECEDOR"), QStringLiteral("99887"));
        EXPECT_EQ(campo(q, "DIGITO_CONTA_FORNECEDOR"), QStringLiteral("1"));
        EXPECT_EQ(abasVisiveis(m), QStringList{QStringLiteral("TabItau=Itaú")});
        EXPECT_FALSE(m.estado.visivel(QStringLiteral("pnlPagadorItau")));
        EXPECT_TRUE(m.B_Novo->enabled());
        // NovoCodBanco starts with the favoured bank of the line. The exit of the slip's bank
        // field uses it to see whether the bank changed, so it must be set at opening; if it were
        // not, merely leaving the field would count as a change.
        EXPECT_EQ(m.NovoCodBanco, 104.0);
        // Opening a line runs the dispatcher two times. Tests that count side effects of the
        // dispatcher, such as the Citibank branch exit, rest on this number, and so a further call
        // added to the opening would show up here first.
        EXPECT_EQ(m.execucoesDespachante, 2);
    });
}

// Opens two saved PIX lines and then a new one. Form "45" empties the account and the QR text but
// keeps the key; form "47" empties the account and the key but keeps the QR text. The clearing
// takes place while the window opens, so the handlers just look at the result, and the helper
// cancels the edit afterwards.
TEST_F(ModalidadeTest, PixTransferClearsTheAccountAtEveryOpeningAndQrCodeOnlyForAChangedLine)
{
    addTitulo(1);
    addLinha(11, 1, QStringLiteral("codigo_banco_modalidade, modalidade_pagamento, codigo_banco_fornecedor, pix_qrcode, chave_pix"),
             QStringLiteral("341, '45', 237, 'QR', 'CHAVE'"));
    addLinha(12, 1, QStringLiteral("codigo_banco_modalidade, modalidade_pagamento, codigo_banco_fornecedor, pix_qrcode, chave_pix"),
             QStringLiteral("341, '47', 237, 'QR', 'CHAVE'"));
    db::Query& q = linhas(1);
    q.first();
    // Besides the stored bank 237, the account number must be empty as well. The line query had
    // filled it from the supplier, so clearing works on the values shown in the row and not merely
    // on those saved with the line.
    altera(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade&) {
        EXPECT_TRUE(campo(q, "CODIGO_BANCO_FORNECEDOR").isEmpty());
        EXPECT_TRUE(campo(q, "CONTA_CORRENTE_FORNECEDOR").isEmpty());
        EXPECT_TRUE(campo(q, "PIX_QRCODE").isEmpty());
        EXPECT_EQ(campo(q, "CHAVE_PIX"), QStringLiteral("CHAVE"));
    });
    q.next();
    altera(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade&) {
        EXPECT_TRUE(campo(q, "CODIGO_BANCO_FORNECEDOR").isEmpty());
        EXPECT_TRUE(campo(q, "CHAVE_PIX").isEmpty());
        // Neither line stores a key type; the query takes "03" from the supplier. For the QR-code
        // form that borrowed value has to go too, or a key type would be left standing without a
        // key.
        EXPECT_TRUE(campo(q, "TIPO_CHAVE").isEmpty());
        EXPECT_EQ(campo(q, "PIX_QRCODE"), QStringLiteral("QR"));
    });
    // A new "47" line keeps what its defaults gave.
    q.afterInsert = [](db::Dataset& d) {
        // On an inserted "47" line the key set here must survive, and the favoured bank still
        // comes from the supplier as 104. The clearing for the QR-code form thus depends on the
        // row being in edit and not in insert.
        d.fieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).setAsString(QStringLiteral("47"));
        d.fieldByName(QStringLiteral("CHAVE_PIX")).setAsString(QStringLiteral("NOVA"));
    };
    novo(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade&) {
        EXPECT_EQ(campo(q, "CHAVE_PIX"), QStringLiteral("NOVA"));
        EXPECT_EQ(campo(q, "CODIGO_BANCO_FORNECEDOR"), QStringLiteral("104"));
    });
}

// The two titles are shown in the same window object, first the one with a favoured party and then
// the one without. The second half is the one that matters for changes: a lock that is set but not
// taken back when the next title opens would leave a plain supplier's fields closed.
TEST_F(ModalidadeTest, AFavouredPartyLocksTheFavouredFieldsAndTheNextTitleIsEditableAgain)
{
    addTitulo(1, {{QStringLiteral("codigo_favorecido"), QString::number(pag::kFavorecido)}});
    addTitulo(2);
    addLinha(11, 1, QStringLiteral("codigo_banco_modalidade"), QStringLiteral("1"));
    addLinha(21, 2, QStringLiteral("codigo_banco_modalidade"), QStringLiteral("1"));
    // The names come from the Banco do Brasil and the SICOOB tabs although both lines belong to
    // bank 1, so the lock has to reach controls on tabs that are hidden at the moment.
    const QStringList travados = {QStringLiteral("dbtCodBancoFornBB"), QStringLiteral("dbAgFornBB"),
                                  QStringLiteral("dbDigCcFornBB"), QStringLiteral("dbRazaoFavorecidoBB"),
                                  QStringLiteral("dbCnpjFavorecidoBB"), QStringLiteral("DBEdit19"),
                                  QStringLiteral("dbCcFornSicoob")};
    altera(linhas(1), [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
        for (const QString& n : travados) {
            // Three views of one lock are compared: the flag in the state model, the read-only
            // property of the real control, and the grey colour kept in the model. The first two
            // must agree after the model has been applied.
            EXPECT_TRUE(m.estado.somenteLeitura(n)) << n.toStdString();
            EXPECT_TRUE(m.find<ui::DBEdit>(n)->readOnly()) << n.toStdString();
            EXPECT_EQ(m.estado.cor(n), ui::colorFromName(QStringLiteral("clBtnFace"))) << n.toStdString();
        }
        EXPECT_TRUE(m.estado.somenteLeitura(QStringLiteral("rgPessoaFavorecidoBB")));
        // The value of the line is not part of the lock. A favoured party fixes who is paid and
        // into which account, while the amount can still be changed.
        EXPECT_FALSE(m.estado.somenteLeitura(QStringLiteral("edtValordbFormaLancamento")));
        for (const QString& b : TF_Titulo_Pagar_Detalhe_Modalidade::pesquisasBancoFavorecido())
            EXPECT_FALSE(m.find<ui::SpeedButton>(b)->enabled()) << b.toStdString();
        EXPECT_FALSE(m.B_AtualizaCadForn->enabled());
    });
    altera(linhas(2), [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
        for (const QString& n : travados)
            EXPECT_FALSE(m.find<ui::DBEdit>(n)->readOnly()) << n.toStdString();
        EXPECT_FALSE(m.find<ui::DBRadioGroup>(QStringLiteral("rgPessoaFavorecidoBB"))->readOnly());
        for (const QString& b : TF_Titulo_Pagar_Detalhe_Modalidade::pesquisasBancoFavorecido())
            EXPECT_TRUE(m.find<ui::SpeedButton>(b)->enabled()) << b.toStdString();
        EXPECT_TRUE(m.B_AtualizaCadForn->enabled());
    });
}

// The save of a Banrisul line with clearing code "009" is tried with each gap in turn: wrong
// launch form, no key type, blank key, empty key. Type "05" passes without a key, and clearing
// code "700" or another bank skips the checks. The whole table runs a second time with the title
// window in refund mode, since the rules must hold there as well.
TEST_F(ModalidadeTest, BanrisulPixChecksOfTheSaveAlsoInRefundMode)
{
    addTitulo(1);
    const struct {
        int banco;
        const char *compensacao, *forma, *tipoChave, *chave;
        const char* mensagem; // empty: saved
    } casos[] = {
        {41, "009", "01", nullptr, nullptr, "Somente é permitido PIX"},
        {41, "009", "45", nullptr, nullptr, "\"Tipo PIX\" prenchido"},
        {41, "009", "45", "01", "   ", "\"CHAVE PIX\" prenchido"},
        {41, "009", "45", "04", "", "\"CHAVE PIX\" prenchido"},
        {41, "009", "45", "05", "", ""},
        {41, "009", "45", "03", "11111111000191", ""},
        {41, "700", "01", nullptr, nullptr, ""},
        {1, "009", "01", nullptr, nullptr, ""},
    };
    // Refund mode is a flag on the title window, set before the lines are opened. It switches the
    // window's "new" button off, which the handler checks, but it must not change which lines the
    // save refuses.
    for (int refund = 0; refund < 2; ++refund) {
        w->utiliza_devolucao = refund;
        for (const auto& c : casos) {
            SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4 refund %5")
                             .arg(c.banco).arg(QLatin1String(c.compensacao), QLatin1String(c.forma),
                                               QLatin1String(c.tipoChave ? c.tipoChave : "-"))
                             .arg(refund).toStdString());
            exec(QStringLiteral("DELETE FROM talmo_fin.titulo_pagar_modalidade"));
            // Missing values are written as NULL and present ones in quotes, so the statement
            // distinguishes a line without a key type from one with an empty key. Three blanks are
            // stored as they are and must count as no key.
            addLinha(11, 1, QStringLiteral("codigo_banco_modalidade, codigo_compensacao, modalidade_pagamento, tipo_chave, chave_pix"),
                     QStringLiteral("%1, '%2', '%3', %4, %5")
                         .arg(c.banco)
                         .arg(QLatin1String(c.compensacao), QLatin1String(c.forma),
                              c.tipoChave ? QStringLiteral("'%1'").arg(QLatin1String(c.tipoChave)) : QStringLiteral("NULL"),
                              c.chave ? QStringLiteral("'%1'").arg(QLatin1String(c.chave)) : QStringLiteral("NULL")));
            // No supplier key to fill a missing one in.
            exec(QStringLiteral("UPDATE talmo_mat.fornecedor SET tipo_chave = NULL WHERE codigo_fornecedor = 5001"));
            // The lines are opened after the supplier's key type has been removed, because the
            // line query would otherwise lend the line type "03" and the case without a type could
            // not be reached.
            db::Query& q = linhas(1);
            bool fechouJanela = false;
            altera(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
                EXPECT_EQ(m.B_Novo->enabled(), refund == 0);
                // The amount is changed from 10.00 to 12.34 so that the table shows whether the
                // save went through: a refused one leaves 10.00 behind, an accepted one 12.34.
                q.fieldByName(QStringLiteral("VALOR")).setAsString(QStringLiteral("12.34"));
                if (*c.mensagem)
                    session->dialogs.answer(ui::mrOk, QString::fromUtf8(c.mensagem));
                // A refused save ends with ui::Abort. It is caught here so that the helper can
                // still cancel the edit and close the window; the checks after the block then tell
                // from the window and the row what happened.
                try {
                    m.B_GravaClick();
                } catch (const ui::Abort&) {
                }
                // The window can announce its end in two ways, and either one counts as closed.
                // The value is kept outside the handler because the helper closes the window
                // itself afterwards, which would hide the difference.
                fechouJanela = m.modalEnded() || m.modalResult() != ui::mrNone;
                if (*c.mensagem) {
                    ASSERT_FALSE(session->dialogs.shown().empty());
                    EXPECT_EQ(session->dialogs.shown().back().caption, QStringLiteral(".:: Opção Não Disponível ::."));
                    // A refused save must leave the row in edit or insert, so that the user can
                    // correct the line without typing it again.
                    EXPECT_NE(q.state(), db::DatasetState::Browse);
                }
            });
            EXPECT_EQ(fechouJanela, !*c.mensagem);
            EXPECT_EQ(value(QStringLiteral("SELECT valor FROM talmo_fin.titulo_pagar_modalidade")),
                      *c.mensagem ? QStringLiteral("10.00") : QStringLiteral("12.34"));
            exec(QStringLiteral("UPDATE talmo_mat.fornecedor SET tipo_chave = '03' WHERE codigo_fornecedor = 5001"));
        }
    }
}

// Bank 341 has two types in the fixture and the one flagged as default, 901, is returned. Bank 237
// has a type without the flag, and a null bank has nothing to look up; both give 0, which callers
// have to read as "no default" and not as a type number.
TEST_F(ModalidadeTest, TheBanksDefaultBarCodeTypeOrZero)
{
    EXPECT_EQ(finance::TipoCodBarPadraoBanco(341), 901);
    EXPECT_EQ(finance::TipoCodBarPadraoBanco(237), 0);
    EXPECT_EQ(finance::TipoCodBarPadraoBanco(QVariant()), 0);
}

} // namespace

namespace {

TEST_F(ModalidadeTest, PicturesOfTheWindowForBanco1Bradesco237InBothLayoutsAndBanrisul)
{
    addTitulo(1);
    addLinha(11, 1, QStringLiteral("codigo_banco_modalidade, modalidade_pagamento, descricao_modalidade"),
             QStringLiteral("1, '01', 'Crédito em Conta Corrente'"));
    addLinha(12, 1, QStringLiteral("codigo_banco_modalidade"), QStringLiteral("237"));
    addLinha(13, 1, QStringLiteral("codigo_banco_modalidade"), QStringLiteral("237"));
    addLinha(14, 1, QStringLiteral("codigo_banco_modalidade, codigo_compensacao"), QStringLiteral("41, '700'"));
    const char* nomes[] = {"modalidade_banco_1", "modalidade_banco_237_cnab240", "modalidade_banco_237_pagfor",
                           "modalidade_banco_41"};
    const char* abas[] = {"TabBrasil", "TabBradescoCNAB240", "TabBradesco", "tabBanrisul"};
    db::Query& q = linhas(1);
    q.first();
    // The index selects the picture name, the expected page and the layout, while the query moves
    // on in step with it. For i = 2 the layout is "CNAB 400", which leads bank 237 to the tab
    // "TabBradesco"; for the other passes it is "CNAB 240".
    for (int i = 0; i < 4; ++i, q.next()) {
        exec(QStringLiteral("UPDATE talmo_fin.banco SET leiaute_pagfor = '%1' WHERE codigo_banco = 237")
                 .arg(i == 2 ? QStringLiteral("CNAB 400") : QStringLiteral("CNAB 240")));
        // The key of the current line is remembered because the next statement reads the lines
        // again and loses the position. The same query object is reopened, so the reference q
        // stays usable and is put back on the line by its key.
        const QVariant id = q.fieldByName(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE")).value();
        linhas(1);
        ASSERT_TRUE(q.locate(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE"), id));
        altera(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
            EXPECT_EQ(m.PageControl1->activePage()->name(), QLatin1String(abas[i]));
            // The edits show the line (the state model leaves the text of edits alone).
            EXPECT_EQ(m.DBEdit2->text(), campo(q, "CODIGO_BANCO_MODALIDADE"));
            EXPECT_EQ(m.txtBancoModalidade->caption(), campo(q, "BANCO_MODALIDADE"));
            // The line has no key of its own. What the edit shows is the supplier's key that the
            // line query supplied, which proves that borrowed values reach the controls too.
            EXPECT_EQ(m.edt_Banrisul_chave_pix->text(), QStringLiteral("11111111000191"));
            const QString png = QDir::temp().filePath(QLatin1String(nomes[i]) + QStringLiteral(".png"));
            EXPECT_FALSE(ui::testing::isBlank(ui::testing::grab(&m, png))) << png.toStdString();
        });
    }
}

} // namespace

namespace {

TEST(CodigoBarrasBoleto, TheChecksOfASlipTextByLayout)
{
    const QString codigo = QStringLiteral("34191432900000000001751234567840810536789000");
    const QString linha = QStringLiteral("34191751243456784081305367890000143290000000000");
    // The fifth character of the bar code is its general check digit; changing 1 to 2 keeps the
    // length right, so that the check-digit message is reached.
    QString dvErrado = codigo;
    dvErrado[4] = QLatin1Char('2');
    // The tenth character of the typed line is the check digit of its first field, "341917512"
    // followed by 4. Turning it into 5 spoils this one field and leaves the general digit as it
    // was.
    QString dacErrado = linha;
    dacErrado[9] = QLatin1Char('5');
    const QString qtdCodigo = QStringLiteral("Atenção! Quantidade de dígitos do Código de Barra Incorreta!");
    const QString qtdLinha = QStringLiteral("Atenção! Quantidade de dígitos da Linha Digitável Incorreta!");
    // The last two refusals are worth knowing: a typed line with its dots and blanks is not
    // stripped and counts as too long, and a letter among 44 characters is reported as a wrong
    // number of digits, not with a message of its own.
    const struct {
        QString texto;
        bool linhaDigitavel;
        QString erro;
    } casos[] = {
        {codigo, false, {}},
        {codigo.left(43), false, qtdCodigo},
        {codigo + QLatin1Char('1'), false, qtdCodigo},
        {dvErrado, false, QStringLiteral("Atenção! Código de Barra Incorreto!\rDígito verificador do Código de Barras não confere!")},
        {linha, true, {}},
        {linha.left(46), true, qtdLinha},
        {dacErrado, true, QStringLiteral("Atenção! Linha Digitável Incorreta!\rDac´s da Linha Digitável não conferem!")},
        {QStringLiteral("34191.75124 34567.840813 05367.890000 1 43290000000000"), true, qtdLinha},
        {codigo, true, qtdLinha},
        {QStringLiteral("3419143290000000000175123456784081053678900A"), false, qtdCodigo},
    };
    for (const auto& c : casos)
        EXPECT_EQ(finance::verificaCodigoBoleto(c.texto, c.linhaDigitavel), c.erro) << c.texto.toStdString();
    // The Santander tab stores the code of a checked typed line: the slip engine's inverse of its typed line.
    EXPECT_EQ(finance::slips::CodigoBarrasLinhaDigitavel(linha), codigo);
}

// A slice is given by its first position, counted from 1, and its length. The second one starts at
// 20 and takes 25 characters, so it ends at 20 + 25 - 1 = 44, and this greatest end is what a text
// must reach before anything is cut.
TEST(CodigoBarrasBoleto, TheCutByTheSlicesAndTheGreatestEnd)
{
    const std::vector<finance::FatiaCodBar> fatias = {
        {1, QStringLiteral("Banco"), QStringLiteral("CODIGO_BANCO"), 1, 3, },
        {2, QStringLiteral("Livre"), QStringLiteral("CAMPO_LIVRE"), 20, 25},
    };
    const QString codigo = QStringLiteral("34191432900000000001751234567840810536789000");
    const finance::DivisaoCodBar d = finance::divideCodBar(fatias, codigo);
    EXPECT_FALSE(d.insuficiente);
    EXPECT_EQ(d.maiorFim, 44);
    ASSERT_EQ(d.pedacos.size(), 2u);
    // Positions 1 to 3 of the code give "341". With a start counted from 0 the piece would be
    // "419", so this line guards the conversion between the two ways of counting.
    EXPECT_EQ(d.pedacos[0].pedaco, QStringLiteral("341"));
    EXPECT_EQ(d.pedacos[1].pedaco, QStringLiteral("1751234567840810536789000"));
    // With 40 characters the bank slice would still fit, yet no piece is returned. Cutting is all
    // or nothing, which keeps a short read from filling part of the row with one slip and leaving
    // the rest from another.
    const finance::DivisaoCodBar curta = finance::divideCodBar(fatias, codigo.left(40));
    EXPECT_TRUE(curta.insuficiente);
    EXPECT_TRUE(curta.pedacos.empty());
    // The message is put together from the greatest end, 44, and the length of the text, 40. The
    // caller passes the length, while the end comes from the result of the refused cut.
    EXPECT_EQ(finance::mensagemCodBarInsuficiente(curta.maiorFim, 40),
              QStringLiteral("Atenção! Quantidade de dígitos do Código de Barra é insuficiente para a parametrização "
                             "desse banco!\rExistem campos parametrizados que vão até a posição 44 e o código de barras "
                             "informado possui apenas 40 posições."));
    // A type without slices is no error: even a one-character text is long enough, because there
    // is no end to reach, and the result is simply empty.
    EXPECT_TRUE(finance::divideCodBar({}, QStringLiteral("1")).pedacos.empty());
}

// A row with a text, a floating, an integer and the document-value column.
struct LinhaCodBarTeste {
    // The memory table has one column of each kind that the writer converts differently. The key
    // column is there so that a slice naming it can be refused although the column exists.
    db::MemTable t{QStringLiteral("mtLinhaCodBar")};
    LinhaCodBarTeste()
    {
        t.addField(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE"), db::FieldType::LargeInt);
        t.addField(QStringLiteral("CAMPO_LIVRE"), db::FieldType::String, 25);
        t.addField(QStringLiteral("FATOR"), db::FieldType::Float);
        t.addField(QStringLiteral("CODIGO_BANCO_FORNECEDOR"), db::FieldType::Integer);
        t.addField(QStringLiteral("VALOR_DOCUMENTO"), db::FieldType::Numeric);
        // The columns must be declared before the data set is created. The row appended afterwards
        // is not posted, so the code under test can write into it directly.
        t.createDataSet();
        t.append();
        // These two starting values are the witnesses for the all-or-none rule: if a failing call
        // had written anything, "ANTES" or 7 would be gone.
        t.fieldByName(QStringLiteral("CAMPO_LIVRE")).setAsString(QStringLiteral("ANTES"));
        t.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).setValue(7);
    }
    QString v(const char* c) { return t.fieldByName(QLatin1String(c)).asString(); }
};

// Works on a memory row, but needs the fixture for its dialog answers. A value that does not fit
// its column gives a message and the result false, while a column name that is not allowed throws
// ui::Abort; in both cases the row must keep what it had.
TEST_F(ModalidadeTest, ThePiecesGoIntoTheRowAllOrNone)
{
    using P = finance::PedacoCodBar;
    {
        LinhaCodBarTeste l;
        // Pieces for the same column are joined as text in the order given, whatever the case of
        // the name: "12" and "34" become "1234". The factor pieces "12" and "5" are joined before
        // the conversion and give 125, not 17. The ten digits "0000150000" carry two implied
        // decimals and give 1500.00.
        EXPECT_TRUE(finance::gravaPedacosCodBar(
            l.t, {P{QStringLiteral("campo_livre"), QStringLiteral("12")}, P{QStringLiteral("FATOR"), QStringLiteral("12")},
                  P{QStringLiteral("CAMPO_LIVRE"), QStringLiteral("34")}, P{QStringLiteral("FATOR"), QStringLiteral("5")},
                  P{QStringLiteral("VALOR_DOCUMENTO"), QStringLiteral("0000150000")}}));
        EXPECT_EQ(l.v("CAMPO_LIVRE"), QStringLiteral("1234"));
        EXPECT_EQ(l.t.fieldByName(QStringLiteral("FATOR")).asFloat(), 125.0);
        EXPECT_EQ(l.t.fieldByName(QStringLiteral("VALOR_DOCUMENTO")).value().value<db::Decimal>().toString(),
                  db::Decimal::fromUnits(150000, 2).toString());
        // A floating column holding a whole number is turned into text without a decimal part, so
        // the value shown in the grid can be written back and read as the same digits.
        EXPECT_EQ(finance::textoCampoCodBar(l.t.fieldByName(QStringLiteral("FATOR"))), QStringLiteral("125"));
    }
    {
        // A letter for the integer column: nothing written, the text column keeps its value.
        LinhaCodBarTeste l;
        session->dialogs.answer(ui::mrOk, QStringLiteral("não é um valor válido"));
        // The text piece comes first in the list and is valid, the integer piece after it is not.
        // For "ANTES" to survive, each piece must be converted before the first one is written.
        EXPECT_FALSE(finance::gravaPedacosCodBar(
            l.t, {P{QStringLiteral("CAMPO_LIVRE"), QStringLiteral("99")},
                  P{QStringLiteral("CODIGO_BANCO_FORNECEDOR"), QStringLiteral("3A1")}}));
        EXPECT_EQ(l.v("CAMPO_LIVRE"), QStringLiteral("ANTES"));
        EXPECT_EQ(l.v("CODIGO_BANCO_FORNECEDOR"), QStringLiteral("7"));
        session->dialogs.answer(ui::mrOk, QStringLiteral("não é um valor válido"));
        // The document value has its own conversion because of the implied decimals, so a letter
        // is tried there separately. The column started as null and has to stay null, not become
        // 0.
        EXPECT_FALSE(finance::gravaPedacosCodBar(l.t, {P{QStringLiteral("VALOR_DOCUMENTO"), QStringLiteral("00001500X0")}}));
        EXPECT_TRUE(l.t.fieldByName(QStringLiteral("VALOR_DOCUMENTO")).isNull());
    }
    // Three names that must not be written: the line's key, a column that does not exist, and an
    // empty name. The names come from a table that users maintain, so they are checked on each
    // call and not assumed to be right.
    for (const char* nome : {"ID_TITULO_PAGAR_MODALIDADE", "XYZ", ""}) {
        LinhaCodBarTeste l;
        session->dialogs.answer(ui::mrOk, QStringLiteral("Nome de Campo Inválido!"));
        EXPECT_THROW(finance::gravaPedacosCodBar(l.t, {P{QString::fromLatin1(nome), QStringLiteral("1")}}), ui::Abort)
            << nome;
        EXPECT_EQ(l.v("CAMPO_LIVRE"), QStringLiteral("ANTES"));
    }
    LinhaCodBarTeste vazia;
    vazia.t.fieldByName(QStringLiteral("CAMPO_LIVRE")).clear();
    // For the grid an empty number reads "0" and an empty text reads one blank. The blank matters
    // later, because copying an untouched grid row back stores that blank in the line.
    EXPECT_EQ(finance::textoCampoCodBar(vazia.t.fieldByName(QStringLiteral("FATOR"))), QStringLiteral("0"));
    EXPECT_EQ(finance::textoCampoCodBar(vazia.t.fieldByName(QStringLiteral("CAMPO_LIVRE"))), QStringLiteral(" "));
}

// Follows a slip through its tab: the text is checked when the field is left, cut by the slices of
// the line's type, written into the row and listed in the grid, from which a value typed over goes
// back into the row. The slices are inserted here, since the fixture creates bar-code types
// without any.
TEST_F(ModalidadeTest, TheItauSlipTabSplitsACodeIntoTheRowAndTheGridCopiesBack)
{
    // The last column of a slice tells the layouts apart: 0 for the bar code, 1 for the typed
    // line. CAMPO_LIVRE is split over two slices, at 20 and at 25, five characters each, to show
    // that they are joined. The factor has a slice in the typed line alone, at 34 to 37.
    exec(QStringLiteral(R"SQL(
INSERT INTO talmo_fin.config_boleto (sequencial_config_boleto, id_tipo_codbar, ordem, descricao, nome_campo, posicao, tamanho, tipo)
VALUES (90101, 901, 1, 'Banco', 'CODIGO_BANCO', 1, 3, 0), (90102, 901, 2, 'Valor', 'VALOR_DOCUMENTO', 10, 10, 0),
       (90103, 901, 3, 'Livre', 'CAMPO_LIVRE', 20, 5, 0), (90104, 901, 4, 'Livre', 'CAMPO_LIVRE', 25, 5, 0),
       (90105, 901, 1, 'Fator', 'FATOR_VENCIMENTO', 34, 4, 1);
)SQL"));
    addTitulo(1);
    addLinha(11, 1, QStringLiteral("codigo_banco_modalidade, modalidade_pagamento, codigo_banco_fornecedor, id_tipo_codbar, carteira"),
             QStringLiteral("341, '31', 341, 901, 'X'"));
    db::Query& q = linhas(1);
    altera(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
        auto* codigo = m.find<ui::Edit>(QStringLiteral("edtCodBarItau"));
        ASSERT_NE(codigo, nullptr);
        // A wrong check digit on a checked launch form is refused and nothing is cut.
        codigo->setText(QStringLiteral("34192432900000000001751234567840810536789000"));
        session->dialogs.answer(ui::mrOk, QStringLiteral("Dígito verificador do Código de Barras não confere!"));
        EXPECT_THROW(m.codigoBoletoExit(QStringLiteral("TabItau")), ui::Abort);
        // The check comes before the cut, so a slip with a wrong digit leaves the row as it was.
        // Had the cut run first, bank 341 would already be in the row although the slip was
        // refused.
        EXPECT_TRUE(campo(q, "CODIGO_BANCO").isEmpty());
        codigo->setText(QStringLiteral("34191432900000000001751234567840810536789000"));
        int enter = 13;
        m.codigoBoletoKeyDown(QStringLiteral("TabItau"), enter);
        // Traced through the slices, positions 1 to 3 give "341", 10 to 19 are ten zeros and give
        // 0.00, and 20 to 29 give "17512" and "34567", joined to "1751234567". The wallet has no
        // slice, so its "X" must not change.
        EXPECT_EQ(campo(q, "CODIGO_BANCO"), QStringLiteral("341"));
        EXPECT_EQ(q.fieldByName(QStringLiteral("VALOR_DOCUMENTO")).value().value<db::Decimal>().toString(),
                  db::Decimal::fromUnits(0, 2).toString());
        EXPECT_EQ(campo(q, "CAMPO_LIVRE"), QStringLiteral("1751234567"));
        EXPECT_EQ(campo(q, "CARTEIRA"), QStringLiteral("X"));
        // The typed line's factor slice comes from the same slip, and the grid shows it beside the bar code's.
        EXPECT_EQ(campo(q, "FATOR_VENCIMENTO"), QStringLiteral("4329"));
        ASSERT_TRUE(m.Q_Grid->active());
        // Four rows for five slices: the two parts of CAMPO_LIVRE share a row, and the factor
        // taken from the typed line is listed with the bar-code columns.
        EXPECT_EQ(m.Q_Grid->recordCount(), 4);
        // A grid value typed over reaches the row when copied back; inserting a grid row is refused.
        ASSERT_TRUE(m.Q_Grid->locate(QStringLiteral("NOME_CAMPO"), QStringLiteral("CAMPO_LIVRE")));
        // Changing a grid value does not touch the line by itself. SetaValorCampoBoleto(true)
        // copies it back, and the text replaces the joined value of both free-field slices as a
        // whole.
        m.Q_Grid->edit();
        m.Q_Grid->fieldByName(QStringLiteral("VALOR_CAMPO")).setAsString(QStringLiteral("9999900000"));
        m.SetaValorCampoBoleto(true);
        EXPECT_EQ(campo(q, "CAMPO_LIVRE"), QStringLiteral("9999900000"));
        // The rows of the grid follow from the slices of the type, so a user may change values but
        // not add rows; the append is stopped with ui::Abort.
        EXPECT_THROW(m.Q_Grid->append(), ui::Abort);
        // "!" is never cut; the typed-line layout uses the typed-line slices, and a short text cuts nothing.
        codigo->setText(QStringLiteral("!"));
        m.codigoBoletoKeyDown(QStringLiteral("TabItau"), enter);
        EXPECT_EQ(campo(q, "CODIGO_BANCO"), QStringLiteral("341"));
        m.find<ui::RadioGroup>(QStringLiteral("rgTipoLayoutItau"))->setItemIndex(1);
        // These 37 characters end exactly where the factor slice ends, so they suffice for the
        // cut. As they are not a whole typed line, there is no bar code to derive from them and
        // the grid lists the one typed-line slice alone.
        codigo->setText(QStringLiteral("3419175124345678408130536789000014329"));
        m.codigoBoletoKeyDown(QStringLiteral("TabItau"), enter);
        EXPECT_EQ(campo(q, "FATOR_VENCIMENTO"), QStringLiteral("4329"));
        EXPECT_EQ(m.Q_Grid->recordCount(), 1);
        // One character less: the factor slice needs position 37 and the text has 36. The digits
        // 8888 at its end make sure that a partial cut would be noticed, because the row must
        // still show 4329.
        codigo->setText(QStringLiteral("341917512434567840813053678900008888"));
        session->dialogs.answer(ui::mrOk, QStringLiteral("vão até a posição 37 e o código de barras informado possui apenas 36"));
        EXPECT_THROW(m.codigoBoletoKeyDown(QStringLiteral("TabItau"), enter), ui::Abort);
        EXPECT_EQ(campo(q, "FATOR_VENCIMENTO"), QStringLiteral("4329"));
    });
}

using namespace Qt::StringLiterals;

using namespace Qt::StringLiterals;

// Puts two different slips through one line: the first as a bar code, then the second as a typed
// line over it. The columns without a typed-line slice, the general digit and the free field, must
// follow the second slip as well; otherwise the line would be stored with a mixture of both.
TEST_F(ModalidadeTest, ALayoutSwitchAndAnotherSlipsTypedLineStoreThatSlipAlone)
{
    // The standard slip slices, as the demo's default types have them: the typed line has none for the general
    // digit or the free field.
    exec(QStringLiteral(R"SQL(
INSERT INTO talmo_fin.config_boleto (sequencial_config_boleto, id_tipo_codbar, ordem, descricao, nome_campo, posicao, tamanho, tipo)
VALUES (90201, 901, 1, 'Banco', 'CODIGO_BANCO', 1, 3, 0), (90202, 901, 2, 'Moeda', 'MOEDA', 4, 1, 0),
       (90203, 901, 3, 'DV', 'DIGITO_CODIGO_BARRA', 5, 1, 0), (90204, 901, 4, 'Fator Vencimento', 'FATOR_VENCIMENTO', 6, 4, 0),
       (90205, 901, 5, 'Valor', 'VALOR_DOCUMENTO', 10, 10, 0), (90206, 901, 6, 'Campo Livre', 'CAMPO_LIVRE', 20, 25, 0),
       (90211, 901, 1, 'Banco', 'CODIGO_BANCO', 1, 3, 1), (90212, 901, 2, 'Moeda', 'MOEDA', 4, 1, 1),
       (90213, 901, 3, 'Fator Vencimento', 'FATOR_VENCIMENTO', 34, 4, 1), (90214, 901, 4, 'Valor', 'VALOR_DOCUMENTO', 38, 10, 1);
)SQL"));
    addTitulo(1);
    addLinha(11, 1, QStringLiteral("codigo_banco_modalidade, modalidade_pagamento, codigo_banco_fornecedor, id_tipo_codbar"),
             QStringLiteral("341, '31', 341, 901"));
    // Two slips of bank 341: the first read as a bar code, the second typed as its line.
    const QString barraA = finance::slips::MontarCodigoBarras(u"341"_s, u"9000"_s, u"0000013500"_s,
                                                             u"1091234567840810536789000"_s);
    const QString barraB = finance::slips::MontarCodigoBarras(u"341"_s, u"9123"_s, u"0000010000"_s,
                                                             u"1757654321010810536789000"_s);
    // The slip engine prints the typed line with dots and blanks, while the field expects bare
    // digits, so both are removed before the text is compared or typed.
    const QString linhaA = finance::slips::LinhaDigitavelCodigoBarras(barraA).remove(u'.').remove(u' ');
    const QString linhaB = finance::slips::LinhaDigitavelCodigoBarras(barraB).remove(u'.').remove(u' ');
    db::Query& q = linhas(1);
    // Turns the grid into a list of "column=value" texts. Values are trimmed since an empty text
    // column shows as a blank, and the list is sorted so that the comparison does not depend on
    // the order of the grid rows.
    const auto grade = [](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
        QStringList valores;
        for (m.Q_Grid->first(); !m.Q_Grid->eof(); m.Q_Grid->next())
            valores << m.Q_Grid->fieldByName(u"NOME_CAMPO"_s).asString() + u'='
                           + m.Q_Grid->fieldByName(u"VALOR_CAMPO"_s).asString().trimmed();
        valores.sort();
        return valores;
    };
    altera(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
        auto* codigo = m.find<ui::Edit>(u"edtCodBarItau"_s);
        auto* leiaute = m.find<ui::RadioGroup>(u"rgTipoLayoutItau"_s);
        codigo->setText(barraA);
        int enter = 13;
        m.codigoBoletoKeyDown(u"TabItau"_s, enter);
        EXPECT_EQ(campo(q, "CAMPO_LIVRE"), u"1091234567840810536789000"_s);
        // The switch shows the same slip as a typed line, with every slice of it.
        leiaute->setItemIndex(1);
        m.leiauteBoletoClick(u"TabItau"_s);
        // Switching the layout does not empty the field: the handler converts the text that is
        // there, so the same slip appears as its typed line and nothing has to be read again.
        EXPECT_EQ(codigo->text(), linhaA);
        // All six columns are listed although the typed-line layout defines four slices. The value
        // "0000013500" with two implied decimals is shown as 135.
        EXPECT_EQ(grade(m), (QStringList{u"CAMPO_LIVRE=1091234567840810536789000"_s, u"CODIGO_BANCO=341"_s,
                                         u"DIGITO_CODIGO_BARRA="_s + barraA.mid(4, 1), u"FATOR_VENCIMENTO=9000"_s,
                                         u"MOEDA=9"_s, u"VALOR_DOCUMENTO=135"_s}));
        // Another slip's line typed over it: every slice is the second slip's.
        codigo->setText(linhaB);
        // Leaving the field is enough to store the typed line; Enter is not pressed here. The
        // factor goes from 9000 to 9123 and the value from 135 to 100, and the digit and the free
        // field change with them.
        m.codigoBoletoExit(u"TabItau"_s);
        EXPECT_EQ(grade(m), (QStringList{u"CAMPO_LIVRE=1757654321010810536789000"_s, u"CODIGO_BANCO=341"_s,
                                         u"DIGITO_CODIGO_BARRA="_s + barraB.mid(4, 1), u"FATOR_VENCIMENTO=9123"_s,
                                         u"MOEDA=9"_s, u"VALOR_DOCUMENTO=100"_s}));
        // Back to the bar code: the second slip's 44 digits.
        leiaute->setItemIndex(0);
        m.leiauteBoletoClick(u"TabItau"_s);
        // The way back must give exactly the second slip's code. Getting the first one here would
        // mean that the window had kept an old code beside the text of the field.
        EXPECT_EQ(codigo->text(), barraB);
        // The amount is set to the slip's 100.00, which is also the whole value of the title and
        // so just within the limit that the save checks.
        q.fieldByName(u"VALOR"_s).setAsString(u"100.00"_s);
        m.B_GravaClick();
    });
    // Read from the table instead of the row, so that the value is seen after the save. The four
    // parts are joined by blanks into one text to compare them in a single step.
    EXPECT_EQ(value(QStringLiteral("SELECT fator_vencimento || ' ' || valor_documento || ' ' || digito_codigo_barra || ' ' "
                                   "|| campo_livre FROM talmo_fin.titulo_pagar_modalidade")),
              u"9123 100.00 "_s + barraB.mid(4, 1) + u" 1757654321010810536789000"_s);
    // The bar code and the typed line are both stored, whichever of the two the user entered, so
    // later readers of the line need not convert one into the other.
    EXPECT_EQ(value(QStringLiteral("SELECT codigo_barra_boleto FROM talmo_fin.titulo_pagar_modalidade")), barraB);
    EXPECT_EQ(value(QStringLiteral("SELECT linha_digitavel_boleto FROM talmo_fin.titulo_pagar_modalidade")), linhaB);
    // Read back, the window shows the stored slip.
    db::Query& lida = linhas(1);
    // The lines are opened anew and the layout is switched to the typed line. The field can show
    // the second slip now only from the stored columns, because no text was typed in this showing.
    altera(lida, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
        m.find<ui::RadioGroup>(u"rgTipoLayoutItau"_s)->setItemIndex(1);
        m.leiauteBoletoClick(u"TabItau"_s);
        EXPECT_EQ(m.find<ui::Edit>(u"edtCodBarItau"_s)->text(), linhaB);
        EXPECT_EQ(grade(m).size(), 6);
    });
}

// Covers the search for a bar-code type from two sides: on the Itaú tab it opens and lists the
// types of the favoured bank, on the Banco do Brasil tab without a favoured bank it must not open
// at all. The tabs also differ in whether F3 starts the search from the type field.
TEST_F(ModalidadeTest, TheTypeSearchListsTheFavouredBanksTypesAndF3FollowsEachTabsRule)
{
    addTitulo(1);
    addLinha(11, 1, QStringLiteral("codigo_banco_modalidade, modalidade_pagamento, codigo_banco_fornecedor"),
             QStringLiteral("341, '31', 341"));
    addLinha(12, 1, QStringLiteral("codigo_banco_modalidade, modalidade_pagamento"), QStringLiteral("1, '31'"));
    db::Query& q = linhas(1);
    ASSERT_TRUE(q.locate(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE"), 11));
    altera(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
        QStringList descricoes;
        // The answer to the next global search is registered before the key is pressed, because
        // the search is modal and would otherwise have nobody to close it. Rows are gathered
        // first, then the cursor is moved to type 902 and the selection confirmed.
        session->modal.once<frame::TF_PesquisaGlobal>([&](frame::TF_PesquisaGlobal& f) {
            EXPECT_EQ(f.ResultField, 2);
            for (f.Query->first(); !f.Query->eof(); f.Query->next())
                descricoes << f.Query->field(0).asString();
            ASSERT_TRUE(f.Query->locate(QStringLiteral("Código"), 902));
            // Record numbers count from 1 and grid rows from 0, hence the subtraction. The grid
            // has to be moved explicitly, as the row taken over is the one focused in the grid.
            f.DBGrid1->setFocusedRow(f.Query->recNo() - 1);
            f.B_OK->click();
        });
        auto* tipo = m.find<ui::DBEdit>(QStringLiteral("dbtTipoCodBarItau"));
        ui::testing::focus(tipo);
        ui::testing::pressKey(ui::VK_F3, 0, tipo);
        // A pending answer would mean that the search did not open, and then none of the checks
        // inside its handler would have run. This line turns that silent gap into a failure.
        EXPECT_EQ(session->modal.pending(), 0);
        EXPECT_EQ(descricoes, QStringList({QStringLiteral("OUTRO ITAU"), QStringLiteral("PADRAO ITAU")})) << "only bank 341's";
        EXPECT_EQ(q.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).asInteger(), 902);
        // Choosing a type writes its number into the row and its description into the label beside
        // the field, so the label has to be refreshed by the search itself.
        EXPECT_EQ(m.find<ui::Label>(QStringLiteral("lblTipoCodBarItau"))->caption(), QStringLiteral("OUTRO ITAU"));
        // A cancelled search changes nothing.
        session->modal.once<frame::TF_PesquisaGlobal>([](frame::TF_PesquisaGlobal& f) { f.B_Cancela->click(); });
        m.pesquisaTipoCodBarClick(QStringLiteral("TabItau"));
        EXPECT_EQ(q.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).asInteger(), 902);
        // Sicoob's type field has no F3.
        auto* sicoob = m.find<ui::DBEdit>(QStringLiteral("DBEdTipoCodBarSicoob"));
        EXPECT_FALSE(sicoob->onKeyDown);
    });
    ASSERT_TRUE(q.locate(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE"), 12));
    altera(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
        // BB without a favoured bank: no search; the focus leaves the type field for the favoured bank, and the
        // type field's exit asks for the bank. (The paying bank is left first: its exit fills an empty favoured
        // bank.)
        saiDoBanco(m);
        // The favoured bank is emptied after the paying bank's field has been left, since that
        // exit would fill it again. With no bank there is no list of types to offer, and the click
        // ends in ui::Abort after the message.
        q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).clear();
        session->dialogs.answer(ui::mrOk, QStringLiteral("Informe o banco do fornecedor/pagamento para continuar!"));
        EXPECT_THROW(m.pesquisaTipoCodBarClick(QStringLiteral("TabBrasil")), ui::Abort);
        EXPECT_EQ(session->dialogs.pending(), 0);
    });
}

} // namespace

namespace {

// Bills built for these tests with an independent script (FEBRABAN collection layout): segment 3, value
// identifier 6 (modulo 10), 1 234,56, due 2026-03-15 at 20-27; and segment 6, identifier 8 (modulo 11), 500,00,
// due 2026-04-10 at 24-31. Each typed line is the code in four blocks of 11 with the block's check digit.
const char kContaAgua[] = "83670000012345600482026031512345678901234567";
// The first block shows the pattern: the code's digits "83670000012" followed by the check digit
// 5, and the second is "34560048202" followed by 9. Taking out the twelfth digit of each block
// gives back the 44 digits of the code.
const char kContaAguaLinha[] = "836700000125345600482029603151234565789012345672";
// Here the value identifier in the third position is 8, so the check digits follow modulo 11.
// Positions 5 to 15 hold "00000050000", read with two decimals as 500.00, and the date starts at
// position 24.
const char kTributo[] = "86860000005000012345678202604101234567890123";
const char kTributoLinha[] = "868600000052000012345679820260410123345678901235";

// An empty answer of LerCodBarFEBRABAN means success; otherwise it is the message for the user.
// The date passed in is the title's issue date, against which the date found in the code is
// judged. One result object is used again and again, so the reader also has to reset it.
TEST(CodigoBarrasArrecadacao, ABillCodeGivesItsBlocksValueAndDueDate)
{
    finance::TCodBarFEBRABAN r;
    EXPECT_TRUE(finance::LerCodBarFEBRABAN(QLatin1String(kContaAgua), QDate(2026, 3, 1), r).isEmpty());
    EXPECT_EQ(r.linhaDigitavel(), QLatin1String(kContaAguaLinha));
    EXPECT_DOUBLE_EQ(r.Valor, 1234.56);
    EXPECT_EQ(r.DataVencimento, QDate(2026, 3, 15));
    // The issue date equals the date in the code and the due date is still accepted. One day after
    // it, as in the next case for the other bill, the code stays valid but yields no due date.
    EXPECT_TRUE(finance::LerCodBarFEBRABAN(QLatin1String(kTributo), QDate(2026, 4, 10), r).isEmpty());
    EXPECT_EQ(r.linhaDigitavel(), QLatin1String(kTributoLinha));
    EXPECT_DOUBLE_EQ(r.Valor, 500.0);
    EXPECT_EQ(r.DataVencimento, QDate(2026, 4, 10));
    EXPECT_EQ(finance::moduloCodBarArrecadacao(QLatin1String(kTributo)), 11);
    EXPECT_EQ(finance::moduloCodBarArrecadacao(QLatin1String(kContaAgua)), 10);
    // Issued after the date the code carries: no due date.
    EXPECT_TRUE(finance::LerCodBarFEBRABAN(QLatin1String(kContaAgua), QDate(2026, 3, 16), r).isEmpty());
    EXPECT_FALSE(r.DataVencimento.isValid());
    EXPECT_FALSE(finance::DataCodBarValida(QLatin1String(kContaAgua), QDate(2026, 3, 16)));
    EXPECT_TRUE(finance::DataCodBarValida(QLatin1String(kTributo), QDate(2026, 1, 1)));
    // With 43 digits there is no due date, although the date digits themselves are still complete
    // in the shortened text.
    EXPECT_FALSE(finance::DataCodBarValida(QLatin1String(kTributo).left(43), QDate(2026, 1, 1)));
    const QString quantidade = QStringLiteral("Atenção! Quantidade de dígitos do Código de Barra Incorreta!");
    // The fourth character is the general check digit of a bill code. A wrong digit there gives
    // the check-digit message, whereas a letter in the same place is reported as a wrong number of
    // digits, so the test for digits comes before the calculation.
    QString dvErrado = QLatin1String(kContaAgua);
    dvErrado[3] = QLatin1Char('8');
    QString letraNoDv = QLatin1String(kContaAgua);
    letraNoDv[3] = QLatin1Char('A');
    EXPECT_EQ(finance::LerCodBarFEBRABAN(QLatin1String(kContaAgua) + QLatin1Char('1'), {}, r), quantidade);
    EXPECT_EQ(finance::LerCodBarFEBRABAN(QLatin1String(kContaAgua).left(43), {}, r), quantidade);
    EXPECT_EQ(finance::LerCodBarFEBRABAN(letraNoDv, {}, r), quantidade);
    EXPECT_EQ(finance::LerCodBarFEBRABAN(dvErrado, {}, r), QStringLiteral("Atenção! Dígito Verificador não confere!"));
    // After a refusal the result no longer holds the code of an earlier, successful reading. A
    // caller that overlooked the message would find an empty code, not somebody else's bill.
    EXPECT_TRUE(r.codigoBarra.isEmpty());
}

// Each block is checked together with block 1, because the third digit of block 1 decides the
// modulo. That is why a short block 1 is a fault of its own, even when the block being left is
// correct.
TEST(CodigoBarrasArrecadacao, TheChecksOfATypedLineBlock)
{
    const QString linha = QLatin1String(kTributoLinha);
    bool aviso = false, primeiro = false;
    EXPECT_TRUE(finance::verificaBlocoArrecadacao(linha.mid(12, 12), linha.left(12), aviso, primeiro).isEmpty());
    // The two flags tell the caller how to go on after a message. A wrong length sets the first, a
    // missing block 1 sets the second, and a wrong check digit leaves the first one false, so the
    // flag is written anew on each call and not merely set.
    EXPECT_EQ(finance::verificaBlocoArrecadacao(linha.mid(12, 11), linha.left(12), aviso, primeiro),
              QStringLiteral("Atenção! O Bloco da Linha digitável deverá conter 12 dígitos. Por favor verifique."));
    EXPECT_TRUE(aviso);
    EXPECT_EQ(finance::verificaBlocoArrecadacao(linha.mid(12, 12), linha.left(5), aviso, primeiro),
              QStringLiteral("Atenção! O Bloco 1 deve ser preenchido antes de preencher os demais blocos. Por favor verifique."));
    EXPECT_TRUE(primeiro);
    QString errado = linha.mid(12, 12);
    // The replacement must differ from the digit it replaces, hence the choice between 1 and 9.
    // This block ends in 9, so it becomes 1.
    errado[11] = errado[11] == QLatin1Char('9') ? QLatin1Char('1') : QLatin1Char('9');
    EXPECT_EQ(finance::verificaBlocoArrecadacao(errado, linha.left(12), aviso, primeiro),
              QStringLiteral("Atenção! Dígito Verificardo não confere!"));
    EXPECT_FALSE(aviso);
}

// Types a bill as four blocks. The row gets nothing until the blocks are complete, and then the
// code, the typed line, both amounts and the due date are written together. The two layouts lock
// each other's fields, so the user can work in just one of them.
TEST_F(ModalidadeTest, TheSantanderBillsTabFillsTheRowFromTheBlocksAndSwitchesItsLayout)
{
    // The issue date is put before the date inside the code, 2026-04-10; with a later issue date
    // the due date would be left out and stay open for typing.
    addTitulo(1, {{QStringLiteral("data_emissao"), QStringLiteral("'2026-01-01'")}});
    addLinha(11, 1, QStringLiteral("codigo_banco_modalidade, modalidade_pagamento"), QStringLiteral("33, '11'"));
    db::Query& q = linhas(1);
    altera(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
        saiDoBanco(m); // its exit chooses the tab again
        m.AlternaLayoutCodBar(QStringLiteral("L"));
        EXPECT_TRUE(m.estado.somenteLeitura(QStringLiteral("edtCodBarraSantanderCtaTriComCodigoBarra")));
        EXPECT_FALSE(m.estado.somenteLeitura(QStringLiteral("edtLinDig1SantanderCtaTriComCodigoBarra")));
        // The value comes from the bill and is closed from the start, while the due date stays
        // open, since a code may carry none. Once the blocks have given a date, the date field is
        // closed as well.
        EXPECT_TRUE(m.estado.somenteLeitura(QStringLiteral("edtValorSantanderCtaTriComCodigoBarra")));
        EXPECT_FALSE(m.estado.somenteLeitura(QStringLiteral("edtDataVencimentoSantanderCtaTriComCodigoBarra")));
        m.find<ui::RadioGroup>(QStringLiteral("rgTipoLayoutSantanderCtaTriComCodigoBarra"))->setItemIndex(1);
        const QString linha = QLatin1String(kTributoLinha);
        const char* blocos[] = {"edtLinDig1SantanderCtaTriComCodigoBarra", "edtLinDig2SantanderCtaTriComCodigoBarra",
                                "edtLinDig3SantanderCtaTriComCodigoBarra", "edtLinDig4SantanderCtaTriComCodigoBarra"};
        // Block 2 before block 1: the warning, nothing written.
        session->dialogs.answer(ui::mrOk, QStringLiteral("O Bloco 1 deve ser preenchido"));
        // Leaving block 2 with block 1 still empty brings the warning. The block's own digits are
        // right, so the message can come from nothing but the missing first block.
        ui::testing::typeAndLeave(m.find<ui::DBEdit>(QLatin1String(blocos[1])), linha.mid(12, 12));
        EXPECT_EQ(session->dialogs.pending(), 0);
        EXPECT_TRUE(campo(q, "CODIGO_BARRA_BOLETO").isEmpty());
        // The blocks are emptied by bank number, here 33. It puts the tab back to its start after
        // the refused attempt, so that block 2 can be typed again in the right order.
        m.limpaBlocosContasClick(33);
        for (int i = 0; i < 4; ++i)
            ui::testing::typeAndLeave(m.find<ui::DBEdit>(QLatin1String(blocos[i])), linha.mid(12 * i, 12));
        // The code is put together from the blocks without their check digits and matches the
        // constant. Both amount fields receive 500.00: the value of the document and the value to
        // be paid.
        EXPECT_EQ(campo(q, "CODIGO_BARRA_BOLETO"), QLatin1String(kTributo));
        EXPECT_EQ(campo(q, "LINHA_DIGITAVEL_BOLETO"), linha);
        EXPECT_EQ(q.fieldByName(QStringLiteral("VALOR")).asFloat(), 500.0);
        EXPECT_EQ(q.fieldByName(QStringLiteral("VALOR_DOCUMENTO")).asFloat(), 500.0);
        EXPECT_EQ(q.fieldByName(QStringLiteral("DATA_VENCIMENTO_BOLETO")).value().toDate(), QDate(2026, 4, 10));
        EXPECT_TRUE(m.estado.somenteLeitura(QStringLiteral("edtDataVencimentoSantanderCtaTriComCodigoBarra")));
        m.AlternaLayoutCodBar(QStringLiteral("B"));
        EXPECT_FALSE(m.estado.somenteLeitura(QStringLiteral("edtCodBarraSantanderCtaTriComCodigoBarra")));
        EXPECT_TRUE(m.estado.somenteLeitura(QStringLiteral("edtLinDig4SantanderCtaTriComCodigoBarra")));
        // The bar-code clear empties the code of the row.
        m.limpaCodigoContasClick(33);
        EXPECT_TRUE(campo(q, "CODIGO_BARRA_BOLETO").isEmpty());
    });
}

} // namespace

namespace {

const char kBrCodeManual[] = "00020126580014br.gov.bcb.pix0136123e4567-e12b-12d1-a456-4266554400005204000053039865802BR"
                             "5913Fulano de Tal6008BRASILIA62070503***63041D3D";

// The text with its CRC recomputed (for variants whose structure is what the test is about).
QString comCrcPix(QString semCrc)
{
    // The checksum covers the text including "6304", the identifier and length of the checksum
    // field itself, so these four characters are added before the calculation. The result is
    // written as four upper-case hexadecimal digits, padded with zeros on the left.
    semCrc += QStringLiteral("6304");
    return semCrc + QStringLiteral("%1").arg(finance::Crc16CcittFalse(semCrc.toUtf8()), 4, 16, QLatin1Char('0')).toUpper();
}

// The variants change one thing at a time in a known good text. Those aimed at a structural rule
// get a fresh checksum, because otherwise the checksum message could come first and hide the rule
// under test.
TEST(PixBrCode, CrcAndBrCodeVectors)
{
    // 0x29B1 is the published check value of this CRC variant for the nine digits, and it fixes
    // polynomial, starting value and byte order at once.
    EXPECT_EQ(finance::Crc16CcittFalse("123456789"), 0x29B1);
    const QString manual = QLatin1String(kBrCodeManual);
    // Eight characters are cut off: "6304" and the four digits of the checksum. Rebuilding them
    // with comCrcPix must give back the text unchanged, which proves the helper before the
    // variants use it.
    const QString semCrc = manual.left(manual.size() - 8);
    EXPECT_EQ(comCrcPix(semCrc), manual);
    // An empty reason means valid. Lower-case checksum digits and an upper-case "BR.GOV.BCB.PIX"
    // are accepted. "5999abc" announces 99 characters where three follow, so it is a format error,
    // and mid(6) takes away "000201", the leading version field.
    const struct {
        QString texto;
        QString motivo;
    } casos[] = {
        {manual, {}},
        {QString(manual).replace(QStringLiteral("Fulano"), QStringLiteral("Fulana")), QStringLiteral("CRC não confere")},
        {manual.left(manual.size() - 4) + QStringLiteral("1d3d"), {}},
        {semCrc, QStringLiteral("o campo 63 (CRC) está ausente")},
        {comCrcPix(QString(semCrc).replace(QStringLiteral("br.gov.bcb.pix"), QStringLiteral("br.gov.bcb.pax"))),
         QStringLiteral("campo 26 sem o identificador br.gov.bcb.pix")},
        {comCrcPix(QString(semCrc).replace(QStringLiteral("br.gov.bcb.pix"), QStringLiteral("BR.GOV.BCB.PIX"))), {}},
        {QStringLiteral("000201") + QStringLiteral("5999abc"), QStringLiteral("o texto não está no formato ID-tamanho-valor do BR Code")},
        {comCrcPix(QString(semCrc).replace(QStringLiteral("5303986"), QStringLiteral("5303840"))),
         QStringLiteral("a moeda (campo 53) deve ser 986")},
        {comCrcPix(QString(semCrc).replace(QStringLiteral("5802BR"), QStringLiteral("5802US"))),
         QStringLiteral("o país (campo 58) deve ser BR")},
        {comCrcPix(semCrc.mid(6)), QStringLiteral("o campo 00 (versão do payload \"01\") deve ser o primeiro")},
        {QString(), QStringLiteral("o texto não está no formato ID-tamanho-valor do BR Code")},
    };
    for (const auto& c : casos)
        EXPECT_EQ(finance::ValidaBrCode(c.texto), c.motivo) << c.texto.toStdString();
    EXPECT_EQ(finance::mensagemBrCodeInvalido(QStringLiteral("CRC não confere")),
              QStringLiteral("O Pix QR-CODE informado é inválido: CRC não confere\r\nFavor verificar."));
}

// Covers the PIX key at its three moments: a key being pressed, the field being left, and the
// limit on its length. The rules hang on the key type, and a type that is empty lets anything
// through.
TEST(PixChave, TypingExitAndLongestKeyByType)
{
    // Typing: each key applied to the text as the field would.
    const auto digita = [](const QString& tipo, const QString& inicial, const QString& teclas) {
        QString t = inicial;
        for (QChar k : teclas) {
            // The function is given the text as well as the key and may change the text itself:
            // that is how "+55" gets in front of a phone number. Its answer then says whether the
            // key may still act, so a refused key is skipped and the text remains.
            if (!finance::teclaChavePix(tipo, t, k))
                continue;
            // Character 8 is the backspace, which has to be let through by the filter although it
            // is no digit; it takes off the last character.
            if (k == QChar(8))
                t.chop(1);
            else
                t += k;
        }
        return t;
    };
    // The country prefix appears with the first digit, so "119" typed into an empty field gives
    // "+55119". A letter or a second plus sign is dropped. A text without the prefix, "12", gets
    // it as soon as a key acts: backspace and 3 make "+5513".
    EXPECT_EQ(digita(QStringLiteral("01"), {}, QStringLiteral("119")), QStringLiteral("+55119"));
    EXPECT_EQ(digita(QStringLiteral("01"), QStringLiteral("+55119"), QStringLiteral("a+")), QStringLiteral("+55119"));
    EXPECT_EQ(digita(QStringLiteral("01"), QStringLiteral("12"), QString(QChar(8)) + QStringLiteral("3")),
              QStringLiteral("+5513"));
    EXPECT_EQ(digita(QStringLiteral("01"), {}, QStringLiteral("11987654321")), QStringLiteral("+5511987654321"));
    // For a CPF or CNPJ the punctuation is dropped along with letters, so a number typed with its
    // dots and dashes ends up as bare digits, the form in which its length is checked afterwards.
    EXPECT_EQ(digita(QStringLiteral("03"), {}, QStringLiteral("12a.3-4")), QStringLiteral("1234"));
    EXPECT_EQ(digita(QStringLiteral("02"), {}, QStringLiteral("a@b.c")), QStringLiteral("a@b.c"));
    EXPECT_EQ(digita(QString(), {}, QStringLiteral("x1")), QStringLiteral("x1"));
    // Leaving the field.
    const QString email = QStringLiteral("O padrão do Tipo Chave E-mail está incorreto\r\nFavor verificar.");
    const QString cpf = QStringLiteral("Tipo Chave CPF/CNPJ precisa conter 11 ou 14 caracteres!\r\nFavor verificar.");
    // The e-mail rule is deliberately shallow in what it accepts: "a@b" passes, "fulano.com" does
    // not. The document rule looks at the length, 11 or 14, so twelve digits are refused. Two
    // blanks count as an empty field and bring no message.
    EXPECT_EQ(finance::verificaChavePix(QStringLiteral("02"), QStringLiteral("fulano.com")), email);
    EXPECT_TRUE(finance::verificaChavePix(QStringLiteral("02"), QStringLiteral("a@b")).isEmpty());
    EXPECT_EQ(finance::verificaChavePix(QStringLiteral("03"), QStringLiteral("123456789012")), cpf);
    EXPECT_TRUE(finance::verificaChavePix(QStringLiteral("03"), QStringLiteral("12345678901")).isEmpty());
    EXPECT_TRUE(finance::verificaChavePix(QStringLiteral("03"), QStringLiteral("12345678000190")).isEmpty());
    EXPECT_TRUE(finance::verificaChavePix(QStringLiteral("03"), QStringLiteral("  ")).isEmpty());
    EXPECT_EQ(finance::chavePixGravada(QStringLiteral("123e4567-e12b")), QStringLiteral("123E4567-E12B"));
    // The limits follow from the form of the key: 14 for a phone is "+55" and eleven digits, and
    // 14 is also the length of a CNPJ. A type without a rule of its own and a missing type both
    // get 40.
    EXPECT_EQ(finance::tamanhoChavePix(QStringLiteral("01")), 14);
    EXPECT_EQ(finance::tamanhoChavePix(QStringLiteral("02")), 77);
    EXPECT_EQ(finance::tamanhoChavePix(QStringLiteral("03")), 14);
    EXPECT_EQ(finance::tamanhoChavePix(QStringLiteral("04")), 40);
    EXPECT_EQ(finance::tamanhoChavePix(QString()), 40);
}

// Uses one Bradesco line and changes its key type and launch form inside the window. Typing and
// leaving go through the real controls for the phone key and the QR text, while the CPF/CNPJ and
// random keys are put into the row to show that the save and its check catch what did not pass
// through the field.
TEST_F(ModalidadeTest, BradescoPixKeyAndQrCodeFieldsCheckWhatIsTyped)
{
    addTitulo(1);
    addLinha(11, 1, QStringLiteral("codigo_banco_modalidade, modalidade_pagamento, tipo_chave"), QStringLiteral("237, '45', '01'"));
    exec(QStringLiteral("UPDATE talmo_fin.titulo_pagar_modalidade SET chave_pix = NULL"));
    // The supplier's key is removed too, otherwise the line query would supply it and the phone
    // number would be typed behind an existing text.
    exec(QStringLiteral("UPDATE talmo_mat.fornecedor SET chave_pix = NULL, tipo_chave = NULL WHERE codigo_fornecedor = 5001"));
    db::Query& q = linhas(1);
    altera(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
        // Phone: eleven digits typed give the +55 key; a letter is dropped.
        ui::testing::typeAndLeave(m.DBM_chave_pix, QStringLiteral("1198765x4321"));
        EXPECT_EQ(campo(q, "CHAVE_PIX"), QStringLiteral("+5511987654321"));
        // A CPF/CNPJ key of 12 digits stops the save with its message.
        q.fieldByName(QStringLiteral("TIPO_CHAVE")).setAsString(QStringLiteral("03"));
        q.fieldByName(QStringLiteral("CHAVE_PIX")).setAsString(QStringLiteral("123456789012"));
        session->dialogs.answer(ui::mrOk, QStringLiteral("11 ou 14 caracteres"));
        // The faulty key was written into the row without leaving the key field, so the save
        // itself has to check it. It throws ui::Abort and the window stays open for the
        // correction.
        EXPECT_THROW(m.B_GravaClick(), ui::Abort);
        EXPECT_FALSE(m.modalEnded());
        // A random key is stored in upper case by the save's check.
        q.fieldByName(QStringLiteral("TIPO_CHAVE")).setAsString(QStringLiteral("04"));
        q.fieldByName(QStringLiteral("CHAVE_PIX")).setAsString(QStringLiteral("123e4567-e12b"));
        // The check returns true and, as a side effect, rewrites the key in upper case, so it is
        // not a pure question and must run before the row is posted.
        EXPECT_TRUE(m.verificaChavePix());
        EXPECT_EQ(campo(q, "CHAVE_PIX"), QStringLiteral("123E4567-E12B"));
        // The QR-code field (open on a QR-code line): a text with a wrong CRC is refused when left; the manual's
        // text passes unchanged.
        q.fieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).setAsString(QStringLiteral("47"));
        // Changing the launch form in the row is not enough. The dispatcher has to run before the
        // QR field is opened, which the following assertion makes certain before anything is
        // typed.
        m.MostraFormaLancamento();
        auto* qr = m.find<ui::DBMemo>(QStringLiteral("DBM_pix_qrcode"));
        ASSERT_TRUE(qr->enabled());
        session->dialogs.answer(ui::mrOk, QStringLiteral("O Pix QR-CODE informado é inválido: CRC não confere"));
        ui::testing::typeAndLeave(qr, QString(QLatin1String(kBrCodeManual)).replace(QStringLiteral("Fulano"), QStringLiteral("Fulana")));
        EXPECT_EQ(session->dialogs.pending(), 0);
        // The memo still holds the refused text and typing adds to what is there, so it is emptied
        // first.
        qr->setText(QString());
        ui::testing::typeAndLeave(qr, QLatin1String(kBrCodeManual));
        EXPECT_EQ(campo(q, "PIX_QRCODE"), QLatin1String(kBrCodeManual));
    });
}

// Type "05" is the one that needs no key at the save, and it is also the one that leaves the bank
// fields open: the party is then reached through the account. With a real key, here type "01", the
// account fields and the bank search are closed. The handler is called directly after each change
// of the type.
TEST_F(ModalidadeTest, BanrisulKeyTypeLocksOrOpensTheFavouredBankFields)
{
    addTitulo(1);
    addLinha(11, 1, QStringLiteral("codigo_banco_modalidade, modalidade_pagamento, tipo_chave"), QStringLiteral("41, '45', '05'"));
    db::Query& q = linhas(1);
    altera(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
        m.chavePixBanrisulClick();
        EXPECT_FALSE(m.find<ui::DBEdit>(QStringLiteral("edtBanrisulBancoFornecedor"))->readOnly());
        EXPECT_TRUE(m.find<ui::SpeedButton>(QStringLiteral("btnBanrisulBancoFornecedor"))->enabled());
        q.fieldByName(QStringLiteral("TIPO_CHAVE")).setAsString(QStringLiteral("01"));
        m.chavePixBanrisulClick();
        EXPECT_TRUE(m.find<ui::DBEdit>(QStringLiteral("edtBanrisulBancoFornecedor"))->readOnly());
        EXPECT_TRUE(m.find<ui::DBEdit>(QStringLiteral("dbCcFornBanrisul"))->readOnly());
        EXPECT_FALSE(m.find<ui::SpeedButton>(QStringLiteral("btnBanrisulBancoFornecedor"))->enabled());
    });
}

} // namespace

namespace {

// A QR text can contain an address where upper and lower case matter, so the save must store it
// exactly as typed, unlike the random key, which is turned into upper case. The first case shows
// that a text with a wrong checksum does not reach the table.
TEST_F(ModalidadeTest, AQrCodeLineIsSavedOnlyWithABrCodeAndExactlyAsTyped)
{
    addTitulo(1);
    // Lower case and a URL inside the merchant account, CRC recomputed: valid, stored byte for byte.
    const QString comUrl = comCrcPix(QStringLiteral("00020101021226850014br.gov.bcb.pix2563qrcodes.exemplo.com.br/v2/"
                                                    "cobv/9d36b84fc70b478fb95c12729b90ca2552040000530398654041.005802BR"
                                                    "5913Fulano de Tal6008BRASILIA62070503***"));
    // The sample is proved valid before it is used. Its field 26 announces 85 characters: 18 for
    // the identifier part, 4 for the head of the inner field 25, and 63 for the address. Changing
    // the address means correcting both lengths.
    ASSERT_TRUE(finance::ValidaBrCode(comUrl).isEmpty());
    const struct {
        QString qr;
        bool grava;
    } casos[] = {{QString(QLatin1String(kBrCodeManual)).replace(QStringLiteral("Fulano"), QStringLiteral("Fulana")), false},
                 {comUrl, true}};
    for (const auto& c : casos) {
        exec(QStringLiteral("DELETE FROM talmo_fin.titulo_pagar_modalidade"));
        // account type and service type filled: the post's own checks of form 47 pass
        addLinha(11, 1, QStringLiteral("codigo_banco_modalidade, modalidade_pagamento, tipo_conta, finalidade_doc"),
                 QStringLiteral("237, '47', '01', '01'"));
        db::Query& q = linhas(1);
        altera(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
            q.fieldByName(QStringLiteral("PIX_QRCODE")).setAsString(c.qr);
            // An answer is prepared for the faulty text alone. The valid one has to be saved
            // without any message, and an unexpected dialog would find no answer waiting.
            if (!c.grava)
                session->dialogs.answer(ui::mrOk, QStringLiteral("O Pix QR-CODE informado é inválido: CRC não confere"));
            try {
                m.B_GravaClick();
            } catch (const ui::Abort&) {
            }
        });
        // A missing text is read as an empty one, so that the refused case can be compared with an
        // empty string. The refusal leaves the column as the line was inserted, without a QR text.
        EXPECT_EQ(value(QStringLiteral("SELECT coalesce(pix_qrcode, '') FROM talmo_fin.titulo_pagar_modalidade")),
                  c.grava ? c.qr : QString());
    }
}

} // namespace

namespace {

// For Banco do Brasil the description of the launch form is stored and the code follows from it.
// Each line is saved without a code, and opening the window must both write the code and apply its
// rules to the sub-tabs, panels and account fields.
TEST_F(ModalidadeTest, BancoDoBrasilItemsWriteTheirCodeAndTheRulesShowTheirSubTab)
{
    addTitulo(1);
    const struct {
        const char* descricao;
        int fgts;
        const char* mp;
        QStringList abas; // the BB sub-tabs visible
        const char* ativa;
    } casos[] = {
        {"Crédito em Conta Corrente", 0, "01", {"TabCreditoCCBB"}, "TabCreditoCCBB"},
        {"OP à disposição", 0, "10", {"TabCreditoCCBB"}, "TabCreditoCCBB"},
        {"Pagamento de Títulos de outros Bancos", 0, "31", {"TabDupBancariaBB"}, "TabDupBancariaBB"},
        {"Pagamento de Contas e Tributos com Código de Barras", 0, "11", {"TabDupBancariaBB"}, "TabDupBancariaBB"},
        {"Pagamento de Contas e Tributos com Código de Barras", 1, "11", {"TabDupBancariaBB", "TabTributoBB"},
         "TabDupBancariaBB"},
        {"Tributo - DARF Normal", 0, "16", {"TabTributoBB"}, "TabTributoBB"},
        {"Tributo - DARJ", 0, "21", {"TabTributoBB"}, "TabTributoBB"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.descricao) + " fgts " + std::to_string(c.fgts));
        exec(QStringLiteral("DELETE FROM talmo_fin.titulo_pagar_modalidade"));
        // The line starts with favoured bank 341, account 777 and purpose "20", so that a rule
        // which changes or clears one of them can be seen. A rule that leaves them alone is seen
        // just as well.
        addLinha(11, 1, QStringLiteral("codigo_banco_modalidade, descricao_modalidade, pagamento_fgts, codigo_banco_fornecedor, "
                                       "conta_corrente_fornecedor, finalidade_doc"),
                 QStringLiteral("1, '%1', %2, 341, 777, '20'").arg(QString::fromUtf8(c.descricao)).arg(c.fgts));
        db::Query& q = linhas(1);
        altera(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
            EXPECT_EQ(campo(q, "MODALIDADE_PAGAMENTO"), QLatin1String(c.mp));
            QStringList abas;
            // The three sub-tabs are asked in a fixed order, so the list can be compared directly
            // with the expected one. The state model is read here, as it keeps a flag for each
            // control.
            for (const char* s : {"TabCreditoCCBB", "TabDupBancariaBB", "TabTributoBB"})
                if (m.estado.visivel(QLatin1String(s)))
                    abas << QLatin1String(s);
            EXPECT_EQ(abas, c.abas);
            EXPECT_EQ(m.estado.paginaAtiva(QStringLiteral("pgFormaLancBB")), QLatin1String(c.ativa));
            const QString mp = QLatin1String(c.mp);
            // A credit in account is paid within the same bank, so the stored 341 is replaced by
            // 1. Form "10" pays without an account: bank and account are emptied and their fields
            // closed, while the other forms keep the bank field open.
            if (mp == QLatin1String("01")) {
                EXPECT_EQ(campo(q, "CODIGO_BANCO_FORNECEDOR"), QStringLiteral("1"));
            }
            if (mp == QLatin1String("10")) {
                EXPECT_TRUE(campo(q, "CODIGO_BANCO_FORNECEDOR").isEmpty());
                EXPECT_TRUE(campo(q, "CONTA_CORRENTE_FORNECEDOR").isEmpty());
                EXPECT_FALSE(m.estado.habilitado(QStringLiteral("dbeCodBancoForn")));
                EXPECT_FALSE(m.estado.habilitado(QStringLiteral("dbCcFornBB")));
            } else {
                EXPECT_TRUE(m.estado.habilitado(QStringLiteral("dbeCodBancoForn")));
            }
            // The FGTS mark changes the rules of "11". With it the FGTS panel and the tax sub-tab
            // are added and the purpose "20" stays; without it the purpose becomes "98". The check
            // box is shown in both cases, as it is the way to switch between them.
            if (mp == QLatin1String("11")) {
                EXPECT_EQ(m.estado.visivel(QStringLiteral("pnlFGTSBB")), c.fgts == 1);
                EXPECT_EQ(campo(q, "FINALIDADE_DOC"), c.fgts == 1 ? QStringLiteral("20") : QStringLiteral("98"));
                EXPECT_FALSE(m.estado.visivel(QStringLiteral("pnlDadosFavorecidoBB")));
                EXPECT_TRUE(m.estado.visivel(QStringLiteral("ckPagFGTSBB")));
            } else {
                EXPECT_FALSE(m.estado.visivel(QStringLiteral("ckPagFGTSBB")));
            }
            // The same caption field asks for a full date on a DARF and for month and year or an
            // instalment number on a DARJ. The two forms also trade panels: the value of other
            // entities for the one, the state registration for the other.
            if (mp == QLatin1String("16")) {
                EXPECT_EQ(m.estado.legenda(QStringLiteral("lblExercicioBB")), QStringLiteral("Exercício (DDMMAAAA)"));
                EXPECT_TRUE(m.estado.visivel(QStringLiteral("pnlValorOutrasEntidadesBB")));
                EXPECT_FALSE(m.estado.visivel(QStringLiteral("pnlIeTributoBB")));
                EXPECT_FALSE(m.estado.visivel(QStringLiteral("pnlFavorecidoBB")));
            }
            if (mp == QLatin1String("21")) {
                EXPECT_EQ(m.estado.legenda(QStringLiteral("lblExercicioBB")), QStringLiteral("Exercício (MMAAAA) / N° Parcela"));
                EXPECT_TRUE(m.estado.visivel(QStringLiteral("pnlIeTributoBB")));
                EXPECT_FALSE(m.estado.visivel(QStringLiteral("pnlValorOutrasEntidadesBB")));
            }
        });
    }
}

// After the rules of the bank have run, a common last step fills the favoured party. The three new
// lines show its outcomes: the supplier's data for a credit, emptied fields for a tax, and the
// title's own favoured party with its account where there is one.
TEST_F(ModalidadeTest, TheCommonTailFillsANewLinesFavouredPartyFromTheTitle)
{
    addTitulo(1);
    addTitulo(2, {{QStringLiteral("codigo_favorecido"), QString::number(pag::kFavorecido)},
                  {QStringLiteral("id_conta_corrente_entidade"), QString::number(pag::kContaFavorecido)}});
    // Returns an insert hook for a given description. The hook keeps the bare pointer to the text,
    // which is fine for the string literals passed here, as they live as long as the program.
    const auto novaLinhaBB = [](const char* descricao) {
        return [descricao](db::Dataset& d) {
            d.fieldByName(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE")).setValue(qint64(99));
            d.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).setValue(1);
            d.fieldByName(QStringLiteral("DESCRICAO_MODALIDADE")).setAsString(QString::fromUtf8(descricao));
        };
    };
    db::Query& q = linhas(1);
    q.afterInsert = novaLinhaBB("Crédito em Conta Corrente");
    // The launch-form code is not set by the hook: "01" is derived from the description during the
    // opening. The identification arrives with its punctuation, as the title query formats it, and
    // not as bare digits.
    novo(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade&) {
        EXPECT_EQ(campo(q, "MODALIDADE_PAGAMENTO"), QStringLiteral("01"));
        EXPECT_EQ(campo(q, "RAZAO_SOCIAL_FAVORECIDO"), QStringLiteral("TRANSPORTES ALFA LTDA"));
        EXPECT_EQ(campo(q, "CNPJ_CPF_FAVORECIDO"), QStringLiteral("11.111.111/0001-91"));
        // The BB step of the opening comes after the first dispatch: the supplier's person type that dispatch
        // took is kept (the step sets "F" only into an empty one).
        EXPECT_EQ(campo(q, "TIPO_PESSOA_FAVORECIDO"), QStringLiteral("J"));
        EXPECT_EQ(campo(q, "FINALIDADE_DOC"), QStringLiteral("20"));
    });
    // A tax launch form hides the favoured blocks: the name and identification are emptied.
    q.afterInsert = novaLinhaBB("Tributo - DARF Simples");
    novo(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade&) {
        // A tax form brings its own values too: revenue code 6106 and purpose "98". The name and
        // the identification have to be emptied actively, because the new line could have received
        // them before the rule hid their panels.
        EXPECT_EQ(campo(q, "MODALIDADE_PAGAMENTO"), QStringLiteral("18"));
        EXPECT_TRUE(campo(q, "RAZAO_SOCIAL_FAVORECIDO").isEmpty());
        EXPECT_TRUE(campo(q, "CNPJ_CPF_FAVORECIDO").isEmpty());
        EXPECT_EQ(campo(q, "CODIGO_RECEITA_TRIBUTO"), QStringLiteral("6106"));
        EXPECT_EQ(campo(q, "FINALIDADE_DOC"), QStringLiteral("98"));
    });
    // A title with a favoured party: the party, its bank and account come from the title.
    db::Query& q2 = linhas(2);
    q2.afterInsert = novaLinhaBB("DOC/TED - Documento de Crédito");
    novo(q2, [&](TF_Titulo_Pagar_Detalhe_Modalidade&) {
        // The expected name is taken from the title query and not written out, so this follows the
        // master data of the fixture. The account expected below is that of the entity account
        // given to title 2, not that of the supplier.
        const db::Query& t = *w->Q_TituloPagar;
        EXPECT_EQ(campo(q2, "RAZAO_SOCIAL_FAVORECIDO"), t.fieldByName(QStringLiteral("RAZAO_FAVORECIDO")).asString());
        EXPECT_EQ(campo(q2, "CNPJ_CPF_FAVORECIDO"), QStringLiteral("22.222.222/0001-00"));
        EXPECT_EQ(campo(q2, "CODIGO_BANCO_FORNECEDOR") + "|" + campo(q2, "CODIGO_AGENCIA_FORNECEDOR") + "|"
                      + campo(q2, "CONTA_CORRENTE_FORNECEDOR") + "|" + campo(q2, "DIGITO_CONTA_FORNECEDOR") + "|"
                      + campo(q2, "TIPO_PESSOA_FAVORECIDO"),
                  QStringLiteral("341|4321|55443|2|J"));
    });
}

} // namespace

namespace {

// Runs both banks through one table, as their rules have the same shape with different control
// names. An empty form for 409 matches no rule, and then the page chosen in the design remains in
// front.
TEST_F(ModalidadeTest, UnibancoAndCitibankRulesShowTheSubTabOfTheLaunchForm)
{
    addTitulo(1);
    const struct {
        int banco;
        const char* mp;
        const char* ativa;
    } casos[] = {
        {409, "02", "TabCreditoCCUnb"}, {409, "31", "TabDupBancariaUnb"}, {409, "05", "TabTributoUnb"},
        {409, "07", "TabTributoUnb"},   {409, "", "TabCreditoCCUnb"}, // no rule: the design page stays
        {745, "073", "TabCreditoCCCtb"}, {745, "081", "TabDupBancariaCtb"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.banco) + " " + c.mp);
        exec(QStringLiteral("DELETE FROM talmo_fin.titulo_pagar_modalidade"));
        addLinha(11, 1, QStringLiteral("codigo_banco_modalidade, modalidade_pagamento"),
                 QStringLiteral("%1, %2").arg(c.banco).arg(*c.mp ? QStringLiteral("'%1'").arg(QLatin1String(c.mp))
                                                                 : QStringLiteral("NULL")));
        db::Query& q = linhas(1);
        int filiais = 0;
        // The hook replaces the real work of the branch exit by counting, so the test can see how
        // often the dispatcher calls it without needing any branch data.
        janela->saidaFilialCitibank = [&filiais] { ++filiais; };
        altera(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
            const QString mp = QLatin1String(c.mp);
            const QString pc = c.banco == 409 ? QStringLiteral("pgFormaLancUnb") : QStringLiteral("pgFormaLancCtb");
            EXPECT_EQ(m.estado.paginaAtiva(pc), QLatin1String(c.ativa));
            if (*c.ativa) {
                EXPECT_TRUE(m.find<ui::TabSheet>(QLatin1String(c.ativa))->tabVisible());
            }
            if (c.banco == 409) {
                EXPECT_EQ(m.estado.visivel(QStringLiteral("pnlReceitaTributoUnb")), mp == QLatin1String("05"));
                EXPECT_EQ(m.estado.visivel(QStringLiteral("psqCodPagGPSUnb")), mp == QLatin1String("07"));
                EXPECT_EQ(m.estado.itemHabilitado(QStringLiteral("rgCamaraCompensacaoUnb"), 2), false);
                // Items of the service type are enabled one by one: the first belongs to form
                // "02", and the sixth is free only while no rule has run. The third clearing-house
                // item stays off in each of the five Unibanco cases.
                EXPECT_EQ(m.estado.itemHabilitado(QStringLiteral("rgTipoServicoUnb"), 0), mp == QLatin1String("02"));
                EXPECT_EQ(m.estado.itemHabilitado(QStringLiteral("rgTipoServicoUnb"), 5), mp.isEmpty());
                if (mp == QLatin1String("05")) {
                    // The caption announces the date layout to type: year, month and day for "05",
                    // year and month for "07". The reference field follows the same split, closed
                    // for the first and open for the second.
                    EXPECT_EQ(m.estado.legenda(QStringLiteral("lblExercicioUnb")), QStringLiteral("Exercício (AAAAMMDD)"));
                    EXPECT_FALSE(m.estado.habilitado(QStringLiteral("dbeReferenciaTributoUnb")));
                    EXPECT_FALSE(m.estado.visivel(QStringLiteral("pnlDadosFavorecidoUnb")));
                }
                if (mp == QLatin1String("07")) {
                    EXPECT_EQ(m.estado.legenda(QStringLiteral("lblExercicioUnb")), QStringLiteral("Exercício (AAAAMM)"));
                    EXPECT_TRUE(m.estado.visivel(QStringLiteral("pnlTipoDocumentoTribUnb")));
                    EXPECT_TRUE(m.estado.habilitado(QStringLiteral("dbeReferenciaTributoUnb")));
                }
            } else {
                EXPECT_EQ(m.estado.visivel(QStringLiteral("pnlFilialCCCtb")), mp == QLatin1String("073"));
            }
        });
        // The branch exit runs with each dispatch while the Citibank credit sub-tab shows (twice per opening).
        EXPECT_EQ(filiais, QLatin1String(c.mp) == QLatin1String("073") ? 2 : 0);
        // The hook holds a reference to the local counter. The window outlives this pass of the
        // loop, so the hook has to be removed before the counter goes out of scope.
        janela->saidaFilialCitibank = nullptr;
    }
}

} // namespace

namespace {

// Four forms stand for the four kinds of sub-tab. With the FGTS mark, form "11" shows two of them
// together, so showing one sub-tab must not be programmed as hiding all the others.
TEST_F(ModalidadeTest, RealRulesShowTheSubTabAndTaxPanelsOfTheLaunchForm)
{
    addTitulo(1);
    const struct {
        const char* mp;
        int fgts;
        QStringList abas;
    } casos[] = {
        {"01", 0, {"TabCreditoCCReal"}},
        {"11", 1, {"TabDupBancariaReal", "TabTributoReal"}},
        {"17", 0, {"TabTributoReal"}},
        {"27", 0, {"TabIpvaReal"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mp);
        exec(QStringLiteral("DELETE FROM talmo_fin.titulo_pagar_modalidade"));
        addLinha(11, 1, QStringLiteral("codigo_banco_modalidade, modalidade_pagamento, pagamento_fgts"),
                 QStringLiteral("356, '%1', %2").arg(QLatin1String(c.mp)).arg(c.fgts));
        db::Query& q = linhas(1);
        altera(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
            const QString mp = QLatin1String(c.mp);
            QStringList abas;
            for (const char* s : {"TabCreditoCCReal", "TabDupBancariaReal", "TabTributoReal", "TabIpvaReal"})
                if (m.estado.visivel(QLatin1String(s)))
                    abas << QLatin1String(s);
            EXPECT_EQ(abas, c.abas);
            // The favoured bank is closed for the credit in account alone. The instalment panel
            // works the other way round from what its name suggests at first: it is hidden just
            // for "27", the form with the vehicle-tax sub-tab.
            EXPECT_EQ(m.estado.habilitado(QStringLiteral("dbeCodBancoFornReal")), mp != QLatin1String("01"));
            EXPECT_EQ(m.estado.visivel(QStringLiteral("pnlParcelaIpvaReal")), mp != QLatin1String("27"));
            EXPECT_EQ(m.estado.visivel(QStringLiteral("ckPagFGTSReal")), mp == QLatin1String("11"));
            if (mp == QLatin1String("11")) {
                EXPECT_TRUE(m.estado.visivel(QStringLiteral("pnlFGTSReal")));
            }
            // For the GPS form the caption asks for month and year, the reference field is closed,
            // and the panel for other entities takes the place of the revenue panel.
            if (mp == QLatin1String("17")) {
                EXPECT_EQ(m.estado.legenda(QStringLiteral("lblExercicio")), QStringLiteral("Exercício (\"MMAAAA\")"));
                EXPECT_FALSE(m.estado.habilitado(QStringLiteral("dbeReferenciaTributo")));
                EXPECT_TRUE(m.estado.visivel(QStringLiteral("pnlValorOutrasEntidadesReal")));
                EXPECT_FALSE(m.estado.visivel(QStringLiteral("pnlReceitaTributoReal")));
            }
        });
    }
}

} // namespace

namespace {

// In this tab a sub-tab serves several launch forms, and its caption names the one in use. A
// credit takes the description as it stands; a tax without bar code puts a fixed text in front of
// it, so the caption is built from the line's stored description.
TEST_F(ModalidadeTest, SantanderRulesNameTheSubTabAfterTheLaunchFormAndShowTheRemark)
{
    addTitulo(1);
    const struct {
        const char* mp;
        const char* descricao;
        const char* aba;
        const char* legenda;
        bool observacao;
    } casos[] = {
        {"01", "Crédito em Conta Corrente", "TabCreditoCCSantander", "Crédito em Conta Corrente", true},
        {"35", "Ordem de Crédito por Teleprocessamento - OCT", "TabCreditoCCSantander",
         "Ordem de Crédito por Teleprocessamento - OCT", false},
        {"17", "Tributo - GPS (Guia da Previdência Social)", "TabTributoSantander",
         "Tributos e Impostos SEM código de barras - Tributo - GPS (Guia da Previdência Social)", false},
        {"11", "Pagamento de Contas e Tributos com Código de Barras", "TabContasTributosComCodigoBarrasSantander",
         "Pagamento de Contas e Tributos com Código de Barras", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mp);
        exec(QStringLiteral("DELETE FROM talmo_fin.titulo_pagar_modalidade"));
        addLinha(11, 1, QStringLiteral("codigo_banco_modalidade, modalidade_pagamento, descricao_modalidade, finalidade_doc"),
                 QStringLiteral("33, '%1', '%2', '20'").arg(QLatin1String(c.mp), QString::fromUtf8(c.descricao)));
        db::Query& q = linhas(1);
        altera(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
            const QString mp = QLatin1String(c.mp);
            EXPECT_EQ(m.estado.paginaAtiva(QStringLiteral("pgFormaLancSantander")), QLatin1String(c.aba));
            // The caption is compared in the model and, on the next line, on the tab sheet itself.
            // The second check fails if the model was changed after it had been applied.
            EXPECT_EQ(m.estado.legenda(QLatin1String(c.aba)), QString::fromUtf8(c.legenda));
            EXPECT_EQ(m.find<ui::TabSheet>(QLatin1String(c.aba))->caption(), QString::fromUtf8(c.legenda));
            EXPECT_EQ(m.estado.visivel(QStringLiteral("pnlObservacao")), c.observacao);
            EXPECT_EQ(m.estado.habilitado(QStringLiteral("dbeCodBancoFornSantander")), mp != QLatin1String("01"));
            if (mp == QLatin1String("17")) {
                EXPECT_EQ(m.estado.legenda(QStringLiteral("lblExercicioSantander")), QStringLiteral("Exercício (\"MMAAAA\")"));
                EXPECT_FALSE(m.estado.habilitado(QStringLiteral("dbeReferenciaTributoSantander")));
                EXPECT_FALSE(m.estado.visivel(QStringLiteral("pnlFavorecidoSantander")));
            }
            if (mp == QLatin1String("11")) {
                // Purpose "20" was stored with the line and is replaced by "98" for bills. The
                // bills sub-tab opens with the bar code writable and the blocks closed, so the
                // reader can be used at once.
                EXPECT_EQ(campo(q, "FINALIDADE_DOC"), QStringLiteral("98"));
                EXPECT_FALSE(m.estado.somenteLeitura(QStringLiteral("edtCodBarraSantanderCtaTriComCodigoBarra")));
                EXPECT_TRUE(m.estado.somenteLeitura(QStringLiteral("edtLinDig1SantanderCtaTriComCodigoBarra")));
            }
        });
    }
}

} // namespace

// ---- the editor's tab "Modalidade Pagamento": totals, opening, a new line's defaults, the post's checks, the
// commands

namespace {

// A shortcut that follows the global editor window at each call instead of keeping a reference, so
// it must be called only while the title window of the fixture exists.
finance::LinhasModalidadeTitulo& linhasEditor() { return *finance::F_Titulo_Pagar_Detalhe->linhasModalidade; }

// Checks the line grid's columns and buttons first and then the totals query on its own. Three
// lines cover the cases a total has to tell apart: one open, one rejected by the bank and one
// paid.
TEST_F(ModalidadeTest, TheTabListsNineColumnsAndTheTotalsLeaveOutRejectedLinesAndCountPaidOnes)
{
    addTitulo(1);
    auto& l = linhasEditor();
    QStringList titulos;
    for (int i = 0; i < l.dbgModalidade->columnCount(); ++i)
        titulos << l.dbgModalidade->column(i)->caption();
    EXPECT_EQ(titulos, (QStringList{QStringLiteral("Banco"), QStringLiteral("Modalidade"), QStringLiteral("Descrição"),
                                    QStringLiteral("Valor"), QStringLiteral("Banco Fornecedor"),
                                    QStringLiteral("Agencia Fornecedor"), QStringLiteral("Dígito"),
                                    QStringLiteral("CC Fornecedor"), QStringLiteral("Dígito")}));
    EXPECT_EQ(l.SpeedButton1->caption(), QStringLiteral("Ad&iciona"));
    EXPECT_EQ(l.SpeedButton2->caption(), QStringLiteral("&Modifica"));
    EXPECT_EQ(l.SpeedButton3->caption(), QStringLiteral("Excl&ui"));
    // no lines: no row, both 0
    l.abreTotal(1);
    // Without lines the totals query returns no row rather than a row of nulls, and the accessors
    // must turn that into zero themselves.
    EXPECT_TRUE(l.Q_Total_Modalidade->isEmpty());
    EXPECT_EQ(l.valorTotal(), db::Decimal());
    EXPECT_EQ(l.valorModalidadeBaixada(), db::Decimal());
    // 10 + 20 + 30: the 20 rejected, the 30 with a payment
    addLinha(11, 1);
    exec(QStringLiteral("INSERT INTO talmo_fin.titulo_pagar_modalidade (id_titulo_pagar_modalidade, sequencial_titulo_pagar,"
                        " valor, codigo_indice) VALUES (12, 1, 20.00, 1), (13, 1, 30.00, 1);"
                        "INSERT INTO talmo_fin.item_pagamento_eletronico (sequencial_titulo_pagar, linha,"
                        " id_titulo_pagar_modalidade, retorno) VALUES (1, 1, 12, 'R');"
                        "INSERT INTO talmo_fin.pagamento_titulo (sequencial_titulo_pagar, linha, id_titulo_pagar_modalidade)"
                        " VALUES (1, 1, 13)"));
    l.abreTotal(1);
    EXPECT_EQ(l.valorTotal().toString(), QStringLiteral("40.00"));
    EXPECT_EQ(l.valorModalidadeBaixada().toString(), QStringLiteral("30.00"));
    EXPECT_EQ(l.totalAberto().toString(), QStringLiteral("10.00"));
    // The modality fixture's own clean-up does not empty these two tables, so the rows that refer
    // to the lines are removed here.
    exec(QStringLiteral("DELETE FROM talmo_fin.pagamento_titulo WHERE sequencial_titulo_pagar = 1;"
                        "DELETE FROM talmo_fin.item_pagamento_eletronico WHERE sequencial_titulo_pagar = 1"));
}

// Looking at the lines must not count as a change of the title. The value not yet assigned to a
// line is computed and shown in the header, but it stays out of the title's table until the title
// itself is being edited.
TEST_F(ModalidadeTest, OpeningTheLinesOnlyShowsTheUnassignedValueAndAddIsOffWhenNothingIsLeft)
{
    addTitulo(1);
    addLinha(11, 1); // 10.00 of 100.00
    // xmin is PostgreSQL's system column with the transaction that wrote the row version. Any
    // update, even one that stores the same values, gives the row a new xmin, so an equal value
    // proves that nothing was written.
    const QString antes = value(QStringLiteral("SELECT xmin::text FROM talmo_fin.titulo_pagar WHERE sequencial_titulo_pagar = 1"));
    db::Query& q = linhas(1);
    auto& l = linhasEditor();
    EXPECT_EQ(w->Q_TituloPagar->state(), db::DatasetState::Browse);
    // The title is worth 100.00 and the line takes 10.00, so 90,00 is left to assign. The caption
    // uses the decimal comma, while texts read from the database have a point.
    EXPECT_EQ(l.txtValorCarteira->caption(), QStringLiteral("90,00"));
    EXPECT_TRUE(l.SpeedButton1->enabled());
    EXPECT_EQ(q.fieldByName(QStringLiteral("VALOR")).displayText(), QStringLiteral("10,00"));
    // a view opening writes nothing into the title
    EXPECT_EQ(value(QStringLiteral("SELECT xmin::text FROM talmo_fin.titulo_pagar WHERE sequencial_titulo_pagar = 1")), antes);
    EXPECT_EQ(value(QStringLiteral("SELECT valor_carteira FROM talmo_fin.titulo_pagar WHERE sequencial_titulo_pagar = 1")),
              QStringLiteral("0.00"));
    // lines for the whole value: nothing left, "Ad&iciona" off, the header 0
    exec(QStringLiteral("UPDATE talmo_fin.titulo_pagar_modalidade SET valor = 100.00 WHERE id_titulo_pagar_modalidade = 11"));
    l.abre(1);
    // With 100.00 on the line nothing is left, and a further line could only exceed the title. The
    // button is therefore switched off on opening, and this state is worked out again at each
    // opening of the lines.
    EXPECT_FALSE(l.SpeedButton1->enabled());
    EXPECT_EQ(l.txtValorCarteira->caption(), QStringLiteral("0,00"));
    EXPECT_EQ(w->Q_TituloPagar->state(), db::DatasetState::Browse);
}

// Changing the favoured party after lines exist would leave them with the old party's data, so its
// field and search are closed as soon as there is a line. The order of the cases, without, with,
// and again without a line, shows that the closing is also undone.
TEST_F(ModalidadeTest, TheFavouredPartyOfTheTitleIsChosenOnlyWhileItHasNoLines)
{
    addTitulo(1);
    linhas(1);
    auto& e = *finance::F_Titulo_Pagar_Detalhe;
    auto& l = linhasEditor();
    // the favoured tab's own field and search; another field bound to the title beside them
    auto* ds = e.add(new db::DataSource(QStringLiteral("DS_TituloFavorecido"), w->Q_TituloPagar));
    // Makes an edit on the favoured tab bound to a column of the title. It stands beside the real
    // field and shows that the closing aims at the favoured party and not at whatever on that tab
    // belongs to the title.
    const auto campoTitulo = [&](const char* nome, const char* coluna) {
        auto* c = new ui::DBEdit(e.tsFavorecido, QLatin1String(nome));
        c->setDataSource(ds);
        c->setDataField(QLatin1String(coluna));
        return c;
    };
    ui::Control* favorecido = e.edtFavorecido;
    auto* fornecedor = campoTitulo("dbeFornecedorTitulo", "CODIGO_FORNECEDOR");
    ui::SpeedButton* busca = e.btnFavorecido;
    struct Caso {
        bool comLinha;
        bool escolhe;
    };
    for (const Caso c : {Caso{false, true}, Caso{true, false}, Caso{false, true}}) {
        exec(QStringLiteral("DELETE FROM talmo_fin.titulo_pagar_modalidade WHERE sequencial_titulo_pagar = 1"));
        if (c.comLinha)
            addLinha(11, 1);
        l.abre(1);
        EXPECT_EQ(favorecido->enabled(), c.escolhe) << c.comLinha;
        EXPECT_EQ(busca->enabled(), c.escolhe) << c.comLinha;
        EXPECT_TRUE(fornecedor->enabled()) << "another field of the title stays as it was";
    }
}

// The counterpart of the mere look at the lines: the title is put into edit first and the lines
// are opened after that, so the computed rest of 100.00 - 40.00 = 60.00 goes into the title row
// and is stored by the title's own save.
TEST_F(ModalidadeTest, TheTitlesOwnSaveWritesTheUnassignedValueTheOpeningComputed)
{
    addTitulo(1);
    addLinha(11, 1);
    exec(QStringLiteral("UPDATE talmo_fin.titulo_pagar_modalidade SET valor = 40.00"));
    abre(*w, 0, 0, "S", "S", "S");
    ASSERT_TRUE(w->Q_TituloPagar->locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), 1));
    w->Q_TituloPagar->edit();
    linhasEditor().abre(1);
    EXPECT_EQ(linhasEditor().txtValorCarteira->caption(), QStringLiteral("60,00"));
    grava(*w);
    EXPECT_EQ(value(QStringLiteral("SELECT valor_carteira FROM talmo_fin.titulo_pagar WHERE sequencial_titulo_pagar = 1")),
              QStringLiteral("60.00"));
}

// No insert hook is set here, so the values seen are the editor's own defaults for a new line. The
// account type is tried twice, with and without a type at the supplier, the second giving "1".
TEST_F(ModalidadeTest, ANewLineTakesItsDefaultsAndTheSuppliersAccountType)
{
    addTitulo(1);
    addLinha(11, 1);
    exec(QStringLiteral("UPDATE talmo_fin.titulo_pagar_modalidade SET valor = 30.00;"
                        "UPDATE talmo_mat.fornecedor SET tipo_conta = '2' WHERE codigo_fornecedor = 5001"));
    db::Query& q = linhas(1);
    // The supplier code is put into the editor's field by hand, since the account type expected
    // below is the one stored for that supplier.
    finance::F_Titulo_Pagar_Detalhe->DBEdit2->setText(QStringLiteral("5001"));
    novo(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade&) {
        EXPECT_FALSE(q.fieldByName(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE")).isNull());
        EXPECT_EQ(campo(q, "SEQUENCIAL_TITULO_PAGAR"), QStringLiteral("1"));
        EXPECT_EQ(campo(q, "MODALIDADE_PAGAMENTO"), QStringLiteral("01"));
        EXPECT_EQ(campo(q, "DESCRICAO_MODALIDADE"), QStringLiteral("Crédito Conta Corrente"));
        EXPECT_EQ(campo(q, "CODIGO_INDICE"), QStringLiteral("1"));
        for (const char* c : {"VALOR_RECEITA_BRUTA_ACUMULADA", "PAGAMENTO_FGTS", "VALOR_OUTRAS_ENTIDADES"})
            EXPECT_EQ(q.fieldByName(QLatin1String(c)).asInteger(), 0) << c;
        // the updated value less the open line total
        EXPECT_EQ(q.fieldByName(QStringLiteral("VALOR")).asDecimal().toString(), QStringLiteral("70.00"));
        EXPECT_EQ(campo(q, "TIPO_CONTA"), QStringLiteral("2"));
    });
    exec(QStringLiteral("UPDATE talmo_mat.fornecedor SET tipo_conta = NULL WHERE codigo_fornecedor = 5001"));
    novo(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade&) { EXPECT_EQ(campo(q, "TIPO_CONTA"), QStringLiteral("1")); });
}

TEST_F(ModalidadeTest, APostOverTheTitlesValueIsRefusedAndTheLineStaysAsTyped)
{
    addTitulo(1);
    addLinha(11, 1, QStringLiteral("codigo_banco_modalidade, modalidade_pagamento"), QStringLiteral("756, '01'"));
    db::Query& q = linhas(1);
    altera(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
        q.fieldByName(QStringLiteral("VALOR")).setAsString(QStringLiteral("100.01"));
        session->dialogs.answer(ui::mrOk, QStringLiteral("O valor a pagar não pode ser maior que o valor do título!"));
        EXPECT_THROW(m.B_GravaClick(), ui::Abort);
        EXPECT_EQ(q.state(), db::DatasetState::Edit);
        // The refused amount stays in the row, so the user sees what was typed and can correct it,
        // as the second attempt in the same window does.
        EXPECT_EQ(q.fieldByName(QStringLiteral("VALOR")).asDecimal().toString(), QStringLiteral("100.01"));
        ASSERT_FALSE(session->dialogs.shown().empty());
        EXPECT_EQ(session->dialogs.shown().back().kind, ui::mtWarning);
        // the whole net value for the only line passes (its old value leaves the total first)
        q.fieldByName(QStringLiteral("VALOR")).setAsString(QStringLiteral("100.00"));
        m.B_GravaClick();
    });
    EXPECT_EQ(value(QStringLiteral("SELECT valor FROM talmo_fin.titulo_pagar_modalidade")), QStringLiteral("100.00"));
    // C6 through the window: no paying bank
    exec(QStringLiteral("UPDATE talmo_fin.titulo_pagar_modalidade SET codigo_banco_modalidade = NULL, valor = 1"));
    db::Query& q2 = linhas(1);
    altera(q2, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
        q2.fieldByName(QStringLiteral("VALOR")).setAsString(QStringLiteral("2.00"));
        // Exceeding the value is a warning, a missing bank an error; the kind of the dialog is
        // checked in both cases. The expected text ends in a blank, as the message does.
        session->dialogs.answer(ui::mrOk, QStringLiteral("É necessário informar o Banco! "));
        EXPECT_THROW(m.B_GravaClick(), ui::Abort);
        EXPECT_EQ(session->dialogs.shown().back().kind, ui::mtError);
    });
    EXPECT_EQ(value(QStringLiteral("SELECT valor FROM talmo_fin.titulo_pagar_modalidade")), QStringLiteral("1.00"));
}

// The buttons and the popup menu share their commands. A command started from the menu must
// respect the state of its button, so each button is switched off once and the menu item is used
// instead.
TEST_F(ModalidadeTest, TheTabsCommandsAddChangeAndDeleteLinesAndADisabledDeleteDoesNothing)
{
    addTitulo(1);
    addLinha(11, 1, QStringLiteral("codigo_banco_modalidade, modalidade_pagamento"), QStringLiteral("756, '01'"));
    db::Query& q = linhas(1);
    auto& l = linhasEditor();
    // "&Modifica" opens the window on the current line; the lines are read again afterwards
    bool mostrou = false;
    session->modal.once(QStringLiteral("TF_Titulo_Pagar_Detalhe_Modalidade"), [&](ui::Form& f) {
        mostrou = true;
        EXPECT_EQ(q.state(), db::DatasetState::Edit);
        EXPECT_EQ(campo(q, "ID_TITULO_PAGAR_MODALIDADE"), QStringLiteral("11"));
        // The window has put the line into edit. The edit is cancelled before the window is
        // closed, so the closing has nothing to ask about unsaved data.
        q.cancel();
        f.close();
    });
    l.SpeedButton2->click();
    EXPECT_TRUE(mostrou);
    // a disabled "Excl&ui", also through its menu item, does nothing
    l.SpeedButton3->setEnabled(false);
    // The third menu item stands for the delete command. No answer is prepared, so a deletion that
    // started in spite of the disabled button would be noticed by its question as well as by the
    // row count.
    l.pmModalidade->items().at(2)->click();
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.titulo_pagar_modalidade")), QStringLiteral("1"));
    // enabled: the base's question, then the line is gone
    l.SpeedButton3->setEnabled(true);
    session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
    l.SpeedButton3->click();
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.titulo_pagar_modalidade")), QStringLiteral("0"));
    EXPECT_TRUE(l.Q_Titulo_Modalidade->isEmpty());
    // "Ad&iciona" through the menu while the button is off: no window, the title into edit, lines read again
    l.SpeedButton1->setEnabled(false);
    ASSERT_EQ(w->Q_TituloPagar->state(), db::DatasetState::Browse);
    // The first menu item still puts the title into edit and reads the lines again, although no
    // line is added. The title therefore has to be cancelled at the end of the test.
    l.pmModalidade->items().at(0)->click();
    EXPECT_EQ(w->Q_TituloPagar->state(), db::DatasetState::Edit);
    EXPECT_TRUE(l.Q_Titulo_Modalidade->active());
    w->Q_TituloPagar->cancel();
}

} // namespace

// ---- the paying bank's exit and "&Atualizar Fornecedor"

namespace {

// Bank 999 does not exist and bank 998 exists without a remittance; both are answered with the
// same message, and the tabs that were shown for 341 disappear. The same field is then emptied,
// set to 0 and given a proper bank, so the exit also has to recover from a refusal.
TEST_F(ModalidadeTest, ThePayingBankExitRefusesABankWithoutRemittanceAndHidesEveryTab)
{
    addTitulo(1);
    exec(QStringLiteral("INSERT INTO talmo_fin.banco (codigo_banco, nome_banco) VALUES (998, 'MOD SEM REMESSA')"));
    addLinha(11, 1, QStringLiteral("codigo_banco_modalidade, modalidade_pagamento"), QStringLiteral("341, '01'"));
    db::Query& q = linhas(1);
    altera(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
        for (const char* banco : {"999", "998"}) {
            q.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).setAsString(QLatin1String(banco));
            session->dialogs.answer(ui::mrOk, QStringLiteral("Banco não Localizado! Por favor, verifique!"));
            // The field's exit is called directly after the value has been set. It hides the tabs
            // before it throws, so after a refusal the user is not left with the tab of the
            // previous bank.
            EXPECT_THROW(m.DBEdit2Exit(), ui::Abort) << banco;
            EXPECT_TRUE(abasVisiveis(m).isEmpty()) << banco;
            EXPECT_EQ(session->dialogs.shown().back().kind, ui::mtError);
        }
        // empty and 0: no look-up, no message, only the tab choice
        for (const char* banco : {"", "0"}) {
            q.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).setAsString(QLatin1String(banco));
            m.DBEdit2Exit();
            EXPECT_TRUE(abasVisiveis(m).isEmpty()) << banco;
        }
        // a bank with its remittance: its layout and its tab
        q.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).setAsString(QStringLiteral("341"));
        m.DBEdit2Exit();
        // The layout is read from the bank register during the exit, and the tab choice for bank
        // 237 depends on it, so the layout has to be known before the tab is chosen.
        EXPECT_EQ(m.leiaute_pagfor, QStringLiteral("CNAB 240"));
        EXPECT_EQ(abasVisiveis(m), QStringList{QStringLiteral("TabItau=Itaú")});
    });
}

// The paying bank's exit may complete the favoured bank but must not overwrite it. The three
// values show where a completion comes from: 237 is stored with the line, 104 belongs to the
// supplier, and 341 is what the user entered.
TEST_F(ModalidadeTest, ThePayingBankExitFillsOnlyAnEmptyFavouredBankSoAChangedOneIsKept)
{
    addTitulo(1);
    addLinha(11, 1, QStringLiteral("codigo_banco_modalidade, modalidade_pagamento, codigo_banco_fornecedor"),
             QStringLiteral("341, '01', 237"));
    db::Query& q = linhas(1);
    altera(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
        q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).setAsString(QStringLiteral("341"));
        m.DBEdit2Exit();
        EXPECT_EQ(campo(q, "CODIGO_BANCO_FORNECEDOR"), QStringLiteral("341"));
        // emptied: the stored one comes back
        q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).clear();
        // On a changed line the stored bank 237 returns, not the supplier's 104. The original
        // value of the line thus goes before the supplier, who is the source for a new line.
        m.DBEdit2Exit();
        EXPECT_EQ(campo(q, "CODIGO_BANCO_FORNECEDOR"), QStringLiteral("237"));
    });
    novo(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
        q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).clear();
        q.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).setAsString(QStringLiteral("341"));
        m.DBEdit2Exit();
        EXPECT_EQ(campo(q, "CODIGO_BANCO_FORNECEDOR"), QStringLiteral("104")); // the supplier's
    });
}

// Which part of the supplier is updated depends on the launch form: a PIX form writes the key type
// and key, the others write the account. The steps build on each other, so the supplier's text
// grows from one comparison to the next.
TEST_F(ModalidadeTest, UpdatingTheSupplierWritesThePixKeyOrTheAccountAndALetterInTheAgencyFails)
{
    addTitulo(1);
    exec(QStringLiteral("UPDATE talmo_mat.fornecedor SET codigo_banco = NULL, codigo_agencia = '0999', digito_agencia = NULL,"
                        " conta_corrente = '777', digito_conta = NULL WHERE codigo_fornecedor = 5001"));
    // concat_ws leaves out null values together with their separator. That is why the supplier
    // with a missing bank and missing digits reads "0999|777|..." and not as a text with empty
    // places.
    const auto fornecedor = [] {
        return value(QStringLiteral("SELECT concat_ws('|', codigo_banco, codigo_agencia, digito_agencia, conta_corrente,"
                                    " digito_conta, tipo_chave, chave_pix) FROM talmo_mat.fornecedor WHERE codigo_fornecedor = 5001"));
    };
    const QString antes = fornecedor();
    addLinha(11, 1,
             QStringLiteral("codigo_banco_modalidade, modalidade_pagamento, tipo_chave, chave_pix, codigo_banco_fornecedor,"
                            " codigo_agencia_fornecedor, digito_agencia_fornecedor, conta_corrente_fornecedor,"
                            " digito_conta_fornecedor"),
             QStringLiteral("41, '45', '01', '51999990000', 341, 1234, '5', 67890, '1'"));
    db::Query& q = linhas(1);
    altera(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
        // "No" changes nothing
        session->dialogs.answer(ui::mrNo, QStringLiteral("Confirma a atualização dos dados referente"));
        m.B_AtualizaCadFornClick();
        EXPECT_EQ(fornecedor(), antes);
        // PIX form: only the key, no message after the question
        q.fieldByName(QStringLiteral("TIPO_CHAVE")).setAsString(QStringLiteral("03"));
        q.fieldByName(QStringLiteral("CHAVE_PIX")).setAsString(QStringLiteral("11144477735"));
        session->dialogs.answer(ui::mrYes, QStringLiteral("Confirma a atualização dos dados referente"));
        const auto vistos = session->dialogs.shown().size();
        m.B_AtualizaCadFornClick();
        // Exactly one more dialog was shown, the question itself. The account form, in contrast,
        // confirms the update with a second message.
        EXPECT_EQ(session->dialogs.shown().size(), vistos + 1);
        EXPECT_EQ(fornecedor(), QStringLiteral("0999|777|03|11144477735"));
        // account form (the PIX line's account was cleared as the window opened)
        q.fieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).setAsString(QStringLiteral("01"));
        // Opening a line with form "45" had emptied the account fields, so they are filled again
        // before the account update is tried.
        q.setFieldValues({QStringLiteral("CODIGO_BANCO_FORNECEDOR"), QStringLiteral("CODIGO_AGENCIA_FORNECEDOR"),
                          QStringLiteral("DIGITO_AGENCIA_FORNECEDOR"), QStringLiteral("CONTA_CORRENTE_FORNECEDOR"),
                          QStringLiteral("DIGITO_CONTA_FORNECEDOR")},
                         {341, QStringLiteral("1234"), QStringLiteral("5"), QStringLiteral("67890"), QStringLiteral("1")});
        session->dialogs.answer(ui::mrYes, QStringLiteral("Confirma a atualização"))
            .answer(ui::mrOk, QStringLiteral("Dados atualizados!"));
        m.B_AtualizaCadFornClick();
        EXPECT_EQ(fornecedor(), QStringLiteral("341|1234|5|67890|1|03|11144477735"));
        // a letter in the agency: the failure message, nothing written
        q.fieldByName(QStringLiteral("CODIGO_AGENCIA_FORNECEDOR")).setAsString(QStringLiteral("12A4"));
        q.fieldByName(QStringLiteral("DIGITO_CONTA_FORNECEDOR")).setAsString(QStringLiteral("9"));
        session->dialogs.answer(ui::mrYes, QStringLiteral("Confirma a atualização"))
            .answer(ui::mrOk, QStringLiteral("Não foi possível atualizar os dados no cad. do forncedor!"));
        // The agency "12A4" cannot be stored and the digit 9 beside it is valid. As the supplier's
        // text stays as it was, the account is written in one statement and not column by column.
        m.B_AtualizaCadFornClick();
        EXPECT_EQ(fornecedor(), QStringLiteral("341|1234|5|67890|1|03|11144477735"));
    });
    // The fixture's clean-up resets the supplier's PIX columns but not the account, and other
    // tests expect bank 104 with account 99887, so the account is restored here.
    exec(QStringLiteral("UPDATE talmo_mat.fornecedor SET codigo_banco = 104, codigo_agencia = '1234', digito_agencia = '5',"
                        " conta_corrente = '99887', digito_conta = '1' WHERE codigo_fornecedor = 5001"));
}

} // namespace

// ---- the favoured-bank fields of the credit sub-tabs

namespace {

// One handler serves the favoured-bank fields of several tabs and picks its rule by the name of
// the field. The calls use fields of Banco do Brasil, Real and SICOOB, whose rules differ for bank
// 1, for an empty bank and for an unknown one.
TEST_F(ModalidadeTest, TheFavouredBankFieldsNameTheBankAndSicoobRefusesAnUnknownOne)
{
    addTitulo(1);
    addLinha(11, 1, QStringLiteral("codigo_banco_modalidade, modalidade_pagamento, codigo_compensacao"),
             QStringLiteral("1, '03', '018'"));
    db::Query& q = linhas(1);
    const QString nome1 = value(QStringLiteral("SELECT nome FROM talmo_fin.banco WHERE codigo_banco = 1"));
    const QString nome237 = value(QStringLiteral("SELECT nome FROM talmo_fin.banco WHERE codigo_banco = 237"));
    altera(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
        // Sets the code in the row without moving the focus, so the exit runs only where the test
        // calls it, with the field name it wants.
        const auto favorecido = [&](const char* banco) {
            q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).setAsString(QLatin1String(banco));
        };
        // Banco do Brasil: the name, and bank 1 empties the clearing code
        favorecido("237");
        m.bancoFavorecidoExit(QStringLiteral("dbeCodBancoForn"));
        EXPECT_EQ(campo(q, "BANCO_CREDITO"), nome237);
        EXPECT_EQ(campo(q, "CODIGO_COMPENSACAO"), QStringLiteral("018"));
        favorecido("1");
        // Paying into the same bank needs no clearing house, so with favoured bank 1 the clearing
        // code "018" is emptied. With bank 237 the step before it kept that code.
        m.bancoFavorecidoExit(QStringLiteral("dbeCodBancoForn"));
        EXPECT_EQ(campo(q, "BANCO_CREDITO"), nome1);
        EXPECT_TRUE(campo(q, "CODIGO_COMPENSACAO").isEmpty());
        // Real: an empty bank clears the name
        favorecido("");
        m.bancoFavorecidoExit(QStringLiteral("dbeCodBancoFornReal"));
        EXPECT_TRUE(campo(q, "BANCO_CREDITO").isEmpty());
        // SICOOB: an unknown bank is refused and its name cleared
        favorecido("237");
        m.bancoFavorecidoExit(QStringLiteral("DBEdit156"));
        EXPECT_EQ(campo(q, "BANCO_CREDITO"), nome237);
        favorecido("999");
        session->dialogs.answer(ui::mrOk, QStringLiteral("Banco do Fornecedor não Localizado! Por favor, verifique!"));
        EXPECT_THROW(m.bancoFavorecidoExit(QStringLiteral("DBEdit156")), ui::Abort);
        // The name is cleared before the refusal is thrown. Otherwise the name of bank 237 would
        // stand beside the unknown code 999.
        EXPECT_TRUE(campo(q, "BANCO_CREDITO").isEmpty());
        // the search over every bank writes the code and names it
        session->modal.once<frame::TF_PesquisaGlobal>([&](frame::TF_PesquisaGlobal& f) {
            EXPECT_EQ(f.ResultField, 2);
            ASSERT_TRUE(f.Query->locate(QStringLiteral("Código"), 237));
            f.DBGrid1->setFocusedRow(f.Query->recNo() - 1);
            f.B_OK->click();
        });
        m.find<ui::SpeedButton>(QStringLiteral("psqBancoBB1"))->click();
        EXPECT_EQ(session->modal.pending(), 0);
        EXPECT_EQ(campo(q, "CODIGO_BANCO_FORNECEDOR"), QStringLiteral("237"));
        EXPECT_EQ(campo(q, "BANCO_CREDITO"), nome237);
    });
}

} // namespace

namespace {

// An Itaú slip line of type 901 whose two bar-code slices (free field, wallet) carry these descriptions.
class ModalidadeFatiasTest : public ModalidadeTest {
protected:
    // The texts given are the descriptions of the slices, which the grid shows to the user. Slice
    // one takes positions 20 to 24 and slice two 25 to 27; the wallet is already stored as "109"
    // while the free field is empty, so both a filled and an empty column appear in the grid.
    db::Query& linhaItau(const char* livre, const char* carteira)
    {
        exec(QStringLiteral("INSERT INTO talmo_fin.config_boleto (sequencial_config_boleto, id_tipo_codbar, ordem, "
                            "descricao, nome_campo, posicao, tamanho, tipo) VALUES (90111, 901, 1, '%1', 'CAMPO_LIVRE', "
                            "20, 5, 0), (90112, 901, 2, '%2', 'CARTEIRA', 25, 3, 0)")
                 .arg(QString::fromUtf8(livre), QString::fromUtf8(carteira)));
        addTitulo(1);
        addLinha(11, 1,
                 QStringLiteral("codigo_banco_modalidade, modalidade_pagamento, codigo_banco_fornecedor, id_tipo_codbar, carteira"),
                 QStringLiteral("341, '31', 341, 901, '109'"));
        return linhas(1);
    }
};

// The caption beside the code depends on the layout chosen in the radio group, while the state
// model is applied again on many occasions, a refused save among them. If the model kept the old
// caption, it would fall back to "Código de Barra" although the typed line is still chosen.
TEST_F(ModalidadeFatiasTest, TheSlipCaptionFollowsTheLayoutAfterARefusedSaveAndTheGridShowsCaptionedColumns)
{
    db::Query& q = linhaItau("Nosso Número", "Carteira");
    altera(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
        auto* legenda = m.find<ui::Label>(QStringLiteral("lblCodBarItau"));
        m.find<ui::RadioGroup>(QStringLiteral("rgTipoLayoutItau"))->setItemIndex(1);
        m.leiauteBoletoClick(QStringLiteral("TabItau"));
        EXPECT_EQ(legenda->caption(), QStringLiteral("Linha Digitável"));
        // a save refused by the line checks applies the model again: the caption stays with the choice
        q.fieldByName(QStringLiteral("VALOR")).setAsString(QStringLiteral("100.01"));
        session->dialogs.answer(ui::mrOk, QStringLiteral("O valor a pagar não pode ser maior que o valor do título!"));
        EXPECT_THROW(m.B_GravaClick(), ui::Abort);
        // Applying the model once more by hand is the step that would bring an outdated caption
        // back. The radio group is checked with it, since caption and choice must go together.
        m.aplicaEstado();
        EXPECT_EQ(m.find<ui::RadioGroup>(QStringLiteral("rgTipoLayoutItau"))->itemIndex(), 1);
        EXPECT_EQ(legenda->caption(), QStringLiteral("Linha Digitável"));
        m.find<ui::RadioGroup>(QStringLiteral("rgTipoLayoutItau"))->setItemIndex(0);
        m.leiauteBoletoClick(QStringLiteral("TabItau"));
        m.aplicaEstado();
        EXPECT_EQ(legenda->caption(), QStringLiteral("Código de Barra"));
        // the grid names each slice by its description; the column name stays out of sight
        auto* grade = m.find<ui::DBGrid>(QStringLiteral("grdCamposBoletoTabItau"));
        ASSERT_NE(grade, nullptr);
        QStringList titulos;
        // Hidden columns are left out on purpose: the grid also has the column name in its data,
        // which the copying back needs, but the user is to see the description and the value.
        for (int i = 0; i < grade->columnCount(); ++i)
            if (grade->column(i)->visible())
                titulos << grade->column(i)->caption() + QLatin1Char('=') + grade->column(i)->fieldName();
        EXPECT_EQ(titulos, QStringList({QStringLiteral("Campo=DESCRICAO_CAMPO"), QStringLiteral("Valor=VALOR_CAMPO")}));
        ASSERT_TRUE(m.Q_Grid->active());
        QStringList descricoes;
        for (m.Q_Grid->first(); !m.Q_Grid->eof(); m.Q_Grid->next())
            descricoes << m.Q_Grid->fieldByName(QStringLiteral("DESCRICAO_CAMPO")).asString();
        descricoes.sort();
        EXPECT_EQ(descricoes, QStringList({QStringLiteral("Carteira"), QStringLiteral("Nosso Número")}));
    });
}

// Leaving a grid row is enough to store it in the line; no button is involved. The handler also
// runs for the row arrived at, so an empty text column turns from null into a blank merely by
// moving over it.
TEST_F(ModalidadeFatiasTest, MovingInTheSlipGridCopiesTheRowLeftIntoTheLine)
{
    db::Query& q = linhaItau("A Livre", "B Carteira");
    altera(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
        // The grid is built without a slip being read, so its values are those already in the
        // line. Filling the grid moves through its rows as well, and this must not set off the
        // copying.
        m.MontaGridCamposBoleto();
        // building the grid wrote nothing into the line
        EXPECT_EQ(q.state(), db::DatasetState::Edit);
        EXPECT_EQ(campo(q, "CARTEIRA"), QStringLiteral("109"));
        EXPECT_TRUE(campo(q, "CAMPO_LIVRE").isEmpty());
        ASSERT_TRUE(m.Q_Grid->locate(QStringLiteral("NOME_CAMPO"), QStringLiteral("CARTEIRA")));
        m.Q_Grid->edit();
        m.Q_Grid->fieldByName(QStringLiteral("VALOR_CAMPO")).setAsString(QStringLiteral("175"));
        // There are two rows, and the wallet may be either of them. The cursor is moved to the
        // other one in the direction that exists; a move past the end would leave no row.
        if (m.Q_Grid->recNo() == 1)
            m.Q_Grid->next();
        else
            m.Q_Grid->prior();
        EXPECT_EQ(campo(q, "CARTEIRA"), QStringLiteral("175")) << "the row left";
        // the row arrived at is copied too: its " " of an empty text column is written as a blank
        EXPECT_EQ(campo(q, "CAMPO_LIVRE"), QStringLiteral(" "));
    });
}

// Emptying the text field is separate from emptying the line. The slip that was cut stays in the
// row and in the grid, so the user can scan another code without losing the values of the last one
// beforehand.
TEST_F(ModalidadeFatiasTest, TheSlipClearButtonEmptiesOnlyTheCodeFieldAndFocusesIt)
{
    db::Query& q = linhaItau("Livre", "Carteira");
    altera(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
        auto* codigo = m.find<ui::Edit>(QStringLiteral("edtCodBarItau"));
        codigo->setText(QStringLiteral("34191432900000000001751234567840810536789000"));
        int enter = 13;
        m.codigoBoletoKeyDown(QStringLiteral("TabItau"), enter);
        const QString livre = campo(q, "CAMPO_LIVRE");
        const QString carteira = campo(q, "CARTEIRA");
        // Positions 20 to 24 of the code are "17512", and the wallet gets the three characters
        // behind them, replacing the stored "109". Both values are remembered for the comparison
        // after the click.
        ASSERT_EQ(livre, QStringLiteral("17512"));
        ASSERT_EQ(m.Q_Grid->recordCount(), 2);
        // The focus is first moved to another field; otherwise the code field might still have it
        // from before and the check after the click would prove nothing.
        m.find<ui::DBEdit>(QStringLiteral("edtValorcbFormaLancItau"))->setFocus();
        m.find<ui::SpeedButton>(QStringLiteral("SpeedButton22"))->click();
        EXPECT_TRUE(codigo->text().isEmpty());
        EXPECT_TRUE(codigo->focused());
        EXPECT_EQ(campo(q, "CAMPO_LIVRE"), livre);
        EXPECT_EQ(campo(q, "CARTEIRA"), carteira);
        EXPECT_EQ(m.Q_Grid->recordCount(), 2);
        QStringList valores;
        for (m.Q_Grid->first(); !m.Q_Grid->eof(); m.Q_Grid->next())
            valores << m.Q_Grid->fieldByName(QStringLiteral("VALOR_CAMPO")).asString();
        valores.sort();
        QStringList esperados{livre, carteira};
        esperados.sort();
        EXPECT_EQ(valores, esperados);
    });
}

// Leaving the slip's bank field is harmless as long as the bank is the same, but a changed bank
// brings its default bar-code type. The test goes through no change, a change to 341, a type
// picked by hand, and a change to a bank without a default.
TEST_F(ModalidadeTest, TheSlipBankTakesItsDefaultTypeOnlyWhenItChangedAndNamesTheBank)
{
    addTitulo(1);
    addLinha(11, 1, QStringLiteral("codigo_banco_modalidade, modalidade_pagamento, codigo_banco_fornecedor, id_tipo_codbar"),
             QStringLiteral("1, '31', 237, 903"));
    db::Query& q = linhas(1);
    const QString nome341 = value(QStringLiteral("SELECT nome_banco FROM talmo_fin.banco WHERE codigo_banco = 341"));
    altera(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
        saiDoBanco(m);
        auto* banco = m.find<ui::DBEdit>(QStringLiteral("dbtCodBancoFornBB"));
        // The label's name is made of a fixed beginning and the name of the bank tab, since the
        // same entry is built for several tabs.
        auto* nome = m.find<ui::Label>(QStringLiteral("lblNomeBancoBoleto") + QStringLiteral("TabBrasil"));
        ASSERT_NE(nome, nullptr);
        // the bank as opened: the stored type stays
        m.bancoBoletoExit(QStringLiteral("TabBrasil"));
        EXPECT_EQ(q.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).asInteger(), 903);
        // 237 → 341: 341's default type
        q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).setValue(341);
        ASSERT_EQ(banco->text(), QStringLiteral("341"));
        m.bancoBoletoExit(QStringLiteral("TabBrasil"));
        EXPECT_EQ(q.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).asInteger(), 901);
        // After the change the remembered bank is brought up to date. Without that, each further
        // exit would count as a change and replace a type that the user had picked.
        EXPECT_EQ(m.NovoCodBanco, 341);
        EXPECT_EQ(nome->caption(), nome341);
        EXPECT_EQ(m.find<ui::Label>(QStringLiteral("lblTipoCodBarBB"))->caption(), QStringLiteral("PADRAO ITAU"));
        m.aplicaEstado();
        EXPECT_EQ(nome->caption(), nome341) << "the name survives the model";
        // leaving again unchanged keeps a type the user chose
        q.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).setValue(902);
        m.bancoBoletoExit(QStringLiteral("TabBrasil"));
        EXPECT_EQ(q.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).asInteger(), 902);
        // the search over every bank writes the code and runs the exit
        escolhe(2, QStringLiteral("Código"), 237);
        ui::testing::focus(banco);
        ui::testing::pressKey(ui::VK_F3, 0, banco);
        EXPECT_EQ(session->modal.pending(), 0);
        EXPECT_EQ(campo(q, "CODIGO_BANCO_FORNECEDOR"), QStringLiteral("237"));
        EXPECT_EQ(m.NovoCodBanco, 237);
        // The bank did change here, from 341 to 237, but the default is 0 and so nothing is
        // written. Type 902 remains, although it belongs to bank 341.
        EXPECT_EQ(q.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).asInteger(), 902) << "237 has no default type";
        // every slip entry opens the bank register
        for (const char* aba : {"TabBrasil", "TabItau", "TbSSicoob", "tabSafra"})
            EXPECT_NE(m.find<ui::SpeedButton>(QStringLiteral("btnCadastrarBancos") + QLatin1String(aba)), nullptr) << aba;
    });
}

// The INSS code is looked up when its field is left and gives the parameter's key and description.
// The searches write the code first and then run the same exit, so the three columns cannot drift
// apart.
TEST_F(ModalidadeTest, TheInssCodeNamesItsParameterAndTheGpsSearchesWriteTheirColumn)
{
    exec(QStringLiteral("INSERT INTO talmo_rh.parametro_pagamento_inss (id_parametro_pagamento_inss, codigo, descricao) "
                        "VALUES (9801, '2100', 'MOD EMPRESAS EM GERAL') ON CONFLICT DO NOTHING"));
    addTitulo(1);
    addLinha(11, 1, QStringLiteral("codigo_banco_modalidade, modalidade_pagamento"), QStringLiteral("409, '07'"));
    db::Query& q = linhas(1);
    altera(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
        q.fieldByName(QStringLiteral("CODIGO_PARAMETRO_PAG_INSS")).setAsString(QStringLiteral("2100"));
        m.codigoInssExit();
        EXPECT_EQ(campo(q, "ID_PARAMETRO_PAGAMENTO_INSS"), QStringLiteral("9801"));
        EXPECT_EQ(campo(q, "DESCRICAO_PARAMETRO_PAG_INSS"), QStringLiteral("MOD EMPRESAS EM GERAL"));
        // 0 looks nothing up
        q.fieldByName(QStringLiteral("CODIGO_PARAMETRO_PAG_INSS")).setAsString(QStringLiteral("0"));
        // With 0 the exit leaves the key found earlier as it is. It neither looks anything up nor
        // clears the columns that belong to the former code.
        m.codigoInssExit();
        EXPECT_EQ(campo(q, "ID_PARAMETRO_PAGAMENTO_INSS"), QStringLiteral("9801"));
        // the INSS search answers the code (first column) and runs the exit
        escolhe(1, QStringLiteral("Código"), QStringLiteral("2100"));
        // The key is emptied so that its return proves that the exit has run after the search, and
        // not merely that the old value is still there.
        q.fieldByName(QStringLiteral("ID_PARAMETRO_PAGAMENTO_INSS")).clear();
        m.pesquisaCodigoInssClick();
        EXPECT_EQ(campo(q, "CODIGO_PARAMETRO_PAG_INSS"), QStringLiteral("2100"));
        EXPECT_EQ(campo(q, "ID_PARAMETRO_PAGAMENTO_INSS"), QStringLiteral("9801"));
        // Unibanco's tax sub-tab: the GPS list gives the document type (third column) and the revenue code (first)
        const auto escolhe = [&](int coluna) {
            // One search list serves two buttons that take different columns from it, so the
            // expected result column is a parameter. Inside this block the name hides the
            // fixture's helper of the same name.
            session->modal.once<frame::TF_PesquisaGlobal>([coluna](frame::TF_PesquisaGlobal& f) {
                EXPECT_EQ(f.ResultField, coluna);
                EXPECT_EQ(f.Query->recordCount(), int(finance::codigosGps().size()));
                ASSERT_TRUE(f.Query->locate(QStringLiteral("Código"), 2208));
                f.DBGrid1->setFocusedRow(f.Query->recNo() - 1);
                f.B_OK->click();
            });
        };
        escolhe(3);
        m.find<ui::SpeedButton>(QStringLiteral("psqTipoDocumentoTribUnb"))->click();
        escolhe(1);
        m.find<ui::SpeedButton>(QStringLiteral("psqCodPagGPSUnb"))->click();
        EXPECT_EQ(session->modal.pending(), 0);
        EXPECT_EQ(campo(q, "CODIGO_RECEITA_TRIBUTO"), QStringLiteral("2208"));
        QString tipo;
        // The expected document type is looked up in the C++ table, so the check compares the SQL
        // list with that table and does not need to be changed when the table is.
        for (const finance::CodigoGps& g : finance::codigosGps())
            if (g.codigo == 2208)
                tipo = QLatin1String(g.tipoDocumento);
        EXPECT_EQ(campo(q, "TIPO_DOCUMENTO"), tipo);
    });
    exec(QStringLiteral("DELETE FROM talmo_rh.parametro_pagamento_inss WHERE id_parametro_pagamento_inss = 9801"));
}

} // namespace

namespace {

// The launch form of the line changed and the dispatcher run, as a pick in the tab's combo does.
void formaLancamento(TF_Titulo_Pagar_Detalhe_Modalidade& m, db::Query& q, const char* mp)
{
    // The row is changed before the dispatcher runs because the dispatcher reads the launch form
    // from the row. What it leaves behind is kept for the next call, and several tests depend on
    // that.
    q.fieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).setAsString(QLatin1String(mp));
    m.MostraFormaLancamento();
}

// The forms are applied one after another to the same open window, so what is visible is the
// result of the whole sequence. Some rules replace the sub-tabs, some add one to them, and an
// unknown code changes nothing; the expected lists follow from the order of the calls.
TEST_F(ModalidadeTest, ItauRulesShowTheSubTabOfEachClassAndPixAddsItsSubTab)
{
    addTitulo(1);
    addLinha(11, 1, QStringLiteral("codigo_banco_modalidade, modalidade_pagamento"), QStringLiteral("341, '01'"));
    db::Query& q = linhas(1);
    const QStringList subAbas = {QStringLiteral("TabCreditoCCItau"), QStringLiteral("TabDupBancariaItau"),
                                 QStringLiteral("TabTributoItau"), QStringLiteral("TabIpvaItau"), QStringLiteral("tbPIX")};
    altera(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
        // Joins the names of the visible sub-tabs in a fixed order, which makes the expected state
        // a single readable text.
        const auto visiveis = [&] {
            QStringList v;
            for (const QString& a : subAbas)
                if (m.estado.visivel(a))
                    v << a;
            return v.join(QLatin1Char(' '));
        };
        const auto ativa = [&] { return m.estado.paginaAtiva(QStringLiteral("pgFormaLancItau")); };
        formaLancamento(m, q, "01");
        EXPECT_EQ(visiveis(), QStringLiteral("TabCreditoCCItau"));
        EXPECT_EQ(ativa(), QStringLiteral("TabCreditoCCItau"));
        EXPECT_TRUE(m.estado.visivel(QStringLiteral("pnlDadosFavorecidoItau")));
        // tax after credit: the credit sub-tab stays beside it, the identification block goes
        formaLancamento(m, q, "16");
        // Showing a tax form does not hide the credit sub-tab that the step before had opened, but
        // it does come to the front. A slip form, further down, leaves its own sub-tab alone in
        // view.
        EXPECT_EQ(visiveis(), QStringLiteral("TabCreditoCCItau TabTributoItau"));
        EXPECT_EQ(ativa(), QStringLiteral("TabTributoItau"));
        EXPECT_TRUE(m.estado.visivel(QStringLiteral("pnlFavorecidoItau")));
        EXPECT_FALSE(m.estado.visivel(QStringLiteral("pnlDadosFavorecidoItau")));
        EXPECT_TRUE(m.estado.visivel(QStringLiteral("pnlCodigoPagamento")));
        EXPECT_TRUE(m.estado.visivel(QStringLiteral("pnlNumReferenciaItau")));
        EXPECT_FALSE(m.estado.visivel(QStringLiteral("pnlHonorarioItau")));
        EXPECT_EQ(m.estado.legenda(QStringLiteral("lblExercicioItau")), QStringLiteral("Exercício (DDMMAAAA)"));
        // Form "22" sits on the same sub-tab as "16" and exchanges its panels: fees and instalment
        // appear, payment code and other entities go, and the caption changes from a full date to
        // month and year.
        formaLancamento(m, q, "22");
        EXPECT_TRUE(m.estado.visivel(QStringLiteral("pnlHonorarioItau")));
        EXPECT_TRUE(m.estado.visivel(QStringLiteral("pnlParcelaTributoItau")));
        EXPECT_FALSE(m.estado.visivel(QStringLiteral("pnlCodigoPagamento")));
        EXPECT_FALSE(m.estado.visivel(QStringLiteral("pnlValorOutrasEntidadesItau")));
        EXPECT_EQ(m.estado.legenda(QStringLiteral("lblExercicioItau")), QStringLiteral("Exercício (MMAAAA)"));
        // the slip class: the payer panel for 30 and 31 only
        formaLancamento(m, q, "30");
        EXPECT_EQ(visiveis(), QStringLiteral("TabDupBancariaItau"));
        EXPECT_TRUE(m.estado.visivel(QStringLiteral("pnlPagadorItau")));
        formaLancamento(m, q, "13");
        EXPECT_FALSE(m.estado.visivel(QStringLiteral("pnlPagadorItau")));
        formaLancamento(m, q, "27");
        EXPECT_EQ(visiveis(), QStringLiteral("TabIpvaItau"));
        // PIX: its sub-tab added, the credit sub-tab and the active page left as they were
        formaLancamento(m, q, "01");
        // The block is hidden by hand, a state no rule has produced at this point. If the PIX rule
        // set the flag either way, the check after form "45" would reveal it.
        m.estado.setVisivel(QStringLiteral("pnlFavorecidoItau"), false);
        formaLancamento(m, q, "45");
        EXPECT_EQ(visiveis(), QStringLiteral("TabCreditoCCItau tbPIX"));
        EXPECT_EQ(ativa(), QStringLiteral("TabCreditoCCItau"));
        EXPECT_FALSE(m.estado.visivel(QStringLiteral("pnlFavorecidoItau"))) << "the favoured block is left alone";
        EXPECT_FALSE(m.estado.habilitado(QStringLiteral("memoQRCode")));
        EXPECT_TRUE(m.estado.habilitado(QStringLiteral("cxTipoChave")));
        EXPECT_TRUE(m.estado.habilitado(QStringLiteral("memoChave")));
        formaLancamento(m, q, "47");
        // The two PIX forms open opposite fields: "45" the key, "47" the QR text. Switching from
        // one to the other must therefore close as well as open.
        EXPECT_TRUE(m.estado.habilitado(QStringLiteral("memoQRCode")));
        EXPECT_FALSE(m.estado.habilitado(QStringLiteral("memoChave")));
        // a code no class lists leaves the sub-tabs, blocks and payer as they were
        formaLancamento(m, q, "30");
        const QString antes = visiveis();
        // Code "99" belongs to none of the classes. It comes after form "30", so the slip sub-tab
        // and the payer panel have to stay exactly as that form left them.
        formaLancamento(m, q, "99");
        EXPECT_EQ(visiveis(), antes);
        EXPECT_EQ(ativa(), QStringLiteral("TabDupBancariaItau"));
        EXPECT_TRUE(m.estado.visivel(QStringLiteral("pnlPagadorItau")));
        // the favoured account is closed for "02" and "10" only
        for (const char* mp : {"02", "10", "03"}) {
            formaLancamento(m, q, mp);
            EXPECT_EQ(m.estado.habilitado(QStringLiteral("dbCcFornItau")), QLatin1String(mp) == QLatin1String("03")) << mp;
            EXPECT_EQ(m.estado.habilitado(QStringLiteral("lblDigAgFornItau")), QLatin1String(mp) == QLatin1String("03")) << mp;
        }
    });
}

TEST_F(ModalidadeTest, TheCommonTailFillsItauPayerAndDrawerOfAChangedLineOnlyWhereEmpty)
{
    addTitulo(1);
    const QString colunas = QStringLiteral("codigo_banco_modalidade, modalidade_pagamento, razao_social_favorecido, "
                                           "tipo_pessoa_favorecido, cnpj_cpf_favorecido, razao_social_sacador, "
                                           "cnpj_cpf_sacador, razao_social_pagador");
    addLinha(11, 1, colunas, QStringLiteral("341, '01', 'FULANO LTDA', 'J', '11.222.333/0001-81', NULL, NULL, NULL"));
    addLinha(12, 1, colunas,
             QStringLiteral("341, '01', 'FULANO LTDA', 'J', '11.222.333/0001-81', 'OUTRO SACADOR', '22.333.444/0001-81', "
                            "'OUTRO PAGADOR'"));
    // The expected payer is read from the company of the title, joined in the same order in which
    // the row's columns are joined below.
    const QString empresa = value(QStringLiteral(
        "SELECT e.razao_social || '|' || e.tipo_pessoa || '|' || e.cgc FROM talmo_fis.empresa e "
        "JOIN talmo_fin.titulo_pagar t ON t.codigo_empresa_local = e.codigo_empresa WHERE t.sequencial_titulo_pagar = 1"));
    ASSERT_FALSE(empresa.isEmpty());
    struct Caso {
        qint64 linha;
        const char* sacador;
        const char* pagador;
    };
    for (const Caso c : {Caso{11, "FULANO LTDA|J|11.222.333/0001-81", nullptr},
                         Caso{12, "OUTRO SACADOR||22.333.444/0001-81", "OUTRO PAGADOR||"}}) {
        db::Query& q = linhas(1);
        ASSERT_TRUE(q.locate(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE"), c.linha));
        altera(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade&) {
            EXPECT_EQ(campo(q, "RAZAO_SOCIAL_SACADOR") + "|" + campo(q, "TIPO_PESSOA_SACADOR") + "|"
                          + campo(q, "CNPJ_CPF_SACADOR"),
                      QLatin1String(c.sacador))
                << c.linha;
            EXPECT_EQ(campo(q, "RAZAO_SOCIAL_PAGADOR") + "|" + campo(q, "TIPO_PESSOA_PAGADOR") + "|"
                          + campo(q, "CNPJ_CPF_PAGADOR"),
                      c.pagador ? QLatin1String(c.pagador) : empresa)
                << c.linha;
        });
    }
}

// The model keeps one flag per control and does not look at the parents. A panel thus counts as
// visible although the tab around it is hidden, and the common last step rests on this reading;
// asking for what is really on the screen would leave the new line without its favoured party.
TEST_F(ModalidadeTest, APanelInsideAHiddenBankTabStillCountsAsVisibleForTheCommonTail)
{
    addTitulo(1);
    db::Query& q = linhas(1);
    // The line is born with bank 341 and form "01", so the Itaú rules apply from the first
    // dispatch and no bank has to be typed.
    q.afterInsert = [](db::Dataset& d) {
        d.fieldByName(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE")).setValue(qint64(99));
        d.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).setValue(341);
        d.fieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).setAsString(QStringLiteral("01"));
    };
    novo(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
        // the Itaú tab shown, the Banco do Brasil tab hidden with its favoured panels still flagged visible
        EXPECT_TRUE(m.estado.visivel(QStringLiteral("TabItau")));
        EXPECT_FALSE(m.estado.visivel(QStringLiteral("TabBrasil")));
        EXPECT_TRUE(m.estado.visivel(QStringLiteral("pnlFavorecidoBB")));
        EXPECT_TRUE(m.estado.visivel(QStringLiteral("pnlDadosFavorecidoBB")));
        // so the new Itaú line takes the supplier's name and identification like the listed tabs
        const db::Query& t = *w->Q_TituloPagar;
        // Each comparison with the title is paired with a check that the value is not empty, as
        // two empty texts would be equal as well.
        EXPECT_EQ(campo(q, "RAZAO_SOCIAL_FAVORECIDO"), t.fieldByName(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")).asString());
        EXPECT_FALSE(campo(q, "RAZAO_SOCIAL_FAVORECIDO").isEmpty());
        EXPECT_EQ(campo(q, "CNPJ_CPF_FAVORECIDO"), t.fieldByName(QStringLiteral("CGC_FORNECEDOR")).asString());
        EXPECT_FALSE(campo(q, "CNPJ_CPF_FAVORECIDO").isEmpty());
    });
}

// Each text in the table lists the indices of the options that are enabled, so "0258" means
// options 0, 2, 5 and 8 and an empty text means none. The forms run in one window for each bank,
// which also shows that a rule switches off what the previous one had switched on.
TEST_F(ModalidadeTest, TheServiceTypeOptionsOfItauAndBradescoFollowTheLaunchForm)
{
    addTitulo(1);
    addLinha(11, 1, QStringLiteral("codigo_banco_modalidade, modalidade_pagamento"), QStringLiteral("341, '01'"));
    addLinha(12, 1, QStringLiteral("codigo_banco_modalidade, modalidade_pagamento"), QStringLiteral("237, '01'"));
    db::Query& q = linhas(1);
    // Per launch form, the enabled options (0-8) of the service type and (by value) of the slip service type,
    // read off the option columns of the two banks.
    const struct {
        const char* mp;
        const char* itau;
        const char* itauDup;
        const char* bradesco;
        const char* bradescoDup;
    } casos[] = {
        {"01", "01245678", "", "01245678", ""},
        {"03", "01245678", "", "01245678", ""},
        {"04", "", "", "4", ""},
        {"05", "0258", "", "0258", ""},
        {"06", "28", "", "8", ""},
        {"07", "28", "", "", ""},
        {"10", "01245678", "", "01245678", ""},
        {"13", "28", "20 98", "", "98"},
        {"16", "3", "", "3", ""},
        {"19", "3", "22", "3", "22"},
        {"28", "3", "22", "", "22"},
        {"29", "3", "", "", ""},
        {"30", "28", "20 98", "28", "20 98"},
        {"43", "28", "", "28", ""},
        {"60", "4", "", "", ""},
        {"99", "", "", "", ""},
    };
    // Collects the enabled options from 0 to 8 as digits in one text. Nine single-digit indices
    // are enough here, since the options from 9 on are checked separately.
    const auto opcoes = [](const TF_Titulo_Pagar_Detalhe_Modalidade& m, const QString& grupo) {
        QString s;
        for (int i = 0; i < 9; ++i)
            if (m.estado.itemHabilitado(grupo, i))
                s += QString::number(i);
        return s;
    };
    // Works like the helper above but gives the stored values instead of the indices, because the
    // slip groups have values such as "20" and "98" that say more in a failed comparison.
    const auto valores = [](const TF_Titulo_Pagar_Detalhe_Modalidade& m, const QString& grupo) {
        // the slip groups of these tabs list "20", "98" and "22" in that order
        QStringList v;
        const char* const ordem[] = {"20", "98", "22"};
        for (int i = 0; i < 3; ++i)
            if (m.estado.itemHabilitado(grupo, i))
                v << QLatin1String(ordem[i]);
        return v.join(QLatin1Char(' '));
    };
    for (qint64 id : {11, 12}) {
        ASSERT_TRUE(q.locate(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE"), id));
        altera(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
            const bool itau = id == 11;
            const QString sufixo = itau ? QStringLiteral("Itau") : QStringLiteral("Bradesco");
            for (const auto& c : casos) {
                SCOPED_TRACE((sufixo + QLatin1Char(0x20) + QLatin1String(c.mp)).toStdString());
                formaLancamento(m, q, c.mp);
                EXPECT_EQ(opcoes(m, QStringLiteral("rgTipoServico") + sufixo), QLatin1String(itau ? c.itau : c.bradesco));
                EXPECT_EQ(valores(m, QStringLiteral("rgTipoServicoDup") + sufixo),
                          QLatin1String(itau ? c.itauDup : c.bradescoDup));
            }
            // options from 9 on are never touched, whatever the launch form
            for (int mp = 1; mp <= 99; ++mp) {
                // Form numbers are padded to two digits, so 1 becomes "01" as the rules expect.
                // The temporary byte array lives until the call has ended, which is long enough
                // for the pointer passed to it.
                formaLancamento(m, q, QStringLiteral("%1").arg(mp, 2, 10, QLatin1Char('0')).toLatin1().constData());
                for (int i = 9; i < 17; ++i)
                    EXPECT_TRUE(m.estado.itemHabilitado(QStringLiteral("rgTipoServico") + sufixo, i)) << mp << " " << i;
            }
        });
    }
}

// With the CNAB 240 layout each class shows its sub-tab alone. Forms "21", "23", "24" and "26"
// have no sub-tab rule, and as "25" ran just before, the vehicle-tax page is still there after
// them.
TEST_F(ModalidadeTest, BradescoCnab240RulesShowTheSubTabAndPixSwapsTheKeyAndQrFields)
{
    addTitulo(1);
    addLinha(11, 1, QStringLiteral("codigo_banco_modalidade, modalidade_pagamento"), QStringLiteral("237, '01'"));
    db::Query& q = linhas(1);
    const QStringList subAbas = {QStringLiteral("TabCreditoCCBradesco"), QStringLiteral("TabDupBancariaBradesco"),
                                 QStringLiteral("TabTributoBradesco"), QStringLiteral("TabIpvaBradeco"),
                                 QStringLiteral("TabContasTributosComCodigoBarras"), QStringLiteral("TabPix")};
    altera(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
        // The tab for bank 237 depends on the layout, so the test stops at once if the bank
        // register does not give "CNAB 240"; the control names below exist for that tab.
        ASSERT_EQ(m.leiaute_pagfor, QStringLiteral("CNAB 240"));
        const auto visiveis = [&] {
            QStringList v;
            for (const QString& a : subAbas)
                if (m.estado.visivel(a))
                    v << a;
            return v.join(QLatin1Char(' '));
        };
        formaLancamento(m, q, "25");
        EXPECT_EQ(visiveis(), QStringLiteral("TabIpvaBradeco"));
        EXPECT_FALSE(m.estado.visivel(QStringLiteral("pnlDadosFavorecidoBradesco")));
        for (const char* mp : {"21", "23", "24", "26"}) {
            formaLancamento(m, q, mp);
            EXPECT_EQ(visiveis(), QStringLiteral("TabIpvaBradeco")) << mp << " leaves the sub-tabs";
        }
        // the bills sub-tab opens in the bar-code layout
        formaLancamento(m, q, "11");
        EXPECT_EQ(visiveis(), QStringLiteral("TabContasTributosComCodigoBarras"));
        // The reader's field is writable and the first block closed as soon as the bills sub-tab
        // appears. The layout is set by the rule itself, without a click on the radio group.
        EXPECT_FALSE(m.estado.somenteLeitura(QStringLiteral("edtCodBarraBradescoCtaTriComCodigoBarra")));
        EXPECT_TRUE(m.estado.somenteLeitura(QStringLiteral("edtLinDig1BradescoCtaTriComCodigoBarra")));
        formaLancamento(m, q, "18");
        EXPECT_EQ(visiveis(), QStringLiteral("TabTributoBradesco"));
        EXPECT_TRUE(m.estado.visivel(QStringLiteral("pnlReceitaTributoBradesco")));
        EXPECT_FALSE(m.estado.visivel(QStringLiteral("pnlCodigoPagamentoBradesco")));
        // 45 then 47: PIX alone, the key fields and the QR field swap, the purpose back to its first item
        auto* finalidade = m.find<ui::DBRadioGroup>(QStringLiteral("cxDBRG_tipo_do_pagamento"));
        ASSERT_FALSE(finalidade->values.isEmpty());
        // The purpose is moved to the last item of the list first, so its return to the first one
        // can be seen. The same is done again before "47", because the step for "45" has already
        // reset it.
        q.fieldByName(QStringLiteral("FINALIDADE_DOC")).setAsString(finalidade->values.last());
        formaLancamento(m, q, "45");
        EXPECT_EQ(visiveis(), QStringLiteral("TabPix"));
        EXPECT_EQ(m.estado.paginaAtiva(QStringLiteral("pgFormaLancBradesco")), QStringLiteral("TabPix"));
        EXPECT_TRUE(m.estado.habilitado(QStringLiteral("DBM_chave_pix")));
        EXPECT_TRUE(m.estado.habilitado(QStringLiteral("cxDBRG_tipo_chave_pix")));
        EXPECT_FALSE(m.estado.habilitado(QStringLiteral("DBM_pix_qrcode")));
        EXPECT_EQ(campo(q, "FINALIDADE_DOC"), finalidade->values.first());
        q.fieldByName(QStringLiteral("FINALIDADE_DOC")).setAsString(finalidade->values.last());
        formaLancamento(m, q, "47");
        EXPECT_EQ(visiveis(), QStringLiteral("TabPix"));
        EXPECT_FALSE(m.estado.habilitado(QStringLiteral("DBM_chave_pix")));
        EXPECT_TRUE(m.estado.habilitado(QStringLiteral("DBM_pix_qrcode")));
        EXPECT_EQ(campo(q, "FINALIDADE_DOC"), finalidade->values.first());
        // the dispatcher's frame hides the PIX sub-tab again for another launch form
        formaLancamento(m, q, "01");
        // Leaving the PIX forms must hide their sub-tab again. The two lines below look at the tab
        // sheets themselves and confirm that the model reached them.
        EXPECT_EQ(visiveis(), QStringLiteral("TabCreditoCCBradesco"));
        EXPECT_TRUE(m.find<ui::TabSheet>(QStringLiteral("TabCreditoCCBradesco"))->tabVisible());
        EXPECT_FALSE(m.find<ui::TabSheet>(QStringLiteral("TabPix"))->tabVisible());
    });
}

// Any layout other than the exact "CNAB 240" leads bank 237 to the older tab with its own pages. A
// changed line and a new one are compared, because a few defaults are written into a new line
// only.
TEST_F(ModalidadeTest, PagForRulesShowThePageOfTheLaunchFormAndANewLinesDefaults)
{
    addTitulo(1);
    exec(QStringLiteral("UPDATE talmo_fin.banco SET leiaute_pagfor = 'PAGFOR' WHERE codigo_banco = 237"));
    addLinha(11, 1, QStringLiteral("codigo_banco_modalidade, modalidade_pagamento, campo_livre"),
             QStringLiteral("237, '01', 'X'"));
    db::Query& q = linhas(1);
    const char* const paginas[] = {"TabSheet_cc", "TabSheet_doc", "TabSheet_terceiro", "TabSheet_ChequeOp", "TabDDA"};
    // Writes one sign for each of the five pages in the order of the list, "+" for visible. The
    // text "--+-+" thus means the third-party page and the DDA page together.
    const auto mostradas = [&](const TF_Titulo_Pagar_Detalhe_Modalidade& m) {
        QString s;
        for (const char* p : paginas)
            s += m.estado.visivel(QLatin1String(p)) ? QLatin1Char('+') : QLatin1Char('-');
        return s;
    };
    altera(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
        ASSERT_EQ(m.leiaute_pagfor, QStringLiteral("PAGFOR"));
        EXPECT_TRUE(m.estado.visivel(QStringLiteral("TabBradesco")));
        formaLancamento(m, q, "05");
        // Forms that share a page change its caption: "05" shows the account page as a real-time
        // credit, and "07" the document page as a TED.
        EXPECT_EQ(mostradas(m), QStringLiteral("+----"));
        EXPECT_EQ(m.estado.legenda(QStringLiteral("TabSheet_cc")), QStringLiteral("Crédito em Conta Corrente Real Time"));
        formaLancamento(m, q, "07");
        EXPECT_EQ(mostradas(m), QStringLiteral("-+---"));
        EXPECT_EQ(m.estado.legenda(QStringLiteral("TabSheet_doc")), QStringLiteral("TED CIP"));
        EXPECT_EQ(campo(q, "CAMPO_LIVRE"), QStringLiteral("X")) << "an existing line keeps its DOC kind";
        formaLancamento(m, q, "01");
        EXPECT_TRUE(campo(q, "TIPO_DOCUMENTO").isEmpty());
        // DDA: the tracking panel only for another bank's slip
        for (const auto& [banco, painel] : {std::pair{"237", false}, std::pair{"", false}, std::pair{"341", true}}) {
            q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).setAsString(QLatin1String(banco));
            // The favoured bank is compared with the paying bank 237. The same bank and an empty
            // one keep the tracking panel hidden, while 341 brings it up.
            formaLancamento(m, q, "30");
            EXPECT_EQ(mostradas(m), QStringLiteral("----+"));
            EXPECT_EQ(m.estado.paginaAtiva(QStringLiteral("PageControl2")), QStringLiteral("TabDDA"));
            EXPECT_EQ(m.estado.visivel(QStringLiteral("Panel14")), painel) << banco;
        }
        // 31 shows the third party's page and leaves the DDA page and the active page
        formaLancamento(m, q, "31");
        // Form "31" adds its page without hiding the one shown before and without bringing its own
        // to the front, so the result depends on the DDA form having run just before.
        EXPECT_EQ(mostradas(m), QStringLiteral("--+-+"));
        EXPECT_EQ(m.estado.paginaAtiva(QStringLiteral("PageControl2")), QStringLiteral("TabDDA"));
    });
    novo(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
        // Bank and layout are set directly in the row and the window, without the paying bank's
        // exit, so that the dispatcher finds what it needs and nothing else has run in between.
        q.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).setValue(237);
        m.leiaute_pagfor = QStringLiteral("PAGFOR");
        formaLancamento(m, q, "07");
        // On the inserted line form "07" writes "C" as the document kind and form "01" writes "05"
        // as the document type. The changed line above kept its "X" and got no document type.
        EXPECT_EQ(campo(q, "CAMPO_LIVRE"), QStringLiteral("C"));
        formaLancamento(m, q, "01");
        EXPECT_EQ(campo(q, "TIPO_DOCUMENTO"), QStringLiteral("05"));
    });
}

// The rule of this bank sets "F" when the person type is empty. It runs again with each change of
// the launch form, so it must not touch a "J" that is already there; otherwise a company would
// become a person without the user noticing.
TEST_F(ModalidadeTest, BancoDoBrasilKeepsACompanyChosenBeforeAnotherLaunchForm)
{
    addTitulo(1);
    db::Query& q = linhas(1);
    novo(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
        q.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).setValue(1);
        q.fieldByName(QStringLiteral("TIPO_PESSOA_FAVORECIDO")).clear();
        m.AplicaFormaLancamentoBB();
        EXPECT_EQ(campo(q, "TIPO_PESSOA_FAVORECIDO"), QStringLiteral("F")) << "an empty person type starts as a person";
        q.fieldByName(QStringLiteral("TIPO_PESSOA_FAVORECIDO")).setAsString(QStringLiteral("J"));
        q.fieldByName(QStringLiteral("DESCRICAO_MODALIDADE")).setAsString(QStringLiteral("DOC/TED - Documento de Crédito"));
        m.AplicaFormaLancamentoBB();
        EXPECT_EQ(campo(q, "MODALIDADE_PAGAMENTO"), QStringLiteral("03"));
        EXPECT_EQ(campo(q, "TIPO_PESSOA_FAVORECIDO"), QStringLiteral("J"));
    });
}

} // namespace

namespace {

// Shows the routing of a scanned line: bank, launch form and, for bank 237, the layout decide
// which edit receives it. A bank without a bar-code tab gives an empty name, which the window has
// to take as "nowhere".
TEST(LeitorCodBar, TheFieldALineGoesIntoByBankAndLaunchForm)
{
    // Most banks send form "11" to a bills field and the rest to the slip field, but 1, 422 and
    // the older Bradesco layout use one field for both. Lower-case "cnab 240" again counts as the
    // older layout.
    const struct {
        int banco;
        const char* forma;
        const char* leiaute;
        const char* campo;
    } casos[] = {
        {1, "11", "", "edtCodBarBB"},
        {33, "11", "", "edtCodBarraSantanderCtaTriComCodigoBarra"},
        {33, "30", "", "edtCodBarSantander"},
        {33, " 11", "", "edtCodBarSantander"}, // "11" compared exactly
        {41, "11", "", "EdtCodBarraBanrisulCtaTriComCodigoBarra"},
        {41, "31", "", "edtBanrisulCodBarraTT"},
        {237, "11", "CNAB 240", "edtCodBarraBradescoCtaTriComCodigoBarra"},
        {237, "30", "CNAB 240", "edtCodBarBradesco"},
        {237, "11", "PAGFOR", "ed_Codigo_Barra"},
        {237, "31", "cnab 240", "ed_Codigo_Barra"},
        {341, "30", "", "edtCodBarItau"},
        {399, "31", "", "edtCodBarHSBC"},
        {422, "11", "", "edtSafraCodBarraTT"},
        {637, "11", "", "EdtCodBarraSofisaCtaTriComCodigoBarra"},
        {637, "30", "", "edtSofisaCodBarraTT"},
        {745, "081", "", "edtCodBarCtb"},
        {756, "11", "", "EdtCodBarraSicoobCtaTriComCodigoBarra"},
        {756, "01", "", "EdtCodBarraSicoob"},
        {999, "11", "", ""},
        {0, "", "", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(finance::campoLeitorCodBar(c.banco, QLatin1String(c.forma), QLatin1String(c.leiaute)), QLatin1String(c.campo))
            << c.banco << " " << c.forma << " " << c.leiaute;
    // Blanks, tabs and control characters are removed at both ends, as a reader may send them
    // around the code. A blank inside the text is kept, so a damaged reading is not silently
    // closed up.
    EXPECT_EQ(finance::textoLeitorCodBar(QStringLiteral("  \t34191\x02 ")), QStringLiteral("34191"));
    EXPECT_EQ(finance::textoLeitorCodBar(QStringLiteral("a b")), QStringLiteral("a b"));
    EXPECT_EQ(finance::indicadoresLeitor().size(), 16u);
}

// The modality window with the station's reader on a pseudo-terminal.
class LeitorCodBarTest : public ModalidadeTest {
protected:
    // The station's reader settings are removed before the base class cleans up, so that a later
    // test does not try to open a port that no longer exists.
    void TearDown() override
    {
        exec(QStringLiteral("DELETE FROM talmo_pcp.parametro_balanca"));
        ModalidadeTest::TearDown();
    }
    // Stores the reader's port for the current company and this station, with the station name in
    // upper case as the key. A separate connection with bound parameters is used because the port
    // path is only known while the test is running.
    static void estacao(const QString& porta)
    {
        db::Connection c(tests::conninfo());
        c.exec(QStringLiteral("INSERT INTO talmo_pcp.parametro_balanca (codigo_empresa, estacao, porta_leitor,"
                              " bits_segundos_leitor, bits_dados_leitor, bits_parada_leitor, paridade_leitor,"
                              " controle_fluxo_leitor) VALUES ($1, $2, $3, 4800, 8, 1, 'Nenhum', 'Nenhum')"),
               {frame::EmpresaAtual(), frame::NomeEstacao().toUpper(), porta});
    }
    // Gathers lamp and caption of the sixteen indicators, with "+" for a lit lamp, and removes
    // repeated texts. A list with a single entry therefore proves that the indicators agree with
    // one another.
    static QStringList rotulos(const TF_Titulo_Pagar_Detalhe_Modalidade& m)
    {
        QStringList r;
        for (const finance::IndicadorLeitor& i : finance::indicadoresLeitor()) {
            auto* l = m.find<ui::Label>(QLatin1String(i.rotulo));
            auto* lampada = m.find<ui::Lamp>(QLatin1String(i.lampada));
            EXPECT_NE(l, nullptr) << i.rotulo;
            EXPECT_NE(lampada, nullptr) << i.lampada;
            if (l && lampada)
                r << (lampada->lit() ? QStringLiteral("+") : QStringLiteral("-")) + l->caption();
        }
        r.removeDuplicates();
        return r;
    }
};

// A pseudo-terminal plays the reader, so opening the port, its speed and the splitting into lines
// run for real. One showing tries whole, divided, joined and overlong lines, the bills form and
// the setup dialog; a second one tries a bank that has no field for a code.
TEST_F(LeitorCodBarTest, ALineReadGoesIntoTheFieldOfTheLinesBankAndTheLampsShowThePort)
{
    tests::PseudoTerminal leitor;
    ASSERT_TRUE(leitor.ok());
    // The settings must be stored before the window is shown, since the port is opened during the
    // showing with whatever is stored then.
    estacao(leitor.slavePath());
    addTitulo(1);
    addLinha(11, 1, QStringLiteral("codigo_banco_modalidade, modalidade_pagamento"), QStringLiteral("33, '30'"));
    addLinha(12, 1, QStringLiteral("codigo_banco_modalidade, modalidade_pagamento"), QStringLiteral("999, '30'"));
    db::Query& q = linhas(1);
    const QString codigo = QStringLiteral("34191432900000000001751234567840810536789000");
    ASSERT_TRUE(q.locate(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE"), 11));
    altera(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
        ASSERT_TRUE(m.ComPortLeitor->isOpen());
        EXPECT_EQ(m.ComPortLeitor->settings().baudRate, 4800);
        // The speed is read back from the terminal itself, which shows that the setting reached
        // the device and was not just remembered by the port object.
        const termios t = leitor.settings();
        EXPECT_EQ(cfgetispeed(&t), speed_t(B4800));
        EXPECT_EQ(rotulos(m), QStringList({QStringLiteral("+Leitor CodBar ativado")}));
        EXPECT_EQ(m.find<ui::Label>(QStringLiteral("lblLeitorContas41"))->caption(), QStringLiteral("Leitor CodBar"));
        auto* slip = m.find<ui::Edit>(QStringLiteral("edtCodBarSantander"));
        // blanks and the terminator go; nothing is split until Enter or leaving
        ASSERT_TRUE(leitor.send("  " + codigo.toLatin1() + "  \r\n"));
        // The data arrives through the event loop, so the test has to let events run until the
        // text appears. A comparison straight after sending would look at the field too early.
        ASSERT_TRUE(tests::runEventsUntil([&] { return !slip->text().isEmpty(); }));
        EXPECT_EQ(slip->text(), codigo);
        EXPECT_TRUE(campo(q, "CODIGO_BARRA_BOLETO").isEmpty());
        // a line split across two writes; then two lines in one write: the second replaces the first
        ASSERT_TRUE(leitor.send("11111"));
        // Half a line without its terminator must stay in the buffer. Waiting for a moment and
        // finding the old code in the field shows that nothing is handed over early; the second
        // half then completes "1111122222".
        tests::runEventsFor(100);
        EXPECT_EQ(slip->text(), codigo);
        ASSERT_TRUE(leitor.send("22222\r\n"));
        ASSERT_TRUE(tests::runEventsUntil([&] { return slip->text() == QLatin1String("1111122222"); }));
        ASSERT_TRUE(leitor.send("333\r\n444\r\n"));
        ASSERT_TRUE(tests::runEventsUntil([&] { return slip->text() == QLatin1String("444"); }));
        // 2 000 characters without a terminator are dropped, the next line is read
        ASSERT_TRUE(leitor.send(QByteArray(2000, '9')));
        tests::runEventsFor(150);
        // The first terminator ends the overlong run that was thrown away, and the line after it
        // is read normally. Without this, one noisy reading would spoil the next good one.
        ASSERT_TRUE(leitor.send("\r\n555\r\n"));
        ASSERT_TRUE(tests::runEventsUntil([&] { return slip->text() == QLatin1String("555"); }));
        // the bills launch form: the bills bar code, an edit of the line's column
        q.fieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).setAsString(QStringLiteral("11"));
        ASSERT_TRUE(leitor.send(QByteArray(kContaAgua) + "\r\n"));
        // Now the text goes into the column of the line, through an edit bound to it, and not into
        // the slip field, which still shows the last reading. The new form is taken from the row
        // at the time of reading, with no dispatch in between.
        ASSERT_TRUE(tests::runEventsUntil([&] { return !campo(q, "CODIGO_BARRA_BOLETO").isEmpty(); }));
        EXPECT_EQ(campo(q, "CODIGO_BARRA_BOLETO"), QLatin1String(kContaAgua));
        EXPECT_EQ(slip->text(), QStringLiteral("555"));
        EXPECT_TRUE(campo(q, "VALOR_DOCUMENTO").isEmpty()) << "nothing else runs";
        // the setup dialog closes the port: every lamp off; confirmed, the port opens again
        session->modal.once<ui::SerialPortDialog>([&](ui::SerialPortDialog& d) {
            // Checked from inside the dialog, because this is the only moment at which the port is
            // closed while the window is still open.
            EXPECT_EQ(rotulos(m), QStringList({QStringLiteral("-Leitor CodBar desativado")}));
            d.btOk->click();
        });
        m.B_Leitor->click();
        EXPECT_EQ(session->modal.pending(), 0);
        EXPECT_TRUE(m.ComPortLeitor->isOpen());
        EXPECT_EQ(rotulos(m), QStringList({QStringLiteral("+Leitor CodBar ativado")}));
    });
    // hidden, the window lets the device go and takes no line
    tests::runEventsFor(50);
    // Closing the window has to release the device, so that another window or program can use the
    // reader. The events are run first, as the release may need them.
    EXPECT_FALSE(janela->ComPortLeitor->isOpen());
    // a bank without a bar-code tab: the message, nothing written
    ASSERT_TRUE(q.locate(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE"), 12));
    session->dialogs.answer(ui::mrOk, QStringLiteral("Informe o Banco da Modalidade para Ler o Codbar!"));
    altera(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
        ASSERT_TRUE(m.ComPortLeitor->isOpen()) << "opened again at the next showing";
        ASSERT_TRUE(leitor.send(codigo.toLatin1() + "\r\n"));
        // The prepared answer is used up once the message has been shown, which tells the loop
        // that the line was processed. Only then does it make sense to check that nothing was
        // written.
        ASSERT_TRUE(tests::runEventsUntil([&] { return session->dialogs.pending() == 0; }));
        EXPECT_TRUE(campo(q, "CODIGO_BARRA_BOLETO").isEmpty());
    });
}

// Separates two situations: a station without settings has no reader and must not be bothered with
// a message, while a station whose stored port cannot be opened gets one. In both cases the window
// itself remains usable.
TEST_F(LeitorCodBarTest, WithoutARowThePortStaysClosedSilentlyAndAMissingDeviceIsReported)
{
    addTitulo(1);
    addLinha(11, 1, QStringLiteral("codigo_banco_modalidade, modalidade_pagamento"), QStringLiteral("341, '30'"));
    db::Query& q = linhas(1);
    altera(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
        EXPECT_FALSE(m.ComPortLeitor->isOpen());
        EXPECT_TRUE(session->dialogs.shown().empty());
        // The first label is one of the indicators and names the state of the reader, whereas the
        // second is a plain caption that stays the same with the port closed.
        EXPECT_EQ(m.find<ui::Label>(QStringLiteral("lblCodBarBrd"))->caption(), QStringLiteral("Leitor CodBar desativado"));
        EXPECT_EQ(m.find<ui::Label>(QStringLiteral("lblCodBarraItau"))->caption(), QStringLiteral("Leitor CodBar"));
    });
    estacao(QStringLiteral("/dev/modal-a-sem-leitor"));
    session->dialogs.answer(ui::mrOk, QStringLiteral("Problemas ao abrir conexão com o leitor de CodBar!"));
    altera(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
        EXPECT_EQ(session->dialogs.pending(), 0);
        EXPECT_FALSE(m.ComPortLeitor->isOpen());
        EXPECT_TRUE(m.isVisible()) << "the window opens all the same";
    });
    // a port outside /dev is refused as not opening
    exec(QStringLiteral("UPDATE talmo_pcp.parametro_balanca SET porta_leitor = '../etc/passwd'"));
    session->dialogs.answer(ui::mrOk, QStringLiteral("Problemas ao abrir conexão com o leitor de CodBar!"));
    altera(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
        EXPECT_EQ(session->dialogs.pending(), 0);
        EXPECT_FALSE(m.ComPortLeitor->isOpen());
    });
}

} // namespace

namespace {

// The same handler serves the key-type groups of several tabs and is told by its second argument
// whether the user made the change. The key is emptied on the Itaú tab after a user's change
// alone; when a line is merely shown, the stored key has to survive.
TEST_F(ModalidadeTest, ItauEmptiesTheKeyWhenTheUserChangesItsTypeAndTheOtherPlacesKeepIt)
{
    addTitulo(1);
    addLinha(11, 1, QStringLiteral("codigo_banco_modalidade, modalidade_pagamento, tipo_chave, chave_pix"),
             QStringLiteral("341, '45', '02', 'FULANO@EXEMPLO.COM'"));
    db::Query& q = linhas(1);
    altera(q, [&](TF_Titulo_Pagar_Detalhe_Modalidade& m) {
        // the Itaú place the tab makes: key type and key bound to the line
        auto* tipo = m.find<ui::DBRadioGroup>(QStringLiteral("cxTipoChave"));
        auto* chave = m.find<ui::DBEdit>(QStringLiteral("memoChave"));
        ASSERT_NE(tipo, nullptr);
        ASSERT_NE(chave, nullptr);
        // The group offers the types "01" to "04". The type "05" that the Banrisul tab knows is
        // not among them.
        EXPECT_EQ(tipo->values, (QStringList{QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04")}));
        // a change that comes from showing the line keeps its key
        m.tipoChavePixMudou(QStringLiteral("cxTipoChave"), false);
        EXPECT_EQ(campo(q, "CHAVE_PIX"), QStringLiteral("FULANO@EXEMPLO.COM"));
        // the user's change to "Telefone" empties it and the field takes 14 characters
        q.fieldByName(QStringLiteral("TIPO_CHAVE")).setAsString(QStringLiteral("01"));
        m.tipoChavePixMudou(QStringLiteral("cxTipoChave"), true);
        EXPECT_TRUE(campo(q, "CHAVE_PIX").isEmpty());
        // The limit follows the new type at once: 14 characters for a phone, so an e-mail address
        // could not be typed under it.
        EXPECT_EQ(chave->maxLength(), 14);
        // Bradesco CNAB 240 keeps the key through the user's change; its longest key follows the type
        q.fieldByName(QStringLiteral("CHAVE_PIX")).setAsString(QStringLiteral("FULANO@EXEMPLO.COM"));
        q.fieldByName(QStringLiteral("TIPO_CHAVE")).setAsString(QStringLiteral("02"));
        // On the Bradesco tab the same change keeps the key and adjusts the limit to 77, the
        // length for an e-mail. The row and the group are set by hand, so the handler finds a
        // consistent line.
        m.tipoChavePixMudou(QStringLiteral("cxDBRG_tipo_chave_pix"), true);
        EXPECT_EQ(campo(q, "CHAVE_PIX"), QStringLiteral("FULANO@EXEMPLO.COM"));
        EXPECT_EQ(m.DBM_chave_pix->maxLength(), 77);
        // the Bradesco purpose list: 17 items, the first with its blank, no 14 or 15
        auto* finalidade = m.find<ui::DBRadioGroup>(QStringLiteral("cxDBRG_tipo_do_pagamento"));
        EXPECT_EQ(finalidade->items().size(), 17);
        // The leading blank belongs to the item's text and is compared as it is; trimming the list
        // would change what the user sees.
        EXPECT_EQ(finalidade->items().first(), QStringLiteral(" Crédito em Conta"));
        EXPECT_FALSE(finalidade->values.contains(QStringLiteral("14")));
        EXPECT_FALSE(finalidade->values.contains(QStringLiteral("15")));
    });
}

} // namespace

namespace {

// A new line closed with its question answered: "Não" leaves no line, "Sim" saves it; the paying bank's exit,
// which the focus runs once the window is gone, then writes nothing and raises nothing.
TEST_F(ModalidadeTest, ClosingANewLineAnswersTheSaveQuestionWithoutAnError)
{
    addTitulo(1);
    const QString pergunta = QStringLiteral("Dados alterados. Deseja gravar o registro?");
    // The bank is varied between 341 and 237 because their tabs are built by different rules, and
    // the answer "Yes" is tried with 341. The last field is the number of lines expected in the
    // table afterwards.
    struct Caso {
        ui::ModalResult resposta;
        int banco;
        const char* linhas;
    } casos[] = {{ui::mrNo, 341, "0"}, {ui::mrNo, 237, "0"}, {ui::mrYes, 341, "1"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.banco * 10 + int(c.resposta));
        exec(QStringLiteral("DELETE FROM talmo_fin.titulo_pagar_modalidade"));
        db::Query& q = linhas(1);
        session->modal.once(QStringLiteral("TF_Titulo_Pagar_Detalhe_Modalidade"), [&](ui::Form& f) {
            auto& m = dynamic_cast<TF_Titulo_Pagar_Detalhe_Modalidade&>(f);
            // The bank is typed and left, so that its exit fills the line, and then the focus
            // returns to the field. Closing the window from there makes the focus leave the field
            // once more, after the window has gone.
            ui::testing::typeAndLeave(m.DBEdit2, QString::number(c.banco));
            ui::testing::focus(m.DBEdit2);
            session->dialogs.answer(c.resposta, pergunta);
            m.close();
        });
        // The dialogs recorded for the previous case are dropped before the window is shown, so
        // the list checked below contains the messages of this case alone.
        session->dialogs.clear();
        janela->NovoRegistro(&q);
        // With the window gone and the row posted or cancelled, the exit has no line to work on.
        // It must return quietly, without a message and without putting the query into edit again,
        // which the state check at the end confirms.
        EXPECT_NO_THROW(janela->DBEdit2Exit());
        // The comparison is with the complete list: the question was asked once, and no further
        // message came from the exit or from the save.
        EXPECT_EQ(session->dialogs.messages(), QStringList{pergunta});
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.titulo_pagar_modalidade")),
                  QLatin1String(c.linhas));
        EXPECT_EQ(q.state(), db::DatasetState::Browse);
    }
}

} // namespace
