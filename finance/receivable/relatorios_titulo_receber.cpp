/*
 * Lays out two printed reports on the frame's default report: a landscape list with totals, and a
 * single-record sheet. Two small helpers place a caption or a data-bound text in design pixels,
 * and each constructor walks a table of columns or pairs, so a position is written once and serves
 * caption, value and total. The constructors only describe the layout and keep the address of the
 * dataset they are given, which therefore has to outlive the report. Captions created empty in the
 * list are reachable through the class's members, for the caller to fill before printing.
 */
#include "finance/receivable/relatorios_titulo_receber.h"
#include "platform/db/dataset.h"
#include "platform/report/aggregate_item.h"
#include "platform/report/data_text_item.h"
#include "platform/report/label_item.h"
#include "platform/report/shape_item.h"
#include "platform/report/system_variable_item.h"

namespace finance {
namespace {

report::FontSpec fonte(double tamanho, bool negrito = false)
{
    report::FontSpec f;
    f.family = QStringLiteral("Arial");
    f.size = tamanho;
    f.bold = negrito;
    return f;
}

using frame::MolduraRelatorio;

// Items placed in design pixels (96 per inch), as the report's other items.
report::LabelItem& rotuloRelatorio(report::Band& b, const QString& nome, const QString& texto, double x, double y, double w,
                          double tamanho = 8, bool negrito = false)
{
    // The height is fixed at 16 pixels, 16 / 96 x 25.4 = about 4.2 mm. The list report keeps the
    // address of some returned items in its members, so those items have to stay in their band.
    auto& l = b.add<report::LabelItem>(nome, texto);
    l.setGeometry(MolduraRelatorio::mm(x), MolduraRelatorio::mm(y), MolduraRelatorio::mm(w), MolduraRelatorio::mm(16));
    l.font = fonte(tamanho, negrito);
    return l;
}

// Prints one column of the dataset. The column name is used twice, as the field to read and, after
// "txt", as the item's name; an empty format sets no display format.
report::DataTextItem& campo(report::Band& b, db::Dataset& ds, const QString& coluna, double x, double y, double w,
                            const QString& formato = {}, int alinhamento = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto& t = b.add<report::DataTextItem>(QStringLiteral("txt") + coluna, coluna);
    t.dataset = &ds;
    t.displayFormat = formato;
    t.setGeometry(MolduraRelatorio::mm(x), MolduraRelatorio::mm(y), MolduraRelatorio::mm(w), MolduraRelatorio::mm(16));
    t.font = fonte(8);
    t.setAlignment(alinhamento);
    return t;
}

constexpr int kDireita = Qt::AlignRight | Qt::AlignVCenter;

} // namespace

RelatorioListagemTitulos::RelatorioListagemTitulos(db::Dataset& lista)
{
    name = QStringLiteral("ppRelatorio");
    title = QStringLiteral("Listagem de Títulos a Receber");
    dataset = &lista;
    printIfEmpty = true;
    QRLabel1->text = title;
    page.orientation = report::PageSetup::Orientation::Landscape;
    fitBands();
    // The page is wider once turned, so the four items the base placed for its own width move
    // right by 328 pixels, about 86.8 mm. The shift is added to their present position, so it must
    // run only once.
    for (report::ReportItem* item :
         std::initializer_list<report::ReportItem*>{QRLabel5, QRSysData1, QRLabel6, QRSysData2})
        item->left += mm(328);

    report::Band& cab = *QRBand2;
    cab.height = mm(110);
    // The three status captions start without text and are kept in members, because the list's
    // dataset does not say which statuses were asked for.
    lblAbertos = &rotuloRelatorio(cab, QStringLiteral("lblAbertos"), QString(), 600, 66, 90);
    lblLiquidados = &rotuloRelatorio(cab, QStringLiteral("lblLiquidados"), QString(), 700, 66, 90);
    lblVencidos = &rotuloRelatorio(cab, QStringLiteral("lblVencidos"), QString(), 800, 66, 90);
    rotuloRelatorio(cab, QStringLiteral("lblEmpresaTitulo"), QStringLiteral("Empresa:"), 4, 88, 60, 8, true);
    lblEmpresa = &rotuloRelatorio(cab, QStringLiteral("lblEmpresa"), QString(), 66, 88, 500);

    report::Band* colunas = nullptr;
    report::Band* linha = nullptr;
    // Both pointers are filled by this call and dereferenced in the loop below, so it has to come
    // before it.
    addListingBands(18, 16, colunas, linha);
    struct Coluna {
        const char* titulo;
        const char* campo;
        double x, w;
        // Marks an amount: right alignment, the money format and a total in the summary band.
        bool valor;
    };
    // Positions and widths are design pixels. The last column ends at 888 + 100 = 988, about 261
    // mm; a column added or widened has to keep clear of its neighbour and of the page's edge.
    const Coluna cols[] = {
        {"Emp.", "CODIGO_EMPRESA", 2, 34, false},       {"Chave", "CHAVE", 40, 60, false},
        {"Esp.", "CODIGO_ESPECIE", 104, 36, false},     {"Número", "NUMERO_TITULO", 144, 110, false},
        {"Favorecido", "DESCRICAO_TITULO", 258, 270, false}, {"Emissão", "DATA_EMISSAO", 532, 70, false},
        {"Vencimento", "DATA_VENCIMENTO", 606, 70, false}, {"Vr. Original", "VALOR", 680, 100, true},
        {"Vr. Recebido", "VALOR_RECEBIDO_GRID", 784, 100, true}, {"Vr. Atualizado", "VALOR_ATUALIZADO", 888, 100, true},
    };
    report::Band& total = summary();
    total.name = QStringLiteral("SummaryBand1");
    total.height = mm(22);
    total.add<report::ShapeItem>(QStringLiteral("shpTotal"), report::ShapeItem::Shape::HorizontalLine)
        .setGeometry(0, 0, bandWidth(), mm(2));
    // The caption ends at 532 + 140 = 672, just before the first total at 680.
    rotuloRelatorio(total, QStringLiteral("lblTotal"), QStringLiteral("Total"), 532, 4, 140, 8, true);
    for (const Coluna& c : cols) {
        const QString coluna = QLatin1String(c.campo);
        auto& t = rotuloRelatorio(*colunas, QStringLiteral("lbl") + coluna, QString::fromUtf8(c.titulo), c.x, 1, c.w, 8, true);
        if (c.valor)
            t.setAlignment(kDireita);
        // The date format is chosen by the column's prefix, so a date column named otherwise would
        // print without it.
        const bool data = coluna.startsWith(QLatin1String("DATA_"));
        campo(*linha, lista, coluna, c.x, 0, c.w,
              c.valor ? QStringLiteral("##,##0.00") : data ? QStringLiteral("dd/mm/yyyy") : QString(),
              c.valor ? kDireita : Qt::AlignLeft | Qt::AlignVCenter);
        if (c.valor) {
            // The total takes x and width from the same row of the table as the column, which
            // keeps it under its figures. VALOR, for example, is summed at 680 with width 100.
            auto& soma =
                total.add<report::AggregateItem>(QStringLiteral("sum") + coluna, report::AggregateItem::Function::Sum,
                                                 coluna);
            soma.dataset = &lista;
            soma.displayFormat = QStringLiteral("##,##0.00");
            soma.setGeometry(mm(c.x), mm(4), mm(c.w), mm(16));
            soma.font = fonte(8, true);
            soma.setAlignment(kDireita);
        }
    }
    lblUsuario = &rotuloRelatorio(*QRBand4, QStringLiteral("lblUsuario"), QString(), 300, 6, 300);
}

// Prints the fields of the dataset's record from a table of caption and column pairs, all in the
// one detail band.
RelatorioTituloReceberManual::RelatorioTituloReceberManual(db::Dataset& titulo)
{
    name = QStringLiteral("ppReport_Ocorrencia");
    title = QStringLiteral("Título a Receber Manual");
    dataset = &titulo;
    QRLabel1->text = title;
    fitBands();
    report::Band& d = detail();
    d.name = QStringLiteral("DetailBand1");
    d.height = mm(430);
    // label and value pairs, two columns of pairs
    struct Par {
        const char* rotulo;
        const char* campo;
        double x, y, w;
        // Null for text columns, turned into an empty format when the item is made.
        const char* formato;
    };
    // A caption is 110 wide and its value starts at x + 114, while rows are 22 apart. For the
    // three-column rows, a pair at 4 has its value at 118 and the next pair begins at 250, so 132
    // is the widest value that fits there.
    const Par pares[] = {
        {"Chave", "CHAVE", 4, 4, 120, nullptr},
        {"Número", "NUMERO_TITULO", 380, 4, 200, nullptr},
        {"Local", "EMPRESA_LOCAL", 4, 26, 560, nullptr},
        {"Empresa", "EMPRESA", 4, 48, 560, nullptr},
        {"Espécie", "ESPECIE", 4, 70, 560, nullptr},
        {"Cliente", "CLIENTE", 4, 92, 560, nullptr},
        {"Emitente", "EMITENTE", 4, 114, 560, nullptr},
        {"Agente", "AGENTE", 4, 136, 560, nullptr},
        {"Conta Contábil", "EMPENHO", 4, 158, 560, nullptr},
        {"Banco", "BANCO", 4, 180, 560, nullptr},
        {"Conta Corrente", "CONTA_CORRENTE", 4, 202, 560, nullptr},
        {"Movimento", "DATA_EMISSAO", 4, 224, 90, "dd/mm/yyyy"},
        {"Vencimento Original", "DATA_VENCIMENTO_ORIGINAL", 250, 224, 90, "dd/mm/yyyy"},
        {"Vencimento", "DATA_VENCIMENTO", 500, 224, 90, "dd/mm/yyyy"},
        {"Moeda", "MOEDA", 4, 246, 200, nullptr},
        {"Valor", "VALOR", 4, 268, 120, ",0.00"},
        {"Multa", "MULTA", 250, 268, 120, ",0.00"},
        {"Mora Diária", "MORA_DIARIA", 500, 268, 120, ",0.00"},
        {"Desconto", "DESCONTO", 4, 290, 120, ",0.00"},
        {"%        Até", "DATA_DESCONTO", 250, 290, 90, "dd/mm/yyyy"},
        {"Abatimento", "ABATIMENTO", 500, 290, 120, ",0.00"},
        {"Valor Atualizado", "VALOR_ATUALIZADO", 4, 312, 120, ",0.00"},
        {"Criação", "CRIACAO", 4, 334, 400, nullptr},
        {"Observação", "OBSERVACAO", 4, 356, 560, nullptr},
    };
    for (const Par& p : pares) {
        const QString coluna = QLatin1String(p.campo);
        rotuloRelatorio(d, QStringLiteral("lbl") + coluna, QString::fromUtf8(p.rotulo), p.x, p.y, 110, 8, true);
        auto& t = campo(d, titulo, coluna, p.x + 114, p.y, p.w, p.formato ? QLatin1String(p.formato) : QString());
        // The observation is the one value that may take several lines. It starts at 356 and is 60
        // high, ending at 416 within the band's 430; a taller box needs a taller band.
        if (coluna == QLatin1String("OBSERVACAO")) {
            t.wordWrap = true;
            t.height = mm(60);
        }
    }
    rotuloRelatorio(*QRBand4, QStringLiteral("lblUsuario"), QString(), 300, 6, 300);
}

} // namespace finance
