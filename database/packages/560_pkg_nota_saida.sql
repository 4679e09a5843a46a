-- Stand-in of the exit-note package's invoicing undo: each call is recorded with its arguments (what the
-- undo does to the orders and notes is the sales system's, not this module's).
CREATE SCHEMA IF NOT EXISTS pkg_nota_saida;

CREATE TABLE IF NOT EXISTS pkg_nota_saida.chamada_desfazer_faturamento (
  seq_romaneio      bigint,
  sequencial_pedido bigint,
  usuario           varchar(60) DEFAULT session_user,
  data              timestamp(0) DEFAULT localtimestamp(0)
);

CREATE OR REPLACE PROCEDURE pkg_nota_saida.desfazer_faturamento(seq_romaneio numeric, sequencial_pedido numeric)
LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO pkg_nota_saida.chamada_desfazer_faturamento (seq_romaneio, sequencial_pedido)
  VALUES (desfazer_faturamento.seq_romaneio, desfazer_faturamento.sequencial_pedido);
END $$;
