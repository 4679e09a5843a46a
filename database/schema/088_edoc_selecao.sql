-- What the managers' selections, links and checks read: the billing-date control, the cattle purchase
-- order's collection guides and slaughter tallies, the system log, and the columns the selected-documents
-- queries and the observation query read.

-- Billing dates a company opened (situation other than P and F) or closed (F); P: planned, not open yet.
CREATE TABLE talmo_fis.controle_data_faturamento (
  data_faturamento date       NOT NULL,
  codigo_empresa   integer    NOT NULL,
  situacao         varchar(1),
  CONSTRAINT pk_controle_data_faturamento PRIMARY KEY (data_faturamento, codigo_empresa)
);

-- Cattle purchase orders: whether a company requires ICMS collection guides, and the guides of an order.
CREATE TABLE talmo_pec.parametro_ordem_compra_gado (
  codigo_empresa             integer    NOT NULL,
  informar_guia_recolhimento numeric(1) DEFAULT 0,
  CONSTRAINT pk_parametro_ordem_compra_gado PRIMARY KEY (codigo_empresa)
);
CREATE TABLE talmo_pec.ordem_compra_guia_rec_icms (
  id_ordem_compra_guia_rec_icms bigint NOT NULL,
  id_ordem_compra_gado          bigint NOT NULL,
  numero_guia                   varchar(30),
  CONSTRAINT pk_ordem_compra_guia_rec_icms PRIMARY KEY (id_ordem_compra_guia_rec_icms)
);
CREATE INDEX ix_ordem_compra_guia_rec_icms ON talmo_pec.ordem_compra_guia_rec_icms (id_ordem_compra_gado);

-- Slaughter batches, the batches of a settlement and the inspection tallies of a slaughter date.
CREATE TABLE talmo_pec.lote_abate (
  id_lote_abate bigint NOT NULL,
  data_abate    date,
  CONSTRAINT pk_lote_abate PRIMARY KEY (id_lote_abate)
);
CREATE TABLE talmo_pec.acerto_lote (
  id_acerto     bigint NOT NULL,
  id_lote_abate bigint NOT NULL,
  CONSTRAINT pk_acerto_lote PRIMARY KEY (id_acerto, id_lote_abate),
  CONSTRAINT fk_acerto_lote_acerto FOREIGN KEY (id_acerto) REFERENCES talmo_pec.acerto (id_acerto),
  CONSTRAINT fk_acerto_lote_lote FOREIGN KEY (id_lote_abate) REFERENCES talmo_pec.lote_abate (id_lote_abate)
);
CREATE TABLE talmo_pcp.sigsif_apuracao_abate (
  id_sigsif_apuracao_abate bigint NOT NULL,
  data_abate               date   NOT NULL,
  fechamento_data          timestamp(0),  -- set when the tally was closed
  situacao                 varchar(1),    -- A open
  CONSTRAINT pk_sigsif_apuracao_abate PRIMARY KEY (id_sigsif_apuracao_abate)
);
CREATE TABLE talmo_pcp.sigsif_apuracao_abate_lote (
  id_sigsif_apuracao_abate bigint NOT NULL,
  id_lote_abate            bigint NOT NULL,
  CONSTRAINT pk_sigsif_apuracao_abate_lote PRIMARY KEY (id_sigsif_apuracao_abate, id_lote_abate),
  CONSTRAINT fk_sigsif_apuracao_abate_lote FOREIGN KEY (id_sigsif_apuracao_abate)
    REFERENCES talmo_pcp.sigsif_apuracao_abate (id_sigsif_apuracao_abate)
);

-- The system log: one row per logged event of a window.
CREATE TABLE talmo.log_talmo (
  usuario    varchar(60),
  data       timestamp(0),
  form       varchar(100),
  action     varchar(100),
  observacao varchar(4000)
);

-- A category of CTe issued outside the system (they may be cancelled in the manager).
ALTER TABLE talmo_fis.categoria_cte ADD COLUMN documento_emitido_fora_sistema numeric(1) DEFAULT 0;

-- An order item's shipping mode (L: read by the loading reader).
ALTER TABLE talmo_ven.item_pedido ADD COLUMN modo_expedicao varchar(1);

-- The master shipment of a shipment that was split.
ALTER TABLE talmo_ven.romaneio ADD COLUMN sequencial_romaneio_mestre bigint;

-- A trip and a shipment an MDFe covers.
ALTER TABLE talmo_fis.mdfe ADD COLUMN sequencial_romaneio     bigint;
ALTER TABLE talmo_fis.mdfe ADD COLUMN id_cte_viagem           bigint;
ALTER TABLE talmo_fis.mdfe ADD COLUMN informacao_complementar varchar(5000);

-- The note's XML, TX2 text and batch receipt as the send leaves them.
ALTER TABLE talmo_nfe.nota_fiscal ADD COLUMN arquivo_nfe   text;
ALTER TABLE talmo_nfe.nota_fiscal ADD COLUMN arquivo_tx2   text;
ALTER TABLE talmo_nfe.nota_fiscal ADD COLUMN numero_recibo varchar(20);
ALTER TABLE talmo_nfe.nota_fiscal ADD COLUMN data_criacao  timestamp(0) DEFAULT localtimestamp(0);
ALTER TABLE talmo_nfe.nota_fiscal ADD COLUMN imprime_documento_pdf numeric(1) DEFAULT 0;
ALTER TABLE talmo_nfe.nota_fiscal ADD COLUMN nfe_tarja_cancelada   numeric(1);

-- The observation columns of the exit and entry notes.
ALTER TABLE talmo_mat.nota_saida   ADD COLUMN observacoes_corpo       varchar(4000);
ALTER TABLE talmo_mat.nota_entrada ADD COLUMN observacoes_adicionais  varchar(4000);

-- The point of sale's coupons (the note of a coupon and its authorised XML).
CREATE TABLE talmo_pdv.cupom (
  id_cupom              bigint NOT NULL,
  codigo_empresa        integer,
  sequencial_nota_saida bigint,
  situacao              varchar(1),
  chave_acesso          varchar(44),
  xml_sefaz             text,
  CONSTRAINT pk_cupom PRIMARY KEY (id_cupom)
);
CREATE INDEX ix_cupom_nota_saida ON talmo_pdv.cupom (sequencial_nota_saida);

-- A freight letter was printed.
ALTER TABLE talmo_fis.cte_carta_frete ADD COLUMN impressa numeric(1) DEFAULT 0;
