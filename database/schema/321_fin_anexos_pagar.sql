-- Attachments of payable titles and of purchase invoices (the file's bytes beside its name and description),
-- and the titles that pay a cattle settlement (what the invoice's attachment list reads). Each only when
-- missing.

CREATE TABLE IF NOT EXISTS talmo_fin.titulo_pagar_anexos (
  id_titulo_pagar_anexos  bigint NOT NULL PRIMARY KEY
);
ALTER TABLE talmo_fin.titulo_pagar_anexos
  ADD COLUMN IF NOT EXISTS sequencial_titulo_pagar bigint,
  ADD COLUMN IF NOT EXISTS descricao               varchar(250),
  ADD COLUMN IF NOT EXISTS nome_arquivo            varchar(255),
  ADD COLUMN IF NOT EXISTS arquivo                 bytea;
CREATE INDEX IF NOT EXISTS ix_titulo_pagar_anexos_titulo ON talmo_fin.titulo_pagar_anexos (sequencial_titulo_pagar);
CREATE SEQUENCE IF NOT EXISTS talmo_fin.sq_titulo_pagar_anexos;

CREATE TABLE IF NOT EXISTS talmo_mat.nota_entrada_anexos (
  id_nota_entrada_anexos  bigint NOT NULL PRIMARY KEY
);
ALTER TABLE talmo_mat.nota_entrada_anexos
  ADD COLUMN IF NOT EXISTS sequencial_nota_entrada bigint,
  ADD COLUMN IF NOT EXISTS descricao               varchar(250),
  ADD COLUMN IF NOT EXISTS nome_arquivo            varchar(255),
  ADD COLUMN IF NOT EXISTS arquivo                 bytea;
CREATE INDEX IF NOT EXISTS ix_nota_entrada_anexos_nota ON talmo_mat.nota_entrada_anexos (sequencial_nota_entrada);
CREATE SEQUENCE IF NOT EXISTS talmo_mat.sq_nota_entrada_anexos;

-- The payable titles with which a settlement is paid.
CREATE TABLE IF NOT EXISTS talmo_pec.acerto_forma_pagamento (
  id_acerto_forma_pagamento bigint NOT NULL PRIMARY KEY
);
ALTER TABLE talmo_pec.acerto_forma_pagamento
  ADD COLUMN IF NOT EXISTS id_acerto               bigint,
  ADD COLUMN IF NOT EXISTS sequencial_titulo_pagar bigint;
CREATE INDEX IF NOT EXISTS ix_acerto_forma_pagamento_titulo ON talmo_pec.acerto_forma_pagamento (sequencial_titulo_pagar);
CREATE INDEX IF NOT EXISTS ix_acerto_forma_pagamento_acerto ON talmo_pec.acerto_forma_pagamento (id_acerto);
CREATE SEQUENCE IF NOT EXISTS talmo_pec.sq_acerto_forma_pagamento;
