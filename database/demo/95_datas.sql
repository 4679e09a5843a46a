-- The demo CTe are dated on the day the database is made. demonstracao.cte (in the schema 10_cadastros.sql
-- makes) keeps the ids they were given, so that the host can move them, and only them, to the day it opens
-- the demo database; CTe the user made later keep their dates.
CREATE TABLE demonstracao.cte (id_cte bigint NOT NULL, CONSTRAINT pk_demonstracao_cte PRIMARY KEY (id_cte));
INSERT INTO demonstracao.cte (id_cte) SELECT id_cte FROM talmo_fis.cte;

-- Every date of a demo CTe (emission, departure, authorisation, cancellation, contingency, delivery
-- forecast…) and of its trip and freight letter moves by the days between its emission and today.
CREATE PROCEDURE demonstracao.mover_para_hoje()
LANGUAGE plpgsql AS $$
DECLARE
  v_datas text;
BEGIN
  CREATE TEMPORARY TABLE demonstracao_dias ON COMMIT DROP AS
  SELECT c.id_cte, c.id_cte_viagem, (current_date - c.data_emissao::date) * interval '1 day' AS dias
    FROM talmo_fis.cte c
    JOIN demonstracao.cte d ON d.id_cte = c.id_cte
   WHERE c.data_emissao::date <> current_date;

  SELECT string_agg(format('%1$I = c.%1$I + m.dias', column_name), ', ')
    INTO v_datas
    FROM information_schema.columns
   WHERE table_schema = 'talmo_fis' AND table_name = 'cte'
     AND data_type IN ('date', 'timestamp without time zone', 'timestamp with time zone');
  EXECUTE 'UPDATE talmo_fis.cte c SET ' || v_datas || ' FROM demonstracao_dias m WHERE m.id_cte = c.id_cte';

  UPDATE talmo_fis.cte_carta_frete f SET data_emissao = f.data_emissao + m.dias
    FROM demonstracao_dias m WHERE m.id_cte = f.id_cte;
  UPDATE talmo_fis.cte_viagem v SET data_emissao = v.data_emissao + m.dias
    FROM (SELECT DISTINCT id_cte_viagem, dias FROM demonstracao_dias) m WHERE m.id_cte_viagem = v.id_cte_viagem;
  DROP TABLE demonstracao_dias;
END $$;
