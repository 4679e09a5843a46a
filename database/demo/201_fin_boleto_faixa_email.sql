-- The own-number range warning and the slip e-mail of the demo: Bradesco (237) numbered per account at 90 of a
-- range ending at 100, warned 10 numbers before its end; Banco do Brasil (1) numbered per bank, at the end of its
-- account's range; customer 2 with two financial addresses and one of purchases, customer 3 with none; the
-- company's slip e-mail template naming the invoice in its subject.
INSERT INTO talmo_fin.agencia (sequencial_agencia, codigo_banco, numero_agencia, nome_agencia, digito_agencia)
VALUES (237, 237, '1234', 'BRADESCO CAMPO GRANDE', '5');
INSERT INTO talmo_fin.conta_corrente (sequencial_conta_corrente, codigo_empresa, codigo_banco, sequencial_agencia,
  numero_conta, nome_conta, ativa, digito, nome, codigo_cedente, digito_cedente, numero_boleto, nosso_numero_ini,
  nosso_numero_fim, quantidade_resta_msg, flag_mensagem)
VALUES (237, 1, 237, 237, '0012345', 'COBRANCA BRADESCO', 'S', '6', 'TRANSPORTES DEMONSTRACAO LTDA', '12345', '6', 90,
        1, 100, 10, 1);
UPDATE talmo_fin.banco SET tipo_numeracao_boleto = 'C', sequencial_conta_corrente = 237 WHERE codigo_banco = 237;
UPDATE talmo_fin.banco SET tipo_numeracao_boleto = 'B', numero_boleto = 500 WHERE codigo_banco = 1;
UPDATE talmo_fin.conta_corrente SET digito = '6', nosso_numero_ini = 1, nosso_numero_fim = 500, flag_mensagem = 1,
  quantidade_resta_msg = 20
 WHERE sequencial_conta_corrente = 1;

INSERT INTO talmo_ven.entidade_email (id_entidade, tipo_mail, email) VALUES (2, 'CP', 'compras@boacarne.com.br')
ON CONFLICT DO NOTHING;
INSERT INTO talmo.auto_texto (id_auto_texto, assunto, mensagem, id_processo_notificacao) VALUES
  (3, 'Boleto da nota <TITULO_NUMERO_NOTA> - <CLIENTE_RAZAO_SOCIAL>',
   'Prezado cliente <CLIENTE_RAZAO_SOCIAL>,' || chr(10) || chr(10)
   || 'Segue em anexo o boleto da nota <TITULO_NUMERO_NOTA>, vencimento <TITULO_DATA_VENCIMENTO>: <LISTA_ANEXO>.'
   || chr(10) || 'Títulos em atraso: <CLIENTE_LISTA_ATRASADOS> <CLIENTE_TOTAL_ATRASADOS>' || chr(10) || chr(10)
   || 'Atenciosamente,' || chr(10) || 'Departamento Financeiro', 1);
SELECT setval('talmo.sq_auto_texto', 3);
UPDATE talmo_fin.parametros SET enviar_email_boleto = 1, id_auto_texto = 3 WHERE codigo_empresa = 1;
