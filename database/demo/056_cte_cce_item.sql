-- Correctable fields of the item editor's simple kinds beside the letter catalogue: a number and a date of
-- "Transporte".
INSERT INTO talmo_fis.tag_cce_cte (id_tag_cce_cte, grupo_sefaz, grupo_cte, campo_sefaz, campo_cte, tipo, descricao,
  data_fim_vigencia, existe_dependecia_grupo_cte, nome_grupo_cte_dependencia)
VALUES (5, 'infCarga', 'Transporte', 'vCarga', 'VALOR_TOTAL_CARGA', 'N', 'Valor Total da Carga', NULL, 0, NULL),
       (6, 'rodo', 'Transporte', 'dPrev', 'MRODO_DATA_PREVISAO_ENTREGA', 'D', 'Data Prevista de Entrega', NULL, 0,
        NULL);
