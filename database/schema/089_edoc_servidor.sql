-- Point-of-sale tables the document-server connection reads (Q_Parametros_NFCe_DBE on "conexaoPDV"):
-- the point of sale's own copies of the company, its electronic-document parameters, its terminals and
-- its sales parameters. Only the columns that query reads.

CREATE TABLE talmo_pdv.empresa (
  codigo_empresa integer      NOT NULL,
  razao_social   varchar(100) NOT NULL,
  cgc            varchar(18),            -- CNPJ
  CONSTRAINT pk_pdv_empresa PRIMARY KEY (codigo_empresa)
);

CREATE TABLE talmo_pdv.parametros (
  codigo_empresa            integer NOT NULL,
  edoc_host                 varchar(100),
  edoc_porta                integer,
  edoc_grupo                varchar(60),
  edoc_usuario              varchar(60),
  edoc_senha                varchar(60),
  edoc_delimitador          varchar(5),
  edoc_motivos_contingencia varchar(4000),  -- reasons separated by ";"
  versao_xml_nfce           varchar(10),
  versao_xml                varchar(10),
  impressoras_edoc          varchar(4000),
  CONSTRAINT pk_pdv_parametros PRIMARY KEY (codigo_empresa)
);

CREATE TABLE talmo_pdv.pdv (
  sequencial_pdv      integer NOT NULL,    -- terminal number
  codigo_empresa      integer NOT NULL,
  ativo               numeric(1) DEFAULT 1,
  modo_integracao     varchar(20),         -- ONLINE, OFFLINE
  tipo_emissao        varchar(2),
  contingencia_data   timestamp,
  contingencia_motivo varchar(256),
  nfce_impressora     varchar(255),        -- the terminal's printer at the document server
  forma_impressao     varchar(1),          -- E server on NFCE_IMPRESSORA, P print manager, L local PDF
  CONSTRAINT pk_pdv PRIMARY KEY (sequencial_pdv)
);

CREATE TABLE talmo_pdv.parametros_venda (
  codigo_empresa            integer NOT NULL,
  serie_nota                varchar(3),    -- NFCe series
  serie_nfe                 varchar(3),    -- series of the NFe the point of sale issues
  contingencia_forma        varchar(10),
  tipo_emissao_contingencia numeric(1),    -- 9 offline contingency when null or 0
  contingencia_motivo       varchar(256),
  CONSTRAINT pk_pdv_parametros_venda PRIMARY KEY (codigo_empresa)
);
