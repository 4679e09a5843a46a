-- demonstracao.copiar_nfe(origem, id, numero): the note row and the rows of its tables copied (its exit note in
-- the same shipment and order), in typing and normal emission, keyed for its number with a key code of its own.
CREATE OR REPLACE FUNCTION demonstracao.copiar_nfe(p_origem bigint, p_id bigint, p_numero bigint)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  t text;
  v_pk text;
BEGIN
  INSERT INTO talmo_nfe.nota_fiscal
  SELECT (jsonb_populate_record(n, jsonb_build_object(
            'id_nota_fiscal', p_id, 'numero_documento', p_numero, 'situacao', 'D', 'forma_emissao', 1,
            'senha_chave_acesso', 30000000 + p_id, 'sequencial_nota', p_id, 'arquivo_nfe', NULL, 'arquivo_tx2', NULL,
            'numero_protocolo', NULL, 'data_autorizacao', NULL, 'numero_recibo', NULL, 'usuario_transmissao', NULL,
            'contingencia_data', NULL, 'contingencia_justificativa', NULL))).*
    FROM talmo_nfe.nota_fiscal n
   WHERE n.id_nota_fiscal = p_origem;
  UPDATE talmo_nfe.nota_fiscal
     SET chave_acesso = demonstracao.chave_acesso(50, data_emissao::date, '11.222.333/0001-81', 55, serie::integer,
                                                  p_numero, 1, 30000000 + p_id)
   WHERE id_nota_fiscal = p_id;
  FOR t IN SELECT c.table_name FROM information_schema.columns c
            WHERE c.table_schema = 'talmo_nfe' AND c.column_name = 'id_nota_fiscal' AND c.table_name <> 'nota_fiscal'
              AND EXISTS (SELECT 1 FROM information_schema.tables x WHERE x.table_schema = 'talmo_nfe'
                             AND x.table_name = c.table_name AND x.table_type = 'BASE TABLE') LOOP
    v_pk := NULL;
    SELECT a.attname INTO v_pk
      FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = i.indkey[0]
     WHERE i.indrelid = ('talmo_nfe.' || t)::regclass AND i.indisprimary AND i.indnatts = 1;
    IF v_pk IS NULL OR v_pk = 'id_nota_fiscal' THEN
      EXECUTE format('INSERT INTO talmo_nfe.%I SELECT (jsonb_populate_record(x, jsonb_build_object(''id_nota_fiscal'','
                     ' $2))).* FROM talmo_nfe.%I x WHERE x.id_nota_fiscal = $1', t, t) USING p_origem, p_id;
    ELSE
      EXECUTE format('INSERT INTO talmo_nfe.%I SELECT (jsonb_populate_record(x, jsonb_build_object(''id_nota_fiscal'','
                     ' $2, %L, x.%I + $2 * 1000))).* FROM talmo_nfe.%I x WHERE x.id_nota_fiscal = $1', t, v_pk, v_pk, t)
        USING p_origem, p_id;
    END IF;
  END LOOP;
  INSERT INTO talmo_mat.nota_saida
  SELECT (jsonb_populate_record(s, jsonb_build_object('sequencial_nota_saida', p_id, 'id_nota_fiscal', p_id,
            'nota_saida', p_numero))).*
    FROM talmo_mat.nota_saida s
   WHERE s.id_nota_fiscal = p_origem;
END $$;

-- A second sale of company 1 in typing, NFe 1011 (id 2011), alone in shipment 2011 with an order of its own charged
-- by bank slip: a shipment left to send once 2001 is authorised.
INSERT INTO talmo_ven.romaneio
SELECT (jsonb_populate_record(r, jsonb_build_object('sequencial_romaneio', 2011))).*
  FROM talmo_ven.romaneio r WHERE r.sequencial_romaneio = 2001;
INSERT INTO talmo_ven.pedido
SELECT (jsonb_populate_record(p, jsonb_build_object('sequencial_pedido', 2011, 'numero_pedido', 2011,
          'sequencial_romaneio', 2011, 'id_especie_cobranca', 341, 'id_link', NULL, 'url_link', NULL,
          'order_number_link', NULL, 'cartao_situacao', NULL))).*
  FROM talmo_ven.pedido p WHERE p.sequencial_pedido = 2001;
SELECT demonstracao.copiar_nfe(2001, 2011, 1011);
UPDATE talmo_mat.nota_saida SET sequencial_romaneio = 2011, sequencial_pedido = 2011, id_especie_cobranca = 341
 WHERE id_nota_fiscal = 2011;
