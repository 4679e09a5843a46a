-- The managers' own reports: company 1 prints pending stubs of notes out three days or more, and the
-- conference copy's quantities with two decimals; the authorised note 6401 of its client 12 (two items, two
-- duplicates of which one is blank) out ten days ago in shipment 6401 without its stub back; the CTe 6401 in
-- typing with two drivers and the CTe 6402 issued by hand (copies of 1002); trips 1 and 2 with their vehicle,
-- fuel and drivers, the second trip's order filling the tank; the return entry note 6401 with its NFe 6402 and
-- its unused voucher; twelve pallets on the authorised note 4171.
UPDATE talmo_ven.parametros SET imprime_canhoto_pendente_fat = 1, canhoto_pendente_dias = 3, casa_decimal_quantidade_nfe = 2
 WHERE codigo_empresa = 1;

INSERT INTO talmo_ven.romaneio (sequencial_romaneio, codigo_empresa, data_romaneio, placa_veiculo, data_saida)
VALUES (6401, 1, current_date - 10, 'ABC1D23', current_date - 10 + TIME '06:45');
INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, id_entidade, codigo_representante,
  situacao, sequencial_romaneio, data_emissao)
VALUES (6401, 1, 6401, 12, 11401, 'F', 6401, current_date - 11);
INSERT INTO talmo_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, tipo_documento, origem, modelo, especie, serie,
  numero_documento, situacao, forma_emissao, finalidade, chave_acesso, id_entidade_dest, codigo_entidade_dest, nome_dest,
  data_emissao, data_saida_entrada, valor_base_icms, valor_icms, valor_fcp, valor_produtos, valor_total, modalidade_frete)
VALUES (6401, 1, 1, 'F', '55', 'NFE', '1', 6401, 'A', 1, 1,
        demonstracao.chave_acesso(50, current_date - 10, '11.222.333/0001-81', 55, 1, 6401, 1, 64016401),
        12, 12, 'LATICINIOS MINAS GERAIS LTDA', current_date - 10 + TIME '06:30', current_date - 10 + TIME '06:30',
        1597.50, 191.70, 15.98, 1597.50, 1597.50, 0);
INSERT INTO talmo_nfe.item_nota (id_item_nota, id_nota_fiscal, numero_item, codigo_produto, descricao, ncm, cst_icms, cfop,
  unidade, quantidade, valor_unitario, valor_total, base_icms, aliquota_icms, valor_icms, perc_fcp, valor_fcp)
VALUES (640101, 6401, 1, '4104', 'PICANHA', '02013000', '000', 5101, 'KG', 12.5, 39.9, 498.75, 498.75, 12, 59.85, 1, 4.99),
       (640102, 6401, 2, '4105', 'MAMINHA', '02013000', '000', 5101, 'KG', 33.25, 33.045, 1098.75, 1098.75, 12, 131.85, 1, 10.99);
INSERT INTO talmo_nfe.nota_fiscal_duplicata (id_nota_fiscal_duplicata, id_nota_fiscal, numero_fatura, data_vencimento,
  valor_duplicata)
VALUES (6401, 6401, '6401/1', current_date + 18, 1597.50), (6402, 6401, '6401/2', current_date + 48, 0);
INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, especie, serie, data_emissao,
  id_nota_fiscal, sequencial_romaneio, sequencial_pedido, id_entidade, origem, data_saida)
VALUES (6401, 1, 6401, 'NFE', '1', current_date - 10, 6401, 6401, 6401, 12, 'A', current_date - 10);

SELECT demonstracao.copiar_cte(2, 6401, 6401), demonstracao.copiar_cte(2, 6402, 6402);
INSERT INTO talmo_fis.cte_motorista (id_cte_motorista, id_cte, codigo_motorista, cpf, nome)
VALUES (6401, 6401, NULL, '529.982.247-25', 'MARCOS ANTONIO RIBEIRO');
UPDATE talmo_fis.cte SET id_categoria_cte = 3, fechado = 0 WHERE id_cte = 6402;

UPDATE talmo_fis.cte_viagem SET codigo_veiculo = 100, codigo_material_combustivel = 4110 WHERE id_cte_viagem IN (1, 2);
INSERT INTO talmo_fis.cte_viagem_motorista (id_cte_viagem_motorista, id_cte_viagem, codigo_motorista, nome, cpf)
VALUES (1, 1, NULL, 'JOSE CARLOS MENDES', '111.444.777-35'), (2, 2, NULL, 'PAULO ROBERTO LIMA', '390.533.447-05'),
       (3, 2, NULL, 'MARCOS ANTONIO RIBEIRO', '529.982.247-25');
UPDATE talmo_fis.cte_viagem_abastecimento SET posto_id_entidade = 7 WHERE id_cte_viagem_abastecimento = 1;
INSERT INTO talmo_fis.cte_viagem_abastecimento (id_cte_viagem_abastecimento, id_cte_viagem, data_abastecimento,
  posto_id_entidade, completar_tanque, quantidade, observacao)
VALUES (2, 2, current_date, 9, 1, NULL, 'Completar antes da serra.');

INSERT INTO talmo_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, nota_entrada, especie, serie, id_entidade,
  tipo_nota, data_emissao, valor_total, voucher_utilizado)
VALUES (6401, 1, 6401, 'NFE', '2', 2, 'D', current_date - 2, 249.38, 0);
INSERT INTO talmo_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, tipo_documento, modelo, especie, serie,
  numero_documento, situacao, forma_emissao, finalidade, sequencial_nota, id_entidade_dest, nome_dest, data_emissao,
  valor_total, emitente)
VALUES (6402, 1, 0, '55', 'NFE', '2', 6402, 'A', 1, 4, 6401, 2, 'FRIGORIFICO BOA CARNE S/A', current_date - 2, 249.38, 1);
INSERT INTO talmo_ven.boletim_ocorrencia_dev (sequencial_boletim, numero_boletim, id_nota_fiscal, sequencial_pedido,
  opcao_devolucao)
VALUES (6401, 6401, 6402, 6401, 'C');
INSERT INTO talmo_mat.nota_devolucao (id_nota_devolucao, sequencial_nota_saida) VALUES (6401, 6401);
INSERT INTO talmo_mat.entrada_nota_devolucao (id_nota_devolucao, sequencial_nota_entrada) VALUES (6401, 6401);

INSERT INTO talmo_ven.controle_pallet (id_controle_pallet, id_nota_fiscal, quantidade_pallet) VALUES (1, 4171, 12);

SELECT setval('talmo_fis.sq_cte_viagem_motorista', 3), setval('talmo_fis.sq_cte_viagem_abastecimento', 2),
       setval('talmo_ven.sq_controle_pallet', 1);
