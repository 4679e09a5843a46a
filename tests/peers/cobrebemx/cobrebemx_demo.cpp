// Stand-in for the outside boleto component "CobreBemX.ContaCorrente", as an installation's plug-in library:
// listed under Libraries in the [CobreBemX] section of the installation's settings file, it fills the
// component's creation point. It checks what it is given as the component does and refuses the rest with an
// error; ImprimeBoletosSemPreview prints one A4 page per document on the default printer, or, with
// COBREBEMX_DEMO_SAIDA set to a folder, writes each print there as "cobrebemx-N.pdf". It sends no e-mail
// and draws no bar code.
#include "finance/slips/componente_cobrebemx.h"
#include "finance/slips/engine/boleto_texto.h"
#include "platform/report/document.h"
#include "platform/report/document_output.h"
#include "platform/report/page.h"
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTextDocument>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace finance::slips;

namespace {

// The longest own number the component takes, without its check digit.
constexpr int kMascara = 17;

// Never returns, so a check needs no else branch after it. The exception leaves through
// ImprimeBoletosSemPreview with the message as UTF-8.
[[noreturn]] void recusa(const QString& texto) { throw std::runtime_error((u"CobreBemX: "_s + texto).toStdString()); }

// Accepts ASCII digits only, where QChar::isDigit would also take digits of other scripts. An
// empty string is refused.
bool soDigitos(const QString& s)
{
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Refuses dates that do not exist as well as misplaced text: "31/02/2025" gives an invalid QDate
// and ends in recusa, which names the field and the document.
QDate data(const QString& texto, const QString& campo, const QString& documento)
{
    const QDate d = QDate::fromString(texto, u"dd/MM/yyyy"_s);
    if (!d.isValid())
        recusa(u"%1 inválida (\"%2\") no documento %3."_s.arg(campo, texto, documento));
    return d;
}

// The setters store their text unchecked, so they may be called in any order; the checks wait
// until ImprimeBoletosSemPreview. PadroesBoleto and DocumentosCobranca return references to
// members, which the caller fills in place and may use only while this object lives.
class ContaCorrenteDemo : public CobreBemXContaCorrente {
public:
    QString CodigoAgencia() const override { return agencia_; }
    void setCodigoAgencia(const QString& v) override { agencia_ = v; }
    void setNumeroContaCorrente(const QString& v) override { conta_ = v; }
    void setCodigoCedente(const QString& v) override { cedente_ = v; }
    void setInicioNossoNumero(const QString& v) override { inicio_ = v; }
    void setFimNossoNumero(const QString& v) override { fim_ = v; }
    void setProximoNossoNumero(const QString& v) override { proximo_ = v; }
    CobreBemXPadroesBoleto& PadroesBoleto() override { return padroes_; }
    CobreBemXDocumentosCobranca& DocumentosCobranca() override { return documentos_; }
    int MascaraNossoNumero() override { return kMascara; }

    // The account is checked first and all pages are built before anything is printed, so one
    // refused document stops the whole batch without a partial print. The documents stay in the
    // list afterwards, and a second call prints them again.
    void ImprimeBoletosSemPreview() override
    {
        confereConta();
        if (documentos_.itens.empty())
            recusa(u"nenhum documento de cobrança para imprimir."_s);
        report::Document documento;
        documento.title = u"Boletos CobreBemX"_s;
        for (const CobreBemXDocumento& d : documentos_.itens)
            documento.pages.push_back(pagina(d));
        const QString pasta = qEnvironmentVariable("COBREBEMX_DEMO_SAIDA");
        report::DocumentOutput::PrintOptions opcoes;
        if (!pasta.isEmpty()) {
            QDir().mkpath(pasta);
            int n = 1;
            // Takes the lowest free number: with cobrebemx-1.pdf and cobrebemx-3.pdf in the
            // folder, the next print becomes cobrebemx-2.pdf.
            while (QFileInfo::exists(QDir(pasta).filePath(u"cobrebemx-%1.pdf"_s.arg(n))))
                ++n;
            opcoes.outputFileName = QDir(pasta).filePath(u"cobrebemx-%1.pdf"_s.arg(n));
        }
        report::DocumentOutput::print(documento, opcoes);
    }

private:
    void confereConta() const
    {
        if (agencia_.trimmed().isEmpty() || conta_.trimmed().isEmpty() || cedente_.trimmed().isEmpty())
            recusa(u"agência, conta corrente e código do cedente são obrigatórios."_s);
        bool a = false, b = false, c = false;
        // Conversion fails on empty text, on non-numeric text and on values beyond 64 bits. Both
        // ends belong to the range: with 100 to 200, a next number of 100 or 200 passes and 201 is
        // refused.
        const qlonglong inicio = inicio_.toLongLong(&a), fim = fim_.toLongLong(&b), proximo = proximo_.toLongLong(&c);
        if (!a || !b || !c || inicio > fim || proximo < inicio || proximo > fim)
            recusa(u"faixa de Nosso Número inválida."_s);
        const CobreBemXPadroesBoletoImpresso& impresso = padroes_.PadroesBoletoImpresso;
        // The comparison is exact, including case. PadraoReciboPersonalizado also needs receipt
        // HTML that is not blank, because pagina prints it in place of the fixed heading.
        if (impresso.LayoutBoleto != u"CarnetReciboTopo"_s && impresso.LayoutBoleto != u"PadraoReciboPersonalizado"_s)
            recusa(u"layout de boleto desconhecido (\"%1\")."_s.arg(impresso.LayoutBoleto));
        if (impresso.LayoutBoleto == u"PadraoReciboPersonalizado"_s && impresso.HTMLReciboPersonalizado.trimmed().isEmpty())
            recusa(u"o layout personalizado exige o HTML do recibo."_s);
        // A relative path is refused even if it exists, since its meaning would depend on the
        // working directory of the process.
        const QFileInfo imagens(impresso.CaminhoImagensCodigoBarras);
        if (!imagens.isAbsolute() || !imagens.isDir())
            recusa(u"pasta de imagens inexistente (\"%1\")."_s.arg(impresso.CaminhoImagensCodigoBarras));
    }

    // The own number as printed: with its check digit when the component computes it.
    static QString nossoNumero(const CobreBemXDocumento& d)
    {
        const QString n = d.NossoNumero.trimmed();
        if (!soDigitos(n))
            recusa(u"Nosso Número inválido (\"%1\") no documento %2."_s.arg(d.NossoNumero, d.NumeroDocumento));
        // When the component does not compute the check digit, the number may bring its own, which
        // allows one more position: 17 digits with CalculaDacNossoNumero, 18 without.
        if (n.size() > kMascara + (d.CalculaDacNossoNumero ? 0 : 1))
            recusa(u"Nosso Número maior que a máscara (\"%1\") no documento %2."_s.arg(d.NossoNumero, d.NumeroDocumento));
        return d.CalculaDacNossoNumero ? n + u'-' + DigitoModulo11(n, 9, false) : n;
    }

    // Checks the document completely before drawing, then writes the lines from top to bottom of a
    // single page, with y as the position of the next one. Coordinates are millimetres on an A4
    // sheet.
    report::Page pagina(const CobreBemXDocumento& d) const
    {
        if (d.NomeSacado.trimmed().isEmpty())
            recusa(u"sacado sem nome no documento %1."_s.arg(d.NumeroDocumento));
        if (d.CPFSacado.trimmed().isEmpty() && d.CNPJSacado.trimmed().isEmpty())
            recusa(u"sacado sem CPF ou CNPJ no documento %1."_s.arg(d.NumeroDocumento));
        // Written as a negated comparison so that NaN is refused too; a test for <= 0 would let it
        // pass.
        if (!(d.ValorDocumento > 0))
            recusa(u"valor do documento %1 deve ser maior que zero."_s.arg(d.NumeroDocumento));
        const QDate emissao = data(d.DataDocumento, u"Data do documento"_s, d.NumeroDocumento);
        const QDate vencimento = data(d.DataVencimento, u"Data de vencimento"_s, d.NumeroDocumento);
        // Called for its check alone: the result is dropped and the text is printed as it was
        // given.
        data(d.DataProcessamento, u"Data de processamento"_s, d.NumeroDocumento);
        const QString nosso = nossoNumero(d);

        const CobreBemXPadroesBoletoImpresso& impresso = padroes_.PadroesBoletoImpresso;
        report::Page p;
        p.size = QSizeF(210, 297);
        // The configured margin adds to a fixed 10, so a MargemSuperior of 5 puts the first item
        // at y = 15.
        double y = 10 + impresso.MargemSuperior;
        // Moves y down by half the font size plus 1.5: a line of size 10 takes 6.5 and one of size
        // 12 takes 7.5.
        const auto linha = [&p, &y](const QString& texto, double tamanho = 10, bool negrito = false) {
            p.primitives.push_back(report::Primitive::makeText(QRectF(15, y, 180, tamanho * 0.5), texto,
                                                               report::FontSpec::of(tamanho, negrito), Qt::AlignLeft));
            y += tamanho * 0.5 + 1.5;
        };
        // A path that is empty or cannot be read gives a null image. Then y stays where it is and
        // the text starts higher, with no gap left for the logo.
        const QImage logo(impresso.ArquivoLogotipo);
        if (!logo.isNull()) {
            p.primitives.push_back(report::Primitive::makeImage(QRectF(15, y, 60, 15), logo));
            y += 17;
        }
        if (impresso.LayoutBoleto == u"PadraoReciboPersonalizado"_s) {
            QTextDocument html;
            html.setHtml(impresso.HTMLReciboPersonalizado);
            // Only the text of the HTML is printed; tags and styles are lost, and each line of the
            // plain text becomes one line of the slip.
            for (const QString& l : html.toPlainText().split(u'\n'))
                linha(l);
        } else {
            linha(u"RECIBO DO SACADO"_s, 12, true);
        }
        // Brazilian format with two decimals: 1234.5 is shown as 1.234,50.
        const auto valor = [](double v) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', 2); };
        linha(u"Cedente: %1   Agência/Conta: %2 / %3"_s.arg(cedente_, agencia_, conta_));
        // The CPF wins when the document carries both numbers.
        linha(u"Sacado: %1   %2"_s.arg(d.NomeSacado, d.CPFSacado.isEmpty() ? u"CNPJ "_s + d.CNPJSacado : u"CPF "_s + d.CPFSacado));
        linha(u"%1 - %2 - %3/%4 - CEP %5"_s.arg(d.EnderecoSacado, d.BairroSacado, d.CidadeSacado, d.EstadoSacado, d.CepSacado));
        linha(u"Número do documento: %1   Data do documento: %2   Processamento: %3"_s.arg(d.NumeroDocumento,
                                                                                           emissao.toString(u"dd/MM/yyyy"_s),
                                                                                           d.DataProcessamento));
        linha(u"Vencimento: %1   Valor do documento: %2"_s.arg(vencimento.toString(u"dd/MM/yyyy"_s), valor(d.ValorDocumento)), 11, true);
        linha(u"Nosso Número: %1"_s.arg(nosso), 11, true);
        // An amount takes precedence over a percentage, and with neither above zero the line is
        // left out. The fine below follows the same rule.
        if (d.ValorJurosDiaAtraso > 0 || d.PercentualJurosDiaAtraso > 0)
            linha(d.ValorJurosDiaAtraso > 0 ? u"Juros ao dia: R$ %1"_s.arg(valor(d.ValorJurosDiaAtraso))
                                            : u"Juros ao dia: %1%"_s.arg(valor(d.PercentualJurosDiaAtraso)));
        if (d.valorMultaAtraso > 0 || d.PercentualMultaAtraso > 0)
            linha(d.valorMultaAtraso > 0 ? u"Multa: R$ %1"_s.arg(valor(d.valorMultaAtraso))
                                         : u"Multa: %1%"_s.arg(valor(d.PercentualMultaAtraso)));
        if (d.ValorDesconto > 0)
            linha(u"Desconto: R$ %1"_s.arg(valor(d.ValorDesconto)));
        // Splitting an empty string gives one empty part, which would print a blank line, hence
        // the test first. The instructions below have no such test, so empty ones leave a blank
        // line under their heading.
        if (!d.PadroesBoleto.Demonstrativo.isEmpty())
            for (const QString& l : d.PadroesBoleto.Demonstrativo.split(u'\n'))
                linha(l);
        linha(u"Instruções:"_s, 10, true);
        for (const QString& l : d.PadroesBoleto.InstrucoesCaixa.split(u'\n'))
            linha(l);
        return p;
    }

    QString agencia_, conta_, cedente_, inicio_, fim_, proximo_;
    CobreBemXPadroesBoleto padroes_;
    CobreBemXDocumentosCobranca documentos_;
};

} // namespace

// C linkage keeps the exported name unmangled, so it can be looked up by name. The cast from void*
// checks nothing: contexto must point to a CreationPoint of exactly this type. The installed
// function's code lives in this library, which must stay loaded while the creation point or an
// object made by it is in use.
extern "C" __attribute__((visibility("default"))) void cte_instala_cobrebemx(void* contexto)
{
    static_cast<frame::CreationPoint<std::unique_ptr<CobreBemXContaCorrente>>*>(contexto)->install(
        [] { return std::make_unique<ContaCorrenteDemo>(); });
}
