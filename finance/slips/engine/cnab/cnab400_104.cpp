/*
 * Writes and reads bank 104's collection files of 400-column records. A remittance has a header
 * taken from the first title, one record of type 1 for each title and a trailer, numbered in one
 * run. A return is accepted by its header and a check of its lines, and then each type 1 record
 * becomes a title. Both directions count on the same columns for the header and the account data,
 * so a width changed in the writer must be matched in the reader.
 */
#include "finance/slips/engine/cnab/cnab400_104.h"
#include "finance/slips/engine/boleto_erro.h"
#include "finance/slips/engine/boleto_objetos.h"
#include "finance/slips/engine/boleto_texto.h"
#include "finance/slips/engine/cnab/cnab_arquivo.h"

using namespace Qt::StringLiterals;

namespace finance::slips::cnab {
namespace {

const QString kBanco400 = u"104"_s;
const QString kNome400 = u"Caixa Econ. Federal"_s;

QString N400(const QString& v, int w) { return numerico(v, w); }
QString T400(const QString& v, int w) { return texto(v, w); }
QString R400(const QString& r) { return registro(r, 400); }

// The numbers are this layout's own: code 2 is a write-off here but a confirmed registration in
// the CNAB 240 return, so the two tables cannot be shared.
TTipoOcorrencia ocorrencia400(int codigo)
{
    switch (codigo) {
    case 1: return toRetornoRegistroConfirmado;
    case 2:
    case 23:
    case 24: return toRetornoBaixado;
    case 3: return toRetornoAbatimentoConcedido;
    case 4: return toRetornoAbatimentoCancelado;
    case 5: return toRetornoVencimentoAlterado;
    case 20: return toRetornoTituloEmSer;
    case 21:
    case 22: return toRetornoLiquidado;
    case 25: return toRetornoProtestado;
    case 26: return toRetornoEncaminhadoACartorio;
    case 27: return toRetornoProtestoSustado;
    case 28:
    case 29: return toRetornoProtestoOuSustacaoEstornado;
    case 31:
    case 32: return toRetornoDebitoTarifas;
    case 33: return toRetornoBaixaOuLiquidacaoEstornada;
    case 99: return toRetornoRegistroRecusado;
    default: break;
    }
    // Codes 6 to 12 and 30 fall together as changed data: 8 gives toRetornoDadosAlterados, while
    // 13 goes on to toRetornoOutrasOcorrencias.
    if ((codigo >= 6 && codigo <= 12) || codigo == 30)
        return toRetornoDadosAlterados;
    return toRetornoOutrasOcorrencias;
}

} // namespace

bool GerarRemessaCNAB400(TgbCobranca& cobranca, QStringList& remessa)
{
    // Filled only after the trailer is built, so a title refused halfway leaves the caller an
    // empty list.
    remessa.clear();
    const TgbTituloList& titulos = cobranca.Titulos();
    const TgbTitulo& primeiro = titulos[0];
    const TgbContaBancaria& c0 = primeiro.Cedente().ContaBancaria();
    QStringList linhas;
    linhas << registroTitulo(primeiro, [&] {
        // Agency at 27-30, account at 31-41, name at 47-76, bank at 77-79, date at 95-100 and file
        // number at 390-394 are the columns LerRetornoCNAB400 takes from a return's header.
        return R400(u"01REMESSA01"_s + T400(u"COBRANCA"_s, 15) + N400(c0.CodigoAgencia, 4) + N400(c0.NumeroConta, 11)
                    + T400(c0.DigitoConta, 1) + brancos(4) + T400(primeiro.Cedente().Nome, 30) + kBanco400
                    + T400(u"C ECON FEDERAL"_s, 15) + ddmmaa(cobranca.DataArquivo.date()) + brancos(289)
                    + N400(QString::number(cobranca.NumeroArquivo), 5) + u"000001"_s);
    });
    for (int i = 0; i < titulos.Count(); ++i) {
        const TgbTitulo& t = titulos[i];
        const TgbCedente& ced = t.Cedente();
        const TgbContaBancaria& c = ced.ContaBancaria();
        if (N400(c.Banco().Codigo(), 3) != kBanco400)
            throw ErroBoleto(u"Titulo não pertence ao banco %1 - %2"_s.arg(kBanco400, kNome400));
        // The instruction lines as one text: each line break a blank.
        QString instrucoes = t.Instrucoes.join(u"\r\n"_s);
        // The join sets a carriage return and a line feed, and each becomes a blank: lines "A" and
        // "B" end up with two blanks between them, which count towards the field's 30 columns.
        instrucoes.replace(u'\r', u' ').replace(u'\n', u' ');
        const TgbPessoa& sac = t.Sacado();
        // The own number as the slip has it: all 17 digits (the bank works its check digit out itself).
        linhas << registroTitulo(t, [&] {
            // The fields around enderecoPagador400 leave it 77 columns, 275 to 351. SeuNumero goes
            // in twice, in 19 columns at 38-56, where the return is read, and in 10 at 111-120.
            // The header is record 1, so the title at index 0 is numbered 2.
            return R400(u"1"_s + inscricao2(ced.TipoInscricao) + N400(ced.NumeroCPFCGC, 14) + N400(c.CodigoAgencia, 4)
                        + N400(c.NumeroConta, 11) + T400(c.DigitoConta, 1) + brancos(2) + u"00"_s
                        + T400(t.SeuNumero, 19) + N400(t.NossoNumero, 17) + brancos(3) + T400(instrucoes, 30)
                        + N400(t.Carteira, 2) + u"01"_s + T400(t.SeuNumero, 10) + ddmmaa(t.DataVencimento)
                        + valorDocumento(t.ValorDocumento, 13) + kBanco400 + u"00000"_s + u"09"_s + u"N"_s
                        + ddmmaa(t.DataDocumento) + brancos(4) + QString(58, u'0') + inscricao2(sac.TipoInscricao)
                        + N400(sac.NumeroCPFCGC, 14) + T400(sac.Nome, 40) + enderecoPagador400(sac) + QString(16, u'0')
                        + brancos(22) + u"0000"_s + u"1"_s + N400(QString::number(i + 2), 6));
        });
    }
    // Header and trailer make the 2: with three titles the details are numbered 2 to 4 and the
    // trailer 5.
    linhas << R400(u"9"_s + brancos(393) + N400(QString::number(titulos.Count() + 2), 6));
    remessa = linhas;
    return true;
}

bool LerRetornoCNAB400(TgbCobranca& cobranca, const QStringList& retorno)
{
    iniciarLeitura(cobranca, retorno, 400);
    const LeitorRegistro h(retorno.first(), 1);
    if (h.texto(1, 19) != u"02RETORNO01COBRANCA"_s)
        throw ErroBoleto(cobranca.NomeArquivo + u" não é um arquivo de retorno de cobrança com layout CNAB400"_s);
    if (h.texto(77, 79) != kBanco400)
        throw ErroBoleto(u"Este não é um retorno de cobrança do banco %1 - %2"_s.arg(kBanco400, kNome400));
    // Header: agency 27-30, account 31-41; detail: 18-21, 22-32.
    conferirRetorno400(retorno, {27, 30, 31, 41}, {18, 21, 22, 32});
    cobranca.DataArquivo = QDateTime(h.data(95, 100), QTime(0, 0));
    cobranca.NumeroArquivo = h.inteiro(390, 394, true);
    const QString nomeCedente = h.texto(47, 76).trimmed();
    lerTitulos(cobranca, [&] {
        // Leaves out the header at index 0 and the trailer at the end; records that do not start
        // with "1" are passed over.
        for (int i = 1; i < retorno.size() - 1; ++i) {
            if (!retorno.at(i).startsWith(u'1'))
                continue;
            const LeitorRegistro r(retorno.at(i), i + 1);
            TgbTitulo t;
            TgbCedente& ced = t.Cedente();
            TgbContaBancaria& c = ced.ContaBancaria();
            c.Banco().setCodigo(kBanco400);
            // The name is taken from the header, while registration, agency and account come from
            // the title's own record, unlike the CNAB 240 reader, which takes them all from the
            // file header.
            ced.Nome = nomeCedente;
            ced.TipoInscricao = TTipoInscricao(tipoInscricaoLido(r.texto(2, 3)));
            ced.NumeroCPFCGC = r.texto(4, 17).trimmed();
            c.CodigoAgencia = r.texto(18, 21).trimmed();
            c.NumeroConta = r.texto(22, 32).trimmed();
            c.DigitoConta = r.texto(33, 33).trimmed();
            t.SeuNumero = r.texto(38, 56).trimmed();
            t.NossoNumero = r.texto(57, 73).trimmed();
            t.TipoOcorrencia = ocorrencia400(r.inteiro(80, 82));
            // The same three columns are kept as text, because ocorrencia400 merges codes: 21 and
            // 22 both become toRetornoLiquidado, and this field still tells them apart.
            t.MotivoRejeicaoComando = r.texto(80, 82);
            t.Carteira = r.texto(107, 108).trimmed();
            valoresRetorno400(r, t);
            t.DataCredito = r.data(294, 299);
            t.Sacado().Nome = r.texto(325, 354).trimmed();
            cobranca.Titulos().Add(t);
        }
    });
    return true;
}

} // namespace finance::slips::cnab
