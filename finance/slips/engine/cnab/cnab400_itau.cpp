/*
 * Builds and reads 400-character collection records for the bank whose code and name the caller
 * passes in. The writer turns the titles into a header, one type 1 detail per title and a trailer,
 * numbered in positions 395-400. The reader checks the return as a whole and then turns its type 1
 * lines back into titles. Small mapping functions translate between enumerations and two-digit
 * codes, separately for each direction. The field widths must add up to 400, which registro
 * verifies, so widening one field means narrowing another. Errors leave as exceptions, with no
 * partial remittance or titles handed out.
 */
#include "finance/slips/engine/cnab/cnab400_itau.h"
#include "finance/slips/engine/boleto_erro.h"
#include "finance/slips/engine/boleto_objetos.h"
#include "finance/slips/engine/boleto_texto.h"
#include "finance/slips/engine/cnab/cnab_arquivo.h"
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace finance::slips::cnab {
namespace {

QString NItau(const QString& v, int w) { return numerico(v, w); }
QString TItau(const QString& v, int w) { return texto(v, w); }
QString inscricao(TTipoInscricao t) { return inscricao2(t); }

// Only the occurrences listed here have a remittance command. The default branch needs no return
// because ocorrenciaInvalida always throws, so a title still carrying a return occurrence stops
// the whole remittance.
QString comando(const TgbTitulo& t)
{
    switch (t.TipoOcorrencia) {
    case toRemessaRegistrar: return u"01"_s;
    case toRemessaBaixar: return u"02"_s;
    case toRemessaConcederAbatimento: return u"04"_s;
    case toRemessaCancelarAbatimento: return u"05"_s;
    case toRemessaAlterarVencimento: return u"06"_s;
    case toRemessaAlterarNumeroControle: return u"08"_s;
    case toRemessaProtestar: return u"09"_s;
    case toRemessaCancelarInstrucaoProtesto: return u"18"_s;
    case toRemessaDispensarJuros: return u"47"_s;
    default: ocorrenciaInvalida(t);
    }
}

// Several kinds share one code, so the mapping cannot be inverted exactly: edNotaPromissoriaRural
// is sent as "02", and especieRetorno reads 2 back as edNotaPromissoria.
QString especieItau(TEspecieDocumento e)
{
    switch (e) {
    case edDuplicataMercantil:
    case edDuplicataMercantialIndicacao: return u"01"_s;
    case edNotaPromissoria:
    case edNotaPromissoriaRural: return u"02"_s;
    case edNotaSeguro: return u"03"_s;
    case edMensalidadeEscolar: return u"04"_s;
    case edRecibo: return u"05"_s;
    case edContrato: return u"06"_s;
    case edCosseguros: return u"07"_s;
    case edDuplicataServico:
    case edDuplicataServicoIndicacao: return u"08"_s;
    case edLetraCambio: return u"09"_s;
    case edNotaDebito: return u"13"_s;
    default: return u"99"_s;
    }
}

TTipoOcorrencia ocorrenciaItau(int codigo)
{
    switch (codigo) {
    case 2: return toRetornoRegistroConfirmado;
    case 3: return toRetornoRegistroRecusado;
    case 6:
    case 8: return toRetornoLiquidado;
    case 9: return toRetornoBaixado;
    case 11: return toRetornoTituloEmSer;
    case 12: return toRetornoAbatimentoConcedido;
    case 13: return toRetornoAbatimentoCancelado;
    case 14: return toRetornoVencimentoAlterado;
    case 16:
    case 17: return toRetornoComandoRecusado;
    case 19: return toRetornoRecebimentoInstrucaoProtestar;
    case 20: return toRetornoRecebimentoInstrucaoSustarProtesto;
    case 23: return toRetornoEncaminhadoACartorio;
    case 32: return toRetornoProtestado;
    case 34:
    case 45: return toRetornoDespesasProtesto;
    case 35:
    case 46: return toRetornoDespesasSustacaoProtesto;
    default: break;
    }
    // The tariff codes come in ranges that do not overlap the cases above. For example, 29 falls
    // in 26-30 and is a tariff debit, while 31 is in no range and ends as another occurrence.
    if ((codigo >= 26 && codigo <= 30) || codigo == 33 || (codigo >= 36 && codigo <= 44) || codigo == 48
        || (codigo >= 51 && codigo <= 56))
        return toRetornoDebitoTarifas;
    return toRetornoOutrasOcorrencias;
}

TEspecieDocumento especieRetorno(int codigo)
{
    switch (codigo) {
    case 1: return edDuplicataMercantil;
    case 2: return edNotaPromissoria;
    case 3: return edNotaSeguro;
    case 4: return edMensalidadeEscolar;
    case 5: return edRecibo;
    case 6: return edContrato;
    case 7: return edCosseguros;
    case 8: return edDuplicataServico;
    case 9: return edLetraCambio;
    case 13: return edNotaDebito;
    default: return edOutros;
    }
}

// The cnab:: qualifier is needed: inside this unnamed namespace the plain name finds only this
// one-argument function, which hides the shared two-argument one.
QString registro(const QString& r) { return cnab::registro(r, 400); }

} // namespace

// The list of titles must not be empty, since the header is taken from the first one;
// TgbCobranca::GerarRemessa refuses an empty list before it gets here.
bool gerarRemessaCnab400Itau(TgbCobranca& cobranca, QStringList& remessa, const QString& banco, const QString& nome)
{
    remessa.clear();
    const TgbTituloList& titulos = cobranca.Titulos();
    const TgbTitulo& primeiro = titulos[0];
    const TgbContaBancaria& c0 = primeiro.Cedente().ContaBancaria();
    QStringList linhas;
    // The header's agency, account and name come from the first title, so a value that does not
    // fit is reported under that title's number.
    linhas << registroTitulo(primeiro, [&] {
        return registro(u"01REMESSA01"_s + TItau(u"COBRANCA"_s, 15) + NItau(c0.CodigoAgencia, 4) + u"00"_s
                        + NItau(c0.NumeroConta, 5) + TItau(c0.DigitoConta, 1) + brancos(8)
                        + TItau(primeiro.Cedente().Nome, 30) + NItau(banco, 3) + TItau(c0.Banco().Nome(), 15)
                        + ddmmaa(cobranca.DataArquivo.date()) + brancos(294) + u"000001"_s);
    });
    for (int i = 0; i < titulos.Count(); ++i) {
        const TgbTitulo& t = titulos[i];
        const TgbCedente& ced = t.Cedente();
        const TgbContaBancaria& c = ced.ContaBancaria();
        // Both codes are filled to three digits before they are compared, so "33" and "033" count
        // as the same bank.
        if (NItau(c.Banco().Codigo(), 3) != NItau(banco, 3))
            throw ErroBoleto(u"Titulo não pertence ao banco %1 - %2"_s.arg(banco, nome));
        const TgbPessoa& sac = t.Sacado();
        linhas << registroTitulo(t, [&] {
            // The document's amount goes through valorDocumento and must be above zero; the
            // interest, discount, IOF and rebate go through centavos and may be zero. The header
            // is record 1, so the title at index 0 is numbered 2.
            return registro(u"1"_s + inscricao(ced.TipoInscricao) + NItau(ced.NumeroCPFCGC, 14)
                            + NItau(c.CodigoAgencia, 4) + u"00"_s + NItau(c.NumeroConta, 5) + TItau(c.DigitoConta, 1)
                            + brancos(8) + TItau(t.SeuNumero, 25) + NItau(t.NossoNumero, 8) + QString(13, u'0')
                            + NItau(t.Carteira, 3) + brancos(21) + u"I"_s + comando(t) + TItau(t.NumeroDocumento, 10)
                            + ddmmaa(t.DataVencimento) + valorDocumento(t.ValorDocumento, 13) + NItau(banco, 3)
                            + u"00000"_s + especieItau(t.EspecieDocumento)
                            + (t.AceiteDocumento == adSim ? u"A"_s : u"N"_s) + ddmmaa(t.DataDocumento) + brancos(4)
                            + centavos(t.ValorMoraJuros, 13) + ddmmaa(t.DataDesconto) + centavos(t.ValorDesconto, 13)
                            + centavos(t.ValorIOF, 13) + centavos(t.ValorAbatimento, 13) + inscricao(sac.TipoInscricao)
                            + NItau(sac.NumeroCPFCGC, 14) + TItau(sac.Nome, 30) + brancos(10) + enderecoPagador400(sac)
                            + brancos(43) + NItau(QString::number(i + 2), 6));
        });
    }
    // With three titles the header is 1, the details are 2 to 4 and the trailer is Count + 2 = 5.
    // conferirRetorno400 expects the same numbering in a return.
    linhas << registro(u"9"_s + brancos(393) + NItau(QString::number(titulos.Count() + 2), 6));
    // The caller's list is filled only now, so a title that raises an error leaves it empty.
    remessa = linhas;
    return true;
}

bool lerRetornoCnab400Itau(TgbCobranca& cobranca, const QStringList& retorno, const QString& banco, const QString& nome)
{
    cobranca.Titulos().Clear();
    if (retorno.isEmpty())
        throw ErroBoleto(u"O retorno está vazio. Não há dados para processar"_s);
    // The kind of file and the bank are tested before the structure, so a file of another kind is
    // refused as such and not for a misplaced record.
    const LeitorRegistro cabecalho(retorno.first(), 1);
    if (cabecalho.texto(1, 19) != u"02RETORNO01COBRANCA"_s)
        throw ErroBoleto(cobranca.NomeArquivo + u" não é um arquivo de retorno de cobrança"_s);
    if (cabecalho.texto(77, 79) != NItau(banco, 3))
        throw ErroBoleto(u"Este não é um retorno de cobrança do banco %1 - %2"_s.arg(banco, nome));
    // Header: agency 27-30, account 33-37; detail: 18-21, 24-28.
    conferirRetorno400(retorno, {27, 30, 33, 37}, {18, 21, 24, 28});
    cobranca.DataArquivo = QDateTime(cabecalho.data(95, 100), QTime(0, 0));
    // A blank file number is read as 0 instead of being refused.
    cobranca.NumeroArquivo = cabecalho.inteiro(109, 113, true);
    const QString nomeCedente = cabecalho.texto(47, 76).trimmed();

    lerTitulos(cobranca, [&] {
        for (int i = 1; i < retorno.size() - 1; ++i) {
            const QString& linha = retorno.at(i);
            if (!linha.startsWith(u'1'))
                continue;
            // The index starts at 0 while messages count lines from 1, hence i + 1.
            const LeitorRegistro r(linha, i + 1);
            TgbTitulo t;
            TgbCedente& ced = t.Cedente();
            TgbContaBancaria& c = ced.ContaBancaria();
            // The cast relies on TTipoInscricao being ordered as natural person 0, company 1,
            // other 2, the values tipoInscricaoLido returns.
            ced.TipoInscricao = TTipoInscricao(tipoInscricaoLido(r.texto(2, 3)));
            ced.NumeroCPFCGC = r.texto(4, 17).trimmed();
            c.Banco().setCodigo(banco);
            c.CodigoAgencia = r.texto(18, 21).trimmed();
            c.NumeroConta = r.texto(24, 28).trimmed();
            // The beneficiary code and its digit are copies of the account and its digit, so those
            // two must be read first.
            ced.CodigoCedente = c.NumeroConta;
            c.DigitoConta = r.texto(29, 29).trimmed();
            ced.DigitoCodigoCedente = c.DigitoConta;
            ced.Nome = nomeCedente;
            t.SeuNumero = r.texto(38, 62).trimmed();
            t.NossoNumero = r.texto(63, 70).trimmed();
            // The return has this field at 83-85, whereas the remittance above writes it at 84-86;
            // the two layouts are not interchangeable.
            t.Carteira = r.texto(83, 85).trimmed();
            t.TipoOcorrencia = ocorrenciaItau(r.inteiro(109, 110));
            t.EspecieDocumento = especieRetorno(r.inteiro(174, 175, true));
            valoresRetorno400(r, t);
            t.DataCredito = r.data(296, 301);
            // Only the payer's name is read from the detail, so the inscription type is set to
            // other.
            t.Sacado().TipoInscricao = tiOutro;
            t.Sacado().Nome = r.texto(325, 354).trimmed();
            cobranca.Titulos().Add(t);
        }
    });
    return true;
}

} // namespace finance::slips::cnab
