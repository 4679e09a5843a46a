-- Kinds of entity (customer, supplier, carrier, ...) and the kinds each entity has. A CTe's
-- sub-contracting expense books its carrier under the entity's carrier kind.

CREATE TABLE talmo_ven.tipo_entidade (
  id_tipo_entidade bigint      NOT NULL,
  descricao        varchar(60) NOT NULL,
  CONSTRAINT pk_tipo_entidade PRIMARY KEY (id_tipo_entidade)
);

CREATE SEQUENCE talmo_ven.sq_relacionamento_entidade;
CREATE TABLE talmo_ven.relacionamento_entidade (
  id_relacionamento_entidade bigint NOT NULL,
  id_entidade                bigint NOT NULL,
  id_tipo_entidade           bigint NOT NULL,
  CONSTRAINT pk_relacionamento_entidade PRIMARY KEY (id_relacionamento_entidade),
  CONSTRAINT uk_relacionamento_entidade UNIQUE (id_entidade, id_tipo_entidade),
  CONSTRAINT fk_relacionamento_entidade_ent FOREIGN KEY (id_entidade) REFERENCES talmo_ven.entidade (id_entidade),
  CONSTRAINT fk_relacionamento_entidade_tipo FOREIGN KEY (id_tipo_entidade)
    REFERENCES talmo_ven.tipo_entidade (id_tipo_entidade)
);

