-- Bank slips of the demo company: Itaú (341) and Caixa (104) with an agency, an account and a collection
-- species "CO" each (Itaú agency 0810, account 53678, wallet 175, as the bank's published slip has them);
-- two invoices whose three titles get slips — invoice 5001 with two titles linked to it, invoice 5002 whose
-- title is linked only through the invoice's order — and title 20001 with two stored slips.

UPDATE talmo_fin.banco SET tipo_numeracao_boleto = 'C', numero_boleto = 0,
  local_pagamento = 'PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO', numero_documento_boleto = 'N',
  observacao_boleto = 'APÓS O VENCIMENTO COBRAR MULTA DE R$ <valor_multa>'
 WHERE codigo_banco = 341;
UPDATE talmo_fin.banco SET tipo_numeracao_boleto = 'B', numero_boleto = 100,
  local_pagamento = 'PREFERENCIALMENTE NAS CASAS LOTÉRICAS ATÉ O VALOR LIMITE',
  observacao_boleto = 'NÃO RECEBER APÓS 30 DIAS DO VENCIMENTO'
 WHERE codigo_banco = 104;
INSERT INTO talmo_fin.agencia (sequencial_agencia, codigo_banco, numero_agencia, nome_agencia, digito_agencia)
VALUES (341, 341, '0810', 'ITAU CAMPO GRANDE', NULL),
       (104, 104, '1234', 'CAIXA CAMPO GRANDE', '5');
INSERT INTO talmo_fin.conta_corrente (sequencial_conta_corrente, codigo_empresa, codigo_banco, sequencial_agencia,
  numero_conta, nome_conta, ativa, digito, nome, codigo_cedente, digito_cedente, aceite_cobranca,
  nosso_numero_ini, nosso_numero_fim, numero_boleto, flag_mensagem, quantidade_resta_msg, boleto_responsabilidade)
VALUES (341, 1, 341, 341, '53678', 'COBRANCA ITAU', 'S', '9', 'TRANSPORTES DEMONSTRACAO LTDA', '53678', '9', 'N',
        1, 99999999, 12345678, 1, 100, 'B'),
       (104, 1, 104, 104, '0012345', 'COBRANCA CAIXA', 'S', '6', 'TRANSPORTES DEMONSTRACAO LTDA', '123456', '0', 'N',
        1, 99999999, NULL, 0, 0, 'B');
UPDATE talmo_fin.banco SET sequencial_conta_corrente = codigo_banco WHERE codigo_banco IN (341, 104);

INSERT INTO talmo_fin.carteira (id_carteira, codigo_banco, codigo_carteira, descricao, carteira_impressao,
  especie_boleto, dias_protesto, tipo_cobranca)
VALUES (341, 341, '175', 'CARTEIRA 175 SEM REGISTRO', '175', 'DM', 0, 0),
       (104, 104, 'RG', 'COBRANCA REGISTRADA', 'RG', 'DM', 5, 1);
INSERT INTO talmo_fin.especie_cobranca (id_especie_cobranca, descricao, tipo, codigo_banco, percentual_mora_diaria,
  multa, id_carteira, codigo_carteira, valor_minimo, taxa_adicional, impressao_vencimento_fat,
  tipo_identificador_boleto, cobranca_registrada)
VALUES (341, 'COBRANCA ITAU', 'CO', 341, 0.0333, 2, 341, '175', 0, 0, NULL, 4, 1),
       (104, 'COBRANCA CAIXA', 'CO', 104, 0.0333, 2, 104, 'RG', 0, 0, NULL, 4, 1);

-- The two customers' addresses as their slips and duplicates print them (customer 3 is billed elsewhere).
UPDATE talmo_fin.cliente SET tipo_pessoa = 'J', inscricao_estadual = '283111222', endereco = 'AVENIDA AFONSO PENA',
  numero = '2200', bairro = 'CENTRO', cep = '79002-000'
 WHERE codigo_cliente = 2;
UPDATE talmo_fin.cliente SET tipo_pessoa = 'J', inscricao_estadual = 'ISENTO', endereco = 'RUA BARAO DE JAGUARA',
  numero = '1450', bairro = 'CENTRO', cep = '13010-000', endereco_cobranca = 'AVENIDA PAULISTA',
  numero_cobranca = '900', bairro_cobranca = 'BELA VISTA', cep_cobranca = '01310-100'
 WHERE codigo_cliente = 3;

-- The invoices, their orders and their titles.
INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, id_entidade)
VALUES (5001, 1, 5001, 2), (5002, 1, 5002, 3);
INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, especie, serie, data_emissao,
  sequencial_pedido, id_entidade, id_especie_cobranca, valor_total)
VALUES (5001, 1, 5001, 'NFE', '1', localtimestamp(0), 5001, 2, 341, 3000.00),
       (5002, 1, 5002, 'NFE', '1', localtimestamp(0), 5002, 3, 104, 2750.40);
INSERT INTO talmo_fin.titulo_receber (sequencial_titulo_receber, codigo_cliente, codigo_empresa, sequencial_nota_saida,
  data_emissao, data_vencimento_original, data_vencimento, valor, numero_titulo, multa, mora_diaria, desconto,
  data_desconto, origem, codigo_banco, id_especie_cobranca, sequencial_conta_corrente, sequencial_especie_titulo,
  numero_titulo_banco, situacao_aprovacao, codigo_indice)
VALUES (20001, 2, 1, 5001, current_date, current_date + 30, current_date + 30, 1500.00, '5001-1', 2, 0.50, 10.00,
        current_date + 20, 'F', 341, 341, 341, 1, '12345678', 'A', 1),
       (20002, 2, 1, 5001, current_date, current_date + 60, current_date + 60, 1500.00, '5001-2', 2, 0.50, 0, NULL,
        'F', 341, 341, 341, 1, NULL, 'A', 1),
       (20003, 3, 1, NULL, current_date, current_date + 45, current_date + 45, 1000.00, '5002-1', 2, 0.40, 0, NULL,
        'F', 104, 104, 104, 1, NULL, 'A', 1);
INSERT INTO talmo_fin.relacionamento_titulo_receber (id_relacionamento_titulo_receb, sequencial_titulo_receber,
  sequencial_pedido, sequencial_nota_saida)
VALUES (20001, 20001, 5001, 5001), (20002, 20002, 5001, 5001), (20003, 20003, 5002, NULL);

-- Title 20001's slips: the first made while invoicing, the newer one made again by hand.
INSERT INTO talmo_fin.titulo_receber_boleto (id_titulo_receber_boleto, sequencial_titulo_receber, nome_arquivo,
  boleto_impresso, origem, valor_boleto, usuario_criacao, data_criacao, linha_instrucao_1, mensagem_completa,
  justificativa)
VALUES (20001, 20001, 'Tit123456785001-1' || to_char(localtimestamp - interval '2 days', 'DDMMYYYYHH24MISS') || '.pdf',
        decode('JVBERi0xLjQKMSAwIG9iago8PCAvVHlwZSAvQ2F0YWxvZyAvUGFnZXMgMiAwIFIgPj4KZW5kb2JqCjIgMCBvYmoKPDwgL1R5cGUgL1BhZ2VzIC9LaWRzIFszIDAgUl0gL0NvdW50IDEgPj4KZW5kb2JqCjMgMCBvYmoKPDwgL1R5cGUgL1BhZ2UgL1BhcmVudCAyIDAgUiAvTWVkaWFCb3ggWzAgMCA1OTUgODQyXSAvQ29udGVudHMgNCAwIFIgL1Jlc291cmNlcyA8PCAvRm9udCA8PCAvRjEgNSAwIFIgPj4gPj4gPj4KZW5kb2JqCjQgMCBvYmoKPDwgL0xlbmd0aCA2MCA+PgpzdHJlYW0KQlQgL0YxIDE4IFRmIDcyIDc2MCBUZCAoQm9sZXRvIGFudGlnbyBkbyB0aXR1bG8gMjAwMDEpIFRqIEVUCmVuZHN0cmVhbQplbmRvYmoKNSAwIG9iago8PCAvVHlwZSAvRm9udCAvU3VidHlwZSAvVHlwZTEgL0Jhc2VGb250IC9IZWx2ZXRpY2EgPj4KZW5kb2JqCnhyZWYKMCA2CjAwMDAwMDAwMDAgNjU1MzUgZiAKMDAwMDAwMDAwOSAwMDAwMCBuIAowMDAwMDAwMDU4IDAwMDAwIG4gCjAwMDAwMDAxMTUgMDAwMDAgbiAKMDAwMDAwMDI0MSAwMDAwMCBuIAowMDAwMDAwMzUxIDAwMDAwIG4gCnRyYWlsZXIKPDwgL1NpemUgNiAvUm9vdCAxIDAgUiA+PgpzdGFydHhyZWYKNDIxCiUlRU9GCg==', 'base64'),
        'A', 1500.00, 'DEMO', localtimestamp(0) - interval '2 days', 'APÓS O VENCIMENTO COBRAR MULTA DE R$ 30,00',
        'APÓS O VENCIMENTO COBRAR MULTA DE R$ 30,00' || chr(13) || chr(10), NULL),
       (20002, 20001, 'Tit123456785001-1' || to_char(localtimestamp - interval '1 hour', 'DDMMYYYYHH24MISS') || '.pdf',
        decode('JVBERi0xLjQKMSAwIG9iago8PCAvVHlwZSAvQ2F0YWxvZyAvUGFnZXMgMiAwIFIgPj4KZW5kb2JqCjIgMCBvYmoKPDwgL1R5cGUgL1BhZ2VzIC9LaWRzIFszIDAgUl0gL0NvdW50IDEgPj4KZW5kb2JqCjMgMCBvYmoKPDwgL1R5cGUgL1BhZ2UgL1BhcmVudCAyIDAgUiAvTWVkaWFCb3ggWzAgMCA1OTUgODQyXSAvQ29udGVudHMgNCAwIFIgL1Jlc291cmNlcyA8PCAvRm9udCA8PCAvRjEgNSAwIFIgPj4gPj4gPj4KZW5kb2JqCjQgMCBvYmoKPDwgL0xlbmd0aCA1OSA+PgpzdHJlYW0KQlQgL0YxIDE4IFRmIDcyIDc2MCBUZCAoQm9sZXRvIGF0dWFsIGRvIHRpdHVsbyAyMDAwMSkgVGogRVQKZW5kc3RyZWFtCmVuZG9iago1IDAgb2JqCjw8IC9UeXBlIC9Gb250IC9TdWJ0eXBlIC9UeXBlMSAvQmFzZUZvbnQgL0hlbHZldGljYSA+PgplbmRvYmoKeHJlZgowIDYKMDAwMDAwMDAwMCA2NTUzNSBmIAowMDAwMDAwMDA5IDAwMDAwIG4gCjAwMDAwMDAwNTggMDAwMDAgbiAKMDAwMDAwMDExNSAwMDAwMCBuIAowMDAwMDAwMjQxIDAwMDAwIG4gCjAwMDAwMDAzNTAgMDAwMDAgbiAKdHJhaWxlcgo8PCAvU2l6ZSA2IC9Sb290IDEgMCBSID4+CnN0YXJ0eHJlZgo0MjAKJSVFT0YK', 'base64'),
        'M', 1500.00, 'DEMO', localtimestamp(0) - interval '1 hour', 'APÓS O VENCIMENTO COBRAR MULTA DE R$ 30,00',
        'APÓS O VENCIMENTO COBRAR MULTA DE R$ 30,00' || chr(13) || chr(10), 'Cliente pediu nova via');
SELECT setval('talmo_fin.sq_titulo_receber_boleto',
              greatest((SELECT max(id_titulo_receber_boleto) FROM talmo_fin.titulo_receber_boleto), 1));
