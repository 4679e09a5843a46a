-- Payments of payable titles as the title editor's payment history lists them: the payment columns, the
-- invoice payments (also those awaiting approval), the reversals of payments, the return invoices an invoice
-- payment settled, and the configuration's currencies. Each only when missing, so that the settlement windows'
-- files may come in either order.

ALTER TABLE talmo.config_talmo
  ADD COLUMN IF NOT EXISTS moeda_estrangeira1        integer,
  ADD COLUMN IF NOT EXISTS moeda_estrangeira2        integer,
  ADD COLUMN IF NOT EXISTS conta_moeda_internacional integer;

CREATE TABLE IF NOT EXISTS talmo_fin.tipo_baixa (
  codigo_tipo_baixa varchar(2) NOT NULL PRIMARY KEY
);
ALTER TABLE talmo_fin.tipo_baixa
  ADD COLUMN IF NOT EXISTS descricao varchar(30),
  ADD COLUMN IF NOT EXISTS pagar     numeric(1) DEFAULT 1;  -- 1: offered for payable titles

CREATE TABLE IF NOT EXISTS talmo_fin.movimento_bancario (
  sequencial_movimento bigint NOT NULL PRIMARY KEY
);
ALTER TABLE talmo_fin.movimento_bancario
  ADD COLUMN IF NOT EXISTS sequencial_conta_corrente bigint,
  ADD COLUMN IF NOT EXISTS especie                   varchar(10),
  ADD COLUMN IF NOT EXISTS documento                 varchar(30),
  ADD COLUMN IF NOT EXISTS data_movimento            timestamp(0),
  ADD COLUMN IF NOT EXISTS situacao                  varchar(1);  -- C: reconciled with the statement

-- Direct payments: the payment's currency, additions, discounts, net and gross, quotation, who and when,
-- the settlement type and the modality line it paid (none for a payment made on the title itself).
ALTER TABLE talmo_fin.pagamento_titulo
  ADD COLUMN IF NOT EXISTS moeda_pagamento            integer,
  ADD COLUMN IF NOT EXISTS acrescimo1                 numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS acrescimo2                 numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS desconto1                  numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS desconto2                  numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS valor_liquido              numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS valor_bruto                numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS valor_cotacao              numeric(15,6) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS observacao                 varchar(4000),
  ADD COLUMN IF NOT EXISTS usuario                    varchar(30),
  ADD COLUMN IF NOT EXISTS data_criacao               timestamp(0),
  ADD COLUMN IF NOT EXISTS codigo_tipo_baixa          varchar(2),
  ADD COLUMN IF NOT EXISTS id_titulo_pagar_modalidade bigint;

-- Payments made from an invoice (the payable side's columns).
CREATE TABLE IF NOT EXISTS talmo_fin.pagamento_fatura (
  id_pagamento_fatura bigint NOT NULL PRIMARY KEY
);
ALTER TABLE talmo_fin.pagamento_fatura
  ADD COLUMN IF NOT EXISTS sequencial_titulo_pagar bigint,
  ADD COLUMN IF NOT EXISTS data_pagamento          timestamp(0),
  ADD COLUMN IF NOT EXISTS codigo_tipo_baixa       varchar(2),
  ADD COLUMN IF NOT EXISTS acrescimo1              numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS acrescimo2              numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS desconto1               numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS desconto2               numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS valor_liquido           numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS valor_bruto             numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS observacao              varchar(4000),
  ADD COLUMN IF NOT EXISTS usuario                 varchar(30),
  ADD COLUMN IF NOT EXISTS data_criacao            timestamp(0),
  ADD COLUMN IF NOT EXISTS origem_lancamento       varchar(3);  -- LTR: made on the receivable side
CREATE INDEX IF NOT EXISTS ix_pagamento_fatura_titulo_pagar ON talmo_fin.pagamento_fatura (sequencial_titulo_pagar);

-- Invoice payments awaiting approval (P pending).
CREATE TABLE IF NOT EXISTS talmo_ger.pagamento_fatura_wf (
  id_pagamento_fatura_wf bigint NOT NULL PRIMARY KEY
);
ALTER TABLE talmo_ger.pagamento_fatura_wf
  ADD COLUMN IF NOT EXISTS situacao                varchar(1),
  ADD COLUMN IF NOT EXISTS sequencial_titulo_pagar bigint,
  ADD COLUMN IF NOT EXISTS data_pagamento          timestamp(0),
  ADD COLUMN IF NOT EXISTS codigo_tipo_baixa       varchar(2),
  ADD COLUMN IF NOT EXISTS acrescimo1              numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS acrescimo2              numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS desconto1               numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS desconto2               numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS valor_liquido           numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS valor_bruto             numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS observacao              varchar(4000),
  ADD COLUMN IF NOT EXISTS usuario                 varchar(30),
  ADD COLUMN IF NOT EXISTS data_criacao            timestamp(0);

-- Reversals of payments: the reversal (its date, user and the movement it generated) and the reversed payment
-- lines (the payment as it was, with the movement it had gone through).
CREATE TABLE IF NOT EXISTS talmo_fin.estorno_pagamento (
  id_estorno_pagamento bigint NOT NULL PRIMARY KEY
);
ALTER TABLE talmo_fin.estorno_pagamento
  ADD COLUMN IF NOT EXISTS data_estorno         timestamp(0),
  ADD COLUMN IF NOT EXISTS sequencial_movimento bigint,
  ADD COLUMN IF NOT EXISTS usuario              varchar(30),
  ADD COLUMN IF NOT EXISTS data_criacao         timestamp(0);
CREATE TABLE IF NOT EXISTS talmo_fin.estorno_pagamento_titulo (
  id_estorno_pagamento_titulo bigint NOT NULL PRIMARY KEY
);
ALTER TABLE talmo_fin.estorno_pagamento_titulo
  ADD COLUMN IF NOT EXISTS id_estorno_pagamento           bigint,
  ADD COLUMN IF NOT EXISTS sequencial_titulo_pagar        bigint,
  ADD COLUMN IF NOT EXISTS sequencial_movimento_estornado bigint,
  ADD COLUMN IF NOT EXISTS data_pagamento                 timestamp(0),
  ADD COLUMN IF NOT EXISTS codigo_tipo_baixa              varchar(2),
  ADD COLUMN IF NOT EXISTS moeda_pagamento                integer,
  ADD COLUMN IF NOT EXISTS acrescimo1                     numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS acrescimo2                     numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS desconto1                      numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS desconto2                      numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS valor_liquido                  numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS valor_bruto                    numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS valor_cotacao                  numeric(15,6) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS usuario_pagamento              varchar(30),
  ADD COLUMN IF NOT EXISTS data_criacao_pagamento         timestamp(0);
CREATE INDEX IF NOT EXISTS ix_estorno_pagamento_titulo_pagar ON talmo_fin.estorno_pagamento_titulo (sequencial_titulo_pagar);

-- Return invoices an invoice payment settled by abatement.
CREATE TABLE IF NOT EXISTS talmo_mat.nota_devolucao_abatimento (
  id_nota_devolucao_abatimento bigint NOT NULL PRIMARY KEY
);
ALTER TABLE talmo_mat.nota_devolucao_abatimento
  ADD COLUMN IF NOT EXISTS id_nota_devolucao   bigint,
  ADD COLUMN IF NOT EXISTS id_pagamento_fatura bigint,
  ADD COLUMN IF NOT EXISTS valor               numeric(15,2);
