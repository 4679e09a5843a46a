-- Freight letters: the record of each emission, the users who may reprint one as a valid document, the
-- values the letter prints and the carrier's header rule.

CREATE SEQUENCE talmo_fis.sq_cte_carta_frete_emissao;
CREATE TABLE talmo_fis.cte_carta_frete_emissao (
  id_cte_carta_frete_emissao bigint       NOT NULL,
  id_cte_carta_frete         bigint       NOT NULL,
  usuario                    varchar(60)  NOT NULL,
  data                       timestamp(0) NOT NULL,
  CONSTRAINT pk_cte_carta_frete_emissao PRIMARY KEY (id_cte_carta_frete_emissao),
  CONSTRAINT fk_cte_carta_frete_emissao FOREIGN KEY (id_cte_carta_frete)
    REFERENCES talmo_fis.cte_carta_frete (sequencial_carta_frete) ON DELETE CASCADE
);
CREATE INDEX ix_cte_carta_frete_emissao ON talmo_fis.cte_carta_frete_emissao (id_cte_carta_frete);

-- Database users allowed to reprint a letter as a valid document (others get drafts).
CREATE TABLE talmo_fis.parametros_usuario_2via (
  usuario varchar(60) NOT NULL,
  CONSTRAINT pk_parametros_usuario_2via PRIMARY KEY (usuario)
);

-- What the letter deducts from the sub-contracted freight.
ALTER TABLE talmo_fis.cte_carta_frete
  ADD COLUMN valor_pedagio         numeric(15,2),
  ADD COLUMN valor_seguro          numeric(15,2),
  ADD COLUMN valor_inss            numeric(15,2),
  ADD COLUMN valor_sest_senat      numeric(15,2),
  ADD COLUMN valor_irrf            numeric(15,2),
  ADD COLUMN valor_outros          numeric(15,2),
  ADD COLUMN valor_frete_combinado numeric(15,2),
  ADD COLUMN tolerancia            numeric(15,4),
  ADD COLUMN tipo_tolerancia       varchar(1);   -- P percentage, K kilograms

-- A carrier whose letters print without the issuer's header.
ALTER TABLE talmo_ven.parametros ADD COLUMN retirar_cabecalho_carta_frete numeric(1) DEFAULT 0;
ALTER TABLE talmo_ven.parametros ADD COLUMN IF NOT EXISTS sequencial_transportadora bigint;
