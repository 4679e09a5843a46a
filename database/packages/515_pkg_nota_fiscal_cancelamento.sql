-- Stand-in of the note package's cancellation: each call is recorded with its arguments; the note and its
-- exit note become cancelled ('C'), the note with the time and the justification. An unknown note raises.
CREATE SCHEMA IF NOT EXISTS pkg_nota_fiscal;

CREATE TABLE IF NOT EXISTS pkg_nota_fiscal.chamada_cancelar_nfe (
  id_nota_fiscal           bigint NOT NULL,
  reimprime                numeric(1),
  justificativa            varchar(255),
  data_cancelamento        timestamp(0),
  motivo                   varchar(255),
  id_recepcao_fisica       bigint,
  sequencia_pedido_destino bigint,
  usuario                  varchar(60) DEFAULT session_user,
  data                     timestamp(0) DEFAULT localtimestamp(0)
);

CREATE OR REPLACE PROCEDURE pkg_nota_fiscal.cancelar_nfe(p_id_nota numeric, p_reimprime numeric,
  p_justificativa varchar, p_data timestamp, p_motivo varchar, p_id_recepcao_fisica numeric,
  p_sequencia_pedido_destino numeric)
LANGUAGE plpgsql AS $$
BEGIN
  UPDATE talmo_nfe.nota_fiscal SET situacao = 'C', data_cancelamento = p_data, justificativa_cancelamento = p_justificativa
   WHERE id_nota_fiscal = p_id_nota;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Nota fiscal % não encontrada', p_id_nota;
  END IF;
  UPDATE talmo_mat.nota_saida SET situacao = 'C' WHERE id_nota_fiscal = p_id_nota;
  INSERT INTO pkg_nota_fiscal.chamada_cancelar_nfe (id_nota_fiscal, reimprime, justificativa, data_cancelamento,
    motivo, id_recepcao_fisica, sequencia_pedido_destino)
  VALUES (p_id_nota, p_reimprime, p_justificativa, p_data, p_motivo, p_id_recepcao_fisica,
    p_sequencia_pedido_destino);
END $$;
