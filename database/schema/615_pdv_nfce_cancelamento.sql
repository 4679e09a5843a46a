-- The point of sale's coupon cancellation: what the cancellation writes on the coupon and its receipts,
-- the payment forms and the cash closings it reads.
ALTER TABLE talmo_pdv.cupom
  ADD COLUMN IF NOT EXISTS cancelamento_data       timestamp(0),
  ADD COLUMN IF NOT EXISTS cancelamento_motivo     varchar(255),
  ADD COLUMN IF NOT EXISTS cancelamento_user       varchar(60),
  ADD COLUMN IF NOT EXISTS cancelamento_protocolo  varchar(30),
  ADD COLUMN IF NOT EXISTS situacao_ws_offline     varchar(1),
  ADD COLUMN IF NOT EXISTS sequencial_pdv          bigint,
  ADD COLUMN IF NOT EXISTS criacao_data            timestamp(0);

-- Payment forms of the point of sale; codigo_forma_pgto_sefaz is tPag of the layout ("05": store credit).
CREATE TABLE IF NOT EXISTS talmo_pdv.forma_pagamento (
  codigo_forma_pagamento   integer NOT NULL,
  descricao                varchar(60),
  codigo_forma_pgto_sefaz  varchar(2),
  ativo                    numeric(1) DEFAULT 1,
  CONSTRAINT pk_pdv_forma_pagamento PRIMARY KEY (codigo_forma_pagamento)
);

-- What a coupon received, by payment form; recebimento_enviado 1 once the receipt left for the back office.
CREATE TABLE IF NOT EXISTS talmo_pdv.cupom_recebimento (
  id_cupom_recebimento     bigint NOT NULL,
  id_cupom                 bigint NOT NULL,
  codigo_forma_pagamento   integer,
  valor                    numeric(15,2),
  recebimento_enviado      numeric(1) DEFAULT 0,
  CONSTRAINT pk_cupom_recebimento PRIMARY KEY (id_cupom_recebimento)
);
CREATE INDEX IF NOT EXISTS ix_cupom_recebimento_cupom ON talmo_pdv.cupom_recebimento (id_cupom);

-- Cash closings of a point of sale.
CREATE TABLE IF NOT EXISTS talmo_pdv.fechamento (
  id_fechamento            bigint NOT NULL,
  sequencial_pdv           bigint NOT NULL,
  data_fechamento          timestamp(0) NOT NULL,
  CONSTRAINT pk_pdv_fechamento PRIMARY KEY (id_fechamento)
);
CREATE INDEX IF NOT EXISTS ix_pdv_fechamento_pdv ON talmo_pdv.fechamento (sequencial_pdv, data_fechamento);
