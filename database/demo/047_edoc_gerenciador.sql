-- The managers of company 1: the contingency reasons offered and electronic invoices in use.
UPDATE talmo_nfe.parametros
   SET edoc_motivos_contingencia = 'Falha de comunicação com a SEFAZ; Indisponibilidade do serviço de autorização; Queda de energia',
       qtd_dias_notificacao = 30
 WHERE codigo_empresa = 1;
UPDATE talmo_ven.parametros SET utiliza_nfe = 1 WHERE codigo_empresa = 1;
