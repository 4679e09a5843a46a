-- Captions of the notes and manifests the managers list.
CREATE SCHEMA IF NOT EXISTS pkg_nota_fiscal;
CREATE SCHEMA IF NOT EXISTS pkg_mdfe;

-- The typed line of the note's first bank slip; null while the note has none.
CREATE OR REPLACE FUNCTION pkg_nota_fiscal.linha_digitavel_nota(p_id_nota_fiscal numeric) RETURNS varchar
LANGUAGE sql STABLE AS $$
  SELECT NULL::varchar WHERE p_id_nota_fiscal IS NULL
$$;

CREATE OR REPLACE FUNCTION pkg_mdfe.descricao_situacao(p_situacao varchar) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE coalesce(upper(btrim(p_situacao)), 'D')
           WHEN 'D' THEN 'Digitação'
           WHEN ''  THEN 'Digitação'
           WHEN 'P' THEN 'Processamento'
           WHEN 'A' THEN 'Autorizado'
           WHEN 'C' THEN 'Cancelado'
           WHEN 'E' THEN 'Encerrado'
           WHEN 'R' THEN 'Rejeitado'
           ELSE 'Situação ' || upper(btrim(p_situacao))
         END
$$;

CREATE OR REPLACE FUNCTION pkg_mdfe.descricao_forma_emissao(p_forma_emissao numeric) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE p_forma_emissao WHEN 1 THEN 'Normal' WHEN 2 THEN 'Contingência' END
$$;

CREATE OR REPLACE FUNCTION pkg_mdfe.descricao_tipo_emitente(p_tipo_emitente numeric) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE p_tipo_emitente
           WHEN 1 THEN 'Prestador de serviço de transporte'
           WHEN 2 THEN 'Transportador de Carga Própria'
           WHEN 3 THEN 'Prestador de serviço de transporte (CTe Globalizado)'
         END
$$;
