-- Company 2 reports its shipments to PathFind at the fake trip-monitoring runner (tests/peers/runner,
-- port 8096; the uuid is the runner's FAKE_MONITORAMENTO_UUID): the API with its login and its operations'
-- resources; shipment 4001 of two orders on one route with their points, shipment 4002 with an order that has
-- no route (the window refuses it).
INSERT INTO talmo_mat.integracao_api (id_integracao_api, nome, url, usuario, senha, dominio, ativo) VALUES
  (40, 'PathFind', 'http://127.0.0.1:8096/pathfind', 'pathfind.demo', 'demo-pathfind-uuid-2026', 'OPER-DEMO', 1);
INSERT INTO talmo_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure,
                                          resolve_automatico) VALUES
  (40, 40, 'Authenticate', '/token', 0),
  (41, 40, 'confirmarCarregamento', '/confirmar', 0),
  (42, 40, 'consultarliberacaoViagem', '/liberar/:idRoute', 0),
  (43, 40, 'liberarViagem', '/liberar/:idRoute', 0),
  (44, 40, 'consultaliberacaoViagem', '/consultar/:idRoute', 0),
  (45, 40, 'reverterliberacaoViagem', '/reverter/:idRoute', 0);

UPDATE talmo_ven.parametros SET layout_integracao = 'P', id_api_carga_pathfind = 40 WHERE codigo_empresa = 2;

INSERT INTO talmo_ven.romaneio (sequencial_romaneio, codigo_empresa, data_romaneio, codigo_veiculo, codigo_motorista) VALUES
  (4001, 2, current_date, 100, 7),
  (4002, 2, current_date, 100, 7);
INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, id_entidade, situacao, sequencial_romaneio,
                              rota_monitoramento_id, rota_monitoramento_poi, ordem_carregamento) VALUES
  (4001, 2, 4001, 2, 'F', 4001, 7701, 'CD CAMPO GRANDE', 1),
  (4002, 2, 4002, 4, 'F', 4001, 7701, 'CLIENTE CAMPINAS', 2),
  (4003, 2, 4003, 2, 'F', 4002, NULL, NULL, 1);
