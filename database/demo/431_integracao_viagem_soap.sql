-- Company 1's trip export to the SOAP monitoring service at the fake_ravex_soap runner (port 8099, login
-- viagem.demo, FAKE_RAVEX_SOAP_SENHA=demo-viagem-2026). Trip 4311: two orders of one customer without place
-- (one delivery by its CNPJ) and an order at a place, three issued invoices with their items and batches;
-- trip 4312 transshipped under it; trip 4313 without sales region; trip 4314 for a refusal of the fake
-- (its --respostas). The NFe notes 4311-4314 stand for the trips' invoices in the manager ("Monitoramento").
UPDATE talmo_ven.parametros
   SET utiliza_monitoramento_viagem = 1, layout_integracao = 'R',
       web_service_url = 'http://127.0.0.1:8099/sivirafull/Service.asmx', web_service_usuario = 'viagem.demo',
       web_service_senha = 'demo-viagem-2026', codigo_cancelamento = 'CANC-DEMO', temperatura_minima = -2,
       temperatura_maxima = 4, tipo_monitoramento = 'REFRIGERADO'
 WHERE codigo_empresa = 1;

INSERT INTO talmo_ven.regiao_venda (sequencial_regiao_venda, descricao) VALUES (4311, 'CENTRO-OESTE');
INSERT INTO talmo_ven.pesagem (id_pesagem, peso_bruto) VALUES (4311, 18500.5);
INSERT INTO talmo_ven.unidade_medida (id_unidade_medida, descricao) VALUES (4311, 'QUILO');
UPDATE talmo_ven.produto SET id_unidade_medida = 4311 WHERE sequencial_produto IN (1031, 1032) AND id_unidade_medida IS NULL;

INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj, tipo_pessoa, telefone, email) VALUES
  (4311, 4311, 'TRANSPORTES MONITORADOS LTDA', '43.110.000/0001-57', 'J', '(67) 3311-4311', NULL),
  (4312, 4312, 'JOAO MOTORISTA', '529.982.247-25', 'F', '(67) 99931-4312', NULL),
  (4313, 4313, 'ATACADO PANTANAL', '43.130.000/0001-19', 'J', NULL, NULL),
  (4314, 4314, 'SUPERMERCADO SERRA', '43.140.000/0001-08', 'J', NULL, NULL),
  (4315, 4315, 'VENDAS DEMO', '43.120.000/0001-38', 'J', '(67) 3311-4315', 'vendas@demo.test');
INSERT INTO talmo_ven.transportadora (id_entidade, utiliza_sistema_monitoramento) VALUES (4311, 1);
INSERT INTO talmo_rh.funcionario (codigo_funcionario, id_entidade, nome) VALUES (4311, 4312, 'JOAO MOTORISTA');
INSERT INTO talmo_fin.representante (codigo_representante, id_entidade, razao_social) VALUES (4311, 4315, 'VENDAS DEMO');
INSERT INTO talmo_fin.cliente (codigo_cliente, id_entidade, codigo_empresa, razao_social, cgc, endereco, numero, bairro,
                               cidade, latitude, longitude) VALUES
  (4311, 4313, 1, 'ATACADO PANTANAL', '43.130.000/0001-19', 'AV AFONSO PENA', '4311', 'CENTRO', 'CAMPO GRANDE',
   '-20.4630', '-54.6160'),
  (4312, 4314, 1, 'SUPERMERCADO SERRA', '43.140.000/0001-08', 'RUA DA SERRA', '12', 'VILA', 'DOURADOS', NULL, NULL);
INSERT INTO talmo_fin.local_entrega (sequencial_local_entrega, codigo_cliente, codigo_local, endereco, numero, bairro,
                                     cidade, latitude, longitude) VALUES
  (4311, 4312, 3, 'AV MARCELINO PIRES', '900', 'CENTRO', 'DOURADOS', '-22.2210', '-54.8050');
INSERT INTO talmo_fro.equipamento (codigo_equipamento, descricao, numero_placa) VALUES (4311, 'TRUCK REFRIGERADO', 'SVR-4D31');

INSERT INTO talmo_ven.romaneio (sequencial_romaneio, codigo_empresa, codigo_veiculo, codigo_motorista, id_transportadora,
                                sequencial_regiao_venda, id_pesagem, status_monitoramento, transbordo_carga,
                                sequencial_romaneio_mestre) VALUES
  (4311, 1, 4311, 4311, 4311, 4311, 4311, 'P', 0, NULL),
  (4312, 1, 4311, 4311, 4311, 4311, NULL, 'P', 1, 4311),
  (4313, 1, 4311, 4311, 4311, NULL, NULL, 'P', 0, NULL),
  (4314, 1, 4311, 4311, 4311, 4311, NULL, 'P', 0, NULL);
INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, id_entidade, sequencial_romaneio,
                              ordem_carregamento, sequencial_local_entrega, codigo_representante, data_entrega) VALUES
  (4311, 1, 4311, 4313, 4311, 1, NULL, 4311, '2026-12-18 08:00:00'),
  (4312, 1, 4312, 4313, 4311, 1, NULL, 4311, '2026-12-18 09:30:00'),
  (4313, 1, 4313, 4314, 4311, 2, 4311, NULL, '2026-12-18 14:00:00'),
  (4314, 1, 4314, 4314, 4312, 3, NULL, NULL, NULL),
  (4315, 1, 4315, 4313, 4313, 1, NULL, NULL, NULL),
  (4316, 1, 4316, 4314, 4314, 1, NULL, NULL, NULL);
INSERT INTO talmo_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade, modo_expedicao,
                                   quantidade_peso, quantidade_faturar, quantidade_bruta) VALUES
  (4311, 4311, 1031, 10, 'A', 198, 10, NULL),
  (4312, 4311, 1032, 2, 'B', 36, 2, 37.5);
INSERT INTO talmo_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, sequencial_produto, peso, quantidade,
                                        tara_total, data_producao, data_validade) VALUES
  (4311, 4311, 1031, 100, 5, 2, '2026-12-01 00:00:00', '2027-03-01 00:00:00'),
  (4312, 4311, 1031, 98, 5, 2, '2026-12-02 00:00:00', '2027-03-02 00:00:00'),
  (4313, 4312, 1032, 0, 2, NULL, '2026-12-03 00:00:00', NULL);

INSERT INTO talmo_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, tipo_documento, numero_documento, serie, especie,
                                   situacao, valor_total, nome_dest) VALUES
  (4311, 1, 1, 4311, '1', 'NFE', 'A', 1000.50, 'ATACADO PANTANAL'),
  (4312, 1, 1, 4312, '1', 'NFE', 'A', 234.06, 'SUPERMERCADO SERRA'),
  (4313, 1, 1, 4313, '1', 'NFE', 'A', 50.00, 'ATACADO PANTANAL'),
  (4314, 1, 1, 4314, '1', 'NFE', 'A', 75.00, 'SUPERMERCADO SERRA');
INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, id_nota_fiscal, sequencial_romaneio,
                                  sequencial_pedido, situacao, peso_bruto, peso_liquido, valor_total, data_saida,
                                  observacoes_corpo) VALUES
  (4311, 1, 4311, '1', 4311, 4311, 4311, 'I', 236.5, 234, 1000.50, '2026-12-17 07:00:00', 'MANTER REFRIGERADO'),
  (4312, 1, 4312, '1', NULL, 4311, 4312, 'I', 40, 38, 100.00, '2026-12-17 07:00:00', NULL),
  (4313, 1, 4313, '1', 4312, 4311, 4313, 'I', 80, 78, 234.06, '2026-12-17 07:00:00', NULL),
  (4314, 1, 4314, '1', NULL, 4312, 4314, 'I', 10, 9, 50.00, '2026-12-17 07:00:00', NULL),
  (4315, 1, 4315, '1', 4313, 4313, 4315, 'I', 10, 9, 50.00, '2026-12-17 07:00:00', NULL),
  (4316, 1, 4316, '1', 4314, 4314, 4316, 'I', 15, 14, 75.00, '2026-12-17 07:00:00', NULL);
INSERT INTO talmo_ven.item_saida_produto (id_item_saida_produto, sequencial_nota_saida, sequencial_produto, quantidade,
                                          valor_unitario, peso) VALUES
  (4311, 4311, 1031, 10, 80.05, 198),
  (4312, 4311, 1032, 2, 100, 36),
  (4313, 4313, 1031, 4, 58.515, 78);
