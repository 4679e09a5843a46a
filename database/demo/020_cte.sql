-- Demo CTe of the company's default emitter, issued today, one in each situation: typing, typing released
-- for emission, processing, authorised, cancelled, denied, and one authorised in EPEC contingency; then two
-- CTe of one trip. Each carries its parties, cargo, an NF-e, the vehicles and the driver. The authorised
-- CTe 1004 carries a freight letter paid to a sub-contracted driver.

WITH demo (id_cte, numero, situacao, fechado, forma_emissao, id_remetente, id_destinatario, tomador_papel,
           id_tomador, id_rota, valor_servico, valor_carga, produto, origem, id_viagem, id_subcontratado) AS (VALUES
  (1, 1001, 'D', 0, 1, 2, 3, 0, NULL, 1, 4850.00, 186000.00, 'CARNE BOVINA RESFRIADA', 'M', NULL, NULL),
  (2, 1002, 'D', 1, 1, 2, 4, 0, NULL, NULL, 4320.00, 152500.00, 'CARNE BOVINA RESFRIADA', 'M', NULL, NULL),
  (3, 1003, 'P', 1, 1, 2, 5, 3, 5, 2, 3980.00, 140300.00, 'MIUDOS BOVINOS CONGELADOS', 'M', NULL, NULL),
  (4, 1004, 'A', 1, 1, 2, 3, 0, NULL, 1, 5100.00, 201750.00, 'CARNE BOVINA RESFRIADA', 'M', NULL, 9),
  (5, 1005, 'C', 1, 1, 6, 4, 4, 6, NULL, 2750.00, 95000.00, 'BOVINOS PARA ABATE', 'M', NULL, NULL),
  (6, 1006, 'G', 1, 1, 2, 5, 0, NULL, 2, 3650.00, 118400.00, 'CARNE BOVINA CONGELADA', 'M', NULL, NULL),
  (7, 1007, 'A', 1, 2, 2, 3, 0, NULL, 1, 4990.00, 193200.00, 'CARNE BOVINA RESFRIADA', 'M', NULL, NULL),
  (8, 1008, 'A', 1, 1, 2, 3, 0, NULL, 1, 2600.00, 98000.00, 'CARNE BOVINA RESFRIADA', 'V', 1, NULL),
  (9, 1009, 'A', 1, 1, 2, 4, 0, NULL, 1, 2450.00, 91500.00, 'CARNE BOVINA RESFRIADA', 'V', 1, NULL))
INSERT INTO talmo_fis.cte (
  id_cte, codigo_empresa, emitente_id_entidade, situacao, fechado, origem, modelo_documento_fiscal, serie,
  numero_documento, data_emissao, data_saida, data_prestacao_servico, usuario_criacao, tipo_cte, tipo_servico,
  forma_pagamento, modal, versao_modal, tipo_impressao, forma_emissao, tipo_ambiente, processo_emissao_cte,
  processo_emissao_cte_versao, id_categoria_cte, id_rota_transportadora, cfop, id_cidade_local_emissao,
  id_cidade_inicio_prestacao, id_cidade_fim_prestacao, valor_prestacao_servico_total, valor_prestacao_serv_receber,
  valor_total_carga, produto_predominante, icms_cst, icms_base_calculo, icms_aliquota, icms_aliquota_reducao,
  icms_valor, icms_simples_nacional, icms_base_zero, situacao_tributaria_pis_cofins, aliquota_pis, aliquota_cofins,
  base_calculo_pis, base_calculo_cofins, valor_pis, valor_cofins, forma_calculo_difal,
  emitente_cnpj, emitente_inscricao_estadual, emitente_razao_social, emitente_nome_fantasia, emitente_fone,
  emitente_logradouro, emitente_numero, emitente_bairro, emitente_cep, emitente_cidade, emitente_uf,
  emitente_cidade_codigo_ibge, emitente_pais, emitente_pais_codigo_ibge, emitente_uf_codigo_ibge,
  remetente_id_entidade, remetente_cnpj, remetente_cpf, remetente_inscricao_estadual, remetente_razao_social,
  remetente_nome_fantasia, remetente_fone, remetente_logradouro, remetente_numero, remetente_complemento,
  remetente_bairro, remetente_email, remetente_cep, remetente_cidade, remetente_uf, remetente_cidade_codigo_ibge,
  remetente_pais, remetente_pais_codigo_ibge, remetente_tipo_endereco, remetente_modelo_documento,
  destinatario_id_entidade, destinatario_cnpj, destinatario_cpf, destinatario_inscri_estadual,
  destinatario_razao_social, destinatario_fone, destinatario_logradouro, destinatario_numero,
  destinatario_complemento, destinatario_bairro, destinatario_email, destinatario_cep, destinatario_cidade,
  destinatario_uf, destinatario_cidade_cod_ibge, destinatario_pais, destinatario_pais_codigo_ibge,
  destinatario_tipo_endereco,
  tomador_papel, tomador_id_entidade, tomador_cnpj, tomador_cpf, tomador_inscricao_estadual, tomador_razao_social,
  tomador_nome_fantasia, tomador_telefone, tomador_logradouro, tomador_numero, tomador_bairro, tomador_email,
  tomador_cep, tomador_cidade, tomador_uf, tomador_cidade_codigo_ibge, tomador_pais, tomador_pais_codigo_ibge,
  tomador_tipo_endereco,
  retirada_diferente, ctesub_contribuinte, ctesub_chv_cte_emitido_tomador, ctesub_nao_contribuinte,
  mrodo_rntrc, mrodo_codigo_veiculo, mrodo_data_previsao_entrega, mrodo_lotacao, mrodo_motorista_id_entidade,
  mrodo_motorista_nome, mrodo_cpf, desativar_validacao_cnd_remet, desativar_validacao_cnd_dest,
  observacoes_gerais, id_cte_viagem, subcontratado_id_entidade)
SELECT
  d.id_cte, 1, emi.id_entidade, d.situacao, d.fechado, d.origem, 57, 1,
  d.numero, current_date, current_date, current_date, upper(session_user::text), 0, 0,
  CASE WHEN d.tomador_papel = 0 THEN 0 ELSE 1 END, '01', '4.00', 1, d.forma_emissao, 2, 0,
  '1.0', 1, d.id_rota, CASE WHEN crem.uf = cdes.uf THEN 5353 ELSE 6353 END, emi.id_cidade,
  rem.id_cidade, des.id_cidade, d.valor_servico, d.valor_servico,
  d.valor_carga, d.produto, '00', d.valor_servico, 12.00, 0,
  round(d.valor_servico * 0.12, 2), 0, 0, '01', 1.65, 7.60,
  d.valor_servico, d.valor_servico, round(d.valor_servico * 0.0165, 2), round(d.valor_servico * 0.076, 2), 'U',
  emi.cpf_cnpj, emi.rg_inscricao, emi.nome, emi.fantasia, talmo.so_numero(emi.telefone),
  emi.endereco, emi.numero, emi.bairro, emi.cep, cemi.descricao, cemi.uf,
  cemi.codigo_municipio_ibge::text, 'BRASIL', '1058', '50',
  rem.id_entidade, CASE WHEN rem.tipo_pessoa = 'J' THEN rem.cpf_cnpj END, CASE WHEN rem.tipo_pessoa = 'F' THEN rem.cpf_cnpj END,
  CASE WHEN rem.tipo_pessoa = 'J' THEN rem.rg_inscricao END, rem.nome,
  rem.fantasia, talmo.so_numero(rem.telefone), rem.endereco, rem.numero, rem.complemento,
  rem.bairro, rem.email, rem.cep, crem.descricao, crem.uf, crem.codigo_municipio_ibge::text,
  'BRASIL', '1058', 0, 55,
  des.id_entidade, CASE WHEN des.tipo_pessoa = 'J' THEN des.cpf_cnpj END, CASE WHEN des.tipo_pessoa = 'F' THEN des.cpf_cnpj END,
  CASE WHEN des.tipo_pessoa = 'J' THEN des.rg_inscricao END,
  des.nome, talmo.so_numero(des.telefone), des.endereco, des.numero,
  des.complemento, des.bairro, des.email, des.cep, cdes.descricao,
  cdes.uf, cdes.codigo_municipio_ibge::text, 'BRASIL', '1058',
  0,
  d.tomador_papel, tom.id_entidade, CASE WHEN tom.tipo_pessoa = 'J' THEN tom.cpf_cnpj END,
  CASE WHEN tom.tipo_pessoa = 'F' THEN tom.cpf_cnpj END, CASE WHEN tom.tipo_pessoa = 'J' THEN tom.rg_inscricao END, tom.nome,
  tom.fantasia, talmo.so_numero(tom.telefone), tom.endereco, tom.numero, tom.bairro, tom.email,
  tom.cep, ctom.descricao, ctom.uf, ctom.codigo_municipio_ibge::text, CASE WHEN tom.id_entidade IS NOT NULL THEN 'BRASIL' END,
  CASE WHEN tom.id_entidade IS NOT NULL THEN '1058' END,
  0,
  0, 1, 1, 0,
  '12345678', 100, current_date + 2, 1, mot.id_entidade,
  mot.nome, mot.cpf_cnpj, 0, 0,
  'CTe de demonstração ' || d.numero || '.', d.id_viagem, d.id_subcontratado
FROM demo d
JOIN talmo_ven.parametros par ON par.codigo_empresa = 1
JOIN talmo_ven.entidade emi ON emi.id_entidade = par.emitente_id_entidade
JOIN talmo_fin.cidade cemi ON cemi.id_cidade = emi.id_cidade
JOIN talmo_ven.entidade rem ON rem.id_entidade = d.id_remetente
JOIN talmo_fin.cidade crem ON crem.id_cidade = rem.id_cidade
JOIN talmo_ven.entidade des ON des.id_entidade = d.id_destinatario
JOIN talmo_fin.cidade cdes ON cdes.id_cidade = des.id_cidade
LEFT JOIN talmo_ven.entidade tom ON tom.id_entidade = d.id_tomador
LEFT JOIN talmo_fin.cidade ctom ON ctom.id_cidade = tom.id_cidade
JOIN talmo_ven.entidade mot ON mot.id_entidade = 7;

-- What the tax authority answered: keys for every CTe sent, protocols, the cancellation and the contingency.
UPDATE talmo_fis.cte c
   SET chave_acesso = k.chave, chave_acesso_dv = right(k.chave, 1)::integer, usuario_transmissao = c.usuario_criacao
  FROM (SELECT id_cte, demonstracao.chave_acesso(50, current_date, emitente_cnpj, 57, serie::integer, numero_documento::bigint,
                                            forma_emissao::integer, 10000000 + id_cte) AS chave
          FROM talmo_fis.cte) k
 WHERE k.id_cte = c.id_cte AND c.situacao <> 'D';
UPDATE talmo_fis.cte
   SET numero_protocolo = '150' || to_char(current_date, 'YY') || lpad(numero_documento::text, 10, '0'),
       data_autorizacao = current_date + time '08:30'
 WHERE situacao IN ('A', 'C', 'G');
UPDATE talmo_fis.cte
   SET numero_protocolo_cancelamento = '150' || to_char(current_date, 'YY') || lpad((numero_documento + 500)::text, 10, '0'),
       data_cancelamento = current_date + time '10:15', usuario_cancelamento = usuario_criacao,
       justificativa_cancelamento = 'Serviço de transporte não realizado: carga devolvida ao remetente.'
 WHERE situacao = 'C';
UPDATE talmo_fis.cte
   SET contingencia_data = current_date + time '07:50',
       contingencia_justificativa = 'Indisponibilidade do serviço de autorização da SEFAZ.'
 WHERE forma_emissao <> 1;

-- Detail rows.
INSERT INTO talmo_fis.cte_carga (id_cte_carga, id_cte, codigo_unidade_medida, tipo_medida, quantidade)
SELECT 2 * id_cte - 1, id_cte, '01', 'KG', round(valor_total_carga / 8) FROM talmo_fis.cte
UNION ALL
SELECT 2 * id_cte, id_cte, '03', 'UNIDADE', round(valor_total_carga / 160) FROM talmo_fis.cte;

INSERT INTO talmo_fis.cte_documento (id_cte_documento, id_cte, nfe_chave_acesso, modelo_documento, inscricao_estadual, cnpj)
SELECT id_cte, id_cte,
       demonstracao.chave_acesso(50, current_date, lpad(talmo.so_numero(coalesce(remetente_cnpj, remetente_cpf)), 14, '0'), 55, 1,
                            12340 + id_cte, 1, 20000000 + id_cte),
       '55', remetente_inscricao_estadual, remetente_cnpj
  FROM talmo_fis.cte;

INSERT INTO talmo_fis.cte_veiculo (id_cte_veiculo, id_cte, codigo_equipamento, placa_veiculo, uf, renavam, tara_kg,
  capacidade_kg, capacidade_m3, tipo_propriedade_veiculo, tipo_rodado)
SELECT 2 * c.id_cte - 2 + e.ordem, c.id_cte, e.codigo_equipamento, e.numero_placa, e.uf_placa, e.renavam, e.tara_kg,
       e.capacidade_carga, e.capacidade_m3, 'P', e.tipo_rodado
  FROM talmo_fis.cte c
  CROSS JOIN (SELECT eq.*, row_number() OVER (ORDER BY eq.codigo_equipamento) AS ordem
                FROM talmo_fro.equipamento eq WHERE eq.codigo_equipamento IN (100, 101)) e;

INSERT INTO talmo_fis.cte_motorista (id_cte_motorista, id_cte, codigo_motorista, cpf, nome)
SELECT id_cte, id_cte, 10, mrodo_cpf, mrodo_motorista_nome FROM talmo_fis.cte;

INSERT INTO talmo_fis.cte_servico_componente (id_cte_servico, id_cte, id_componente_transporte, valor)
SELECT 2 * id_cte - 1, id_cte, 1, valor_prestacao_servico_total - 350 FROM talmo_fis.cte
UNION ALL
SELECT 2 * id_cte, id_cte, 2, 350 FROM talmo_fis.cte;

INSERT INTO talmo_fis.cte_seguro (id_cte_seguro, id_cte, responsavel_seguro, id_seguradora, nome_seguradora,
  numero_apolice, numero_averbacao, valor_carga, origem_averbacao, situacao_averbacao)
SELECT c.id_cte, c.id_cte, 4, s.id_seguradora, s.nome, 'APOL-2024-0001',
       CASE WHEN c.situacao IN ('A', 'C') THEN lpad(c.numero_documento::text, 12, '0') END, c.valor_total_carga,
       CASE WHEN c.situacao IN ('A', 'C') THEN 'A' ELSE 'M' END,
       CASE c.situacao WHEN 'A' THEN 'A' WHEN 'C' THEN 'C' ELSE 'P' END
  FROM talmo_fis.cte c CROSS JOIN talmo_fis.seguradora s;

-- The trip of CTe 1008 and 1009, and the freight letter of CTe 1004.
INSERT INTO talmo_fis.cte_viagem (id_cte_viagem, codigo_empresa, data_emissao, subcontratacao)
VALUES (1, 1, current_date, 0);
INSERT INTO talmo_fis.cte_viagem_pedido (id_cte_viagem_pedido, id_cte_viagem, id_cte, emissor_doc_anterior_papel)
SELECT id_cte, id_cte_viagem, id_cte, 0 FROM talmo_fis.cte WHERE id_cte_viagem = 1;
INSERT INTO talmo_fis.cte_carta_frete (sequencial_carta_frete, id_cte, numero_carta_frete, data_emissao,
  valor_carta_frete, observacao)
VALUES (1, 4, 5001, current_date, 3400.00, 'Frete do motorista autônomo sub-contratado.');
