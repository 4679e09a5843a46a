-- Prices for the items of a return's replacement order: table 115 "TABELA BASE" and table 116 "TABELA
-- DEVOLUCAO" that follows it (of agent 11401). In the base table product 1031 costs 12,00 with 10,00 released;
-- kit 1033 (made of 1032) and 1032 are in both tables. The products' gross weights; prices are checked against
-- the tables. The returned order 11301 sold 1031 by the box at 12,50 and 1032 by weight without a billing unit.
INSERT INTO talmo_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, codigo_empresa, descricao, tipo_preco)
VALUES (11501, 115, 1, 'TABELA BASE', 'VE');
INSERT INTO talmo_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, codigo_empresa, descricao, tipo_preco,
  sequencial_tabela_base)
VALUES (11502, 116, 1, 'TABELA DEVOLUCAO', 'VE', 11501);
INSERT INTO talmo_ven.item_preco (sequencial_tabela_preco, sequencial_produto, preco_minimo, preco_tabela,
  preco_liberado, preco_promocao, peso_minimo_negociado) VALUES
  (11501, 1031, 9.00, 12.00, 10.00, 0, 0),
  (11501, 1032, 7.00, 9.50, 0, 0, 0),
  (11501, 1033, 20.00, 25.00, 0, 0, 0),
  (11502, 1031, 9.50, 13.00, 0, 0, 100),
  (11502, 1032, 7.50, 10.00, 0, 0, 0),
  (11502, 1033, 21.00, 26.00, 0, 0, 0);
UPDATE talmo_ven.produto SET peso_bruto = 20, peso_liquido = 20, permite_carregar_producao_dia = 1 WHERE sequencial_produto = 1031;
UPDATE talmo_ven.produto SET peso_bruto = 18, peso_liquido = 18, permite_carregar_producao_dia = 0 WHERE sequencial_produto = 1032;
UPDATE talmo_ven.produto SET peso_bruto = 5, peso_liquido = 5, permite_carregar_producao_dia = 0 WHERE sequencial_produto = 1033;
UPDATE talmo.config_talmo SET utiliza_tabela_preco = 1, valor_unitario_tabela_preco = 'T';
INSERT INTO talmo_fin.tipo_comissao (sequencial_tipo_comissao, descricao, composicao) VALUES
  (1, 'POR PEDIDO', 'P'), (2, 'POR TABELA', 'O');
INSERT INTO talmo_ven.tabela_preco_representante (sequencial_tabela_preco, codigo_representante) VALUES (11502, 11401);
UPDATE talmo_ven.item_pedido SET tipo_unidade_medida = 'U', unidade_medida_faturamento = 'CX', valor_unitario = 12.50,
  valor_unitario_tabela = 11.00 WHERE sequencial_item_pedido = 113011;
UPDATE talmo_ven.item_pedido SET tipo_unidade_medida = 'P', valor_unitario = 9.00, valor_unitario_tabela = 8.00
  WHERE sequencial_item_pedido = 113012;
