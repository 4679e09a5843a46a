-- What the demo needs to write the TX2 text of its CTe: the technician responsible for the system, the key
-- of the CTe released for emission (1002), and a complement of values (1010) of the authorised CTe 1004,
-- released for emission, with its complemented CTe and a value component.

UPDATE talmo_nfe.parametros
   SET envia_hash_resp_tecnico = 0, cnpj_resp_tecnico = '11.222.333/0001-81',
       nome_resp_tecnico = 'SUPORTE FISCAL TRANSDEMO', email_resp_tecnico = 'suporte@transdemo.com.br',
       fone_resp_tecnico = '6733210001'
 WHERE codigo_empresa = 1;

UPDATE talmo_fis.cte
   SET observacoes_fisco = 'ICMS recolhido conforme regime normal.'
 WHERE id_cte = 2;

INSERT INTO talmo_fis.cte
SELECT (jsonb_populate_record(c, jsonb_build_object(
          'id_cte', 10, 'numero_documento', 1010, 'tipo_cte', 1, 'valor_prestacao_servico_total', 350.00,
          'valor_prestacao_serv_receber', 350.00, 'icms_base_calculo', 350.00, 'icms_valor', 42.00,
          'chave_acesso_complemento', (SELECT chave_acesso FROM talmo_fis.cte WHERE id_cte = 4),
          'observacoes_gerais', 'Complemento de estadia do CTe 1004.'))).*
  FROM talmo_fis.cte c
 WHERE c.id_cte = 2;

UPDATE talmo_fis.cte
   SET chave_acesso = demonstracao.chave_acesso(50, data_emissao::date, emitente_cnpj, 57, serie::integer,
                                                numero_documento::bigint, forma_emissao::integer, 10000000 + id_cte)
 WHERE id_cte IN (2, 10);
UPDATE talmo_fis.cte SET chave_acesso_dv = right(chave_acesso, 1)::integer WHERE id_cte IN (2, 10);

INSERT INTO talmo_fro.tipo_despesa (sequencial_tipo_despesa, descricao) VALUES (1, 'ESTADIA');
INSERT INTO talmo_fis.cte_complemento (id_cte_complemento, id_cte, chave_acesso_complemento, valor, cst_icms,
  base_calculo_icms, aliquota_icms, valor_icms)
SELECT 1, 10, chave_acesso, 350.00, '00', 350.00, 12.00, 42.00 FROM talmo_fis.cte WHERE id_cte = 4;
INSERT INTO talmo_fis.cte_complemento_componente (id_cte_complemento_componente, id_cte_complemento,
  sequencial_tipo_despesa, valor) VALUES (1, 1, 1, 350.00);

-- The complement carries the parties' vehicles, driver and NF-e as the CTe it was typed from; its text
-- leaves them out.
INSERT INTO talmo_fis.cte_documento (id_cte_documento, id_cte, nfe_chave_acesso, modelo_documento, inscricao_estadual, cnpj)
SELECT 10, 10, nfe_chave_acesso, modelo_documento, inscricao_estadual, cnpj FROM talmo_fis.cte_documento WHERE id_cte = 2;
INSERT INTO talmo_fis.cte_veiculo (id_cte_veiculo, id_cte, codigo_equipamento, placa_veiculo, uf, renavam, tara_kg,
  capacidade_kg, capacidade_m3, tipo_propriedade_veiculo, tipo_rodado)
SELECT 18 + row_number() OVER (ORDER BY id_cte_veiculo), 10, codigo_equipamento, placa_veiculo, uf, renavam, tara_kg,
       capacidade_kg, capacidade_m3, tipo_propriedade_veiculo, tipo_rodado
  FROM talmo_fis.cte_veiculo WHERE id_cte = 2;
INSERT INTO talmo_fis.cte_motorista (id_cte_motorista, id_cte, codigo_motorista, cpf, nome)
SELECT 10, 10, codigo_motorista, cpf, nome FROM talmo_fis.cte_motorista WHERE id_cte = 2;

SELECT setval('talmo_fis.sq_cte_complemento', 1);
SELECT setval('talmo_fis.sq_cte_complemento_componente', 1);
