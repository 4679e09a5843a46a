-- What the pre-printed invoices read: the layout of an entry category, and the total of a note in Spanish
-- and in English words.

ALTER TABLE talmo_mat.categoria_nota_entrada ADD COLUMN IF NOT EXISTS id_layout_nota_fiscal bigint;

-- One group of three digits (1..999) in Spanish words; "uno" stays whole (the caller shortens it).
CREATE OR REPLACE FUNCTION talmo.extenso_espanhol_grupo(p_n integer) RETURNS varchar
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  ate29    varchar[] := ARRAY['uno','dos','tres','cuatro','cinco','seis','siete','ocho','nueve','diez','once','doce',
                              'trece','catorce','quince','dieciséis','diecisiete','dieciocho','diecinueve','veinte',
                              'veintiuno','veintidós','veintitrés','veinticuatro','veinticinco','veintiséis',
                              'veintisiete','veintiocho','veintinueve'];
  dezenas  varchar[] := ARRAY['treinta','cuarenta','cincuenta','sesenta','setenta','ochenta','noventa'];
  centenas varchar[] := ARRAY['ciento','doscientos','trescientos','cuatrocientos','quinientos','seiscientos',
                              'setecientos','ochocientos','novecientos'];
  c integer := p_n / 100;
  r integer := p_n % 100;
  partes varchar[] := ARRAY[]::varchar[];
BEGIN
  IF p_n = 100 THEN
    RETURN 'cien';
  END IF;
  IF c > 0 THEN
    partes := partes || centenas[c];
  END IF;
  IF r BETWEEN 1 AND 29 THEN
    partes := partes || ate29[r];
  ELSIF r >= 30 THEN
    partes := partes || (dezenas[r / 10 - 2] || CASE WHEN r % 10 > 0 THEN ' y ' || ate29[r % 10] ELSE '' END);
  END IF;
  RETURN array_to_string(partes, ' ');
END $$;

-- "uno" at the end of a group before a noun: "un", "veintiún".
CREATE OR REPLACE FUNCTION talmo.extenso_espanhol_apocope(p_texto varchar) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
  SELECT regexp_replace(regexp_replace(p_texto, 'veintiuno$', 'veintiún'), '(^|\s)uno$', '\1un')
$$;

-- An integer (0..999 999 999 999) in Spanish words.
CREATE OR REPLACE FUNCTION talmo.extenso_espanhol_inteiro(p_n bigint) RETURNS varchar
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  milhoes bigint := p_n / 1000000;
  milhares integer := (p_n / 1000 % 1000)::integer;
  resto integer := (p_n % 1000)::integer;
  partes varchar[] := ARRAY[]::varchar[];
BEGIN
  IF p_n = 0 THEN
    RETURN 'cero';
  END IF;
  IF milhoes = 1 THEN
    partes := partes || 'un millón'::varchar;
  ELSIF milhoes > 1 THEN
    partes := partes || (talmo.extenso_espanhol_apocope(talmo.extenso_espanhol_inteiro(milhoes)) || ' millones');
  END IF;
  IF milhares = 1 THEN
    partes := partes || 'mil'::varchar;
  ELSIF milhares > 1 THEN
    partes := partes || (talmo.extenso_espanhol_apocope(talmo.extenso_espanhol_grupo(milhares)) || ' mil');
  END IF;
  IF resto > 0 THEN
    partes := partes || talmo.extenso_espanhol_grupo(resto);
  END IF;
  RETURN array_to_string(partes, ' ');
END $$;

-- A value in Spanish words, in upper case, in a currency: 1 guaraníes, 2 US dollars, 3 reais (another index:
-- no currency name). "UN MILLÓN DE GUARANÍES", "VEINTIÚN DÓLARES AMERICANOS CON CINCUENTA CENTAVOS".
CREATE OR REPLACE FUNCTION talmo.extenso_espanhol(valor numeric, moeda integer DEFAULT 1) RETURNS varchar
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  v        numeric := round(abs(coalesce(valor, 0)), 2);
  inteiro  bigint := trunc(v);
  cents    integer := ((v - trunc(v)) * 100)::integer;
  singular varchar;
  plural   varchar;
  texto    varchar;
BEGIN
  CASE moeda
    WHEN 1 THEN singular := 'guaraní'; plural := 'guaraníes';
    WHEN 2 THEN singular := 'dólar americano'; plural := 'dólares americanos';
    WHEN 3 THEN singular := 'real'; plural := 'reales';
    ELSE singular := NULL; plural := NULL;
  END CASE;
  IF inteiro = 0 AND cents > 0 THEN
    texto := '';
  ELSE
    texto := talmo.extenso_espanhol_apocope(talmo.extenso_espanhol_inteiro(inteiro));
    IF plural IS NOT NULL THEN
      texto := texto || CASE WHEN texto ~ 'mill(ón|ones)$' THEN ' de ' ELSE ' ' END
                     || CASE WHEN inteiro = 1 THEN singular ELSE plural END;
    END IF;
  END IF;
  IF cents > 0 THEN
    texto := texto || CASE WHEN texto = '' THEN '' ELSE ' con ' END
                   || talmo.extenso_espanhol_apocope(talmo.extenso_espanhol_grupo(cents))
                   || CASE WHEN cents = 1 THEN ' centavo' ELSE ' centavos' END;
  END IF;
  RETURN upper(texto);
END $$;

-- One group of three digits (1..999) in English words.
CREATE OR REPLACE FUNCTION talmo.extenso_ingles_grupo(p_n integer) RETURNS varchar
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  ate19   varchar[] := ARRAY['one','two','three','four','five','six','seven','eight','nine','ten','eleven','twelve',
                             'thirteen','fourteen','fifteen','sixteen','seventeen','eighteen','nineteen'];
  dezenas varchar[] := ARRAY['twenty','thirty','forty','fifty','sixty','seventy','eighty','ninety'];
  c integer := p_n / 100;
  r integer := p_n % 100;
  partes varchar[] := ARRAY[]::varchar[];
BEGIN
  IF c > 0 THEN
    partes := partes || (ate19[c] || ' hundred');
  END IF;
  IF r BETWEEN 1 AND 19 THEN
    partes := partes || ate19[r];
  ELSIF r >= 20 THEN
    partes := partes || (dezenas[r / 10 - 1] || CASE WHEN r % 10 > 0 THEN '-' || ate19[r % 10] ELSE '' END);
  END IF;
  RETURN array_to_string(partes, ' ');
END $$;

-- A value in English words, in upper case, the cents as a fraction: "ONE MILLION", "TWENTY-ONE AND 50/100".
CREATE OR REPLACE FUNCTION talmo.extenso_ingles(valor numeric) RETURNS varchar
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  v       numeric := round(abs(coalesce(valor, 0)), 2);
  inteiro bigint := trunc(v);
  cents   integer := ((v - trunc(v)) * 100)::integer;
  escalas varchar[] := ARRAY['', ' thousand', ' million', ' billion'];
  partes  varchar[] := ARRAY[]::varchar[];
  i integer := 1;
  g integer;
  texto varchar;
BEGIN
  IF inteiro = 0 THEN
    texto := 'zero';
  ELSE
    WHILE inteiro > 0 LOOP
      g := (inteiro % 1000)::integer;
      IF g > 0 THEN
        partes := (talmo.extenso_ingles_grupo(g) || escalas[i]) || partes;
      END IF;
      inteiro := inteiro / 1000;
      i := i + 1;
    END LOOP;
    texto := array_to_string(partes, ' ');
  END IF;
  IF cents > 0 THEN
    texto := texto || ' and ' || lpad(cents::text, 2, '0') || '/100';
  END IF;
  RETURN upper(texto);
END $$;
