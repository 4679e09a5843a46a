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

-- The emission form; for a contingency form (other than 1) its justification and time, cleared for 1.
CREATE OR REPLACE PROCEDURE pkg_nota_fiscal.setarformaemissao(p_id_nota numeric, p_forma_emissao numeric,
  p_justificativa varchar)
LANGUAGE plpgsql AS $$
BEGIN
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
