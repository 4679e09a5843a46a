-- What the payable-title editor's link views read: the invoice's category, the titles paid with an advance,
-- the advance-compensation occurrence of a company, travel advances, conversions, the academic persons, and
-- the settlement's advance, purchase order and date. Each only when missing.

-- As the NFe road defines it (a later file adds its own columns).
CREATE TABLE IF NOT EXISTS talmo_mat.categoria_nota_entrada (
  sequencial_categoria_entrada      bigint NOT NULL,
  descricao                         varchar(100),
  atualiza_estoque_entrada          varchar(1) DEFAULT 'S',
  tipo_movimentacao_cancelamento    bigint,
  CONSTRAINT pk_categoria_nota_entrada PRIMARY KEY (sequencial_categoria_entrada)
);
ALTER TABLE talmo_mat.nota_entrada
  ADD COLUMN IF NOT EXISTS sequencial_categoria_entrada bigint,
  ADD COLUMN IF NOT EXISTS data_emissao                 timestamp(0);

-- A title paid (in part) with an advance title of the supplier.
CREATE TABLE IF NOT EXISTS talmo_fin.pagamento_tit_com_adiantamento (
  id_pagamento_tit_com_adiantamento bigint NOT NULL PRIMARY KEY
);
ALTER TABLE talmo_fin.pagamento_tit_com_adiantamento
  ADD COLUMN IF NOT EXISTS sequencial_titulo_pagar        bigint,
  ADD COLUMN IF NOT EXISTS sequencial_titulo_adiantamento bigint,
  ADD COLUMN IF NOT EXISTS codigo_fornecedor              bigint,
  ADD COLUMN IF NOT EXISTS valor_pago                     numeric(15,2),
  ADD COLUMN IF NOT EXISTS data                           timestamp(0);
CREATE INDEX IF NOT EXISTS ix_pagamento_tit_com_adiant_titulo
  ON talmo_fin.pagamento_tit_com_adiantamento (sequencial_titulo_pagar);
CREATE INDEX IF NOT EXISTS ix_pagamento_tit_com_adiant_adiant
  ON talmo_fin.pagamento_tit_com_adiantamento (sequencial_titulo_adiantamento);
CREATE SEQUENCE IF NOT EXISTS talmo_fin.sq_pagamento_tit_com_adiantamento;

-- The occurrence type that records an advance's compensation in a company.
ALTER TABLE talmo_fin.parametros ADD COLUMN IF NOT EXISTS ocorrencia_adiantamento bigint;

-- Advances given to a driver for a trip (their supplier advance is no compensation advance).
CREATE TABLE IF NOT EXISTS talmo_ven.adiantamento_viagem (
  id_adiantamento_viagem bigint NOT NULL PRIMARY KEY
);
ALTER TABLE talmo_ven.adiantamento_viagem ADD COLUMN IF NOT EXISTS id_adiantamento_fornecedor bigint;
CREATE INDEX IF NOT EXISTS ix_adiantamento_viagem_fornecedor ON talmo_ven.adiantamento_viagem (id_adiantamento_fornecedor);

-- Conversions of payable titles into others, and the value each origin title gave.
CREATE TABLE IF NOT EXISTS talmo_fin.conversao_titulo_pagar (
  sequencial_conversao bigint NOT NULL PRIMARY KEY
);
ALTER TABLE talmo_fin.conversao_titulo_pagar
  ADD COLUMN IF NOT EXISTS codigo_empresa integer,
  ADD COLUMN IF NOT EXISTS data           timestamp(0);
CREATE SEQUENCE IF NOT EXISTS talmo_fin.sq_conversao_titulo_pagar;
ALTER TABLE talmo_fin.item_conversao_pagar ADD COLUMN IF NOT EXISTS valor numeric(15,2);
CREATE INDEX IF NOT EXISTS ix_item_conversao_pagar_origem ON talmo_fin.item_conversao_pagar (sequencial_titulo_origem);

-- Sale orders: what their search shows.
ALTER TABLE talmo_ven.ordem_venda
  ADD COLUMN IF NOT EXISTS descricao                     varchar(100),
  ADD COLUMN IF NOT EXISTS numero_referencia_frigorifico varchar(30),
  ADD COLUMN IF NOT EXISTS numero_referencia_cliente     varchar(30);

-- Enrolments: the enrolled person, the year and the situation.
CREATE TABLE IF NOT EXISTS talmo_acad.pessoa (
  id_pessoa bigint NOT NULL PRIMARY KEY
);
ALTER TABLE talmo_acad.pessoa ADD COLUMN IF NOT EXISTS nome varchar(150);
ALTER TABLE talmo_acad.matricula
  ADD COLUMN IF NOT EXISTS ano                    integer,
  ADD COLUMN IF NOT EXISTS id_pessoa_matriculada  bigint,
  ADD COLUMN IF NOT EXISTS situacao               varchar(20);

-- A cattle settlement's advance, its purchase order and date.
ALTER TABLE talmo_pec.acerto
  ADD COLUMN IF NOT EXISTS valor_adiantamento numeric(15,2),
  ADD COLUMN IF NOT EXISTS data               timestamp(0);

-- The purchase orders an invoice delivered (read by pkg_ordem_compra_entregue.concatena_ordem_compra).
CREATE TABLE IF NOT EXISTS talmo_mat.ordem_compra_entregue (
  sequencial_nota_entrada bigint NOT NULL,
  id_ordem_compra         bigint NOT NULL,
  CONSTRAINT pk_ordem_compra_entregue PRIMARY KEY (sequencial_nota_entrada, id_ordem_compra)
);

-- What the contract search shows: the contract's company, dates and value; the type's own supplier.
ALTER TABLE talmo_fin.contrato
  ADD COLUMN IF NOT EXISTS codigo_empresa  integer,
  ADD COLUMN IF NOT EXISTS data            timestamp(0),
  ADD COLUMN IF NOT EXISTS data_vencimento timestamp(0),
  ADD COLUMN IF NOT EXISTS valor           numeric(15,2);
ALTER TABLE talmo_fin.tipo_contrato ADD COLUMN IF NOT EXISTS codigo_fornecedor_tit bigint;
