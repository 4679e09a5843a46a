-- Stand-in of the database's purchase-order link of an invoice.
CREATE SCHEMA IF NOT EXISTS pkg_ordem_compra_entregue;

-- The purchase orders the invoice delivered, in order, joined with ", "; null when none.
CREATE OR REPLACE FUNCTION pkg_ordem_compra_entregue.concatena_ordem_compra(p_sequencial_nota_entrada numeric)
RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT string_agg(o.id_ordem_compra::text, ', ' ORDER BY o.id_ordem_compra)
    FROM talmo_mat.ordem_compra_entregue o
   WHERE o.sequencial_nota_entrada = CAST(p_sequencial_nota_entrada AS bigint)
$$;
