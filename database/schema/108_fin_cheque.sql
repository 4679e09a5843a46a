-- Cheque receipts: the station's peripheral settings the cheque reader reads, the keys of the cheque
-- receipts and of their links, and the installation's cheque-reader switch (the cheque list's view is
-- 106_fin_liquidacao.sql's).

-- One row per company and station (the station name in upper case): the reader and its serial line.
CREATE TABLE talmo_pcp.parametro_balanca (
  codigo_empresa        integer      NOT NULL,
  estacao               varchar(60)  NOT NULL,
  tipo_leitor           varchar(1),              -- S serial, L a reader that types, other: none
  porta_leitor          varchar(100),            -- "COM1", a name under /dev or a device path
  bits_segundos_leitor  integer,
  bits_dados_leitor     integer,
  bits_parada_leitor    numeric(3,1),
  paridade_leitor       varchar(20),             -- Nenhum, Par, Ímpar, Marca; other: space
  controle_fluxo_leitor varchar(20),             -- Nenhum, Hardware, Software
  CONSTRAINT pk_parametro_balanca PRIMARY KEY (codigo_empresa, estacao)
);

-- Keys of the cheque receipts and of their links (one link per receipt and cheque).
CREATE SEQUENCE IF NOT EXISTS talmo_fin.sq_recebimento_titulo_cheque;
CREATE SEQUENCE IF NOT EXISTS talmo_fin.sq_link_recebimento_cheque;
ALTER TABLE talmo_fin.link_recebimento_cheque
  ADD COLUMN IF NOT EXISTS id_link_recebimento_cheque bigint;
CREATE UNIQUE INDEX IF NOT EXISTS uk_link_recebimento_cheque ON talmo_fin.link_recebimento_cheque (id_link_recebimento_cheque);

-- 1: the cheque editor reads cheques with a reader.
ALTER TABLE talmo.config_talmo ADD COLUMN IF NOT EXISTS utiliza_leitor_cheque numeric(1);
