-- The demo company's SAT terminal (terminal 2, its SAT front on 127.0.0.1:18097, printing a PDF here) and one
-- CF-e coupon in typing: two items, 50.00 in cash for 45.00 (change 5.00), the customer Maria da Silva.

INSERT INTO talmo_pdv.modelo_documento_efd (id_modelo_documento_efd, codigo, descricao)
VALUES (59, '59', 'CUPOM FISCAL ELETRONICO SAT')
ON CONFLICT DO NOTHING;

UPDATE talmo_pdv.parametros SET sat_delimitador = '|', cnpj_software_house = '16716114000172' WHERE codigo_empresa = 1;
INSERT INTO talmo_pdv.parametro_empresa (codigo_empresa, sat_id_modelo_documento) VALUES (1, '59')
ON CONFLICT DO NOTHING;

INSERT INTO talmo_pdv.pdv (sequencial_pdv, codigo_empresa, ativo, modo_integracao, tipo_emissao, nfce_impressora,
  forma_impressao, sat_ip, sat_porta, sat_serie, sat_versao, sat_sign_ac)
VALUES (2, 1, 1, 'ONLINE', '1', 'CAIXA02', 'L', '127.0.0.1', '18097', '900004019', '0.07',
  'SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT')
ON CONFLICT DO NOTHING;

INSERT INTO talmo_pdv.cupom (id_cupom, codigo_empresa, situacao, sequencial_pdv, criacao_data, tipo_nota,
  id_modelo_documento_efd, serie, numero_cupom, data_emissao, cpf, codigo_cliente, valor_troco,
  valor_aproximado_tributos, valor_total_tributos)
VALUES (3201, 1, 'D', 2, TIMESTAMP '2026-12-01 14:00:00', 'CFE', 59, '1', 3201, TIMESTAMP '2026-12-01 14:00:00',
  '12345678909', 2, 5.00, 6.18, 6.18)
ON CONFLICT DO NOTHING;

INSERT INTO talmo_pdv.cupom_item (id_cupom_item, id_cupom, sequencial_ins, codigo_produto, id_natureza_operacao,
  quantidade, valor_unitario, valor_total, origem, icms_cst, icms_base, icms_aliquota, icms_valor, pis_cst,
  pis_base, pis_aliquota, cofins_cst, cofins_base, cofins_aliquota, valor_aproximado_tributos, valor_total_tributos)
VALUES
  (32011, 3201, 1, 1001, 1, 0.3750, 79.9000, 29.96, 0, '000', 29.96, 18.0, 5.39, '01', 29.96, 1.65, '01', 29.96, 7.6,
   4.20, 4.20),
  (32012, 3201, 2, 1002, 2, 1.0000, 15.0400, 15.04, 0, '060', 0, 0, 0, '04', 0, 0, '04', 0, 0, 1.98, 1.98)
ON CONFLICT DO NOTHING;

INSERT INTO talmo_pdv.cupom_recebimento (id_cupom_recebimento, id_cupom, codigo_forma_pagamento, valor,
  recebimento_enviado, origem)
VALUES (3201, 3201, 1, 45.00, 0, 'M')
ON CONFLICT DO NOTHING;
