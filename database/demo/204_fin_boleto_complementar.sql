-- The complementary and substitute slips: title 123/2 of customer 3 has a stored slip (a new slip of it is made
-- through a new title); 123/3 of the same customer, company and species is taken, so the proposal is 123/4.
INSERT INTO talmo_fin.titulo_receber (sequencial_titulo_receber, codigo_cliente, codigo_empresa, codigo_empresa_local,
  data_emissao, data_vencimento_original, data_vencimento, valor, numero_titulo, multa, mora_diaria, origem,
  codigo_banco, id_especie_cobranca, sequencial_conta_corrente, sequencial_especie_titulo, situacao_aprovacao,
  codigo_indice, codigo_empenho, numero_titulo_banco)
VALUES (20041, 3, 1, 1, current_date - 40, current_date - 10, current_date - 10, 640.00, '123/2', 2, 0.20, 'M', 341,
        341, 341, 1, 'A', 1, 3101, '12340001'),
       (20042, 3, 1, 1, current_date - 40, current_date + 20, current_date + 20, 640.00, '123/3', 2, 0.20, 'M', 341,
        341, 341, 1, 'A', 1, 3101, NULL);
INSERT INTO talmo_fin.titulo_receber_boleto (id_titulo_receber_boleto, sequencial_titulo_receber, nome_arquivo,
  boleto_impresso, origem, valor_boleto, usuario_criacao, data_criacao, justificativa)
VALUES (20041, 20041, 'Tit12340001123-2' || to_char(localtimestamp - interval '10 days', 'DDMMYYYYHH24MISS') || '.pdf',
        decode('JVBERi0xLjQKMSAwIG9iago8PCAvVHlwZSAvQ2F0YWxvZyAvUGFnZXMgMiAwIFIgPj4KZW5kb2JqCjIgMCBvYmoKPDwgL1R5cGUgL1BhZ2VzIC9LaWRzIFszIDAgUl0gL0NvdW50IDEgPj4KZW5kb2JqCjMgMCBvYmoKPDwgL1R5cGUgL1BhZ2UgL1BhcmVudCAyIDAgUiAvTWVkaWFCb3ggWzAgMCA1OTUgODQyXSAvQ29udGVudHMgNCAwIFIgL1Jlc291cmNlcyA8PCAvRm9udCA8PCAvRjEgNSAwIFIgPj4gPj4gPj4KZW5kb2JqCjQgMCBvYmoKPDwgL0xlbmd0aCA2MCA+PgpzdHJlYW0KQlQgL0YxIDE4IFRmIDcyIDc2MCBUZCAoQm9sZXRvIGFudGlnbyBkbyB0aXR1bG8gMjAwMDEpIFRqIEVUCmVuZHN0cmVhbQplbmRvYmoKNSAwIG9iago8PCAvVHlwZSAvRm9udCAvU3VidHlwZSAvVHlwZTEgL0Jhc2VGb250IC9IZWx2ZXRpY2EgPj4KZW5kb2JqCnhyZWYKMCA2CjAwMDAwMDAwMDAgNjU1MzUgZiAKMDAwMDAwMDAwOSAwMDAwMCBuIAowMDAwMDAwMDU4IDAwMDAwIG4gCjAwMDAwMDAxMTUgMDAwMDAgbiAKMDAwMDAwMDI0MSAwMDAwMCBuIAowMDAwMDAwMzUxIDAwMDAwIG4gCnRyYWlsZXIKPDwgL1NpemUgNiAvUm9vdCAxIDAgUiA+PgpzdGFydHhyZWYKNDIxCiUlRU9GCg==', 'base64'),
        'M', 640.00, 'DEMO', localtimestamp(0) - interval '10 days', NULL);
SELECT setval('talmo_fin.sq_titulo_receber_boleto',
              greatest((SELECT max(id_titulo_receber_boleto) FROM talmo_fin.titulo_receber_boleto), 1));
