/*
 * Builds a printed promissory-note form and previews it for a given list of receivable titles.
 * ImprimeNotaPromissoria puts the keys in list 0, opens the main query that reads that list, and
 * hands the report to the preview. The constructor only lays out the bands and binds their items
 * to the two queries; it opens neither. For each row of the main query, DetailBand1BeforePrint
 * reopens the settled-titles query for that row and writes the date and the value in words, so it
 * has to run before the detail and its sub-detail are drawn.
 */
#include "finance/receivable/tf_rrelatorio_nota_promissoria.h"
#include "frame/print/tf_preview.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/number_words.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/report/data_text_item.h"
#include "platform/report/label_item.h"
#include "platform/report/shape_item.h"
#include "platform/report/text_metrics.h"
#include "platform/ui/form.h"

namespace finance {

namespace {

// The notes of list 0: the title with its client (the issuer) and company (the payee); a title without either
// is not printed.
const char* const kSqlNotaPromissoria = R"SQL(/*PRG# 8005*/
SELECT T.SEQUENCIAL_TITULO_RECEBER,
       TO_CHAR(T.DATA_VENCIMENTO, 'DD') DIA_VENCIMENTO,
       (ARRAY['Janeiro', 'Fevereiro', 'Março', 'Abril', 'Maio', 'Junho', 'Julho', 'Agosto', 'Setembro', 'Outubro',
              'Novembro', 'Dezembro'])[EXTRACT(MONTH FROM T.DATA_VENCIMENTO)] MES_VENCIMENTO,
       TO_CHAR(T.DATA_VENCIMENTO, 'YYYY') ANO_VENCIMENTO,
       T.NUMERO_TITULO, T.VALOR,
       E.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA, E.CGC CGC_EMPRESA,
       E.CIDADE || '/' || E.UF CIDADE_UF,
       C.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE, C.CGC CGC_CLIENTE,
       'RG: ' || C.INSCRICAO_ESTADUAL RG_CLIENTE,
       C.ENDERECO || ' ' || C.NUMERO || ' - ' || C.BAIRRO || ' - ' || CID.DESCRICAO || '/' || CID.UF ENDERECO_CLIENTE,
       E.CIDADE || '/' || E.UF || ', ' || TO_CHAR(T.DATA_EMISSAO, 'DD/MM/YYYY') DATA_EMISSAO
  FROM TALMO_FIN.TITULO_RECEBER T
  JOIN TALMO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE
  JOIN TALMO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA
  LEFT JOIN TALMO_FIN.CEP CP ON CP.CEP = C.CEP
  LEFT JOIN TALMO_FIN.CIDADE CID ON CID.ID_CIDADE = CP.CODIGO_CIDADE
 WHERE T.SEQUENCIAL_TITULO_RECEBER IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 0)
 ORDER BY T.NUMERO_TITULO, T.SEQUENCIAL_TITULO_RECEBER)SQL";

// The titles whose receipts the note settled.
const char* const kSqlTitulosNota = R"SQL(/*PRG# 8005*/
SELECT T.NUMERO_TITULO, T.VALOR, R.VALOR_LIQUIDO
  FROM TALMO_FIN.LINK_RECEBIMENTO_NOTA L
  JOIN TALMO_FIN.RECEBIMENTO_TITULO R ON R.SEQUENCIAL_RECEBIMENTO_TITULO = L.ID_RECEBIMENTO_TITULO
  JOIN TALMO_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER
 WHERE L.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER
 ORDER BY T.NUMERO_TITULO)SQL";

// Width shared by the note's frame and the rule that closes the list of titles. Most right-hand
// items end at 186, four units inside this edge, just as the left-hand ones start at 4, so a
// change here means moving those positions too.
constexpr double kLarguraNota = 190;

report::LabelItem& rotuloNota(report::Band& b, const QString& nome, const QString& texto, double x, double y, double w,
                              double tamanho = 9, bool negrito = false)
{
    auto& l = b.add<report::LabelItem>(nome, texto);
    l.setGeometry(x, y, w, tamanho * 0.45 + 1.5);
    l.font = frame::MolduraRelatorio::fonteRelatorio(tamanho, negrito);
    return l;
}

// The item is named after its column and keeps a pointer to the dataset, so the dataset has to
// live as long as the band. The value is bold by default to stand out from the fixed wording, and
// the returned reference lets the caller adjust alignment, wrapping or height.
report::DataTextItem& campoNota(report::Band& b, db::Dataset& ds, const QString& coluna, double x, double y, double w,
                                const QString& formato = {}, double tamanho = 9, bool negrito = true)
{
    auto& t = b.add<report::DataTextItem>(QStringLiteral("txt") + coluna, coluna);
    t.dataset = &ds;
    t.displayFormat = formato;
    t.setGeometry(x, y, w, tamanho * 0.45 + 1.5);
    t.font = frame::MolduraRelatorio::fonteRelatorio(tamanho, negrito);
    return t;
}

// A text in words on two labels: filled with " *", wrapped at the first label's width and font, each line
// filled again so that it ends in asterisks cut at the label's edge; what passes two lines is not printed.
void extensoEmDuasLinhas(const QString& texto, report::LabelItem& linha1, report::LabelItem& linha2)
{
    // The filling is added before wrapping, so even an empty text yields lines of asterisks. Font
    // and width are read from the first label, which is why both labels must already be laid out
    // when this is called.
    const QStringList linhas = report::TextMetrics::wrap(texto + QStringLiteral(" *").repeated(300), linha1.font,
                                                         linha1.width);
    // Needed because wrapping stops at the first label's width. For the value, the first label is
    // 133 wide and the second 182, so the second line would otherwise end about 49 units short of
    // its edge.
    const QString enchimento = QStringLiteral(" *").repeated(80);
    // value() returns an empty string when the index is past the end, so no check on the number of
    // lines is needed.
    linha1.text = linhas.value(0) + enchimento;
    linha2.text = linhas.value(1) + enchimento;
}

} // namespace

TF_RRelatorioNotaPromissoria::TF_RRelatorioNotaPromissoria()
    : relatorio_(std::make_unique<db::Query>(QStringLiteral("Q_Relatorio")))
    , titulos_(std::make_unique<db::Query>(QStringLiteral("Q_Titulos")))
{
    // The public pointers are aliases; the unique_ptr members own the queries and free them with
    // the report.
    Q_Relatorio = relatorio_.get();
    Q_Titulos = titulos_.get();
    Q_Relatorio->setSql(QString::fromUtf8(kSqlNotaPromissoria));
    Q_Titulos->setSql(QString::fromUtf8(kSqlTitulosNota));
    // Runs at each opening, which happens once per note because DetailBand1BeforePrint reopens
    // this query. A column that is not found is skipped.
    Q_Titulos->afterOpen = [](db::Dataset& ds) {
        for (const char* c : {"VALOR", "VALOR_LIQUIDO"})
            if (db::Field* f = ds.findField(QLatin1String(c)))
                f->displayFormat = QStringLiteral(",0.00");
    };
    name = QStringLiteral("TF_RRelatorioNotaPromissoria");
    title = QStringLiteral("NOTA PROMISSÓRIA");
    QRLabel1->text = title;
    // The main query drives the detail band, so each of its rows prints one note.
    dataset = Q_Relatorio;
    fitBands();
    db::Dataset& ds = *Q_Relatorio;

    report::Band& d = detail();
    d.name = QStringLiteral("DetailBand1");
    d.height = 96;
    // A note must not be split across two pages. The frame runs from 1 to 93, leaving 3 units of
    // the band's 96 below it.
    d.keepTogether = true;
    d.add<report::ShapeItem>(QStringLiteral("shpNota"), report::ShapeItem::Shape::Rectangle).setGeometry(0, 1, kLarguraNota, 92);
    rotuloNota(d, QStringLiteral("lblNota"), QStringLiteral("NOTA PROMISSÓRIA"), 4, 3, 70, 12, true);

    // 1. due date, right
    rotuloNota(d, QStringLiteral("lblVencimento"), QStringLiteral("Vencimento"), 104, 4, 20);
    // Day, month name and year are separate columns so that each fits its own gap in the printed
    // sentence: the day ends at 133 and the next "de" starts at 134. DetailBand1BeforePrint reuses
    // the same three columns for the date in words.
    campoNota(d, ds, QStringLiteral("DIA_VENCIMENTO"), 125, 4, 8);
    rotuloNota(d, QStringLiteral("lblDe1"), QStringLiteral("de"), 134, 4, 5);
    campoNota(d, ds, QStringLiteral("MES_VENCIMENTO"), 140, 4, 25);
    rotuloNota(d, QStringLiteral("lblDe2"), QStringLiteral("de"), 166, 4, 5);
    campoNota(d, ds, QStringLiteral("ANO_VENCIMENTO"), 172, 4, 14);
    // 2. number, left; value, right
    rotuloNota(d, QStringLiteral("lblNumero"), QStringLiteral("Nº"), 4, 13, 8);
    campoNota(d, ds, QStringLiteral("NUMERO_TITULO"), 12, 13, 60, {}, 11);
    campoNota(d, ds, QStringLiteral("VALOR"), 130, 13, 56, QStringLiteral("R$,0.00"), 11).setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // 3. the due date in words
    rotuloNota(d, QStringLiteral("lblAos"), QStringLiteral("Ao (s)"), 4, 23, 12);
    // Both lines are created empty and filled before each note. The first starts after "Ao (s)";
    // the second stops at 104 so that the fixed wording at 106 continues the sentence on the same
    // line.
    Linha1ExtensoData = &rotuloNota(d, QStringLiteral("Linha1ExtensoData"), QString(), 17, 23, 169);
    Linha2ExtensoData = &rotuloNota(d, QStringLiteral("Linha2ExtensoData"), QString(), 4, 29, 100);
    rotuloNota(d, QStringLiteral("lblPagarei"), QStringLiteral("pagarei por esta única via de NOTA PROMISSÓRIA"), 106, 29, 82);
    // 4. the payee
    rotuloNota(d, QStringLiteral("lblAo"), QStringLiteral("ao"), 4, 36, 6);
    campoNota(d, ds, QStringLiteral("RAZAO_SOCIAL_EMPRESA"), 11, 36, 110);
    rotuloNota(d, QStringLiteral("lblCnpjEmpresa"), QStringLiteral("CPF/CNPJ"), 124, 36, 18);
    campoNota(d, ds, QStringLiteral("CGC_EMPRESA"), 143, 36, 43);
    // 5. the amount in words, grey
    rotuloNota(d, QStringLiteral("lblQuantia"), QStringLiteral("ou à sua ordem, a quantia de"), 4, 43, 48);
    Linha1ValorExtenso = &rotuloNota(d, QStringLiteral("Linha1ValorExtenso"), QString(), 53, 43, 133);
    Linha2ValorExtenso = &rotuloNota(d, QStringLiteral("Linha2ValorExtenso"), QString(), 4, 49, 182);
    for (report::LabelItem* l : {Linha1ValorExtenso, Linha2ValorExtenso})
        l->background = QColor(0xd9, 0xd9, 0xd9);
    // 6. place of payment
    rotuloNota(d, QStringLiteral("lblMoeda"), QStringLiteral("em moeda corrente deste país, pagável em "), 4, 56, 70);
    campoNota(d, ds, QStringLiteral("CIDADE_UF"), 75, 56, 110);
    // 7. the issuer, left; date and signature, right
    rotuloNota(d, QStringLiteral("lblEmitente"), QStringLiteral("Emitente:"), 4, 66, 20);
    campoNota(d, ds, QStringLiteral("RAZAO_SOCIAL_CLIENTE"), 25, 66, 95);
    rotuloNota(d, QStringLiteral("lblCnpjCliente"), QStringLiteral("CPF/CNPJ:"), 4, 72, 20);
    campoNota(d, ds, QStringLiteral("CGC_CLIENTE"), 25, 72, 40);
    campoNota(d, ds, QStringLiteral("RG_CLIENTE"), 67, 72, 53);
    rotuloNota(d, QStringLiteral("lblEndereco"), QStringLiteral("Endereço:"), 4, 78, 20);
    auto& endereco = campoNota(d, ds, QStringLiteral("ENDERECO_CLIENTE"), 25, 78, 100, {}, 8);
    // The address may take two lines: the height is raised from the 5.1 that size 8 gives to 9, so
    // it ends at 87, inside the frame. Its right edge at 125 stays clear of the signature column,
    // which starts at 128.
    endereco.wordWrap = true;
    endereco.height = 9;
    campoNota(d, ds, QStringLiteral("DATA_EMISSAO"), 128, 70, 58).setAlignment(Qt::AlignCenter);
    d.add<report::ShapeItem>(QStringLiteral("linAssinatura"), report::ShapeItem::Shape::HorizontalLine)
        .setGeometry(128, 84, 58, 0.2);
    // The handlers capture this, so the report object must stay at the same address while it
    // prints.
    d.beforePrint = [this](report::Band&, bool&) { DetailBand1BeforePrint(); };

    // the titles the note settled, with a header also when there is none
    report::Band& s = d.addSubDetail(QStringLiteral("QRSubDetail1"), Q_Titulos);
    s.height = 5;
    s.printHeaderWhenEmpty = true;
    report::Band& h = s.header();
    h.height = 6;
    rotuloNota(h, QStringLiteral("lblNumeroTitulo"), QStringLiteral("Número Título"), 80, 1, 35, 8, true);
    rotuloNota(h, QStringLiteral("lblValorTitulo"), QStringLiteral("Valor Título"), 117, 1, 33, 8, true)
        .setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rotuloNota(h, QStringLiteral("lblValorLiquidado"), QStringLiteral("Valor Liquidado"), 152, 1, 34, 8, true)
        .setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblReferente = &rotuloNota(s, QStringLiteral("lblReferente"), QStringLiteral("Nota Promissória referente ao(s) Título(s) :"),
                               4, 0.5, 74, 8);
    campoNota(s, *Q_Titulos, QStringLiteral("NUMERO_TITULO"), 80, 0.5, 35, {}, 8, false);
    campoNota(s, *Q_Titulos, QStringLiteral("VALOR"), 117, 0.5, 33, QStringLiteral(",0.00"), 8, false)
        .setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    campoNota(s, *Q_Titulos, QStringLiteral("VALOR_LIQUIDO"), 152, 0.5, 34, QStringLiteral(",0.00"), 8, false)
        .setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The caption shows only beside the first title: the header turns it on and each printed row
    // turns it off. With three titles, rows two and three carry just number and values. Without
    // the reset in the header, it would stay hidden from the second note on.
    h.beforePrint = [this](report::Band&, bool&) { lblReferente->visible = true; };
    s.afterPrint = [this](report::Band&) { lblReferente->visible = false; };
    report::Band& f = s.footer();
    f.height = 4;
    f.add<report::ShapeItem>(QStringLiteral("linFimTitulos"), report::ShapeItem::Shape::HorizontalLine)
        .setGeometry(0, 2, kLarguraNota, 0.2);
}

TF_RRelatorioNotaPromissoria::~TF_RRelatorioNotaPromissoria() = default;

void TF_RRelatorioNotaPromissoria::DetailBand1BeforePrint()
{
    db::Query& r = *Q_Relatorio;
    // The query is closed before the new key is bound and then reopened, so the sub-detail lists
    // the titles of the current note and not those of the previous one.
    Q_Titulos->close();
    Q_Titulos->paramByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))
        .setValue(r.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).value());
    Q_Titulos->open();
    db::Decimal dia, ano;
    db::Decimal::parse(r.fieldByName(QStringLiteral("DIA_VENCIMENTO")).asString(), dia);
    db::Decimal::parse(r.fieldByName(QStringLiteral("ANO_VENCIMENTO")).asString(), ano);
    // For a due date of 05/03/2024 the pieces are the words for 5, "dia(s) do mês de ", "Março", "
    // do ano de " and the words for 2024. The first literal has no leading space, so any gap after
    // the day comes from the converted number itself.
    textoData = frame::NumeroSimplesPorExtenso(dia) + QStringLiteral("dia(s) do mês de ")
        + r.fieldByName(QStringLiteral("MES_VENCIMENTO")).asString() + QStringLiteral(" do ano de ")
        + frame::NumeroSimplesPorExtenso(ano);
    extensoEmDuasLinhas(textoData, *Linha1ExtensoData, *Linha2ExtensoData);
    const db::Field& valor = r.fieldByName(QStringLiteral("VALOR"));
    // A null value gives an empty text, so both value lines print as asterisks alone and no amount
    // can be written in.
    textoValor = valor.isNull() ? QString() : frame::NumeroPorExtenso(valor.asDecimal());
    extensoEmDuasLinhas(textoValor, *Linha1ValorExtenso, *Linha2ValorExtenso);
}

void ImprimeNotaPromissoria(const QList<qint64>& titulos)
{
    // The list is emptied first; keys left from an earlier use would print as extra notes. A key
    // given twice still prints one note, since the query tests membership with IN, and the notes
    // come out by title number, not in the order of the argument.
    frame::LimpaClausulaIn(0);
    for (qint64 t : titulos)
        frame::InsereClausulaIn(0, t);
    TF_RRelatorioNotaPromissoria nota;
    nota.Q_Relatorio->close();
    // Opened only after the list is filled, because the query reads the list when it runs.
    nota.Q_Relatorio->open();
    // Declared after the report, so the preview form is destroyed first and does not outlive the
    // report it was given.
    ui::FormPtr<frame::TF_Preview> preview(ui::createForm<frame::TF_Preview>());
    preview->Execute(nota);
}

} // namespace finance
