-- Demo NFe of company 1 (ids from 2001): a sale in a shipment with two duplicates and a card payment, a return
-- of that sale, and a producer's entry; the NFe settings and the technical notes in force.

UPDATE talmo_nfe.parametros SET versao_xml = '4.00', versao_procedimento = 'TALMO 1.0' WHERE codigo_empresa IN (1, 2);

-- Technical notes of the NFe in force in both environments.
INSERT INTO talmo_pdv.nota_tecnica_vigencia (codigo, versao, modelo, ambiente, data_inicio)
SELECT n.codigo, n.versao, '55', a.ambiente, n.data_inicio
  FROM (VALUES ('2019.001', '1.62', DATE '2019-10-01'), ('2020.005', '1.00', DATE '2021-06-01'),
               ('2020.005', '1.20', DATE '2021-06-01'), ('2020.006', '1', DATE '2021-04-05'),
               ('2020.006', '1.10', DATE '2021-04-05'), ('2020.006', '1.20', DATE '2021-04-05'),
               ('2023.004', '1.11', DATE '2024-04-01')) n (codigo, versao, data_inicio)
 CROSS JOIN (VALUES ('P'), ('H')) a (ambiente);

-- The card operator of the card charging species, and that species.
INSERT INTO talmo_fin.operadora_cartao (tipo_integracao_api, nome, cnpj)
VALUES ('CIELO', 'OPERADORA DE CARTOES DEMONSTRACAO', '01.027.058/0001-91');
-- It charges through the card checkout's API (demo/450).
INSERT INTO talmo_fin.especie_cobranca (id_especie_cobranca, descricao, tipo, tipo_integracao_api, id_integracao_api)
VALUES (2001, 'CARTAO DE CREDITO', 'CT', 'CIELO', 450);

-- The carrier's billing address.
INSERT INTO talmo_ven.entidade_email (id_entidade, tipo_mail, email)
VALUES (10, 'FA', 'nfe@pantanal.com.br')
ON CONFLICT DO NOTHING;

-- The sale's order, paid by card, in a shipment with two trailers.
INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, id_entidade, situacao,
  id_especie_cobranca, obs_cont, id_link, order_number_link, cartao_situacao)
VALUES (2001, 1, 2001, 2, 'F', 2001, 'FILIAL DOURADOS', 'lnk-2001', 'ORD-2001', 'A');
INSERT INTO talmo_ven.historico_transacao_cartao (id_historico_transacao_cartao, sequencial_pedido, operacao, data,
  valor, status, bandeira, codigo_autorizacao)
VALUES (2001, 2001, 'F', TIMESTAMP '2026-12-01 09:00:00', 15250.00, 2, 'MASTERCARD', '123456');
INSERT INTO talmo_ven.romaneio (sequencial_romaneio, codigo_empresa, data_romaneio, reboque1_placa, reboque2_placa,
  id_transportadora)
VALUES (2001, 1, TIMESTAMP '2026-12-01 08:00:00', 'DEF-4G56', NULL, 10);

-- The sale, its return and the producer's entry.
INSERT INTO talmo_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, tipo_documento, origem, modelo, especie, serie,
  numero_documento, situacao, forma_emissao, chave_acesso, senha_chave_acesso, id_entidade_dest, codigo_entidade_dest,
  nome_dest, data_emissao, data_saida_entrada, natureza_operacao, finalidade, tipo_pagamento_sefaz,
  sequencial_transportadora, modalidade_frete, placa_veiculo, uf_placa_veiculo, rntc, quantidade_volumes,
  especie_volumes, marca_volumes, peso_liquido, peso_bruto, valor_base_icms, valor_icms, valor_fcp, valor_produtos,
  valor_frete, valor_seguro, valor_desconto, valor_ipi, valor_pis, valor_cofins, valor_outros, valor_total,
  valor_total_tributos, informacoes_complementares, reponsavel_tecnico_cnpj, reponsavel_tecnico_contato,
  reponsavel_tecnico_email, reponsavel_tecnico_fone)
VALUES
  (2001, 1, 1, 'F', '55', 'NFE', '1', 1001, 'D', 1,
   demonstracao.chave_acesso(50, DATE '2026-12-01', '11.222.333/0001-81', 55, 1, 1001, 1, 20011001), 20011001,
   2, 2, 'FRIGORIFICO BOA CARNE S/A', TIMESTAMP '2026-12-01 09:30:00', TIMESTAMP '2026-12-01 10:00:00',
   'VENDA DE MERCADORIA', 1, '03', 10, 0, 'ABC-1D23', 'MS', '12345678', 10, 'CAIXA', 'TRANSDEMO', 980.5, 1000.25,
   15000.00, 2700.00, 0.00, 15000.00, 250.00, 0.00, 0.00, 0.00, 247.50, 1140.00, 0.00, 15250.00, 4087.50,
   'PEDIDO 2001', '11222333000181', 'SUPORTE FISCAL', 'suporte@transdemo.com.br', '6733210000'),
  (2002, 1, 0, 'ES', '55', 'NFE', '1', 1002, 'D', 1,
   demonstracao.chave_acesso(50, DATE '2026-12-05', '11.222.333/0001-81', 55, 1, 1002, 1, 20021002), 20021002,
   2, 2, 'FRIGORIFICO BOA CARNE S/A', TIMESTAMP '2026-12-05 14:00:00', TIMESTAMP '2026-12-05 14:00:00',
   'DEVOLUCAO DE VENDA', 4, '90', NULL, 9, NULL, NULL, NULL, NULL,
   NULL, NULL, NULL, NULL, 1500.00, 270.00, 0.00, 1500.00,
   0.00, 0.00, 0.00, 0.00, 24.75, 114.00, 0.00, 1500.00, 408.75,
   'DEVOLUCAO PARCIAL DA NF 1001', NULL, NULL, NULL, NULL),
  (2003, 1, 0, 'FE', '55', 'NFE', '1', 1003, 'D', 1,
   demonstracao.chave_acesso(50, DATE '2026-12-03', '11.222.333/0001-81', 55, 1, 1003, 1, 20031003), 20031003,
   6, 6, 'JOAO DA SILVA', TIMESTAMP '2026-12-03 11:00:00', TIMESTAMP '2026-12-03 11:00:00',
   'COMPRA DE PRODUTOR RURAL', 1, NULL, NULL, 9, NULL, NULL, NULL, NULL,
   NULL, NULL, NULL, NULL, NULL, NULL, NULL, 8000.00,
   NULL, NULL, NULL, NULL, NULL, NULL, NULL, 8000.00, NULL,
   NULL, NULL, NULL, NULL, NULL);

-- The sale's exit note in the shipment.
INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, especie, serie, data_emissao,
  id_nota_fiscal, sequencial_romaneio, sequencial_pedido, id_entidade, id_especie_cobranca, id_transportadora)
VALUES (2001, 1, 1001, 'NFE', '1', TIMESTAMP '2026-12-01 09:30:00', 2001, 2001, 2001, 2, 2001, 10);
UPDATE talmo_nfe.nota_fiscal SET sequencial_nota = 2001 WHERE id_nota_fiscal = 2001;

-- The sale's invoice in two duplicates.
INSERT INTO talmo_nfe.nota_fiscal_duplicata (id_nota_fiscal_duplicata, id_nota_fiscal, numero_fatura, valor_original,
  valor_desconto, valor_liquido, data_vencimento, valor_duplicata)
VALUES (2001, 2001, '1001', 15250.00, NULL, 15250.00, DATE '2026-12-31', 7625.00),
       (2002, 2001, '1001', 15250.00, NULL, 15250.00, DATE '2027-01-30', 7625.00);

-- The return refers to the sale by its key (typed in) and lists it among its documents; it also gives back a
-- producer note of the customer's, without key, and lists another company's note by key.
INSERT INTO talmo_nfe.nota_fiscal_devolucao (id_nota_fiscal_devolucao, id_nota_fiscal, chave_acesso, modelo, especie,
  serie, numero_documento, data_emissao, uf, cnpj_cpf, inscricao_estadual)
SELECT 2001, 2002, n.chave_acesso, '55', 'NFE', '1', 1001, DATE '2026-12-01', 'MS', '11.222.333/0001-81', '283456789'
  FROM talmo_nfe.nota_fiscal n WHERE n.id_nota_fiscal = 2001;
INSERT INTO talmo_nfe.nota_fiscal_devolucao (id_nota_fiscal_devolucao, id_nota_fiscal, chave_acesso, modelo, especie,
  serie, numero_documento, data_emissao, uf, cnpj_cpf, inscricao_estadual)
VALUES (2002, 2002, NULL, '04', 'NFP', '2', 345, DATE '2026-11-20', 'MS', '123.456.789-09', '281234567');
INSERT INTO talmo_nfe.nota_fiscal_documento (id_nota_fiscal_documento, id_nota_fiscal, id_nota_fiscal_documentada,
  tipo, chave_acesso, modelo)
VALUES (2001, 2002, 2001, NULL, NULL, '55'),
       (2002, 2002, NULL, NULL,
        demonstracao.chave_acesso(35, DATE '2026-11-10', '36.789.123/0001-09', 55, 3, 77881, 1, 12345678), '55');

-- The producer's entry lists the producer note it came with, without key.
INSERT INTO talmo_nfe.nota_fiscal_documento (id_nota_fiscal_documento, id_nota_fiscal, tipo, modelo, serie,
  numero_documento, data_emissao, uf, cnpj_cpf, inscricao_estadual)
VALUES (2003, 2003, 'P', '04', NULL, 5501, DATE '2026-12-02', 'MS', '123.456.789-09', '28.123.456-7');

-- The items' ICMS codes the note reads.
INSERT INTO talmo_nfe.item_nota (id_item_nota, id_nota_fiscal, numero_item, cst_icms)
VALUES (2001, 2001, 1, '000'), (2002, 2001, 2, '000'), (2003, 2002, 1, '000'), (2004, 2003, 1, '041');

-- The sequences past the demo's rows.
DO $$
BEGIN
  PERFORM setval('talmo_nfe.sq_nota_fiscal', greatest((SELECT max(id_nota_fiscal) FROM talmo_nfe.nota_fiscal), 1));
  PERFORM setval('talmo_nfe.sq_item_nota', greatest((SELECT max(id_item_nota) FROM talmo_nfe.item_nota), 1));
  PERFORM setval('talmo_nfe.sq_nota_fiscal_duplicata', 2002);
  PERFORM setval('talmo_nfe.sq_nota_fiscal_devolucao', 2002);
  PERFORM setval('talmo_nfe.sq_nota_fiscal_documento', 2003);
  PERFORM setval('talmo_ven.sq_historico_transacao_cartao', 2001);
END $$;
