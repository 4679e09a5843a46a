-- Payment history of two demo titles: on the dollar title (306) two payments in dollars and one in reais,
-- and a dollar payment that was reversed; on a national title (302) an invoice payment that settled a return
-- invoice and an invoice payment awaiting approval.

INSERT INTO talmo_fin.tipo_baixa (codigo_tipo_baixa, descricao) VALUES
  ('BC', 'BAIXA POR BANCO'), ('FT', 'BAIXA POR FATURA'), ('DV', 'DEVOLUCAO')
ON CONFLICT DO NOTHING;

INSERT INTO talmo_fin.movimento_bancario (sequencial_movimento, sequencial_conta_corrente, especie, documento,
  data_movimento, situacao) VALUES
  (31501, 1, 'TED', 'TED-7781', current_date - 12, 'C'),
  (31502, 1, 'TED', 'TED-7790', current_date - 8, NULL),
  (31503, 1, 'CH', '000451', current_date - 5, NULL),
  (31504, 1, 'TED', 'TED-7802', current_date - 6, NULL),
  (31505, 1, 'EST', 'EST-0012', current_date - 4, NULL);

INSERT INTO talmo_fin.pagamento_titulo (sequencial_titulo_pagar, linha, sequencial_movimento, valor, data,
  moeda_pagamento, acrescimo1, acrescimo2, desconto1, desconto2, valor_liquido, valor_bruto, valor_cotacao,
  observacao, usuario, data_criacao, codigo_tipo_baixa) VALUES
  (306, 1, 31501, 500.00, current_date - 12, 2, 0, 0, 0, 0, 500.00, 500.00, 5.1234, 'PRIMEIRA PARCELA DO CAMBIO',
   upper(session_user::text), localtimestamp(0) - interval '12 days', 'BC'),
  (306, 2, 31502, 300.00, current_date - 8, 2, 2.50, 0, 0, 0, 302.50, 300.00, 5.1500, NULL,
   upper(session_user::text), localtimestamp(0) - interval '8 days', 'BC'),
  (306, 3, 31503, 200.00, current_date - 5, 1, 0, 0, 10.00, 0, 1030.00, 1040.00, 5.2000, 'PAGO EM REAIS',
   upper(session_user::text), localtimestamp(0) - interval '5 days', 'BC');

INSERT INTO talmo_fin.estorno_pagamento (id_estorno_pagamento, data_estorno, sequencial_movimento, usuario, data_criacao)
VALUES (31501, current_date - 4, 31505, 'GERENTE', localtimestamp(0) - interval '4 days');
INSERT INTO talmo_fin.estorno_pagamento_titulo (id_estorno_pagamento_titulo, id_estorno_pagamento, sequencial_titulo_pagar,
  sequencial_movimento_estornado, data_pagamento, codigo_tipo_baixa, moeda_pagamento, acrescimo1, acrescimo2,
  desconto1, desconto2, valor_liquido, valor_bruto, valor_cotacao, usuario_pagamento, data_criacao_pagamento)
VALUES (31501, 31501, 306, 31504, current_date - 6, 'BC', 2, 0, 0, 0, 0, 150.00, 150.00, 5.1800,
        upper(session_user::text), localtimestamp(0) - interval '6 days');

-- the return invoice the first invoice payment settled
INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, especie, serie, data_emissao)
VALUES (31501, 1, 31577, 'NF', '1', current_date - 9);
INSERT INTO talmo_mat.nota_devolucao (id_nota_devolucao, sequencial_nota_saida) VALUES (31501, 31501);
INSERT INTO talmo_fin.pagamento_fatura (id_pagamento_fatura, sequencial_titulo_pagar, data_pagamento, codigo_tipo_baixa,
  acrescimo1, acrescimo2, desconto1, desconto2, valor_liquido, valor_bruto, observacao, usuario, data_criacao,
  origem_lancamento) VALUES
  (31501, 302, current_date - 9, 'DV', 0, 0, 0, 0, 890.45, 890.45, 'ABATIMENTO DA DEVOLUCAO', upper(session_user::text),
   localtimestamp(0) - interval '9 days', 'LTR');
INSERT INTO talmo_mat.nota_devolucao_abatimento (id_nota_devolucao_abatimento, id_nota_devolucao, id_pagamento_fatura, valor)
VALUES (31501, 31501, 31501, 890.45);
INSERT INTO talmo_ger.pagamento_fatura_wf (id_pagamento_fatura_wf, situacao, sequencial_titulo_pagar, data_pagamento,
  codigo_tipo_baixa, acrescimo1, acrescimo2, desconto1, desconto2, valor_liquido, valor_bruto, observacao, usuario,
  data_criacao) VALUES
  (31501, 'P', 302, current_date, 'FT', 0, 0, 0, 0, 1000.00, 1000.00, 'AGUARDANDO O GERENTE', upper(session_user::text),
   localtimestamp(0));
