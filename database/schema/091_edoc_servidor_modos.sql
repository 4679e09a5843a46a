-- What the document-server manager writes when the point of sale's emission type changes: the type on
-- every active terminal of a company, and one log row per terminal and change.

-- A reason is kept whole on the terminal (the manager's contingency reasons are free text).
ALTER TABLE talmo_pdv.pdv ALTER COLUMN contingencia_motivo TYPE varchar(4000);

CREATE SEQUENCE talmo_pdv.sq_pdv_log_tipo_emissao;
CREATE TABLE talmo_pdv.pdv_log_tipo_emissao (
  id_pdv_log_tipo_emissao bigint        NOT NULL,
  sequencial_pdv          integer       NOT NULL,
  data                    timestamp,
  motivo                  varchar(4000),   -- the triggering terminal's reason whole; the others' cut at 256
  tipo_emissao            numeric(2),
  usuario                 varchar(60),
  id_usuario              bigint,
  contingencia_forma      varchar(10),
  CONSTRAINT pk_pdv_log_tipo_emissao PRIMARY KEY (id_pdv_log_tipo_emissao)
);
CREATE INDEX ix_pdv_log_tipo_emissao_pdv ON talmo_pdv.pdv_log_tipo_emissao (sequencial_pdv, data);

-- The text of a moment in the application's format (DD/MM/YYYY HH24:MI:SS) as the column's value; null
-- for null.
CREATE FUNCTION talmo_pdv.format_date_pdv(p_data text) RETURNS timestamp
  LANGUAGE sql IMMUTABLE STRICT
  AS $$ SELECT to_timestamp(p_data, 'DD/MM/YYYY HH24:MI:SS')::timestamp $$;
