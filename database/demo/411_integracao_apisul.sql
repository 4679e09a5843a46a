-- Company 5 reports its shipments to the risk-management SMP service (the stand-in fake_apisul_smp that
-- servicos-demo starts on port 8104; the installation's [Apisul] Address names it): trip-monitoring layout "A",
-- electronic documents on the document server, its API 51 with the resource "SMP" (user, password, numeric
-- token). Shipment 4601: a truck with a tracker and two trailers, a driver of a legal person, a carrier, an
-- operation type, two orders of one customer at one address and loading order (both invoiced), one order
-- abroad. Shipment 4602 holds the SMP 1234/2024 (the stand-in holds it too), shipment 4603 the text "1234"
-- without year.
INSERT INTO talmo_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc, tipo_pessoa, endereco, numero, bairro,
                               id_cidade, cidade, uf, cep, ativa) VALUES
  (5, 'TRANSDEMO DOURADOS LTDA', 'TRANSDEMO DOURADOS', '11.222.333/0005-05', 'J', 'RUA HAYEL BON FAKER', '1850',
   'JARDIM CLIMAX', NULL, 'DOURADOS', 'MS', '79800000', 1)
ON CONFLICT (codigo_empresa) DO NOTHING;
INSERT INTO talmo_ven.parametros (codigo_empresa, layout_integracao, id_api_apisul, cnpj_embarcador_apisullog,
                                  utiliza_monitoramento_viagem)
VALUES (5, 'A', 51, '11222333000505', 1)
ON CONFLICT (codigo_empresa) DO UPDATE SET layout_integracao = 'A', id_api_apisul = 51,
  cnpj_embarcador_apisullog = '11222333000505', utiliza_monitoramento_viagem = 1;
INSERT INTO talmo_nfe.parametros (codigo_empresa, mensageiro, edoc_host, edoc_porta, edoc_grupo, edoc_usuario, edoc_senha,
                                  edoc_delimitador)
VALUES (5, 'M', '127.0.0.1', 18089, 'DEMO', 'demo.edoc', 'demo-edoc-2026', '|')
ON CONFLICT (codigo_empresa) DO UPDATE SET mensageiro = 'M';

INSERT INTO talmo_mat.integracao_api (id_integracao_api, nome, url, usuario, senha, token, ativo) VALUES
  (51, 'ApisulLog', 'http://127.0.0.1:8104', 'apisul.demo', 'demo-apisul-2026', '775533', 1);
INSERT INTO talmo_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure,
                                          resolve_automatico) VALUES
  (510, 51, 'SMP', '/ApisulLog.Integracao.SMP.svc', 0);

INSERT INTO talmo_ven.tipo_operacao_transp (id_tipo_operacao_transp, descricao, codigo_integracao_apisullog) VALUES
  (1, 'DISTRIBUIÇÃO', 3)
ON CONFLICT (id_tipo_operacao_transp) DO NOTHING;
INSERT INTO talmo_fro.tipo_frota (codigo_tipo, descricao) VALUES (4600, 'CAVALO MECANICO')
ON CONFLICT (codigo_tipo) DO NOTHING;
INSERT INTO talmo_fro.equipamento (codigo_equipamento, descricao, numero_placa, tipo_rodado, codigo_tipo_frota, rastreador,
                                   id_fabricante, id_tipo_comunicacao) VALUES
  (4600, 'CAVALO SCANIA R450', 'QAB1D23', 3, 4600, '889911', 12, 3);

INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj, tipo_pessoa, uf, id_cidade) VALUES
  (4601, 4601, 'ROBERTO TRANSPORTES ME', '34.567.890/0001-30', 'J', 'MS', NULL),
  (4602, 4602, 'TRANSPORTADORA GRANDE DOURADOS LTDA', '45.678.901/0001-75', 'J', 'MS', NULL),
  (4603, 4603, 'MERCADOS CONCEIÇÃO DO PANTANAL LTDA', '56.789.012/0001-00', 'J', 'MS', NULL),
  (4604, 4604, 'IMPORTADORA GUARANÍ SA', '67.890.123/0001-16', 'J', 'EX', NULL);
INSERT INTO talmo_rh.funcionario (codigo_funcionario, id_entidade, nome) VALUES
  (4601, 4601, 'ROBERTO CARLOS DA SILVA');
INSERT INTO talmo_ven.transportadora (id_entidade, cgc, razao_social, sequencial_transportadora) VALUES
  (4602, '45.678.901/0001-75', 'TRANSPORTADORA GRANDE DOURADOS LTDA', 4602);
INSERT INTO talmo_fin.cliente (codigo_cliente, id_entidade, codigo_empresa, razao_social, nome_fantazia, cgc, cep, endereco,
                               numero, bairro, cidade, uf, ativo) VALUES
  (4603, 4603, 5, 'MERCADOS CONCEIÇÃO DO PANTANAL LTDA', 'MERCADOS PANTANAL', '56.789.012/0001-00', '79002-000',
   'AVENIDA AFONSO PENA', '2200', 'CENTRO', 'CAMPO GRANDE', 'MS', 1),
  (4604, 4604, 5, 'IMPORTADORA GUARANÍ SA', 'GUARANÍ', '67.890.123/0001-16', '', 'AVENIDA MARISCAL LOPEZ', '100', 'CENTRO', 'ASSUNÇÃO',
   'EX', 1);

INSERT INTO talmo_ven.romaneio (sequencial_romaneio, codigo_empresa, data_romaneio, codigo_veiculo, codigo_motorista,
                                sequencial_transportadora, placa_veiculo, reboque1_placa, reboque2_placa, data_saida,
                                horario_saida, id_tipo_operacao_transp, observacoes, status_monitoramento,
                                id_integracao_apisul) VALUES
  (4601, 5, current_date, 4600, 4601, 4602, 'QAB-1D23', 'QBC 2E34', 'QCD-3F45', current_date,
   current_date + time '07:30:00', 1, 'CARGA REFRIGERADA, ESCOLTA DISPENSADA', '0', NULL),
  (4602, 5, current_date, 4600, 4601, 4602, 'QAB-1D23', NULL, NULL, current_date, NULL, NULL, NULL, '7', '1234/2024'),
  (4603, 5, current_date, 4600, 4601, 4602, 'QAB-1D23', NULL, NULL, current_date, NULL, NULL, NULL, '7', '1234');
INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, id_entidade, codigo_cliente, situacao,
                              sequencial_romaneio, ordem_carregamento) VALUES
  (4601, 5, 4601, 4603, 4603, 'F', 4601, 1),
  (4602, 5, 4602, 4603, 4603, 'F', 4601, 1),
  (4603, 5, 4603, 4604, 4604, 'F', 4601, 2),
  (4604, 5, 4604, 4603, 4603, 'F', 4602, 1),
  (4605, 5, 4605, 4603, 4603, 'F', 4603, 1);
INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, modelo_documento, data_emissao,
                                  sequencial_romaneio, sequencial_pedido, id_entidade, valor_total, situacao, uf, uf_dest)
VALUES
  (4601, 5, 4601, 1, '55', current_date, 4601, 4601, 4603, 12500.40, 'I', 'MS', 'MS'),
  (4602, 5, 4602, 1, '55', current_date, 4601, 4602, 4603, 8300.10, 'I', 'MS', 'MS');
