-- Carriers' insurance contracts, keyed by the carrier's sequential number, and the users entitled to
-- authorise a CTe's insurance above the contract's limit.

CREATE INDEX ix_transportadora_sequencial ON talmo_ven.transportadora (sequencial_transportadora);

CREATE SEQUENCE talmo_ven.sq_transportadora_seguro;
CREATE TABLE talmo_ven.transportadora_seguro (
  id_transportadora_seguro  bigint NOT NULL,
  sequencial_transportadora bigint NOT NULL,
  id_seguradora             bigint NOT NULL,
  numero_apolice            varchar(60),
  data_validade             date   NOT NULL,
  valor_limite_apolice      numeric(15,2),
  valor_limite_fracionado   numeric(15,2),
  CONSTRAINT pk_transportadora_seguro PRIMARY KEY (id_transportadora_seguro),
  CONSTRAINT fk_transp_seguro_seguradora FOREIGN KEY (id_seguradora) REFERENCES talmo_fis.seguradora (id_seguradora)
);

-- Per user (database user name) and company.
CREATE TABLE talmo_ven.parametros_usuario_fecham_via (
  usuario                  varchar(30) NOT NULL,
  codigo_empresa           integer     NOT NULL,
  permite_autorizar_seguro numeric(1)  DEFAULT 0,
  CONSTRAINT pk_parametros_usuario_fecham_via PRIMARY KEY (usuario, codigo_empresa),
  CONSTRAINT fk_param_usuario_fecham_empresa FOREIGN KEY (codigo_empresa) REFERENCES talmo_fis.empresa (codigo_empresa)
);

-- The commission species and expense type a category gives the CTe's sub-contracting expenses.
ALTER TABLE talmo_fis.categoria_cte
  ADD COLUMN sequencial_especie_comissao bigint
    CONSTRAINT fk_categoria_cte_especie_comissao REFERENCES talmo_fin.especie_comissao (sequencial_especie_comissao),
  ADD COLUMN sequencial_tipo_despesa     bigint
    CONSTRAINT fk_categoria_cte_tipo_despesa REFERENCES talmo_fro.tipo_despesa (sequencial_tipo_despesa);
