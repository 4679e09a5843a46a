-- Expense types of the complements; two toll vouchers of the typing CTe 1001; a typing complement of values
-- (1013) of the authorised CTe 1004, copied from CTe 1001 with its vehicles, driver and NF-e, whose
-- complement row carries two components.
INSERT INTO talmo_fro.tipo_despesa (sequencial_tipo_despesa, descricao) VALUES
  (2, 'DESCARGA'), (3, 'REENTREGA'), (4, 'PERNOITE') ON CONFLICT DO NOTHING;

INSERT INTO talmo_fis.cte_vale_pedagio (id_cte_vale_pedagio, id_cte, cnpj_fornecedor, numero_comprovante,
  cnpj_pagamento, valor_vale_pedagio, tipo, combinacao_veicular) VALUES
  (1, 1, '12345678000195', 'VP-0001001', '24567890000186', 86.40, '01', '07'),
  (2, 1, '12345678000195', 'VP-0001002', '24567890000186', 43.20, '03', NULL);

INSERT INTO talmo_fis.cte
SELECT (jsonb_populate_record(c, jsonb_build_object(
          'id_cte', 13, 'numero_documento', 1013, 'tipo_cte', 1, 'valor_prestacao_servico_total', 180.00,
          'valor_prestacao_serv_receber', 180.00, 'icms_base_calculo', 180.00,
          'chave_acesso_complemento', (SELECT chave_acesso FROM talmo_fis.cte WHERE id_cte = 4),
          'observacoes_gerais', 'Complemento de descarga e reentrega do CTe 1004.'))).*
  FROM talmo_fis.cte c
 WHERE c.id_cte = 1;
INSERT INTO talmo_fis.cte_veiculo (id_cte_veiculo, id_cte, codigo_equipamento, placa_veiculo, uf, renavam, tara_kg,
  capacidade_kg, capacidade_m3, tipo_propriedade_veiculo, tipo_rodado)
SELECT 60 + row_number() OVER (ORDER BY v.id_cte_veiculo), 13, v.codigo_equipamento, v.placa_veiculo, v.uf,
       v.renavam, v.tara_kg, v.capacidade_kg, v.capacidade_m3, v.tipo_propriedade_veiculo, v.tipo_rodado
  FROM talmo_fis.cte_veiculo v
 WHERE v.id_cte = 1;
INSERT INTO talmo_fis.cte_motorista (id_cte_motorista, id_cte, codigo_motorista, cpf, nome)
SELECT 13, 13, m.codigo_motorista, m.cpf, m.nome FROM talmo_fis.cte_motorista m WHERE m.id_cte = 1;
INSERT INTO talmo_fis.cte_documento (id_cte_documento, id_cte, nfe_chave_acesso, modelo_documento,
  inscricao_estadual, cnpj)
SELECT 13, 13, d.nfe_chave_acesso, d.modelo_documento, d.inscricao_estadual, d.cnpj
  FROM talmo_fis.cte_documento d
 WHERE d.id_cte = 1;

INSERT INTO talmo_fis.cte_complemento (id_cte_complemento, id_cte, chave_acesso_complemento, valor, cst_icms,
  base_calculo_icms, aliquota_icms, valor_icms, simples_nacional_icms)
SELECT 2, 13, chave_acesso, 180.00, '00', 180.00, 12.00, 21.60, 0 FROM talmo_fis.cte WHERE id_cte = 4;
INSERT INTO talmo_fis.cte_complemento_componente (id_cte_complemento_componente, id_cte_complemento,
  sequencial_tipo_despesa, valor) VALUES (2, 2, 2, 120.00), (3, 2, 3, 60.00);
