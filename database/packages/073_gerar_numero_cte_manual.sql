-- Whether no CTe of the emitter, series and species other than p_id_cte holds the number.
CREATE OR REPLACE FUNCTION talmo_fis.numero_cte_manual_livre(p_emitente numeric, p_serie numeric,
                                                             p_especie varchar, p_numero numeric,
                                                             p_id_cte numeric)
RETURNS boolean
LANGUAGE sql STABLE AS $$
  SELECT NOT EXISTS (
    SELECT 1 FROM talmo_fis.cte o
     WHERE o.emitente_id_entidade = p_emitente AND o.serie = p_serie AND o.especie = p_especie
       AND o.numero_documento = p_numero AND o.id_cte IS DISTINCT FROM p_id_cte)
$$;

-- The CTe's own number (0 is none) while it is stored in that emitter, series and species and no other CTe
-- of the emitter uses it; otherwise null.
CREATE OR REPLACE FUNCTION talmo_fis.numero_proprio_cte_manual(p_emitente numeric, p_serie numeric,
                                                               p_especie varchar, p_id_cte numeric)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT c.numero_documento
    FROM talmo_fis.cte c
   WHERE c.id_cte = p_id_cte
     AND c.emitente_id_entidade = p_emitente
     AND c.serie = p_serie
     AND c.especie = p_especie
     AND c.numero_documento > 0
     AND talmo_fis.numero_cte_manual_livre(p_emitente, p_serie, p_especie, c.numero_documento, p_id_cte)
$$;

-- The highest number stored for emitter, series and species (0 when none).
CREATE OR REPLACE FUNCTION talmo_fis.maior_numero_cte_manual(p_emitente numeric, p_serie numeric,
                                                             p_especie varchar)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT coalesce(max(c.numero_documento), 0)
    FROM talmo_fis.cte c
   WHERE c.emitente_id_entidade = p_emitente AND c.serie = p_serie AND c.especie = p_especie
$$;

-- The counter row of emitter, series and species, made when missing and locked until the caller's
-- transaction ends; returns its last number.
CREATE OR REPLACE FUNCTION talmo_fis.travar_numeracao_cte_manual(p_emitente numeric, p_serie numeric,
                                                                 p_especie varchar)
RETURNS numeric
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
  v_ultimo numeric;
BEGIN
  INSERT INTO talmo_fis.cte_numeracao AS n (emitente_id_entidade, serie, especie, ultimo_numero)
  VALUES (p_emitente, p_serie, p_especie, 0)
  ON CONFLICT (emitente_id_entidade, serie, especie) DO NOTHING;
  SELECT n.ultimo_numero INTO v_ultimo FROM talmo_fis.cte_numeracao n
   WHERE n.emitente_id_entidade = p_emitente AND n.serie = p_serie AND n.especie = p_especie FOR UPDATE;
  RETURN v_ultimo;
END $$;

-- Next manual number of a CTe for its emitter, series and species. The CTe keeps its own number (0 is none)
-- while it is stored in that series and species and no other CTe of the emitter uses it; otherwise the
-- counter row of emitter, series and species is moved past the highest stored number and its value
-- returned. The row lock of the counter holds other draws until the caller's transaction ends. Numbers
-- drawn for a CTe that is never saved are not given again.
CREATE OR REPLACE FUNCTION talmo_fis.gerar_numero_cte_manual(p_emitente numeric, p_serie numeric,
                                                             p_especie varchar, p_id_cte numeric)
RETURNS numeric
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
  v_proprio numeric;
  v_maior   numeric;
  v_numero  numeric;
BEGIN
  IF p_emitente IS NULL OR p_serie IS NULL OR p_especie IS NULL THEN
    RETURN NULL;
  END IF;
  v_proprio := talmo_fis.numero_proprio_cte_manual(p_emitente, p_serie, p_especie, p_id_cte);
  IF v_proprio IS NOT NULL THEN
    RETURN v_proprio;
  END IF;
  -- the counter row first, so that its lock covers the read of the highest number
  PERFORM talmo_fis.travar_numeracao_cte_manual(p_emitente, p_serie, p_especie);
  v_maior := talmo_fis.maior_numero_cte_manual(p_emitente, p_serie, p_especie);
  UPDATE talmo_fis.cte_numeracao n SET ultimo_numero = greatest(n.ultimo_numero, v_maior) + 1
   WHERE n.emitente_id_entidade = p_emitente AND n.serie = p_serie AND n.especie = p_especie
  RETURNING n.ultimo_numero INTO v_numero;
  RETURN v_numero;
END $$;

-- The number gerar_numero_cte_manual would give now, drawing nothing and locking nothing: the CTe's own
-- number on the same terms, else the highest of the stored numbers and the counter, plus one. Shown while
-- a CTe is typed; the number itself is drawn when the CTe is saved.
CREATE OR REPLACE FUNCTION talmo_fis.proximo_numero_cte_manual(p_emitente numeric, p_serie numeric,
                                                               p_especie varchar, p_id_cte numeric)
RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
BEGIN
  IF p_emitente IS NULL OR p_serie IS NULL OR p_especie IS NULL THEN
    RETURN NULL;
  END IF;
  RETURN coalesce(
           talmo_fis.numero_proprio_cte_manual(p_emitente, p_serie, p_especie, p_id_cte),
           greatest(talmo_fis.maior_numero_cte_manual(p_emitente, p_serie, p_especie),
                    coalesce((SELECT n.ultimo_numero FROM talmo_fis.cte_numeracao n
                               WHERE n.emitente_id_entidade = p_emitente AND n.serie = p_serie
                                 AND n.especie = p_especie), 0))
           + 1);
END $$;

-- The save's number: the number the CTe shows (p_numero) when the counter has not given it yet and no other
-- CTe of emitter, series and species holds it, the counter then moved to it; otherwise the CTe's own
-- number or the counter's next, as gerar_numero_cte_manual gives them. The counter row is locked first, so
-- two saves of one number take turns and the second one gets the next.
CREATE OR REPLACE FUNCTION talmo_fis.reservar_numero_cte_manual(p_emitente numeric, p_serie numeric,
                                                                p_especie varchar, p_id_cte numeric,
                                                                p_numero numeric)
RETURNS numeric
LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  IF p_emitente IS NULL OR p_serie IS NULL OR p_especie IS NULL THEN
    RETURN NULL;
  END IF;
  IF p_numero > talmo_fis.travar_numeracao_cte_manual(p_emitente, p_serie, p_especie)
     AND talmo_fis.numero_cte_manual_livre(p_emitente, p_serie, p_especie, p_numero, p_id_cte) THEN
    UPDATE talmo_fis.cte_numeracao n SET ultimo_numero = p_numero
     WHERE n.emitente_id_entidade = p_emitente AND n.serie = p_serie AND n.especie = p_especie;
    RETURN p_numero;
  END IF;
  RETURN talmo_fis.gerar_numero_cte_manual(p_emitente, p_serie, p_especie, p_id_cte);
END $$;
