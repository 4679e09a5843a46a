-- The approval report of a title, stored as PDF when the title is sent for approval: one row per title.
CREATE TABLE talmo_fin.titulo_receber_anexo (
  id_titulo_receber_anexo   bigint       NOT NULL,
  sequencial_titulo_receber bigint       NOT NULL,
  nome_relatorio            varchar(255),
  relatorio_aprovacao       bytea,
  CONSTRAINT pk_titulo_receber_anexo PRIMARY KEY (id_titulo_receber_anexo),
  CONSTRAINT uk_titulo_receber_anexo UNIQUE (sequencial_titulo_receber),
  CONSTRAINT fk_titulo_receber_anexo FOREIGN KEY (sequencial_titulo_receber)
    REFERENCES talmo_fin.titulo_receber (sequencial_titulo_receber) ON DELETE CASCADE
);
CREATE SEQUENCE talmo_fin.sq_titulo_receber_anexo;

-- How a company numbers the instalments of a title: the separator before the instalment ("-" when empty)
-- and the instalment's digits (to_char picture of 0 and 9, e.g. "00"; empty: as it is).
ALTER TABLE talmo_fin.parametros ADD COLUMN IF NOT EXISTS separador_sufixo_parcela varchar(1) DEFAULT '-',
  ADD COLUMN IF NOT EXISTS formato_sufixo_parcela varchar(10);
