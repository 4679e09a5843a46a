-- Transport-document printing: a declaration for the CTe of the demo taker (FRIGORIFICO BOA CARNE, the
-- sender and taker of most demo CTe), a stored report through a data query that reads selection list 17,
-- in a folder whose group has the user who made the database; the trip CTe 1009 sub-contracted to the
-- carrier INTERTRANS with a freight letter; and a fuel order of the trip of CTe 1008 and 1009.

INSERT INTO talmo.grupo_documento (id_grupo_documento, descricao) VALUES (1, 'DOCUMENTOS DE TRANSPORTE');
INSERT INTO talmo.grupo_documento_pasta (id_grupo_documento_pasta, id_grupo_documento, descricao)
VALUES (1, 1, 'DECLARAÇÕES');
INSERT INTO talmo.grupo_documento_usuario (id_grupo_documento, usuario) VALUES (1, upper(session_user::text));

INSERT INTO talmo.modelo_documento (id_modelo_documento, descricao, tipo, nome_arquivo, modelo, id_grupo_documento_pasta)
VALUES (1, 'DECLARAÇÃO DE TRANSPORTE', 'R', 'declaracao_transporte', convert_to($json${
  "format": "report", "version": 1, "name": "DECLARAÇÃO DE TRANSPORTE", "title": "Declaração de Transporte",
  "dataset": "CTE",
  "page": {"paper": "A4", "orientation": "portrait", "margins": {"left": 20, "top": 20, "right": 20, "bottom": 20}},
  "bands": {
    "title": {"name": "Titulo", "height": 20, "items": [
      {"type": "label", "name": "lblTitulo", "left": 0, "top": 2, "width": 170, "height": 10, "align": "center",
       "font": {"family": "DejaVu Sans", "size": 14, "bold": true}, "text": "DECLARAÇÃO DE TRANSPORTE"}]},
    "detail": {"name": "Detalhe", "height": 110, "items": [
      {"type": "label", "name": "lblCte", "left": 0, "top": 0, "width": 40, "height": 6,
       "font": {"family": "DejaVu Sans", "size": 10, "bold": true}, "text": "CT-e / Série:"},
      {"type": "text", "name": "txtNumero", "left": 42, "top": 0, "width": 40, "height": 6,
       "font": {"family": "DejaVu Sans", "size": 10}, "field": "NUMERO_SERIE"},
      {"type": "label", "name": "lblEmissao", "left": 90, "top": 0, "width": 30, "height": 6,
       "font": {"family": "DejaVu Sans", "size": 10, "bold": true}, "text": "Emissão:"},
      {"type": "text", "name": "txtEmissao", "left": 122, "top": 0, "width": 48, "height": 6,
       "font": {"family": "DejaVu Sans", "size": 10}, "field": "DATA_EMISSAO"},
      {"type": "label", "name": "lblRemetente", "left": 0, "top": 8, "width": 40, "height": 6,
       "font": {"family": "DejaVu Sans", "size": 10, "bold": true}, "text": "Remetente:"},
      {"type": "text", "name": "txtRemetente", "left": 42, "top": 8, "width": 128, "height": 6,
       "font": {"family": "DejaVu Sans", "size": 10}, "field": "REMETENTE_RAZAO_SOCIAL"},
      {"type": "label", "name": "lblDestinatario", "left": 0, "top": 16, "width": 40, "height": 6,
       "font": {"family": "DejaVu Sans", "size": 10, "bold": true}, "text": "Destinatário:"},
      {"type": "text", "name": "txtDestinatario", "left": 42, "top": 16, "width": 128, "height": 6,
       "font": {"family": "DejaVu Sans", "size": 10}, "field": "DESTINATARIO_RAZAO_SOCIAL"},
      {"type": "label", "name": "lblProduto", "left": 0, "top": 24, "width": 40, "height": 6,
       "font": {"family": "DejaVu Sans", "size": 10, "bold": true}, "text": "Produto:"},
      {"type": "text", "name": "txtProduto", "left": 42, "top": 24, "width": 128, "height": 6,
       "font": {"family": "DejaVu Sans", "size": 10}, "field": "PRODUTO_PREDOMINANTE"},
      {"type": "label", "name": "lblValor", "left": 0, "top": 32, "width": 40, "height": 6,
       "font": {"family": "DejaVu Sans", "size": 10, "bold": true}, "text": "Valor da carga:"},
      {"type": "text", "name": "txtValor", "left": 42, "top": 32, "width": 60, "height": 6,
       "font": {"family": "DejaVu Sans", "size": 10}, "field": "VALOR_TOTAL_CARGA", "displayFormat": "#,##0.00"},
      {"type": "memo", "name": "memoDeclaracao", "left": 0, "top": 46, "width": 170, "height": 40,
       "font": {"family": "DejaVu Sans", "size": 10}, "align": "justify", "field": "DECLARACAO", "wordWrap": true},
      {"type": "label", "name": "lblAssinatura", "left": 50, "top": 100, "width": 70, "height": 6, "align": "center",
       "font": {"family": "DejaVu Sans", "size": 9}, "text": "Assinatura do transportador"}]}
  }
}$json$, 'UTF8'), 1);

INSERT INTO talmo.modelo_documento_query (id_modelo_documento_query, id_modelo_documento, nome, comando_sql, pesquisa)
VALUES (1, 1, 'CTE', $sql$SELECT C.NUMERO_DOCUMENTO || ' / ' || C.SERIE NUMERO_SERIE,
       TO_CHAR(C.DATA_EMISSAO, 'DD/MM/YYYY') DATA_EMISSAO,
       C.REMETENTE_RAZAO_SOCIAL,
       C.DESTINATARIO_RAZAO_SOCIAL,
       C.PRODUTO_PREDOMINANTE,
       C.VALOR_TOTAL_CARGA,
       'Declaramos, para os devidos fins, que a carga de ' || C.PRODUTO_PREDOMINANTE || ' descrita no CT-e '
         || C.NUMERO_DOCUMENTO || ' foi recebida de ' || C.REMETENTE_RAZAO_SOCIAL || ' e será entregue a '
         || C.DESTINATARIO_RAZAO_SOCIAL || ' nas condições em que foi carregada.' DECLARACAO
  FROM TALMO_FIS.CTE C
 WHERE C.ID_CTE IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 17)$sql$, 0);

INSERT INTO talmo_ven.documentos_transportadora (id_documentos_transportadora, codigo_empresa, id_entidade,
  id_modelo_documento)
VALUES (1, 1, 2, 1);

-- The trip CTe 1009 sub-contracted to INTERTRANS, and its freight letter.
UPDATE talmo_fis.cte SET subcontratado_id_entidade = 11 WHERE id_cte = 9;
INSERT INTO talmo_fis.cte_carta_frete (sequencial_carta_frete, id_cte, numero_carta_frete, data_emissao,
  valor_carta_frete, observacao)
VALUES (2, 9, 5002, current_date, 1850.00, 'Frete da transportadora sub-contratada para a entrega.');

INSERT INTO talmo_fis.cte_viagem_abastecimento (id_cte_viagem_abastecimento, id_cte_viagem, data_abastecimento,
  posto_id_entidade, completar_tanque, quantidade, observacao)
VALUES (1, 1, current_date, NULL, 0, 350.000, 'Abastecimento na saída de Dourados.');

SELECT setval('talmo.sq_grupo_documento', 1), setval('talmo.sq_grupo_documento_pasta', 1),
       setval('talmo.sq_modelo_documento', 1), setval('talmo.sq_modelo_documento_query', 1),
       setval('talmo_ven.sq_documentos_transportadora', 1), setval('talmo_fis.sq_cte_viagem_abastecimento', 1);
