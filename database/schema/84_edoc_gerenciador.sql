-- What the electronic-document manager windows read: the company's manager settings, the situation and
-- emission-form captions of the notes.

ALTER TABLE talmo_nfe.parametros ADD COLUMN edoc_serie_scan           varchar(3);      -- series of the contingency (SCAN) documents
ALTER TABLE talmo_nfe.parametros ADD COLUMN edoc_motivos_contingencia varchar(4000);   -- reasons offered for a contingency, separated by ";"
ALTER TABLE talmo_nfe.parametros ADD COLUMN edoc_delimitador          varchar(5);      -- field delimiter of the document server's reply lines
ALTER TABLE talmo_nfe.parametros ADD COLUMN impressoras_edoc          varchar(4000);   -- printers the document server may print on
ALTER TABLE talmo_nfe.parametros ADD COLUMN qtd_dias_notificacao      integer;         -- days before the certificate expires that the managers warn
ALTER TABLE talmo_nfe.parametros ADD COLUMN enviar_email_boleto       numeric(1);      -- 1 sends the bank slips with the note's e-mail
ALTER TABLE talmo_nfe.parametros ADD COLUMN ativa_controle_epec       numeric(1);      -- 1 watches the NFe sent in EPEC that await authorisation
ALTER TABLE talmo_nfe.parametros ADD COLUMN controle_epec_intervalo   integer;         -- minutes between two counts of those NFe
ALTER TABLE talmo_nfe.parametros ADD COLUMN arquivo_rtm               varchar(255);    -- report template of the DANFE

-- Caption of a note's situation letter.
CREATE OR REPLACE FUNCTION talmo_nfe.descricao_situacao(p_situacao varchar) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE coalesce(upper(btrim(p_situacao)), 'D')
           WHEN 'D' THEN 'Digitação'
           WHEN ''  THEN 'Digitação'
           WHEN 'P' THEN 'Processamento'
           WHEN 'A' THEN 'Autorizada'
           WHEN 'C' THEN 'Cancelada'
           WHEN 'G' THEN 'Denegada'
           WHEN 'R' THEN 'Rejeitada'
           WHEN 'E' THEN 'Rejeitada'
           WHEN 'I' THEN 'Inutilizada'
           WHEN 'X' THEN 'Uso Indevido'
           ELSE 'Situação ' || upper(btrim(p_situacao))
         END
$$;

-- Caption of a note's emission form.
CREATE OR REPLACE FUNCTION talmo_nfe.descricao_forma_emissao(p_forma_emissao numeric) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE p_forma_emissao
           WHEN 1 THEN 'Normal'
           WHEN 2 THEN 'Contingência FS'
           WHEN 3 THEN 'SCAN'
           WHEN 4 THEN 'EPEC'
           WHEN 5 THEN 'FS-DA'
           WHEN 6 THEN 'SVC-AN'
           WHEN 7 THEN 'SVC-RS'
           WHEN 9 THEN 'Contingência off-line NFC-e'
         END
$$;
