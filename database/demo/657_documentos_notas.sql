-- "Documentos" of the notes' tabs (company 1): NFe 6571 authorised, paid in portfolio ("CA": its two titles
-- print as duplicates); NFe 6572 authorised with a bank title of account 2251 (its slip) and pallets; NFe
-- 6573 in typing in normal emission (refused) and 6574 in typing in contingency (accepted). The standard
-- duplicates are the installation's layout. The four leave on shipment 6571 (order 6571). The portfolio's
-- titles sit on account 2251, approved for kind 2 too. The return voucher is the demo's entry NFe 6402.

UPDATE talmo.config_talmo SET imprime_duplicata = 'PADRAO';

INSERT INTO talmo_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, tipo_documento, modelo, especie, serie,
                                   numero_documento, situacao, forma_emissao, data_emissao, data_criacao,
                                   valor_produtos, valor_total, id_entidade_dest, nome_dest, numero_protocolo)
VALUES (6571, 1, 1, '55', 'NFe', '1', 6571, 'A', 1, current_date, localtimestamp(0), 2000.00, 2000.00, 2,
        'FRIGORIFICO BOA CARNE S/A', '150000000065710'),
       (6572, 1, 1, '55', 'NFe', '1', 6572, 'A', 1, current_date, localtimestamp(0), 1500.00, 1500.00, 2,
        'FRIGORIFICO BOA CARNE S/A', '150000000065720'),
       (6573, 1, 1, '55', 'NFe', '1', 6573, 'D', 1, current_date, localtimestamp(0), 700.00, 700.00, 2,
        'FRIGORIFICO BOA CARNE S/A', NULL),
       (6574, 1, 1, '55', 'NFe', '1', 6574, 'D', 5, current_date, localtimestamp(0), 900.00, 900.00, 2,
        'FRIGORIFICO BOA CARNE S/A', NULL)
ON CONFLICT (id_nota_fiscal) DO NOTHING;

INSERT INTO talmo_ven.romaneio (sequencial_romaneio, codigo_empresa, data_romaneio, situacao)
VALUES (6571, 1, current_date, 'A')
ON CONFLICT (sequencial_romaneio) DO NOTHING;
INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, id_entidade, sequencial_romaneio,
                              data_emissao, situacao)
VALUES (6571, 1, 6571, 2, 6571, current_date, 'F')
ON CONFLICT (sequencial_pedido) DO NOTHING;
INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, especie, serie, data_emissao,
                                  id_nota_fiscal, id_entidade, id_especie_cobranca, valor_total, sequencial_romaneio,
                                  sequencial_pedido)
VALUES (6571, 1, 6571, 'NFE', '1', current_date, 6571, 2, 2, 2000.00, 6571, 6571),
       (6572, 1, 6572, 'NFE', '1', current_date, 6572, 2, 341, 1500.00, 6571, 6571),
       (6573, 1, 6573, 'NFE', '1', current_date, 6573, 2, 2, 700.00, 6571, 6571),
       (6574, 1, 6574, 'NFE', '1', current_date, 6574, 2, 2, 900.00, 6571, 6571)
ON CONFLICT (sequencial_nota_saida) DO NOTHING;

INSERT INTO talmo_fin.titulo_receber (sequencial_titulo_receber, sequencial_nota_saida, codigo_cliente, codigo_empresa,
                                      sequencial_especie_titulo, data_emissao, data_vencimento_original,
                                      data_vencimento, valor, numero_titulo, id_especie_cobranca,
                                      sequencial_conta_corrente, codigo_banco, situacao_aprovacao)
VALUES (65711, 6571, 2, 1, 1, current_date, current_date + 30, current_date + 30, 1000.00, '6571-1', 2, 2251, NULL, 'A'),
       (65712, 6571, 2, 1, 1, current_date, current_date + 60, current_date + 60, 1000.00, '6571-2', 2, 2251, NULL, 'A'),
       (65721, 6572, 2, 1, 1, current_date, current_date + 30, current_date + 30, 1500.00, '6572-1', 341, 2251, 341, 'A'),
       (65741, 6574, 2, 1, 1, current_date, current_date + 30, current_date + 30, 900.00, '6574-1', 2, 2251, NULL, 'A')
ON CONFLICT (sequencial_titulo_receber) DO NOTHING;
INSERT INTO talmo_fin.relacionamento_titulo_receber (id_relacionamento_titulo_receb, sequencial_titulo_receber,
                                                     sequencial_nota_saida)
VALUES (65711, 65711, 6571), (65712, 65712, 6571), (65721, 65721, 6572), (65741, 65741, 6574)
ON CONFLICT DO NOTHING;

INSERT INTO talmo_ven.controle_pallet (id_controle_pallet, id_nota_fiscal, quantidade_pallet)
VALUES (6572, 6572, 4)
ON CONFLICT DO NOTHING;
INSERT INTO talmo_fin.homologacao_boleto (id_homologacao_boleto, sequencial_conta_corrente, id_especie_cobranca, homologado)
VALUES (6571, 2251, 2, 1)
ON CONFLICT DO NOTHING;
