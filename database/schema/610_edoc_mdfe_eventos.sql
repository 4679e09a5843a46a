-- What the MDFe's cancellation and closing events write on the manifest (the closing's date, protocol and user
-- and the cancellation's XML come with the transmission's columns).
ALTER TABLE talmo_fis.mdfe ADD COLUMN IF NOT EXISTS numero_protocolo_cancelamento varchar(20);
ALTER TABLE talmo_fis.mdfe ADD COLUMN IF NOT EXISTS justificativa_cancelamento    varchar(255);
ALTER TABLE talmo_fis.mdfe ADD COLUMN IF NOT EXISTS xml_encerramento              text;

-- The recipient of a document row that is neither a CTe nor an NFe of the database (the manifest's e-mail).
ALTER TABLE talmo_fis.mdfe_documento ADD COLUMN IF NOT EXISTS destinatario_id_entidade bigint;

-- A further driver registered through the document server: the employee's entity, and 'P' while its post has
-- gone out without an answer read (NULL: registered, or a driver of the manifest's own text).
ALTER TABLE talmo_fis.mdfe_motorista ADD COLUMN IF NOT EXISTS id_entidade       bigint;
ALTER TABLE talmo_fis.mdfe_motorista ADD COLUMN IF NOT EXISTS situacao_inclusao varchar(1);
