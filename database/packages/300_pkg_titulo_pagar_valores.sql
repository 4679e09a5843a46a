-- Values of a payable title, as the register's list shows them, and the title's description.
-- Keys are compared as the bigint of the table, so that a numeric argument still reaches the key index.

-- What was paid of a title.
CREATE OR REPLACE FUNCTION pkg_titulo_pagar.valor_pago(p_sequencial_titulo_pagar numeric)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT coalesce(t.valor_pago, 0)
    FROM talmo_fin.titulo_pagar t
   WHERE t.sequencial_titulo_pagar = CAST(p_sequencial_titulo_pagar AS bigint)
$$;

-- The open amount of a value, its abatement and what was paid: never below 0 (an expression the planner
-- folds into the calling statement).
CREATE OR REPLACE FUNCTION pkg_titulo_pagar.aberto(p_valor numeric, p_abatimento numeric, p_pago numeric)
RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
  SELECT greatest(coalesce(p_valor, 0) - coalesce(p_abatimento, 0) - coalesce(p_pago, 0), 0)
$$;

-- Open value at a date: VALOR less the abatement and what was paid, never below 0.
CREATE OR REPLACE FUNCTION pkg_titulo_pagar.valor_aberto(p_sequencial_titulo_pagar numeric, p_data timestamp)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT pkg_titulo_pagar.aberto(t.valor, t.abatimento, t.valor_pago)
    FROM talmo_fin.titulo_pagar t
   WHERE t.sequencial_titulo_pagar = CAST(p_sequencial_titulo_pagar AS bigint)
$$;

-- What was settled of a title, in the title's own index (its paid value).
CREATE OR REPLACE FUNCTION pkg_titulo_pagar.valor_liquidado(
  p_sequencial_titulo_pagar numeric, p_data timestamp, p_codigo_indice numeric)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT coalesce(t.valor_pago, 0)
    FROM talmo_fin.titulo_pagar t
   WHERE t.sequencial_titulo_pagar = CAST(p_sequencial_titulo_pagar AS bigint)
$$;

-- Updated value at a date: the open value, plus the fine once and the late charge per day when the date
-- is after the due date and something is open.
CREATE OR REPLACE FUNCTION pkg_titulo_pagar.valor_atualizado(p_sequencial_titulo_pagar numeric, p_data timestamp)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT a.aberto
         + CASE WHEN a.aberto > 0 AND t.data_vencimento IS NOT NULL AND CAST(p_data AS date) > t.data_vencimento
                THEN coalesce(t.multa, 0) + coalesce(t.mora_diaria, 0) * (CAST(p_data AS date) - t.data_vencimento)
                ELSE 0 END
    FROM talmo_fin.titulo_pagar t
   CROSS JOIN LATERAL (SELECT pkg_titulo_pagar.aberto(t.valor, t.abatimento, t.valor_pago) aberto) a
   WHERE t.sequencial_titulo_pagar = CAST(p_sequencial_titulo_pagar AS bigint)
$$;

-- The title's description: its supplier's name (the customer's for a title made for a customer).
CREATE OR REPLACE FUNCTION talmo_fin.descricao_titulo(p_sequencial_titulo_pagar numeric)
RETURNS varchar
LANGUAGE sql STABLE AS $$
  SELECT coalesce(c.razao_social, f.razao_social)
    FROM talmo_fin.titulo_pagar t
    LEFT JOIN talmo_mat.fornecedor f ON f.codigo_fornecedor = t.codigo_fornecedor
    LEFT JOIN talmo_fin.cliente c ON c.codigo_cliente = t.codigo_cliente
   WHERE t.sequencial_titulo_pagar = CAST(p_sequencial_titulo_pagar AS bigint)
$$;
