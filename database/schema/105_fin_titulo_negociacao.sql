-- What surrounds a receivable title in its editor besides its settlements: the bordereau that carries it with
-- its portfolio, bank account, financial product and factoring company; the conversions it took part in; the
-- agents' commission account of the title; the cancelled settlements. The views stand in for the finance
-- schema's own (outside this module) over these tables.

-- Collection portfolios (wallets) of a bank, in the slip set-up's shape (whichever file runs first makes the
-- table; the slip set-up adds its own columns).
CREATE TABLE IF NOT EXISTS talmo_fin.carteira (
  id_carteira     bigint NOT NULL,
  codigo_banco    integer,
  codigo_carteira varchar(5),
  descricao       varchar(60),
  CONSTRAINT pk_carteira PRIMARY KEY (id_carteira)
);
CREATE SEQUENCE IF NOT EXISTS talmo_fin.sq_carteira;

CREATE TABLE talmo_fin.factoring (
  codigo_factoring integer     NOT NULL PRIMARY KEY,
  razao_social     varchar(100)
);

CREATE TABLE talmo_fin.produto_financeiro (
  id_produto_financeiro bigint      NOT NULL PRIMARY KEY,
  descricao             varchar(60)
);

ALTER TABLE talmo_fin.bordero
  ADD COLUMN IF NOT EXISTS codigo_empresa            integer,
  ADD COLUMN IF NOT EXISTS codigo_empresa_coligada   integer,   -- set: the bordereau goes to an associated company
  ADD COLUMN IF NOT EXISTS codigo_banco              integer REFERENCES talmo_fin.banco (codigo_banco),
  ADD COLUMN IF NOT EXISTS codigo_factoring          integer REFERENCES talmo_fin.factoring (codigo_factoring),
  ADD COLUMN IF NOT EXISTS sequencial_conta_corrente bigint REFERENCES talmo_fin.conta_corrente (sequencial_conta_corrente),
  ADD COLUMN IF NOT EXISTS id_produto_financeiro     bigint REFERENCES talmo_fin.produto_financeiro (id_produto_financeiro),
  ADD COLUMN IF NOT EXISTS codigo_carteira           varchar(5),
  ADD COLUMN IF NOT EXISTS codigo_representante      bigint,
  ADD COLUMN IF NOT EXISTS taxa                      numeric(9,4),
  ADD COLUMN IF NOT EXISTS custo_registro            numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_bruto               numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_juros               numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_tarifa              numeric(15,2),
  ADD COLUMN IF NOT EXISTS recompra                  numeric(15,2),
  ADD COLUMN IF NOT EXISTS outras_taxas              numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_liquido             numeric(15,2);

-- The portfolio a title stands in now: the finance schema's function lies outside this module; this stand-in
-- answers the portfolio of the title's bordereau.
CREATE OR REPLACE FUNCTION talmo_fin.carteira_atual(p_sequencial_titulo_receber numeric)
RETURNS varchar
LANGUAGE sql STABLE AS $$
  SELECT b.codigo_carteira
    FROM talmo_fin.titulo_receber t
    JOIN talmo_fin.bordero b ON b.sequencial_bordero = t.sequencial_bordero
   WHERE t.sequencial_titulo_receber = CAST(p_sequencial_titulo_receber AS bigint)
$$;

-- Conversions of titles into others (renegotiation): one conversion, its items from origin to destination.
CREATE TABLE talmo_fin.conversao_titulo_receber (
  sequencial_conversao bigint NOT NULL PRIMARY KEY,
  codigo_empresa       integer,
  data_conversao       timestamp(0),
  usuario              varchar(30),
  observacao           varchar(240)
);
CREATE SEQUENCE talmo_fin.sq_conversao_titulo_receber;

CREATE TABLE talmo_fin.item_conversao_receber (
  sequencial_item_conversao bigint NOT NULL PRIMARY KEY,
  sequencial_conversao      bigint NOT NULL REFERENCES talmo_fin.conversao_titulo_receber ON DELETE CASCADE,
  sequencial_titulo_origem  bigint,
  sequencial_titulo_destino bigint,
  origem                    varchar(1),
  tipo_baixa                varchar(2)
);
CREATE SEQUENCE talmo_fin.sq_item_conversao_receber;
CREATE INDEX ix_item_conversao_receber_origem ON talmo_fin.item_conversao_receber (sequencial_titulo_origem);
CREATE INDEX ix_item_conversao_receber_destino ON talmo_fin.item_conversao_receber (sequencial_titulo_destino);

-- Receivable titles with what their lists show of their index and species.
CREATE OR REPLACE VIEW talmo_fin.v_titulo_receber AS
SELECT t.sequencial_titulo_receber, t.codigo_empresa, t.codigo_empresa_local, t.numero_titulo, t.data_emissao,
       t.data_vencimento, t.valor, t.codigo_indice, i.descricao descricao_indice, i.mascara, e.codigo_especie,
       t.codigo_cliente, t.codigo_representante, t.codigo_empenho, t.id_especie_cobranca, t.codigo_banco
  FROM talmo_fin.titulo_receber t
  LEFT JOIN talmo_fin.indice i ON i.codigo_indice = t.codigo_indice
  LEFT JOIN talmo_fin.especie_titulo e ON e.sequencial_especie_titulo = t.sequencial_especie_titulo;

-- The agents' commission account of receivable titles.
CREATE TABLE talmo_fin.titulo_conta_corrente_agente (
  sequencial_conta_corrente_agente bigint NOT NULL PRIMARY KEY,
  sequencial_titulo_receber        bigint NOT NULL,
  codigo_empresa                   integer,
  codigo_representante             bigint,
  data_criacao                     timestamp(0),
  data_liberacao                   timestamp(0),
  status                           varchar(20),
  codigo_especie_comissao          integer,
  descricao_especie_comissao       varchar(60),
  documento                        varchar(40),
  valor_base                       numeric(15,2),
  aliquota                         numeric(9,4),
  valor_comissao                   numeric(15,2),
  tipo_comissao                    varchar(2),
  descricao_tipo_comissao          varchar(60),
  operacao                         varchar(20),
  pedido                           bigint,
  codigo_instrucao                 integer,
  descricao_instrucao              varchar(60),
  titulo_pagar                     bigint,
  emissao_titulo_pagar             timestamp(0),
  vencimento_titulo_pagar          timestamp(0)
);
CREATE INDEX ix_titulo_conta_corrente_agente ON talmo_fin.titulo_conta_corrente_agente (sequencial_titulo_receber);
CREATE OR REPLACE VIEW talmo_fin.v_titulo_conta_corrente_agente AS
SELECT * FROM talmo_fin.titulo_conta_corrente_agente;

-- Settlements of receivable titles that were cancelled.
CREATE TABLE talmo_fin.cancelamento_baixa_receber (
  id_cancelamento_baixa_receber bigint NOT NULL PRIMARY KEY,
  sequencial_titulo_receber     bigint NOT NULL,
  data_cancelamento             timestamp(0),
  usuario                       varchar(30),
  data_baixa                    timestamp(0),
  valor                         numeric(15,2)
);
CREATE INDEX ix_cancelamento_baixa_receber ON talmo_fin.cancelamento_baixa_receber (sequencial_titulo_receber);
CREATE OR REPLACE VIEW talmo_fin.v_cancelamento_tit_receber AS
SELECT c.sequencial_titulo_receber, t.numero_titulo, c.data_cancelamento, c.usuario, c.data_baixa, c.valor
  FROM talmo_fin.cancelamento_baixa_receber c
  JOIN talmo_fin.titulo_receber t ON t.sequencial_titulo_receber = c.sequencial_titulo_receber;
