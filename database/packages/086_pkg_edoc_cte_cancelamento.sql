-- Stand-ins of the server packages the native manager's CTe cancellation and after-send services call.

-- The user the suite's triggers and packages record as the one acting (kept in the session setting
-- talmo.usuario).
CREATE OR REPLACE PROCEDURE pkg_talmo.set_usuario(p_usuario text)
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM set_config('talmo.usuario', coalesce(btrim(p_usuario), ''), false);
END $$;

-- What was received of a title, over all its receipts: until receipt rows exist, its VALOR_RECEBIDO.
-- Null for an unknown title.
CREATE OR REPLACE FUNCTION pkg_titulo_receber.valor_recebido_todos(p_sequencial_titulo_receber numeric)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT pkg_titulo_receber.valor_liquidado(p_sequencial_titulo_receber, NULL, NULL)
$$;

-- The invoicing of a trip CTe undone: the CTe, still in typing, leaves the trip's orders (of every trip when
-- p_id_viagem is 0) and is deleted.
CREATE OR REPLACE PROCEDURE pkg_cte.desfaturar_cte(p_id_viagem numeric, p_id_cte numeric)
LANGUAGE plpgsql AS $$
DECLARE
  v_situacao varchar;
  v_numero   numeric;
BEGIN
  SELECT c.situacao, c.numero_documento INTO v_situacao, v_numero FROM talmo_fis.cte c WHERE c.id_cte = p_id_cte;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'CTe % não encontrado.', p_id_cte USING ERRCODE = 'P0002';
  END IF;
  IF coalesce(v_situacao, 'D') <> 'D' THEN
    RAISE EXCEPTION 'O CTe nº % não está em digitação: o seu faturamento não pode ser desfeito.', v_numero
      USING ERRCODE = 'P0001';
  END IF;
  UPDATE talmo_fis.cte_viagem_pedido
     SET id_cte = NULL
   WHERE id_cte = p_id_cte
     AND (coalesce(p_id_viagem, 0) = 0 OR id_cte_viagem = p_id_viagem);
  DELETE FROM talmo_fis.cte WHERE id_cte = p_id_cte;
END $$;

-- The same for the CTe of a shipment's invoices (p_sequencial_romaneio 0: whichever shipment).
CREATE OR REPLACE PROCEDURE pkg_cte.desfaturar_cte_romaneio(p_sequencial_romaneio numeric, p_id_cte numeric)
LANGUAGE plpgsql AS $$
BEGIN
  CALL pkg_cte.desfaturar_cte(0, p_id_cte);
END $$;

-- The entry note of each freight letter of a CTe that has none yet (numbered as the letter).
CREATE OR REPLACE PROCEDURE pkg_cte.gerar_nota_entrada_carta_frete(p_id_cte numeric)
LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO talmo_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, nota_entrada, especie, serie,
                                      sequencial_carta_frete)
  SELECT nextval('talmo_mat.sq_nota_entrada'), c.codigo_empresa, f.numero_carta_frete, 'CF', '1', f.sequencial_carta_frete
    FROM talmo_fis.cte_carta_frete f
    JOIN talmo_fis.cte c ON c.id_cte = f.id_cte
   WHERE f.id_cte = p_id_cte
     AND NOT EXISTS (SELECT 1 FROM talmo_mat.nota_entrada n WHERE n.sequencial_carta_frete = f.sequencial_carta_frete)
   ORDER BY f.sequencial_carta_frete;
END $$;
