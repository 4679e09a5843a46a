-- demonstracao.copiar_cupom(origem, id, numero): a coupon of the point of sale and the rows of its tables copied, in
-- typing and normal emission, numbered and keyed for its number with a key code of its own (10000000 + id). For
-- the benches and tests that send many coupons.
CREATE OR REPLACE FUNCTION demonstracao.copiar_cupom(p_origem bigint, p_id bigint, p_numero bigint)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  t text;
  v_pk text;
BEGIN
  INSERT INTO talmo_pdv.cupom
  SELECT (jsonb_populate_record(c, jsonb_build_object(
            'id_cupom', p_id, 'numero_cupom', p_numero,
            'numero_documento', CASE WHEN c.numero_documento IS NULL THEN NULL ELSE p_numero END,
            'situacao', 'D', 'tipo_emissao_nfce', 1, 'senha_chave_acesso', (10000000 + p_id)::text,
            'id_transmitido', NULL, 'numero_protocolo', NULL, 'data_autorizacao', NULL, 'txt2', NULL,
            'xml_sefaz', NULL, 'retorno_sefaz', NULL, 'log_operacao_envio', NULL, 'log_operacao_venda', NULL,
            'cancelamento_data', NULL, 'cancelamento_motivo', NULL, 'cancelamento_user', NULL,
            'cancelamento_protocolo', NULL, 'situacao_ws_offline', NULL))).*
    FROM talmo_pdv.cupom c
   WHERE c.id_cupom = p_origem;
  UPDATE talmo_pdv.cupom c
     SET chave_acesso = demonstracao.chave_acesso(50, c.data_emissao::date, e.cgc, c.id_modelo_documento_efd::integer,
                          (CASE WHEN c.id_modelo_documento_efd = 55 THEN c.serie_nfe ELSE c.serie END)::integer,
                          p_numero, 1, 10000000 + p_id)
    FROM talmo_pdv.empresa e
   WHERE c.id_cupom = p_id AND e.codigo_empresa = c.codigo_empresa;
  FOR t IN SELECT c.table_name FROM information_schema.columns c
            WHERE c.table_schema = 'talmo_pdv' AND c.column_name = 'id_cupom' AND c.table_name <> 'cupom'
              AND EXISTS (SELECT 1 FROM information_schema.tables x WHERE x.table_schema = 'talmo_pdv'
                             AND x.table_name = c.table_name AND x.table_type = 'BASE TABLE') LOOP
    v_pk := NULL;
    SELECT a.attname INTO v_pk
      FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = i.indkey[0]
     WHERE i.indrelid = ('talmo_pdv.' || t)::regclass AND i.indisprimary AND i.indnatts = 1;
    IF v_pk IS NULL OR v_pk = 'id_cupom' THEN
      EXECUTE format('INSERT INTO talmo_pdv.%I SELECT (jsonb_populate_record(x, jsonb_build_object(''id_cupom'','
                     ' $2))).* FROM talmo_pdv.%I x WHERE x.id_cupom = $1', t, t) USING p_origem, p_id;
    ELSE
      EXECUTE format('INSERT INTO talmo_pdv.%I SELECT (jsonb_populate_record(x, jsonb_build_object(''id_cupom'','
                     ' $2, %L, x.%I + $2 * 1000))).* FROM talmo_pdv.%I x WHERE x.id_cupom = $1', t, v_pk, v_pk, t)
        USING p_origem, p_id;
    END IF;
  END LOOP;
END $$;
