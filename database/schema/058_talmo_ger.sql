-- Management accounting: commitments (revenue and expense headings) with their groups, cost objects.

-- Groups of commitments: TIPO "R" revenues, "I" non-operating; others are expenses.
CREATE TABLE talmo_ger.grupo_empenho (
  codigo_grupo_empenho bigint      NOT NULL,
  descricao            varchar(60) NOT NULL,
  tipo                 varchar(1)  NOT NULL,
  CONSTRAINT pk_grupo_empenho PRIMARY KEY (codigo_grupo_empenho)
);

-- Commitments; under the unified chart of accounts the code is the CONTA of an accounting account.
CREATE TABLE talmo_ger.empenho (
  codigo_empenho          bigint       NOT NULL,
  descricao               varchar(100) NOT NULL,
  codigo_grupo_empenho    bigint       NOT NULL,
  ativo                   numeric(1)   DEFAULT 1,
  tipo_empenho_financeiro numeric(1)   DEFAULT 1,   -- 1: usable in finance
  CONSTRAINT pk_empenho PRIMARY KEY (codigo_empenho),
  CONSTRAINT fk_empenho_grupo FOREIGN KEY (codigo_grupo_empenho) REFERENCES talmo_ger.grupo_empenho (codigo_grupo_empenho)
);

CREATE TABLE talmo_ger.objeto_custo (
  codigo_objeto_custo bigint       NOT NULL,
  descricao           varchar(100) NOT NULL,
  ativo               numeric(1)   DEFAULT 1,
  CONSTRAINT pk_objeto_custo PRIMARY KEY (codigo_objeto_custo)
);
