-- The return wizard's records of a merchandise return (stand-ins of the server's package): the return row and
-- the returned quantity and discount of each item of the returned order.

-- The return of an order: its new key in p_id_devolucao_pedido.
CREATE OR REPLACE PROCEDURE pkg_devolucao_pedido.inclui_devolucao(p_sequencial_pedido numeric,
                                                                  p_sequencial_nota_saida numeric,
                                                                  p_codigo_motivo_devolucao numeric,
                                                                  p_tipo_devolucao text,
                                                                  p_sequencial_pedido_abatimento numeric,
                                                                  INOUT p_id_devolucao_pedido numeric)
LANGUAGE plpgsql AS $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM talmo_ven.pedido WHERE sequencial_pedido = p_sequencial_pedido) THEN
    RAISE EXCEPTION 'Pedido devolvido % não encontrado.', p_sequencial_pedido;
  END IF;
  p_id_devolucao_pedido := nextval('talmo_ven.sq_devolucao_pedido');
  INSERT INTO talmo_ven.devolucao_pedido (id_devolucao_pedido, sequencial_pedido, sequencial_nota_saida,
    codigo_motivo_devolucao, tipo_devolucao, sequencial_pedido_abatimento)
  VALUES (p_id_devolucao_pedido, p_sequencial_pedido, p_sequencial_nota_saida, p_codigo_motivo_devolucao,
    p_tipo_devolucao, p_sequencial_pedido_abatimento);
END $$;

-- One returned item: its quantity and discount on the returned order's item of that product.
CREATE OR REPLACE PROCEDURE pkg_devolucao_pedido.atualiza_pedido(p_id_devolucao_pedido numeric,
                                                                 p_sequencial_pedido numeric,
                                                                 p_codigo_motivo_devolucao numeric,
                                                                 p_sequencial_produto numeric,
                                                                 p_tipo_devolucao text,
                                                                 p_desconto numeric,
                                                                 p_quantidade_devolvida numeric,
                                                                 p_sequencial_pedido_abatimento numeric)
LANGUAGE plpgsql AS $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM talmo_ven.devolucao_pedido
                  WHERE id_devolucao_pedido = p_id_devolucao_pedido AND sequencial_pedido = p_sequencial_pedido) THEN
    RAISE EXCEPTION 'Devolução % do pedido % não encontrada.', p_id_devolucao_pedido, p_sequencial_pedido;
  END IF;
  UPDATE talmo_ven.item_pedido
     SET quantidade_devolvida = coalesce(quantidade_devolvida, 0) + coalesce(p_quantidade_devolvida, 0),
         desconto_devolucao = coalesce(desconto_devolucao, 0) + coalesce(p_desconto, 0)
   WHERE sequencial_pedido = p_sequencial_pedido AND sequencial_produto = p_sequencial_produto;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Produto % não pertence ao pedido %.', p_sequencial_produto, p_sequencial_pedido;
  END IF;
END $$;
