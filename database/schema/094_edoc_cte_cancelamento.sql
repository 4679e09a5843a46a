-- What the native manager's CTe cancellation and after-send services read and write beside the CTe: the
-- documents an MDFe carries, the MDFe's insurance and its endorsements, the insurance of a trip order and
-- the entry note generated from a freight letter.

-- The documents an MDFe carries (a CTe or a note).
CREATE SEQUENCE talmo_fis.sq_mdfe_documento;
CREATE TABLE talmo_fis.mdfe_documento (
  id_mdfe_documento bigint NOT NULL,
  id_mdfe           bigint NOT NULL,
  id_cte            bigint,
  id_nota_fiscal    bigint,
  chave_acesso      varchar(44),
  CONSTRAINT pk_mdfe_documento PRIMARY KEY (id_mdfe_documento),
  CONSTRAINT fk_mdfe_documento_mdfe FOREIGN KEY (id_mdfe) REFERENCES talmo_fis.mdfe (id_mdfe) ON DELETE CASCADE
);
CREATE INDEX ix_mdfe_documento_mdfe ON talmo_fis.mdfe_documento (id_mdfe);
CREATE INDEX ix_mdfe_documento_cte ON talmo_fis.mdfe_documento (id_cte);
CREATE INDEX ix_mdfe_documento_nota ON talmo_fis.mdfe_documento (id_nota_fiscal);

-- The MDFe's cargo insurance and the endorsements of the CTe it carries.
CREATE SEQUENCE talmo_fis.sq_mdfe_seguro;
CREATE TABLE talmo_fis.mdfe_seguro (
  id_mdfe_seguro     bigint NOT NULL,
  id_mdfe            bigint NOT NULL,
  responsavel_seguro numeric(1),
  id_seguradora      bigint,
  numero_apolice     varchar(20),
  CONSTRAINT pk_mdfe_seguro PRIMARY KEY (id_mdfe_seguro),
  CONSTRAINT fk_mdfe_seguro_mdfe FOREIGN KEY (id_mdfe) REFERENCES talmo_fis.mdfe (id_mdfe) ON DELETE CASCADE,
  CONSTRAINT fk_mdfe_seguro_seguradora FOREIGN KEY (id_seguradora) REFERENCES talmo_fis.seguradora (id_seguradora)
);
CREATE INDEX ix_mdfe_seguro_mdfe ON talmo_fis.mdfe_seguro (id_mdfe);

CREATE SEQUENCE talmo_fis.sq_mdfe_seguro_averbacao;
CREATE TABLE talmo_fis.mdfe_seguro_averbacao (
  id_mdfe_seguro_averbacao bigint NOT NULL,
  id_mdfe_seguro           bigint NOT NULL,
  numero_averbacao         varchar(40) NOT NULL,
  CONSTRAINT pk_mdfe_seguro_averbacao PRIMARY KEY (id_mdfe_seguro_averbacao),
  CONSTRAINT fk_mdfe_seguro_averbacao_seguro FOREIGN KEY (id_mdfe_seguro)
    REFERENCES talmo_fis.mdfe_seguro (id_mdfe_seguro) ON DELETE CASCADE
);
CREATE INDEX ix_mdfe_seguro_averbacao_seguro ON talmo_fis.mdfe_seguro_averbacao (id_mdfe_seguro);

-- The insurance of a trip order (its endorsement number follows the CTe's).
CREATE SEQUENCE talmo_fis.sq_cte_viagem_pedido_seguro;
CREATE TABLE talmo_fis.cte_viagem_pedido_seguro (
  id_cte_viagem_pedido_seguro bigint NOT NULL,
  id_cte_viagem_pedido        bigint NOT NULL,
  id_seguradora               bigint,
  numero_apolice              varchar(20),
  numero_averbacao            varchar(40),
  CONSTRAINT pk_cte_viagem_pedido_seguro PRIMARY KEY (id_cte_viagem_pedido_seguro),
  CONSTRAINT fk_cte_viagem_pedido_seguro_pedido FOREIGN KEY (id_cte_viagem_pedido)
    REFERENCES talmo_fis.cte_viagem_pedido (id_cte_viagem_pedido) ON DELETE CASCADE,
  CONSTRAINT fk_cte_viagem_pedido_seguro_seguradora FOREIGN KEY (id_seguradora)
    REFERENCES talmo_fis.seguradora (id_seguradora)
);
CREATE INDEX ix_cte_viagem_pedido_seguro_pedido ON talmo_fis.cte_viagem_pedido_seguro (id_cte_viagem_pedido);

-- The entry note generated from a freight letter.
ALTER TABLE talmo_mat.nota_entrada ADD COLUMN sequencial_carta_frete bigint;
CREATE INDEX ix_nota_entrada_carta_frete ON talmo_mat.nota_entrada (sequencial_carta_frete);
CREATE SEQUENCE talmo_mat.sq_nota_entrada START 900000;
ALTER TABLE talmo_mat.nota_saida ADD COLUMN sequencial_pedido_faturado bigint;  -- the order an invoice's order was invoiced into
ALTER TABLE talmo_ven.entidade_email ADD COLUMN IF NOT EXISTS id_cliente_mail bigint;
