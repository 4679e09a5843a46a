-- Payment receipts: supplier 3001 with an address, a settled title and an open one paid in two parts today,
-- a title paid to customer 2, an invoice payment, a reversal and an abatement occurrence; receipts in layout C.
UPDATE talmo_mat.fornecedor SET endereco = 'RODOVIA BR 262', numero = 'KM 12', cidade = 'CAMPO GRANDE', uf = 'MS',
       cep = '79100-000', fone = '(67) 3321-4455'
 WHERE codigo_fornecedor = 3001;
UPDATE talmo.config_talmo SET imprime_recibo_pagar = 'LAYOUT_C', recibo_titulo_pagar = 1;

INSERT INTO talmo_fin.movimento_bancario (sequencial_movimento, sequencial_conta_corrente, especie, documento,
                                          data_movimento)
VALUES (33001, 2, 'TED', 'TED-33001', current_date), (33002, 2, 'TED', 'TED-33002', current_date),
       (33003, 2, 'EST', 'EST-33003', current_date)
ON CONFLICT (sequencial_movimento) DO NOTHING;

INSERT INTO talmo_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local, codigo_fornecedor,
       codigo_cliente, numero_titulo, sequencial_especie_titulo, origem, data_emissao, data_vencimento,
       data_vencimento_original, valor, valor_pago, data_baixa, codigo_indice, observacao, usuario_criacao, situacao_aprovacao)
VALUES (33001, 1, 1, 3001, NULL, 'REC-33001', 302, 'D', current_date - 20, current_date, current_date, 1500.00,
        1500.00, current_date, 1, 'Combustível da frota', 'DEMO', 'N'),
       (33002, 1, 1, 3001, NULL, 'REC-33002', 302, 'D', current_date - 20, current_date + 10, current_date + 10,
        2000.00, 1200.00, NULL, 1, NULL, 'DEMO', 'N'),
       (33003, 1, 1, 3001, 2, 'REC-33003', 302, 'D', current_date - 5, current_date + 5, current_date + 5,
        800.00, 300.00, NULL, 1, 'Devolução ao cliente', 'DEMO', 'N');

INSERT INTO talmo_fin.pagamento_titulo (sequencial_titulo_pagar, linha, sequencial_movimento, valor, data,
       moeda_pagamento, valor_bruto, valor_liquido, codigo_tipo_baixa, observacao, usuario, data_criacao)
VALUES (33001, 1, 33001, 1500.00, current_date, 1, 1500.00, 1500.00, 'BC', 'Pago na íntegra', 'DEMO', localtimestamp(0)),
       (33002, 1, 33001, 700.00, current_date, 1, 700.00, 700.00, 'BC', 'Primeira parte', 'DEMO', localtimestamp(0)),
       (33002, 2, 33002, 500.00, current_date, 1, 500.00, 500.00, 'BC', 'Segunda parte', 'DEMO', localtimestamp(0));

INSERT INTO talmo_fin.pagamento_fatura (id_pagamento_fatura, sequencial_titulo_pagar, data_pagamento, codigo_tipo_baixa,
       valor_bruto, valor_liquido, usuario, data_criacao)
VALUES (33001, 33003, current_date - 1, 'FT', 300.00, 300.00, 'DEMO', localtimestamp(0));

INSERT INTO talmo_fin.estorno_pagamento (id_estorno_pagamento, data_estorno, sequencial_movimento, usuario, data_criacao)
VALUES (33001, current_date - 2, 33003, 'DEMO', localtimestamp(0));
INSERT INTO talmo_fin.estorno_pagamento_titulo (id_estorno_pagamento_titulo, id_estorno_pagamento, sequencial_titulo_pagar,
       sequencial_movimento_estornado, data_pagamento, codigo_tipo_baixa, moeda_pagamento, valor_bruto, valor_liquido)
VALUES (33001, 33001, 33002, 33002, current_date - 3, 'BC', 1, 100.00, 100.00);

INSERT INTO talmo_fin.historico_ocorrencia (id_historico_ocorrencia, id_ocorrencia_pagar, sequencial_titulo_pagar, data,
       usuario, complemento, data_criacao)
VALUES (33001, 15, 33003, current_date - 1, 'DEMO', '50.00', localtimestamp(0));
