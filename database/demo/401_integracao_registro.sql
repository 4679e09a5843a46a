-- The webhook API of the demo at the fake webhook service's runner (tests/peers/runner, port 8094; its
-- password is the runner's FAKE_WEBHOOK_SENHA), with the reclassification resource; and an API without
-- address, whose resources count as not enabled.
INSERT INTO talmo_mat.integracao_api (id_integracao_api, nome, url, usuario, senha, ativo) VALUES
  (1, 'BrevantoWebhooks', 'http://127.0.0.1:8094/', 'brevanto.demo', 'demo-webhook-2026', 1),
  (2, 'BrevantoCheckout', NULL, 'checkout.demo', NULL, 1);

INSERT INTO talmo_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure,
                                          resolve_automatico) VALUES
  (1, 1, 'Reclassificacao', 'reclassificacao', 0),
  (2, 2, 'CapturarTransacao', 'checkout/capturar', 0);
