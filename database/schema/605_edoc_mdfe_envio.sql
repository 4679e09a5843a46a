-- What the MDFe's transmission writes on the manifest: who sent it, its authorisation (date and protocol) and
-- the contingency's date and reason.
ALTER TABLE talmo_fis.mdfe ADD COLUMN IF NOT EXISTS usuario_transmissao        varchar(60);
ALTER TABLE talmo_fis.mdfe ADD COLUMN IF NOT EXISTS data_autorizacao           timestamp(0);
ALTER TABLE talmo_fis.mdfe ADD COLUMN IF NOT EXISTS numero_protocolo           varchar(20);
ALTER TABLE talmo_fis.mdfe ADD COLUMN IF NOT EXISTS contingencia_data          timestamp(0);
ALTER TABLE talmo_fis.mdfe ADD COLUMN IF NOT EXISTS contingencia_justificativa varchar(256);
-- What a reply of a cancelled or closed manifest writes (a resolve may find either).
ALTER TABLE talmo_fis.mdfe ADD COLUMN IF NOT EXISTS xml_cancelamento              text;
ALTER TABLE talmo_fis.mdfe ADD COLUMN IF NOT EXISTS data_encerramento             timestamp(0);
ALTER TABLE talmo_fis.mdfe ADD COLUMN IF NOT EXISTS numero_protocolo_encerramento varchar(20);
ALTER TABLE talmo_fis.mdfe ADD COLUMN IF NOT EXISTS usuario_encerramento          varchar(60);
