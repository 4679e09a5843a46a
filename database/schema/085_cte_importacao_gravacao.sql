-- What the save of an imported CTe writes beside the CTe: the list of the import's inconsistencies (per
-- connection, as the staging), the documents and cargo of a trip order, and the origin of a trip order's
-- previous document.

-- The outcome of the last run of the import's rules on this connection.
CREATE TABLE talmo_fin.inconsistencia_importacao_cte_conexao (
  pid                 integer      NOT NULL DEFAULT pg_backend_pid(),
  conexao             varchar(60)  NOT NULL DEFAULT talmo.conexao(),
  ordem               bigint       GENERATED ALWAYS AS IDENTITY,  -- the order in which the rules wrote
  tabela              varchar(60),
  campo               varchar(60),
  tipo_inconsistencia varchar(1),               -- O mandatory, A warning
  inconsistencia      varchar(250)
);
CREATE INDEX ix_inconsistencia_importacao_cte ON talmo_fin.inconsistencia_importacao_cte_conexao (pid, conexao);
CREATE TRIGGER tg_inconsistencia_importacao_limpeza BEFORE INSERT ON talmo_fin.inconsistencia_importacao_cte_conexao
  FOR EACH STATEMENT EXECUTE FUNCTION talmo.limpa_conexoes_encerradas();
CREATE VIEW talmo_fin.inconsistencia_importacao_cte AS
  SELECT tabela, campo, tipo_inconsistencia, inconsistencia, ordem
    FROM talmo_fin.inconsistencia_importacao_cte_conexao
   WHERE pid = pg_backend_pid() AND conexao = talmo.conexao();

-- The transported documents of a trip order.
CREATE SEQUENCE talmo_fis.sq_cte_viagem_pedido_documento;
CREATE TABLE talmo_fis.cte_viagem_pedido_documento (
  id_cte_viagem_pedido_doc bigint NOT NULL,
  id_cte_viagem_pedido     bigint NOT NULL,
  nfe_chave_acesso         varchar(44),
  nfe_pin                  varchar(9),
  serie                    varchar(3),
  modelo_documento         varchar(2),
  inscricao_estadual       varchar(20),
  numero                   varchar(20),
  data_emissao             timestamp(0),
  codigo_natureza_operacao integer,
  base_calculo_icms        numeric(15,2),
  valor_icms               numeric(15,2),
  base_calculo_icms_st     numeric(15,2),
  valor_icms_st            numeric(15,2),
  valor_total_produtos     numeric(15,2),
  valor_total              numeric(15,2),
  data_previsao_entrega    timestamp(0),
  CONSTRAINT pk_cte_viagem_pedido_documento PRIMARY KEY (id_cte_viagem_pedido_doc),
  CONSTRAINT fk_cte_viagem_pedido_documento FOREIGN KEY (id_cte_viagem_pedido)
    REFERENCES talmo_fis.cte_viagem_pedido (id_cte_viagem_pedido) ON DELETE CASCADE
);
CREATE INDEX ix_cte_viagem_pedido_documento ON talmo_fis.cte_viagem_pedido_documento (id_cte_viagem_pedido);

-- The cargo quantities of a trip order.
CREATE SEQUENCE talmo_fis.sq_cte_viagem_pedido_carga;
CREATE TABLE talmo_fis.cte_viagem_pedido_carga (
  id_cte_viagem_pedido_carga bigint NOT NULL,
  id_cte_viagem_pedido       bigint NOT NULL,
  codigo_unidade_medida      varchar(2),
  quantidade                 numeric(15,4),
  tipo_medida                varchar(20),
  CONSTRAINT pk_cte_viagem_pedido_carga PRIMARY KEY (id_cte_viagem_pedido_carga),
  CONSTRAINT fk_cte_viagem_pedido_carga FOREIGN KEY (id_cte_viagem_pedido)
    REFERENCES talmo_fis.cte_viagem_pedido (id_cte_viagem_pedido) ON DELETE CASCADE
);
CREATE INDEX ix_cte_viagem_pedido_carga ON talmo_fis.cte_viagem_pedido_carga (id_cte_viagem_pedido);

ALTER TABLE talmo_fis.viagem_pedido_docanterior
  ADD COLUMN origem varchar(1);                  -- A imported from an XML file
