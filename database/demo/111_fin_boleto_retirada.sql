-- The withdrawal instruction of the slip tabs: kind 9 asks the bank to take a title back, company 1's sales
-- parameters name it, and title 11101 "111/1" of customer 3 (one stored slip, no receipt) carries it, so its
-- "Substituir" opens the substitute slip window. Title 11102 "112/1" is the same but 200,00 of it was received
-- at the bank, so its "Complementar" opens the complementary slip window for the rest.
INSERT INTO talmo_fin.instrucao_cobranca (codigo_instrucao_cobranca, descricao, campo_modificacao, complemento,
  tipo_complemento, atualiza_titulo, necessita_aprovacao, visivel_titulo_receber, gera_remessa) VALUES
  (9, 'PEDIDO DE BAIXA - RETIRADA DO BANCO', NULL, 0, NULL, 0, 0, 1, 1);
UPDATE talmo_ven.parametros SET codigo_instrucao_cancelamento = 9 WHERE codigo_empresa = 1;
INSERT INTO talmo_fin.titulo_receber (sequencial_titulo_receber, codigo_cliente, codigo_empresa, codigo_empresa_local,
  data_emissao, data_vencimento_original, data_vencimento, valor, numero_titulo, multa, mora_diaria, origem,
  codigo_banco, id_especie_cobranca, sequencial_conta_corrente, sequencial_especie_titulo, situacao_aprovacao,
  codigo_indice, codigo_empenho, numero_titulo_banco)
VALUES (11101, 3, 1, 1, current_date - 20, current_date + 5, current_date + 5, 480.00, '111/1', 2, 0.20, 'M', 1,
        1, 1, 1, 'A', 1, 3101, '11100001'),
       (11102, 3, 1, 1, current_date - 20, current_date + 5, current_date + 5, 480.00, '112/1', 2, 0.20, 'M', 1,
        1, 1, 1, 'A', 1, 3101, '11100002');
INSERT INTO talmo_fin.titulo_receber_boleto (id_titulo_receber_boleto, sequencial_titulo_receber, nome_arquivo,
  boleto_impresso, origem, valor_boleto, usuario_criacao, data_criacao, justificativa)
VALUES (11101, 11101, 'Tit11100001111-1' || to_char(localtimestamp - interval '3 days', 'DDMMYYYYHH24MISS') || '.pdf',
        decode('JVBERi0xLjQKMSAwIG9iago8PCAvVHlwZSAvQ2F0YWxvZyAvUGFnZXMgMiAwIFIgPj4KZW5kb2JqCjIgMCBvYmoKPDwgL1R5cGUgL1BhZ2VzIC9LaWRzIFszIDAgUl0gL0NvdW50IDEgPj4KZW5kb2JqCjMgMCBvYmoKPDwgL1R5cGUgL1BhZ2UgL1BhcmVudCAyIDAgUiAvTWVkaWFCb3ggWzAgMCA1OTUgODQyXSAvQ29udGVudHMgNCAwIFIgL1Jlc291cmNlcyA8PCAvRm9udCA8PCAvRjEgNSAwIFIgPj4gPj4gPj4KZW5kb2JqCjQgMCBvYmoKPDwgL0xlbmd0aCA2MCA+PgpzdHJlYW0KQlQgL0YxIDE4IFRmIDcyIDc2MCBUZCAoQm9sZXRvIGFudGlnbyBkbyB0aXR1bG8gMjAwMDEpIFRqIEVUCmVuZHN0cmVhbQplbmRvYmoKNSAwIG9iago8PCAvVHlwZSAvRm9udCAvU3VidHlwZSAvVHlwZTEgL0Jhc2VGb250IC9IZWx2ZXRpY2EgPj4KZW5kb2JqCnhyZWYKMCA2CjAwMDAwMDAwMDAgNjU1MzUgZiAKMDAwMDAwMDAwOSAwMDAwMCBuIAowMDAwMDAwMDU4IDAwMDAwIG4gCjAwMDAwMDAxMTUgMDAwMDAgbiAKMDAwMDAwMDI0MSAwMDAwMCBuIAowMDAwMDAwMzUxIDAwMDAwIG4gCnRyYWlsZXIKPDwgL1NpemUgNiAvUm9vdCAxIDAgUiA+PgpzdGFydHhyZWYKNDIxCiUlRU9GCg==', 'base64'),
        'M', 480.00, 'DEMO', localtimestamp(0) - interval '3 days', NULL);
INSERT INTO talmo_fin.titulo_receber_boleto (id_titulo_receber_boleto, sequencial_titulo_receber, nome_arquivo,
  boleto_impresso, origem, valor_boleto, usuario_criacao, data_criacao, justificativa)
SELECT 11102, 11102, 'Tit11100002112-1' || to_char(localtimestamp - interval '3 days', 'DDMMYYYYHH24MISS') || '.pdf',
       boleto_impresso, 'M', 480.00, 'DEMO', localtimestamp(0) - interval '3 days', NULL
  FROM talmo_fin.titulo_receber_boleto WHERE id_titulo_receber_boleto = 11101;
INSERT INTO talmo_fin.recebimento_titulo (sequencial_recebimento_titulo, sequencial_titulo_receber, moeda_recebimento,
  data_recebimento, codigo_tipo_baixa, valor_bruto, valor_liquido, usuario, data_criacao)
VALUES (11102, 11102, 1, current_date - 2, 'BC', 200.00, 200.00, 'DEMO', localtimestamp(0) - interval '2 days');
SELECT setval('talmo_fin.sq_titulo_receber_boleto',
              greatest((SELECT max(id_titulo_receber_boleto) FROM talmo_fin.titulo_receber_boleto), 1));
INSERT INTO talmo_fin.instrucao_titulo (sequencial_instrucao_receber, codigo_instrucao_cobranca,
  sequencial_titulo_receber, data, data_criacao, complemento, observacao)
VALUES (nextval('talmo_fin.sq_instrucao_titulo'), 9, 11101, current_date - 1, current_date - 1, '.',
        'Retirada do banco pedida para emitir o boleto substituto.'),
       (nextval('talmo_fin.sq_instrucao_titulo'), 9, 11102, current_date - 1, current_date - 1, '.',
        'Retirada do banco pedida para emitir o boleto complementar.');
