-- What the managers' EPEC dialog and their printing read beside the manager's own tables.

-- EPEC contingency dialog

-- The note's gross weight, which the dialog lists; the origin codes of three letters ("FEA", "FEM").
ALTER TABLE talmo_nfe.nota_fiscal ADD COLUMN IF NOT EXISTS peso_bruto numeric(15,3);
ALTER TABLE talmo_nfe.nota_fiscal ALTER COLUMN origem TYPE varchar(3);

-- The items a note is rebuilt from, by the note's origin (keys and links only; the note's
-- sequencial_nota is its outgoing or incoming invoice):
--   F  the outgoing invoice's products, A its services;
--   ES the incoming invoice's items, FEA its species, FEM its descriptions (FE both);
--   DS the items of the customer return received by the incoming invoice;
--   DE the items of the return sent by the outgoing invoice.
CREATE TABLE talmo_ven.item_saida_produto (
  id_item_saida_produto bigint NOT NULL,
  sequencial_nota_saida bigint NOT NULL,
  CONSTRAINT pk_item_saida_produto PRIMARY KEY (id_item_saida_produto)
);
CREATE INDEX ix_item_saida_produto_nota ON talmo_ven.item_saida_produto (sequencial_nota_saida);

CREATE TABLE talmo_mat.item_nota_servico (
  sequencial_item_nota_servico bigint NOT NULL,
  sequencial_nota_saida        bigint NOT NULL,
  CONSTRAINT pk_item_nota_servico PRIMARY KEY (sequencial_item_nota_servico)
);
CREATE INDEX ix_item_nota_servico_nota ON talmo_mat.item_nota_servico (sequencial_nota_saida);

-- talmo_mat.item_entrada is kept by material; each row gets its own key as well.
CREATE SEQUENCE talmo_mat.sq_item_entrada;
ALTER TABLE talmo_mat.item_entrada
  ADD COLUMN sequencial_item_entrada bigint NOT NULL DEFAULT nextval('talmo_mat.sq_item_entrada');
CREATE UNIQUE INDEX ux_item_entrada_sequencial ON talmo_mat.item_entrada (sequencial_item_entrada);

CREATE TABLE talmo_pec.item_especie_nota (
  id_item_especie_nota    bigint NOT NULL,
  sequencial_nota_entrada bigint NOT NULL,
  CONSTRAINT pk_item_especie_nota PRIMARY KEY (id_item_especie_nota)
);
CREATE INDEX ix_item_especie_nota_nota ON talmo_pec.item_especie_nota (sequencial_nota_entrada);

CREATE TABLE talmo_pec.item_descricao_nota (
  id_item_descricao_nota  bigint NOT NULL,
  sequencial_nota_entrada bigint NOT NULL,
  CONSTRAINT pk_item_descricao_nota PRIMARY KEY (id_item_descricao_nota)
);
CREATE INDEX ix_item_descricao_nota_nota ON talmo_pec.item_descricao_nota (sequencial_nota_entrada);

-- A customer return and the incoming invoice that received it.
CREATE TABLE talmo_ven.devolucao_cliente (
  id_devolucao_cliente    bigint NOT NULL,
  sequencial_nota_entrada bigint,
  CONSTRAINT pk_devolucao_cliente PRIMARY KEY (id_devolucao_cliente)
);
CREATE INDEX ix_devolucao_cliente_nota ON talmo_ven.devolucao_cliente (sequencial_nota_entrada);

CREATE TABLE talmo_ven.devolucao_cliente_item (
  id_devolucao_cliente_item bigint NOT NULL,
  id_devolucao_cliente      bigint NOT NULL,
  CONSTRAINT pk_devolucao_cliente_item PRIMARY KEY (id_devolucao_cliente_item),
  CONSTRAINT fk_devolucao_cliente_item FOREIGN KEY (id_devolucao_cliente)
    REFERENCES talmo_ven.devolucao_cliente (id_devolucao_cliente) ON DELETE CASCADE
);
CREATE INDEX ix_devolucao_cliente_item_dev ON talmo_ven.devolucao_cliente_item (id_devolucao_cliente);

-- A return of goods received, and the outgoing invoice that sent them back.
CREATE TABLE talmo_pec.nota_devolucao (
  id_nota_devolucao     bigint NOT NULL,
  sequencial_nota_saida bigint,
  CONSTRAINT pk_pec_nota_devolucao PRIMARY KEY (id_nota_devolucao)
);
CREATE INDEX ix_pec_nota_devolucao_nota ON talmo_pec.nota_devolucao (sequencial_nota_saida);

CREATE TABLE talmo_pec.item_nota_devolucao (
  id_item_nota_devolucao bigint NOT NULL,
  id_nota_devolucao      bigint NOT NULL,
  CONSTRAINT pk_item_nota_devolucao PRIMARY KEY (id_item_nota_devolucao),
  CONSTRAINT fk_item_nota_devolucao FOREIGN KEY (id_nota_devolucao)
    REFERENCES talmo_pec.nota_devolucao (id_nota_devolucao) ON DELETE CASCADE
);
CREATE INDEX ix_item_nota_devolucao_dev ON talmo_pec.item_nota_devolucao (id_nota_devolucao);
