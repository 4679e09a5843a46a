-- Pre-printed invoices' extra fields: notes 6551, 6552 and 6553 of company 9 leave on shipment 6551 (driver
-- CARLOS PEREIRA, a SCANIA, carrier 4602); note 6551's order 6551 is an export on credit (30/60 days, in US
-- dollars) with its sales order, container and invoice; its items carry VAT at 10 and 5. Layout 6551 places
-- the shipment, the driver, the carrier, the terms, the VAT and the footer.

INSERT INTO talmo_ven.condicao_pagamento (sequencial_condicao_pagamento, codigo_condicao_pagamento, descricao, tipo_condicao)
VALUES (6551, 6551, '30/60 DIAS EXPORTACAO', 1)
ON CONFLICT (sequencial_condicao_pagamento) DO NOTHING;
INSERT INTO talmo_ven.condicao_pagamento_parcela (sequencial_condicao_pagamento, numero_parcela, dias, percentual)
VALUES (6551, 1, 30, 50), (6551, 2, 60, 50)
ON CONFLICT DO NOTHING;

INSERT INTO talmo_ven.incoterms (codigo_incoterms, descricao)
VALUES ('FOB', 'FREE ON BOARD'), ('CIF', 'COST, INSURANCE AND FREIGHT')
ON CONFLICT (codigo_incoterms) DO NOTHING;

INSERT INTO talmo_ven.romaneio (sequencial_romaneio, codigo_empresa, data_romaneio, data_saida, codigo_veiculo,
                                codigo_motorista, sequencial_transportadora, placa_veiculo, situacao)
VALUES (6551, 9, current_date, current_date, 100, 10, 4602, 'ABC1D23', 'A')
ON CONFLICT (sequencial_romaneio) DO NOTHING;

INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, id_entidade, sequencial_romaneio,
                              data_emissao, categoria, sequencial_condicao_pagamento, indice_moeda, situacao)
VALUES (6551, 9, 6551, 2, 6551, current_date, 6551, 6551, 2, 'F'),
       (6552, 9, 6552, 2, 6551, current_date, 6552, NULL, NULL, 'F'),
       (6553, 9, 6553, 2, 6551, current_date, 6551, NULL, NULL, 'F')
ON CONFLICT (sequencial_pedido) DO NOTHING;
INSERT INTO talmo_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, quantidade, quantidade_expedida, peso_expedido)
VALUES (655101, 6551, 25.5, 3, 25.5), (655102, 6551, 10, 2, 10)
ON CONFLICT (sequencial_item_pedido) DO NOTHING;

INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, especie, serie, data_emissao,
                                  id_nota_fiscal, sequencial_romaneio, sequencial_pedido, id_entidade, categoria,
                                  situacao, observacoes_corpo, valor_total)
VALUES (6551, 9, 6551, 'NF', '1', current_date, 6551, 6551, 6551, 2, 6551, 'D', 'MERCADERIA PARA EXPORTACION', 1250.50),
       (6552, 9, 6552, 'NF', '1', current_date, 6552, 6551, 6552, 2, 6552, 'D', NULL, 800.00),
       (6553, 9, 6553, 'NF', '1', current_date, 6553, 6551, 6553, 2, 6551, 'D', NULL, 21000.00)
ON CONFLICT (sequencial_nota_saida) DO NOTHING;

INSERT INTO talmo_ven.ordem_venda (id_ordem_venda, numero_ordem_venda, numero_referencia_frigorifico, descricao,
                                   valor_adiantamento, nome_navio, codigo_incoterms)
VALUES (6551, 6551, 'FRI-6551', 'EMBARQUE ASUNCION', 250.50, 'MV PARANA STAR', 'FOB')
ON CONFLICT (id_ordem_venda) DO NOTHING;
INSERT INTO talmo_ven.invoice (id_invoice, numero_invoice, id_ordem_venda) VALUES (6551, 6551, 6551)
ON CONFLICT (id_invoice) DO NOTHING;
INSERT INTO talmo_ven.container (id_container, sequencial_pedido, id_invoice, id_ordem_venda, numero_container)
VALUES (6551, 6551, 6551, 6551, 'MSKU6551001')
ON CONFLICT (id_container) DO NOTHING;

UPDATE talmo_nfe.item_nota SET sequencial_item_pedido = 655101, aliquota_iva = 10, valor_iva = 101.75 WHERE id_item_nota = 655101;
UPDATE talmo_nfe.item_nota SET sequencial_item_pedido = 655102, aliquota_iva = 5, valor_iva = 11.65 WHERE id_item_nota = 655102;
UPDATE talmo_nfe.nota_fiscal SET sequencial_transportadora = 4602 WHERE id_nota_fiscal IN (6551, 6552, 6553);

-- layout 6551: the shipment, driver and carrier under the header, the terms, the VAT and the net total in the
-- totals, the footer line at the foot of the form
UPDATE talmo_fis.layout_nota_fiscal L
   SET layout = jsonb_set(jsonb_set(jsonb_set(jsonb_set(jsonb_set(L.layout::jsonb,
         '{bands,pageHeader,height}', '52'),
         '{bands,pageHeader,items}', (L.layout::jsonb #> '{bands,pageHeader,items}') || $items$[
      {"type": "text", "name": "txtSaidaRomaneio", "left": 0, "top": 30, "width": 30, "height": 5,
       "font": {"family": "DejaVu Sans Mono", "size": 8}, "dataset": "RBpp_NotaFiscal", "field": "DATA_SAIDA_ROMANEIO"},
      {"type": "text", "name": "txtTransportadora", "left": 32, "top": 30, "width": 90, "height": 5,
       "font": {"family": "DejaVu Sans Mono", "size": 8}, "dataset": "RBpp_NotaFiscal", "field": "RAZAO_SOCIAL_TRANSP"},
      {"type": "text", "name": "txtMarcaVeiculo", "left": 124, "top": 30, "width": 40, "height": 5,
       "font": {"family": "DejaVu Sans Mono", "size": 8}, "dataset": "RBpp_NotaFiscal", "field": "DESC_MARCA_VEICULO"},
      {"type": "text", "name": "txtMotorista", "left": 0, "top": 36, "width": 60, "height": 5,
       "font": {"family": "DejaVu Sans Mono", "size": 8}, "dataset": "RBpp_NotaFiscal", "field": "NOME_MOTORISTA"},
      {"type": "text", "name": "txtRgMotorista", "left": 62, "top": 36, "width": 30, "height": 5,
       "font": {"family": "DejaVu Sans Mono", "size": 8}, "dataset": "RBpp_NotaFiscal", "field": "RG_MOTORISTA"},
      {"type": "text", "name": "txtCondicaoVenda", "left": 94, "top": 36, "width": 30, "height": 5,
       "font": {"family": "DejaVu Sans Mono", "size": 8}, "dataset": "RBpp_NotaFiscal", "field": "CONDICAO_VENDA"},
      {"type": "text", "name": "txtPrazo", "left": 126, "top": 36, "width": 12, "height": 5, "align": "right",
       "font": {"family": "DejaVu Sans Mono", "size": 8}, "dataset": "RBpp_NotaFiscal", "field": "PRAZO"},
      {"type": "text", "name": "txtNavio", "left": 0, "top": 42, "width": 60, "height": 5,
       "font": {"family": "DejaVu Sans Mono", "size": 8}, "dataset": "RBpp_NotaFiscal", "field": "NOME_NAVIO"},
      {"type": "text", "name": "txtContainer", "left": 62, "top": 42, "width": 40, "height": 5,
       "font": {"family": "DejaVu Sans Mono", "size": 8}, "dataset": "RBpp_NotaFiscal", "field": "NUMERO_CONTAINER"},
      {"type": "text", "name": "txtIncoterms", "left": 104, "top": 42, "width": 60, "height": 5,
       "font": {"family": "DejaVu Sans Mono", "size": 8}, "dataset": "RBpp_NotaFiscal", "field": "DESC_INCOTERMS"}]$items$::jsonb),
         '{bands,summary,height}', '36'),
         '{bands,summary,items}', (L.layout::jsonb #> '{bands,summary,items}') || $items$[
      {"type": "label", "name": "lblIva", "left": 0, "top": 22, "width": 20, "height": 5, "text": "IVA 5/10",
       "font": {"family": "DejaVu Sans Mono", "size": 8}},
      {"type": "text", "name": "txtIva5", "left": 22, "top": 22, "width": 30, "height": 5, "align": "right",
       "font": {"family": "DejaVu Sans Mono", "size": 8}, "dataset": "RBpp_NotaFiscal", "field": "VALOR_IVA_5", "displayFormat": "#,##0.00"},
      {"type": "text", "name": "txtIva10", "left": 54, "top": 22, "width": 30, "height": 5, "align": "right",
       "font": {"family": "DejaVu Sans Mono", "size": 8}, "dataset": "RBpp_NotaFiscal", "field": "VALOR_IVA_10", "displayFormat": "#,##0.00"},
      {"type": "label", "name": "lblLiquido", "left": 90, "top": 22, "width": 34, "height": 5, "text": "LIQUIDO",
       "font": {"family": "DejaVu Sans Mono", "size": 8}},
      {"type": "text", "name": "txtLiquido", "left": 124, "top": 22, "width": 40, "height": 5, "align": "right",
       "font": {"family": "DejaVu Sans Mono", "size": 8}, "dataset": "RBpp_NotaFiscal", "field": "VALOR_LIQUIDO"}]$items$::jsonb),
         '{bands,pageFooter}', $footer${"name": "Rodape", "height": 8, "items": [
      {"type": "text", "name": "txtRodape", "left": 0, "top": 2, "width": 164, "height": 5,
       "font": {"family": "DejaVu Sans Mono", "size": 8}, "dataset": "RBpp_NotaFiscal", "field": "RODAPE"}]}$footer$::jsonb)::text
 WHERE L.id_layout_nota_fiscal = 6551;
