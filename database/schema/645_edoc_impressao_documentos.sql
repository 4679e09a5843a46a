-- The received documents' XML files as the authority handed them out (the manifestation's download): one row per
-- access key with the name of the packed file it came in; the managers export it and draw its DANFE or DACTE.
CREATE SEQUENCE IF NOT EXISTS talmo_fis.sq_mde_xmlnfe;
CREATE TABLE IF NOT EXISTS talmo_fis.mde_xmlnfe (
  id_mde_xmlnfe    bigint       NOT NULL DEFAULT nextval('talmo_fis.sq_mde_xmlnfe'),
  chave            varchar(44)  NOT NULL,
  arquivo_zip_nome varchar(200),
  arquivo_xml      text,
  data_inclusao    timestamp(0) with time zone DEFAULT current_timestamp,
  CONSTRAINT pk_mde_xmlnfe PRIMARY KEY (id_mde_xmlnfe),
  CONSTRAINT uk_mde_xmlnfe_chave UNIQUE (chave),
  CONSTRAINT ck_mde_xmlnfe_chave CHECK (chave ~ '^[0-9]{44}$')
);
