// Column widths that show a list's names whole, and text columns shown through their field's edit mask.
#include "platform/db/data_source.h"
#include "platform/db/mem_table.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/form.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/testing/user_actions.h"
#include "ui_session.h"
#include <QFontMetrics>
#include <algorithm>
#include <QHeaderView>
#include <QTableView>

using namespace ui::testing;

namespace {

const QString kLongName = QStringLiteral("FRIGORIFICO SANTA CATARINA DE ALIMENTOS E LATICINIOS LTDA");

class GridFit : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = ui::makeForm<ui::Form>(nullptr, QStringLiteral("F_Lista"));
        form->resize(900, 300);
        lista = form->add(new db::MemTable(QStringLiteral("T_Entidade")));
        lista->addField(QStringLiteral("CODIGO"), db::FieldType::Integer);
        lista->addField(QStringLiteral("NOME"), db::FieldType::String, 80);
        lista->addField(QStringLiteral("CNPJ"), db::FieldType::String, 14).editMask =
            QStringLiteral("99.999.999/9999-99;0;_");
        lista->addField(QStringLiteral("CIDADE"), db::FieldType::String, 40);
        fonte = form->add(new db::DataSource(QStringLiteral("DS_Entidade"), lista));
        grade = new ui::DBGrid(form.get(), QStringLiteral("DBGrid1"));
        grade->setAlign(ui::Align::Client);
    }
    void fill()
    {
        lista->open();
        const auto row = [&](int codigo, const QString& nome, const QString& cnpj, const QString& cidade) {
            lista->append();
            lista->fieldByName(QStringLiteral("CODIGO")).setAsInteger(codigo);
            lista->fieldByName(QStringLiteral("NOME")).setAsString(nome);
            lista->fieldByName(QStringLiteral("CNPJ")).setAsString(cnpj);
            lista->fieldByName(QStringLiteral("CIDADE")).setAsString(cidade);
            lista->post();
        };
        row(1, QStringLiteral("ALFA"), QStringLiteral("24567890000123"), QStringLiteral("DOURADOS"));
        row(2, kLongName, QStringLiteral("98765432000198"), QStringLiteral("CAMPO GRANDE"));
        row(3, QStringLiteral("PESSOA FISICA"), QStringLiteral("12345678901"), QStringLiteral("CORUMBA"));
        lista->first();
        grade->setDataSource(fonte); // the list opens on the grid with its rows
    }
    int widthOf(const char* field) const
    {
        return grade->table()->horizontalHeader()->sectionSize(grade->columnByField(QLatin1String(field))->index());
    }
    int textWidth(const QString& text) const { return QFontMetrics(grade->table()->font()).horizontalAdvance(text); }

    UiSession session;
    ui::FormPtr<ui::Form> form;
    db::MemTable* lista = nullptr;
    db::DataSource* fonte = nullptr;
    ui::DBGrid* grade = nullptr;
};

TEST_F(GridFit, ColumnsWithoutAWidthTakeWhatTheirRowsNeedAndMasksShowTheCnpj)
{
    fill();
    activate(*form);
    processEvents();
    ASSERT_EQ(grade->rowText(0, grade->columnByField(QStringLiteral("CNPJ"))), QStringLiteral("24.567.890/0001-23"));
    // a value the mask does not fill whole (a CPF in this column) is shown as it is
    EXPECT_EQ(grade->rowText(2, grade->columnByField(QStringLiteral("CNPJ"))), QStringLiteral("12345678901"));
    EXPECT_GE(widthOf("NOME"), textWidth(kLongName));
    EXPECT_GE(widthOf("CNPJ"), textWidth(QStringLiteral("98.765.432/0001-98")));
    EXPECT_GE(widthOf("CIDADE"), textWidth(QStringLiteral("CAMPO GRANDE")));
    EXPECT_LT(widthOf("CODIGO"), widthOf("CIDADE")); // a short column stays short
    // what a window sized to the list gives the grid holds every column
    int total = 0;
    for (const char* f : {"CODIGO", "NOME", "CNPJ", "CIDADE"})
        total += widthOf(f);
    EXPECT_GE(grade->fittedWidth(), total);
}

TEST_F(GridFit, WidthsReadRightAfterTheListOpensAreTheListsOwn)
{
    activate(*form);
    processEvents();
    fill();
    // no event ran since the open: a window sizing itself to its list reads the widths now
    ui::GridColumn* nome = grade->columnByField(QStringLiteral("NOME"));
    EXPECT_GE(nome->width(), textWidth(kLongName));
    EXPECT_GE(widthOf("CNPJ"), textWidth(QStringLiteral("98.765.432/0001-98")));
    EXPECT_GE(grade->fittedWidth(), nome->width() + widthOf("CNPJ"));
    const int shown = nome->width();
    processEvents();
    EXPECT_EQ(nome->width(), shown);

    // the grid leaves the list and takes it again: read before any event runs
    grade->setDataSource(nullptr);
    processEvents();
    ASSERT_LT(widthOf("NOME"), textWidth(kLongName));
    grade->setDataSource(fonte);
    EXPECT_EQ(grade->columnByField(QStringLiteral("NOME"))->width(), shown);
    EXPECT_GE(grade->fittedWidth(), shown);
}

TEST_F(GridFit, SetWidthsAreTheLeastAndAColumnStaysWithinTheGrid)
{
    grade->addColumn(QStringLiteral("CODIGO"), QStringLiteral("Código"))->setWidth(80);
    grade->addColumn(QStringLiteral("NOME"), QStringLiteral("Nome"))->setWidth(120);
    grade->addColumn(QStringLiteral("CIDADE"), QStringLiteral("Cidade"))->setWidth(60);
    fill();
    activate(*form);
    processEvents();
    EXPECT_EQ(widthOf("CODIGO"), 80); // wide enough already
    EXPECT_GE(widthOf("NOME"), textWidth(kLongName));
    EXPECT_GE(widthOf("CIDADE"), textWidth(QStringLiteral("CAMPO GRANDE")));

    // A narrow window: a long column takes the grid's width, never less than its set width.
    form->resize(200, 300);
    processEvents();
    const int room = grade->table()->viewport()->width();
    ASSERT_LT(room, textWidth(kLongName));
    EXPECT_EQ(widthOf("NOME"), std::max(120, room));
    EXPECT_EQ(widthOf("CODIGO"), 80);
    EXPECT_GE(widthOf("CIDADE"), std::min(room, textWidth(QStringLiteral("CAMPO GRANDE"))));
}

TEST_F(GridFit, AnAutomaticColumnLongerThanTheGridTakesTheGridsWidth)
{
    form->resize(250, 300);
    fill();
    activate(*form);
    processEvents();
    EXPECT_LE(widthOf("NOME"), grade->table()->viewport()->width());
    EXPECT_GE(widthOf("NOME"), grade->table()->viewport()->width() - 1);
}

TEST_F(GridFit, AColumnTakesTheWidthOfTheTextAsDrawnAndColumnsAddedLaterAreMeasured)
{
    lista->addField(QStringLiteral("VALOR"), db::FieldType::Float);
    // the window's open handler gives the value its display format once the list is open
    lista->afterOpen = [](db::Dataset& ds) { ds.fieldByName(QStringLiteral("VALOR")).displayFormat = QStringLiteral(",0.00"); };
    grade->onCustomDrawCell = [this](ui::CellDraw& cell) {
        if (cell.column && cell.column->fieldName() == QLatin1String("CIDADE")) {
            cell.text += QStringLiteral(" (MS)");
            cell.bold = true;
        }
    };
    fill();
    lista->first();
    lista->edit();
    lista->fieldByName(QStringLiteral("VALOR")).setAsFloat(1234567.5);
    lista->post();
    activate(*form);
    processEvents();
    const int valor = widthOf("VALOR");
    ASSERT_EQ(grade->rowText(0, grade->columnByField(QStringLiteral("VALOR"))), QStringLiteral("1.234.567,50"));
    EXPECT_GE(valor, textWidth(QStringLiteral("1.234.567,50")));
    QFont bold = grade->table()->font();
    bold.setBold(true);
    EXPECT_GE(widthOf("CIDADE"), QFontMetrics(bold).horizontalAdvance(QStringLiteral("CAMPO GRANDE (MS)")));

    // a column the window adds to the open list is measured too
    grade->addColumn(QStringLiteral("NOME"), QStringLiteral("Razão"))->setWidth(40);
    processEvents();
    EXPECT_GE(grade->table()->horizontalHeader()->sectionSize(grade->columnCount() - 1), textWidth(kLongName));
}

TEST_F(GridFit, TheWidthPassTellsTheHandlerItMeasuresAndPaintingDoesNot)
{
    // a handler may leave out what does not change a width (colours) while the grid measures
    int medidas = 0, pinturas = 0;
    grade->onCustomDrawCell = [&](ui::CellDraw& cell) {
        ++(cell.measuring ? medidas : pinturas);
        if (!cell.measuring)
            cell.textColor = Qt::red;
        if (cell.column && cell.column->fieldName() == QLatin1String("CIDADE"))
            cell.text += QStringLiteral(" (MS)");
    };
    fill();
    activate(*form);
    processEvents();
    EXPECT_GT(medidas, 0);
    EXPECT_GT(pinturas, 0);
    EXPECT_GE(widthOf("CIDADE"), textWidth(QStringLiteral("CAMPO GRANDE (MS)"))); // the handler's text still counts
    EXPECT_EQ(grade->cellStyle(1, grade->columnByField(QStringLiteral("NOME"))).textColor, QColor(Qt::red));
}

} // namespace
