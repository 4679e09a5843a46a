-- Company 4 reports its invoiced trips to Ravex at the fake trip-monitoring runner (port 8096, prefix "/ravex";
-- the password is the runner's FAKE_MONITORAMENTO_RAVEX_SENHA): the API with its login, the trip's resources and
-- its cancellation, the company's shipper and unit ids. Shipment 4201: three orders (the second delivered at a
-- place of its own), four authorised invoices and their items (the invoices' CTe are the tests' own). Shipment
-- 4202: one order already sent whole. Shipment 4203: cancelled (never sent).
INSERT INTO talmo_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc, tipo_pessoa, cidade, uf, ativa) VALUES
  (4, 'TRANSDEMO ROTAS LTDA', 'TRANSDEMO ROTAS', '11.222.333/0004-24', 'J', 'CAMPO GRANDE', 'MS', 1)
ON CONFLICT (codigo_empresa) DO NOTHING;
INSERT INTO talmo_ven.parametros (codigo_empresa, layout_integracao, id_api_ravex, id_empresa_ravex, id_embarcador_ravex)
VALUES (4, 'X', 48, 501, 601)
ON CONFLICT (codigo_empresa) DO UPDATE SET layout_integracao = 'X', id_api_ravex = 48, id_empresa_ravex = 501,
                                          id_embarcador_ravex = 601;

INSERT INTO talmo_mat.integracao_api (id_integracao_api, nome, url, usuario, senha, ativo) VALUES
  (48, 'Ravex', 'http://127.0.0.1:8096/ravex', 'ravex.demo', 'demo-ravex-2026', 1);
INSERT INTO talmo_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure,
                                          resolve_automatico) VALUES
  (4801, 48, 'Authenticate', '/token', 0),
  (4802, 48, 'localizarViagemFaturadaIdentificador', '/viagem/', 0),
  (4803, 48, 'enviarViagemFaturada', '/viagem', 0),
  (4804, 48, 'localizarEntrega', '/viagem/:id_viagem_monitoramento/entrega/:id_integracao_ravex_pedido', 0),
  (4805, 48, 'enviarEntregas', '/viagem/:id_viagem_monitoramento/entrega', 0),
  (4806, 48, 'enviarNotasFiscais', '/viagem/:id_viagem_monitoramento/entrega/:id_entrega_monitoramento/nota', 0),
  (4807, 48, 'enviarItensNotasFiscais',
   '/viagem/:id_viagem_monitoramento/entrega/:id_entrega_monitoramento/nota/:id_integracao_monitoramento_nota/item', 0),
  (4808, 48, 'cancelarViagemFaturada', '/viagem/:id_viagem_monitoramento/cancelar', 0);

INSERT INTO talmo_fin.tipo_cliente (sequencial_tipo_cliente, descricao, id_integracao_ravex) VALUES
  (1, 'VAREJO', '88'), (2, 'ATACADO', '89');
UPDATE talmo_fin.cliente SET sequencial_tipo_cliente = 1, id_integracao_ravex = '7003' WHERE codigo_cliente = 3;
UPDATE talmo_fin.cliente SET sequencial_tipo_cliente = 2, id_integracao_ravex = '7004' WHERE codigo_cliente = 4;
UPDATE talmo_fin.cliente SET sequencial_tipo_cliente = 2, id_integracao_ravex = '7005' WHERE codigo_cliente = 5;
INSERT INTO talmo_fro.proprietario (codigo_proprietario, descricao, id_integracao_ravex) VALUES (4201, 'FROTA PROPRIA', '4001');
INSERT INTO talmo_fro.equipamento (codigo_equipamento, descricao, numero_placa, uf_placa, tipo_rodado, codigo_proprietario,
                                   id_integracao_ravex) VALUES
  (4201, 'TRUCK BAU REFRIGERADO', 'RVX4A21', 'MS', 1, 4201, '3001');
INSERT INTO talmo_ven.produto (sequencial_produto, codigo_produto, descricao, peso_bruto, id_integracao_ravex) VALUES
  (4201, 4201, 'PICANHA RESFRIADA', 1, '5101'),
  (4202, 4202, 'CAIXA DE CORTES 20 KG', 20.5, '5102');

INSERT INTO talmo_ven.romaneio (sequencial_romaneio, codigo_empresa, data_romaneio, codigo_veiculo, codigo_motorista, km_final,
                                situacao, id_viagem_monitoramento) VALUES
  (4201, 4, current_date, 4201, 9, 1012, NULL, NULL),
  (4202, 4, current_date, 4201, 9, 96, NULL, '9801'),
  (4203, 4, current_date, 4201, 9, 40, 'C', NULL);
INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, id_entidade, situacao, sequencial_romaneio,
                              ordem_carregamento, sequencial_local_entrega, id_entrega_monitoramento) VALUES
  (4201, 4, 4201, 3, 'F', 4201, 1, NULL, NULL),
  (4202, 4, 4202, 4, 'F', 4201, 2, 4101, NULL),
  (4203, 4, 4203, 5, 'F', 4201, 3, NULL, NULL),
  (4204, 4, 4204, 3, 'F', 4202, 1, NULL, '9802'),
  (4205, 4, 4205, 4, 'F', 4203, 1, NULL, NULL);
INSERT INTO talmo_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, modelo, serie, numero_documento, situacao, data_emissao,
                                   valor_total, id_integracao_monitoramento) VALUES
  (4201, 4, '55', '1', 4201, 'A', current_date, 800.25, NULL),
  (4202, 4, '55', '1', 4202, 'A', current_date, 434.25, NULL),
  (4203, 4, '55', '1', 4203, 'A', current_date, 1500.00, NULL),
  (4204, 4, '55', '1', 4204, 'A', current_date, 99.90, NULL),
  (4205, 4, '55', '1', 4205, 'A', current_date, 210.00, '9803'),
  (4206, 4, '55', '1', 4206, 'A', current_date, 75.00, NULL);
INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, modelo_documento, data_emissao,
                                  sequencial_romaneio, sequencial_pedido, id_entidade, id_nota_fiscal, valor_total,
                                  peso_bruto, peso_liquido, quantidade_volumes) VALUES
  (4201, 4, 4201, '1', '55', current_date, 4201, 4201, 3, 4201, 800.25, 1234.5, 1200, 10),
  (4202, 4, 4202, '1', '55', current_date, 4201, 4202, 4, 4202, 434.25, 100, 90, 5),
  (4203, 4, 4203, '1', '55', current_date, 4201, 4203, 5, 4203, 1500.00, 820, 800, 40),
  (4204, 4, 4204, '1', '55', current_date, 4201, 4203, 5, 4204, 99.90, 20.5, 20, 1),
  (4205, 4, 4205, '1', '55', current_date, 4202, 4204, 3, 4205, 210.00, 41, 40, 2),
  (4206, 4, 4206, '1', '55', current_date, 4203, 4205, 4, 4206, 75.00, 12, 11, 1);
INSERT INTO talmo_nfe.item_nota (id_item_nota, id_nota_fiscal, numero_item, codigo_produto, descricao, unidade, quantidade,
                                 valor_unitario, id_integracao_monitoramento) VALUES
  (4201, 4201, 1, '4201', 'PICANHA RESFRIADA', 'KG', 1234.5, 0.65, NULL),
  (4202, 4202, 1, '4202', 'CAIXA DE CORTES 20 KG', 'CX', 5, 86.85, NULL),
  (4203, 4203, 1, '4201', 'PICANHA RESFRIADA', 'KG', 800, 1.5, NULL),
  (4204, 4203, 2, '4202', 'CAIXA DE CORTES 20 KG', 'CX', 1, 300, NULL),
  (4205, 4204, 1, '4202', 'CAIXA DE CORTES 20 KG', 'CX', 1, 99.90, NULL),
  (4206, 4205, 1, '4202', 'CAIXA DE CORTES 20 KG', 'CX', 2, 105, 9804),
  (4207, 4206, 1, '4202', 'CAIXA DE CORTES 20 KG', 'CX', 1, 75, NULL);
