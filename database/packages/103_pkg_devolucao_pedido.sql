-- A merchandise return and what it did: here the instructions it gave to the returned order's titles.
CREATE SCHEMA IF NOT EXISTS pkg_devolucao_pedido;

-- Ties an instruction to the return that gave it (once).
CREATE OR REPLACE PROCEDURE pkg_devolucao_pedido.relaciona_instrucao(p_id_devolucao_pedido numeric,
                                                                     p_sequencial_instrucao_receber numeric)
LANGUAGE plpgsql AS $$
BEGIN
  IF p_id_devolucao_pedido IS NULL OR p_sequencial_instrucao_receber IS NULL THEN
    RAISE EXCEPTION 'Devolução e instrução são obrigatórias.';
  END IF;
  INSERT INTO talmo_ven.devolucao_pedido_instrucao (id_devolucao_pedido, sequencial_instrucao_receber)
  VALUES (p_id_devolucao_pedido, p_sequencial_instrucao_receber)
  ON CONFLICT (id_devolucao_pedido, sequencial_instrucao_receber) DO NOTHING;
END $$;
