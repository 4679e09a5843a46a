-- What the pre-printed invoices' layouts read besides the note: the payment condition's kind and instalments,
-- the order's currency, the export data of a sales order and the items' VAT.

ALTER TABLE talmo_ven.condicao_pagamento
  ADD COLUMN IF NOT EXISTS tipo_condicao integer;                  -- 0 cash ("CONTADO"), otherwise credit

CREATE TABLE IF NOT EXISTS talmo_ven.condicao_pagamento_parcela (
  sequencial_condicao_pagamento bigint  NOT NULL,
  numero_parcela                integer NOT NULL,
  dias                          integer NOT NULL,                  -- days from the emission
  percentual                    numeric(7,4),                      -- share of the total
  CONSTRAINT pk_condicao_pagamento_parcela PRIMARY KEY (sequencial_condicao_pagamento, numero_parcela),
  CONSTRAINT fk_condicao_pagamento_parcela FOREIGN KEY (sequencial_condicao_pagamento)
    REFERENCES talmo_ven.condicao_pagamento (sequencial_condicao_pagamento),
  CONSTRAINT ck_condicao_pagamento_parcela_dias CHECK (dias >= 0)
);

ALTER TABLE talmo_ven.pedido
  ADD COLUMN IF NOT EXISTS indice_moeda integer;                   -- currency of the total in words (talmo.extenso_espanhol)

ALTER TABLE talmo_ven.ordem_venda
  ADD COLUMN IF NOT EXISTS valor_adiantamento numeric(15,2),        -- the customer's advance on the order
  ADD COLUMN IF NOT EXISTS nome_navio         varchar(60),
  ADD COLUMN IF NOT EXISTS codigo_incoterms   varchar(3);

CREATE TABLE IF NOT EXISTS talmo_ven.incoterms (
  codigo_incoterms varchar(3)  NOT NULL,
  descricao        varchar(60) NOT NULL,
  CONSTRAINT pk_incoterms PRIMARY KEY (codigo_incoterms)
);

ALTER TABLE talmo_nfe.item_nota
  ADD COLUMN IF NOT EXISTS aliquota_iva numeric(5,2),              -- 0 exempt, 5 or 10
  ADD COLUMN IF NOT EXISTS valor_iva    numeric(15,2);
