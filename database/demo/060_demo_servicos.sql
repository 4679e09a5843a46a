-- What the demo needs to send to the local stand-ins that ./run starts (servicos-demo): the companies' A1 (a file of
-- the installation's settings folder, written by servicos-demo with this password; a test CA's certificate of no
-- value), company 1's mail server, company 2 on the document server, and released copies of the demo CTe 1002.
UPDATE talmo_nfe.parametros
   SET caminho_certificado = 'a1.pfx', senha_certificado = 'demo-a1-2026'
 WHERE codigo_empresa IN (1, 2);
UPDATE talmo_nfe.parametros
   SET servidor_smtp = '127.0.0.1', porta_smtp = 18025, email_remetente = 'cte@transdemo.com.br',
       usuario_aut_smtp = 'cte@transdemo.com.br', senha_email = 'demo-smtp-2026'
 WHERE codigo_empresa = 1;
UPDATE talmo_nfe.parametros
   SET mensageiro = 'M', edoc_host = '127.0.0.1', edoc_porta = 18089, edoc_grupo = 'DEMO', edoc_usuario = 'demo.edoc',
       edoc_senha = 'demo-edoc-2026', edoc_delimitador = '|'
 WHERE codigo_empresa = 2;

-- demonstracao.copiar_cte(origem, id, numero, forma, serie): the CTe row and its tag tables' rows copied,
-- released in typing, keyed for its number, series and emission form.
CREATE OR REPLACE FUNCTION demonstracao.copiar_cte(p_origem bigint, p_id bigint, p_numero bigint,
                                                   p_forma integer DEFAULT 1, p_serie integer DEFAULT NULL)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  t text;
  v_pk text;
BEGIN
  INSERT INTO talmo_fis.cte
  SELECT (jsonb_populate_record(c, jsonb_build_object(
            'id_cte', p_id, 'numero_documento', p_numero, 'situacao', 'D', 'fechado', 1,
            'serie', coalesce(p_serie::text, c.serie::text), 'forma_emissao', p_forma,
            'arquivo_cte', NULL, 'arquivo_tx2', NULL, 'numero_protocolo', NULL, 'data_autorizacao', NULL,
            'usuario_transmissao', NULL))).*
    FROM talmo_fis.cte c
   WHERE c.id_cte = p_origem;
  UPDATE talmo_fis.cte
     SET chave_acesso = demonstracao.chave_acesso(50, data_emissao::date, emitente_cnpj, 57, serie::integer,
                                                  numero_documento::bigint, p_forma, 10000000 + id_cte)
   WHERE id_cte = p_id;
  UPDATE talmo_fis.cte SET chave_acesso_dv = right(chave_acesso, 1)::integer WHERE id_cte = p_id;
  FOREACH t IN ARRAY ARRAY['cte_carga', 'cte_documento', 'cte_motorista', 'cte_seguro', 'cte_servico_componente',
                           'cte_vale_pedagio', 'cte_veiculo', 'cte_docanterior'] LOOP
    CONTINUE WHEN NOT EXISTS (SELECT 1 FROM information_schema.columns
                               WHERE table_schema = 'talmo_fis' AND table_name = t AND column_name = 'id_cte');
    SELECT a.attname INTO v_pk
      FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = i.indkey[0]
     WHERE i.indrelid = ('talmo_fis.' || t)::regclass AND i.indisprimary AND i.indnatts = 1;
    IF v_pk IS NULL OR v_pk = 'id_cte' THEN
      EXECUTE format('INSERT INTO talmo_fis.%I SELECT (jsonb_populate_record(x, jsonb_build_object(''id_cte'', $2))).*'
                     ' FROM talmo_fis.%I x WHERE x.id_cte = $1', t, t) USING p_origem, p_id;
    ELSE
      EXECUTE format('INSERT INTO talmo_fis.%I SELECT (jsonb_populate_record(x, jsonb_build_object(''id_cte'', $2,'
                     ' %L, x.%I + $2 * 1000))).* FROM talmo_fis.%I x WHERE x.id_cte = $1', t, v_pk, v_pk, t)
        USING p_origem, p_id;
    END IF;
  END LOOP;
END $$;

-- Five released CTe of company 1 for the native manager, three of company 2 for the document server.
SELECT demonstracao.copiar_cte(2, id, numero)
  FROM (VALUES (31, 1101), (32, 1102), (33, 1103), (34, 1104), (35, 1105),
               (36, 1201), (37, 1202), (38, 1203)) AS c (id, numero);
UPDATE talmo_fis.cte SET codigo_empresa = 2 WHERE id_cte IN (36, 37, 38);

-- An NFe of company 1 issued in EPEC and not authorised yet (its exit note beside it), for the manager's EPEC alert
-- and the EPEC dialog.
UPDATE talmo_nfe.parametros SET ativa_controle_epec = 1, controle_epec_intervalo = 10 WHERE codigo_empresa = 1;
INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, nota_saida) VALUES (9001, 9001);
INSERT INTO talmo_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, tipo_documento, sequencial_nota, origem, modelo,
  especie, serie, numero_documento, situacao, forma_emissao, chave_acesso, id_entidade_dest, nome_dest, data_emissao,
  data_saida_entrada, valor_total, usuario_criacao, data_criacao)
SELECT 9001, 1, 1, 9001, 'F', 55, 'NFe', '1', 9001, 'P', 4,
       demonstracao.chave_acesso(50, current_date, '11.222.333/0001-81', 55, 1, 9001, 4, 10009001), 2, e.nome,
       localtimestamp(0), localtimestamp(0), 18450.00, 'DEMO', localtimestamp(0)
  FROM talmo_ven.entidade e WHERE e.id_entidade = 2;
