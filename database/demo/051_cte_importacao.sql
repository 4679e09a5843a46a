-- Orders and trips for the review of an imported CTe: an open trip (60) of the demo's carrier with order 1
-- already on it (trip order 60), order 2 with a balance and no trip order yet, and a closed trip (61).
INSERT INTO talmo_fis.cte_viagem (id_cte_viagem, codigo_empresa, data_emissao, subcontratacao, situacao,
  id_emitente, data_saida, data_entrega, existe_cte_importacao) VALUES
  (60, 1, current_date, 0, 'P', 1, current_date, current_date + 3, 0),
  (61, 1, current_date - 30, 0, 'F', 1, current_date - 30, current_date - 27, 0);

INSERT INTO talmo_fis.cte_pedido (id_cte_pedido, situacao, data_emissao, id_remetente, id_categoria_cte,
  valor_pedido) VALUES
  (1, 'P', current_date, 2, 1, 15000.00),
  (2, 'A', current_date, 3, 1, 8000.00);

INSERT INTO talmo_fis.cte_viagem_pedido (id_cte_viagem_pedido, id_cte_viagem, id_cte, emissor_doc_anterior_papel,
  id_cte_pedido, quantidade_carga, valor_carga, percentual_utilizado, valor_cte_utilizado, id_categoria_cte,
  data_prestacao_servico) VALUES
  (60, 60, NULL, 0, 1, 12000.0000, 5000.00, 33.33, 5000.00, 1, current_date);

SELECT setval('talmo_fis.sq_cte_pedido', 2);
