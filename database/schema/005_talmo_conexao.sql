-- Per-connection tables, the counterpart of Oracle's global temporary tables: each row carries the
-- backend's pid and a token drawn once per connection (a pid can be reused by a later connection), and a
-- view over the table shows, inserts and deletes only the rows of the current connection.

-- The current connection's token; drawn on first use and kept in a session setting.
CREATE OR REPLACE FUNCTION talmo.conexao() RETURNS varchar
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_token varchar := current_setting('talmo.conexao', true);
BEGIN
  IF v_token IS NULL OR v_token = '' THEN
    v_token := pg_backend_pid()::text || ':' || gen_random_uuid()::text;
    PERFORM set_config('talmo.conexao', v_token, false);
  END IF;
  RETURN v_token;
END $$;

-- Statement trigger of every per-connection table: on the first insert of a connection it removes the
-- rows left by connections that have ended (and by an earlier connection that had the same pid).
CREATE OR REPLACE FUNCTION talmo.limpa_conexoes_encerradas() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  v_marca text := 'talmo.limpeza_' || TG_TABLE_NAME;
BEGIN
  IF coalesce(current_setting(v_marca, true), '') <> '1' THEN
    EXECUTE format('DELETE FROM %I.%I WHERE pid NOT IN (SELECT a.pid FROM pg_stat_activity a WHERE a.pid IS NOT NULL)'
                   ' OR (pid = pg_backend_pid() AND conexao <> talmo.conexao())', TG_TABLE_SCHEMA, TG_TABLE_NAME);
    PERFORM set_config(v_marca, '1', false);
  END IF;
  RETURN NULL;
END $$;
