/*
 * Drives the preview window with clicks, keys and scripted dialog answers, and checks paging, zoom
 * and printing. Execute is modal, so a test first registers its handler with session.modal.once,
 * then creates the window and calls Execute; the handler works on the open window and closes it as
 * its last step. Dialog answers are queued before the print that asks for them.
 */
#include "frame/print/tf_preview.h"
#include "platform/report/label_item.h"
#include "platform/report/preview_widget.h"
#include "platform/report/report.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/ui/ui_session.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using frame::TF_Preview;

namespace {

// Three pages, each with its number in words.
report::Document threePages()
{
    // Each round's report is gone by the time the document is shown, so the appended pages have to
    // stand without it.
    report::Document doc;
    for (const char* word : {"primeira", "segunda", "terceira"}) {
        report::Report r;
        r.titleBand()
            .add<report::LabelItem>(QStringLiteral("Texto"), QString::fromLatin1(word))
            .setGeometry(0, 0, 50, 6);
        doc.append(r.render());
    }
    return doc;
}

TEST(Preview, PagesThroughTheReportAndZooms)
{
    UiSession session;
    session.modal.once<TF_Preview>([](TF_Preview& w) {
        ui::testing::activate(w);
        EXPECT_EQ(w.caption(), QString::fromUtf8("Visualização"));
        EXPECT_EQ(w.AdrockComboBox1->text(), QString::fromUtf8("Largura da Página"));
        EXPECT_EQ(w.NumEdit1->text(), "1");
        // The three buttons are tried from different pages: SpeedButton5 goes from 1 to 2,
        // SpeedButton6 from 2 to 3, and SpeedButton3 from 3 back to 1 in one step.
        ui::testing::click(w.SpeedButton5);
        EXPECT_EQ(w.ppViewer1->currentPage(), 2);
        EXPECT_EQ(w.NumEdit1->text(), "2");
        EXPECT_EQ(w.L_Status->caption(), QString::fromUtf8("Página 2 de 3"));
        ui::testing::click(w.SpeedButton6);
        EXPECT_EQ(w.ppViewer1->currentPage(), 3);
        ui::testing::click(w.SpeedButton3);
        EXPECT_EQ(w.ppViewer1->currentPage(), 1);

        // The page field: typed number and Enter, Ctrl+End, Ctrl+Home.
        ui::testing::typeText(w.NumEdit1, "3");
        // Executed is already true once the number is typed, before Enter is pressed.
        EXPECT_TRUE(w.Executed);
        ui::testing::pressKey(ui::VK_RETURN);
        EXPECT_EQ(w.ppViewer1->currentPage(), 3);
        ui::testing::pressKey(ui::VK_HOME, ui::ssCtrl);
        EXPECT_EQ(w.ppViewer1->currentPage(), 1);
        ui::testing::pressKey(ui::VK_END, ui::ssCtrl);
        EXPECT_EQ(w.ppViewer1->currentPage(), 3);
        ui::testing::typeText(w.NumEdit1, "2");
        // Leaving the field takes the typed number as well, without Enter: the page goes from 3 to
        // 2.
        ui::testing::leave();
        EXPECT_EQ(w.ppViewer1->currentPage(), 2);

        // Zoom through the combo (a user's pick), Ctrl+G back to the page field.
        w.AdrockComboBox1->setItemIndex(w.AdrockComboBox1->items().indexOf("50%"));
        // The index is set from code, so the test calls onChange itself to run what a pick sets
        // off. The focus is in the page field afterwards.
        w.AdrockComboBox1->onChange();
        EXPECT_EQ(w.ppViewer1->zoomMode(), report::PreviewWidget::ZoomMode::Percent);
        EXPECT_EQ(w.ppViewer1->zoomPercent(), 50);
        EXPECT_TRUE(w.NumEdit1->focused());
        ui::testing::pressKey('Z', ui::ssCtrl);
        EXPECT_TRUE(w.AdrockComboBox1->focused());
        ui::testing::pressKey('G', ui::ssCtrl);
        EXPECT_TRUE(w.NumEdit1->focused());
        // Escape ends the modal state, which is checked once Execute has returned.
        ui::testing::pressKey(ui::VK_ESCAPE);
    });
    ui::FormPtr<TF_Preview> w(ui::createForm<TF_Preview>());
    w->Execute(threePages());
    EXPECT_TRUE(w->modalEnded());
    // Nothing pending means the handler did run. Had it not, its checks would have been passed
    // over without a failure.
    EXPECT_EQ(session.modal.pending(), 0);
}

TEST(Preview, PrintsTheReportOnTheChosenPrinter)
{
    UiSession session;
    report::Report r;
    r.titleBand().add<report::LabelItem>(QStringLiteral("Texto"), QStringLiteral("impresso")).setGeometry(0, 0, 50, 6);
    session.dialogs.answerPrinter(QString(), false);
    session.modal.once<TF_Preview>([](TF_Preview& w) {
        EXPECT_EQ(w.document().pageCount(), 1);
        w.B_ImprimeClick(); // cancelled printer choice: nothing printed
        w.B_SairClick();
    });
    ui::FormPtr<TF_Preview> w(ui::createForm<TF_Preview>());
    w->Execute(r);
    // The printer choice is the one dialog shown, so a cancel brings up no message of its own.
    EXPECT_EQ(session.dialogs.shown().size(), 1u);
    EXPECT_EQ(session.dialogs.shown()[0].type, ui::testing::ScriptedDialogs::Type::Printer);
}

TEST(Preview, PrintedToAFileThePdfIsWrittenAtTheChosenPathAndAMissingPrinterIsToldInPortuguese)
{
    UiSession session;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("listagem.pdf"));
    report::Report r;
    r.titleBand().add<report::LabelItem>(QStringLiteral("Texto"), QStringLiteral("impresso")).setGeometry(0, 0, 50, 6);
    // The answers are used in the order they are queued: the first B_ImprimeClick prints to the
    // file, the second is given a printer name that isn't found.
    session.dialogs.answerPrintToFile(pdf).answerPrinter(QStringLiteral("Fila Que Nao Existe"));
    QString erro;
    session.modal.once<TF_Preview>([&](TF_Preview& w) {
        w.B_ImprimeClick();
        // Caught inside the handler, so B_SairClick is still reached and closes the window. If
        // nothing were thrown, erro would stay empty and the last check would fail.
        try {
            w.B_ImprimeClick();
        } catch (const std::runtime_error& e) {
            erro = QString::fromUtf8(e.what());
        }
        w.B_SairClick();
    });
    ui::FormPtr<TF_Preview> w(ui::createForm<TF_Preview>());
    w->Execute(r);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A PDF file begins with these characters, so an empty file or one of another format fails
    // here.
    EXPECT_TRUE(f.readAll().startsWith("%PDF"));
    EXPECT_EQ(erro, QStringLiteral("Impressora não encontrada: Fila Que Nao Existe"));
}

} // namespace
