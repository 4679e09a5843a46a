-- The outside boleto component's personalised receipt layout of a bank (HTML; empty: the component's own).
ALTER TABLE talmo_fin.banco ADD COLUMN IF NOT EXISTS html_boleto_cobrebemx text;
