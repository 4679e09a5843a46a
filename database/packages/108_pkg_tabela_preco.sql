-- The price lists of a product in a price table. Stand-ins over talmo_ven.item_preco: the row of the payment
-- terms given, else the row for any terms; a base table's row of the product gives the base, released and
-- (inside its dates) promotion prices.
CREATE SCHEMA IF NOT EXISTS pkg_tabela_preco;

CREATE OR REPLACE FUNCTION pkg_tabela_preco.item_preco(p_tabela numeric, p_produto numeric, p_condicao numeric)
RETURNS talmo_ven.item_preco LANGUAGE sql STABLE AS $$
  SELECT i.* FROM talmo_ven.item_preco i
   WHERE i.sequencial_tabela_preco = p_tabela AND i.sequencial_produto = p_produto
     AND (i.sequencial_condicao_pagamento = p_condicao OR i.sequencial_condicao_pagamento IS NULL)
   ORDER BY i.sequencial_condicao_pagamento NULLS LAST
   LIMIT 1
$$;

-- One row: the floor prices of the product for the order's data. The customer, company, line, region,
-- representative, species, section and weight do not change the stand-in's prices.
CREATE OR REPLACE FUNCTION pkg_tabela_preco.ppl_tabela_preco(
  p_tabela numeric, p_produto numeric, p_empresa numeric, p_cliente numeric, p_condicao numeric, p_data timestamp,
  p_linha numeric, p_regiao numeric, p_representante numeric, p_especie numeric, p_secao numeric, p_peso numeric)
RETURNS TABLE (preco_minimo numeric, tabela_preco_base numeric, preco_tabela numeric, sequencial_produto_base numeric,
               numero_tabela_base numeric, preco_base numeric, preco_liberado numeric, preco_promocao numeric,
               peso_minimo_negociado numeric)
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_item talmo_ven.item_preco;
  v_base talmo_ven.item_preco;
  v_tabela_base bigint;
  v_numero_base bigint;
BEGIN
  IF p_tabela IS NULL OR p_produto IS NULL THEN
    RAISE EXCEPTION 'Tabela de preço e produto são obrigatórios.';
  END IF;
  v_item := pkg_tabela_preco.item_preco(p_tabela, p_produto, p_condicao);
  SELECT t.sequencial_tabela_base, b.numero_tabela INTO v_tabela_base, v_numero_base
    FROM talmo_ven.tabela_preco t LEFT JOIN talmo_ven.tabela_preco b ON b.sequencial_tabela_preco = t.sequencial_tabela_base
   WHERE t.sequencial_tabela_preco = p_tabela;
  IF v_tabela_base IS NOT NULL THEN
    v_base := pkg_tabela_preco.item_preco(v_tabela_base, p_produto, p_condicao);
  END IF;
  preco_minimo := coalesce(v_item.preco_minimo, 0);
  preco_tabela := coalesce(v_item.preco_tabela, 0);
  peso_minimo_negociado := coalesce(v_item.peso_minimo_negociado, 0);
  tabela_preco_base := coalesce(v_tabela_base, 0);
  numero_tabela_base := v_numero_base;
  sequencial_produto_base := v_base.sequencial_produto;
  preco_base := coalesce(v_base.preco_tabela, 0);
  preco_liberado := coalesce(v_base.preco_liberado, 0);
  preco_promocao := CASE WHEN (v_base.inicio_promocao IS NULL OR v_base.inicio_promocao <= p_data)
                          AND (v_base.fim_promocao IS NULL OR v_base.fim_promocao >= p_data)
                         THEN coalesce(v_base.preco_promocao, 0) ELSE 0 END;
  RETURN NEXT;
END $$;

-- The table value of the product for the payment terms; 0 when the table does not list it.
CREATE OR REPLACE FUNCTION pkg_tabela_preco.valor_unitario_tabela(
  p_tabela numeric, p_produto numeric, p_linha numeric, p_condicao numeric, p_cliente numeric, p_regiao numeric)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT coalesce((pkg_tabela_preco.item_preco(p_tabela, p_produto, p_condicao)).preco_tabela, 0)
$$;
