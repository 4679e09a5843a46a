-- What the coupon's send through the document server writes: the sent text, the server's reply and XML, the
-- protocol and authorisation time, the send's log; the batch numbers of both kinds.
ALTER TABLE talmo_pdv.cupom
  ADD COLUMN IF NOT EXISTS numero_cupom       bigint,
  ADD COLUMN IF NOT EXISTS criacao_user       varchar(60),
  ADD COLUMN IF NOT EXISTS tipo_emissao_nfce  numeric(1) DEFAULT 1,
  ADD COLUMN IF NOT EXISTS id_transmitido     bigint,
  ADD COLUMN IF NOT EXISTS data_emissao       timestamp(0),
  ADD COLUMN IF NOT EXISTS data_autorizacao   timestamp(0),
  ADD COLUMN IF NOT EXISTS numero_protocolo   varchar(30),
  ADD COLUMN IF NOT EXISTS txt2               text,
  ADD COLUMN IF NOT EXISTS retorno_sefaz      text,
  ADD COLUMN IF NOT EXISTS log_operacao_envio varchar(4000),
  ADD COLUMN IF NOT EXISTS log_operacao_venda text;

CREATE SEQUENCE IF NOT EXISTS talmo_pdv.sq_numero_lote_nfce;

-- The NFe batch number is selected from an object of this name without NEXTVAL: a view whose one column draws
-- the next value of a sequence of its own, so each select yields a new number.
CREATE SEQUENCE IF NOT EXISTS talmo_pdv.sq_numero_lote_nfe_valor;
CREATE OR REPLACE VIEW talmo_pdv.sq_numero_lote_nfe AS
SELECT nextval('talmo_pdv.sq_numero_lote_nfe_valor') AS nextval;
