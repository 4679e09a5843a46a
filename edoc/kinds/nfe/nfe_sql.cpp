/*
 * Builds the SQL texts for listing, selecting and printing notes; nothing is run here, and the
 * caller binds the named parameters. Most functions return one fixed statement. The four duplicate
 * statements are assembled instead: duplicata fills a shared column list and appends one of two
 * FROM bodies, and the public function then replaces the markers left in that body. A marker that
 * is not replaced would reach the database as text. Statements for several notes take their ids
 * from TALMO.CLAUSULA_IN, under CHAVE 1 or 8, so those rows must be there before the query is
 * opened.
 */
#include "edoc/kinds/nfe/nfe_sql.h"
#include "platform/db/sql_text.h"

namespace edoc::manager_sql {

// Reads one note by id. The inner join to VW_NFE2 supplies the time zone and the VISUALIZAR flag,
// so a note the view does not hold gives no row. With :codigo_pais at 5860 the flag is ignored;
// with another value only notes with VISUALIZAR = 1 come back. An empty result therefore does not
// prove that the note is missing.
QStringList notaFiscal()
{
    // Both protocol columns pass the stored time through DATA_HORA_LAYOUT with the note's time
    // zone, keep the first 19 characters, which are date and time without the offset, and format
    // them day first. Leaving the offset in the text would put the cast at risk of depending on
    // more than the local time. CONCAT treats NULL as empty, so a note without a protocol shows
    // just " - " and not NULL. A NULL TIPO_DOCUMENTO falls into the ELSE and shows as "Entrada".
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

// UNION, unlike UNION ALL, drops equal rows: a cancelled entry note of type F is found by the
// first and the last branch but listed once. ENCERRADO is part of that comparison, so a note in
// one closed and one open settlement passes as two rows. The outer filter shows every note of a
// closed settlement, but of an open one only those in A, C or G. SEL is 1 just for P and D, so
// notes of an open settlement always start unselected. Column names come from the first branch; a
// new branch must keep the same three columns in order.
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

// Finds the entry notes that point to the given electronic note, so several rows may come back for
// one id. Companies outside EMPRESAS_PERMITIDAS are filtered out; when that source is empty, so is
// the result. The party is a LEFT JOIN, and an entry note without one still appears, with NULL
// code and name.
QStringList notasDestinadas()
{
    // The letters translated here belong to the entry note and must not be mixed with those of
    // NOTA_FISCAL: "A" is open here but authorised there, and "D" is divergences here but typing
    // there. A NULL or unlisted letter becomes "Desconhecida", so a new situation needs its own
    // WHEN. SITUACAO in the result is thus the word and not the letter. MODO and PROTOCOLO are
    // constants under column names that notaFiscal also returns.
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

// Returns the notes whose ids stand in CLAUSULA_IN under CHAVE 1, oldest creation first. The
// company is an inner join, while exit note, order and coupon are optional, so an entry note still
// comes out with those columns NULL. A note matched by two exit notes or two coupons would appear
// twice, which matters to a caller that handles the rows one by one.
QStringList nfeSelecionada()
{
    // QTD_ITENS_LEITOR counts orders, not items: it looks at no more than two order numbers, the
    // exit note's own and its SQ_PEDIDO_REMESSA_CONTA_ORDEM, and EXISTS counts an order with five
    // 'L' items once. A NULL order number matches nothing and adds 0. ARQUIVO_NFE falls back to
    // the coupon's XML_SEFAZ only when the note's own column is NULL. REENTREGA reads "Não" both
    // for an order without redelivery and for a note without an order. The columns fixed at 0 keep
    // their names in the result but carry no data of the note.
    return db::sqlLines(uR"sql(
        SELECT N.ID_NOTA_FISCAL,
               N.SERIE,
               N.ESPECIE,
               N.NUMERO_DOCUMENTO,
               N.SITUACAO,
               N.ORIGEM,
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

// The exit-only joins test TIPO_DOCUMENTO in their ON clause and not in WHERE, so an entry note
// keeps its row and gets NULL for order, shipment and export data. Both LATERAL blocks aggregate
// without GROUP BY and so give exactly one row: containers cannot multiply the note, and a note
// without items still prints, with zero IVA. With several containers the lowest ID_ORDEM_VENDA
// picks the sales order. CNPJ_CPF_DEST gets a hyphen before its last digit: 12345 becomes 1234-5.
// NATUREZA_OPERACAO is cut after four characters: "1234 Text" gives "1234" and " Text".
QStringList notaFiscalImpressao()
{
    // exit notes take the order's category, shipment and export data; entry notes the entry category.
    // The offered columns come before N.*: a column of the note under the same name is the raw one.
    return db::sqlLines(uR"sql(
        SELECT REGEXP_REPLACE(TALMO.SO_NUMERO(D.CPF_CNPJ), '(.)$', '-\1') CNPJ_CPF_DEST,
               D.CIDADE MUNICIPIO_DEST,
               D.UF UF_DEST,
               D.ENDERECO || NVL2(D.NUMERO, ', ' || D.NUMERO, '') ENDERECO_DEST,
               TO_CHAR(NVL(N.VALOR_PRODUTOS, 0), 'FM999999999990.00') TOTAL_PRODUTOS,
               TO_CHAR(NVL(N.VALOR_BASE_ICMS, 0), 'FM999999999990.00') BASE_CALCULO_ICMS,
               TO_CHAR(NVL(N.VALOR_ICMS, 0), 'FM999999999990.00') VALOR_ICMS,
               TO_CHAR(NVL(N.VALOR_FRETE, 0), 'FM999999999990.00') VALOR_FRETE,
               TO_CHAR(NVL(N.VALOR_OUTROS, 0), 'FM999999999990.00') DESPESAS_ACESSORIAS,
               TO_CHAR(NVL(N.VALOR_SEGURO, 0), 'FM999999999990.00') VALOR_SEGURO,
               TO_CHAR(NVL(N.VALOR_ICMS, 0), 'FM999999999990.00') VALOR_ICMS_TEXTO,
               TO_CHAR(NVL(N.VALOR_FRETE, 0), 'FM999999999990.00') VALOR_FRETE_TEXTO,
               TO_CHAR(NVL(N.VALOR_SEGURO, 0), 'FM999999999990.00') VALOR_SEGURO_TEXTO,
               TO_CHAR(NVL(N.VALOR_TOTAL, 0), 'FM999999999990.00') VALOR_TOTAL_TEXTO,
               TO_CHAR(NVL(N.BASE_ICMS_RETIDO_TRANSP, 0), 'FM999999999990.00') TRANSP_BASE_ICMS_RETENCAO,
               TO_CHAR(NVL(N.VALOR_ICMS_RETIDO_TRANSP, 0), 'FM999999999990.00') TRANSP_VALOR_ICMS_RETENCAO,
               N.ALIQUOTA_ICMS_RETIDO_TRANSP TRANSP_ALIQUOTA_ICMS_RETENCAO,
               E.CGC CNPJ_EMIT,
               CASE WHEN N.TIPO_DOCUMENTO = 1 THEN 'Saída' ELSE 'Entrada' END TIPO,
               SUBSTR(TALMO_NFE.DESCRICAO_SITUACAO(N.SITUACAO), 1, 100) SITUACAO_NOTA,
               SUBSTR(TALMO_NFE.DESCRICAO_FORMA_EMISSAO(N.FORMA_EMISSAO), 1, 100) MODO,
               CASE WHEN N.TIPO_DOCUMENTO = 1 THEN 'X' END SAIDA,
               CASE WHEN N.TIPO_DOCUMENTO = 1 THEN NULL ELSE 'X' END ENTRADA,
               N.NUMERO_PROTOCOLO PROTOCOLO,
               N.NUMERO_PROTOCOLO_CANCELAMENTO PROTOCOLO_CANCELAMENTO,
               COALESCE(CP.ID_LAYOUT_NOTA_FISCAL, CE.ID_LAYOUT_NOTA_FISCAL) ID_LAYOUT_NOTA_FISCAL,
               COALESCE(CP.DESCRICAO, CE.DESCRICAO) DESC_CATEGORIA,
               CASE WHEN CPG.TIPO_CONDICAO = 0 THEN 'CONTADO' ELSE 'CREDITO' END CONDICAO_VENDA,
               PE.SEQUENCIAL_CONDICAO_PAGAMENTO,
               (SELECT MAX(PC.DIAS)
                  FROM TALMO_VEN.CONDICAO_PAGAMENTO_PARCELA PC
                 WHERE PC.SEQUENCIAL_CONDICAO_PAGAMENTO = PE.SEQUENCIAL_CONDICAO_PAGAMENTO) PRAZO,
               TALMO.EXTENSO_ESPANHOL(N.VALOR_TOTAL, CASE WHEN N.TIPO_DOCUMENTO = 1 THEN NVL(PE.INDICE_MOEDA, 1) ELSE 1 END) VALOR_TOTAL_EXTENSO,
               TALMO.EXTENSO_INGLES(N.VALOR_TOTAL) VALOR_TOTAL_EXTENSO_INGLES,
               IVA.VALOR_IVA_5,
               IVA.VALOR_IVA_10,
               IVA.VALOR_IVA_5 + IVA.VALOR_IVA_10 VALOR_IVA,
               TO_CHAR(R.DATA_SAIDA, 'DD/MM/YYYY') DATA_SAIDA_ROMANEIO,
               EQ.MARCA DESC_MARCA_VEICULO,
               T.RAZAO_SOCIAL RAZAO_SOCIAL_TRANSP,
               T.CGC CNPJ_TRANSP,
               T.ENDERECO || NVL2(T.NUMERO, ', ' || T.NUMERO, '') ENDERECO_TRANSP,
               T.CIDADE MUNICIPIO_TRANSP,
               T.UF UF_TRANSP,
               T.INSCRICAO_ESTADUAL INSCRICAO_ESTADUAL_TRANSP,
               MO.NOME NOME_MOTORISTA,
               EM.RG_INSCRICAO RG_MOTORISTA,
               EM.ENDERECO || NVL2(EM.NUMERO, ', ' || EM.NUMERO, '') || NVL2(EM.CIDADE, ' - ' || EM.CIDADE, '') ENDERECO_MOTORISTA,
               E.ENDERECO || NVL2(E.NUMERO, ', ' || E.NUMERO, '') || NVL2(E.CIDADE, ' - ' || E.CIDADE, '') PONTO_PARTIDA,
               D.ENDERECO || NVL2(D.NUMERO, ', ' || D.NUMERO, '') || NVL2(D.CIDADE, ' - ' || D.CIDADE, '') PONTO_CHEGADA,
               CASE WHEN N.TIPO_DOCUMENTO = 1
                    THEN 'EMBARQUE No.: ' || R.SEQUENCIAL_ROMANEIO || ' Pedido: ' || PE.NUMERO_PEDIDO || ' NF: ' || N.NUMERO_DOCUMENTO
               END RODAPE,
               TO_CHAR(NVL(N.VALOR_TOTAL, 0) - NVL(OV.VALOR_ADIANTAMENTO, 0), 'FM999999999990.00') VALOR_LIQUIDO,
               OV.NUMERO_REFERENCIA_FRIGORIFICO,
               OV.DESCRICAO DESC_ORDEM_VENDA,
               OV.VALOR_ADIANTAMENTO,
               OV.NOME_NAVIO,
               OV.CODIGO_INCOTERMS,
               INC.DESCRICAO DESC_INCOTERMS,
               CT.NUMERO_CONTAINER,
               CT.NUMERO_INVOICE,
               S.OBSERVACOES_CORPO,
               SUBSTR(N.NATUREZA_OPERACAO, 1, 4) CODIGO_NATUREZA_OPERACAO,
               SUBSTR(N.NATUREZA_OPERACAO, 5) DESC_NATUREZA_OPERACAO,
               TO_CHAR(LOCALTIMESTAMP(0), 'HH24:MI:SS') HORA_EMISSAO,
               TO_CHAR(N.DATA_EMISSAO, 'DD/MM/YYYY') DATA_EMISSAO_TEXTO,
               N.*
          FROM TALMO_NFE.NOTA_FISCAL N
          JOIN TALMO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA
          LEFT JOIN TALMO_VEN.ENTIDADE D ON D.ID_ENTIDADE = N.ID_ENTIDADE_DEST
          LEFT JOIN TALMO_VEN.CATEGORIA_PEDIDO CP
                 ON N.TIPO_DOCUMENTO = 1 AND CP.SEQUENCIAL_CATEGORIA_PEDIDO = N.CATEGORIA
          LEFT JOIN TALMO_MAT.CATEGORIA_NOTA_ENTRADA CE
                 ON NVL(N.TIPO_DOCUMENTO, 0) <> 1 AND CE.SEQUENCIAL_CATEGORIA_ENTRADA = N.CATEGORIA
          LEFT JOIN TALMO_MAT.NOTA_SAIDA S ON N.TIPO_DOCUMENTO = 1 AND S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL
          LEFT JOIN TALMO_VEN.PEDIDO PE ON PE.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO
          LEFT JOIN TALMO_VEN.CONDICAO_PAGAMENTO CPG ON CPG.SEQUENCIAL_CONDICAO_PAGAMENTO = PE.SEQUENCIAL_CONDICAO_PAGAMENTO
          LEFT JOIN TALMO_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = COALESCE(PE.SEQUENCIAL_ROMANEIO, S.SEQUENCIAL_ROMANEIO)
          LEFT JOIN TALMO_FRO.EQUIPAMENTO EQ ON EQ.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO
          LEFT JOIN TALMO_RH.FUNCIONARIO MO ON MO.CODIGO_FUNCIONARIO = R.CODIGO_MOTORISTA
          LEFT JOIN TALMO_VEN.ENTIDADE EM ON EM.ID_ENTIDADE = MO.ID_ENTIDADE
          LEFT JOIN TALMO_VEN.TRANSPORTADORA T
                 ON T.SEQUENCIAL_TRANSPORTADORA = COALESCE(N.SEQUENCIAL_TRANSPORTADORA, R.SEQUENCIAL_TRANSPORTADORA)
          LEFT JOIN LATERAL (SELECT MIN(C.ID_ORDEM_VENDA) ID_ORDEM_VENDA,
                                    STRING_AGG(C.NUMERO_CONTAINER, ', ' ORDER BY C.NUMERO_CONTAINER) NUMERO_CONTAINER,
                                    STRING_AGG(DISTINCT IV.NUMERO_INVOICE::text, ', ') NUMERO_INVOICE
                               FROM TALMO_VEN.CONTAINER C
                               LEFT JOIN TALMO_VEN.INVOICE IV ON IV.ID_INVOICE = C.ID_INVOICE
                              WHERE C.SEQUENCIAL_PEDIDO = PE.SEQUENCIAL_PEDIDO) CT ON TRUE
          LEFT JOIN TALMO_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = CT.ID_ORDEM_VENDA
          LEFT JOIN TALMO_VEN.INCOTERMS INC ON INC.CODIGO_INCOTERMS = OV.CODIGO_INCOTERMS
          CROSS JOIN LATERAL (SELECT NVL(SUM(CASE WHEN IT.ALIQUOTA_IVA = 5 THEN IT.VALOR_IVA END), 0) VALOR_IVA_5,
                                     NVL(SUM(CASE WHEN IT.ALIQUOTA_IVA = 10 THEN IT.VALOR_IVA END), 0) VALOR_IVA_10
                                FROM TALMO_NFE.ITEM_NOTA IT
                               WHERE IT.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL) IVA
         WHERE N.ID_NOTA_FISCAL = :id_nota_fiscal
        )sql");
}

// A KG item with QUANTIDADE 120.5 and 8 units shipped prints quantity 8 and weight 120.5; without
// an order item both are 120.5. The sums use OVER (), so each row repeats the note's totals and no
// row is merged. A rate of 0 or NULL fills the exempt base, 5 and 10 their own, and another rate
// none of the three. In DESC_ITEM the weight is truncated, not rounded: 120.509 prints as 120,50.
// SITUACAO_TRIBUTARIA is padded to three digits: origin 0 with tag 20 gives 020.
QStringList itemNotaImpressao()
{
    // "KG" items: the units and the weight shipped swap places
    return db::sqlLines(uR"sql(
        SELECT I.NUMERO_ITEM,
               I.CODIGO_PRODUTO,
               I.DESCRICAO,
               I.UNIDADE UNIDADE_MEDIDA,
               CASE WHEN I.UNIDADE = 'KG' THEN NVL(IP.QUANTIDADE_EXPEDIDA, TO_NUMBER(I.QUANTIDADE)) ELSE TO_NUMBER(I.QUANTIDADE) END QUANTIDADE,
               CASE WHEN I.UNIDADE = 'KG' THEN TO_NUMBER(I.QUANTIDADE) ELSE IP.PESO_EXPEDIDO END PESO,
               TO_NUMBER(I.QUANTIDADE_COMERCIAL) QUANTIDADECOMERCIAL,
               TO_CHAR(TO_NUMBER(I.VALOR_UNITARIO), 'FM999999990.00') VALOR_UNITARIO,
               CASE WHEN NVL(IT.ALIQUOTA_IVA, 0) = 0 THEN TO_NUMBER(I.VALOR_TOTAL) END BASE_IVA_ISENTAS,
               CASE WHEN IT.ALIQUOTA_IVA = 5 THEN TO_NUMBER(I.VALOR_TOTAL) END BASE_IVA_5,
               CASE WHEN IT.ALIQUOTA_IVA = 10 THEN TO_NUMBER(I.VALOR_TOTAL) END BASE_IVA_10,
               SUM(CASE WHEN NVL(IT.ALIQUOTA_IVA, 0) = 0 THEN TO_NUMBER(I.VALOR_TOTAL) ELSE 0 END) OVER () TOTAL_IVA_ISENTAS,
               SUM(CASE WHEN IT.ALIQUOTA_IVA = 5 THEN TO_NUMBER(I.VALOR_TOTAL) ELSE 0 END) OVER () TOTAL_IVA_5,
               SUM(CASE WHEN IT.ALIQUOTA_IVA = 10 THEN TO_NUMBER(I.VALOR_TOTAL) ELSE 0 END) OVER () TOTAL_IVA_10,
               RTRIM(TO_CHAR(NVL(IP.QUANTIDADE_EXPEDIDA, 0), 'FM999999990.999'), '.') || ' UNID. ' || I.DESCRICAO || ' '
                   || REPLACE(TO_CHAR(TRUNC(CASE WHEN I.UNIDADE = 'KG' THEN TO_NUMBER(I.QUANTIDADE) ELSE NVL(IP.PESO_EXPEDIDO, 0) END, 2), 'FM999999990.00'), '.', ',')
                   || ' KG.' DESC_ITEM,
               TO_CHAR(TO_NUMBER(I.VALOR_TOTAL), 'FM999999990.00000') TOTAL_ITEM,
               TO_NUMBER(I.VALOR_TOTAL) VALOR_TOTAL_ITEM,
               I.NCM CLASSIFICACAO_FISCAL,
               LPAD(NVL(I.ORIGEM_MERCADORIA::text, '0') || NVL(I.TAG_ICMS, ''), 3, '0') SITUACAO_TRIBUTARIA,
               I.CFOP,
               SUM(CASE WHEN I.UNIDADE = 'KG' THEN NVL(IP.QUANTIDADE_EXPEDIDA, TO_NUMBER(I.QUANTIDADE)) ELSE TO_NUMBER(I.QUANTIDADE) END) OVER () QUANTIDADE_TOTAL,
               SUM(CASE WHEN I.UNIDADE = 'KG' THEN TO_NUMBER(I.QUANTIDADE) ELSE NVL(IP.PESO_EXPEDIDO, 0) END) OVER () PESO_TOTAL
          FROM TALMO_NFE.VW_ITEM_NFE2 I
          JOIN TALMO_NFE.ITEM_NOTA IT ON IT.ID_ITEM_NOTA = I.ID_ITEM_NOTA
          LEFT JOIN TALMO_VEN.ITEM_PEDIDO IP ON IP.SEQUENCIAL_ITEM_PEDIDO = IT.SEQUENCIAL_ITEM_PEDIDO
         WHERE I.ID_NOTA_FISCAL = :id_nota_fiscal
         ORDER BY I.NUMERO_ITEM
        )sql");
}

namespace {

// The columns of one duplicate: the note, the title's number, value and dates, and the customer (alias C).
// %CIDADE% and %UF% are the customer's city and state; the due date is the original one where the collection
// kind (alias EC) prints it.
QStringList duplicata(const char16_t* corpo, const QString& cidade, const QString& uf, const QString& numero,
                      const QString& valor, const QString& vencimento)
{
    // The five replacements act on the column list alone, because the body is appended after them;
    // its own markers stay for the caller. %VALOR% stands twice, as the amount and inside EXTENSO,
    // so figure and words cannot differ. The arguments are SQL expressions, not values: passing
    // T.VALOR yields "T.VALOR VALOR_DUPLICATA". The body must define the aliases NS and C, plus
    // those the arguments use. kTitulosLista8 sorts by the DATA_VENCIMENTO alias set here, so
    // renaming it breaks that statement.
    return db::sqlLines(uR"sql(
        SELECT NS.SEQUENCIAL_NOTA_SAIDA,
               NS.NOTA_SAIDA NUMERO_NOTA,
               NS.VALOR_TOTAL VALOR_NOTA,
               NS.DATA_EMISSAO,
               %NUMERO% NUMERO_TITULO,
               %VALOR% VALOR_DUPLICATA,
               %VENCIMENTO% DATA_VENCIMENTO,
               C.RAZAO_SOCIAL NOME_CLIENTE,
               C.ENDERECO || NVL2(C.NUMERO, ', ' || C.NUMERO, '') ENDERECO_CLIENTE,
               C.CEP CEP_CLIENTE,
               TALMO.FORMATA_CNPJ(C.CGC) CNPJ_CLIENTE,
               C.INSCRICAO_ESTADUAL IE_CLIENTE,
               %CIDADE% CIDADE_CLIENTE,
               %UF% UF_CLIENTE,
               '**' || TALMO.EXTENSO(%VALOR%) || '**' VALOR_EXTENSO
        )sql")
               .replaceInStrings(QStringLiteral("%NUMERO%"), numero)
               .replaceInStrings(QStringLiteral("%VALOR%"), valor)
               .replaceInStrings(QStringLiteral("%VENCIMENTO%"), vencimento)
               .replaceInStrings(QStringLiteral("%CIDADE%"), cidade)
               .replaceInStrings(QStringLiteral("%UF%"), uf)
           + db::sqlLines(corpo);
}

// An expression on the aliases T and EC, so it fits only bodies that join both. With a title first
// due on day 10 and moved to day 20, kind 'O' prints 10 and the others print 20; 'O' without an
// original date also prints 20. A title without a collection kind has a NULL EC and takes the
// ELSE.
QString vencimentoTitulo()
{
    // It must stay a bare expression without an alias, because duplicataMarchant wraps it in NVL.
    // The blank that opens the second literal keeps the two pieces apart.
    return QStringLiteral("CASE WHEN EC.IMPRESSAO_VENCIMENTO_FAT = 'O' THEN NVL(T.DATA_VENCIMENTO_ORIGINAL, T.DATA_VENCIMENTO)"
                          " ELSE T.DATA_VENCIMENTO END");
}

// The titles of the exit notes of list 8, with their customer and collection kind.
const char16_t* const kTitulosLista8 = uR"sql(
          FROM TALMO.CLAUSULA_IN CI
          JOIN TALMO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = CI.NUMERO
          JOIN TALMO_FIN.RELACIONAMENTO_TITULO_RECEBER RT ON RT.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA
          JOIN TALMO_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = RT.SEQUENCIAL_TITULO_RECEBER
          JOIN TALMO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE
          LEFT JOIN TALMO_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA
          LEFT JOIN TALMO_FIN.CEP CP ON CP.CEP = C.CEP
          LEFT JOIN TALMO_FIN.CIDADE CID ON CID.ID_CIDADE = CP.CODIGO_CIDADE
         WHERE CI.CHAVE = 8
           %FILTRO%
         ORDER BY NS.NOTA_SAIDA, DATA_VENCIMENTO, T.SEQUENCIAL_TITULO_RECEBER
        )sql";

// The exit notes of list 8 with the customer of their first title, or of the note's party.
const char16_t* const kNotasLista8 = uR"sql(
          FROM TALMO.CLAUSULA_IN CI
          JOIN TALMO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = CI.NUMERO
          %JUNCAO%
          LEFT JOIN LATERAL (SELECT T.*
                               FROM TALMO_FIN.RELACIONAMENTO_TITULO_RECEBER RT
                               JOIN TALMO_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = RT.SEQUENCIAL_TITULO_RECEBER
                              WHERE RT.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA
                              ORDER BY T.DATA_VENCIMENTO, T.SEQUENCIAL_TITULO_RECEBER
                              LIMIT 1) T ON TRUE
          LEFT JOIN TALMO_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = NVL(T.ID_ESPECIE_COBRANCA, NS.ID_ESPECIE_COBRANCA)
          LEFT JOIN LATERAL (SELECT C.*
                               FROM TALMO_FIN.CLIENTE C
                              WHERE C.CODIGO_CLIENTE = T.CODIGO_CLIENTE
                                 OR (T.CODIGO_CLIENTE IS NULL AND C.ID_ENTIDADE = NS.ID_ENTIDADE)
                              ORDER BY C.CODIGO_CLIENTE
                              LIMIT 1) C ON TRUE
         WHERE CI.CHAVE = 8
         ORDER BY NS.NOTA_SAIDA %ORDEM%
        )sql";

} // namespace

// One row for each title linked to a selected exit note, limited to collection kinds of type 'CA'.
// EC is a LEFT JOIN, but the condition stands in WHERE, so titles without a collection kind drop
// out as well. City and state come from the postal code tables and are NULL when the customer's
// CEP is not found there.
QStringList impressaoDuplicata()
{
    // %FILTRO% sits in the body, which duplicata leaves untouched, so it can only be replaced on
    // the finished list.
    return duplicata(kTitulosLista8, QStringLiteral("CID.DESCRICAO"), QStringLiteral("CID.UF"), QStringLiteral("T.NUMERO_TITULO"),
                     QStringLiteral("T.VALOR"), vencimentoTitulo())
        .replaceInStrings(QStringLiteral("%FILTRO%"), QStringLiteral("AND EC.TIPO = 'CA'"));
}

// Uses the same titles as impressaoDuplicata but without the type condition, so titles of every
// collection kind, or of none, are printed. City and state are read from the customer's own row
// and do not depend on the postal code tables.
QStringList impressaoDuplicataMetodoC()
{
    // The empty replacement is needed even though no filter applies: it removes the marker from
    // the WHERE clause.
    return duplicata(kTitulosLista8, QStringLiteral("C.CIDADE"), QStringLiteral("C.UF"), QStringLiteral("T.NUMERO_TITULO"),
                     QStringLiteral("T.VALOR"), vencimentoTitulo())
        .replaceInStrings(QStringLiteral("%FILTRO%"), QString());
}

// Gives one duplicate per exit note for the note's whole value, however many titles it has: note
// 4512 becomes number 4512-1. The earliest title only lends its due date, collection kind and
// customer. For a note without titles the customer is looked up by the note's ID_ENTIDADE, the
// lowest code winning when several share it.
QStringList duplicataMarchant()
{
    // Without a title all columns of T are NULL, the inner CASE gives NULL, and the outer NVL
    // falls back to the issue date. Both body markers are emptied: no join is added, which keeps
    // one row per note, and the sort ends at the note number.
    return duplicata(kNotasLista8, QStringLiteral("C.CIDADE"), QStringLiteral("C.UF"), QStringLiteral("NS.NOTA_SAIDA || '-1'"),
                     QStringLiteral("NS.VALOR_TOTAL"), QStringLiteral("NVL(") + vencimentoTitulo() + QStringLiteral(", NS.DATA_EMISSAO)"))
        .replaceInStrings(QStringLiteral("%JUNCAO%"), QString())
        .replaceInStrings(QStringLiteral("%ORDEM%"), QString());
}

// The inner joins added through %JUNCAO% turn each note into one row per instalment of its order's
// payment condition; a note without an order, or whose condition has no instalments, gives none.
// With a total of 1000, a PERCENTUAL of 30 gives 300.00, and four instalments without percentages
// give 100.0 / 4 = 25, so 250.00 each. The decimal in 100.0 prevents a whole-number division. Each
// amount is rounded by itself. Note 4512 gets the numbers 4512-1, 4512-2 and so on, each due DIAS
// days after the issue date, and %ORDEM% keeps them in that order.
QStringList duplicataSemTitulo()
{
    // each instalment its share of the total (an even share where the condition gives none)
    return duplicata(kNotasLista8, QStringLiteral("C.CIDADE"), QStringLiteral("C.UF"),
                     QStringLiteral("NS.NOTA_SAIDA || '-' || PC.NUMERO_PARCELA"),
                     QStringLiteral("ROUND(NS.VALOR_TOTAL * NVL(PC.PERCENTUAL, 100.0 / PC.PARCELAS) / 100, 2)"),
                     QStringLiteral("NS.DATA_EMISSAO + PC.DIAS"))
        .replaceInStrings(QStringLiteral("%JUNCAO%"),
                          QStringLiteral("JOIN TALMO_VEN.PEDIDO PE ON PE.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO"
                                         " JOIN (SELECT P.*, COUNT(*) OVER (PARTITION BY P.SEQUENCIAL_CONDICAO_PAGAMENTO) PARCELAS"
                                         " FROM TALMO_VEN.CONDICAO_PAGAMENTO_PARCELA P) PC"
                                         " ON PC.SEQUENCIAL_CONDICAO_PAGAMENTO = PE.SEQUENCIAL_CONDICAO_PAGAMENTO"))
        .replaceInStrings(QStringLiteral("%ORDEM%"), QStringLiteral(", PC.NUMERO_PARCELA"));
}

// Works on a shipment, not on a note: the parameter is SEQUENCIAL_ROMANEIO. COUNT without GROUP BY
// returns exactly one row, so the caller must look at the number and not at whether the result is
// empty.
QStringList verificaMarchant()
{
    // Orders are counted, so a shipment with two orders whose representative has commission type 3
    // and one of another type gives 2. An order without a matching representative is dropped by
    // the inner join and adds nothing.
    return db::sqlLines(uR"sql(
        SELECT COUNT(*) QUANTIDADE
          FROM TALMO_VEN.PEDIDO P
          JOIN TALMO_FIN.REPRESENTANTE RP ON RP.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE
         WHERE P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
           AND RP.SEQUENCIAL_TIPO_COMISSAO = 3
        )sql");
}

} // namespace edoc::manager_sql
