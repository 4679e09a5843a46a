-- Correctable fields of the parties' addresses (the five address groups), of the shipper and the receiver
-- themselves, and of the service type, with the layout's group and field names. The rural property, the
-- address type and the party's entity only correct the CTe inside the system.
INSERT INTO talmo_fis.tag_cce_cte (id_tag_cce_cte, grupo_sefaz, grupo_cte, campo_sefaz, campo_cte, tipo, descricao,
  data_fim_vigencia, existe_dependecia_grupo_cte, nome_grupo_cte_dependencia)
SELECT 5700 + p.ordem * 10 + c.ordem, p.grupo_sefaz, p.grupo_cte, c.campo_sefaz,
       p.prefixo || CASE c.campo_cte WHEN 'LOGRADOURO' THEN p.logradouro
                                     WHEN 'CIDADE_CODIGO_IBGE' THEN p.cidade_ibge
                                     WHEN 'ID_PROPRIEDADE' THEN p.propriedade
                                     ELSE c.campo_cte END,
       c.tipo, c.descricao, NULL, 0, NULL
  FROM (VALUES
          (1, 'enderReme', 'Endereço Remetente', 'REMETENTE_', 'LOGRADOURO', 'CIDADE_CODIGO_IBGE', 'ID_PROPRIEDADE_RURAL'),
          (2, 'enderDest', 'Endereço Destinatário', 'DESTINATARIO_', 'LOGRADOURO', 'CIDADE_COD_IBGE', 'ID_PROPRIEDADE'),
          (3, 'enderExped', 'Endereço Expedidor', 'EXPEDIDOR_', 'ENDERECO', 'CIDADE_CODIGO_IBGE', 'ID_PROPRIEDADE'),
          (4, 'enderReceb', 'Endereço Recebedor', 'RECEBEDOR_', 'ENDERECO', 'CIDADE_CODIGO_IBGE', 'ID_PROPRIEDADE_RURAL'),
          (5, 'enderToma', 'Endereço Tomador', 'TOMADOR_', 'LOGRADOURO', 'CIDADE_CODIGO_IBGE', 'ID_PROPRIEDADE_RURAL'))
       AS p (ordem, grupo_sefaz, grupo_cte, prefixo, logradouro, cidade_ibge, propriedade)
 CROSS JOIN (VALUES
          (1, 'xLgr', 'LOGRADOURO', 'C', 'Logradouro'),
          (2, 'nro', 'NUMERO', 'C', 'Número'),
          (3, 'xBairro', 'BAIRRO', 'C', 'Bairro'),
          (4, 'cMun', 'CIDADE_CODIGO_IBGE', 'N', 'Código do Município'),
          (5, 'xMun', 'CIDADE', 'C', 'Município'),
          (6, 'CEP', 'CEP', 'C', 'CEP'),
          (7, 'UF', 'UF', 'C', 'UF'),
          (8, 'idPropriedade', 'ID_PROPRIEDADE', 'N', 'Propriedade Rural'),
          (9, 'tpEndereco', 'TIPO_ENDERECO', 'N', 'Tipo de Endereço'))
       AS c (ordem, campo_sefaz, campo_cte, tipo, descricao);

INSERT INTO talmo_fis.tag_cce_cte (id_tag_cce_cte, grupo_sefaz, grupo_cte, campo_sefaz, campo_cte, tipo, descricao,
  data_fim_vigencia, existe_dependecia_grupo_cte, nome_grupo_cte_dependencia)
SELECT 5760 + p.ordem * 10 + c.ordem, p.grupo_sefaz, p.grupo_cte, c.campo_sefaz, p.prefixo || c.campo_cte, c.tipo,
       c.descricao, NULL, 0, NULL
  FROM (VALUES (1, 'exped', 'Expedidor', 'EXPEDIDOR_'), (2, 'receb', 'Recebedor', 'RECEBEDOR_'))
       AS p (ordem, grupo_sefaz, grupo_cte, prefixo)
 CROSS JOIN (VALUES
          (1, 'CNPJ', 'CNPJ', 'C', 'CNPJ'),
          (2, 'CPF', 'CPF', 'C', 'CPF'),
          (3, 'IE', 'INSCRICAO_ESTADUAL', 'C', 'Inscrição Estadual'),
          (4, 'fone', 'FONE', 'C', 'Telefone'),
          (5, 'xNome', 'RAZAO_SOCIAL', 'C', 'Razão Social'),
          (6, 'idEntidade', 'ID_ENTIDADE', 'N', 'Entidade'))
       AS c (ordem, campo_sefaz, campo_cte, tipo, descricao);

INSERT INTO talmo_fis.tag_cce_cte (id_tag_cce_cte, grupo_sefaz, grupo_cte, campo_sefaz, campo_cte, tipo, descricao,
  data_fim_vigencia, existe_dependecia_grupo_cte, nome_grupo_cte_dependencia)
VALUES (5791, 'ide', 'Tipo do Serviço', 'tpServ', 'TIPO_SERVICO', 'N', 'Tipo do Serviço', NULL, 0, NULL);
