-- What the documents button of the notes reads: the shipment's distribution mark is a letter ("C": the
-- duplicates of a distributed shipment are one per note), not a number.

ALTER TABLE talmo_ven.romaneio ALTER COLUMN distribuir DROP DEFAULT;
ALTER TABLE talmo_ven.romaneio ALTER COLUMN distribuir TYPE varchar(1) USING distribuir::text;
ALTER TABLE talmo_ven.romaneio ALTER COLUMN distribuir SET DEFAULT '0';
