-- Employees; a user of the system is the employee whose USERNAME is the database user (matched without
-- regard to case). The user's rights are columns of that row.
CREATE TABLE talmo_rh.funcionario (
  codigo_funcionario           bigint       NOT NULL,
  id_entidade                  bigint,
  nome                         varchar(100) NOT NULL,
  username                     varchar(60),
  codigo_empresa               integer,        -- the employee's own company
  codigo_funcao                integer,
  data_admissao                timestamp(0),
  data_demissao                timestamp(0),
  situacao_bloqueio            varchar(1) NOT NULL DEFAULT 'D',   -- D unblocked, B blocked
  data_validade_cnh            timestamp(0),
  data_vigencia_seguro         timestamp(0),
  id_seguradora                bigint,
  codigo_seguro                varchar(30),
  -- rights (1 = forbidden) of the register and editor windows
  no_insert                    numeric(1) DEFAULT 0,
  no_update                    numeric(1) DEFAULT 0,
  no_delete                    numeric(1) DEFAULT 0,
  -- companies: every company, or only those of TALMO_RH.FUNCIONARIO_EMPRESA
  acesso_todas_empresas        numeric(1) DEFAULT 0,
  -- permissions (1 = allowed)
  cte_permitir_faturar         numeric(1),
  liberar_expedicao            numeric(1) DEFAULT 0,
  permite_cliente_dev_romaneio numeric(1) DEFAULT 0,
  visualizar_titulo_pagar      numeric(1) DEFAULT 0,
  visualizar_titulo_receber    numeric(1) DEFAULT 0,   -- 0 or null: only the titles the user created
  permite_excluir_distrib_fin  numeric(1) DEFAULT 0,
  alterar_distribuicao         numeric(1) DEFAULT 0,
  permite_excluir_ocorrencia   numeric(1) DEFAULT 0,
  alterar_titulo               numeric(1) DEFAULT 0,   -- 1: may change the main fields of other titles
  CONSTRAINT pk_funcionario PRIMARY KEY (codigo_funcionario),
  CONSTRAINT ck_funcionario_bloqueio CHECK (situacao_bloqueio IN ('D', 'B'))
);
CREATE SEQUENCE talmo_rh.sq_funcionario;
CREATE UNIQUE INDEX ux_funcionario_username ON talmo_rh.funcionario (upper(username));

-- Companies an employee may work with (when not every company).
CREATE TABLE talmo_rh.funcionario_empresa (
  codigo_funcionario bigint  NOT NULL,
  codigo_empresa     integer NOT NULL,
  CONSTRAINT pk_funcionario_empresa PRIMARY KEY (codigo_funcionario, codigo_empresa),
  CONSTRAINT fk_funcionario_empresa_func FOREIGN KEY (codigo_funcionario)
    REFERENCES talmo_rh.funcionario (codigo_funcionario) ON DELETE CASCADE
);

CREATE VIEW talmo_rh.v_funcionario_ativo AS
  SELECT f.* FROM talmo_rh.funcionario f WHERE f.data_demissao IS NULL;
