-- One registered voiding of CTe numbers of company 1's carrier, series 1.
INSERT INTO talmo_fis.cte_inutilizacao (id_cte_inutilizacao, serie, numero_inicial, numero_final, data_criacao,
  usuario_criacao, motivo, codigo_empresa, numero_protocolo, id_entidade_emit)
VALUES (nextval('talmo_fis.sq_cte_inutilizacao'), 1, 1501, 1510, localtimestamp(0) - interval '3 days',
  'DEMONSTRACAO', 'Numeracao pulada na emissao por falha no sistema', 1, '150230000012345', 1);
