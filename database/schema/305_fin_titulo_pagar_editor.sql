-- What the payable-title editor reads beside the title: the approval count and the minimum due term of a
-- company, the conversion items of payable titles, and the user's right to change an approved distribution.
ALTER TABLE talmo_fin.parametros ADD COLUMN IF NOT EXISTS qtde_aprovacao_financeira integer;
ALTER TABLE talmo_fin.parametros ADD COLUMN IF NOT EXISTS dias_minimo_vencimento integer;
ALTER TABLE talmo_rh.funcionario ADD COLUMN IF NOT EXISTS alterar_distribuicao numeric(1) DEFAULT 0;

-- The titles a conversion turned into others.
CREATE TABLE IF NOT EXISTS talmo_fin.item_conversao_pagar (
  id_item_conversao_pagar   bigint NOT NULL PRIMARY KEY,
  sequencial_conversao      bigint NOT NULL,
  sequencial_titulo_origem  bigint,
  sequencial_titulo_destino bigint
);
CREATE SEQUENCE IF NOT EXISTS talmo_fin.sq_item_conversao_pagar;
CREATE INDEX IF NOT EXISTS ix_item_conversao_pagar_destino ON talmo_fin.item_conversao_pagar (sequencial_titulo_destino);

-- The place of payment a user's titles of a company take (invoice titles).
CREATE TABLE talmo_fin.parametro_local_cobranca (
  id_parametro_local_cobranca bigint      NOT NULL,
  codigo_empresa              integer     NOT NULL,
  usuario                     varchar(60) NOT NULL,
  codigo_empresa_local        integer     NOT NULL,
  CONSTRAINT pk_parametro_local_cobranca PRIMARY KEY (id_parametro_local_cobranca)
);
CREATE SEQUENCE talmo_fin.sq_parametro_local_cobranca;

-- A supplier's financial block (B: no title operation), apart from its register state.
ALTER TABLE talmo_mat.fornecedor ADD COLUMN IF NOT EXISTS situacao_bloqueio varchar(1);
