-- The MDFe's stored XML, which the managers' XML export writes into a folder.
ALTER TABLE talmo_fis.mdfe ADD COLUMN IF NOT EXISTS arquivo_mdfe text;
