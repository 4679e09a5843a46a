-- The demo insurer endorses through the insurer stand-in ./run starts (servicos-demo, with this login; alone,
-- the fake insurer's runner with FAKE_INSURER_SENHA); a second insurer does not use the service.
UPDATE talmo_fis.seguradora
   SET utiliza_web_service = 1, codigo_atm = 'ATM-DEMO-01', usuario_web_service = 'averbacao.demo',
       senha_web_service = 'demo-averba-2026', bo_enviar_averbacao_pendente = 1, numero_dia_envio = 5
 WHERE id_seguradora = 1;
INSERT INTO talmo_fis.seguradora (id_seguradora, nome, cnpj, bo_enviar_averbacao_pendente, numero_dia_envio,
  utiliza_web_service) VALUES
  (2, 'SEGURADORA SEM AVERBACAO ELETRONICA S/A', '61.074.175/0001-38', 0, NULL, 0);

-- The cancelled demo CTe was endorsed, but its cancellation endorsement is pending: every pass sends it
-- again, with its cancellation event.
UPDATE talmo_fis.cte_seguro s
   SET situacao_averbacao = 'P',
       xml_retorno_averbacao = '<Retorno><AVERBADO><NUMDOC>' || c.numero_documento || '</NUMDOC><PROTOCOLO>'
         || '<PROTOCOLONUMERO>' || s.numero_averbacao || '</PROTOCOLONUMERO></PROTOCOLO></AVERBADO></Retorno>'
  FROM talmo_fis.cte c
 WHERE c.id_cte = s.id_cte AND c.situacao = 'C' AND s.responsavel_seguro = 4;
UPDATE talmo_fis.cte
   SET xml_cancelamento =
         '<procEventoCTe versao="4.00" xmlns="http://www.portalfiscal.inf.br/cte"><eventoCTe versao="4.00">'
         || '<infEvento Id="ID110111' || chave_acesso || '01"><cOrgao>50</cOrgao><tpAmb>2</tpAmb>'
         || '<CNPJ>' || substr(chave_acesso, 7, 14) || '</CNPJ><chCTe>' || chave_acesso || '</chCTe>'
         || '<dhEvento>' || to_char(data_cancelamento, 'YYYY-MM-DD"T"HH24:MI:SS') || '-04:00</dhEvento>'
         || '<tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento><detEvento versaoEvento="4.00"><evCancCTe>'
         || '<descEvento>Cancelamento</descEvento><nProt>' || numero_protocolo || '</nProt><xJust>'
         || justificativa_cancelamento || '</xJust></evCancCTe></detEvento></infEvento></eventoCTe>'
         || '<retEventoCTe versao="4.00"><infEvento><tpAmb>2</tpAmb><cStat>135</cStat><chCTe>' || chave_acesso
         || '</chCTe><nProt>' || numero_protocolo_cancelamento || '</nProt></infEvento></retEventoCTe></procEventoCTe>'
 WHERE situacao = 'C' AND xml_cancelamento IS NULL;

-- The demo trips carry their CTe's emitter, so that the managers' trip tab lists them (its endorsement button
-- included).
UPDATE talmo_fis.cte_viagem v
   SET emitente_id_entidade = c.emitente_id_entidade
  FROM talmo_fis.cte c
 WHERE c.id_cte_viagem = v.id_cte_viagem AND v.emitente_id_entidade IS NULL;
