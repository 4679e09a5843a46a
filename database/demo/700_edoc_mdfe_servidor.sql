-- Closed manifests of the document-server company (company 2, the Dourados branch) for the server manager's MDFe
-- tab, copies of the demo manifest 601 (its unloading in Sao Paulo and Campinas, the latter with the NFe 2001 whose
-- addressee has two "FA" addresses, so the e-mail has recipients): 621 in typing with company 2's CTe 1201, 622 in
-- processing (sent, no answer yet) with CTe 1202, 623 authorised with CTe 1203, 624 authorised and closed, and 625
-- in typing whose shipment 96250 holds a note not authorised (the send refuses it).

-- demonstracao.copiar_mdfe(origem, id, empresa, cnpj): the manifest row and its rows by id_mdfe (the own key of
-- each moved by id * 1000), in typing, numbered by its id, keyed for today with the company's CNPJ.
CREATE OR REPLACE FUNCTION demonstracao.copiar_mdfe(p_origem bigint, p_id bigint, p_empresa integer, p_cnpj text)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  t text;
  v_pk text;
BEGIN
  INSERT INTO talmo_fis.mdfe
  SELECT (jsonb_populate_record(m, jsonb_build_object(
            'id_mdfe', p_id, 'numero_mdfe', p_id, 'codigo_empresa', p_empresa, 'emitente_cnpj', p_cnpj,
            'situacao', 'D', 'forma_emissao', 1,
            'chave_acesso', demonstracao.chave_acesso(50, current_date, p_cnpj, 58, 1, p_id, 1, p_id)))).*
    FROM talmo_fis.mdfe m
   WHERE m.id_mdfe = p_origem;
  FOREACH t IN ARRAY ARRAY['mdfe_local_carregamento', 'mdfe_uf_percurso', 'mdfe_lacre', 'mdfe_documento',
                           'mdfe_ciot', 'mdfe_motorista', 'mdfe_vale_pedagio', 'mdfe_contratante'] LOOP
    SELECT a.attname INTO v_pk
      FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = i.indkey[0]
     WHERE i.indrelid = ('talmo_fis.' || t)::regclass AND i.indisprimary AND i.indnatts = 1;
    EXECUTE format('INSERT INTO talmo_fis.%I SELECT (jsonb_populate_record(x, jsonb_build_object(''id_mdfe'', $2,'
                   ' %L, x.%I + $2 * 1000))).* FROM talmo_fis.%I x WHERE x.id_mdfe = $1', t, v_pk, v_pk, t)
      USING p_origem, p_id;
  END LOOP;
END $$;

SELECT demonstracao.copiar_mdfe(601, id, 2, '11.222.333/0002-62') FROM generate_series(621, 625) id;

-- Company 2's CTe in place of company 1's 1002; 625 carries the NFe alone.
UPDATE talmo_fis.mdfe_documento d SET id_cte = c.id_cte
  FROM (VALUES (621, 36), (622, 37), (623, 38), (624, 36)) c (id_mdfe, id_cte)
 WHERE d.id_mdfe = c.id_mdfe AND d.id_cte IS NOT NULL;
DELETE FROM talmo_fis.mdfe_documento WHERE id_mdfe = 625 AND id_cte IS NOT NULL;
UPDATE talmo_fis.mdfe SET qtd_cte = 0, total_valor_mercadoria_transp = 186000.00 WHERE id_mdfe = 625;

UPDATE talmo_fis.mdfe SET situacao = 'P', usuario_transmissao = 'DEMO' WHERE id_mdfe = 622;
UPDATE talmo_fis.mdfe
   SET situacao = 'A', usuario_transmissao = 'DEMO', numero_protocolo = '950260000000' || id_mdfe,
       data_autorizacao = localtimestamp(0) - interval '2 hours'
 WHERE id_mdfe IN (623, 624);
UPDATE talmo_fis.mdfe
   SET situacao = 'E', data_encerramento = localtimestamp(0) - interval '1 hour',
       numero_protocolo_encerramento = '950260000010624', usuario_encerramento = 'DEMO'
 WHERE id_mdfe = 624;

-- Shipment 96250 of manifest 625 with an NFe of company 2 still in processing.
INSERT INTO talmo_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, situacao, forma_emissao)
VALUES (96250, 2, 'P', 1);
INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, nota_saida, id_nota_fiscal, sequencial_romaneio)
VALUES (96250, 96250, 96250, 96250);
UPDATE talmo_fis.mdfe SET sequencial_romaneio = 96250 WHERE id_mdfe = 625;
