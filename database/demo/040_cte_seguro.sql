-- The demo carrier's contract with the demo insurer, and a user entitled to authorise insurance.
UPDATE talmo_ven.transportadora SET sequencial_transportadora = id_entidade WHERE sequencial_transportadora IS NULL;
INSERT INTO talmo_ven.transportadora_seguro (id_transportadora_seguro, sequencial_transportadora, id_seguradora,
  numero_apolice, data_validade, valor_limite_apolice, valor_limite_fracionado) VALUES
  (1, 1, 1, 'APOL-2024-0001', DATE '2030-12-31', 500000.00, 100000.00);
SELECT setval('talmo_ven.sq_transportadora_seguro', 1);
INSERT INTO talmo_ven.parametros_usuario_fecham_via (usuario, codigo_empresa, permite_autorizar_seguro) VALUES
  ('CONFERENTE', 1, 1);

-- A sub-contracting category: its expenses go to the entities' current account with species and type.
INSERT INTO talmo_fin.especie_comissao (sequencial_especie_comissao, nome) VALUES (1, 'SUB-CONTRATACAO DE FRETE');
INSERT INTO talmo_fis.categoria_cte (id_categoria_cte, descricao, gerar_contas_receber, gerar_conta_corrente_entidade,
  documento_manual, sequencial_especie_comissao, sequencial_tipo_despesa) VALUES
  (11, 'FRETE SUB-CONTRATADO', 1, 1, 0, 1, 1);

-- Kinds of entity and the demo carrier's carrier relation (its sub-contracting expenses take kind 3).
INSERT INTO talmo_ven.tipo_entidade (id_tipo_entidade, descricao) VALUES
  (1, 'CLIENTE'), (2, 'FORNECEDOR'), (3, 'TRANSPORTADORA'), (7, 'OUTROS');
INSERT INTO talmo_ven.relacionamento_entidade (id_relacionamento_entidade, id_entidade, id_tipo_entidade) VALUES
  (1, 1, 3), (2, 1, 1);
SELECT setval('talmo_ven.sq_relacionamento_entidade', 2);
