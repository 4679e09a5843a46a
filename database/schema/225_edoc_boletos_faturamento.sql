-- The shipment's distribution mark the managers' invoicing reads with its output notes.
ALTER TABLE talmo_ven.romaneio ADD COLUMN IF NOT EXISTS distribuir numeric(1) DEFAULT 0;
