-- Description of a vehicle or other equipment: its description and plate.
CREATE OR REPLACE FUNCTION talmo_fro.descricao_equipamento(p_codigo_equipamento numeric) RETURNS varchar
LANGUAGE sql STABLE AS $$
  SELECT e.descricao || CASE WHEN e.numero_placa IS NOT NULL THEN ' - ' || e.numero_placa ELSE '' END
    FROM talmo_fro.equipamento e WHERE e.codigo_equipamento = p_codigo_equipamento
$$;
