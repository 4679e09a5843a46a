-- Company 3 reports its shipments to the Trafegus risk-management service at the fake trip-monitoring runner
-- (tests/peers/runner, port 8096, prefix "/trafegus"; the installation's [Trafegus] ApplicationCode must be
-- the runner's --trafegus-aplicacao, 101 by default): the API with its basic login, the resources of the look-ups,
-- registrations, trip and its cancellation. Shipment 4101: vehicle, driver, one delivery assistant, two
-- delivery places in São Paulo, an order abroad, an interstate invoice (a trip's CTe are the tests' own: the
-- demo's CTe register holds only complete CTe). Shipment 4102: one order, no assistant.
INSERT INTO talmo_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc, tipo_pessoa, endereco, numero, bairro,
                               id_cidade, cidade, uf, cep, ativa) VALUES
  (3, 'TRANSDEMO TRES LAGOAS LTDA', 'TRANSDEMO TRÊS LAGOAS', '11.222.333/0003-43', 'J', 'AVENIDA RANULPHO MARQUES LEAL', '3400',
   'DISTRITO INDUSTRIAL', 1, 'CAMPO GRANDE', 'MS', '79610000', 1)
ON CONFLICT (codigo_empresa) DO NOTHING;
INSERT INTO talmo_ven.parametros (codigo_empresa, layout_integracao, id_api_carga_trafegus, codigo_pgr_padrao)
VALUES (3, 'T', 47, 3011)
ON CONFLICT (codigo_empresa) DO UPDATE SET layout_integracao = 'T', id_api_carga_trafegus = 47, codigo_pgr_padrao = 3011;

INSERT INTO talmo_mat.integracao_api (id_integracao_api, nome, url, usuario, senha, ativo) VALUES
  (47, 'Trafegus', 'http://127.0.0.1:8096/trafegus', 'trafegus.demo', 'demo-trafegus-2026', 1);
INSERT INTO talmo_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure,
                                          resolve_automatico) VALUES
  (470, 47, 'Authenticate', '/login', 0),
  (471, 47, 'BuscarVeiculo', '/veiculo/', 0),
  (472, 47, 'EnviarVeiculo', '/veiculo', 0),
  (473, 47, 'BuscarMotorista', '/motorista/', 0),
  (474, 47, 'EnviarMotorista', '/motorista', 0),
  (475, 47, 'BuscarAjudante', '/ajudante/', 0),
  (476, 47, 'EnviarAjudante', '/ajudante', 0),
  (477, 47, 'BuscarTransportador', '/transportador/', 0),
  (478, 47, 'EnviarTransportador', '/transportador', 0),
  (479, 47, 'InserirViagem', '/viagem', 0),
  (480, 47, 'AtualizarViagem', '/viagem/:id_viagem', 0),
  (481, 47, 'cancelarViagem', '/viagem/:id_viagem/cancelamento', 0),
  (482, 47, 'AtualizarMotorista', '/motorista/', 0),
  (483, 47, 'AtualizarAjudante', '/ajudante/', 0),
  (484, 47, 'AtualizarVeiculo', '/veiculo/', 0);

-- The company's own customer row gives the trip's origin its coordinates.
INSERT INTO talmo_fin.cliente (codigo_cliente, id_entidade, codigo_empresa, razao_social, nome_fantazia, cgc, ativo,
                               latitude, longitude) VALUES
  (4100, 1, 3, 'TRANSDEMO TRES LAGOAS LTDA', 'TRANSDEMO', '11.222.333/0003-43', 1, '-20.7849', '-51.7007');
UPDATE talmo_fin.cliente SET latitude = '-23.5329', longitude = '-46.6395' WHERE codigo_cliente = 3 AND latitude IS NULL;
INSERT INTO talmo_fin.local_entrega (sequencial_local_entrega, codigo_cliente, codigo_local, cep, endereco, numero, bairro,
                                     cidade, uf, codigo_cidade, nome_fantazia, latitude, longitude) VALUES
  (4101, 4, 1, '13045000', 'RODOVIA ANHANGUERA KM 98 GALPÃO DA DISTRIBUIÇÃO CENTRAL', '1200', 'JARDIM SÃO JOSÉ',
   'CAMPINAS', 'SP', 4, 'DISTRICAMP CONCEIÇÃO', '-22.9056', '-47.0608'),
  (4102, 5, 1, '', 'CALLE FLORIDA', '100', 'CENTRO', 'BUENOS AIRES', 'EX', NULL, 'ATACURI BUENOS AIRES', NULL, NULL);

-- The carrier is transportadora 10 (its CNPJ read from its entity).

INSERT INTO talmo_ven.romaneio (sequencial_romaneio, codigo_empresa, data_romaneio, codigo_veiculo, codigo_motorista,
                                id_transportadora, id_entregador1) VALUES
  (4101, 3, current_date, 100, 9, 10, 6),
  (4102, 3, current_date, 101, 7, 10, NULL);
INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, id_entidade, situacao, sequencial_romaneio,
                              ordem_carregamento, sequencial_local_entrega) VALUES
  (4101, 3, 4101, 3, 'F', 4101, 1, NULL),
  (4102, 3, 4102, 4, 'F', 4101, 2, 4101),
  (4103, 3, 4103, 5, 'F', 4101, 3, 4102),
  (4104, 3, 4104, 3, 'F', 4102, 1, NULL);
INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, modelo_documento, data_emissao,
                                  sequencial_romaneio, sequencial_pedido, id_entidade, valor_total, uf, uf_dest) VALUES
  (4101, 3, 41001, '1', '55', current_date, 4101, 4101, 3, 800.25, 'MS', 'SP'),
  (4102, 3, 41002, '1', '55', current_date, 4101, 4102, 4, 434.25, 'MS', 'SP'),
  (4103, 3, 41003, '1', '55', current_date, 4102, 4104, 3, 1500.00, 'MS', 'MS');
