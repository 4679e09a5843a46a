-- The application role: every connection of the suite runs SET ROLE talmo_user. It may use the suite's
-- tables, sequences and routines; per-connection tables are reached only through their views.
-- What later files make (schemas, tables, sequences, routines) is granted by the default privileges
-- below, whichever schema it lands in; a later per-connection table revokes its own grants.
DO $$
DECLARE
  v_schema text;
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'talmo_user') THEN
    -- another database of the cluster being made at the same time may create it first
    BEGIN
      CREATE ROLE talmo_user NOLOGIN;
    EXCEPTION WHEN duplicate_object OR unique_violation THEN
      NULL;
    END;
  END IF;
  IF session_user::text <> 'talmo_user' AND NOT pg_has_role(session_user, 'talmo_user', 'MEMBER') THEN
    EXECUTE format('GRANT talmo_user TO %I', session_user);
  END IF;
  FOR v_schema IN
    SELECT n.nspname FROM pg_namespace n
     WHERE n.nspname IN ('talmo', 'talmo_ven', 'talmo_fin', 'talmo_mat', 'talmo_fis', 'talmo_nfe', 'talmo_rh',
                         'talmo_fro', 'talmo_pec', 'talmo_pcp', 'talmo_ger', 'talmo_acad', 'talmo_pdv', 'oracle')
        OR n.nspname LIKE 'pkg\_%'
  LOOP
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO talmo_user', v_schema);
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %I TO talmo_user', v_schema);
    EXECUTE format('GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %I TO talmo_user', v_schema);
    EXECUTE format('GRANT EXECUTE ON ALL ROUTINES IN SCHEMA %I TO talmo_user', v_schema);
  END LOOP;
END $$;

-- Objects the installing role makes from here on, in any schema.
ALTER DEFAULT PRIVILEGES GRANT USAGE ON SCHEMAS TO talmo_user;
ALTER DEFAULT PRIVILEGES GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO talmo_user;
ALTER DEFAULT PRIVILEGES GRANT USAGE, SELECT, UPDATE ON SEQUENCES TO talmo_user;
ALTER DEFAULT PRIVILEGES GRANT EXECUTE ON ROUTINES TO talmo_user;
ALTER DEFAULT PRIVILEGES GRANT USAGE ON TYPES TO talmo_user;

REVOKE ALL ON talmo.talmo_session_conexao, talmo.clausula_in_conexao,
              talmo_fis.inconsistencia_contabilizacao_conexao, talmo_fin.inconsistencia_importacao_cte_conexao,
              talmo_fin.divergencia_homologacao_boleto_conexao
  FROM talmo_user;
