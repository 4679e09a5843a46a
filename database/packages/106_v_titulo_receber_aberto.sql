-- Open receivable titles as the settlement lists them (stand-in of the finance schema's view).
CREATE VIEW talmo_fin.v_titulo_receber_aberto AS
SELECT t.sequencial_titulo_receber, t.codigo_empresa, t.codigo_empresa_local, e.codigo_especie, t.numero_titulo,
       c.razao_social AS descricao, t.data_vencimento, t.valor,
       pkg_titulo_receber.valor_aberto_linha(t) AS valor_aberto,
       coalesce(t.valor_recebido, 0) AS valor_recebido,
       coalesce(t.despesas, 0) AS acrescimo1, coalesce(t.abatimento, 0) AS desconto1,
       greatest(current_date - t.data_vencimento::date, 0) AS dias_atraso,
       t.data_desconto, coalesce(t.desconto, 0) AS desconto, coalesce(t.abatimento, 0) AS abatimento,
       t.codigo_cliente, t.codigo_representante, t.id_especie_cobranca, t.numero_titulo_banco
  FROM talmo_fin.titulo_receber t
  LEFT JOIN talmo_fin.especie_titulo e ON e.sequencial_especie_titulo = t.sequencial_especie_titulo
  LEFT JOIN talmo_fin.cliente c ON c.codigo_cliente = t.codigo_cliente
 WHERE t.data_baixa IS NULL;
