// The register's listing "Listagem de Títulos a Pagar": the status marks and company in the header, one
// line per title, the sums of the four amounts and a footer with the print time and the user.
#include "finance/payable/tf_titulo_pagar.h"
#include "frame/print/tf_preview.h"
#include "frame/routines/database_routines.h"
#include "platform/db/data_source.h"
#include "platform/db/query.h"
#include "platform/report/aggregate_item.h"
#include "platform/report/band.h"
#include "platform/report/data_text_item.h"
#include "platform/report/image_item.h"
#include "platform/report/label_item.h"
#include "platform/report/report.h"
#include "platform/report/shape_item.h"
#include "platform/report/system_variable_item.h"
#include "platform/ui/check_box.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/speed_button.h"
#include <QImage>
#include <QScopeGuard>

namespace finance {

namespace {

// Coordinates and sizes are already in millimetres, so the value passes through unchanged; the
// call only marks the unit where a number is written.
double mm(double v) { return v; }

report::FontSpec fonte(double tamanho, bool negrito = false)
{
    report::FontSpec f;
    f.family = QStringLiteral("Arial");
    f.size = tamanho;
    f.bold = negrito;
    return f;
}

// One column of the listing. The titulo holds UTF-8 text and is decoded as such, while campo is
// plain ASCII, serving both as the dataset field to print and as the suffix of the item names, so
// a field should appear only once. A true valor right-aligns the column, formats it as an amount
// and gives it a sum.
struct Coluna {
    const char* titulo;
    const char* campo;
    double largura; // mm
    bool valor;
};
// Order here is print order, and both the captions and the detail cells are laid out from this
// table. The widths add up to 186 mm and the ten gaps of 1 mm bring the row to 196 mm, against
// 197.3 mm of A4 portrait between the margins. A wider or additional column therefore has to take
// its space from another one.
const Coluna kColunas[] = {
    {"Emp.", "CODIGO_EMPRESA", 9, false},
    {"Chave", "SEQUENCIAL_TITULO_PAGAR", 13, false},
    {"Esp.", "CODIGO_ESPECIE", 9, false},
    {"Número", "NUMERO_TITULO", 18, false},
    {"Favorecido", "RAZAO_SOCIAL_FORNECEDOR", 35, false},
    {"Emissão", "DATA_EMISSAO", 16, false},
    {"Vencimento", "DATA_VENCIMENTO", 17, false},
    {"Vr. Original", "VALOR", 17, true},
    {"Vr. Aberto", "VALOR_ABERTO", 17, true},
    {"Vr. Atualizado", "VALOR_ATUALIZADO", 18, true},
    {"Vr.Pago", "VALOR_PAGO", 17, true},
};

} // namespace

// The listing of the list's rows; the marks copy the status boxes.
std::unique_ptr<report::Report> RelatorioTitulosPagar(db::Dataset& titulos, const bool marcas[4],
                                                      const QString& empresa, const QImage* logotipo)
{
    auto r = std::make_unique<report::Report>(QStringLiteral("ppRelatorio"));
    r->title = QStringLiteral("Listagem de Títulos a Pagar");
    r->page.setPaper(QStringLiteral("A4"));
    r->page.orientation = report::PageSetup::Orientation::Portrait;
    r->page.setMargins(6.35, 6.35, 6.35, 6.35);
    // The report and its items keep a pointer to the dataset, so the dataset must outlive the
    // returned report.
    r->dataset = &titulos;
    // Read only after paper, orientation and margins are set, because the rules, the title and the
    // user's name take their widths from it.
    const double largura = r->bandWidth();

    report::Band& cabecalho = r->pageHeader();
    cabecalho.height = mm(36);
    // A missing logo, either a null pointer or a null image, just leaves the corner blank; the
    // title still starts at 45 mm, so nothing else moves.
    if (logotipo && !logotipo->isNull()) {
        auto& logo = cabecalho.add<report::ImageItem>(QStringLiteral("ppLogotipo"));
        logo.setGeometry(0, 0, mm(40), mm(16));
        logo.mode = report::ImageItem::Mode::Stretch;
        logo.picture = *logotipo;
    }
    auto& titulo = cabecalho.add<report::LabelItem>(QStringLiteral("ppTitulo"), r->title);
    titulo.setGeometry(mm(45), 0, largura - mm(45), mm(8));
    titulo.font = fonte(13, true);
    // The order must match marcas, which the caller fills from CheckBox1 to CheckBox4: index 0 is
    // the mark for "Abertos", index 3 the one for "PagFor".
    const char* const rotulos[4] = {"Abertos", "Liquidados", "Vencidos", "PagFor"};
    for (int i = 0; i < 4; ++i) {
        // Marks start every 28 mm, at 45, 73, 101 and 129 mm. Each caption begins 5 mm after its
        // square and is 22 mm wide, so it ends 1 mm before the next square.
        const double x = mm(45) + i * mm(28);
        auto& caixa = cabecalho.add<report::ShapeItem>(QStringLiteral("ppMarca%1").arg(i + 1),
                                                       report::ShapeItem::Shape::Rectangle);
        caixa.setGeometry(x, mm(11), mm(3.5), mm(3.5));
        // The square is drawn for each status and a separate label on top carries the X, so an
        // unmarked status still shows its box.
        auto& x_ = cabecalho.add<report::LabelItem>(QStringLiteral("ppMarcaX%1").arg(i + 1),
                                                    marcas[i] ? QStringLiteral("X") : QString());
        x_.setGeometry(x, mm(10.6), mm(3.5), mm(4));
        x_.font = fonte(8, true);
        x_.setAlignment(Qt::AlignCenter);
        auto& rotulo = cabecalho.add<report::LabelItem>(QStringLiteral("ppRotulo%1").arg(i + 1),
                                                        QString::fromUtf8(rotulos[i]));
        rotulo.setGeometry(x + mm(5), mm(10.5), mm(22), mm(5));
        rotulo.font = fonte(8);
    }
    auto& lblEmpresa = cabecalho.add<report::LabelItem>(QStringLiteral("ppEmpresa"),
                                                        QStringLiteral("Empresa: ") + empresa);
    lblEmpresa.setGeometry(mm(45), mm(17), largura - mm(45), mm(5));
    lblEmpresa.font = fonte(8);
    double x = 0;
    for (const Coluna& c : kColunas) {
        auto& t = cabecalho.add<report::LabelItem>(QStringLiteral("ppCab_") + QLatin1String(c.campo),
                                                   QString::fromUtf8(c.titulo));
        // Captions cover 29 to 34 mm of the 36 mm header, just above the rule at 34.5 mm; moving
        // one means moving the other.
        t.setGeometry(x, mm(29), mm(c.largura), mm(5));
        t.font = fonte(7, true);
        if (c.valor)
            t.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The loop below repeats this same step, which keeps captions, values and sums in line;
        // change the gap in both places.
        x += mm(c.largura) + mm(1);
    }
    cabecalho.add<report::ShapeItem>(QStringLiteral("ppLinhaCab"), report::ShapeItem::Shape::HorizontalLine)
        .setGeometry(0, mm(34.5), largura, mm(1));

    report::Band& detalhe = r->detail();
    detalhe.height = mm(4.5);
    report::Band& resumo = r->summary();
    resumo.height = mm(7);
    resumo.add<report::ShapeItem>(QStringLiteral("ppLinhaTotal"), report::ShapeItem::Shape::HorizontalLine)
        .setGeometry(0, 0, largura, mm(1));
    // Created before the loop but placed inside it, once the position of the due date column is
    // known.
    auto& total = resumo.add<report::LabelItem>(QStringLiteral("ppTotal"), QStringLiteral("Total"));
    total.font = fonte(7, true);
    // The second pass restarts at the left edge and fills two bands at once: a cell in the detail
    // for each column, and a sum in the summary for the amounts.
    x = 0;
    for (const Coluna& c : kColunas) {
        auto& d = detalhe.add<report::DataTextItem>(QStringLiteral("ppDet_") + QLatin1String(c.campo));
        d.field = QLatin1String(c.campo);
        d.dataset = &titulos;
        d.setGeometry(x, 0, mm(c.largura), mm(4.5));
        d.font = fonte(7);
        if (c.valor) {
            d.displayFormat = QStringLiteral("##,##0.00");
            d.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The sum takes the x and width of its column and the same format, so the total sits
            // right under the figures it adds.
            auto& s = resumo.add<report::AggregateItem>(QStringLiteral("ppSoma_") + QLatin1String(c.campo));
            s.function = report::AggregateItem::Function::Sum;
            s.field = QLatin1String(c.campo);
            s.dataset = &titulos;
            s.displayFormat = QStringLiteral("##,##0.00");
            s.setGeometry(x, mm(1.5), mm(c.largura), mm(4.5));
            s.font = fonte(7, true);
            s.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        } else if (QLatin1String(c.campo) == QLatin1String("DATA_VENCIMENTO")) {
            total.setGeometry(x, mm(1.5), mm(c.largura), mm(4.5));
        }
        x += mm(c.largura) + mm(1);
    }

    report::Band& rodape = r->pageFooter();
    rodape.height = mm(8);
    rodape.add<report::ShapeItem>(QStringLiteral("ppLinhaRodape"), report::ShapeItem::Shape::HorizontalLine)
        .setGeometry(0, 0, largura, mm(1));
    auto& produto = rodape.add<report::LabelItem>(QStringLiteral("ppProduto"), QStringLiteral("Talmo - Financeiro"));
    // The footer is split by hand: product from 0 to 50 mm, print time from 52 to 107, page from
    // 108 to 143, and the user from 145 to the right edge.
    produto.setGeometry(0, mm(2), mm(50), mm(5));
    auto& emissao = rodape.add<report::SystemVariableItem>(QStringLiteral("ppEmissao"),
                                                           report::SystemVariableItem::Kind::DateTime,
                                                           QStringLiteral("Emissão: "));
    emissao.format = QStringLiteral("mm/dd/yyyy h:nn:ss");
    emissao.setGeometry(mm(52), mm(2), mm(55), mm(5));
    auto& pagina = rodape.add<report::SystemVariableItem>(QStringLiteral("ppPagina"),
                                                          report::SystemVariableItem::Kind::PageOfPages);
    pagina.format = QStringLiteral("Página %1 de %2");
    pagina.setGeometry(mm(108), mm(2), mm(35), mm(5));
    auto& usuario = rodape.add<report::LabelItem>(QStringLiteral("ppUsuario"),
                                                  QStringLiteral("Usuário: ") + frame::UsuarioBanco());
    usuario.setGeometry(mm(145), mm(2), largura - mm(145), mm(5));
    usuario.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Labels and system variables share the TextItem base, so one loop can set the font of all
    // four.
    for (report::TextItem* t : std::initializer_list<report::TextItem*>{&produto, &emissao, &pagina, &usuario})
        t->font = fonte(7);
    return r;
}

void TF_Titulo_Pagar::B_PrintClick()
{
    // The report's bands read the list's rows: the grid lets the dataset go while the preview shows them.
    const bool marcas[4] = {CheckBox1->checked(), CheckBox2->checked(), CheckBox3->checked(), CheckBox4->checked()};
    // The logo is fetched once per form. The flag is set before the call, so a fetch that yields
    // nothing is not repeated at the next print; the null pointer then reaches the report, which
    // leaves the image out.
    if (!logotipoLido_) {
        logotipoLido_ = true;
        logotipo_ = frame::LogotipoEmpresa();
    }
    std::unique_ptr<report::Report> relatorio =
        RelatorioTitulosPagar(*Q_TituloPagar, marcas, Combo_Empresa->text(), logotipo_.get());
    // The bands walk the rows: the title the user was on is current again afterwards (a delete or change
    // after the listing acts on it).
    const db::Bookmark atual = Q_TituloPagar->bookmark();
    DBGrid1->setDataSource(nullptr);
    // Runs on every way out, exceptions included. It is declared before the preview, so the
    // preview is destroyed first and no longer needs the rows when the cursor moves.
    const auto religa = qScopeGuard([this, atual] {
        // The dataset may have been closed or the row lost meanwhile, so the bookmark is tested
        // first. The cursor goes back before the grid is attached again, so the grid returns on
        // the restored row.
        if (Q_TituloPagar->active() && Q_TituloPagar->bookmarkValid(atual))
            Q_TituloPagar->gotoBookmark(atual);
        DBGrid1->setDataSource(DS_TituloPagar);
    });
    ui::FormPtr<frame::TF_Preview> preview(ui::createForm<frame::TF_Preview>());
    preview->Execute(*relatorio);
}

} // namespace finance
