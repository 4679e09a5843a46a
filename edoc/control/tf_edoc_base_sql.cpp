/*
 * Builds the SQL texts behind the document manager: its lists, the ticked documents, company
 * parameters, billing checks, prints and bank slips. Nothing is run here; a function returns the
 * statement as lines, and the caller binds the named parameters. Many statements take their ids
 * from TALMO.CLAUSULA_IN, where CHAVE is a list number, so that list has to be filled before the
 * query opens. The CTe, trip and MDFe statements are glued from shared fragments that rely on
 * fixed table aliases and on commas placed by the caller. The dialect is PostgreSQL, but NVL, NVL2
 * and one-argument TO_NUMBER are not built into it and must exist in the database.
 */
#include "edoc/control/tf_edoc_base_sql.h"
#include "platform/db/sql_text.h"

namespace edoc::manager_sql {

// Reads one note by id, already ticked. The inner join means a note absent from VW_NFE2 gives no
// row, and one whose VISUALIZAR is not 1 appears only when codigo_pais is bound as 5860.
QStringList notaFiscal()
{
    // In the protocol columns LEFT keeps 19 characters, the length of 2024-05-10 14:30:00, so that
    // whatever follows the seconds is gone before the cast; TO_CHAR then prints 10/05/2024
    // 14:30:00. CONCAT treats null as empty, so a note with neither protocol nor date shows ' - '
    // and not null.
    return db::sqlLines(uR"sql(
        SELECT 1 SEL,
               N.ID_NOTA_FISCAL,
               N.CODIGO_EMPRESA,
               N.TIPO_DOCUMENTO,
               CASE WHEN N.TIPO_DOCUMENTO = 1 THEN 'Saída' ELSE 'Entrada' END TIPO,
               N.MODELO,
               N.ESPECIE,
               N.SERIE,
               N.NUMERO_DOCUMENTO,
               N.ID_ENTIDADE_DEST,
               N.NOME_DEST,
               N.DATA_EMISSAO,
               N.VALOR_TOTAL,
               N.CHAVE_ACESSO,
               N.SITUACAO,
               N.FORMA_EMISSAO,
               N.ORIGEM,
               N.SEQUENCIAL_NOTA,
               SUBSTR(TALMO_NFE.DESCRICAO_SITUACAO(N.SITUACAO), 1, 100) SITUACAO_NOTA,
               SUBSTR(TALMO_NFE.DESCRICAO_FORMA_EMISSAO(N.FORMA_EMISSAO), 1, 100) MODO,
               CONCAT(N.NUMERO_PROTOCOLO, ' - ',
                      TO_CHAR(CAST(LEFT(PKG_NOTA_FISCAL.DATA_HORA_LAYOUT(CAST(N.DATA_AUTORIZACAO AS TIMESTAMPTZ),
                                                                          V.FUSO_HORARIO), 19) AS TIMESTAMP),
                              'dd/mm/yyyy HH24:MI:SS')) PROTOCOLO,
               CONCAT(N.NUMERO_PROTOCOLO_CANCELAMENTO, ' - ',
                      TO_CHAR(CAST(LEFT(PKG_NOTA_FISCAL.DATA_HORA_LAYOUT(CAST(N.DATA_CANCELAMENTO AS TIMESTAMPTZ),
                                                                          V.FUSO_HORARIO), 19) AS TIMESTAMP),
                              'dd/mm/yyyy HH24:MI:SS')) PROTOCOLO_CANCELAMENTO,
               N.USUARIO_CRIACAO,
               N.USUARIO_CANCELAMENTO,
               PKG_NOTA_FISCAL.LINHA_DIGITAVEL_NOTA(N.ID_NOTA_FISCAL) LINHA_DIGITAVEL,
               CASE WHEN N.MODELO = '65' THEN 1 ELSE 0 END IS_NFCE
          FROM TALMO_NFE.NOTA_FISCAL N
          JOIN TALMO_NFE.VW_NFE2 V ON V.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL
         WHERE N.ID_NOTA_FISCAL = :id_nota_fiscal
           AND (V.VISUALIZAR = 1 OR :codigo_pais = 5860)
        )sql");
}

namespace {

// The orders of the shipment R whose representative is the customer itself with a commission of composition "R".
QString marchant()
{
    // A correlated subquery in parentheses, put in place of %MARCHANT% by romaneio and
    // documentosFinanceiros. The outer query must therefore have ROMANEIO under the alias R. It
    // counts exit notes, so two notes of one order count twice, and it gives 0 when R is missing
    // from a left join.
    return db::sqlText(uR"sql(
        (SELECT COUNT(*)
                  FROM TALMO_MAT.NOTA_SAIDA S2
                  JOIN TALMO_VEN.PEDIDO P2 ON P2.SEQUENCIAL_PEDIDO = S2.SEQUENCIAL_PEDIDO
                  JOIN TALMO_FIN.REPRESENTANTE RP ON RP.CODIGO_REPRESENTANTE = P2.CODIGO_REPRESENTANTE
                  JOIN TALMO_FIN.ESPECIE_COMISSAO EM ON EM.SEQUENCIAL_ESPECIE_COMISSAO = P2.SEQUENCIAL_ESPECIE_COMISSAO
                 WHERE S2.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO
                   AND RP.ID_ENTIDADE = P2.ID_ENTIDADE
                   AND EM.COMPOSICAO = 'R')
        )sql");
}

// The first insurance row of responsible 4 of the CTe C (number and situation), joined as S.
QStringList seguroCTe()
{
    // LATERAL with LIMIT 1 keeps the list at one row per CTe: three matching insurance rows still
    // give one, that with the lowest ID_CTE_SEGURO. LEFT JOIN ON TRUE keeps a CTe without
    // insurance, with null in both columns. The alias C must already be in the FROM clause before
    // this fragment, and S must be free.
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
    // The missing final comma lets ctesDeViagens end its column list here; a caller that adds
    // columns appends the comma itself. A new column from CAT or S must also go into the GROUP BY
    // of ctesDeViagens, or PostgreSQL rejects the trip queries. An insurance situation other than
    // A, P or C comes out as null.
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
    // sel and onde are pasted into the text, not bound. sel may use C and the grouped CAT and S
    // columns; onde has to start with WHERE, because the closing fragment continues with AND.
    QStringList sql{QStringLiteral("SELECT ") + sel + QStringLiteral(" SEL,"),
                    QStringLiteral("       C.ID_CTE,"), QStringLiteral("       V.ID_CTE_VIAGEM,"),
                    QStringLiteral("       C.EMITENTE_CNPJ CNPJ,"),
                    QStringLiteral("       SUBSTR(PKG_CTE.DESCRICAO_SITUACAO(C.SITUACAO), 1, 100) SITUACAO,")};
    sql += colunasCTe();
    if (chave) {
        // Relies on the last element being the last column line of colunasCTe. A blank line or a
        // comment added at its end would receive the comma instead and could break the statement.
        sql.last() += QLatin1Char(',');
        sql << QStringLiteral("       C.CHAVE_ACESSO");
    }
    // The second arm of the join takes a CTe named by VP.ID_CTE only if its own
    // ID_CTE_VIAGEM_PEDIDO is null or matches no existing row, whatever the trip. For example, if
    // row 10 names CTe 7 but CTe 7 points to existing row 12, it is listed through row 12 alone.
    // Without NOT EXISTS it would also show under the trip of row 10.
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
    sql += db::sqlLines(onde);
    // Emitters are matched by tax number, so two entity records with the same CPF_CNPJ count as
    // one, and a null number drops the row. The grouping folds a CTe reached through several order
    // rows into one row per trip. The other columns of C may stay ungrouped only because
    // PostgreSQL accepts columns that depend on a grouped primary key, here ID_CTE.
    sql += db::sqlLines(uR"sql(
           AND EC.CPF_CNPJ = EV.CPF_CNPJ
         GROUP BY C.ID_CTE, V.ID_CTE_VIAGEM, CAT.DOCUMENTO_MANUAL, S.NUMERO_AVERBACAO, S.SITUACAO_AVERBACAO
         ORDER BY C.ESPECIE, C.SERIE, C.NUMERO_DOCUMENTO
        )sql");
    return sql;
}

// The MDFe list's columns, from M; sel is the tick value.
QStringList colunasMDFe(const QString& sel)
{
    // Ends with the FROM clause, so that mdfe and mdfeRomaneioViagem can append their WHERE
    // directly. Each document count needs its COALESCE because null plus a number is null: QTD_CTE
    // 2, QTD_CT 1 and two nulls give 3.
    QStringList sql{QStringLiteral("SELECT ") + sel + QStringLiteral(" SEL,")};
    sql += db::sqlLines(uR"sql(
               M.ID_MDFE,
               M.CODIGO_EMPRESA,
               M.MODELO_CODIGO_DOCUMENTO,
               'MDF' ESPECIE,
               M.SERIE,
               M.NUMERO_MDFE,
               M.SITUACAO,
               SUBSTR(PKG_MDFE.DESCRICAO_SITUACAO(M.SITUACAO), 1, 100) DESCRICAO_SITUACAO,
               SUBSTR(PKG_MDFE.DESCRICAO_FORMA_EMISSAO(M.FORMA_EMISSAO), 1, 100) MODO,
               PKG_MDFE.DESCRICAO_TIPO_EMITENTE(M.TIPO_EMITENTE) DESCRICAO_TIPO_EMITENTE,
               M.EMITENTE_ID_ENTIDADE,
               M.EMITENTE_RAZAO_SOCIAL,
               M.EMITENTE_CNPJ,
               M.VEICULO1_PLACA,
               M.DATA_EMISSAO,
               M.TOTAL_VALOR_MERCADORIA_TRANSP,
               M.USUARIO_CRIACAO,
               COALESCE(M.QTD_CTE, 0) + COALESCE(M.QTD_NFE, 0) + COALESCE(M.QTD_CT, 0) + COALESCE(M.QTD_NF, 0) TOTAL_QUANTIDADE_DOC,
               M.USUARIO_CANCELAMENTO,
               M.DATA_CANCELAMENTO,
               M.CHAVE_ACESSO
          FROM TALMO_FIS.MDFE M
        )sql");
    return sql;
}

} // namespace

QStringList cte()
{
    // The initial tick needs situation P or D and a category whose DOCUMENTO_MANUAL is 0. A CTe
    // without a category has null there, so the test is not true and the row starts unticked.
    // ID_CTE is repeated under the name ID_NOTA_FISCAL, so a reader of that field gets the CTe id.
    // This fragment ends with a comma because colunasCTe follows.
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
    // Columns follow the shared ones here without condition, whereas ctesDeViagens adds the comma
    // only when it wants the access key.
    sql.last() += QLatin1Char(',');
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
    // Has to come after the FROM and its joins and before the WHERE, since it is one more join
    // that refers to C and supplies the S used by colunasCTe.
    sql += seguroCTe();
    // Takes the CTe ids from list 15 and keeps those with FECHADO = 1, so an id in the list may
    // yield no row. ID_CTE as second sort key fixes the order of CTes that share a number.
    sql += db::sqlLines(uR"sql(
         WHERE C.ID_CTE IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 15)
           AND C.FECHADO = 1
         ORDER BY C.NUMERO_DOCUMENTO, C.ID_CTE
        )sql");
    return sql;
}

// The parameter id_nota_fiscal is compared with CHAVE, so it must be bound to the number of the
// list that holds the note ids, not to a note id.
QStringList nfse()
{
    // The left join to TITULO_RECEBER gives one row per receivable: a note with three of them
    // appears three times, and one with none appears once with a null SEQUENCIAL_TITULO_RECEBER.
    // Notes without an exit note are left out by the inner join. The exit note's model stands in
    // when the note has none.
    return db::sqlLines(uR"sql(
        SELECT CASE WHEN N.SITUACAO IN ('P', 'D') THEN 1 ELSE 0 END SEL,
               N.ID_NOTA_FISCAL,
               N.CODIGO_EMPRESA,
               COALESCE(N.MODELO, S.MODELO_DOCUMENTO) MODELO,
               N.ESPECIE,
               N.SERIE,
               N.NUMERO_DOCUMENTO,
               N.SITUACAO,
               SUBSTR(TALMO_NFE.DESCRICAO_SITUACAO(N.SITUACAO), 1, 100) SITUACAO_NOTA,
               SUBSTR(TALMO_NFE.DESCRICAO_FORMA_EMISSAO(N.FORMA_EMISSAO), 1, 100) MODO,
               N.CODIGO_ENTIDADE_DEST,
               N.NOME_DEST,
               N.DATA_EMISSAO,
               N.VALOR_TOTAL,
               N.USUARIO_CRIACAO,
               N.CHAVE_ACESSO,
               S.SEQUENCIAL_NOTA_SAIDA,
               T.SEQUENCIAL_TITULO_RECEBER
          FROM TALMO_MAT.NOTA_SAIDA S
          JOIN TALMO_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = S.ID_NOTA_FISCAL
          LEFT JOIN TALMO_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA
         WHERE N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = :id_nota_fiscal)
         ORDER BY N.ESPECIE, N.SERIE, N.NUMERO_DOCUMENTO
        )sql");
}

// Here list 14 holds shipment ids, while viagem reads trip ids from the same list, so it must be
// refilled between the two. The order is the one in SQ_PEDIDO_REMESSA_CONTA_ORDEM when present,
// otherwise the exit note's own. An order marked REENTREGA shows only if CONTROLE_PEDIDO_ENTREGAS
// has a row with situation F for that same order and shipment.
QStringList romaneio()
{
    // Window sums run after the WHERE, so they count only rows that are listed. QTDE_REENTREGA
    // uses OVER () and repeats one total on all rows, across shipments: two redelivery rows out of
    // ten put 2 on all ten. EXIGIR_CHAVE_ADIQUIRENTE_ROMAN is summed per shipment instead.
    // MARCHANT and NOTA_REMESSA_REFERENCIADA are subqueries over the whole shipment and ignore the
    // redelivery filter.
    return db::sqlLines(uR"sql(
        SELECT CASE WHEN N.SITUACAO IN ('P', 'D') THEN 1 ELSE 0 END SEL,
               N.ID_NOTA_FISCAL,
               N.CODIGO_EMPRESA,
               N.MODELO,
               N.ESPECIE,
               N.SERIE,
               N.NUMERO_DOCUMENTO,
               R.SEQUENCIAL_ROMANEIO,
               N.SITUACAO,
               SUBSTR(TALMO_NFE.DESCRICAO_SITUACAO(N.SITUACAO), 1, 100) SITUACAO_NOTA,
               SUBSTR(TALMO_NFE.DESCRICAO_FORMA_EMISSAO(N.FORMA_EMISSAO), 1, 100) MODO,
               N.FORMA_EMISSAO,
               P.SEQUENCIAL_PEDIDO,
               P.NUMERO_PEDIDO,
               CASE WHEN P.REENTREGA = 1 THEN 'Sim' ELSE 'Não' END REENTREGA,
               SUM(CASE WHEN P.REENTREGA = 1 THEN 1 ELSE 0 END) OVER () QTDE_REENTREGA,
               %MARCHANT% MARCHANT,
               CASE WHEN EC.TIPO = 'CA' THEN 'S' ELSE 'N' END DUPLICATA,
               N.CODIGO_ENTIDADE_DEST,
               N.NOME_DEST,
               N.DATA_EMISSAO,
               N.DATA_SAIDA_ENTRADA,
               N.VALOR_TOTAL,
               EC.DESCRICAO ESPECIE_COBRANCA,
               B.NOME_BANCO BANCO,
               S.CATEGORIA,
               N.USUARIO_CRIACAO CRIACAO,
               N.CHAVE_ACESSO,
               S.PESO_BRUTO,
               T.NOME NOME_TRANSPORTADORA,
               S.SEQUENCIAL_NOTA_SAIDA,
               R.DATA_FECHAMENTO_REMESSA,
               (SELECT COUNT(*)
                  FROM TALMO_VEN.NOTA_VENDA_ADQUIRENTE NVA
                 WHERE NVA.SEQUENCIAL_PEDIDO IN (SELECT S3.SEQUENCIAL_PEDIDO
                                                   FROM TALMO_MAT.NOTA_SAIDA S3
                                                  WHERE S3.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO)) NOTA_REMESSA_REFERENCIADA,
               SUM(CASE WHEN CP.EXIGIR_CHAVE_ADIQUIRENTE_ROMAN = 1 THEN 1 ELSE 0 END)
                 OVER (PARTITION BY R.SEQUENCIAL_ROMANEIO) EXIGIR_CHAVE_ADIQUIRENTE_ROMAN
          FROM TALMO_VEN.ROMANEIO R
          JOIN TALMO_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO
          JOIN TALMO_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = S.ID_NOTA_FISCAL
          JOIN TALMO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = COALESCE(S.SQ_PEDIDO_REMESSA_CONTA_ORDEM, S.SEQUENCIAL_PEDIDO)
          LEFT JOIN TALMO_VEN.ENTIDADE T ON T.ID_ENTIDADE = S.ID_TRANSPORTADORA
          LEFT JOIN TALMO_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = S.ID_ESPECIE_COBRANCA
          LEFT JOIN TALMO_FIN.BANCO B ON B.CODIGO_BANCO = EC.CODIGO_BANCO
          LEFT JOIN TALMO_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = P.CATEGORIA
         WHERE R.SEQUENCIAL_ROMANEIO IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 14)
           AND (COALESCE(P.REENTREGA, 0) = 0
                OR EXISTS (SELECT 1
                             FROM TALMO_VEN.CONTROLE_PEDIDO_ENTREGAS CPE
                            WHERE CPE.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO
                              AND CPE.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO
                              AND CPE.SITUACAO = 'F'))
         ORDER BY N.NUMERO_DOCUMENTO
        )sql").replaceInStrings(QStringLiteral("%MARCHANT%"), marchant());
}

// UNION, unlike UNION ALL, drops repeats: a cancelled entry note of type F fits both the first and
// the last branch but appears once. ENCERRADO is part of the compared row, so a note tied to one
// closed and one open settlement can still appear twice. The final WHERE shows all notes of a
// closed settlement, but only those in situation A, C or G of an open one. All branches must keep
// the same three columns in the same order.
QStringList ordemCompra()
{
    // The six kinds of notes of the settlements, then one column list for all of them.
    return db::sqlLines(uR"sql(
        SELECT CASE WHEN N.SITUACAO IN ('P', 'D') THEN 1 ELSE 0 END SEL,
               X.TIPO,
               N.ID_NOTA_FISCAL,
               N.CODIGO_EMPRESA,
               N.MODELO,
               N.ESPECIE,
               N.SERIE,
               N.NUMERO_DOCUMENTO,
               N.SITUACAO,
               SUBSTR(TALMO_NFE.DESCRICAO_SITUACAO(N.SITUACAO), 1, 100) SITUACAO_NOTA,
               SUBSTR(TALMO_NFE.DESCRICAO_FORMA_EMISSAO(N.FORMA_EMISSAO), 1, 100) MODO,
               N.ORIGEM CATEGORIA,
               N.ID_ENTIDADE_DEST,
               N.NOME_DEST,
               N.DATA_EMISSAO,
               N.DATA_SAIDA_ENTRADA,
               N.VALOR_TOTAL,
               N.USUARIO_CRIACAO CRIACAO,
               N.CHAVE_ACESSO
          FROM (/* settlement entry notes of type F or P */
                SELECT 'E' TIPO, NE.ID_NOTA_FISCAL, A.ENCERRADO
                  FROM TALMO_PEC.ACERTO A
                  JOIN TALMO_PEC.ACERTO_NOTA_FISCAL AN ON AN.ID_ACERTO = A.ID_ACERTO
                  JOIN TALMO_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = AN.SEQUENCIAL_NOTA_ENTRADA
                 WHERE A.ID_ORDEM_COMPRA_GADO = :id_ordem_compra_gado
                   AND NE.TIPO_NOTA IN ('F', 'P')
                UNION
                /* the return exit note */
                SELECT 'S', NS.ID_NOTA_FISCAL, A.ENCERRADO
                  FROM TALMO_PEC.ACERTO A
                  JOIN TALMO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = A.SEQUENCIAL_NOTA_SAIDA_DEVOLUCAO
                 WHERE A.ID_ORDEM_COMPRA_GADO = :id_ordem_compra_gado
                UNION
                /* cancelled settlement exit notes */
                SELECT 'S', NS.ID_NOTA_FISCAL, A.ENCERRADO
                  FROM TALMO_PEC.ACERTO A
                  JOIN TALMO_PEC.ACERTO_NOTA_FISCAL AN ON AN.ID_ACERTO = A.ID_ACERTO
                  JOIN TALMO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = AN.SEQUENCIAL_NOTA_SAIDA
                 WHERE A.ID_ORDEM_COMPRA_GADO = :id_ordem_compra_gado
                   AND NS.SITUACAO = 'C'
                UNION
                /* the return entry note */
                SELECT 'E', NE.ID_NOTA_FISCAL, A.ENCERRADO
                  FROM TALMO_PEC.ACERTO A
                  JOIN TALMO_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = A.SEQUENCIAL_NOTA_ENTRADA_DEVOLUCAO
                 WHERE A.ID_ORDEM_COMPRA_GADO = :id_ordem_compra_gado
                UNION
                /* complement entry notes of the settlement's F notes */
                SELECT 'E', NC.ID_NOTA_FISCAL, A.ENCERRADO
                  FROM TALMO_PEC.ACERTO A
                  JOIN TALMO_PEC.ACERTO_NOTA_FISCAL AN ON AN.ID_ACERTO = A.ID_ACERTO
                  JOIN TALMO_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = AN.SEQUENCIAL_NOTA_ENTRADA
                  JOIN TALMO_MAT.NOTA_ENTRADA NC ON NC.SEQUENCIAL_NOTA_COMPLEMENTADA = NE.SEQUENCIAL_NOTA_ENTRADA
                 WHERE A.ID_ORDEM_COMPRA_GADO = :id_ordem_compra_gado
                   AND NE.TIPO_NOTA = 'F'
                UNION
                /* cancelled settlement entry notes */
                SELECT 'E', NE.ID_NOTA_FISCAL, A.ENCERRADO
                  FROM TALMO_PEC.ACERTO A
                  JOIN TALMO_PEC.ACERTO_NOTA_FISCAL AN ON AN.ID_ACERTO = A.ID_ACERTO
                  JOIN TALMO_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = AN.SEQUENCIAL_NOTA_ENTRADA
                 WHERE A.ID_ORDEM_COMPRA_GADO = :id_ordem_compra_gado
                   AND NE.SITUACAO = 'C') X
          JOIN TALMO_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = X.ID_NOTA_FISCAL
         WHERE (X.ENCERRADO = 1 OR N.SITUACAO IN ('A', 'C', 'G'))
         ORDER BY X.TIPO, N.ID_NOTA_FISCAL
        )sql");
}

// Reads trip ids from list 14 and lists their CTes with FECHADO = 1, with the access key as an
// extra last column.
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

// Lists the CTes of the trips that carry a shipment. The subquery goes from the shipment's exit
// notes to trip ids, so the whole trip comes back, including CTes of its other shipments.
QStringList viagemCteNfe()
{
    // Unlike viagem, this passes false and so has no CHAVE_ACESSO column, and it does not filter
    // on FECHADO, so CTes not yet closed are listed too. A CTe without a category starts unticked,
    // because a null DOCUMENTO_MANUAL fails the test.
    return ctesDeViagens(QStringLiteral("CASE WHEN C.SITUACAO IN ('P', 'D') AND CAT.DOCUMENTO_MANUAL = 0 THEN 1 ELSE 0 END"),
                         false, uR"sql(
         WHERE V.ID_CTE_VIAGEM IN (SELECT VPN.ID_CTE_VIAGEM
                                     FROM TALMO_FIS.CTE_VIAGEM_PEDIDO VPN
                                     JOIN TALMO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = VPN.SEQUENCIAL_NOTA_SAIDA
                                    WHERE NS.SEQUENCIAL_ROMANEIO = :sequencial_romaneio)
        )sql");
}

// List 16 supplies the MDFe ids, and an id whose SITUACAO_FECHAMENTO is not F yields no row. The
// rows that come arrive ticked.
QStringList mdfe()
{
    QStringList sql = colunasMDFe(QStringLiteral("1"));
    sql += db::sqlLines(uR"sql(
         WHERE M.ID_MDFE IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 16)
           AND M.SITUACAO_FECHAMENTO = 'F'
         ORDER BY M.NUMERO_MDFE
        )sql");
    return sql;
}

// List 1 is also read by nfeSelecionada, cteSelecionado and cartaFrete, with ids of their own
// kind. It must hold only MDFe ids when this runs, or equal numbers from another kind would pick
// unrelated manifests.
QStringList mdfeSelecionado()
{
    // The situation code is named SITUACAO_MDFE here, while the lists built from colunasMDFe call
    // it SITUACAO. There is no test of SITUACAO_FECHAMENTO, so the ids in the list decide alone.
    return db::sqlLines(uR"sql(
        SELECT M.ID_MDFE,
               M.CODIGO_EMPRESA,
               M.SERIE,
               M.NUMERO_MDFE,
               M.SITUACAO SITUACAO_MDFE,
               M.CHAVE_ACESSO,
               M.ARQUIVO_MDFE
          FROM TALMO_FIS.MDFE M
         WHERE M.ID_MDFE IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 1)
         ORDER BY M.NUMERO_MDFE
        )sql");
}

// Finds the closed MDFes of a shipment or of a trip, unticked. The shipment is first replaced by
// its master: if 25 has master 20 the search is for 20, and if it has none, for 25.
QStringList mdfeRomaneioViagem()
{
    QStringList sql = colunasMDFe(QStringLiteral("0"));
    // The parentheses around the OR keep SITUACAO_FECHAMENTO = 'F' in force for both sides. A
    // parameter bound as null matches nothing, so either the shipment or the trip can be left out.
    sql += db::sqlLines(uR"sql(
         WHERE M.SITUACAO_FECHAMENTO = 'F'
           AND (M.SEQUENCIAL_ROMANEIO = (SELECT COALESCE(R.SEQUENCIAL_ROMANEIO_MESTRE, R.SEQUENCIAL_ROMANEIO)
                                           FROM TALMO_VEN.ROMANEIO R
                                          WHERE R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO)
                OR M.ID_CTE_VIAGEM = :id_cte_viagem)
         ORDER BY M.NUMERO_MDFE
        )sql");
    return sql;
}

// Gives an entry note the tick, MODO and PROTOCOLO columns that notaFiscal also has; the last two
// are fixed texts here, since nothing is computed for them.
QStringList notasDestinadas()
{
    // The situation letters are those of NOTA_ENTRADA and must not be mixed with the fiscal
    // note's; a null or unlisted letter becomes 'Desconhecida'. The left join keeps a note whose
    // entity is missing. A note of a company outside EMPRESAS_PERMITIDAS gives no row even when
    // its id is right.
    return db::sqlLines(uR"sql(
        SELECT 1 SEL,
               NE.ID_NOTA_FISCAL,
               NE.SEQUENCIAL_NOTA_ENTRADA,
               NE.CODIGO_EMPRESA,
               NE.ESPECIE,
               NE.NOTA_ENTRADA,
               NE.SERIE,
               NE.CHAVE_ACESSO_NFE,
               E.CODIGO_ENTIDADE CODIGO_CLIENTE_FORNECEDOR,
               E.NOME NOME_CLIENTE_FORNECEDOR,
               NE.DATA_EMISSAO,
               NE.VALOR_TOTAL,
               CASE NE.SITUACAO
                 WHEN 'A' THEN 'Aberta'
                 WHEN 'F' THEN 'Fechada'
                 WHEN 'C' THEN 'Cancelada'
                 WHEN 'R' THEN 'Denegada'
                 WHEN 'D' THEN 'Divergencias'
                 WHEN 'V' THEN 'Advertencias'
                 WHEN 'O' THEN 'Ag. Análise'
                 WHEN 'L' THEN 'Análisado'
                 ELSE 'Desconhecida'
               END SITUACAO,
               'Importação DFe' MODO,
               '-' PROTOCOLO,
               NE.USUARIO,
               NE.IMPORTADA
          FROM TALMO_MAT.NOTA_ENTRADA NE
          LEFT JOIN TALMO_VEN.ENTIDADE E ON E.ID_ENTIDADE = NE.ID_ENTIDADE
         WHERE NE.ID_NOTA_FISCAL = :id_nota_fiscal
           AND NE.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM TALMO.EMPRESAS_PERMITIDAS)
        )sql");
}

// One company's settings, with defaults for columns left null: 50 for QTD_DIAS_NOTIFICACAO, 2 for
// IDENTIFICACAO_AMBIENTE_NFE and 0 for the e-mail and EPEC settings. The defaults do not help a
// company without a row in PARAMETROS, for which the result is empty.
QStringList parametros()
{
    // SVC is derived from the company's state: SP is in the list and gives SVC-AN, while PR is not
    // and gives SVC-RS. A null state also ends in SVC-RS through the ELSE. CNPJ is passed through
    // SO_NUMERO here, whereas solicitaPlugBoleto returns the same CGC column as stored.
    return db::sqlLines(uR"sql(
        SELECT P.EDOC_USUARIO,
               P.EDOC_HOST,
               P.EDOC_PORTA,
               P.EDOC_GRUPO,
               P.EDOC_SENHA,
               P.EDOC_SERIE_SCAN,
               P.EDOC_MOTIVOS_CONTINGENCIA,
               P.EDOC_DELIMITADOR,
               TALMO.SO_NUMERO(E.CGC) CNPJ,
               P.IMPRESSORAS_EDOC,
               P.VERSAO_CTE_MODAL,
               CASE WHEN E.UF IN ('AC', 'AL', 'AP', 'DF', 'ES', 'MG', 'PB', 'RJ', 'RN', 'RO', 'RR', 'RS', 'SC', 'SE', 'SP', 'TO')
                    THEN 'SVC-AN' ELSE 'SVC-RS' END SVC,
               COALESCE(P.QTD_DIAS_NOTIFICACAO, 50) QTD_DIAS_NOTIFICACAO,
               E.CIDADE,
               COALESCE(P.ENVIAR_EMAIL_BOLETO, 0) ENVIAR_EMAIL_BOLETO,
               P.CODIGO_EMPRESA,
               COALESCE(P.IDENTIFICACAO_AMBIENTE_NFE, 2) IDENTIFICACAO_AMBIENTE_NFE,
               P.ID_CSRT_RESP_TECNICO,
               P.ENVIA_HASH_RESP_TECNICO,
               COALESCE(P.ATIVA_CONTROLE_EPEC, 0) ATIVA_CONTROLE_EPEC,
               COALESCE(P.CONTROLE_EPEC_INTERVALO, 0) CONTROLE_EPEC_INTERVALO,
               P.ARQUIVO_LOGO,
               P.ARQUIVO_RTM
          FROM TALMO_NFE.PARAMETROS P
          JOIN TALMO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA
          LEFT JOIN TALMO_FIN.PARAMETROS F ON F.CODIGO_EMPRESA = P.CODIGO_EMPRESA
         WHERE P.CODIGO_EMPRESA = :codigo_empresa
        )sql");
}

// UTILIZA_MONITORAMENTO_VIAGEM is not the stored column of that name: it is 1 only if the stored
// value is 1 and LAYOUT_INTEGRACAO is 'R'. A company with 1 and another layout, or a null in
// either column, gets 0.
QStringList parametrosVendas()
{
    return db::sqlLines(uR"sql(
        SELECT CASE WHEN P.UTILIZA_MONITORAMENTO_VIAGEM = 1 AND P.LAYOUT_INTEGRACAO = 'R' THEN 1 ELSE 0 END
                 UTILIZA_MONITORAMENTO_VIAGEM,
               P.IMPRIME_RECIBO_PGTO_ENTREGA,
               P.UTILIZA_NFE,
               P.INTEGRA_SAFE_TRACE,
               P.NAO_ENVIAR_TRANSP_OP_INTERMUN,
               P.ID_DOCUMENTO_TERMO_COMPROMISSO,
               E.TIPO_PESSOA
          FROM TALMO_VEN.PARAMETROS P
          JOIN TALMO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA
         WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA
        )sql");
}

// Reads the same column as parametrosVendas but without the join to EMPRESA. The value can be
// null, and a company without parameters gives no row, so the caller has two kinds of unset to
// handle.
QStringList utilizaNFe()
{
    return db::sqlLines(uR"sql(
        SELECT UTILIZA_NFE FROM TALMO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA
        )sql");
}

// Goes from an entry note back to the cattle purchase order of its settlement. The parameter is
// SEQUENCIAL_NOTA_ENTRADA, not ID_NOTA_FISCAL. There is one row per settlement link, so the same
// order can repeat, and a note outside any settlement gives none.
QStringList ordemCompraDaNota()
{
    return db::sqlLines(uR"sql(
        SELECT A.ID_ORDEM_COMPRA_GADO
          FROM TALMO_PEC.ACERTO A
          JOIN TALMO_PEC.ACERTO_NOTA_FISCAL AN ON AN.ID_ACERTO = A.ID_ACERTO
         WHERE AN.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota
        )sql");
}

// Details of the notes whose ids are in list 1. The left joins keep a note without an exit note,
// such as an entry note: its order and exit columns are null and REENTREGA reads 'Não'. Several
// exit notes or coupons for one note would multiply its row.
QStringList nfeSelecionada()
{
    // The columns fixed at 0 exist so that readers find those fields; CTE_IMPORTADO_TERCEIRO, for
    // one, is a real column in cteSelecionado. QTD_ITENS_LEITOR counts orders, not items: an order
    // with five items of MODO_EXPEDICAO 'L' adds 1. ARQUIVO_NFE falls back to the coupon's
    // XML_SEFAZ when the note holds no file.
    return db::sqlLines(uR"sql(
        SELECT N.ID_NOTA_FISCAL,
               N.SERIE,
               N.ESPECIE,
               N.NUMERO_DOCUMENTO,
               N.SITUACAO,
               N.CHAVE_ACESSO,
               SUBSTR(TALMO_NFE.DESCRICAO_SITUACAO(N.SITUACAO), 1, 100) SITUACAO_NOTA,
               SUBSTR(TALMO_NFE.DESCRICAO_FORMA_EMISSAO(N.FORMA_EMISSAO), 1, 100) MODO,
               N.ID_ENTIDADE_DEST,
               N.NOME_DEST,
               N.SEQUENCIAL_NOTA,
               N.TIPO_DOCUMENTO,
               N.FORMA_EMISSAO,
               E.RAZAO_SOCIAL NOME_EMPRESA,
               CONCAT(E.CIDADE, ' - ', E.UF) CIDADE,
               N.CODIGO_EMPRESA,
               COALESCE(N.NFE_TARJA_CANCELADA, 0) NFE_TARJA_CANCELADA,
               N.IMPRIME_DOCUMENTO_PDF,
               PKG_NOTA_FISCAL.LINHA_DIGITAVEL_NOTA(N.ID_NOTA_FISCAL) LINHA_DIGITAVEL,
               0 CTE_IMPORTADO_TERCEIRO,
               0 ID_RECEPCAO_PRODUTO,
               0 SEQUENCIAL_PEDIDO_DESTINO,
               0 FINALIZADA_TRANFERENCIA_PEDIDO,
               0 BOTAO_TRANFERENCIA_PEDIDO,
               (SELECT COUNT(*)
                  FROM TALMO_VEN.PEDIDO P
                 WHERE P.SEQUENCIAL_PEDIDO IN (S.SEQUENCIAL_PEDIDO, S.SQ_PEDIDO_REMESSA_CONTA_ORDEM)
                   AND EXISTS (SELECT 1
                                 FROM TALMO_VEN.ITEM_PEDIDO IP
                                WHERE IP.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO
                                  AND IP.MODO_EXPEDICAO = 'L')) QTD_ITENS_LEITOR,
               CASE WHEN PE.REENTREGA = 1 THEN 'Sim' ELSE 'Não' END REENTREGA,
               S.SEQUENCIAL_PEDIDO,
               COALESCE(N.ARQUIVO_NFE, CP.XML_SEFAZ) ARQUIVO_NFE,
               N.ARQUIVO_TX2,
               N.NUMERO_RECIBO,
               S.SEQUENCIAL_NOTA_SAIDA,
               S.NOTA_SAIDA
          FROM TALMO_NFE.NOTA_FISCAL N
          JOIN TALMO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA
          LEFT JOIN TALMO_VEN.PARAMETROS VP ON VP.CODIGO_EMPRESA = N.CODIGO_EMPRESA
          LEFT JOIN TALMO_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL
          LEFT JOIN TALMO_VEN.PEDIDO PE ON PE.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO
          LEFT JOIN TALMO_PDV.CUPOM CP ON CP.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA
         WHERE N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 1)
         ORDER BY N.DATA_CRIACAO, N.SERIE, N.ESPECIE, N.NUMERO_DOCUMENTO
        )sql");
}

// ID_ENTIDADE_EMAIL follows TOMADOR_PAPEL: 3 picks DESTINATARIO_ID_ENTIDADE, and a role outside 0
// to 4 gives null. LATERAL with LIMIT 1 takes the freight letter with the lowest sequence, so
// several letters do not multiply the CTe. IMPRESSA comes from the existence of an emission row
// for that letter, not from the letter's own column. ESPECIE and DOCUMENTO_EMITIDO_FORA_SISTEMA
// are field names aoMarcarCTe reads, the second turned from null into 0 for a CTe without a
// category.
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

// A row in the result means that the shipment has a trip-order row with a CTe; an empty result
// means it has none.
QStringList verificaFatNfeCte()
{
    // Only a CTe that points back through ID_CTE_VIAGEM_PEDIDO counts. One that is merely named by
    // VP.ID_CTE does not, although ctesDeViagens can list it. A trip repeats for each of its
    // matching order rows, so the row count is not a count of trips.
    return db::sqlLines(uR"sql(
        SELECT VP.ID_CTE_VIAGEM
          FROM TALMO_FIS.CTE_VIAGEM_PEDIDO VP
          JOIN TALMO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = VP.SEQUENCIAL_NOTA_SAIDA
         WHERE NS.SEQUENCIAL_ROMANEIO = :sequencial_romaneio
           AND EXISTS (SELECT 1 FROM TALMO_FIS.CTE C WHERE C.ID_CTE_VIAGEM_PEDIDO = VP.ID_CTE_VIAGEM_PEDIDO)
        )sql");
}

// Looks for MDFes of the shipment, or of its master when it has one, and of the trip. UNION gives
// an MDFe found both ways only once. Unlike mdfeRomaneioViagem it does not ask for
// SITUACAO_FECHAMENTO = 'F', so a manifest still open counts as well.
QStringList verificaFatViaMdfe()
{
    return db::sqlLines(uR"sql(
        SELECT M.ID_MDFE
          FROM TALMO_FIS.MDFE M
         WHERE M.SEQUENCIAL_ROMANEIO = (SELECT COALESCE(R.SEQUENCIAL_ROMANEIO_MESTRE, R.SEQUENCIAL_ROMANEIO)
                                          FROM TALMO_VEN.ROMANEIO R
                                         WHERE R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO)
        UNION
        SELECT M.ID_MDFE
          FROM TALMO_FIS.MDFE M
         WHERE M.ID_CTE_VIAGEM = :id_cte_viagem
        )sql");
}

// The date is compared for equality, so the bound value must match the stored one, including any
// time part. No row means that no control record exists for that company and day, which the caller
// must tell apart from a situation value.
QStringList situacaoDataFaturamento()
{
    return db::sqlLines(uR"sql(
        SELECT SITUACAO
          FROM TALMO_FIS.CONTROLE_DATA_FATURAMENTO
         WHERE DATA_FATURAMENTO = :data_faturamento
           AND CODIGO_EMPRESA = :codigo_empresa
        )sql");
}

// COALESCE turns a null setting into 0 but cannot supply a missing row: a company without
// parameters gives an empty result. The column has no alias, so read it by position.
QStringList informarGuiaRecolhimento()
{
    return db::sqlLines(uR"sql(
        SELECT COALESCE(INFORMAR_GUIA_RECOLHIMENTO, 0)
          FROM TALMO_PEC.PARAMETRO_ORDEM_COMPRA_GADO
         WHERE CODIGO_EMPRESA = :codigo_empresa
        )sql");
}

// COUNT of a column skips nulls: three guide rows of which one has no number give 2. As an
// aggregate without GROUP BY it returns one row even for an order without guides, with 0.
QStringList guiasRecolhimento()
{
    return db::sqlLines(uR"sql(
        SELECT COUNT(NUMERO_GUIA)
          FROM TALMO_PEC.ORDEM_COMPRA_GUIA_REC_ICMS
         WHERE ID_ORDEM_COMPRA_GADO = :id_ordem_compra_gado
        )sql");
}

// Counts the order's slaughter lots that already belong to a closed assessment of their own
// slaughter date. A lot linked to two settlements of the order counts twice, so use the result as
// zero or not zero rather than as a number of lots.
QStringList lotesApuracaoFechada()
{
    // Closed means FECHAMENTO_DATA is filled and SITUACAO is not 'A'. The COALESCE to a space
    // matters: null <> 'A' is null, so without it an assessment with a date but no situation would
    // not count. EXISTS keeps several matching assessments from multiplying a lot.
    return db::sqlLines(uR"sql(
        SELECT COUNT(L.ID_LOTE_ABATE)
          FROM TALMO_PEC.ACERTO A
          JOIN TALMO_PEC.ACERTO_LOTE AL ON AL.ID_ACERTO = A.ID_ACERTO
          JOIN TALMO_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = AL.ID_LOTE_ABATE
         WHERE A.ID_ORDEM_COMPRA_GADO = :id_ordem_compra_gado
           AND EXISTS (SELECT 1
                         FROM TALMO_PCP.SIGSIF_APURACAO_ABATE SA
                         JOIN TALMO_PCP.SIGSIF_APURACAO_ABATE_LOTE SL
                           ON SL.ID_SIGSIF_APURACAO_ABATE = SA.ID_SIGSIF_APURACAO_ABATE
                        WHERE SA.DATA_ABATE = L.DATA_ABATE
                          AND SL.ID_LOTE_ABATE = L.ID_LOTE_ABATE
                          AND SA.FECHAMENTO_DATA IS NOT NULL
                          AND COALESCE(SA.SITUACAO, ' ') <> 'A')
        )sql");
}

// A parameter bound as null matches nothing, so the caller can bind the id of one document and
// null for the others. The casts in the first branch are needed: PostgreSQL resolves UNION types
// pair by pair, and two plain nulls would become text and then clash with the bigint ids further
// down. A new branch must return the five columns in this order.
QStringList observacoes()
{
    // One row per kind: the entry note, the exit note, the CTe, the MDFe.
    return db::sqlLines(uR"sql(
        SELECT 'ne' TIPO, NE.OBSERVACOES_ADICIONAIS OBSERVACOES, NE.ID_NOTA_FISCAL, NULL::bigint ID_CTE, NULL::bigint ID_MDFE
          FROM TALMO_MAT.NOTA_ENTRADA NE
         WHERE NE.ID_NOTA_FISCAL = :ID_NOTA_FISCAL
        UNION ALL
        SELECT 'ns', NS.OBSERVACOES_CORPO, NS.ID_NOTA_FISCAL, NULL, NULL
          FROM TALMO_MAT.NOTA_SAIDA NS
         WHERE NS.ID_NOTA_FISCAL = :ID_NOTA_FISCAL
        UNION ALL
        SELECT 'ct', C.OBSERVACOES_GERAIS, NULL, C.ID_CTE, NULL
          FROM TALMO_FIS.CTE C
         WHERE C.ID_CTE = :ID_CTE
        UNION ALL
        SELECT 'mdf', M.INFORMACAO_COMPLEMENTAR, NULL, NULL, M.ID_MDFE
          FROM TALMO_FIS.MDFE M
         WHERE M.ID_MDFE = :ID_MDFE
        )sql");
}

// The user and the time come from the database session, not from the caller, so only form, action
// and obs are bound.
QStringList registraLog()
{
    // LOCALTIMESTAMP is fixed at the start of the transaction, so several entries written in one
    // transaction carry the same time and cannot be ordered by DATA. The 0 rounds it to whole
    // seconds.
    return db::sqlLines(uR"sql(
        INSERT INTO TALMO.LOG_TALMO (USUARIO, DATA, FORM, ACTION, OBSERVACAO)
        VALUES (SESSION_USER, LOCALTIMESTAMP(0), :form, :action, :obs)
        )sql");
}

// A letter is returned only if its CTe is both in list 1 and in list lista: with 5, 6, 7 in the
// first and 6, 7 in the second, CTe 5 is left out. The number replaces %1 in all lines, so that
// mark must not appear elsewhere in the text. Series 1 and number 4567 give the letter number
// 0000000014567. An access key holds the note number in characters 26 to 34, so 000001234 prints
// as 1234. A letter without a subcontractor tax number is kept.
QStringList cartaFrete(int lista)
{
    // One row per letter: the CTe's drivers, cargo lines and vehicles joined into it. A subcontractor whose
    // tax number is a company's is the own fleet.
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
           AND F.ID_CTE IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = %1)
           AND NOT EXISTS (SELECT 1
                             FROM TALMO_FIS.EMPRESA E
                            WHERE SUB.CPF_CNPJ IS NOT NULL
                              AND REGEXP_REPLACE(E.CGC, '[^0-9]', '', 'g') = REGEXP_REPLACE(SUB.CPF_CNPJ, '[^0-9]', '', 'g'))
         ORDER BY F.ID_CTE, F.SEQUENCIAL_CARTA_FRETE
        )sql")
        .replaceInStrings(QStringLiteral("%1"), QString::number(lista));
}

// The two halves exclude each other: type 1 goes to the first, and any other type, null included,
// to the second, so a note gives one row. Since N.* opens both halves, their remaining columns
// must stay equal in number and order. The second half has no category join and returns null for
// layout and category.
QStringList notaFiscalImpressao()
{
    // The pattern puts a hyphen before the last digit: 12345678901 becomes 1234567890-1. A null
    // amount prints as 0.00, and the _TEXTO names keep formatted values apart from the raw columns
    // that N.* already brings. NATUREZA_OPERACAO is split after four characters, so '5102Venda'
    // gives 5102 and Venda. HORA_EMISSAO is the database clock when the query runs. A null street
    // makes the whole address null, as || does not skip nulls; a null house number only drops the
    // comma part.
    return db::sqlLines(uR"sql(
        SELECT N.*,
               REGEXP_REPLACE(TALMO.SO_NUMERO(D.CPF_CNPJ), '(.)$', '-\1') CNPJ_CPF_DEST,
               D.CIDADE MUNICIPIO_DEST,
               D.UF UF_DEST,
               D.ENDERECO || NVL2(D.NUMERO, ', ' || D.NUMERO, '') ENDERECO_DEST,
               TO_CHAR(NVL(N.VALOR_PRODUTOS, 0), 'FM999999999990.00') TOTAL_PRODUTOS,
               TO_CHAR(NVL(N.VALOR_BASE_ICMS, 0), 'FM999999999990.00') BASE_CALCULO_ICMS,
               TO_CHAR(NVL(N.VALOR_ICMS, 0), 'FM999999999990.00') VALOR_ICMS_TEXTO,
               TO_CHAR(NVL(N.VALOR_FRETE, 0), 'FM999999999990.00') VALOR_FRETE_TEXTO,
               TO_CHAR(NVL(N.VALOR_OUTROS, 0), 'FM999999999990.00') DESPESAS_ACESSORIAS,
               TO_CHAR(NVL(N.VALOR_SEGURO, 0), 'FM999999999990.00') VALOR_SEGURO_TEXTO,
               TO_CHAR(NVL(N.VALOR_TOTAL, 0), 'FM999999999990.00') VALOR_TOTAL_TEXTO,
               E.CGC CNPJ_EMIT,
               CASE WHEN N.TIPO_DOCUMENTO = 1 THEN 'Saída' ELSE 'Entrada' END TIPO,
               CASE WHEN N.TIPO_DOCUMENTO = 1 THEN 'X' END SAIDA,
               CASE WHEN N.TIPO_DOCUMENTO = 1 THEN NULL ELSE 'X' END ENTRADA,
               N.NUMERO_PROTOCOLO PROTOCOLO,
               N.NUMERO_PROTOCOLO_CANCELAMENTO PROTOCOLO_CANCELAMENTO,
               CP.ID_LAYOUT_NOTA_FISCAL,
               CP.DESCRICAO DESC_CATEGORIA,
               SUBSTR(N.NATUREZA_OPERACAO, 1, 4) CODIGO_NATUREZA_OPERACAO,
               SUBSTR(N.NATUREZA_OPERACAO, 5) DESC_NATUREZA_OPERACAO,
               TO_CHAR(LOCALTIMESTAMP(0), 'HH24:MI:SS') HORA_EMISSAO,
               TO_CHAR(N.DATA_EMISSAO, 'DD/MM/YYYY') DATA_EMISSAO_TEXTO
          FROM TALMO_NFE.NOTA_FISCAL N
          JOIN TALMO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA
          LEFT JOIN TALMO_VEN.ENTIDADE D ON D.ID_ENTIDADE = N.ID_ENTIDADE_DEST
          LEFT JOIN TALMO_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = N.CATEGORIA
         WHERE N.ID_NOTA_FISCAL = :id_nota_fiscal
           AND N.TIPO_DOCUMENTO = 1
        UNION ALL
        SELECT N.*,
               REGEXP_REPLACE(TALMO.SO_NUMERO(D.CPF_CNPJ), '(.)$', '-\1'),
               D.CIDADE,
               D.UF,
               D.ENDERECO || NVL2(D.NUMERO, ', ' || D.NUMERO, ''),
               TO_CHAR(NVL(N.VALOR_PRODUTOS, 0), 'FM999999999990.00'),
               TO_CHAR(NVL(N.VALOR_BASE_ICMS, 0), 'FM999999999990.00'),
               TO_CHAR(NVL(N.VALOR_ICMS, 0), 'FM999999999990.00'),
               TO_CHAR(NVL(N.VALOR_FRETE, 0), 'FM999999999990.00'),
               TO_CHAR(NVL(N.VALOR_OUTROS, 0), 'FM999999999990.00'),
               TO_CHAR(NVL(N.VALOR_SEGURO, 0), 'FM999999999990.00'),
               TO_CHAR(NVL(N.VALOR_TOTAL, 0), 'FM999999999990.00'),
               E.CGC,
               'Entrada',
               NULL,
               'X',
               N.NUMERO_PROTOCOLO,
               N.NUMERO_PROTOCOLO_CANCELAMENTO,
               NULL,
               NULL,
               SUBSTR(N.NATUREZA_OPERACAO, 1, 4),
               SUBSTR(N.NATUREZA_OPERACAO, 5),
               TO_CHAR(LOCALTIMESTAMP(0), 'HH24:MI:SS'),
               TO_CHAR(N.DATA_EMISSAO, 'DD/MM/YYYY')
          FROM TALMO_NFE.NOTA_FISCAL N
          JOIN TALMO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA
          LEFT JOIN TALMO_VEN.ENTIDADE D ON D.ID_ENTIDADE = N.ID_ENTIDADE_DEST
         WHERE N.ID_NOTA_FISCAL = :id_nota_fiscal
           AND NVL(N.TIPO_DOCUMENTO, 0) <> 1
        )sql");
}

// The printed lines of one note. QUANTIDADE_TOTAL is the sum over all its items repeated on each
// row: quantities 2, 3 and 5 put 10 on all three.
QStringList itemNotaImpressao()
{
    // TOTAL_ITEM is text for display and VALOR_TOTAL_ITEM the same amount as a number, the one to
    // use for sums. SITUACAO_TRIBUTARIA joins the origin and the ICMS code, so 0 and 60 give 060.
    // NVL is needed on both parts, because || with a null would lose the other one as well.
    return db::sqlLines(uR"sql(
        SELECT I.NUMERO_ITEM,
               I.CODIGO_PRODUTO,
               I.DESCRICAO,
               I.UNIDADE UNIDADE_MEDIDA,
               TO_NUMBER(I.QUANTIDADE) QUANTIDADE,
               TO_NUMBER(I.QUANTIDADE_COMERCIAL) QUANTIDADECOMERCIAL,
               TO_CHAR(TO_NUMBER(I.VALOR_UNITARIO), 'FM999999990.00') VALOR_UNITARIO,
               TO_CHAR(TO_NUMBER(I.VALOR_TOTAL), 'FM999999990.00000') TOTAL_ITEM,
               TO_NUMBER(I.VALOR_TOTAL) VALOR_TOTAL_ITEM,
               I.NCM CLASSIFICACAO_FISCAL,
               LPAD(NVL(I.ORIGEM_MERCADORIA::text, '0') || NVL(I.TAG_ICMS, ''), 3, '0') SITUACAO_TRIBUTARIA,
               I.CFOP,
               SUM(TO_NUMBER(I.QUANTIDADE)) OVER () QUANTIDADE_TOTAL
          FROM TALMO_NFE.VW_ITEM_NFE2 I
         WHERE I.ID_NOTA_FISCAL = :id_nota_fiscal
         ORDER BY I.NUMERO_ITEM
        )sql");
}

// Takes note ids from list 7. DUPLICATA looks first at the order's billing kind and uses the
// note's only if the order's has no type, whereas romaneio looks at the note's alone. With neither
// found it is 'N'.
QStringList documentosFinanceiros()
{
    // The shipment is a left join, so a note without one stays in the result with DISTRIBUIR null
    // and MARCHANT 0. Rows run from the highest exit note sequence down, which matters to a caller
    // that reads only the first.
    return db::sqlLines(uR"sql(
        SELECT S.CODIGO_EMPRESA,
               R.DISTRIBUIR,
               %MARCHANT% MARCHANT,
               S.SEQUENCIAL_ROMANEIO,
               CASE WHEN COALESCE(ECP.TIPO, EC.TIPO) = 'CA' THEN 'S' ELSE 'N' END DUPLICATA,
               S.SEQUENCIAL_NOTA_SAIDA
          FROM TALMO_MAT.NOTA_SAIDA S
          LEFT JOIN TALMO_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO
          LEFT JOIN TALMO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO
          LEFT JOIN TALMO_FIN.ESPECIE_COBRANCA ECP ON ECP.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA
          LEFT JOIN TALMO_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = S.ID_ESPECIE_COBRANCA
         WHERE S.ID_NOTA_FISCAL IN (SELECT CI.NUMERO FROM TALMO.CLAUSULA_IN CI WHERE CI.CHAVE = 7)
         ORDER BY S.SEQUENCIAL_NOTA_SAIDA DESC
        )sql").replaceInStrings(QStringLiteral("%MARCHANT%"), marchant());
}

// Narrows the note ids of list 13 to those in situation A and pairs each with its exit note. Ids
// in any other situation vanish without notice, so the result can be shorter than the list.
QStringList notasPlugBoleto()
{
    return db::sqlLines(uR"sql(
        SELECT S.ID_NOTA_FISCAL, S.SEQUENCIAL_NOTA_SAIDA
          FROM TALMO_MAT.NOTA_SAIDA S
          JOIN TALMO_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = S.ID_NOTA_FISCAL
         WHERE S.ID_NOTA_FISCAL IN (SELECT CI.NUMERO FROM TALMO.CLAUSULA_IN CI WHERE CI.CHAVE = 13)
           AND N.SITUACAO = 'A'
         ORDER BY S.SEQUENCIAL_NOTA_SAIDA
        )sql");
}

// Finds a note's receivables by two routes: the receivable points to the exit note, or
// RELACIONAMENTO_TITULO_RECEBER ties them. Both are needed, as the second also reaches receivables
// whose own SEQUENCIAL_NOTA_SAIDA names another note.
QStringList notaSaidaPlugBoleto()
{
    // A receivable that meets both sides of the OR is still joined once. DISTINCT covers the other
    // case, where several exit notes share the fiscal note and lead to the same receivable.
    return db::sqlLines(uR"sql(
        SELECT DISTINCT TR.SEQUENCIAL_TITULO_RECEBER
          FROM TALMO_MAT.NOTA_SAIDA S
          JOIN TALMO_FIN.TITULO_RECEBER TR
            ON TR.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA
            OR TR.SEQUENCIAL_TITULO_RECEBER IN (SELECT RT.SEQUENCIAL_TITULO_RECEBER
                                                  FROM TALMO_FIN.RELACIONAMENTO_TITULO_RECEBER RT
                                                 WHERE RT.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA)
         WHERE S.ID_NOTA_FISCAL = :ID_NOTA_FISCAL
         ORDER BY TR.SEQUENCIAL_TITULO_RECEBER
        )sql");
}

// List 12 holds receivable ids, not note ids; notaSaidaPlugBoleto is the query that turns a note
// into such ids. ID_INTEGRACAO_PLUGBOLETO may be null and the row still comes, so the caller has
// to check it.
QStringList solicitaPlugBoleto()
{
    return db::sqlLines(uR"sql(
        SELECT TR.SEQUENCIAL_TITULO_RECEBER, TR.VALOR, TR.ID_INTEGRACAO_PLUGBOLETO, E.CGC CNPJ
          FROM TALMO_FIN.TITULO_RECEBER TR
          JOIN TALMO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = TR.CODIGO_EMPRESA
         WHERE TR.SEQUENCIAL_TITULO_RECEBER IN (SELECT CI.NUMERO FROM TALMO.CLAUSULA_IN CI WHERE CI.CHAVE = 12)
         ORDER BY TR.SEQUENCIAL_TITULO_RECEBER
        )sql");
}

// Lists the distinct combinations of billing kind, account and supplier code among the receivables
// of the notes in list 7, the list that documentosFinanceiros reads too. Only receivables tied
// through RELACIONAMENTO_TITULO_RECEBER are seen here, not those that merely point to the exit
// note.
QStringList homologacaoBoletos()
{
    // The account is the correspondent one, then the receivable's own, then its bank's: with null,
    // 8 and 3 the result is 8. If all three are null the row stays, with CONTA null. CONTA is also
    // null when the account has no check digit, since || passes a null on.
    return db::sqlLines(uR"sql(
        SELECT DISTINCT X.ID_ESPECIE_COBRANCA, X.SEQUENCIAL_CONTA_CORRENTE, X.SUPPLIER_CODIGO_AUTORIZACAO,
               CC.NUMERO_CONTA || '-' || CC.DIGITO CONTA
          FROM (SELECT TR.ID_ESPECIE_COBRANCA, TR.SUPPLIER_CODIGO_AUTORIZACAO,
                       COALESCE(TR.SEQ_CONTA_CORRESPONDENTE, TR.SEQUENCIAL_CONTA_CORRENTE,
                                B.SEQUENCIAL_CONTA_CORRENTE) SEQUENCIAL_CONTA_CORRENTE
                  FROM TALMO_FIN.RELACIONAMENTO_TITULO_RECEBER RT
                  JOIN TALMO_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_NOTA_SAIDA = RT.SEQUENCIAL_NOTA_SAIDA
                  JOIN TALMO_FIN.TITULO_RECEBER TR ON TR.SEQUENCIAL_TITULO_RECEBER = RT.SEQUENCIAL_TITULO_RECEBER
                  LEFT JOIN TALMO_FIN.BANCO B ON B.CODIGO_BANCO = TR.CODIGO_BANCO
                 WHERE S.ID_NOTA_FISCAL IN (SELECT CI.NUMERO FROM TALMO.CLAUSULA_IN CI WHERE CI.CHAVE = 7)) X
          LEFT JOIN TALMO_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = X.SEQUENCIAL_CONTA_CORRENTE
         ORDER BY X.ID_ESPECIE_COBRANCA, X.SEQUENCIAL_CONTA_CORRENTE
        )sql");
}

// An account with an ID_CONTA_PLUGBOLETO always reports 'PG', whatever its stored TIPO_REMESSA.
// Otherwise the stored type is returned and may be null, while an unknown account gives no row.
QStringList tipoRemessaConta()
{
    return db::sqlLines(uR"sql(
        SELECT CASE WHEN CC.ID_CONTA_PLUGBOLETO IS NOT NULL THEN 'PG' ELSE CC.TIPO_REMESSA END TIPO_REMESSA
          FROM TALMO_FIN.CONTA_CORRENTE CC
         WHERE CC.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE
        )sql");
}

} // namespace edoc::manager_sql
