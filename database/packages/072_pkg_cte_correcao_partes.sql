-- Corrections of a letter item that belong to the parties and the service type: a party's address
-- (street, number, district, city and its IBGE code, CEP, state, rural property, address type), the
-- shipper's and the receiver's own data (CNPJ, CPF, state registration, phone, name, entity) and
-- TIPO_SERVICO. The CTe column is the key's, but for the receiver's property key
-- RECEBEDOR_ID_PROPRIEDADE_RURAL, whose column is recebedor_id_propriedade. Numbers come with a decimal
-- comma; an empty value, a negative number (a cleared code) and an entity or property 0 are stored as
-- null. True when the key is one of these (the item is applied), false for any other key.
CREATE OR REPLACE FUNCTION pkg_cte.gerar_correcao_cte_partes(p_id_cte numeric, p_campo_cte varchar,
                                                             p_valor varchar)
RETURNS boolean LANGUAGE plpgsql AS $$
DECLARE
  v_chave  text := upper(trim(coalesce(p_campo_cte, '')));
  v_coluna name;
  v_tipo   text;
  v_valor  text := nullif(trim(coalesce(p_valor, '')), '');
  v_numero boolean;
BEGIN
  IF v_chave = 'TIPO_SERVICO' THEN
    v_coluna := 'tipo_servico';
  ELSIF v_chave ~ '^(REMETENTE|DESTINATARIO|TOMADOR)_(LOGRADOURO|ID_PROPRIEDADE_RURAL)$'
     OR v_chave ~ '^(EXPEDIDOR|RECEBEDOR)_(ENDERECO|ID_PROPRIEDADE|ID_PROPRIEDADE_RURAL|CNPJ|CPF|INSCRICAO_ESTADUAL|FONE|RAZAO_SOCIAL|ID_ENTIDADE)$'
     OR v_chave ~ '^(REMETENTE|DESTINATARIO|EXPEDIDOR|RECEBEDOR|TOMADOR)_(NUMERO|BAIRRO|CIDADE|CIDADE_CODIGO_IBGE|CIDADE_COD_IBGE|CEP|UF|TIPO_ENDERECO|ID_PROPRIEDADE)$' THEN
    v_coluna := CASE v_chave WHEN 'RECEBEDOR_ID_PROPRIEDADE_RURAL' THEN 'recebedor_id_propriedade'
                             ELSE lower(v_chave) END;
  ELSE
    RETURN false;
  END IF;

  SELECT a.attname, format_type(a.atttypid, a.atttypmod) INTO v_coluna, v_tipo
    FROM pg_attribute a
   WHERE a.attrelid = 'talmo_fis.cte'::regclass
     AND a.attname = v_coluna
     AND a.attnum > 0
     AND NOT a.attisdropped;
  IF NOT FOUND THEN
    RETURN false;
  END IF;

  -- the codes and ids the item editor writes as numbers
  v_numero := v_chave ~ '(_ID_PROPRIEDADE|_ID_PROPRIEDADE_RURAL|_ID_ENTIDADE|_TIPO_ENDERECO|_CODIGO_IBGE|_COD_IBGE)$'
              OR v_chave = 'TIPO_SERVICO';
  IF v_numero AND v_valor IS NOT NULL THEN
    v_valor := replace(replace(v_valor, '.', ''), ',', '.');
    IF v_valor::numeric < 0 OR (v_valor::numeric = 0 AND v_chave ~ '_ID_(PROPRIEDADE|PROPRIEDADE_RURAL|ENTIDADE)$') THEN
      v_valor := NULL;
    END IF;
  END IF;

  EXECUTE format('UPDATE talmo_fis.cte SET %I = CAST($1 AS %s) WHERE id_cte = $2', v_coluna, v_tipo)
    USING v_valor, p_id_cte;
  RETURN true;
END $$;
