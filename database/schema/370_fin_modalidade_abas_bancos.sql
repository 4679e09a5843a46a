-- What the bank tabs of the modality window type into the line: the tracked-title (DDA) data of the Bradesco
-- PagFor tab take two characters of debt acknowledgement and four of the allegation reason.
ALTER TABLE talmo_fin.titulo_pagar_modalidade
  ALTER COLUMN reconhecimento_divida TYPE varchar(2),
  ALTER COLUMN codigo_motivo_alegacao TYPE varchar(4);
