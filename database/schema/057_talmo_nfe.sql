-- Electronic-document parameters, one row per company.
CREATE TABLE talmo_nfe.parametros (
  codigo_empresa              integer NOT NULL,
  mensageiro                  varchar(1),        -- M document server; otherwise the fiscal components
  identificacao_ambiente_cte  numeric(1),        -- 1 production, 2 homologation
  identificacao_ambiente_nfe  numeric(1),
  versao_cte                  varchar(4),
  versao_cte_modal            varchar(4),
  edoc_host                   varchar(100),
  edoc_porta                  integer,
  edoc_grupo                  varchar(60),
  edoc_usuario                varchar(60),
  edoc_senha                  varchar(60),
  arquivo_servidores_hom      varchar(255),
  arquivo_servidores_prod     varchar(255),
  diretorio_esquemas          varchar(255),
  diretorio_templates         varchar(255),
  diretorio_log               varchar(255),
  diretorio_xml_dest          varchar(255),
  tipo_certificado            varchar(10),
  caminho_certificado         varchar(255),
  senha_certificado           varchar(100),
  arquivo_logo                varchar(255),
  servidor_smtp               varchar(100),
  porta_smtp                  integer,
  email_remetente             varchar(100),
  usuario_aut_smtp            varchar(100),
  senha_email                 varchar(100),
  CONSTRAINT pk_parametros_nfe PRIMARY KEY (codigo_empresa)
);
CREATE SEQUENCE talmo_nfe.sq_numero_lote;
