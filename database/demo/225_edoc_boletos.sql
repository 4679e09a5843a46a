-- The slips of an invoicing from the managers: an authorised NFe of company 1 (2251, its exit note 2251 of
-- order 2251, customer 2) with three open Itaú titles of collection species 341 on account 2251, which the
-- system's slip engine serves ("SM"), and account 2252 of the bank-slip web service (its PlugBoleto account
-- set, remittance type left "SM"). Both accounts are homologated for species 341.
INSERT INTO talmo_fin.conta_corrente (sequencial_conta_corrente, codigo_empresa, codigo_banco, sequencial_agencia,
  numero_conta, nome_conta, ativa, digito, nome, codigo_cedente, digito_cedente, aceite_cobranca,
  nosso_numero_ini, nosso_numero_fim, numero_boleto, flag_mensagem, quantidade_resta_msg, boleto_responsabilidade,
  tipo_remessa, id_conta_plugboleto)
VALUES (2251, 1, 341, 341, '53679', 'COBRANCA ITAU FATURAMENTO', 'S', '7', 'TRANSPORTES DEMONSTRACAO LTDA', '53679',
        '7', 'N', 1, 99999999, 22510000, 0, 0, 'B', 'SM', NULL),
       (2252, 1, 341, 341, '53680', 'COBRANCA ITAU PLUGBOLETO', 'S', '3', 'TRANSPORTES DEMONSTRACAO LTDA', '53680',
        '3', 'N', 1, 99999999, 22520000, 0, 0, 'B', 'SM', 'DEMO-PLUGBOLETO-2252');
INSERT INTO talmo_fin.homologacao_boleto (id_homologacao_boleto, sequencial_conta_corrente, id_especie_cobranca,
  homologado)
VALUES (2251, 2251, 341, 1), (2252, 2252, 341, 1);

INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, id_entidade)
VALUES (2251, 1, 2251, 2);
INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, especie, serie, data_emissao,
  id_nota_fiscal, sequencial_pedido, id_entidade, id_especie_cobranca, valor_total)
VALUES (2251, 1, 2251, 'NFE', '1', localtimestamp(0), 2251, 2251, 2, 341, 3000.00);
INSERT INTO talmo_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, tipo_documento, sequencial_nota, origem, modelo,
  especie, serie, numero_documento, situacao, forma_emissao, chave_acesso, id_entidade_dest, nome_dest, data_emissao,
  data_saida_entrada, valor_total, usuario_criacao, data_criacao)
SELECT 2251, 1, 1, 2251, 'F', 55, 'NFe', '1', 2251, 'A', 1,
       demonstracao.chave_acesso(50, current_date, '11.222.333/0001-81', 55, 1, 2251, 1, 10002251), 2, e.nome,
       localtimestamp(0), localtimestamp(0), 3000.00, 'DEMO', localtimestamp(0)
  FROM talmo_ven.entidade e WHERE e.id_entidade = 2;

INSERT INTO talmo_fin.titulo_receber (sequencial_titulo_receber, codigo_cliente, codigo_empresa, sequencial_nota_saida,
  data_emissao, data_vencimento_original, data_vencimento, valor, numero_titulo, multa, mora_diaria, desconto,
  origem, codigo_banco, id_especie_cobranca, sequencial_conta_corrente, sequencial_especie_titulo,
  numero_titulo_banco, situacao_aprovacao, codigo_indice)
VALUES (22511, 2, 1, 2251, current_date, current_date + 30, current_date + 30, 1000.00, '2251-1', 2, 0.40, 0,
        'F', 341, 341, 2251, 1, NULL, 'A', 1),
       (22512, 2, 1, 2251, current_date, current_date + 60, current_date + 60, 1000.00, '2251-2', 2, 0.40, 0,
        'F', 341, 341, 2251, 1, NULL, 'A', 1),
       (22513, 2, 1, 2251, current_date, current_date + 90, current_date + 90, 1000.00, '2251-3', 2, 0.40, 0,
        'F', 341, 341, 2251, 1, NULL, 'A', 1);
INSERT INTO talmo_fin.relacionamento_titulo_receber (id_relacionamento_titulo_receb, sequencial_titulo_receber,
  sequencial_pedido, sequencial_nota_saida)
VALUES (22511, 22511, 2251, 2251), (22512, 22512, 2251, 2251), (22513, 22513, 2251, 2251);
