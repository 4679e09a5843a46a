-- Collection instructions: the catalogue of kinds and the instructions given to a title, with the columns the
-- title editor's tab and the batch instructions read and write.
ALTER TABLE talmo_fin.instrucao_titulo DROP CONSTRAINT fk_instrucao_titulo_instrucao;
ALTER TABLE talmo_fin.instrucao_cobranca RENAME COLUMN id_instrucao_cobranca TO codigo_instrucao_cobranca;
ALTER TABLE talmo_fin.instrucao_cobranca
  ADD COLUMN complemento            numeric(1) DEFAULT 0,  -- 1: the instruction needs a complement
  ADD COLUMN tipo_complemento       varchar(1),            -- D date, C text, N number, V none to type (".")
  ADD COLUMN atualiza_titulo        numeric(1) DEFAULT 0,  -- 1: recording it changes the title
  ADD COLUMN necessita_aprovacao    numeric(1) DEFAULT 0,
  ADD COLUMN visivel_titulo_receber numeric(1) DEFAULT 1,  -- 1: offered in the title editor
  ADD COLUMN gera_remessa           numeric(1) DEFAULT 0;
COMMENT ON COLUMN talmo_fin.instrucao_cobranca.campo_modificacao IS
  'T discount, L local company, I collection species, V value';

-- Remittance and return files that carried instructions (number and date only).
CREATE TABLE talmo_fin.remessa (
  sequencial_remessa bigint NOT NULL,
  numero_remessa     bigint,
  data_remessa       timestamp(0),
  CONSTRAINT pk_remessa PRIMARY KEY (sequencial_remessa)
);
CREATE TABLE talmo_fin.retorno (
  sequencial_retorno bigint NOT NULL,
  numero_retorno     bigint,
  data_retorno       timestamp(0),
  CONSTRAINT pk_retorno PRIMARY KEY (sequencial_retorno)
);

ALTER TABLE talmo_fin.instrucao_titulo RENAME COLUMN id_instrucao_titulo TO sequencial_instrucao_receber;
ALTER TABLE talmo_fin.instrucao_titulo RENAME COLUMN id_instrucao_cobranca TO codigo_instrucao_cobranca;
ALTER TABLE talmo_fin.instrucao_titulo RENAME COLUMN data_instrucao TO data;
ALTER TABLE talmo_fin.instrucao_titulo
  ADD COLUMN data_criacao              timestamp(0) DEFAULT localtimestamp(0),
  ADD COLUMN usuario                   bigint,          -- the recording user's numeric id
  ADD COLUMN usuario_criacao           varchar(60),     -- the recording user's name (filled by the trigger)
  ADD COLUMN complemento               varchar(60),
  ADD COLUMN observacao                varchar(1024),
  ADD COLUMN situacao_aprovacao        varchar(1),
  ADD COLUMN id_boletim_ocorrencia_dev bigint,          -- the financial return that made the instruction
  ADD COLUMN sequencial_remessa        bigint,
  ADD COLUMN sequencial_retorno        bigint,
  ADD COLUMN seq_conta_corrente        bigint,
  ADD CONSTRAINT fk_instrucao_titulo_instrucao FOREIGN KEY (codigo_instrucao_cobranca)
    REFERENCES talmo_fin.instrucao_cobranca (codigo_instrucao_cobranca),
  ADD CONSTRAINT fk_instrucao_titulo_remessa FOREIGN KEY (sequencial_remessa)
    REFERENCES talmo_fin.remessa (sequencial_remessa),
  ADD CONSTRAINT fk_instrucao_titulo_retorno FOREIGN KEY (sequencial_retorno)
    REFERENCES talmo_fin.retorno (sequencial_retorno);

CREATE OR REPLACE FUNCTION talmo_fin.instrucao_titulo_usuario() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  NEW.usuario_criacao := session_user::text;
  RETURN NEW;
END $$;
CREATE TRIGGER tg_instrucao_titulo_usuario BEFORE INSERT ON talmo_fin.instrucao_titulo
  FOR EACH ROW EXECUTE FUNCTION talmo_fin.instrucao_titulo_usuario();

-- The approval marks of an instruction ("V" seen, "A" approved); the payable approval trail shares the table.
CREATE TABLE talmo_fin.titulo_pagar_aprovacao (
  id_titulo_pagar_aprovacao    bigint       NOT NULL,
  sequencial_instrucao_receber bigint,
  tipo                         varchar(1)   NOT NULL,
  usuario                      varchar(60),
  data                         timestamp(0),
  CONSTRAINT pk_titulo_pagar_aprovacao PRIMARY KEY (id_titulo_pagar_aprovacao)
);
CREATE SEQUENCE talmo_fin.sq_titulo_pagar_aprovacao;
CREATE INDEX ix_titulo_pagar_aprovacao_instr ON talmo_fin.titulo_pagar_aprovacao (sequencial_instrucao_receber);

-- The kinds a user may use: a kind that lists nobody is open to all.
CREATE TABLE talmo_fin.instrucao_cobranca_usuario (
  codigo_instrucao_cobranca bigint      NOT NULL,
  usuario                   varchar(60) NOT NULL,
  CONSTRAINT pk_instrucao_cobranca_usuario PRIMARY KEY (codigo_instrucao_cobranca, usuario)
);

ALTER TABLE talmo_rh.funcionario ADD COLUMN IF NOT EXISTS permite_excluir_instrucoes numeric(1) DEFAULT 0;
