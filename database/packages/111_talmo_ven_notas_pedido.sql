-- The invoices of an order as one text: the numbers of its exit notes that are not cancelled, in issue order,
-- separated by ", " (null when it has none).
CREATE OR REPLACE FUNCTION talmo_ven.notas_pedido(p_sequencial_pedido numeric) RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT string_agg(n.nota_saida::text, ', ' ORDER BY n.data_emissao, n.nota_saida)
    FROM talmo_mat.nota_saida n
   WHERE n.sequencial_pedido = p_sequencial_pedido
     AND coalesce(n.situacao, ' ') <> 'C'
$$;
