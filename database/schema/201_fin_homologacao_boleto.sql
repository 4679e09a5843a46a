-- The homologation snapshot of the slip set-up: when and by whom each pair's snapshot was stored and its
-- layout version, the history of stored snapshots, and the divergences of the connection's last check.
ALTER TABLE talmo_fin.homologacao_boleto
  ADD COLUMN IF NOT EXISTS data_chave_boleto    timestamp(0),
  ADD COLUMN IF NOT EXISTS usuario_chave_boleto varchar(60),
  ADD COLUMN IF NOT EXISTS versao_chave_boleto  integer;

-- One row per stored snapshot (tipo "B").
CREATE TABLE talmo_fin.historico_homologacao (
  id_historico_homologacao  bigint       NOT NULL,
  sequencial_conta_corrente bigint,
  id_especie_cobranca       bigint,
  tipo                      varchar(1),
  sequencial_titulo_receber bigint,
  usuario                   varchar(60),
  data                      timestamp(0),
  CONSTRAINT pk_historico_homologacao PRIMARY KEY (id_historico_homologacao)
);
CREATE SEQUENCE talmo_fin.sq_historico_homologacao;

-- The changed fields of the last check, per connection: one station's check never empties or shows
-- another's rows. Reached through the view only.
CREATE TABLE talmo_fin.divergencia_homologacao_boleto_conexao (
  pid                       integer      NOT NULL DEFAULT pg_backend_pid(),
  conexao                   varchar(60)  NOT NULL DEFAULT talmo.conexao(),
  sequencial_conta_corrente bigint,
  id_especie_cobranca       bigint,
  sequencial_titulo_receber bigint,
  campo_alterado            varchar(100),
  valor_antigo              text,
  valor_novo                text
);
CREATE INDEX ix_divergencia_homologacao_conexao ON talmo_fin.divergencia_homologacao_boleto_conexao (pid, conexao);
CREATE TRIGGER tg_divergencia_homologacao_limpeza BEFORE INSERT ON talmo_fin.divergencia_homologacao_boleto_conexao
  FOR EACH STATEMENT EXECUTE FUNCTION talmo.limpa_conexoes_encerradas();
CREATE VIEW talmo_fin.divergencia_homologacao_boleto AS
  SELECT sequencial_conta_corrente, id_especie_cobranca, sequencial_titulo_receber, campo_alterado, valor_antigo,
         valor_novo
    FROM talmo_fin.divergencia_homologacao_boleto_conexao
   WHERE pid = pg_backend_pid() AND conexao = talmo.conexao();
