-- Kinds of the transport CFOP, a manual-document category with its series and species.
UPDATE talmo_mat.natureza_operacao SET tipo_natureza = 'DE' WHERE codigo_natureza_operacao IN (5353, 5357);
UPDATE talmo_mat.natureza_operacao SET tipo_natureza = 'FE' WHERE codigo_natureza_operacao IN (6353, 6357);
INSERT INTO talmo_mat.natureza_operacao (codigo_natureza_operacao, nome, operacao, tipo_natureza) VALUES
  (7358, 'PRESTACAO DE SERVICO DE TRANSPORTE - EXPORTACAO', 'S', 'EI');
INSERT INTO talmo_fis.categoria_cte (id_categoria_cte, descricao, gerar_contas_receber, documento_manual, serie, especie)
VALUES (3, 'DOCUMENTO MANUAL', 1, 1, 900, 'NFST');

-- The company's default emitter issues in series 1 (carrier 10, inactive, keeps no series of its own).
UPDATE talmo_ven.transportadora SET serie_transporte = 1 WHERE id_entidade = 1;

-- The out-of-state carrier: series 2 in its state, series 5 outside it.
UPDATE talmo_ven.transportadora
   SET utiliza_serie_tran_fora_estado = 1, serie_transporte = 2, serie_transporte_fora_estado = 5
 WHERE id_entidade = 11;
