#include "edoc/kinds/nfe/nfe_sql.h"
#include "platform/db/sql_text.h"

namespace edoc::manager_sql {

QStringList notaFiscal()
{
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

QStringList notasDestinadas()
{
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

QStringList nfeSelecionada()
{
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

QStringList notaFiscalImpressao()
{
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
               TO_CHAR(N.DATA_EMISSAO, 'DD/MM/YYYY') DATA_EMISSAO_TEXTO,
               TALMO.EXTENSO_ESPANHOL(N.VALOR_TOTAL, 1) VALOR_TOTAL_EXTENSO,
               TALMO.EXTENSO_INGLES(N.VALOR_TOTAL) VALOR_TOTAL_EXTENSO_INGLES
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
               CE.ID_LAYOUT_NOTA_FISCAL,
               CE.DESCRICAO,
               SUBSTR(N.NATUREZA_OPERACAO, 1, 4),
               SUBSTR(N.NATUREZA_OPERACAO, 5),
               TO_CHAR(LOCALTIMESTAMP(0), 'HH24:MI:SS'),
               TO_CHAR(N.DATA_EMISSAO, 'DD/MM/YYYY'),
               TALMO.EXTENSO_ESPANHOL(N.VALOR_TOTAL, 1),
               TALMO.EXTENSO_INGLES(N.VALOR_TOTAL)
          FROM TALMO_NFE.NOTA_FISCAL N
          JOIN TALMO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA
          LEFT JOIN TALMO_VEN.ENTIDADE D ON D.ID_ENTIDADE = N.ID_ENTIDADE_DEST
          LEFT JOIN TALMO_MAT.CATEGORIA_NOTA_ENTRADA CE ON CE.SEQUENCIAL_CATEGORIA_ENTRADA = N.CATEGORIA
         WHERE N.ID_NOTA_FISCAL = :id_nota_fiscal
           AND NVL(N.TIPO_DOCUMENTO, 0) <> 1
        )sql");
}

QStringList itemNotaImpressao()
{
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

} // namespace edoc::manager_sql
