-- Replication mode of the connection: while it is on, rows copied between the local and the central
-- database are written as they come (triggers that keep local rules may ask pkg_rpl.em_replicacao()).
CREATE SCHEMA IF NOT EXISTS pkg_rpl;

CREATE OR REPLACE PROCEDURE pkg_rpl.enable_replication_mode()
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM set_config('talmo.replicacao', '1', false);
END $$;

CREATE OR REPLACE PROCEDURE pkg_rpl.disable_replication_mode()
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM set_config('talmo.replicacao', '0', false);
END $$;

CREATE OR REPLACE FUNCTION pkg_rpl.em_replicacao() RETURNS boolean
LANGUAGE sql STABLE AS $$
  SELECT coalesce(current_setting('talmo.replicacao', true), '0') = '1'
$$;
