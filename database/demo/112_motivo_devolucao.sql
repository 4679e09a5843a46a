-- Return reasons: three active ones (one a weight loss, one not confirmed at reception), one inactive, and
-- the sectors they are charged to.
INSERT INTO talmo_ven.setor_ocorrencia_devolucao (id_setor_ocorrencia_devolucao, descricao) VALUES
  (1, 'COMERCIAL'), (2, 'EXPEDICAO'), (3, 'TRANSPORTE');
SELECT setval('talmo_ven.sq_setor_ocorrencia_devolucao', 3);
INSERT INTO talmo_ven.motivo_devolucao_venda (codigo_motivo_devolucao_venda, descricao, quebra_peso,
  confirmar_motivo, id_setor_ocorrencia_devolucao, ativo) VALUES
  (1, 'PRODUTO AVARIADO', 0, 1, 3, 1),
  (2, 'QUEBRA DE PESO NA ENTREGA', 1, 1, 2, 1),
  (3, 'PEDIDO EM DUPLICIDADE', 0, 0, 1, 1),
  (4, 'PRECO DIVERGENTE', 0, 1, 1, 0);
SELECT setval('talmo_ven.sq_motivo_devolucao_venda', 4);
