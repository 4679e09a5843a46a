/*
 * Builds the SQL pieces with which lookup fields find carriers, parties, vehicles, CFOPs and
 * insurers; no query runs here. Each function fills a fresh LookupEntity: table, columns and
 * condition serve the check of a typed code, and searchSql serves the search list. The two have to
 * apply the same restriction, or the list would offer codes that the check refuses. Carrier and
 * party start from the same entity list.
 */
#include "cte/lookups/cte_lookups.h"
#include "platform/db/sql_text.h"

namespace cte::lookups {
namespace {

// The search list of entities: code, name, tax number, trade name.
QString entitySearch()
{
    // Ends without WHERE or ORDER BY, so carrier can append its join and filter to the text.
    return db::sqlText(uR"sql(
        SELECT E.CODIGO_ENTIDADE "Código",
               E.NOME "Razão Social",
               E.CPF_CNPJ "CNPJ",
               E.FANTASIA "Fantasia"
          FROM TALMO_VEN.V_ENTIDADE E
        )sql");
}

} // namespace

// The typed-code check and the search list name the carrier table by different aliases, TR and T,
// so the issuer filter is written once for each. A change to one must be made in the other.
frame::LookupEntity carrier(bool issuersOnly)
{
    frame::LookupEntity e;
    e.entity = QStringLiteral("TALMO_VEN.ENTIDADE ETD, TALMO_VEN.TRANSPORTADORA TR");
    e.codeColumn = QStringLiteral("ETD.CODIGO_ENTIDADE");
    e.descriptionColumn = QStringLiteral("ETD.NOME");
    e.condition = QStringLiteral("ETD.ID_ENTIDADE = TR.ID_ENTIDADE");
    e.searchSql = entitySearch() + QStringLiteral("\n  JOIN TALMO_VEN.TRANSPORTADORA T ON T.ID_ENTIDADE = E.ID_ENTIDADE");
    if (issuersOnly) {
        e.condition += QStringLiteral(" AND TR.GERAR_CONHECIMENTO_TRANSPORTE = 1");
        e.searchSql += QStringLiteral("\n WHERE T.GERAR_CONHECIMENTO_TRANSPORTE = 1");
    }
    return e;
}

frame::LookupEntity party()
{
    frame::LookupEntity e;
    e.entity = QStringLiteral("TALMO_VEN.ENTIDADE ETD");
    e.codeColumn = QStringLiteral("ETD.CODIGO_ENTIDADE");
    e.descriptionColumn = QStringLiteral("ETD.NOME");
    e.searchSql = entitySearch();
    return e;
}

frame::LookupEntity vehicle()
{
    frame::LookupEntity e;
    e.entity = QStringLiteral("TALMO_FRO.EQUIPAMENTO EQ");
    e.codeColumn = QStringLiteral("EQ.CODIGO_EQUIPAMENTO");
    // The plate is shown with a space for the hyphen, "ABC-1234" as "ABC 1234", the same form as
    // in the search list.
    e.descriptionColumn = QStringLiteral("REPLACE(EQ.NUMERO_PLACA, '-', ' ')");
    // The left joins keep vehicles that have no parameters or active driver, and DISTINCT folds
    // the repeated rows they may cause.
    e.searchSql = db::sqlText(uR"sql(
        SELECT DISTINCT EQ.CODIGO_EQUIPAMENTO "Código",
               SUBSTR(TALMO_FRO.DESCRICAO_EQUIPAMENTO(EQ.CODIGO_EQUIPAMENTO), 1, 30) "Descrição",
               REPLACE(EQ.NUMERO_PLACA, '-', ' ') "Placa"
          FROM TALMO_FRO.EQUIPAMENTO EQ
          LEFT JOIN TALMO_VEN.PARAMETRO_EQUIPAMENTO PE ON PE.CODIGO_EQUIPAMENTO = EQ.CODIGO_EQUIPAMENTO
          LEFT JOIN TALMO_RH.V_FUNCIONARIO_ATIVO MOT ON MOT.CODIGO_FUNCIONARIO = PE.CODIGO_MOTORISTA
         ORDER BY 1
        )sql");
    e.searchField = 3;
    e.notFound = QStringLiteral("Veículo inválido ou não cadastrado.");
    return e;
}

frame::LookupEntity cfop(bool ofTheService)
{
    frame::LookupEntity e;
    e.entity = QStringLiteral("TALMO_MAT.NATUREZA_OPERACAO NAT");
    e.codeColumn = QStringLiteral("NAT.CODIGO_NATUREZA_OPERACAO");
    e.descriptionColumn = QStringLiteral("NAT.NOME");
    // With tipo_cte 2 the first test holds and every CFOP passes. With another value, or null,
    // which NVL turns into 0, the CFOP must have OPERACAO 'S'. Callers that pass true must bind
    // :tipo_cte for both the check and the list; with false there is no such parameter.
    const QString servico = QStringLiteral("(NVL(CAST(:tipo_cte AS integer), 0) = 2 OR NAT.OPERACAO = 'S')");
    if (ofTheService)
        e.condition = servico;
    // The filter has to go between the FROM text and ORDER BY, so the statement is joined from
    // three parts.
    e.searchSql = db::sqlText(uR"sql(
        SELECT NAT.CODIGO_NATUREZA_OPERACAO "Código",
               NAT.NOME "Descrição"
          FROM TALMO_MAT.NATUREZA_OPERACAO NAT
        )sql")
                  + (ofTheService ? QStringLiteral("\n WHERE ") + servico : QString())
                  + QStringLiteral("\n ORDER BY NAT.CODIGO_NATUREZA_OPERACAO");
    return e;
}

frame::LookupEntity insurer()
{
    frame::LookupEntity e;
    // The code that the user types is the table's own ID_SEGURADORA.
    e.entity = QStringLiteral("TALMO_FIS.SEGURADORA S");
    e.codeColumn = QStringLiteral("S.ID_SEGURADORA");
    e.descriptionColumn = QStringLiteral("S.NOME");
    e.searchSql = db::sqlText(uR"sql(
        SELECT S.ID_SEGURADORA "Código",
               S.NOME "Nome"
          FROM TALMO_FIS.SEGURADORA S
        )sql");
    e.notFound = QStringLiteral("Seguradora não Cadastrada no Sistema!");
    return e;
}

} // namespace cte::lookups
