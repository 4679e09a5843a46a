-- What the electronic-document manager windows read: the company's manager settings, the situation and
-- emission-form captions of the notes.

ALTER TABLE talmo_nfe.parametros ADD COLUMN edoc_serie_scan           varchar(3);      -- series of the contingency (SCAN) documents
ALTER TABLE talmo_nfe.parametros ADD COLUMN edoc_motivos_contingencia varchar(4000);   -- reasons offered for a contingency, separated by ";"
ALTER TABLE talmo_nfe.parametros ADD COLUMN edoc_delimitador          varchar(5);      -- field delimiter of the document server's reply lines
ALTER TABLE talmo_nfe.parametros ADD COLUMN impressoras_edoc          varchar(4000);   -- printers the document server may print on
ALTER TABLE talmo_nfe.parametros ADD COLUMN qtd_dias_notificacao      integer;         -- days before the certificate expires that the managers warn
ALTER TABLE talmo_nfe.parametros ADD COLUMN enviar_email_boleto       numeric(1);      -- 1 sends the bank slips with the note's e-mail
ALTER TABLE talmo_nfe.parametros ADD COLUMN ativa_controle_epec       numeric(1);      -- 1 watches the NFe sent in EPEC that await authorisation
ALTER TABLE talmo_nfe.parametros ADD COLUMN controle_epec_intervalo   integer;         -- minutes between two counts of those NFe
ALTER TABLE talmo_nfe.parametros ADD COLUMN arquivo_rtm               varchar(255);    -- report template of the DANFE

-- Caption of a note's situation letter.
CREATE OR REPLACE FUNCTION talmo_nfe.descricao_situacao(p_situacao varchar) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE coalesce(upper(btrim(p_situacao)), 'D')
           WHEN 'D' THEN 'Digitação'
           WHEN ''  THEN 'Digitação'
           WHEN 'P' THEN 'Processamento'
           WHEN 'A' THEN 'Autorizada'
           WHEN 'C' THEN 'Cancelada'
           WHEN 'G' THEN 'Denegada'
           WHEN 'R' THEN 'Rejeitada'
           WHEN 'E' THEN 'Rejeitada'
           WHEN 'I' THEN 'Inutilizada'
           WHEN 'X' THEN 'Uso Indevido'
           ELSE 'Situação ' || upper(btrim(p_situacao))
         END
$$;

-- Caption of a note's emission form.
CREATE OR REPLACE FUNCTION talmo_nfe.descricao_forma_emissao(p_forma_emissao numeric) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE p_forma_emissao
           WHEN 1 THEN 'Normal'
           WHEN 2 THEN 'Contingência FS'
           WHEN 3 THEN 'SCAN'
           WHEN 4 THEN 'EPEC'
           WHEN 5 THEN 'FS-DA'
           WHEN 6 THEN 'SVC-AN'
           WHEN 7 THEN 'SVC-RS'
           WHEN 9 THEN 'Contingência off-line NFC-e'
         END
$$;

-- The company's sales settings the managers read.
ALTER TABLE talmo_ven.parametros ADD COLUMN utiliza_nfe                    numeric(1) DEFAULT 0;  -- 1 the company issues electronic invoices
ALTER TABLE talmo_ven.parametros ADD COLUMN utiliza_monitoramento_viagem   numeric(1) DEFAULT 0;
ALTER TABLE talmo_ven.parametros ADD COLUMN layout_integracao              varchar(1);            -- R the trip-monitoring layout
ALTER TABLE talmo_ven.parametros ADD COLUMN imprime_recibo_pgto_entrega    numeric(1) DEFAULT 0;
ALTER TABLE talmo_ven.parametros ADD COLUMN integra_safe_trace             numeric(1) DEFAULT 0;
ALTER TABLE talmo_ven.parametros ADD COLUMN nao_enviar_transp_op_intermun  numeric(1) DEFAULT 0;
ALTER TABLE talmo_ven.parametros ADD COLUMN id_documento_termo_compromisso bigint;

-- The emitter of a trip.
ALTER TABLE talmo_fis.cte_viagem ADD COLUMN emitente_id_entidade bigint;

-- Electronic notes (NFe, NFCe, NFSe) of the exit and entry notes.
CREATE TABLE talmo_nfe.nota_fiscal (
  id_nota_fiscal                bigint       NOT NULL,
  codigo_empresa                integer      NOT NULL,
  tipo_documento                numeric(1),             -- 1 exit note, 0 entry note
  sequencial_nota               bigint,                 -- the exit or entry note it belongs to
  origem                        varchar(2),             -- FE settlement entry note, A sale ...
  modelo                        varchar(2)   DEFAULT '55',
  especie                       varchar(5),
  serie                         varchar(5),
  numero_documento              bigint,
  situacao                      varchar(1)   DEFAULT 'D',
  forma_emissao                 numeric(1)   DEFAULT 1,
  chave_acesso                  varchar(44),
  numero_protocolo              varchar(20),
  data_autorizacao              timestamp(0),
  numero_protocolo_cancelamento varchar(20),
  data_cancelamento             timestamp(0),
  id_entidade_dest              bigint,
  codigo_entidade_dest          bigint,
  nome_dest                     varchar(100),
  data_emissao                  timestamp(0),
  data_saida_entrada            timestamp(0),
  valor_total                   numeric(15,2),
  usuario_criacao               varchar(60)  DEFAULT session_user,
  usuario_cancelamento          varchar(60),
  oculta_gerenciador            numeric(1)   DEFAULT 0, -- 1 the managers do not show it (but abroad)
  CONSTRAINT pk_nota_fiscal PRIMARY KEY (id_nota_fiscal)
);
CREATE SEQUENCE talmo_nfe.sq_nota_fiscal;
CREATE INDEX ix_nota_fiscal_nota ON talmo_nfe.nota_fiscal (sequencial_nota);

-- What the managers may show of a note.
CREATE VIEW talmo_nfe.vw_nfe2 AS
  SELECT n.id_nota_fiscal, n.codigo_empresa,
         CASE WHEN coalesce(n.oculta_gerenciador, 0) = 1 THEN 0 ELSE 1 END AS visualizar
    FROM talmo_nfe.nota_fiscal n;

-- The exit note's invoicing columns.
ALTER TABLE talmo_mat.nota_saida ADD COLUMN id_nota_fiscal                bigint;
ALTER TABLE talmo_mat.nota_saida ADD COLUMN sequencial_romaneio           bigint;
ALTER TABLE talmo_mat.nota_saida ADD COLUMN sequencial_pedido             bigint;
ALTER TABLE talmo_mat.nota_saida ADD COLUMN sq_pedido_remessa_conta_ordem bigint;  -- the order of a delivery on behalf of a third party
ALTER TABLE talmo_mat.nota_saida ADD COLUMN id_entidade                   bigint;  -- the customer
ALTER TABLE talmo_mat.nota_saida ADD COLUMN id_especie_cobranca           bigint;
ALTER TABLE talmo_mat.nota_saida ADD COLUMN id_transportadora             bigint;
ALTER TABLE talmo_mat.nota_saida ADD COLUMN categoria                     varchar(60);
ALTER TABLE talmo_mat.nota_saida ADD COLUMN modelo_documento              varchar(2);
ALTER TABLE talmo_mat.nota_saida ADD COLUMN peso_bruto                    numeric(15,3);
ALTER TABLE talmo_mat.nota_saida ADD COLUMN situacao                      varchar(1);  -- C cancelled
ALTER TABLE talmo_mat.nota_entrada ADD COLUMN id_nota_fiscal              bigint;
ALTER TABLE talmo_mat.nota_entrada ADD COLUMN id_entidade                 bigint;      -- supplier or customer
ALTER TABLE talmo_mat.nota_entrada ADD COLUMN tipo_nota                   varchar(1);  -- F settlement, P producer, D return, C complement
ALTER TABLE talmo_mat.nota_entrada ADD COLUMN situacao                    varchar(1);
ALTER TABLE talmo_mat.nota_entrada ADD COLUMN chave_acesso_nfe            varchar(44);
ALTER TABLE talmo_mat.nota_entrada ADD COLUMN data_emissao                timestamp(0);
ALTER TABLE talmo_mat.nota_entrada ADD COLUMN valor_total                 numeric(15,2);
ALTER TABLE talmo_mat.nota_entrada ADD COLUMN usuario                     varchar(60);
ALTER TABLE talmo_mat.nota_entrada ADD COLUMN importada                   numeric(1) DEFAULT 0;  -- 1 read from an imported XML (DFe)
ALTER TABLE talmo_mat.nota_entrada ADD COLUMN sequencial_nota_complementada bigint;

-- Sales orders and their items.
CREATE TABLE talmo_ven.pedido (
  sequencial_pedido    bigint  NOT NULL,
  codigo_empresa       integer,
  numero_pedido        bigint,
  id_entidade          bigint,          -- the customer
  codigo_representante bigint,
  sequencial_especie_comissao bigint,
  reentrega            numeric(1) DEFAULT 0,  -- 1 marked for redelivery
  qtde_reentrega       integer DEFAULT 0,
  CONSTRAINT pk_pedido PRIMARY KEY (sequencial_pedido)
);
CREATE TABLE talmo_ven.item_pedido (
  sequencial_item_pedido bigint NOT NULL,
  sequencial_pedido      bigint NOT NULL,
  codigo_material        bigint,
  quantidade             numeric(15,3),
  CONSTRAINT pk_item_pedido PRIMARY KEY (sequencial_item_pedido),
  CONSTRAINT fk_item_pedido_pedido FOREIGN KEY (sequencial_pedido) REFERENCES talmo_ven.pedido (sequencial_pedido)
);
ALTER TABLE talmo_fin.especie_comissao ADD COLUMN composicao varchar(1);  -- R the customer's own representative

-- Shipments and the redelivery control of their orders.
CREATE TABLE talmo_ven.romaneio (
  sequencial_romaneio     bigint  NOT NULL,
  codigo_empresa          integer,
  data_romaneio           timestamp(0),
  data_fechamento_remessa timestamp(0),
  nota_remessa_referenciada numeric(1) DEFAULT 0,
  exigir_chave_adiquirente_roman numeric(1) DEFAULT 0,
  CONSTRAINT pk_romaneio PRIMARY KEY (sequencial_romaneio)
);
CREATE TABLE talmo_ven.controle_pedido_entregas (
  sequencial_pedido   bigint NOT NULL,
  sequencial_romaneio bigint NOT NULL,
  situacao            varchar(1),     -- A open, F closed
  CONSTRAINT pk_controle_pedido_entregas PRIMARY KEY (sequencial_pedido, sequencial_romaneio)
);

-- Cattle purchase settlements and the notes of each.
CREATE TABLE talmo_pec.acerto (
  id_acerto             bigint  NOT NULL,
  id_ordem_compra_gado  bigint  NOT NULL,
  codigo_empresa        integer,
  encerrado             numeric(1) DEFAULT 0,
  sequencial_nota_saida_devolucao   bigint,   -- the return exit note
  sequencial_nota_entrada_devolucao bigint,   -- the return entry note
  CONSTRAINT pk_acerto PRIMARY KEY (id_acerto)
);
CREATE TABLE talmo_pec.acerto_nota_fiscal (
  id_acerto               bigint NOT NULL,
  sequencial_nota_entrada bigint,
  sequencial_nota_saida   bigint,
  CONSTRAINT fk_acerto_nota_fiscal_acerto FOREIGN KEY (id_acerto) REFERENCES talmo_pec.acerto (id_acerto)
);

-- Manifests of transport documents.
CREATE TABLE talmo_fis.mdfe (
  id_mdfe                       bigint  NOT NULL,
  codigo_empresa                integer NOT NULL,
  modelo_codigo_documento       varchar(2) DEFAULT '58',
  serie                         numeric(3),
  numero_mdfe                   numeric(9),
  situacao                      varchar(1) DEFAULT 'D',
  situacao_fechamento           varchar(1),      -- F closed for emission
  forma_emissao                 numeric(1) DEFAULT 1,
  tipo_emitente                 numeric(1),      -- 1 carrier, 2 own cargo, 3 CTe globalised
  emitente_id_entidade          bigint,
  emitente_razao_social         varchar(100),
  emitente_cnpj                 varchar(18),
  veiculo1_placa                varchar(8),
  data_emissao                  timestamp(0),
  total_valor_mercadoria_transp numeric(15,2),
  qtd_cte                       integer DEFAULT 0,
  qtd_nfe                       integer DEFAULT 0,
  qtd_ct                        integer DEFAULT 0,
  qtd_nf                        integer DEFAULT 0,
  chave_acesso                  varchar(44),
  usuario_criacao               varchar(60) DEFAULT session_user,
  usuario_cancelamento          varchar(60),
  data_cancelamento             timestamp(0),
  CONSTRAINT pk_mdfe PRIMARY KEY (id_mdfe)
);
