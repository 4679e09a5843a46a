-- A title number with its instalment. An empty separator or format takes the company's own
-- (TALMO_FIN.PARAMETROS: separador_sufixo_parcela, formato_sufixo_parcela); a company without a row keeps
-- them empty.
CREATE OR REPLACE FUNCTION pkg_titulo_receber.formatanumerotituloreceber(
  p_codigo_empresa numeric, p_numero_titulo varchar, p_parcela numeric, p_separador varchar, p_formato varchar)
RETURNS varchar
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_parcela   varchar;
  v_separador varchar := nullif(p_separador, '');
  v_formato   varchar := nullif(btrim(p_formato), '');
BEGIN
  IF p_parcela IS NULL THEN
    RETURN btrim(p_numero_titulo);
  END IF;
  IF v_separador IS NULL OR v_formato IS NULL THEN
    SELECT coalesce(v_separador, (SELECT nullif(p.separador_sufixo_parcela, '') FROM talmo_fin.parametros p
                                   WHERE p.codigo_empresa = p_codigo_empresa)),
           coalesce(v_formato, (SELECT nullif(btrim(p.formato_sufixo_parcela), '') FROM talmo_fin.parametros p
                                 WHERE p.codigo_empresa = p_codigo_empresa))
      INTO v_separador, v_formato;
  END IF;
  IF coalesce(v_formato, '') ~ '^[09]+$' THEN
    v_parcela := to_char(trunc(p_parcela), 'FM' || v_formato);
  ELSE
    v_parcela := trunc(p_parcela)::text;
  END IF;
  RETURN coalesce(btrim(p_numero_titulo), '') || coalesce(v_separador, '') || v_parcela;
END $$;
