-- Company 4's route-planner road at the fake trip-monitoring runner (API 48): the orders' registration and the
-- route-planner return's resources (the return asks from 01/12/2026 08:00:00). Orders 4301 (everything
-- already known to Ravex), 4302 (delivered at a place with a state id only), 4303 (a customer of a type Ravex
-- does not know yet); order 4304 cancelled; order 4305 of company 1. Fleet equipment 4301 "RTZ-1D23", active,
-- with its fleet type and owner.
INSERT INTO talmo_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure,
                                          resolve_automatico, ponteiro_integracao) VALUES
  (4809, 48, 'obterEstado', '/estado/:pais/:sigla', 0, NULL),
  (4810, 48, 'obterCidade', '/estado/:estadoId/cidade/:nome', 0, NULL),
  (4811, 48, 'enviarGrupoReferencia', '/grupo-referencia', 0, NULL),
  (4812, 48, 'enviarPontoReferencia', '/ponto-referencia', 0, NULL),
  (4813, 48, 'enviarProdutos', '/produto', 0, NULL),
  (4814, 48, 'enviarPedido', '/pedido', 0, NULL),
  (4815, 48, 'enviarItensPedido', '/pedido/:id_pedido/item', 0, NULL),
  (4816, 48, 'obterRotas', '/roteirizacao?', 0, '01/12/2026 08:00:00'),
  (4817, 48, 'obterItensRota', '/roteirizacao/:id_rota/pedidos', 0, NULL),
  (4818, 48, 'enviarTipoVeiculo', '/tipoveiculo', 0, NULL),
  (4819, 48, 'localizarTransportadora', '/transportadora/', 0, NULL),
  (4820, 48, 'enviarVeiculo', '/veiculo', 0, NULL),
  (4821, 48, 'cancelarRota', '/roteirizacao/:roteiro_integracao_ravex/cancelar', 0, NULL),
  (4822, 48, 'cancelarPedido', '/roteirizacao/:roteiro_integracao_ravex/pedidos/cancelar', 0, NULL);

INSERT INTO talmo_fin.tipo_cliente (sequencial_tipo_cliente, descricao, id_integracao_ravex) VALUES (4301, 'FOOD SERVICE', NULL);
INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj, telefone, email) VALUES
  (4301, 4301, 'MERCADO CENTRAL CG', '43.010.000/0001-85', '(67) 3321-0001', 'compras@central.demo'),
  (4302, 4302, 'EMPORIO SAO JOSE', '43.020.000/0001-66', NULL, NULL),
  (4303, 4303, 'RESTAURANTE PAULISTA', '43.030.000/0001-47', NULL, NULL);
INSERT INTO talmo_fin.cliente (codigo_cliente, id_entidade, codigo_empresa, razao_social, cgc, endereco, numero, bairro, cep,
                               uf, cidade, sequencial_tipo_cliente, id_integracao_ravex, id_uf_ravex, id_cidade_ravex) VALUES
  (4301, 4301, 4, 'MERCADO CENTRAL CG', '43.010.000/0001-85', 'RUA 14 DE JULHO', '100', 'CENTRO', '79002-000', 'MS',
   'CAMPO GRANDE', 1, '7301', '12', '5002'),
  (4302, 4302, 4, 'EMPORIO SAO JOSE', '43.020.000/0001-66', 'RUA DAS FLORES', '5', 'CENTRO', '79000-000', 'MS',
   'CAMPO GRANDE', 1, NULL, NULL, NULL),
  (4303, 4303, 4, 'RESTAURANTE PAULISTA', '43.030.000/0001-47', 'RUA AUGUSTA', '900', 'CONSOLACAO', '01304-000', 'SP',
   'SAO PAULO', 4301, NULL, NULL, NULL);
INSERT INTO talmo_fin.local_entrega (sequencial_local_entrega, codigo_cliente, endereco, numero, bairro, cidade, uf, cep,
                                     id_uf_ravex) VALUES
  (4302, 4302, 'AV LEDIO JOAO MARTINS', '1200', 'KOBRASOL', 'São José', 'SC', '88102-000', '24');
INSERT INTO talmo_ven.produto (sequencial_produto, codigo_produto, descricao, unidade_medida_indea, peso_liquido, peso_bruto,
                               id_integracao_ravex) VALUES
  (4301, 4301, 'FRALDINHA RESFRIADA', 'KG', 1, 1, '5301'),
  (4302, 4302, 'CAIXA CORTES NOBRES', 'u', 18.5, 19.2, NULL);
INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, id_entidade, situacao, data_emissao, data_entrega,
                              observacao, sequencial_local_entrega, id_integracao_ravex) VALUES
  (4301, 4, 4301, 4301, 'F', current_date, current_date + 2, 'ENTREGA PELA MANHA', NULL, '6301'),
  (4302, 4, 4302, 4302, 'F', current_date, current_date + 3, NULL, 4302, NULL),
  (4303, 4, 4303, 4303, 'F', current_date, current_date + 3, NULL, NULL, NULL),
  (4304, 4, 4304, 4301, 'C', current_date, NULL, NULL, NULL, NULL),
  (4305, 1, 4305, 4301, 'F', current_date, NULL, NULL, NULL, NULL);
INSERT INTO talmo_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade, valor_unitario,
                                   id_integracao_ravex) VALUES
  (430101, 4301, 4301, 250, 32.9, '6311'),
  (430201, 4302, 4302, 4, 410.5, NULL),
  (430301, 4303, 4301, 80, 33.5, NULL),
  (430302, 4303, 4302, 2, 410.5, NULL);
INSERT INTO talmo_fro.proprietario (codigo_proprietario, descricao, cnpj_cpf) VALUES (4301, 'TRANSPORTES RTZ', '43.100.000/0001-76');
INSERT INTO talmo_fro.tipo_frota (codigo_tipo, descricao, capacidade_m3, capacidade_kg) VALUES (4301, 'BAU FRIGORIFICO', 48, 14000);
INSERT INTO talmo_fro.equipamento (codigo_equipamento, descricao, numero_placa, uf_placa, tipo_rodado, codigo_proprietario,
                                   codigo_tipo_frota, numero_patrimonio, tara_kg, ativo_inativo) VALUES
  (4301, 'TRUCK FRIGORIFICO RTZ', 'RTZ-1D23', 'MS', 2, 4301, 4301, 'F-4301', 6100, 'A');
