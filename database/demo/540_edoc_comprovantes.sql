-- The freight letters' demo: the letter of the trip CTe 1009 with its deductions and a CIOT registration, the
-- letter of CTe 1004 without one, and the user who made the database allowed to reprint letters as valid.
UPDATE talmo_fis.cte SET registro_ciot = '123456789012', subcontratado_adiantamento = 500.00 WHERE id_cte = 9;
UPDATE talmo_fis.cte_carta_frete
   SET valor_pedagio = 84.30, valor_seguro = 27.75, valor_inss = 40.70, valor_sest_senat = 5.55, valor_irrf = 0,
       valor_outros = 0, valor_frete_combinado = 1850.00, tolerancia = 0.25, tipo_tolerancia = 'P'
 WHERE sequencial_carta_frete = 2;
UPDATE talmo_fis.cte_carta_frete
   SET valor_pedagio = 120.00, valor_seguro = 34.00, valor_inss = 74.80, valor_sest_senat = 10.20,
       valor_irrf = 0, valor_outros = 0, valor_frete_combinado = 3400.00, tolerancia = 50, tipo_tolerancia = 'K'
 WHERE sequencial_carta_frete = 1;
INSERT INTO talmo_fis.parametros_usuario_2via (usuario) VALUES (session_user);
