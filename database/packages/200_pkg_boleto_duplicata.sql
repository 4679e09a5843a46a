-- An amount in words, as slips, duplicates and promissory notes print it: the integer part in groups of three
-- digits (billions, millions, thousands, units), the currency name (singular from 1 to below 2, plural from 2, none
-- below 1), then " e " and the cents with "centavo"/"centavos". Groups are joined by ", ", or by " e " before a last
-- group below 100 or an exact hundred; " de" follows exact millions and billions. 0 and 10^12 or more give ''.
-- Plain numbers (a day, a year) pass single blanks as the four names.
CREATE OR REPLACE FUNCTION talmo.extenso_grupo(p_n integer) RETURNS varchar
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  unidades  varchar[] := ARRAY['um','dois','três','quatro','cinco','seis','sete','oito','nove'];
  dez_a_19  varchar[] := ARRAY['dez','onze','doze','treze','quatorze','quinze','dezesseis','dezessete','dezoito',
                               'dezenove'];
  dezenas   varchar[] := ARRAY['vinte','trinta','quarenta','cinquenta','sessenta','setenta','oitenta','noventa'];
  centenas  varchar[] := ARRAY['cento','duzentos','trezentos','quatrocentos','quinhentos','seiscentos',
                               'setecentos','oitocentos','novecentos'];
  partes    varchar[] := ARRAY[]::varchar[];
  c integer := p_n / 100;
  d integer := (p_n % 100) / 10;
  u integer := p_n % 10;
BEGIN
  IF p_n = 100 THEN
    RETURN 'cem';
  END IF;
  IF c > 0 THEN
    partes := partes || centenas[c];
  END IF;
  IF d = 1 THEN
    partes := partes || dez_a_19[u + 1];
  ELSE
    IF d > 1 THEN
      partes := partes || dezenas[d - 1];
    END IF;
    IF u > 0 THEN
      partes := partes || unidades[u];
    END IF;
  END IF;
  RETURN array_to_string(partes, ' e ');
END;
$$;

CREATE OR REPLACE FUNCTION talmo.extenso(valor numeric,
                                         singular varchar DEFAULT 'real',
                                         plural varchar DEFAULT 'reais',
                                         centavo_singular varchar DEFAULT 'centavo',
                                         centavo_plural varchar DEFAULT 'centavos') RETURNS varchar
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  v        numeric := round(abs(coalesce(valor, 0)), 2);
  inteiro  bigint;
  cents    integer;
  grupos   bigint[];
  nomes_s  varchar[] := ARRAY[' bilhão', ' milhão', ' mil', ''];
  nomes_p  varchar[] := ARRAY[' bilhões', ' milhões', ' mil', ''];
  texto    varchar := '';
  g        bigint;
  i        integer;
  resto    bigint;
BEGIN
  IF v = 0 OR v >= 1000000000000 THEN
    RETURN '';
  END IF;
  inteiro := trunc(v);
  cents := ((v - inteiro) * 100)::integer;
  grupos := ARRAY[inteiro / 1000000000, (inteiro / 1000000) % 1000, (inteiro / 1000) % 1000, inteiro % 1000];
  FOR i IN 1..4 LOOP
    g := grupos[i];
    CONTINUE WHEN g = 0;
    IF texto <> '' THEN
      texto := texto || CASE WHEN i = 4 AND (g < 100 OR g % 100 = 0) THEN ' e ' ELSE ', ' END;
    END IF;
    texto := texto || talmo.extenso_grupo(g::integer) || CASE WHEN g < 2 THEN nomes_s[i] ELSE nomes_p[i] END;
    -- Exact millions or billions: nothing after this group.
    resto := CASE i WHEN 1 THEN inteiro % 1000000000 WHEN 2 THEN inteiro % 1000000 ELSE 1 END;
    IF i <= 2 AND resto = 0 THEN
      texto := texto || ' de';
    END IF;
  END LOOP;
  IF inteiro >= 2 THEN
    texto := texto || ' ' || plural;
  ELSIF inteiro >= 1 THEN
    texto := texto || ' ' || singular;
  END IF;
  IF cents > 0 THEN
    IF texto <> '' THEN
      texto := texto || ' e ';
    END IF;
    texto := texto || talmo.extenso_grupo(cents) || ' '
             || CASE WHEN cents = 1 THEN centavo_singular ELSE centavo_plural END;
  END IF;
  RETURN texto;
END;
$$;
