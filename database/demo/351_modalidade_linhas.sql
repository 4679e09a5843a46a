-- What the modality lines' checks and "Atualizar Fornecedor" meet: a supplier with a PIX key, one whose
-- account at bank 237 is typed "1234-5", and an open title of the first with a PIX line and a line whose
-- favoured party has an invalid CNPJ (the INSS parameters come with 350_modalidades.sql).

INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome, fantasia, tipo_pessoa, cpf_cnpj, ativa) VALUES
  (351, 351, 'TRANSPORTADORA PIX LTDA', 'PIX', 'J', '11.222.333/0001-81', 1),
  (352, 352, 'AUTO PECAS BRADESCO LTDA', 'PECAS BRD', 'J', '11.444.777/0001-61', 1);
INSERT INTO talmo_mat.fornecedor (codigo_fornecedor, razao_social, nome_fantasia, cgc, tipo_pessoa, situacao,
                                  id_entidade, codigo_banco, codigo_agencia, digito_agencia, conta_corrente, digito_conta,
                                  tipo_conta, tipo_chave, chave_pix)
VALUES (351, 'TRANSPORTADORA PIX LTDA', 'PIX', '11.222.333/0001-81', 'J', 'A', 351, 41, '0100', '1', '35010', '2',
        '1', '03', '11222333000181'),
       (352, 'AUTO PECAS BRADESCO LTDA', 'PECAS BRD', '11.444.777/0001-61', 'J', 'A', 352, 237, '0342', NULL,
        '1234-5', NULL, '2', NULL, NULL);

INSERT INTO talmo_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local, codigo_fornecedor,
  numero_titulo, numero_titulo_banco, sequencial_especie_titulo, origem, data_emissao, data_vencimento_original,
  data_vencimento, valor, codigo_indice, multa, mora_diaria, data_baixa, valor_pago, id_contrato,
  situacao_aprovacao, usuario_criacao, modalidade_pagamento)
VALUES
  (351, 1, 1, 351, 'PIX-351', '.', 302, 'D', current_date, current_date + 20, current_date + 20, 800.00, 1,
   0, 0, NULL, 0, NULL, 'N', upper(session_user::text), '00'),
  (352, 1, 1, 352, 'BRD-352', '.', 302, 'D', current_date, current_date + 25, current_date + 25, 450.00, 1,
   0, 0, NULL, 0, NULL, 'N', upper(session_user::text), '00');

INSERT INTO talmo_fin.titulo_pagar_modalidade (id_titulo_pagar_modalidade, sequencial_titulo_pagar, valor, codigo_indice,
  codigo_banco_modalidade, modalidade_pagamento, descricao_modalidade, tipo_chave, chave_pix, finalidade_doc,
  razao_social_favorecido, tipo_pessoa_favorecido, cnpj_cpf_favorecido)
VALUES
  (363, 351, 500.00, 1, 41, '45', 'Pix Transferência', '03', '11222333000181', NULL, NULL, NULL, NULL),
  (364, 351, 300.00, 1, 237, '01', 'Crédito em Conta Corrente', NULL, NULL, NULL,
   'FAVORECIDO CNPJ INVALIDO LTDA', 'J', '11.222.333/0001-00');
