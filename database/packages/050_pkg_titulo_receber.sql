-- Receivable titles. Keys are compared as the bigint of the table, so that a numeric argument still reaches the
-- key index.
CREATE SCHEMA IF NOT EXISTS pkg_titulo_receber;

-- Number of one instalment's title: the number, the separator, then the instalment written with the
-- numeric format given (e.g. '00' gives 01) or as a plain integer; the number alone without instalment.
CREATE OR REPLACE FUNCTION pkg_titulo_receber.formatanumerotituloreceber(
  p_codigo_empresa numeric, p_numero_titulo varchar, p_parcela numeric, p_separador varchar, p_formato varchar)
RETURNS varchar
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  v_parcela varchar;
BEGIN
  IF p_parcela IS NULL THEN
    RETURN btrim(p_numero_titulo);
  END IF;
  IF coalesce(btrim(p_formato), '') ~ '^[09]+$' THEN
    v_parcela := to_char(trunc(p_parcela), 'FM' || btrim(p_formato));
  ELSE
    v_parcela := trunc(p_parcela)::text;
  END IF;
  RETURN coalesce(btrim(p_numero_titulo), '') || coalesce(p_separador, '') || v_parcela;
END $$;

-- The values of a title from its row (and the configuration's row): inlined where a list has them at hand,
-- so that a value never reads the title again; the functions by key below read the row once and call these.

-- What was settled of a title up to a date, in its index: until receipt rows exist, the title's own
-- VALOR_RECEBIDO (the date and index do not change it).
CREATE OR REPLACE FUNCTION pkg_titulo_receber.valor_liquidado_linha(
  t talmo_fin.titulo_receber, p_data timestamp, p_codigo_indice numeric)
RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN t.sequencial_titulo_receber IS NOT NULL THEN coalesce(t.valor_recebido, 0) END
$$;

-- What was cancelled of a title: 0 until the settlement rows give it.
CREATE OR REPLACE FUNCTION pkg_titulo_receber.valor_cancelado_linha(t talmo_fin.titulo_receber)
RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN t.sequencial_titulo_receber IS NOT NULL THEN 0::numeric END
$$;

-- What is open of a title's value, received amount and abatement.
CREATE OR REPLACE FUNCTION pkg_titulo_receber.aberto(p_valor numeric, p_recebido numeric, p_abatimento numeric)
RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
  SELECT coalesce(p_valor, 0) - coalesce(p_recebido, 0) - coalesce(p_abatimento, 0)
$$;

-- Open value: VALOR less what was settled and the abatement.
CREATE OR REPLACE FUNCTION pkg_titulo_receber.valor_aberto_linha(t talmo_fin.titulo_receber)
RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN t.sequencial_titulo_receber IS NOT NULL
              THEN pkg_titulo_receber.aberto(t.valor, t.valor_recebido, t.abatimento) END
$$;

-- The fine due at a base date: nothing before the day after the due date or when nothing is open; then
-- MULTA as CALCULO_MULTA of TALMO.CONFIG_TALMO stores it ("METODO_C": an amount; otherwise a percentage
-- of VALOR), rounded to cents.
CREATE OR REPLACE FUNCTION pkg_titulo_receber.valor_multa_linha(
  t talmo_fin.titulo_receber, p_data timestamp, c talmo.config_talmo)
RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE
           WHEN t.sequencial_titulo_receber IS NULL THEN NULL
           WHEN t.data_vencimento IS NULL OR p_data IS NULL
                OR p_data::date <= t.data_vencimento::date
                OR pkg_titulo_receber.aberto(t.valor, t.valor_recebido, t.abatimento) <= 0 THEN 0::numeric
           WHEN upper(coalesce(c.calculo_multa, '')) = 'METODO_C' THEN coalesce(t.multa, 0)
           ELSE round(coalesce(t.valor, 0) * coalesce(t.multa, 0) / 100, 2)
         END
$$;

-- The interest due at a base date: the daily interest times the days after the due date, while something
-- is open; MORA_DIARIA as CALCULO_MORA stores it ("METODO_C": a percentage of VALOR a day; otherwise an
-- amount a day), rounded to cents.
CREATE OR REPLACE FUNCTION pkg_titulo_receber.valor_mora_linha(
  t talmo_fin.titulo_receber, p_data timestamp, c talmo.config_talmo)
RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE
           WHEN t.sequencial_titulo_receber IS NULL THEN NULL
           WHEN t.data_vencimento IS NULL OR p_data IS NULL
                OR p_data::date <= t.data_vencimento::date
                OR pkg_titulo_receber.aberto(t.valor, t.valor_recebido, t.abatimento) <= 0 THEN 0::numeric
           ELSE round((p_data::date - t.data_vencimento::date)
                      * CASE WHEN upper(coalesce(c.calculo_mora, '')) = 'METODO_C'
                               THEN coalesce(t.valor, 0) * coalesce(t.mora_diaria, 0) / 100
                             ELSE coalesce(t.mora_diaria, 0) END, 2)
         END
$$;

-- Updated value at a base date: the open value plus the fine and interest due then.
CREATE OR REPLACE FUNCTION pkg_titulo_receber.valor_atualizado_linha(
  t talmo_fin.titulo_receber, p_data timestamp, c talmo.config_talmo)
RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
  SELECT pkg_titulo_receber.valor_aberto_linha(t) + pkg_titulo_receber.valor_multa_linha(t, p_data, c)
         + pkg_titulo_receber.valor_mora_linha(t, p_data, c)
$$;

-- The same by key (null for an unknown title), each reading the title once.
CREATE OR REPLACE FUNCTION pkg_titulo_receber.valor_liquidado(
  p_sequencial_titulo_receber numeric, p_data timestamp, p_codigo_indice numeric)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT pkg_titulo_receber.valor_liquidado_linha(t, p_data, p_codigo_indice)
    FROM talmo_fin.titulo_receber t
   WHERE t.sequencial_titulo_receber = CAST(p_sequencial_titulo_receber AS bigint)
$$;

CREATE OR REPLACE FUNCTION pkg_titulo_receber.valor_cancelado(p_sequencial_titulo_receber numeric)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT pkg_titulo_receber.valor_cancelado_linha(t)
    FROM talmo_fin.titulo_receber t
   WHERE t.sequencial_titulo_receber = CAST(p_sequencial_titulo_receber AS bigint)
$$;

CREATE OR REPLACE FUNCTION pkg_titulo_receber.valor_aberto(p_sequencial_titulo_receber numeric)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT pkg_titulo_receber.valor_aberto_linha(t)
    FROM talmo_fin.titulo_receber t
   WHERE t.sequencial_titulo_receber = CAST(p_sequencial_titulo_receber AS bigint)
$$;

CREATE OR REPLACE FUNCTION pkg_titulo_receber.valor_multa(p_sequencial_titulo_receber numeric, p_data timestamp)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT pkg_titulo_receber.valor_multa_linha(t, p_data, (SELECT c FROM talmo.config_talmo c))
    FROM talmo_fin.titulo_receber t
   WHERE t.sequencial_titulo_receber = CAST(p_sequencial_titulo_receber AS bigint)
$$;

CREATE OR REPLACE FUNCTION pkg_titulo_receber.valor_mora(p_sequencial_titulo_receber numeric, p_data timestamp)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT pkg_titulo_receber.valor_mora_linha(t, p_data, (SELECT c FROM talmo.config_talmo c))
    FROM talmo_fin.titulo_receber t
   WHERE t.sequencial_titulo_receber = CAST(p_sequencial_titulo_receber AS bigint)
$$;

CREATE OR REPLACE FUNCTION pkg_titulo_receber.valor_atualizado(p_sequencial_titulo_receber numeric, p_data timestamp)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT pkg_titulo_receber.valor_atualizado_linha(t, p_data, c)
    FROM talmo_fin.titulo_receber t
    LEFT JOIN talmo.config_talmo c ON TRUE -- a row, not a sub-select: the sum names it twice
   WHERE t.sequencial_titulo_receber = CAST(p_sequencial_titulo_receber AS bigint)
$$;

-- Updated value today.
CREATE OR REPLACE FUNCTION pkg_titulo_receber.valor_atualizado(p_sequencial_titulo_receber numeric)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT pkg_titulo_receber.valor_atualizado(p_sequencial_titulo_receber, localtimestamp(0))
$$;

-- The latest rate of an index dated on or before a date, null when there is none.
CREATE OR REPLACE FUNCTION talmo_fin.cotacao_indice_ate(p_codigo_indice numeric, p_data timestamp)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT ci.valor
    FROM talmo_fin.cotacao_indice ci
   WHERE ci.codigo_indice = p_codigo_indice
     AND ci.data_cotacao <= p_data
   ORDER BY ci.data_cotacao DESC
   LIMIT 1
$$;

-- The rate of an index on a date: 1 for the national currency of the configuration's row; otherwise the
-- latest rate dated on or before the date (inlined where a list has the configuration's row at hand).
CREATE OR REPLACE FUNCTION talmo_fin.valor_indice(p_codigo_indice numeric, p_data timestamp, c talmo.config_talmo)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT CASE
           WHEN p_codigo_indice IS NULL THEN NULL
           WHEN p_codigo_indice = c.moeda_nacional THEN 1::numeric
           ELSE talmo_fin.cotacao_indice_ate(p_codigo_indice, p_data)
         END
$$;

CREATE OR REPLACE FUNCTION talmo_fin.valor_indice(p_codigo_indice numeric, p_data timestamp)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT talmo_fin.valor_indice(p_codigo_indice, p_data, (SELECT c FROM talmo.config_talmo c))
$$;

-- A title's profit-or-loss amount (held in its profit-or-loss index) at the rate of that index on a date.
CREATE OR REPLACE FUNCTION talmo_fin.valor_titulo_lucro_perda(p_sequencial_titulo_receber numeric, p_data timestamp)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT coalesce(t.valor_lucro_perda, 0) * talmo_fin.valor_indice(t.codigo_indice_lucro_perda, p_data)
    FROM talmo_fin.titulo_receber t
   WHERE t.sequencial_titulo_receber = CAST(p_sequencial_titulo_receber AS bigint)
$$;
