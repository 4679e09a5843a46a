-- Shipped boxes: two open orders of customer 3 (company 1), the first with five boxes of two products, the
-- second selling one of them and a kit whose composition holds the other; a third order of the same customer
-- already invoiced.
INSERT INTO talmo_ven.produto (sequencial_produto, codigo_produto, descricao) VALUES
  (1031, 1031, 'COXA DE FRANGO CONGELADA CX 20 KG'),
  (1032, 1032, 'SOBRECOXA DE FRANGO CONGELADA CX 18 KG'),
  (1033, 1033, 'KIT CHURRASCO FRANGO');
INSERT INTO talmo_ven.composicao (sequencial_produto, sequencial_produto_filho, quantidade) VALUES (1033, 1032, 1);
INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, id_entidade, situacao, data_emissao)
VALUES (1031, 1, 1031, 3, 'A', localtimestamp(0) - interval '2 days'),
       (1032, 1, 1032, 3, 'A', localtimestamp(0) - interval '1 day'),
       (1033, 1, 1033, 3, 'F', localtimestamp(0) - interval '3 days');
INSERT INTO talmo_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade) VALUES
  (10311, 1031, 1031, 60), (10312, 1031, 1032, 36),
  (10321, 1032, 1031, 40), (10322, 1032, 1033, 10),
  (10331, 1033, 1031, 20);
INSERT INTO talmo_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, numero_caixa, sequencial_produto,
  peso, quantidade, data_producao, liberado)
VALUES (10301, 10311, 70010301, 1031, 20.150, 1, localtimestamp(0) - interval '5 days', 1),
       (10302, 10311, 70010302, 1031, 19.870, 1, localtimestamp(0) - interval '5 days', 1),
       (10303, 10311, 70010303, 1031, 20.020, 1, localtimestamp(0) - interval '4 days', 1),
       (10304, 10312, 70010304, 1032, 18.300, 1, localtimestamp(0) - interval '4 days', 1),
       (10305, 10312, 70010305, 1032, 17.950, 1, localtimestamp(0) - interval '4 days', 1),
       (10306, 10331, 70010306, 1031, 20.400, 1, localtimestamp(0) - interval '6 days', 1);
INSERT INTO talmo_pcp.item_tabela_pcp (id_item_tabela_pcp, sif) VALUES (1031, 1234);
INSERT INTO talmo_pcp.lote_entrada (id_lote_entrada, numero_caixa, codigo_sif, id_item_tabela_pcp) VALUES
  (10301, 70010301, 1111, 1031), (10302, 70010302, 1111, NULL), (10304, 70010304, 2222, NULL);
CALL pkg_item_pedido_lote.atualiza_item_pedido(10311);
CALL pkg_item_pedido_lote.atualiza_item_pedido(10312);
CALL pkg_item_pedido_lote.atualiza_item_pedido(10331);
