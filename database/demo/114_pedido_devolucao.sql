-- The replacement order of a return, typed by the demo user (company 1 types orders by sales team): agent 11401
-- "ATENDE VENDAS" of region 11401 and of team 1 "EQUIPE INTERIOR", the demo user's only team; customer 11402
-- "BOM PRECO" with one allowed payment-terms row (30) and one default species of its own (1) among two; customer
-- 11403 blocked; customer 11404 without a sales region; price table 114 and category 11401 of the agent.
INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome, fantasia, tipo_pessoa, cpf_cnpj, cidade, uf, ativa)
VALUES (11401, 11401, 'ATENDE REPRESENTACOES COMERCIAIS LTDA', 'ATENDE VENDAS', 'J', '14.011.401/0001-51', 'CAMPINAS', 'SP', 1),
       (11402, 11402, 'MERCADO BOM PRECO LTDA', 'BOM PRECO', 'J', '14.021.402/0001-87', 'CAMPINAS', 'SP', 1),
       (11403, 11403, 'EMPORIO SAO JORGE LTDA', 'EMPORIO SAO JORGE', 'J', '14.031.403/0001-02', 'SUMARE', 'SP', 1),
       (11404, 11404, 'CASA DE CARNES ESPERANCA ME', 'CASA ESPERANCA', 'J', '14.041.404/0001-38', 'VALINHOS', 'SP', 1);
INSERT INTO talmo_fin.representante (codigo_representante, id_entidade, razao_social, venda_padrao, desconto_promocional,
  desconto_concedido, desconto_especial, percentual_limite_pedido, tipo_agente)
VALUES (11401, 11401, 'ATENDE REPRESENTACOES COMERCIAIS LTDA', 'V', 1, 0, 1, 10, 'R');

INSERT INTO talmo_fin.regiao_venda (sequencial_regiao_venda, nome) VALUES (11401, 'CAMPINAS E REGIAO');
INSERT INTO talmo_fin.regiao_representante (sequencial_regiao_venda, codigo_representante) VALUES (11401, 11401);
INSERT INTO talmo_fin.regiao_usuario (sequencial_regiao_venda, username) VALUES (11401, session_user::text);
INSERT INTO talmo_fin.situacao_cliente (sequencial_situacao_cliente, descricao) VALUES (11401, 'LIBERADO');
INSERT INTO talmo_ven.condicao_pagamento (sequencial_condicao_pagamento, codigo_condicao_pagamento, descricao)
VALUES (11401, 30, '30 DIAS'), (11402, 60, '30/60 DIAS');
INSERT INTO talmo_fin.condicao_situacao (sequencial_condicao_pagamento, sequencial_situacao_cliente) VALUES (11401, 11401);
INSERT INTO talmo_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, codigo_empresa, descricao, cancelado)
VALUES (11401, 114, 1, 'TABELA REPOSICAO INTERIOR', 0);
INSERT INTO talmo_ven.tabela_preco_representante (sequencial_tabela_preco, codigo_representante) VALUES (11401, 11401);
INSERT INTO talmo_ven.categoria_pedido (sequencial_categoria_pedido, descricao, operacao) VALUES (11401, 'VENDA REPOSICAO', 'V');
INSERT INTO talmo_ven.categoria_pedido_representante (sequencial_categoria_pedido, codigo_representante, padrao)
VALUES (11401, 11401, 1);
INSERT INTO talmo_fin.especie_cobranca_repres (codigo_representante, id_especie_cobranca, pedido_minimo)
VALUES (11401, 1, 100), (11401, 2, 0);

INSERT INTO talmo_fin.cliente (codigo_cliente, id_entidade, codigo_empresa, razao_social, limite_credito, limite_pedido,
  sequencial_regiao_venda, sequencial_situacao_cliente, permitir_desconto_especial)
VALUES (11402, 11402, 1, 'MERCADO BOM PRECO LTDA', 50000, 20000, 11401, 11401, 1),
       (11403, 11403, 1, 'EMPORIO SAO JORGE LTDA', 10000, 5000, 11401, 11401, 0),
       (11404, 11404, 1, 'CASA DE CARNES ESPERANCA ME', 10000, 5000, NULL, 11401, 0);
INSERT INTO talmo_fin.cliente_representante (codigo_cliente, codigo_representante)
VALUES (11402, 11401), (11403, 11401), (11404, 11401);
INSERT INTO talmo_fin.especie_cobranca_cliente (codigo_cliente, id_especie_cobranca, padrao) VALUES (11402, 1, 1), (11402, 2, 0);
INSERT INTO talmo_fin.historico_bloqueio_cliente (codigo_cliente, data, tipo)
VALUES (11403, localtimestamp(0) - interval '30 days', 'L'), (11403, localtimestamp(0) - interval '2 days', 'B');

INSERT INTO talmo_ven.equipe_venda (id_equipe_venda, codigo_equipe_venda, descricao) VALUES (11401, 1, 'EQUIPE INTERIOR');
INSERT INTO talmo_ven.equipe_venda_usuario (id_equipe_venda, username) VALUES (11401, session_user::text);
INSERT INTO talmo_ven.equipe_venda_membro (id_equipe_venda, codigo_representante) VALUES (11401, 11401);

UPDATE talmo_ven.parametros SET filtro_digitacao_pedido = 'E', filtro_categoria_pedido = 0 WHERE codigo_empresa = 1;
