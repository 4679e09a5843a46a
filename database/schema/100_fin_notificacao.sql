-- The e-mail notification queue: rows the composer (and other windows) write for a sender outside the
-- module, which reads the rows whose enviado is 0; their files in notificacao_anexo.
CREATE TABLE talmo.processo_notificacao (
  id_processo_notificacao bigint       NOT NULL,
  descricao               varchar(100) NOT NULL,
  remetente_default       varchar(255),            -- the process's default sender address
  CONSTRAINT pk_processo_notificacao PRIMARY KEY (id_processo_notificacao)
);

-- Subject and message templates of a process; variables such as <CLIENTE_RAZAO_SOCIAL> are replaced by
-- the caller's values.
CREATE TABLE talmo.auto_texto (
  id_auto_texto           bigint        NOT NULL,
  assunto                 varchar(255),
  mensagem                text,
  id_processo_notificacao bigint,
  CONSTRAINT pk_auto_texto PRIMARY KEY (id_auto_texto),
  CONSTRAINT fk_auto_texto_processo FOREIGN KEY (id_processo_notificacao)
    REFERENCES talmo.processo_notificacao (id_processo_notificacao)
);
CREATE SEQUENCE talmo.sq_auto_texto;

CREATE TABLE talmo.notificacao (
  id_notificacao          bigint        NOT NULL,
  id_processo_notificacao bigint,
  data_criacao            timestamp(0)  NOT NULL,
  usuario_criacao         varchar(60),
  tipo                    varchar(1)    NOT NULL DEFAULT 'E',   -- E e-mail
  remetente               varchar(255),
  destinatario            varchar(4000),                        -- addresses joined by ";"
  assunto                 varchar(4000),
  mensagem                text,
  enviado                 smallint      NOT NULL DEFAULT 0,     -- 0 waiting for the sender
  tabela                  varchar(60),                          -- the table the notice is about
  chave                   varchar(60),                          -- that row's key, as text
  codigo_empresa          integer,
  CONSTRAINT pk_notificacao PRIMARY KEY (id_notificacao)
);
CREATE SEQUENCE talmo.sq_notificacao;
CREATE INDEX ix_notificacao_enviado ON talmo.notificacao (enviado);

CREATE TABLE talmo.notificacao_anexo (
  id_notificacao_anexo bigint       NOT NULL,
  id_notificacao       bigint       NOT NULL,
  anexo                bytea,
  nome_arquivo         varchar(255),             -- without folder
  CONSTRAINT pk_notificacao_anexo PRIMARY KEY (id_notificacao_anexo),
  CONSTRAINT fk_notificacao_anexo FOREIGN KEY (id_notificacao)
    REFERENCES talmo.notificacao (id_notificacao) ON DELETE CASCADE
);
CREATE SEQUENCE talmo.sq_notificacao_anexo;
CREATE INDEX ix_notificacao_anexo ON talmo.notificacao_anexo (id_notificacao);

-- The entities' addresses get a key of their own; an address is one entity's once per type, whatever its case.
CREATE SEQUENCE talmo_ven.sq_entidade_email;
ALTER TABLE talmo_ven.entidade_email ADD COLUMN id_entidade_email bigint;
UPDATE talmo_ven.entidade_email SET id_entidade_email = nextval('talmo_ven.sq_entidade_email');
ALTER TABLE talmo_ven.entidade_email ALTER COLUMN id_entidade_email SET DEFAULT nextval('talmo_ven.sq_entidade_email'),
  ALTER COLUMN id_entidade_email SET NOT NULL;
CREATE UNIQUE INDEX uk_entidade_email_id ON talmo_ven.entidade_email (id_entidade_email);
CREATE UNIQUE INDEX uk_entidade_email_tipo ON talmo_ven.entidade_email (id_entidade, tipo_mail, lower(email));

-- Slip e-mails of a company: 1 queues each generated slip; id_auto_texto its template.
ALTER TABLE talmo_fin.parametros ADD COLUMN IF NOT EXISTS enviar_email_boleto numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS id_auto_texto bigint;
