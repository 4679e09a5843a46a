-- A returned order for the return wizard: order 11301 of customer 3 with two items, its invoice 11302 and its
-- open title 11301 "113/1" (janela-financeiro devolucao-mercadoria 11301 KIND EXTENT opens the wizard on it).
INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, id_entidade, situacao, data_emissao,
  codigo_representante)
VALUES (11301, 1, 11301, 3, 'F', localtimestamp(0) - interval '5 days', 1);
INSERT INTO talmo_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade) VALUES
  (113011, 11301, 1031, 20), (113012, 11301, 1032, 12);
INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, sequencial_pedido, data_emissao)
VALUES (11302, 1, 11302, 11301, localtimestamp(0) - interval '4 days');
INSERT INTO talmo_fin.titulo_receber (sequencial_titulo_receber, codigo_cliente, codigo_empresa, codigo_empresa_local,
  data_emissao, data_vencimento_original, data_vencimento, valor, numero_titulo, multa, mora_diaria, origem,
  codigo_banco, id_especie_cobranca, sequencial_conta_corrente, sequencial_especie_titulo, situacao_aprovacao,
  codigo_indice, codigo_empenho)
VALUES (11301, 3, 1, 1, current_date - 4, current_date + 26, current_date + 26, 640.00, '113/1', 2, 0.20, 'M', 1,
        1, 1, 1, 'A', 1, 3101);
INSERT INTO talmo_fin.relacionamento_titulo_receber (id_relacionamento_titulo_receb, sequencial_titulo_receber,
  sequencial_pedido, sequencial_nota_saida) VALUES (11301, 11301, 11301, 11302);
