-- Fleet: owners of hired vehicles, vehicles and other equipment.
CREATE TABLE talmo_fro.proprietario (
  codigo_proprietario bigint       NOT NULL,
  tipo_proprietario   varchar(1),   -- J company, F person
  cnpj_cpf            varchar(18),
  inscricao_estadual  varchar(20),
  descricao           varchar(60)  NOT NULL,
  uf                  varchar(2),
  CONSTRAINT pk_proprietario PRIMARY KEY (codigo_proprietario)
);

CREATE TABLE talmo_fro.equipamento (
  codigo_equipamento bigint      NOT NULL,
  descricao          varchar(100) NOT NULL,
  numero_placa       varchar(8),
  uf_placa           varchar(2),
  renavam            varchar(11),
  tara_kg            numeric(9),
  capacidade_carga   numeric(9),   -- kg
  capacidade_m3      numeric(5),
  tipo_rodado        numeric(2),   -- road-modal wheel type code (01 truck ... 06 other)
  tipo_carroceria    numeric(2),
  marca              varchar(60),
  modelo             varchar(60),
  situacao_bloqueio  varchar(1) NOT NULL DEFAULT 'D',
  data_baixa         timestamp(0),
  ativo_inativo        varchar(1) NOT NULL DEFAULT 'A',   -- A active, I inactive
  codigo_proprietario  bigint,
  condicao_equipamento varchar(1) NOT NULL DEFAULT 'P',   -- P own fleet, T hired
  rntrc                varchar(8),
  CONSTRAINT pk_equipamento PRIMARY KEY (codigo_equipamento),
  CONSTRAINT fk_equipamento_proprietario FOREIGN KEY (codigo_proprietario)
    REFERENCES talmo_fro.proprietario (codigo_proprietario)
);
CREATE INDEX ix_equipamento_placa ON talmo_fro.equipamento (numero_placa);

CREATE TABLE talmo_fro.tipo_despesa (
  sequencial_tipo_despesa bigint      NOT NULL,
  descricao               varchar(100) NOT NULL,
  CONSTRAINT pk_tipo_despesa PRIMARY KEY (sequencial_tipo_despesa)
);
