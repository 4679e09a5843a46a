-- Finance rules shared by receivable and payable titles.
CREATE SCHEMA IF NOT EXISTS pkg_financeiro;

-- The due date as the company moves it: a Saturday or Sunday goes to the next Monday when the company's
-- finance parameter PRORROGA_VENCIMENTO_FIM_SEMANA is 1; any other date, or another company, keeps it.
CREATE OR REPLACE FUNCTION pkg_financeiro.vencimento_prorrogado(p_codigo_empresa numeric, p_data_vencimento timestamp)
RETURNS timestamp
LANGUAGE sql STABLE AS $$
  SELECT CASE
           WHEN p_data_vencimento IS NOT NULL
                AND extract(isodow FROM p_data_vencimento) IN (6, 7)
                AND EXISTS (SELECT 1 FROM talmo_fin.parametros p
                             WHERE p.codigo_empresa = p_codigo_empresa AND p.prorroga_vencimento_fim_semana = 1)
             THEN date_trunc('day', p_data_vencimento) + (8 - extract(isodow FROM p_data_vencimento))::int * interval '1 day'
           ELSE p_data_vencimento
         END
$$;
