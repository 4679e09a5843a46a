-- Correction letters (CC-e) of authorised CTe: the letters, their corrected fields, the catalogue of
-- correctable fields, the users entitled to register letters, the user's printing preferences, the order
-- categories that say which closing applies to a CTe, and the closed periods.

-- One letter per correction event of a CTe; sequencial_evento stays 0 until the authority registers it.
CREATE SEQUENCE talmo_fis.sq_cte_cce;
CREATE TABLE talmo_fis.cte_cce (
  id_cte_cce           bigint       NOT NULL,
  id_cte               bigint       NOT NULL,
  data_criacao         timestamp(0) DEFAULT localtimestamp(0),
  usuario_criacao      varchar(60)  DEFAULT session_user,
  sequencial_evento    numeric(2)   DEFAULT 0,
  condicao_uso         varchar(4000),
  numero_protocolo     varchar(15),
  data_registro_evento timestamp(0),
  xml                  text,
  tx2                  text,
  data_ultimo_email    timestamp(0),
  usuario_ultimo_email varchar(60),
  data_aplicacao       timestamp(0),  -- an internal letter (no field for the authority) applied: closed
  CONSTRAINT pk_cte_cce PRIMARY KEY (id_cte_cce),
  CONSTRAINT fk_cte_cce_cte FOREIGN KEY (id_cte) REFERENCES talmo_fis.cte (id_cte) ON DELETE CASCADE
);
CREATE INDEX ix_cte_cce_cte ON talmo_fis.cte_cce (id_cte);
-- One letter per event number of a CTe (0: not sent yet).
CREATE UNIQUE INDEX ux_cte_cce_evento ON talmo_fis.cte_cce (id_cte, sequencial_evento) WHERE sequencial_evento > 0;

-- The correctable fields of the CTe layout. existe_dependecia_grupo_cte keeps the installed spelling.
CREATE TABLE talmo_fis.tag_cce_cte (
  id_tag_cce_cte              bigint       NOT NULL,
  grupo_sefaz                 varchar(20)  NOT NULL,
  grupo_cte                   varchar(100) NOT NULL,
  campo_sefaz                 varchar(20)  NOT NULL,
  campo_cte                   varchar(60),
  tipo                        varchar(1)   NOT NULL DEFAULT 'C',   -- N numeric, D date, C character
  descricao                   varchar(100) NOT NULL,
  data_fim_vigencia           timestamp(0),
  existe_dependecia_grupo_cte numeric(1)   DEFAULT 0,
  nome_grupo_cte_dependencia  varchar(100),
  CONSTRAINT pk_tag_cce_cte PRIMARY KEY (id_tag_cce_cte),
  CONSTRAINT ck_tag_cce_cte_tipo CHECK (tipo IN ('N', 'D', 'C'))
);

-- One corrected field of a letter; valor_alterado as wide as the event's valorAlterado.
CREATE SEQUENCE talmo_fis.sq_cte_cce_item;
CREATE TABLE talmo_fis.cte_cce_item (
  id_cte_cce_item      bigint       NOT NULL,
  id_cte_cce           bigint       NOT NULL,
  data_criacao         timestamp(0) DEFAULT localtimestamp(0),
  usuario_criacao      varchar(60)  DEFAULT session_user,
  id_tag_cce_cte       bigint       NOT NULL,
  valor_alterado       varchar(500),
  numero_item_alterado numeric(3)   DEFAULT 1,
  id_item_alterado     bigint       DEFAULT 0,
  valor_old            varchar(600),
  envia_tag_sefaz      numeric(1),
  CONSTRAINT pk_cte_cce_item PRIMARY KEY (id_cte_cce_item),
  CONSTRAINT fk_cte_cce_item_cce FOREIGN KEY (id_cte_cce) REFERENCES talmo_fis.cte_cce (id_cte_cce)
    ON DELETE CASCADE,
  CONSTRAINT fk_cte_cce_item_tag FOREIGN KEY (id_tag_cce_cte) REFERENCES talmo_fis.tag_cce_cte (id_tag_cce_cte)
);
CREATE INDEX ix_cte_cce_item_cce ON talmo_fis.cte_cce_item (id_cte_cce);

-- A row for the company and the database user gives that user the right to register letters.
CREATE TABLE talmo_ven.parametros_usuario_cce_cte (
  codigo_empresa integer     NOT NULL,
  usuario        varchar(60) NOT NULL,
  CONSTRAINT pk_parametros_usuario_cce_cte PRIMARY KEY (codigo_empresa, usuario)
);

-- A user's printing preferences, by the user's entity (talmo_rh.funcionario.id_entidade).
CREATE TABLE talmo.usuario_preferencias (
  id_entidade            bigint     NOT NULL,
  utiliza_impressao_edoc numeric(1) DEFAULT 0,
  impressora             varchar(255),
  CONSTRAINT pk_usuario_preferencias PRIMARY KEY (id_entidade)
);

-- Order categories: whether their documents go to the fiscal books or to the accounts.
CREATE TABLE talmo_ven.categoria_pedido (
  sequencial_categoria_pedido bigint       NOT NULL,
  descricao                   varchar(100) NOT NULL,
  livro_fiscal                numeric(1)   DEFAULT 0,
  contabilizar                numeric(1)   DEFAULT 0,
  CONSTRAINT pk_categoria_pedido PRIMARY KEY (sequencial_categoria_pedido)
);
ALTER TABLE talmo_fis.categoria_cte ADD COLUMN sequencial_categoria_pedido bigint
  CONSTRAINT fk_categoria_cte_categoria_pedido REFERENCES talmo_ven.categoria_pedido (sequencial_categoria_pedido);

-- The departure date of a trip.
ALTER TABLE talmo_fis.cte_viagem ADD COLUMN IF NOT EXISTS data_saida timestamp(0);

-- The e-mail addresses of a party; tipo_mail "FA" are the recipients of its electronic documents.
CREATE TABLE IF NOT EXISTS talmo_ven.entidade_email (
  id_entidade bigint       NOT NULL,
  tipo_mail   varchar(2)   NOT NULL,
  email       varchar(255) NOT NULL,
  CONSTRAINT pk_entidade_email PRIMARY KEY (id_entidade, tipo_mail, email)
);

-- Closed periods: a company's book ("I" fiscal books, "C" accounts) is closed up to data_fechamento.
CREATE TABLE talmo_fis.fechamento_periodo (
  codigo_empresa  integer      NOT NULL,
  livro           varchar(1)   NOT NULL,
  data_fechamento timestamp(0) NOT NULL,
  CONSTRAINT pk_fechamento_periodo PRIMARY KEY (codigo_empresa, livro),
  CONSTRAINT ck_fechamento_periodo_livro CHECK (livro IN ('I', 'C'))
);

-- TALMO_FIS.PKG_FECHAMENTO.CONSULTA_FECHAMENTO: "S" when the company's book is closed on the document's
-- date, else "N". The document kind and key do not change the answer here.
CREATE SCHEMA IF NOT EXISTS pkg_fechamento;
CREATE OR REPLACE FUNCTION pkg_fechamento.consulta_fechamento(p_empresa numeric, p_data timestamp,
  p_tipo varchar, p_id numeric, p_livro varchar) RETURNS varchar
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN EXISTS (SELECT 1
                             FROM talmo_fis.fechamento_periodo f
                            WHERE f.codigo_empresa = p_empresa
                              AND f.livro = upper(p_livro)
                              AND p_data::date <= f.data_fechamento::date)
              THEN 'S' ELSE 'N' END
$$;
