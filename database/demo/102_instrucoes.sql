-- Instruction kinds of each complement type, one that changes the collection species (refused in the title
-- editor), and an instruction of the demo's first title already carried by a remittance.
UPDATE talmo_fin.instrucao_cobranca SET complemento = 1, tipo_complemento = 'N' WHERE codigo_instrucao_cobranca = 1;
UPDATE talmo_fin.instrucao_cobranca SET complemento = 0, atualiza_titulo = 1 WHERE codigo_instrucao_cobranca = 2;
UPDATE talmo_fin.instrucao_cobranca SET complemento = 1, tipo_complemento = 'C', atualiza_titulo = 1
 WHERE codigo_instrucao_cobranca = 3;
INSERT INTO talmo_fin.instrucao_cobranca (codigo_instrucao_cobranca, descricao, campo_modificacao, complemento,
  tipo_complemento, atualiza_titulo, necessita_aprovacao, visivel_titulo_receber, gera_remessa) VALUES
  (4, 'PRORROGAR VENCIMENTO', NULL, 1, 'D', 0, 0, 1, 1),
  (5, 'PROTESTAR', NULL, 1, 'V', 0, 0, 1, 1),
  (6, 'ALTERAR VALOR DO TITULO', 'V', 1, 'N', 1, 1, 1, 1),
  (7, 'ALTERAR ESPECIE DE COBRANCA', 'I', 0, NULL, 1, 0, 1, 0),
  (8, 'BAIXA POR RETORNO', NULL, 0, NULL, 0, 0, 0, 0);
INSERT INTO talmo_fin.remessa (sequencial_remessa, numero_remessa, data_remessa) VALUES (1, 15, current_date - 3);
INSERT INTO talmo_fin.instrucao_titulo (sequencial_instrucao_receber, codigo_instrucao_cobranca,
  sequencial_titulo_receber, data, data_criacao, complemento, observacao, sequencial_remessa)
SELECT nextval('talmo_fin.sq_instrucao_titulo'), 5, min(sequencial_titulo_receber), current_date - 3,
       current_date - 3, '.', 'Protesto enviado ao banco na remessa 15.', 1
  FROM talmo_fin.titulo_receber
HAVING min(sequencial_titulo_receber) IS NOT NULL;
-- The demo's user may delete instructions (the operator may not).
UPDATE talmo_rh.funcionario SET permite_excluir_instrucoes = 1 WHERE codigo_funcionario = 1;
