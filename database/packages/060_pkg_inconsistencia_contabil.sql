-- Accounting inconsistencies of a failed posting. A posting records each inconsistency it finds with
-- REGISTRA_INCONSISTENCIA; after the failure the client moves them into the list it shows
-- (GRAVA_INCONSISTENCIA) and empties both afterwards (ZERA_INCONSISTENCIA and a delete of the list).
-- PostgreSQL has no autonomous transactions: what a posting records inside the transaction that then
-- fails is rolled back with it; a posting keeps its inconsistencies only when it records them in a
-- transaction that commits before the failing one.
CREATE SCHEMA IF NOT EXISTS pkg_inconsistencia_contabil;

CREATE OR REPLACE PROCEDURE pkg_inconsistencia_contabil.registra_inconsistencia(
  p_codigo_empresa numeric, p_data timestamp, p_chave varchar, p_especie varchar, p_documento varchar,
  p_descricao_erro varchar)
LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
  INSERT INTO talmo_fis.inconsistencia_contabilizacao_conexao
    (pendente, codigo_empresa, data, chave, especie, documento, descricao_erro)
  VALUES (1, p_codigo_empresa, p_data, p_chave, p_especie, p_documento, p_descricao_erro)
$$;

CREATE OR REPLACE PROCEDURE pkg_inconsistencia_contabil.grava_inconsistencia()
LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
  UPDATE talmo_fis.inconsistencia_contabilizacao_conexao SET pendente = 0
   WHERE pid = pg_backend_pid() AND conexao = talmo.conexao() AND pendente = 1
$$;

CREATE OR REPLACE PROCEDURE pkg_inconsistencia_contabil.zera_inconsistencia()
LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
  DELETE FROM talmo_fis.inconsistencia_contabilizacao_conexao
   WHERE pid = pg_backend_pid() AND conexao = talmo.conexao() AND pendente = 1
$$;
