-- The authorised CTe 1004 as the source a complement, annulment or substitute CTe is loaded from: besides its
-- cargo, NF-e, services, insurance, vehicles, driver and route, a paper invoice with every column, a toll
-- voucher, a sub-contracting expense and a complement row. The complement 1013 being typed refers to it in
-- its referenced and complemented keys; loading it copies 1004's data.

INSERT INTO talmo_fis.cte_documento (id_cte_documento, id_cte, nfe_chave_acesso, nfe_pin, modelo_documento, serie,
  numero, data_emissao, codigo_natureza_operacao, base_calculo_icms, aliquota_icms, valor_icms, base_calculo_icms_st,
  aliquota_icms_st, valor_icms_st, valor_total_produtos, valor_total, retirada_diferente, retirada_cnpj,
  retirada_razao_social, retirada_endereco, retirada_numero, retirada_bairro, retirada_cidade, retirada_uf,
  retirada_cidade_cod_ibge, retirada_cep, inscricao_estadual, cnpj, data_previsao_entrega)
SELECT 401, 4, NULL, '123456789', '1', '2', '8810', current_date, 5101, 15000.00, 12.00, 1800.00, 2000.00, 17.00,
       340.00, 15000.00, 15340.00, 1, '24.567.890/0002-67', 'FRIGORIFICO BOA CARNE S/A - ARMAZEM 2',
       'RODOVIA BR-163 KM 256', 'S/N', 'DISTRITO INDUSTRIAL', 'DOURADOS', 'MS', '5003702', '79800-000',
       e.rg_inscricao, e.cpf_cnpj, current_date + 2
  FROM talmo_ven.entidade e WHERE e.id_entidade = 2;

INSERT INTO talmo_fis.cte_vale_pedagio (id_cte_vale_pedagio, id_cte, cnpj_fornecedor, numero_comprovante,
  cnpj_pagamento, valor_vale_pedagio, tipo, combinacao_veicular)
VALUES (401, 4, '04.088.208/0001-65', '77120034', '24.567.890/0001-86', 186.40, '01', '02');

INSERT INTO talmo_fis.cte_complemento (id_cte_complemento, id_cte, chave_acesso_complemento, valor, cst_icms,
  base_calculo_icms, aliquota_icms, valor_icms)
SELECT 401, 4, chave_acesso, 120.00, '00', 120.00, 12.00, 14.40 FROM talmo_fis.cte WHERE id_cte = 7;

INSERT INTO talmo_ven.conta_corrente_entidade (id_conta_corrente_entidade, data_criacao, usuario, origem, id_entidade,
  id_tipo_entidade, data, sequencial_especie_comissao, documento, valor, sequencial_tipo_despesa, codigo_empresa,
  tipo, id_cte)
VALUES (401, current_date, 'DEMO', 'C', 9, 3, current_date, 1, '1004', 3400.00, 1, 1, 'D', 4);

-- The typing complement 1013 of CTe 1004 refers to it in both keys.
UPDATE talmo_fis.cte
   SET chave_acesso_referenciado = (SELECT chave_acesso FROM talmo_fis.cte WHERE id_cte = 4)
 WHERE id_cte = 13;

-- The trip's substitute 1023 holds, as the substitution process gives it, the replaced CTe's key as the
-- replaced key and as the key of the CT-e its option names (its copied flags select that option).
UPDATE talmo_fis.cte
   SET ctesub_ch_acesso_cte_original = chave_acesso_referenciado, ctesub_ch_acesso_cte = chave_acesso_referenciado
 WHERE id_cte = 23;

SELECT setval('talmo_fis.sq_cte_vale_pedagio', greatest(401, (SELECT max(id_cte_vale_pedagio) FROM talmo_fis.cte_vale_pedagio)));
SELECT setval('talmo_fis.sq_cte_complemento', greatest(401, (SELECT max(id_cte_complemento) FROM talmo_fis.cte_complemento)));
SELECT setval('talmo_ven.sq_conta_corrente_entidade',
              greatest(401, (SELECT max(id_conta_corrente_entidade) FROM talmo_ven.conta_corrente_entidade)));
