-- Cost distribution of the demo payable titles: the demo user's cost objects and the commitment links of company
-- 1, accounting histories, two distribution templates, the rows of DSP-0101, and a purchase invoice entered after
-- the date from which invoice titles follow the invoice's distribution, with its title (without rows yet).

INSERT INTO talmo_ger.empenho (codigo_empenho, descricao, codigo_grupo_empenho, ativo, tipo_empenho_financeiro) VALUES
  (4102, 'COMBUSTIVEIS E LUBRIFICANTES', 2, 1, 1),
  (4103, 'MANUTENCAO DE FROTA', 2, 1, 1)
ON CONFLICT DO NOTHING;
INSERT INTO talmo_ger.objeto_custo (codigo_objeto_custo, descricao, ativo) VALUES
  (10, 'ADMINISTRACAO', 1), (20, 'FROTA PROPRIA', 1), (30, 'FILIAL CAMPINAS', 1)
ON CONFLICT DO NOTHING;
INSERT INTO talmo_ger.empenho_conta (codigo_empenho, codigo_empresa, codigo_objeto_custo) VALUES
  (4101, 1, 10), (4101, 1, 30), (4101, 1, 0), (4102, 1, 20), (4103, 1, 20), (4103, 1, 30)
ON CONFLICT DO NOTHING;
INSERT INTO talmo_ger.objeto_custo_funcionario (codigo_objeto_custo, codigo_funcionario) VALUES (10, 1), (20, 1), (30, 1)
ON CONFLICT DO NOTHING;
UPDATE talmo_rh.funcionario SET permite_excluir_distrib_fin = 1, alterar_distribuicao = 1 WHERE codigo_funcionario = 1;

INSERT INTO talmo_fis.historico (id_historico, codigo_historico, descricao) VALUES
  (1, 101, 'PAGAMENTO A FORNECEDOR'), (2, 102, 'DESPESA COM FROTA')
ON CONFLICT DO NOTHING;

INSERT INTO talmo_ger.tabela_rateio (id_tabela_rateio, descricao) VALUES
  (1, 'FROTA 70/30'), (2, 'ADMINISTRATIVO INTEGRAL')
ON CONFLICT DO NOTHING;
INSERT INTO talmo_ger.tabela_rateio_item (id_tabela_rateio_item, id_tabela_rateio, codigo_empenho, codigo_objeto_custo,
  percentual) VALUES
  (1, 1, 4102, 20, 70), (2, 1, 4103, 30, 30), (3, 2, 4101, 10, 100)
ON CONFLICT DO NOTHING;

INSERT INTO talmo_fin.custo_titulo_pagar (id_custo_titulo_pagar, sequencial_titulo_pagar, codigo_empenho,
  codigo_objeto_custo, valor, origem, observacao, id_historico) VALUES
  (31001, 301, 4101, 10, 1000.00, 'M', 'MATERIAL DA SEDE', 1),
  (31002, 301, 4101, 30, 200.00, 'M', NULL, NULL)
ON CONFLICT DO NOTHING;

UPDATE talmo.config_talmo SET data_sistema_custo_ne = current_date - 30;
INSERT INTO talmo_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, nota_entrada, especie, serie, valor_total,
  origem, data_entrada) VALUES
  (31001, 1, 88123, 'NF', '1', 900.00, 'M', current_date - 2)
ON CONFLICT DO NOTHING;
INSERT INTO talmo_mat.custo_nota_entrada (id_custo_nota_entrada, sequencial_nota_entrada, codigo_empenho,
  codigo_objeto_custo, valor) VALUES
  (1, 31001, 4102, 20, 600.00), (2, 31001, 4103, 30, 300.00)
ON CONFLICT DO NOTHING;
INSERT INTO talmo_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local, codigo_fornecedor,
  numero_titulo, numero_titulo_banco, sequencial_especie_titulo, origem, data_emissao, data_vencimento_original,
  data_vencimento, valor, codigo_indice, multa, mora_diaria, valor_pago, situacao_aprovacao, usuario_criacao,
  sequencial_nota_entrada)
SELECT 310, 1, 1, 3001, 'NF-88123', '.', 302, 'M', current_date - 2, current_date + 28, current_date + 28, 900.00, 1,
       0, 0, 0, 'N', upper(session_user::text), 31001
 WHERE NOT EXISTS (SELECT 1 FROM talmo_fin.titulo_pagar WHERE sequencial_titulo_pagar = 310);

SELECT setval('talmo_fin.sq_custo_titulo_pagar',
              greatest((SELECT max(id_custo_titulo_pagar) FROM talmo_fin.custo_titulo_pagar), 1));
