// The payment receipts of payable titles (A4): layout A per title; B, C, D, E and F per payee, in two copies
// "1ª Via" and "2ª Via" (D one), a payee's receipt kept on one page when it fits (F: each on a new page).
#include "finance/payable/tf_titulo_pagar_data_pagamento.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/text_routines.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/report/data_text_item.h"
#include "platform/report/image_item.h"
#include "platform/report/label_item.h"
#include "platform/report/memo_item.h"
#include "platform/report/report.h"
#include "platform/report/shape_item.h"
#include <QImage>

namespace finance {

namespace {

using Layout = TF_Titulo_Pagar_DataPagamento::Layout;

// The part after the semicolon formats negative amounts, which puts the minus sign before the
// digits; zero still prints with two decimals.
const QString kFormatoValor = QStringLiteral("#,0.00;-#,0.00");
const QString kQuitacao = QStringLiteral("Por ser verdade, firmo o presente recibo, dando ampla, geral e irrevogável "
                                         "quitação, nada mais tendo a receber. ");
const QString kSemQuitacao = QStringLiteral("Por ser verdade, firmo o presente recibo. ");
const QString kReferente = QStringLiteral("referente ao pagamento do(s):");
// Line limit of the three memos of layout C. It sizes the memo boxes and also caps the lists
// gathered in preparaFavorecido, so both change together: 4 lines make a box 14.4 high.
constexpr int kLinhasC = 4;

// Adds a label and derives the box height from the font size: tamanho * 0.45 + 0.8, so size 9
// gives 4.85 and size 14 gives 7.1. The item name is the link to define, which later looks the
// label up to fill it. The returned reference lets a caller align the text or enlarge the box.
report::LabelItem& rotulo(report::Band& b, const QString& nome, const QString& texto, double x, double y, double w,
                          bool negrito = false, double tamanho = 9)
{
    auto& l = b.add<report::LabelItem>(nome, texto);
    l.font = report::FontSpec::of(tamanho, negrito);
    l.setGeometry(x, y, w, tamanho * 0.45 + 0.8);
    return l;
}

// Adds an empty wrapping memo whose height follows from its line limit, 3.6 per line. The caller
// must advance its own y by the same amount, as the C block does.
report::MemoItem& memo(report::Band& b, const QString& nome, double x, double y, double w, int linhas)
{
    auto& m = b.add<report::MemoItem>(nome);
    m.font = report::FontSpec::of(8);
    m.wordWrap = true;
    m.maxLines = linhas;
    m.setGeometry(x, y, w, linhas * 3.6);
    return m;
}

QString valorTexto(const db::Decimal& v) { return db::formatDecimal(kFormatoValor, v); }

// Reads a field as text. The name is decoded as UTF-8 because some columns have accents, such as
// "Endereço"; a Latin-1 conversion would look for another name.
QString texto(db::Query& q, const char* campo) { return q.fieldByName(QString::fromUtf8(campo)).asString(); }

// "day de Month de year".
QString dataPorExtenso(const QDate& d)
{
    // An invalid date gives an empty text, so a receipt without a date prints no date words. The
    // day carries no leading zero: day 5 of month 3 starts with "5 de ".
    if (!d.isValid())
        return {};
    return QString::number(d.day()) + QStringLiteral(" de ") + frame::NomeMes(d.month()) + QStringLiteral(" de ")
         + QString::number(d.year());
}

// Starts a report in the given slot of relatorios_, replacing what was there, and returns it with
// the settings shared by all layouts. The slot is filled before any band is built, so the hooks
// set later can reach the report through relatorios_.
report::Report& novoRelatorio(std::unique_ptr<report::Report>& slot, const QString& nome, db::Dataset* dados)
{
    slot = std::make_unique<report::Report>(nome);
    report::Report& r = *slot;
    r.title = QStringLiteral("Recibo de Pagamento");
    r.page.setPaper(QStringLiteral("A4"));
    r.page.setMargins(10, 10, 10, 10);
    r.dataset = dados;
    // A dataset without rows yields no receipt instead of a blank form.
    r.printIfEmpty = false;
    return r;
}

// Sets the text of a label found by name and does nothing when the report has no such label. This
// lets preparaFavorecido fill one list of fields for all payee layouts: "ppTxtVencimento" exists
// in E alone and "ppTxtObservacao" in F alone, and the others pass over them.
void define(report::Report& r, const char* nome, const QString& t)
{
    if (auto* l = r.item<report::LabelItem>(QLatin1String(nome)))
        l->text = t;
}

} // namespace

// Returns the report of a layout, building it on the first request and keeping it in relatorios_
// for later ones. Both builders fill that same slot through novoRelatorio, which is why r can be
// dereferenced after them. What changes between printings is filled in by the beforePrint hooks,
// not here.
report::Report& TF_Titulo_Pagar_DataPagamento::relatorio(Layout layout)
{
    std::unique_ptr<report::Report>& r = relatorios_[int(layout)];
    if (!r) {
        if (layout == Layout::A)
            criaRelatorioA();
        else
            criaRelatorioFavorecido(layout);
    }
    return *r;
}

// Loads the company logo into the report's image, called when the report starts printing rather
// than when it is built. It returns early if the logo was already tried, the layout has no image
// item yet, or the image is hidden; a hidden image leaves the flag unset, so a later printing with
// it visible still loads the logo.
void TF_Titulo_Pagar_DataPagamento::carregaLogotipo(Layout layout)
{
    const int i = int(layout);
    if (logoLido_[i] || !logos_[i] || !logos_[i]->visible)
        return;
    // Set before the attempt, so a missing or failing logo is not looked for again at each
    // printing. The receipt prints without it, as a logo must not stop a payment receipt.
    logoLido_[i] = true;
    try {
        if (const std::unique_ptr<QImage> logo = frame::LogotipoEmpresa(); logo && !logo->isNull())
            logos_[i]->picture = *logo;
    } catch (...) {
        // no logo: the image stays empty
    }
}

// Builds the report of layouts B to F from one description. The variable y walks down the band as
// items are added, and each layout inserts its own rows, so the order of these statements is the
// order on paper. Texts created empty here are filled by preparaFavorecido through their names.
void TF_Titulo_Pagar_DataPagamento::criaRelatorioFavorecido(Layout layout)
{
    // Indexed by the layout's number. The first entry is empty because layout A has its own
    // builder and never comes here.
    static const char* const nomes[] = {"", "ppReport1", "ppReport2", "ppReport3", "ppReport5", "ppRLayout_F"};
    report::Report& r = novoRelatorio(relatorios_[int(layout)], QLatin1String(nomes[int(layout)]), Q_Recibo);
    const double w = r.bandWidth();
    const bool f = layout == Layout::F, c = layout == Layout::C, d = layout == Layout::D;
    report::Band& b = r.detail();
    b.name = QStringLiteral("ppDetailBand");
    b.copies = d ? 1 : 2;
    b.keepTogether = true;
    if (f) {
        // every receipt (payee and settlement state) on a page of its own
        report::ReportGroup& g = r.addGroup(QStringLiteral("ppGroupRecibo"), QStringLiteral("CODIGO_FORNECEDOR"));
        // The key joins payee and settlement state, so one payee with settled and unsettled
        // payments gets two groups. The slash keeps the parts apart: without it, payee 1 with
        // state 11 and payee 11 with state 1 would both read 111.
        g.key = [this] {
            return QVariant(Q_Recibo->fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asString() + QLatin1Char('/')
                            + Q_Recibo->fieldByName(QStringLiteral("BAIXA_LIQUIDADA")).asString());
        };
        g.newPage = true;
    }

    // top: logo, copy, value box
    auto& logo = b.add<report::ImageItem>(QStringLiteral("ppImgLogo"));
    logo.setGeometry(0, 0, 35, 14);
    logo.mode = report::ImageItem::Mode::Stretch;
    // Points at the item held by the band, for carregaLogotipo to fill. The pointer is good for as
    // long as this report stays in its slot.
    logos_[int(layout)] = &logo;
    rotulo(b, QStringLiteral("ppLblVia"), QString(), w - 30, 0, 30, true);
    if (!f)
            rotulo(b, QStringLiteral("ppLblRecibo"), QStringLiteral("  Recibo"), 80, 2, 40, true, 14);
    // The value box hangs from the right edge. With w = 190 it covers 128 to 190, its captions
    // start at 130, and the amount runs from 140 to 188, which leaves a margin of 2 inside the
    // border.
    b.add<report::ShapeItem>(QStringLiteral("ppShpValor"), report::ShapeItem::Shape::Rectangle).setGeometry(w - 62, 6, 62, 11);
    rotulo(b, QStringLiteral("ppLblValorRecebido"), QStringLiteral("Valor Recebido"), w - 60, 6.5, 40, true);
    rotulo(b, QStringLiteral("ppLblRS1"), QStringLiteral("R$"), w - 60, 11.5, 8, true);
    rotulo(b, QStringLiteral("ppTxtValorRecebido"), QString(), w - 50, 11.5, 48, true).setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // the company
    double y = 16;
    // Places a caption and its value side by side on the current y without moving down, so several
    // can share a row. The parameter total is the width of the pair: the value gets what the
    // caption leaves. With a caption width of 0, as for the company address, the value starts at x
    // itself.
    const auto campo = [&](const char* nome, const QString& legenda, double x, double largura, double total) {
        rotulo(b, QStringLiteral("ppLbl") + QLatin1String(nome), legenda, x, y, largura, true, 8);
        rotulo(b, QStringLiteral("ppTxt") + QLatin1String(nome), QString(), x + largura, y, total - largura, false, 8);
    };
    // A pair that takes the whole row, then moves y down by 4. Rows made with campo must advance y
    // themselves.
    const auto linha = [&](const char* nome, const QString& legenda, double largura = 30) {
        campo(nome, legenda, 0, largura, w);
        y += 4;
    };
    linha("Empresa", QStringLiteral("Empresa"), 16);
    campo("Filial", f ? QStringLiteral("Endereço") : QStringLiteral("Filial"), 0, 16, 110);
    campo("EnderecoEmpresa", QString(), 110, 0, w - 110);
    y += 4;
    campo("Inscricao", f ? QStringLiteral("Inscrição Estadual") : QStringLiteral("Inscr. Est."), 0, f ? 28 : 16, 70);
    campo("Cnpj", QStringLiteral("CNPJ"), 70, 10, 60);
    campo("Fone", QStringLiteral("Fone/Fax"), 130, 14, w - 130);
    y += 5;

    // the declaration
    const double passo = 4;
    rotulo(b, QStringLiteral("ppLblDeclaro"),
           f ? QStringLiteral("DECLARO, para os devidos fins de direito, ter recebido da empresa ")
             : QStringLiteral("DECLARO, para os devidos fins de direito, ter recebido da firma"),
           0, y, 110);
    rotulo(b, QStringLiteral("ppTxtFirma"), QString(), 110, y, w - 110, true);
    y += passo;
    rotulo(b, QStringLiteral("ppLblImportancia"), QStringLiteral("a importância líquida de R$"), 0, y, 45);
    rotulo(b, QStringLiteral("ppTxtValor"), QString(), 45, y, 30, true);
    y += passo;
    auto& extenso = rotulo(b, QStringLiteral("ppTxtExtenso"), QString(), 0, y, w);
    extenso.wordWrap = true;
    // Replaces the one-line box made by rotulo with one 8 high, since a spelled amount can wrap
    // onto a second line; y then advances by the same 8.
    extenso.setGeometry(0, y, w, 8);
    y += 8;
    rotulo(b, QStringLiteral("ppLblReferente"), kReferente, 0, y, w);
    y += passo;
    linha("Titulos", QStringLiteral("Título(s):"));
    linha("Emissao", f ? QStringLiteral("Data de Emissão:") : QStringLiteral("Emissão(ões):"));
    if (layout == Layout::E)
        linha("Vencimento", QStringLiteral("Vencimento(s):"));
    if (f) {
        linha("Observacao", QStringLiteral("Observação:"));
        rotulo(b, QStringLiteral("ppLblFormas"), QStringLiteral("Através das formas de Pagamento:"), 0, y, w, true);
        y += passo;
    }
    if (c || d) {
        rotulo(b, QStringLiteral("ppLblFormas"), QStringLiteral("Através das formas de pagamento:"), 0, y, w, true);
        y += passo;
    }
    if (c) {
        memo(b, QStringLiteral("ppMemoPagamentos"), 0, y, w, kLinhasC);
        y += kLinhasC * 3.6 + 0.5;
        rotulo(b, QStringLiteral("ppLblObservacoes"), QStringLiteral("Observações:"), 0, y, w, true);
        y += passo;
        memo(b, QStringLiteral("ppMemoTitulos"), 0, y, 60, kLinhasC);
        memo(b, QStringLiteral("ppMemoObservacoes"), 60, y, w - 60, kLinhasC);
        y += kLinhasC * 3.6 + 0.5;
    }
    // At this point y is 57 for B, 61 for D and E, 65 for F and 94.8 for C. For D and F this is
    // the final height, and the sub-detail follows it; for B, C and E the closing part still goes
    // into this band and the height is set again at the end.
    b.height = y;

    // D and F list their lines in a sub-detail; the rest follows in its footer
    report::Band* fim = &b;
    // The number of lines in D and F is known only while printing, so the closing part cannot have
    // a fixed place in the detail band. It moves to the footer of the sub-detail, and fim names
    // the band that receives it.
    if (d || f) {
        report::Band& s = b.addSubDetail(QStringLiteral("ppSubLinhas"), d ? Q_HistoricoPagamento : Q_FormaPagamento);
        s.height = 4;
        s.printHeaderWhenEmpty = true;
        if (d) {
            auto& t = s.add<report::DataTextItem>(QStringLiteral("ppDbDescricao"), QStringLiteral("DESCRICAO"));
            // The lines come from the payment query and not from the report's own dataset, so the
            // item needs its dataset set explicitly.
            t.dataset = Q_HistoricoPagamento;
            t.font = report::FontSpec::of(8);
            t.setGeometry(0, 0, w, 4);
        } else {
            const struct {
                const char* campo;
                double x, largura;
            } campos[] = {{"TIPO", 0, 55}, {"DOCUMENTO", 55, 65}, {"DATA", 120, 30}, {"VALOR", 150, w - 150}};
            for (const auto& k : campos) {
                auto& t = s.add<report::DataTextItem>(QStringLiteral("ppDb") + QLatin1String(k.campo), QLatin1String(k.campo));
                t.dataset = Q_FormaPagamento;
                t.font = report::FontSpec::of(8);
                t.setGeometry(k.x, 0, k.largura, 4);
            }
        }
        fim = &s.footer();
        fim->name = QStringLiteral("ppFimRecibo");
        // Positions count from the top of their band, so y starts again in the footer; in the
        // other layouts it carries on below the rows already placed.
        y = 1;
    } else {
        y += 1;
    }
    rotulo(*fim, QStringLiteral("ppLblQuitacao"), kQuitacao, 0, y, w, false, 8);
    y += 5;
    rotulo(*fim, QStringLiteral("ppTxtCidadeData"), QString(), 0, y, w);
    y += 9;
    fim->add<report::ShapeItem>(QStringLiteral("ppLinhaAssinatura"), report::ShapeItem::Shape::HorizontalLine)
        .setGeometry(0, y, 100, 0.2);
    y += 0.5;
    rotulo(*fim, QStringLiteral("ppLblAssinatura"), QStringLiteral("Assinatura"), 0, y, 40, true, 8);
    y += 4;
    // The payee's data in two columns, at 0 and 120. The flag novaLinha is set on the right-hand
    // item, so y moves down after each pair: Nome and Cgc share a row, then Endereco and Cidade.
    const struct {
        const char* nome;
        const char* legenda;
        double x, legendaW, total;
        bool novaLinha;
    } assinatura[] = {{"Nome", "Nome", 0, 16, 120, false},
                      {"Cgc", "CPF/CNPJ:", 120, 16, w - 120, true},
                      {"Endereco", "Endereço", 0, 16, 120, false},
                      {"Cidade", "Cidade", 120, 16, w - 120, true}};
    for (const auto& a : assinatura) {
        rotulo(*fim, QStringLiteral("ppLblFav") + QLatin1String(a.nome), QString::fromUtf8(a.legenda), a.x, y, a.legendaW, true, 8);
        rotulo(*fim, QStringLiteral("ppTxtFav") + QLatin1String(a.nome), QString(), a.x + a.legendaW, y, a.total - a.legendaW, false, 8);
        if (a.novaLinha)
            y += 4;
    }
    y += 1.5;
    fim->add<report::ShapeItem>(QStringLiteral("ppLinhaCorte"), report::ShapeItem::Shape::HorizontalLine)
        .setGeometry(0, y, w, 0.2);
    // The closing part takes 30.5 from its first line to here: the footer of D and F, which starts
    // at 1, ends 31.5 high, and the detail band of B, which resumes at 58, ends 88.5 high.
    fim->height = y + 2.5;

    // The band hook fills the texts for the current payee before each copy prints; the report hook
    // fetches the logo once printing starts. Both capture the layout, as one pair of methods
    // serves five reports.
    b.beforePrint = [this, layout](report::Band& band, bool&) { preparaFavorecido(layout, band); };
    r.beforePrint = [this, layout](report::Report&, bool&) { carregaLogotipo(layout); };
}

// Fills the receipt of the payee on which Q_Recibo stands. The first copy computes everything:
// company and payee texts, the payment queries of this payee, then the amount in figures and in
// words. The second changes the copy label alone, because the labels and memos keep their contents
// between copies and the queries need not run again.
void TF_Titulo_Pagar_DataPagamento::preparaFavorecido(Layout layout, report::Band& band)
{
    report::Report& r = *relatorios_[int(layout)];
    define(r, "ppLblVia", band.copy() == 0 ? QStringLiteral("1ª Via") : QStringLiteral("2ª Via"));
    if (band.copy() != 0)
        return; // the second copy prints what the first computed
    db::Query& e = *Q_Empresa_Report;
    define(r, "ppTxtEmpresa", texto(e, "RAZAO_SOCIAL"));
    define(r, "ppTxtFilial", texto(e, "Filial"));
    define(r, "ppTxtEnderecoEmpresa", texto(e, "Endereço"));
    define(r, "ppTxtInscricao", texto(e, layout == Layout::F ? "INSCRICAO_ESTADUAL_FORMATADO" : "INSCRICAO_ESTADUAL"));
    define(r, "ppTxtCnpj", texto(e, layout == Layout::F ? "CGC_FORMATADO" : "CGC"));
    define(r, "ppTxtFone", texto(e, "FAX"));
    define(r, "ppTxtFirma", texto(*Q_Firma, "RAZAO_SOCIAL"));
    db::Query& rec = *Q_Recibo;
    define(r, "ppTxtTitulos", texto(rec, "NUMERO_TITULO"));
    define(r, "ppTxtEmissao", texto(rec, "EMISSAO"));
    define(r, "ppTxtVencimento", texto(rec, "VENCIMENTO"));
    define(r, "ppTxtObservacao", texto(rec, "OBSERVACAO"));
    const QString atual = dataPorExtenso(rec.fieldByName(QStringLiteral("DATA_EMISSAO_RECIBO")).asDate());
    define(r, "ppTxtCidadeData",
           texto(*Q_Firma, layout == Layout::F ? "CIDADE_UF" : "CIDADE") + QStringLiteral(",") + atual);
    define(r, "ppTxtFavNome", texto(rec, "RAZAO_SOCIAL_FORNECEDOR"));
    define(r, "ppTxtFavEndereco", texto(rec, "ENDERECO_FORNECEDOR"));
    define(r, "ppTxtFavCidade", texto(rec, "CIDADE_FORNECEDOR"));
    define(r, "ppTxtFavCgc", texto(rec, "CGC"));
    const bool liquidada = rec.fieldByName(QStringLiteral("BAIXA_LIQUIDADA")).asDecimal() != db::Decimal(0);
    // The wording that gives full discharge depends on the settlement state in F alone; there an
    // unsettled payment gets the shorter sentence. The other layouts always print the discharge.
    define(r, "ppLblQuitacao", layout != Layout::F || liquidada ? kQuitacao : kSemQuitacao);

    // C and D take the amount and the payment wording from the payment history; B, E and F take
    // VALOR_PAGO from Q_Pagamento.
    db::Decimal valor;
    if (layout == Layout::C || layout == Layout::D) {
        // the payments of the payee on the prompted date
        v_valor_titulo = db::Decimal(0);
        QString frase;
        QStringList pagamentos, titulos, observacoes;
        abreHistoricoPagamento();
        db::Query& h = *Q_HistoricoPagamento;
        if (!h.isEmpty()) {
            h.first();
            const qint64 baixas = h.fieldByName(QStringLiteral("QTD_BAIXAS")).value().toLongLong();
            const QDate baixa = h.fieldByName(QStringLiteral("DATA_BAIXA")).asDate();
            // True when the last settlement date read here equals the payment date. One settlement
            // then reads "total" and several read "final"; if the dates differ or there is no
            // settlement date, both cases read "parcial". Three settlements with equal dates thus
            // give "referente ao pagamento final do(s):".
            const bool noDia = baixa.isValid() && baixa == h.fieldByName(QStringLiteral("DATA_PAGAMENTO")).asDate();
            if (baixas == 1)
                frase = noDia ? QStringLiteral("referente ao pagamento total do(s):")
                              : QStringLiteral("referente ao pagamento parcial do(s):");
            else if (baixas > 1)
                frase = noDia ? QStringLiteral("referente ao pagamento final do(s):")
                              : QStringLiteral("referente ao pagamento parcial do(s):");
            // The total is read ready-made from the first row, not summed in the loop below, so
            // the limit of four printed lines does not change the amount.
            v_valor_titulo = h.fieldByName(QStringLiteral("TOTAL_VALOR_LIQUIDO")).asDecimal();
            if (layout == Layout::C) {
                QVariant tituloAnterior;
                // Walks all payments even after the payment list is full, since a later row may
                // still hold an observation. Payment lines and observations are limited
                // separately.
                for (h.first(); !h.eof(); h.next()) {
                    if (pagamentos.size() < kLinhasC)
                        pagamentos << texto(h, "DESCRICAO");
                    const QString obs = texto(h, "OBSERVACAO");
                    if (!obs.isEmpty() && observacoes.size() < kLinhasC) {
                        const QVariant titulo = h.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).value();
                        // The title and observation memos stand side by side and are matched by
                        // position, so each observation adds exactly one entry to both lists. A
                        // title repeated in a row gets a blank instead of its number: observations
                        // of titles 10, 10 and 11 give "10", " " and "11".
                        titulos << (titulo != tituloAnterior ? texto(h, "NUMERO_TITULO") : QStringLiteral(" "));
                        tituloAnterior = titulo;
                        observacoes << obs;
                    }
                }
                // Puts the query back on its first row, where it stood before the walk.
                h.first();
            }
        }
        // Assigned even when frase is empty, as are the memos below when their lists are empty;
        // otherwise the text of the previous payee would stay on this receipt.
        define(r, "ppLblReferente", frase);
        if (auto* m = r.item<report::MemoItem>(QStringLiteral("ppMemoPagamentos")))
            m->lines = pagamentos;
        if (auto* m = r.item<report::MemoItem>(QStringLiteral("ppMemoTitulos")))
            m->lines = titulos;
        if (auto* m = r.item<report::MemoItem>(QStringLiteral("ppMemoObservacoes")))
            m->lines = observacoes;
        valor = v_valor_titulo;
    } else {
        abrePagamento();
        if (layout == Layout::F)
            abreFormaPagamento();
        // Read after abrePagamento, which has to open the query for the current payee first. F
        // also needs its payment forms opened here, because its sub-detail lists them.
        valor = Q_Pagamento->fieldByName(QStringLiteral("VALOR_PAGO")).asDecimal();
    }
    // the amount printed is the amount spelled
    define(r, "ppTxtValorRecebido", valorTexto(valor));
    define(r, "ppTxtValor", valorTexto(valor));
    define(r, "ppTxtExtenso", entreParenteses(valor));
}

// Builds layout A, one detail band for each row of Q_Recibo_layoutA, with no groups, copies
// setting or sub-detail. As in the payee layouts, y runs down the band and the empty labels are
// filled by name before printing. Most names end in A, but the amounts and bank fields do not, so
// keep them in step with preparaLayoutA.
void TF_Titulo_Pagar_DataPagamento::criaRelatorioA()
{
    report::Report& r = novoRelatorio(relatorios_[int(Layout::A)], QStringLiteral("ppReport4"), Q_Recibo_layoutA);
    const double w = r.bandWidth();
    report::Band& b = r.detail();
    b.name = QStringLiteral("ppDetailBandA");
    b.keepTogether = true;
    auto& logo = b.add<report::ImageItem>(QStringLiteral("ppImgLogoA"));
    logo.setGeometry(0, 0, 35, 14);
    logo.mode = report::ImageItem::Mode::Stretch;
    logos_[int(Layout::A)] = &logo;
    rotulo(b, QStringLiteral("ppLblReciboA"), QStringLiteral("R E C I B O"), 70, 3, 60, true, 16);
    double y = 18;
    const struct {
        const char* nome;
        const char* legenda;
    } valores[] = {{"Valor", "VALOR ....................."}, {"Acrescimos", "ACRÉSCIMOS.........."},
                   {"Descontos", "DESCONTOS..........."}, {"Liquido", "LÍQUIDO..................."}};
    // Four rows of caption, currency sign and amount against the right edge, 4.5 apart: y goes
    // from 18 to 36.
    for (const auto& v : valores) {
        rotulo(b, QStringLiteral("ppLbl") + QLatin1String(v.nome), QString::fromUtf8(v.legenda), w - 80, y, 40, true);
        rotulo(b, QStringLiteral("ppLblRS") + QLatin1String(v.nome), QStringLiteral("R$"), w - 40, y, 8);
        rotulo(b, QStringLiteral("ppTxt") + QLatin1String(v.nome), QString(), w - 32, y, 32).setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        y += 4.5;
    }
    y += 2;
    rotulo(b, QStringLiteral("ppTxtRecebemosDe"), QString(), 0, y, w, true);
    y += 4.5;
    rotulo(b, QStringLiteral("ppLblImportanciaA"), QStringLiteral("A Importância de :"), 0, y, 32);
    auto& ext = rotulo(b, QStringLiteral("ppTxtExtensoA"), QString(), 32, y, w - 32);
    ext.wordWrap = true;
    ext.setGeometry(32, y, w - 32, 8);
    y += 9;
    rotulo(b, QStringLiteral("ppLblReferenteA"), QStringLiteral("Referente a:"), 0, y, 25);
    rotulo(b, QStringLiteral("ppTxtReferenteA"), QString(), 25, y, w - 25);
    y += 6;
    const struct {
        const char* nome;
        const char* legenda;
        double x;
    } banco[] = {{"Banco", "BANCO", 0}, {"Agencia", "AGENCIA", 60}, {"Conta", "C/ CORRENTE", 120}};
    // Three caption and value pairs on one row, 60 apart; y stays put inside the loop and moves on
    // after it.
    for (const auto& k : banco) {
        rotulo(b, QStringLiteral("ppLbl") + QLatin1String(k.nome), QLatin1String(k.legenda), k.x, y, 25, true);
        rotulo(b, QStringLiteral("ppTxt") + QLatin1String(k.nome), QString(), k.x + 25, y, 35);
    }
    y += 10;
    b.add<report::ShapeItem>(QStringLiteral("ppLinhaAssinaturaA"), report::ShapeItem::Shape::HorizontalLine).setGeometry(0, y, 110, 0.2);
    y += 0.5;
    for (const char* nome : {"FavNomeA", "FavEnderecoA", "FavCidadeA"}) {
        rotulo(b, QStringLiteral("ppTxt") + QLatin1String(nome), QString(), 0, y, 110);
        y += 4.5;
    }
    rotulo(b, QStringLiteral("ppLblCgcA"), QStringLiteral("CNPJ/CPF:"), 0, y, 20, true);
    rotulo(b, QStringLiteral("ppTxtCgcA"), QString(), 20, y, 50);
    rotulo(b, QStringLiteral("ppLblFoneA"), QStringLiteral("FONE:"), 75, y, 12, true);
    rotulo(b, QStringLiteral("ppTxtFoneA"), QString(), 87, y, 40);
    y += 6;
    rotulo(b, QStringLiteral("ppTxtDataVencimentoDesc"), QString(), 0, y, w).setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    y += 6;
    b.add<report::ShapeItem>(QStringLiteral("ppLinhaCorteA"), report::ShapeItem::Shape::HorizontalLine).setGeometry(0, y, w, 0.2);
    // The rows above bring y to 93.5, so the band is 97.5 high, with 4 left free under the cutting
    // line.
    b.height = y + 4;
    b.beforePrint = [this](report::Band& band, bool&) { preparaLayoutA(band); };
    r.beforePrint = [this](report::Report&, bool&) { carregaLogotipo(Layout::A); };
}

// Fills the labels of layout A from the current row of its query, once per title. It opens no
// query: all values come from that one row.
void TF_Titulo_Pagar_DataPagamento::preparaLayoutA(report::Band&)
{
    report::Report& r = *relatorios_[int(Layout::A)];
    db::Query& q = *Q_Recibo_layoutA;
    // Reads an amount of the current row by column name. It keeps the value a decimal, so
    // formatting and spelling work without floating-point rounding.
    const auto dec = [&q](const char* c) { return q.fieldByName(QLatin1String(c)).asDecimal(); };
    define(r, "ppTxtValor", valorTexto(dec("VALOR")));
    define(r, "ppTxtAcrescimos", valorTexto(dec("ACRESCIMOS")));
    define(r, "ppTxtDescontos", valorTexto(dec("DESCONTOS")));
    define(r, "ppTxtLiquido", valorTexto(dec("VALOR_LIQUIDO")));
    define(r, "ppTxtRecebemosDe", texto(q, "RECEBEMOS_DE"));
    define(r, "ppTxtExtensoA", entreParenteses(dec("VALOR")));
    define(r, "ppTxtReferenteA", texto(q, "NUMERO_TITULO"));
    define(r, "ppTxtBanco", texto(q, "CODIGO_BANCO_FORNECEDOR"));
    define(r, "ppTxtAgencia", texto(q, "AGENCIA_FORNECEDOR"));
    define(r, "ppTxtConta", texto(q, "CONTA_FORNECEDOR"));
    define(r, "ppTxtFavNomeA", texto(q, "RAZAO_SOCIAL_FORNECEDOR"));
    define(r, "ppTxtFavEnderecoA", texto(q, "ENDERECO_FORNECEDOR"));
    define(r, "ppTxtFavCidadeA", texto(q, "CIDADE_FORNECEDOR") + QStringLiteral(" - ") + texto(q, "UF_FORNECEDOR"));
    define(r, "ppTxtCgcA", texto(q, "CGC_FORNECEDOR"));
    define(r, "ppTxtFoneA", texto(q, "FONE_FORNECEDOR"));
    // Place and date line: the company's city with the due date of the title in words. An invalid
    // due date leaves the city and comma alone.
    define(r, "ppTxtDataVencimentoDesc",
           texto(q, "CIDADE_EMPRESA") + QStringLiteral(", ")
               + dataPorExtenso(q.fieldByName(QStringLiteral("DATA_VENCIMENTO")).asDate()));
}

} // namespace finance
