/*
 * Writes and reads bank 104's collection files of 240-column records. A remittance is a file
 * header, a batch header, a P and a Q record for each title and two trailers, every record joined
 * from fields in column order. A return is checked at its headers first; then each T record, with
 * the U record right behind it if there is one, becomes a title. The smaller functions translate
 * codes, dates and terms between the engine's values and the bank's.
 */
#include "finance/slips/engine/cnab/cnab240_104.h"
#include "finance/slips/engine/boleto_erro.h"
#include "finance/slips/engine/boleto_objetos.h"
#include "finance/slips/engine/boleto_texto.h"
#include "finance/slips/engine/cnab/cnab_arquivo.h"

using namespace Qt::StringLiterals;

namespace finance::slips::cnab {
namespace {

const QString kBanco = u"104"_s;
const QString kNome = u"Caixa Econ. Federal"_s;

QString N(const QString& v, int w) { return numerico(v, w); }
QString T(const QString& v, int w) { return texto(v, w); }
QString R(const QString& r) { return registro(r, 240); }

QString inscricaoCabecalho(TTipoInscricao t)
{
    return t == tiPessoaFisica ? u"1"_s : t == tiPessoaJuridica ? u"2"_s : u"3"_s;
}
// Differs from inscricaoCabecalho only in the code for other types, 9 instead of 3, so the two
// cannot be merged.
QString inscricaoPagador(TTipoInscricao t)
{
    return t == tiPessoaFisica ? u"1"_s : t == tiPessoaJuridica ? u"2"_s : u"9"_s;
}

// The agency/account digit.
QString digitoK(const TgbContaBancaria& c)
{
    // The account's 12 columns decide which weights the agency's digits meet, so the widths are
    // part of the calculation. For "01234" and "000000000568" the weighted sum is 124, the
    // remainder 3 and the digit 8.
    return DigitoModulo11(N(c.CodigoAgencia, 5) + N(c.NumeroConta, 12), 9, false);
}

// Compares the code after bringing it to three columns, and names the title by its own number in
// the error.
void confereBanco(const TgbTitulo& t)
{
    if (N(t.Cedente().ContaBancaria().Banco().Codigo(), 3) != kBanco)
        throw ErroBoleto(
            u"O título (Nosso Número: %1) não pertence ao banco %2 (%3)"_s.arg(t.NossoNumero, kBanco, kNome));
}

// Commands without a code here, such as toRemessaDebitarEmConta, and every return occurrence end
// in the default branch. That branch returns no value, so the function relies on
// ocorrenciaInvalida not coming back. Two different commands share code 31.
QString movimento(const TgbTitulo& t)
{
    switch (t.TipoOcorrencia) {
    case toRemessaRegistrar: return u"01"_s;
    case toRemessaBaixar: return u"02"_s;
    case toRemessaConcederAbatimento: return u"04"_s;
    case toRemessaCancelarAbatimento: return u"05"_s;
    case toRemessaAlterarVencimento: return u"06"_s;
    case toRemessaConcederDesconto: return u"07"_s;
    case toRemessaCancelarDesconto: return u"08"_s;
    case toRemessaProtestar: return u"09"_s;
    case toRemessaCancelarInstrucaoProtesto: return u"10"_s;
    case toRemessaDispensarJuros:
    case toRemessaAlterarNomeEnderecoSacado: return u"31"_s;
    default: ocorrenciaInvalida(t);
    }
}

// The codes do not follow the enumeration's order (edCheque is ordinal 2 but code 01), so the
// table is searched by value. A kind without an entry, such as edAluguel or edWarrant, gives 99.
QString especie(TEspecieDocumento e)
{
    static const struct {
        TEspecieDocumento e;
        const char* codigo;
    } kEspecies[] = {{edCheque, "01"},
                     {edDuplicataMercantil, "02"},
                     {edDuplicataMercantialIndicacao, "03"},
                     {edDuplicataServico, "04"},
                     {edDuplicataServicoIndicacao, "05"},
                     {edDuplicataRural, "06"},
                     {edLetraCambio, "07"},
                     {edNotaCreditoComercial, "08"},
                     {edNotaCreditoExportacao, "09"},
                     {edNotaCreditoIndustrial, "10"},
                     {edNotaCreditoRural, "11"},
                     {edNotaPromissoria, "12"},
                     {edNotaPromissoriaRural, "13"},
                     {edTriplicataMercantil, "14"},
                     {edTriplicataServico, "15"},
                     {edNotaSeguro, "16"},
                     {edRecibo, "17"},
                     {edFatura, "18"},
                     {edNotaDebito, "19"},
                     {edApoliceSeguro, "20"},
                     {edMensalidadeEscolar, "21"},
                     {edParcelaConsorcio, "22"}};
    for (const auto& k : kEspecies)
        if (k.e == e)
            return QString::fromLatin1(k.codigo);
    return u"99"_s;
}

// Several codes may share one occurrence, as 3 and 30 or 6 and 17. An unknown code becomes
// toRetornoOutrasOcorrencias instead of an error, so one unfamiliar movement does not stop the
// reading.
TTipoOcorrencia ocorrencia(int codigo)
{
    switch (codigo) {
    case 2: return toRetornoRegistroConfirmado;
    case 3:
    case 30: return toRetornoRegistroRecusado;
    case 6:
    case 17: return toRetornoLiquidado;
    case 9: return toRetornoBaixado;
    case 12: return toRetornoRecebimentoInstrucaoConcederAbatimento;
    case 13: return toRetornoRecebimentoInstrucaoCancelarAbatimento;
    case 14: return toRetornoRecebimentoInstrucaoAlterarVencimento;
    case 19: return toRetornoRecebimentoInstrucaoProtestar;
    case 20: return toRetornoRecebimentoInstrucaoSustarProtesto;
    case 23: return toRetornoEncaminhadoACartorio;
    case 24: return toRetornoRetiradoDeCartorio;
    case 25: return toRetornoProtestado;
    case 26: return toRetornoComandoRecusado;
    case 27: return toRetornoRecebimentoInstrucaoAlterarDados;
    case 28: return toRetornoDebitoTarifas;
    case 36: return toRetornoRecebimentoInstrucaoConcederDesconto;
    case 37: return toRetornoRecebimentoInstrucaoCancelarDesconto;
    case 43: return toRetornoProtestoOuSustacaoEstornado;
    case 44: return toRetornoBaixaOuLiquidacaoEstornada;
    case 45: return toRetornoDadosAlterados;
    default: return toRetornoOutrasOcorrencias;
    }
}

// Without a default branch a compiler can warn about an enumerator added later. ebBancoNaoReemite
// leaves the switch for the final return, which also serves a value outside the enumeration.
QString emissao(TEmissaoBoleto e)
{
    switch (e) {
    case ebBancoEmite: return u"11"_s;
    case ebClienteEmite: return u"22"_s;
    case ebBancoReemite: return u"41"_s;
    case ebBancoNaoReemite: break;
    }
    return u"52"_s;
}

// Columns follow from the sum of the widths before them, so changing one width shifts the rest of
// the record. Agency at 53-57, account at 59-70, name at 73-102 and the "1" at 143 stand where
// LerRetornoCNAB240 reads them; a return has "2" at 143.
QString cabecalhoArquivo(const TgbCobranca& c, const TgbTitulo& t)
{
    const TgbCedente& ced = t.Cedente();
    const TgbContaBancaria& conta = ced.ContaBancaria();
    // An invalid time formats as an empty string, and the justification turns it into six zeros,
    // which keeps the later columns in place.
    return R(kBanco + u"0000"_s + u"0"_s + brancos(9) + inscricaoCabecalho(ced.TipoInscricao) + N(ced.NumeroCPFCGC, 14)
             + N(ced.CodigoCedente, 16) + brancos(4) + N(conta.CodigoAgencia, 5) + N(conta.DigitoAgencia, 1)
             + N(conta.NumeroConta, 12) + N(conta.DigitoConta, 1) + digitoK(conta) + T(ced.Nome, 30)
             + T(u"CAIXA ECONOMICA FEDERAL"_s, 30) + brancos(10) + u"1"_s + ddmmaaaa(c.DataArquivo.date())
             + c.DataArquivo.time().toString(u"hhmmss"_s).rightJustified(6, u'0')
             + N(QString::number(c.NumeroArquivo), 6) + u"030"_s + u"00000"_s + brancos(20)
             + T(c.TipoMovimento == tmRemessaTeste ? u"REMESSA-TESTE"_s : QString(), 20) + brancos(29));
}

// The registration number takes 15 columns here against 14 in the file header, so agency and
// account sit one column further right, from 54 on. The file number at 184-191 and the date at
// 192-199 are where the return's batch header is read too.
QString cabecalhoLote(const TgbCobranca& c, const TgbTitulo& t)
{
    const TgbCedente& ced = t.Cedente();
    const TgbContaBancaria& conta = ced.ContaBancaria();
    return R(kBanco + u"0001"_s + u"1"_s + u"R"_s + u"01"_s + u"00"_s + u"020"_s + brancos(1)
             + inscricaoCabecalho(ced.TipoInscricao) + N(ced.NumeroCPFCGC, 15) + N(ced.CodigoCedente, 16) + brancos(4)
             + N(conta.CodigoAgencia, 5) + T(conta.DigitoAgencia, 1) + N(conta.NumeroConta, 12)
             + T(conta.DigitoConta, 1) + digitoK(conta) + T(ced.Nome, 30) + brancos(80)
             + N(QString::number(c.NumeroArquivo), 8) + ddmmaaaa(c.DataArquivo.date()) + brancos(41));
}

// "1" and the days from the due date when the date is later, else the other code and zeros.
QString prazo(const QDate& vencimento, const QDate& data, int largura, const QString& semPrazo)
{
    // The later-date test keeps the day count above zero. For protest, due on the 10th and dated
    // the 15th gives "1" and 5 days in two columns; the same day or an invalid date gives "300".
    if (data.isValid() && vencimento.isValid() && data > vencimento)
        return u"1"_s + N(QString::number(vencimento.daysTo(data)), largura);
    return semPrazo + QString(largura, u'0');
}

QString segmentoP(const TgbTitulo& t, int sequencia)
{
    return registroTitulo(t, [&] {
        const TgbContaBancaria& conta = t.Cedente().ContaBancaria();
        // A negative amount is not "none": centavos refuses it.
        const QString juros = !t.ValorMoraJuros.isZero()
                                  ? u"1"_s + ddmmaaaa(t.DataMoraJuros) + centavos(t.ValorMoraJuros, 15)
                                  : u"4"_s + u"00000000"_s + QString(15, u'0');
        // Interest and discount each fill 24 columns in both branches (code 1, date 8, amount 15),
        // so the fields behind them stay put with or without an amount. The code for none differs:
        // 4 for interest, 0 for discount.
        const QString desconto = !t.ValorDesconto.isZero()
                                     ? u"1"_s + ddmmaaaa(t.DataDesconto) + centavos(t.ValorDesconto, 15)
                                     : u"0"_s + u"00000000"_s + QString(15, u'0');
        // The bank's own number lands at 41-57, the columns the T record is read from. SeuNumero
        // goes in twice, in 11 columns at 63-73 and in 25 at 196-220. The protest term fills
        // 221-223 and the write-off term 224-227, whose count is one digit wider.
        return R(kBanco + u"0001"_s + u"3"_s + N(QString::number(sequencia), 5) + u"P"_s + brancos(1) + movimento(t)
                 + N(conta.CodigoAgencia, 5) + T(conta.DigitoAgencia, 1) + N(conta.NumeroConta, 12)
                 + T(conta.DigitoConta, 1) + digitoK(conta) + brancos(3) + N(t.NossoNumero, 17) + u"111"_s
                 + emissao(t.EmissaoBoleto) + N(t.SeuNumero, 11) + brancos(4) + ddmmaaaa(t.DataVencimento)
                 + valorDocumento(t.ValorDocumento, 15) + u"00000"_s + brancos(1) + especie(t.EspecieDocumento)
                 + (t.AceiteDocumento == adSim ? u"A"_s : u"N"_s) + ddmmaaaa(t.DataDocumento) + juros + desconto
                 + centavos(t.ValorIOF, 15) + centavos(t.ValorAbatimento, 15) + T(t.SeuNumero, 25)
                 + prazo(t.DataVencimento, t.DataProtesto, 2, u"3"_s) + prazo(t.DataVencimento, t.DataBaixa, 3, u"2"_s)
                 + u"09"_s + brancos(11));
    });
}

// Completes the P record of the same title: it repeats the movement code, so both records order
// the same operation, and adds the payer.
QString segmentoQ(const TgbTitulo& t, int sequencia)
{
    const TgbPessoa& s = t.Sacado();
    const TgbEndereco& e = s.Endereco();
    return registroTitulo(t, [&] {
        // Street, number and complement share one field of 40 columns. The postal code is filled
        // on the right, so "01310" becomes "01310000".
        return R(kBanco + u"0001"_s + u"3"_s + N(QString::number(sequencia), 5) + u"Q"_s + brancos(1) + movimento(t)
                 + inscricaoPagador(s.TipoInscricao) + N(s.NumeroCPFCGC, 15) + T(s.Nome, 40)
                 + T(e.Rua + u" "_s + e.Numero + u" "_s + e.Complemento, 40) + T(e.Bairro, 15)
                 + AjustarCampo(e.CEP, 8, true, u'0') + T(e.Cidade, 15) + AjustarCampo(e.Estado, 2, false, u' ')
                 + u"0"_s + QString(15, u'0') + brancos(71));
    });
}

} // namespace

bool GerarRemessaCNAB240(TgbCobranca& cobranca, QStringList& remessa)
{
    // Cleared first and assigned at the end, so an exception on the way leaves the caller an empty
    // list, not half a file. The result is never false: a refusal comes as an exception.
    remessa.clear();
    const TgbTituloList& titulos = cobranca.Titulos();
    if (titulos.Count() == 0)
        throw ErroBoleto(u"Não há títulos para gerar remessa"_s);
    // The first title supplies the beneficiary and account of both headers, so its bank is checked
    // before they are built. The loop checks every title again, and one from another bank stops
    // the whole file.
    confereBanco(titulos[0]);
    QStringList linhas{registroTitulo(titulos[0], [&] { return cabecalhoArquivo(cobranca, titulos[0]); }),
                       registroTitulo(titulos[0], [&] { return cabecalhoLote(cobranca, titulos[0]); })};
    for (int i = 0; i < titulos.Count(); ++i) {
        confereBanco(titulos[i]);
        // Numbers run through the batch, two to a title: the first title gets 1 and 2, the second
        // 3 and 4.
        linhas << segmentoP(titulos[i], 2 * i + 1) << segmentoQ(titulos[i], 2 * i + 2);
    }
    // The batch count leaves out the file header but includes this trailer, which is not in the
    // list yet, so the two cancel out and the size fits as it is: one title gives 4 (batch header,
    // P, Q, trailer).
    linhas << R(kBanco + u"0001"_s + u"5"_s + brancos(9) + N(QString::number(linhas.size()), 6) + u"000000"_s
                + QString(17, u'0') + brancos(23) + u"000000"_s + QString(17, u'0') + brancos(148));
    // The file count takes in all the records, hence 1 more for this one: 6 for a single title.
    linhas << R(kBanco + u"9999"_s + u"9"_s + brancos(9) + u"000001"_s + N(QString::number(linhas.size() + 1), 6)
                + brancos(211));
    remessa = linhas;
    return true;
}

bool LerRetornoCNAB240(TgbCobranca& cobranca, const QStringList& retorno)
{
    iniciarLeitura(cobranca, retorno, 240);
    const LeitorRegistro h(retorno.first(), 1);
    if (h.texto(143, 143) != u"2"_s)
        throw ErroBoleto(cobranca.NomeArquivo + u" não é um arquivo de retorno de cobrança com layout CNAB240"_s);
    if (h.texto(1, 3) != kBanco)
        throw ErroBoleto(u"Este não é um retorno de cobrança do banco %1 - %2"_s.arg(kBanco, kNome));
    if (h.texto(8, 8) != u"0"_s)
        throw ErroBoleto(
            u"Este não é um registro HEADER válido para arquivo de retorno de cobrança com layout CNAB240"_s);
    // QList::value gives an empty string when there is no second line, where at would be out of
    // range; the test of the batch mark then deals with it.
    const LeitorRegistro lote(retorno.value(1), 2);
    if (lote.texto(9, 11) != u"T01"_s)
        throw ErroBoleto(u"Este não é um lote de retorno de cobrança"_s);
    conferirRetorno240(retorno);
    // Set only once the checks above have passed. The batch header is read for a date alone, so
    // the time becomes midnight.
    cobranca.NumeroArquivo = lote.inteiro(184, 191, true);
    cobranca.DataArquivo = QDateTime(lote.data(192, 199), QTime(0, 0));

    lerTitulos(cobranca, [&] {
        // Starts behind the two headers and stops before the two trailers: a file of 8 lines has
        // its details at indexes 2 to 5. The readers get i + 1, the line number counted from 1.
        int i = 2;
        while (i < retorno.size() - 2) {
            const LeitorRegistro t(retorno.at(i), i + 1);
            if (t.texto(14, 14) != u"T"_s) {
                // A record of another kind (a segment not read here) is stepped over.
                ++i;
                continue;
            }
            // Each title starts from a cleared work title: a T without its U has no amounts.
            TgbTitulo titulo;
            TgbCedente& ced = titulo.Cedente();
            TgbContaBancaria& conta = ced.ContaBancaria();
            // The beneficiary comes from the file header and is the same for every title. The cast
            // takes the number as an ordinal, so it depends on the order of TTipoInscricao.
            ced.TipoInscricao = TTipoInscricao(tipoInscricaoLido(h.texto(18, 18)));
            ced.NumeroCPFCGC = h.texto(19, 32).trimmed();
            ced.CodigoCedente = h.texto(33, 48).trimmed();
            conta.Banco().setCodigo(kBanco);
            conta.CodigoAgencia = h.texto(53, 57).trimmed();
            conta.DigitoAgencia = h.texto(58, 58).trimmed();
            conta.NumeroConta = h.texto(59, 70).trimmed();
            conta.DigitoConta = h.texto(71, 71).trimmed();
            ced.Nome = h.texto(73, 102).trimmed();
            titulo.TipoOcorrencia = ocorrencia(t.inteiro(16, 17));
            // These are the T record's own columns and match the P record only in part: the bank's
            // own number is at 41-57 in both, but the due date is at 74-81 here and at 78-85
            // there.
            titulo.NossoNumero = t.texto(41, 57).trimmed();
            titulo.SeuNumero = t.texto(59, 69).trimmed();
            titulo.DataVencimento = t.data(74, 81);
            titulo.ValorDocumento = t.valor(82, 96);
            titulo.Sacado().TipoInscricao = TTipoInscricao(tipoInscricaoLido(t.texto(133, 133)));
            titulo.Sacado().NumeroCPFCGC = t.texto(134, 148).trimmed();
            titulo.Sacado().Nome = t.texto(149, 188).trimmed();
            titulo.ValorDespesaCobranca = t.valor(199, 213);
            titulo.MotivoRejeicaoComando = t.texto(214, 223).trimmed();
            ++i;
            // The bound is tested first, so a T at the end neither reads past the list nor takes a
            // trailer for its U. When the next record is not a U, i stays on it and the outer loop
            // judges it afresh, so two T records in a row give two titles.
            if (i < retorno.size() - 2 && posicoes(retorno.at(i), 14, 14) == u"U"_s) {
                const LeitorRegistro u(retorno.at(i), i + 1);
                titulo.ValorMoraJuros = u.valor(18, 32);
                titulo.ValorDesconto = u.valor(33, 47);
                titulo.ValorAbatimento = u.valor(48, 62);
                titulo.ValorIOF = u.valor(63, 77);
                titulo.ValorOutrasDespesas = u.valor(108, 122);
                titulo.ValorOutrosCreditos = u.valor(123, 137);
                titulo.DataCredito = u.data(146, 153);
                ++i;
            }
            // Added after the look for a U, so the title goes in with its amounts when they exist.
            cobranca.Titulos().Add(titulo);
        }
    });
    return true;
}

} // namespace finance::slips::cnab
