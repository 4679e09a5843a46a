/*
 * Builds the SQL behind the CTe and trip lists, the selected CTe, the romaneio check and the
 * freight letters, as lines of text. The CTe list and both trip lists are put together from shared
 * pieces that rely on the same aliases: C for the CTe, CAT for its category, S for its insurance.
 * Most queries take their ids from TALMO.CLAUSULA_IN, where CHAVE separates the lists, so the
 * right list must be filled before the query is opened. The two romaneio queries take the
 * :sequencial_romaneio parameter instead.
 */
#include "edoc/kinds/cte/cte_sql.h"
#include "platform/db/sql_text.h"

namespace edoc::manager_sql {

namespace {

// The first insurance row of responsible 4 of the CTe C (number and situation), joined as S.
QStringList seguroCTe()
{
    // LIMIT 1 keeps the join from multiplying the CTe: with insurance rows 31 and 40 of
    // responsible 4, only 31 is joined. LEFT JOIN ON TRUE keeps a CTe that has none, with both
    // columns null. It must follow the FROM item that defines C.
    return db::sqlLines(uR"sql(
          LEFT JOIN LATERAL (SELECT SG.NUMERO_AVERBACAO, SG.SITUACAO_AVERBACAO
                               FROM TALMO_FIS.CTE_SEGURO SG
                              WHERE SG.ID_CTE = C.ID_CTE
                                AND SG.RESPONSAVEL_SEGURO = 4
                              ORDER BY SG.ID_CTE_SEGURO
                              LIMIT 1) S ON TRUE
        )sql");
}

// The columns the CTe and trip lists share, from C (the CTe), CAT (its category) and S (its insurance);
// the last one without a comma.
QStringList colunasCTe()
{
    // A column added here reaches the CTe list and both trip lists. If it comes from CAT or S it
    // must also enter the GROUP BY of ctesDeViagens, or the trip queries fail. An insurance
    // situation other than A, P or C shows as null.
    return db::sqlLines(uR"sql(
               C.CODIGO_EMPRESA,
               C.MODELO_DOCUMENTO_FISCAL,
               C.ESPECIE,
               C.SERIE,
               C.NUMERO_DOCUMENTO,
               SUBSTR(PKG_CTE.DESCRICAO_FORMA_EMISSAO(C.FORMA_EMISSAO), 1, 100) MODO,
               C.ID_CATEGORIA_CTE,
               CAT.DOCUMENTO_MANUAL,
               S.NUMERO_AVERBACAO,
               CASE S.SITUACAO_AVERBACAO WHEN 'A' THEN 'Aut' WHEN 'P' THEN 'Proc' WHEN 'C' THEN 'Canc' END SITUACAO_AVERBACAO,
               C.DESTINATARIO_ID_ENTIDADE,
               C.DESTINATARIO_RAZAO_SOCIAL,
               C.DATA_EMISSAO,
               C.VALOR_TOTAL_CARGA,
               C.VALOR_PRESTACAO_SERVICO_TOTAL,
               C.USUARIO_CRIACAO
        )sql");
}

// The CTe of trips (two kinds joined: the CTe of a trip-order row, and the CTe a row names while its
// own order row is none of the trip's), the CTe's emitter the trip's; sel is the tick expression, chave
// adds the access key, onde selects the trips.
QStringList ctesDeViagens(const QString& sel, bool chave, QStringView onde)
{
    QStringList sql{QStringLiteral("SELECT ") + sel + QStringLiteral(" SEL,"),
                    QStringLiteral("       C.ID_CTE,"), QStringLiteral("       V.ID_CTE_VIAGEM,"),
                    QStringLiteral("       C.EMITENTE_CNPJ CNPJ,"),
                    QStringLiteral("       SUBSTR(PKG_CTE.DESCRICAO_SITUACAO(C.SITUACAO), 1, 100) SITUACAO,")};
    sql += colunasCTe();
    if (chave) {
        // The shared columns end without a comma, so one is added to their last line before
        // another column follows.
        sql.last() += QLatin1Char(',');
        sql << QStringLiteral("       C.CHAVE_ACESSO");
    }
    // A CTe whose ID_CTE_VIAGEM_PEDIDO is order row 70 joins through row 70. One with no such row,
    // or a null there, joins through the order row that names it in ID_CTE. The NOT EXISTS
    // searches the whole table, not just this trip, so a CTe that has an existing order row of its
    // own is not also brought in by another row naming it.
    sql += db::sqlLines(uR"sql(
          FROM TALMO_FIS.CTE_VIAGEM V
          JOIN TALMO_FIS.CTE_VIAGEM_PEDIDO VP ON VP.ID_CTE_VIAGEM = V.ID_CTE_VIAGEM
          JOIN TALMO_FIS.CTE C
            ON (C.ID_CTE_VIAGEM_PEDIDO = VP.ID_CTE_VIAGEM_PEDIDO
                OR (C.ID_CTE = VP.ID_CTE
                    AND NOT EXISTS (SELECT 1
                                      FROM TALMO_FIS.CTE_VIAGEM_PEDIDO VP2
                                     WHERE VP2.ID_CTE_VIAGEM_PEDIDO = C.ID_CTE_VIAGEM_PEDIDO)))
          JOIN TALMO_VEN.ENTIDADE EC ON EC.ID_ENTIDADE = C.EMITENTE_ID_ENTIDADE
          JOIN TALMO_VEN.ENTIDADE EV ON EV.ID_ENTIDADE = V.EMITENTE_ID_ENTIDADE
          LEFT JOIN TALMO_FIS.CATEGORIA_CTE CAT ON CAT.ID_CATEGORIA_CTE = C.ID_CATEGORIA_CTE
        )sql");
    sql += seguroCTe();
    // onde must open with WHERE, because the text after it goes on with AND.
    sql += db::sqlLines(onde);
    // Emitters are matched by tax number, not by id, so two entity records with the same number
    // count as one. The grouping folds a CTe reached through several order rows of one trip into a
    // single row; reached through two trips, it keeps one row for each.
    sql += db::sqlLines(uR"sql(
           AND EC.CPF_CNPJ = EV.CPF_CNPJ
         GROUP BY C.ID_CTE, V.ID_CTE_VIAGEM, CAT.DOCUMENTO_MANUAL, S.NUMERO_AVERBACAO, S.SITUACAO_AVERBACAO
         ORDER BY C.ESPECIE, C.SERIE, C.NUMERO_DOCUMENTO
        )sql");
    return sql;
}

} // namespace

// The list of single CTe: those in list 15 that are closed (FECHADO = 1). SEL starts at 1 for
// situation P or D in a category that is not manual. A CTe without a category gets 0, since its
// null DOCUMENTO_MANUAL does not compare equal to 0.
QStringList cte()
{
    QStringList sql = db::sqlLines(uR"sql(
        SELECT CASE WHEN C.SITUACAO IN ('P', 'D') AND CAT.DOCUMENTO_MANUAL = 0 THEN 1 ELSE 0 END SEL,
               C.ID_CTE,
               C.ID_CTE ID_NOTA_FISCAL,
               C.EMITENTE_ID_ENTIDADE,
               E.CPF_CNPJ CNPJ,
               E.NOME,
               C.SITUACAO,
               C.FORMA_EMISSAO,
               SUBSTR(PKG_CTE.DESCRICAO_SITUACAO(C.SITUACAO), 1, 100) SITUACAO_NOTA,
               C.TIPO_CTE,
               CASE C.TIPO_CTE
                 WHEN 0 THEN 'Normal'
                 WHEN 1 THEN 'Complemento de Valores'
                 WHEN 2 THEN 'Anulação de Valores'
                 WHEN 3 THEN 'Substitutivo'
               END DESCRICAO_TIPO_CTE,
        )sql");
    sql += colunasCTe();
    sql.last() += QLatin1Char(',');
    // CONCAT skips nulls, so a CTe with no protocol shows just the dash between the two parts, not
    // a null.
    sql += db::sqlLines(uR"sql(
               C.CHAVE_ACESSO,
               CONCAT(C.NUMERO_PROTOCOLO, ' - ', TO_CHAR(C.DATA_AUTORIZACAO, 'dd/mm/yyyy HH24:MI:SS')) PROTOCOLO,
               CONCAT(C.NUMERO_PROTOCOLO_CANCELAMENTO, ' - ',
                      TO_CHAR(C.DATA_CANCELAMENTO, 'dd/mm/yyyy HH24:MI:SS')) PROTOCOLO_CANCELAMENTO,
               C.USUARIO_CANCELAMENTO,
               C.CTE_IMPORTADO_TERCEIRO
          FROM TALMO_FIS.CTE C
          LEFT JOIN TALMO_VEN.ENTIDADE E ON E.ID_ENTIDADE = C.EMITENTE_ID_ENTIDADE
          LEFT JOIN TALMO_FIS.CATEGORIA_CTE CAT ON CAT.ID_CATEGORIA_CTE = C.ID_CATEGORIA_CTE
        )sql");
    sql += seguroCTe();
    sql += db::sqlLines(uR"sql(
         WHERE C.ID_CTE IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 15)
           AND C.FECHADO = 1
         ORDER BY C.NUMERO_DOCUMENTO, C.ID_CTE
        )sql");
    return sql;
}

// The trips of list 14 with their closed CTe, access key included.
QStringList viagem()
{
    // SEL tests the situation column, which here holds the description.
    return ctesDeViagens(QStringLiteral("CASE WHEN SUBSTR(PKG_CTE.DESCRICAO_SITUACAO(C.SITUACAO), 1, 100) IN ('P', 'D')"
                                        " AND CAT.DOCUMENTO_MANUAL = 0 THEN 1 ELSE 0 END"),
                         true, uR"sql(
         WHERE V.ID_CTE_VIAGEM IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 14)
           AND C.FECHADO = 1
        )sql");
}

// Finds the trips through the invoices of one romaneio, not through an id list. The IN keeps a
// trip with several of those invoices from being repeated. There is no test of FECHADO, so CTe not
// closed are listed too, and the access key is left out.
QStringList viagemCteNfe()
{
    return ctesDeViagens(QStringLiteral("CASE WHEN C.SITUACAO IN ('P', 'D') AND CAT.DOCUMENTO_MANUAL = 0 THEN 1 ELSE 0 END"),
                         false, uR"sql(
         WHERE V.ID_CTE_VIAGEM IN (SELECT VPN.ID_CTE_VIAGEM
                                     FROM TALMO_FIS.CTE_VIAGEM_PEDIDO VPN
                                     JOIN TALMO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = VPN.SEQUENCIAL_NOTA_SAIDA
                                    WHERE NS.SEQUENCIAL_ROMANEIO = :sequencial_romaneio)
        )sql");
}

// One row for each CTe of list 1, in ID_CTE order. The LIMIT 1 join takes the letter with the
// lowest number, so several letters do not repeat the CTe. IMPRESSA is 1 when that letter has an
// emission row; a CTe with no letter gets 0. ID_ENTIDADE_EMAIL is the entity of whoever takes the
// service, and null for a role outside 0 to 4. The plain join on EMPRESA drops a CTe whose company
// has no row there.
QStringList cteSelecionado()
{
    // The role's entity: 0 sender, 1 dispatcher, 2 receiver, 3 consignee, 4 the other taker.
    return db::sqlLines(uR"sql(
        SELECT C.ID_CTE,
               C.SERIE,
               C.ESPECIE,
               C.NUMERO_DOCUMENTO,
               C.SITUACAO,
               C.CHAVE_ACESSO,
               SUBSTR(PKG_CTE.DESCRICAO_SITUACAO(C.SITUACAO), 1, 100) SITUACAO_NOTA,
               SUBSTR(PKG_CTE.DESCRICAO_FORMA_EMISSAO(C.FORMA_EMISSAO), 1, 100) MODO,
               C.FORMA_EMISSAO,
               C.RECEBEDOR_ID_ENTIDADE,
               C.RECEBEDOR_RAZAO_SOCIAL,
               C.TOMADOR_ID_ENTIDADE,
               C.TOMADOR_RAZAO_SOCIAL,
               C.DESTINATARIO_ID_ENTIDADE,
               C.DESTINATARIO_RAZAO_SOCIAL,
               C.EXPEDIDOR_ID_ENTIDADE,
               C.EXPEDIDOR_RAZAO_SOCIAL,
               C.REMETENTE_ID_ENTIDADE,
               C.REMETENTE_RAZAO_SOCIAL,
               C.EMITENTE_ID_ENTIDADE,
               C.EMITENTE_RAZAO_SOCIAL,
               C.FORMA_EMISSAO,
               C.TOMADOR_PAPEL,
               CONCAT(C.EMITENTE_CIDADE, ' - ', C.EMITENTE_UF) EMITENTE_CIDADE,
               CASE C.TOMADOR_PAPEL
                 WHEN 0 THEN C.REMETENTE_ID_ENTIDADE
                 WHEN 1 THEN C.EXPEDIDOR_ID_ENTIDADE
                 WHEN 2 THEN C.RECEBEDOR_ID_ENTIDADE
                 WHEN 3 THEN C.DESTINATARIO_ID_ENTIDADE
                 WHEN 4 THEN C.TOMADOR_ID_ENTIDADE
               END ID_ENTIDADE_EMAIL,
               S.ID_NOTA_FISCAL,
               F.SEQUENCIAL_CARTA_FRETE,
               CAT.DOCUMENTO_MANUAL,
               CASE WHEN EXISTS (SELECT 1
                                   FROM TALMO_FIS.CTE_CARTA_FRETE_EMISSAO CE
                                  WHERE CE.ID_CTE_CARTA_FRETE = F.SEQUENCIAL_CARTA_FRETE) THEN 1 ELSE 0 END IMPRESSA,
               C.CTE_IMPORTADO_TERCEIRO,
               COALESCE(CAT.DOCUMENTO_EMITIDO_FORA_SISTEMA, 0) DOCUMENTO_EMITIDO_FORA_SISTEMA,
               C.ARQUIVO_CTE,
               C.CODIGO_EMPRESA
          FROM TALMO_FIS.CTE C
          JOIN TALMO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA
          LEFT JOIN TALMO_FIS.CATEGORIA_CTE CAT ON CAT.ID_CATEGORIA_CTE = C.ID_CATEGORIA_CTE
          LEFT JOIN TALMO_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_NOTA_SAIDA = C.SEQUENCIAL_NOTA_SAIDA
          LEFT JOIN LATERAL (SELECT CF.SEQUENCIAL_CARTA_FRETE, CF.IMPRESSA
                               FROM TALMO_FIS.CTE_CARTA_FRETE CF
                              WHERE CF.ID_CTE = C.ID_CTE
                              ORDER BY CF.SEQUENCIAL_CARTA_FRETE
                              LIMIT 1) F ON TRUE
         WHERE C.ID_CTE IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 1)
         ORDER BY C.ID_CTE
        )sql");
}

// Gives the trips of the romaneio's invoices whose order row already has a CTe pointing back to
// it; no rows means none has. A CTe that is only named in the order row's ID_CTE does not count,
// and a trip comes once for each matching row.
QStringList verificaFatNfeCte()
{
    return db::sqlLines(uR"sql(
        SELECT VP.ID_CTE_VIAGEM
          FROM TALMO_FIS.CTE_VIAGEM_PEDIDO VP
          JOIN TALMO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = VP.SEQUENCIAL_NOTA_SAIDA
         WHERE NS.SEQUENCIAL_ROMANEIO = :sequencial_romaneio
           AND EXISTS (SELECT 1 FROM TALMO_FIS.CTE C WHERE C.ID_CTE_VIAGEM_PEDIDO = VP.ID_CTE_VIAGEM_PEDIDO)
        )sql");
}

// The %1 before EXISTS becomes nothing for lista 5 and NOT for any other value. Both forms read
// lists 5 and 6 together, so a CTe with one printed and one unprinted letter gives one to each
// query; its id must also still be in list 1. Tax numbers are compared by digits alone, and a
// letter with no subcontractor number stays in. NUMERO_CARTA joins series and number: 1 and 4567
// give 0000000014567. An invoice's number is cut from its access key, and the numeric cast drops
// the leading zeros.
QStringList cartaFrete(int lista)
{
    // One row per letter: the CTe's drivers, cargo lines and vehicles joined into it. A subcontractor whose
    // tax number is a company's is the own fleet. Of the authorised CTe chosen (lists 5 and 6), list 5 takes
    // the letters with an emission of their own, list 6 those never printed.
    return db::sqlLines(uR"sql(
        SELECT F.SEQUENCIAL_CARTA_FRETE,
               F.NUMERO_CARTA_FRETE,
               F.ID_CTE,
               LPAD(CONCAT(COALESCE(C.SERIE, 0), C.NUMERO_DOCUMENTO), 13, '0') NUMERO_CARTA,
               C.NUMERO_DOCUMENTO,
               C.SERIE,
               C.CHAVE_ACESSO,
               C.REGISTRO_CIOT,
               C.EMITENTE_ID_ENTIDADE,
               C.EMITENTE_RAZAO_SOCIAL,
               C.EMITENTE_CNPJ,
               C.EMITENTE_INSCRICAO_ESTADUAL,
               CONCAT(C.EMITENTE_LOGRADOURO, ', ', C.EMITENTE_NUMERO, ' - ', C.EMITENTE_BAIRRO, ' - ', C.EMITENTE_CIDADE,
                      ' - ', C.EMITENTE_UF) EMITENTE_ENDERECO,
               C.EMITENTE_CEP,
               TO_CHAR(C.DATA_EMISSAO, 'DD/MM/YYYY') DATA_EMISSAO,
               C.ID_CTE_VIAGEM,
               CASE C.TOMADOR_PAPEL
                 WHEN 0 THEN C.REMETENTE_RAZAO_SOCIAL
                 WHEN 1 THEN C.EXPEDIDOR_RAZAO_SOCIAL
                 WHEN 2 THEN C.RECEBEDOR_RAZAO_SOCIAL
                 WHEN 3 THEN C.DESTINATARIO_RAZAO_SOCIAL
                 WHEN 4 THEN C.TOMADOR_RAZAO_SOCIAL
               END TOMADOR,
               (SELECT STRING_AGG(CONCAT(M.NOME, ' - CPF ', M.CPF), ' / ' ORDER BY M.ID_CTE_MOTORISTA)
                  FROM TALMO_FIS.CTE_MOTORISTA M
                 WHERE M.ID_CTE = C.ID_CTE) MOTORISTAS,
               SUB.NOME SUBCONTRATADO,
               SUB.CPF_CNPJ SUBCONTRATADO_CPF_CNPJ,
               SUB.RG_INSCRICAO SUBCONTRATADO_RG,
               CONCAT_WS(' - ', SUB.ENDERECO, SUB.CIDADE, SUB.UF) SUBCONTRATADO_ENDERECO,
               SUB.TELEFONE SUBCONTRATADO_FONE,
               CONCAT_WS(' - ', C.EXPEDIDOR_RAZAO_SOCIAL, C.EXPEDIDOR_ENDERECO, C.EXPEDIDOR_CIDADE) LOCAL_COLETA,
               CONCAT_WS(' - ', C.RECEBEDOR_RAZAO_SOCIAL, C.RECEBEDOR_ENDERECO, C.RECEBEDOR_CIDADE) LOCAL_ENTREGA,
               C.PRODUTO_PREDOMINANTE,
               C.VALOR_TOTAL_CARGA,
               (SELECT STRING_AGG(CONCAT(TO_CHAR(Q.QUANTIDADE, 'FM999999990.0000'), ' ', Q.TIPO_MEDIDA), ' / '
                                  ORDER BY Q.ID_CTE_CARGA)
                  FROM TALMO_FIS.CTE_CARGA Q
                 WHERE Q.ID_CTE = C.ID_CTE) QUANTIDADE_CARGA,
               (SELECT STRING_AGG(CASE WHEN D.NFE_CHAVE_ACESSO IS NOT NULL
                                       THEN CAST(CAST(SUBSTR(D.NFE_CHAVE_ACESSO, 26, 9) AS numeric) AS varchar)
                                       ELSE D.NUMERO END, ',' ORDER BY D.ID_CTE_DOCUMENTO)
                  FROM TALMO_FIS.CTE_DOCUMENTO D
                 WHERE D.ID_CTE = C.ID_CTE) NOTAS_FISCAIS,
               (SELECT STRING_AGG(CONCAT(V.PLACA_VEICULO, ' - ', V.UF), ' / ' ORDER BY V.ID_CTE_VEICULO)
                  FROM TALMO_FIS.CTE_VEICULO V
                 WHERE V.ID_CTE = C.ID_CTE) VEICULOS,
               C.VALOR_PRESTACAO_SERVICO_TOTAL,
               F.VALOR_CARTA_FRETE,
               F.VALOR_FRETE_COMBINADO,
               F.TOLERANCIA,
               F.TIPO_TOLERANCIA,
               COALESCE(C.SUBCONTRATADO_ADIANTAMENTO, 0) ADIANTAMENTO,
               COALESCE(F.VALOR_SEGURO, 0) VALOR_SEGURO,
               COALESCE(F.VALOR_PEDAGIO, 0) VALOR_PEDAGIO,
               COALESCE(F.VALOR_INSS, 0) VALOR_INSS,
               COALESCE(F.VALOR_SEST_SENAT, 0) VALOR_SEST_SENAT,
               COALESCE(F.VALOR_IRRF, 0) VALOR_IRRF,
               COALESCE(F.VALOR_OUTROS, 0) VALOR_OUTROS,
               F.OBSERVACAO,
               (SELECT MIN(FU.NOME) FROM TALMO_RH.FUNCIONARIO FU WHERE UPPER(FU.USERNAME) = UPPER(SESSION_USER)) FUNCINARIO,
               CASE WHEN EXISTS (SELECT 1
                                   FROM TALMO_VEN.PARAMETROS VP
                                  WHERE VP.SEQUENCIAL_TRANSPORTADORA = C.EMITENTE_ID_ENTIDADE
                                    AND VP.RETIRAR_CABECALHO_CARTA_FRETE = 1) THEN 1 ELSE 0 END RETIRAR_CABECALHO
          FROM TALMO_FIS.CTE_CARTA_FRETE F
          JOIN TALMO_FIS.CTE C ON C.ID_CTE = F.ID_CTE
          LEFT JOIN TALMO_VEN.ENTIDADE SUB ON SUB.ID_ENTIDADE = C.SUBCONTRATADO_ID_ENTIDADE
         WHERE F.ID_CTE IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 1)
           AND F.ID_CTE IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE IN (5, 6))
           AND %1 EXISTS (SELECT 1
                             FROM TALMO_FIS.CTE_CARTA_FRETE_EMISSAO CE
                            WHERE CE.ID_CTE_CARTA_FRETE = F.SEQUENCIAL_CARTA_FRETE)
           AND NOT EXISTS (SELECT 1
                             FROM TALMO_FIS.EMPRESA E
                            WHERE SUB.CPF_CNPJ IS NOT NULL
                              AND REGEXP_REPLACE(E.CGC, '[^0-9]', '', 'g') = REGEXP_REPLACE(SUB.CPF_CNPJ, '[^0-9]', '', 'g'))
         ORDER BY F.ID_CTE, F.SEQUENCIAL_CARTA_FRETE
        )sql")
        .replaceInStrings(QStringLiteral("%1"), lista == 5 ? QString() : QStringLiteral("NOT"));
}

} // namespace edoc::manager_sql
