// A slip through the outside boleto component: the account's defaults, one document for the title, the print
// without preview. Nothing of it is stored; the run ends after it.
#include "finance/slips/componente_cobrebemx.h"
#include "finance/slips/engine/boleto_objetos.h"
#include "finance/slips/tf_edoc_impressao_boleto.h"
#include "frame/routines/conversion_error.h"
#include "frame/routines/installation_settings.h"
#include "finance/slips/cobrebemx_settings.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/messages.h"
#include <QDate>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace finance::slips {

// Prints the current title's slip through an outside component that is loaded as a plugin and
// created from one shared creation point. ImprimirBoletoCobreBemX fixes the order: load, create,
// fill the account, fill the document, print. Both filling steps write into CobreBemX and read the
// current row of Q_Impressao_Boleto_Laser, so the component must exist and the query must stand on
// the title. Bank, correspondent and own number come from window fields that must be set
// beforehand. A refusal leaves by exception or abort, before anything is printed.
frame::CreationPoint<std::unique_ptr<CobreBemXContaCorrente>>& cobreBemXCreation()
{
    // A function-local static is built on first use and then shared, so the plugin loader and the
    // print work on the same object.
    static frame::CreationPoint<std::unique_ptr<CobreBemXContaCorrente>> point(u"CobreBemX.ContaCorrente"_s);
    return point;
}

// Must run before create(), since the loader is given the very creation point that create() is
// then called on.
void carregaComponenteCobreBemX()
{
    frame::loadInstallationPlugins(u"CobreBemX"_s, kEntradaCobreBemX, &cobreBemXCreation());
}

void TF_eDocImpressaoBoleto::ImprimirBoletoCobreBemX()
{
    carregaComponenteCobreBemX();
    // Each slip gets a new component, and the assignment destroys the previous one, so account
    // settings and documents do not pass from one title to the next.
    CobreBemX = cobreBemXCreation().create();
    PreencherContaCobreBemX();
    PreencherDocumentoCobreBemX();
    CobreBemX->ImprimeBoletosSemPreview();
}

void TF_eDocImpressaoBoleto::PreencherContaCobreBemX()
{
    const db::Dataset& q = *Q_Impressao_Boleto_Laser;
    auto s = [&q](const char* nome) { return q.fieldByName(QString::fromLatin1(nome)).asString(); };

    // 1. The image folder: an absolute folder that exists, or the slip is refused.
    const db::Field* pasta = Q_ParametrosFinanceiro->isEmpty()
                                 ? nullptr
                                 : Q_ParametrosFinanceiro->findField(u"CAMINHO_IMAGENS_COBREBEMX"_s);
    // An empty query, a missing column and a null value all end as an empty path, which the next
    // test refuses.
    const QString imagens = pasta && !pasta->isNull() ? pasta->asString().trimmed() : QString();
    const QFileInfo info(imagens);
    if (imagens.isEmpty() || !info.isAbsolute() || !info.isDir()) {
        const QString mensagem = u"É necessário informar o caminho das imagens nos Parâmetros Financeiro!"_s;
        // A receivable-title window receives the refusal as an exception it can handle; otherwise
        // the user sees a box and the run is aborted silently.
        if (ImpressaoBoletoPelaTelaTituloReceber)
            throw std::runtime_error(mensagem.toStdString());
        ui::messageBox(mensagem + u' ', u".:: Erro ::."_s, ui::MsgKind::Error);
        ui::abort();
    }

    // 2-6. Agency, account, beneficiary code and the own-number range of the component.
    abrirComParametros(*Q_AgenciaBoleto,
                       {{u"SEQUENCIAL_CONTA_CORRENTE"_s, q.fieldByName(u"SEQ_CONTA_CORRENTE_DEFAULT"_s).value()},
                        {u"SEQ_CONTA_CORRESPONDENTE"_s, q.fieldByName(u"SEQ_CONTA_CORRESPONDENTE"_s).value()}});
    CobreBemXContaCorrente& c = *CobreBemX;
    c.setCodigoAgencia(Q_AgenciaBoleto->fieldByName(u"CODIGO_AGENCIA_DEFAULT"_s).asString());
    const QString digitoAgencia = Q_AgenciaBoleto->fieldByName(u"DIGITO_AGENCIA_DEFAULT"_s).asString();
    // Agency 1234 with digit 5 becomes "1234-5"; a blank digit leaves "1234" without a trailing
    // hyphen.
    if (!digitoAgencia.trimmed().isEmpty())
        c.setCodigoAgencia(c.CodigoAgencia() + u'-' + digitoAgencia);
    // Within a run the query stays open, so the next title of the same account reuses it through
    // abrirComParametros. Outside a run it is closed and the next slip reads it afresh.
    if (!emExecucao_)
        Q_AgenciaBoleto->close();
    c.setNumeroContaCorrente(s("CONTA_CORRENTE_DEFAULT") + u'-' + s("DIGITO_CONTA_CORRENTE_DEFAULT"));
    c.setCodigoCedente(s("CODIGO_CEDENTE_FORMATADO").trimmed());
    // The range is fixed at 1 to 4 with 2 as the next number; the slip's real own number is set on
    // the document from NumeroBoletoTitulo.
    c.setInicioNossoNumero(u"1"_s);
    c.setFimNossoNumero(u"4"_s);
    c.setProximoNossoNumero(u"2"_s);

    // 7. The e-mail defaults.
    const CobreBemXSettings ajustes = CobreBemXSettings::installation();
    // A reference into the component, so the assignments below change its settings directly.
    CobreBemXPadroesBoletoEmail& email = c.PadroesBoleto().PadroesBoletoEmail;
    email.SMTP.Servidor = ajustes.smtpServidor;
    email.SMTP.Porta = 25;
    email.SMTP.Usuario = ajustes.smtpUsuario;
    email.SMTP.Senha = ajustes.smtpSenha;
    // The appended part begins with a slash, so the configured base must not end with one or the
    // address gets two in a row.
    email.URLImagensCodigoBarras = ajustes.urlImagensCodigoBarras + u"/imagenscbe/"_s;
    email.URLLogotipo = ajustes.urlLogotipo + u"/banners/BannerCBE.gif"_s;
    email.PadroesEmail.Assunto = u"Boleto de Cobrança"_s;
    email.PadroesEmail.EmailFrom.Endereco = s("EMAIL_FINANCEIRO");
    email.PadroesEmail.EmailFrom.Nome = s("NOME_EMPRESA");
    email.PadroesEmail.FormaEnvio = 0;

    // 8. The printed-slip defaults.
    CaminhoExe = imagens.endsWith(u'/') ? imagens : imagens + u'/';
    CobreBemXPadroesBoletoImpresso& impresso = c.PadroesBoleto().PadroesBoletoImpresso;
    impresso.CaminhoImagensCodigoBarras = CaminhoExe;
    CaminhoExe += u"BannerCBX.gif"_s;
    impresso.ArquivoLogotipo = CaminhoExe;
    impresso.MargemSuperior = 3;
}

// Fills one document from the current row. The order matters towards the end: the flags are
// cleared, then the instruction text is expanded, and only then is the discount decided.
void TF_eDocImpressaoBoleto::PreencherDocumentoCobreBemX()
{
    const db::Dataset& q = *Q_Impressao_Boleto_Laser;
    auto f = [&q](const char* nome) -> db::Field& { return q.fieldByName(QString::fromLatin1(nome)); };
    auto s = [&f](const char* nome) { return f(nome).asString(); };
    CobreBemXContaCorrente& c = *CobreBemX;

    // 1, 2. The documents and the bank's layout.
    c.DocumentosCobranca().Clear();
    const db::Result html = db::Database::byName(u"Data_Base"_s).connection().exec(
        u"SELECT HTML_BOLETO_COBREBEMX FROM TALMO_FIN.BANCO WHERE CODIGO_BANCO = $1"_s, {f("CODIGO_BANCO").asInteger()});
    const QString layout = html.rowCount() && !html.isNull(0, 0) ? html.value(0, 0).toString() : QString();
    CobreBemXPadroesBoletoImpresso& impresso = c.PadroesBoleto().PadroesBoletoImpresso;
    // A bank with its own HTML gets the customised receipt; a missing row, a null or an empty text
    // falls back to the standard layout with no custom HTML.
    if (!layout.isEmpty()) {
        impresso.LayoutBoleto = u"PadraoReciboPersonalizado"_s;
        impresso.HTMLReciboPersonalizado = layout;
    } else {
        impresso.LayoutBoleto = u"CarnetReciboTopo"_s;
        impresso.HTMLReciboPersonalizado.clear();
    }

    // 3. The document and the payer.
    CobreBemXDocumento& d = c.DocumentosCobranca().Add();
    QString numero = s("NUMERO_DOCUMENTO");
    // These are the characters Windows forbids in file names; "1234/01" becomes "1234-01".
    for (QChar ch : u"\"*/:<>?\\|"_s)
        numero.replace(ch, u'-');
    d.NumeroDocumento = numero;
    d.NomeSacado = s("NOME_CLIENTE");
    // Only "F" goes in as CPF; any other value, blank included, goes in as CNPJ. Both come from
    // the same column.
    if (s("TIPO_INSCRICAO") == u"F"_s)
        d.CPFSacado = s("CNPJ_CLIENTE");
    else
        d.CNPJSacado = s("CNPJ_CLIENTE");
    d.EnderecoSacado = s("ENDERECO");
    d.BairroSacado = s("BAIRRO");
    d.CidadeSacado = s("CIDADE");
    d.EstadoSacado = s("UF");
    d.CepSacado = s("CEP");

    // 4-7. Dates, values, interest and fine.
    const QString hoje = QDate::currentDate().toString(u"dd/MM/yyyy"_s);
    d.DataDocumento = hoje;
    // A null due date leaves the component's field untouched instead of being formatted as a date.
    if (!f("DATA_VENCIMENTO").isNull())
        d.DataVencimento = f("DATA_VENCIMENTO").asDate().toString(u"dd/MM/yyyy"_s);
    d.DataProcessamento = hoje;
    d.ValorDocumento = f("VALOR").asFloat();
    if (Calculo_Mora != u"METODO_C"_s)
        d.ValorJurosDiaAtraso = f("MORA_DIARIA").asFloat();
    d.PercentualJurosDiaAtraso = 0;
    // The same MULTA column has two meanings: a value of 2 is an amount of 2.00 unless
    // Calculo_Multa is METODO_A, when it is 2 percent.
    if (Calculo_Multa != u"METODO_A"_s)
        d.valorMultaAtraso = f("MULTA").asFloat();
    else
        d.PercentualMultaAtraso = f("MULTA").asFloat();
    d.ValorOutrosAcrescimos = 0;
    d.PadroesBoleto.Demonstrativo.clear();

    // 8. The instruction text of the bank (or correspondent) and account, its variables for value option 0.
    novoTituloBoleto();
    // Cleared for each title because the discount below is granted only while this is 0 after the
    // text has been expanded; a value left by an earlier title would suppress it.
    ObservacaoValorAbatimento = 0;
    ObservacaoDiasProtesto = 0;
    // The correspondent bank takes precedence, and a null or blank one falls back to Codigo_Banco.
    // The text is converted to a number, so "001" is looked up as 1.
    const QString correspondente = Banco_Correspondente.isNull() ? QString() : Banco_Correspondente.toString().trimmed();
    // Closing first forces a fresh read outside a run, where abrirComParametros could otherwise
    // keep the old result for equal keys.
    if (!emExecucao_)
        Q_Observacao_Banco->close();
    abrirComParametros(*Q_Observacao_Banco,
                       {{u"BANCO"_s, correspondente.isEmpty() ? qint64(Codigo_Banco) : correspondente.toLongLong()},
                        {u"SEQUENCIAL_CONTA_CORRENTE"_s, f("SEQ_CONTA_CORRENTE_DEFAULT").value()}});
    QString texto;
    const db::Field& observacao = Q_Observacao_Banco->fieldByName(u"OBSERVACAO_BOLETO"_s);
    // Without an observation the text stays empty, and the variables flag keeps the value of the
    // newly made gbBoleto.
    if (!observacao.isNull()) {
        gbBoleto->GeraObsevacaoPadraoVariaveis =
            int(Q_Observacao_Banco->fieldByName(u"GERAR_OBS_PADRAO_VARIAVEIS"_s).asInteger());
        texto = observacao.asString();
        substituirVariaveis(texto, 0);
    }
    if (!emExecucao_)
        Q_Observacao_Banco->close();
    d.PadroesBoleto.InstrucoesCaixa = texto;

    // 9, 10. Discount, the payer's e-mail entry, the processing switches.
    d.ValorDesconto = Q_Parametros->fieldByName(u"DESCONTO_ABATIMENTO_BOLETO"_s).asInteger() == 1
                              && ObservacaoValorAbatimento == 0
                          ? f("DESCONTO_ABATIMENTO").asFloat()
                          : 0;
    // The payer's entry carries the name but a blank address.
    CobreBemXEnderecoEmail& endereco = d.EnderecosEmailSacado.Add();
    endereco.Nome = d.NomeSacado;
    endereco.Endereco.clear();
    d.ControleProcessamentoDocumento = CobreBemXControleProcessamento{};

    // 11, 12. The own number (bank 104's already without its first character).
    d.NossoNumero = NumeroBoletoTitulo;
    // The condition means "not longer than the mask". With a mask of 10, a 10-character number has
    // its check digit calculated, while an 11-character one is left as it is.
    if (!d.NossoNumero.isEmpty() && d.NossoNumero.size() < c.MascaraNossoNumero() + 1)
        d.CalculaDacNossoNumero = true;
    bool numerico = false;
    const double valorNosso = d.NossoNumero.trimmed().toDouble(&numerico);
    // Text such as "12A" raises a conversion error. Blank text is let through here so that the
    // next test can refuse it, together with zeros such as "000", as a rule failure.
    if (!d.NossoNumero.trimmed().isEmpty() && !numerico)
        throw frame::ConversionError(u"'%1' não é um número válido"_s.arg(d.NossoNumero));
    if (d.NossoNumero.trimmed().isEmpty() || valorNosso == 0)
        falhaRegra(u"Nosso Número em branco ou Inválido ("_s + d.NossoNumero + u")"_s);
}

} // namespace finance::slips
