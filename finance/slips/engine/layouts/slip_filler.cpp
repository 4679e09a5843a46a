// The fillers of the slip layouts: the title's texts laid into every box of every section.
#include "finance/slips/engine/bank_rules.h"
#include "finance/slips/engine/boleto_erro.h"
#include "finance/slips/engine/boleto_objetos.h"
#include "finance/slips/engine/boleto_relogio.h"
#include "finance/slips/engine/layouts/slip_fill.h"
#include "finance/slips/engine/layouts/t_boleto.h"
#include "finance/slips/engine/layouts/t_boleto021.h"
#include "finance/slips/engine/layouts/t_boleto104.h"
#include "finance/slips/engine/layouts/t_boleto_sem_registro.h"
#include "frame/routines/conversion_error.h"
#include "frame/routines/installation_settings.h"
#include "platform/report/barcode_item.h"
#include "platform/report/image_item.h"
#include "platform/report/interleaved_2of5.h"
#include "platform/report/label_item.h"
#include "platform/report/memo_item.h"
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace finance::slips {
namespace {

using layout::Secao;
using layout::Variante;

// Millimetres per pixel at 96 pixels to the inch. The arrangement offsets are given in pixels and
// the report items take the converted value.
constexpr double kPixelMmFiller = 25.4 / 96;

// A null date gives an empty text, so its box stays blank.
QString data(const QDate& d) { return d.isValid() ? d.toString(u"dd/MM/yyyy"_s) : QString(); }
QString valor(const db::Decimal& v) { return db::formatDecimal(u"#,##0.00"_s, v); }
QString reais(const db::Decimal& v) { return u"R$ "_s + valor(v); }

// What every section of a slip prints alike.
struct Preparado {
    // Put together once in preencherLayout and handed to the sections as const, so that the parts
    // of one slip cannot disagree. The fields especie and usoBanco have no default text: they stay
    // empty unless the bank's rule sets them.
    QString agenciaCodigo, nossoNumero, carteira, especie, usoBanco, cip;
    QStringList instrucoes;
    QString codigoBarras, linhaDigitavel;
};

// A box that the layout does not have in this section is skipped, which lets one filler serve
// layouts with different boxes. Code that takes l.campo directly has no such check and needs the
// box to exist.
void setTexto(TBoletoLayout& l, const QString& caixa, Secao s, const QString& t)
{
    if (report::LabelItem* f = l.campo(caixa, s))
        f->text = t;
}

void setLegenda(TBoletoLayout& l, const QString& caixa, Secao s, const QString& t)
{
    if (report::LabelItem* c = l.legenda(caixa, s))
        c->text = t;
}

// The logos lie beside the installation settings file. Without such a file the result is empty,
// and preencherNomeBanco then prints the bank's name instead of a picture.
QString pastaLogos()
{
    const QString ini = frame::installationSettingsFile();
    return ini.isEmpty() ? QString() : QFileInfo(ini).absolutePath() + u"/boletos/logos/"_s;
}

// Decides between the bank's picture, its name, or both. The name is written first and the picture
// cleared, so a layout filled before does not keep the logo of another bank.
void preencherNomeBanco(TBoletoLayout& l, Secao s, const TgbTitulo& t)
{
    const TgbBanco& banco = t.Cedente().ContaBancaria().Banco();
    const layout::LogoBanco logo = layout::logoBanco(l.variante(), s, banco.Codigo());
    report::ImageItem* img = l.logo(s);
    report::LabelItem* nome = l.campo(u"NomeBanco"_s, s);
    nome->text = banco.Nome();
    nome->font.size = logo.tamanhoNome;
    // Bold is switched on here but not off: a box that is already bold stays so.
    nome->font.bold = logo.nomeNegrito || nome->font.bold;
    img->clear();
    bool mostraLogo = false;
    if (!logo.marca.isEmpty() && !pastaLogos().isEmpty()) {
        const QImage figura(pastaLogos() + logo.marca + u".png"_s);
        if (!figura.isNull()) {
            img->picture = figura;
            mostraLogo = true;
        }
    }
    // A bank whose picture is missing is named instead, so that every slip names its bank.
    nome->visible = !mostraLogo || logo.nomeVisivel;
    // With both shown, the name starts 1 unit right of the picture, unless fewer than 10 units
    // would remain for it. With the picture ending at 40 and the name at 150, left becomes 41;
    // with the picture ending at 145, 146 is past 140 and the name keeps its place.
    if (mostraLogo && logo.nomeVisivel)
        nome->left = img->right() + 1 > nome->right() - 10 ? nome->left : img->right() + 1;
}

// The head that the delivery receipt and the full sections have in common. preencherSecao calls it
// first and then adjusts the beneficiary boxes, so the order of the two matters.
void preencherComum(TBoletoLayout& l, Secao s, const TgbTitulo& t)
{
    const Variante v = l.variante();
    const TgbContaBancaria& conta = t.Cedente().ContaBancaria();
    const QString codigo = conta.Banco().Codigo();
    preencherNomeBanco(l, s, t);
    setTexto(l, u"CodigoBanco"_s, s,
             layout::caixaCodigoBanco(v, s, codigo, conta.Banco().Digito(), conta.BancoCorrespondente));
    setLegenda(l, u"LocalPagamento"_s, s,
               layout::legendaLocalPagamento(v, s, codigo, conta.BancoCorrespondente, conta.Banco().Nome()));
    report::LabelItem* local = l.campo(u"LocalPagamento"_s, s);
    // The place of payment is printed in capitals, except for bank 409 in the Geral and
    // SemRegistro layouts, where it keeps the title's own spelling.
    local->text = (v == Variante::Geral || v == Variante::SemRegistro) && codigo == u"409"_s
                      ? t.LocalPagamento
                      : t.LocalPagamento.toUpper();
    local->font.size = layout::tamanhoLocalPagamento(v, s, codigo);
    setTexto(l, u"Vencimento"_s, s, data(t.DataVencimento));
    setTexto(l, u"Beneficiario"_s, s,
             layout::linhaBeneficiario(v, s, t.Cedente().Nome, conta.BancoCorrespondente, t.Cedente().NumeroCPFCGC));
}

// The delivery receipt has a smaller set of boxes than the other sections, so it is filled here
// and not by preencherSecao. It needs neither the typed line nor the bar code.
void preencherEntrega(TBoletoLayout& l, const TgbTitulo& t, const Preparado& p)
{
    const Secao s = Secao::Entrega;
    preencherComum(l, s, t);
    setTexto(l, u"AgenciaCodigo"_s, s, p.agenciaCodigo);
    setTexto(l, u"NumeroDocumento"_s, s, t.NumeroDocumento);
    setTexto(l, u"DataProcessamento"_s, s, data(agoraBoleto().date()));
    setTexto(l, u"NossoNumero"_s, s, p.nossoNumero);
    setTexto(l, u"Especie"_s, s, layout::especieMoeda(l.variante(), t.Cedente().ContaBancaria().Banco().Codigo()));
    setTexto(l, u"ValorDocumento"_s, s, valor(t.ValorDocumento));
    setTexto(l, u"Pagador"_s, s, t.Sacado().Nome.toUpper());
}

QString cpfCnpj(const TgbPessoa& p)
{
    switch (p.TipoInscricao) {
    case tiPessoaFisica: return u"CPF: "_s + layout::AplicarPadrao(u"000.000.000-00"_s, p.NumeroCPFCGC);
    case tiPessoaJuridica: return u"CNPJ: "_s + layout::AplicarPadrao(u"00.000.000/0000-00"_s, p.NumeroCPFCGC);
    case tiOutro: break;
    }
    // Any other kind of registration prints the number as it is stored, with no prefix and no
    // mask.
    return p.NumeroCPFCGC;
}

// Fills the payer's receipt, the registration slip or the compensation slip. The boxes are the
// same for the three; what differs by section is the beneficiary's arrangement, the texts from the
// layout rules and the typed line at the end.
void preencherSecao(TBoletoLayout& l, Secao s, const TgbTitulo& t, const Preparado& p)
{
    const Variante v = l.variante();
    const TgbContaBancaria& conta = t.Cedente().ContaBancaria();
    const QString codigo = conta.Banco().Codigo();
    // Bank 399 without registered collection is a case of its own: it changes the printed document
    // kind, and in the SemRegistro layout it also blanks the acceptance, the processing date and
    // the write-off code.
    const bool semRegistro = codigo == u"399"_s && t.CobrancaRegistrada == 0;
    preencherComum(l, s, t);

    // The beneficiary's name, address and caption by the arrangement.
    report::LabelItem* nome = l.campo(u"Beneficiario"_s, s);
    report::LabelItem* endereco = l.campo(u"EnderecoBeneficiario"_s, s);
    report::LabelItem* legenda = l.legenda(u"Beneficiario"_s, s);
    // An empty address counts as no address, so the name and caption take the positions meant for
    // a box without one. Positions are set on each call, whichever arrangement was there before.
    const bool comEndereco = layout::segueArranjo(v, s) && !t.Cedente().EnderecoCedente.isEmpty();
    const layout::ArranjoBeneficiario a = layout::arranjoBeneficiario(s, comEndereco);
    nome->left = a.nomeLeft * kPixelMmFiller;
    nome->top = a.nomeTop * kPixelMmFiller;
    legenda->top = a.legendaTop * kPixelMmFiller;
    endereco->top = a.enderecoTop * kPixelMmFiller;
    endereco->text = comEndereco ? t.Cedente().EnderecoCedente : QString();
    endereco->visible = comEndereco;
    // Has to come after the assignments above, because it replaces both the text and the
    // visibility, even when comEndereco is false.
    if (v == Variante::SemRegistro && s == Secao::Recibo) {
        // Two address lines of the beneficiary instead of the address text.
        endereco->visible = true;
        endereco->text = t.Cedente().Endereco().Rua + u"   "_s + t.Cedente().Endereco().Complemento;
    }

    setTexto(l, u"AgenciaCodigo"_s, s, p.agenciaCodigo);
    setLegenda(l, u"Instrucoes"_s, s, layout::legendaInstrucoes(v, s, conta.BoletoResponsabilidade));
    setTexto(l, u"DataDocumento"_s, s, data(t.DataDocumento));
    setTexto(l, u"NumeroDocumento"_s, s, t.NumeroDocumento);
    setTexto(l, u"EspecieDoc"_s, s, layout::especieDocumentoImpressa(v, codigo, semRegistro, p.especie));
    const bool semAceite = v == Variante::SemRegistro && semRegistro;
    // Any value other than adSim prints N; the box is blank only in the unregistered case.
    setTexto(l, u"Aceite"_s, s, semAceite ? QString() : t.AceiteDocumento == adSim ? u"S"_s : u"N"_s);
    setTexto(l, u"DataProcessamento"_s, s, semAceite ? QString() : data(agoraBoleto().date()));
    setTexto(l, u"NossoNumero"_s, s, p.nossoNumero);
    setTexto(l, u"UsoBanco"_s, s, p.usoBanco);
    setTexto(l, u"CIP"_s, s, p.cip);
    setTexto(l, u"Carteira"_s, s, layout::carteiraImpressa(v, codigo, t.CobrancaRegistrada, p.carteira));
    setTexto(l, u"Especie"_s, s, layout::especieMoeda(v, codigo));
    setTexto(l, u"ValorDocumento"_s, s, valor(t.ValorDocumento));
    report::MemoItem* memo = l.instrucoes(s);
    memo->lines = p.instrucoes;
    if (v == Variante::Banestes021)
        setTexto(l, u"ChaveAsbace"_s, s, u"CHAVE ASBACE: "_s + t.ChaveASBACE);

    const bool emBranco = layout::valoresEmBranco(v, codigo, t.CobrancaRegistrada);
    const db::Decimal zero;
    // Amounts are printed only when above zero. Otherwise an empty text is written, which also
    // removes whatever the box held before.
    setTexto(l, u"Desconto"_s, s, !emBranco && t.DescontoAbatimento > zero ? valor(t.DescontoAbatimento) : QString());
    setTexto(l, u"OutrosAcrescimos"_s, s,
             !emBranco && t.ValorOutrosCreditos > zero ? valor(t.ValorOutrosCreditos) : QString());
    setTexto(l, u"ValorCobrado"_s, s, !emBranco && t.ValorCobrado > zero ? valor(t.ValorCobrado) : QString());
    if (emBranco) {
        setLegenda(l, u"OutrasDeducoes"_s, s, QString());
        setLegenda(l, u"OutrosAcrescimos"_s, s, QString());
    }

    const TgbPessoa& sacado = t.Sacado();
    setTexto(l, u"Pagador1"_s, s, sacado.Nome.toUpper());
    // The separators are fixed: street Rua A, number 10 and complement ap 2 give "RUA A, 10   AP
    // 2", and an empty part leaves its separator standing.
    setTexto(l, u"Pagador2"_s, s,
             (sacado.Endereco().Rua + u", "_s + sacado.Endereco().Numero + u"   "_s + sacado.Endereco().Complemento)
                 .toUpper());
    setTexto(l, u"Pagador3"_s, s,
             (layout::AplicarPadrao(u"00000-000"_s, sacado.Endereco().CEP) + u"    "_s + sacado.Endereco().Bairro
              + u"    "_s + sacado.Endereco().Cidade + u"    "_s + QString(sacado.Endereco().Estado))
                 .toUpper());
    setTexto(l, u"CpfCnpjPagador"_s, s, cpfCnpj(sacado));
    // The write-off code is derived from the own number as printed, after the check digit and the
    // bank's rule have been applied, not from the title's raw number.
    setTexto(l, u"CodigoBaixa"_s, s,
             v == Variante::SemRegistro && semRegistro
                 ? QString()
                 : layout::codigoBaixa(v, codigo, t.CobrancaRegistrada, p.nossoNumero));
    const TgbPessoa& avalista = t.SacadoAvalista();
    // The guarantor's name decides for the whole group: without it the caption, the name and the
    // number are all emptied.
    const bool comAvalista = !avalista.Nome.isEmpty();
    setLegenda(l, u"Avalista"_s, s, comAvalista ? u"Sacador / Avalista "_s : QString());
    setTexto(l, u"Avalista"_s, s, comAvalista ? avalista.Nome.toUpper() : QString());
    setTexto(l, u"AvalistaCnpj"_s, s,
             comAvalista ? u"CNPJ: "_s + layout::AplicarPadrao(u"00.000.000/0000-00"_s, avalista.NumeroCPFCGC)
                         : QString());
    if (v == Variante::SemRegistro)
        setTexto(l, u"Parcela"_s, s, t.Parcela);

    // The typed line: the compensation slip always; the payer's receipt as the layout says.
    report::LabelItem* linha = l.campo(u"LinhaDigitavel"_s, s);
    // Neither item is touched for the registration slip, as both branches below leave that section
    // out.
    report::LabelItem* titulo = l.item<report::LabelItem>(u"lblTitulo"_s + layout::sufixo(s));
    if (s == Secao::Recibo) {
        bool mostra = false;
        // Two layouts follow the beneficiary's setting, Caixa104 shows the line regardless, and
        // SemRegistro falls through and hides it. The title label takes its place whenever the
        // line is hidden.
        if (v == Variante::Geral || v == Variante::Banestes021)
            mostra = t.Cedente().LinhaDigitavelRecibPagador == u"1"_s;
        else if (v == Variante::Caixa104)
            mostra = true;
        linha->text = mostra ? p.linhaDigitavel : QString();
        linha->visible = mostra;
        l.legenda(u"LinhaDigitavel"_s, s)->visible = mostra && v != Variante::Caixa104;
        titulo->visible = !mostra;
    } else if (s == Secao::Compensacao) {
        linha->text = p.linhaDigitavel;
        auto* barras = l.item<report::BarcodeItem>(u"imgCodigoBarras3"_s);
        barras->text = p.codigoBarras;
        // Text and pattern must come from the same code. Interleaved 2 of 5 encodes digits in
        // pairs, which the 44 digits satisfy.
        barras->pattern = report::Interleaved2of5::pattern(p.codigoBarras);
    }
}

// Joins the sentences generated from the title's dates and amounts with the title's own
// instructions, one list element to a printed line. Generated sentences appear only when the
// title's flag is 1, and a zero amount produces none.
QStringList linhasInstrucao(const TgbTitulo& t, Variante v)
{
    QStringList composto;
    if (t.GeraObsevacaoPadraoVariaveis == 1) {
        if (t.DataProtesto.isValid())
            composto << u"Protestar em "_s + data(t.DataProtesto);
        // An abatement without a date of its own runs until the due date, whereas a discount or
        // interest without a date is printed with no date at all.
        if (!t.ValorAbatimento.isZero())
            composto << u"Conceder abatimento de "_s + reais(t.ValorAbatimento) + u" para pagamento até "_s
                            + data(t.DataAbatimento.isValid() ? t.DataAbatimento : t.DataVencimento);
        if (!t.ValorDesconto.isZero())
            composto << (t.DataDesconto.isValid() ? u"Conceder desconto de "_s + reais(t.ValorDesconto)
                                                        + u" para pagamento até "_s + data(t.DataDesconto)
                                                  : u"Conceder desconto de "_s + reais(t.ValorDesconto));
        if (!t.ValorMoraJuros.isZero())
            composto << (t.DataMoraJuros.isValid()
                             ? u"Cobrar juros de "_s + reais(t.ValorMoraJuros)
                                   + u" por dia de atraso para pagamento a partir de "_s + data(t.DataMoraJuros)
                             : u"Cobrar juros de "_s + reais(t.ValorMoraJuros) + u" por dia de atraso"_s);
    }
    // An entry may hold several lines. Splitting keeps empty ones, so a blank line inside an
    // instruction is still printed.
    QStringList proprias;
    for (const QString& linha : t.Instrucoes)
        proprias << linha.split(u'\n');
    const QString codigo = t.Cedente().ContaBancaria().Banco().Codigo();
    // Generated sentences come first, except for bank 329 in the Geral layout, where the title's
    // own instructions lead.
    QStringList linhas = v == Variante::Geral && codigo == u"329"_s ? proprias + composto : composto + proprias;
    // With correspondent bank 320 the beneficiary's identity is appended last: the assignment
    // notice, the name with its number, and the address. SemRegistro leaves out the notice and
    // gets two lines instead of three.
    if (t.Cedente().ContaBancaria().BancoCorrespondente == u"320"_s && v != Variante::Banestes021) {
        const TgbCedente& c = t.Cedente();
        if (v != Variante::SemRegistro)
            linhas << u"Titulo cedido fiduciariamente, não pagar diretamente a "_s + c.RazaoSocial;
        linhas << c.RazaoSocial + u" CNPJ: "_s + c.NumeroCPFCGC;
        const TgbEndereco& e = c.Endereco();
        linhas << e.Rua + u", "_s + e.Numero + u" - "_s + QString(e.CEP) + u" "_s + e.Bairro + u" "_s + e.Cidade
                      + u" "_s + QString(e.Estado);
    }
    return linhas;
}

} // namespace

// Works in three steps: check the own number, complete the prepared texts, then fill the sections.
// The sections read those texts as they are, so everything in p must be final before the first of
// them is filled.
void preencherLayout(TgbTitulo& t, TBoletoLayout& l)
{
    const Variante v = l.variante();
    const TgbContaBancaria& conta = t.Cedente().ContaBancaria();
    const QString codigo = conta.Banco().Codigo();
    const bool semRegistro = codigo == u"399"_s && t.CobrancaRegistrada == 0;
    Preparado p;
    p.agenciaCodigo = conta.CodigoAgencia + u"/"_s + t.Cedente().CodigoCedente;
    // Here the beneficiary's code stands alone: 1234/567 becomes 567. In the Geral layout this
    // holds for bank 399 whether registered or not, in SemRegistro only when unregistered.
    if ((v == Variante::Geral && codigo == u"399"_s) || (v == Variante::SemRegistro && semRegistro))
        p.agenciaCodigo = t.Cedente().CodigoCedente;

    // The own number as a decimal number, read with the number rules of the texts (not the process's).
    db::Decimal numero;
    // An empty number skips the parsing, so it ends in the ErroBoleto below and not in a
    // conversion error.
    if (!t.NossoNumero.isEmpty() && !db::Decimal::parse(t.NossoNumero, numero))
        throw frame::ConversionError(u"'%1' não é um valor de ponto flutuante válido"_s.arg(t.NossoNumero));
    if (t.NossoNumero.isEmpty() || numero.isZero())
        throw ErroBoleto(u"Nosso Número em branco ou Inválido ("_s + t.NossoNumero + u")!"_s);

    p.nossoNumero = t.NossoNumero;
    // Number 123 with digit 7 becomes 123-7. This happens before the bank's rule runs, so the rule
    // receives the number with the digit already attached.
    if (conta.ImprimirDigitoBoleto == 1 && !(v == Variante::SemRegistro && semRegistro))
        p.nossoNumero += u"-"_s + t.DigitoNossoNumero();
    p.carteira = t.Carteira;
    p.cip = conta.CIP;
    // A bank without a rule for this operation gives a null result, and the default texts set
    // above are printed as they stand.
    if (auto regra = regraBancoSeHouver(codigo, OperacaoBanco::FormatarBoleto))
        regra->FormatarBoleto(t, p.agenciaCodigo, p.nossoNumero, p.carteira, p.especie, p.usoBanco);
    p.instrucoes = linhasInstrucao(t, v);

    const QString nomeBanco = conta.Banco().Nome();
    l.title = v == Variante::SemRegistro
                  ? u"Cobrança - "_s + t.NumeroDocumento + u" - "_s + nomeBanco + u" - Sacado: "_s + t.Sacado().Nome
                  : u" Cobrança - "_s + t.NumeroDocumento + u"  "_s + nomeBanco + u" - Sacado: "_s + t.Sacado().Nome;

    // Code and typed line are taken from one object, so the bars and the digits printed on the
    // slip belong together.
    const auto cb = t.CodigoBarra();
    p.codigoBarras = cb->Codigo;
    p.linhaDigitavel = cb->LinhaDigitavel();
    l.codigoBarras = p.codigoBarras;

    // The delivery receipt and the registration slip depend on the title's flags and are filled
    // only when visible. The payer's receipt and the compensation slip are filled every time.
    l.QRBandComprovanteEntrega->visible = t.ImprimeComprovanteEntrega == aSim;
    if (l.QRBandComprovanteEntrega->visible)
        preencherEntrega(l, t, p);
    preencherSecao(l, Secao::Recibo, t, p);
    l.QRFichaRegistro->visible = t.ImprimeFichaRegistro == tSim;
    if (l.QRFichaRegistro->visible)
        preencherSecao(l, Secao::Registro, t, p);
    preencherSecao(l, Secao::Compensacao, t, p);
}

// The four entry points share one filler; the layout's own variante() selects the differences, not
// the method that was called.
void TgbTitulo::PreencherBoleto(TBoleto& layout) { preencherLayout(*this, layout); }
void TgbTitulo::PreencherBoleto104(TBoleto104& layout) { preencherLayout(*this, layout); }
void TgbTitulo::PreencherBoleto021(TBoleto021& layout) { preencherLayout(*this, layout); }
void TgbTitulo::PreencherBoletoSemRegistro(TBoletoSemRegistro& layout) { preencherLayout(*this, layout); }

} // namespace finance::slips
