-- The banks the payment modality window has a tab for, with their electronic-payment set-up (Bradesco on
-- "CNAB 240"), a default bar-code type with the standard slip slices each, statement histories of Banco do
-- Brasil and Bradesco, and two financial products, one linked to Banco do Brasil.

INSERT INTO talmo_fin.banco (codigo_banco, nome_banco, banco_correspondente, home_page) VALUES
  (1, 'BANCO DO BRASIL S.A.', 0, 'www.bb.com.br'), (33, 'BANCO SANTANDER (BRASIL) S.A.', 0, NULL),
  (41, 'BANCO DO ESTADO DO RIO GRANDE DO SUL S.A.', 0, NULL), (237, 'BANCO BRADESCO S.A.', 0, 'www.bradesco.com.br'),
  (341, 'ITAU UNIBANCO S.A.', 0, 'www.itau.com.br'), (356, 'BANCO REAL S.A.', 0, NULL),
  (399, 'HSBC BANK BRASIL S.A.', 0, NULL), (409, 'UNIBANCO - UNIAO DE BANCOS BRASILEIROS S.A.', 0, NULL),
  (422, 'BANCO SAFRA S.A.', 0, NULL), (637, 'BANCO SOFISA S.A.', 0, NULL), (745, 'BANCO CITIBANK S.A.', 0, NULL),
  (756, 'BANCO COOPERATIVO DO BRASIL S.A. - BANCOOB', 0, NULL)
ON CONFLICT (codigo_banco) DO UPDATE SET home_page = coalesce(talmo_fin.banco.home_page, excluded.home_page);
UPDATE talmo_fin.banco
   SET leiaute_pagfor = 'CNAB 240',
       remessa_pagamento_eletronico = 'pagamentos/' || lpad(codigo_banco::text, 3, '0') || '/remessa',
       retorno_pagamento_eletronico = 'pagamentos/' || lpad(codigo_banco::text, 3, '0') || '/retorno',
       numero_inicial_remessa_pagfor = 1
 WHERE codigo_banco IN (1, 33, 41, 237, 341, 356, 399, 409, 422, 637, 745, 756);
UPDATE talmo_fin.banco SET codigo_ispb = '00000000' WHERE codigo_banco = 1;
UPDATE talmo_fin.banco SET codigo_ispb = '60746948' WHERE codigo_banco = 237;
UPDATE talmo_fin.banco SET codigo_ispb = '60701190' WHERE codigo_banco = 341;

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

-- Histories of the statements: credit and debit species and histories, then the statement texts.
INSERT INTO talmo_fin.especie_movimento (codigo_especie_movimento, descricao, tipo) VALUES
  (1, 'DEPOSITO', 'C'), (9, 'TARIFA', 'D'), (335, 'PAGAMENTO', 'D')
ON CONFLICT DO NOTHING;
INSERT INTO talmo_fin.historico_bancario (codigo_historico_bancario, descricao, codigo_especie_movimento) VALUES
  (335, 'TARIFA BANCARIA', 9), (336, 'PAGAMENTO A FORNECEDOR', 335), (337, 'DEPOSITO EM CONTA', 1)
ON CONFLICT DO NOTHING;
INSERT INTO talmo_fin.historico_conciliacao_extrato (id_histor_conciliacao_extrato, codigo_banco,
  historico_correspondente, codigo_historico_bancario, codigo_historico_bancario_deb, atualiza_extrato,
  forma_busca_hist_bancario) VALUES
  (351, 1, 'TAR PACOTE SERVICOS', NULL, 335, 1, 1), (352, 1, 'DEPOSITO ONLINE', 337, NULL, 1, 0),
  (353, 237, 'PAGTO FORNECEDOR', NULL, 336, 1, 1);
SELECT setval('talmo_fin.sq_histor_conciliacao_extrato', 1000);

INSERT INTO talmo_fin.produto_financeiro (id_produto_financeiro, descricao) VALUES
  (351, 'CONTA GARANTIDA'), (352, 'CAPITAL DE GIRO')
ON CONFLICT DO NOTHING;
INSERT INTO talmo_fin.banco_produto_financeiro (id_banco_produto_financeiro, id_produto_financeiro, codigo_banco)
VALUES (351, 351, 1);
SELECT setval('talmo_fin.sq_produto_financeiro', 1000);
SELECT setval('talmo_fin.sq_banco_produto_financeiro', 1000);
