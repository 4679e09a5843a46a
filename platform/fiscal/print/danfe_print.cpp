// The DANFE (portrait A4) of an NFe 4.00, drawn from the nfeProc alone.
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/fiscal/print/fiscal_print.h"
#include "platform/fiscal/core/fiscal_component.h"
#include "platform/fiscal/print/print_canvas.h"
#include "platform/report/document.h"
#include "platform/xml/document.h"
#include <vector>

namespace fiscal {

namespace {

using namespace printing;

// Heights of the fixed blocks, added up by danfeDocument to place the items before anything is
// drawn. The stub's boxes are 14 high (drawStub takes 3 off) and the cut line lies 1.5 below them,
// which leaves 1.5 before the header.
constexpr double kDanfeStub = 17;                  // receipt stub, cut line below it
// Must equal what drawDanfeHeader fills: the 32 of the three top blocks plus two rows of 7.
constexpr double kDanfeHeader = 46;                // emitter, title, key, nature and registrations
// Of these 32, drawAdditional gets 0.5 as a gap and 3.5 for its title, so its two boxes are 28
// high.
constexpr double kDanfeAdditional = 32;            // additional data at the foot of the first sheet
// Split in drawItems as 3 for the title and 3 for the caption row. sheetsOfItems adds the same 6
// before it counts rows, so the two must change together.
constexpr double kItemCaption = 6;                 // the items' title and column captions
// The least height of an item's row before the 0.4 gap, applied when the text itself is lower.
constexpr double kItemLine = 2.6;                  // one line of an item

// The parts of one note, looked up once by danfeDocument and then passed read-only to the drawing
// functions. Optional groups stay null nodes, and the drawing code reads through them without
// testing each level.
struct DanfeNote {
    // prot is set only when the protocol belongs to this note and authorizes it, so a null prot
    // means no usable protocol rather than just no protNFe element.
    xml::Node root, inf, ide, emitente, dest, total, transp, cobr, pag, infAdic, prot;
    QString key;
    bool homologation = false;
    // Filled from the cancellation lookup in danfeDocument and used only by drawStateMark.
    QString cancelProtocol;
    std::vector<xml::Node> items;
};

// "000.001.001": the number in groups of three.
QString noteNumber(const QString& n)
{
    // Zeros are padded on the left up to nine digits, so "1001" becomes "000001001" and prints as
    // "000.001.001". An empty number prints as "000.000.000".
    const QString d = n.rightJustified(9, QLatin1Char('0'));
    return d.left(3) + "." + d.mid(3, 3) + "." + d.right(3);
}

// "2026-12-31" (or a date-time) as "31/12/2026".
QString isoDate(const QString& iso)
{
    // Text without dashes at positions 4 and 7, or shorter than ten characters, is handed back as
    // it came. A missing date therefore prints as an empty field and not as stray slashes.
    if (iso.size() < 10 || iso[4] != QLatin1Char('-') || iso[7] != QLatin1Char('-'))
        return iso;
    // Only the first ten characters count, so a time and zone after the date are dropped without
    // converting the day to another zone.
    return iso.mid(8, 2) + "/" + iso.mid(5, 2) + "/" + iso.left(4);
}
// Takes the eight characters after the "T": "2026-12-31T14:05:09-03:00" gives "14:05:09". A bare
// date is too short and gives an empty string.
QString isoTime(const QString& iso) { return iso.size() >= 19 ? iso.mid(11, 8) : QString(); }

// The columns of the items' table: caption, width, alignment.
struct ItemColumn {
    const char* caption;
    double width;
    int align;
};
// The order must match the list returned by itemValues, since drawItems pairs them by index, and
// index 1 must stay the description, which itemLines and drawItems treat apart. The widths add up
// to 196 and nothing scales them to kWidth, so widening one column means narrowing another. The
// captions are UTF-8 and need QString::fromUtf8.
const ItemColumn kItemColumns[] = {
    {"CÓDIGO", 15, Qt::AlignLeft},       {"DESCRIÇÃO DO PRODUTO / SERVIÇO", 53, Qt::AlignLeft},
    {"NCM/SH", 11, Qt::AlignHCenter},    {"CST", 7, Qt::AlignHCenter},
    {"CFOP", 7, Qt::AlignHCenter},       {"UN", 7, Qt::AlignHCenter},
    {"QUANT.", 13, Qt::AlignRight},      {"VALOR UNIT.", 13, Qt::AlignRight},
    {"VALOR TOTAL", 13, Qt::AlignRight}, {"BC ICMS", 12, Qt::AlignRight},
    {"VALOR ICMS", 11, Qt::AlignRight},  {"VALOR IPI", 10, Qt::AlignRight},
    {"ALÍQ. ICMS", 12.5, Qt::AlignRight}, {"ALÍQ. IPI", 11.5, Qt::AlignRight},
};

// Shared by itemLines, sheetsOfItems and drawItems, so that text is measured in the font it is
// drawn in. drawItems also passes 5.5 as a literal for the single-line columns, which has to
// follow a change here.
FontSpec itemFont() { return font(5.5); }

// The values of one item in the columns' order.
QStringList itemValues(const xml::Node& det)
{
    const xml::Node prod = det.child("prod");
    // The group under ICMS has a different name for each tax situation (ICMS00, ICMSSN102 and so
    // on), so it is taken by position instead of by name.
    const xml::Node icms = det.child("imposto").child("ICMS").firstChild();
    const xml::Node ipi = det.child("imposto").child("IPI").child("IPITrib");
    // Origin digit followed by the situation code: orig "0" with CST "00" gives "000". A note
    // under Simples Nacional has CSOSN in place of CST, so orig "0" with "102" gives "0102".
    const QString cst = icms.child("orig").text() + (icms.child("CST") ? icms.child("CST").text() : icms.child("CSOSN").text());
    QString descricao = prod.child("xProd").text();
    // The item's extra information starts on a line of its own. The line break is what itemLines
    // and drawItems later split on, so each part is wrapped separately.
    if (!det.child("infAdProd").text().isEmpty())
        descricao += "\n" + det.child("infAdProd").text();
    return {prod.child("cProd").text(),
            descricao,
            prod.child("NCM").text(),
            cst,
            prod.child("CFOP").text(),
            prod.child("uCom").text(),
            money(prod.child("qCom").text(), 4),
            money(prod.child("vUnCom").text(), 4),
            money(prod.child("vProd").text()),
            money(icms.child("vBC").text()),
            money(icms.child("vICMS").text()),
            money(ipi.child("vIPI").text()),
            money(icms.child("pICMS").text()),
            money(ipi.child("pIPI").text())};
}

// Lines the item's description takes in its column.
int itemLines(const xml::Node& det)
{
    // Measures the same text that drawItems prints, the extra information included, so the height
    // reserved and the height drawn come from one source.
    const QString descricao = itemValues(det).at(1);
    int lines = 0;
    // The wrap width, 53 - 1 = 52, must stay the one drawItems uses, or rows would overlap or
    // leave gaps. A part that wraps to nothing still counts as one line. A description of two
    // lines plus one line of extra information gives 3.
    for (const QString& part : descricao.split(QLatin1Char('\n')))
        lines += std::max<int>(1, int(TextMetrics::wrap(part, itemFont(), kItemColumns[1].width - 1).size()));
    return lines;
}

// Fills the band above the header on the first sheet only. The left side is cut into two halves of
// 7, the receipt sentence above and the date and signature boxes below, while the number box on
// the right takes the full 14.
void drawStub(Canvas& c, const DanfeNote& d)
{
    const double top = kMargin, h = kDanfeStub - 3, boxW = 34;
    const QString texto = "RECEBEMOS DE " + d.emitente.child("xNome").text()
                          + " OS PRODUTOS E/OU SERVIÇOS CONSTANTES DA NOTA FISCAL ELETRÔNICA INDICADA AO LADO. EMISSÃO: "
                          + isoDate(d.ide.child("dhEmi").text()) + " VALOR TOTAL: R$ "
                          + money(d.total.child("ICMSTot").child("vNF").text()) + " DESTINATÁRIO: " + d.dest.child("xNome").text();
    c.rect(QRectF(kLeft, top, kWidth - boxW, h / 2));
    c.fitted(QRectF(kLeft + 0.6, top + 0.4, kWidth - boxW - 1.2, h / 2 - 0.6), texto, 5.5, false, true);
    // The date and signature boxes get empty values because they are filled in by hand on
    // delivery.
    c.field(QRectF(kLeft, top + h / 2, 40, h / 2), QStringLiteral("DATA DE RECEBIMENTO"), {});
    c.field(QRectF(kLeft + 40, top + h / 2, kWidth - boxW - 40, h / 2),
            QStringLiteral("IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR"), {});
    const QRectF box(kRight - boxW, top, boxW, h);
    c.rect(box);
    c.text(QRectF(box.left(), top + 1, boxW, 5), QStringLiteral("NF-e"), font(10, true), Qt::AlignHCenter | Qt::AlignTop);
    c.text(QRectF(box.left(), top + 6, boxW, 4), "Nº " + noteNumber(d.ide.child("nNF").text()), font(8, true),
           Qt::AlignHCenter | Qt::AlignTop);
    c.text(QRectF(box.left(), top + 9.5, boxW, 4), "SÉRIE " + d.ide.child("serie").text(), font(8, true),
           Qt::AlignHCenter | Qt::AlignTop);
    // The cut line is made of dashes 1 long starting every 2. std::min clips the last dash so that
    // it does not pass the right edge.
    for (double x = kLeft; x < kRight; x += 2)
        c.line(x, top + h + 1.5, std::min(x + 1, kRight), top + h + 1.5, 0.15);
}

// Emitter, DANFE title, key and protocol: at the top of every sheet.
void drawDanfeHeader(Canvas& c, const DanfeNote& d, double top, int page, int pages, const QImage& logo)
{
    const xml::Node ender = d.emitente.child("enderEmit");
    const QRectF emitter(kLeft, top, 80, 32);
    c.rect(emitter);
    c.fitted(QRectF(emitter.left() + 0.6, top + 0.4, 60, 2.5), QStringLiteral("IDENTIFICAÇÃO DO EMITENTE"), 4.5);
    // The canvas returns where the text may begin beside the logo, and the name and address are
    // then centred in what remains of the 80-wide box.
    const double textLeft = c.logo(QRectF(emitter.left() + 1, top + 4, 22, 22), logo);
    const double tw = emitter.right() - textLeft - 1;
    c.fitted(QRectF(textLeft, top + 4, tw, 8), d.emitente.child("xNome").text(), 8.5, true, true, Qt::AlignHCenter);
    QStringList address;
    // The complement is added with its leading space only when there is one, so an address without
    // it has no trailing blank.
    address << ender.child("xLgr").text() + ", " + ender.child("nro").text()
                   + (ender.child("xCpl").text().isEmpty() ? QString() : " " + ender.child("xCpl").text());
    address << ender.child("xBairro").text() + " - " + cep(ender.child("CEP").text());
    address << ender.child("xMun").text() + " - " + ender.child("UF").text();
    if (!ender.child("fone").text().isEmpty())
        address << "FONE: " + ender.child("fone").text();
    c.fitted(QRectF(textLeft, top + 13, tw, 18), address.join('\n'), 6.5, false, true, Qt::AlignHCenter);

    // Title block.
    const QRectF title(emitter.right(), top, 34, 32);
    c.rect(title);
    c.text(QRectF(title.left(), top + 0.8, title.width(), 5), QStringLiteral("DANFE"), font(11, true),
           Qt::AlignHCenter | Qt::AlignTop);
    c.fitted(QRectF(title.left() + 1, top + 5.6, title.width() - 2, 5),
             QStringLiteral("DOCUMENTO AUXILIAR DA NOTA FISCAL ELETRÔNICA"), 5.5, false, true, Qt::AlignHCenter);
    c.fitted(QRectF(title.left() + 1.5, top + 12, 20, 3), QStringLiteral("0 - ENTRADA"), 6);
    c.fitted(QRectF(title.left() + 1.5, top + 15, 20, 3), QStringLiteral("1 - SAÍDA"), 6);
    const QRectF tipo(title.right() - 8, top + 12, 6, 6);
    c.rect(tipo);
    // Shows the raw tpNF digit, which the reader matches to the "0 - ENTRADA" and "1 - SAÍDA"
    // legend beside it.
    c.text(tipo, d.ide.child("tpNF").text(), font(9, true), Qt::AlignCenter);
    c.text(QRectF(title.left(), top + 20, title.width(), 4), "Nº " + noteNumber(d.ide.child("nNF").text()),
           font(8, true), Qt::AlignHCenter | Qt::AlignTop);
    c.text(QRectF(title.left(), top + 23.5, title.width(), 4), "SÉRIE " + d.ide.child("serie").text(), font(8, true),
           Qt::AlignHCenter | Qt::AlignTop);
    // The total must be known before the first sheet is drawn, which is why danfeDocument shares
    // out the items beforehand.
    c.text(QRectF(title.left(), top + 27, title.width(), 4), QStringLiteral("FOLHA %1/%2").arg(page).arg(pages),
           font(7), Qt::AlignHCenter | Qt::AlignTop);

    // Key block.
    const double kx = title.right(), kw = kRight - kx;
    c.rect(QRectF(kx, top, kw, 14));
    c.barcode128(QRectF(kx + 1, top + 1, kw - 2, 12), d.key);
    c.field(QRectF(kx, top + 14, kw, 7), QStringLiteral("CHAVE DE ACESSO"), keyGroups(d.key), 7.5, false,
            Qt::AlignHCenter);
    c.rect(QRectF(kx, top + 21, kw, 11));
    if (d.homologation)
        c.fitted(QRectF(kx + 1, top + 22, kw - 2, 9),
                 QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO – SEM VALOR FISCAL"), 7, true, true,
                 Qt::AlignHCenter);
    else
        c.fitted(QRectF(kx + 1, top + 22, kw - 2, 9),
                 QStringLiteral("Consulta de autenticidade no portal nacional da NF-e www.nfe.fazenda.gov.br/portal "
                                "ou no site da Sefaz Autorizadora"),
                 6.5, false, true, Qt::AlignHCenter);

    // Nature and protocol; registrations.
    double y = top + 32;
    // Stays empty when there is no accepted protocol. That happens only for a homologation note,
    // because danfeDocument refuses any other note without one.
    QString protocol;
    if (d.prot)
        // in the emitter's zone (its dhEmi's), as the note's other times and the manager's list
        protocol = d.prot.findText("nProt") + " - "
                   + dateTime(inZoneOf(d.prot.findText("dhRecbto"), d.ide.child("dhEmi").text()));
    // The width of 114 is the emitter's 80 plus the title's 34, so the protocol field lines up
    // under the key block.
    c.field(QRectF(kLeft, y, 114, 7), QStringLiteral("NATUREZA DA OPERAÇÃO"), d.ide.child("natOp").text());
    c.field(QRectF(kLeft + 114, y, kWidth - 114, 7), QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO"), protocol, 7,
            false, Qt::AlignHCenter);
    y += 7;
    const double w3 = kWidth / 3;
    c.field(QRectF(kLeft, y, w3, 7), QStringLiteral("INSCRIÇÃO ESTADUAL"), d.emitente.child("IE").text());
    c.field(QRectF(kLeft + w3, y, w3, 7), QStringLiteral("INSCRIÇÃO ESTADUAL DO SUBST. TRIBUT."),
            d.emitente.child("IEST").text());
    // A note has either CNPJ or CPF, and the missing one reads as empty, so joining the two yields
    // whichever is there. The carrier's field does the same.
    c.field(QRectF(kLeft + 2 * w3, y, w3, 7), QStringLiteral("CNPJ / CPF"),
            cnpjCpf(d.emitente.child("CNPJ").text() + d.emitente.child("CPF").text()));
}

// Recipient, invoice and duplicates, taxes, carrier: the first sheet below its header. Returns where the
// items start.
double drawFirstSheetBody(Canvas& c, const DanfeNote& d, double y)
{
    const Party dest = party(d.dest, "enderDest");
    c.title(y, 3.5, QStringLiteral("DESTINATÁRIO / REMETENTE"));
    y += 3.5;
    c.field(QRectF(kLeft, y, 118, 7), QStringLiteral("NOME / RAZÃO SOCIAL"), dest.nome);
    c.field(QRectF(kLeft + 118, y, 45, 7), QStringLiteral("CNPJ / CPF"), dest.doc);
    c.field(QRectF(kLeft + 163, y, kWidth - 163, 7), QStringLiteral("DATA DA EMISSÃO"),
            isoDate(d.ide.child("dhEmi").text()), 7, false, Qt::AlignHCenter);
    y += 7;
    const xml::Node ed = d.dest.child("enderDest");
    QString rua = ed.child("xLgr").text() + ", " + ed.child("nro").text();
    if (!ed.child("xCpl").text().isEmpty())
        rua += " " + ed.child("xCpl").text();
    // Without an address group rua would be just ", ", so the field is left empty in that case.
    c.field(QRectF(kLeft, y, 98, 7), QStringLiteral("ENDEREÇO"), ed ? rua : QString());
    c.field(QRectF(kLeft + 98, y, 45, 7), QStringLiteral("BAIRRO / DISTRITO"), ed.child("xBairro").text());
    c.field(QRectF(kLeft + 143, y, 20, 7), QStringLiteral("CEP"), dest.cep);
    // The fields at offset 163 form one column through the three rows: issue date, exit date and
    // exit time. The last two both come from dhSaiEnt.
    c.field(QRectF(kLeft + 163, y, kWidth - 163, 7), QStringLiteral("DATA DA SAÍDA/ENTRADA"),
            isoDate(d.ide.child("dhSaiEnt").text()), 7, false, Qt::AlignHCenter);
    y += 7;
    c.field(QRectF(kLeft, y, 78, 7), QStringLiteral("MUNICÍPIO"), dest.municipio);
    c.field(QRectF(kLeft + 78, y, 35, 7), QStringLiteral("FONE / FAX"), dest.fone);
    c.field(QRectF(kLeft + 113, y, 10, 7), QStringLiteral("UF"), dest.uf, 7, false, Qt::AlignHCenter);
    c.field(QRectF(kLeft + 123, y, 40, 7), QStringLiteral("INSCRIÇÃO ESTADUAL"), dest.ie);
    c.field(QRectF(kLeft + 163, y, kWidth - 163, 7), QStringLiteral("HORA DA SAÍDA/ENTRADA"),
            isoTime(d.ide.child("dhSaiEnt").text()), 7, false, Qt::AlignHCenter);
    y += 7.5;

    // Invoice and duplicates: eight boxes a row, two rows at most; payments when there is no invoice.
    c.title(y, 3.5, QStringLiteral("FATURA / DUPLICATAS"));
    y += 3.5;
    const xml::Node fat = d.cobr.child("fat");
    QStringList boxes;
    // Duplicates are gathered whether or not there is a fat group, so the boxes can follow a line
    // of payments as well as an invoice.
    for (const xml::Node& dup : d.cobr.children("dup"))
        boxes << "Nº " + dup.child("nDup").text() + "\nVENC. " + isoDate(dup.child("dVenc").text()) + "\nR$ "
                     + money(dup.child("vDup").text());
    QString fatura;
    if (fat)
        fatura = "FATURA " + fat.child("nFat").text() + "   VALOR ORIGINAL R$ " + money(fat.child("vOrig").text())
                 + "   DESCONTO R$ " + money(fat.child("vDesc").text()) + "   VALOR LÍQUIDO R$ "
                 + money(fat.child("vLiq").text());
    else {
        QStringList pagamentos;
        // Each form by its name, never its code (the note's own description, else "Outros", for a form outside the
        // table or "99"); "Sem pagamento" carries no value.
        for (const xml::Node& det : d.pag.children("detPag")) {
            const QString tPag = det.child("tPag").text().trimmed();
            const QString descricao = det.child("xPag").text().trimmed();
            QString nome = tipoPagamento(tPag);
            // A name equal to the code is taken to mean that the table does not know it. Code "99"
            // with the description "Vale" prints as "VALE: R$ ...", and without a description as
            // "OUTROS: R$ ...".
            if (nome == tPag || tPag == QLatin1String("99"))
                nome = descricao.isEmpty() ? QStringLiteral("Outros") : descricao;
            if (tPag == QLatin1String("90"))
                pagamentos << nome.toUpper();
            else
                pagamentos << nome.toUpper() + ": R$ " + money(det.child("vPag").text());
        }
        fatura = pagamentos.join(QStringLiteral("   "));
    }
    c.field(QRectF(kLeft, y, kWidth, 5), QString(), fatura, 6.5);
    y += 5;
    const double boxW = kWidth / 8;
    // Rounds up to full rows of eight and stops at two: 8 duplicates give (8 + 7) / 8 = 1, 9 give
    // 2, and 20 give 3, cut to 2. The same rule sets dupRows in danfeDocument, and the two must
    // agree.
    const int rows = boxes.isEmpty() ? 0 : std::min<int>(2, int((boxes.size() + 7) / 8));
    // The limit of 16 is the two rows of eight. Index 10 lands in column 2 of the second row, 8
    // below the first.
    for (int i = 0; i < boxes.size() && i < 16; ++i) {
        const QRectF b(kLeft + (i % 8) * boxW, y + (i / 8) * 8, boxW, 8);
        c.rect(b);
        c.fitted(b.adjusted(0.6, 0.4, -0.6, -0.2), boxes[i], 6, false, true);
    }
    // Moves on by the rows actually used, so a note without duplicates leaves only the 0.5 gap and
    // gives that room to the items.
    y += rows * 8 + 0.5;

    // Taxes.
    const xml::Node t = d.total.child("ICMSTot");
    c.title(y, 3.5, QStringLiteral("CÁLCULO DO IMPOSTO"));
    y += 3.5;
    // Each pair is a caption and the ICMSTot element that holds its value. This list and the next
    // are drawn by one loop as two rows, so both need exactly seven entries.
    const std::pair<const char*, const char*> first[] = {{"BASE DE CÁLC. DO ICMS", "vBC"},
                                                         {"VALOR DO ICMS", "vICMS"},
                                                         {"BASE DE CÁLC. ICMS S.T.", "vBCST"},
                                                         {"VALOR DO ICMS SUBST.", "vST"},
                                                         {"V. IMP. IMPORTAÇÃO", "vII"},
                                                         {"VALOR DO PIS", "vPIS"},
                                                         {"V. TOTAL PRODUTOS", "vProd"}};
    const std::pair<const char*, const char*> second[] = {{"VALOR DO FRETE", "vFrete"},
                                                          {"VALOR DO SEGURO", "vSeg"},
                                                          {"DESCONTO", "vDesc"},
                                                          {"OUTRAS DESPESAS", "vOutro"},
                                                          {"VALOR TOTAL IPI", "vIPI"},
                                                          {"VALOR DA COFINS", "vCOFINS"},
                                                          {"V. TOTAL DA NOTA", "vNF"}};
    const double tw = kWidth / 7;
    for (int i = 0; i < 7; ++i) {
        c.field(QRectF(kLeft + i * tw, y, tw, 7), QString::fromUtf8(first[i].first),
                money(t.child(first[i].second).text()), 7, false, Qt::AlignRight);
        c.field(QRectF(kLeft + i * tw, y + 7, tw, 7), QString::fromUtf8(second[i].first),
                money(t.child(second[i].second).text()), 7, i == 6, Qt::AlignRight);
    }
    y += 14.5;

    // Carrier and volumes.
    const xml::Node tr = d.transp.child("transporta");
    const xml::Node veic = d.transp.child("veicTransp");
    const xml::Node vol = d.transp.child("vol");
    c.title(y, 3.5, QStringLiteral("TRANSPORTADOR / VOLUMES TRANSPORTADOS"));
    y += 3.5;
    c.field(QRectF(kLeft, y, 70, 7), QStringLiteral("NOME / RAZÃO SOCIAL"), tr.child("xNome").text());
    c.field(QRectF(kLeft + 70, y, 32, 7), QStringLiteral("FRETE POR CONTA"),
            pick(d.transp.child("modFrete").text(), {{"0", "0-EMITENTE"},
                                                     {"1", "1-DESTINATÁRIO"},
                                                     {"2", "2-TERCEIROS"},
                                                     {"3", "3-PRÓPRIO REMETENTE"},
                                                     {"4", "4-PRÓPRIO DESTINATÁRIO"},
                                                     {"9", "9-SEM FRETE"}}));
    c.field(QRectF(kLeft + 102, y, 22, 7), QStringLiteral("CÓDIGO ANTT"), veic.child("RNTC").text());
    c.field(QRectF(kLeft + 124, y, 22, 7), QStringLiteral("PLACA DO VEÍCULO"), veic.child("placa").text());
    c.field(QRectF(kLeft + 146, y, 9, 7), QStringLiteral("UF"), veic.child("UF").text());
    c.field(QRectF(kLeft + 155, y, kWidth - 155, 7), QStringLiteral("CNPJ / CPF"),
            cnpjCpf(tr.child("CNPJ").text() + tr.child("CPF").text()));
    y += 7;
    c.field(QRectF(kLeft, y, 90, 7), QStringLiteral("ENDEREÇO"), tr.child("xEnder").text());
    c.field(QRectF(kLeft + 90, y, 56, 7), QStringLiteral("MUNICÍPIO"), tr.child("xMun").text());
    c.field(QRectF(kLeft + 146, y, 9, 7), QStringLiteral("UF"), tr.child("UF").text());
    c.field(QRectF(kLeft + 155, y, kWidth - 155, 7), QStringLiteral("INSCRIÇÃO ESTADUAL"), tr.child("IE").text());
    y += 7;
    const double vw = kWidth / 6;
    // The values are already formatted text, since only the two weights go through money. They are
    // the last two entries, which is what i >= 4 below aligns to the right.
    const std::pair<const char*, QString> volumes[] = {{"QUANTIDADE", vol.child("qVol").text()},
                                                       {"ESPÉCIE", vol.child("esp").text()},
                                                       {"MARCA", vol.child("marca").text()},
                                                       {"NUMERAÇÃO", vol.child("nVol").text()},
                                                       {"PESO BRUTO", money(vol.child("pesoB").text(), 3)},
                                                       {"PESO LÍQUIDO", money(vol.child("pesoL").text(), 3)}};
    for (int i = 0; i < 6; ++i)
        c.field(QRectF(kLeft + i * vw, y, vw, 7), QString::fromUtf8(volumes[i].first), volumes[i].second, 7, false,
                i >= 4 ? Qt::AlignRight : Qt::AlignLeft);
    // The last row of 7 plus a gap of 0.5. The result is where drawItems puts its title.
    return y + 7.5;
}

// The items' title and captions, then the items from..to, framed down to bottom.
void drawItems(Canvas& c, const DanfeNote& d, size_t from, size_t to, double y, double bottom)
{
    c.title(y, 3, QStringLiteral("DADOS DOS PRODUTOS / SERVIÇOS"));
    y += 3;
    double x = kLeft;
    for (const ItemColumn& col : kItemColumns) {
        c.rect(QRectF(x, y, col.width, kItemCaption - 3));
        c.fitted(QRectF(x + 0.3, y + 0.3, col.width - 0.6, kItemCaption - 3.4), QString::fromUtf8(col.caption), 4.5,
                 false, true, Qt::AlignHCenter, 3.5);
        // Each column's frame runs from under its caption to the bottom of the area, however few
        // items there are. As y is already past the title, the height is bottom - y - 3, which
        // ends exactly at bottom.
        c.rect(QRectF(x, y + kItemCaption - 3, col.width, bottom - y - kItemCaption + 3));
        x += col.width;
    }
    // Title 3, captions 3 and a gap of 0.4 put the first item 6.4 below the start, the same offset
    // sheetsOfItems counts from.
    y += kItemCaption - 3 + 0.4;
    const FontSpec f = itemFont();
    const double lh = TextMetrics::lineHeight(f);
    for (size_t i = from; i < to; ++i) {
        const QStringList values = itemValues(d.items[i]);
        const int lines = itemLines(d.items[i]);
        x = kLeft;
        for (int k = 0; k < values.size(); ++k) {
            const ItemColumn& col = kItemColumns[k];
            // Only the description may run over several lines. The other values are fitted into a
            // box one line high, so they never add to the row's height.
            if (k == 1) {
                double ly = y;
                for (const QString& part : values[k].split(QLatin1Char('\n')))
                    for (const QString& l : TextMetrics::wrap(part, f, col.width - 1)) {
                        c.text(QRectF(x + 0.5, ly, col.width - 1, lh), l, f, Qt::AlignLeft | Qt::AlignTop);
                        ly += lh;
                    }
            } else {
                c.fitted(QRectF(x + 0.5, y, col.width - 1, lh), values[k], 5.5, false, false, col.align, 3.5);
            }
            x += col.width;
        }
        y += std::max(kItemLine, lines * lh) + 0.4;
        // The dotted separator runs in the middle of the 0.4 gap, so it touches neither this
        // item's text nor the next one's.
        for (double dx = kLeft + 0.5; dx < kRight - 0.5; dx += 1.2)
            c.line(dx, y - 0.2, dx + 0.4, y - 0.2, 0.08);
    }
}

void drawAdditional(Canvas& c, const DanfeNote& d, double y)
{
    c.title(y, 3.5, QStringLiteral("DADOS ADICIONAIS"));
    y += 3.5;
    // The boxes take all the height left down to the bottom margin, so the starting y alone
    // decides how tall they are.
    const double h = kPageH - kMargin - y;
    QStringList texto;
    // The text meant for the tax authority comes before the taxpayer's own. Empty parts are
    // skipped so that the join leaves no blank lines.
    if (!d.infAdic.child("infAdFisco").text().isEmpty())
        texto << d.infAdic.child("infAdFisco").text();
    if (!d.infAdic.child("infCpl").text().isEmpty())
        texto << d.infAdic.child("infCpl").text();
    if (d.homologation)
        texto << QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL");
    c.field(QRectF(kLeft, y, kWidth * 0.65, h), QStringLiteral("INFORMAÇÕES COMPLEMENTARES"), texto.join('\n'), 6.5,
            true);
    c.field(QRectF(kLeft + kWidth * 0.65, y, kWidth * 0.35, h), QStringLiteral("RESERVADO AO FISCO"), {});
}

// The items each sheet holds between its top and its bottom: [first, end) per sheet.
std::vector<std::pair<size_t, size_t>> sheetsOfItems(const DanfeNote& d, double firstTop, double firstBottom,
                                                     double nextTop, double nextBottom)
{
    const double lh = TextMetrics::lineHeight(itemFont());
    std::vector<std::pair<size_t, size_t>> sheets;
    size_t i = 0;
    double top = firstTop, bottom = firstBottom;
    // The body runs once even with no items, giving the single range [0, 0). The document
    // therefore has at least one sheet, with its header and totals.
    do {
        double y = top + kItemCaption + 0.4;
        const size_t start = i;
        while (i < d.items.size()) {
            const double h = std::max(kItemLine, itemLines(d.items[i]) * lh) + 0.4;
            // The i > start test lets the first item of a sheet in whatever its height. Without
            // it, an item taller than the area would never be placed and the outer loop would not
            // end.
            if (y + h > bottom && i > start)
                break;
            y += h;
            ++i;
        }
        sheets.emplace_back(start, i);
        // Every sheet after the first has the same, larger area, as it carries no stub, recipient,
        // taxes or additional data.
        top = nextTop;
        bottom = nextBottom;
    } while (i < d.items.size());
    return sheets;
}

} // namespace

// Finds the note's parts, refuses what may not be printed, then shares the items out over sheets
// and only then draws. The sharing has to come first because each header prints the number of
// sheets. Throws FiscalError when the XML holds no NF-e, or when a note outside homologation has
// no matching authorization.
report::Document danfeDocument(const QByteArray& bytes, const PrintSettings& settings)
{
    xml::Document doc = parseXml(bytes, QStringLiteral("DANFE"));
    DanfeNote d;
    d.root = doc.root();
    // Accepts a bare NFe as the root as well as one wrapped in another element such as nfeProc.
    const xml::Node nfe = d.root.name() == QLatin1String("NFe") ? d.root : d.root.find("NFe");
    d.inf = nfe ? nfe.child("infNFe") : xml::Node();
    // Also refuses an infNFe without ide, since the number, dates and environment are all read
    // from there.
    if (!d.inf || d.inf.child("ide").isNull())
        throw FiscalError(QStringLiteral("O XML informado não é uma NF-e (elemento infNFe não encontrado)."));
    d.ide = d.inf.child("ide");
    d.emitente = d.inf.child("emit");
    d.dest = d.inf.child("dest");
    d.total = d.inf.child("total");
    d.transp = d.inf.child("transp");
    d.cobr = d.inf.child("cobr");
    d.pag = d.inf.child("pag");
    d.infAdic = d.inf.child("infAdic");
    d.items = d.inf.children("det");
    // The Id attribute is "NFe" followed by the 44-digit access key, so dropping three characters
    // leaves the key alone.
    d.key = d.inf.attribute("Id").mid(3);
    d.homologation = d.ide.child("tpAmb").text() == QLatin1String("2");
    const xml::Node prot = d.root.find("protNFe");
    const QString cStat = prot.findText("cStat");
    // The protocol must name this very key and carry status 100 (authorized) or 150 (authorized
    // after the deadline). A protocol of another note, or one with a rejection status, leaves
    // d.prot null, as if there were none.
    if (prot && prot.findText("chNFe") == d.key && (cStat == QLatin1String("100") || cStat == QLatin1String("150")))
        d.prot = prot;
    // Homologation notes pass without a protocol because they print with the notice that they have
    // no fiscal value.
    if (!d.prot && !d.homologation)
        throw FiscalError(QStringLiteral("A NF-e %1 não tem protocolo de autorização de uso (protNFe com cStat 100): "
                                         "o DANFE só é impresso de uma NF-e autorizada.")
                              .arg(d.key));
    d.cancelProtocol = registeredCancellation(d.root, d.key, {"procEventoNFe", "evento", "retEvento", "chNFe"},
                                              d.ide.child("dhEmi").text());

    // Qt gives a null image for a file it cannot read, so a wrong path reaches the header the same
    // way as no logo at all.
    const QImage logo = settings.LogotipoEmitente.isEmpty() ? QImage() : QImage(settings.LogotipoEmitente);
    const double headerTop = kMargin + kDanfeStub;
    // The first sheet's body is as high whatever the note holds but for the duplicates' rows.
    const int dupRows = std::min<int>(2, int((d.cobr.children("dup").size() + 7) / 8));
    // In order: recipient title and rows, invoice title, line, duplicates and gap, taxes title and
    // rows, carrier title and rows. Without duplicates the items start 77 below the header, with
    // nine of them 93. This must equal what drawFirstSheetBody returns, or the items would be
    // counted for a different height than they get.
    const double firstItems = headerTop + kDanfeHeader + 3.5 + 21.5 + 3.5 + 5 + dupRows * 8 + 0.5 + 3.5 + 14.5 + 3.5 + 21.5;
    const double firstBottom = kPageH - kMargin - kDanfeAdditional;
    // Later sheets have no stub, so the header starts at the margin and the items follow 1 below
    // it.
    const double nextItems = kMargin + kDanfeHeader + 1;
    const auto sheets = sheetsOfItems(d, firstItems, firstBottom, nextItems, kPageH - kMargin);
    const int pages = int(sheets.size());

    report::Document out;
    out.title = "DANFE " + d.key;
    for (int p = 1; p <= pages; ++p) {
        report::Page page;
        page.size = QSizeF(kPageW, kPageH);
        Canvas c(page);
        // The pages are numbered from 1 for printing, while the ranges are indexed from 0.
        const auto [from, to] = sheets[size_t(p - 1)];
        if (p == 1) {
            drawStub(c, d);
            drawDanfeHeader(c, d, headerTop, p, pages, logo);
            const double itemsTop = drawFirstSheetBody(c, d, headerTop + kDanfeHeader);
            drawItems(c, d, from, to, itemsTop, firstBottom);
            // The 0.5 keeps the additional data's title off the lower edge of the items' frame.
            drawAdditional(c, d, firstBottom + 0.5);
        } else {
            drawDanfeHeader(c, d, kMargin, p, pages, logo);
            drawItems(c, d, from, to, nextItems, kPageH - kMargin);
        }
        // Comes after the rest of the sheet and on every sheet, so a page separated from the
        // others still shows the note's state.
        drawStateMark(c, d.cancelProtocol, d.homologation, true);
        // The canvas draws into this page, so the page is moved into the document only once all
        // its drawing is done.
        out.pages.push_back(std::move(page));
    }
    return out;
}

} // namespace fiscal
