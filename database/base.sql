-- The extension, the suite's schemas and the search path every connection gets.
SET client_min_messages = warning;
CREATE EXTENSION IF NOT EXISTS orafce;
CREATE SCHEMA IF NOT EXISTS talmo;
CREATE SCHEMA IF NOT EXISTS talmo_ven;
CREATE SCHEMA IF NOT EXISTS talmo_fin;
CREATE SCHEMA IF NOT EXISTS talmo_mat;
CREATE SCHEMA IF NOT EXISTS talmo_fis;
CREATE SCHEMA IF NOT EXISTS talmo_nfe;
CREATE SCHEMA IF NOT EXISTS talmo_rh;
CREATE SCHEMA IF NOT EXISTS talmo_fro;
CREATE SCHEMA IF NOT EXISTS talmo_pec;
CREATE SCHEMA IF NOT EXISTS talmo_pcp;
CREATE SCHEMA IF NOT EXISTS talmo_ger;
CREATE SCHEMA IF NOT EXISTS talmo_acad;
CREATE SCHEMA IF NOT EXISTS talmo_pdv;
-- orafce's sysdate() answers in orafce.timezone (GMT unless set): make it the server's own time zone.
DO $$ BEGIN
  EXECUTE format('ALTER DATABASE %I SET search_path = "$user", public, oracle', current_database());
  EXECUTE format('ALTER DATABASE %I SET orafce.timezone = %L', current_database(), current_setting('TimeZone'));
END $$;
SET search_path = "$user", public, oracle;
DO $$ BEGIN PERFORM set_config('orafce.timezone', current_setting('TimeZone'), false); END $$;
