-- Settlement of receivable titles: the work rows of a settlement (per connection), the open titles, the
-- settlement types' forbidden collection species, the bank movements and pre-dated cheques the dialogs write,
-- and the company parameters that give a receipt its default additions, discounts and accounts.

-- The work rows of one settlement, per connection as talmo.clausula_in is: every dialog of a settlement runs
-- on the window's connection and sees its rows; another station's window never does. Columns in the order the
-- settlement reads them.
CREATE TABLE talmo_fin.work_recebimento_conexao (
  pid                           integer     NOT NULL DEFAULT pg_backend_pid(),
  conexao                       varchar(60) NOT NULL DEFAULT talmo.conexao(),
  sequencial_movimento_bancario bigint,           -- 1 while pending; the movement once received by bank
  sequencial_cheque_pre         bigint,           -- 1
  sequencial_titulo_receber     bigint,
  conta_acrescimo1              bigint,
  codigo_tipo_baixa             varchar(2),       -- the settlement type's key (two letters here)
  valor_bruto                   numeric(12,2),
  valor_liquido                 numeric(12,2),
  acrescimo1                    numeric(8,2),
  acrescimo2                    numeric(8,2),
  desconto1                     numeric(8,2),
  desconto2                     numeric(8,2),
  data                          timestamp(0),
  conta_acrescimo2              bigint,
  conta_desconto1               bigint,
  conta_desconto2               bigint,
  observacao                    varchar(512)
);
CREATE INDEX ix_work_recebimento_conexao ON talmo_fin.work_recebimento_conexao (pid, conexao, sequencial_titulo_receber);
CREATE TRIGGER tg_work_recebimento_limpeza BEFORE INSERT ON talmo_fin.work_recebimento_conexao
  FOR EACH STATEMENT EXECUTE FUNCTION talmo.limpa_conexoes_encerradas();
CREATE VIEW talmo_fin.work_recebimento AS
  SELECT sequencial_movimento_bancario, sequencial_cheque_pre, sequencial_titulo_receber, conta_acrescimo1,
         codigo_tipo_baixa, valor_bruto, valor_liquido, acrescimo1, acrescimo2, desconto1, desconto2, data,
         conta_acrescimo2, conta_desconto1, conta_desconto2, observacao
    FROM talmo_fin.work_recebimento_conexao
   WHERE pid = pg_backend_pid() AND conexao = talmo.conexao();

-- A settlement type with a row here may not settle titles of that collection species.
CREATE TABLE talmo_fin.tipo_baixa_especie_cobranca (
  codigo_tipo_baixa   varchar(2) NOT NULL REFERENCES talmo_fin.tipo_baixa ON DELETE CASCADE,
  id_especie_cobranca bigint     NOT NULL REFERENCES talmo_fin.especie_cobranca ON DELETE CASCADE,
  PRIMARY KEY (codigo_tipo_baixa, id_especie_cobranca)
);

-- The letter of a type is checked by the window (a longer one is refused there).
ALTER TABLE talmo_fin.tipo_baixa ALTER COLUMN tipo TYPE varchar(5);

-- Users and current accounts a settlement type is limited to (none listed: everyone, every account).
CREATE TABLE talmo_fin.tipo_baixa_usuario (
  codigo_tipo_baixa varchar(2)  NOT NULL REFERENCES talmo_fin.tipo_baixa ON DELETE CASCADE,
  usuario           varchar(60) NOT NULL,
  PRIMARY KEY (codigo_tipo_baixa, usuario)
);
CREATE TABLE talmo_fin.tipo_baixa_conta_corrente (
  codigo_tipo_baixa         varchar(2) NOT NULL REFERENCES talmo_fin.tipo_baixa ON DELETE CASCADE,
  sequencial_conta_corrente bigint     NOT NULL REFERENCES talmo_fin.conta_corrente ON DELETE CASCADE,
  PRIMARY KEY (codigo_tipo_baixa, sequencial_conta_corrente)
);

-- Bank movements (the table may come from the payable titles first): the columns a receipt writes.
ALTER TABLE talmo_fin.movimento_bancario
  ADD COLUMN IF NOT EXISTS sequencial_cobranca      bigint,
  ADD COLUMN IF NOT EXISTS codigo_objeto_custo      bigint,
  ADD COLUMN IF NOT EXISTS data                     timestamp(0),
  ADD COLUMN IF NOT EXISTS codigo_empenho           bigint,
  ADD COLUMN IF NOT EXISTS codigo_historico         integer,
  ADD COLUMN IF NOT EXISTS codigo_especie_movimento integer,
  ADD COLUMN IF NOT EXISTS complemento              varchar(200),
  ADD COLUMN IF NOT EXISTS nominal                  varchar(100),
  ADD COLUMN IF NOT EXISTS valor                    numeric(15,2),
  ADD COLUMN IF NOT EXISTS data_conciliacao         timestamp(0),
  ADD COLUMN IF NOT EXISTS origem                   varchar(1),
  ADD COLUMN IF NOT EXISTS usuario_estorno          varchar(60),
  ADD COLUMN IF NOT EXISTS justificativa_estorno    varchar(400),
  ADD COLUMN IF NOT EXISTS data_estorno             timestamp(0),
  ADD COLUMN IF NOT EXISTS codigo_empresa           integer;
CREATE SEQUENCE IF NOT EXISTS talmo_fin.sq_movimento_bancario;

-- Pre-dated cheques: the columns the cheque list writes.
ALTER TABLE talmo_fin.cheque_pre
  ADD COLUMN IF NOT EXISTS sequencial_cobranca       bigint,
  ADD COLUMN IF NOT EXISTS codigo_cliente            bigint,
  ADD COLUMN IF NOT EXISTS codigo_empenho            bigint,
  ADD COLUMN IF NOT EXISTS codigo_tipo_baixa         varchar(2),
  ADD COLUMN IF NOT EXISTS codigo_agencia            varchar(20),
  ADD COLUMN IF NOT EXISTS numero_conta              varchar(20),
  ADD COLUMN IF NOT EXISTS tipo_pessoa               varchar(1),
  ADD COLUMN IF NOT EXISTS cpf                       varchar(18),
  ADD COLUMN IF NOT EXISTS data                      timestamp(0),
  ADD COLUMN IF NOT EXISTS vencimento_original       timestamp(0),
  ADD COLUMN IF NOT EXISTS vencimento                timestamp(0),
  ADD COLUMN IF NOT EXISTS data_devolucao            timestamp(0),
  ADD COLUMN IF NOT EXISTS numero_cobranca           bigint DEFAULT 0,
  ADD COLUMN IF NOT EXISTS acrescimo                 numeric(15,2),
  ADD COLUMN IF NOT EXISTS desconto                  numeric(15,2),
  ADD COLUMN IF NOT EXISTS codigo_empresa            integer,
  ADD COLUMN IF NOT EXISTS portador                  varchar(100),
  ADD COLUMN IF NOT EXISTS codigo_representante      bigint,
  ADD COLUMN IF NOT EXISTS codigo_empresa_local      integer,
  ADD COLUMN IF NOT EXISTS sequencial_conta_corrente bigint,
  ADD COLUMN IF NOT EXISTS sequencial_especie_titulo bigint,
  ADD COLUMN IF NOT EXISTS codigo_barra              varchar(60);
CREATE SEQUENCE IF NOT EXISTS talmo_fin.sq_cheque_pre;

-- Pre-dated cheques with their species, what was settled with them, the bank's name, the client and the
-- commitment (stand-in of the finance view).
CREATE VIEW talmo_fin.v_cheque_pre AS
SELECT ch.sequencial_cheque_pre, ch.sequencial_cobranca, ch.codigo_cliente, ch.codigo_empenho, ch.codigo_tipo_baixa,
       ch.codigo_banco, ch.codigo_agencia, ch.numero_conta, ch.numero_cheque, ch.tipo_pessoa, ch.cpf, ch.valor,
       ch.data, ch.vencimento_original, ch.vencimento, ch.data_devolucao, ch.numero_cobranca, ch.acrescimo,
       ch.desconto, ch.codigo_empresa, ch.sequencial_agencia, ch.portador, ch.codigo_representante,
       ch.codigo_empresa_local, ch.sequencial_conta_corrente, ch.sequencial_especie_titulo, ch.codigo_barra,
       e.codigo_especie, e.descricao AS descricao_especie,
       coalesce((SELECT sum(r.valor_liquido)
                   FROM talmo_fin.link_recebimento_cheque l
                   JOIN talmo_fin.recebimento_titulo_cheque r
                     ON r.sequencial_recebimento_cheque = l.sequencial_recebimento_cheque
                  WHERE l.sequencial_cheque_pre = ch.sequencial_cheque_pre), 0) AS valor_baixado,
       b.nome_banco AS banco, c.razao_social AS cliente, g.descricao AS empenho
  FROM talmo_fin.cheque_pre ch
  LEFT JOIN talmo_fin.especie_titulo e ON e.sequencial_especie_titulo = ch.sequencial_especie_titulo
  LEFT JOIN talmo_fin.banco b ON b.codigo_banco = ch.codigo_banco
  LEFT JOIN talmo_fin.cliente c ON c.codigo_cliente = ch.codigo_cliente
  LEFT JOIN talmo_ger.empenho g ON g.codigo_empenho = ch.codigo_empenho;

-- Receipt parameters of a company: the four ledger accounts and what feeds each amount by default
-- (_multa, _mora, _desconto_ate, _abatimento), and whether the receipt editor lets the user change the
-- amount and the account of each (_permite_valor, _permite_conta); the species of a new cheque.
ALTER TABLE talmo_fin.parametros
  ADD COLUMN IF NOT EXISTS rec_acrescimo1                bigint,
  ADD COLUMN IF NOT EXISTS rec_acrescimo2                bigint,
  ADD COLUMN IF NOT EXISTS rec_desconto1                 bigint,
  ADD COLUMN IF NOT EXISTS rec_desconto2                 bigint,
  ADD COLUMN IF NOT EXISTS rec_acrescimo1_multa          numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS rec_acrescimo1_mora           numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS rec_acrescimo2_multa          numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS rec_acrescimo2_mora           numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS rec_desconto1_desconto_ate    numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS rec_desconto1_abatimento      numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS rec_desconto2_desconto_ate    numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS rec_desconto2_abatimento      numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS rec_acrescimo1_permite_valor  numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS rec_acrescimo1_permite_conta  numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS rec_acrescimo2_permite_valor  numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS rec_acrescimo2_permite_conta  numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS rec_desconto1_permite_valor   numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS rec_desconto1_permite_conta   numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS rec_desconto2_permite_valor   numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS rec_desconto2_permite_conta   numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS sequencial_especie_cheque     bigint;

-- 1: the user may undo settlements.
ALTER TABLE talmo_rh.funcionario ADD COLUMN IF NOT EXISTS cancelar_liquidacao numeric(1) DEFAULT 0;
-- The bank history a company's receipts are booked under.
ALTER TABLE talmo_fis.empresa ADD COLUMN IF NOT EXISTS codigo_historico_recebimento integer;

-- Invoice receipts written by the settlement: their ledger accounts, and a key of their own when the
-- writer gives none.
ALTER TABLE talmo_fin.recebimento_fatura
  ADD COLUMN IF NOT EXISTS conta_acrescimo1 bigint,
  ADD COLUMN IF NOT EXISTS conta_acrescimo2 bigint,
  ADD COLUMN IF NOT EXISTS conta_desconto1  bigint,
  ADD COLUMN IF NOT EXISTS conta_desconto2  bigint;
CREATE SEQUENCE IF NOT EXISTS talmo_fin.sq_recebimento_fatura START 100000;
ALTER TABLE talmo_fin.recebimento_fatura
  ALTER COLUMN id_recebimento_fatura SET DEFAULT nextval('talmo_fin.sq_recebimento_fatura');
