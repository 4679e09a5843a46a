-- The INSS parameters and one modality line per bank on the open demo titles (the banks and their bar-code
-- types come with the bank register's demo).

INSERT INTO talmo_rh.parametro_pagamento_inss (id_parametro_pagamento_inss, codigo, descricao) VALUES
  (351, '2100', 'EMPRESAS EM GERAL - CNPJ'), (352, '2003', 'SIMPLES - CNPJ');

-- One line per bank on the open titles of the demo company.
INSERT INTO talmo_fin.titulo_pagar_modalidade (id_titulo_pagar_modalidade, sequencial_titulo_pagar, valor, codigo_indice,
  codigo_banco_modalidade, modalidade_pagamento, descricao_modalidade, codigo_compensacao, razao_social_favorecido,
  tipo_pessoa_favorecido, cnpj_cpf_favorecido)
VALUES
  (351, 301, 1250.00, 1,   1, '01', 'Crédito em Conta Corrente', NULL, NULL, NULL, NULL),
  (352, 302, 1890.45, 1,  33, '03', 'DOC/TED', '018', NULL, NULL, NULL),
  (353, 302, 2000.00, 1,  41, '01', 'Crédito em Conta Corrente', '700', NULL, NULL, NULL),
  (354, 304,  780.00, 1, 237, '01', 'Crédito em Conta Corrente', NULL, NULL, NULL, NULL),
  (355, 306, 1150.00, 1, 341, '45', 'Pix Transferência', NULL, NULL, NULL, NULL),
  (356, 306, 1150.00, 1, 356, '01', 'Crédito em Conta Corrente', NULL, NULL, NULL, NULL),
  (357, 307,  420.10, 1, 399, '01', 'Crédito em Conta Corrente', NULL, NULL, NULL, NULL),
  (358, 308,  160.00, 1, 409, '02', 'Crédito em Conta Unibanco', NULL, NULL, NULL, NULL),
  (359, 308,  200.00, 1, 422, '03', 'Crédito em Conta Corrente', '03', NULL, NULL, NULL),
  (360, 308,  200.00, 1, 637, '01', 'Crédito em Conta Corrente', NULL, NULL, NULL, NULL),
  (361, 308,  200.00, 1, 745, '083', 'TED', NULL, NULL, NULL, NULL),
  (362, 308,  200.00, 1, 756, '01', 'Crédito em Conta Corrente', NULL, NULL, NULL, NULL);
SELECT setval('talmo_fin.sq_titulo_pagar_modalidade', 1000);
