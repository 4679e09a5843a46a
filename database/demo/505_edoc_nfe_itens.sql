-- The items of the demo NFe with their products: two cuts of the sale (ICMS 18 %, PIS and COFINS 01, the
-- customer's order), the returned part, and the producer's cattle (exempt).

INSERT INTO talmo_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, quantidade_embalagem,
  apuracao_quantidade_expedida)
VALUES (2001, 1001, 'CARNE BOVINA CONGELADA', 2001, 12, 1),
       (2002, 1002, 'MIUDOS BOVINOS CONGELADOS', 2002, NULL, 0),
       (2003, 1003, 'BOVINO VIVO', 2003, NULL, 0);
INSERT INTO talmo_ven.produto_ean (sequencial_produto, codigo_empresa, padrao, ean)
VALUES (2001, 1, '14', '17891234567892'), (2001, 1, '13', '7891234567895');

UPDATE talmo_nfe.item_nota i
   SET codigo_produto = v.codigo_produto, codigo_material = v.codigo_material, descricao = v.descricao,
       ean = v.ean, ncm = v.ncm, cfop = v.cfop, unidade = v.unidade, quantidade = v.quantidade,
       valor_unitario = v.valor_unitario, unidade_tributavel = v.unidade, quantidade_tributavel = v.quantidade,
       valor_unitario_tributavel = v.valor_unitario, valor_total = v.valor_total, origem_mercadoria = 0,
       modalidade_bc = 3, base_icms = v.base_icms, aliquota_icms = v.aliquota_icms, valor_icms = v.valor_icms,
       codigo_enquadramento_ipi = '999', cst_ipi = v.cst_ipi, cst_pis = v.cst_pis, base_pis = v.base_icms,
       aliquota_pis = v.aliquota_pis, valor_pis = v.valor_pis, cst_cofins = v.cst_pis, base_cofins = v.base_icms,
       aliquota_cofins = v.aliquota_cofins, valor_cofins = v.valor_cofins, valor_total_tributos = v.tributos,
       pedido_cliente = v.pedido_cliente, item_pedido_cliente = v.item_pedido_cliente
  FROM (VALUES
    (2001, '1001', 2001, 'CARNE BOVINA CONGELADA', '7891234567895', '02023000', '5101', 'KG', 1000.0, 10.0, 10000.00,
     10000.00, 18.0, 1800.00, '53', '01', 1.65, 165.00, 7.60, 760.00, 2725.00, 'PC-778899-BOA-CARNE-2026', 1),
    (2002, '1002', 2002, 'MIUDOS BOVINOS CONGELADOS', NULL, '02062990', '5101', 'KG', 500.0, 10.0, 5000.00,
     5000.00, 18.0, 900.00, '53', '01', 1.65, 82.50, 7.60, 380.00, 1362.50, 'PC-778899-BOA-CARNE-2026', NULL),
    (2003, '1001', 2001, 'CARNE BOVINA CONGELADA', '7891234567895', '02023000', '1202', 'KG', 150.0, 10.0, 1500.00,
     1500.00, 18.0, 270.00, '53', '01', 1.65, 24.75, 7.60, 114.00, 408.75, NULL, NULL),
    (2004, '1003', 2003, 'BOVINO VIVO', NULL, '01022990', '1101', 'CAB', 8.0, 1000.0, 8000.00,
     NULL, NULL, NULL, '53', '09', NULL, NULL, NULL, NULL, NULL, NULL, NULL))
    AS v (id_item_nota, codigo_produto, codigo_material, descricao, ean, ncm, cfop, unidade, quantidade,
          valor_unitario, valor_total, base_icms, aliquota_icms, valor_icms, cst_ipi, cst_pis, aliquota_pis, valor_pis,
          aliquota_cofins, valor_cofins, tributos, pedido_cliente, item_pedido_cliente)
 WHERE i.id_item_nota = v.id_item_nota;
