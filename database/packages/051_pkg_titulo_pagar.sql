-- Payable titles.
CREATE SCHEMA IF NOT EXISTS pkg_titulo_pagar;

-- 1 when TALMO_FIN.LIBERACAO_VENCIMENTO_PAGAR releases that due date (the day counts) of the supplier's
-- title in the company, for that user or for any user; 0 otherwise.
CREATE OR REPLACE FUNCTION pkg_titulo_pagar.liberacaovencimentopagar(
  p_codigo_empresa numeric, p_codigo_fornecedor numeric, p_numero_titulo varchar, p_usuario_liberado varchar,
  p_data_vencimento timestamp)
RETURNS integer
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN EXISTS (
           SELECT 1 FROM talmo_fin.liberacao_vencimento_pagar l
            WHERE l.codigo_empresa = p_codigo_empresa
              AND l.codigo_fornecedor = p_codigo_fornecedor
              AND btrim(l.numero_titulo) = btrim(p_numero_titulo)
              AND l.data_vencimento::date = p_data_vencimento::date
              AND (l.usuario_liberado IS NULL OR upper(btrim(l.usuario_liberado)) = upper(btrim(p_usuario_liberado))))
         THEN 1 ELSE 0 END
$$;
