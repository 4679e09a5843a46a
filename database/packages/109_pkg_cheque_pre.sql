-- Pre-dated cheques (stand-in of the finance package): a cheque removed with its title receipts and the
-- settlements made with it, and what is still open of it on a date; and the description a title's lists show (its
-- customer's name).
CREATE SCHEMA IF NOT EXISTS pkg_cheque_pre;

CREATE OR REPLACE PROCEDURE pkg_cheque_pre.excluir(p_sequencial_cheque_pre numeric)
LANGUAGE plpgsql AS $$
DECLARE
  v_recebimentos bigint[];
BEGIN
  SELECT array_agg(l.sequencial_recebimento_cheque) INTO v_recebimentos
    FROM talmo_fin.link_recebimento_cheque l WHERE l.sequencial_cheque_pre = p_sequencial_cheque_pre;
  DELETE FROM talmo_fin.link_recebimento_cheque WHERE sequencial_cheque_pre = p_sequencial_cheque_pre;
  -- receipts still paid by another cheque stay
  DELETE FROM talmo_fin.recebimento_titulo_cheque r
   WHERE r.sequencial_recebimento_cheque = ANY (coalesce(v_recebimentos, '{}'))
     AND NOT EXISTS (SELECT 1 FROM talmo_fin.link_recebimento_cheque l
                      WHERE l.sequencial_recebimento_cheque = r.sequencial_recebimento_cheque);
  DELETE FROM talmo_fin.transacao_baixas_efetuadas WHERE sequencial_cheque_pre = p_sequencial_cheque_pre;
  DELETE FROM talmo_fin.cheque_pre WHERE sequencial_cheque_pre = p_sequencial_cheque_pre;
END $$;

CREATE OR REPLACE FUNCTION talmo_fin.descricao_titulo_receber(p_sequencial_titulo_receber numeric)
RETURNS varchar LANGUAGE sql STABLE AS $$
  SELECT c.razao_social::varchar
    FROM talmo_fin.titulo_receber t JOIN talmo_fin.cliente c ON c.codigo_cliente = t.codigo_cliente
   WHERE t.sequencial_titulo_receber = p_sequencial_titulo_receber
$$;

-- What is still open of a cheque on a date: its value less its share of the receipts made with it up to
-- that date (a receipt paid by several cheques is shared in proportion to their values).
CREATE OR REPLACE FUNCTION pkg_cheque_pre.valor_aberto(p_sequencial_cheque_pre numeric, p_data timestamp)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT ch.valor - coalesce((
           SELECT sum(round(r.valor_liquido * ch.valor / nullif(
                    (SELECT sum(o.valor) FROM talmo_fin.link_recebimento_cheque lo
                       JOIN talmo_fin.cheque_pre o ON o.sequencial_cheque_pre = lo.sequencial_cheque_pre
                      WHERE lo.sequencial_recebimento_cheque = r.sequencial_recebimento_cheque), 0), 2))
             FROM talmo_fin.link_recebimento_cheque l
             JOIN talmo_fin.recebimento_titulo_cheque r ON r.sequencial_recebimento_cheque = l.sequencial_recebimento_cheque
            WHERE l.sequencial_cheque_pre = ch.sequencial_cheque_pre
              AND (r.data_recebimento IS NULL OR r.data_recebimento::date <= p_data::date)), 0)
    FROM talmo_fin.cheque_pre ch
   WHERE ch.sequencial_cheque_pre = p_sequencial_cheque_pre
$$;
