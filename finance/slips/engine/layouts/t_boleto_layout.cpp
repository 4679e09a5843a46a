/*
 * Builds the blank slip in code: four bands on an A4 page, with positions in millimetres from each
 * band's top left. The constructor creates every box, caption and empty field, and the variant
 * passed by the derived class decides which of them differ. Item names are a prefix, a field id
 * and the section's suffix; that naming is the link between building and filling, since rotulo,
 * instrucoes and logo rebuild the same names to find the items. The bar pattern alone waits until
 * its band prints, through a hook set in the constructor.
 */
#include "finance/slips/engine/layouts/t_boleto_layout.h"
#include "platform/report/barcode_item.h"
#include "platform/report/image_item.h"
#include "platform/report/interleaved_2of5.h"
#include "platform/report/label_item.h"
#include "platform/report/memo_item.h"
#include "platform/report/shape_item.h"

using namespace Qt::StringLiterals;

namespace finance::slips {
namespace {

using layout::Secao;
using layout::Variante;

constexpr double kLargura = 192;       // the band: A4 less 10 mm on the left and 8 on the right
constexpr double kDireita = 142;       // where the right-hand column starts
constexpr double kPixelMm = 25.4 / 96; // the arrangement table's unit

report::LabelItem& texto(report::Band& b, const QString& nome, const QString& t, double l, double top, double w,
                         double h, double tamanho = 8, bool negrito = false,
                         int alinhamento = Qt::AlignLeft | Qt::AlignVCenter)
{
    // The returned reference lets the caller adjust the item after it is placed, as montarSecao
    // does with the visibility of a caption.
    auto& item = b.add<report::LabelItem>(nome, t);
    item.setGeometry(l, top, w, h);
    item.font.size = tamanho;
    item.font.bold = negrito;
    item.alignment = alinhamento;
    return item;
}

void linha(report::Band& b, double l, double t, double w, double h, double pena = 0.2)
{
    // A height of practically zero asks for a horizontal line, anything else for a vertical one.
    // The horizontal shape is 0.2 high and centred on t, so a line at 9 occupies 8.9 to 9.1. A
    // vertical one is 0.2 wide and ignores w. The items have no name and cannot be looked up
    // later.
    auto& s = b.add<report::ShapeItem>(QString(), h <= 0.01 ? report::ShapeItem::Shape::HorizontalLine
                                                            : report::ShapeItem::Shape::VerticalLine);
    s.setGeometry(l, t - (h <= 0.01 ? 0.1 : 0), h <= 0.01 ? w : 0.2, h <= 0.01 ? 0.2 : h);
    s.penWidth = pena;
}

// A box of the grid: its frame, caption (size 6) and data field.
report::LabelItem& caixa(report::Band& b, const QString& id, const QString& suf, const QString& legenda, double l,
                         double t, double w, double h, double tamanho = 8, bool negrito = false,
                         int alinhamento = Qt::AlignLeft | Qt::AlignVCenter)
{
    // One call makes three items: id "Vencimento" with suffix "3" gives boxVencimento3,
    // capVencimento3 and fldVencimento3. The field starts 2.6 below the top and ends 0.2 above the
    // bottom, so a box must be higher than 2.8; a height of 7 leaves 4.2 for the data.
    auto& r = b.add<report::ShapeItem>(u"box"_s + id + suf, report::ShapeItem::Shape::Rectangle);
    r.setGeometry(l, t, w, h);
    r.penWidth = 0.2;
    texto(b, u"cap"_s + id + suf, legenda, l + 0.6, t + 0.2, w - 1.2, 2.6, 6);
    return texto(b, u"fld"_s + id + suf, QString(), l + 0.8, t + 2.6, w - 1.6, h - 2.8, tamanho, negrito, alinhamento);
}

// Bank-name area, bank-code box and the top-right text of a section.
void cabecalho(report::Band& b, const QString& suf, const QString& titulo, double altura)
{
    // The compensation slip's logo ends in "03" instead of its usual suffix "3".
    // TBoletoLayout::logo repeats this exception, and the two must agree or the logo is not found.
    auto& img = b.add<report::ImageItem>(u"imgNomeBanco"_s + (suf == u"3"_s ? u"03"_s : suf));
    img.setGeometry(0, 0.5, 38, altura - 1);
    img.mode = report::ImageItem::Mode::Fit;
    // The logo and the bank's name share the area left of 44, so a logo and a name shown together
    // need to be arranged when the slip is filled.
    texto(b, u"fldNomeBanco"_s + suf, QString(), 0, 0.5, 44, altura - 1, 10, true);
    linha(b, 44, 0, 0, altura, 0.5);
    // The bank-code box is the 22 mm between the two vertical lines at 44 and 66.
    texto(b, u"fldCodigoBanco"_s + suf, QString(), 44, 0, 22, altura, 14, true, Qt::AlignCenter);
    linha(b, 66, 0, 0, altura, 0.5);
    texto(b, u"lblTitulo"_s + suf, titulo, 67, 0, kLargura - 67, altura, 10, true, Qt::AlignRight | Qt::AlignVCenter);
    linha(b, 0, altura, kLargura, 0, 0.5);
}

} // namespace

// The variant is stored before the body runs because montarSecao reads it. The report name given
// here is provisional; the derived constructors set their own afterwards.
TBoletoLayout::TBoletoLayout(Variante variante)
    : report::Report(u"TBoleto"_s)
    , variante_(variante)
{
    page.setPaper(u"A4"_s);
    page.setMargins(10, 5, 8, 5);
    QRBandComprovanteEntrega = &titleBand();
    QRBandComprovanteEntrega->name = u"QRBandComprovanteEntrega"_s;
    montarEntrega(*QRBandComprovanteEntrega);
    report::Band& detalhe = detail();
    // The detail band has no height of its own and only carries the receipt and the registration
    // form as sub-details, in that order.
    detalhe.height = 0;
    QRSubDetail1 = &detalhe.addSubDetail(u"QRSubDetail1"_s);
    montarSecao(*QRSubDetail1, Secao::Recibo);
    QRFichaRegistro = &detalhe.addSubDetail(u"QRFichaRegistro"_s);
    montarSecao(*QRFichaRegistro, Secao::Registro);
    bandDetalhe = &summary();
    bandDetalhe->name = u"bandDetalhe"_s;
    // Holds the compensation slip at the foot of the page. The four bands add up to 52 + 98 + 90 +
    // 101.5 = 341.5 mm against 287 between the margins, so they cannot all share one page.
    bandDetalhe->printAtBottom = true;
    montarSecao(*bandDetalhe, Secao::Compensacao);
    // The bars are drawn from the code of the moment the section prints.
    if (variante_ != Variante::SemRegistro) {
        // Reading codigoBarras at print time lets it be set at any point before rendering. The
        // hook keeps this layout's address, so the object must stay where it is until then. The
        // unregistered variant still has the bar item but gets no hook.
        bandDetalhe->beforePrint = [this](report::Band& b, bool&) {
            if (auto* bars = dynamic_cast<report::BarcodeItem*>(b.findItem(u"imgCodigoBarras3"_s))) {
                bars->text = codigoBarras;
                // Text and pattern come from the same code and must be set together, or the bars
                // would not match the text.
                bars->pattern = report::Interleaved2of5::pattern(codigoBarras);
            }
        };
    }
}

TBoletoLayout::~TBoletoLayout() = default;

// Four rows of 7 mm start at 9, under the header. Each row's boxes add up to the band's 192 mm, as
// in 96 + 46 + 50, so widening one means narrowing a neighbour. The beneficiary is a plain box
// here, without the address field the other sections have.
void TBoletoLayout::montarEntrega(report::Band& b)
{
    const QString suf = u"Entrega"_s;
    b.height = 52;
    cabecalho(b, suf, u"Comprovante de Entrega"_s, 9);
    caixa(b, u"Beneficiario"_s, suf, u"Beneficiário"_s, 0, 9, 96, 7);
    caixa(b, u"AgenciaCodigo"_s, suf, u"Agência/Código Beneficiário"_s, 96, 9, 46, 7);
    caixa(b, u"NossoNumero"_s, suf, u"Nosso Número"_s, kDireita, 9, 50, 7, 8, false, Qt::AlignRight | Qt::AlignVCenter);
    caixa(b, u"Pagador"_s, suf, u"Pagador"_s, 0, 16, 80, 7);
    caixa(b, u"Vencimento"_s, suf, u"Vencimento"_s, 80, 16, 24, 7, 8, true);
    caixa(b, u"NumeroDocumento"_s, suf, u"N. do Documento"_s, 104, 16, 38, 7);
    caixa(b, u"Especie"_s, suf, u"Espécie Moeda"_s, kDireita, 16, 16, 7);
    caixa(b, u"ValorDocumento"_s, suf, u"Valor do Documento"_s, kDireita + 16, 16, 34, 7, 8, true,
          Qt::AlignRight | Qt::AlignVCenter);
    caixa(b, u"Recebi"_s, suf, u"Recebi(emos) o bloqueto"_s, 0, 23, 52, 7);
    caixa(b, u"Data1"_s, suf, u"Data"_s, 52, 23, 22, 7);
    caixa(b, u"Assinatura"_s, suf, u"Assinatura"_s, 74, 23, 46, 7);
    caixa(b, u"Data2"_s, suf, u"Data"_s, 120, 23, 22, 7);
    caixa(b, u"Entregador"_s, suf, u"Entregador"_s, kDireita, 23, 50, 7);
    caixa(b, u"LocalPagamento"_s, suf, u"Local de Pagamento"_s, 0, 30, kDireita, 7);
    caixa(b, u"DataProcessamento"_s, suf, u"Data Processamento"_s, kDireita, 30, 50, 7);
    texto(b, u"lblMotivos"_s, u"Motivos de não entrega(para uso da empresa entregadora)"_s, 0, 37.5, 100, 3, 6, true);
    static const char* const kMotivos[] = {"(  ) Mudou-se",
                                           "(  ) Recusado",
                                           "(  ) Desconhecido",
                                           "(  ) Ausente",
                                           "(  ) Não Procurado",
                                           "(  ) Endereço insuficiente",
                                           "(  ) Não existe n. indicado",
                                           "(  ) Falecido",
                                           "(  ) Outros(anotar no verso)"};
    // Three columns of 64 mm filled row by row: the fifth reason (i = 4) goes to column 1, row 1,
    // at 64 and 43.7. The last row ends at 49.9, just above the cut line at 50.5; a fourth row
    // would cross it. The bound 9 must match the table.
    for (int i = 0; i < 9; ++i)
        texto(b, u"lblMotivo%1"_s.arg(i + 1), QString::fromUtf8(kMotivos[i]), (i % 3) * 64.0, 40.5 + (i / 3) * 3.2, 64,
              3, 6);
    // The cut line.
    auto& corte = b.add<report::ShapeItem>(QString(), report::ShapeItem::Shape::HorizontalLine);
    corte.setGeometry(0, 50.5, kLargura, 0.2);
    corte.penWidth = 0.1;
}

// Builds the payer's receipt, the registration form and the compensation slip on one grid, so a
// change of position here moves all three. The left part is 142 mm wide and the right-hand column
// 50.
void TBoletoLayout::montarSecao(report::Band& b, Secao s)
{
    const QString suf = layout::sufixo(s);
    const bool compensacao = s == Secao::Compensacao;
    const QString titulo = s == Secao::Recibo
                               ? (variante_ == Variante::SemRegistro ? u"Recibo do Sacado"_s : u"Recibo do Pagador"_s)
                           : s == Secao::Registro ? u"Ficha de Registro"_s
                                                  : QString();
    // Receipt and compensation slip are higher than the common 90 because cheque notes or bars
    // follow below the authentication line.
    b.height = s == Secao::Recibo ? 98 : compensacao ? 101.5 : 90;
    cabecalho(b, suf, titulo, 9);
    // The typed line at the top right (compensation slip; payer's receipt as the layout says).
    if (s != Secao::Registro) {
        // The compensation slip gets this caption too, but empty and hidden, so the item exists in
        // both sections.
        texto(b, u"capLinhaDigitavel"_s + suf, s == Secao::Recibo ? u"Recibo Pagador"_s : QString(), 67, 0, 125, 2.6, 6,
              false, Qt::AlignRight | Qt::AlignTop)
            .visible = s == Secao::Recibo;
        // Covers the same area as lblTitulo from cabecalho; text in both would print one over the
        // other.
        texto(b, u"fldLinhaDigitavel"_s + suf, QString(), 67, 1.5, kLargura - 67, 7.5, 12, true, Qt::AlignCenter);
    }

    // The caption starts empty because its wording depends on the bank.
    caixa(b, u"LocalPagamento"_s, suf, QString(), 0, 9, kDireita, 7);
    const bool parcela = variante_ == Variante::SemRegistro;
    caixa(b, u"Vencimento"_s, suf, u"Vencimento"_s, kDireita, 9, 50, 7, 9, true, Qt::AlignRight | Qt::AlignVCenter);
    if (parcela) {
        // The 50 mm due-date box gives up its right 20 mm to the instalment box. The field follows
        // as 30 - 1.6 = 28.4, the inner margin caixa uses. Both items were just created, so the
        // lookups find them.
        b.findItem(u"boxVencimento"_s + suf)->width = 30;
        b.findItem(u"fldVencimento"_s + suf)->width = 28.4;
        caixa(b, u"Parcela"_s, suf, u"Parcela"_s, kDireita + 30, 9, 20, 7, 9, true, Qt::AlignRight | Qt::AlignVCenter);
    }

    // Beneficiary: the name, address and caption go where the arrangement says (set by the filler).
    auto& quadro = b.add<report::ShapeItem>(u"boxBeneficiario"_s + suf, report::ShapeItem::Shape::Rectangle);
    // One millimetre higher than the usual row, to hold a name and an address line.
    quadro.setGeometry(0, 16, kDireita, 8);
    quadro.penWidth = 0.2;
    // These starting places are the receipt's arrangement without address, converted from pixels:
    // 61 becomes 16.1 mm, 71 becomes 18.8 and 74 becomes 19.6, all inside the frame from 16 to 24.
    texto(b, u"capBeneficiario"_s + suf, u"Beneficiário"_s, 0.6, 61 * kPixelMm, 20, 2.6, 6);
    texto(b, u"fldBeneficiario"_s + suf, QString(), 8 * kPixelMm, 71 * kPixelMm, kDireita - 14, 3.2, 8);
    texto(b, u"fldEnderecoBeneficiario"_s + suf, QString(), 48 * kPixelMm, 74 * kPixelMm, kDireita - 14, 2.4, 5);
    caixa(b, u"AgenciaCodigo"_s, suf, u"Agência/Código Beneficiário"_s, kDireita, 16, 50, 8, 8, false,
          Qt::AlignRight | Qt::AlignVCenter);

    caixa(b, u"DataDocumento"_s, suf, u"Data do Documento"_s, 0, 24, 28, 7);
    caixa(b, u"NumeroDocumento"_s, suf, u"Número do Documento"_s, 28, 24, 38, 7);
    caixa(b, u"EspecieDoc"_s, suf, u"Espécie Doc."_s, 66, 24, 20, 7);
    caixa(b, u"Aceite"_s, suf, u"Aceite"_s, 86, 24, 14, 7);
    caixa(b, u"DataProcessamento"_s, suf, u"Data do Processamento"_s, 100, 24, 42, 7);
    caixa(b, u"NossoNumero"_s, suf, u"Nosso Número"_s, kDireita, 24, 50, 7, 8, false,
          Qt::AlignRight | Qt::AlignVCenter);

    const bool cip = variante_ == Variante::Geral || variante_ == Variante::Banestes021;
    // With the CIP box the first 40 mm are split into 22 and 18; without it the bank's box takes
    // them all. Either way the next box starts at 40.
    caixa(b, u"UsoBanco"_s, suf, u"Uso do Banco"_s, 0, 31, cip ? 22 : 40, 7);
    if (cip)
        caixa(b, u"CIP"_s, suf, u"CIP"_s, 22, 31, 18, 7);
    caixa(b, u"Carteira"_s, suf, u"Carteira"_s, 40, 31, 20, 7);
    caixa(b, u"Especie"_s, suf, u"Espécie"_s, 60, 31, 18, 7);
    caixa(b, u"Quantidade"_s, suf, u"Quantidade"_s, 78, 31, 32, 7);
    caixa(b, u"Valor"_s, suf, u"Valor"_s, 110, 31, 32, 7);
    caixa(b, u"ValorDocumento"_s, suf, u"(=) Valor do Documento"_s, kDireita, 31, 50, 7, 9, true,
          Qt::AlignRight | Qt::AlignVCenter);

    // Instructions: nine lines of 7 points that do not grow.
    auto& moldura = b.add<report::ShapeItem>(u"boxInstrucoes"_s + suf, report::ShapeItem::Shape::Rectangle);
    moldura.setGeometry(0, 38, kDireita, 32);
    moldura.penWidth = 0.2;
    texto(b, u"capInstrucoes"_s + suf, QString(), 0.6, 38.2, kDireita - 1.2, 2.6, 6);
    auto& memo = b.add<report::MemoItem>(u"mmInstrucoes"_s + suf);
    memo.setGeometry(1, 41, kDireita - 2, 26.5);
    memo.font.size = 7;
    memo.wordWrap = true;
    memo.stretch = false;
    memo.maxLines = 9;
    memo.alignment = Qt::AlignJustify | Qt::AlignTop;
    // The key line exists in this variant alone, so code that looks for it must know the variant.
    // It ends at 70, the bottom of the instruction frame.
    if (variante_ == Variante::Banestes021)
        texto(b, u"fldChaveAsbace"_s + suf, QString(), 1, 67.2, kDireita - 2, 2.8, 7, true);
    const char* const kValores[][2] = {{"Desconto", "(-) Desconto/Abatimento"},
                                       {"OutrasDeducoes", "(-) Outras Deduções"},
                                       {"MoraMulta", "(+) Mora/Multa"},
                                       {"OutrosAcrescimos", "(+) Outros Acréscimos"},
                                       {"ValorCobrado", "(=) Valor Cobrado"}};
    // Five boxes of 6.4 make 32 mm, the height of the instruction frame beside them. The last
    // starts at 63.6 and ends at 70, where the payer's frame begins.
    for (int i = 0; i < 5; ++i)
        caixa(b, QString::fromLatin1(kValores[i][0]), suf, QString::fromUtf8(kValores[i][1]), kDireita, 38 + i * 6.4,
              50, 6.4, 8, false, Qt::AlignRight | Qt::AlignVCenter);

    // Payer, guarantor and authentication.
    auto& pagador = b.add<report::ShapeItem>(u"boxPagador"_s + suf, report::ShapeItem::Shape::Rectangle);
    pagador.setGeometry(0, 70, kLargura, 17);
    pagador.penWidth = 0.2;
    texto(b, u"capPagador"_s + suf,
          variante_ == Variante::SemRegistro && s == Secao::Recibo ? u"Sacado"_s : u"Pagador"_s, 0.6, 70.2, 20, 2.6, 6);
    for (int i = 1; i <= 3; ++i)
        texto(b, u"fldPagador%1"_s.arg(i) + suf, QString(), 12, 70.4 + (i - 1) * 3.2, kDireita - 13, 3.2, 7);
    texto(b, u"capCpfCnpjPagador"_s + suf, u"CPF/CNPJ do Pagador"_s, kDireita + 0.6, 70.2, 48, 2.6, 6);
    texto(b, u"fldCpfCnpjPagador"_s + suf, QString(), kDireita + 0.8, 72.6, 48.4, 3.2, 7);
    texto(b, u"capCodigoBaixa"_s + suf, u"Código de Baixa"_s, kDireita + 0.6, 76.2, 48, 2.6, 6);
    texto(b, u"fldCodigoBaixa"_s + suf, QString(), kDireita + 0.8, 78.6, 48.4, 3.2, 7);
    texto(b, u"capAvalista"_s + suf, u"Sacador / Avalista "_s, 0.6, 81.6, 22, 2.6, 6);
    texto(b, u"fldAvalista"_s + suf, QString(), 22, 81.4, 80, 3.2, 7);
    texto(b, u"fldAvalistaCnpj"_s + suf, QString(), 102, 81.4, 40, 3.2, 7);
    texto(b, u"capAutenticacao"_s + suf,
          compensacao ? u"Autenticação mecânica - Ficha de Compensação"_s : u"Autenticação mecânica"_s, 110, 87.2, 82,
          2.8, 6, compensacao, Qt::AlignRight | Qt::AlignVCenter);

    if (s == Secao::Recibo) {
        texto(b, u"lblCheque1"_s, u"Recebimento através do cheque núm.                             do banco"_s, 0.6, 88,
              100, 2.8, 6);
        texto(b, u"lblCheque2"_s, u"Esta quitação só terá validade após o pagamento do cheque pelo"_s, 0.6, 90.8, 100,
              2.8, 6);
        texto(b, u"lblCheque3"_s, u"banco pagador."_s, 0.6, 93.6, 100, 2.8, 6);
        // Sits to the right of the cheque notes, which end at 100, and inside the receipt's 98 mm
        // height.
        if (variante_ == Variante::Caixa104) {
            auto& sac = b.add<report::MemoItem>(u"mmAtendimento"_s);
            sac.setGeometry(104, 90.5, 88, 6);
            sac.font.size = 6;
            sac.lines = QStringList{
                u"SAC CAIXA: 0800 726 0101 (informações, reclamações, sugestões e elogios)"_s,
                u"Para pessoas com deficiência auditiva ou de fala: 0800 726 2492 - Ouvidoria: 0800 725 7474"_s};
        }
    }
    if (compensacao) {
        auto& barras =
            b.add<report::BarcodeItem>(u"imgCodigoBarras3"_s, report::BarcodeItem::Symbology::Interleaved2of5);
        // 103 mm by 13 mm, the standard's bar box.
        barras.setGeometry(0, 88, 103, 13);
        // The box runs from 88 to 101, within the band's 101.5, and the bars are stretched to fill
        // it.
        barras.stretch = true;
    }
}

// The prefix is the kind of label, such as "cap" or "fld": "fld", "Vencimento" and the
// compensation slip give "fldVencimento3". The "box" frames are shapes, not labels, and are not
// meant for this lookup.
report::LabelItem* TBoletoLayout::rotulo(const QString& prefixo, const QString& caixa, Secao secao) const
{
    return item<report::LabelItem>(prefixo + caixa + layout::sufixo(secao));
}

// Only the three sections made by montarSecao have this memo; the delivery receipt is built
// without one.
report::MemoItem* TBoletoLayout::instrucoes(Secao secao) const
{
    return item<report::MemoItem>(u"mmInstrucoes"_s + layout::sufixo(secao));
}

report::ImageItem* TBoletoLayout::logo(Secao secao) const
{
    const QString suf = layout::sufixo(secao);
    return item<report::ImageItem>(u"imgNomeBanco"_s + (suf == u"3"_s ? u"03"_s : suf));
}

// Gives the band pointers set in the constructor, so a whole section can be handled by its
// enumeration value. A value outside the enumeration gives null.
report::Band* TBoletoLayout::banda(Secao secao) const
{
    switch (secao) {
    case Secao::Entrega: return QRBandComprovanteEntrega;
    case Secao::Recibo: return QRSubDetail1;
    case Secao::Registro: return QRFichaRegistro;
    case Secao::Compensacao: return bandDetalhe;
    }
    return nullptr;
}

} // namespace finance::slips
