-- More banks, and the freight payment of the CTe 1004, whose freight goes to a hired carrier: paid into a
-- bank account in instalments after an advance, its contract split into a toll voucher and the carrier's
-- daily rates.
INSERT INTO talmo_fin.banco (codigo_banco, nome_banco, banco_correspondente) VALUES
  (104, 'CAIXA ECONOMICA FEDERAL', 0), (237, 'BANCO BRADESCO S.A.', 0), (341, 'ITAU UNIBANCO S.A.', 0);

INSERT INTO talmo_fis.cte_pagamento_frete (id_cte_pagamento_frete, id_cte, id_responsavel_pagamento, tipo_pagamento,
  valor_total_frete, cnpj_epef, codigo_banco, agencia, digito_agencia, chave_pix, valor_contrato, valor_adiantamento,
  transporte_alto_desempenho, permite_antecipar_adiantamento, antecipacao_parcela) VALUES
  (1, 4, 1, 1, 5100.00, NULL, 237, '1234', '5', NULL, 5100.00, 1100.00, 0, 1, '1');
INSERT INTO talmo_fis.cte_componentes_pag_frete (id_cte_componentes_pag, id_cte_pagamento_frete, tipo_componente,
  valor_componente, descricao, valor_contrato, transp_alto_desempenho) VALUES
  (1, 1, '01', 300.00, NULL, NULL, 0), (2, 1, '99', 4800.00, 'DIARIAS DO MOTORISTA', NULL, 0);
INSERT INTO talmo_fis.cte_pagamento_prazo (id_cte_pagamento_prazo, id_cte_pagamento_frete, data_vencimento,
  valor_contrato) VALUES
  (1, 1, current_date + 15, 2000.00), (2, 1, current_date + 30, 2000.00);

SELECT setval('talmo_fis.sq_cte_pagamento_frete', 1), setval('talmo_fis.sq_cte_componentes_pag_frete', 2),
       setval('talmo_fis.sq_cte_pagamento_prazo', 2);
