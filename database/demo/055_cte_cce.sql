-- Correction letters of the demo: company 1's condition-of-use text as the published event schema
-- requires it (accented form), the demo user's right to register letters, the correctable-field catalogue
-- (simple groups "Transporte", "Observação" and "Impostos", one field no longer sent to the authority, one
-- field that requires another group), and three letters of the authorised CTe 1004: one registered and
-- e-mailed, one registered and never e-mailed, one whose transmission failed (event 0, no protocol).

UPDATE talmo_ven.parametros
   SET cte_cce_condicao_uso = 'A Carta de Correção é disciplinada pelo Art. 58-B do CONVÊNIO/SINIEF 06/89: Fica permitida a '
  || 'utilização de carta de correção, para regularização de erro ocorrido na emissão de documentos '
  || 'fiscais relativos à prestação de serviço de transporte, desde que o erro não esteja relacionado '
  || 'com: I - as variáveis que determinam o valor do imposto tais como: base de cálculo, alíquota, '
  || 'diferença de preço, quantidade, valor da prestação;II - a correção de dados cadastrais que '
  || 'implique mudança do emitente, tomador, remetente ou do destinatário;III - a data de emissão ou '
  || 'de saída.'
 WHERE codigo_empresa = 1;

INSERT INTO talmo_ven.parametros_usuario_cce_cte (codigo_empresa, usuario) VALUES (1, upper(session_user::text));

INSERT INTO talmo_fis.tag_cce_cte (id_tag_cce_cte, grupo_sefaz, grupo_cte, campo_sefaz, campo_cte, tipo, descricao,
  data_fim_vigencia, existe_dependecia_grupo_cte, nome_grupo_cte_dependencia)
VALUES (1, 'infCarga', 'Transporte', 'proPred', 'PRODUTO_PREDOMINANTE', 'C', 'Produto Predominante', NULL, 0, NULL),
       (2, 'infCarga', 'Transporte', 'xOutCat', 'PRODUTO_PREDOMINANTE', 'C', 'Outras Características da Carga',
        date '2019-12-31', 0, NULL),
       (3, 'compl', 'Observação', 'xObs', 'OBSERVACOES_GERAIS', 'C', 'Observações Gerais', NULL, 0, NULL),
       (4, 'imp', 'Impostos', 'infAdFisco', 'OBSERVACOES_FISCO', 'C', 'Informações Adicionais do Fisco', NULL, 1,
        'Observação');

-- The order categories: the road freight goes to the fiscal books (no period of the demo is closed).
INSERT INTO talmo_ven.categoria_pedido (sequencial_categoria_pedido, descricao, livro_fiscal, contabilizar)
VALUES (1, 'VENDA DE FRETE', 1, 1), (2, 'FRETE SEM ESCRITURACAO', 0, 0);
UPDATE talmo_fis.categoria_cte SET sequencial_categoria_pedido = 1 WHERE id_categoria_cte = 1;

-- The taker of CTe 1004 (its sender) receives the letters.
INSERT INTO talmo_ven.entidade_email (id_entidade, tipo_mail, email)
VALUES (2, 'FA', 'fiscal@boacarne.com.br')
ON CONFLICT DO NOTHING;

INSERT INTO talmo_fis.cte_cce (id_cte_cce, id_cte, data_criacao, usuario_criacao, sequencial_evento, condicao_uso,
  numero_protocolo, data_registro_evento, tx2, data_ultimo_email, usuario_ultimo_email)
SELECT v.id_cte_cce, 4, current_date + v.criado, upper(session_user::text), v.evento, p.cte_cce_condicao_uso,
       v.protocolo, current_date + v.registrado, v.tx2, current_date + v.email,
       CASE WHEN v.email IS NOT NULL THEN upper(session_user::text) END
  FROM talmo_ven.parametros p
 CROSS JOIN (VALUES
   (1, 1, '150260000009001', time '09:10', time '09:12', time '09:13', 'CCE 1 DO CTE 1004'),
   (2, 2, '150260000009002', time '10:20', time '10:21', NULL::time, 'CCE 2 DO CTE 1004'),
   (3, 0, NULL, time '11:30', NULL::time, NULL::time, NULL))
   AS v (id_cte_cce, evento, protocolo, criado, registrado, email, tx2)
 WHERE p.codigo_empresa = 1;

INSERT INTO talmo_fis.cte_cce_item (id_cte_cce_item, id_cte_cce, id_tag_cce_cte, valor_alterado,
  numero_item_alterado, id_item_alterado, valor_old, envia_tag_sefaz)
VALUES (1, 1, 1, 'CARNE BOVINA RESFRIADA EM CARCACA', 1, 0, 'CARNE BOVINA RESFRIADA', 1),
       (2, 1, 3, 'Entrega agendada com o recebedor.', 1, 0, NULL, 1),
       (3, 2, 3, 'Entrega agendada para o periodo da manha.', 1, 0, 'Entrega agendada com o recebedor.', 1),
       (4, 2, 4, 'Documento emitido nos termos do regulamento.', 1, 0, NULL, 1),
       (5, 3, 1, 'CARNE BOVINA RESFRIADA E CONGELADA', 1, 0, 'CARNE BOVINA RESFRIADA EM CARCACA', 1);

SELECT setval('talmo_fis.sq_cte_cce', 3), setval('talmo_fis.sq_cte_cce_item', 5);
