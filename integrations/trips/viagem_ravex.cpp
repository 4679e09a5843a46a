/*
 * Builds the trip message from the database and turns it into XML in two forms, the request and
 * the stored copy. Element tables fix the name, type and order of what a message holds;
 * CarregarViagem fills such messages by element name, nesting stops, invoices and items as it
 * walks the query results. The invoice query runs again for each stop and the item query for each
 * invoice, so the loops depend on keys read from the row above. Invoice values are summed upwards
 * into the stop and the trip. Both writers then walk the finished tree recursively and differ in
 * how they treat unassigned values, booleans and date-times.
 */
#include "integrations/trips/viagem_ravex.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/xml/element.h"
#include <map>
#include <stdexcept>

namespace integrations::viagem {

namespace {

using T = Valor::Tipo;

// One row of an element table: the element's name, its type and its integer width.
struct Def {
    const char* nome;
    T tipo;
    int bits;
};

// Turns a table into an empty message. The rows keep their order, and since both writers walk
// campos from front to back, the table order is the XML order. Nothing is marked as assigned yet.
Mensagem mensagem(const char* classe, std::initializer_list<Def> defs)
{
    Mensagem m;
    m.classe = QLatin1String(classe);
    for (const Def& d : defs) {
        Valor v;
        v.nome = QLatin1String(d.nome);
        v.tipo = d.tipo;
        v.bits = d.bits;
        m.campos.push_back(std::move(v));
    }
    return m;
}

// Integer widths for the element tables: setInteiro wraps values to a signed 32-bit, a signed
// 16-bit or an unsigned 8-bit number.
constexpr int I = 32, S = 16, B = 8;

// The trips of a trip: itself unless it was moved to another, and the trips whose cargo was moved to it.
const char16_t* const kViagens = uR"sql(
    WITH VIAGENS AS (
        SELECT R.SEQUENCIAL_ROMANEIO FROM TALMO_VEN.ROMANEIO R
         WHERE R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO AND COALESCE(R.POSSUI_ROMANEIO_TRANSBORDO, 0) = 0
        UNION
        SELECT T.SEQUENCIAL_ROMANEIO FROM TALMO_VEN.ROMANEIO T
         WHERE T.SEQUENCIAL_ROMANEIO_MESTRE = :SEQUENCIAL_ROMANEIO AND T.TRANSBORDO_CARGA = 1)
    )sql";

// The order's customer: its remittance customer, else its party's customer of the order's company.
const char16_t* const kClienteDoPedido = uR"sql(
      JOIN LATERAL (SELECT C2.CODIGO_CLIENTE, C2.CGC, C2.RAZAO_SOCIAL, C2.ENDERECO, C2.NUMERO, C2.BAIRRO, C2.CIDADE,
                           C2.LATITUDE, C2.LONGITUDE
                      FROM TALMO_FIN.CLIENTE C2
                     WHERE C2.CODIGO_CLIENTE = P.CODIGO_CLIENTE_REMESSA
                        OR (P.CODIGO_CLIENTE_REMESSA IS NULL AND C2.ID_ENTIDADE = P.ID_ENTIDADE)
                     ORDER BY (C2.CODIGO_CLIENTE = P.CODIGO_CLIENTE_REMESSA) DESC NULLS LAST,
                              (C2.CODIGO_EMPRESA = P.CODIGO_EMPRESA) DESC, C2.CODIGO_CLIENTE
                     LIMIT 1) CL ON TRUE
    )sql";

// Joins SQL fragments into one statement, line by line and in the order given. kViagens opens the
// WITH clause and so must come first; kClienteDoPedido is a join and must follow a FROM that
// already has the order under the alias P.
QStringList sql(std::initializer_list<const char16_t*> partes)
{
    QStringList l;
    for (const char16_t* p : partes)
        l += db::sqlLines(p);
    return l;
}

// Sets the text, binds the parameters by name and opens the query. A name used several times in
// the text, such as SEQUENCIAL_ROMANEIO in kViagens, is listed once in params.
void abrir(db::Query& q, const QStringList& texto, const std::vector<std::pair<const char*, QVariant>>& params)
{
    q.setSql(texto);
    for (const auto& [nome, valor] : params)
        q.paramByName(QLatin1String(nome)).setValue(valor);
    q.open();
}

QString texto(db::Query& q, const char* c) { return q.fieldByName(QLatin1String(c)).asString(); }

// Reads a column as an exact decimal, whether the database delivers it as a number or as text, as
// it may for the coordinates. A null gives a default Decimal, which the callers still assign, so
// its element is written.
db::Decimal decimal(db::Query& q, const char* c)
{
    db::Field& f = q.fieldByName(QLatin1String(c));
    if (f.isNull())
        return db::Decimal();
    db::Decimal d;
    // The field's own value is tried first; its text is parsed only when that cannot be converted.
    if (db::toDecimal(f.value(), d))
        return d;
    if (db::Decimal::parse(f.asString(), d))
        return d;
    // A value that is neither null nor a number stops the whole load; the message names the column
    // and shows the text found.
    throw std::runtime_error(QStringLiteral("Valor inválido em %1: %2").arg(QLatin1String(c), f.asString()).toStdString());
}

// A null becomes 0, so in the message a missing carrier or temperature cannot be told from a real
// zero.
qint64 inteiro(db::Query& q, const char* c)
{
    db::Field& f = q.fieldByName(QLatin1String(c));
    return f.isNull() ? 0 : f.asInteger();
}

// A null becomes an invalid date-time, which setDataHora then replaces with the zero date-time.
QDateTime dataHora(db::Query& q, const char* c)
{
    db::Field& f = q.fieldByName(QLatin1String(c));
    return f.isNull() ? QDateTime() : f.asDateTime();
}

// One decimal place, halves away from zero, as the text "0.0" gives it.
db::Decimal umaCasa(const db::Decimal& d) { return d.rounded(1, db::Decimal::Rounding::HalfAwayFromZero); }

} // namespace

// An empty text also counts as assigned, so the request carries an empty element for it instead of
// leaving it out.
void Valor::setTexto(const QString& t)
{
    texto = t;
    atribuido = true;
}

void Valor::setInteiro(qint64 v)
{
    // Values outside the type's range wrap instead of failing: with 8 bits 300 becomes 44, with 16
    // bits 40000 becomes -25536. Any width other than 8 or 16 is treated as 32.
    inteiro = bits == 8 ? qint64(quint8(v)) : bits == 16 ? qint64(qint16(v)) : qint64(qint32(v));
    atribuido = true;
}

void Valor::setDecimal(const db::Decimal& d)
{
    decimal = d;
    atribuido = true;
}

void Valor::setDataHora(const QDateTime& t)
{
    // The clock reading is kept and only relabelled as UTC, with no conversion: 08:00 from the
    // database stays 08:00. An invalid input still ends up assigned, so it is written as the zero
    // date-time.
    dataHora = t.isValid() ? QDateTime(t.date(), t.time(), Qt::UTC) : dataHoraZero();
    atribuido = true;
}

QDateTime dataHoraZero() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC); }

// Finds an element by its exact name, searching from the front. The reference points into campos,
// so it holds only while no elements are added or removed and the message itself stays in place.
Valor& Mensagem::operator[](const QString& nome)
{
    for (Valor& v : campos)
        if (v.nome == nome)
            return v;
    // A misspelt name fails here at run time; elements are never created on access, which keeps
    // the message to its table.
    throw std::logic_error(("elemento desconhecido: " + nome).toStdString());
}

// The cast is harmless because the other overload only searches and changes nothing itself.
const Valor& Mensagem::operator[](const QString& nome) const { return const_cast<Mensagem&>(*this)[nome]; }

// The root message. CarregarViagem leaves some elements untouched: texts and date-times such as
// NumeroOrdemCarregamento and InicioPreFrio are then absent from the request, while QtdCaixas goes
// as 0 and PossuiOrdemEspecial as false. Renaming an element here means changing the names used in
// CarregarViagem too.
Mensagem novaViagem()
{
    return mensagem("Viagem", {{"Identificador", T::Texto, I},       {"EstimativaInicio", T::DataHora, I},
                               {"EstimativaFim", T::DataHora, I},    {"IdCliente", T::Inteiro, I},
                               {"IdEmbarcador", T::Inteiro, I},      {"IdUnidade", T::Inteiro, I},
                               {"CNPJUnidade", T::Texto, I},         {"IdCooperativa", T::Inteiro, I},
                               {"IdTransportadora", T::Inteiro, I},  {"CodigoOrigem", T::Texto, I},
                               {"Origem", T::Texto, I},              {"CodigoDestino", T::Texto, I},
                               {"Destino", T::Texto, I},             {"TemperaturaMinima", T::Inteiro, I},
                               {"TemperaturaMaxima", T::Inteiro, I}, {"Produto", T::Texto, I},
                               {"Observacoes", T::Texto, I},         {"Motorista", T::Texto, I},
                               {"Placa", T::Texto, I},               {"FoneMotorista", T::Texto, I},
                               {"Tipo", T::Texto, I},                {"Peso", T::Decimal, I},
                               {"Valor", T::Decimal, I},             {"Cubagem", T::Decimal, I},
                               {"ViagemPrioritaria", T::Inteiro, I}, {"Entregas", T::Lista, I},
                               {"NumeroOrdemCarregamento", T::Texto, I}, {"QtdCaixas", T::Inteiro, I},
                               {"PossuiOrdemEspecial", T::Booleano, I},  {"InicioCarregamento", T::DataHora, I},
                               {"FimCarregamento", T::DataHora, I},      {"InicioPreFrio", T::DataHora, I}});
}

// A delivery stop. Sequencia is a 16-bit number here, unlike the other integers of the stop.
// TipoCliente and the four receiving-hour texts are not filled by CarregarViagem, so the request
// omits them.
Mensagem novaEntrega()
{
    return mensagem("Entrega", {{"Sequencia", T::Inteiro, S},        {"Codigo", T::Texto, I},
                                {"Referencia", T::Texto, I},         {"Latitude", T::Decimal, I},
                                {"Longitude", T::Decimal, I},        {"EstimativaInicio", T::DataHora, I},
                                {"EstimativaFim", T::DataHora, I},   {"Peso", T::Decimal, I},
                                {"Cubagem", T::Decimal, I},          {"Valor", T::Decimal, I},
                                {"Endereco", T::Texto, I},           {"Bairro", T::Texto, I},
                                {"Cidade", T::Texto, I},             {"TipoCliente", T::Texto, I},
                                {"NotasFiscais", T::Lista, I},       {"QtdCaixas", T::Inteiro, I},
                                {"TempoEntrega", T::Inteiro, I},     {"IniRecebManha", T::Texto, I},
                                {"FimRecebManha", T::Texto, I},      {"IniRecebTarde", T::Texto, I},
                                {"FimRecebTarde", T::Texto, I}});
}

// An invoice of a stop. The seller, promoter and manager Id elements are texts, not integers; as
// CarregarViagem does not set them, they are left out of the request instead of being sent as 0.
Mensagem novaNotaFiscal()
{
    return mensagem("NotaFiscal",
                    {{"Sequencia", T::Inteiro, S},       {"Numero", T::Texto, I},           {"Serie", T::Inteiro, I},
                     {"TipoOperacao", T::Texto, I},      {"Referencia", T::Texto, I},       {"EstimativaInicio", T::DataHora, I},
                     {"EstimativaFim", T::DataHora, I},  {"Peso", T::Decimal, I},           {"PesoLiquido", T::Decimal, I},
                     {"Cubagem", T::Decimal, I},         {"Valor", T::Decimal, I},          {"Observacoes", T::Texto, I},
                     {"CodigoVendedor", T::Texto, I},    {"CodigoPromotor", T::Texto, I},   {"CodigoSupervisor", T::Texto, I},
                     {"CodigoGerente", T::Texto, I},     {"IdVendedor", T::Texto, I},       {"NomeVendedor", T::Texto, I},
                     {"FoneVendedor", T::Texto, I},      {"EmailVendedor", T::Texto, I},    {"NomeSupervisor", T::Texto, I},
                     {"FoneSupervisor", T::Texto, I},    {"EmailSupervisor", T::Texto, I},  {"IdPromotor", T::Texto, I},
                     {"NomePromotor", T::Texto, I},      {"FonePromotor", T::Texto, I},     {"EmailPromotor", T::Texto, I},
                     {"IdGerente", T::Texto, I},         {"NomeGerente", T::Texto, I},      {"FoneGerente", T::Texto, I},
                     {"EmailGerente", T::Texto, I},      {"Itens", T::Lista, I},            {"DivisaoEmpresarial", T::Inteiro, I},
                     {"NumeroOrdem", T::Texto, I},       {"QtdCaixas", T::Inteiro, I},      {"OrdemEspecial", T::Booleano, I},
                     {"NumeroPedido", T::Inteiro, I}});
}

// An item of an invoice. Sequencia is an unsigned byte filled from a row number, so it wraps after
// 255: item 256 is sent as 0 and item 257 as 1.
Mensagem novoItem()
{
    return mensagem("Item", {{"Sequencia", T::Inteiro, B},          {"Codigo", T::Texto, I},
                             {"Descricao", T::Texto, I},            {"Unidade", T::Texto, I},
                             {"Quantidade", T::Decimal, I},         {"ValorUnitario", T::Decimal, I},
                             {"PesoUnitario", T::Decimal, I},       {"PesoTotalBruto", T::Decimal, I},
                             {"PesoTotalLiquido", T::Decimal, I},   {"PesoLiquidoUnitario", T::Decimal, I},
                             {"CubagemUnitaria", T::Decimal, I},    {"Lote", T::Texto, I},
                             {"ValidoAte", T::DataHora, I},         {"FabricadoEm", T::DataHora, I},
                             {"DiasValidade", T::Inteiro, I}});
}

// ---- the four queries

void CarregarViagem(Mensagem& viagem, double sequencialRomaneio)
{
    // The key arrives as a double, which holds whole numbers exactly up to 2^53; it is bound as an
    // integer, and any fraction would be cut off.
    const qint64 chave = qint64(sequencialRomaneio);
    db::Query a(QStringLiteral("Q_ViagemRavex"));
    // Reads the trip's own data in one row. Postal codes are compared by their digits alone, so
    // 12345-678 matches 12345678, and LIMIT 1 keeps a single row if the joins find several.
    // Weighing, driver, the driver's contact and vehicle are outer joins: without them the trip is
    // still sent, with those columns null. Columns selected as 0 or a blank are fixed values for
    // elements that have no source here.
    abrir(a, db::sqlLines(uR"sql(
        SELECT R.SEQUENCIAL_ROMANEIO IDENTIFICADOR,
               0 ID_CLIENTE, 0 ID_EMBARCADOR, 0 ID_UNIDADE, 0 ID_COOPERATIVA, 0 CUBAGEM, 0 VIAGEM_PRIORITARIA,
               E.CGC CNPJ_UNIDADE,
               R.ID_TRANSPORTADORA,
               CI.CODIGO_MUNICIPIO_IBGE::TEXT CODIGO_ORIGEM,
               ' ' ORIGEM, ' ' PRODUTO, ' ' OBSERVACOES,
               RV.SEQUENCIAL_REGIAO_VENDA::TEXT CODIGO_DESTINO,
               RV.DESCRICAO DESTINO,
               F.NOME MOTORISTA,
               EN.TELEFONE FONE_MOTORISTA,
               V.NUMERO_PLACA PLACA,
               PE.PESO_BRUTO PESO,
               PA.TEMPERATURA_MINIMA, PA.TEMPERATURA_MAXIMA, PA.TIPO_MONITORAMENTO TIPO
          FROM TALMO_VEN.ROMANEIO R
          JOIN TALMO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = R.CODIGO_EMPRESA
          JOIN TALMO_FIN.CEP C ON REGEXP_REPLACE(C.CEP, '[^0-9]', '', 'g') = REGEXP_REPLACE(E.CEP, '[^0-9]', '', 'g')
          JOIN TALMO_FIN.CIDADE CI ON CI.ID_CIDADE = C.CODIGO_CIDADE
          JOIN TALMO_VEN.REGIAO_VENDA RV ON RV.SEQUENCIAL_REGIAO_VENDA = R.SEQUENCIAL_REGIAO_VENDA
          JOIN TALMO_VEN.PARAMETROS PA ON PA.CODIGO_EMPRESA = R.CODIGO_EMPRESA
          LEFT JOIN TALMO_VEN.PESAGEM PE ON PE.ID_PESAGEM = R.ID_PESAGEM
          LEFT JOIN TALMO_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = R.CODIGO_MOTORISTA
          LEFT JOIN TALMO_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = F.ID_ENTIDADE
          LEFT JOIN TALMO_FRO.EQUIPAMENTO V ON V.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO
         WHERE R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
         LIMIT 1
        )sql"),
          {{"SEQUENCIAL_ROMANEIO", chave}});
    // No company, postal code, sales region or parameters: the message stays empty.
    if (a.isEmpty())
        return;
    // Each column listed here needs an entry in the map below, because at() throws for a missing
    // key.
    for (const char* c : {"IDENTIFICADOR", "CNPJ_UNIDADE", "CODIGO_ORIGEM", "ORIGEM", "CODIGO_DESTINO", "DESTINO", "PRODUTO",
                          "OBSERVACOES", "MOTORISTA", "PLACA", "FONE_MOTORISTA", "TIPO"}) {
        // Static, so the map is built on the first pass and reused by later passes and calls.
        static const std::map<QString, QString> nomes{
            {QStringLiteral("IDENTIFICADOR"), QStringLiteral("Identificador")}, {QStringLiteral("CNPJ_UNIDADE"), QStringLiteral("CNPJUnidade")},
            {QStringLiteral("CODIGO_ORIGEM"), QStringLiteral("CodigoOrigem")}, {QStringLiteral("ORIGEM"), QStringLiteral("Origem")},
            {QStringLiteral("CODIGO_DESTINO"), QStringLiteral("CodigoDestino")}, {QStringLiteral("DESTINO"), QStringLiteral("Destino")},
            {QStringLiteral("PRODUTO"), QStringLiteral("Produto")}, {QStringLiteral("OBSERVACOES"), QStringLiteral("Observacoes")},
            {QStringLiteral("MOTORISTA"), QStringLiteral("Motorista")}, {QStringLiteral("PLACA"), QStringLiteral("Placa")},
            {QStringLiteral("FONE_MOTORISTA"), QStringLiteral("FoneMotorista")}, {QStringLiteral("TIPO"), QStringLiteral("Tipo")}};
        viagem[nomes.at(QLatin1String(c))].setTexto(texto(a, c));
    }
    // Pairs of element and column; an element missing from novaViagem would throw when it is
    // looked up.
    const std::pair<const char*, const char*> inteiros[] = {
        {"IdCliente", "ID_CLIENTE"},       {"IdEmbarcador", "ID_EMBARCADOR"},           {"IdUnidade", "ID_UNIDADE"},
        {"IdCooperativa", "ID_COOPERATIVA"}, {"IdTransportadora", "ID_TRANSPORTADORA"}, {"TemperaturaMinima", "TEMPERATURA_MINIMA"},
        {"TemperaturaMaxima", "TEMPERATURA_MAXIMA"}, {"ViagemPrioritaria", "VIAGEM_PRIORITARIA"}};
    for (const auto& [elemento, coluna] : inteiros)
        viagem[QLatin1String(elemento)].setInteiro(inteiro(a, coluna));
    // The trip's weight is the gross weight of its weighing, not the sum of the stops' weights
    // worked out below, so the two can differ.
    viagem[QStringLiteral("Peso")].setDecimal(decimal(a, "PESO"));
    viagem[QStringLiteral("Cubagem")].setDecimal(decimal(a, "CUBAGEM"));

    db::Query b(QStringLiteral("Q_EntregasRavex"));
    // Groups the orders with issued invoices into stops. The key is the delivery location or,
    // without one, the customer with a C in front, so that customer 15 (C15) stays apart from
    // location 15. The estimate is a maximum over all rows: orders due on 3 and 5 May give every
    // stop 5 May. Stops come in order of their highest loading sequence, with the key breaking
    // ties. An empty or null coordinate is read as 0.
    abrir(b, sql({kViagens, uR"sql(
        , LINHAS AS (
            SELECT CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN LE.SEQUENCIAL_LOCAL_ENTREGA::TEXT
                        ELSE 'C' || CL.CODIGO_CLIENTE END PONTO,
                   CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN LE.CODIGO_LOCAL::TEXT ELSE CL.CGC END CODIGO,
                   CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN COALESCE(LE.ENDERECO, '') || ' ' || COALESCE(LE.NUMERO, '')
                        ELSE COALESCE(CL.ENDERECO, '') || ' ' || COALESCE(CL.NUMERO, '') END ENDERECO,
                   CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN LE.BAIRRO ELSE CL.BAIRRO END BAIRRO,
                   CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN LE.CIDADE ELSE CL.CIDADE END CIDADE,
                   COALESCE(NULLIF(CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN LE.LATITUDE ELSE CL.LATITUDE END, ''), '0')
                       LATITUDE,
                   COALESCE(NULLIF(CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN LE.LONGITUDE ELSE CL.LONGITUDE END, ''), '0')
                       LONGITUDE,
                   CL.RAZAO_SOCIAL REFERENCIA,
                   P.ORDEM_CARREGAMENTO SEQUENCIA,
                   MAX(COALESCE(P.DATA_ENTREGA, NS.DATA_SAIDA)) OVER () ESTIMATIVA,
                   CL.CODIGO_CLIENTE,
                   COALESCE(LE.SEQUENCIAL_LOCAL_ENTREGA, 0) SEQUENCIAL_LOCAL_ENTREGA
              FROM TALMO_MAT.NOTA_SAIDA NS
              JOIN TALMO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO
        )sql", kClienteDoPedido, uR"sql(
              LEFT JOIN TALMO_FIN.LOCAL_ENTREGA LE ON LE.SEQUENCIAL_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA
             WHERE NS.SITUACAO = 'I'
               AND P.SEQUENCIAL_ROMANEIO IN (SELECT SEQUENCIAL_ROMANEIO FROM VIAGENS))
        SELECT PONTO, MAX(CODIGO) CODIGO, MAX(ENDERECO) ENDERECO, MAX(BAIRRO) BAIRRO, MAX(CIDADE) CIDADE,
               MAX(LATITUDE) LATITUDE, MAX(LONGITUDE) LONGITUDE, MAX(REFERENCIA) REFERENCIA, MAX(SEQUENCIA) SEQUENCIA,
               MAX(ESTIMATIVA) ESTIMATIVA_INICIO, MAX(ESTIMATIVA) ESTIMATIVA_FIM, MAX(CODIGO_CLIENTE) CODIGO_CLIENTE,
               MAX(SEQUENCIAL_LOCAL_ENTREGA) SEQUENCIAL_LOCAL_ENTREGA, 0 CUBAGEM
          FROM LINHAS
         GROUP BY PONTO
         ORDER BY MAX(SEQUENCIA), PONTO
        )sql"}),
          {{"SEQUENCIAL_ROMANEIO", chave}});

    db::Query c(QStringLiteral("Q_NotasRavex"));
    // The text is built once and run for each stop. A stop with a location takes its invoices by
    // that location; location 0 marks a stop without one, which takes the orders that have no
    // location and belong to its customer. SERIE keeps only digits, so A1 gives 1 and a series
    // without digits gives 0. The estimate's maximum covers only the rows selected for the stop,
    // so an invoice can show an earlier date than its stop.
    const QStringList sqlNotas = sql({kViagens, uR"sql(
        SELECT NS.NOTA_SAIDA::TEXT NUMERO,
               COALESCE(NULLIF(REGEXP_REPLACE(COALESCE(NS.SERIE, ''), '[^0-9]', '', 'g'), '')::INTEGER, 0) SERIE,
               COALESCE(NS.PESO_BRUTO, 0) PESO,
               COALESCE(NS.PESO_LIQUIDO, 0) PESO_LIQUIDO,
               COALESCE(NS.VALOR_TOTAL, 0) VALOR,
               COALESCE(NS.OBSERVACOES_CORPO, '') || ' ' || COALESCE(NS.OBSERVACOES_ADICIONAIS, '') OBSERVACOES,
               CL.RAZAO_SOCIAL REFERENCIA,
               P.ORDEM_CARREGAMENTO SEQUENCIA,
               P.CODIGO_REPRESENTANTE::TEXT CODIGO_VENDEDOR,
               RP.RAZAO_SOCIAL NOME_VENDEDOR,
               ER.TELEFONE FONE_VENDEDOR,
               ER.EMAIL EMAIL_VENDEDOR,
               MAX(COALESCE(P.DATA_ENTREGA, NS.DATA_SAIDA)) OVER () ESTIMATIVA_INICIO,
               MAX(COALESCE(P.DATA_ENTREGA, NS.DATA_SAIDA)) OVER () ESTIMATIVA_FIM,
               NS.SEQUENCIAL_NOTA_SAIDA,
               'E' TIPO_OPERACAO, 1 DIVISAO_EMPRESARIAL, 0 CUBAGEM,
               ' ' CODIGO_PROMOTOR, ' ' CODIGO_SUPERVISOR, ' ' CODIGO_GERENTE, ' ' NOME_SUPERVISOR, ' ' FONE_SUPERVISOR,
               ' ' EMAIL_SUPERVISOR, ' ' NOME_PROMOTOR, ' ' FONE_PROMOTOR, ' ' EMAIL_PROMOTOR, ' ' NOME_GERENTE,
               ' ' FONE_GERENTE, ' ' EMAIL_GERENTE
          FROM TALMO_MAT.NOTA_SAIDA NS
          JOIN TALMO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO
        )sql", kClienteDoPedido, uR"sql(
          LEFT JOIN TALMO_FIN.REPRESENTANTE RP ON RP.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE
          LEFT JOIN TALMO_VEN.ENTIDADE ER ON ER.ID_ENTIDADE = RP.ID_ENTIDADE
         WHERE NS.SITUACAO = 'I'
           AND NS.SEQUENCIAL_ROMANEIO IN (SELECT SEQUENCIAL_ROMANEIO FROM VIAGENS)
           AND (P.SEQUENCIAL_LOCAL_ENTREGA = :SEQUENCIAL_LOCAL_ENTREGA
                OR (:SEQUENCIAL_LOCAL_ENTREGA = 0 AND P.SEQUENCIAL_LOCAL_ENTREGA IS NULL
                    AND CL.CODIGO_CLIENTE = :CODIGO_CLIENTE))
        )sql"});
    db::Query d(QStringLiteral("Q_ItensRavex"));
    // Also reused, once per invoice. The dates are the earliest production and expiry among the
    // order's batches of the product. DIAS_VALIDADE drops part days towards zero: 36 hours left
    // gives 1, 36 hours past gives -1. Where batches have weight, the gross weight adds their tare
    // to it: weights 10 and 12 with total tares of 1 each give 24. With no batches the gross
    // weight and the dates are null.
    const QStringList sqlItens = db::sqlLines(uR"sql(
        SELECT PR.CODIGO_PRODUTO::TEXT CODIGO,
               PR.DESCRICAO,
               UM.DESCRICAO UNIDADE,
               COALESCE(I.QUANTIDADE, 0) QUANTIDADE,
               COALESCE(I.VALOR_UNITARIO, 0) VALOR_UNITARIO,
               COALESCE(I.PESO, 0) PESO_UNITARIO,
               COALESCE(I.PESO, 0) PESO_TOTAL_LIQUIDO,
               ROW_NUMBER() OVER (ORDER BY I.ID_ITEM_SAIDA_PRODUTO) SEQUENCIA,
               L.FABRICADO_EM,
               L.VALIDO_ATE,
               TRUNC(EXTRACT(EPOCH FROM (L.VALIDO_ATE - LOCALTIMESTAMP)) / 86400)::INTEGER DIAS_VALIDADE,
               PB.PESO_TOTAL_BRUTO,
               0 CUBAGEM_UNITARIO, 0 PESO_LIQUIDO_UNITARIO, ' ' LOTE
          FROM TALMO_VEN.ITEM_SAIDA_PRODUTO I
          JOIN TALMO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = I.SEQUENCIAL_NOTA_SAIDA
          JOIN TALMO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
          LEFT JOIN TALMO_VEN.UNIDADE_MEDIDA UM ON UM.ID_UNIDADE_MEDIDA = COALESCE(I.ID_UNIDADE_MEDIDA, PR.ID_UNIDADE_MEDIDA)
          LEFT JOIN LATERAL (SELECT MIN(IL.DATA_PRODUCAO) FABRICADO_EM, MIN(IL.DATA_VALIDADE) VALIDO_ATE
                               FROM TALMO_VEN.ITEM_PEDIDO IP
                               JOIN TALMO_VEN.ITEM_PEDIDO_LOTE IL ON IL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO
                              WHERE IP.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO
                                AND IP.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO) L ON TRUE
          -- the gross weight: the batches' tare and weight, or what was shipped when they weigh nothing
          LEFT JOIN LATERAL (
              SELECT CASE WHEN COALESCE(SUM(IL.PESO), 0) = 0
                          THEN SUM(CASE WHEN IP.MODO_EXPEDICAO = 'B' THEN COALESCE(IP.QUANTIDADE_BRUTA, 0)
                                        ELSE COALESCE(IP.QUANTIDADE_PESO, 0)
                                             + CASE WHEN COALESCE(PR.CLASSIFICACAO, ' ') = 'CCO' THEN 0
                                                    ELSE (COALESCE(PR.EMBALAGEM_INDIVIDUAL, 0) * COALESCE(PR.QUANTIDADE_EMBALAGEM, 0)
                                                          + COALESCE(PR.PESO_EMBALAGEM, 0) + COALESCE(PR.TARA_PRODUCAO, 0))
                                                         * COALESCE(IP.QUANTIDADE_FATURAR, 0) END END)
                          ELSE COALESCE(SUM(IL.TARA_TOTAL),
                                        SUM(COALESCE(IL.QUANTIDADE, 0) * COALESCE(PR.EMBALAGEM_INDIVIDUAL, 0)
                                            + COALESCE(PR.PESO_EMBALAGEM, 0) + COALESCE(PR.EMBALAGEM_COLETIVA, 0)))
                               + SUM(COALESCE(IL.PESO, 0)) END PESO_TOTAL_BRUTO
                FROM TALMO_VEN.ITEM_PEDIDO IP
                JOIN TALMO_VEN.ITEM_PEDIDO_LOTE IL ON IL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO
               WHERE IP.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO
                 AND IP.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
              HAVING COUNT(*) > 0) PB ON TRUE
         WHERE I.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA
           AND NS.SITUACAO = 'I'
         ORDER BY I.ID_ITEM_SAIDA_PRODUTO
        )sql");

    // Adds up the unrounded stop values, so that rounding happens once for the trip.
    db::Decimal valorViagem;
    // Both stay invalid until the first stop has been read.
    QDateTime inicio, fim;
    // This reference stays good through the loop because the trip's own element list is not
    // changed after novaViagem built it.
    std::vector<Mensagem>& entregas = viagem[QStringLiteral("Entregas")].lista;
    for (b.first(); !b.eof(); b.next()) {
        Mensagem e = novaEntrega();
        e[QStringLiteral("Sequencia")].setInteiro(inteiro(b, "SEQUENCIA"));
        e[QStringLiteral("Codigo")].setTexto(texto(b, "CODIGO"));
        e[QStringLiteral("Referencia")].setTexto(texto(b, "REFERENCIA"));
        e[QStringLiteral("Latitude")].setDecimal(decimal(b, "LATITUDE"));
        e[QStringLiteral("Longitude")].setDecimal(decimal(b, "LONGITUDE"));
        e[QStringLiteral("EstimativaInicio")].setDataHora(dataHora(b, "ESTIMATIVA_INICIO"));
        e[QStringLiteral("EstimativaFim")].setDataHora(dataHora(b, "ESTIMATIVA_FIM"));
        e[QStringLiteral("Cubagem")].setDecimal(decimal(b, "CUBAGEM"));
        e[QStringLiteral("Endereco")].setTexto(texto(b, "ENDERECO"));
        e[QStringLiteral("Bairro")].setTexto(texto(b, "BAIRRO"));
        e[QStringLiteral("Cidade")].setTexto(texto(b, "CIDADE"));
        // Read back from the message rather than from the row: setDataHora has replaced a null by
        // then, so both are valid and can be compared.
        const QDateTime ei = e[QStringLiteral("EstimativaInicio")].dataHora, ef = e[QStringLiteral("EstimativaFim")].dataHora;
        // The first stop sets the bounds; later ones can only widen them.
        if (!inicio.isValid() || ei < inicio)
            inicio = ei;
        if (!fim.isValid() || ef > fim)
            fim = ef;

        // The same query object serves every stop, so its previous result is closed before new
        // parameters are bound.
        c.close();
        // The stop's location and customer come from the current row of b, so this must run before
        // b moves on.
        abrir(c, sqlNotas,
              {{"SEQUENCIAL_ROMANEIO", chave},
               {"SEQUENCIAL_LOCAL_ENTREGA", b.fieldByName(QStringLiteral("SEQUENCIAL_LOCAL_ENTREGA")).asInteger()},
               {"CODIGO_CLIENTE", b.fieldByName(QStringLiteral("CODIGO_CLIENTE")).asInteger()}});
        // Declared inside the loop so that each stop's totals start afresh.
        db::Decimal peso, valor;
        std::vector<Mensagem>& notas = e[QStringLiteral("NotasFiscais")].lista;
        for (c.first(); !c.eof(); c.next()) {
            Mensagem n = novaNotaFiscal();
            n[QStringLiteral("Sequencia")].setInteiro(inteiro(c, "SEQUENCIA"));
            n[QStringLiteral("Serie")].setInteiro(inteiro(c, "SERIE"));
            n[QStringLiteral("DivisaoEmpresarial")].setInteiro(inteiro(c, "DIVISAO_EMPRESARIAL"));
            // Element and column pairs for the texts. The promoter, supervisor and manager columns
            // are selected as a single blank, so those elements are assigned and do go into the
            // request.
            const std::pair<const char*, const char*> textos[] = {
                {"Numero", "NUMERO"}, {"TipoOperacao", "TIPO_OPERACAO"}, {"Referencia", "REFERENCIA"},
                {"Observacoes", "OBSERVACOES"}, {"CodigoVendedor", "CODIGO_VENDEDOR"}, {"CodigoPromotor", "CODIGO_PROMOTOR"},
                {"CodigoSupervisor", "CODIGO_SUPERVISOR"}, {"CodigoGerente", "CODIGO_GERENTE"}, {"NomeVendedor", "NOME_VENDEDOR"},
                {"FoneVendedor", "FONE_VENDEDOR"}, {"EmailVendedor", "EMAIL_VENDEDOR"}, {"NomeSupervisor", "NOME_SUPERVISOR"},
                {"FoneSupervisor", "FONE_SUPERVISOR"}, {"EmailSupervisor", "EMAIL_SUPERVISOR"}, {"NomePromotor", "NOME_PROMOTOR"},
                {"FonePromotor", "FONE_PROMOTOR"}, {"EmailPromotor", "EMAIL_PROMOTOR"}, {"NomeGerente", "NOME_GERENTE"},
                {"FoneGerente", "FONE_GERENTE"}, {"EmailGerente", "EMAIL_GERENTE"}};
            for (const auto& [elemento, coluna] : textos)
                n[QLatin1String(elemento)].setTexto(texto(c, coluna));
            n[QStringLiteral("EstimativaInicio")].setDataHora(dataHora(c, "ESTIMATIVA_INICIO"));
            n[QStringLiteral("EstimativaFim")].setDataHora(dataHora(c, "ESTIMATIVA_FIM"));
            n[QStringLiteral("Peso")].setDecimal(decimal(c, "PESO"));
            n[QStringLiteral("PesoLiquido")].setDecimal(decimal(c, "PESO_LIQUIDO"));
            n[QStringLiteral("Cubagem")].setDecimal(decimal(c, "CUBAGEM"));
            n[QStringLiteral("Valor")].setDecimal(decimal(c, "VALOR"));
            // The totals use the column values as read; the invoice itself keeps its unrounded
            // weight and value.
            peso += decimal(c, "PESO");
            valor += decimal(c, "VALOR");

            d.close();
            // The invoice key links the items to the current row of c; it is used only for this
            // lookup and is not part of the message.
            abrir(d, sqlItens, {{"SEQUENCIAL_NOTA_SAIDA", c.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).asInteger()}});
            std::vector<Mensagem>& itens = n[QStringLiteral("Itens")].lista;
            for (d.first(); !d.eof(); d.next()) {
                Mensagem it = novoItem();
                it[QStringLiteral("Sequencia")].setInteiro(inteiro(d, "SEQUENCIA"));
                it[QStringLiteral("Codigo")].setTexto(texto(d, "CODIGO"));
                it[QStringLiteral("Descricao")].setTexto(texto(d, "DESCRICAO"));
                it[QStringLiteral("Unidade")].setTexto(texto(d, "UNIDADE"));
                it[QStringLiteral("Lote")].setTexto(texto(d, "LOTE"));
                const std::pair<const char*, const char*> decimais[] = {
                    {"Quantidade", "QUANTIDADE"},           {"ValorUnitario", "VALOR_UNITARIO"},
                    {"PesoUnitario", "PESO_UNITARIO"},      {"PesoTotalBruto", "PESO_TOTAL_BRUTO"},
                    {"PesoTotalLiquido", "PESO_TOTAL_LIQUIDO"}, {"PesoLiquidoUnitario", "PESO_LIQUIDO_UNITARIO"},
                    {"CubagemUnitaria", "CUBAGEM_UNITARIO"}};
                for (const auto& [elemento, coluna] : decimais)
                    it[QLatin1String(elemento)].setDecimal(decimal(d, coluna));
                // An item without batch dates gets the zero date-time in both elements, since a
                // null still counts as assigned.
                it[QStringLiteral("ValidoAte")].setDataHora(dataHora(d, "VALIDO_ATE"));
                it[QStringLiteral("FabricadoEm")].setDataHora(dataHora(d, "FABRICADO_EM"));
                // A null becomes 0, the same number as for a product with less than a day left.
                it[QStringLiteral("DiasValidade")].setInteiro(inteiro(d, "DIAS_VALIDADE"));
                itens.push_back(std::move(it));
            }
            // The invoice is moved only after its items are in; the itens reference must not be
            // used past this point.
            notas.push_back(std::move(n));
        }
        // Rounded only after all invoices are added: 1.14 and 1.14 give 2.28 and are sent as 2.3,
        // where rounding each first would give 2.2.
        e[QStringLiteral("Peso")].setDecimal(umaCasa(peso));
        e[QStringLiteral("Valor")].setDecimal(umaCasa(valor));
        // Takes the exact sum, not the rounded one just stored: two stops of 10.04 each show 10.0,
        // but the trip shows 20.1.
        valorViagem += valor;
        entregas.push_back(std::move(e));
    }
    viagem[QStringLiteral("Valor")].setDecimal(umaCasa(valorViagem));
    // With no stops both bounds are still invalid, and the trip then carries the zero date-time as
    // start and end.
    viagem[QStringLiteral("EstimativaInicio")].setDataHora(inicio);
    viagem[QStringLiteral("EstimativaFim")].setDataHora(fim);
}

// ---- writing

namespace {

// Shared by both writers, so a decimal reads the same in the request and in the stored copy.
QString decimalTexto(const db::Decimal& d) { return d.normalized().toString(); }

} // namespace

// Adds the message under pai as an element named after its class, then its values in table order,
// calling itself for nested messages.
void escreverRequisicao(xml::Element& pai, const Mensagem& m)
{
    xml::Element& e = pai.append(m.classe);
    for (const Valor& v : m.campos) {
        switch (v.tipo) {
        case T::Texto:
            // Leaves out an unassigned text, as opposed to one that was set to an empty string.
            if (v.atribuido)
                e.append(v.nome, v.texto);
            break;
        // Integers and booleans have no such test: an untouched one goes out as 0 or false.
        case T::Inteiro: e.append(v.nome, QString::number(v.inteiro)); break;
        case T::Booleano: e.append(v.nome, v.booleano ? QStringLiteral("true") : QStringLiteral("false")); break;
        case T::Decimal:
            if (v.atribuido)
                e.append(v.nome, decimalTexto(v.decimal));
            break;
        case T::DataHora:
            // T and Z are quoted, so they are literal characters. The Z fits because setDataHora
            // marked the value as UTC: 08:00 from the database is written as 08:00:00Z.
            if (v.atribuido)
                e.append(v.nome, v.dataHora.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")));
            break;
        // The list element is written even when it has no entries, so a stop without invoices
        // still has an empty NotasFiscais.
        case T::Lista: {
            xml::Element& lista = e.append(v.nome);
            for (const Mensagem& filho : v.lista)
                escreverRequisicao(lista, filho);
            break;
        }
        }
    }
}

// Walks the tree as escreverRequisicao does but skips nothing: values that were never assigned
// appear as empty elements, so the copy can hold elements that the request lacked. It is therefore
// not a literal record of what was sent.
void escreverCopia(xml::Element& pai, const Mensagem& m)
{
    xml::Element& e = pai.append(m.classe);
    for (const Valor& v : m.campos) {
        switch (v.tipo) {
        case T::Texto: e.append(v.nome, v.texto); break;
        case T::Inteiro: e.append(v.nome, QString::number(v.inteiro)); break;
        case T::Booleano: e.append(v.nome, v.booleano ? QStringLiteral("True") : QStringLiteral("False")); break;
        case T::Decimal: e.append(v.nome, v.atribuido ? decimalTexto(v.decimal) : QString()); break;
        case T::DataHora:
            // Here the UTC mark has an effect, as the value is converted to the machine's time
            // zone: 08:00 in the request shows as 05:00 on a machine three hours behind UTC.
            e.append(v.nome, v.atribuido ? v.dataHora.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString());
            break;
        case T::Lista: {
            xml::Element& lista = e.append(v.nome);
            for (const Mensagem& filho : v.lista)
                escreverCopia(lista, filho);
            break;
        }
        }
    }
}

} // namespace integrations::viagem
