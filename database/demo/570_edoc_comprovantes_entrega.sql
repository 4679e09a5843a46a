-- The delivery receipts' demo: shipment 4171 of company 1 with the authorised note 4171 of 27 cuts (the first
-- sold by the kilo) to the meat-packing client, its order and two receivable titles, the client's phones,
-- and the slaughter records of two of its boxes for the traceability page.
UPDATE talmo_ven.parametros SET imp_rastreab_comprov_entrega = 1, imprime_recibo_pgto_entrega = 1 WHERE codigo_empresa = 1;
INSERT INTO talmo_ven.entidade_telefone (id_entidade_telefone, id_entidade, tipo, telefone)
VALUES (4171, 2, 'PR', '(67) 3321-4000'), (4172, 2, 'CO', '(67) 3321-4010');
INSERT INTO talmo_ven.romaneio (sequencial_romaneio, codigo_empresa, data_romaneio)
VALUES (4171, 1, TIMESTAMP '2026-12-02 07:00:00');
INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, id_entidade, situacao, sequencial_romaneio,
  data_emissao, condicao_pagamento, id_especie_cobranca)
VALUES (4171, 1, 4171, 2, 'F', 4171, TIMESTAMP '2026-12-02 06:30:00', '28/56 DIAS', 2001);
INSERT INTO talmo_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, codigo_material, quantidade,
  sequencial_produto, quantidade_expedida, peso_expedido, valor_unitario)
SELECT 417100 + g, 4171, 4104, CASE WHEN g = 1 THEN 25.5 ELSE 2 END, 4104, CASE WHEN g = 1 THEN 3 END,
       2.4 + g / 10.0, 39.90
  FROM generate_series(1, 27) g;
INSERT INTO talmo_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, numero_caixa, sequencial_produto,
  peso, quantidade)
VALUES (4171, 417101, 417101, 4104, 12.5, 1), (4172, 417101, 417102, 4104, 13, 1);
INSERT INTO talmo_pec.abate_caixa (id_abate_caixa, id_item_pedido_lote, especie, sequencia_abate, data_abate,
  quantidade, peso)
VALUES (4171, 4171, 'BOVINO', 118, DATE '2026-11-29', 1, 12.5), (4172, 4172, 'BOVINO', 121, DATE '2026-11-29', 1, 13);
INSERT INTO talmo_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, tipo_documento, modelo, especie, serie,
  numero_documento, situacao, forma_emissao, chave_acesso, id_entidade_dest, codigo_entidade_dest, nome_dest,
  data_emissao, data_saida_entrada, valor_total)
VALUES (4171, 1, 1, '55', 'NFE', '1', 1171, 'A', 1,
        demonstracao.chave_acesso(50, DATE '2026-12-02', '11.222.333/0001-81', 55, 1, 1171, 1, 41711171),
        2, 2, 'FRIGORIFICO BOA CARNE S/A', TIMESTAMP '2026-12-02 08:00:00', TIMESTAMP '2026-12-02 08:00:00', 3091.35);
INSERT INTO talmo_nfe.item_nota (id_item_nota, id_nota_fiscal, numero_item, codigo_produto, descricao, unidade,
  quantidade, valor_unitario, valor_st, sequencial_item_pedido)
SELECT 417100 + g, 4171, g, 4104, CASE WHEN g = 1 THEN 'PICANHA BOVINA RESFRIADA (KG)' ELSE 'CORTE BOVINO ' || lpad(g::text, 2, '0') END,
       CASE WHEN g = 1 THEN 'KG' ELSE 'CX' END, CASE WHEN g = 1 THEN 25.5 ELSE 2 END, 39.90,
       CASE WHEN g = 2 THEN 12.35 ELSE 0 END, 417100 + g
  FROM generate_series(1, 27) g;
INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, especie, serie, data_emissao,
  id_nota_fiscal, sequencial_romaneio, sequencial_pedido, id_entidade, id_especie_cobranca, origem)
VALUES (4171, 1, 1171, 'NFE', '1', TIMESTAMP '2026-12-02 08:00:00', 4171, 4171, 4171, 2, 2001, 'A');
INSERT INTO talmo_fin.titulo_receber (sequencial_titulo_receber, sequencial_nota_saida, codigo_empresa, data_emissao,
  data_vencimento, valor, numero_titulo, data_criacao, usuario_criacao)
VALUES (4171, 4171, 1, DATE '2026-12-02', DATE '2026-12-30', 1545.68, '1171-1', TIMESTAMP '2026-12-02 08:00:00', 'DEMO'),
       (4172, 4171, 1, DATE '2026-12-02', DATE '2027-01-27', 1545.67, '1171-2', TIMESTAMP '2026-12-02 08:00:00', 'DEMO');
