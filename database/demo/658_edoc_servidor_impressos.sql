-- The document server's prints: company 56 "TRANSDEMO SERVIDOR FORMULARIO" uses the demo document server
-- (messenger "M") and prints its invoices on pre-printed forms (utiliza_nfe 0): notes 6581 and 6583 of the
-- sales category with layout 6551, 6582 of the category without layout, all in typing, and 6584 printed ("A").
-- CTe 6581 of company 2 (a copy of the demo trip CTe 1009, sub-contracted, with its CIOT registration) carries
-- freight letters 6581 (printed once) and 6582 (not yet).

INSERT INTO talmo_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc, inscricao_estadual, tipo_pessoa,
                               endereco, numero, bairro, id_cidade, cidade, uf, cep, ativa)
VALUES (56, 'TRANSDEMO SERVIDOR FORMULARIO LTDA', 'TRANSDEMO SERVIDOR FORMULARIO', '11.222.333/0056-70', '283456800', 'J',
        'AVENIDA AFONSO PENA', '2150', 'CENTRO', 1, 'CAMPO GRANDE', 'MS', '79002-000', 1)
ON CONFLICT (codigo_empresa) DO NOTHING;
INSERT INTO talmo_nfe.parametros (codigo_empresa, mensageiro, identificacao_ambiente_nfe, edoc_host, edoc_porta,
                                  edoc_grupo, edoc_usuario, edoc_senha, edoc_delimitador)
VALUES (56, 'M', 2, '127.0.0.1', 18089, 'DEMO', 'demo.edoc', 'demo-edoc-2026', '|')
ON CONFLICT (codigo_empresa) DO NOTHING;
INSERT INTO talmo_ven.parametros (codigo_empresa, utiliza_nfe) VALUES (56, 0)
ON CONFLICT (codigo_empresa) DO UPDATE SET utiliza_nfe = 0;

INSERT INTO talmo_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, tipo_documento, modelo, especie, serie,
                                   numero_documento, situacao, categoria, data_emissao, data_criacao, valor_produtos,
                                   valor_total, id_entidade_dest, nome_dest)
VALUES (6581, 56, 1, '01', 'NF', '1', 6581, 'D', 6551, current_date, localtimestamp(0), 1017.45, 1017.45, 2,
        'FRIGORIFICO BOA CARNE S/A'),
       (6582, 56, 1, '01', 'NF', '1', 6582, 'D', 6552, current_date, localtimestamp(0), 800.00, 800.00, 2,
        'FRIGORIFICO BOA CARNE S/A'),
       (6583, 56, 1, '01', 'NF', '1', 6583, 'D', 6551, current_date, localtimestamp(0), 21000.00, 21000.00, 2,
        'FRIGORIFICO BOA CARNE S/A'),
       (6584, 56, 1, '01', 'NF', '1', 6584, 'A', 6551, current_date, localtimestamp(0), 233.05, 233.05, 2,
        'FRIGORIFICO BOA CARNE S/A')
ON CONFLICT (id_nota_fiscal) DO NOTHING;
INSERT INTO talmo_nfe.item_nota (id_item_nota, id_nota_fiscal, numero_item, codigo_produto, descricao, unidade, quantidade,
                                 valor_unitario, valor_total)
VALUES (658101, 6581, 1, 4104, 'PICANHA BOVINA RESFRIADA', 'KG', 25.5, 39.90, 1017.45),
       (658201, 6582, 1, 4104, 'PICANHA BOVINA RESFRIADA', 'KG', 20.05, 39.90, 800.00),
       (658301, 6583, 1, 4106, 'COURO BOVINO SALGADO', 'UN', 300, 70.00, 21000.00),
       (658401, 6584, 1, 4105, 'COSTELA BOVINA CONGELADA', 'KG', 10, 23.305, 233.05)
ON CONFLICT (id_item_nota) DO NOTHING;

INSERT INTO talmo_fis.cte
SELECT (jsonb_populate_record(NULL::talmo_fis.cte,
                              to_jsonb(C) || jsonb_build_object('id_cte', 6581, 'codigo_empresa', 2, 'numero_documento', 6581,
                                                                'chave_acesso', NULL, 'arquivo_cte', NULL,
                                                                'id_cte_viagem', NULL))).*
  FROM talmo_fis.cte C
 WHERE C.id_cte = 9
ON CONFLICT (id_cte) DO NOTHING;
-- its driver, vehicles and document, as CTe 1009's
INSERT INTO talmo_fis.cte_motorista
SELECT (jsonb_populate_record(NULL::talmo_fis.cte_motorista,
                              to_jsonb(M) || jsonb_build_object('id_cte_motorista', 6581000 + M.id_cte_motorista,
                                                                'id_cte', 6581))).*
  FROM talmo_fis.cte_motorista M
 WHERE M.id_cte = 9
ON CONFLICT DO NOTHING;
INSERT INTO talmo_fis.cte_veiculo
SELECT (jsonb_populate_record(NULL::talmo_fis.cte_veiculo,
                              to_jsonb(V) || jsonb_build_object('id_cte_veiculo', 6581000 + V.id_cte_veiculo,
                                                                'id_cte', 6581))).*
  FROM talmo_fis.cte_veiculo V
 WHERE V.id_cte = 9
ON CONFLICT DO NOTHING;
INSERT INTO talmo_fis.cte_documento
SELECT (jsonb_populate_record(NULL::talmo_fis.cte_documento,
                              to_jsonb(D) || jsonb_build_object('id_cte_documento', 6581000 + D.id_cte_documento,
                                                                'id_cte', 6581))).*
  FROM talmo_fis.cte_documento D
 WHERE D.id_cte = 9
ON CONFLICT DO NOTHING;
INSERT INTO talmo_fis.cte_carta_frete (sequencial_carta_frete, id_cte, numero_carta_frete, data_emissao, valor_carta_frete,
                                       observacao, impressa, valor_pedagio, valor_seguro, valor_inss, valor_sest_senat,
                                       valor_irrf, valor_outros, valor_frete_combinado, tolerancia, tipo_tolerancia)
SELECT 6580 + n, 6581, 6580 + n, F.data_emissao, F.valor_carta_frete, F.observacao, 0, F.valor_pedagio, F.valor_seguro,
       F.valor_inss, F.valor_sest_senat, F.valor_irrf, F.valor_outros, F.valor_frete_combinado, F.tolerancia,
       F.tipo_tolerancia
  FROM talmo_fis.cte_carta_frete F CROSS JOIN (VALUES (1), (2)) V (n)
 WHERE F.sequencial_carta_frete = 2
ON CONFLICT (sequencial_carta_frete) DO NOTHING;
INSERT INTO talmo_fis.cte_carta_frete_emissao (id_cte_carta_frete_emissao, id_cte_carta_frete, usuario, data)
VALUES (6581, 6581, 'demo', localtimestamp(0))
ON CONFLICT DO NOTHING;
