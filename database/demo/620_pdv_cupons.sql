-- The demo company's point of sale (company 1, terminal 1 printing at the document server, versions 4.00, on the
-- demo's document server) and its coupons to send: NFCe 3101 in typing (two items, cash with change and a
-- card), the point-of-sale NFe 3102, NFCe 3103 of a consumer without CPF ("00000000000") and NFCe 3104 of a
-- rural property. Keys with their check digit, emitted on 01/12/2026 (the keys carry the month).

INSERT INTO talmo_pdv.cidade (codigo_cidade, nome, uf, codigo_ibge) VALUES
  (1, 'CAMPO GRANDE', 'MS', 5002704), (2, 'DOURADOS', 'MS', 5003702), (3, 'SIDROLANDIA', 'MS', 5007901)
ON CONFLICT DO NOTHING;

INSERT INTO talmo_pdv.empresa (codigo_empresa, razao_social, cgc, nome_fantasia, endereco, numero, complemento,
  bairro, codigo_cidade, cep, telefone, inscricao_estadual, regime_tributario)
VALUES (1, 'TRANSPORTES DEMONSTRACAO LTDA', '11.222.333/0001-81', 'TRANSDEMO', 'AVENIDA AFONSO PENA', '1500', NULL,
  'CENTRO', 1, '79002-000', '(67) 3321-0000', '283456789', 3)
ON CONFLICT DO NOTHING;

INSERT INTO talmo_pdv.parametros (codigo_empresa, edoc_host, edoc_porta, edoc_grupo, edoc_usuario, edoc_senha,
  edoc_delimitador, edoc_motivos_contingencia, versao_xml_nfce, versao_xml, impressoras_edoc,
  identificacao_ambiente_nfce, cnpj_resp_tecnico, nome_resp_tecnico, email_resp_tecnico, fone_resp_tecnico)
VALUES (1, '127.0.0.1', 18089, 'DEMO', 'demo.edoc', 'demo-edoc-2026', '|',
  'Sem comunicação com a SEFAZ;Queda de energia', '4.00', '4.00', 'CAIXA01', 2, '11222333000181',
  'SUPORTE TRANSDEMO', 'suporte@transdemo.com.br', '6733210000')
ON CONFLICT DO NOTHING;

INSERT INTO talmo_pdv.pdv (sequencial_pdv, codigo_empresa, ativo, modo_integracao, tipo_emissao, nfce_impressora,
  forma_impressao)
VALUES (1, 1, 1, 'ONLINE', '1', 'CAIXA01', 'E')
ON CONFLICT DO NOTHING;

INSERT INTO talmo_pdv.parametros_venda (codigo_empresa, serie_nota, serie_nfe, contingencia_forma,
  tipo_emissao_contingencia, contingencia_motivo)
VALUES (1, '1', '2', 'OFFLINE', 9, NULL)
ON CONFLICT DO NOTHING;

INSERT INTO talmo_pdv.modelo_documento_efd (id_modelo_documento_efd, codigo, descricao) VALUES
  (65, '65', 'NOTA FISCAL DE CONSUMIDOR ELETRONICA'), (55, '55', 'NOTA FISCAL ELETRONICA')
ON CONFLICT DO NOTHING;

-- Technical note 2020.006 for the consumer notes too.
INSERT INTO talmo_pdv.nota_tecnica_vigencia (codigo, versao, modelo, ambiente, data_inicio)
SELECT '2020.006', v.versao, '65', a.ambiente, DATE '2021-04-05'
  FROM (VALUES ('1'), ('1.10'), ('1.20')) v (versao) CROSS JOIN (VALUES ('P'), ('H')) a (ambiente)
ON CONFLICT DO NOTHING;

INSERT INTO talmo_pdv.cliente (codigo_cliente, razao_social, tipo_pessoa, cnpj_cpf, endereco, numero, bairro,
  codigo_cidade, uf, cep, telefone, inscricao_estadual)
VALUES
  (1, 'CONSUMIDOR FINAL', 'F', NULL, NULL, NULL, NULL, 1, 'MS', NULL, NULL, NULL),
  (2, 'MARIA DA SILVA', 'F', '123.456.789-09', 'RUA 14 DE JULHO', '', 'CENTRO', 1, 'MS', '79002-333',
   '(67) 99123-4567', NULL),
  (3, 'JOSE PECUARISTA', 'F', '529.982.247-25', 'RUA DAS FLORES', '20', 'CENTRO', 1, 'MS', '79002-100', NULL,
   '283111222')
ON CONFLICT DO NOTHING;

INSERT INTO talmo_pdv.propriedade_rural (id_propriedade_rural, codigo_cliente, descricao, cnpj_propriedade,
  endereco, numero, bairro, codigo_cidade, uf, cep, telefone)
VALUES (1, 3, 'FAZENDA BOA VISTA', '33.444.555/0001-81', 'RODOVIA MS 162 KM 12', NULL, 'ZONA RURAL', 3, 'MS',
  '79170-000', '(67) 3272-1000')
ON CONFLICT DO NOTHING;

INSERT INTO talmo_pdv.classificacao_fiscal (id_classificacao_fiscal, codigo, cest) VALUES
  (1, '0201.30.00', NULL), (2, '1601.00.00', '17.077.00')
ON CONFLICT DO NOTHING;
INSERT INTO talmo_pdv.produto (codigo_produto, descricao, unidade, id_classificacao_fiscal) VALUES
  (1001, 'PICANHA BOVINA RESFRIADA', 'KG', 1), (1002, 'LINGUICA TOSCANA', 'UN', 2)
ON CONFLICT DO NOTHING;
INSERT INTO talmo_pdv.natureza_operacao (id_natureza_operacao, codigo, descricao) VALUES
  (1, '5102', 'VENDA DE MERCADORIA'), (2, '5405', 'VENDA DE MERCADORIA COM ST')
ON CONFLICT DO NOTHING;

INSERT INTO talmo_pdv.rede_cartao (id_rede_cartao, descricao) VALUES (1, 'REDE DEMONSTRACAO')
ON CONFLICT DO NOTHING;
INSERT INTO talmo_pdv.operadora_cartao (id_operadora_cartao, descricao, id_rede_cartao, cnpj_cpf) VALUES
  (1, 'MASTERCARD CREDITO', 1, '01.027.058/0001-91'), (2, 'ALELO REFEICAO', 1, '04.740.876/0001-25'),
  (3, 'ELO DEBITO', 1, '09.227.084/0001-75')
ON CONFLICT DO NOTHING;

UPDATE talmo_pdv.forma_pagamento SET desc_meio_pagamento_sefaz = descricao WHERE desc_meio_pagamento_sefaz IS NULL;
INSERT INTO talmo_pdv.forma_pagamento (codigo_forma_pagamento, descricao, codigo_forma_pgto_sefaz, ativo,
  desc_meio_pagamento_sefaz)
VALUES (4, 'CARTAO DE DEBITO', '04', 1, 'CARTAO DE DEBITO'), (9, 'VALE PRESENTE', '99', 1, 'VALE PRESENTE'),
  (16, 'DEPOSITO BANCARIO', '16', 1, 'DEPOSITO BANCARIO')
ON CONFLICT DO NOTHING;

INSERT INTO talmo_pdv.cupom (id_cupom, codigo_empresa, situacao, chave_acesso, sequencial_pdv, criacao_data,
  tipo_nota, id_modelo_documento_efd, serie, numero_cupom, serie_nfe, numero_documento, data_emissao,
  senha_chave_acesso, tipo_emissao_nfce, cpf, codigo_cliente, id_propriedade_rural, observacoes, valor_troco,
  email)
VALUES
  (3101, 1, 'D', '50261211222333000181650010000031011100031010', 1, TIMESTAMP '2026-12-01 10:15:00', 'NFCE', 65,
   '1', 3101, NULL, NULL, TIMESTAMP '2026-12-01 10:15:00', '10003101', 1, '12345678909', 2, NULL,
   'PEDIDO 3101 - CAIXA 01', 20.00, 'maria.silva@example.com'),
  (3102, 1, 'D', '50261211222333000181550020000031021100031020', 1, TIMESTAMP '2026-12-01 10:30:00', 'NFE', 55,
   '1', 3102, '2', 3102, TIMESTAMP '2026-12-01 10:30:00', '10003102', 1, '12345678909', 2, NULL, NULL, 0, NULL),
  (3103, 1, 'D', '50261211222333000181650010000031031100031031', 1, TIMESTAMP '2026-12-01 11:00:00', 'NFCE', 65,
   '1', 3103, NULL, NULL, TIMESTAMP '2026-12-01 11:00:00', '10003103', 1, '00000000000', 1, NULL, NULL, 0, NULL),
  (3104, 1, 'D', '50261211222333000181650010000031041100031047', 1, TIMESTAMP '2026-12-01 11:30:00', 'NFCE', 65,
   '1', 3104, NULL, NULL, TIMESTAMP '2026-12-01 11:30:00', '10003104', 1, '52998224725', 3, 1, NULL, 0, NULL)
ON CONFLICT DO NOTHING;

-- Each coupon's two items (the picanha at ICMS 12 %, the sausage under tax substitution paid before, 060).
INSERT INTO talmo_pdv.cupom_item (id_cupom_item, id_cupom, sequencial_ins, codigo_produto, id_natureza_operacao,
  quantidade, valor_unitario, valor_total, origem, icms_cst, icms_base, icms_aliquota, icms_valor, pis_cst,
  cofins_cst, ipi_cst, valor_aproximado_tributos, valor_total_tributos)
SELECT c.id_cupom * 10 + i.n, c.id_cupom, i.n, i.produto, i.natureza, i.qtde, i.unitario, i.total, 0, i.cst,
       i.base, i.aliquota, i.icms, '07', '07', NULL, i.aprox, i.aprox
  FROM talmo_pdv.cupom c
 CROSS JOIN (VALUES (1, 1001, 1, 1.2500, 79.9000, 99.88, '000', 99.88, 12.0, 11.99, 12.48),
                    (2, 1002, 2, 2.0000, 15.0600, 30.12, '060', 0, 0, 0, 3.76)) i (n, produto, natureza, qtde,
                    unitario, total, cst, base, aliquota, icms, aprox)
 WHERE c.id_cupom BETWEEN 3101 AND 3104
ON CONFLICT DO NOTHING;

-- 3101: 80.00 in cash for 60.00 (change 20.00) and 70.00 by Mastercard; the others paid in cash.
INSERT INTO talmo_pdv.cupom_recebimento (id_cupom_recebimento, id_cupom, codigo_forma_pagamento, valor,
  recebimento_enviado, origem, id_operadora_cartao, id_rede_cartao, administradora, autorizacao, tipo_pagamento)
VALUES
  (3101, 3101, 1, 60.00, 0, 'M', NULL, NULL, NULL, NULL, NULL),
  (3102, 3101, 3, 70.00, 0, 'M', 1, 1, 'MASTERCARD', '123456', 3),
  (3103, 3102, 1, 130.00, 0, NULL, NULL, NULL, NULL, NULL, NULL),
  (3104, 3103, 1, 130.00, 0, 'M', NULL, NULL, NULL, NULL, NULL),
  (3105, 3104, 1, 130.00, 0, 'M', NULL, NULL, NULL, NULL, NULL)
ON CONFLICT DO NOTHING;
