-- ICMS parameters of the demo emitter: from MS to SP in general (its MS start-state row first) and for the
-- return-freight category; the transitional sharing of the interstate difference.
INSERT INTO talmo_fis.cte_parametro_icms (id_cte_parametro_icms, id_entidade, uf_destinatario, id_categoria_cte,
  codigo_natureza_operacao, codigo_situacao_tributaria, aliquota, aliquota_reducao)
VALUES (1, 1, 'SP', NULL, 6357, '90', 12, 0),
       (2, 1, 'SP', 2, 6353, '20', 12, 20);
INSERT INTO talmo_fis.cte_parametro_icms_origem (id_cte_parametro_icms, uf_origem, codigo_natureza_operacao,
  codigo_situacao_tributaria, aliquota, aliquota_reducao)
VALUES (1, 'MS', 6353, '00', 12, 0);
SELECT setval('talmo_fis.sq_cte_parametro_icms', 2);
INSERT INTO talmo_fis.icms_transitorio (ano_base, perc_aliquota_origem, perc_aliquota_destino)
VALUES (2016, 60, 40), (2017, 40, 60), (2018, 20, 80), (2019, 0, 100);
