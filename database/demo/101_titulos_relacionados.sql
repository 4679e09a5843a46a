-- Two collection comments of the demo's first title by different users, and one observation row.
INSERT INTO talmo_fin.comentario_titulo_receber (id_comentario_titulo_receber, sequencial_titulo_receber, comentario,
  data_ocorrencia, data_prox_ocorrencia, usuario)
SELECT nextval('talmo_fin.sq_comentario_titulo_receber'), t.sequencial_titulo_receber, v.comentario,
       localtimestamp(0) - v.horas * interval '1 hour', v.proxima, v.usuario
  FROM (SELECT min(sequencial_titulo_receber) sequencial_titulo_receber FROM talmo_fin.titulo_receber) t
 CROSS JOIN (VALUES ('Cliente informou que o pagamento sai na próxima semana.', 30, current_date + 7,
                     session_user::text),
                    ('Contato com o financeiro do cliente por telefone.', 50, NULL::date, 'OPERADOR')) v(comentario,
                     horas, proxima, usuario)
 WHERE t.sequencial_titulo_receber IS NOT NULL;
INSERT INTO talmo_fin.titulo_receber_observacao (id_titulo_receber_observacao, sequencial_titulo_receber, observacao1,
  observacao2, observacao3, observacao4)
SELECT nextval('talmo_fin.sq_titulo_receber_observacao'), min(sequencial_titulo_receber), '15', '4512', '1', '1.250,00'
  FROM talmo_fin.titulo_receber
HAVING min(sequencial_titulo_receber) IS NOT NULL;
UPDATE talmo_ven.parametros SET bo_permite_usuario_excluir = 1 WHERE codigo_empresa = 1;
-- Settlement types, and two settlements of the demo's first title: part by the bank (account 1, with its
-- movement) and part by an invoice; a third, by invoice, awaits approval.
INSERT INTO talmo_fin.tipo_baixa (codigo_tipo_baixa, descricao, tipo) VALUES
  ('BC', 'BAIXA POR BANCO', 'B'), ('FT', 'BAIXA POR FATURA', 'F'), ('DV', 'DEVOLUCAO', 'D')
ON CONFLICT DO NOTHING;
INSERT INTO talmo_fin.movimento_bancario (sequencial_movimento, sequencial_conta_corrente, especie, documento,
  data_movimento) VALUES (9001, 1, 'DEP', 'DEP-0001', current_date - 2);
INSERT INTO talmo_fin.recebimento_titulo (sequencial_recebimento_titulo, sequencial_titulo_receber, moeda_recebimento,
  sequencial_movimento_bancario, data_recebimento, codigo_tipo_baixa, valor_bruto, valor_liquido, acrescimo1,
  desconto1, usuario, data_criacao)
SELECT 9001, min(sequencial_titulo_receber), 1, 9001, current_date - 2, 'BC', 1000, 1010, 15, 5, session_user,
       localtimestamp(0) - interval '2 day'
  FROM talmo_fin.titulo_receber HAVING count(*) > 0;
INSERT INTO talmo_fin.recebimento_fatura (id_recebimento_fatura, sequencial_titulo_receber, data_recebimento,
  codigo_tipo_baixa, valor_bruto, valor_liquido, usuario, data_criacao, numero_fatura, observacao)
SELECT 9002, min(sequencial_titulo_receber), current_date - 1, 'FT', 500, 500, session_user,
       localtimestamp(0) - interval '1 day', 'FAT-2026-15', 'Baixa pela fatura de dezembro.'
  FROM talmo_fin.titulo_receber HAVING count(*) > 0;
INSERT INTO talmo_ger.recebimento_fatura_wf (id_recebimento_fatura_wf, sequencial_titulo_receber, situacao,
  data_recebimento, codigo_tipo_baixa, valor_bruto, valor_liquido, usuario, data_criacao)
SELECT 9003, min(sequencial_titulo_receber), 'P', current_date, 'DV', 200, 200, 'OPERADOR', localtimestamp(0)
  FROM talmo_fin.titulo_receber HAVING count(*) > 0;
-- The first title in a bordereau of bank 1 (portfolio 17), converted into the second one (the commission goes
-- with it), with an agent's commission and a cancelled settlement.
INSERT INTO talmo_fin.carteira (id_carteira, codigo_banco, codigo_carteira, descricao)
VALUES (9001, 1, '17', 'COBRANCA SIMPLES');
INSERT INTO talmo_fin.produto_financeiro (id_produto_financeiro, descricao) VALUES (1, 'DESCONTO DE DUPLICATAS');
INSERT INTO talmo_fin.tipo_baixa (codigo_tipo_baixa, descricao, tipo, gerar_estorno_comissao)
VALUES ('CV', 'CONVERSAO', 'C', 2) ON CONFLICT DO NOTHING;
INSERT INTO talmo_fin.bordero (sequencial_bordero, data_bordero, descricao, codigo_empresa, codigo_banco,
  sequencial_conta_corrente, id_produto_financeiro, codigo_carteira, taxa, custo_registro, valor_bruto, valor_juros,
  valor_tarifa, valor_liquido)
VALUES (9001, current_date - 5, 'BORDERO DE DESCONTO', 1, 1, 1, 1, '17', 2.5, 3.9, 2550, 63.75, 4.5, 2481.75);
UPDATE talmo_fin.titulo_receber SET sequencial_bordero = 9001
 WHERE sequencial_titulo_receber = (SELECT min(sequencial_titulo_receber) FROM talmo_fin.titulo_receber);
INSERT INTO talmo_fin.conversao_titulo_receber (sequencial_conversao, codigo_empresa, data_conversao, usuario,
  observacao) VALUES (9001, 1, localtimestamp(0) - interval '3 day', session_user, 'Renegociação do cliente.');
INSERT INTO talmo_fin.item_conversao_receber (sequencial_item_conversao, sequencial_conversao,
  sequencial_titulo_origem, sequencial_titulo_destino, origem, tipo_baixa)
SELECT 9001, 9001, min(sequencial_titulo_receber), max(sequencial_titulo_receber), 'R', 'CV'
  FROM talmo_fin.titulo_receber HAVING count(*) > 1;
INSERT INTO talmo_fin.titulo_conta_corrente_agente (sequencial_conta_corrente_agente, sequencial_titulo_receber,
  codigo_empresa, data_criacao, status, documento, valor_base, aliquota, valor_comissao, tipo_comissao,
  descricao_tipo_comissao)
SELECT 9001, min(sequencial_titulo_receber), 1, current_date - 5, 'PENDENTE', min(numero_titulo), 2550, 3, 76.5,
       'RC', 'COMISSAO SOBRE RECEBIMENTO'
  FROM talmo_fin.titulo_receber HAVING count(*) > 0;
INSERT INTO talmo_fin.cancelamento_baixa_receber (id_cancelamento_baixa_receber, sequencial_titulo_receber,
  data_cancelamento, usuario, data_baixa, valor)
SELECT 9001, min(sequencial_titulo_receber), current_date - 4, 'OPERADOR', current_date - 6, 300
  FROM talmo_fin.titulo_receber HAVING count(*) > 0;
