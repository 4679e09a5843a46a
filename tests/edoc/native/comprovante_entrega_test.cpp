/*
 * Runs the receipt and stub printing from end to end against real database rows and checks the
 * texts and positions of the resulting pages. The fixture clears and reseeds ids 97700 to 97799, a
 * test adds notes with nota(), and comprovantes() drives the shipment window and hands back the
 * documents its previews received. Tests share the database and the session's scripted dialogs, so
 * rows and dialog answers must be in place before comprovantes() is called. The define has to come
 * before the ZXing include, because it makes Result::text() return the std::string that the bar
 * code test converts.
 */
#define ZX_USE_UTF8
// The delivery receipts and the stub list through the native manager's "Comprovantes": blocks and copies,
// the same height whatever the lines, totals, the receipt footer and the traceability page, the notes
// refused, and the stubs' order and bar codes read back.
#include "edoc/printing/comprovante_entrega.h"
#include "frame/print/tf_preview.h"
#include "platform/report/document.h"
#include "platform/report/document_output.h"
#include "platform/ui/button.h"
#include "platform/ui/check_box.h"
#include "platform/ui/speed_button.h"
#include "edoc/dialogs/tf_edoc_impressao_comprovantes.h"
#include "tests/edoc/native/native_manager_fixture.h"
#include <ZXing/ReadBarcode.h>

namespace comprovantetest {

using edoc::TF_eDoc_Nativo;

// Rows are written with fixed keys rather than generated ones, so expected texts can be literals;
// new test data must stay inside the id ranges that limpa() deletes.
class ComprovanteTest : public edoctest::NativeManagerTest {
protected:
    // Cleaning comes before seeding, so rows left by an interrupted run cannot collide with the
    // fixed keys that dados() inserts.
    void SetUp() override
    {
        NativeManagerTest::SetUp();
        limpa();
        dados();
    }
    // The rows go before the base fixture is torn down, so other tests on the same database don't
    // meet them.
    void TearDown() override
    {
        limpa();
        NativeManagerTest::TearDown();
    }
    // Dependent rows go before the rows they point to: abate_caixa before item_pedido_lote,
    // item_nota before nota_fiscal, item_pedido before pedido. Items are matched by their parent's
    // id because their own keys are id * 100 + n (9770001 for note 97700) and fall outside the
    // range. The settings row in parametros is not touched here; dados() resets it.
    static void limpa()
    {
        tests::execSql(QStringLiteral(
            "DELETE FROM talmo_pec.abate_caixa WHERE id_abate_caixa BETWEEN 97700 AND 97799;"
            "DELETE FROM talmo_ven.item_pedido_lote WHERE id_item_pedido_lote BETWEEN 97700 AND 97799;"
            "DELETE FROM talmo_nfe.item_nota WHERE id_nota_fiscal BETWEEN 97700 AND 97799;"
            "DELETE FROM talmo_ven.item_pedido WHERE sequencial_pedido BETWEEN 97700 AND 97799;"
            "DELETE FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber BETWEEN 97700 AND 97799;"
            "DELETE FROM talmo_mat.nota_saida WHERE sequencial_nota_saida BETWEEN 97700 AND 97799;"
            "DELETE FROM talmo_nfe.nota_fiscal WHERE id_nota_fiscal BETWEEN 97700 AND 97799;"
            "DELETE FROM talmo_ven.pedido WHERE sequencial_pedido BETWEEN 97700 AND 97799;"
            "DELETE FROM talmo_ven.romaneio WHERE sequencial_romaneio BETWEEN 97700 AND 97799;"
            "DELETE FROM talmo_ven.composicao WHERE sequencial_produto BETWEEN 97700 AND 97799;"
            "DELETE FROM talmo_ven.produto WHERE sequencial_produto BETWEEN 97700 AND 97799;"
            "DELETE FROM talmo_ven.entidade_telefone WHERE id_entidade = 97701;"
            "DELETE FROM talmo_ven.entidade WHERE id_entidade = 97701;"
            "DELETE FROM talmo_ven.categoria_pedido WHERE sequencial_categoria_pedido BETWEEN 97700 AND 97799"));
    }
    // Two order categories (with and without fiscal value), the client with its phones, two products and the
    // company's receipt settings.
    static void dados()
    {
        // The settings are updated, not inserted, so company 901 must already have its parametros
        // row. Each run of dados() brings them back to traceability off, receipt on and
        // compositions off, which undoes what a previous test changed. The 'CE' phone and the
        // phone on the client's own row are there to be left out: the receipt is expected to show
        // just 'PR' and 'CO'.
        tests::execSql(QStringLiteral(
            "INSERT INTO talmo_ven.categoria_pedido (sequencial_categoria_pedido, descricao, gera_doc_sem_validade_fiscal)"
            " VALUES (97701, 'VENDA', 0), (97702, 'PEDIDO SEM VALOR FISCAL', 1);"
            "INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome, fantasia, cpf_cnpj, endereco, numero, cidade, uf,"
            " telefone) VALUES (97701, 97701, 'MERCADO BOM PRECO LTDA', 'BOM PRECO', '12.345.678/0001-95', 'RUA DAS FLORES',"
            " '100', 'CAMPO GRANDE', 'MS', '6733330000');"
            "INSERT INTO talmo_ven.entidade_telefone VALUES (97701, 97701, 'PR', '(67) 3333-1111'), (97702, 97701, 'CE', '(67) 99999-0000'),"
            " (97703, 97701, 'CO', '(67) 3333-2222');"
            "INSERT INTO talmo_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material) VALUES"
            " (97701, 9770101, 'PICANHA', NULL), (97702, 9770102, 'MAMINHA', NULL);"
            "UPDATE talmo_ven.parametros SET imp_rastreab_comprov_entrega = 0, imprime_recibo_pgto_entrega = 1,"
            " exibe_prod_pai_composicao = 0"
            " WHERE codigo_empresa = 901"));
    }
    // An exit note of the shipment with `itens` items of 2 units at 10.00 (the first in "KG" when kg), its
    // order of category `categoria`.
    static void nota(int id, int romaneio, int itens, const QString& situacao = QStringLiteral("A"), int categoria = 97701,
                     const QString& emissao = QStringLiteral("2026-12-01 10:00:00"), bool kg = false)
    {
        // One id serves as order key, note key, exit note key and document number, while item keys
        // are id * 100 + g. That and the two-digit lpad limit itens to 99. ON CONFLICT lets
        // several notes share a shipment. Item 1 has 3 shipped units, the others NULL, and item 2
        // carries 1.25 of ST. The note's valor_total of 99.9 matches none of the totals the tests
        // expect, so those must come from the item lines. The access key has 44 digits: 25 fixed,
        // 9 of number, 1, 8 of code and 1.
        tests::execSql(QStringLiteral(
                           "INSERT INTO talmo_ven.romaneio (sequencial_romaneio, codigo_empresa) VALUES (%2, 901) ON CONFLICT DO NOTHING;"
                           "INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, id_entidade, categoria,"
                           " sequencial_romaneio, condicao_pagamento) VALUES (%1, 901, %1, 97701, %5, %2, '28 DIAS');"
                           "INSERT INTO talmo_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, tipo_documento, modelo, especie, serie,"
                           " numero_documento, situacao, forma_emissao, valor_total, nome_dest, id_entidade_dest, data_emissao,"
                           " chave_acesso) VALUES (%1, 901, 1, '55', 'NFE', '1', %1, '%4', 1, 99.9, 'MERCADO', 97701, TIMESTAMP '%6',"
                           " '3526121122233300018155001' || lpad('%1', 9, '0') || '1' || lpad('%1', 8, '0') || '7');"
                           "INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, id_nota_fiscal,"
                           " sequencial_romaneio, sequencial_pedido, id_entidade, origem) VALUES (%1, 901, %1, %1, %2, %1, 97701, 'A');"
                           "INSERT INTO talmo_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, quantidade, sequencial_produto,"
                           " quantidade_expedida, peso_expedido)"
                           " SELECT %1 * 100 + g, %1, 2, 97701, CASE WHEN g = 1 THEN 3 END, 2.5 FROM generate_series(1, %3) g;"
                           "INSERT INTO talmo_nfe.item_nota (id_item_nota, id_nota_fiscal, numero_item, codigo_produto, descricao, unidade,"
                           " quantidade, valor_unitario, valor_st, sequencial_item_pedido)"
                           " SELECT %1 * 100 + g, %1, g, 9770101, 'ITEM ' || lpad(g::text, 2, '0'),"
                           " CASE WHEN g = 1 AND %7 THEN 'KG' ELSE 'UN' END, CASE WHEN g = 1 AND %7 THEN 12.5 ELSE 2 END, 10,"
                           " CASE WHEN g = 2 THEN 1.25 ELSE 0 END, %1 * 100 + g FROM generate_series(1, %3) g;")
                           .arg(id)
                           .arg(romaneio)
                           .arg(itens)
                           .arg(situacao)
                           .arg(categoria)
                           .arg(emissao)
                           .arg(kg ? QStringLiteral("true") : QStringLiteral("false")));
    }
    // The window on the shipments: "Comprovantes" with the dialog answered (receipts, stubs) by preview; the
    // documents the previews got, in order.
    std::vector<report::Document> comprovantes(std::initializer_list<int> romaneios, bool entrega, bool canhotos,
                                               bool espera = true)
    {
        // Filled by reference from the preview handler, so the previews have to open before
        // gerenciarRomaneio() returns. The list and the handlers are prepared first because that
        // call is what brings up the window they act on.
        std::vector<report::Document> docs;
        lista(14, romaneios);
        whileShown([&](TF_eDoc_Nativo& w) {
            // Answered once, as one click on the button opens this dialog a single time; the two
            // flags are captured by value and decide which documents follow.
            if (espera)
                session->modal.once("F_eDoc_Impressao_Comprovantes", [=](ui::Form& f) {
                    auto& d = static_cast<edoc::TF_eDoc_Impressao_Comprovantes&>(f);
                    d.cbxComprovanteEntrega->setChecked(entrega);
                    d.cbxRelacaoCanhotos->setChecked(canhotos);
                    ui::testing::click(d.B_Visualiza);
                });
            // Registered with on rather than once, because receipts and stubs each open a preview
            // of their own. The document is stored before the form is closed.
            session->modal.on("F_Preview", [&docs](ui::Form& f) {
                docs.push_back(static_cast<frame::TF_Preview&>(f).document());
                f.close();
            });
            // The button works on the selected rows, so the selection has to come before the
            // click.
            ui::testing::click(w.b_SelecionarTodos);
            ui::testing::click(w.btnComprovante);
        });
        manager()->gerenciarRomaneio();
        limpaListas();
        return docs;
    }
    // With contem false the whole text must match, so "RECIBO" does not count longer texts holding
    // that word; with true a fragment such as "ITEM " is enough.
    static int conta(const report::Page& p, const QString& texto, bool contem = false)
    {
        return int(p.findText(texto, contem).size());
    }
};

TEST_F(ComprovanteTest, TwentySevenItemsMakeThreeBlocksOfTwoCopiesWithTheTotalsOnTheLast)
{
    // 27 lines at 13 to a block give 13 + 13 + 1, hence three sheets, with two copies of the same
    // block on each.
    nota(97700, 97700, 27);
    const auto docs = comprovantes({97700}, true, false);
    ASSERT_EQ(docs.size(), 1u);
    const report::Document& d = docs[0];
    ASSERT_EQ(d.pageCount(), 3);
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        const report::Page& page = d.pages[size_t(p)];
        EXPECT_EQ(conta(page, QStringLiteral("1a. Via")), 1);
        EXPECT_EQ(conta(page, QStringLiteral("2a. Via")), 1);
        // "Pag." block "/" last block, in both copies
        const QStringList t = page.texts();
        // The page number is drawn as four separate texts, for example "Pag.", "2", "/", "3". The
        // i + 3 bound keeps the slice inside the list, and the counter makes sure the check ran
        // for both copies instead of passing because nothing was found.
        int paginas = 0;
        for (int i = 0; i + 3 < t.size(); ++i)
            if (t[i] == QLatin1String("Pag.")) {
                ++paginas;
                EXPECT_EQ(t.mid(i + 1, 3), (QStringList{QString::number(p + 1), QStringLiteral("/"), QStringLiteral("3")}));
            }
        EXPECT_EQ(paginas, 2);
        const bool ultimo = p == 2;
        // Sheets that are not the last show a dotted text in both copies where the last one shows
        // totals, so a reader can't take a partial block for the whole note.
        EXPECT_EQ(conta(page, QStringLiteral("..............."), false), ultimo ? 0 : 2);
        EXPECT_EQ(conta(page, QStringLiteral("Total: "), true), ultimo ? 2 : 0);
        // thirteen, thirteen and one item lines, each in both copies
        EXPECT_EQ(conta(page, QStringLiteral("ITEM "), true), ultimo ? 2 : 26);
    }
    // the whole note's totals: 27 items of 2 x 10.00 and 1.25 of ICMS ST on the second
    EXPECT_EQ(conta(d.pages[2], QStringLiteral("Itens: 27")), 2);
    EXPECT_EQ(conta(d.pages[2], QStringLiteral("Total: 541,25")), 2);
    // Pins where the split falls, which the line counts alone would not: item 13 closes the first
    // sheet and item 14 opens the second, twice each for the two copies.
    EXPECT_TRUE(d.pages[0].findText(QStringLiteral("ITEM 13")).size() == 2 && d.pages[1].findText(QStringLiteral("ITEM 14")).size() == 2);
    // the client's main and commercial phones
    EXPECT_EQ(conta(d.pages[0], QStringLiteral("(67) 3333-1111 / (67) 3333-2222")), 2);
}

TEST_F(ComprovanteTest, AFiveLineBlockIsAsHighAsAThirteenLineOne)
{
    // 18 items split into 13 + 5, so one document holds both a full block and a short one to
    // compare.
    nota(97700, 97700, 18);
    const auto docs = comprovantes({97700}, true, false);
    ASSERT_EQ(docs.size(), 1u);
    ASSERT_EQ(docs[0].pageCount(), 2);
    // The marks are spread over the sheet, from the first copy through the second to the receipt
    // footer, so a block that shrank with its lines would shift at least those below it.
    for (const char* marca : {"Condições Comerciais", "2a. Via", "Transportadora/Entregador", "RECIBO"}) {
        const auto cheio = docs[0].pages[0].findText(QString::fromUtf8(marca));
        const auto curto = docs[0].pages[1].findText(QString::fromUtf8(marca));
        // Without this a mark missing from both sheets would leave the loop below with nothing to
        // compare and the test would pass. The size check that follows makes indexing curto[i]
        // valid.
        ASSERT_FALSE(cheio.empty()) << marca;
        ASSERT_EQ(cheio.size(), curto.size()) << marca;
        for (size_t i = 0; i < cheio.size(); ++i)
            EXPECT_DOUBLE_EQ(cheio[i]->rect.top(), curto[i]->rect.top()) << marca;
    }
    // the second copy starts one copy's height below the first
    const auto vias = docs[0].pages[1].findText(QStringLiteral("Condições Comerciais"));
    // Both copies must be found before their tops are subtracted; the distance is then checked
    // against the height the printing code itself publishes.
    ASSERT_EQ(vias.size(), 2u);
    EXPECT_NEAR(vias[1]->rect.top() - vias[0]->rect.top(), edoc::alturaViaComprovante(), 1e-9);
}

TEST_F(ComprovanteTest, ReceiptAmountWithThousandsAndDecimalComma)
{
    // The total is kept as text and parsed to a decimal, so no binary rounding enters the expected
    // amounts.
    struct Caso {
        const char* total;
        const char* texto;
    };
    // The cases cover one thousands separator, the largest amount with just one, a value below one
    // padded to two decimals (0.5 gives 0,50), and two separators with a third decimal dropped
    // (1234567.891 gives 1.234.567,89).
    for (const Caso& c : {Caso{"1234.5", "R$ 1.234,50"}, Caso{"999999.99", "R$ 999.999,99"}, Caso{"0.5", "R$ 0,50"},
                          Caso{"1234567.891", "R$ 1.234.567,89"}}) {
        db::Decimal v;
        ASSERT_TRUE(db::Decimal::parse(QString::fromLatin1(c.total), v));
        // Calls the formatting function directly, without a window or database rows, so a failure
        // here points at the sentence and not at the layout.
        EXPECT_EQ(edoc::dadosRecibo(QStringLiteral("MERCADO"), QStringLiteral("12.345.678/0001-95"), v),
                  QStringLiteral("Recebemos de MERCADO (12.345.678/0001-95) a importância de ") + QString::fromUtf8(c.texto));
    }
}

TEST_F(ComprovanteTest, AKiloItemCountsItsShippedUnitsAndWeighsItsQuantity)
{
    nota(97700, 97700, 2, QStringLiteral("A"), 97701, QStringLiteral("2026-12-01 10:00:00"), true);
    // the "KG" item shipped 3 units: quantity 3, weight 12.5, total 12.5 x 10; the other: quantity 2, weight the
    // 2.5 shipped, total 2 x 10 + 1.25
    const auto docs = comprovantes({97700}, true, false);
    ASSERT_EQ(docs.size(), 1u);
    const QStringList t = docs[0].pages[0].texts();
    // indexOf finds the line in the first copy. The texts come in drawing order, so the seven from
    // the description on are the line's cells: description, quantity, weight, unit, price, ST and
    // total.
    const int kg = int(t.indexOf(QStringLiteral("ITEM 01")));
    // A missing item stops the test here, before -1 is used as the start of the slice.
    ASSERT_GE(kg, 0);
    EXPECT_EQ(t.mid(kg, 7), (QStringList{QStringLiteral("ITEM 01"), QStringLiteral("3"), QStringLiteral("12,5"), QStringLiteral("KG"),
                                         QStringLiteral("10,00"), QStringLiteral("0,00"), QStringLiteral("125,00")}));
    const int un = int(t.indexOf(QStringLiteral("ITEM 02")));
    EXPECT_EQ(t.mid(un, 7), (QStringList{QStringLiteral("ITEM 02"), QStringLiteral("2"), QStringLiteral("2,5"), QStringLiteral("UN"),
                                         QStringLiteral("10,00"), QStringLiteral("1,25"), QStringLiteral("21,25")}));
    // 125,00 + 21,25 = 146,25, printed in both copies.
    EXPECT_EQ(conta(docs[0].pages[0], QStringLiteral("Total: 146,25")), 2);
    // The receipt footer appears once per sheet, not once per copy. The name is the client's full
    // one from entidade, since the note's own nome_dest is just 'MERCADO'.
    EXPECT_EQ(conta(docs[0].pages[0], QStringLiteral("Recebemos de MERCADO BOM PRECO LTDA (12.345.678/0001-95) a importância de R$ 146,25")), 1);
}

TEST_F(ComprovanteTest, ACompositionIsShownByItsBoxesProductsWhenTheCompanySaysSo)
{
    // Both items start on product 97701, which is about to become a kit. The second is therefore
    // moved to product 97703, which has no composition, so that it keeps its own line under either
    // setting.
    nota(97700, 97700, 2);
    // the first item's product is a kit; its boxes hold the second product twice (4 and 6 kg, 1 unit each)
    tests::execSql(QStringLiteral(
        "INSERT INTO talmo_ven.composicao (sequencial_produto, sequencial_produto_filho, quantidade) VALUES (97701, 97702, 2);"
        "UPDATE talmo_ven.item_pedido SET sequencial_produto = 97703 WHERE sequencial_item_pedido = 9770002;"
        "INSERT INTO talmo_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, numero_caixa, sequencial_produto, peso,"
        " quantidade) VALUES (97711, 9770001, 1, 97702, 4, 1), (97712, 9770001, 2, 97702, 6, 1)"));
    // The same rows are printed under both settings, so any difference between the two passes
    // comes from exibe_prod_pai_composicao alone.
    for (int regra : {0, 1}) {
        SCOPED_TRACE(regra);
        // Drops what the previous pass left in the dialog recorder, so each pass starts from the
        // same state.
        session->dialogs.clear();
        tests::execSql(QStringLiteral("UPDATE talmo_ven.parametros SET exibe_prod_pai_composicao = %1 WHERE codigo_empresa = 901").arg(regra));
        const auto docs = comprovantes({97700}, true, false);
        ASSERT_EQ(docs.size(), 1u);
        const QStringList t = docs[0].pages[0].texts();
        // With 0 the note's own line stays; with 1 it gives way to the product found in the boxes,
        // while the ordinary item is printed in both cases.
        EXPECT_EQ(t.contains(QStringLiteral("ITEM 01")), regra == 0);
        EXPECT_TRUE(t.contains(QStringLiteral("ITEM 02")));
        const int kit = int(t.indexOf(QStringLiteral("MAMINHA")));
        EXPECT_EQ(kit >= 0, regra == 1);
        // The slice starts one text earlier to take in the product code. The two box rows are
        // merged into a single line: 1 + 1 units and 4 + 6 kg.
        if (kit >= 0)
            EXPECT_EQ(t.mid(kit - 1, 4), (QStringList{QStringLiteral("9770102"), QStringLiteral("MAMINHA"), QStringLiteral("2"),
                                                      QStringLiteral("10")}));
    }
}

TEST_F(ComprovanteTest, TheTraceabilityPageAndTheReceiptFooter)
{
    // The 14 items of the note fill two receipt sheets (13 + 1), so paginas is 2, or 3 when a
    // traceability page is added.
    struct Caso {
        const char* nome;
        int rastrear, recibo;
        bool abates;
        int paginas;
        bool rodapeNoFim; // on the last receipt sheet
    };
    // The extra page needs both the setting and slaughter rows: either one alone leaves two pages.
    // In these cases the footer on the last receipt sheet follows the receipt setting, while the
    // first sheet is expected to have it even with that setting off.
    const std::vector<Caso> casos{
        {"traceability with rows", 1, 1, true, 3, true},
        {"traceability without rows, receipt on", 1, 1, false, 2, true},
        {"traceability without rows, receipt off", 1, 0, false, 2, false},
        {"no traceability, rows ignored, receipt off", 0, 0, true, 2, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case rebuilds everything, because nota() would otherwise insert the same keys again
        // and the boxes of an earlier case would still be there.
        limpa();
        dados();
        nota(97700, 97700, 14);
        // The order price of 39.9 differs from the note's item price of 10, so the amounts on the
        // traceability page show which of the two was used.
        tests::execSql(QStringLiteral("UPDATE talmo_ven.parametros SET imp_rastreab_comprov_entrega = %1, imprime_recibo_pgto_entrega = %2"
                                      " WHERE codigo_empresa = 901;"
                                      "UPDATE talmo_ven.item_pedido SET valor_unitario = 39.9 WHERE sequencial_pedido = 97700")
                           .arg(c.rastrear)
                           .arg(c.recibo));
        // One box per item, 20.5 kg and 10 kg, each tied to a slaughter row by the box's id. In
        // the case without the setting they are still inserted, to show that rows alone don't
        // bring the page.
        if (c.abates)
            tests::execSql(QStringLiteral(
                "INSERT INTO talmo_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, numero_caixa, sequencial_produto, peso)"
                " VALUES (97701, 9770001, 1, 97702, 20.5), (97702, 9770002, 2, 97702, 10);"
                "INSERT INTO talmo_pec.abate_caixa VALUES (97701, 97701, 'BOVINO', 12, DATE '2026-11-28', 1, 20.5),"
                " (97702, 97702, 'BOVINO', 13, DATE '2026-11-28', 1, 10)"));
        session->dialogs.clear();
        const auto docs = comprovantes({97700}, true, false);
        ASSERT_EQ(docs.size(), 1u);
        ASSERT_EQ(docs[0].pageCount(), c.paginas);
        EXPECT_EQ(conta(docs[0].pages[0], QStringLiteral("RECIBO")), 1);
        EXPECT_EQ(conta(docs[0].pages[1], QStringLiteral("RECIBO")), c.rodapeNoFim ? 1 : 0);
        // The third page can be read just when the case expects it; the page count asserted above
        // guarantees that it exists.
        if (c.paginas == 3) {
            const report::Page& r = docs[0].pages[2];
            EXPECT_EQ(conta(r, QStringLiteral("Comprovante de entrega de mercadorias")), 1);
            EXPECT_EQ(conta(r, QStringLiteral("Cliente: 97701 - MERCADO BOM PRECO LTDA")), 1);
            EXPECT_EQ(conta(r, QStringLiteral("817,95")), 1); // 20.5 x 39.90
            // 20.5 x 39.90 = 817,95 and 10 x 39.90 = 399,00, which add up to 1.216,95.
            EXPECT_EQ(conta(r, QStringLiteral("Total Valor: 1.216,95")), 1);
            EXPECT_EQ(conta(r, QStringLiteral("RECIBO")), 0);
        }
    }
}

TEST_F(ComprovanteTest, RefusedNotesAreNamedAndTheOthersPrinted)
{
    // All three notes share shipment 97710, so a single click has to sort the accepted ones from
    // the refused one.
    nota(97710, 97710, 1);                                            // authorised
    nota(97711, 97710, 1, QStringLiteral("D"));                       // typing: refused
    // Same situation "D" as the refused note; it passes because category 97702 has
    // gera_doc_sem_validade_fiscal set to 1.
    nota(97712, 97710, 1, QStringLiteral("D"), 97702);                // typing, without fiscal value: printed
    // The answer must be registered before the click, since the message comes up during it. The
    // expected text is compared as written, including the lone carriage return between the
    // sentences.
    session->dialogs.answer(ui::mrOk, QStringLiteral("Os Documentos 97711 não serão impressos pois não se encontram Autorizados, "
                                                     "Cancelados ou Denegados!\rOS outros Documentos Selecionados foram impressos!"));
    const auto docs = comprovantes({97710}, true, true);
    ASSERT_EQ(docs.size(), 2u); // the receipts, then the stubs
    // Texts of all pages are joined so that the checks don't depend on which sheet a note lands
    // on; species, series and number are drawn as one text such as "NFE 1/97710".
    const QString recibos = docs[0].texts().join(u'\n');
    EXPECT_TRUE(recibos.contains(QStringLiteral("NFE 1/97710")));
    EXPECT_TRUE(recibos.contains(QStringLiteral("NFE 1/97712")));
    EXPECT_FALSE(recibos.contains(QStringLiteral("NFE 1/97711")));
    // The stub list goes through the same refusal as the receipts, so 97711 must be absent here
    // too.
    const QString canhotos = docs[1].texts().join(u'\n');
    EXPECT_TRUE(canhotos.contains(QStringLiteral("No. 97712")));
    EXPECT_FALSE(canhotos.contains(QStringLiteral("No. 97711")));
    // One message covers the whole request, although two documents were printed from it.
    EXPECT_EQ(session->dialogs.messages().size(), 1);
}

TEST_F(ComprovanteTest, TheStubListIsOrderedByShipmentDateAndNumberAndEachBarCodeReadsItsKey)
{
    // The notes are chosen so that each sort level matters. 97722 and 97721 have the same
    // timestamp and are inserted in reverse, so the number decides; 97723 has the highest number
    // but an earlier date, so it leads; 97720 has the earliest date of all but belongs to the
    // second shipment, so it comes last.
    nota(97722, 97721, 1, QStringLiteral("A"), 97701, QStringLiteral("2026-12-02 08:00:00"));
    nota(97721, 97721, 1, QStringLiteral("A"), 97701, QStringLiteral("2026-12-02 08:00:00"));
    nota(97723, 97721, 1, QStringLiteral("A"), 97701, QStringLiteral("2026-12-01 08:00:00"));
    nota(97720, 97722, 1, QStringLiteral("A"), 97701, QStringLiteral("2026-11-30 08:00:00"));
    const auto docs = comprovantes({97721, 97722}, false, true);
    ASSERT_EQ(docs.size(), 1u);
    QStringList numeros;
    // A stub's number is a single text starting with "No. ", and dropping those four characters
    // leaves the number to compare.
    for (const QString& t : docs[0].texts())
        if (t.startsWith(QStringLiteral("No. ")))
            numeros << t.mid(4);
    // shipment 97721 first (by date, then number), then 97722
    EXPECT_EQ(numeros, (QStringList{QStringLiteral("97723"), QStringLiteral("97721"), QStringLiteral("97722"), QStringLiteral("97720")}));
    EXPECT_EQ(conta(docs[0].pages[0], QStringLiteral("Relação de Canhotos")), 1);
    // each stub's Code 128, cut out of the rendered sheet, reads back as its note's key
    const QImage folha = report::DocumentOutput::pageImage(docs[0].pages[0], 300).convertToFormat(QImage::Format_Grayscale8);
    // Page positions are in millimetres, so this is pixels per millimetre at 300 dpi, about 11.81.
    const double px = 300 / 25.4;
    // The query repeats the sort order expected of the printed list, which is what lets chaves[i]
    // be compared with the stub at position i.
    const auto chaves = tests::queryColumn(QStringLiteral(
        "SELECT n.chave_acesso FROM talmo_nfe.nota_fiscal n JOIN talmo_mat.nota_saida s ON s.id_nota_fiscal = n.id_nota_fiscal"
        " WHERE n.id_nota_fiscal BETWEEN 97720 AND 97723 ORDER BY s.sequencial_romaneio, n.data_emissao, n.numero_documento"));
    ASSERT_EQ(chaves.size(), 4);
    // This label occurs once per stub and serves as the anchor for finding its bar code; all four
    // stubs must be on the first page.
    const auto stubs = docs[0].pages[0].findText(QStringLiteral("DATA DE RECEBIMENTO"));
    ASSERT_EQ(stubs.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        // The band starts 10 mm below the top of the label and is 14 mm high (165 pixel rows) over
        // the full width. If the stub layout changes, both numbers have to be adjusted so that the
        // band still holds that stub's bar code and no neighbour's.
        const double topo = stubs[size_t(i)]->rect.top() + 10;
        const QImage faixa = folha.copy(QRect(0, int(topo * px), folha.width(), int(14 * px)));
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormat::Code128);
        hints.setTryHarder(true);
        // ImageView only points at the pixels, so faixa has to outlive the read. The row stride is
        // passed because QImage pads its rows to four bytes and the width alone could skew the
        // picture.
        const ZXing::Result lido = ZXing::ReadBarcode(
            ZXing::ImageView(faixa.constBits(), faixa.width(), faixa.height(), ZXing::ImageFormat::Lum, int(faixa.bytesPerLine())),
            hints);
        // A band that can't be decoded gives an empty text, so it fails here as a mismatch with
        // the key, and the index tells which stub it was.
        EXPECT_EQ(QString::fromStdString(lido.text()), chaves[i]) << i;
    }
}

} // namespace comprovantetest
