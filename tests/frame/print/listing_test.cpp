/*
 * Runs two listing reports over grids on a database table and checks what they build: the columns
 * taken, their places and alignment, the turn to landscape and the company logo. A test fills a
 * Register with columns, hands one of its grids to CriaRelatorio, then looks at the report's own
 * items or at the Document that render returns. Item positions are compared in pixels. The table
 * is made once for the suite and the tests only read it, so they don't depend on each other's
 * order.
 */
#include "frame/print/tf_listagem.h"
#include "frame/print/tf_listagem5.h"
#include "platform/db/data_source.h"
#include "platform/db/query.h"
#include "platform/report/data_text_item.h"
#include "platform/report/image_item.h"
#include "platform/report/label_item.h"
#include "platform/report/system_variable_item.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/form.h"
#include "platform/ui/grid_view.h"
#include "tests/frame/base_window_fixture.h"
#include <QBuffer>
#include <QHeaderView>
#include <QTableView>
#include <QImage>

using frame::MolduraRelatorio;
using frame::TF_Listagem;
using frame::TF_Listagem5;

namespace {

// A register window's grids over its query.
struct Register {
    // Both grids stand on the one data source, so a difference between two listings comes from the
    // kind of grid or listing and not from the data.
    explicit Register(const QString& sql)
        : form(ui::createForm<ui::Form>(nullptr, QStringLiteral("F_Produtos")))
    {
        form->setCaption(QStringLiteral("Produtos"));
        MainTable = form->add(new db::Query(QStringLiteral("MainTable")));
        MainTable->setSql(sql);
        MainTable->open();
        DS_MainTable = form->add(new db::DataSource(QStringLiteral("DS_MainTable"), MainTable));
        Grid = new ui::DBGrid(form.get(), QStringLiteral("Grid"));
        Grid->setDataSource(DS_MainTable);
        cxGridTV = new ui::GridView(form.get(), QStringLiteral("cxGridTV"));
        cxGridTV->setDataSource(DS_MainTable);
    }
    // The same column on both grids.
    void column(const QString& field, const QString& caption, int width, bool visible = true)
    {
        // The casts give the braced list a single element type; a DBGrid* next to a GridView*
        // would leave the loop none to deduce.
        for (ui::CustomGrid* g : {static_cast<ui::CustomGrid*>(Grid), static_cast<ui::CustomGrid*>(cxGridTV)}) {
            ui::GridColumn* c = g->addColumn(field, caption);
            c->setWidth(width);
            c->setVisible(visible);
        }
    }
    // Holds the form that the query, source and grids are made under. The pointers below are plain
    // ones that nothing here deletes, so they are good for as long as this struct lives.
    ui::FormPtr<ui::Form> form;
    db::Query* MainTable = nullptr;
    db::DataSource* DS_MainTable = nullptr;
    ui::DBGrid* Grid = nullptr;
    ui::GridView* cxGridTV = nullptr;
};

class Listagem : public BaseWindowTest {
protected:
    static void SetUpTestSuite()
    {
        // The base setup goes first. The table is then dropped and made again, so rows from an
        // earlier run can't add to the three that the tests count.
        BaseWindowTest::SetUpTestSuite();
        tests::execSql(QStringLiteral(
            "drop table if exists frame_listagem_produto;"
            "create table frame_listagem_produto (codigo integer, descricao varchar(60), valor numeric(12,2),"
            " emissao timestamp(0));"
            "insert into frame_listagem_produto values"
            " (1, 'Parafuso sextavado', 12.50, '2024-05-02 10:00'),"
            " (2, 'Arruela lisa', 0.35, '2024-05-03 11:00'),"
            " (3, 'Porca borboleta', 1.20, '2024-05-04 12:00');"));
    }
    static QString sql()
    {
        // The description comes twice, the second time as resumo, which gives the grids a fifth
        // field. Ordered by codigo the descriptions are not alphabetical (Parafuso, Arruela,
        // Porca), so a listing that sorted by text would be noticed.
        return QStringLiteral(
            "select codigo, descricao, valor, emissao, descricao resumo from frame_listagem_produto order by codigo");
    }
    static QStringList headers(const report::Report& r)
    {
        QStringList out;
        // The band is taken to exist even when no column was placed, and to hold labels alone:
        // static_cast checks nothing, so another kind of item there would be read as the wrong
        // type.
        for (const auto& item : r.band(report::BandKind::ColumnHeader)->items())
            out << static_cast<report::LabelItem*>(item.get())->text;
        return out;
    }
    static double footerLeft(const MolduraRelatorio& r) { return MolduraRelatorio::pixels(r.QRLabel5->left); }
    // Takes the first item of that name on the first page and masks off the vertical bits. An
    // absent item gives -1, which equals none of the Qt flags compared below, so the check fails
    // instead of reading an empty list.
    static int align(const report::Document& doc, const QString& item)
    {
        const auto found = doc.pages.at(0).byItem(item);
        return found.empty() ? -1 : found.front()->align & Qt::AlignHorizontal_Mask;
    }
};

TEST_F(Listagem, AListingOfARegistersGridHasItsColumnsAndRows)
{
    Register reg(sql());
    reg.column("codigo", "Código", 60);
    reg.column("descricao", "Descrição", 200);
    reg.column("valor", "Valor", 80);
    // With no caption given, the column is headed by its field name, the "emissao" expected below.
    reg.column("emissao", {}, 130);

    TF_Listagem5 l;
    l.CriaRelatorio(reg.Grid);
    l.QRLabel1->text = QStringLiteral("Listagem ") + reg.form->caption();
    const report::Document doc = l.render();

    ASSERT_EQ(doc.pageCount(), 1);
    const QStringList texts = doc.pages[0].texts();
    EXPECT_TRUE(texts.contains("Listagem Produtos"));
    EXPECT_EQ(headers(l), (QStringList{"Código", "Descrição", "Valor", "emissao"}));
    // The rows in the query's order, each with its values.
    const int a = int(texts.indexOf("Parafuso sextavado")), b = int(texts.indexOf("Arruela lisa")),
              c = int(texts.indexOf("Porca borboleta"));
    // indexOf gives -1 for a missing text. With a at least 0 and both steps rising, all three are
    // known to be there.
    EXPECT_TRUE(a >= 0 && a < b && b < c) << texts.join('|').toStdString();
    // The 12.50 of the table is printed with a decimal comma and without its last zero.
    EXPECT_TRUE(texts.contains("12,5"));
    EXPECT_TRUE(texts.contains("02/05/2024 10:00:00"));
    EXPECT_EQ(doc.pages[0].byItem("QRDBText_descricao").size(), 3u);
    // Placed one after the other, 10 apart, on a portrait page with the footer where it was designed.
    // (each column as wide as the grid shows it: its set width, or what its title or values need)
    const auto shown = [&reg](int column) { return reg.Grid->table()->horizontalHeader()->sectionSize(column); };
    ASSERT_GE(shown(0), 60);
    // The first column starts at 1. With shown widths w0 and w1, the second stands at 1 + w0 + 10
    // = 11 + w0, and the third at 11 + w0 + w1 + 10 = 21 + w0 + w1.
    EXPECT_NEAR(MolduraRelatorio::pixels(l.findItem("QRLabel_descricao")->left), 11 + shown(0), 1e-6);
    EXPECT_NEAR(MolduraRelatorio::pixels(l.findItem("QRDBText_valor")->left), 21 + shown(0) + shown(1), 1e-6);
    EXPECT_EQ(doc.pages[0].size.width(), 210);
    EXPECT_NEAR(footerLeft(l), 393, 1e-6);
    EXPECT_EQ(l.title, QString::fromUtf8("Visualização"));
}

TEST_F(Listagem, WideColumnsTurnThePageOnceAndTooWideOnesAreLeftOut)
{
    Register reg(sql());
    // A column of 300 takes 310 with its gap, so the left edges run 1, 311, 621, 931. Valor ends
    // at 921. Emissão would run from 931 to 1231 and is dropped without using up its place, so
    // Resumo gets the same 931 and ends at 1031.
    reg.column("codigo", "Código", 300);
    reg.column("descricao", "Descrição", 300);
    reg.column("valor", "Valor", 300);     // passes the portrait width
    reg.column("emissao", "Emissão", 300); // passes the landscape width too
    reg.column("resumo", "Resumo", 100);   // still fits after the last one that stayed

    TF_Listagem5 l;
    l.CriaRelatorio(reg.Grid);
    EXPECT_EQ(l.page.orientation, report::PageSetup::Orientation::Landscape);
    EXPECT_EQ(headers(l), (QStringList{"Código", "Descrição", "Valor", "Resumo"}));
    EXPECT_NEAR(MolduraRelatorio::pixels(l.findItem("QRDBText_resumo")->left), 931, 1e-6);
    // Two columns pass the portrait width, but the footer moves by 328 once. A second move would
    // put this item at 393 + 656 = 1049.
    EXPECT_NEAR(footerLeft(l), 393 + 328, 1e-6);
    EXPECT_NEAR(MolduraRelatorio::pixels(l.QRSysData2->left), 672 + 328, 1e-6);
    const report::Document doc = l.render();
    EXPECT_EQ(doc.pages.at(0).size.width(), 297);
    EXPECT_FALSE(doc.pages[0].texts().contains("Emissão"));

    // The older listing shifts its footer by the same 328, from its own starting place of 435.
    TF_Listagem old;
    old.CriaRelatorio(reg.Grid);
    EXPECT_NEAR(footerLeft(old), 435 + 328, 1e-6);
}

TEST_F(Listagem, HiddenColumnsByKindOfGrid)
{
    Register reg(sql());
    reg.column("codigo", "Código", 60);
    reg.column("valor", "Valor", 80, false);
    reg.column("descricao", "Descrição", 200);

    // Given the DBGrid, or the view with false, TF_Listagem5 keeps the hidden Valor column.
    // TF_Listagem leaves it out.
    TF_Listagem5 grid;
    grid.CriaRelatorio(reg.Grid);
    EXPECT_EQ(headers(grid), (QStringList{"Código", "Valor", "Descrição"}));
    TF_Listagem5 view;
    view.CriaRelatorio(reg.cxGridTV, false);
    EXPECT_EQ(headers(view), (QStringList{"Código", "Valor", "Descrição"}));
    TF_Listagem old;
    old.CriaRelatorio(reg.Grid);
    EXPECT_EQ(headers(old), (QStringList{"Código", "Descrição"}));

    // Once the columns are in a band and the second argument is true, the view's listing drops the
    // hidden column it kept before.
    const int band = reg.cxGridTV->addBand(QStringLiteral("Produto"));
    for (int i = 0; i < reg.cxGridTV->columnCount(); ++i)
        reg.cxGridTV->column(i)->setBand(band);
    TF_Listagem5 banded;
    banded.CriaRelatorio(reg.cxGridTV, true);
    EXPECT_EQ(headers(banded), (QStringList{"Código", "Descrição"}));
}

TEST_F(Listagem, AlignmentByKindOfGridAndFieldType)
{
    Register reg(sql());
    reg.column("descricao", "Descrição", 200);
    reg.column("valor", "Valor", 80);
    reg.column("emissao", "Emissão", 130);
    // Set on the DBGrid alone; the columns of cxGridTV keep the alignment they were made with.
    reg.Grid->column(1)->setAlign(ui::TextAlign::Right);

    TF_Listagem5 grid;
    grid.CriaRelatorio(reg.Grid);
    const report::Document g = grid.render();
    EXPECT_EQ(align(g, "QRDBText_descricao"), Qt::AlignLeft);
    EXPECT_EQ(align(g, "QRDBText_emissao"), Qt::AlignLeft);
    EXPECT_EQ(align(g, "QRDBText_valor"), Qt::AlignRight);
    EXPECT_EQ(align(g, "QRLabel_valor"), Qt::AlignRight);

    TF_Listagem5 view;
    view.CriaRelatorio(reg.cxGridTV, false);
    const report::Document v = view.render();
    // Text and date come out on the right from the view, while the same two fields are on the left
    // from the DBGrid.
    EXPECT_EQ(align(v, "QRDBText_descricao"), Qt::AlignRight);
    EXPECT_EQ(align(v, "QRDBText_emissao"), Qt::AlignRight);

    // The older listing takes the column's own alignment.
    TF_Listagem old;
    old.CriaRelatorio(reg.Grid);
    const report::Document o = old.render();
    EXPECT_EQ(align(o, "QRDBText_descricao"), Qt::AlignLeft);
    EXPECT_EQ(align(o, "QRDBText_valor"), Qt::AlignRight);
    EXPECT_EQ(align(o, "QRLabel_valor"), Qt::AlignRight);
}

TEST_F(Listagem, EmptyDatasetsAndMissingDatasets)
{
    // The condition is never true, so the query has its fields but no rows. TF_Listagem5 still
    // renders one page from it, TF_Listagem none.
    Register reg(QStringLiteral("select codigo, descricao from frame_listagem_produto where 1 = 0"));
    reg.column("codigo", "Código", 60);
    TF_Listagem5 l5;
    l5.CriaRelatorio(reg.Grid);
    EXPECT_EQ(l5.render().pageCount(), 1);
    TF_Listagem l;
    l.CriaRelatorio(reg.Grid);
    EXPECT_EQ(l.render().pageCount(), 0);

    // This grid has no data source. CriaRelatorio must still return, with a column header band
    // that is present but empty.
    ui::FormPtr<ui::Form> bare(ui::createForm<ui::Form>());
    auto* loose = new ui::DBGrid(bare.get(), QStringLiteral("Grid"));
    TF_Listagem5 none;
    none.CriaRelatorio(loose);
    EXPECT_TRUE(headers(none).isEmpty());
}

TEST_F(Listagem, TheLogoIsTheCurrentCompanysReadOncePerReport)
{
    // The picture goes into the SQL text as hex digits, which need no quoting, and decode turns
    // them back into the bytes of the PNG.
    QImage picture(8, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    tests::execSql(
        QStringLiteral(
            "delete from talmo_fis.empresa where codigo_empresa in (71, 72);"
            "insert into talmo_fis.empresa (codigo_empresa, razao_social) values (71, 'Com Logo'), (72, 'Sem Logo');"
            "update talmo_fis.empresa set logotipo = decode('%1', 'hex') where codigo_empresa = 71;")
            .arg(QString::fromLatin1(png.toHex())));
    Register reg(sql());
    reg.column("codigo", "Código", 60);

    // Company 72 was inserted without a logotipo. Its page has no QRImage1 at all, rather than an
    // empty one.
    conn->exec(QStringLiteral("CALL pkg_talmo.set_empresa(72)"));
    TF_Listagem5 without;
    without.CriaRelatorio(reg.Grid);
    EXPECT_TRUE(without.render().pages.at(0).byItem("QRImage1").empty());

    conn->exec(QStringLiteral("CALL pkg_talmo.set_empresa(71)"));
    TF_Listagem5 with;
    with.CriaRelatorio(reg.Grid);
    EXPECT_EQ(with.render().pages.at(0).byItem("QRImage1").size(), 1u);
    EXPECT_EQ(with.QRImage1Tag, 1);
    // Read once: another company later does not change this report.
    conn->exec(QStringLiteral("CALL pkg_talmo.set_empresa(72)"));
    EXPECT_EQ(with.render().pages.at(0).byItem("QRImage1").size(), 1u);
    conn->exec(QStringLiteral("CALL pkg_talmo.set_empresa(null)"));
}

} // namespace
