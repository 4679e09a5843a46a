-- Links of the demo payable titles: invoice 77001 paid in three instalment titles (NF-77001-1/2/3, the first
-- paid); the advance ADT-325 compensated by an instalment row and by paying NF-77001-3; CONV-A and CONV-B
-- converted into CONV-1; DSP-0101's supplier with a favoured company account and a favoured person account;
-- a contract of the supplier and one of another; two enrolments of the company's course.

INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome, fantasia, tipo_pessoa, cpf_cnpj, ativa) VALUES
  (3251, 3251, 'JOAO PEREIRA DA SILVA', 'JOAO', 'F', '123.456.789-09', 1),
  (3252, 3252, 'COOPERATIVA FRETE BOM LTDA', 'FRETE BOM', 'J', '47.222.333/0001-29', 1)
ON CONFLICT DO NOTHING;
INSERT INTO talmo_mat.fornecedor (codigo_fornecedor, razao_social, nome_fantasia, cgc, tipo_pessoa, situacao, id_entidade)
VALUES (3251, 'JOAO PEREIRA DA SILVA', 'JOAO', '12345678909', 'F', 'A', 3251),
       (3252, 'COOPERATIVA FRETE BOM LTDA', 'FRETE BOM', '47222333000129', 'J', 'A', 3252)
ON CONFLICT DO NOTHING;
INSERT INTO talmo_fin.conta_corrente_entidade (id_conta_corrente_entidade, id_entidade, id_entidade_favorecido,
  codigo_banco, codigo_agencia, digito_agencia, conta_corrente, digito_conta, tipo_pessoa_favorecido) VALUES
  (32501, 3001, 3252, 1, '3344', '5', '778899', '0', 'J'),
  (32502, 3001, 3251, 1, '1020', '1', '55667', '8', 'F')
ON CONFLICT DO NOTHING;

INSERT INTO talmo_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao) VALUES (325, 'COMPRA PARA USO')
ON CONFLICT DO NOTHING;
INSERT INTO talmo_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, nota_entrada, especie, serie, valor_total,
  origem, data_entrada, data_emissao, sequencial_categoria_entrada) VALUES
  (32501, 1, 77001, 'NF', '1', 3000.00, 'M', current_date - 20, current_date - 21, 325)
ON CONFLICT DO NOTHING;
INSERT INTO talmo_mat.ordem_compra_entregue (sequencial_nota_entrada, id_ordem_compra) VALUES (32501, 4410), (32501, 4412)
ON CONFLICT DO NOTHING;

INSERT INTO talmo_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local, codigo_fornecedor,
  numero_titulo, numero_titulo_banco, sequencial_especie_titulo, origem, data_emissao, data_vencimento_original,
  data_vencimento, valor, codigo_indice, multa, mora_diaria, valor_pago, data_baixa, situacao_aprovacao, usuario_criacao,
  sequencial_nota_entrada)
SELECT v.* FROM (VALUES
  (32511::bigint, 1, 1, 3001, 'NF-77001-1', '.', 303, 'M', current_date - 20, current_date - 10, current_date - 10, 1000.00, 1,
   0, 0, 1000.00, current_date - 10, 'N', upper(session_user::text), NULL::bigint),
  (32512, 1, 1, 3001, 'NF-77001-2', '.', 303, 'M', current_date - 20, current_date + 20, current_date + 20, 1000.00, 1,
   0, 0, 0, NULL, 'N', upper(session_user::text), NULL),
  (32513, 1, 1, 3001, 'NF-77001-3', '.', 303, 'M', current_date - 20, current_date + 50, current_date + 50, 1000.00, 1,
   0, 0, 300.00, NULL, 'N', upper(session_user::text), NULL),
  (32514, 1, 1, 3001, 'ADT-325', '.', 302, 'A', current_date - 30, current_date - 25, current_date - 25, 1000.00, 1,
   0, 0, 1000.00, current_date - 25, 'A', upper(session_user::text), NULL),
  (32515, 1, 1, 3001, 'CONV-A', '.', 302, 'D', current_date - 15, current_date - 5, current_date - 5, 400.00, 1,
   0, 0, 0, NULL, 'N', upper(session_user::text), NULL),
  (32516, 1, 1, 3001, 'CONV-B', '.', 302, 'D', current_date - 15, current_date - 5, current_date - 5, 600.00, 1,
   0, 0, 0, NULL, 'N', upper(session_user::text), NULL),
  (32517, 1, 1, 3001, 'CONV-1', '.', 302, 'O', current_date - 4, current_date + 26, current_date + 26, 1000.00, 1,
   0, 0, 0, NULL, 'N', upper(session_user::text), NULL)
) v WHERE NOT EXISTS (SELECT 1 FROM talmo_fin.titulo_pagar WHERE sequencial_titulo_pagar BETWEEN 32511 AND 32517);
INSERT INTO talmo_mat.vencimentos_nota (sequencial_vencimento, sequencial_titulo_pagar, sequencial_nota_entrada,
  data_vencimento, valor, valor_pago) VALUES
  (32521, 32511, 32501, current_date - 10, 1000.00, 1000.00),
  (32522, 32512, 32501, current_date + 20, 1000.00, 0),
  (32523, 32513, 32501, current_date + 50, 1000.00, 300.00),
  (32524, 32514, 32501, current_date - 25, 700.00, 700.00)
ON CONFLICT DO NOTHING;
INSERT INTO talmo_fin.custo_titulo_pagar (id_custo_titulo_pagar, sequencial_titulo_pagar, codigo_empenho,
  codigo_objeto_custo, valor, origem) VALUES (32501, 32514, 4101, 10, 1000.00, 'M')
ON CONFLICT DO NOTHING;
INSERT INTO talmo_fin.pagamento_tit_com_adiantamento (id_pagamento_tit_com_adiantamento, sequencial_titulo_pagar,
  sequencial_titulo_adiantamento, codigo_fornecedor, valor_pago, data) VALUES
  (32501, 32513, 32514, 3001, 300.00, current_date - 2)
ON CONFLICT DO NOTHING;

INSERT INTO talmo_fin.conversao_titulo_pagar (sequencial_conversao, codigo_empresa, data) VALUES (32501, 1, current_date - 4)
ON CONFLICT DO NOTHING;
INSERT INTO talmo_fin.item_conversao_pagar (id_item_conversao_pagar, sequencial_conversao, sequencial_titulo_origem,
  sequencial_titulo_destino, valor) VALUES
  (32501, 32501, 32515, 32517, 400.00), (32502, 32501, 32516, 32517, 600.00)
ON CONFLICT DO NOTHING;

INSERT INTO talmo_fin.tipo_contrato (id_tipo_contrato, tipo, descricao) VALUES (325, 'DP', 'DESPESA') ON CONFLICT DO NOTHING;
INSERT INTO talmo_fin.contrato (id_contrato, id_tipo_contrato, codigo_fornecedor, numero_contrato, codigo_empresa, data,
  data_vencimento, valor) VALUES
  (325, 325, 3001, 'CT-2026/25', 1, current_date - 60, current_date + 300, 12000.00),
  (326, 325, 3003, 'CT-2026/26', 1, current_date - 30, current_date + 330, 8000.00)
ON CONFLICT DO NOTHING;

INSERT INTO talmo_acad.pessoa (id_pessoa, nome) VALUES (3251, 'ANA CLARA MOREIRA'), (3252, 'BRUNO TAVARES')
ON CONFLICT DO NOTHING;
INSERT INTO talmo_acad.curso (id_curso, codigo_empresa) VALUES (325, 1) ON CONFLICT DO NOTHING;
INSERT INTO talmo_acad.serie (id_serie, id_curso) VALUES (325, 325) ON CONFLICT DO NOTHING;
INSERT INTO talmo_acad.matricula (id_matricula, id_serie, ano, id_pessoa_matriculada, situacao) VALUES
  (32501, 325, 2026, 3251, 'ATIVA'), (32502, 325, 2027, 3252, 'ATIVA')
ON CONFLICT DO NOTHING;
