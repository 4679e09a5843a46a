-- Payable titles of the demo company: three suppliers (an active one, one marked inactive, one whose entity
-- is inactive), the species DUP, TIT and NF (the demo user may use TIT and NF), a contract, and eight titles
-- over the origins D, M, T, P, A and O, dated from today: settled, overdue, in dollars, approved, and one
-- with an electronic payment awaiting the bank's return.

INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome, fantasia, tipo_pessoa, cpf_cnpj, ativa) VALUES
  (3001, 3001, 'POSTO RODOVIA SUL LTDA', 'RODOVIA SUL', 'J', '45.123.456/0001-70', 1),
  (3002, 3002, 'OFICINA DIESEL MS LTDA', 'DIESEL MS', 'J', '45.987.654/0001-10', 1),
  (3003, 3003, 'PNEUS CENTRO OESTE LTDA', 'PNEUS CO', 'J', '46.111.222/0001-33', 0);
INSERT INTO talmo_mat.fornecedor (codigo_fornecedor, razao_social, nome_fantasia, cgc, tipo_pessoa, situacao,
                                  id_entidade, codigo_banco, codigo_agencia, digito_agencia, conta_corrente, digito_conta)
VALUES (3001, 'POSTO RODOVIA SUL LTDA', 'RODOVIA SUL', '45.123.456/0001-70', 'J', 'A', 3001, 1, '2971', '3', '45900', '1'),
       (3002, 'OFICINA DIESEL MS LTDA', 'DIESEL MS', '45.987.654/0001-10', 'J', 'I', 3002, NULL, NULL, NULL, NULL, NULL),
       (3003, 'PNEUS CENTRO OESTE LTDA', 'PNEUS CO', '46.111.222/0001-33', 'J', 'A', 3003, NULL, NULL, NULL, NULL, NULL);

INSERT INTO talmo_fin.especie_titulo (sequencial_especie_titulo, codigo_especie, descricao, necessita_aprovacao) VALUES
  (301, 'DUP', 'DUPLICATA', 1), (302, 'TIT', 'TITULO', 0), (303, 'NF', 'NOTA FISCAL', 0);
INSERT INTO talmo_fin.especie_titulo_usuario (id_especie_titulo, usuario) VALUES
  (302, upper(session_user::text)), (303, upper(session_user::text));

INSERT INTO talmo_fin.tipo_contrato (id_tipo_contrato, tipo, descricao) VALUES (301, 'FO', 'FORNECIMENTO');
INSERT INTO talmo_fin.contrato (id_contrato, id_tipo_contrato, codigo_fornecedor, numero_contrato)
VALUES (301, 301, 3001, 'CT-2026/01');

UPDATE talmo_fin.parametros SET codigo_empresa_local_tit_pagar = 1, dias_vencimento_futuro_pagar = 120,
  altera_titulo_pagar = 0 WHERE codigo_empresa = 1;
UPDATE talmo_rh.funcionario SET visualizar_titulo_pagar = 1 WHERE codigo_funcionario = 1;

INSERT INTO talmo_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local, codigo_fornecedor,
  numero_titulo, numero_titulo_banco, sequencial_especie_titulo, origem, data_emissao, data_vencimento_original,
  data_vencimento, valor, codigo_indice, multa, mora_diaria, data_baixa, valor_pago, id_contrato,
  situacao_aprovacao, usuario_criacao, modalidade_pagamento)
VALUES
  (301, 1, 1, 3001, 'DSP-0101', '.', 302, 'D', current_date, current_date + 15, current_date + 15, 1250.00, 1,
   0, 0, NULL, 0, NULL, 'N', upper(session_user::text), '00'),
  (302, 1, 1, 3001, 'NF-4587-1', '.', 303, 'M', current_date - 40, current_date - 10, current_date - 10, 3890.45, 1,
   25.00, 1.30, NULL, 0, NULL, 'N', upper(session_user::text), '00'),
  (303, 1, 1, 3001, 'CT-01/03', '.', 302, 'T', current_date - 60, current_date - 30, current_date - 30, 5000.00, 1,
   0, 0, current_date - 30, 5000.00, 301, 'A', upper(session_user::text), '00'),
  (304, 1, 1, 3001, 'PREV-07', '.', 302, 'P', current_date, current_date + 45, current_date + 45, 780.00, 1,
   0, 0, NULL, 0, NULL, 'N', upper(session_user::text), '00'),
  (305, 1, 1, 3003, 'ADT-12', '.', 302, 'A', current_date - 5, current_date + 5, current_date + 5, 1500.00, 1,
   0, 0, NULL, 0, NULL, 'A', upper(session_user::text), '00'),
  (306, 1, 1, 3001, 'IMP-USD-9', '.', 303, 'O', current_date - 20, current_date + 25, current_date + 25, 2300.00, 2,
   0, 0, NULL, 0, NULL, 'N', upper(session_user::text), '00'),
  (307, 1, 1, 3001, 'DSP-0102', '.', 302, 'D', current_date - 3, current_date - 1, current_date - 1, 420.10, 1,
   8.40, 0.14, NULL, 0, NULL, 'V', upper(session_user::text), '00'),
  (308, 1, 1, 3001, 'NF-4601-1', '.', 303, 'M', current_date - 10, current_date + 8, current_date + 8, 960.00, 1,
   0, 0, NULL, 0, NULL, 'N', upper(session_user::text), '00');
INSERT INTO talmo_fin.titulo_pagar_aprovacao (id_titulo_pagar_aprovacao, sequencial_titulo_pagar, tipo, usuario, data)
VALUES (301, 303, 'A', 'GERENTE', localtimestamp(0) - interval '31 days'),
       (302, 305, 'V', 'SUPERVISOR', localtimestamp(0) - interval '4 days'),
       (303, 305, 'A', 'GERENTE', localtimestamp(0) - interval '3 days'),
       (304, 307, 'V', 'SUPERVISOR', localtimestamp(0) - interval '1 day');
INSERT INTO talmo_fin.item_pagamento_eletronico (sequencial_titulo_pagar, linha, retorno) VALUES (308, 1, NULL);

SELECT setval('talmo_fin.sq_titulo_pagar', 1000);
SELECT setval('talmo_fin.sq_titulo_pagar_aprovacao', 1000);
