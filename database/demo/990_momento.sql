-- The moment the demo was made. A copy of it used on a later day (a clone of a template made before midnight)
-- is brought to that day by demonstracao.trazer_para_hoje().
CREATE TABLE demonstracao.momento (feita timestamp NOT NULL);
INSERT INTO demonstracao.momento (feita) VALUES (localtimestamp);

-- Every date of the demo moves by the days between the day it was made and today, and every instant by the
-- time passed since: a value at midnight is a date and moves by whole days, any other moves by the time passed
-- (what was made two days before the demo stays two days old). Triggers do not run: the rows keep their
-- state. Nothing happens on the day the demo was made.
CREATE PROCEDURE demonstracao.trazer_para_hoje()
LANGUAGE plpgsql AS $$
DECLARE
  v_dias    integer;
  v_passado interval;
  v_tabela  record;
BEGIN
  SELECT current_date - feita::date, localtimestamp - feita INTO v_dias, v_passado FROM demonstracao.momento;
  IF v_dias = 0 THEN
    RETURN;
  END IF;
  SET LOCAL session_replication_role = replica;
  FOR v_tabela IN
    SELECT c.table_schema, c.table_name,
           string_agg(format(CASE WHEN c.data_type = 'date' THEN '%1$I = %1$I + %2$s'
                                  ELSE '%1$I = CASE WHEN %1$I = date_trunc(''day'', %1$I) THEN %1$I + %2$s * interval ''1 day'''
                                       ' ELSE %1$I + %3$L::interval END' END,
                             c.column_name, v_dias, v_passado), ', ') AS trocas
      FROM information_schema.columns c
      JOIN information_schema.tables t ON t.table_schema = c.table_schema AND t.table_name = c.table_name
     WHERE t.table_type = 'BASE TABLE' AND c.is_generated = 'NEVER'
       AND c.table_schema NOT IN ('pg_catalog', 'information_schema') AND c.table_schema NOT LIKE 'pg\_%'
       AND c.data_type IN ('date', 'timestamp without time zone', 'timestamp with time zone')
       AND NOT (c.table_schema = 'demonstracao' AND c.table_name = 'momento')
     GROUP BY c.table_schema, c.table_name
  LOOP
    EXECUTE format('UPDATE %I.%I SET %s', v_tabela.table_schema, v_tabela.table_name, v_tabela.trocas);
  END LOOP;
  UPDATE demonstracao.momento SET feita = feita + v_passado;
END $$;
