-- What the NFe's tag queries call: the date a technical note is in force, the state of a plate, the livestock
-- incentive map of a settlement.

-- The date from which technical note p_codigo in version p_versao is in force for the company's documents of
-- the model in the environment (P production, H homologation); null when the note is not in force there.
CREATE OR REPLACE FUNCTION talmo_pdv.datavigencianotatecnica(p_codigo varchar, p_codigo_empresa numeric,
  p_modelo varchar, p_versao varchar, p_ambiente varchar) RETURNS date
LANGUAGE sql STABLE AS $$
  SELECT min(v.data_inicio)
    FROM talmo_pdv.nota_tecnica_vigencia v
   WHERE v.codigo = p_codigo
     AND v.versao = p_versao
     AND v.modelo = coalesce(nullif(p_modelo, ''), '55')
     AND v.ambiente = upper(substr(coalesce(nullif(p_ambiente, ''), 'P'), 1, 1))
$$;

-- True when the technical note is in force today (the database's date).
CREATE OR REPLACE FUNCTION talmo_pdv.nota_tecnica_vigente(p_codigo varchar, p_codigo_empresa numeric,
  p_modelo varchar, p_versao varchar, p_ambiente varchar) RETURNS boolean
LANGUAGE sql STABLE AS $$
  SELECT coalesce(current_date >= talmo_pdv.datavigencianotatecnica(p_codigo, p_codigo_empresa, p_modelo, p_versao,
                                                                    p_ambiente), false)
$$;

CREATE SCHEMA IF NOT EXISTS pkg_equipamento;
-- The state of a vehicle's plate (the fleet's register); null for an unknown plate.
CREATE OR REPLACE FUNCTION pkg_equipamento.uf_placa(p_placa varchar) RETURNS varchar
LANGUAGE sql STABLE AS $$
  SELECT max(e.uf_placa)
    FROM talmo_fro.equipamento e
   WHERE upper(translate(e.numero_placa, '- .', '')) = upper(translate(p_placa, '- .', ''))
$$;

CREATE SCHEMA IF NOT EXISTS pkg_acerto;
-- The number of the early-slaughter incentive map of a settlement; null when it has none.
CREATE OR REPLACE FUNCTION pkg_acerto.numero_mapa_incentivo_precoce(p_codigo_empresa numeric, p_id_acerto numeric,
  p_tipo numeric) RETURNS varchar
LANGUAGE sql STABLE AS $$
  SELECT a.numero_mapa_incentivo_precoce FROM talmo_pec.acerto a
   WHERE a.id_acerto = p_id_acerto AND a.codigo_empresa = p_codigo_empresa
$$;
