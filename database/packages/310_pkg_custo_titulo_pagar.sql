-- Cost distribution of payable titles from a purchase invoice's distribution or from a template. Procedures
-- without COMMIT: they run inside the caller's transaction, so the title's save and its rows stand or fall
-- together.
CREATE SCHEMA IF NOT EXISTS pkg_nota_entrada_custo;
CREATE SCHEMA IF NOT EXISTS pkg_tabela_rateio_item;

-- The stored value of a title; an error for a title that does not exist.
CREATE OR REPLACE FUNCTION talmo_fin.valor_titulo_pagar_custo(p_sequencial_titulo_pagar numeric)
RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_valor numeric;
BEGIN
  SELECT coalesce(valor, 0) INTO v_valor FROM talmo_fin.titulo_pagar
   WHERE sequencial_titulo_pagar = CAST(p_sequencial_titulo_pagar AS bigint);
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Título a pagar % não encontrado!', p_sequencial_titulo_pagar;
  END IF;
  RETURN v_valor;
END;
$$;

-- Adds rows to the title that split an amount by the weights given, in their order; the last row takes what
-- the rounding left.
CREATE OR REPLACE PROCEDURE talmo_fin.reparte_custo_titulo_pagar(
  p_sequencial_titulo_pagar numeric, p_valor numeric, p_empenhos bigint[], p_objetos bigint[], p_pesos numeric[],
  p_origem varchar)
LANGUAGE plpgsql AS $$
DECLARE
  v_total numeric := (SELECT sum(p) FROM unnest(p_pesos) p);
  v_resto numeric := p_valor;
  v_parte numeric;
  v_n     integer := coalesce(array_length(p_pesos, 1), 0);
BEGIN
  IF v_n = 0 OR coalesce(v_total, 0) = 0 THEN
    RETURN;
  END IF;
  FOR i IN 1 .. v_n LOOP
    v_parte := CASE WHEN i = v_n THEN v_resto ELSE round(p_valor * p_pesos[i] / v_total, 2) END;
    v_resto := v_resto - v_parte;
    INSERT INTO talmo_fin.custo_titulo_pagar (id_custo_titulo_pagar, sequencial_titulo_pagar, codigo_empenho,
                                              codigo_objeto_custo, valor, origem)
    VALUES (nextval('talmo_fin.sq_custo_titulo_pagar'), CAST(p_sequencial_titulo_pagar AS bigint), p_empenhos[i],
            p_objetos[i], v_parte, p_origem);
  END LOOP;
END;
$$;

-- Replaces the title's rows by the invoice's rows scaled to the title's stored value. An invoice without rows
-- leaves the title without rows.
CREATE OR REPLACE PROCEDURE pkg_nota_entrada_custo.gera_custo_titulo_pagar(
  p_sequencial_nota_entrada numeric, p_sequencial_titulo_pagar numeric, p_data_vencimento timestamp)
LANGUAGE plpgsql AS $$
DECLARE
  v_valor numeric := talmo_fin.valor_titulo_pagar_custo(p_sequencial_titulo_pagar);
  v_empenhos bigint[];
  v_objetos  bigint[];
  v_pesos    numeric[];
BEGIN
  DELETE FROM talmo_fin.custo_titulo_pagar WHERE sequencial_titulo_pagar = CAST(p_sequencial_titulo_pagar AS bigint);
  SELECT array_agg(codigo_empenho ORDER BY id_custo_nota_entrada), array_agg(codigo_objeto_custo ORDER BY id_custo_nota_entrada),
         array_agg(valor ORDER BY id_custo_nota_entrada)
    INTO v_empenhos, v_objetos, v_pesos
    FROM talmo_mat.custo_nota_entrada
   WHERE sequencial_nota_entrada = CAST(p_sequencial_nota_entrada AS bigint);
  CALL talmo_fin.reparte_custo_titulo_pagar(p_sequencial_titulo_pagar, v_valor, v_empenhos, v_objetos, v_pesos, 'M');
END;
$$;

-- Adds to the title the template's rows, each its percentage of the title's stored value.
CREATE OR REPLACE PROCEDURE pkg_tabela_rateio_item.incluir_custo_titulo_pagar(
  p_id_tabela_rateio numeric, p_sequencial_titulo_pagar numeric)
LANGUAGE plpgsql AS $$
DECLARE
  v_valor numeric := talmo_fin.valor_titulo_pagar_custo(p_sequencial_titulo_pagar);
  v_empenhos bigint[];
  v_objetos  bigint[];
  v_pesos    numeric[];
BEGIN
  SELECT array_agg(codigo_empenho ORDER BY id_tabela_rateio_item), array_agg(codigo_objeto_custo ORDER BY id_tabela_rateio_item),
         array_agg(percentual ORDER BY id_tabela_rateio_item)
    INTO v_empenhos, v_objetos, v_pesos
    FROM talmo_ger.tabela_rateio_item
   WHERE id_tabela_rateio = CAST(p_id_tabela_rateio AS bigint);
  IF v_pesos IS NULL THEN
    RAISE EXCEPTION 'Tabela de rateio % inexistente ou sem itens!', p_id_tabela_rateio;
  END IF;
  v_valor := round(v_valor * (SELECT sum(p) FROM unnest(v_pesos) p) / 100, 2);
  CALL talmo_fin.reparte_custo_titulo_pagar(p_sequencial_titulo_pagar, v_valor, v_empenhos, v_objetos, v_pesos, NULL);
END;
$$;

-- The account a commitment's cost goes to in a company: the account numbered with the commitment, of the
-- company or of a company it is a branch of; one that permits the object (or permits no object at all) first.
CREATE OR REPLACE FUNCTION talmo_fin.procura_conta_empenho(p_codigo_empenho numeric, p_codigo_empresa numeric,
                                                           p_codigo_objeto_custo numeric)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT cc.conta
    FROM talmo_fis.conta_contabil cc
   WHERE cc.conta = p_codigo_empenho
     AND (cc.codigo_empresa = p_codigo_empresa
          OR cc.codigo_empresa IN (SELECT f.codigo_empresa FROM talmo_fis.filial f
                                    WHERE f.codigo_empresa_filial = p_codigo_empresa))
   ORDER BY EXISTS (SELECT 1 FROM talmo_fis.conta_contabil_objeto_custo co
                     WHERE co.codigo_conta_contabil = cc.codigo_conta_contabil
                       AND co.codigo_objeto_custo = p_codigo_objeto_custo) DESC,
            NOT EXISTS (SELECT 1 FROM talmo_fis.conta_contabil_objeto_custo co
                         WHERE co.codigo_conta_contabil = cc.codigo_conta_contabil) DESC,
            cc.codigo_conta_contabil
   LIMIT 1
$$;
