/*
 * Turns dataset rows into JSON for the slip web service, driven by static tables that pair a
 * column with a member and a conversion. One routine walks a table over the dataset's current row,
 * and both the inclusion list and the print request are built on it. The inclusion list also takes
 * each slip's observation text, fills its placeholders from database lookups and the row's own
 * values, and only then cuts it into numbered messages, since the cut must see the final text.
 * Building that list moves the slip dataset; the print request reads the row it is given.
 */
#include "finance/slips/plugboleto/de_dados_para_json.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/report/text_document.h"
#include "platform/sys/json.h"
#include <QDateTime>

using namespace Qt::StringLiterals;

namespace finance::slips {
namespace {

using T = TJSONTipoCampo;

// mapaDe reads both strings as Latin-1, so names must stay within that set; an empty coluna marks
// a member that no column feeds.
struct LinhaMapaPlugBoleto {
    const char* coluna;
    const char* membro;
    T tipo;
};

// The column name serves as the entry's key too. Entries without a column share the empty key,
// which a vector allows: all of them stay, in the order written.
MapaCamposPlugBoleto mapaDe(std::initializer_list<LinhaMapaPlugBoleto> linhas)
{
    MapaCamposPlugBoleto mapa;
    mapa.reserve(linhas.size());
    for (const LinhaMapaPlugBoleto& l : linhas) {
        const QString coluna = QString::fromLatin1(l.coluna);
        mapa.push_back({coluna, TDeDadosParaJSON(coluna, QString::fromLatin1(l.membro), l.tipo)});
    }
    return mapa;
}

// Maps whose entries name only their key: no column and no member.
MapaCamposPlugBoleto mapaDeChaves(std::initializer_list<std::pair<const char*, T>> chaves)
{
    MapaCamposPlugBoleto mapa;
    for (const auto& [chave, tipo] : chaves)
        mapa.push_back({QString::fromLatin1(chave), TDeDadosParaJSON(QString(), QString(), tipo)});
    return mapa;
}

bool ehFracionaria(const db::Field& f)
{
    return f.dataType() == db::FieldType::Float || f.dataType() == db::FieldType::Numeric;
}

bool ehInteira(const db::Field& f)
{
    return f.dataType() == db::FieldType::Integer || f.dataType() == db::FieldType::LargeInt;
}

bool ehData(const db::Field& f)
{
    return f.dataType() == db::FieldType::Date || f.dataType() == db::FieldType::DateTime;
}

// Fallback for a member whose entry has no column or whose column the dataset lacks. A money
// member falls back to the number 0, although a converted amount is a string.
sys::json::Value valorPadrao(T tipo)
{
    switch (tipo) {
    case T::tpString: return sys::json::Value::string(QString());
    case T::tpNumeric:
    case T::tpInteger:
    case T::tpMoney: return sys::json::Value::number(qint64(0));
    case T::tpBoolean: return sys::json::Value::boolean(false);
    case T::tpDate:
    case T::tpDateTime: return {};
    }
    return {};
}

// Dates take the dd/MM/yyyy form, and midnight is taken as no time at all: 5 March 2024 at 00:00
// gives 05/03/2024, and at 14:30 gives 05/03/2024 14:30:00. A null date skips this branch and
// yields the field's plain text.
QString textoPlugBoleto(const db::Field& f)
{
    if (ehData(f) && !f.isNull()) {
        const QDateTime d = f.asDateTime();
        QString t = d.date().toString(u"dd/MM/yyyy"_s);
        if (d.time() != QTime(0, 0))
            t += u' ' + d.time().toString(u"hh:mm:ss"_s);
        return t;
    }
    // Only the capital Á is turned into A; other accented letters go out as stored.
    return f.asString().replace(u'Á', u'A');
}

// The value of one entry from a column found; false when the type writes no member for the column's kind.
bool valorDaColuna(const db::Field& f, T tipo, sys::json::Value& valor)
{
    switch (tipo) {
    case T::tpString: valor = sys::json::Value::string(textoPlugBoleto(f)); return true;
    // A fractional column is sent as a string in the field's own text form and an integer one as a
    // JSON number. For any other kind, text included, the false return leaves the member out of
    // the object.
    case T::tpNumeric:
        if (ehFracionaria(f)) {
            valor = sys::json::Value::string(f.asString());
            return true;
        }
        if (ehInteira(f)) {
            valor = sys::json::Value::number(f.asInteger());
            return true;
        }
        return false;
    case T::tpInteger: valor = sys::json::Value::number(f.asInteger()); return true;
    case T::tpBoolean: {
        // A text column holding TRUE in any case, with or without blanks around it, is settled by
        // the comparison; other texts go on to asBoolean, which raises when it cannot convert
        // them.
        const QString texto = f.asString().trimmed().toLower();
        valor = sys::json::Value::boolean(f.dataType() == db::FieldType::String ? texto == u"true"_s || f.asBoolean()
                                                                                : f.asBoolean());
        return true;
    }
    case T::tpDate:
    case T::tpDateTime:
        // A blank date still returns true, so the member is written, with a default-constructed
        // value, and no date conversion is tried on an empty text.
        if (f.asString().trimmed().isEmpty()) {
            valor = {};
            return true;
        }
        // Hyphens here, unlike the slashes of textoPlugBoleto: 5 March 2024 at 14:30 gives
        // 05-03-2024 as tpDate and 05-03-2024T14:30:00.000 as tpDateTime.
        valor = sys::json::Value::string(
            tipo == T::tpDate ? f.asDate().toString(u"dd-MM-yyyy"_s)
                              : f.asDateTime().toString(u"dd-MM-yyyy'T'hh:mm:ss.zzz"_s));
        return true;
    case T::tpMoney:
        if (!ehFracionaria(f))
            return false;
        valor = sys::json::Value::string(db::formatFloat(u"#,##0.00"_s, f.asFloat()));
        return true;
    }
    return false;
}

db::Connection& conexaoPlugBoleto() { return db::Database::byName(u"Data_Base"_s).connection(); }

// One lookup's first row and column, empty when there is none or it is null; raises when the lookup fails.
QString primeiroValorPlugBoleto(const char* sql, double titulo)
{
    // The key arrives as a double and is bound as a 64-bit integer; a double holds whole numbers
    // exactly up to 2^53.
    const db::Result r = conexaoPlugBoleto().exec(QString::fromUtf8(sql), {qint64(titulo)});
    return r.rowCount() && !r.isNull(0, 0) ? r.value(0, 0).toString() : QString();
}

// Every occurrence of the placeholders replaced by the lookup's values; the text unchanged when it fails.
QString substituirPlugBoleto(const QString& texto, const QStringList& marcas,
                             const std::function<QStringList()>& valores)
{
    // Texts without the placeholder return before valores runs, so a slip whose observation does
    // not use it costs no query.
    bool presente = false;
    for (const QString& m : marcas)
        presente = presente || texto.contains(m);
    if (!presente)
        return texto;
    try {
        // Called once however many placeholders and occurrences there are. Values pair with marcas
        // by position, and value(i) gives an empty string should the list be shorter, which
        // deletes the placeholder.
        const QStringList v = valores();
        QString saida = texto;
        for (qsizetype i = 0; i < marcas.size(); ++i)
            saida.replace(marcas[i], v.value(i));
        return saida;
    } catch (const std::exception&) {
        return texto;
    }
}

} // namespace

// VALOR is the one amount and hibrido the one truth value; the rest goes as text, so a date column
// such as DATA_VENCIMENTO takes the dd/MM/yyyy form. Members with an empty column name still go
// into each object, as empty strings.
const MapaCamposPlugBoleto& CamposBoletoPlugBoleto()
{
    static const MapaCamposPlugBoleto mapa = mapaDe({
        {"LOCAL_PAGAMENTO", "TituloLocalPagamento", T::tpString},
        {"CONTA_CORRENTE_DEFAULT", "CedenteContaNumero", T::tpString},
        {"DIGITO_CONTA_CORRENTE_DEFAULT", "CedenteContaNumeroDV", T::tpString},
        {"ID_ESPECIE_COBRANCA", "CedenteConvenioNumero", T::tpString},
        {"CODIGO_BANCO", "CedenteContaCodigoBanco", T::tpString},
        {"CNPJ_CLIENTE", "SacadoCPFCNPJ", T::tpString},
        {"EMAIL_FINANCEIRO", "SacadoEmail", T::tpString},
        {"ENDERECO_NUMERO_PLUGBOLETO", "SacadoEnderecoNumero", T::tpString},
        {"BAIRRO", "SacadoEnderecoBairro", T::tpString},
        {"CEP", "SacadoEnderecoCep", T::tpString},
        {"CIDADE", "SacadoEnderecoCidade", T::tpString},
        {"COMPLEMENTO_CEDENTE", "SacadoEnderecoComplemento", T::tpString},
        {"ENDERECO", "SacadoEnderecoLogradouro", T::tpString},
        {"SacadoEnderecoPais", "SacadoEnderecoPais", T::tpString},
        {"UF", "SacadoEnderecoUf", T::tpString},
        {"NOME_CLIENTE", "SacadoNome", T::tpString},
        {"SacadoTelefone", "SacadoTelefone", T::tpString},
        {"SacadoCelular", "SacadoCelular", T::tpString},
        {"DATA_EMISSAO", "TituloDataEmissao", T::tpString},
        {"DATA_VENCIMENTO", "TituloDataVencimento", T::tpString},
        {"NUMERO_TITULO_BANCO", "TituloNossoNumero", T::tpString},
        {"NUMERO_TITULO", "TituloNumeroDocumento", T::tpString},
        {"VALOR", "TituloValor", T::tpMoney},
        {"ACEITE_COBRANCA", "TituloAceite", T::tpString},
        {"TituloDocEspecie", "TituloDocEspecie", T::tpString},
        {"", "TituloCodDesconto", T::tpString},
        {"DATA_DESCONTO", "TituloDataDesconto", T::tpString},
        {"DESCONTO", "TituloValorDescontoTaxa", T::tpString},
        {"", "TituloCodDesconto2", T::tpString},
        {"", "TituloDataDesconto2", T::tpString},
        {"", "TituloValorDescontoTaxa2", T::tpString},
        {"", "TituloCodigoJuros", T::tpString},
        {"", "TituloDataJuros", T::tpString},
        {"", "TituloValorJuros", T::tpString},
        {"TituloCodigoMulta", "TituloCodigoMulta", T::tpString},
        {"TituloDataMulta", "TituloDataMulta", T::tpString},
        {"MULTA", "TituloValorMultaTaxa", T::tpString},
        {"CODIGO_PROTESTO", "titulocodprotesto", T::tpString},
        {"DIAS_PROTESTO", "TituloPrazoProtesto", T::tpString},
        {"", "TituloCodBaixaDevolucao", T::tpString},
        {"", "TituloPrazoBaixa", T::tpString},
        {"", "TituloSacadorAvalista", T::tpString},
        {"", "TituloSacadorAvalistaEndereco", T::tpString},
        {"", "TituloSacadorAvalistaCidade", T::tpString},
        {"", "TituloSacadorAvalistaCEP", T::tpString},
        {"", "TituloSacadorAvalistaUF", T::tpString},
        {"", "TituloInscricaoSacadorAvalista", T::tpString},
        {"", "TituloEmissaoBoleto", T::tpString},
        {"", "TituloCategoria", T::tpString},
        {"", "TituloPostagemBoleto", T::tpString},
        {"", "TituloCodEmissaoBloqueto", T::tpString},
        {"", "TituloOutrosAcrescimos", T::tpString},
        {"", "TituloInformacoesAdicionais", T::tpString},
        {"", "TituloInstrucoes", T::tpString},
        {"", "TituloParcela", T::tpString},
        {"", "TituloVariacaoCarteira", T::tpString},
        {"", "TituloCodigoReferencia", T::tpString},
        {"", "TituloTipoCobranca", T::tpString},
        {"hibrido", "hibrido", T::tpBoolean},
    });
    return mapa;
}

const MapaCamposPlugBoleto& CamposImpressaoPlugBoleto()
{
    static const MapaCamposPlugBoleto mapa = mapaDe({{"TIPO_IMPRESSAO_PLUGBOLETO", "TipoImpressao", T::tpInteger}});
    return mapa;
}

const MapaCamposPlugBoleto& CamposCedentePlugBoleto()
{
    static const MapaCamposPlugBoleto mapa = mapaDeChaves({
        {"CedenteRazaoSocial", T::tpString},         {"CedenteNomeFantasia", T::tpString},
        {"CedenteCPFCNPJ", T::tpString},             {"CedenteEnderecoLogradouro", T::tpString},
        {"CedenteEnderecoNumero", T::tpString},      {"CedenteEnderecoComplemento", T::tpString},
        {"CedenteEnderecoBairro", T::tpString},      {"CedenteEnderecoCEP", T::tpString},
        {"CedenteEnderecoCidadeIBGE", T::tpString},  {"CedenteTelefone", T::tpString},
        {"CedenteEmail", T::tpString},
    });
    return mapa;
}

const MapaCamposPlugBoleto& CamposContaPlugBoleto()
{
    static const MapaCamposPlugBoleto mapa = mapaDeChaves({
        {"ContaCodigoBanco", T::tpString},        {"ContaAgencia", T::tpString},
        {"ContaAgenciaDV", T::tpString},          {"ContaNumero", T::tpString},
        {"ContaNumeroDV", T::tpString},           {"ContaTipo", T::tpString},
        {"ContaCodigoBeneficiario", T::tpString}, {"ContaCodigoEmpresa", T::tpString},
        {"ContaValidacaoAtiva", T::tpBoolean},    {"ContaImpressaoAtualizada", T::tpBoolean},
    });
    return mapa;
}

const MapaCamposPlugBoleto& CamposConvenioPlugBoleto()
{
    static const MapaCamposPlugBoleto mapa = mapaDeChaves({
        {"ConvenioNumero", T::tpString},
        {"ConvenioDescricao", T::tpString},
        {"ConvenioCarteira", T::tpString},
        {"ConvenioEspecie", T::tpString},
        {"ConvenioPadraoCNAB", T::tpString},
        {"ConvenioReiniciarDiariamente", T::tpBoolean},
        {"ConvenioNumeroRemessa", T::tpString},
        {"ConvenioUtilizaVan", T::tpBoolean},
        {"Conta", T::tpInteger},
        {"ConvenioDensidaDeRemessa", T::tpInteger},
        {"ConvenioApiId", T::tpString},
        {"ConvenioApiKey", T::tpString},
        {"ConvenioApiSecret", T::tpString},
        {"ConvenioEstacao", T::tpString},
        {"ConvenioNossoNumeroBanco", T::tpBoolean},
    });
    return mapa;
}

void ConverterLinhaPlugBoleto(const db::Dataset& dataset, const MapaCamposPlugBoleto& mapa, sys::json::Value& objeto)
{
    for (const EntradaMapaPlugBoleto& e : mapa) {
        const TDeDadosParaJSON& c = e.campo;
        const db::Field* f = c.NomeColunaDataSet().isEmpty() ? nullptr : dataset.findField(c.NomeColunaDataSet());
        if (!f) {
            objeto.insert(c.NomeColunaAPI(), valorPadrao(c.TipoDoCampoJSON()));
            continue;
        }
        sys::json::Value valor;
        // A column that is present but unfit for the type leaves the object without the member,
        // whereas an absent column gives it the default.
        if (valorDaColuna(*f, c.TipoDoCampoJSON(), valor))
            objeto.insert(c.NomeColunaAPI(), std::move(valor));
    }
}

// A title may be tied to several notes; the one on the relation with the lowest id is used. With
// no related note the placeholder is replaced by nothing, since an empty result is not a failure.
QString SubstituirNumeroNota(const QString& texto, double titulo)
{
    return substituirPlugBoleto(texto, {u"<numero nota>"_s}, [titulo] {
        return QStringList{primeiroValorPlugBoleto(R"SQL(/*PRG# 9070*/
SELECT NS.NOTA_SAIDA
  FROM TALMO_FIN.RELACIONAMENTO_TITULO_RECEBER R
  JOIN TALMO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA
 WHERE R.SEQUENCIAL_TITULO_RECEBER = $1
 ORDER BY R.ID_RELACIONAMENTO_TITULO_RECEB
 LIMIT 1)SQL", titulo)};
    });
}

QString SubstituirNumeroPedido(const QString& texto, double titulo)
{
    // The lambda copies only the pointer, which stays valid because a string literal lives as long
    // as the program.
    const char* sql = R"SQL(/*PRG# 9070*/
SELECT P.NUMERO_PEDIDO
  FROM TALMO_FIN.RELACIONAMENTO_TITULO_RECEBER R
  JOIN TALMO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = R.SEQUENCIAL_PEDIDO
 WHERE R.SEQUENCIAL_TITULO_RECEBER = $1
 ORDER BY R.ID_RELACIONAMENTO_TITULO_RECEB
 LIMIT 1)SQL";
    return substituirPlugBoleto(texto, {u"<numero pedido>"_s},
                                [sql, titulo] { return QStringList{primeiroValorPlugBoleto(sql, titulo)}; });
}

QString SubstituirCodigoClienteAgente(const QString& texto, double titulo)
{
    // Both codes come from one query, run when either placeholder is present. The list returned
    // must keep the order client, agent, to match the marks; an unknown title gives two empty
    // strings, which delete both placeholders.
    return substituirPlugBoleto(texto, {u"<codigo cliente>"_s, u"<codigo agente>"_s}, [titulo] {
        const db::Result r = conexaoPlugBoleto().exec(
            u"/*PRG# 9070*/\nSELECT T.CODIGO_CLIENTE, T.CODIGO_REPRESENTANTE FROM TALMO_FIN.TITULO_RECEBER T "
            "WHERE T.SEQUENCIAL_TITULO_RECEBER = $1"_s,
            {qint64(titulo)});
        if (!r.rowCount())
            return QStringList{QString(), QString()};
        return QStringList{r.isNull(0, 0) ? QString() : r.value(0, 0).toString(),
                           r.isNull(0, 1) ? QString() : r.value(0, 1).toString()};
    });
}

// The placeholder stands for a whole phrase, so with an abatement of zero or less it disappears
// entirely. The phrase brings no full stop: the observation text has to supply the one that ends
// the message.
QString SubstituirValorAbatimento(const QString& texto, double abatimento)
{
    return QString(texto).replace(u"<valor abatimento>"_s,
                                  abatimento > 0 ? u" Conceder Abatimento de R$"_s
                                                       + db::formatFloat(u",0.00"_s, abatimento)
                                                       + u" sobre o Valor do Título"_s
                                                 : QString());
}

// Unlike the abatement, a zero is written out, with two decimals, since the placeholder stands for
// the number alone.
QString SubstituirValorMulta(const QString& texto, double multa)
{
    return QString(texto).replace(u"<valor_multa>"_s, db::formatFloat(u"####0.00"_s, multa));
}

// Five days give "Sujeito a Protesto após 5 dias do Vencimento"; zero or less deletes the
// placeholder. The decimal comma also matters to the later cut into messages, where a point inside
// 2.5 would end the message after the 2.
QString SubstituirDiasProtesto(const QString& texto, double dias)
{
    // The shortest decimal form, with the decimal comma.
    const QString numero = QString::number(dias, 'g', 15).replace(u'.', u',');
    return QString(texto).replace(u"<dias protesto>"_s, dias > 0 ? u"Sujeito a Protesto após "_s + numero
                                                                        + u" dias do Vencimento"_s
                                                                  : QString());
}

QStringList MensagensInstrucaoPlugBoleto(QString texto)
{
    QStringList mensagens;
    if (texto.trimmed().isEmpty())
        return mensagens;
    // Breaks are dropped before the search, so a sentence that runs over several lines is still
    // one message.
    texto.remove(u'\r').remove(u'\n');
    // "Multa de 2. Juros de 1. Fim" gives "Multa de 2." and "Juros de 1."; the third search finds
    // no point, so "Fim" is left out. A ninth sentence is not reached.
    for (int i = 0; i < 8; ++i) {
        const qsizetype ponto = texto.indexOf(u'.');
        if (ponto < 0)
            break;
        // The cut to 70 characters counts the point, so a longer sentence loses its end and the
        // point with it. What plainLetters leaves outside US-ASCII becomes a question mark below.
        QString m = report::TextDocument::plainLetters(texto.left(ponto + 1).trimmed().left(70));
        for (QChar& c : m)
            if (c.unicode() > 127)
                c = u'?';
        mensagens << m;
        texto.remove(0, ponto + 1);
    }
    return mensagens;
}

QByteArray MontarJsonBoletos(db::Dataset& boletos, const MapaCamposPlugBoleto& mapa, db::Dataset& observacao)
{
    sys::json::Value lista = sys::json::Value::array();
    boletos.first();
    while (!boletos.eof()) {
        sys::json::Value objeto = sys::json::Value::object();
        ConverterLinhaPlugBoleto(boletos, mapa, objeto);

        // Closing and opening runs the observation query again for this slip, so the text of the
        // slip before is not reused. An empty result means an empty text and no messages.
        observacao.close();
        observacao.open();
        QString texto = observacao.isEmpty() ? QString() : observacao.fieldByName(u"OBSERVACAO_BOLETO"_s).asString();
        // A missing column counts as 0, which deletes the abatement and protest placeholders.
        const auto valor = [&boletos](const QString& coluna) {
            const db::Field* f = boletos.findField(coluna);
            return f ? f->asFloat() : 0.0;
        };
        const double titulo = valor(u"SEQUENCIAL_TITULO_RECEBER"_s);
        texto = SubstituirNumeroNota(texto, titulo);
        texto = SubstituirNumeroPedido(texto, titulo);
        texto = SubstituirCodigoClienteAgente(texto, titulo);
        texto = SubstituirValorAbatimento(texto, valor(u"DESCONTO_ABATIMENTO"_s));
        texto = SubstituirValorMulta(texto, valor(u"VALOR_MULTA"_s));
        texto = SubstituirDiasProtesto(texto, valor(u"DIAS_PROTESTO"_s));
        const QStringList mensagens = MensagensInstrucaoPlugBoleto(texto);
        // Messages are numbered from 1 with two digits, TituloMensagem01 up to TituloMensagem08.
        // An empty one is skipped without moving the numbers of those after it.
        for (qsizetype i = 0; i < mensagens.size(); ++i)
            if (!mensagens[i].isEmpty())
                objeto.insert(u"TituloMensagem%1"_s.arg(i + 1, 2, 10, QChar(u'0')),
                              sys::json::Value::string(mensagens[i]));
        lista.append(std::move(objeto));
        boletos.next();
    }
    return sys::json::write(lista);
}

QByteArray MontarJsonImpressao(const db::Dataset& dataset, const MapaCamposPlugBoleto& mapa,
                               const QStringList& identificadores)
{
    sys::json::Value objeto = sys::json::Value::object();
    ConverterLinhaPlugBoleto(dataset, mapa, objeto);
    // The identifiers as a JSON array: one of digits only reads back as a number, as the service's parser
    // reads the joined list; any other as a string.
    sys::json::Value boletos = sys::json::Value::array();
    for (QString id : identificadores) {
        id.remove(u'"');
        id = id.trimmed();
        // An empty identifier starts as false: with no character to test, the loop alone would
        // call it a number.
        bool numero = !id.isEmpty();
        // isDigit also accepts the digits of other scripts, which JSON numbers do not allow; the
        // test below 128 keeps 0 to 9 only. So 4512 goes out as a number and 45b2 as a string.
        for (QChar c : id)
            numero = numero && c.isDigit() && c.unicode() < 128;
        boletos.append(numero ? sys::json::Value::number(id) : sys::json::Value::string(id));
    }
    objeto.insert(u"Boletos"_s, std::move(boletos));
    return sys::json::write(objeto);
}

} // namespace finance::slips
