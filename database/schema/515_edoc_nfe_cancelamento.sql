-- An NFe's cancellation: the justification given and the registered event's XML on the note; a return
-- occurrence's items (a note whose order has one cannot be cancelled).
ALTER TABLE talmo_nfe.nota_fiscal ADD COLUMN IF NOT EXISTS justificativa_cancelamento varchar(255);
ALTER TABLE talmo_nfe.nota_fiscal ADD COLUMN IF NOT EXISTS xml_cancelamento           text;

CREATE TABLE IF NOT EXISTS talmo_ven.boletim_ocorrencia_dev_item (
  sequencial          bigint NOT NULL,
  sequencial_boletim  bigint,     -- the occurrence report
  sequencial_pedido   bigint,     -- the order whose goods come back
  CONSTRAINT pk_boletim_ocorrencia_dev_item PRIMARY KEY (sequencial)
);
CREATE SEQUENCE IF NOT EXISTS talmo_ven.sq_boletim_ocorrencia_dev_item;

-- A native voiding is recorded before its post: 'E' sent, answer unknown (the same range sent again takes the
-- row, and a 256 for it is that attempt's voiding), 'I' voided; null for the document server's rows. One
-- unanswered row per range.
ALTER TABLE talmo_mat.inutilizacao_nfe ADD COLUMN IF NOT EXISTS situacao varchar(1);
CREATE UNIQUE INDEX IF NOT EXISTS ux_inutilizacao_nfe_enviada
  ON talmo_mat.inutilizacao_nfe (codigo_empresa, serie, numero_inicial, numero_final) WHERE situacao = 'E';
