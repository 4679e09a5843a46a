/*
 * Checks the printed slip in stages, from the tables that choose a text for a bank up to the
 * finished page. Most tests take a title from slipstest, change a few values, have preencherLayout
 * fill a layout and read its boxes back by name and section. Later ones turn the filled layout
 * into pages, a PDF, a picture or the preview, and one reads the bars back from the image. Where
 * the current date is printed, a fixed clock has to exist before the layout is filled. The list of
 * printers and the settings variable belong to the whole process, so the tests that replace them
 * put them back.
 */
#include "finance/slips/engine/boleto_erro.h"
#include "finance/slips/engine/layouts/slip_fill.h"
#include "finance/slips/engine/layouts/slip_output.h"
#include "finance/slips/engine/layouts/slip_tables.h"
#include "finance/slips/engine/layouts/t_boleto.h"
#include "finance/slips/engine/layouts/t_boleto021.h"
#include "finance/slips/engine/layouts/t_boleto104.h"
#include "finance/slips/engine/layouts/t_boleto_sem_registro.h"
#include "frame/print/tf_preview.h"
#include "frame/routines/conversion_error.h"
#include "platform/report/barcode_item.h"
#include "platform/report/document_output.h"
#include "platform/report/image_item.h"
#include "platform/report/label_item.h"
#include "platform/report/memo_item.h"
#include "platform/report/preview_widget.h"
#include "platform/ui/combo_box.h"
#include "platform/sys/machine.h"
#include "platform/sys/printers.h"
#include "tests/finance/slips/engine/boleto_fixture.h"
#include "tests/ui/ui_session.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPdfDocument>
#include <QTemporaryDir>
// Has to stand before the ZXing header: it selects the form of text() that gives a std::string in
// UTF-8, which the bar code test converts with fromStdString.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

using namespace finance::slips;
using namespace Qt::StringLiterals;
using layout::Secao;
using layout::Variante;

namespace {

// Hands the caller a title of its own, already with a payer, which the test may change before
// filling a layout.
std::unique_ptr<TgbTitulo> tituloItau() { return slipstest::tituloItauComPagador(); }

// Fills a new layout of the type asked for. An exception from the filling passes through and the
// layout is freed, so tests that examine a box after a refusal create the layout themselves.
template <class L>
std::unique_ptr<L> preenchido(TgbTitulo& t)
{
    auto l = std::make_unique<L>();
    preencherLayout(t, *l);
    return l;
}

// A box the layout does not have gives a text of its own instead of a null pointer, so a wrong
// name fails the comparison readably and is not mistaken for an empty box.
QString campo(const TBoletoLayout& l, const char* caixa, Secao s)
{
    const report::LabelItem* f = l.campo(QString::fromLatin1(caixa), s);
    return f ? f->text : u"(no box)"_s;
}

// Pictures go below the build folder and stay there for viewing. mkpath also succeeds when the
// folder exists, so any test may call this first.
QString outputDir()
{
    const QString d = QString::fromUtf8(CTE_BINARY_DIR) + u"/test-output/slips"_s;
    QDir().mkpath(d);
    return d;
}

// Static, so the clock is created on the first call and lasts until the program ends. Callers need
// only the call and ignore the pointer.
slipstest::RelogioFixo* relogioDe2026()
{
    static slipstest::RelogioFixo r(QDateTime(QDate(2026, 6, 1), QTime(9, 5, 7)));
    return &r;
}

} // namespace

// The choice depends on the bank and on registration. Bank 399 leaves the general layout only when
// unregistered, whereas 341 stays with it either way. Code 21, without its leading zero, must
// still find the layout for 021.
TEST(SlipLayouts, LayoutChoice)
{
    const struct {
        const char* banco;
        int registrada;
        Variante esperada;
    } casos[] = {{"399", 0, Variante::SemRegistro}, {"399", 1, Variante::Geral}, {"21", 1, Variante::Banestes021},
                 {"104", 1, Variante::Caixa104},    {"341", 1, Variante::Geral}, {"341", 0, Variante::Geral}};
    for (const auto& c : casos) {
        auto t = slipstest::tituloFixture(QString::fromLatin1(c.banco));
        t->CobrancaRegistrada = c.registrada;
        EXPECT_EQ(LayoutDoTitulo(*t), c.esperada) << c.banco << "/" << c.registrada;
    }
}

// The digit printed is not always the one passed in: it also depends on the layout, the section
// and the correspondent bank. For 237 with digit 2, correspondent 229 leaves 237-2 but 707 gives
// 237-4. For 094 the general delivery section prints 9 where the receipt keeps 1. For 748 the
// general layout prints X, while the 104 layout keeps the 4.
TEST(SlipLayouts, BankCodeBoxTable)
{
    const struct {
        Variante v;
        Secao s;
        // Code and digit as given, then the correspondent, where an empty text means none, and
        // last the whole text expected in the box.
        const char *codigo, *digito, *corresp, *esperado;
    } casos[] = {
        {Variante::Geral, Secao::Recibo, "237", "2", "229", "237-2"},
        {Variante::Geral, Secao::Recibo, "094", "1", "", "094-1"},
        {Variante::Geral, Secao::Entrega, "094", "1", "", "094-9"},
        {Variante::SemRegistro, Secao::Entrega, "094", "1", "", "094-1"},
        {Variante::Geral, Secao::Compensacao, "237", "2", "707", "237-4"},
        {Variante::Geral, Secao::Recibo, "748", "4", "", "748-X"},
        {Variante::Geral, Secao::Recibo, "329", "0", "", "329-8"},
        {Variante::Geral, Secao::Recibo, "341", "7", "", "341-7"},
        {Variante::Caixa104, Secao::Recibo, "748", "4", "", "748-4"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(layout::caixaCodigoBanco(c.v, c.s, QString::fromLatin1(c.codigo), QString::fromLatin1(c.digito),
                                           QString::fromLatin1(c.corresp)),
                  QString::fromLatin1(c.esperado))
            << c.codigo << c.corresp;
}

// The captions vary by bank, layout and section, and the correspondent counts as well: 237 names
// the bank by itself but falls back to the plain caption with 707.
TEST(SlipLayouts, PlaceOfPaymentAndInstructionCaptions)
{
    const struct {
        Variante v;
        Secao s;
        const char *codigo, *corresp, *esperado;
    } casos[] = {
        {Variante::Geral, Secao::Recibo, "341", "",
         "Local de Pagamento (ATÉ O VENCIMENTO PAGUE PREFERENCIALMENTE NO ITAU)"},
        {Variante::SemRegistro, Secao::Recibo, "399", "",
         "Local de Pagamento (Pagar preferencialmente em agência do HSBC)"},
        {Variante::Geral, Secao::Recibo, "409", "",
         "Local de Pagamento:   Até o vencimento pagável em qualquer Banco."},
        {Variante::Geral, Secao::Recibo, "001", "", "Local de Pagamento"},
        {Variante::Geral, Secao::Recibo, "329", "", "Local de Pagamento"},
        {Variante::Geral, Secao::Recibo, "237", "707", "Local de Pagamento"},
        {Variante::Geral, Secao::Recibo, "237", "",
         "Local de Pagamento (Pagável preferencialmente em qualquer Agência Banco X)"},
        {Variante::Caixa104, Secao::Recibo, "104", "", "Local de Pagamento"},
        {Variante::Banestes021, Secao::Entrega, "021", "", "Local de Pagamento"},
        {Variante::Banestes021, Secao::Recibo, "021", "",
         "Local de Pagamento (Pagável preferencialmente em qualquer agência até o vencimento)"},
    };
    // Banco X is passed in every case, yet only the caption for 237 without a correspondent shows
    // it; the other captions are fixed texts.
    for (const auto& c : casos)
        EXPECT_EQ(layout::legendaLocalPagamento(c.v, c.s, QString::fromLatin1(c.codigo), QString::fromLatin1(c.corresp),
                                                u"Banco X"_s),
                  QString::fromUtf8(c.esperado));
    // The size depends on the bank too, so a caption and its size have to be looked at together
    // when one is changed.
    EXPECT_EQ(layout::tamanhoLocalPagamento(Variante::Geral, Secao::Recibo, u"001"_s), 7);
    EXPECT_EQ(layout::tamanhoLocalPagamento(Variante::Geral, Secao::Recibo, u"341"_s), 8);

    EXPECT_EQ(
        layout::legendaInstrucoes(Variante::Geral, Secao::Recibo, u"S"_s),
        u"Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do Sacador/Avalista.)"_s);
    // S names the guarantor and B the beneficiary as responsible for the instructions.
    EXPECT_EQ(layout::legendaInstrucoes(Variante::SemRegistro, Secao::Compensacao, u"B"_s),
              u"Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do beneficiário.)"_s);
    EXPECT_EQ(layout::legendaInstrucoes(Variante::Caixa104, Secao::Recibo, u"S"_s),
              u"Instruções (Texto de Responsabilidade do Sacador/Avalista)"_s);
    // Differs from the receipt's text above only by the full stop before the bracket. The
    // comparison is exact, so the two must not be merged into one text.
    EXPECT_EQ(layout::legendaInstrucoes(Variante::Caixa104, Secao::Registro, u"S"_s),
              u"Instruções (Texto de Responsabilidade do Sacador/Avalista.)"_s);
    EXPECT_EQ(layout::legendaInstrucoes(Variante::Caixa104, Secao::Compensacao, u"B"_s),
              u"Instruções (Texto de Responsabilidade do Beneficiário)"_s);
}

// The name is put in capitals, accents included. What follows depends on the correspondent: 707
// adds a bank's name, 637 adds the CNPJ, and none adds nothing in the general layout, while the
// unregistered layout adds the CNPJ even then.
TEST(SlipLayouts, BeneficiaryLineAndArrangement)
{
    EXPECT_EQ(layout::linhaBeneficiario(Variante::Geral, Secao::Entrega, u"ação"_s, u"707"_s, u"1"_s),
              u"AÇÃO / BANCO DAYCOVAL S.A"_s);
    EXPECT_EQ(layout::linhaBeneficiario(Variante::Geral, Secao::Recibo, u"ação"_s, u"637"_s, u"123"_s),
              u"AÇÃO      CNPJ: 123"_s);
    EXPECT_EQ(layout::linhaBeneficiario(Variante::Geral, Secao::Recibo, u"ação"_s, QString(), u"123"_s), u"AÇÃO"_s);
    EXPECT_EQ(layout::linhaBeneficiario(Variante::SemRegistro, Secao::Recibo, u"ação"_s, QString(), u"123"_s),
              u"AÇÃO      CNPJ: 123"_s);
    // In the 021 layout the compensation section leaves the correspondent out, but the
    // registration section still prints it.
    EXPECT_EQ(layout::linhaBeneficiario(Variante::Banestes021, Secao::Compensacao, u"ação"_s, u"707"_s, u"1"_s),
              u"AÇÃO"_s);
    EXPECT_EQ(layout::linhaBeneficiario(Variante::Banestes021, Secao::Registro, u"ação"_s, u"707"_s, u"1"_s),
              u"AÇÃO / BANCO DAYCOVAL S.A"_s);

    using A = layout::ArranjoBeneficiario;
    // The last member of each expected arrangement repeats the flag passed in; the numbers differ
    // from section to section.
    EXPECT_EQ(layout::arranjoBeneficiario(Secao::Recibo, true), (A{48, 61, 74, 63, true}));
    EXPECT_EQ(layout::arranjoBeneficiario(Secao::Recibo, false), (A{8, 71, 74, 61, false}));
    EXPECT_EQ(layout::arranjoBeneficiario(Secao::Registro, true), (A{48, 59, 72, 61, true}));
    EXPECT_EQ(layout::arranjoBeneficiario(Secao::Registro, false), (A{8, 68, 72, 59, false}));
    EXPECT_EQ(layout::arranjoBeneficiario(Secao::Compensacao, true), (A{48, 63, 76, 65, true}));
    EXPECT_EQ(layout::arranjoBeneficiario(Secao::Compensacao, false), (A{8, 72, 76, 61, false}));
    // The section that does not follow the arrangement is the same one whose line ignored the
    // correspondent above.
    EXPECT_FALSE(layout::segueArranjo(Variante::Banestes021, Secao::Compensacao));
    EXPECT_TRUE(layout::segueArranjo(Variante::Banestes021, Secao::Registro));
}

// Single boxes whose content the bank, the layout or the registration changes. A rule of the
// general layout need not hold in another: 399 prints REAL there but R$ in the 104 layout, and 033
// turns wallet 101 into RCR there but not in the 021 layout.
TEST(SlipLayouts, BankDependentFields)
{
    EXPECT_EQ(layout::especieDocumentoImpressa(Variante::Geral, u"399"_s, false, u"DM"_s), u"PD"_s);
    EXPECT_EQ(layout::especieDocumentoImpressa(Variante::SemRegistro, u"399"_s, true, u"DM"_s), QString());
    EXPECT_EQ(layout::especieDocumentoImpressa(Variante::Caixa104, u"104"_s, false, u"DM"_s), u"DM"_s);
    EXPECT_EQ(layout::especieMoeda(Variante::Geral, u"399"_s), u"REAL"_s);
    EXPECT_EQ(layout::especieMoeda(Variante::Caixa104, u"399"_s), u"R$"_s);
    EXPECT_EQ(layout::carteiraImpressa(Variante::Geral, u"033"_s, 1, u"101"_s), u"RCR"_s);
    EXPECT_EQ(layout::carteiraImpressa(Variante::Geral, u"341"_s, 0, u"175"_s), QString());
    EXPECT_EQ(layout::carteiraImpressa(Variante::Banestes021, u"033"_s, 1, u"101"_s), u"101"_s);
    // An unregistered 341 title leaves the values blank in the general layout; the unregistered
    // layout prints them for the same input.
    EXPECT_TRUE(layout::valoresEmBranco(Variante::Geral, u"341"_s, 0));
    EXPECT_FALSE(layout::valoresEmBranco(Variante::SemRegistro, u"341"_s, 0));
    EXPECT_EQ(layout::codigoBaixa(Variante::Geral, u"399"_s, 0, u"123"_s), QString());
    EXPECT_EQ(layout::codigoBaixa(Variante::Geral, u"399"_s, 1, u"123"_s), u"123"_s);
    // Each 0 in the pattern takes one digit and other characters are copied. Short input fills
    // from the left and is padded with blanks: 0131 in 00000-000 gives 0131, a blank, the hyphen
    // and three blanks. Input that is too long loses digits at the front: fifteen digits in the
    // fourteen places of a CNPJ drop the leading 0.
    EXPECT_EQ(layout::AplicarPadrao(u"000.000.000-00"_s, u"12345678901"_s), u"123.456.789-01"_s);
    EXPECT_EQ(layout::AplicarPadrao(u"00000-000"_s, u"0131"_s), u"0131 -   "_s);
    EXPECT_EQ(layout::AplicarPadrao(u"00.000.000/0000-00"_s, u"024567890000186"_s), u"24.567.890/0001-86"_s);
    EXPECT_EQ(layout::logoBanco(Variante::Geral, Secao::Recibo, u"341"_s), (layout::LogoBanco{u"Itau"_s, false}));
    // A bank without an entry gives the default value, with neither picture nor flags, and is no
    // error.
    EXPECT_EQ(layout::logoBanco(Variante::Geral, Secao::Entrega, u"707"_s), layout::LogoBanco{});
    EXPECT_EQ(layout::logoBanco(Variante::Geral, Secao::Recibo, u"004"_s), (layout::LogoBanco{QString(), true, 8}));
    EXPECT_EQ(layout::logoBanco(Variante::SemRegistro, Secao::Recibo, u"748"_s),
              (layout::LogoBanco{QString(), true, 10, true}));
}

// Takes one title through the whole path: filling, the boxes in the sections, the visibility of
// the bands and the rendered page. The clock is fixed because the processing date is printed.
TEST(SlipLayouts, TheGeneralLayoutFilledForItau)
{
    relogioDe2026();
    auto t = tituloItau();
    // Turns on the delivery receipt, which is checked further down both as a visible band and in
    // the texts of the page.
    t->ImprimeComprovanteEntrega = aSim;
    t->SacadoAvalista().Nome = u"Garantidora"_s;
    t->SacadoAvalista().NumeroCPFCGC = u"98765432000110"_s;
    auto l = preenchido<TBoleto>(*t);
    EXPECT_EQ(l->title, u" Cobrança - CTE-1001  Banco Itaú S.A. - Sacado: Cliente São João"_s);
    for (Secao s : TBoletoLayout::kSecoesCompletas) {
        // The registration copy was not asked for and its band stays hidden, so its boxes are not
        // compared.
        if (s == Secao::Registro)
            continue;
        // The same checks run for several sections; this adds the section's number to a failure
        // message.
        SCOPED_TRACE(int(s));
        EXPECT_EQ(campo(*l, "CodigoBanco", s), u"341-7"_s);
        EXPECT_EQ(campo(*l, "Vencimento", s), u"14/08/2009"_s);
        EXPECT_EQ(campo(*l, "AgenciaCodigo", s), u"0810/53678-9"_s);
        // Wallet, own number and check digit: 175, 12345678 and 4. The same digits stand in the
        // bar code below.
        EXPECT_EQ(campo(*l, "NossoNumero", s), u"175/12345678-4"_s);
        EXPECT_EQ(campo(*l, "Carteira", s), u"175"_s);
        EXPECT_EQ(campo(*l, "EspecieDoc", s), u"DM"_s);
        EXPECT_EQ(campo(*l, "Aceite", s), u"N"_s);
        // Today's date according to the fixed clock, not a date of the title.
        EXPECT_EQ(campo(*l, "DataProcessamento", s), u"01/06/2026"_s);
        EXPECT_EQ(campo(*l, "Especie", s), u"R$"_s);
        EXPECT_EQ(campo(*l, "ValorDocumento", s), u"0,00"_s);
        EXPECT_EQ(campo(*l, "Beneficiario", s), u"TRANSPORTES AÇÃO LTDA"_s);
        EXPECT_EQ(campo(*l, "Pagador1", s), u"CLIENTE SÃO JOÃO"_s);
        EXPECT_EQ(campo(*l, "Pagador2", s), u"RUA DAS FLORES, 12   SALA 3"_s);
        EXPECT_EQ(campo(*l, "Pagador3", s), u"01310-100    CENTRO    SÃO PAULO    SP"_s);
        // Eleven digits are printed as a CPF; the guarantor's fourteen come out as a CNPJ. The
        // label in front changes with the pattern.
        EXPECT_EQ(campo(*l, "CpfCnpjPagador", s), u"CPF: 123.456.789-01"_s);
        EXPECT_EQ(campo(*l, "CodigoBaixa", s), u"175/12345678-4"_s);
        EXPECT_EQ(campo(*l, "Avalista", s), u"GARANTIDORA"_s);
        EXPECT_EQ(campo(*l, "AvalistaCnpj", s), u"CNPJ: 98.765.432/0001-10"_s);
        EXPECT_EQ(l->legenda(u"LocalPagamento"_s, s)->text,
                  u"Local de Pagamento (ATÉ O VENCIMENTO PAGUE PREFERENCIALMENTE NO ITAU)"_s);
        EXPECT_EQ(l->instrucoes(s)->lines, QStringList{u"Não receber após 30 dias"_s});
    }
    EXPECT_EQ(campo(*l, "LinhaDigitavel", Secao::Compensacao),
              u"34191.75124 34567.840813 05367.890000 1 43290000000000"_s);
    // The 44 digits can be traced: bank 341, currency 9, check digit 1, due factor 4329, ten
    // digits of value, here zero, then 175, 12345678, 4, 0810, 53678, 9 and 000. The factor counts
    // the days from 7 October 1997 to 14 August 2009.
    EXPECT_EQ(l->item<report::BarcodeItem>(u"imgCodigoBarras3"_s)->text,
              u"34191432900000000001751234567840810536789000"_s);
    // The payer's receipt shows its heading, not the typed line, unless the beneficiary asks for it.
    EXPECT_FALSE(l->campo(u"LinhaDigitavel"_s, Secao::Recibo)->visible);
    EXPECT_TRUE(l->item<report::LabelItem>(u"lblTitulo"_s)->visible);
    EXPECT_TRUE(l->QRBandComprovanteEntrega->visible);
    EXPECT_FALSE(l->QRFichaRegistro->visible);
    EXPECT_EQ(campo(*l, "Pagador", Secao::Entrega), u"CLIENTE SÃO JOÃO"_s);
    EXPECT_EQ(campo(*l, "NumeroDocumento", Secao::Entrega), u"CTE-1001"_s);

    const report::Document doc = l->render();
    ASSERT_EQ(doc.pageCount(), 1);
    const QStringList textos = doc.texts();
    for (const char* t : {"Comprovante de Entrega", "Recibo do Pagador", "Autenticação mecânica - Ficha de Compensação",
                          "(  ) Outros(anotar no verso)", "Sacador / Avalista ", "banco pagador."})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(t))) << t;
    const QImage png = report::DocumentOutput::pageImage(doc.pages.front(), 150);
    EXPECT_TRUE(png.save(outputDir() + u"/boleto_341.png"_s));
}

// One title for each remaining layout, with attention to what sets it apart from the general one;
// at the end each is rendered and must fit on a single page.
TEST(SlipLayouts, TheOtherLayouts)
{
    relogioDe2026();
    auto caixa = slipstest::tituloFixture(u"104"_s);
    caixa->Cedente().CodigoCedente = u"290274"_s;
    caixa->Cedente().DigitoCodigoCedente = u"5"_s;
    caixa->NossoNumero = u"24900000000000132"_s;
    // This date and the value of 80 form the end of the typed line: 5446 days since 7 October
    // 1997, then 8000 cents in ten places, giving 54460000008000.
    caixa->DataVencimento = QDate(2012, 9, 4);
    caixa->ValorDocumento = db::Decimal(80);
    caixa->Cedente().ContaBancaria().BoletoResponsabilidade = u"S"_s;
    auto l104 = preenchido<TBoleto104>(*caixa);
    EXPECT_EQ(campo(*l104, "CodigoBanco", Secao::Recibo), u"104-0"_s);
    EXPECT_EQ(campo(*l104, "LinhaDigitavel", Secao::Recibo),
              u"10492.90271 45900.200044 00000.013227 9 54460000008000"_s);
    EXPECT_EQ(l104->legenda(u"Instrucoes"_s, Secao::Recibo)->text,
              u"Instruções (Texto de Responsabilidade do Sacador/Avalista)"_s);
    // Asks the layout directly because the box is meant to be absent; the campo helper would turn
    // the null pointer into a text.
    EXPECT_EQ(l104->campo(u"CIP"_s, Secao::Recibo), nullptr);
    EXPECT_EQ(l104->legenda(u"LocalPagamento"_s, Secao::Compensacao)->text, u"Local de Pagamento"_s);
    EXPECT_EQ(campo(*l104, "EspecieDoc", Secao::Compensacao), u"DM"_s);

    auto banestes = slipstest::tituloFixture(u"21"_s);
    auto l021 = preenchido<TBoleto021>(*banestes);
    // The expected text is read from the title after the filling, so this compares box and title.
    // The length of 25 checked next rules out that both are merely empty.
    EXPECT_EQ(campo(*l021, "ChaveAsbace", Secao::Compensacao), u"CHAVE ASBACE: "_s + banestes->ChaveASBACE);
    EXPECT_EQ(banestes->ChaveASBACE.size(), 25);

    auto hsbc = slipstest::tituloFixture(u"399"_s);
    hsbc->CobrancaRegistrada = 0;
    // Asks for the digit on purpose: the own number below must appear without it all the same,
    // because the title is unregistered.
    hsbc->Cedente().ContaBancaria().ImprimirDigitoBoleto = 1;
    hsbc->Cedente().Nome = u"Beneficiário"_s;
    hsbc->Cedente().NumeroCPFCGC = u"123"_s;
    auto lsr = preenchido<TBoletoSemRegistro>(*hsbc);
    // The document number and the payer's name are empty in this title, which leaves two blanks
    // between the hyphens and nothing after the colon.
    EXPECT_EQ(lsr->title, u"Cobrança -  - HSBC - Sacado: "_s);
    EXPECT_EQ(campo(*lsr, "Parcela", Secao::Recibo), u"1"_s);
    EXPECT_EQ(campo(*lsr, "NossoNumero", Secao::Recibo), u"12345678"_s); // unregistered: no digit
    EXPECT_EQ(campo(*lsr, "CodigoBaixa", Secao::Compensacao), QString());
    EXPECT_EQ(campo(*lsr, "EspecieDoc", Secao::Compensacao), QString());
    EXPECT_EQ(campo(*lsr, "Aceite", Secao::Compensacao), QString());
    EXPECT_EQ(campo(*lsr, "AgenciaCodigo", Secao::Compensacao), u"7654321"_s);
    EXPECT_EQ(campo(*lsr, "Beneficiario", Secao::Compensacao), u"BENEFICIÁRIO      CNPJ: 123"_s);
    EXPECT_EQ(lsr->legenda(u"Pagador"_s, Secao::Recibo)->text, u"Sacado"_s);

    // Plain pointers to the common base; the layouts remain owned by the variables above, which
    // outlive the loop. The layout's name becomes the name of the picture.
    for (auto* l : std::initializer_list<TBoletoLayout*>{l104.get(), l021.get(), lsr.get()}) {
        const report::Document doc = l->render();
        ASSERT_EQ(doc.pageCount(), 1) << l->name.toStdString();
        EXPECT_TRUE(
            report::DocumentOutput::pageImage(doc.pages.front(), 150).save(outputDir() + u"/"_s + l->name + u".png"_s));
    }
}

// With the flag set, the standard lines come before the title's own instructions, in the order
// protest, abatement, discount, interest. With the flag at 0 only the own lines remain, even
// though the amounts and dates are still set.
TEST(SlipLayouts, InstructionLines)
{
    auto t = slipstest::tituloFixture(u"341"_s);
    t->GeraObsevacaoPadraoVariaveis = 1;
    t->ValorAbatimento = db::Decimal(10);
    // A negative discount still gives its line, sign included.
    t->ValorDesconto = db::Decimal(-2);
    // Units and decimal places: 1234 with two places is 12.34, printed as 12,34.
    t->ValorMoraJuros = db::Decimal::fromUnits(1234, 2);
    t->DataMoraJuros = QDate(2025, 3, 16);
    t->DataProtesto = QDate(2025, 4, 1);
    // Unlike the discount line above, a negative amount here leaves the Desconto box empty.
    t->DescontoAbatimento = db::Decimal(-5);
    t->Instrucoes = QStringList{u"Própria"_s};
    auto l = preenchido<TBoleto>(*t);
    const QStringList esperado = {
        u"Protestar em 01/04/2025"_s, u"Conceder abatimento de R$ 10,00 para pagamento até 15/03/2025"_s,
        u"Conceder desconto de R$ -2,00"_s,
        u"Cobrar juros de R$ 12,34 por dia de atraso para pagamento a partir de 16/03/2025"_s, u"Própria"_s};
    EXPECT_EQ(l->instrucoes(Secao::Recibo)->lines, esperado);
    EXPECT_EQ(campo(*l, "Desconto", Secao::Recibo), QString());

    t->GeraObsevacaoPadraoVariaveis = 0;
    EXPECT_EQ(preenchido<TBoleto>(*t)->instrucoes(Secao::Compensacao)->lines, QStringList{u"Própria"_s});

    // Bank 329: its own lines first; correspondent 320: the fiduciary lines after them.
    auto qi = slipstest::tituloFixture(u"329"_s);
    qi->GeraObsevacaoPadraoVariaveis = 1;
    qi->DataProtesto = QDate(2025, 4, 1);
    qi->Instrucoes = QStringList{u"Própria"_s};
    // The correspondent brings in three more lines made of the beneficiary's data. The CNPJ and
    // the postal code appear in them just as stored, without the patterns used in the boxes.
    qi->Cedente().ContaBancaria().BancoCorrespondente = u"320"_s;
    qi->Cedente().RazaoSocial = u"Cedente SA"_s;
    qi->Cedente().NumeroCPFCGC = u"11222333000144"_s;
    qi->Cedente().Endereco().Rua = u"Av. Brasil"_s;
    qi->Cedente().Endereco().Numero = u"100"_s;
    qi->Cedente().Endereco().CEP = u"20000000"_s;
    qi->Cedente().Endereco().Bairro = u"Centro"_s;
    qi->Cedente().Endereco().Cidade = u"Rio"_s;
    qi->Cedente().Endereco().Estado = u"RJ"_s;
    EXPECT_EQ(preenchido<TBoleto>(*qi)->instrucoes(Secao::Recibo)->lines,
              (QStringList{u"Própria"_s, u"Protestar em 01/04/2025"_s,
                           u"Titulo cedido fiduciariamente, não pagar diretamente a Cedente SA"_s,
                           u"Cedente SA CNPJ: 11222333000144"_s, u"Av. Brasil, 100 - 20000000 Centro Rio RJ"_s}));
}

// An own number that cannot be printed stops the filling: empty or zero raises ErroBoleto, and one
// with a letter a ConversionError.
TEST(SlipLayouts, PrintedOwnNumberAndRefusals)
{
    auto t = tituloItau();
    t->Cedente().ContaBancaria().ImprimirDigitoBoleto = 1;
    auto l = preenchido<TBoleto>(*t);
    // Itaú's rule writes its own text; the digit is in both boxes.
    EXPECT_EQ(campo(*l, "NossoNumero", Secao::Recibo), campo(*l, "CodigoBaixa", Secao::Recibo));

    auto semRegra = slipstest::tituloFixture(u"341"_s);
    semRegra->Cedente().ContaBancaria().ImprimirDigitoBoleto = 1;
    // No digits and nothing but zeros are refused alike, and the message quotes the number as it
    // was given.
    for (const char* nn : {"", "000"}) {
        semRegra->NossoNumero = QString::fromLatin1(nn);
        // Created outside the try block so that its boxes can still be read after the exception.
        TBoleto b;
        try {
            preencherLayout(*semRegra, b);
            FAIL() << "own number " << nn;
        } catch (const ErroBoleto& e) {
            EXPECT_EQ(e.message(), u"Nosso Número em branco ou Inválido ("_s + QString::fromLatin1(nn) + u")!"_s);
        }
        // The refusal comes before the box is written, so no half-made number is left in the
        // layout.
        EXPECT_TRUE(campo(b, "NossoNumero", Secao::Recibo).isEmpty());
    }
    semRegra->NossoNumero = u"12A"_s;
    TBoleto b;
    EXPECT_THROW(preencherLayout(*semRegra, b), frame::ConversionError);

    const QString antes = sys::Machine::userTempFolder();
    // Counted before the attempt. The same count afterwards shows that a refused slip leaves no
    // PDF behind.
    const int arquivos = QDir(antes).entryList({u"*.pdf"_s}).size();
    QStringList mensagem;
    semRegra->NossoNumero = u"0"_s;
    EXPECT_THROW(semRegra->GerarPDF(u"X"_s, u"A"_s, mensagem), ErroBoleto);
    EXPECT_EQ(QDir(antes).entryList({u"*.pdf"_s}).size(), arquivos);
}

TEST(SlipLayouts, PdfInTheTemporaryFolder)
{
    // A clock of its own, with one-digit hour, minute and second, to show the zeros in the file
    // name. It has to live until the second PDF is made.
    slipstest::RelogioFixo relogio(QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7)));
    auto t = tituloItau();
    // The slash cannot stand in a file name and becomes a hyphen there.
    t->NumeroDocumento = u"12/3"_s;
    t->GeraObsevacaoPadraoVariaveis = 1;
    t->DataProtesto = QDate(2009, 9, 1);
    // Starts with an old line to show that GerarPDF replaces the list and does not add to it.
    QStringList mensagem{u"antiga"_s};
    const QString caminho = t->GerarPDF(u"X"_s, u"A"_s, mensagem);
    // Made up of Tit, the own number 12345678, the document 12-3, the date 14122026 and the time
    // 090507.
    EXPECT_EQ(QFileInfo(caminho).fileName(), u"Tit1234567812-314122026090507.pdf"_s);
    EXPECT_EQ(QFileInfo(caminho).absoluteDir(), QDir(sys::Machine::userTempFolder()));
    EXPECT_EQ(mensagem, (QStringList{u"Protestar em 01/09/2009"_s, u"Não receber após 30 dias"_s}));

    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(caminho), QPdfDocument::Error::None);
    ASSERT_EQ(pdf.pageCount(), 1);
    // A4 in points: 210 mm are 595.3 and 297 mm are 841.9. The tolerance of 1 allows for rounding
    // in the file.
    EXPECT_NEAR(pdf.pagePointSize(0).width(), 595.3, 1.0);
    EXPECT_NEAR(pdf.pagePointSize(0).height(), 841.9, 1.0);
    // Closed before the file is removed, since some platforms refuse to delete a file that is
    // still open.
    pdf.close();
    QFile::remove(caminho);

    // With the registration copy the slip takes two pages, in order.
    t->ImprimeFichaRegistro = tSim;
    t->ImprimeComprovanteEntrega = aSim;
    const QString dois = t->GerarPDF(u"X"_s, u"A"_s, mensagem);
    QPdfDocument pdf2;
    ASSERT_EQ(pdf2.load(dois), QPdfDocument::Error::None);
    ASSERT_EQ(pdf2.pageCount(), 2);
    EXPECT_NEAR(pdf2.pagePointSize(1).height(), 841.9, 1.0);
    pdf2.close();
    QFile::remove(dois);
}

// When the printer list has a PDF printer it is put into the layout; otherwise the printer already
// chosen stays as it was.
TEST(SlipLayouts, PdfPrinterForManualGeneration)
{
    // Replaces the process-wide source of names, so the result does not depend on the printers of
    // the machine running the test.
    sys::setPrinterNamesSource([] { return QStringList{u"HP"_s, u"Microsoft Print to PDF"_s}; });
    TBoleto b;
    SelecionarImpressoraPdf(b);
    EXPECT_EQ(b.impressora, u"Microsoft Print to PDF"_s);
    sys::setPrinterNamesSource([] { return QStringList{u"HP"_s}; });
    TBoleto c;
    c.impressora = u"Minha"_s;
    SelecionarImpressoraPdf(c);
    EXPECT_EQ(c.impressora, u"Minha"_s);
    // An empty function takes the replacement away again, so that later tests do not see the
    // invented printers.
    sys::setPrinterNamesSource({});
}

// The full picture is an A4 page at 96 dots per inch: 210 mm give 794 and 297 mm give 1123. The
// compensation slip alone keeps the width but has only the 404 rows left after 719.
TEST(SlipLayouts, SlipPictures)
{
    auto caixa = slipstest::tituloFixture(u"104"_s);
    const QImage boleto = caixa->ImagemBoleto();
    EXPECT_EQ(boleto.width(), 794);
    EXPECT_EQ(boleto.height(), 1123);
    const QImage ficha = caixa->ImagemFichaCompensacao();
    EXPECT_EQ(ficha.width(), 794);
    EXPECT_EQ(ficha.height(), 1123 - 719);
    EXPECT_TRUE(ficha.save(outputDir() + u"/ficha_104.png"_s));
}

// A payer who is neither a person nor a company has the number printed as typed, with no label or
// pattern. Without a guarantor the caption goes blank too, not just the boxes.
TEST(SlipLayouts, PayerOfOtherKindAndNoGuarantor)
{
    relogioDe2026();
    auto t = tituloItau();
    t->Sacado().TipoInscricao = tiOutro;
    t->Sacado().NumeroCPFCGC = u"ISENTO-1"_s;
    // The bank is changed on a title built for Itaú. Together with correspondent 707 it must reach
    // the code's digit, the place of payment and the beneficiary line alike.
    t->Cedente().ContaBancaria().Banco().setCodigo(u"237"_s);
    t->Cedente().ContaBancaria().BancoCorrespondente = u"707"_s;
    auto l = preenchido<TBoleto>(*t);
    for (Secao s : {Secao::Recibo, Secao::Compensacao}) {
        EXPECT_EQ(campo(*l, "CpfCnpjPagador", s), u"ISENTO-1"_s);
        EXPECT_EQ(l->legenda(u"Avalista"_s, s)->text, QString());
        EXPECT_EQ(campo(*l, "Avalista", s), QString());
        EXPECT_EQ(campo(*l, "AvalistaCnpj", s), QString());
        EXPECT_EQ(campo(*l, "CodigoBanco", s), u"237-4"_s);
        EXPECT_EQ(l->legenda(u"LocalPagamento"_s, s)->text, u"Local de Pagamento"_s);
        EXPECT_EQ(campo(*l, "Beneficiario", s), u"TRANSPORTES AÇÃO LTDA / BANCO DAYCOVAL S.A"_s);
    }
}

// The other tests compare the digits handed to the bar code item; this one proves that the drawn
// bars can be decoded to those same digits.
TEST(SlipLayouts, ThePrintedBarsReadAsTheCode)
{
    relogioDe2026();
    auto t = tituloItau();
    auto l = preenchido<TBoleto>(*t);
    const report::Document doc = l->render();
    // The compensation slip's bar box (103 x 13 mm at 88 mm below the slip's top, 190.5 mm down the page) at 300 dpi.
    const QImage pagina = report::DocumentOutput::pageImage(doc.pages.front(), 300);
    // Pixels in one millimetre, about 11.8 at this resolution; the positions below are in
    // millimetres until multiplied by it.
    const double px = 300 / 25.4;
    // The cut starts 2 mm above the box and is 4 mm higher and 10 mm wider than it, since a reader
    // needs blank space beside the bars. If the box moves on the layout, these figures have to
    // follow.
    const QImage barras = pagina.copy(QRect(int(5 * px), int((190.5 + 86) * px), int(113 * px), int(17 * px)))
                              .convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    // Only interleaved 2 of 5 is accepted, so a reading as some other kind of code cannot count as
    // success.
    hints.setFormats(ZXing::BarcodeFormat::ITF);
    hints.setTryHarder(true);
    // The view refers to the image's memory without copying it, so barras must outlive the
    // reading. The row length is passed because QImage pads its rows, and the grayscale format
    // gives the single byte per pixel that Lum expects.
    const ZXing::ImageView view(barras.constBits(), barras.width(), barras.height(), ZXing::ImageFormat::Lum,
                                int(barras.bytesPerLine()));
    const ZXing::Result r = ZXing::ReadBarcode(view, hints);
    ASSERT_TRUE(r.isValid());
    EXPECT_EQ(QString::fromStdString(r.text()), u"34191432900000000001751234567840810536789000"_s);
}

// Visualizar shows a modal window, so its state is collected inside the callback and checked after
// the window has closed.
TEST(SlipLayouts, PreviewShowsTheChosenLayout)
{
    relogioDe2026();
    UiSession session;
    auto t = tituloItau();
    QString titulo;
    int paginas = 0;
    QStringList textos;
    // This and the -1 below differ from the expected values on purpose: if the preview never
    // appears, the checks fail.
    report::PreviewWidget::ZoomMode zoom = report::PreviewWidget::ZoomMode::Percent;
    int itemZoom = -1;
    session.modal.once<frame::TF_Preview>([&](frame::TF_Preview& p) {
        zoom = p.ppViewer1->zoomMode();
        itemZoom = p.AdrockComboBox1->itemIndex();
        titulo = p.document().title;
        paginas = p.document().pageCount();
        textos = p.document().texts();
        p.B_SairClick();
    });
    t->Visualizar();
    EXPECT_EQ(titulo, u" Cobrança - CTE-1001  Banco Itaú S.A. - Sacado: Cliente São João"_s);
    EXPECT_EQ(paginas, 1);
    // The whole slip, the compensation slip at its foot included, and the zoom list says so.
    EXPECT_EQ(zoom, report::PreviewWidget::ZoomMode::WholePage);
    EXPECT_EQ(itemZoom, 1);
    EXPECT_TRUE(textos.contains(u"34191.75124 34567.840813 05367.890000 1 43290000000000"_s));
}

// The logo is looked for in boletos/logos beside the settings file, under the name the bank's
// table gives, here Itau. With a picture the bank's name is hidden; without one the name is shown
// in its place.
TEST(SlipLayouts, TheBanksLogoBesideTheSettingsFile)
{
    relogioDe2026();
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(u"boletos/logos"_s);
    QImage itau(120, 30, QImage::Format_RGB32);
    itau.fill(Qt::darkBlue);
    ASSERT_TRUE(itau.save(dir.filePath(u"boletos/logos/Itau.png"_s)));
    // An empty settings file is enough, because only its folder matters to the search for the
    // logo.
    QFile ini(dir.filePath(u"installation.ini"_s));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.close();
    // Has to be set before the layout is filled, as the picture is loaded during the filling.
    qputenv("CTE_INSTALLATION_SETTINGS", QFile::encodeName(ini.fileName()));
    auto t = tituloItau();
    auto l = preenchido<TBoleto>(*t);
    EXPECT_FALSE(l->logo(Secao::Recibo)->picture.isNull());
    EXPECT_FALSE(l->campo(u"NomeBanco"_s, Secao::Recibo)->visible); // the logo stands for the name
    // A bank whose picture is missing is named.
    auto santander = slipstest::tituloFixture(u"033"_s);
    auto s = preenchido<TBoleto>(*santander);
    EXPECT_TRUE(s->logo(Secao::Compensacao)->picture.isNull());
    EXPECT_TRUE(s->campo(u"NomeBanco"_s, Secao::Compensacao)->visible);
    EXPECT_EQ(s->campo(u"NomeBanco"_s, Secao::Compensacao)->text, u"Santander"_s);
    // The variable holds for the whole process and the temporary folder disappears with this test,
    // so later tests must not find it set.
    qunsetenv("CTE_INSTALLATION_SETTINGS");
}
