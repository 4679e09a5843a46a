-- Settlement types.
CREATE SCHEMA IF NOT EXISTS pkg_tipo_baixa;

-- 1 when the session user may use the type: no user listed for it, or the user among them (without case).
CREATE OR REPLACE FUNCTION pkg_tipo_baixa.permissao_usuario(p_codigo_tipo_baixa varchar) RETURNS integer
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN NOT EXISTS (SELECT 1 FROM talmo_fin.tipo_baixa_usuario u
                                WHERE u.codigo_tipo_baixa = p_codigo_tipo_baixa)
                OR EXISTS (SELECT 1 FROM talmo_fin.tipo_baixa_usuario u
                            WHERE u.codigo_tipo_baixa = p_codigo_tipo_baixa
                              AND upper(u.usuario) = upper(session_user::text))
              THEN 1 ELSE 0 END
$$;

-- 1 when the type may move the current account: no account listed for it, or the account among them.
CREATE OR REPLACE FUNCTION pkg_tipo_baixa.permissao_conta_corrente(p_codigo_tipo_baixa varchar,
                                                                   p_sequencial_conta_corrente numeric)
RETURNS integer
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN NOT EXISTS (SELECT 1 FROM talmo_fin.tipo_baixa_conta_corrente c
                                WHERE c.codigo_tipo_baixa = p_codigo_tipo_baixa)
                OR EXISTS (SELECT 1 FROM talmo_fin.tipo_baixa_conta_corrente c
                            WHERE c.codigo_tipo_baixa = p_codigo_tipo_baixa
                              AND c.sequencial_conta_corrente = p_sequencial_conta_corrente)
              THEN 1 ELSE 0 END
$$;
