-- pkg_cliente: the customer's amounts the order entry shows.
CREATE SCHEMA IF NOT EXISTS pkg_cliente;

-- The value of the customer's orders of the company not yet invoiced, the given order left out (stand-in: the
-- items of its open orders, quantity x unit value, by net weight for unit U).
CREATE OR REPLACE FUNCTION pkg_cliente.pedidos_pendentes(p_codigo_cliente numeric, p_codigo_empresa numeric,
                                                          p_sequencial_pedido numeric)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT coalesce(sum(CASE WHEN i.tipo_unidade_medida = 'U'
                           THEN i.quantidade * coalesce(pr.peso_liquido, 0) * coalesce(i.valor_unitario, 0)
                           ELSE i.quantidade * coalesce(i.valor_unitario, 0) END), 0)
    FROM talmo_ven.pedido p
    JOIN talmo_ven.item_pedido i ON i.sequencial_pedido = p.sequencial_pedido
    LEFT JOIN talmo_ven.produto pr ON pr.sequencial_produto = i.sequencial_produto
   WHERE p.codigo_cliente = p_codigo_cliente
     AND p.codigo_empresa = p_codigo_empresa
     AND p.sequencial_pedido <> coalesce(p_sequencial_pedido, 0)
     AND coalesce(p.situacao, 'A') NOT IN ('C', 'F')
     AND NOT EXISTS (SELECT 1 FROM talmo_mat.nota_saida n WHERE n.sequencial_pedido = p.sequencial_pedido)
$$;
