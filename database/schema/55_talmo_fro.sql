-- Fleet: vehicles and other equipment.
CREATE TABLE talmo_fro.equipamento (
  codigo_equipamento bigint      NOT NULL,
  descricao          varchar(100) NOT NULL,
  numero_placa       varchar(8),
  uf_placa           varchar(2),
  renavam            varchar(11),
  tara_kg            numeric(9),
  capacidade_kg      numeric(9),
  capacidade_m3      numeric(5),
  tipo_rodado        numeric(2),   -- road-modal wheel type code (01 truck ... 06 other)
  tipo_carroceria    numeric(2),
  marca              varchar(60),
  modelo             varchar(60),
  situacao_bloqueio  varchar(1) NOT NULL DEFAULT 'D',
  data_baixa         timestamp(0),
  CONSTRAINT pk_equipamento PRIMARY KEY (codigo_equipamento)
);
CREATE INDEX ix_equipamento_placa ON talmo_fro.equipamento (numero_placa);

CREATE TABLE talmo_fro.tipo_despesa (
  sequencial_tipo_despesa bigint      NOT NULL,
  descricao               varchar(100) NOT NULL,
  CONSTRAINT pk_tipo_despesa PRIMARY KEY (sequencial_tipo_despesa)
);
