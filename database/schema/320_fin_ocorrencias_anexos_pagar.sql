-- Occurrences of payable titles: the logistics link of an occurrence, the cancellation histories of payments
-- and of electronic payments, the electronic payments themselves (what the histories read). Each only when
-- missing.

CREATE TABLE IF NOT EXISTS talmo_fin.ocorrencia_logistica (
  id_ocorrencia_logistica bigint NOT NULL PRIMARY KEY
);
ALTER TABLE talmo_fin.ocorrencia_logistica ADD COLUMN IF NOT EXISTS id_historico_ocorrencia bigint;
CREATE INDEX IF NOT EXISTS ix_ocorrencia_logistica_historico ON talmo_fin.ocorrencia_logistica (id_historico_ocorrencia);

-- Which users may use which occurrence type (read by pkg_ocorrencia_pagar.permissao_usuario).
CREATE TABLE IF NOT EXISTS talmo_fin.ocorrencia_pagar_usuario (
  id_ocorrencia_pagar bigint      NOT NULL,
  usuario             varchar(60) NOT NULL,
  CONSTRAINT pk_ocorrencia_pagar_usuario PRIMARY KEY (id_ocorrencia_pagar, usuario)
);

-- Cancelled settlements of titles (tipo "P": payable, id_documento the title's key).
CREATE TABLE IF NOT EXISTS talmo_fin.historico_cancelamento_liquida (
  id_historico_cancelamento_liquida bigint NOT NULL PRIMARY KEY
);
ALTER TABLE talmo_fin.historico_cancelamento_liquida
  ADD COLUMN IF NOT EXISTS tipo         varchar(1),
  ADD COLUMN IF NOT EXISTS id_documento bigint,
  ADD COLUMN IF NOT EXISTS data_criacao timestamp(0),
  ADD COLUMN IF NOT EXISTS usuario      varchar(60),
  ADD COLUMN IF NOT EXISTS data         timestamp(0),
  ADD COLUMN IF NOT EXISTS valor        numeric(15,2);
CREATE INDEX IF NOT EXISTS ix_historico_cancelamento_liquida_doc
  ON talmo_fin.historico_cancelamento_liquida (tipo, id_documento);

-- Electronic payments sent to a bank, and the cancellations of a title's modality line in one of them.
CREATE TABLE IF NOT EXISTS talmo_fin.pagamento_eletronico (
  sequencial_pagamento bigint NOT NULL PRIMARY KEY
);
ALTER TABLE talmo_fin.pagamento_eletronico
  ADD COLUMN IF NOT EXISTS numero_pagamento bigint,
  ADD COLUMN IF NOT EXISTS data_pagamento   timestamp(0);
CREATE TABLE IF NOT EXISTS talmo_fin.historico_cancelamento_pagfor (
  id_historico_cancelamento_pagfor bigint NOT NULL PRIMARY KEY
);
ALTER TABLE talmo_fin.historico_cancelamento_pagfor
  ADD COLUMN IF NOT EXISTS sequencial_pagamento       bigint,
  ADD COLUMN IF NOT EXISTS id_titulo_pagar_modalidade bigint,
  ADD COLUMN IF NOT EXISTS retorno                    varchar(1),
  ADD COLUMN IF NOT EXISTS usuario_cancelamento       varchar(60),
  ADD COLUMN IF NOT EXISTS data_cancelamento          timestamp(0),
  ADD COLUMN IF NOT EXISTS data_baixa                 timestamp(0);
ALTER TABLE talmo_rh.funcionario ADD COLUMN IF NOT EXISTS permite_excluir_ocorrencia numeric(1) DEFAULT 0;
CREATE SEQUENCE IF NOT EXISTS talmo_fin.sq_historico_ocorrencia;
