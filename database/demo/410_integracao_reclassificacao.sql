-- Reclassification documents of company 1, one of each type, published to "BrevantoWebhooks": materials
-- and products 4101-4113 (a product's id and code follow its material's code).
INSERT INTO talmo_fis.tipo_item_efd (id_tipo_item_efd, codigo, descricao) VALUES (4, '04', 'PRODUTO ACABADO')
ON CONFLICT DO NOTHING;
INSERT INTO talmo_mat.material (codigo_material, nome, id_tipo_item_efd) VALUES
  (4101, 'CARCACA BOVINA', 4), (4102, 'TRASEIRO BOVINO', 4), (4103, 'CAIXA DE CORTES', NULL),
  (4104, 'PICANHA', NULL), (4105, 'MAMINHA', NULL), (4106, 'KIT CHURRASCO', NULL),
  (4107, 'COSTELA RECLASSIFICADA', 4), (4108, 'COSTELA', NULL), (4109, 'DIANTEIRO', NULL),
  (4110, 'ACEM', NULL), (4111, 'PALETA', NULL), (4112, 'FRALDINHA', NULL), (4113, 'CUPIM', NULL);
INSERT INTO talmo_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, romaneio_composicao,
  apuracao_quantidade_expedida, codigo_almoxarifado)
SELECT m.codigo_material, m.codigo_material, m.nome, m.codigo_material,
       CASE WHEN m.codigo_material = 4106 THEN 1 ELSE 0 END,
       CASE WHEN m.codigo_material = 4105 THEN 0 ELSE 1 END,
       CASE WHEN m.codigo_material = 4109 THEN 9 END
  FROM talmo_mat.material m WHERE m.codigo_material BETWEEN 4101 AND 4113;

-- "OP" 4101: production table of a reclassification, the carcass cut into hindquarters (three boxes); an
-- item of the carcass itself keeps its code.
INSERT INTO talmo_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, operacao, data_criacao)
VALUES (4101, 1, 'C', TIMESTAMP '2026-11-02 07:30:00');
INSERT INTO talmo_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, sequencial_produto) VALUES (4101, 4101, 4101);
INSERT INTO talmo_pcp.item_tabela_pcp (id_item_tabela_pcp, sif, id_tabela_pcp, sequencial_produto)
VALUES (4101, 1234, 4101, 4102), (4102, 1234, 4101, 4101);
INSERT INTO talmo_pcp.lote_entrada (id_lote_entrada, numero_caixa, codigo_sif, id_item_tabela_pcp, peso,
  codigo_almoxarifado, id_ordem_producao)
VALUES (4101, 410101, 1234, 4101, 10.5, 7, 4101), (4102, 410102, 1234, 4101, 12.25, 7, 4101),
       (4103, 410103, 1234, 4101, 0.1, 7, 4101), (4104, 410104, 1234, 4102, 5, 7, 4101);

-- "NF" 4102: an inbound invoice of the cuts box (4103) whose receipt got its children: picanha twice, maminha
-- (a product that does not count shipped quantities) and the barbecue kit shipped as its composition.
INSERT INTO talmo_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, nota_entrada, serie, id_entidade,
  data_entrada)
VALUES (4102, 1, 5501, '1', 2, TIMESTAMP '2026-11-03 08:00:00');
INSERT INTO talmo_mat.item_entrada (sequencial_nota_entrada, codigo_material, quantidade) VALUES (4102, 4103, 1);
INSERT INTO talmo_ven.composicao (sequencial_produto, sequencial_produto_filho, quantidade) VALUES
  (4103, 4104, 2), (4103, 4105, 3), (4103, 4106, 1), (4106, 4112, 2), (4106, 4113, 1.5),
  (4109, 4110, 1), (4109, 4111, 1);
INSERT INTO talmo_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, tipo_recepcao, data_recepcao,
  nota_entrada, serie, id_entidade)
VALUES (4102, 1, 'N', TIMESTAMP '2026-11-03 09:00:00', 5501, '1', 2);
INSERT INTO talmo_ven.item_recepcao_produto (id_item_recepcao_produto, id_recepcao_produto, sequencial_produto,
  quantidade, peso, codigo_almoxarifado)
VALUES (4101, 4102, 4104, 4, 12.345, 3), (4102, 4102, 4104, 0, 1234567.891, 4), (4103, 4102, 4105, 5, 8, 3),
       (4104, 4102, 4106, 1, 2.5, 3);

-- "FAT" 4151: a shipment of two orders on two dates, each invoiced in typing, their ribs boxes taken from
-- the reclassified ribs' current account; one box of the reclassified ribs keeps its code.
INSERT INTO talmo_ven.romaneio (sequencial_romaneio, codigo_empresa, data_romaneio)
VALUES (4151, 1, TIMESTAMP '2026-11-05 07:00:00');
INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, id_entidade, situacao,
  sequencial_romaneio, data_emissao)
VALUES (4151, 1, 4151, 2, 'F', 4151, TIMESTAMP '2026-11-05 10:00:00'),
       (4152, 1, 4152, 2, 'F', 4151, TIMESTAMP '2026-11-04 09:00:00');
INSERT INTO talmo_ven.conta_corrente_produto (sequencial_conta_corrente, sequencial_produto, codigo_empresa)
VALUES (4151, 4107, 1);
INSERT INTO talmo_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, codigo_material, quantidade,
  sequencial_produto, seq_conta_corrente_entrada)
VALUES (4151, 4151, 4107, 2, 4107, 4151), (4152, 4152, 4107, 2, 4107, 4151);
INSERT INTO talmo_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, numero_caixa,
  sequencial_produto, peso, quantidade, codigo_almoxarifado)
VALUES (4101, 4151, 415101, 4108, 20.5, 1, 5), (4102, 4151, 415102, 4108, 19.5, 1, 5),
       (4151, 4152, 415201, 4108, 10, 1, 5), (4152, 4152, 415202, 4107, 9, 1, 5);
INSERT INTO talmo_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, tipo_documento, modelo, especie, serie,
  numero_documento, situacao, forma_emissao, id_entidade_dest, codigo_entidade_dest, nome_dest, data_emissao,
  data_saida_entrada, valor_total)
VALUES (4151, 1, 1, '55', 'NFE', '1', 4151, 'D', 1, 2, 2, 'FRIGORIFICO CLIENTE', TIMESTAMP '2026-11-05 10:30:00',
        TIMESTAMP '2026-11-05 10:30:00', 820.00),
       (4152, 1, 1, '55', 'NFE', '1', 4152, 'D', 1, 2, 2, 'FRIGORIFICO CLIENTE', TIMESTAMP '2026-11-05 10:40:00',
        TIMESTAMP '2026-11-05 10:40:00', 380.00);
INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, especie, serie, data_emissao,
  id_nota_fiscal, sequencial_romaneio, sequencial_pedido, id_entidade, peso_bruto)
VALUES (4151, 1, 4151, 'NFE', '1', TIMESTAMP '2026-11-05 10:30:00', 4151, 4151, 4151, 2, 40.0),
       (4152, 1, 4152, 'NFE', '1', TIMESTAMP '2026-11-05 10:40:00', 4152, 4151, 4152, 2, 19.0);

-- "EP" 4105: deboning of the forequarter into chuck (three weighings moved out of stock) and shoulder (its
-- movement an entry, left out); a chuck weighing without a secondary quantity is left out too.
INSERT INTO talmo_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, operacao, data_criacao)
VALUES (4105, 1, 'D', TIMESTAMP '2026-11-06 06:15:00');
INSERT INTO talmo_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, sequencial_produto) VALUES (4105, 4105, 4109);
INSERT INTO talmo_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, sequencial_produto, peso)
VALUES (4101, 4105, 4110, 5.5), (4102, 4105, 4110, 6.5), (4103, 4105, 4110, 7), (4104, 4105, 4111, 11),
       (4105, 4105, 4110, 4);
INSERT INTO talmo_mat.movimentacao_estoque (id_movimentacao_estoque, id_pesagem_desossa, classificacao, operacao,
  quantidade, quantidade_secundaria)
VALUES (4101, 4101, 'R', 'S', 1, 5.5), (4102, 4102, 'R', 'S', 1, 6.5), (4103, 4103, 'R', 'S', 1, 7),
       (4104, 4104, 'R', 'E', 1, 11), (4105, 4105, 'R', 'S', 1, 0);
