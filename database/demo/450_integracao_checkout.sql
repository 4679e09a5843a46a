-- The card checkout of the demo at the fake checkout service's runner (tests/peers/runner, port 8102; its
-- password is the runner's FAKE_CHECKOUT_SENHA): the API with its operations and token resource, a species of
-- the checkout, and orders in each card state. The demo sale 2001 (demo/500) charges through the same API.
INSERT INTO talmo_mat.integracao_api (id_integracao_api, nome, url, usuario, senha, token, validade_token, ativo)
VALUES (450, 'Cielo Checkout', 'http://127.0.0.1:8102/', 'cielo.demo', 'demo-checkout-2026', NULL, NULL, 1);

INSERT INTO talmo_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure,
                                          resolve_automatico) VALUES
  (4501, 450, 'Token', 'api/public/v2/token', 0),
  (4502, 450, 'CriarLinkPagamento', 'api/public/v1/products', 0),
  (4503, 450, 'AtualizarLinkPagamento', 'api/public/v1/products', 0),
  (4504, 450, 'ExcluirLinkPagamento', 'api/public/v1/products', 0),
  (4505, 450, 'ConsultarLinkPagamento', 'api/public/v1/products', 0),
  (4506, 450, 'ConsultarPagamentoIDLink', 'api/public/v1/products', 0),
  (4507, 450, 'ConsultarPagamentoCheckoutOrderNumber', 'api/public/v2/orders', 0),
  (4508, 450, 'CapturarTransacao', 'api/public/v2/orders', 0),
  (4509, 450, 'CancelarTransacao', 'api/public/v2/orders', 0);

INSERT INTO talmo_fin.especie_cobranca (id_especie_cobranca, descricao, tipo, tipo_integracao_api, id_integracao_api)
VALUES (450, 'CARTAO CHECKOUT', 'CT', '1', 450),
       (451, 'BOLETO BANCARIO CHECKOUT', 'BL', '2', 450);

INSERT INTO talmo_ven.produto (sequencial_produto, codigo_produto, descricao, unidade_medida_indea, peso_liquido,
                               peso_medio_estoque)
VALUES (4501, 4501, 'PICANHA BOVINA RESFRIADA PECA', 'kg', NULL, NULL),
       (4502, 4502, 'HAMBURGUER 12 UNIDADES', 'u', 0.672, 0.680);

-- 4501 without link, 4502 link pending, 4503 authorised, 4504 captured, 4505 cancelled, 4506 invoiced below the
-- amount sent, 4507 charged by a species of another integration.
INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, id_entidade, situacao,
  id_especie_cobranca, id_link, url_link, order_number_link, cartao_situacao, data_entrega)
VALUES (4501, 1, 4501, 2, 'A', 450, NULL, NULL, NULL, NULL, current_date + 10),
       (4502, 1, 4502, 2, 'E', 450, 'lnk-4502', 'https://checkout.demo/l/4502', NULL, 'P', current_date + 10),
       (4503, 1, 4503, 2, 'A', 450, 'lnk-4503', 'https://checkout.demo/l/4503', 'ORD-4503', 'A', current_date + 10),
       (4504, 1, 4504, 2, 'A', 450, 'lnk-4504', 'https://checkout.demo/l/4504', 'ORD-4504', 'A', current_date + 10),
       (4505, 1, 4505, 2, 'C', 450, 'lnk-4505', 'https://checkout.demo/l/4505', 'ORD-4505', 'C', current_date + 10),
       (4506, 1, 4506, 2, 'A', 450, 'lnk-4506', 'https://checkout.demo/l/4506', 'ORD-4506', 'A', current_date + 10),
       (4507, 1, 4507, 2, 'A', 451, 'lnk-4507', NULL, 'ORD-4507', 'A', current_date + 10);

INSERT INTO talmo_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,
                                   valor_unitario, expedido, quantidade_peso)
VALUES (4501, 4501, 4501, 2.5, 42.90, 1, 2.437),
       (4502, 4501, 4502, 3, 18.00, 0, NULL);

INSERT INTO pkg_pedido.valor_pre_autorizacao (sequencial_pedido, valor)
VALUES (4501, 158.55), (4502, 158.55), (4503, 100.00), (4504, 100.00), (4505, 100.00), (4506, 100.00);

INSERT INTO talmo_ven.historico_transacao_cartao (id_historico_transacao_cartao, sequencial_pedido, operacao, data,
  data_evento, vigencia_autorizacao, valor, status, bandeira, codigo_autorizacao, link_preautorizacao)
VALUES (4501, 4502, 'A', localtimestamp(0) - interval '1 day', localtimestamp(0) - interval '1 day',
        localtimestamp(0) + interval '14 days', 158.55, 1, NULL, NULL, 'https://checkout.demo/l/4502'),
       (4502, 4503, 'A', localtimestamp(0) - interval '2 days', localtimestamp(0) - interval '2 days',
        localtimestamp(0) + interval '13 days', 100.00, 1, NULL, NULL, 'https://checkout.demo/l/4503'),
       (4503, 4503, 'F', localtimestamp(0) - interval '1 day', localtimestamp(0) - interval '1 day',
        localtimestamp(0) + interval '14 days', 100.00, 7, 'VISA', '004503', NULL),
       (4504, 4504, 'V', localtimestamp(0) - interval '1 day', localtimestamp(0) - interval '1 day', NULL, 100.00, 2,
        NULL, NULL, NULL),
       (4505, 4505, 'C', localtimestamp(0) - interval '1 day', localtimestamp(0) - interval '1 day', NULL, 100.00, 5,
        NULL, NULL, NULL),
       (4506, 4506, 'F', localtimestamp(0) - interval '1 day', localtimestamp(0) - interval '1 day',
        localtimestamp(0) + interval '14 days', 100.00, 7, 'MASTERCARD', '004506', NULL);

-- Order 4506 was invoiced at 90.00 in two titles.
INSERT INTO talmo_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, numero_titulo, valor)
VALUES (45061, 1, 'CK-4506-1', 60.00), (45062, 1, 'CK-4506-2', 30.00);
INSERT INTO talmo_fin.relacionamento_titulo_receber (id_relacionamento_titulo_receb, sequencial_titulo_receber,
  sequencial_pedido)
VALUES (45061, 45061, 4506), (45062, 45062, 4506);
