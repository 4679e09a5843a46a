-- The demo CTe are dated on the day the database is made. demonstracao.cte (in the schema 010_cadastros.sql
-- makes) keeps the ids they were given, so that the host can move them, and only them, to the day it opens
-- the demo database; CTe the user made later keep their dates.
CREATE TABLE demonstracao.cte (id_cte bigint NOT NULL, CONSTRAINT pk_demonstracao_cte PRIMARY KEY (id_cte));
INSERT INTO demonstracao.cte (id_cte) SELECT id_cte FROM talmo_fis.cte;

-- Every date of a demo CTe (emission, departure, authorisation, cancellation, contingency, delivery
-- forecast…), of its trip, the trip's fuel orders and freight letter, and of its receivable titles (emission
-- and due dates) moves by the days between its emission and today. The key of a released demo CTe (in typing, released for
-- emission) carries the year and month of its emission: when the month moved, the key is made again with the new one (the rest of it kept, a new check digit),
-- and every key column of the CTe tables that named the old key names the new one.
CREATE PROCEDURE demonstracao.mover_para_hoje()
LANGUAGE plpgsql AS $$
DECLARE
  v_datas  text;
  v_coluna record;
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
  UPDATE talmo_fis.cte_viagem_abastecimento a SET data_abastecimento = a.data_abastecimento + m.dias
    FROM (SELECT DISTINCT id_cte_viagem, dias FROM demonstracao_dias) m WHERE m.id_cte_viagem = a.id_cte_viagem;
  -- The receivable titles of a demo CTe fall due as many days later as the CTe moved.
  UPDATE talmo_fin.titulo_receber t
     SET data_emissao = t.data_emissao + m.dias, data_vencimento = t.data_vencimento + m.dias,
         data_vencimento_original = t.data_vencimento_original + m.dias
    FROM (SELECT DISTINCT ON (l.sequencial_titulo_receber) l.sequencial_titulo_receber, d.dias
            FROM talmo_fis.cte_titulo_receber l
            JOIN demonstracao_dias d ON d.id_cte = l.id_cte
           ORDER BY l.sequencial_titulo_receber, l.id_cte) m
   WHERE m.sequencial_titulo_receber = t.sequencial_titulo_receber;

  CREATE TEMPORARY TABLE demonstracao_chaves ON COMMIT DROP AS
  SELECT c.id_cte, c.chave_acesso AS antiga,
         demonstracao.chave_acesso(substr(c.chave_acesso, 1, 2)::integer, c.data_emissao::date,
                                   substr(c.chave_acesso, 7, 14), substr(c.chave_acesso, 21, 2)::integer,
                                   substr(c.chave_acesso, 23, 3)::integer, substr(c.chave_acesso, 26, 9)::bigint,
                                   substr(c.chave_acesso, 35, 1)::integer, substr(c.chave_acesso, 36, 8)::bigint) AS nova
    FROM talmo_fis.cte c
    JOIN demonstracao_dias m ON m.id_cte = c.id_cte
   WHERE c.situacao = 'D' AND c.fechado = 1 AND c.chave_acesso ~ '^[0-9]{44}$'
     AND substr(c.chave_acesso, 3, 4) <> to_char(c.data_emissao, 'YYMM');
  FOR v_coluna IN
    SELECT table_name, column_name FROM information_schema.columns
     WHERE table_schema = 'talmo_fis' AND data_type = 'character varying' AND character_maximum_length = 44
       AND table_name IN (SELECT table_name FROM information_schema.tables
                           WHERE table_schema = 'talmo_fis' AND table_type = 'BASE TABLE')
  LOOP
    EXECUTE format('UPDATE talmo_fis.%1$I t SET %2$I = k.nova FROM demonstracao_chaves k WHERE t.%2$I = k.antiga',
                   v_coluna.table_name, v_coluna.column_name);
  END LOOP;
  UPDATE talmo_fis.cte c
     SET chave_acesso_dv = right(k.nova, 1)::integer, arquivo_tx2 = replace(c.arquivo_tx2, k.antiga, k.nova)
    FROM demonstracao_chaves k WHERE k.id_cte = c.id_cte;
  DROP TABLE demonstracao_chaves;
  DROP TABLE demonstracao_dias;
END $$;
