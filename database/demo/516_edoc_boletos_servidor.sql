-- The slips of the document server's window (company 2, the demo's document-server company): shipment 5161 with
-- two authorised notes of customer 2, NFe 5161 a return invoice (origem "DE", exit note 5161) and NFe 5162 a sale
-- (exit note 5162), one open Itaú title each on account 5161 of the slip engine ("SM"); account 5162 of the
-- bank-slip web service (its PlugBoleto account set); both homologated for species 341. Company 2's material
-- parameters let return invoices take slips (devolucao_entrada_boleto 1), company 1's do not (0).
INSERT INTO talmo_mat.parametro_materiais (codigo_empresa, devolucao_entrada_boleto)
VALUES (1, 0), (2, 1)
ON CONFLICT (codigo_empresa) DO NOTHING;

INSERT INTO talmo_fin.conta_corrente (sequencial_conta_corrente, codigo_empresa, codigo_banco, sequencial_agencia,
  numero_conta, nome_conta, ativa, digito, nome, codigo_cedente, digito_cedente, aceite_cobranca,
  nosso_numero_ini, nosso_numero_fim, numero_boleto, flag_mensagem, quantidade_resta_msg, boleto_responsabilidade,
  tipo_remessa, id_conta_plugboleto)
VALUES (5161, 2, 341, 341, '51610', 'COBRANCA ITAU DOURADOS', 'S', '4', 'TRANSPORTES DEMONSTRACAO LTDA - FILIAL DOURADOS',
        '51610', '4', 'N', 1, 99999999, 51610000, 0, 0, 'B', 'SM', NULL),
       (5162, 2, 341, 341, '51620', 'COBRANCA ITAU PLUGBOLETO DOURADOS', 'S', '2',
        'TRANSPORTES DEMONSTRACAO LTDA - FILIAL DOURADOS', '51620', '2', 'N', 1, 99999999, 51620000, 0, 0, 'B', 'SM',
        'DEMO-PLUGBOLETO-5162')
ON CONFLICT (sequencial_conta_corrente) DO NOTHING;
INSERT INTO talmo_fin.homologacao_boleto (id_homologacao_boleto, sequencial_conta_corrente, id_especie_cobranca,
  homologado)
VALUES (5161, 5161, 341, 1), (5162, 5162, 341, 1)
ON CONFLICT DO NOTHING;

INSERT INTO talmo_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, tipo_documento, origem, modelo, especie, serie,
                                   numero_documento, situacao, forma_emissao, data_emissao, data_criacao,
                                   valor_produtos, valor_total, id_entidade_dest, nome_dest, numero_protocolo)
VALUES (5161, 2, 1, 'DE', '55', 'NFe', '1', 5161, 'A', 1, current_date, localtimestamp(0), 400.00, 400.00, 2,
        'FRIGORIFICO BOA CARNE S/A', '150000000051610'),
       (5162, 2, 1, 'F', '55', 'NFe', '1', 5162, 'A', 1, current_date, localtimestamp(0), 1200.00, 1200.00, 2,
        'FRIGORIFICO BOA CARNE S/A', '150000000051620')
ON CONFLICT (id_nota_fiscal) DO NOTHING;

INSERT INTO talmo_ven.romaneio (sequencial_romaneio, codigo_empresa, data_romaneio, situacao)
VALUES (5161, 2, current_date, 'A')
ON CONFLICT (sequencial_romaneio) DO NOTHING;
INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, id_entidade, sequencial_romaneio,
                              data_emissao, situacao)
VALUES (5161, 2, 5161, 2, 5161, current_date, 'F')
ON CONFLICT (sequencial_pedido) DO NOTHING;
INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, especie, serie, data_emissao,
                                  id_nota_fiscal, id_entidade, id_especie_cobranca, valor_total, sequencial_romaneio,
                                  sequencial_pedido)
VALUES (5161, 2, 5161, 'NFE', '1', current_date, 5161, 2, 341, 400.00, 5161, 5161),
       (5162, 2, 5162, 'NFE', '1', current_date, 5162, 2, 341, 1200.00, 5161, 5161)
ON CONFLICT (sequencial_nota_saida) DO NOTHING;

INSERT INTO talmo_fin.titulo_receber (sequencial_titulo_receber, sequencial_nota_saida, codigo_cliente, codigo_empresa,
                                      sequencial_especie_titulo, data_emissao, data_vencimento_original,
                                      data_vencimento, valor, numero_titulo, id_especie_cobranca,
                                      sequencial_conta_corrente, codigo_banco, situacao_aprovacao)
VALUES (51611, 5161, 2, 2, 1, current_date, current_date + 30, current_date + 30, 400.00, '5161-1', 341, 5161, 341, 'A'),
       (51621, 5162, 2, 2, 1, current_date, current_date + 30, current_date + 30, 1200.00, '5162-1', 341, 5161, 341, 'A')
ON CONFLICT (sequencial_titulo_receber) DO NOTHING;
INSERT INTO talmo_fin.relacionamento_titulo_receber (id_relacionamento_titulo_receb, sequencial_titulo_receber,
                                                     sequencial_nota_saida)
VALUES (51611, 51611, 5161), (51621, 51621, 5162)
ON CONFLICT DO NOTHING;

-- Company 2 issues its notes as NFe through the document server (the shipment tab's send, resolve and
-- "Documentos"; without it the tab would show the pre-printed invoices' panel).
UPDATE talmo_ven.parametros SET utiliza_nfe = 1 WHERE codigo_empresa = 2;
