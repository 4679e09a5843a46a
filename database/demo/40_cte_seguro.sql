-- The demo carrier's contract with the demo insurer, and a user entitled to authorise insurance.
UPDATE talmo_ven.transportadora SET sequencial_transportadora = id_entidade WHERE sequencial_transportadora IS NULL;
INSERT INTO talmo_ven.transportadora_seguro (id_transportadora_seguro, sequencial_transportadora, id_seguradora,
  numero_apolice, data_validade, valor_limite_apolice, valor_limite_fracionado) VALUES
  (1, 1, 1, 'APOL-2024-0001', DATE '2030-12-31', 500000.00, 100000.00);
SELECT setval('talmo_ven.sq_transportadora_seguro', 1);
INSERT INTO talmo_ven.parametros_usuario_fecham_via (usuario, codigo_empresa, permite_autorizar_seguro) VALUES
  ('CONFERENTE', 1, 1);
