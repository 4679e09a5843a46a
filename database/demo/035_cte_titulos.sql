-- Receivable titles of the demo CTe: CTe 1004 (authorised) bills its sender in two instalments; the titles
-- generated for a typed CTe carry the freight revenue commitment.
UPDATE talmo_fin.parametros SET codigo_empenho_cte = 3101 WHERE codigo_empresa = 1;

WITH parcela (n, dias) AS (VALUES (1, 15), (2, 45)),
titulo AS (
  INSERT INTO talmo_fin.titulo_receber
    (sequencial_titulo_receber, codigo_empresa, codigo_empresa_local, codigo_cliente, sequencial_especie_titulo,
     codigo_empenho, numero_titulo, valor, codigo_indice, data_emissao, data_vencimento, data_vencimento_original,
     origem, manual, numero_titulo_banco, valor_fechamento_cambio)
  SELECT nextval('talmo_fin.sq_titulo_receber'), c.codigo_empresa, c.codigo_empresa, cl.codigo_cliente, 2, 3101,
         c.numero_documento::text || '-' || p.n, round(c.valor_prestacao_servico_total / 2, 2), 1,
         c.data_emissao::date, c.data_emissao::date + p.dias, c.data_emissao::date + p.dias, 'D', 1, '.', 0
    FROM talmo_fis.cte c
    JOIN talmo_fin.cliente cl ON cl.id_entidade = c.remetente_id_entidade
   CROSS JOIN parcela p
   WHERE c.id_cte = 4
  RETURNING sequencial_titulo_receber)
INSERT INTO talmo_fis.cte_titulo_receber (id_cte_titulo_receber, id_cte, sequencial_titulo_receber)
SELECT nextval('talmo_fis.sq_cte_titulo_receber'), 4, sequencial_titulo_receber FROM titulo;
