-- Bank receipts: the credit species, the receipt history with its species, a bank type with the BB account
-- as default and the company's receipt history.
INSERT INTO talmo_fin.especie_movimento (codigo_especie_movimento, descricao, tipo) VALUES
  (1, 'DEPOSITO', 'C'), (2, 'CREDITO EM CONTA', 'C'), (9, 'TARIFA', 'D');
INSERT INTO talmo_fin.historico_bancario (codigo_historico_bancario, descricao, codigo_especie_movimento,
  permite_alterar_especie) VALUES
  (101, 'RECEBIMENTO DE TITULOS', 1, 1), (102, 'CREDITO DE COBRANCA', 2, 0);
INSERT INTO talmo_fin.tipo_baixa (codigo_tipo_baixa, descricao, tipo, receber, sequencial_conta_corrente,
  permite_alterar_conta, codigo_historico_bancario, permite_alterar_historico) VALUES
  ('BB', 'BANCO DO BRASIL', 'B', 1, 1, 1, 101, 1)
ON CONFLICT DO NOTHING;
UPDATE talmo_fin.tipo_baixa SET receber = 1, codigo_historico_bancario = 101 WHERE codigo_tipo_baixa = 'BC';
UPDATE talmo_fis.empresa SET codigo_historico_recebimento = 101 WHERE codigo_empresa = 1;
UPDATE talmo.config_talmo SET gera_doc_sequencial_bancario = 0, utiliza_empresa_local = 1;
