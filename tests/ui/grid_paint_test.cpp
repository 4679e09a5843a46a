#include "customer_form.h"
#include "platform/ui/color_names.h"
#include "platform/ui/testing/user_actions.h"
#include "ui_session.h"
#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>

using namespace ui::testing;

namespace {

// Qt's own drawing of a grid cell: the look the grid's custom-draw handler gives it (text, colours, bold)
// handed to the style's item drawing; a tick cell is the item's background and the style's tick box.
class StyleDrawnCells : public QStyledItemDelegate {
public:
    explicit StyleDrawnCells(ui::CustomGrid* grid)
        : grid_(grid)
    {
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        ui::GridColumn* c = grid_->column(index.column());
        const ui::CellDraw cell = grid_->cellStyle(index.row(), c);
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.text = c->checkBox() ? QString() : cell.text;
        const bool selected = opt.state & QStyle::State_Selected;
        if (cell.background.isValid() && !selected)
            p->fillRect(opt.rect, cell.background);
        else if (cell.background.isValid())
            opt.palette.setColor(QPalette::Highlight, cell.background);
        if (cell.textColor.isValid()) {
            opt.palette.setColor(QPalette::Text, cell.textColor);
            opt.palette.setColor(QPalette::HighlightedText, cell.textColor);
        }
        if (cell.bold)
            opt.font.setBold(true);
        if (c->checkBox()) {
            opt.backgroundBrush = selected && cell.background.isValid() ? QBrush(cell.background) : opt.backgroundBrush;
            QStyledItemDelegate::paint(p, opt, index);
            QStyleOptionButton box;
            box.rect = QRect(opt.rect.center().x() - 7, opt.rect.center().y() - 7, 14, 14);
            const bool on = grid_->rowValue(index.row(), c->fieldName()).toInt() == c->valueChecked().toInt();
            box.state = QStyle::State_Enabled | (on ? QStyle::State_On : QStyle::State_Off);
            QApplication::style()->drawControl(QStyle::CE_CheckBox, &box, p);
            return;
        }
        opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, p, opt.widget);
    }

private:
    ui::CustomGrid* grid_;
};

class GridPaint : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.reset(ui::createForm<TF_Cliente>());
        form->setSize(760, 420);
        form->addRow(1, QStringLiteral("Transportes Alfa"), QStringLiteral("13010000"), QStringLiteral("Autorizado"),
                     1500.25);
        form->addRow(2, QStringLiteral("Beta Cargas"), {}, QStringLiteral("Cancelado"), 20);
        form->addRow(3, QStringLiteral("Gama Logística"), {}, QStringLiteral("Digitação"), 30);
        form->addRow(4, QString(), {}, QStringLiteral("Autorizado"), -7.5);
        form->addRow(5, QStringLiteral("Ômega Logística Ágil"), {}, QStringLiteral("Denegado"), 123456789.99);
        for (int i = 6; i <= 40; ++i)
            form->addRow(i, QStringLiteral("Cliente %1").arg(i), {}, i % 3 ? QStringLiteral("Autorizado")
                                                                            : QStringLiteral("Cancelado"), i * 11.5);
        for (int recNo : {2, 5, 7}) { // ticked rows beside unticked ones
            form->T_Cliente->setRecNo(recNo);
            form->T_Cliente->edit();
            form->T_Cliente->fieldByName(QStringLiteral("SEL")).setAsInteger(1);
            form->T_Cliente->post();
        }
        form->colSituacao->setAlign(ui::TextAlign::Center);
        ui::GridView* g = form->cxgCliente;
        // every look a handler gives: text colour, background (also on the selected row), bold
        g->onCustomDrawCell = [g](ui::CellDraw& cell) {
            const QString s = g->rowValue(cell.row, QStringLiteral("SITUACAO")).toString();
            if (s == QLatin1String("Cancelado"))
                cell.textColor = ui::colorFromName(QStringLiteral("clRed"));
            else if (s == QLatin1String("Denegado"))
                cell.background = ui::colorFromName(QStringLiteral("clYellow"));
            else if (s == QLatin1String("Digitação"))
                cell.bold = true;
            if (cell.row == 5)
                cell.background = ui::colorFromName(QStringLiteral("clAqua"));
        };
        form->T_Cliente->first();
        activate(*form);
        g->setFocus();
        processEvents();
    }

    // The grid's rows as the grid draws them and as the style draws the same looks.
    std::pair<QImage, QImage> drawnBothWays(const QString& name)
    {
        QTableView* t = form->cxgCliente->table();
        return bothWays([t, &name](const char* way) {
            return grab(t->viewport(), QStringLiteral(CTE_BINARY_DIR "/ui_grid_%1%2.png").arg(name, way));
        });
    }

    // A part of the grid's rows painted alone (the rest left as it was), as the grid draws them and as the
    // style and the view's own lines do.
    std::pair<QImage, QImage> paintedBothWays(const QRegion& part)
    {
        QTableView* t = form->cxgCliente->table();
        return bothWays([t, &part](const char*) {
            QImage image(t->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::magenta);
            t->viewport()->render(&image, QPoint(), part);
            return image;
        });
    }

    // What `paint` makes of the grid's rows as the grid draws them, then with the style drawing the same looks
    // and the view drawing its own lines.
    template <class Paint>
    std::pair<QImage, QImage> bothWays(const Paint& paint)
    {
        ui::GridView* g = form->cxgCliente;
        QTableView* t = g->table();
        processEvents();
        const QImage own = paint("");
        QPointer<QAbstractItemDelegate> gridOwn = t->itemDelegate();
        StyleDrawnCells style(g);
        t->setItemDelegate(&style);
        const Qt::PenStyle lines = t->gridStyle();
        t->setGridStyle(Qt::SolidLine);
        const QImage reference = paint("_style");
        t->setGridStyle(lines);
        t->setItemDelegate(gridOwn);
        return {own, reference};
    }

    // Pixels that differ between two pictures of the same size.
    static int differing(const QImage& a, const QImage& b)
    {
        if (a.size() != b.size())
            return -1;
        const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
        int n = 0;
        for (int r = 0; r < x.height(); ++r)
            for (int c = 0; c < x.width(); ++c)
                n += x.pixel(c, r) != y.pixel(c, r);
        return n;
    }

    UiSession session;
    ui::FormPtr<TF_Cliente> form;
};

// The grid draws plain text cells itself, from layouts it keeps: they must look as the style draws them,
// to the pixel, beside the cells the style still draws (focused, elided, ticks).
TEST_F(GridPaint, TextCellsLookAsTheStyleDrawsThem)
{
    ui::GridView* g = form->cxgCliente;
    g->setMultiSelect(true);
    g->selectRow(2);
    g->selectRow(4);
    const auto [own, style] = drawnBothWays(QStringLiteral("first"));
    ASSERT_FALSE(isBlank(own));
    EXPECT_EQ(differing(own, style), 0);

    // drawn again from the kept layouts, after a row's text, the widths and the current row changed
    form->T_Cliente->setRecNo(3);
    form->T_Cliente->edit();
    form->T_Cliente->fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Gama"));
    form->T_Cliente->post();
    form->colValor->setWidth(form->colValor->width() + 37);
    form->T_Cliente->setRecNo(8);
    const auto [again, styleAgain] = drawnBothWays(QStringLiteral("again"));
    EXPECT_EQ(differing(again, styleAgain), 0);
    EXPECT_NE(differing(own, again), 0) << "the second picture shows the changes";

    // a name wider than the grid: elided by the style
    form->T_Cliente->setRecNo(3);
    form->T_Cliente->edit();
    form->T_Cliente->fieldByName(QStringLiteral("NOME"))
        .setValue(QStringLiteral("Transportadora de Cargas Pesadas e Fracionadas do Interior Paulista e do Sul de "
                                 "Minas Gerais Limitada, filial de Campinas, Jundiaí, Piracicaba e Limeira"));
    form->T_Cliente->post();
    const auto [elided, styleElided] = drawnBothWays(QStringLiteral("elided"));
    EXPECT_EQ(differing(elided, styleElided), 0);
    EXPECT_LT(form->colNome->width(), g->table()->fontMetrics().horizontalAdvance(g->rowText(2, form->colNome)));

    // a window in the background draws its rows in the inactive colours
    g->clearSelection();
    g->table()->clearFocus();
    const auto [unfocused, styleUnfocused] = drawnBothWays(QStringLiteral("unfocused"));
    EXPECT_EQ(differing(unfocused, styleUnfocused), 0);
}

// The same texts drawn again in other colours and over other backgrounds: what the grid kept of the first
// drawing does not stand in for them.
TEST_F(GridPaint, TheSameTextsInOtherColoursAndOverOtherBackgrounds)
{
    ui::GridView* g = form->cxgCliente;
    const auto [before, styleBefore] = drawnBothWays(QStringLiteral("colours_before"));
    EXPECT_EQ(differing(before, styleBefore), 0);
    g->onCustomDrawCell = [g](ui::CellDraw& cell) {
        const QString s = g->rowValue(cell.row, QStringLiteral("SITUACAO")).toString();
        if (s == QLatin1String("Cancelado"))
            cell.textColor = ui::colorFromName(QStringLiteral("clGreen"));
        else if (s == QLatin1String("Autorizado"))
            cell.background = ui::colorFromName(QStringLiteral("clSilver"));
    };
    form->T_Cliente->setRecNo(7);
    const auto [after, styleAfter] = drawnBothWays(QStringLiteral("colours_after"));
    EXPECT_EQ(differing(after, styleAfter), 0);
    EXPECT_NE(differing(before, after), 0);
}

// A larger font on the grid: the kept layouts follow the font the cells are drawn in.
TEST_F(GridPaint, AFontChangeDrawsWithTheNewFont)
{
    const auto [before, styleBefore] = drawnBothWays(QStringLiteral("font_before"));
    EXPECT_EQ(differing(before, styleBefore), 0);
    QFont f = form->cxgCliente->table()->font();
    f.setPointSize(f.pointSize() + 3);
    form->cxgCliente->table()->setFont(f);
    const auto [after, styleAfter] = drawnBothWays(QStringLiteral("font_after"));
    EXPECT_EQ(differing(after, styleAfter), 0);
    EXPECT_NE(differing(before, after), 0);
}

// The grid's lines, drawn by its cells, where the view draws them: scrolled sideways, parts of the grid painted
// alone (through cells, along a line), and the space below the last row, where no line goes.
TEST_F(GridPaint, TheLinesLookAsTheViewDrawsThem)
{
    ui::GridView* g = form->cxgCliente;
    QTableView* t = g->table();
    const int rowHeight = t->rowHeight(0);
    const int nameRight = t->columnViewportPosition(2) - 1; // the line right of the name
    const struct {
        const char* what;
        QRegion part;
    } parts[] = {
        {"through cells", QRegion(37, rowHeight / 2, 150, 2 * rowHeight + 3)},
        {"two pieces", QRegion(0, 0, 60, 9) + QRegion(nameRight - 3, 3 * rowHeight - 2, 7, 40)},
        {"one line", QRegion(0, rowHeight - 1, t->viewport()->width(), 1)},
    };
    for (const auto& c : parts) {
        const auto [own, style] = paintedBothWays(c.part);
        EXPECT_EQ(differing(own, style), 0) << c.what;
        int painted = 0; // pixels of the part, which was filled with magenta before
        const QImage o = own.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < o.height(); ++y)
            for (int x = 0; x < o.width(); ++x)
                painted += o.pixel(x, y) != QColor(Qt::magenta).rgba();
        int area = 0;
        for (const QRect& r : c.part)
            area += r.width() * r.height();
        EXPECT_EQ(painted, area) << c.what;
    }

    form->colNome->setWidth(700);
    t->horizontalScrollBar()->setValue(t->horizontalScrollBar()->maximum() / 2 + 3);
    const auto [scrolled, styleScrolled] = drawnBothWays(QStringLiteral("lines_scrolled"));
    EXPECT_EQ(differing(scrolled, styleScrolled), 0);

    while (form->T_Cliente->recordCount() > 3) {
        form->T_Cliente->last();
        form->T_Cliente->del();
    }
    t->horizontalScrollBar()->setValue(0);
    const auto [few, styleFew] = drawnBothWays(QStringLiteral("lines_three_rows"));
    EXPECT_EQ(differing(few, styleFew), 0);
    // nothing drawn below the last row's line
    const int below = t->rowViewportPosition(2) + rowHeight + 2;
    ASSERT_LT(below, few.height());
    const QImage empty = few.copy(0, below, few.width(), few.height() - below).convertToFormat(QImage::Format_ARGB32);
    int other = 0;
    for (int y = 0; y < empty.height(); ++y)
        for (int x = 0; x < empty.width(); ++x)
            other += empty.pixel(x, y) != empty.pixel(0, 0);
    EXPECT_EQ(other, 0);
}

// The grid's scroll bar, drawn again from a picture of its last drawing while it shows the same, looks as
// a bar of the style draws itself: kept, after the list is read again and after a scroll.
TEST_F(GridPaint, ScrollBarsLookAsTheStyleDrawsThem)
{
    QTableView* t = form->cxgCliente->table();
    processEvents();
    {
        QScrollBar* bar = t->verticalScrollBar();
        ASSERT_TRUE(bar->isVisible());
        const auto styleDrawn = [bar] {
            QScrollBar plain(bar->orientation(), bar->parentWidget());
            plain.setGeometry(bar->geometry());
            plain.setRange(bar->minimum(), bar->maximum());
            plain.setPageStep(bar->pageStep());
            plain.setSingleStep(bar->singleStep());
            plain.setValue(bar->value());
            plain.show();
            return grab(&plain);
        };
        const QImage first = grab(bar);
        EXPECT_EQ(differing(first, styleDrawn()), 0);
        EXPECT_EQ(differing(grab(bar), styleDrawn()), 0) << "drawn from its picture";

        form->T_Cliente->close();
        form->T_Cliente->open();
        processEvents();
        EXPECT_EQ(differing(grab(bar), styleDrawn()), 0) << "the list read again";

        bar->setValue(bar->maximum() / 2 + 1);
        processEvents();
        const QImage scrolled = grab(bar);
        EXPECT_EQ(differing(scrolled, styleDrawn()), 0) << "scrolled";
        EXPECT_NE(differing(scrolled, first), 0);
    }
}

} // namespace

// A single-choice grid whose marks were cleared (a window leaving a many-rows mode) still shows its current
// row selected: once another window takes the focus, in the palette's inactive highlight with its texts (a
// handler's white for the selected row included), not white on white.
TEST_F(GridPaint, TheCurrentRowStaysSelectedAfterTheMarksAreClearedAndWhileTheWindowIsInactive)
{
    ui::GridView* g = form->cxgCliente;
    g->onCustomDrawCell = [](ui::CellDraw& cell) {
        if (cell.selected)
            cell.textColor = QColor(Qt::white);
    };
    form->T_Cliente->setRecNo(3);
    g->clearSelection();
    ui::FormPtr<TF_Cliente> outra(ui::createForm<TF_Cliente>());
    outra->setSize(300, 200);
    activate(*outra);
    processEvents();
    ASSERT_FALSE(form->isActiveWindow());
    EXPECT_EQ(g->selectedRows(), std::vector<int>{2});
    QTableView* t = g->table();
    EXPECT_TRUE(t->selectionModel()->isRowSelected(2, {}));
    const QImage image =
        grab(t->viewport(), QStringLiteral(CTE_BINARY_DIR "/ui_grid_inactive.png")).convertToFormat(QImage::Format_ARGB32);
    const QRect row = t->visualRect(t->model()->index(2, form->colNome->index()));
    const QColor highlight = t->palette().color(QPalette::Inactive, QPalette::Highlight);
    int fundo = 0, texto = 0;
    for (int y = row.top() + 1; y < row.bottom(); ++y)
        for (int x = row.left() + 1; x < row.right(); ++x) {
            const QColor c(image.pixel(x, y));
            fundo += c == highlight;
            texto += c != highlight && c.lightness() > highlight.lightness();
        }
    EXPECT_GT(fundo, row.width() * row.height() / 2) << "the row in the inactive highlight";
    EXPECT_GT(texto, 20) << "its name drawn in the handler's white";

    // many rows: clearing the marks leaves none
    g->setMultiSelect(true);
    g->selectRow(4, true);
    g->clearSelection();
    EXPECT_FALSE(t->selectionModel()->hasSelection());
}
