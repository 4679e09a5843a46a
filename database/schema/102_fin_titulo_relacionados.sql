-- What the title editor edits beside the title: the invoice observation rows (cooperatives) and the
-- collection follow-up comments, with the sales parameters that allow deleting comments.
CREATE TABLE talmo_fin.titulo_receber_observacao (
  id_titulo_receber_observacao bigint       NOT NULL,
  sequencial_titulo_receber    bigint       NOT NULL,
  observacao1                  varchar(60),            -- day
  observacao2                  varchar(60),            -- invoice number
  observacao3                  varchar(60),            -- series
  observacao4                  varchar(60),            -- value
  CONSTRAINT pk_titulo_receber_observacao PRIMARY KEY (id_titulo_receber_observacao),
  CONSTRAINT fk_titulo_receber_observacao FOREIGN KEY (sequencial_titulo_receber)
    REFERENCES talmo_fin.titulo_receber (sequencial_titulo_receber) ON DELETE CASCADE
);
CREATE SEQUENCE talmo_fin.sq_titulo_receber_observacao;

CREATE TABLE talmo_fin.comentario_titulo_receber (
  id_comentario_titulo_receber bigint       NOT NULL,
  sequencial_titulo_receber    bigint       NOT NULL,
  comentario                   text,
  id_ocorrencia_titulo_receber bigint,
  data_ocorrencia              timestamp(0),
  data_prox_ocorrencia         timestamp(0),            -- the next follow-up
  usuario                      varchar(60),
  sequencial_cheque_pre        bigint,
  CONSTRAINT pk_comentario_titulo_receber PRIMARY KEY (id_comentario_titulo_receber),
  CONSTRAINT fk_comentario_titulo_receber FOREIGN KEY (sequencial_titulo_receber)
    REFERENCES talmo_fin.titulo_receber (sequencial_titulo_receber) ON DELETE CASCADE
);
CREATE SEQUENCE talmo_fin.sq_comentario_titulo_receber;
CREATE INDEX ix_comentario_titulo_receber ON talmo_fin.comentario_titulo_receber (sequencial_titulo_receber);

-- 1: the creating user may delete his comments; 1: the collection users below may delete anyone's.
ALTER TABLE talmo_ven.parametros ADD COLUMN IF NOT EXISTS bo_permite_usuario_excluir numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS bo_permite_outros_excluir numeric(1) DEFAULT 0;
CREATE TABLE talmo_ven.parametros_usuario_cobranca (
  codigo_empresa integer     NOT NULL,
  usuario        varchar(60) NOT NULL,
  CONSTRAINT pk_parametros_usuario_cobranca PRIMARY KEY (codigo_empresa, usuario)
);
