-- More carrier routes between the demo cities (their postal codes are in talmo_fin.cep): one that only the
-- reverse direction of a CTe matches, and one no longer active, which a CTe may still name.
INSERT INTO talmo_fis.rota_transportadora (id_rota_transportadora, descricao, id_cidade_origem, id_cidade_destino, km, ativo) VALUES
  (3, 'CUIABA - CAMPO GRANDE', 6, 1, 700, 1),
  (4, 'CAMPO GRANDE - CAMPINAS (DESATIVADA)', 1, 4, 1010, 0);
