-- What the slip print dialog reads: the web-service remittance kinds of an account ("PM", "PA"; "P" before
-- them) and of the title that took its account's kind.
ALTER TABLE talmo_fin.conta_corrente ALTER COLUMN tipo_remessa TYPE varchar(2);
ALTER TABLE talmo_fin.titulo_receber ALTER COLUMN tipo_remessa TYPE varchar(2);
