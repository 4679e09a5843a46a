-- What a slip run asks the server: the title's own number (nosso número), its instalment and the open value
-- at a date, and the beneficiary code as the remittance files write it.

-- The title's own number: a title without one (or with ".") takes the next number of its account (bank
-- numbering "C") or of its bank ("B", also when the bank says nothing); the counter row is locked while it
-- advances, so two stations never get one number. The account is the title's own, else its bank's default one,
-- and is kept beside the number: a title that has a number keeps it while its account is the one the number was
-- drawn for, and draws again once its account changed (a number never belongs to another account). A number set
-- without its account (by hand, or before the account was kept) stays.
ALTER TABLE talmo_fin.titulo_receber ADD COLUMN IF NOT EXISTS sequencial_conta_nosso_numero bigint;
CREATE OR REPLACE PROCEDURE pkg_titulo_receber.geranossonumero(p_sequencial_titulo_receber numeric)
LANGUAGE plpgsql AS $$
DECLARE
  v_titulo  talmo_fin.titulo_receber%ROWTYPE;
  v_tipo    varchar;
  v_conta   bigint;
  v_numero  numeric;
BEGIN
  SELECT * INTO v_titulo FROM talmo_fin.titulo_receber
   WHERE sequencial_titulo_receber = p_sequencial_titulo_receber
     FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Título % não encontrado', p_sequencial_titulo_receber;
  END IF;
  IF trim(coalesce(v_titulo.numero_titulo_banco, '')) NOT IN ('', '.') AND v_titulo.sequencial_conta_nosso_numero IS NULL THEN
    RETURN;
  END IF;
  SELECT coalesce(b.tipo_numeracao_boleto, 'B'), coalesce(v_titulo.sequencial_conta_corrente, b.sequencial_conta_corrente)
    INTO v_tipo, v_conta
    FROM talmo_fin.banco b
   WHERE b.codigo_banco = v_titulo.codigo_banco
     FOR UPDATE OF b;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'O título % não tem banco', p_sequencial_titulo_receber;
  END IF;
  IF trim(coalesce(v_titulo.numero_titulo_banco, '')) NOT IN ('', '.')
     AND v_titulo.sequencial_conta_nosso_numero IS NOT DISTINCT FROM v_conta THEN
    RETURN;
  END IF;
  IF v_tipo = 'C' THEN
    IF v_conta IS NULL THEN
      RAISE EXCEPTION 'O título % não tem conta corrente', p_sequencial_titulo_receber;
    END IF;
    UPDATE talmo_fin.conta_corrente
       SET numero_boleto = coalesce(numero_boleto, 0) + 1
     WHERE sequencial_conta_corrente = v_conta
    RETURNING numero_boleto INTO v_numero;
  ELSE
    UPDATE talmo_fin.banco
       SET numero_boleto = coalesce(numero_boleto, 0) + 1
     WHERE codigo_banco = v_titulo.codigo_banco
    RETURNING numero_boleto INTO v_numero;
  END IF;
  UPDATE talmo_fin.titulo_receber
     SET numero_titulo_banco = v_numero::varchar,
         sequencial_conta_nosso_numero = v_conta
   WHERE sequencial_titulo_receber = p_sequencial_titulo_receber;
END $$;

-- The open value at a date. Settlements carry no date here, so it is the open value of now.
CREATE OR REPLACE FUNCTION pkg_titulo_receber.valor_aberto(p_sequencial_titulo_receber numeric, p_data timestamp)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT pkg_titulo_receber.valor_aberto(p_sequencial_titulo_receber)
$$;

-- The title's instalment as a slip prints it, three digits: its place among the titles of its invoice (else
-- of its order) by due date and key; "001" for a title linked to neither.
CREATE OR REPLACE FUNCTION talmo_fin.parcela(p_sequencial_titulo_receber numeric) RETURNS varchar
LANGUAGE sql STABLE AS $$
  SELECT lpad(coalesce((
           SELECT x.n
             FROM (SELECT t.sequencial_titulo_receber,
                          row_number() OVER (ORDER BY t.data_vencimento, t.sequencial_titulo_receber) n
                     FROM talmo_fin.titulo_receber t
                    WHERE EXISTS (
                          SELECT 1
                            FROM talmo_fin.relacionamento_titulo_receber r
                            JOIN talmo_fin.relacionamento_titulo_receber p
                              ON (p.sequencial_nota_saida = r.sequencial_nota_saida)
                              OR (r.sequencial_nota_saida IS NULL AND p.sequencial_nota_saida IS NULL
                                  AND p.sequencial_pedido = r.sequencial_pedido)
                           WHERE r.sequencial_titulo_receber = p_sequencial_titulo_receber
                             AND p.sequencial_titulo_receber = t.sequencial_titulo_receber)) x
            WHERE x.sequencial_titulo_receber = p_sequencial_titulo_receber), 1)::varchar, 3, '0')
$$;

-- The beneficiary code (with its digit) as the bank's files write it: its digits.
CREATE SCHEMA IF NOT EXISTS pkg_remessa;
CREATE OR REPLACE FUNCTION pkg_remessa.formata_codigo_cedente(p_codigo_banco numeric, p_codigo varchar)
RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
  SELECT nullif(regexp_replace(coalesce(p_codigo, ''), '[^0-9]', '', 'g'), '')
$$;
