-- Receivable titles.
CREATE SCHEMA IF NOT EXISTS pkg_titulo_receber;

-- Number of one instalment's title: the number, the separator, then the instalment written with the
-- numeric format given (e.g. '00' gives 01) or as a plain integer; the number alone without instalment.
CREATE OR REPLACE FUNCTION pkg_titulo_receber.formatanumerotituloreceber(
  p_codigo_empresa numeric, p_numero_titulo varchar, p_parcela numeric, p_separador varchar, p_formato varchar)
RETURNS varchar
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  v_parcela varchar;
BEGIN
  IF p_parcela IS NULL THEN
    RETURN btrim(p_numero_titulo);
  END IF;
  IF coalesce(btrim(p_formato), '') ~ '^[09]+$' THEN
    v_parcela := to_char(trunc(p_parcela), 'FM' || btrim(p_formato));
  ELSE
    v_parcela := trunc(p_parcela)::text;
  END IF;
  RETURN coalesce(btrim(p_numero_titulo), '') || coalesce(p_separador, '') || v_parcela;
END $$;
