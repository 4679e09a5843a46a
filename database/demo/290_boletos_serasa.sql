-- The slip tabs: title 29001 "290/1" of customer 3 with one stored slip (a small PDF), and one credit-bureau
-- (PEFIN) item of that title with a slip notice ("B") in batch 29001, closed, remittance "REM-29001".
INSERT INTO talmo_fin.titulo_receber (sequencial_titulo_receber, codigo_cliente, codigo_empresa, codigo_empresa_local,
  data_emissao, data_vencimento_original, data_vencimento, valor, numero_titulo, multa, mora_diaria, origem,
  codigo_banco, id_especie_cobranca, sequencial_conta_corrente, sequencial_especie_titulo, situacao_aprovacao,
  codigo_indice, codigo_empenho, numero_titulo_banco)
VALUES (29001, 3, 1, 1, current_date - 30, current_date + 10, current_date + 10, 290.00, '290/1', 2, 0.20, 'M', 341,
        341, 341, 1, 'A', 1, 3101, '12342901');
INSERT INTO talmo_fin.titulo_receber_boleto (id_titulo_receber_boleto, sequencial_titulo_receber, nome_arquivo,
  boleto_impresso, origem, valor_boleto, usuario_criacao, data_criacao, justificativa)
VALUES (29001, 29001, 'Tit12342901290-1' || to_char(localtimestamp - interval '5 days', 'DDMMYYYYHH24MISS') || '.pdf',
        decode('JVBERi0xLjQKMSAwIG9iago8PCAvVHlwZSAvQ2F0YWxvZyAvUGFnZXMgMiAwIFIgPj4KZW5kb2JqCjIgMCBvYmoKPDwgL1R5cGUgL1BhZ2VzIC9LaWRzIFszIDAgUl0gL0NvdW50IDEgPj4KZW5kb2JqCjMgMCBvYmoKPDwgL1R5cGUgL1BhZ2UgL1BhcmVudCAyIDAgUiAvTWVkaWFCb3ggWzAgMCA1OTUgODQyXSAvQ29udGVudHMgNCAwIFIgL1Jlc291cmNlcyA8PCAvRm9udCA8PCAvRjEgNSAwIFIgPj4gPj4gPj4KZW5kb2JqCjQgMCBvYmoKPDwgL0xlbmd0aCA2MCA+PgpzdHJlYW0KQlQgL0YxIDE4IFRmIDcyIDc2MCBUZCAoQm9sZXRvIGFudGlnbyBkbyB0aXR1bG8gMjAwMDEpIFRqIEVUCmVuZHN0cmVhbQplbmRvYmoKNSAwIG9iago8PCAvVHlwZSAvRm9udCAvU3VidHlwZSAvVHlwZTEgL0Jhc2VGb250IC9IZWx2ZXRpY2EgPj4KZW5kb2JqCnhyZWYKMCA2CjAwMDAwMDAwMDAgNjU1MzUgZiAKMDAwMDAwMDAwOSAwMDAwMCBuIAowMDAwMDAwMDU4IDAwMDAwIG4gCjAwMDAwMDAxMTUgMDAwMDAgbiAKMDAwMDAwMDI0MSAwMDAwMCBuIAowMDAwMDAwMzUxIDAwMDAwIG4gCnRyYWlsZXIKPDwgL1NpemUgNiAvUm9vdCAxIDAgUiA+PgpzdGFydHhyZWYKNDIxCiUlRU9GCg==', 'base64'),
        'M', 290.00, 'DEMO', localtimestamp(0) - interval '5 days', NULL);
SELECT setval('talmo_fin.sq_titulo_receber_boleto',
              greatest((SELECT max(id_titulo_receber_boleto) FROM talmo_fin.titulo_receber_boleto), 1));

INSERT INTO talmo_fin.serasa_pefin (id_serasa_pefin, codigo_empresa, data_fechamento, usuario_fechamento,
  numero_remessa)
VALUES (29001, 1, localtimestamp(0) - interval '2 days', 'DEMO', 'REM-29001');
INSERT INTO talmo_fin.serasa_pefin_item (id_serasa_pefin_item, sequencial_titulo_receber, codigo_empresa,
  id_serasa_pefin, indicador_tipo_comunicado, data_base, data_emissao, data_vencimento, valor_boleto,
  id_especie_cobranca, numero_titulo, numero_titulo_banco)
VALUES (29001, 29001, 1, 29001, 'B', current_date, current_date, current_date + 15, 305.50, 341, '290/1-P', NULL);
INSERT INTO talmo_fin.serasa_pefin_item_documento (id_serasa_pefin_item_documento, id_serasa_pefin_item,
  sequencial_titulo_receber)
VALUES (29001, 29001, 29001);
SELECT setval('talmo_fin.sq_serasa_pefin', 29001);
SELECT setval('talmo_fin.sq_serasa_pefin_item',
              greatest((SELECT max(id_serasa_pefin_item) FROM talmo_fin.serasa_pefin_item), 1));
SELECT setval('talmo_fin.sq_serasa_pefin_item_documento', 29001);
