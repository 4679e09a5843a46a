-- What the MDFe's cancellation and closing events write on the manifest (the closing's date, protocol and user
-- and the cancellation's XML come with the transmission's columns).
ALTER TABLE talmo_fis.mdfe ADD COLUMN IF NOT EXISTS numero_protocolo_cancelamento varchar(20);
ALTER TABLE talmo_fis.mdfe ADD COLUMN IF NOT EXISTS justificativa_cancelamento    varchar(255);
ALTER TABLE talmo_fis.mdfe ADD COLUMN IF NOT EXISTS xml_encerramento              text;
