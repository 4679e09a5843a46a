// The duplicates of the invoices in selection list 8: each title twice on an A4 page ("1ª Via", "2ª Via").
#include "finance/slips/tf_edoc_impressao_boleto.h"
#include "frame/print/tf_preview.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/report/data_text_item.h"
#include "platform/report/image_item.h"
#include "platform/report/label_item.h"
#include "platform/report/memo_item.h"
#include "platform/report/report.h"
#include "platform/report/shape_item.h"
#include "platform/ui/form.h"
#include <QImage>

using namespace Qt::StringLiterals;

namespace finance::slips {
namespace {

// A title linked to the invoice shows its own value; one linked only through the invoice's order shows the
// invoice's total, in figures and in words.
constexpr const char* kSqlDuplicata = R"SQL(
/*PRG# 9070*/
SELECT X.*,
       '**' || TALMO.EXTENSO(X.VALOR_DUPLICATA) || '**' VALOR_EXTENSO
  FROM (SELECT E.RAZAO_SOCIAL NOME_EMPRESA,
               E.ENDERECO || ', ' || E.NUMERO ENDERECO_EMPRESA,
               E.BAIRRO BAIRRO_EMPRESA,
               E.CIDADE || ' - ' || E.UF || ' - Fone ' || E.TELEFONE CIDADE_EMPRESA,
               'Insc. CNPJ: ' || E.CGC || '   Insc. Est.: ' || E.INSCRICAO_ESTADUAL CNPJ_EMPRESA,
               E.LOGOTIPO,
               NS.NOTA_SAIDA NUMERO_NOTA,
               NS.VALOR_TOTAL VALOR_NOTA,
               T.NUMERO_TITULO,
               CASE WHEN EXISTS (SELECT 1
                                   FROM TALMO_FIN.RELACIONAMENTO_TITULO_RECEBER R2
                                  WHERE R2.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER
                                    AND R2.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA)
                    THEN T.VALOR ELSE NS.VALOR_TOTAL END VALOR_DUPLICATA,
               T.DATA_EMISSAO,
               T.DATA_VENCIMENTO,
               T.DESCONTO,
               T.DATA_DESCONTO,
               C.RAZAO_SOCIAL NOME_CLIENTE,
               C.ENDERECO || ', ' || C.NUMERO ENDERECO_CLIENTE,
               CID.DESCRICAO CIDADE_CLIENTE,
               CID.UF UF_CLIENTE,
               C.CEP CEP_CLIENTE,
               TALMO.FORMATA_CNPJ(C.CGC) CNPJ_CLIENTE,
               C.INSCRICAO_ESTADUAL IE_CLIENTE,
               NS.SEQUENCIAL_NOTA_SAIDA,
               T.SEQUENCIAL_TITULO_RECEBER,
               'Reconheço (cemos) a exatidão desta DUPLICATA DE VENDA MERCANTIL, na importância acima que pagarei à '
                 || E.RAZAO_SOCIAL || '., ou à sua ordem na praça e vencimento acima indicados.' TEXTO_ACEITE
          FROM TALMO.CLAUSULA_IN CI
          JOIN TALMO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = CI.NUMERO
          JOIN TALMO_FIN.TITULO_RECEBER T
            ON T.SEQUENCIAL_TITULO_RECEBER IN
               (SELECT R.SEQUENCIAL_TITULO_RECEBER
                  FROM TALMO_FIN.RELACIONAMENTO_TITULO_RECEBER R
                 WHERE R.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA
                    OR (R.SEQUENCIAL_NOTA_SAIDA IS NULL AND R.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO))
          JOIN TALMO.EMPRESAS_PERMITIDAS EP ON EP.CODIGO_EMPRESA = T.CODIGO_EMPRESA
          JOIN TALMO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA
          JOIN TALMO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE
          LEFT JOIN TALMO_FIN.CEP CP ON CP.CEP = C.CEP
          LEFT JOIN TALMO_FIN.CIDADE CID ON CID.ID_CIDADE = CP.CODIGO_CIDADE
         WHERE CI.CHAVE = 8) X
 ORDER BY X.NOME_CLIENTE, X.NUMERO_NOTA, X.DATA_VENCIMENTO, X.SEQUENCIAL_TITULO_RECEBER
)SQL";

constexpr double kLargura = 197.3;  // A4 less 6.35 mm on each side
// The page leaves 297 - 2 × 6.35 = 284.3 mm in height, and two copies take 2 × 142.1 = 284.2 mm. A
// slightly higher band would push the second copy to another page.
constexpr double kAltura = 142.1;   // two copies to a page

report::LabelItem& rotulo(report::Band& b, const QString& nome, const QString& texto, double x, double y, double w,
                          double tamanho = 7, bool negrito = false)
{
    // The height follows from the font size: 7 points give 4.5 mm and 10 points give 6 mm. The
    // item is returned by reference so that the caller can set the alignment in the same
    // statement.
    auto& l = b.add<report::LabelItem>(nome, texto);
    l.setGeometry(x, y, w, tamanho * 0.5 + 1);
    l.font = report::FontSpec::of(tamanho, negrito);
    return l;
}

report::DataTextItem& campo(report::Band& b, db::Dataset& ds, const QString& coluna, double x, double y, double w,
                            const QString& formato = {}, double tamanho = 8, bool negrito = false)
{
    // The item is named after its column, "txt" plus the name, so a column placed twice needs a
    // new name for one of its items. The payer loop does this.
    auto& t = b.add<report::DataTextItem>(u"txt"_s + coluna, coluna);
    t.dataset = &ds;
    t.displayFormat = formato;
    t.setGeometry(x, y, w, tamanho * 0.5 + 1);
    t.font = report::FontSpec::of(tamanho, negrito);
    return t;
}

void quadro(report::Band& b, const QString& nome, double x, double y, double w, double h)
{
    b.add<report::ShapeItem>(nome, report::ShapeItem::Shape::Rectangle).setGeometry(x, y, w, h);
}

} // namespace

// Must run before imprimirDuplicatas, which uses both members without a check. The query is only
// prepared here, not opened. The report and its items keep plain pointers to the query, so
// Q_Duplicata has to live as long as the report is used.
void TF_eDocImpressaoBoleto::criarDuplicata()
{
    Q_Duplicata = std::make_unique<db::Query>(u"Q_Duplicata"_s);
    Q_Duplicata->setSql(QString::fromUtf8(kSqlDuplicata));
    ppRpDuplicata = std::make_unique<report::Report>(u"ppRpDuplicata"_s);
    report::Report& r = *ppRpDuplicata;
    r.title = u"Duplicata"_s;
    r.page.setPaper(u"A4"_s);
    r.page.setMargins(6.35, 6.35, 6.35, 6.35);
    // The report walks this dataset and prints the detail band for each of its rows, that is, for
    // each title of an invoice.
    r.dataset = Q_Duplicata.get();
    r.printIfEmpty = false;
    db::Dataset& ds = *Q_Duplicata;
    const QString dinheiro = u"#,##0.00"_s;
    const QString data = u"dd/mm/yyyy"_s;

    report::Band& d = r.detail();
    d.name = u"DetailBand"_s;
    d.height = kAltura;
    // The band itself is repeated, so the row is read once and both copies show the same data.
    // Only the copy label differs, and beforePrint sets it.
    d.copies = 2;
    d.keepTogether = true;

    // Header: logo, the company's lines, the copy and the issue date.
    quadro(d, u"shpCabecalho"_s, 0, 0, kLargura, 26);
    // The logo is tied to no column here; beforePrint loads its picture from the current row.
    auto& logo = d.add<report::ImageItem>(u"imgLogotipo"_s);
    logo.setGeometry(2, 2, 36, 22);
    logo.mode = report::ImageItem::Mode::Fit;
    campo(d, ds, u"NOME_EMPRESA"_s, 42, 2, 120, {}, 11, true);
    campo(d, ds, u"ENDERECO_EMPRESA"_s, 42, 8.5, 120);
    campo(d, ds, u"BAIRRO_EMPRESA"_s, 42, 13, 120);
    campo(d, ds, u"CIDADE_EMPRESA"_s, 42, 17.5, 120);
    campo(d, ds, u"CNPJ_EMPRESA"_s, 42, 22, 120, {}, 7);
    // beforePrint finds this label by its name, so a new name has to be changed there as well. The
    // text given here is only the starting value.
    rotulo(d, u"lblVia"_s, u"1ª Via"_s, 165, 2, 30, 10, true).setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rotulo(d, u"lblDataEmissao"_s, u"DATA DE EMISSÃO:"_s, 140, 14, 55, 7).setAlignment(Qt::AlignRight);
    campo(d, ds, u"DATA_EMISSAO"_s, 140, 18.5, 55, data, 9, true).setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Invoice and duplicate.
    quadro(d, u"shpFatura"_s, 0, 28, 60, 20);
    rotulo(d, u"lblFatura"_s, u"F A T U R A"_s, 1, 29, 58, 8, true).setAlignment(Qt::AlignCenter);
    rotulo(d, u"lblFaturaValor"_s, u"Valor"_s, 2, 35, 28);
    rotulo(d, u"lblFaturaNumero"_s, u"Número"_s, 32, 35, 26);
    // This box shows the invoice's total, while the next one shows VALOR_DUPLICATA. They differ
    // when a title linked to the invoice covers only a part of it: an invoice of 900,00 in three
    // equal titles shows 900,00 here and 300,00 there.
    campo(d, ds, u"VALOR_NOTA"_s, 2, 40, 28, dinheiro, 9, true);
    campo(d, ds, u"NUMERO_NOTA"_s, 32, 40, 26, {}, 9, true);
    quadro(d, u"shpDuplicata"_s, 62, 28, 90, 20);
    rotulo(d, u"lblDuplicata"_s, u"D U P L I C A T A"_s, 63, 29, 88, 8, true).setAlignment(Qt::AlignCenter);
    rotulo(d, u"lblDuplicataValor"_s, u"Valor"_s, 64, 35, 28);
    rotulo(d, u"lblOrdem"_s, u"N° Ordem"_s, 94, 35, 26);
    rotulo(d, u"lblVencimento"_s, u"VENCIMENTO"_s, 122, 35, 28);
    campo(d, ds, u"VALOR_DUPLICATA"_s, 64, 40, 28, dinheiro, 9, true);
    campo(d, ds, u"NUMERO_TITULO"_s, 94, 40, 26, {}, 9, true);
    campo(d, ds, u"DATA_VENCIMENTO"_s, 122, 40, 28, data, 9, true);
    // The width is what remains up to the right edge: 197.3 - 154 = 43.3 mm.
    quadro(d, u"shpInstituicao"_s, 154, 28, kLargura - 154, 20);
    rotulo(d, u"lblInstituicao"_s, u"Para uso da Instituição Financeira"_s, 155, 29, kLargura - 156, 6)
        .setAlignment(Qt::AlignCenter);

    rotulo(d, u"lblDesconto"_s, u"Desconto de"_s, 2, 50, 20);
    campo(d, ds, u"DESCONTO"_s, 22, 50, 30, dinheiro);
    rotulo(d, u"lblAte"_s, u"até"_s, 54, 50, 8);
    campo(d, ds, u"DATA_DESCONTO"_s, 62, 50, 30, data);

    // The payer.
    quadro(d, u"shpSacado"_s, 0, 56, kLargura, 32);
    // One entry per label and value of the payer's box. The width w covers both: the label takes
    // the first 24 mm and the value the rest, so the name with x 2 and w 150 has its value at 26
    // with 126 mm.
    struct Linha {
        const char* rotulo;
        const char* coluna;
        double x, y, w;
    };
    const Linha linhas[] = {
        {"Nome Sacado:", "NOME_CLIENTE", 2, 58, 150},         {"Endereço:", "ENDERECO_CLIENTE", 2, 63, 150},
        {"Município:", "CIDADE_CLIENTE", 2, 68, 80},           {"Estado:", "UF_CLIENTE", 100, 68, 36},
        {"Cep:", "CEP_CLIENTE", 140, 68, 55},                  {"Praça Pagto.:", "CIDADE_CLIENTE", 2, 73, 80},
        {"Insc. CNPJ N°:", "CNPJ_CLIENTE", 2, 78, 80},         {"Inscr. Est. N°:", "IE_CLIENTE", 100, 78, 70},
    };
    // Numbers the pairs from 1, which keeps the item names apart: CIDADE_CLIENTE appears twice in
    // the table, as the town and as the place of payment.
    int n = 0;
    for (const Linha& l : linhas) {
        const QString sufixo = QString::number(++n);
        // The labels contain accented letters and are read as UTF-8; the column names are plain
        // ASCII, so Latin-1 is enough for them.
        rotulo(d, u"lblSacado"_s + sufixo, QString::fromUtf8(l.rotulo), l.x, l.y, 24);
        auto& t = campo(d, ds, QString::fromLatin1(l.coluna), l.x + 24, l.y, l.w - 24);
        // Replaces the name that campo built from the column, which would be the same for both
        // uses of CIDADE_CLIENTE.
        t.name = u"txtSacado"_s + sufixo;
    }

    // The value in words and the acceptance.
    quadro(d, u"shpExtenso"_s, 0, 90, kLargura, 14);
    rotulo(d, u"lblValorPor"_s, u"VALOR POR"_s, 2, 92, 22, 7, true);
    rotulo(d, u"lblExtenso"_s, u"EXTENSO"_s, 2, 96, 22, 7, true);
    // The amount in words can be longer than one line, so it goes into a memo that wraps instead
    // of a one-line field.
    auto& extenso = d.add<report::MemoItem>(u"mmExtenso"_s);
    extenso.field = u"VALOR_EXTENSO"_s;
    extenso.dataset = &ds;
    // Starts to the right of the two labels and ends at 26 + 169.3 = 195.3 mm, 2 mm inside the
    // frame.
    extenso.setGeometry(26, 91.5, kLargura - 28, 11);
    extenso.font = report::FontSpec::of(9, true);
    extenso.wordWrap = true;
    auto& aceite = d.add<report::MemoItem>(u"mmAceite"_s);
    aceite.field = u"TEXTO_ACEITE"_s;
    aceite.dataset = &ds;
    // There is no frame here; the text keeps 2 mm free on each side of the band.
    aceite.setGeometry(2, 106, kLargura - 4, 9);
    aceite.font = report::FontSpec::of(7);
    aceite.wordWrap = true;
    rotulo(d, u"lblDataAceite"_s, u"Em ______/_______/_______"_s, 2, 120, 60, 8);
    rotulo(d, u"lblDataAceite2"_s, u"Data do Aceite"_s, 2, 125, 60, 7);
    d.add<report::ShapeItem>(u"linAssinaturaSacado"_s, report::ShapeItem::Shape::HorizontalLine)
        .setGeometry(70, 124, 60, 0.2);
    rotulo(d, u"lblAssinaturaSacado"_s, u"Assinatura do Sacado"_s, 70, 125, 60, 7).setAlignment(Qt::AlignCenter);
    d.add<report::ShapeItem>(u"linAssinaturaEmitente"_s, report::ShapeItem::Shape::HorizontalLine)
        .setGeometry(136, 124, 60, 0.2);
    rotulo(d, u"lblAssinaturaEmitente"_s, u"Assinatura do emitente"_s, 136, 125, 60, 7)
        .setAlignment(Qt::AlignCenter);
    // The cutting line lies inside the band, 6.1 mm above its lower end, so each copy brings its
    // own.
    d.add<report::ShapeItem>(u"linCorte"_s, report::ShapeItem::Shape::HorizontalLine).setGeometry(0, 136, kLargura, 0.1);

    // The handler runs long after this method has returned. Its captures refer to the logo, the
    // band and the query, which belong to the members ppRpDuplicata and Q_Duplicata, and not to
    // local objects. A capture of a local such as dinheiro would no longer be valid by then.
    d.beforePrint = [&logo, &d, &ds](report::Band&, bool&) {
        // copy() counts from 0 within one title, so the label goes back to the first copy when the
        // next title begins.
        if (auto* via = dynamic_cast<report::LabelItem*>(d.findItem(u"lblVia"_s)))
            via->text = d.copy() == 0 ? u"1ª Via"_s : u"2ª Via"_s;
        // The picture is cleared before the new one is loaded; otherwise a title whose company has
        // no logo would show that of the title before.
        logo.clear();
        const QByteArray bytes = ds.fieldByName(u"LOGOTIPO"_s).asBytes();
        if (!bytes.isEmpty())
            logo.picture = QImage::fromData(bytes);
    };
}

// Selection list 8 must be filled beforehand, since the query takes its invoices from there. When
// no title is found, no preview opens and the method ends without a message.
void TF_eDocImpressaoBoleto::imprimirDuplicatas()
{
    // Closing first makes open() run the query again, so the current content of the list is read
    // and not the rows of an earlier print.
    Q_Duplicata->close();
    Q_Duplicata->open();
    if (!Q_Duplicata->isEmpty()) {
        ui::FormPtr<frame::TF_Preview> preview(ui::createForm<frame::TF_Preview>());
        preview->Execute(*ppRpDuplicata);
    }
    // The close waits until Execute has returned, because the report reads its rows from this
    // query.
    Q_Duplicata->close();
}

} // namespace finance::slips
