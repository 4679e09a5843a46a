-- Transported documents of the demo: the NF-e of the CPF sender (CTe 1005) is keyed with a series of the
-- CPF range (920), as a person's NF-e is; a typing CTe of model 1 (1011) with a paper invoice picked up
-- elsewhere than at the sender's address, and one of model 99 (1012) with an other document. Both copy
-- CTe 1001 with its cargo, vehicles and driver.

UPDATE talmo_fis.cte_documento d
   SET nfe_chave_acesso = demonstracao.chave_acesso(50, c.data_emissao::date, c.remetente_cpf, 55, 920,
                                                    12340 + c.id_cte, 1, 20000000 + c.id_cte)
  FROM talmo_fis.cte c
 WHERE c.id_cte = d.id_cte AND c.id_cte = 5;

INSERT INTO talmo_mat.natureza_operacao (codigo_natureza_operacao, nome, operacao) VALUES
  (5101, 'VENDA DE PRODUCAO DO ESTABELECIMENTO', 'S') ON CONFLICT DO NOTHING;

INSERT INTO talmo_fis.cte
SELECT (jsonb_populate_record(c, jsonb_build_object(
          'id_cte', n.id_cte, 'numero_documento', 1000 + n.id_cte, 'remetente_modelo_documento', n.modelo,
          'observacoes_gerais', 'CTe de demonstração ' || (1000 + n.id_cte) || '.'))).*
  FROM talmo_fis.cte c
 CROSS JOIN (VALUES (11, 1), (12, 99)) n (id_cte, modelo)
 WHERE c.id_cte = 1;

INSERT INTO talmo_fis.cte_carga (id_cte_carga, id_cte, codigo_unidade_medida, tipo_medida, quantidade)
SELECT 2 * n.id_cte - 1 + row_number() OVER (PARTITION BY n.id_cte ORDER BY g.id_cte_carga) - 1, n.id_cte,
       g.codigo_unidade_medida, g.tipo_medida, g.quantidade
  FROM talmo_fis.cte_carga g CROSS JOIN (VALUES (11), (12)) n (id_cte)
 WHERE g.id_cte = 1;
INSERT INTO talmo_fis.cte_veiculo (id_cte_veiculo, id_cte, codigo_equipamento, placa_veiculo, uf, renavam, tara_kg,
  capacidade_kg, capacidade_m3, tipo_propriedade_veiculo, tipo_rodado)
SELECT 20 + 2 * (n.id_cte - 11) + row_number() OVER (PARTITION BY n.id_cte ORDER BY v.id_cte_veiculo), n.id_cte,
       v.codigo_equipamento, v.placa_veiculo, v.uf, v.renavam, v.tara_kg, v.capacidade_kg, v.capacidade_m3,
       v.tipo_propriedade_veiculo, v.tipo_rodado
  FROM talmo_fis.cte_veiculo v CROSS JOIN (VALUES (11), (12)) n (id_cte)
 WHERE v.id_cte = 1;
INSERT INTO talmo_fis.cte_motorista (id_cte_motorista, id_cte, codigo_motorista, cpf, nome)
SELECT n.id_cte, n.id_cte, m.codigo_motorista, m.cpf, m.nome
  FROM talmo_fis.cte_motorista m CROSS JOIN (VALUES (11), (12)) n (id_cte)
 WHERE m.id_cte = 1;

-- The paper invoice of the sender, its goods picked up at the sender's second warehouse; the declaration.
INSERT INTO talmo_fis.cte_documento (id_cte_documento, id_cte, modelo_documento, serie, numero, data_emissao,
  codigo_natureza_operacao, base_calculo_icms, aliquota_icms, valor_icms, base_calculo_icms_st, aliquota_icms_st,
  valor_icms_st, valor_total_produtos, valor_total, retirada_diferente, retirada_cnpj, retirada_razao_social,
  retirada_endereco, retirada_numero, retirada_bairro, retirada_cidade, retirada_uf, retirada_cidade_cod_ibge,
  retirada_cep, inscricao_estadual, cnpj)
SELECT 11, 11, '1', '1', '4521', current_date, 5101, 186000.00, 12.00, 22320.00, 0, 0, 0, 186000.00, 186000.00,
       1, '24.567.890/0002-67', 'FRIGORIFICO BOA CARNE S/A - ARMAZEM 2', 'RODOVIA BR-163 KM 256', 'S/N',
       'DISTRITO INDUSTRIAL', 'DOURADOS', 'MS', '5003702', '79800-000', e.rg_inscricao, e.cpf_cnpj
  FROM talmo_ven.entidade e WHERE e.id_entidade = 2;
INSERT INTO talmo_fis.cte_documento (id_cte_documento, id_cte, modelo_documento, numero, data_emissao, valor_total,
  data_previsao_entrega)
VALUES (12, 12, '99', '778', current_date, 186000.00, current_date + 3);
