-- Meat traceability of company 1 (its URL_SAFE_TRACE the fake SafeTrace service on port 8093): shipment 4701
-- with the orders of an active customer (4701) and of a branch active only through its head office (4702);
-- shipment 4702 with an order whose boxes come from quarters received from "unidade2" (4703, its slaughter side
-- in the schemas unidade2_talmo_*) and an order of a deboning of smaller cuts (4704); shipment 4703 with an order
-- not yet invoiced (4705). Failure notices use the template 4701 ("<SEQUENCIAL_ROMANEIO>" twice).
INSERT INTO talmo_fis.empresa (codigo_empresa, razao_social, cgc, uf, cidade)
VALUES (1, 'FRIGORIFICO DEMONSTRACAO LTDA', '47.010.001/0001-80', 'SP', 'BARRETOS')
ON CONFLICT (codigo_empresa) DO UPDATE SET cgc = COALESCE(talmo_fis.empresa.cgc, EXCLUDED.cgc),
  uf = COALESCE(talmo_fis.empresa.uf, EXCLUDED.uf), cidade = COALESCE(talmo_fis.empresa.cidade, EXCLUDED.cidade);
UPDATE talmo_fis.empresa SET sif = 4700 WHERE codigo_empresa = 1 AND sif IS NULL;

INSERT INTO talmo.processo_notificacao (id_processo_notificacao, descricao, remetente_default)
VALUES (4701, 'RASTREABILIDADE SAFE TRACE', 'rastreabilidade@frigorifico.demo');
INSERT INTO talmo.auto_texto (id_auto_texto, assunto, mensagem, id_processo_notificacao)
VALUES (4701, 'Safe Trace: falha no romaneio',
        'O romaneio <SEQUENCIAL_ROMANEIO> não foi recebido pela Safe Trace; reenvie o romaneio <sequencial_romaneio>. Resposta: ',
        4701);

INSERT INTO talmo_ven.parametros (codigo_empresa) VALUES (1) ON CONFLICT DO NOTHING;
UPDATE talmo_ven.parametros
   SET integra_safe_trace = 1, url_safe_trace = 'http://127.0.0.1:8093/LeitorCarnesWS',
       usuario_safe_trace = 'safetrace.demo', senha_safe_trace = 'Rastro-Demo-47',
       destinatario_safe_trace = 'qualidade@frigorifico.demo', id_auto_texto_safe_trace = 4701,
       host_safe_trace = '127.0.0.1'
 WHERE codigo_empresa = 1;

INSERT INTO talmo_fin.cidade (id_cidade, codigo, descricao, uf, latitude, longitude) VALUES
  (4701, 4701, 'BARRETOS', 'SP', '-20.5572', '-48.5678');
INSERT INTO talmo_fin.cep (cep, logradouro, codigo_cidade) VALUES ('14780-470', 'ESTRADA VICINAL BRT-470', 4701);

INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome, tipo_pessoa, cpf_cnpj) VALUES
  (4701, 4701, 'SUPERMERCADOS BOA MESA LTDA', 'J', '47.030.001/0001-42'),
  (4702, 4702, 'SUPERMERCADOS BOA MESA LTDA - FILIAL', 'J', '47.030.001/0002-23'),
  (4704, 4704, 'JOSÉ DA CONCEIÇÃO PECUARISTA', 'F', '470.470.470-00'),
  (4705, 4705, 'AGROPECUARIA CONCEICAO', 'J', '47.050.001/0001-04');
INSERT INTO talmo_fin.cliente (codigo_cliente, id_entidade, codigo_empresa, razao_social, cgc, ativo_safe_trace, cgc_matriz)
VALUES (4701, 4701, 1, 'SUPERMERCADOS BOA MESA LTDA', '47.030.001/0001-42', 1, NULL),
       (4702, 4702, 1, 'SUPERMERCADOS BOA MESA LTDA - FILIAL', '47.030.001/0002-23', 0, '47.030.001/0001-42');

-- The cattle, slaughtered by company 1: purchase order 4701 of property 4701 (no CNPJ of its own: its owner's CPF), two animals of slaughter
-- batch 4701.
INSERT INTO talmo_pec.propriedade_rural (id_propriedade_rural, id_entidade, descricao, cep, nirf, numero_car)
VALUES (4701, 4704, 'FAZENDA SANTA CONCEIÇÃO', '14780-470', '4701470-1', 'SP-3505500-4701');
INSERT INTO talmo_pec.ordem_compra_gado (id_ordem_compra_gado, id_propriedade_rural, id_entidade) VALUES (4701, 4701, 4705);
INSERT INTO talmo_pec.grupo_especie (id_grupo_especie, descricao) VALUES (4701, 'BOVINO');
INSERT INTO talmo_pec.especie_gado (id_especie_gado, descricao, id_grupo_especie) VALUES (4701, 'BOI GORDO', 4701);
INSERT INTO talmo_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado) VALUES (4701, 4701);
INSERT INTO talmo_pec.item_recebimento_gado (id_item_recebimento_gado, id_recebimento_gado, id_especie_gado, quantidade)
VALUES (4701, 4701, 4701, 2);
INSERT INTO talmo_pec.gta (id_gta, id_recebimento_gado, numero) VALUES (4701, 4701, 470150), (4702, 4701, 470155);
INSERT INTO talmo_pec.nota_fiscal_produtor (id_nota_fiscal_produtor, id_recebimento_gado, numero)
VALUES (4701, 4701, 880), (4702, 4701, 881);
INSERT INTO talmo_pec.lote_abate (id_lote_abate, data_abate, sequencia, id_ordem_compra_gado)
VALUES (4701, DATE '2026-11-03', 12, 4701);
INSERT INTO talmo_pec.qualidade_carcaca (id_qualidade_carcaca, descricao) VALUES (4701, 'MEDIANA');
INSERT INTO talmo_pec.registro_abate (id_registro_abate, id_lote_abate, codigo_empresa, sequencial_abate, sexo,
  qtde_dentes, id_qualidade_carcaca)
VALUES (4701, 4701, 1, 1, 'M', 4, 4701), (4702, 4701, 1, 2, 'F', 2, 4701);
INSERT INTO talmo_pec.carcaca_pesagem (id_carcaca_pesagem, id_registro_abate, primeiro_peso, segundo_peso)
VALUES (4701, 4701, 140.5, 138.25), (4702, 4702, 121.75, 119.5);

-- The products: the EAN of standard 13 of company 1, else the bar code.
INSERT INTO talmo_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_barras) VALUES
  (4701, 4701, 'PICANHA BOVINA RESFRIADA EMBALADA A VACUO', '0000000004701'),
  (4702, 4702, 'CONTRA FILE', '7890000047022'),
  (4703, 4703, 'PALETA BOVINA', NULL),
  (4704, 4704, 'MINI PICANHA', NULL);
INSERT INTO talmo_ven.produto_ean (sequencial_produto, codigo_empresa, padrao, ean) VALUES
  (4701, 1, '13', '7891234567895'), (4701, 1, '14', '17891234567892'), (4702, 4701, '13', '7899999999999'),
  (4703, 1, '13', '7891234500038'), (4704, 1, '13', '7891234500045');

-- Deboning 4701 (hindquarter) of production order 4701: weighing 4701 took in the quarters of both animals and
-- gave three picanha/contra-filé boxes and a batch that deboning 4703 cut again.
INSERT INTO talmo_pcp.familia (id_familia, descricao) VALUES (4701, 'TRASEIRO'), (4702, 'CORTES FINOS'), (4703, 'DIANTEIRO');
INSERT INTO talmo_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, data_criacao, id_familia) VALUES
  (4701, 1, TIMESTAMP '2026-11-04 06:00:00', 4701), (4702, 1, TIMESTAMP '2026-11-05 06:00:00', 4703),
  (4703, 1, TIMESTAMP '2026-11-06 06:00:00', 4702);
INSERT INTO talmo_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, sequencial_produto, data_abate, sif) VALUES
  (4701, 4701, 4701, DATE '2026-11-03', 4701), (4702, 4702, 4703, NULL, NULL),
  (4703, 4703, 4704, DATE '2026-11-02', 4703);
INSERT INTO talmo_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, sequencial_produto, peso, data_pesagem)
VALUES (4701, 4701, 4701, 500, TIMESTAMP '2026-11-04 08:15:00'),
       (4702, 4702, 4703, 80, TIMESTAMP '2026-11-05 09:30:00'),
       (4703, 4703, 4704, 20, TIMESTAMP '2026-11-06 10:45:00');
INSERT INTO talmo_pcp.item_tabela_pcp (id_item_tabela_pcp, sif, id_tabela_pcp, sequencial_produto) VALUES
  (4701, 4701, 4701, 4701), (4702, 4701, 4701, 4702), (4703, 4702, 4702, 4703), (4704, 4703, 4703, 4704);
-- the quarters' entry batches
INSERT INTO talmo_pcp.lote_entrada (id_lote_entrada, numero_caixa, codigo_sif, id_pesagem_desossa) VALUES
  (4711, NULL, 4711, 4701), (4712, NULL, 4711, 4701);
INSERT INTO talmo_pcp.quarteio (id_quarteio, id_carcaca_pesagem, banda, id_lote_entrada) VALUES
  (4701, 4701, '1', 4711), (4702, 4701, '2', 4712), (4703, 4702, '1', 4711);

-- Shipment 4701: order 4701 (two picanha boxes) and order 4702 of the branch (one contra-filé box), both invoiced.
INSERT INTO talmo_ven.romaneio (sequencial_romaneio, codigo_empresa, data_romaneio) VALUES
  (4701, 1, TIMESTAMP '2026-11-07 07:00:00'), (4702, 1, TIMESTAMP '2026-11-08 07:00:00'),
  (4703, 1, TIMESTAMP '2026-11-09 07:00:00');
INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, id_entidade, sequencial_romaneio, situacao)
VALUES (4701, 1, 4701, 4701, 4701, 'F'), (4702, 1, 4702, 4702, 4701, 'F'), (4703, 1, 4703, 4701, 4702, 'F'),
       (4704, 1, 4704, 4701, 4702, 'F'), (4705, 1, 4705, 4701, 4703, 'F');
INSERT INTO talmo_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, quantidade, sequencial_produto) VALUES
  (4701, 4701, 2, 4701), (4702, 4702, 1, 4702), (4703, 4703, 1, 4703), (4704, 4704, 1, 4704), (4705, 4705, 1, 4701);
INSERT INTO talmo_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, numero_caixa, sequencial_produto, peso)
VALUES (4701, 4701, 47010001, 4701, 1.25), (4702, 4701, 47010002, 4701, 1234.5), (4703, 4702, 47010003, 4702, 8.4),
       (4704, 4703, 47020001, 4703, 12), (4705, 4704, 47020002, 4704, 0.75), (4706, 4705, 47030001, 4701, 1);
INSERT INTO talmo_pcp.lote_entrada (id_lote_entrada, numero_caixa, codigo_sif, id_item_tabela_pcp, id_ordem_producao,
  id_item_pedido_lote, data_producao, data_abate, id_palete_expedicao)
VALUES (4721, 47010001, 4701, 4701, 4701, 4701, TIMESTAMP '2026-11-04 10:20:30', DATE '2026-11-03', 9001),
       (4722, 47010002, 4701, 4701, 4701, 4702, TIMESTAMP '2026-11-04 10:21:00', DATE '2026-11-03', 9001),
       (4723, 47010003, 4701, 4702, 4701, 4703, TIMESTAMP '2026-11-04 11:00:00', DATE '2026-11-03', 9002),
       (4726, 47030001, 4701, 4701, 4701, 4706, TIMESTAMP '2026-11-04 11:30:00', DATE '2026-11-03', 9003);
INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, data_emissao,
  sequencial_romaneio, sequencial_pedido, id_entidade, situacao)
VALUES (4701, 1, 47001, '1', TIMESTAMP '2026-11-07 08:00:00', 4701, 4701, 4701, 'I'),
       (4702, 1, 47002, '1', TIMESTAMP '2026-11-07 08:01:00', 4701, 4702, 4702, 'I'),
       (4703, 1, 47003, '1', TIMESTAMP '2026-11-08 08:00:00', 4702, 4703, 4701, 'I'),
       (4704, 1, 47004, '1', TIMESTAMP '2026-11-08 08:01:00', 4702, 4704, 4701, 'I');

-- Order 4703: deboning 4702 (forequarter) of a quarter received from unidade2 (company 4702): receipt item 4701,
-- its slaughter side read in the unit's schemas; the box's batch keeps no slaughter date of its own.
INSERT INTO talmo.unidade (id_unidade, codigo_empresa, descricao, dblink) VALUES
  (4701, 1, 'MATRIZ BARRETOS', NULL), (4702, 4702, 'UNIDADE ARAGUAINA', 'unidade2');
INSERT INTO talmo_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, tipo_recepcao, data_recepcao)
VALUES (4701, 1, 'T', TIMESTAMP '2026-11-05 05:00:00');
INSERT INTO talmo_ven.item_recepcao_produto (id_item_recepcao_produto, id_recepcao_produto, sequencial_produto,
  quantidade, data_abate, sif)
VALUES (4701, 4701, 4703, 1, DATE '2026-11-01', 4702);
INSERT INTO talmo_ven.consistencia_item_recepcao (id_consistencia_item_recepcao, numero_caixa, consistencia,
  id_item_recepcao_produto, codigo_empresa_origem)
VALUES (4701, 47020001, 'RECEBIDO DA UNIDADE 2', 4701, 4702);
INSERT INTO talmo_pcp.lote_entrada (id_lote_entrada, numero_caixa, codigo_sif, id_pesagem_desossa, id_item_recepcao_produto)
VALUES (4731, NULL, 4702, 4702, 4701);
INSERT INTO talmo_pcp.quarteio (id_quarteio, id_carcaca_pesagem, banda, id_lote_entrada) VALUES (4704, 4791, '2', 4731);
INSERT INTO talmo_pcp.lote_entrada (id_lote_entrada, numero_caixa, codigo_sif, id_item_tabela_pcp, id_ordem_producao,
  id_item_recepcao_produto, id_item_pedido_lote, data_producao, data_abate, id_palete_expedicao)
VALUES (4741, 47020001, 4702, 4703, 4702, 4701, 4704, TIMESTAMP '2026-11-05 12:00:00', NULL, 9004);

-- Order 4704: deboning 4703 (smaller cuts) took in batch 4751 of deboning 4701, no quarters of its own.
INSERT INTO talmo_pcp.lote_entrada (id_lote_entrada, numero_caixa, codigo_sif, id_item_tabela_pcp, id_ordem_producao,
  id_pesagem_desossa, data_producao, data_abate)
VALUES (4751, 47019999, 4701, 4701, 4701, 4703, TIMESTAMP '2026-11-04 12:00:00', DATE '2026-11-03');
INSERT INTO talmo_pcp.lote_entrada (id_lote_entrada, numero_caixa, codigo_sif, id_item_tabela_pcp, id_ordem_producao,
  id_item_pedido_lote, data_producao, data_abate, id_palete_expedicao)
VALUES (4761, 47020002, 4703, 4704, 4703, 4705, TIMESTAMP '2026-11-06 13:00:00', NULL, 9005);

-- unidade2's slaughter side: in production foreign tables of that unit's database, here plain tables.
DO $$
DECLARE
  t record;
BEGIN
  FOR t IN SELECT * FROM (VALUES
      ('talmo_pec', 'carcaca_pesagem'), ('talmo_pec', 'registro_abate'), ('talmo_pec', 'qualidade_carcaca'),
      ('talmo_pec', 'lote_abate'), ('talmo_pec', 'ordem_compra_gado'), ('talmo_pec', 'propriedade_rural'),
      ('talmo_pec', 'recebimento_gado'), ('talmo_pec', 'item_recebimento_gado'), ('talmo_pec', 'especie_gado'),
      ('talmo_pec', 'grupo_especie'), ('talmo_pec', 'nota_fiscal_produtor'), ('talmo_pec', 'gta'),
      ('talmo_ven', 'entidade'), ('talmo_fin', 'cep'), ('talmo_fin', 'cidade'), ('talmo_fis', 'empresa')) v(esquema, tabela)
  LOOP
    EXECUTE format('CREATE SCHEMA IF NOT EXISTS %I', 'unidade2_' || t.esquema);
    EXECUTE format('CREATE TABLE IF NOT EXISTS %I.%I (LIKE %I.%I INCLUDING DEFAULTS)', 'unidade2_' || t.esquema, t.tabela, t.esquema, t.tabela);
  END LOOP;
END $$;
INSERT INTO unidade2_talmo_fin.cidade (id_cidade, codigo, descricao, uf, latitude, longitude)
VALUES (4791, 4791, 'ARAGUAÍNA', 'TO', '-7.1911', '-48.2072');
INSERT INTO unidade2_talmo_fin.cep (cep, codigo_cidade) VALUES ('77800-470', 4791);
INSERT INTO unidade2_talmo_ven.entidade (id_entidade, codigo_entidade, nome, tipo_pessoa, cpf_cnpj, ativa, data_cadastro)
VALUES (4791, 4791, 'AGROPECUARIA TOCANTINS SA', 'J', '47.910.001/0001-37', 1, TIMESTAMP '2026-01-01 00:00:00');
INSERT INTO unidade2_talmo_fis.empresa (codigo_empresa, razao_social, cgc, uf, cidade, sif)
VALUES (4702, 'FRIGORIFICO UNIDADE 2 LTDA', '47.040.001/0001-23', 'TO', 'ARAGUAINA', 4792);
INSERT INTO unidade2_talmo_pec.propriedade_rural (id_propriedade_rural, id_entidade, descricao, cnpj_propriedade, cep,
  nirf, numero_car)
VALUES (4791, 4791, 'FAZENDA RIO LONTRA', '47.910.001/0001-37', '77800-470', '4791479-9', 'TO-1702109-4791');
INSERT INTO unidade2_talmo_pec.ordem_compra_gado (id_ordem_compra_gado, id_propriedade_rural, id_entidade)
VALUES (4791, 4791, 4791);
INSERT INTO unidade2_talmo_pec.grupo_especie (id_grupo_especie, descricao) VALUES (4791, 'BOVINO');
INSERT INTO unidade2_talmo_pec.especie_gado (id_especie_gado, descricao, id_grupo_especie) VALUES (4791, 'VACA', 4791);
INSERT INTO unidade2_talmo_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado) VALUES (4791, 4791);
INSERT INTO unidade2_talmo_pec.item_recebimento_gado (id_item_recebimento_gado, id_recebimento_gado, id_especie_gado,
  quantidade)
VALUES (4791, 4791, 4791, 1);
INSERT INTO unidade2_talmo_pec.gta (id_gta, id_recebimento_gado, numero) VALUES (4791, 4791, 479100);
INSERT INTO unidade2_talmo_pec.nota_fiscal_produtor (id_nota_fiscal_produtor, id_recebimento_gado, numero)
VALUES (4791, 4791, 991);
INSERT INTO unidade2_talmo_pec.lote_abate (id_lote_abate, data_abate, sequencia, id_ordem_compra_gado)
VALUES (4791, DATE '2026-11-01', 7, 4791);
INSERT INTO unidade2_talmo_pec.qualidade_carcaca (id_qualidade_carcaca, descricao) VALUES (4791, 'UNIFORME');
INSERT INTO unidade2_talmo_pec.registro_abate (id_registro_abate, id_lote_abate, codigo_empresa, sequencial_abate, sexo,
  qtde_dentes, id_qualidade_carcaca)
VALUES (4791, 4791, 4702, 31, 'F', 6, 4791);
INSERT INTO unidade2_talmo_pec.carcaca_pesagem (id_carcaca_pesagem, id_registro_abate, primeiro_peso, segundo_peso)
VALUES (4791, 4791, 101.1, 99.9);
