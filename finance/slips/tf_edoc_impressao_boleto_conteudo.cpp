// The engine title of one slip, set up from the title's row of the slip data query: the bank's own rules,
// values, payer and guarantor, the instruction text with its variables, the typed line and the eight stored
// instruction lines.
#include "finance/slips/engine/boleto_objetos.h"
#include "finance/slips/tf_edoc_impressao_boleto.h"
#include "frame/routines/file_routines.h"
#include "frame/routines/number_routines.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include <QDateTime>
#include <functional>
#include "frame/routines/database_routines.h"

using namespace Qt::StringLiterals;

namespace finance::slips {
namespace {

using frame::ConexaoPrincipal;

// The first invoice and order linked to the title, and the title's customer and agent.
constexpr const char* kSqlVariaveis = R"SQL(
SELECT (SELECT NS.NOTA_SAIDA
          FROM TALMO_FIN.RELACIONAMENTO_TITULO_RECEBER R
          JOIN TALMO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA
         WHERE R.SEQUENCIAL_TITULO_RECEBER = $1
         ORDER BY R.ID_RELACIONAMENTO_TITULO_RECEB LIMIT 1) NOTA_SAIDA,
       (SELECT P.NUMERO_PEDIDO
          FROM TALMO_FIN.RELACIONAMENTO_TITULO_RECEBER R
          JOIN TALMO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = R.SEQUENCIAL_PEDIDO
         WHERE R.SEQUENCIAL_TITULO_RECEBER = $1
         ORDER BY R.ID_RELACIONAMENTO_TITULO_RECEB LIMIT 1) NUMERO_PEDIDO,
       (SELECT T.CODIGO_CLIENTE FROM TALMO_FIN.TITULO_RECEBER T WHERE T.SEQUENCIAL_TITULO_RECEBER = $1) CODIGO_CLIENTE,
       (SELECT T.CODIGO_REPRESENTANTE FROM TALMO_FIN.TITULO_RECEBER T
         WHERE T.SEQUENCIAL_TITULO_RECEBER = $1) CODIGO_REPRESENTANTE
)SQL";

// Money in the slip's texts: exact, halves rounded away from zero at the pattern's two places.
QString formato(const char* f, const db::Decimal& v)
{
    // The value is rounded first, so the pattern has no third decimal left to decide on: 3.345
    // becomes 3.35 and -3.345 becomes -3.35 before the text is made.
    return db::formatDecimal(QString::fromLatin1(f), v.rounded(2, db::Decimal::Rounding::HalfAwayFromZero));
}

// "0000000"-style: the number written with at least that many digits.
QString comZeros(const QString& texto, int digitos)
{
    // Reading the text as a number drops its own leading zeros before the padding: "000000012345"
    // at 9 digits gives "000012345". A number longer than the width is kept whole. Text that is
    // not a number is padded as it stands, and an empty text gives nothing but zeros.
    const QString t = texto.trimmed();
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    return ok ? QString::number(n).rightJustified(digitos, u'0') : t.rightJustified(digitos, u'0');
}

// The stored instruction lines: the sentences of the text (up to and including each "."), trimmed and cut to
// 70 characters; without a text, the entries of the engine's instructions.
QStringList oitoLinhasConteudo(QString texto, const QStringList& instrucoes)
{
    QStringList linhas;
    if (!texto.trimmed().isEmpty()) {
        // Line breaks go first, so a sentence that runs over several lines of the stored text
        // stays one entry. The parameter is a copy, and the loop may use it up without touching
        // the caller's text.
        texto.remove(u'\r').remove(u'\n');
        for (int i = 0; i < 8; ++i) {
            // The "." alone ends a sentence: "Multa 2%. Juros 1%. Fim" gives two lines and "Fim"
            // is not kept. A text without a "." gives no sentence, and all eight lines end up
            // empty.
            const qsizetype ponto = texto.indexOf(u'.');
            if (ponto < 0)
                break;
            // Trimming comes before the cut, so the blank that follows the previous "." does not
            // use up one of the 70 characters.
            linhas << texto.left(ponto + 1).trimmed().left(70);
            texto = texto.mid(ponto + 1);
        }
    } else {
        for (int i = 0; i < 8 && i < instrucoes.size(); ++i)
            linhas << instrucoes[i].left(70);
    }
    // Short results are filled up with empty strings, so a caller can read positions 0 to 7
    // without checking the size.
    while (linhas.size() < 8)
        linhas << QString();
    return linhas;
}

} // namespace

// The title query must stand on the title's row, with the beneficiary, agency and parameter
// queries open and members such as Codigo_Banco, Metodo_Faturamento and NumeroBoletoTitulo already
// set. The steps build on each other: later ones read back fields set earlier on the title object.
// OpcaoValor 2 leaves out discount and interest, except on the laser print, which ignores that
// option there. Conteudo is filled only when ImpressaoLaser is false.
void TF_eDocImpressaoBoleto::PreencherTituloBoleto(int OpcaoValor, ConteudoBoleto& Conteudo, bool ImpressaoLaser)
{
    const db::Dataset& r = *Q_Impressao_Boleto_Laser;
    auto f = [&r](const char* nome) -> db::Field& { return r.fieldByName(QString::fromLatin1(nome)); };
    auto s = [&f](const char* nome) { return f(nome).asString(); };
    const int banco = int(Codigo_Banco);
    // Every title starts from the design-time values: nothing of the previous title's slip carries over.
    novoTituloBoleto();
    // These references are taken after the reset because they point into the object gbBoleto holds
    // at that moment; taken earlier, they could refer to the previous title.
    TgbTitulo& t = *gbBoleto;
    TgbCedente& cedente = t.Cedente();
    TgbContaBancaria& conta = cedente.ContaBancaria();
    // Both marks start at 0 for each title, and substituirVariaveis raises them to 1 when it fills
    // the matching placeholder. The first is read again in step 24: once the abatement placeholder
    // has been filled in the text, DescontoAbatimento is set to zero.
    ObservacaoValorAbatimento = 0;
    ObservacaoDiasProtesto = 0;
    const QString metodo = Metodo_Faturamento;

    // 1, 2: place of payment, dates and collection mode.
    if (!f("LOCAL_PAGAMENTO").isNull())
        t.LocalPagamento = s("LOCAL_PAGAMENTO");
    else if (banco == 341)
        t.LocalPagamento = u"APÓS O VENCIMENTO PAGUE SOMENTE NO ITAÚ"_s;
    else
        t.LocalPagamento = s("CIDADE");
    cedente.LinhaDigitavelRecibPagador = s("LINHA_DIGITAVEL_RECIB_PAGADOR");
    t.DataVencimento = f("DATA_VENCIMENTO").asDate();
    t.DataJuliana = s("VENCIMENTO_JULIANO");
    t.Parcela = s("PARCELA");
    t.TipoIdentificadorBoleto = int(f("TIPO_IDENTIFICADOR_BOLETO").asInteger());
    t.CobrancaRegistrada = int(f("COBRANCA_REGISTRADA").asInteger());

    // 3: the bank the slip shows.
    const int codigoBanco = int(f("CODIGO_BANCO").asInteger());
    // Two bank codes are at work here. The code from the row, with 107 and 741 shown as 237, goes
    // to the slip, while the bank rules below mostly test banco, which keeps the value of
    // Codigo_Banco.
    conta.Banco().setCodigo(codigoBanco == 107 || codigoBanco == 741 ? u"237"_s : QString::number(codigoBanco));

    // 4, 5: beneficiary.
    cedente.Nome = s("NOME_CEDENTE").isEmpty() ? Q_DadosCedente->fieldByName(u"CEDENTE"_s).asString()
                                               : s("NOME_CEDENTE");
    // This overwrites the name chosen just above, so it has to come after that choice.
    if (banco == 604 && !ImpressaoLaser)
        cedente.Nome = s("NOME_BENEFICIARIO");
    if (f("IMPRIME_ENDERECO_CEDENTE").asInteger() == 1)
        cedente.EnderecoCedente = s("ENDERECO_CEDENTE");
    cedente.IdentificacaoEmpresa = s("IDENTIFICACAO_EMPRESA_COBRANCA");
    cedente.CodigoEmpresaBanco = s("CODIGO_EMPRESA_BANCO");

    // 6, 7: beneficiary code, digit and agreement.
    const QString codigoCedente = s("CODIGO_CEDENTE").trimmed();
    // The branches differ in where code, digit and agreement come from. The laser test stands
    // first, so banks 707 and 224 get their special columns only outside the laser print.
    if (ImpressaoLaser) {
        // The laser print: one rule for every bank.
        cedente.CodigoCedente = comZeros(codigoCedente, 9);
        cedente.DigitoCodigoCedente = s("DIGITO_CEDENTE");
        cedente.CodigoConvenio = s("CODIGO_EMPRESA_BANCO");
    } else if (banco == 707) {
        cedente.CodigoCedente = comZeros(s("CODIGO_CEDENTE_DAYCOVAL"), 9);
        cedente.DigitoCodigoCedente = s("DIGITO_CEDENTE_DAYCOVAL");
        cedente.CodigoConvenio = s("OPERACAO_DAYCOVAL");
    } else if (banco == 224) {
        // Bank 224 shares the agreement column with 707 but keeps the ordinary code and digit.
        cedente.CodigoCedente = comZeros(codigoCedente, 9);
        cedente.DigitoCodigoCedente = s("DIGITO_CEDENTE");
        cedente.CodigoConvenio = s("OPERACAO_DAYCOVAL");
    } else {
        // Bank 33 pads codes of up to seven characters to 7 and longer ones to 9: "12345" gives
        // "0012345", "12345678" gives "012345678". The other banks that reach this branch pad to
        // 9.
        cedente.CodigoCedente = comZeros(codigoCedente, banco == 33 && codigoCedente.size() <= 7 ? 7 : 9);
        cedente.DigitoCodigoCedente = s("DIGITO_CEDENTE");
        cedente.CodigoConvenio = s("CODIGO_EMPRESA_BANCO");
    }
    // This stands after the branches because it replaces the agreement they set, for the laser
    // print as well.
    if (banco == 246 || banco == 643)
        cedente.CodigoConvenio = s("CODIGO_CONVENIO_PAGAMENTO");
    // The length test uses the trimmed code from the row. The padded CodigoCedente would not do,
    // since for this bank it has at least nine characters.
    cedente.Cedente7posicoes = !ImpressaoLaser && banco == 104 && codigoCedente.size() == 7;

    // 8, 9: account and acceptance.
    conta.NumeroConta = s("CONTA_CORRENTE_DEFAULT");
    conta.DigitoConta = s("DIGITO_CONTA_CORRENTE_DEFAULT");
    conta.TipoConta = s("TIPO_CONTA");
    // A null correspondent becomes an empty string here, and the later steps compare this field
    // after trimming it. Step 25 tests the member itself for null instead, so there an empty but
    // non-null value still counts as a correspondent.
    conta.BancoCorrespondente = Banco_Correspondente.isNull() ? QString() : Banco_Correspondente.toString();
    conta.UsoBanco = s("USO_BANCO_COBRANCA");
    conta.ImprimirDigitoBoleto = int(f("IMPRIME_DIGITO_VERIFICADOR").asInteger());
    conta.CIP = s("CIP");
    conta.NossoNumeroRegraPadrao = int(f("NOSSO_NUMERO_REGRA_PADRAO").asInteger());
    // A null column counts as "B", while an empty but non-null one is passed on as it is.
    conta.BoletoResponsabilidade = f("BOLETO_RESPONSABILIDADE").isNull() ? u"B"_s : s("BOLETO_RESPONSABILIDADE");
    // Only an exact "S" means accepted; an empty value or a lower-case "s" gives adNao.
    t.AceiteDocumento = s("ACEITE_COBRANCA") == u"S"_s ? adSim : adNao;

    // 10: bank 453's contract from the company identification.
    if (banco == 453) {
        // The parts sit at fixed positions counted from 0: "00001200345678" gives type "12",
        // number "0034567" and digit "8". An identification shorter than 14 characters raises no
        // error and yields shorter or empty parts.
        const QString id = s("IDENTIFICACAO_EMPRESA_COBRANCA");
        conta.TipoContrato = id.mid(4, 2);
        conta.NumeroContrato = id.mid(6, 7);
        conta.DigitoContrato = id.mid(13, 1);
    }

    // 11: a correspondent "320" collects for the company of the beneficiary data.
    const db::Dataset& dc = *Q_DadosCedente;
    // For other correspondents these fields keep the values they had after the reset.
    if (conta.BancoCorrespondente.trimmed() == u"320"_s) {
        cedente.RazaoSocial = dc.fieldByName(u"CEDENTE"_s).asString();
        cedente.NumeroCPFCGC = frame::NumeroQuinzeDigitos(dc.fieldByName(u"CGC"_s).asString());
        cedente.Endereco().Rua = dc.fieldByName(u"ENDERECO"_s).asString();
        cedente.Endereco().Bairro = dc.fieldByName(u"BAIRRO"_s).asString();
        cedente.Endereco().Cidade = dc.fieldByName(u"CIDADE"_s).asString();
        cedente.Endereco().CEP = dc.fieldByName(u"CEP"_s).asString().left(8);
        cedente.Endereco().Estado = dc.fieldByName(u"UF"_s).asString().left(2);
    }
    // 12: HSBC without registration prints the beneficiary's address.
    if (conta.Banco().Codigo() == u"399"_s && t.CobrancaRegistrada == 0) {
        // The test above uses the code shown on the slip and the registration mark from step 1, so
        // both must be set before this point. The street written here replaces one set by step 11.
        cedente.Endereco().Rua = s("ENDERECO_CEDENTE");
        cedente.Endereco().Complemento = s("COMPLEMENTO_CEDENTE");
    }

    // 13: agency.
    const db::Dataset& ag = *Q_AgenciaBoleto;
    auto a = [&ag](const char* nome) { return ag.fieldByName(QString::fromLatin1(nome)).asString(); };
    conta.CodigoAgencia = a("CODIGO_AGENCIA_DEFAULT");
    conta.DigitoAgencia = a("DIGITO_AGENCIA_DEFAULT");
    conta.CodigoAgenciaCorrespondente = a("CODIGO_AGENCIA_CORRESPONDENTE");
    conta.DigitoAgenciaCorrespondente = a("DIGITO_AGENCIA_CORRESPONDENTE");
    conta.NumeroContaCorrespondente = a("NUMERO_CONTA_CORRESPONDENTE");
    conta.DigitoContaCorrespondente = a("DIGITO_CONTA_CORRESPONDENTE");
    conta.PostoAgencia = a("POSTO_AGENCIA");
    // The agency data is also kept in members, outside the laser print only. The six values are
    // joined in a fixed order with "|", and an empty one still holds its place between two
    // separators, so a reader can split by position.
    if (!ImpressaoLaser) {
        V_PostoAgencia = a("POSTO_AGENCIA");
        V_DadosAgenciaBoleto = QStringList{a("CODIGO_AGENCIA_DEFAULT"), a("DIGITO_AGENCIA_DEFAULT"),
                                           a("CODIGO_AGENCIA_CORRESPONDENTE"), a("DIGITO_AGENCIA_CORRESPONDENTE"),
                                           a("NUMERO_CONTA_CORRESPONDENTE"), a("DIGITO_CONTA_CORRESPONDENTE")}
                                   .join(u'|');
    }
    // The agency query is closed only after its last field has been read; while emExecucao_ is set
    // it stays open.
    if (!emExecucao_)
        Q_AgenciaBoleto->close();

    // 14: document and own number.
    t.DataDocumento = f("DATA_EMISSAO").asDate();
    t.NumeroDocumento = frame::NomeArquivoValido(s("NUMERO_TITULO"));
    // This is the day of the run, so the same title printed on another day carries another
    // processing date.
    t.DataProcessamento = QDate::currentDate();
    t.NossoNumero = NumeroBoletoTitulo;

    // 15: wallet.
    const int tipoCobranca = int(f("TIPO_COBRANCA_CARTEIRA").asInteger());
    // A wallet stored for printing is used as it stands, except for banks 741 and 399. Bank 399 is
    // overridden only when the collection type is 0: registered gives "CSB", unregistered "CNR",
    // and with type 1 the stored value is printed.
    if (!f("CARTEIRA_IMPRESSAO").isNull()) {
        if (banco == 741)
            t.Carteira = u"19"_s;
        else if (banco == 399 && t.CobrancaRegistrada == 1 && tipoCobranca == 0)
            t.Carteira = u"CSB"_s;
        else if (banco == 399 && t.CobrancaRegistrada == 0 && tipoCobranca == 0)
            t.Carteira = u"CNR"_s;
        else
            t.Carteira = s("CARTEIRA_IMPRESSAO");
    } else if (banco == 453) {
        t.Carteira = u"CS-46"_s;
    } else if (banco == 422 && metodo == u"METODO_H"_s) {
        // Bank 422 has this fixed wallet under METODO_H only; with another method it falls through
        // to the CARTEIRA column at the end.
        t.Carteira = u"02"_s;
    } else if (banco == 399) {
        // Without a stored printing wallet the collection type plays no part, and only the
        // registration mark decides.
        t.Carteira = t.CobrancaRegistrada == 1 ? u"CSB"_s : u"CNR"_s;
    } else if (banco == 741) {
        t.Carteira = u"19"_s;
    } else {
        t.Carteira = s("CARTEIRA");
    }

    // 16-18: values.
    const db::Decimal valor = f("VALOR").asDecimal();
    t.ValorDocumento = valor;
    // With option 2 outside the laser print, abatement, discount and interest keep their starting
    // values. The slip then carries a text saying that the amount charged already includes
    // interest, penalty and deductions.
    if (OpcaoValor != 2 || ImpressaoLaser) {
        // These three methods present the row's discount amount as an abatement, the others as a
        // discount with its date. Of the three, only METODO_E also passes on the date.
        if (metodo == u"METODO_C"_s || metodo == u"METODO_H"_s || metodo == u"METODO_E"_s) {
            t.ValorAbatimento = f("VALOR_DESCONTO").asDecimal();
            if (metodo == u"METODO_E"_s)
                t.DataAbatimento = f("DATA_DESCONTO").asDate();
        } else {
            t.DataDesconto = f("DATA_DESCONTO").asDate();
            t.ValorDesconto = f("VALOR_DESCONTO").asDecimal();
        }
        const db::Decimal mora = f("MORA_DIARIA").asDecimal();
        if (Calculo_Mora == u"METODO_C"_s) {
            // The daily percentage of the amount, in cents, halves up: 223,00 at 1,5 % gives 3,35.
            t.ValorMoraJuros = (mora * valor * db::Decimal::fromUnits(1, 2)).rounded(2, db::Decimal::Rounding::HalfAwayFromZero);
        } else {
            // Here the column is taken as the daily amount itself, with no percentage step and no
            // rounding.
            t.ValorMoraJuros = mora;
        }
    }

    // 19, 20: the instruction text with its variables.
    t.GeraObsevacaoPadraoVariaveis = 0;
    // Later steps only append to this list, so it must be empty before the first of them.
    t.Instrucoes.clear();
    QString texto;
    const QString correspondente = conta.BancoCorrespondente.trimmed();
    if (!emExecucao_)
        Q_Observacao_Banco->close();
    // The text belongs to the correspondent bank when there is one, otherwise to the title's bank:
    // correspondent "320" looks up 320, an empty one looks up banco. The current account of the
    // row narrows the search.
    abrirComParametros(*Q_Observacao_Banco,
                       {{u"BANCO"_s, correspondente.isEmpty() ? qint64(banco) : correspondente.toLongLong()},
                        {u"SEQUENCIAL_CONTA_CORRENTE"_s, f("SEQ_CONTA_CORRENTE_DEFAULT").value()}});
    // This refers to a field of the open query, so each use of it has to come before the close at
    // the end of the step.
    const db::Field& observacao = Q_Observacao_Banco->fieldByName(u"OBSERVACAO_BOLETO"_s);
    if (!observacao.isNull()) {
        if (correspondente != u"320"_s)
            t.Instrucoes << u"  "_s;
        // The mark must be on the title before the call below, because substituirVariaveis reads
        // it from gbBoleto to choose between a bare value and a full sentence.
        t.GeraObsevacaoPadraoVariaveis =
            int(Q_Observacao_Banco->fieldByName(u"GERAR_OBS_PADRAO_VARIAVEIS"_s).asInteger());
        texto = observacao.asString();
        substituirVariaveis(texto, OpcaoValor);
        t.Instrucoes << texto;
    }
    // The member keeps the text as stored, with its placeholders still in it; only the local copy
    // has had them replaced.
    if (!ImpressaoLaser)
        V_ObservacaoBoleto = observacao.asString();
    if (!emExecucao_)
        Q_Observacao_Banco->close();

    // 21, 22: document kind and the billing methods' lines.
    const QString especie = s("ESPECIE_BOLETO").trimmed();
    // Other kinds leave the design-time value in place, and the billing branches below may still
    // change the kind to edFatura.
    if (especie == u"DM"_s)
        t.EspecieDocumento = edDuplicataMercantil;
    else if (especie == u"DMI"_s)
        t.EspecieDocumento = edDuplicataMercantialIndicacao;
    // This looks at the text after replacement, so a text whose placeholders all came out empty
    // counts as no text, just like a null column.
    const bool semTexto = texto.isEmpty();
    const QString multa = formato("####0.00", f("MULTA").asDecimal());
    // Only the first matching branch of this chain runs. The laser cases stand first so that the
    // general METODO_B and METODO_E branches do not add their own lines to a laser print. METODO_H
    // with bank 107 has one branch for both kinds of print.
    if (ImpressaoLaser && metodo == u"METODO_B"_s && f("EMPRESA_LOCAL").asInteger() == 1) {
        // The laser print's lines: no protest line.
        t.Instrucoes << u"  "_s << u"C.N.P.J./CEDENTE - "_s + dc.fieldByName(u"CGC"_s).asString() << u"  "_s;
        if (semTexto)
            t.Instrucoes << u"  "_s << u"  "_s;
        t.Instrucoes << u"("_s + s("CODIGO_CLIENTE_REPRESENTANTE") + u") (NF: "_s
                            + QString::number(f("NOTA_SAIDA").asInteger()) + u")"_s;
    } else if (ImpressaoLaser && metodo == u"METODO_E"_s && semTexto) {
        // The check sits inside the branch on purpose of order: a laser print for bank 453 or
        // correspondent "320" ends here without lines instead of reaching the 453 case further
        // down.
        if (banco != 453 && correspondente != u"320"_s) {
            t.EspecieDocumento = edFatura;
            t.Instrucoes << u"Apos o vencimento cobrar "_s + multa + u"%"_s
                         << u"Sujeito a protesto apos 03 dias do vencimento"_s
                         << u"***Ordem de pagamento nao quita o boleto***"_s;
        }
    } else if (metodo == u"METODO_B"_s && f("EMPRESA_LOCAL").asInteger() == 1) {
        // The limit itself belongs to the longer term: 300,01 gives 5 days, exactly 300,00 gives
        // 20.
        t.Instrucoes << u"  "_s
                     << (valor > db::Decimal(300) ? u"PROTESTAR APOS 05 DIAS CORRIDOS DO VENCIMENTO"_s
                                                  : u"PROTESTAR APOS 20 DIAS CORRIDOS DO VENCIMENTO"_s)
                     << u"  "_s << u"C.N.P.J./CEDENTE - "_s + dc.fieldByName(u"CGC"_s).asString() << u"  "_s;
        if (semTexto)
            t.Instrucoes << u"  "_s << u"  "_s;
        t.Instrucoes << u"("_s + s("CODIGO_CLIENTE_REPRESENTANTE") + u") (NF: "_s
                            + QString::number(f("NOTA_SAIDA").asInteger()) + u")"_s;
    } else if (metodo == u"METODO_E"_s && semTexto) {
        // Bank 453 is tested before the correspondent, so it gets its lines even when the
        // correspondent is "320". The penalty line is dropped for option 2, here and in the next
        // case.
        if (banco == 453) {
            t.EspecieDocumento = edFatura;
            if (OpcaoValor != 2)
                t.Instrucoes << u"Apos o vencimento cobrar "_s + multa + u"%"_s;
            t.Instrucoes << u"Sujeito a protesto apos 05 dias do vencimento"_s;
        } else if (correspondente != u"320"_s) {
            t.EspecieDocumento = edFatura;
            // Bank 1 gets the document kind but none of the lines.
            if (banco != 1) {
                if (OpcaoValor != 2)
                    t.Instrucoes << u"Apos o vencimento cobrar "_s + multa + u"%"_s;
                t.Instrucoes << u"***Ordem de pagamento nao quita o boleto***"_s
                             << u"Sujeito a protesto apos 03 dias do vencimento"_s;
            }
        }
    } else if (metodo == u"METODO_H"_s && banco == 107) {
        t.EspecieDocumento = edFatura;
        if (OpcaoValor != 2)
            t.Instrucoes << u"Após o vencimento cobrar R$"_s
                                + formato(",0.00", valor * f("MULTA").asDecimal())
                                + u" diários, referentes a mora."_s;
        t.Instrucoes << u"Crédito empenhado ao banco BBM o pagamento somente pode ser feito por este boleto."_s;
    }
    // Added after the billing lines, so the notice closes the list whichever branch ran.
    if (OpcaoValor == 2 && !ImpressaoLaser)
        t.Instrucoes << u"ESTE BOLETO DESTINA-SE A PAGAMENTO EXCLUSIVO ATÉ A DATA EXPRESSA NO CAMPO VENCIMENTO."_s
                     << u"VALOR COBRADO ATUALIZADO COM JUROS, MULTA E DEDUÇÕES DEVIDOS."_s;

    // 23: payer.
    TgbPessoa& sacado = t.Sacado();
    sacado.Nome = s("NOME_CLIENTE");
    // Only "F" marks a natural person, whose number is passed on unchanged. Any other value, empty
    // included, is treated as a company and its number goes through NumeroQuinzeDigitos.
    if (s("TIPO_INSCRICAO") == u"F"_s) {
        sacado.TipoInscricao = tiPessoaFisica;
        sacado.NumeroCPFCGC = s("CNPJ_CLIENTE");
    } else {
        sacado.TipoInscricao = tiPessoaJuridica;
        sacado.NumeroCPFCGC = frame::NumeroQuinzeDigitos(s("CNPJ_CLIENTE"));
    }
    sacado.Endereco().Rua = s("ENDERECO");
    sacado.Endereco().Bairro = s("BAIRRO");
    sacado.Endereco().Cidade = s("CIDADE");
    // Postal code and state are cut to 8 and 2 characters; shorter values are not padded.
    sacado.Endereco().CEP = s("CEP").left(8);
    sacado.Endereco().Estado = s("UF").left(2);

    // 24-26: abatement, guarantor, delivery receipt.
    t.DescontoAbatimento = Q_Parametros->fieldByName(u"DESCONTO_ABATIMENTO_BOLETO"_s).asInteger() == 1
                                   && ObservacaoValorAbatimento == 0
                               ? f("DESCONTO_ABATIMENTO").asDecimal()
                               : db::Decimal();
    if (!Banco_Correspondente.isNull() || f("IMPRIME_SACADOR_AVALISTA").asInteger() == 1) {
        t.SacadoAvalista().Nome = s("SACADOR_AVALISTA");
        t.SacadoAvalista().NumeroCPFCGC = frame::NumeroQuatorzeDigitos(s("SACADOR_AVALISTA_CNPJ"));
    }
    // Without a row in the financial parameters the receipt setting keeps its design-time value.
    if (!Q_ParametrosFinanceiro->isEmpty())
        t.ImprimeComprovanteEntrega =
            Q_ParametrosFinanceiro->fieldByName(u"IMPRIME_COMPROVANTE_ENTREGA"_s).asInteger() == 1 ? aSim : aNao;

    // 27-29: typed line, place of payment and the stored lines (not for the laser print).
    if (ImpressaoLaser)
        return;
    // The typed line is asked of the title object, so it is read last, once bank, account, wallet,
    // dates and values are in place.
    Conteudo.linhaDigitavel = t.CodigoBarra()->LinhaDigitavel();
    Conteudo.localPagamento = t.LocalPagamento.left(70);
    // When the text is not blank, the stored lines come from it alone, and the billing lines and
    // the option 2 notice in Instrucoes are not among them. They are stored only when the text is
    // blank.
    Conteudo.linhas = oitoLinhasConteudo(texto, t.Instrucoes);
}

// Works on the caller's string in place. The title query must stand on the row, and gbBoleto must
// already carry its GeraObsevacaoPadraoVariaveis mark. Besides the text, the method leaves its two
// marks for the abatement and the protest days, which PreencherTituloBoleto resets before the
// call.
void TF_eDocImpressaoBoleto::substituirVariaveis(QString& texto, int OpcaoValor)
{
    const db::Dataset& r = *Q_Impressao_Boleto_Laser;
    auto f = [&r](const char* nome) -> db::Field& { return r.fieldByName(QString::fromLatin1(nome)); };
    const double titulo = f("SEQUENCIAL_TITULO_RECEBER").asFloat();
    const int gerarPadrao = gbBoleto->GeraObsevacaoPadraoVariaveis;
    // Each step replaces every occurrence; a step that fails leaves the text as it was.
    auto passo = [&texto](const QString& variavel, const std::function<QString()>& valor) {
        // The value is worked out only when its placeholder occurs in the text, so an unused
        // variable reads no column and runs no query. The result is true only after a replacement,
        // even one by an empty string.
        if (!texto.contains(variavel, Qt::CaseInsensitive))
            return false;
        try {
            // valor() is evaluated before replace() starts, so an exception from it reaches the
            // handler with the text still untouched.
            texto.replace(variavel, valor(), Qt::CaseInsensitive);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    };
    // Shared by the first four steps. The query runs at the first one that needs it, and the
    // others read the same row.
    db::Result dados;
    auto dado = [&](int coluna) {
        if (dados.raw() == nullptr)
            dados = ConexaoPrincipal().exec(QString::fromUtf8(kSqlVariaveis), {qint64(titulo)});
        // A null value or an empty result gives an empty string, which removes the placeholder
        // from the text.
        return dados.rowCount() && !dados.isNull(0, coluna) ? dados.value(0, coluna).toString() : QString();
    };
    auto numero = [&f](const char* coluna) { return formato("####0.00", f(coluna).asDecimal()); };
    auto data = [&f](const char* coluna) {
        // A text column must hold the date as dd/MM/yyyy: "05/03/2024" comes back unchanged. A
        // text in another form gives an invalid date, whose toString() is empty, so the
        // placeholder disappears rather than showing a wrong day.
        const db::Field& c = f(coluna);
        if (c.isNull() || c.asString().isEmpty())
            return QString();
        const QDate d = c.dataType() == db::FieldType::String
                            ? QDate::fromString(c.asString(), u"dd/MM/yyyy"_s)
                            : c.asDate();
        return d.toString(u"dd/MM/yyyy"_s);
    };

    passo(u"<numero nota>"_s, [&] { return dado(0); });
    // The numbers passed to dado are column positions in kSqlVariaveis, counted from 0; a change
    // in the order of that SELECT has to be made here too.
    passo(u"<numero pedido>"_s, [&] { return dado(1); });
    passo(u"<codigo cliente>"_s, [&] { return dado(2); });
    passo(u"<codigo agente>"_s, [&] { return dado(3); });
    // Unless the mark is 1, the placeholder becomes the bare amount. With mark 1 it becomes a
    // whole sentence, but only for a positive abatement and OpcaoValor 0; otherwise it is removed.
    // In each of these cases the step counts as done and ObservacaoValorAbatimento becomes 1.
    if (passo(u"<valor abatimento>"_s, [&] {
            const db::Decimal abatimento = f("DESCONTO_ABATIMENTO").asDecimal();
            if (gerarPadrao != 1)
                return formato(",0.00", abatimento);
            if (abatimento <= db::Decimal() || OpcaoValor != 0)
                return QString();
            return u" Conceder Abatimento de R$"_s + formato(",0.00", abatimento)
                   + u" sobre o Valor do Título"_s;
        }))
        ObservacaoValorAbatimento = 1;
    passo(u"<valor_multa>"_s, [&] { return numero("VALOR_MULTA"); });
    // The same choice for the protest days: 5 gives "5" without the mark and the full sentence
    // with it. For 0 the plain form prints "0", while the sentence form removes the placeholder.
    if (passo(u"<dias protesto>"_s, [&] {
            const qint64 dias = f("DIAS_PROTESTO").asInteger();
            if (gerarPadrao != 1)
                return QString::number(dias);
            if (dias <= 0)
                return QString();
            return u"Sujeito a Protesto após "_s + QString::number(dias) + u" dias do Vencimento"_s;
        }))
        ObservacaoDiasProtesto = 1;
    // Both spellings of this placeholder, with a blank and with an underscore, are filled from the
    // same column.
    passo(u"<valor multa>"_s, [&] { return numero("VALOR_MULTA"); });
    passo(u"<multa>"_s, [&] { return numero("MULTA"); });
    // The brackets are part of each name, so "<multa>" does not match inside "<percentual multa>"
    // and the order of these steps does not matter.
    passo(u"<percentual multa>"_s, [&] { return numero("MULTA"); });
    passo(u"<valor mora diaria>"_s, [&] { return numero("MORA_DIARIA"); });
    passo(u"<percentual mora diaria>"_s, [&] { return numero("PERCENTUAL_MORA_DIARIA"); });
    passo(u"<valor desconto>"_s, [&] { return numero("VALOR_DESCONTO"); });
    passo(u"<percentual desconto>"_s, [&] { return numero("DESCONTO"); });
    passo(u"<data desconto>"_s, [&] { return data("DATA_DESCONTO"); });
    passo(u"<data protesto>"_s, [&] { return data("DATA_PROTESTO"); });
}

} // namespace finance::slips
