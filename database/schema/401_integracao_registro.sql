-- The integration registry as the suite's integration console writes it: an API's credentials and token,
-- the resources' service paths and last-call pointer, and the log of every REST call.
ALTER TABLE talmo_mat.integracao_api
  ADD COLUMN dominio        varchar(100),
  ADD COLUMN senha          varchar(200),
  ADD COLUMN token          varchar(4000),
  ADD COLUMN validade_token timestamp(0);

ALTER TABLE talmo_mat.integracao_recurso
  ADD COLUMN stored_procedure    varchar(500),          -- the service path
  ADD COLUMN frequencia          numeric(10),
  ADD COLUMN id_job              numeric(10),
  ADD COLUMN resolve_automatico  numeric(1),
  ADD COLUMN ponteiro_integracao varchar(19),           -- dd/mm/yyyy hh:nn:ss of the last call
  ADD COLUMN ultima_mensagem     varchar(100);

CREATE TABLE talmo_mat.integracao_log (
  id_integracao_log     bigint       NOT NULL,
  id_integracao_recurso bigint       NOT NULL,
  timestamp_log         varchar(19),                     -- dd/mm/yyyy hh:nn:ss
  identificador         varchar(200),                    -- operation label, after the caller's own
  chave                 varchar(200),                    -- business key of the call
  situacao              varchar(100),
  json_envio            text,
  json_retorno          text,
  mensagem_retorno      text,
  resolve_integracao    numeric(1)   DEFAULT 0 NOT NULL, -- 1 pending
  id_resolve_integracao bigint,                          -- the later call that resolved it
  CONSTRAINT pk_integracao_log PRIMARY KEY (id_integracao_log),
  CONSTRAINT fk_integracao_log_recurso FOREIGN KEY (id_integracao_recurso)
    REFERENCES talmo_mat.integracao_recurso (id_integracao_recurso) ON DELETE CASCADE
);
CREATE SEQUENCE talmo_mat.sq_integracao_log;
-- The pending calls of a document and operation, which the next call of the same resolves.
CREATE INDEX ix_integracao_log_pendente ON talmo_mat.integracao_log (id_integracao_recurso, identificador, chave)
  WHERE resolve_integracao = 1;
