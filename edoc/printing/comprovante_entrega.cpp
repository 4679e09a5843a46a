/*
 * Builds two documents from data the caller has already read and split: the delivery receipts and
 * the list of stubs. For receipts, documentoComprovantes gives each block its own page, where
 * desenharVia draws two copies and desenharRecibo may add the footer; paginasRastreabilidade then
 * appends its sheets to the same document. documentoCanhotos works alone and lays out eight stubs
 * to a page. Positions are fixed offsets from kLeft and a running y, so the heights at the top and
 * the column widths have to agree with each other.
 */
#include "edoc/printing/comprovante_entrega.h"
#include "platform/fiscal/print/print_canvas.h"
#include "platform/report/document.h"

namespace edoc {

namespace desenho_comprovante {

using namespace fiscal::printing;

// The caller splits a note into blocks of at most this many lines. The item box is sized for 13
// and desenharVia draws every line it is given, so more would run over the totals below.
constexpr int kLinhasBloco = 13;
constexpr double kLinha = 3.704; // one item line
constexpr double kRodape = 14;   // the receipt footer at the foot of the sheet
// The footer's height is taken off before halving, whether or not the footer gets printed, so
// copies have the same height on every sheet. The contents of a copy reach about 117.5 from its
// top and have to stay above the cut line at kAlturaVia - 1.
constexpr double kAlturaVia = (kPageH - 2 * kMargin - kRodape) / 2;

QString emReais(const db::Decimal& v) { return v.format(QStringLiteral("#,##0.00")); }
QString emNumero(const db::Decimal& v) { return v.format(QStringLiteral("#,##0.###")); }

// Draws one copy from top down; via 0 is the first copy and the one with a cut line under it. The
// step in y after the items does not depend on how many lines were drawn, which keeps totals,
// terms and signatures at the same place on every sheet.
void desenharVia(Canvas& c, const BlocoComprovante& b, int via, double top, const QImage& logo)
{
    double y = top;
    c.rect(QRectF(kLeft, y, kWidth, 10));
    const double x = c.logo(QRectF(kLeft + 1, y + 1, 18, 8), logo);
    c.fitted(QRectF(x, y + 1, 100, 5), QStringLiteral("Comprovante de Entrega"), 10, true);
    c.fitted(QRectF(x, y + 6, 100, 3), b.emitente + "   CNPJ: " + b.emitenteCnpj, 6);
    c.fitted(QRectF(kLeft + 130, y + 1, 30, 4), via == 0 ? QStringLiteral("1a. Via") : QStringLiteral("2a. Via"), 8, true);
    c.fitted(QRectF(kLeft + 160, y + 1, 12, 4), QStringLiteral("Pag."), 7);
    // The page number shown is the block number within the note, not the position of the sheet in
    // the document.
    c.fitted(QRectF(kLeft + 171, y + 1, 8, 4), QString::number(b.bloco), 7, true, false, Qt::AlignRight);
    c.fitted(QRectF(kLeft + 179, y + 1, 4, 4), QStringLiteral("/"), 7, false, false, Qt::AlignHCenter);
    c.fitted(QRectF(kLeft + 183, y + 1, 8, 4), QString::number(b.ultimoBloco), 7, true);
    c.fitted(QRectF(kLeft + 130, y + 5.5, 65, 4), "Documento: " + b.documento, 7);
    y += 10;
    c.field(QRectF(kLeft, y, 110, 6), QStringLiteral("Cliente"), b.cliente);
    c.field(QRectF(kLeft + 110, y, 50, 6), QStringLiteral("Fantasia"), b.fantasia);
    c.field(QRectF(kLeft + 160, y, 36, 6), QStringLiteral("CNPJ"), b.clienteCnpj);
    y += 6;
    c.field(QRectF(kLeft, y, 130, 6), QStringLiteral("Endereço"), b.endereco);
    c.field(QRectF(kLeft + 130, y, 66, 6), QStringLiteral("Telefones"), b.telefones);
    y += 6;
    const std::pair<const char*, QString> dados[] = {
        {"Emissão", b.emissao}, {"Pedido", b.pedido},          {"Categoria", b.categoria},
        {"Agente", b.agente},   {"Ordem Carreg.", b.ordemCarregamento}};
    // Five cells of 39.2 fill the width of 196; the next row does the same with four of 49.
    for (int i = 0; i < 5; ++i)
        c.field(QRectF(kLeft + i * 39.2, y, 39.2, 6), QString::fromUtf8(dados[i].first), dados[i].second);
    y += 6;
    const std::pair<const char*, QString> viagem[] = {
        {"Motorista", b.motorista}, {"Região", b.regiao}, {"Romaneio", b.romaneio}, {"Placa", b.placa}};
    for (int i = 0; i < 4; ++i)
        c.field(QRectF(kLeft + i * 49, y, 49, 6), QString::fromUtf8(viagem[i].first), viagem[i].second);
    y += 6;
    // Items: the header, then always room for thirteen lines.
    struct Coluna {
        const char* titulo;
        double largura;
        int alinhamento;
    };
    // One table serves the headings and the values, so both share widths and alignment. The widths
    // add up to 196, and a new column needs its place in valores and in the loop bound of 8 as
    // well.
    const Coluna colunas[] = {{"Produto", 20, Qt::AlignLeft},    {"Descrição", 72, Qt::AlignLeft},
                              {"Quantidade", 18, Qt::AlignRight}, {"Peso", 20, Qt::AlignRight},
                              {"Un", 10, Qt::AlignHCenter},       {"Vl. Unitário", 18, Qt::AlignRight},
                              {"ICMS ST", 16, Qt::AlignRight},    {"Total", 22, Qt::AlignRight}};
    // The band gets no text of its own, because the headings are placed one by one over its height
    // of 4.
    c.title(y, 4, QString());
    double cx = kLeft;
    for (const Coluna& col : colunas) {
        c.fitted(QRectF(cx + 0.5, y + 0.5, col.largura - 1, 3), QString::fromUtf8(col.titulo), 5.5, true, false,
                 col.alinhamento);
        cx += col.largura;
    }
    y += 4;
    c.rect(QRectF(kLeft, y, kWidth, kLinhasBloco * kLinha));
    double ly = y;
    for (const LinhaComprovante& l : b.linhas) {
        // Same order as colunas: the value at index i is printed in column i.
        const QString valores[] = {l.produto,        l.descricao,  emNumero(l.quantidade),        emNumero(l.peso),
                                   l.unidade,        emReais(l.valorUnitario), emReais(l.icmsSt), emReais(l.total())};
        cx = kLeft;
        for (int i = 0; i < 8; ++i) {
            c.fitted(QRectF(cx + 0.5, ly + 0.4, colunas[i].largura - 1, kLinha - 0.5), valores[i], 6, false, false,
                     colunas[i].alinhamento);
            cx += colunas[i].largura;
        }
        ly += kLinha;
    }
    // Moves on by the full 13 lines even when the block has fewer.
    y += kLinhasBloco * kLinha;
    // The note's totals on its last block, the dotted line on the others.
    if (b.bloco == b.ultimoBloco) {
        // These figures belong to the whole note. With 30 lines split by 13, blocks 1 and 2 hold
        // 13 lines each and end in dots, and block 3 of 3 holds 4 lines and the totals.
        c.fitted(QRectF(kLeft + 1, y + 0.5, 40, 3.5), "Itens: " + QString::number(b.itens), 6.5, true);
        c.fitted(QRectF(kLeft + 42, y + 0.5, 50, 3.5), "Volumes: " + emNumero(b.volumes), 6.5, true);
        c.fitted(QRectF(kLeft + 92, y + 0.5, 50, 3.5), "Peso: " + emNumero(b.pesoTotal), 6.5, true);
        c.fitted(QRectF(kLeft + 142, y + 0.5, 53, 3.5), "Total: " + emReais(b.totalGeral), 6.5, true, false, Qt::AlignRight);
    } else {
        c.fitted(QRectF(kLeft + 1, y + 0.5, kWidth - 2, 3.5), QStringLiteral("..............."), 6.5, false, false,
                 Qt::AlignRight);
    }
    y += 4.5;
    c.title(y, 3.5, QStringLiteral("Condições Comerciais"), kLeft, 98);
    c.title(y, 3.5, QStringLiteral("Vencimentos"), kLeft + 98, 98);
    y += 3.5;
    c.field(QRectF(kLeft, y, 49, 6), QStringLiteral("Cobrança"), b.cobranca);
    c.field(QRectF(kLeft + 49, y, 49, 6), QStringLiteral("Condição de Pagamento"), b.condicao);
    c.rect(QRectF(kLeft + 98, y, 98, 12));
    // Two columns of three: due date 3 goes to column 1, row 1, at kLeft + 148 and y + 4.2. The
    // third row ends at 11.4 of the box's 12, so a seventh due date has no room and is not
    // printed.
    for (int i = 0; i < b.vencimentos.size() && i < 6; ++i)
        c.fitted(QRectF(kLeft + 99 + (i % 2) * 49, y + 0.5 + (i / 2) * 3.7, 47, 3.5), b.vencimentos.at(i), 6);
    // The 12 of the due date box plus a gap of 2.
    y += 14;
    const char* assinaturas[] = {"Transportadora/Entregador", "Cliente", "Data"};
    for (int i = 0; i < 3; ++i) {
        // Signature lines start at 4, 69 and 134 and are 58 long, so the last ends at 192 of 196.
        const double sx = kLeft + 4 + i * 65;
        c.line(sx, y + 6, sx + 58, y + 6);
        c.fitted(QRectF(sx, y + 6.3, 58, 3), QString::fromUtf8(assinaturas[i]), 5.5, false, false, Qt::AlignHCenter);
    }
    // Cut line below the first copy.
    if (via == 0)
        for (double dx = kLeft; dx < kRight; dx += 2)
            c.line(dx, top + kAlturaVia - 1, std::min(dx + 1, kRight), top + kAlturaVia - 1, 0.15);
}

// The second copy ends at kPageH - kMargin - kRodape; the box starts 1 below that and, being
// kRodape - 1 high, ends exactly at the bottom margin.
void desenharRecibo(Canvas& c, const BlocoComprovante& b)
{
    const double y = kPageH - kMargin - kRodape + 1;
    c.rect(QRectF(kLeft, y, kWidth, kRodape - 1));
    c.fitted(QRectF(kLeft + 1, y + 0.5, 30, 4), QStringLiteral("RECIBO"), 8, true);
    c.fitted(QRectF(kLeft + 1, y + 4.5, 140, 8), b.dadosRecibo, 7, false, true);
    c.fitted(QRectF(kLeft + 142, y + 0.5, 53, 4), "Documento: " + b.documento, 6.5);
    c.fitted(QRectF(kLeft + 142, y + 4.5, 53, 4), "Emissão: " + b.emissao, 6.5);
    c.fitted(QRectF(kLeft + 142, y + 8.5, 53, 4), "Pedido: " + b.pedido, 6.5);
}

// Groups neighbouring rows of the same client, so the rows have to arrive sorted by client; a
// client that comes back later gets another sheet. Both loops share i, and the inner one takes at
// least one row per sheet because a new sheet starts well above its limit, which is what makes the
// outer loop end.
void paginasRastreabilidade(report::Document& out, const std::vector<LinhaRastreabilidade>& linhas, const QImage& logo)
{
    size_t i = 0;
    while (i < linhas.size()) {
        const QString cliente = linhas[i].cliente;
        report::Page page;
        page.size = QSizeF(kPageW, kPageH);
        Canvas c(page);
        double y = kMargin;
        const double x = c.logo(QRectF(kLeft, y, 20, 10), logo);
        c.fitted(QRectF(x, y + 1, 150, 5), QStringLiteral("Comprovante de entrega de mercadorias"), 10, true);
        c.fitted(QRectF(x, y + 6, 150, 4), "Cliente: " + cliente, 7);
        y += 12;
        const char* titulos[] = {"Espécie", "Seq. Abate", "Data Abate", "Quantidade", "Produto", "Peso", "Vl. Unitário", "Total"};
        // Eight widths for the eight titles and values, again 196 in total.
        const double larguras[] = {22, 18, 20, 20, 50, 22, 22, 22};
        c.title(y, 4, QString());
        double cx = kLeft;
        for (int k = 0; k < 8; ++k) {
            c.fitted(QRectF(cx + 0.5, y + 0.5, larguras[k] - 1, 3), QString::fromUtf8(titulos[k]), 5.5, true);
            cx += larguras[k];
        }
        y += 4.5;
        // Declared inside the sheet loop, so the totals cover the rows of this sheet. A client
        // with more rows than fit above kPageH - 30 continues on another sheet, with its own
        // heading and totals.
        db::Decimal valor, peso;
        for (; i < linhas.size() && linhas[i].cliente == cliente && y < kPageH - 30; ++i) {
            const LinhaRastreabilidade& l = linhas[i];
            const QString v[] = {l.especie, l.sequencia, l.data, emNumero(l.quantidade), l.produto, emNumero(l.peso),
                                 emReais(l.valorUnitario), emReais(l.total())};
            cx = kLeft;
            for (int k = 0; k < 8; ++k) {
                c.fitted(QRectF(cx + 0.5, y, larguras[k] - 1, kLinha), v[k], 6);
                cx += larguras[k];
            }
            // Adds the row totals already rounded, so the printed sum agrees with the printed
            // rows.
            valor = valor + l.total();
            peso = peso + l.peso;
            y += kLinha;
        }
        y += 2;
        c.fitted(QRectF(kLeft, y, 90, 4), "Total Peso: " + emNumero(peso), 7, true);
        c.fitted(QRectF(kLeft + 90, y, 106, 4), "Total Valor: " + emReais(valor), 7, true, false, Qt::AlignRight);
        y += 10;
        c.fitted(QRectF(kLeft, y, kWidth, 4), QStringLiteral("Recebi (emos) a Mercadoria em Perfeito Estado"), 8, true,
                 false, Qt::AlignHCenter);
        c.line(kLeft + 60, y + 16, kLeft + 136, y + 16);
        out.pages.push_back(std::move(page));
    }
}

} // namespace desenho_comprovante

using namespace desenho_comprovante;

// The unit is compared without case or outer spaces. Weight 12.5, quantity 3, unit value 8.40 and
// ICMS ST 1.25 give 12.5 x 8.40 + 1.25 = 106.25 for "kg", and 3 x 8.40 + 1.25 = 26.45 for another
// unit. ICMS ST is an amount for the line, added once.
db::Decimal LinhaComprovante::total() const
{
    const bool kg = unidade.trimmed().compare(QLatin1String("KG"), Qt::CaseInsensitive) == 0;
    return ((kg ? peso : quantidade) * valorUnitario + icmsSt).rounded(2);
}

// Always by weight, with no look at a unit: 10.333 x 7.50 = 77.4975 becomes 77.50.
db::Decimal LinhaRastreabilidade::total() const { return (peso * valorUnitario).rounded(2); }

// The three values go into a single arg call, which replaces the markers in one pass; with chained
// calls, a client name containing "%2" would be taken for a marker.
QString dadosRecibo(const QString& cliente, const QString& cnpj, const db::Decimal& total)
{
    return QStringLiteral("Recebemos de %1 (%2) a importância de R$ %3")
        .arg(cliente, cnpj, total.rounded(2).format(QStringLiteral("#,##0.00")).trimmed());
}

double alturaViaComprovante() { return kAlturaVia; }

report::Document documentoComprovantes(const std::vector<BlocoComprovante>& blocos,
                                       const std::vector<LinhaRastreabilidade>& rastreabilidade, bool reciboNoFim,
                                       const QImage& logo)
{
    report::Document out;
    out.title = QStringLiteral("Comprovante de Entrega");
    for (size_t i = 0; i < blocos.size(); ++i) {
        report::Page page;
        page.size = QSizeF(kPageW, kPageH);
        Canvas c(page);
        for (int via = 0; via < 2; ++via)
            desenharVia(c, blocos[i], via, kMargin + via * kAlturaVia, logo);
        // The last block also gets the footer when traceability sheets follow it. With two blocks,
        // reciboNoFim false and no traceability rows, block 1 has a footer and block 2 has none;
        // add one traceability row and both have it.
        if (i + 1 < blocos.size() || reciboNoFim || !rastreabilidade.empty())
            desenharRecibo(c, blocos[i]);
        out.pages.push_back(std::move(page));
    }
    // Appended after all the blocks; with no rows it adds nothing.
    paginasRastreabilidade(out, rastreabilidade, logo);
    return out;
}

// Takes the stubs in steps of eight: 17 stubs give sheets of 8, 8 and 1, and an empty list gives a
// document without pages.
report::Document documentoCanhotos(const std::vector<Canhoto>& canhotos, const QImage& logo)
{
    report::Document out;
    out.title = QStringLiteral("Relação de Canhotos");
    constexpr int kPorFolha = 8;
    // Eight stubs of 32 and the heading of 12 need 268 below the top margin; raising either
    // constant has to respect the page height.
    constexpr double kCanhoto = 32;
    for (size_t i = 0; i < canhotos.size(); i += kPorFolha) {
        report::Page page;
        page.size = QSizeF(kPageW, kPageH);
        Canvas c(page);
        double y = kMargin;
        const double x = c.logo(QRectF(kLeft, y, 20, 10), logo);
        c.fitted(QRectF(x, y + 2, 150, 6), QStringLiteral("Relação de Canhotos"), 11, true);
        y += 12;
        for (size_t k = i; k < canhotos.size() && k < i + kPorFolha; ++k, y += kCanhoto) {
            const Canhoto& n = canhotos[k];
            // Date and signature are passed without a value, since the receiver fills them in on
            // paper.
            c.field(QRectF(kLeft, y, 40, 10), QStringLiteral("DATA DE RECEBIMENTO"), QString());
            c.field(QRectF(kLeft + 40, y, 116, 10), QStringLiteral("IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR"), QString());
            c.rect(QRectF(kLeft + 156, y, 40, 10));
            c.fitted(QRectF(kLeft + 157, y + 0.5, 38, 3), QStringLiteral("NF-e"), 7, true, false, Qt::AlignHCenter);
            c.fitted(QRectF(kLeft + 157, y + 3.5, 38, 3), "No. " + n.numero, 7, false, false, Qt::AlignHCenter);
            c.fitted(QRectF(kLeft + 157, y + 6.5, 38, 3), "SÉRIE : " + n.serie, 7, false, false, Qt::AlignHCenter);
            // The key appears twice, as a bar code and in groups of digits under it. The text ends
            // at y + 26.5, above the cut line at y + 30.
            c.barcode128(QRectF(kLeft, y + 11, 100, 12), n.chave);
            c.fitted(QRectF(kLeft + 102, y + 11, 94, 3.5), n.cliente + "  " + n.cnpj, 6.5);
            c.fitted(QRectF(kLeft + 102, y + 15, 47, 3.5), "PEDIDO: " + n.pedido, 6.5);
            c.fitted(QRectF(kLeft + 149, y + 15, 47, 3.5), "AGENTE: " + n.agente, 6.5);
            c.fitted(QRectF(kLeft + 102, y + 19, 60, 3.5), "COBRANÇA: " + n.cobranca, 6.5);
            c.fitted(QRectF(kLeft + 162, y + 19, 34, 3.5), "R$ " + emReais(n.valor), 6.5, true, false, Qt::AlignRight);
            c.fitted(QRectF(kLeft, y + 23.5, 100, 3), keyGroups(n.chave), 5.5, false, false, Qt::AlignHCenter);
            for (double dx = kLeft; dx < kRight; dx += 2)
                c.line(dx, y + kCanhoto - 2, std::min(dx + 1, kRight), y + kCanhoto - 2, 0.15);
        }
        out.pages.push_back(std::move(page));
    }
    return out;
}

} // namespace edoc
