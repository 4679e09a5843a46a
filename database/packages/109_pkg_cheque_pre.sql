-- Pre-dated cheques (stand-in of the finance package): a cheque removed with its title receipts and the
-- settlements made with it; and the description a title's lists show (its customer's name).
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
