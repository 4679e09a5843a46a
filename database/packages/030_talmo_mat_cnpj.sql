-- Check digits of a CNPJ: 'S' valid, 'N' not. Dots, slash, hyphen and blanks are ignored; any other
-- character, a length other than 14 digits or one digit repeated fourteen times is invalid.
CREATE OR REPLACE FUNCTION talmo_mat.cnpj(p_cnpj varchar) RETURNS varchar
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  v_digitos varchar;
  v_pesos   integer[] := ARRAY[6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2];
  v_soma    integer;
  v_dv1     integer;
  v_dv2     integer;
BEGIN
  IF p_cnpj IS NULL OR p_cnpj ~ '[^0-9./ -]' THEN
    RETURN 'N';
  END IF;
  v_digitos := regexp_replace(p_cnpj, '[^0-9]', '', 'g');
  IF length(v_digitos) <> 14 OR v_digitos ~ '^(.)\1*$' THEN
    RETURN 'N';
  END IF;
  v_soma := 0;
  FOR i IN 1..12 LOOP
    v_soma := v_soma + substr(v_digitos, i, 1)::integer * v_pesos[i + 1];
  END LOOP;
  v_dv1 := CASE WHEN v_soma % 11 < 2 THEN 0 ELSE 11 - v_soma % 11 END;
  v_soma := 0;
  FOR i IN 1..13 LOOP
    v_soma := v_soma + substr(v_digitos, i, 1)::integer * v_pesos[i];
  END LOOP;
  v_dv2 := CASE WHEN v_soma % 11 < 2 THEN 0 ELSE 11 - v_soma % 11 END;
  RETURN CASE WHEN v_dv1 = substr(v_digitos, 13, 1)::integer AND v_dv2 = substr(v_digitos, 14, 1)::integer
              THEN 'S' ELSE 'N' END;
END $$;
