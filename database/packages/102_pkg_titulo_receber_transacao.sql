-- Transaction code shown with a settlement of a title, by the settlement type's letter. The finance schema's
-- own function lies outside this module; this stand-in gives the title's key, zero-padded, and the letter.
CREATE OR REPLACE FUNCTION pkg_titulo_receber.codigo_transacao(p_sequencial_titulo_receber numeric, p_tipo varchar)
RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN p_sequencial_titulo_receber IS NULL OR p_tipo IS NULL THEN NULL
              ELSE lpad(trunc(p_sequencial_titulo_receber)::text, 8, '0') || '-' || p_tipo END
$$;
