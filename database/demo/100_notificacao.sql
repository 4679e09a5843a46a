-- The slip e-mail process and its template; the finance addresses of the demo CTe's takers.
INSERT INTO talmo.processo_notificacao (id_processo_notificacao, descricao, remetente_default) VALUES
  (1, 'Boleto', 'cobranca@transportesdemo.com.br'),
  (2, 'Compras', 'compras@transportesdemo.com.br'),
  (3, 'Avisos', NULL);
INSERT INTO talmo.auto_texto (id_auto_texto, assunto, mensagem, id_processo_notificacao) VALUES
  (1, 'Boleto de cobrança - <CLIENTE_RAZAO_SOCIAL>',
   'Prezado cliente <CLIENTE_RAZAO_SOCIAL>,' || chr(10) || chr(10)
   || 'Segue(m) em anexo o(s) boleto(s) de cobrança: <LISTA_ANEXO>.' || chr(10) || chr(10)
   || 'Atenciosamente,' || chr(10) || 'Departamento Financeiro', 1),
  (2, 'Títulos em aberto', 'Prezado cliente, constam títulos em aberto em seu nome.', 1);
SELECT setval('talmo.sq_auto_texto', 2);
UPDATE talmo_fin.parametros SET enviar_email_boleto = 1, id_auto_texto = 1 WHERE codigo_empresa = 1;
INSERT INTO talmo_ven.entidade_email (id_entidade, tipo_mail, email) VALUES
  (2, 'FI', 'financeiro@boacarne.com.br'),
  (2, 'FI', 'contasapagar@boacarne.com.br'),
  (5, 'FI', 'financeiro@atacuri.com.br')
ON CONFLICT DO NOTHING;
