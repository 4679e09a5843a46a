/*
 * Supplies the SQL texts and lookup descriptions the register runs, without touching the database
 * itself. Plain queries come back as line lists, searches as LookupEntity objects whose table
 * joins, column names and window query fit together through shared aliases. Callers bind the named
 * parameters and read the result columns by alias, so renaming either here means changing the
 * callers too.
 */
#include "cte/register/tf_cte_sql.h"
#include "platform/db/sql_text.h"

namespace cte::register_sql {

// The label is built with to_char's '09' mask, which pads to two digits and keeps a place for the
// sign: code 7 gives "( 07) " and the name. ORDER BY 2 sorts by that label, so the padding puts 7
// before 12; a column inserted ahead of it would change the sort. A code above 99 does not fit the
// mask and shows as ##.
QStringList companies()
{
    return db::sqlLines(uR"sql(
        SELECT codigo_empresa,
               '(' || to_char(codigo_empresa, '09') || ') ' || razao_social razao_social,
               razao_social razao_social2,
               uf
          FROM talmo_fis.empresa
         WHERE talmo.permissao_empresa(codigo_empresa) = 1
         ORDER BY 2
        )sql");
}

// The left join keeps the parameter row when no default emitter is set, so the two CND settings
// can still be read; the emitter's code and name are then null.
QStringList companyParameters()
{
    return db::sqlLines(uR"sql(
        SELECT p.emitente_id_entidade,
               p.cte_valida_cnd_remetente_de,
               p.cte_valida_cnd_destinatario_de,
               e.codigo_entidade,
               e.nome
          FROM talmo_ven.parametros p
          LEFT JOIN talmo_ven.entidade e ON e.id_entidade = p.emitente_id_entidade
         WHERE p.codigo_empresa = :codigo_empresa
        )sql");
}

QString maskSettings()
{
    return QStringLiteral("select /*PRG#4370*/ mascara_cnpj, mascara_cpf from talmo.config_talmo");
}

frame::LookupEntity freightLetter()
{
    // The left join keeps letters whose CTe has no subcontractor. The joins appear in both entity
    // and searchSql, and the code and description columns rely on the aliases CF and E, so a
    // change has to be made in both places.
    frame::LookupEntity e;
    e.entity = db::sqlText(uR"sql(
        TALMO_FIS.CTE_CARTA_FRETE CF
          JOIN TALMO_FIS.CTE C ON C.ID_CTE = CF.ID_CTE
          LEFT JOIN TALMO_VEN.ENTIDADE E ON E.ID_ENTIDADE = C.SUBCONTRATADO_ID_ENTIDADE
        )sql");
    e.codeColumn = QStringLiteral("CF.NUMERO_CARTA_FRETE");
    e.descriptionColumn = QStringLiteral("E.NOME");
    e.searchSql = db::sqlText(uR"sql(
        SELECT CF.NUMERO_CARTA_FRETE "Carta Frete",
               C.NUMERO_DOCUMENTO "Número Documento",
               E.NOME "Sub-Contratado"
          FROM TALMO_FIS.CTE_CARTA_FRETE CF
          JOIN TALMO_FIS.CTE C ON C.ID_CTE = CF.ID_CTE
          LEFT JOIN TALMO_VEN.ENTIDADE E ON E.ID_ENTIDADE = C.SUBCONTRATADO_ID_ENTIDADE
        )sql");
    e.searchField = 1;
    e.searchOperator = 3;
    e.notFound = QStringLiteral("Carta Frete invalida ou não embarcada.");
    return e;
}

// The service taker is the party TOMADOR_PAPEL names: 0 sender, 1 dispatcher, 2 receiving party,
// 3 receiver, otherwise the taker entity. A number may repeat (series, emitters): the first CTe is shown.
frame::LookupEntity cteNumber()
{
    // A null TOMADOR_PAPEL matches no WHEN and falls to the taker entity. The CASE stands in the
    // description and again in the search query; keep the two alike, or the window and the filter
    // would name different takers.
    frame::LookupEntity e;
    e.entity = db::sqlText(uR"sql(
        TALMO_FIS.CTE C
          LEFT JOIN TALMO_VEN.ENTIDADE REM ON REM.ID_ENTIDADE = C.REMETENTE_ID_ENTIDADE
          LEFT JOIN TALMO_VEN.ENTIDADE EXPED ON EXPED.ID_ENTIDADE = C.EXPEDIDOR_ID_ENTIDADE
          LEFT JOIN TALMO_VEN.ENTIDADE REC ON REC.ID_ENTIDADE = C.RECEBEDOR_ID_ENTIDADE
          LEFT JOIN TALMO_VEN.ENTIDADE DEST ON DEST.ID_ENTIDADE = C.DESTINATARIO_ID_ENTIDADE
          LEFT JOIN TALMO_VEN.ENTIDADE TOM ON TOM.ID_ENTIDADE = C.TOMADOR_ID_ENTIDADE
        )sql");
    e.codeColumn = QStringLiteral("C.NUMERO_DOCUMENTO");
    // concat: an absent party leaves its part empty, as Oracle's || does
    e.descriptionColumn = db::sqlText(uR"sql(
        concat('Série: ', C.SERIE, ' -  Chave: ', C.ID_CTE, ' -  Tomador: ',
                      CASE C.TOMADOR_PAPEL WHEN 0 THEN REM.NOME WHEN 1 THEN EXPED.NOME WHEN 2 THEN REC.NOME
                                           WHEN 3 THEN DEST.NOME ELSE TOM.NOME END)
        )sql");
    e.condition = QStringLiteral(":codigo_empresa <= 0 OR C.CODIGO_EMPRESA = :codigo_empresa");
    // Ascending here, so a repeated number resolves to the lowest id, while the search window
    // lists the highest ids first.
    e.order = QStringLiteral("C.ID_CTE");
    e.searchSql = db::sqlText(uR"sql(
        SELECT C.NUMERO_DOCUMENTO "Número",
               C.SERIE "Série",
               C.ID_CTE "Chave",
               C.CHAVE_ACESSO "Chave Acesso",
               CASE C.TOMADOR_PAPEL WHEN 0 THEN REM.NOME WHEN 1 THEN EXPED.NOME WHEN 2 THEN REC.NOME
                                    WHEN 3 THEN DEST.NOME ELSE TOM.NOME END "Tomador"
          FROM TALMO_FIS.CTE C
          LEFT JOIN TALMO_VEN.ENTIDADE REM ON REM.ID_ENTIDADE = C.REMETENTE_ID_ENTIDADE
          LEFT JOIN TALMO_VEN.ENTIDADE EXPED ON EXPED.ID_ENTIDADE = C.EXPEDIDOR_ID_ENTIDADE
          LEFT JOIN TALMO_VEN.ENTIDADE REC ON REC.ID_ENTIDADE = C.RECEBEDOR_ID_ENTIDADE
          LEFT JOIN TALMO_VEN.ENTIDADE DEST ON DEST.ID_ENTIDADE = C.DESTINATARIO_ID_ENTIDADE
          LEFT JOIN TALMO_VEN.ENTIDADE TOM ON TOM.ID_ENTIDADE = C.TOMADOR_ID_ENTIDADE
         WHERE (:codigo_empresa <= 0 OR C.CODIGO_EMPRESA = :codigo_empresa)
         ORDER BY C.ID_CTE DESC
        )sql");
    e.searchField = 1;
    e.searchOperator = 3;
    e.notFound = QStringLiteral("CTe inválido ou não cadastrado.");
    return e;
}

// If a trip holds CTe 10 and 11, asking for 10 counts its row and gives 1; a trip holding 10 alone
// gives 0. Any result above 0 therefore means a shared trip.
QStringList tripWithOtherCte()
{
    return db::sqlLines(uR"sql(
        SELECT count(*) qtde
          FROM talmo_fis.cte_viagem_pedido vp
          JOIN talmo_fis.cte_viagem v ON v.id_cte_viagem = vp.id_cte_viagem
         WHERE vp.id_cte = :id_cte
           AND EXISTS (SELECT 1 FROM talmo_fis.cte_viagem_pedido outro
                        WHERE outro.id_cte_viagem = v.id_cte_viagem
                          AND outro.id_cte <> vp.id_cte)
        )sql");
}

// Only the id is passed, so the choice between closing and reopening is made inside the procedure.
QString closeOrReopenCte() { return QStringLiteral("CALL PKG_CTE.FECHAR_REABRIR_CTE(p_id_cte => :p_id_cte)"); }

// The parameter names are the ones novoLocalEntrega fills in.
QStringList deliveryPlace()
{
    return db::sqlLines(uR"sql(
        INSERT INTO TALMO_FIN.LOCAL_ENTREGA
          (SEQUENCIAL_LOCAL_ENTREGA, CEP, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, CODIGO_CLIENTE, CODIGO_LOCAL,
           CODIGO_CIDADE)
        VALUES
          (:SEQUENCIAL_LOCAL_ENTREGA, :CEP, :ENDERECO, :NUMERO, :BAIRRO, :CIDADE, :UF, :CODIGO_CLIENTE,
           :CODIGO_LOCAL, :CODIGO_CIDADE)
        )sql");
}

} // namespace cte::register_sql
