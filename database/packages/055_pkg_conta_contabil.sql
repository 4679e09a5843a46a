-- Chart of accounts.
CREATE SCHEMA IF NOT EXISTS pkg_conta_contabil;

-- 1 when the account has accounts below it (it is not of the last level), 0 otherwise.
CREATE OR REPLACE FUNCTION pkg_conta_contabil.possui_filhos(p_codigo_conta_contabil numeric)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN EXISTS (SELECT 1 FROM talmo_fis.conta_contabil c WHERE c.codigo_conta_pai = p_codigo_conta_contabil)
              THEN 1::numeric ELSE 0::numeric END
$$;
