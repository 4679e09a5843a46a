-- Session context of the suite: current company, the connected user's rights and companies, the
-- session's formats. The user is the session user (Oracle's USER), so SET ROLE talmo_user changes nothing;
-- the user's row is the employee of TALMO_RH.FUNCIONARIO whose USERNAME equals it without regard to case.

CREATE SCHEMA IF NOT EXISTS pkg_talmo;

CREATE OR REPLACE FUNCTION pkg_talmo.usuario_funcionario() RETURNS bigint
LANGUAGE sql STABLE AS $$
  SELECT f.codigo_funcionario FROM talmo_rh.funcionario f WHERE upper(f.username) = upper(session_user::text)
$$;

-- The company the connection works with, kept in the session setting talmo.empresa.
CREATE OR REPLACE PROCEDURE pkg_talmo.set_empresa(p_empresa numeric)
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM set_config('talmo.empresa', coalesce(trunc(p_empresa)::text, ''), false);
END $$;

-- The company set for the connection; without one, the user's own company; null when neither exists.
CREATE OR REPLACE FUNCTION pkg_talmo.get_empresa() RETURNS integer
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_empresa text := current_setting('talmo.empresa', true);
BEGIN
  IF coalesce(v_empresa, '') <> '' THEN
    RETURN v_empresa::integer;
  END IF;
  RETURN (SELECT f.codigo_empresa FROM talmo_rh.funcionario f
           WHERE f.codigo_funcionario = pkg_talmo.usuario_funcionario());
END $$;

-- Rights of the user in the register and editor windows: 1 forbids the action; null (no employee row or
-- no value) leaves it to the caller, which reads it as allowed.
CREATE OR REPLACE FUNCTION pkg_talmo.get_no_insert() RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT f.no_insert FROM talmo_rh.funcionario f WHERE f.codigo_funcionario = pkg_talmo.usuario_funcionario()
$$;

CREATE OR REPLACE FUNCTION pkg_talmo.get_no_update() RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT f.no_update FROM talmo_rh.funcionario f WHERE f.codigo_funcionario = pkg_talmo.usuario_funcionario()
$$;

CREATE OR REPLACE FUNCTION pkg_talmo.get_no_delete() RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT f.no_delete FROM talmo_rh.funcionario f WHERE f.codigo_funcionario = pkg_talmo.usuario_funcionario()
$$;

-- 1 when the user may work with the company: an existing company that the user's employee row opens to
-- every company or lists in TALMO_RH.FUNCIONARIO_EMPRESA; 0 otherwise (also for a user without a row).
-- Lists filter every row with it: the user's employee is found once a call (not once per employee row) and
-- the statement's plan is kept by the language.
CREATE OR REPLACE FUNCTION talmo.permissao_empresa(p_codigo_empresa numeric) RETURNS integer
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_funcionario bigint := pkg_talmo.usuario_funcionario();
BEGIN
  RETURN CASE WHEN EXISTS (
           SELECT 1
             FROM talmo_fis.empresa e
             JOIN talmo_rh.funcionario f ON f.codigo_funcionario = v_funcionario
            WHERE e.codigo_empresa = p_codigo_empresa
              AND (f.acesso_todas_empresas = 1
                   OR EXISTS (SELECT 1 FROM talmo_rh.funcionario_empresa fe
                               WHERE fe.codigo_funcionario = f.codigo_funcionario
                                 AND fe.codigo_empresa = e.codigo_empresa)))
         THEN 1 ELSE 0 END;
END $$;

-- The companies the user may work with.
CREATE OR REPLACE VIEW talmo.empresas_permitidas AS
  SELECT e.codigo_empresa, e.razao_social
    FROM talmo_fis.empresa e
   WHERE talmo.permissao_empresa(e.codigo_empresa) = 1;

-- Formats of the session: date texts read day-month-year (output stays ISO), and orafce's sysdate()
-- answers in the server's time zone.
CREATE OR REPLACE PROCEDURE talmo.set_nls_parameters()
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM set_config('DateStyle', 'ISO, DMY', false);
  PERFORM set_config('orafce.timezone', current_setting('TimeZone'), false);
END $$;

-- The digits of a text.
CREATE OR REPLACE FUNCTION talmo.so_numero(p_texto varchar) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
  SELECT nullif(regexp_replace(p_texto, '[^0-9]', '', 'g'), '')
$$;
