-- Shipment 5301 of two authorised notes (copies of the demo sale) for the carrier e-mail and the customer's
-- expedition file; one layout of each file kind, the templates and process 7 of the queue.
INSERT INTO talmo.processo_notificacao (id_processo_notificacao, descricao, remetente_default) VALUES
  (7, 'Arquivo da Expedição', 'expedicao@transportesdemo.com.br'),
  (5301, 'E-mail da Transportadora', 'faturamento@transportesdemo.com.br');

INSERT INTO talmo.auto_texto (id_auto_texto, assunto, mensagem, id_processo_notificacao) VALUES
  (5301, 'Romaneio <SEQUENCIAL_ROMANEIO> - <razao_social_empresa>',
   E'Prezados <razao_social_transportadora>,\r\n\r\nSeguem as notas do romaneio <sequencial_romaneio>, veículo <PLACA_VEICULO>:\r\n\r\n<lista_dados_notas>\r\nAtenciosamente,\r\n<razao_social_empresa>',
   5301),
  (5302, 'Arquivo da Expedição do pedido <NUMERO_PEDIDO>',
   E'Segue em anexo o arquivo da expedição do pedido <numero_pedido>.', 7);

UPDATE talmo_fis.empresa SET mail_faturamento_saida = 'faturamento@transportesdemo.com.br' WHERE codigo_empresa = 1;
UPDATE talmo_ven.parametros SET id_auto_texto_exped_fat_email = 5302 WHERE codigo_empresa = 1;

-- The carrier of the shipment, flagged, with two addresses.
UPDATE talmo_ven.transportadora SET enviar_email_transportadora = 1, id_auto_texto = 5301,
       razao_social = 'TRANSPORTES PANTANAL LTDA' WHERE id_entidade = 10;
INSERT INTO talmo_ven.entidade_email (id_entidade, tipo_mail, email) VALUES (10, 'TR', 'logistica@pantanal.com.br');

SELECT demonstracao.copiar_nfe(2001, 5301, 5301);
SELECT demonstracao.copiar_nfe(2001, 5302, 5302);
INSERT INTO talmo_ven.romaneio (sequencial_romaneio, codigo_empresa, id_transportadora, codigo_veiculo, data_romaneio)
  VALUES (5301, 1, 10, 101, TIMESTAMP '2026-12-01 08:00:00');
UPDATE talmo_mat.nota_saida SET sequencial_romaneio = 5301, id_transportadora = 10, peso_bruto = 1250.5, valor_total = 10000
 WHERE id_nota_fiscal IN (5301, 5302);
UPDATE talmo_nfe.nota_fiscal N
   SET situacao = 'A', numero_protocolo = '150260000005301', data_autorizacao = N.data_emissao,
       arquivo_nfe = '<?xml version="1.0" encoding="UTF-8"?><nfeProc xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00">'
         || '<NFe><infNFe Id="NFe' || N.chave_acesso || '" versao="4.00"><ide><natOp>VENDA DE MERCADORIA</natOp><serie>1</serie>'
         || '<nNF>' || N.numero_documento || '</nNF><dhEmi>2026-12-01T09:30:00-04:00</dhEmi><tpNF>1</tpNF><tpAmb>2</tpAmb></ide>'
         || '<emit><CNPJ>11222333000181</CNPJ><xNome>TRANSPORTES DEMONSTRACAO LTDA</xNome></emit>'
         || '<dest><CNPJ>24567890000186</CNPJ><xNome>FRIGORIFICO BOA CARNE S/A</xNome></dest>'
         || '<det nItem="1"><prod><cProd>1001</cProd><xProd>CARNE BOVINA CONGELADA</xProd><qCom>1000.0000</qCom>'
         || '<vProd>10000.00</vProd></prod></det><total><ICMSTot><vNF>10000.00</vNF></ICMSTot></total></infNFe></NFe>'
         || '<protNFe versao="4.00"><infProt><chNFe>' || N.chave_acesso || '</chNFe><cStat>100</cStat>'
         || '<nProt>150260000005301</nProt></infProt></protNFe></nfeProc>'
 WHERE id_nota_fiscal IN (5301, 5302);

-- The fields of the expedition data and one layout of each kind.
INSERT INTO talmo_ven.exp_expedicao_campos (campo, descricao, permite_edicao) VALUES
  ('NUMERO_NOTA', 'Nota', 0),
  ('CHAVE_ACESSO', 'Chave de Acesso', 0),
  ('DATA_EMISSAO', 'Data Emissão', 1),
  ('CNPJ_DESTINATARIO', 'CNPJ', 1),
  ('CODIGO_MATERIAL', 'Código Material', 1),
  ('DESCRICAO_MATERIAL', 'Descrição', 1),
  ('LOTE', 'Lote', 1),
  ('QUANTIDADE', 'Quantidade', 1),
  ('PESO_LIQUIDO', 'Peso Líquido', 1),
  ('DATA_PRODUCAO', 'Data Produção', 1),
  ('HORA_LEITURA', 'Hora Leitura', 1);

INSERT INTO talmo_ven.layout_arquivo_exp_rec (id_layout_arquivo_exp_rec, descricao, formato, ativo, expedicao) VALUES
  (5301, 'EXPEDIÇÃO POSIÇÕES FIXAS', 'F', 1, 1),
  (5302, 'EXPEDIÇÃO PONTO E VÍRGULA', 'P', 1, 1),
  (5303, 'EXPEDIÇÃO BARRA VERTICAL', 'I', 1, 1),
  (5304, 'EXPEDIÇÃO VÍRGULA', 'T', 1, 1),
  (5305, 'EXPEDIÇÃO PLANILHA', 'E', 1, 1),
  (5306, 'EXPEDIÇÃO JSON', 'J', 1, 1),
  (5307, 'RECEPÇÃO', 'P', 1, 0),
  (5308, 'EXPEDIÇÃO ANTIGA', 'P', 0, 1);
INSERT INTO talmo_ven.layout_exp_rec_campos (id_layout_exp_rec_campos, id_layout_arquivo_exp_rec, campo, formato, ordem)
SELECT nextval('talmo_ven.sq_layout_exp_rec_campos'), l.id, c.campo, c.formato, c.ordem
  FROM (VALUES (5301), (5302), (5303), (5304), (5305), (5306), (5307), (5308)) l (id)
 CROSS JOIN (VALUES ('NUMERO_NOTA', '000000000', 1),
                    ('DATA_EMISSAO', 'YYYYMMDD', 2),
                    ('LOTE', 'XXXXXXXXXX', 3),
                    ('DESCRICAO_MATERIAL', 'XXXXXXXXXXXXXXXXXXXXXXXXX', 4),
                    ('PESO_LIQUIDO', '99999,999', 5),
                    ('HORA_LEITURA', 'HH24:MI', 6)) c (campo, formato, ordem);

-- The expedition readings of the two notes: two boxes each.
INSERT INTO talmo_ven.expedicao_leitura (id_expedicao_leitura, id_nota_fiscal, codigo_material, descricao_material, lote,
                                         quantidade, peso_liquido, data_producao, data_leitura) VALUES
  (5301, 5301, 1001, 'CARNE BOVINA CONGELADA', 'L2026-1130', 1, 25.35, DATE '2026-11-30', TIMESTAMP '2026-12-01 07:41:10'),
  (5302, 5301, 1001, 'CARNE BOVINA CONGELADA', 'L2026-1130', 1, 24.9, DATE '2026-11-30', TIMESTAMP '2026-12-01 07:42:55'),
  (5303, 5302, 1002, 'COSTELA BOVINA RESFRIADA', 'L2026-1129', 1, 18.075, DATE '2026-11-29', TIMESTAMP '2026-12-01 07:50:00'),
  (5304, 5302, 1002, 'COSTELA BOVINA RESFRIADA', 'L2026-1129', 1, 17.5, DATE '2026-11-29', TIMESTAMP '2026-12-01 07:51:30'),
-- and of the sale notes of shipments 2001 and 2011, so that their send ends with the expedition file queued
  (5305, 2001, 1001, 'CARNE BOVINA CONGELADA', 'L2026-1201', 1, 25.1, DATE '2026-12-01', TIMESTAMP '2026-12-01 09:10:00'),
  (5306, 2011, 1001, 'CARNE BOVINA CONGELADA', 'L2026-1201', 1, 24.7, DATE '2026-12-01', TIMESTAMP '2026-12-01 09:12:30');

-- The customers: Boa Carne (the notes' destination) wants the ";" file; the others point at the other layouts.
UPDATE talmo_fin.cliente SET enviar_arquivo_expedicao_email = 1, id_layout_arquivo_exp_rec = 5302 WHERE id_entidade = 2;
UPDATE talmo_fin.cliente SET enviar_arquivo_expedicao_email = 1, id_layout_arquivo_exp_rec = 5305 WHERE id_entidade = 3;
UPDATE talmo_fin.cliente SET enviar_arquivo_expedicao_email = 1, id_layout_arquivo_exp_rec = 5306 WHERE id_entidade = 4;
UPDATE talmo_fin.cliente SET enviar_arquivo_expedicao_email = 0, id_layout_arquivo_exp_rec = 5308 WHERE id_entidade = 5;
