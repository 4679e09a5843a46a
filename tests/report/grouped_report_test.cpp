/*
 * Renders the two-client listing of ListingFixture, or a small report built in the test, and
 * compares the resulting Document page by page with texts and millimetre positions worked out by
 * hand. itemTexts tells what was printed and in which order, topOf tells where, and money writes
 * the expected amounts. Items are found by name, so names, band heights and item geometry in the
 * fixture must stay in step with the numbers here. Each test renders reports of its own, so a
 * setting changed in one doesn't reach another.
 */
#include "platform/report/data_text_item.h"
#include "platform/report/label_item.h"
#include "platform/report/memo_item.h"
#include "tests/report/listing_fixture.h"
#include "tests/report/report_test_support.h"
#include <QLocale>
#include <gtest/gtest.h>

using namespace report;
using reporttest::ListingFixture;

namespace {

// The locale is fixed so that expected texts don't depend on the machine: 7819.5 becomes
// "7.819,50".
QString money(double v) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', 2); }

// Texts of the listed items on a page, in drawing order.
QStringList itemTexts(const Page& page, const QStringList& items)
{
    QStringList out;
    for (const Primitive& p : page.primitives)
        if (p.kind == Primitive::Kind::Text && items.contains(p.item))
            out << p.text;
    return out;
}

// Top edge in mm of the first primitive with both this text and this item name. The name is needed
// because items can share a text: on page 1 "12" is a txtNumero and also the countCliente. A miss
// records a failure without ending the test and returns -1, so the comparison that follows fails
// too.
double topOf(const Page& page, const QString& item, const QString& text)
{
    for (const Primitive* p : page.findText(text))
        if (p->item == item)
            return p->rect.top();
    ADD_FAILURE() << "no " << item.toStdString() << " with " << text.toStdString();
    return -1;
}

// Page frame items and the lblCliente label are left out. An item added to the fixture's bands
// isn't compared by the full page lists until its name stands here.
const QStringList kBodyItems = {"txtCliente", "txtNumero",    "txtValor", "lblTotalCliente",
                                "sumCliente", "countCliente", "lblTotal", "sumTotal"};

} // namespace

TEST(GroupedReport, PrintsGroupsInOrderWithSumsPageNumbersAndBreaksWhereTheBandsEnd)
{
    ListingFixture f;
    const Document doc = f.report->render();

    // Body of a page: 10 margin + 20 header + 8 column header = 38 to 297 - 10 margin - 10 footer = 277.
    // ALFA: header 38, details 48..168, footer 168; BETA header 178, details from 188: eight fit (the ninth
    // would end at 278), the rest, the footer and the summary go to page 2.
    ASSERT_EQ(doc.pageCount(), 2);

    QStringList page1 = {"ALFA"};
    for (int n = 1; n <= 12; ++n)
        page1 << QString::number(n) << money(100.25 * n);
    // 78 is 1 + 2 + ... + 12, so the footer of ALFA shows 100.25 * 78 = 7.819,50 and a count of
    // 12.
    page1 << "Total do cliente:" << money(100.25 * 78) << "12"
          << "BETA";
    // The values of BETA count from its own first row: number 13 has 10,50 and number 20 has
    // 84,00.
    for (int n = 13; n <= 20; ++n)
        page1 << QString::number(n) << money(10.5 * (n - 12));
    // The group goes on here without its header: the list starts with number 21, not with "BETA".
    QStringList page2;
    for (int n = 21; n <= 24; ++n)
        page2 << QString::number(n) << money(10.5 * (n - 12));
    page2 << "Total do cliente:" << money(10.5 * 78) << "12"
          << "Total geral:" << money(100.25 * 78 + 10.5 * 78);

    EXPECT_EQ(itemTexts(doc.pages[0], kBodyItems), page1);
    EXPECT_EQ(itemTexts(doc.pages[1], kBodyItems), page2);

    // The + 2 in these positions is the item's own top inside its band; the first number is the
    // band's top on the page.
    EXPECT_DOUBLE_EQ(topOf(doc.pages[0], "txtCliente", "BETA"), 178 + 2);
    EXPECT_DOUBLE_EQ(topOf(doc.pages[0], "txtNumero", "20"), 258 + 2);
    EXPECT_DOUBLE_EQ(topOf(doc.pages[1], "txtNumero", "21"), 38 + 2);
    // On page 2 the details 21 to 24 take 38 to 78 and the group footer 78 to 88, so the summary
    // starts at 88. Its total is 7819.5 + 819 = 8638.5.
    EXPECT_DOUBLE_EQ(topOf(doc.pages[1], "sumTotal", money(8638.5)), 88 + 2);

    // Page header, column header and footer on both pages; footer at the page's bottom.
    for (int i = 0; i < 2; ++i) {
        const Page& p = doc.pages[i];
        EXPECT_EQ(p.findText("Listagem de Títulos").size(), 1u);
        EXPECT_EQ(p.findText("Número").size(), 1u);
        EXPECT_EQ(itemTexts(p, {"QRSysData2"}), QStringList{QString("Página: %1 de 2").arg(i + 1)});
        EXPECT_EQ(itemTexts(p, {"QRSysData1"}), QStringList{"05/03/2024 14:30"});
        EXPECT_DOUBLE_EQ(topOf(p, "QRSysData2", QString("Página: %1 de 2").arg(i + 1)), 277 + 2);
    }
}

TEST(GroupedReport, GroupOnItsOwnPageByNewPageOrByKeepingItTogether)
{
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "keep together" : "new page");
        ListingFixture f;
        ReportGroup& g = *f.report->findGroup("GrupoCliente");
        (keep ? g.keepTogether : g.newPage) = true;
        // Both settings must give the same pages. A group is 10 + 12 * 10 + 10 = 140 mm high: ALFA
        // fills 38 to 178, and BETA would end at 318, past the limit of 277, so keeping it
        // together moves it whole. With newPage, a count of two also means that no blank page
        // precedes ALFA.
        const Document doc = f.report->render();
        ASSERT_EQ(doc.pageCount(), 2);
        EXPECT_EQ(itemTexts(doc.pages[0], {"txtCliente"}), QStringList{"ALFA"});
        EXPECT_EQ(itemTexts(doc.pages[1], {"txtCliente"}), QStringList{"BETA"});
        EXPECT_DOUBLE_EQ(topOf(doc.pages[1], "txtCliente", "BETA"), 38 + 2);
        // Sums start again for each group.
        EXPECT_EQ(itemTexts(doc.pages[1], {"sumCliente"}), QStringList{money(819)});
        EXPECT_EQ(itemTexts(doc.pages[1], {"txtNumero"}).size(), 12);
    }
}

TEST(GroupedReport, EmptyDatasetPrintsNothingOrOnlyThePageFrame)
{
    ListingFixture f;
    // The columns stay and only the rows go, so the report still has a dataset to read, with no
    // record in it.
    f.table->emptyTable();
    f.report->printIfEmpty = false;
    EXPECT_EQ(f.report->render().pageCount(), 0);
    f.report->printIfEmpty = true;
    const Document doc = f.report->render();
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.pages[0].findText("Listagem de Títulos").size(), 1u);
    EXPECT_TRUE(itemTexts(doc.pages[0], {"txtNumero", "txtCliente"}).isEmpty());
}

TEST(GroupedReport, StretchingMemoPushesTheFollowingBandsDown)
{
    const QString longText = "Lançamento contábil sem conta de contrapartida configurada para a empresa, "
                             "verifique o plano de contas e o evento de integração antes de processar novamente "
                             "o período informado.";
    auto t =
        reporttest::makeTable("Q_Inconsistencia", {"NUMERO:i", "OBS:s"}, {{1, longText}, {2, "curto"}, {3, "fim"}});

    struct Case {
        bool stretch;
        int maxLines;
    };
    // The stretching case passes maxLines 0 and expects at least four lines, more than the box has
    // room for, so 0 must not act as a limit.
    for (const Case c : {Case{true, 0}, Case{false, 2}}) {
        SCOPED_TRACE(c.stretch ? "stretch" : "two lines, no stretch");
        Report r;
        r.dataset = t.get();
        Band& d = r.detail();
        d.height = 12;
        auto& memo = d.add<MemoItem>("memoObs");
        memo.field = "OBS";
        memo.font.size = 7;
        memo.setGeometry(1, 1, 50, 10); // room for three lines
        memo.stretch = c.stretch;
        memo.maxLines = c.maxLines;
        d.add<DataTextItem>("txtNumero", "NUMERO").setGeometry(60, 1, 20, 6);
        r.summary().height = 10;
        r.summary().add<LabelItem>("lblFim", "Fim da lista").setGeometry(1, 1, 40, 6);

        const Document doc = r.render();
        ASSERT_EQ(doc.pageCount(), 1);
        const Page& p = doc.pages[0];
        const double top1 = topOf(p, "txtNumero", "1");
        const double top2 = topOf(p, "txtNumero", "2");
        // Keeps the memo lines of the first row only. Number and memo both sit 1 mm below their
        // band's top, so top2 - 1 is where the second row's band begins.
        std::vector<const Primitive*> lines;
        for (const Primitive* m : p.byItem("memoObs"))
            if (m->rect.top() < top2 - 1)
                lines.push_back(m);
        if (c.stretch) {
            ASSERT_GE(lines.size(), 4u);
            QStringList words;
            for (const Primitive* l : lines)
                words << l->text;
            // Each wrapped line is a primitive of its own. Joined with blanks they must give back
            // the whole text, so wrapping may neither drop a word nor cut one in two.
            EXPECT_EQ(words.join(' '), longText.simplified());
            // The band grows by the memo's extra lines and keeps its bottom padding of 1 mm.
            const double lineStep = lines[1]->rect.top() - lines[0]->rect.top();
            EXPECT_NEAR(top2 - top1, 1 + lines.size() * lineStep + 1, 1e-6);
        } else {
            EXPECT_EQ(lines.size(), 2u);
            // Two lines fit in the box, so the band keeps its 12 mm although the text is longer.
            EXPECT_NEAR(top2 - top1, 12, 1e-6);
        }
        EXPECT_NEAR(topOf(p, "txtNumero", "3") - top2, 12, 1e-6);
        // The label and the number both lie 1 mm below their band's top, so the difference is
        // exactly the height of the last detail band.
        EXPECT_NEAR(topOf(p, "lblFim", "Fim da lista") - topOf(p, "txtNumero", "3"), 12, 1e-6);
    }
}
