-- What the batch collection instructions read that the tables lacked: the title view's list columns, the
-- species' electronic collection, the title species' bank remittance, the instruction codes a merchandise
-- return gives, the shipment items of an order, and the link of a return to the instructions it gave.
ALTER TABLE talmo_fin.especie_cobranca
  ADD COLUMN IF NOT EXISTS percentual_mora_diaria numeric(9,4),
  ADD COLUMN IF NOT EXISTS multa                  numeric(9,4),
  ADD COLUMN IF NOT EXISTS cobranca_eletronica    numeric(1) DEFAULT 0,  -- 1: the bank is sent the instruction
  ADD COLUMN IF NOT EXISTS codigo_banco           bigint,
  ADD COLUMN IF NOT EXISTS tipo                   varchar(2);            -- CO bank collection, CA portfolio
ALTER TABLE talmo_fin.especie_titulo
  ADD COLUMN IF NOT EXISTS remessa_bancaria numeric(1) DEFAULT 0;         -- 1: titles of the species go to the bank
-- Instruction codes: the highest a user may pick, and those a merchandise return gives by kind, extent and
-- whether the species sends instructions to the bank.
ALTER TABLE talmo_fin.parametros
  ADD COLUMN IF NOT EXISTS codigo_instrucao_cobranca    bigint,
  ADD COLUMN IF NOT EXISTS codigo_instrucao_parcial     bigint,
  ADD COLUMN IF NOT EXISTS codigo_instrucao_integral    bigint,
  ADD COLUMN IF NOT EXISTS instrucao_parcial_deposito   bigint,
  ADD COLUMN IF NOT EXISTS instrucao_integral_deposito  bigint,
  ADD COLUMN IF NOT EXISTS classificacao_sem_envio      bigint,
  ADD COLUMN IF NOT EXISTS classificacao_com_envio      bigint,
  ADD COLUMN IF NOT EXISTS devolucao_outra_venda_c_envio bigint,
  ADD COLUMN IF NOT EXISTS devolucao_outra_venda_s_envio bigint;
ALTER TABLE talmo.config_talmo
  ADD COLUMN IF NOT EXISTS calculo_mora  varchar(20),
  ADD COLUMN IF NOT EXISTS calculo_multa varchar(20);

-- A shipment is closed once its DATA_BAIXA is filled; its items are the orders it carries.
ALTER TABLE talmo_ven.romaneio ADD COLUMN IF NOT EXISTS data_baixa timestamp(0);
CREATE TABLE IF NOT EXISTS talmo_ven.item_romaneio (
  sequencial_item_romaneio bigint NOT NULL,
  sequencial_romaneio      bigint NOT NULL,
  sequencial_pedido        bigint NOT NULL,
  CONSTRAINT pk_item_romaneio PRIMARY KEY (sequencial_item_romaneio)
);
CREATE INDEX IF NOT EXISTS ix_item_romaneio_pedido ON talmo_ven.item_romaneio (sequencial_pedido);

-- The title view keeps its columns first; the batch instructions list the rest.
CREATE OR REPLACE VIEW talmo_fin.v_titulo_receber AS
SELECT t.sequencial_titulo_receber, t.codigo_empresa, t.codigo_empresa_local, t.numero_titulo, t.data_emissao,
       t.data_vencimento, t.valor, t.codigo_indice, i.descricao descricao_indice, i.mascara, e.codigo_especie,
       t.codigo_cliente, t.codigo_representante, t.codigo_empenho, t.id_especie_cobranca, t.codigo_banco,
       t.data_baixa, substr(c.razao_social, 1, 40)::varchar(40) descricao_titulo, t.origem, t.abatimento,
       t.numero_titulo_banco, t.sequencial_bordero, t.multa, t.mora_diaria, t.sequencial_especie_titulo
  FROM talmo_fin.titulo_receber t
  LEFT JOIN talmo_fin.indice i ON i.codigo_indice = t.codigo_indice
  LEFT JOIN talmo_fin.especie_titulo e ON e.sequencial_especie_titulo = t.sequencial_especie_titulo
  LEFT JOIN talmo_fin.cliente c ON c.codigo_cliente = t.codigo_cliente;

-- The instructions a merchandise return gave (written by pkg_devolucao_pedido.relaciona_instrucao).
CREATE SEQUENCE IF NOT EXISTS talmo_ven.sq_devolucao_pedido_instrucao;
CREATE TABLE IF NOT EXISTS talmo_ven.devolucao_pedido_instrucao (
  id_devolucao_pedido_instrucao bigint NOT NULL DEFAULT nextval('talmo_ven.sq_devolucao_pedido_instrucao'),
  id_devolucao_pedido           bigint NOT NULL,
  sequencial_instrucao_receber  bigint NOT NULL
    REFERENCES talmo_fin.instrucao_titulo (sequencial_instrucao_receber) ON DELETE CASCADE,
  CONSTRAINT pk_devolucao_pedido_instrucao PRIMARY KEY (id_devolucao_pedido_instrucao),
  CONSTRAINT uk_devolucao_pedido_instrucao UNIQUE (id_devolucao_pedido, sequencial_instrucao_receber)
);
