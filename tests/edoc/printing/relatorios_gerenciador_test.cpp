// The managers' own reports over the demo database: the pages each one draws from its queries, their
// texts and where they fall.
#include "edoc/printing/relatorios_gerenciador.h"
#include "frame/routines/database_routines.h"
#include "platform/report/document.h"
#include "tests/edoc/demo_cte_fixture.h"

namespace relatoriostest {

// Draws the managers' reports in memory and looks up texts on the resulting pages, in a few cases
// also their position. The usual path is to adjust the demo rows, put ids into a numbered
// selection list, call the report and inspect its document; the vouchers take their id as an
// argument instead. The lists and the demo database outlive a single call, so the fixture clears
// the lists before and after and puts changed rows back. Two rules, the quantity's decimals and
// the pallet declaration, are tested as plain functions without a database.
bool tem(const report::Page& p, const QString& texto, bool contem = false) { return !p.findText(texto, contem).empty(); }

// Tests that add notes or CTes should number them from 6490 to 6499, the range TearDown deletes; a
// change to any other demo row needs its own restoring statement there.
class RelatoriosTest : public edoctest::DemoCTeTest {
protected:
    void SetUp() override
    {
        abrirBanco(QStringLiteral("relatorios"));
        for (int k : {5, 14, 25})
            frame::LimpaClausulaIn(k);
    }
    void TearDown() override
    {
        // Has to run while the database is still open. Item rows go before the notes they belong
        // to, and the updates give back the demo values the tests changed, such as three days
        // allowed for a stub.
        exec(QStringLiteral(
            "DELETE FROM talmo_fis.cte WHERE id_cte BETWEEN 6490 AND 6499;"
            "DELETE FROM talmo_nfe.item_nota WHERE id_nota_fiscal BETWEEN 6490 AND 6499;"
            "DELETE FROM talmo_nfe.nota_fiscal WHERE id_nota_fiscal BETWEEN 6490 AND 6499;"
            "DELETE FROM talmo_mat.nota_saida_canhoto WHERE sequencial_nota_saida = 6401;"
            "UPDATE talmo_ven.parametros SET imprime_canhoto_pendente_fat = 1, canhoto_pendente_dias = 3 WHERE codigo_empresa = 1;"
            "UPDATE talmo_mat.nota_entrada SET voucher_utilizado = 0 WHERE sequencial_nota_entrada = 6401;"
            "UPDATE talmo_fis.cte SET id_categoria_cte = 1 WHERE id_cte = 22;"
            "UPDATE talmo_fis.cte_viagem_abastecimento SET data_cancelamento = NULL WHERE id_cte_viagem_abastecimento = 1"));
        for (int k : {5, 14, 25})
            frame::LimpaClausulaIn(k);
        fecharBanco();
    }
    // Adds to the list without emptying it, so a test that wants a different selection under the
    // same key must call LimpaClausulaIn first.
    static void lista(int chave, std::initializer_list<int> ids)
    {
        for (int id : ids)
            frame::InsereClausulaIn(chave, id);
    }
};

// ---- DANFE conference

TEST(QuantidadeDanfeConferencia, TheNotesDecimalsOnlyWhereTheRuleSaysSo)
{
    // One combination of note and item fields with the printed quantity expected. The quantity is
    // 1234.5678 in each case, so the differences come from the fields alone.
    struct Caso {
        const char* origem;
        const char* tipo;
        const char* emitente;
        const char* finalidade;
        const char* casas; // nullptr: none
        // An empty text leaves TIPO_DEVOLUCAO undefined on the item.
        const char* devolucao;
        const char* esperado;
    };
    // Where the setting applies, 2 decimals give 1.234,57 and 0 rounds up to 1.235. Without a
    // setting four decimals are printed, and a setting of 7 stops at five: 1.234,56780. The two ES
    // rows differ just in EMITENTE: 0 follows the setting (1.234,6), 1 falls back to four
    // decimals. A return of type V prints zero whatever the quantity is.
    const Caso casos[] = {
        {"F", "1", "1", "1", "2", "", "1.234,57"},
        {"A", "1", "1", "1", "0", "", "1.235"},
        {"F", "1", "1", "1", nullptr, "", "1.234,5678"},
        {"F", "1", "1", "1", "7", "", "1.234,56780"},
        {"ES", "0", "0", "4", "1", "", "1.234,6"},      // a third party's return entry
        {"ES", "0", "1", "4", "1", "", "1.234,5678"},   // the company's own entry
        {"", "1", "1", "1", "2", "", "1.234,5678"},      // any other origin
        {"F", "1", "1", "1", "2", "V", "0,00"},          // returned by value only
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.esperado);
        edoc::Registro nota, item;
        nota.definir(QStringLiteral("ORIGEM"), QLatin1String(c.origem));
        nota.definir(QStringLiteral("TIPO_DOCUMENTO"), QLatin1String(c.tipo));
        nota.definir(QStringLiteral("EMITENTE"), QLatin1String(c.emitente));
        nota.definir(QStringLiteral("FINALIDADE_EMISSAO"), QLatin1String(c.finalidade));
        // A missing setting is an undefined field, which is a different case from a setting of 0.
        if (c.casas)
            nota.definir(QStringLiteral("CASA_DECIMAL_QUANTIDADE_NFE"), QLatin1String(c.casas));
        item.definir(QStringLiteral("QUANTIDADE"), QStringLiteral("1234.5678"));
        if (*c.devolucao)
            item.definir(QStringLiteral("TIPO_DEVOLUCAO"), QLatin1String(c.devolucao));
        EXPECT_EQ(edoc::quantidadeDanfeConferencia(nota, item), QLatin1String(c.esperado));
    }
}

TEST_F(RelatoriosTest, DanfeConferenceAPagePerNoteWithItsDecimalsDuplicatesAndMarks)
{
    // another note of company 1 of no origin: four decimals whatever the company's setting
    exec(QStringLiteral("INSERT INTO talmo_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, tipo_documento, numero_documento,"
                        " serie, situacao, valor_total, nome_dest) VALUES (6492, 1, 1, 6492, '1', 'D', 20, 'OUTRO');"
                        "INSERT INTO talmo_nfe.item_nota (id_item_nota, id_nota_fiscal, numero_item, descricao, quantidade,"
                        " valor_unitario, valor_total) VALUES (649201, 6492, 1, 'ITEM', 2, 10, 20)"));
    lista(5, {6401, 6492});
    const report::Document d = edoc::relatorioDanfeConferencia({}, QImage());
    // Asserted, not merely expected, because the pages are indexed below.
    ASSERT_EQ(d.pageCount(), 2);
    const report::Page& f = d.pages[0];
    EXPECT_TRUE(tem(f, QStringLiteral("12,50")) && tem(f, QStringLiteral("33,25")));
    EXPECT_TRUE(tem(f, QStringLiteral("6401/1")));
    EXPECT_FALSE(tem(f, QStringLiteral("6401/2"))); // its value is 0
    // ICMS net of FCP: 191,70 - 15,98
    EXPECT_TRUE(tem(f, QStringLiteral("175,72")));
    // The added note has quantity 2 and no origin, hence four decimals.
    EXPECT_TRUE(tem(d.pages[1], QStringLiteral("2,0000")));
    // The default mark is drawn as three separate texts, so each word is looked up by itself, and
    // on both pages.
    for (const report::Page& p : d.pages)
        for (const char* marca : {"Documento", "para", "Conferência"})
            EXPECT_TRUE(tem(p, QString::fromUtf8(marca))) << marca;

    // Without this, 6401 would still be selected and the document would have two pages.
    frame::LimpaClausulaIn(5);
    lista(5, {6492});
    const report::Document cancelada = edoc::relatorioDanfeConferencia(edoc::MarcaConferencia::cancelado(), QImage());
    ASSERT_EQ(cancelada.pageCount(), 1);
    // The cancelled mark replaces the conference mark instead of being added to it, so the other
    // words must be gone.
    EXPECT_TRUE(tem(cancelada.pages[0], QStringLiteral("Cancelado")));
    EXPECT_FALSE(tem(cancelada.pages[0], QStringLiteral("para")));
    EXPECT_FALSE(tem(cancelada.pages[0], QStringLiteral("Conferência")));
}

// ---- NFSe conference

TEST_F(RelatoriosTest, NfseConferenceRoundsEachItemsRetentionAndWritesTheTotalInWords)
{
    // 10,07 at 5 %: 0,5035 each, 0,50 rounded, 1,00 summed (the whole, 20,14, would give 1,01)
    exec(QStringLiteral("INSERT INTO talmo_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, tipo_documento, numero_documento,"
                        " serie, situacao, valor_total, nome_dest) VALUES (6493, 1, 1, 6493, '1', 'D', 1234.56, 'TOMADOR');"
                        "INSERT INTO talmo_nfe.item_nota (id_item_nota, id_nota_fiscal, numero_item, descricao, quantidade,"
                        " valor_unitario, valor_total, aliquota_inss, aliquota_iss) VALUES"
                        " (649301, 6493, 1, 'FRETE', 1, 10.07, 10.07, 5, 2), (649302, 6493, 2, 'CARGA', 1, 10.07, 10.07, 5, 3)"));
    lista(5, {6493});
    const report::Document d = edoc::relatorioNFSeConferencia(QImage());
    ASSERT_EQ(d.pageCount(), 1);
    const report::Page& p = d.pages[0];
    const auto inss = p.findText(QStringLiteral("INSS"));
    // Exactly one heading is needed, as its rectangle is the reference for the search below.
    ASSERT_EQ(inss.size(), 1u);
    bool achou = false;
    // "1,00" could also stand elsewhere on the page, for instance as an item's quantity, so the
    // text counts just when it lies below the INSS heading and starts no more than 20 units past
    // its right edge.
    for (const report::Primitive* v : p.findText(QStringLiteral("1,00")))
        achou = achou || (v->rect.top() > inss[0]->rect.top() && v->rect.left() < inss[0]->rect.right() + 20);
    EXPECT_TRUE(achou);
    // 1,01 is what rounding once over the sum would print; it may not appear anywhere on the page.
    EXPECT_FALSE(tem(p, QStringLiteral("1,01")));
    EXPECT_TRUE(tem(p, QStringLiteral("3,00%"))); // the highest ISS rate
    // The expected wording comes from the database's own function, so the test does not fix its
    // spelling. It is searched as part of a text, since other words may surround it.
    EXPECT_TRUE(tem(p, value(QStringLiteral("SELECT talmo.extenso(1234.56)")), true));
    // The percentage refers to the note's total and not to the items' sum: 217,16 / 1.234,56 =
    // 17,59 %.
    EXPECT_TRUE(tem(p, QStringLiteral("Valor Aprox. Tributos: R$ 217,16 (17,59%) Fonte IBPT")));
}

// ---- DACTE conference and the receipt of a CTe issued by hand

TEST_F(RelatoriosTest, DacteConferenceAPagePerCteWithItsDriversDocumentsAndTariff)
{
    // a copy of 1002 without drivers, one component of 1.000,00, 2.000 kg and 4 t of cargo
    exec(QStringLiteral("SELECT demonstracao.copiar_cte(2, 6491, 6491);"
                        "DELETE FROM talmo_fis.cte_motorista WHERE id_cte = 6491;"
                        "DELETE FROM talmo_fis.cte_carga WHERE id_cte = 6491;"
                        "INSERT INTO talmo_fis.cte_carga (id_cte_carga, id_cte, codigo_unidade_medida, quantidade) VALUES"
                        " (nextval('talmo_fis.sq_cte_carga'), 6491, '01', 2000), (nextval('talmo_fis.sq_cte_carga'), 6491, '02', 4);"
                        "DELETE FROM talmo_fis.cte_servico_componente WHERE id_cte = 6491"
                        "   AND id_cte_servico <> (SELECT min(id_cte_servico) FROM talmo_fis.cte_servico_componente WHERE id_cte = 6491);"
                        "UPDATE talmo_fis.cte_servico_componente SET valor = 1000 WHERE id_cte = 6491;"
                        "UPDATE talmo_fis.cte SET expedidor_razao_social = NULL, expedidor_cnpj = NULL, expedidor_cpf = NULL,"
                        "   expedidor_endereco = NULL, expedidor_numero = NULL, expedidor_bairro = NULL, recebedor_razao_social = NULL,"
                        "   recebedor_cnpj = NULL, recebedor_cpf = NULL, recebedor_endereco = NULL, recebedor_numero = NULL,"
                        "   recebedor_bairro = NULL WHERE id_cte = 6491"));
    // The ids go in as 6401, 6491, 4, but the pages checked below come out as 4, 6401, 6491: the
    // order of insertion does not decide the order of the pages.
    lista(5, {6401, 6491, 4});
    int contador = 0;
    const report::Document d = edoc::relatorioDacteConferencia(false, QImage(), contador);
    ASSERT_EQ(d.pageCount(), 3);
    // The report hands back its count through the reference, here one for each of the three CTes.
    EXPECT_EQ(contador, 3);
    // The number after the slash is the CTe's place in the run, not a total: the third page reads
    // 1/3, not 3/3.
    const char* const rotulos[] = {"1/1", "1/2", "1/3"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(tem(d.pages[size_t(i)], QLatin1String(rotulos[i])));
        EXPECT_TRUE(tem(d.pages[size_t(i)], QStringLiteral("Documento Auxiliar de Conhecimento Transporte Eletrônico")));
        EXPECT_TRUE(tem(d.pages[size_t(i)], QStringLiteral("Valor Fiscal")));
    }
    // CTe 1004: an NFe (the number at positions 26 to 34 of its key) and a paper note
    const report::Page& p4 = d.pages[0];
    EXPECT_TRUE(tem(p4, QStringLiteral("CHAVE: 50261224567890000186550010000123441200000042 NF 000012344")));
    EXPECT_TRUE(tem(p4, QStringLiteral("24.567.890/0001-86 - 2/8810")));
    // CTe 6401: both drivers on its one page
    const QString primeiro = value(QStringLiteral("SELECT nome FROM talmo_fis.cte_motorista WHERE id_cte = 2"));
    // Searched as part of a text because the driver's document number follows the dash.
    EXPECT_TRUE(tem(d.pages[1], primeiro + " - ", true));
    EXPECT_TRUE(tem(d.pages[1], QStringLiteral("MARCOS ANTONIO RIBEIRO - 529.982.247-25")));
    // the copy without drivers still prints, its driver box empty; 1000 / 2 t + 1000 / 4 t
    EXPECT_FALSE(tem(d.pages[2], primeiro, true));
    EXPECT_TRUE(tem(d.pages[2], QStringLiteral("TARIFA")));
    // The component of 1.000,00 is divided by each cargo weight in tonnes and the results are
    // added: 500,00 + 250,00.
    EXPECT_TRUE(tem(d.pages[2], QStringLiteral("750,00")));
    // no shipper nor receiver on the copy: their boxes keep only their titles, no bare separators
    EXPECT_TRUE(tem(d.pages[2], QStringLiteral("EXPEDIDOR")));
    // The search is for a text that is exactly a comma. The 750,00 found above contains one and
    // does not count; a box that joined empty address fields with their separators would.
    EXPECT_FALSE(tem(d.pages[2], QStringLiteral(",")));
    EXPECT_FALSE(tem(d.pages[2], QStringLiteral(" - ")));

    // With the flag true the report reads list 25. List 5 still holds three ids at this point, so
    // the single page also shows that it is ignored.
    lista(25, {6402});
    // A new counter from zero, so the numbering starts again at 1/1.
    int outro = 0;
    const report::Document rct = edoc::relatorioDacteConferencia(true, QImage(), outro);
    ASSERT_EQ(rct.pageCount(), 1);
    EXPECT_TRUE(tem(rct.pages[0], QStringLiteral("CT")));
    EXPECT_TRUE(tem(rct.pages[0], QStringLiteral("Conhecimento Transporte"), true));
    // A CTe issued by hand has no access key, so the box for it must be absent.
    EXPECT_FALSE(tem(rct.pages[0], QStringLiteral("CHAVE DE ACESSO")));
    EXPECT_TRUE(tem(rct.pages[0], QStringLiteral("1/1")));
}

// ---- pending stubs

TEST_F(RelatoriosTest, PendingStubsOnlyWhereTheCompanyPrintsThemAndTheStubIsLate)
{
    struct Caso {
        const char* nome;
        // SQL run on top of the common starting state; empty means that state is tested as it is.
        const char* ajuste;
        bool listada;
    };
    // The last two rows fix the limit: a note out for ten days is listed when ten are allowed and
    // left out when eleven are, so the day the allowance is reached already counts as late. The
    // stub rows show that the number decides, not the row's existence.
    const Caso casos[] = {
        {"out ten days, three allowed", "", true},
        {"the company does not print them", "UPDATE talmo_ven.parametros SET imprime_canhoto_pendente_fat = 0 WHERE codigo_empresa = 1", false},
        {"its stub came back", "INSERT INTO talmo_mat.nota_saida_canhoto (id_nota_saida_canhoto, sequencial_nota_saida, numero_canhoto)"
                               " VALUES (6401, 6401, '88')", false},
        {"a stub row without a number is still pending", "INSERT INTO talmo_mat.nota_saida_canhoto (id_nota_saida_canhoto,"
                                                         " sequencial_nota_saida) VALUES (6401, 6401)", true},
        {"ten days allowed", "UPDATE talmo_ven.parametros SET canhoto_pendente_dias = 10 WHERE codigo_empresa = 1", true},
        {"eleven days allowed", "UPDATE talmo_ven.parametros SET canhoto_pendente_dias = 11 WHERE codigo_empresa = 1", false},
    };
    // Filled once, before the loop: the cases change the company's settings and the stub row,
    // never the selection.
    lista(14, {6401});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Returns to the starting state before each case. Without it one case's setting would leak
        // into the next, and the second stub insert would reuse id 6401 while the first row was
        // still there.
        exec(QStringLiteral("DELETE FROM talmo_mat.nota_saida_canhoto WHERE sequencial_nota_saida = 6401;"
                            "UPDATE talmo_ven.parametros SET imprime_canhoto_pendente_fat = 1, canhoto_pendente_dias = 3"
                            " WHERE codigo_empresa = 1"));
        if (*c.ajuste)
            exec(QLatin1String(c.ajuste));
        const report::Document d = edoc::relatorioCanhotosPendentes(QImage());
        EXPECT_EQ(!d.isEmpty(), c.listada);
        if (c.listada) {
            EXPECT_TRUE(tem(d.pages[0], QStringLiteral("Cliente: LATICINIOS MINAS GERAIS LTDA")));
            EXPECT_TRUE(tem(d.pages[0], QStringLiteral("Nota Saída: 6401")));
            EXPECT_TRUE(tem(d.pages[0], QStringLiteral("Agente: ATENDE REPRESENTACOES COMERCIAIS LTDA")));
            EXPECT_TRUE(tem(d.pages[0], QStringLiteral("Página 1")));
        }
    }
}

// ---- fuel orders

TEST_F(RelatoriosTest, FuelOrdersTwoToAPageWithTheDividerUnderTheFirst)
{
    lista(5, {8, 22});
    const report::Document d = edoc::relatorioAbastecimento(QImage());
    ASSERT_EQ(d.pageCount(), 1);
    const report::Page& p = d.pages[0];
    // Two headings on one page prove that both orders share it.
    EXPECT_EQ(p.findText(QStringLiteral("ORDEM DE ABASTECIMENTO")).size(), 2u);
    EXPECT_TRUE(tem(p, QStringLiteral("350 LITROS")));
    EXPECT_TRUE(tem(p, QStringLiteral("COMPLETAR O TANQUE")));
    EXPECT_TRUE(tem(p, QStringLiteral("Motorista: JOSE CARLOS MENDES")));
    EXPECT_TRUE(tem(p, QStringLiteral("Motorista: PAULO ROBERTO LIMA"))); // the trip's lowest driver record
    EXPECT_FALSE(tem(p, QStringLiteral("Motorista: MARCOS ANTONIO RIBEIRO")));
    const auto divisoes = p.byItem(QStringLiteral("ppLineDivisao"));
    // One divider for two orders: the second order has none beneath it.
    ASSERT_EQ(divisoes.size(), 1u);
    // The line must fall near the middle of the page, from 10 units above it to 1 below, so that
    // cutting there separates the two orders.
    EXPECT_LT(divisoes[0]->rect.top(), p.size.height() / 2 + 1);
    EXPECT_GT(divisoes[0]->rect.top(), p.size.height() / 2 - 10);

    // a trip whose CTe is issued by hand, or a cancelled order: left out
    exec(QStringLiteral("UPDATE talmo_fis.cte SET id_categoria_cte = 3 WHERE id_cte = 22;"
                        "UPDATE talmo_fis.cte_viagem_abastecimento SET data_cancelamento = localtimestamp WHERE id_cte_viagem_abastecimento = 1"));
    // The selection is unchanged and each update is aimed at one of the two orders, so an empty
    // document needs both exclusions to work.
    EXPECT_TRUE(edoc::relatorioAbastecimento(QImage()).isEmpty());
}

// ---- vouchers

TEST_F(RelatoriosTest, TheReturnVoucherUntilUsedAndThePalletVouchersEightCopies)
{
    const report::Document v = edoc::relatorioVoucher(6402, QImage());
    ASSERT_EQ(v.pageCount(), 1);
    EXPECT_TRUE(tem(v.pages[0], QStringLiteral("VOUCHER")));
    EXPECT_TRUE(tem(v.pages[0], QStringLiteral("6401   Série: 2")));
    EXPECT_TRUE(tem(v.pages[0], QStringLiteral("6401   Série: 1"))); // the exit note given back
    EXPECT_TRUE(tem(v.pages[0], QStringLiteral("R$ 249,38")));
    // The used flag sits on entry 6401, while the report is asked for with 6402; the same call
    // that printed a page above now gives an empty document.
    exec(QStringLiteral("UPDATE talmo_mat.nota_entrada SET voucher_utilizado = 1 WHERE sequencial_nota_entrada = 6401"));
    EXPECT_TRUE(edoc::relatorioVoucher(6402, QImage()).isEmpty());

    const report::Document pallet = edoc::relatorioValePallet(4171, QImage());
    // Eight copies at two to a page.
    ASSERT_EQ(pallet.pageCount(), 4);
    // Collected page by page, so the comparison below covers the order of the copies as well as
    // their number: each label comes twice in a row, the client's before the carrier's.
    QStringList vias;
    for (const report::Page& p : pallet.pages)
        for (const QString& t : p.texts())
            if (t.contains(QStringLiteral("º Via: ")))
                vias << t;
    const QString c1 = QStringLiteral("1º Via: Cliente"), c2 = QStringLiteral("2º Via: Cliente"),
                  t1 = QStringLiteral("1º Via: Transportadora"), t2 = QStringLiteral("2º Via: Transportadora");
    EXPECT_EQ(vias, (QStringList{c1, c1, c2, c2, t1, t1, t2, t2}));
    EXPECT_TRUE(tem(pallet.pages[0], QStringLiteral("12")));
    EXPECT_TRUE(edoc::relatorioValePallet(6401, QImage()).isEmpty()); // no pallets
}

// The blank that ends the first word is kept, which is why two blanks follow TRANSPORTES in the
// expected text. A name without any blank, such as TRANSDEMO, contributes nothing at all, and the
// sentence runs on with two blanks after "fornecedor".
TEST(DeclaracaoValePallet, TheCompanysNameUpToItsFirstBlank)
{
    EXPECT_TRUE(edoc::declaracaoClienteValePallet(QStringLiteral("TRANSPORTES DEMONSTRACAO LTDA"))
                    .startsWith(QStringLiteral("Declaro que recebi do fornecedor TRANSPORTES  a quantidade de paletes")));
    EXPECT_TRUE(edoc::declaracaoClienteValePallet(QStringLiteral("TRANSDEMO"))
                    .startsWith(QStringLiteral("Declaro que recebi do fornecedor  a quantidade")));
}

} // namespace relatoriostest
