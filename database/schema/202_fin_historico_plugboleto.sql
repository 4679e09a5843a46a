-- The bank-slip web service's history: one row per exchange about a receivable title (what was sent, the
-- reply, the result and a readable message), written by pkg_historico_plugboleto.inserir_log.
CREATE TABLE talmo_fin.historico_plugboleto (
  id_historico_plugboleto   bigint        NOT NULL,
  sequencial_titulo_receber bigint,
  json_envio                text,
  json_retorno              text,
  resultado                 varchar(20),
  mensagem                  text,
  usuario                   varchar(60)   NOT NULL DEFAULT session_user,
  data                      timestamp(0)  NOT NULL DEFAULT localtimestamp(0),
  CONSTRAINT pk_historico_plugboleto PRIMARY KEY (id_historico_plugboleto)
);
CREATE SEQUENCE talmo_fin.sq_historico_plugboleto;
CREATE INDEX ix_historico_plugboleto_titulo ON talmo_fin.historico_plugboleto (sequencial_titulo_receber);
