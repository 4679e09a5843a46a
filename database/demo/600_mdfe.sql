-- Two demo manifests of the carrier (company 1), closed for emission and in typing, keyed for today:
-- 601 unloads CTe 1002 in Sao Paulo and an NFe in Campinas, with a complete CIOT, an insurance with two
-- endorsements (one blank), a freight payment by PIX in two instalments and trailers 2 and 4;
-- 602 carries CTe 1004 to Rio de Janeiro with a toll voucher, no CIOT and two contractors.

INSERT INTO talmo_pdv.nota_tecnica_vigencia (codigo, versao, modelo, ambiente, data_inicio)
SELECT n.codigo, n.versao, '58', a.ambiente, n.data_inicio
  FROM (VALUES ('2021.001', '1.01', DATE '2021-06-01'), ('2021.002', '1.02', DATE '2021-11-03'),
               ('2022.001', '1', DATE '2022-10-03')) n (codigo, versao, data_inicio)
 CROSS JOIN (VALUES ('P'), ('H')) a (ambiente);

INSERT INTO talmo_fis.classificacao_fiscal (id_classificacao_fiscal, codigo_ncm, descricao) VALUES
  (1, '0201.30.00', 'CARNES DESOSSADAS DE BOVINO, FRESCAS OU REFRIGERADAS');

INSERT INTO talmo_fis.mdfe (id_mdfe, codigo_empresa, modelo_codigo_documento, serie, numero_mdfe, situacao,
  situacao_fechamento, forma_emissao, tipo_emitente, emitente_id_entidade, emitente_razao_social, emitente_cnpj,
  data_emissao, total_valor_mercadoria_transp, qtd_cte, qtd_nfe, qtd_ct, qtd_nf, chave_acesso, tipo_ambiente,
  tipo_transportador, modalidade_transporte, processo_emissao, processo_emissao_versao, uf_carregamento_inicial,
  uf_descarregamento_final, total_unidade_medida_carga, total_peso_bruto_carga, informacao_complementar,
  tipo_carga, produto_predominante, cean, id_classificacao_fiscal, cep_inicial, cep_final, rntrc,
  veiculo1_codigo, veiculo1_placa, veiculo1_tara, veiculo1_capacidade_kg, veiculo1_capacidade_m3,
  veiculo1_tipo_rodado, veiculo1_tipo_carroceria, veiculo1_uf)
SELECT d.id, 1, '58', 1, d.id, 'D', 'F', 1, 1, 1, 'TRANSPORTES DEMONSTRACAO LTDA', '11.222.333/0001-81',
       date_trunc('minute', localtimestamp(0)), d.valor, d.qtd_cte, d.qtd_nfe, 0, 0,
       demonstracao.chave_acesso(50, current_date, '11.222.333/0001-81', 58, 1, d.id, 1, d.id), 2,
       NULL, 1, 0, 'TALMO 1.0', 'MS', d.uf_fim, '01', d.peso, 'MANIFESTO DE DEMONSTRACAO',
       5, 'CARNE BOVINA RESFRIADA', 'SEM GTIN', 1, '79002-000', d.cep_fim, '12345678',
       'V001', 'ABC1D23', 8500, 15000, 60, '03', '02', 'MS'
  FROM (VALUES (601, 152500.00 + 186000.00, 1, 1, 'SP', 4320.5, '13015-100'),
               (602, 201750.00, 1, 0, 'RJ', 5100, '20040-020')) d (id, valor, qtd_cte, qtd_nfe, uf_fim, peso, cep_fim);

-- Trailers 2 and 4 of manifest 601 (4 of another owner).
UPDATE talmo_fis.mdfe
   SET veiculo2_codigo = 'R002', veiculo2_placa = 'DEF4G56', veiculo2_tara = 6200, veiculo2_capacidade_kg = 25000,
       veiculo2_capacidade_m3 = 80, veiculo2_tipo_carroceria = '02', veiculo2_uf = 'MS',
       veiculo4_codigo = 'R004', veiculo4_placa = 'HIJ7K89', veiculo4_tara = 5900, veiculo4_capacidade_kg = 24000,
       veiculo4_capacidade_m3 = 75, veiculo4_tipo_carroceria = '02', veiculo4_uf = 'PR',
       veiculo4_outro_proprietario = 1, veiculo4_proprietario_tipo = 'J',
       veiculo4_proprietario_cpf_cnpj = '71.567.890/0001-66', veiculo4_proprietario_rntc = '87654321',
       veiculo4_proprietario_nome = 'LOCADORA DE CARRETAS LTDA', veiculo4_proprietario_ie = '9012345678',
       veiculo4_proprietario_uf = 'PR'
 WHERE id_mdfe = 601;

INSERT INTO talmo_fis.mdfe_local_carregamento (id_mdfe_local_carregamento, id_mdfe, municipio_codigo, municipio_nome)
VALUES (1, 601, 5002704, 'CAMPO GRANDE'), (2, 602, 5002704, 'CAMPO GRANDE');
INSERT INTO talmo_fis.mdfe_uf_percurso (id_mdfe_uf_percurso, id_mdfe, uf) VALUES (1, 602, 'SP');
INSERT INTO talmo_fis.mdfe_lacre (id_mdfe_lacre, id_mdfe, lacre) VALUES (1, 601, 'LC-000601');

-- CTe 1002 in Sao Paulo (listed first), the sale 2001 in Campinas; CTe 1004 in Rio de Janeiro.
INSERT INTO talmo_fis.mdfe_documento (id_mdfe_documento, id_mdfe, id_cte, id_nota_fiscal, modelo_tipo,
  municipio_descarregamento_id)
VALUES (1, 601, 2, NULL, 1, 3), (2, 601, NULL, 2001, 3, 4), (3, 602, 4, NULL, 1, 9);

INSERT INTO talmo_fis.mdfe_ciot (id_mdfe_ciot, id_mdfe, registro_ciot, cnpj_responsavel_ciot)
VALUES (1, 601, '123456789012', '11222333000181');
INSERT INTO talmo_fis.mdfe_motorista (id_mdfe_motorista, id_mdfe, nome, cpf)
VALUES (1, 601, 'JOAO DA SILVA', '52998224725'), (2, 602, 'PEDRO SOUZA', '11144477735');

INSERT INTO talmo_fis.mdfe_seguro (id_mdfe_seguro, id_mdfe, responsavel_seguro, id_seguradora, numero_apolice,
  cnpj_responsavel)
VALUES (1, 601, 4, 1, 'AP-2026-0601', '11222333000181');
INSERT INTO talmo_fis.mdfe_seguro_averbacao (id_mdfe_seguro_averbacao, id_mdfe_seguro, numero_averbacao)
VALUES (1, 1, '06010000000000000001'), (2, 1, '   ');

INSERT INTO talmo_fis.mdfe_vale_pedagio (id_mdfe_vale_pedagio, id_mdfe, vale_pedagio_fornecedor_cnpj,
  vale_pedagio_responsavel_cnpj, vale_pedagio_num_comprovante, valor, tipo, combinacao_veicular)
VALUES (1, 602, '12345678000195', '11222333000181', '6020000001', 186.40, '01', 6);
INSERT INTO talmo_fis.mdfe_contratante (id_mdfe_contratante, id_mdfe, cpf_contratante, cnpj_contratante,
  nome_contratante, id_estrangeiro, numero_contrato, valor_global_contrato)
VALUES (1, 602, NULL, '24567890000186', 'FRIGORIFICO BOA CARNE S/A', NULL, 'CT-602', 5100.00),
       (2, 602, '52998224725', NULL, 'MARIA OLIVEIRA', NULL, NULL, NULL);

INSERT INTO talmo_fis.mdfe_pagamento_frete (id_mdfe_pagamento_frete, id_mdfe, id_responsavel_pagamento,
  valor_contrato, transporte_alto_desempenho, tipo_pagamento, chave_pix, codigo_banco, agencia, digito_agencia,
  cnpj_epef, valor_adiantamento, permite_antecipar_adiantamento, antecipacao_parcela)
VALUES (1, 601, 2, 4320.00, 0, 1, 'fiscal@transdemo.com.br', '001', '1234', '5', NULL, 1000.00, 1, 0),
       (2, 602, 2, 5100.00, NULL, 0, NULL, '237', '0456', '1', NULL, NULL, NULL, NULL);
INSERT INTO talmo_fis.mdfe_componentes_pag_frete (id_mdfe_componentes_pag_frete, id_mdfe_pagamento_frete,
  tipo_componente, valor_componente)
VALUES (1, 1, '01', 120.00), (2, 1, '99', 4200.00), (3, 2, '99', 5100.00);
-- The later instalment is typed first.
INSERT INTO talmo_fis.mdfe_pagamento_prazo (id_mdfe_pagamento_prazo, id_mdfe_pagamento_frete, data_vencimento,
  valor_contrato)
VALUES (1, 1, current_date + 30, 1660.00), (2, 1, current_date + 15, 1660.00);

SELECT setval(s, 100) FROM unnest(ARRAY['talmo_fis.sq_mdfe_documento', 'talmo_fis.sq_mdfe_seguro',
  'talmo_fis.sq_mdfe_seguro_averbacao', 'talmo_fis.sq_mdfe_local_carregamento', 'talmo_fis.sq_mdfe_uf_percurso',
  'talmo_fis.sq_mdfe_lacre', 'talmo_fis.sq_mdfe_ciot', 'talmo_fis.sq_mdfe_motorista', 'talmo_fis.sq_mdfe_vale_pedagio',
  'talmo_fis.sq_mdfe_contratante', 'talmo_fis.sq_mdfe_pagamento_frete', 'talmo_fis.sq_mdfe_componentes_pag_frete',
  'talmo_fis.sq_mdfe_pagamento_prazo', 'talmo_fis.sq_classificacao_fiscal']) s;
