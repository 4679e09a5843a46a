-- Series and numbering of CTe: the CFOP kind, the carriers' series (their own and per company), and the
-- counters of manual numbers per emitter, series and species.

-- DE inside the state, FE outside the state, EI export/import.
ALTER TABLE talmo_mat.natureza_operacao ADD COLUMN tipo_natureza varchar(2);

ALTER TABLE talmo_ven.transportadora
  ADD COLUMN serie_transporte             numeric(3),
  ADD COLUMN serie_transporte_fora_estado numeric(3),
  ADD COLUMN sequencial_transportadora    bigint;

-- A carrier's series for one company, over the carrier's own.
CREATE TABLE talmo_ven.transportadora_cte (
  id_entidade                  bigint  NOT NULL,
  codigo_empresa               integer NOT NULL,
  serie_transporte             numeric(3),
  serie_transporte_fora_estado numeric(3),
  CONSTRAINT pk_transportadora_cte PRIMARY KEY (id_entidade, codigo_empresa),
  CONSTRAINT fk_transportadora_cte_transp FOREIGN KEY (id_entidade) REFERENCES talmo_ven.transportadora (id_entidade),
  CONSTRAINT fk_transportadora_cte_empresa FOREIGN KEY (codigo_empresa) REFERENCES talmo_fis.empresa (codigo_empresa)
);

-- The last manual number drawn per emitter, series and species; its row lock serialises the draws.
CREATE TABLE talmo_fis.cte_numeracao (
  emitente_id_entidade bigint      NOT NULL,
  serie                numeric(3)  NOT NULL,
  especie              varchar(10) NOT NULL,
  ultimo_numero        bigint      NOT NULL,
  CONSTRAINT pk_cte_numeracao PRIMARY KEY (emitente_id_entidade, serie, especie)
);
