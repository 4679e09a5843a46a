-- What the return's details and manual shipped quantities read: the agent's commission account of an order
-- (credits and their reversals), the operation of a commission species, and the shipped quantity an order's
-- item carries.
ALTER TABLE talmo_fin.especie_comissao ADD COLUMN IF NOT EXISTS operacao varchar(1);  -- D: commission on returns
ALTER TABLE talmo_ven.item_pedido ADD COLUMN IF NOT EXISTS quantidade_expedido numeric(15,3);

CREATE SEQUENCE IF NOT EXISTS talmo_fin.sq_conta_corrente_agente;
CREATE TABLE IF NOT EXISTS talmo_fin.conta_corrente_agente (
  sequencial_conta_corrente_agente bigint        NOT NULL DEFAULT nextval('talmo_fin.sq_conta_corrente_agente'),
  sequencial_pedido                bigint        NOT NULL,
  codigo_representante             bigint,
  sequencial_especie_comissao      bigint        REFERENCES talmo_fin.especie_comissao (sequencial_especie_comissao),
  tipo_liberacao                   varchar(1),                      -- D: a reversal (debit); else a credit
  data_criacao                     timestamp(0)  DEFAULT localtimestamp(0),
  usuario                          varchar(60)   DEFAULT session_user,
  data                             timestamp(0),                    -- released on
  documento                        varchar(60),
  valor                            numeric(15,2) NOT NULL DEFAULT 0,
  valor_base                       numeric(15,2) DEFAULT 0,
  aliquota_comissao                numeric(7,4)  DEFAULT 0,
  CONSTRAINT pk_conta_corrente_agente PRIMARY KEY (sequencial_conta_corrente_agente)
);
CREATE INDEX IF NOT EXISTS ix_conta_corrente_agente_pedido ON talmo_fin.conta_corrente_agente (sequencial_pedido);
