-- Accounting inconsistencies of a failed posting. A posting records each inconsistency it finds with
-- REGISTRA_INCONSISTENCIA; after the failure the client moves them into the list it shows
-- (GRAVA_INCONSISTENCIA) and empties both afterwards (ZERA_INCONSISTENCIA and a delete of the list).
-- PostgreSQL has no autonomous transactions: rows recorded inside the transaction that fails are rolled
-- back with it, so a posting records them before it raises only when it runs its checks in a transaction
-- of its own.
CREATE SCHEMA IF NOT EXISTS pkg_inconsistencia_contabil;

CREATE OR REPLACE PROCEDURE pkg_inconsistencia_contabil.registra_inconsistencia(
  p_codigo_empresa numeric, p_data timestamp, p_chave varchar, p_especie varchar, p_documento varchar,
  p_descricao_erro varchar)
LANGUAGE sql AS $$
  INSERT INTO talmo_fis.inconsistencia_pendente (codigo_empresa, data, chave, especie, documento, descricao_erro)
  VALUES (p_codigo_empresa, p_data, p_chave, p_especie, p_documento, p_descricao_erro)
$$;

CREATE OR REPLACE PROCEDURE pkg_inconsistencia_contabil.grava_inconsistencia()
LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO talmo_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, especie, documento, descricao_erro)
  SELECT codigo_empresa, data, chave, especie, documento, descricao_erro FROM talmo_fis.inconsistencia_pendente;
  DELETE FROM talmo_fis.inconsistencia_pendente;
END $$;

CREATE OR REPLACE PROCEDURE pkg_inconsistencia_contabil.zera_inconsistencia()
LANGUAGE sql AS $$
  DELETE FROM talmo_fis.inconsistencia_pendente
$$;
