-- Every outside operation is recorded here before it is posted, one row per operation and identity: a
-- lost answer leaves the row "enviado, sem resposta", so the next pass asks the service (or leaves it
-- alone) instead of posting the same thing again.
CREATE TABLE talmo_mat.integracao_registro_envio (
  id_registro_envio  bigint        NOT NULL,
  servico            varchar(60)   NOT NULL,   -- "ImportarViagem", "Trafegus viagem", "Captura", ...
  chave              varchar(200)  NOT NULL,   -- the request's identity at the service
  situacao           varchar(30)   NOT NULL,   -- "enviado, sem resposta" | "respondido" | "conciliado" | "recusado"
  identificador      varchar(200),             -- what the service gave back (its id or protocol)
  mensagem           varchar(4000),
  data_envio         timestamptz   NOT NULL DEFAULT clock_timestamp(),
  data_resposta      timestamptz,
  usuario            varchar(100)  NOT NULL DEFAULT session_user,
  CONSTRAINT pk_integracao_registro_envio PRIMARY KEY (id_registro_envio),
  CONSTRAINT uk_integracao_registro_envio UNIQUE (servico, chave),
  CONSTRAINT ck_integracao_registro_envio_situacao
    CHECK (situacao IN ('enviado, sem resposta', 'respondido', 'conciliado', 'recusado'))
);
CREATE SEQUENCE talmo_mat.sq_integracao_registro_envio;
