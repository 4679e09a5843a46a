-- Stand-ins of the note package the NFe transmission calls: the denial, the emission form with its
-- contingency, the carrier rule (each call recorded).
CREATE SCHEMA IF NOT EXISTS pkg_nota_fiscal;

CREATE TABLE IF NOT EXISTS pkg_nota_fiscal.chamada_regra_transportadora (
  id_nota_fiscal bigint NOT NULL,
  data           timestamp(0) DEFAULT localtimestamp(0)
);

-- The note denied: situation 'G'. An unknown note raises.
CREATE OR REPLACE PROCEDURE pkg_nota_fiscal.denegar_nfe_facade(p_id_nota numeric)
LANGUAGE plpgsql AS $$
BEGIN
  UPDATE talmo_nfe.nota_fiscal SET situacao = 'G' WHERE id_nota_fiscal = p_id_nota;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Nota fiscal % não encontrada', p_id_nota;
  END IF;
END $$;

-- The check digit of an access key's first 43 digits (modulus 11, weights 2 to 9 from the right).
CREATE OR REPLACE FUNCTION pkg_nota_fiscal.digito_chave(p_chave43 varchar) RETURNS integer
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  v_soma integer := 0;
  v_peso integer := 2;
BEGIN
  FOR i IN REVERSE length(p_chave43)..1 LOOP
    v_soma := v_soma + substr(p_chave43, i, 1)::integer * v_peso;
    v_peso := CASE WHEN v_peso = 9 THEN 2 ELSE v_peso + 1 END;
  END LOOP;
  RETURN CASE WHEN v_soma % 11 < 2 THEN 0 ELSE 11 - v_soma % 11 END;
END $$;

-- An instant as the layouts write a date-time: in the offset p_fuso ("-04:00", the state's zone) when it is
-- one, otherwise in the session's own offset; null for null. The note's times (timestamp(0) columns hold the
-- server's wall clock, as localtimestamp writes it) go through it as col::timestamptz, as the events'
-- dhEvento goes through the program's routine.
CREATE OR REPLACE FUNCTION pkg_nota_fiscal.data_hora_layout(p_instante timestamptz, p_fuso varchar)
RETURNS varchar LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_minutos integer;
BEGIN
  IF p_instante IS NULL THEN
    RETURN NULL;
  END IF;
  IF coalesce(trim(p_fuso), '') ~ '^[+-]([01][0-9]|2[0-3]):[0-5][0-9]$' THEN
    v_minutos := (CASE WHEN left(trim(p_fuso), 1) = '-' THEN -1 ELSE 1 END)
                 * (substr(trim(p_fuso), 2, 2)::integer * 60 + substr(trim(p_fuso), 5, 2)::integer);
  ELSE
    v_minutos := extract(timezone FROM p_instante)::integer / 60;
  END IF;
  RETURN to_char((p_instante AT TIME ZONE 'UTC') + make_interval(mins => v_minutos), 'YYYY-MM-DD"T"HH24:MI:SS')
         || CASE WHEN v_minutos < 0 THEN '-' ELSE '+' END
         || lpad((abs(v_minutos) / 60)::text, 2, '0') || ':' || lpad((abs(v_minutos) % 60)::text, 2, '0');
END $$;

-- The emission form; for a contingency form (other than 1) its justification and time, cleared for 1. The key
-- carries the form: a 44-digit key takes the new one and its check digit.
CREATE OR REPLACE PROCEDURE pkg_nota_fiscal.setarformaemissao(p_id_nota numeric, p_forma_emissao numeric,
  p_justificativa varchar)
LANGUAGE plpgsql AS $$
BEGIN
  UPDATE talmo_nfe.nota_fiscal
     SET chave_acesso = CASE WHEN chave_acesso ~ '^[0-9]{44}$'
                             THEN overlay(chave_acesso PLACING p_forma_emissao::integer::text FROM 35 FOR 1)
                             ELSE chave_acesso END
   WHERE id_nota_fiscal = p_id_nota;
  UPDATE talmo_nfe.nota_fiscal
     SET chave_acesso = left(chave_acesso, 43) || pkg_nota_fiscal.digito_chave(left(chave_acesso, 43))
   WHERE id_nota_fiscal = p_id_nota AND chave_acesso ~ '^[0-9]{44}$';
  UPDATE talmo_nfe.nota_fiscal
     SET forma_emissao = p_forma_emissao,
         contingencia_justificativa = CASE WHEN p_forma_emissao = 1 THEN NULL ELSE p_justificativa END,
         contingencia_data = CASE WHEN p_forma_emissao = 1 THEN NULL ELSE localtimestamp(0) END
   WHERE id_nota_fiscal = p_id_nota;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Nota fiscal % não encontrada', p_id_nota;
  END IF;
END $$;

-- The carrier rule: here only the call is recorded (tests replace it to fail).
CREATE OR REPLACE PROCEDURE pkg_nota_fiscal.validaregratransportadora(p_id_nota numeric)
LANGUAGE sql AS $$
  INSERT INTO pkg_nota_fiscal.chamada_regra_transportadora (id_nota_fiscal) VALUES (p_id_nota)
$$;
