-- The banks the payment modality window has a tab for, with their electronic-payment set-up, a default
-- bar-code type with the standard slip slices each, and one modality line per bank on the open demo titles.

INSERT INTO talmo_fin.banco (codigo_banco, nome_banco, banco_correspondente) VALUES
  (1, 'BANCO DO BRASIL S.A.', 0), (33, 'BANCO SANTANDER (BRASIL) S.A.', 0), (41, 'BANCO DO ESTADO DO RIO GRANDE DO SUL S.A.', 0),
  (237, 'BANCO BRADESCO S.A.', 0), (341, 'ITAU UNIBANCO S.A.', 0), (356, 'BANCO REAL S.A.', 0), (399, 'HSBC BANK BRASIL S.A.', 0),
  (409, 'UNIBANCO - UNIAO DE BANCOS BRASILEIROS S.A.', 0), (422, 'BANCO SAFRA S.A.', 0), (637, 'BANCO SOFISA S.A.', 0),
  (745, 'BANCO CITIBANK S.A.', 0), (756, 'BANCO COOPERATIVO DO BRASIL S.A. - BANCOOB', 0)
ON CONFLICT (codigo_banco) DO NOTHING;
UPDATE talmo_fin.banco
   SET leiaute_pagfor = 'CNAB 240',
       remessa_pagamento_eletronico = 'pagamentos/' || lpad(codigo_banco::text, 3, '0') || '/remessa'
 WHERE codigo_banco IN (1, 33, 41, 237, 341, 356, 399, 409, 422, 637, 745, 756);

INSERT INTO talmo_fin.tipo_codbar (id_tipo_codbar, codigo_banco, descricao, codigo_barra_padrao)
SELECT 350 + row_number() OVER (ORDER BY codigo_banco), codigo_banco, 'BOLETO PADRÃO FEBRABAN', 1
  FROM talmo_fin.banco
 WHERE codigo_banco IN (1, 33, 41, 237, 341, 356, 399, 409, 422, 637, 745, 756)
ON CONFLICT DO NOTHING;
-- Bar code: bank 1-3, currency 4, check digit 5, due factor 6-9, value 10-19, free field 20-44. Typed line:
-- bank 1-3, currency 4, due factor 34-37, value 38-47.
INSERT INTO talmo_fin.config_boleto (sequencial_config_boleto, id_tipo_codbar, codigo_banco, ordem, descricao,
                                     nome_campo, posicao, tamanho, tipo)
SELECT 35000 + (t.id_tipo_codbar - 350) * 100 + s.tipo * 10 + s.ordem, t.id_tipo_codbar, t.codigo_banco,
       s.ordem, s.descricao, s.nome_campo, s.posicao, s.tamanho, s.tipo
  FROM talmo_fin.tipo_codbar t
 CROSS JOIN (VALUES (1, 'Banco', 'CODIGO_BANCO', 1, 3, 0), (2, 'Moeda', 'MOEDA', 4, 1, 0),
                    (3, 'DV', 'DIGITO_CODIGO_BARRA', 5, 1, 0), (4, 'Fator Vencimento', 'FATOR_VENCIMENTO', 6, 4, 0),
                    (5, 'Valor', 'VALOR_DOCUMENTO', 10, 10, 0), (6, 'Campo Livre', 'CAMPO_LIVRE', 20, 25, 0),
                    (1, 'Banco', 'CODIGO_BANCO', 1, 3, 1), (2, 'Moeda', 'MOEDA', 4, 1, 1),
                    (3, 'Fator Vencimento', 'FATOR_VENCIMENTO', 34, 4, 1), (4, 'Valor', 'VALOR_DOCUMENTO', 38, 10, 1))
       AS s (ordem, descricao, nome_campo, posicao, tamanho, tipo)
 WHERE t.id_tipo_codbar BETWEEN 351 AND 362;
SELECT setval('talmo_fin.sq_tipo_codbar', 1000);
SELECT setval('talmo_fin.sq_config_boleto', 100000);

INSERT INTO talmo_rh.parametro_pagamento_inss (id_parametro_pagamento_inss, codigo, descricao) VALUES
  (351, '2100', 'EMPRESAS EM GERAL - CNPJ'), (352, '2003', 'SIMPLES - CNPJ');

-- One line per bank on the open titles of the demo company.
INSERT INTO talmo_fin.titulo_pagar_modalidade (id_titulo_pagar_modalidade, sequencial_titulo_pagar, valor, codigo_indice,
  codigo_banco_modalidade, modalidade_pagamento, descricao_modalidade, codigo_compensacao, razao_social_favorecido,
  tipo_pessoa_favorecido, cnpj_cpf_favorecido)
VALUES
  (351, 301, 1250.00, 1,   1, '01', 'Crédito em Conta Corrente', NULL, NULL, NULL, NULL),
  (352, 302, 1890.45, 1,  33, '03', 'DOC/TED', '018', NULL, NULL, NULL),
  (353, 302, 2000.00, 1,  41, '01', 'Crédito em Conta Corrente', '700', NULL, NULL, NULL),
  (354, 304,  780.00, 1, 237, '01', 'Crédito em Conta Corrente', NULL, NULL, NULL, NULL),
  (355, 306, 1150.00, 1, 341, '45', 'Pix Transferência', NULL, NULL, NULL, NULL),
  (356, 306, 1150.00, 1, 356, '01', 'Crédito em Conta Corrente', NULL, NULL, NULL, NULL),
  (357, 307,  420.10, 1, 399, '01', 'Crédito em Conta Corrente', NULL, NULL, NULL, NULL),
  (358, 308,  160.00, 1, 409, '02', 'Crédito em Conta Unibanco', NULL, NULL, NULL, NULL),
  (359, 308,  200.00, 1, 422, '03', 'Crédito em Conta Corrente', '03', NULL, NULL, NULL),
  (360, 308,  200.00, 1, 637, '01', 'Crédito em Conta Corrente', NULL, NULL, NULL, NULL),
  (361, 308,  200.00, 1, 745, '083', 'TED', NULL, NULL, NULL, NULL),
  (362, 308,  200.00, 1, 756, '01', 'Crédito em Conta Corrente', NULL, NULL, NULL, NULL);
SELECT setval('talmo_fin.sq_titulo_pagar_modalidade', 1000);
