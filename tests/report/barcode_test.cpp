/*
 * Renders barcode items through a whole report and decodes the resulting pictures, so that drawing
 * and encoding are checked together by what a reader gets back. Each test fills a detail band,
 * renders it to a one-page document, then looks up the drawn primitives by item name. Besides the
 * decoded text, the tests check the encoders' symbol counts and patterns, the drawn sizes, and
 * what an invalid code produces.
 */
#include "platform/db/mem_table.h"
#include "platform/report/barcode_item.h"
#include "platform/report/code128.h"
#include "platform/report/document_output.h"
#include "platform/report/interleaved_2of5.h"
#include "platform/report/report.h"
#include "tests/report/report_test_support.h"
#include <gtest/gtest.h>

using namespace report;
using reporttest::Decoded;
using reporttest::itemPicture;
using reporttest::readBarcodes;

namespace {

const QString kAccessKey = "35240112345678000199570010000012341000012345";
const QString kQrUrl = "https://www.fazenda.pr.gov.br/nfce/qrcode?p=41240112345678000199650010000012341000012345|2|1|1|"
                       "3A5F9E0C2B7D41E6A8F3C5D7E9B1A3C5D7E9F1A3";
// A bank-slip bar code: bank 237, currency 9, check digit, due factor, amount, free field.
const QString kSlipCode = "23795100100000123451234567890123456789012345";

// Places the item in a default 110 by 15 box at the given top and returns it, so that a test can
// set its content or replace the geometry before rendering.
BarcodeItem& addCode(Band& band, const QString& name, BarcodeItem::Symbology s, double top)
{
    auto& b = band.add<BarcodeItem>(name, s);
    b.setGeometry(5, top, 110, 15);
    return b;
}

// Only the named item is pictured, so other codes on the same page cannot turn up in the result.
std::vector<Decoded> decodeItem(const Page& page, const QString& item)
{
    return readBarcodes(itemPicture(page, item, 300));
}

} // namespace

TEST(Barcodes, Code128AndQrCodeRenderedToPngReadBackToTheSameText)
{
    auto rows = reporttest::makeTable("Q_Dacte", {"CHAVE:s", "URL:s"}, {{kAccessKey, kQrUrl}});
    Report r;
    // The report gets a bare pointer, so rows has to stay alive until render() is done.
    r.dataset = rows.get();
    Band& d = r.detail();
    d.height = 120;
    auto& key = addCode(d, "barChave", BarcodeItem::Symbology::Code128, 5);
    key.field = "CHAVE";
    key.moduleWidth = 0.3;
    // Letters, a space and punctuation rule out the digit-pair set for the whole text, unlike the
    // access key.
    addCode(d, "barTexto", BarcodeItem::Symbology::Code128, 30).text = "CTe 57/abc-123456";
    auto& qr = addCode(d, "qrNfce", BarcodeItem::Symbology::QrCode, 55);
    qr.field = "URL";
    qr.setGeometry(5, 55, 40, 40);
    qr.moduleWidth = 0; // fills the box

    const Document doc = r.render();
    ASSERT_EQ(doc.pageCount(), 1);
    const Page& page = doc.pages[0];

    // The 44 digits are one run of set C: start C, 22 digit pairs, check symbol.
    const std::vector<int> symbols = Code128::symbols(kAccessKey);
    // 1 + 22 + 1 = 24, so the stop pattern is not part of this list.
    ASSERT_EQ(symbols.size(), 24u);
    // 105 is Code 128's value for start C.
    EXPECT_EQ(symbols.front(), 105);

    struct Expect {
        const char* item;
        const char* format;
        QString text;
    };
    for (const Expect& e : {Expect{"barChave", "Code128", kAccessKey},
                            Expect{"barTexto", "Code128", "CTe 57/abc-123456"}, Expect{"qrNfce", "QRCode", kQrUrl}}) {
        SCOPED_TRACE(e.item);
        const std::vector<Decoded> found = decodeItem(page, e.item);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].format, e.format);
        EXPECT_EQ(found[0].text, e.text);
    }
    // The QR symbol fills the smaller side of its box.
    QRectF qrBox;
    // The symbol is drawn as separate primitives; the union of their rectangles gives its full
    // extent, with the first one taken as it is.
    for (const Primitive* p : page.byItem("qrNfce"))
        qrBox = qrBox.isNull() ? p->rect : qrBox.united(p->rect);
    EXPECT_NEAR(qrBox.width(), 40, 1e-6);
    EXPECT_NEAR(qrBox.height(), 40, 1e-6);
}

TEST(Barcodes, Interleaved2of5SlipCodeReadsBackFromDigitsAndFromTheCallersPattern)
{
    const QString pattern = Interleaved2of5::pattern(kSlipCode);
    // One character stands for each bar or space: 4 for the start, 44 digits of 5 elements each
    // (220), and 3 for the stop.
    EXPECT_EQ(pattern.size(), 4 + 220 + 3);
    EXPECT_TRUE(pattern.startsWith("0000"));
    // In the stop, 1 is a wide element and 0 a narrow one.
    EXPECT_TRUE(pattern.endsWith("100"));
    // Without digits only start and stop remain.
    EXPECT_EQ(Interleaved2of5::pattern(""), "0000100");
    // A character that is not a digit replaces the whole pattern with this word.
    EXPECT_EQ(Interleaved2of5::pattern("12a4"), "Erro");

    Report r;
    Band& d = r.detail();
    d.height = 80;
    // The slip's box: the bars are stretched over 103 mm.
    auto& digits = addCode(d, "barDigitos", BarcodeItem::Symbology::Interleaved2of5, 5);
    digits.text = kSlipCode;
    digits.setGeometry(5, 5, 103, 13);
    digits.stretch = true;
    auto& given = addCode(d, "barPadrao", BarcodeItem::Symbology::Interleaved2of5, 30);
    // This item gets the ready pattern instead of digits, and must decode to the same number.
    given.pattern = pattern;
    given.setGeometry(5, 30, 103, 13);
    given.stretch = true;
    addCode(d, "barErro", BarcodeItem::Symbology::Interleaved2of5, 55).text = "12a4";

    const Document doc = r.render();
    ASSERT_EQ(doc.pageCount(), 1);
    const Page& page = doc.pages[0];
    for (const char* item : {"barDigitos", "barPadrao"}) {
        SCOPED_TRACE(item);
        const std::vector<Decoded> found = decodeItem(page, item);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].format, "ITF");
        EXPECT_EQ(found[0].text, kSlipCode);
        // 114 bars drawn (2 start, 110 of the digits, 2 stop) across the whole box.
        const auto bars = page.byItem(item);
        // Bars and spaces alternate, beginning and ending with a bar, so 227 elements hold 114
        // bars.
        EXPECT_EQ(bars.size(), 114u);
        // Measuring from first to last relies on byItem returning the bars from left to right.
        EXPECT_NEAR(bars.back()->rect.right() - bars.front()->rect.left(), 103, 1e-6);
    }
    const auto err = page.byItem("barErro");
    // The invalid code draws a single text primitive and no bars.
    ASSERT_EQ(err.size(), 1u);
    EXPECT_EQ(err[0]->kind, Primitive::Kind::Text);
    EXPECT_EQ(err[0]->text, "Erro");
}
