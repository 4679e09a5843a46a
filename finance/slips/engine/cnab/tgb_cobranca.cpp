// The remittance and return driver and its text report.
#include "finance/slips/engine/bank_rules.h"
#include "finance/slips/engine/boleto_erro.h"
#include "finance/slips/engine/boleto_objetos.h"
#include "finance/slips/engine/boleto_texto.h"
#include "finance/slips/engine/cnab/cnab_arquivo.h"
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace finance::slips {
namespace {

// Handed whole to regraBanco by both GerarRemessa and LerRetorno. Its %s is not a placeholder of
// QString::arg, unlike the %1 in the messages formatted here.
const QString kSemClasse = u"Processamento de arquivos remessa / retorno para o banco %s não está disponível"_s;

// Gives the report's wording for an occurrence of either direction. A value without a case gets
// the default text, so the report always has something to print for a title.
QString textoOcorrencia(TTipoOcorrencia o)
{
    switch (o) {
    case toRemessaRegistrar: return u"Registrar o título no banco"_s;
    case toRemessaBaixar: return u"Baixar o título no banco"_s;
    case toRemessaDebitarEmConta: return u"Debitar em conta"_s;
    case toRemessaConcederAbatimento: return u"Conceder abatimento"_s;
    case toRemessaCancelarAbatimento: return u"Cancelar abatimento"_s;
    case toRemessaConcederDesconto: return u"Conceder desconto"_s;
    case toRemessaCancelarDesconto: return u"Cancelar desconto"_s;
    case toRemessaAlterarVencimento: return u"Alterar vencimento"_s;
    case toRemessaProtestar: return u"Protestar o título"_s;
    case toRemessaCancelarInstrucaoProtesto: return u"Cancelar instrução de protesto"_s;
    case toRemessaDispensarJuros: return u"Dispensar juros"_s;
    case toRemessaAlterarNomeEnderecoSacado: return u"Alterar nome e endereço do sacado"_s;
    case toRemessaOutrasOcorrencias: return u"Outras ocorrências de remessa"_s;
    case toRetornoRegistroConfirmado: return u"Registro do título foi confirmado"_s;
    case toRetornoRegistroRecusado: return u"Registro do título foi recusado"_s;
    case toRetornoComandoRecusado: return u"Comando recusado"_s;
    case toRetornoLiquidado: return u"O título foi liquidado"_s;
    case toRetornoBaixado: return u"O título foi baixado"_s;
    case toRetornoRecebimentoInstrucaoBaixar: return u"Recebimento de instrução para baixar título"_s;
    case toRetornoBaixaOuLiquidacaoEstornada: return u"Baixa / liquidação estornada"_s;
    case toRetornoTituloEmSer: return u"Título em ser"_s;
    case toRetornoRecebimentoInstrucaoConcederAbatimento: return u"Recebimento de instrução para conceder abatimento"_s;
    case toRetornoAbatimentoConcedido: return u"Abatimento concedido"_s;
    case toRetornoRecebimentoInstrucaoCancelarAbatimento: return u"Recebimento de instrução para cancelar abatimento"_s;
    case toRetornoAbatimentoCancelado: return u"Abatimento cancelado"_s;
    case toRetornoRecebimentoInstrucaoConcederDesconto: return u"Recebimento de instrução para conceder desconto"_s;
    case toRetornoDescontoConcedido: return u"Desconto concedido"_s;
    case toRetornoRecebimentoInstrucaoCancelarDesconto: return u"Recebimento de instrução para cancelar desconto"_s;
    case toRetornoDescontoCancelado: return u"Desconto cancelado"_s;
    case toRetornoRecebimentoInstrucaoAlterarDados: return u"Recebimento de instrução para alterar dados"_s;
    case toRetornoDadosAlterados: return u"Dados alterados"_s;
    case toRetornoRecebimentoInstrucaoAlterarVencimento: return u"Recebimento de instrução para alterar vencimento"_s;
    case toRetornoVencimentoAlterado: return u"Vencimento alterado"_s;
    case toRetornoRecebimentoInstrucaoProtestar: return u"Recebimento de instrução para protestar título"_s;
    case toRetornoProtestado: return u"Título protestado"_s;
    case toRetornoRecebimentoInstrucaoSustarProtesto: return u"Recebimento de instrução para sustar protesto"_s;
    case toRetornoProtestoSustado: return u"Protesto sustado"_s;
    case toRetornoDebitoEmConta: return u"Debitado em conta"_s;
    case toRetornoRecebimentoInstrucaoAlterarNomeSacado:
        return u"Recebimento de instrução para alterar nome do sacado"_s;
    case toRetornoNomeSacadoAlterado: return u"Nome do sacado alterado"_s;
    case toRetornoRecebimentoInstrucaoAlterarEnderecoSacado:
        return u"Recebimento instrução para alterar endereço do sacado"_s;
    case toRetornoEnderecoSacadoAlterado: return u"Endereço do sacado alterado"_s;
    case toRetornoEncaminhadoACartorio: return u"Título encaminhado para cartório"_s;
    case toRetornoRetiradoDeCartorio: return u"Título retirado do cartório"_s;
    case toRetornoRecebimentoInstrucaoDispensarJuros: return u"Recebimento de instrucão para dispensar juros"_s;
    case toRetornoJurosDispensados: return u"Juros dispensados"_s;
    case toRetornoManutencaoTituloVencido: return u"Manutenção de título vencido"_s;
    case toRetornoRecebimentoInstrucaoAlterarTipoCobranca:
        return u"Recebimento de instrução para alterar tipo de cobrança"_s;
    case toRetornoTipoCobrancaAlterado: return u"Tipo de cobrança alterado"_s;
    case toRetornoDespesasProtesto: return u"Despesas com protesto"_s;
    case toRetornoDespesasSustacaoProtesto: return u"Despesas com sustação de protesto"_s;
    case toRetornoProtestoOuSustacaoEstornado: return u"Protesto ou sustação estornado"_s;
    case toRetornoDebitoTarifas: return u"Débito de tarifas"_s;
    case toRetornoOutrasOcorrencias: return u"Outra ocorrência de retorno"_s;
    default: return u"Outra ocorrência não identificada"_s;
    }
}

// An invalid date gives an empty string. Relatorio counts on this, because it formats optional
// dates before testing whether they are valid.
QString data(const QDate& d) { return d.toString(u"dd/MM/yyyy"_s); }
QString valor(const db::Decimal& v) { return db::formatDecimal(u"#,##0.00"_s, v); }

// Adds the lines for one person, leaving out the address, bank and code lines when they have
// nothing to show. The beneficiary code is not part of TgbPessoa, so the caller passes the same
// person again as cedente, or null for the payer, who then gets no such line.
void linhasPessoa(QStringList& r, const TgbPessoa& p, const TgbCedente* cedente)
{
    switch (p.TipoInscricao) {
    case tiPessoaFisica:
        // Both this mask and the one for companies have 14 digit places, the width of the
        // inscription field in a CNAB 400 detail (4-17).
        r << u" Nome / CPF      : "_s + p.Nome + u" / "_s
                 + AplicarMascara(u"!###\\.###\\.###\\.###\\-##;0; "_s, p.NumeroCPFCGC);
        break;
    case tiPessoaJuridica:
        r << u" Nome / CNPJ     : "_s + p.Nome + u" / "_s
                 + AplicarMascara(u"!##\\.###\\.###\\/####\\-##;0; "_s, p.NumeroCPFCGC);
        break;
    case tiOutro: r << u" Nome / Inscrição: "_s + p.Nome + u" / "_s + p.NumeroCPFCGC; break;
    }
    const TgbEndereco& e = p.Endereco();
    // The fields are joined before trimming, so a single filled one is enough to print the line;
    // the separators for the empty ones are still printed.
    if (!(e.Rua + e.Numero + e.Complemento + e.Bairro + e.Cidade + QString(e.Estado) + QString(e.CEP))
             .trimmed()
             .isEmpty())
        // The postal code has eight digits: "#####-###" (a mask of seven places would cut the last one).
        r << u" Endereço        : "_s + e.Rua + u" "_s + e.Numero + u" "_s + e.Complemento + u" - "_s + e.Bairro
                 + u" - "_s + e.Cidade + u" - "_s + QString(e.Estado) + u" - "_s
                 + AplicarMascara(u"#####\\-###;0; "_s, e.CEP);
    const TgbContaBancaria& c = p.ContaBancaria();
    // The bank code decides on its own: without it the agency and account are not printed, even
    // when they are filled.
    if (!c.Banco().Codigo().trimmed().isEmpty())
        r << u" Banco/Ag./Conta : "_s + c.Banco().Codigo() + u"-"_s + c.Banco().Digito() + u" - "_s + c.Banco().Nome()
                 + u" / "_s + c.CodigoAgencia.trimmed() + u" / "_s + c.NumeroConta.trimmed() + u"-"_s
                 + c.DigitoConta.trimmed();
    // The pointer is tested first, since it is null for the payer. Either the code or its digit is
    // enough to print the line.
    if (cedente && !(cedente->CodigoCedente + cedente->DigitoCodigoCedente).trimmed().isEmpty())
        r << u" Código cedente  : "_s + cedente->CodigoCedente.trimmed() + u"-"_s
                 + cedente->DigitoCodigoCedente.trimmed();
}

} // namespace

// Chooses the bank's rule, lets it build the records in memory, and only then writes them to
// NomeArquivo. An exception from the rule therefore leaves an existing file as it was. The result
// is the rule's own answer: when it is false, nothing is written.
bool TgbCobranca::GerarRemessa()
{
    if (Titulos().Count() == 0)
        throw ErroBoleto(u"Não há títulos para gerar arquivo remessa. A coleção de títulos está vazia"_s);
    // A test remittance keeps its type; any other value, including one left by an earlier return,
    // becomes a normal remittance.
    if (TipoMovimento != tmRemessaTeste)
        TipoMovimento = tmRemessa;
    // The first title alone selects the rule, which is why the list must not be empty here.
    // Whether the other titles belong to the same bank is for the rule to check, as
    // gerarRemessaCnab400Itau does for every title.
    auto regra = regraBanco(Titulos()[0].Cedente().ContaBancaria().Banco().Codigo(), OperacaoBanco::GerarRemessa,
                            kSemClasse, u"A geração de arquivo remessa para o banco %s não está disponível"_s);
    QStringList remessa;
    const bool gravar = regra->GerarRemessa(*this, remessa);
    if (gravar)
        cnab::gravarLinhas(NomeArquivo, remessa);
    return gravar;
}

// Recognises the layout and the bank from the first line, then hands all lines to that bank's
// rule. The old titles are cleared before anything can fail, so an error or a false result never
// leaves those of an earlier file behind. A missing file, an unknown layout or a wrong record
// length raises an exception, while a file with too few lines just returns false.
bool TgbCobranca::LerRetorno()
{
    Titulos().Clear();
    if (!QFileInfo::exists(NomeArquivo))
        throw ErroBoleto(u"O arquivo %1 não foi localizado"_s.arg(NomeArquivo));
    const QStringList linhas = cnab::lerLinhas(NomeArquivo);
    // Two lines can hold at most a header and a trailer, so there are no titles to read. This
    // returns before LayoutArquivo and TipoMovimento are changed.
    if (linhas.size() <= 2)
        return false;
    const QString& primeira = linhas.first();
    QString banco;
    if (primeira.size() == 240) {
        LayoutArquivo = laCNAB240;
        // mid counts from 0, so this is position 143 of the file header, which holds "2" in a CNAB
        // 240 return.
        if (primeira.mid(142, 1) != u"2"_s)
            throw ErroBoleto(NomeArquivo + u" não é um arquivo de retorno de cobrança com layout CNAB240"_s);
        banco = primeira.left(3);
    } else if (primeira.size() == 400) {
        LayoutArquivo = laCNAB400;
        if (primeira.left(19) != u"02RETORNO01COBRANCA"_s)
            throw ErroBoleto(NomeArquivo + u" não é um arquivo de retorno de cobrança com layout CNAB400"_s);
        // These are positions 77-79, the same ones that lerRetornoCnab400Itau compares with its
        // own bank code.
        banco = primeira.mid(76, 3);
    } else {
        // The layout is recorded before the throw, so the caller can still see that the file
        // matched neither length.
        LayoutArquivo = laOutro;
        throw ErroBoleto(NomeArquivo + u" não é um arquivo de retorno de cobrança com layout CNAB240 ou CNAB400"_s);
    }
    // Every record of the first one's length, before any bank reads a title.
    cnab::conferirTamanhos(linhas, int(primeira.size()));
    // Set only once the first line and all record lengths have passed, so a file refused above
    // keeps the previous movement type.
    TipoMovimento = tmRetorno;
    auto regra = regraBanco(banco, OperacaoBanco::LerRetorno, kSemClasse,
                            u"O processamento de arquivo retorno do banco %s não está disponível"_s);
    // The rule does the checks that depend on the bank and fills Titulos. Its failures arrive as
    // exceptions and pass straight on to the caller.
    regra->LerRetorno(*this, linhas);
    return true;
}

// Builds the report from the object's current contents, whether they were filled for a remittance
// or read from a return. Optional lines appear only when their value is present, while the
// occurrence and the document's amount are printed for each title. A file time of exactly midnight
// is taken as no time, and only the date is shown; this suits returns, whose header gives a date
// without a time.
std::unique_ptr<QStringList> TgbCobranca::Relatorio() const
{
    auto r = std::make_unique<QStringList>();
    const QString igual(80, u'='), traco(80, u'-');
    *r << igual << QString() << u"Nome do arquivo  : "_s + NomeArquivo
       << u"Número do arquivo: "_s + QString::number(NumeroArquivo)
       << u"Data do arquivo  : "_s
              + (DataArquivo.time() == QTime(0, 0) ? data(DataArquivo.date())
                                                   : DataArquivo.toString(u"dd/MM/yyyy hh:mm:ss"_s));
    // The text is picked by the numeric value of LayoutArquivo, so the array must keep the
    // enumeration's order and grow with it; a value past the end would read outside the array.
    static const char* const kLayouts[] = {"CNAB240", "CNAB400", "Outro"};
    *r << u"Layout do arquivo: "_s + QString::fromLatin1(kLayouts[LayoutArquivo]);
    // Bound to the order of the TipoMovimento values in the same way.
    static const char* const kMovimentos[] = {"Remessa", "Retorno", "Remessa - Teste", "Retorno - Teste", "Outro"};
    *r << u"Tipo de movimento: "_s + QString::fromLatin1(kMovimentos[TipoMovimento]) << QString() << igual;

    const db::Decimal zero;
    for (int i = 0; i < Titulos().Count(); ++i) {
        const TgbTitulo& t = Titulos()[i];
        *r << QString() << u"Tipo ocorrência  : "_s + textoOcorrencia(t.TipoOcorrencia);
        // The text is an ordinary argument, built before the condition is looked at. A condition
        // passed here therefore hides a line but does not prevent the calls that make it, so those
        // calls must work on empty values too.
        auto se = [&](bool condicao, const QString& linha) {
            if (condicao)
                *r << linha;
        };
        se(!t.MotivoRejeicaoComando.trimmed().isEmpty(), u"Motivo rejeição  : "_s + t.MotivoRejeicaoComando);
        se(!t.SeuNumero.trimmed().isEmpty(), u"Seu número       : "_s + t.SeuNumero);
        // A plain if, because se would call DigitoNossoNumero even for a title without a number.
        // The digit is added only when the account's ImprimirDigitoBoleto is 1.
        if (!t.NossoNumero.trimmed().isEmpty())
            *r << u"Nosso número     : "_s + t.NossoNumero
                      + (t.Cedente().ContaBancaria().ImprimirDigitoBoleto == 1 ? u"-"_s + t.DigitoNossoNumero()
                                                                               : QString());
        se(!t.Carteira.trimmed().isEmpty(), u"Carteira         : "_s + t.Carteira);
        se(!t.NumeroDocumento.trimmed().isEmpty(), u"Número documento : "_s + t.NumeroDocumento);
        se(t.DataDocumento.isValid(), u"Data documento   : "_s + data(t.DataDocumento));
        se(t.DataVencimento.isValid(), u"Data vencimento  : "_s + data(t.DataVencimento));
        se(t.DataOcorrencia.isValid(), u"Data ocorrência  : "_s + data(t.DataOcorrencia));
        se(t.DataCredito.isValid(), u"Data crédito     : "_s + data(t.DataCredito));
        *r << u"Valor documento  : "_s + valor(t.ValorDocumento);
        se(t.ValorDespesaCobranca > zero, u"Despesa cobrança : "_s + valor(t.ValorDespesaCobranca));
        se(t.DataAbatimento.isValid(), u"Abatimento até   : "_s + data(t.DataAbatimento));
        se(t.ValorAbatimento > zero, u"Valor abatimento : "_s + valor(t.ValorAbatimento));
        // With a date the amount is labelled as a discount per day up to that date; without one it
        // is labelled as a single value. Zero prints neither line.
        if (t.ValorDesconto > zero) {
            if (t.DataDesconto.isValid())
                *r << u"Desconto até     : "_s + data(t.DataDesconto)
                   << u"Vr. desconto/dia : "_s + valor(t.ValorDesconto);
            else
                *r << u"Valor desconto   : "_s + valor(t.ValorDesconto);
        }
        // Interest follows the same pattern, with the date as the day from which the daily amount
        // runs.
        if (t.ValorMoraJuros > zero) {
            if (t.DataMoraJuros.isValid())
                *r << u"Juros a partir de: "_s + data(t.DataMoraJuros)
                   << u"Valor juros/dia  : "_s + valor(t.ValorMoraJuros);
            else
                *r << u"Valor mora/juros : "_s + valor(t.ValorMoraJuros);
        }
        se(t.ValorOutrosCreditos > zero, u"Outros acréscimos: "_s + valor(t.ValorOutrosCreditos));
        se(t.ValorIOF > zero, u"Valor IOF        : "_s + valor(t.ValorIOF));
        // The credited amount is worked out here and shown only when there is a credit date. A
        // document of 100.00 with a collection expense of 2.50, a discount of 5.00 and interest of
        // 1.00 gives 93.50. ValorOutrasDespesas is also subtracted although the report has no line
        // for it, so the printed lines alone may not add up to this figure.
        se(t.DataCredito.isValid(),
           u"Valor do crédito : "_s
               + valor(t.ValorDocumento - t.ValorDespesaCobranca - t.ValorAbatimento - t.ValorDesconto
                       + t.ValorMoraJuros + t.ValorOutrosCreditos - t.ValorOutrasDespesas));
        se(t.DataProtesto.isValid(), u"Protestar em     : "_s + data(t.DataProtesto));
        se(t.DataBaixa.isValid(), u"Baixar em        : "_s + data(t.DataBaixa));
        *r << u"CEDENTE"_s;
        // The same object is passed twice: as the person to print and as the source of the
        // beneficiary code.
        linhasPessoa(*r, t.Cedente(), &t.Cedente());
        *r << u"SACADO"_s;
        linhasPessoa(*r, t.Sacado(), nullptr);
        // The instructions are joined into one list entry with line breaks inside, so an entry of
        // the report is not always a single line.
        if (!t.Instrucoes.join(QString()).trimmed().isEmpty())
            *r << u"<INSTRUÇÕES>     :"_s << t.Instrucoes.join(u"\r\n"_s);
        *r << QString() << traco;
    }
    return r;
}

} // namespace finance::slips
