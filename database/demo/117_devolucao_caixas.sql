-- The shipped boxes of the returned order 11301 (demo/113): three boxes on its two items, and the open order
-- 11701 of the same customer selling both products, to receive them (the return wizard's box page:
-- janela-financeiro devolucao-mercadoria 11301 1 EXTENT 11701).
INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, id_entidade, situacao, data_emissao,
  codigo_representante)
VALUES (11701, 1, 11701, 3, 'A', localtimestamp(0), 1);
INSERT INTO talmo_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade) VALUES
  (117011, 11701, 1031, 20), (117012, 11701, 1032, 12);
INSERT INTO talmo_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, numero_caixa, sequencial_produto,
  peso, quantidade, data_producao, liberado)
VALUES (11701, 113011, 70011701, 1031, 20.080, 1, localtimestamp(0) - interval '6 days', 1),
       (11702, 113011, 70011702, 1031, 19.940, 1, localtimestamp(0) - interval '6 days', 1),
       (11703, 113012, 70011703, 1032, 18.120, 1, localtimestamp(0) - interval '6 days', 1);
CALL pkg_item_pedido_lote.atualiza_item_pedido(113011);
CALL pkg_item_pedido_lote.atualiza_item_pedido(113012);
