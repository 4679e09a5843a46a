-- The credit-bureau (Serasa PEFIN) batches whose items get slips: the batch with its closing and remittance, the
-- item's batch, kind of notice, temporary title and base date, and the titles an item groups.
CREATE TABLE talmo_fin.serasa_pefin (
  id_serasa_pefin    bigint NOT NULL,
  codigo_empresa     integer,
  data_fechamento    timestamp(0),
  usuario_fechamento varchar(60),
  numero_remessa     varchar(30),
  CONSTRAINT pk_serasa_pefin PRIMARY KEY (id_serasa_pefin)
);
CREATE SEQUENCE talmo_fin.sq_serasa_pefin;

-- indicador_tipo_comunicado "B": a notice with a slip. sequencial_titulo_gerado: the temporary title the slip is
-- made from (no foreign key: it lives only while its slip is made).
ALTER TABLE talmo_fin.serasa_pefin_item
  ADD COLUMN IF NOT EXISTS id_serasa_pefin           bigint REFERENCES talmo_fin.serasa_pefin,
  ADD COLUMN IF NOT EXISTS indicador_tipo_comunicado varchar(1),
  ADD COLUMN IF NOT EXISTS sequencial_titulo_gerado  bigint,
  ADD COLUMN IF NOT EXISTS data_base                 timestamp(0),
  ADD COLUMN IF NOT EXISTS data_emissao              timestamp(0),
  ADD COLUMN IF NOT EXISTS data_vencimento           timestamp(0),
  ADD COLUMN IF NOT EXISTS valor_boleto              numeric(15,2),
  ADD COLUMN IF NOT EXISTS id_especie_cobranca       bigint,
  ADD COLUMN IF NOT EXISTS numero_titulo             varchar(30),
  ADD COLUMN IF NOT EXISTS numero_titulo_banco       varchar(30);

CREATE TABLE talmo_fin.serasa_pefin_item_documento (
  id_serasa_pefin_item_documento bigint NOT NULL,
  id_serasa_pefin_item           bigint NOT NULL REFERENCES talmo_fin.serasa_pefin_item ON DELETE CASCADE,
  sequencial_titulo_receber      bigint NOT NULL REFERENCES talmo_fin.titulo_receber ON DELETE CASCADE,
  CONSTRAINT pk_serasa_pefin_item_documento PRIMARY KEY (id_serasa_pefin_item_documento)
);
CREATE SEQUENCE talmo_fin.sq_serasa_pefin_item_documento;
CREATE INDEX ix_serasa_pefin_item_documento_titulo ON talmo_fin.serasa_pefin_item_documento (sequencial_titulo_receber);
