-- The correction letter's vehicle, driver, insurance, document and place items applied to the CTe's rows
-- (called by pkg_cte.gerar_correcao_cte; the other items are that procedure's).

-- The groups applied here.
CREATE OR REPLACE FUNCTION pkg_cte.grupo_correcao_cte_veiculo(p_grupo_cte varchar) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
  SELECT coalesce(p_grupo_cte IN ('Veículo', 'Motorista', 'Seguro', 'Documentos', 'Local Emissão',
                                  'Local Início da Prestação', 'Local Final da Prestação'), false)
$$;

-- One item's value written into the column its tag names, in the detail row of that key.
CREATE OR REPLACE PROCEDURE pkg_cte.aplicar_item_correcao_cte(p_tabela regclass, p_chave name, p_id numeric,
                                                              p_id_cte numeric, p_campo_cte varchar, p_valor text, p_descricao varchar,
                                                              p_campo_sefaz varchar)
LANGUAGE plpgsql AS $$
DECLARE
  v_coluna name;
  v_tipo   text;
  v_valor  text := p_valor;
BEGIN
  -- the owner's document has one column whichever tag names it
  v_coluna := CASE upper(trim(p_campo_cte))
                WHEN 'CNPJ_PROPRIETARIO' THEN 'cnpj_cpf_proprietario'
                WHEN 'CPF_PROPRIETARIO' THEN 'cnpj_cpf_proprietario'
                ELSE lower(trim(p_campo_cte))
              END;
  SELECT a.attname, format_type(a.atttypid, a.atttypmod), t.typcategory INTO v_coluna, v_tipo
    FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid
   WHERE a.attrelid = p_tabela AND a.attname = v_coluna AND a.attnum > 0 AND NOT a.attisdropped
     AND a.attname <> p_chave AND a.attname <> 'id_cte';
  IF NOT FOUND THEN
    RAISE EXCEPTION 'O campo "%" (%) da Carta de Correção não corresponde a uma coluna de %: "%".',
      p_descricao, p_campo_sefaz, p_tabela, coalesce(p_campo_cte, '') USING ERRCODE = 'P0001';
  END IF;
  IF v_coluna = 'tipo_propriedade_veiculo' THEN
    -- the letter's "1" own, "2" third party
    v_valor := CASE trim(p_valor) WHEN '1' THEN 'P' WHEN '2' THEN 'T' ELSE p_valor END;
  ELSIF v_tipo LIKE 'numeric%' OR v_tipo IN ('bigint', 'integer', 'smallint') THEN
    v_valor := replace(nullif(trim(p_valor), ''), ',', '.');
  ELSIF v_tipo LIKE 'timestamp%' OR v_tipo = 'date' THEN
    v_valor := to_char(to_date(nullif(trim(p_valor), ''), 'YYYY-MM-DD'), 'YYYY-MM-DD');
  ELSE
    v_valor := nullif(p_valor, '');
  END IF;
  -- only a row of the letter's own CTe
  EXECUTE format('UPDATE %s SET %I = CAST($1 AS %s) WHERE %I = $2 AND id_cte = $3', p_tabela, v_coluna, v_tipo,
                 p_chave)
    USING v_valor, p_id, p_id_cte;
END $$;

CREATE OR REPLACE PROCEDURE pkg_cte.gerar_correcao_cte_veiculo(p_id_cte_cce numeric)
LANGUAGE plpgsql AS $$
DECLARE
  v_id_cte   bigint;
  v_numero   numeric;
  v_id_novo  bigint;
  r          record;
BEGIN
  SELECT cce.id_cte INTO v_id_cte FROM talmo_fis.cte_cce cce WHERE cce.id_cte_cce = p_id_cte_cce;
  IF v_id_cte IS NULL THEN
    RETURN;
  END IF;
  -- a vehicle inserted by the letter: one new row per item number of the items with key 0
  FOR v_numero IN SELECT DISTINCT i.numero_item_alterado
                    FROM talmo_fis.cte_cce_item i
                    JOIN talmo_fis.tag_cce_cte t ON t.id_tag_cce_cte = i.id_tag_cce_cte
                   WHERE i.id_cte_cce = p_id_cte_cce AND t.grupo_cte = 'Veículo'
                     AND coalesce(i.id_item_alterado, 0) = 0
                   ORDER BY 1 LOOP
    v_id_novo := nextval('talmo_fis.sq_cte_veiculo');
    INSERT INTO talmo_fis.cte_veiculo (id_cte_veiculo, id_cte, tipo_propriedade_veiculo)
    VALUES (v_id_novo, v_id_cte, 'P');
    FOR r IN SELECT i.valor_alterado, t.campo_cte, t.campo_sefaz, t.descricao
               FROM talmo_fis.cte_cce_item i
               JOIN talmo_fis.tag_cce_cte t ON t.id_tag_cce_cte = i.id_tag_cce_cte
              WHERE i.id_cte_cce = p_id_cte_cce AND t.grupo_cte = 'Veículo'
                AND coalesce(i.id_item_alterado, 0) = 0 AND i.numero_item_alterado IS NOT DISTINCT FROM v_numero
              ORDER BY i.id_cte_cce_item LOOP
      CALL pkg_cte.aplicar_item_correcao_cte('talmo_fis.cte_veiculo', 'id_cte_veiculo', v_id_novo, v_id_cte, r.campo_cte,
                                             r.valor_alterado, r.descricao, r.campo_sefaz);
    END LOOP;
    -- the fleet vehicle's axle type (the letter has no row for it)
    UPDATE talmo_fis.cte_veiculo cv
       SET tipo_rodado = coalesce(cv.tipo_rodado, e.tipo_rodado)
      FROM talmo_fro.equipamento e
     WHERE cv.id_cte_veiculo = v_id_novo AND e.codigo_equipamento = cv.codigo_equipamento;
    -- the new row's key into its items: a second run corrects that row instead of inserting another
    UPDATE talmo_fis.cte_cce_item i
       SET id_item_alterado = v_id_novo
      FROM talmo_fis.tag_cce_cte t
     WHERE t.id_tag_cce_cte = i.id_tag_cce_cte AND i.id_cte_cce = p_id_cte_cce AND t.grupo_cte = 'Veículo'
       AND coalesce(i.id_item_alterado, 0) = 0 AND i.numero_item_alterado IS NOT DISTINCT FROM v_numero;
  END LOOP;
  -- the corrected rows, by the key each item names
  FOR r IN SELECT i.valor_alterado, i.id_item_alterado, t.grupo_cte, t.campo_cte, t.campo_sefaz, t.descricao
             FROM talmo_fis.cte_cce_item i
             JOIN talmo_fis.tag_cce_cte t ON t.id_tag_cce_cte = i.id_tag_cce_cte
            WHERE i.id_cte_cce = p_id_cte_cce AND pkg_cte.grupo_correcao_cte_veiculo(t.grupo_cte)
              AND coalesce(i.id_item_alterado, 0) > 0
            ORDER BY i.id_cte_cce_item LOOP
    CASE
      WHEN r.grupo_cte = 'Veículo' THEN
        CALL pkg_cte.aplicar_item_correcao_cte('talmo_fis.cte_veiculo', 'id_cte_veiculo', r.id_item_alterado, v_id_cte,
                                               r.campo_cte, r.valor_alterado, r.descricao, r.campo_sefaz);
      WHEN r.grupo_cte = 'Motorista' THEN
        CALL pkg_cte.aplicar_item_correcao_cte('talmo_fis.cte_motorista', 'id_cte_motorista', r.id_item_alterado, v_id_cte,
                                               r.campo_cte, r.valor_alterado, r.descricao, r.campo_sefaz);
      WHEN r.grupo_cte = 'Seguro' THEN
        CALL pkg_cte.aplicar_item_correcao_cte('talmo_fis.cte_seguro', 'id_cte_seguro', r.id_item_alterado, v_id_cte,
                                               r.campo_cte, r.valor_alterado, r.descricao, r.campo_sefaz);
      WHEN r.grupo_cte = 'Documentos' THEN
        CALL pkg_cte.aplicar_item_correcao_cte('talmo_fis.cte_documento', 'id_cte_documento', r.id_item_alterado, v_id_cte,
                                               r.campo_cte, r.valor_alterado, r.descricao, r.campo_sefaz);
      ELSE
        -- a place: its IBGE row names the new city (the name and the state come with it)
        IF upper(trim(r.campo_cte)) IN ('EMITENTE_CIDADE_CODIGO_IBGE', 'CIDADE_INI_CMUN', 'CIDADE_FIM_CMUN') THEN
          UPDATE talmo_fis.cte
             SET id_cidade_local_emissao = CASE WHEN r.grupo_cte = 'Local Emissão' THEN r.id_item_alterado
                                                ELSE id_cidade_local_emissao END,
                 id_cidade_inicio_prestacao = CASE WHEN r.grupo_cte = 'Local Início da Prestação'
                                                   THEN r.id_item_alterado ELSE id_cidade_inicio_prestacao END,
                 id_cidade_fim_prestacao = CASE WHEN r.grupo_cte = 'Local Final da Prestação' THEN r.id_item_alterado
                                                ELSE id_cidade_fim_prestacao END
           WHERE id_cte = v_id_cte;
        END IF;
    END CASE;
  END LOOP;
END $$;
