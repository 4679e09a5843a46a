-- The financial state of a supplier: "B" when it is blocked, "L" otherwise; null for an unknown supplier.
CREATE OR REPLACE FUNCTION talmo_mat.situacao_fornecedor(p_codigo_fornecedor numeric)
RETURNS varchar
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN f.situacao_bloqueio = 'B' THEN 'B' ELSE 'L' END
    FROM talmo_mat.fornecedor f
   WHERE f.codigo_fornecedor = p_codigo_fornecedor
$$;
