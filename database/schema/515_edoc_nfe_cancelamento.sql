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
