-- Occurrences of the demo payable titles: a type of each complement kind (a date, the title number, the bank
-- number, none) and a title-changing abatement, all permitted to the demo user, who may delete occurrences;
-- on DSP-0101 an occurrence of a logistics occurrence and one made by the fixed-day due rule; a cancelled
-- settlement of NF-4587-1.

INSERT INTO talmo_fin.ocorrencia_pagar (id_ocorrencia_pagar, descricao, tipo_complemento, campo_modificacao,
  tipo_modificacao, complemento, atualiza_titulo) VALUES
  (11, 'PREVISAO DE PAGAMENTO', 'D', 'G', NULL, 1, 0),
  (12, 'ALTERACAO DO NUMERO', 'C', 'U', NULL, 1, 0),
  (13, 'ALTERACAO DO NUMERO NO BANCO', 'C', 'R', NULL, 1, 0),
  (14, 'CONFERIDO', 'V', 'G', NULL, 1, 0),
  (15, 'ABATIMENTO NEGOCIADO', 'N', 'A', 'A', 1, 1),
  (16, 'VENCIMENTO EM DIA FIXO', 'C', 'G', NULL, 1, 0)
ON CONFLICT DO NOTHING;
INSERT INTO talmo_fin.ocorrencia_pagar_usuario (id_ocorrencia_pagar, usuario)
SELECT id_ocorrencia_pagar, upper(session_user::text) FROM talmo_fin.ocorrencia_pagar
 WHERE id_ocorrencia_pagar BETWEEN 11 AND 15
ON CONFLICT DO NOTHING;
UPDATE talmo_rh.funcionario SET permite_excluir_ocorrencia = 1 WHERE codigo_funcionario = 1;

INSERT INTO talmo_fin.historico_ocorrencia (id_historico_ocorrencia, id_ocorrencia_pagar, sequencial_titulo_pagar,
  data, usuario, complemento, observacao, data_criacao, sequencial_nota_entrada, origem) VALUES
  (32001, 14, 301, current_date - 3, upper(session_user::text), '.', 'CONFERIDO NA ENTREGA', localtimestamp(0) - interval '3 days', NULL, NULL),
  (32002, 16, 301, current_date - 2, upper(session_user::text), '.', '(CVF) VENCIMENTO AJUSTADO PARA O DIA 10', localtimestamp(0) - interval '2 days', 31001, 'A')
ON CONFLICT DO NOTHING;
INSERT INTO talmo_fin.ocorrencia_logistica (id_ocorrencia_logistica, id_historico_ocorrencia) VALUES (701, 32001)
ON CONFLICT DO NOTHING;
INSERT INTO talmo_fin.historico_cancelamento_liquida (id_historico_cancelamento_liquida, tipo, id_documento, data_criacao,
  usuario, data, valor) VALUES
  (1, 'P', 302, localtimestamp(0) - interval '1 day', upper(session_user::text), current_date - 5, 3890.45)
ON CONFLICT DO NOTHING;
SELECT setval('talmo_fin.sq_historico_ocorrencia',
              greatest((SELECT max(id_historico_ocorrencia) FROM talmo_fin.historico_ocorrencia), 1));
