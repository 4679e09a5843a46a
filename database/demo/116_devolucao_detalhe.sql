-- A return's title for the details window: order 11601 of customer 3 with three items at table 116's prices
-- (1031 60 kg at 13,00, 1032 54 kg at 10,00, kit 1033 2 units of 5 kg at 26,00: 1.580,00), two of them returned
-- with a discount of their value (3,2 kg and 2,8 kg: 69,60), invoices 11601 (1.380,00, the title's value) and
-- 11602 (200,00), its return (reason 1, kind D), the title 11601 "116/1" of agent 1160 (an entity of its own) with
-- two instructions, and the agent's commission account of the order (3% of both invoices, the reversal of 3% of
-- each returned item)
-- (janela-financeiro devolucao-detalhe 11601 [11601] opens it).
INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome, fantasia, tipo_pessoa, cpf_cnpj, cidade, uf, ativa)
VALUES (1160, 1160, 'REPRESENTANTE SUL COMERCIAL LTDA', 'REPRESENTANTE SUL', 'J', '11.601.160/0001-02', 'CURITIBA', 'PR', 1);
INSERT INTO talmo_fin.representante (codigo_representante, id_entidade, razao_social) VALUES (1160, 1160, 'REPRESENTANTE SUL');
INSERT INTO talmo_fin.especie_comissao (sequencial_especie_comissao, nome, operacao) VALUES
  (1161, 'COMISSAO SOBRE VENDAS', 'V'), (1162, 'ESTORNO DE DEVOLUCAO', 'D');
-- what the order entry lists with an order (its "&Pedido"): the customer's credit situation, terms, region
INSERT INTO talmo_fin.situacao_cliente (sequencial_situacao_cliente, descricao) VALUES (1160, 'LIBERADO');
UPDATE talmo_fin.cliente SET sequencial_situacao_cliente = 1160 WHERE codigo_cliente = 3 AND sequencial_situacao_cliente IS NULL;
INSERT INTO talmo_ven.condicao_pagamento (sequencial_condicao_pagamento, codigo_condicao_pagamento, descricao)
VALUES (1160, 1160, '30 DIAS SUL');
INSERT INTO talmo_fin.regiao_venda (sequencial_regiao_venda, nome) VALUES (1160, 'REGIAO SUL');
INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, id_entidade, codigo_cliente, situacao,
  data_emissao, codigo_representante, sequencial_tabela_preco, sequencial_condicao_pagamento, categoria,
  id_especie_cobranca, sequencial_regiao_venda)
VALUES (11601, 1, 11601, 3, 3, 'F', localtimestamp(0) - interval '6 days', 1160, 11502, 1160, 1, 1, 1160);
INSERT INTO talmo_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, tipo_unidade_medida,
  quantidade, valor_unitario, valor_unitario_tabela, quantidade_expedido, quantidade_peso, quantidade_faturar,
  quantidade_devolvida, desconto_devolucao) VALUES
  (116011, 11601, 1031, 'P', 60, 13.00, 13.00, 60, 60, 60, 3.2, 41.60),
  (116012, 11601, 1032, 'P', 54, 10.00, 10.00, 54, 54, 54, 2.8, 28.00),
  (116013, 11601, 1033, 'U', 2, 26.00, 26.00, 2, 10, 2, 0, 0);
INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, sequencial_pedido, data_emissao)
VALUES (11601, 1, 11601, 11601, localtimestamp(0) - interval '5 days'),
       (11602, 1, 11602, 11601, localtimestamp(0) - interval '4 days');
INSERT INTO talmo_ven.devolucao_pedido (id_devolucao_pedido, sequencial_pedido, sequencial_nota_saida,
  codigo_motivo_devolucao, tipo_devolucao)
VALUES (11601, 11601, 11601, 1, 'D');
INSERT INTO talmo_fin.titulo_receber (sequencial_titulo_receber, codigo_cliente, codigo_empresa, codigo_empresa_local,
  data_emissao, data_vencimento_original, data_vencimento, valor, numero_titulo, multa, mora_diaria, origem,
  codigo_banco, id_especie_cobranca, sequencial_conta_corrente, sequencial_especie_titulo, situacao_aprovacao,
  codigo_indice, codigo_empenho, codigo_representante)
VALUES (11601, 3, 1, 1, current_date - 5, current_date + 25, current_date + 25, 1380.00, '116/1', 2, 0.20, 'M', 1,
        1, 1, 1, 'A', 1, 3101, 1160);
INSERT INTO talmo_fin.relacionamento_titulo_receber (id_relacionamento_titulo_receb, sequencial_titulo_receber,
  sequencial_pedido, sequencial_nota_saida) VALUES (11601, 11601, 11601, 11601);
INSERT INTO talmo_fin.instrucao_titulo (sequencial_instrucao_receber, codigo_instrucao_cobranca,
  sequencial_titulo_receber, data, data_criacao, complemento, observacao) VALUES
  (nextval('talmo_fin.sq_instrucao_titulo'), 1, 11601, current_date - 2, current_date - 2, '69,60',
   'Abatimento dos produtos devolvidos na nota 11601.'),
  (nextval('talmo_fin.sq_instrucao_titulo'), 2, 11601, current_date - 1, current_date - 1, NULL, 'Desconto comercial.');
INSERT INTO talmo_fin.conta_corrente_agente (sequencial_pedido, sequencial_produto, codigo_representante,
  sequencial_especie_comissao, tipo_liberacao, data_criacao, data, documento, valor, valor_base, aliquota_comissao)
VALUES
  (11601, NULL, 1160, 1161, 'L', localtimestamp(0) - interval '5 days', localtimestamp(0) - interval '4 days', 'NF 11601',
   41.40, 1380.00, 3),
  (11601, NULL, 1160, 1161, 'L', localtimestamp(0) - interval '4 days', localtimestamp(0) - interval '3 days', 'NF 11602',
   6.00, 200.00, 3),
  (11601, 1031, 1160, 1162, 'D', localtimestamp(0) - interval '1 day', localtimestamp(0), 'DEV 11601', 1.25, 41.60, 3),
  (11601, 1032, 1160, 1162, 'D', localtimestamp(0) - interval '1 day', localtimestamp(0), 'DEV 11601', 0.84, 28.00, 3);
