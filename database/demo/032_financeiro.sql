-- Finance set-up of the demo company: the national currency "R$" and the dollar with a rate, species of
-- titles and of collection, a revenue commitment, a bank account, the company's finance parameters; the
-- customers' names as accounts receivable reads them; the demo user sees every title.

INSERT INTO talmo_fin.indice (codigo_indice, descricao, mascara, cifra) VALUES
  (1, 'REAL', ',0.00', 'R$'),
  (2, 'DOLAR', ',0.0000', 'US$');
INSERT INTO talmo_fin.cotacao_indice (codigo_indice, data_cotacao, valor) VALUES
  (2, current_date - 30, 5.1234), (2, current_date, 5.2000);
UPDATE talmo.config_talmo SET moeda_estrangeira1 = 2, calculo_mora = 'METODO_C', calculo_multa = 'METODO_A';
UPDATE talmo_fis.empresa SET codigo_indice = 1 WHERE codigo_empresa = 1;

INSERT INTO talmo_fin.especie_titulo (sequencial_especie_titulo, codigo_especie, descricao) VALUES
  (1, 'DM', 'DUPLICATA MERCANTIL'),
  (2, 'DS', 'DUPLICATA DE SERVICO');

-- Bank 748 collects through a correspondent: its account is linked to the BB account, where the titles go.
INSERT INTO talmo_fin.banco (codigo_banco, nome_banco, banco_correspondente) VALUES
  (1, 'BANCO DO BRASIL S.A.', 0), (748, 'BANCO COOPERATIVO SICREDI S.A.', 1);
INSERT INTO talmo_fin.agencia (sequencial_agencia, codigo_banco, numero_agencia, nome_agencia)
VALUES (1, 1, '2971-3', 'CAMPO GRANDE CENTRO'), (2, 748, '0911', 'SICREDI CAMPO GRANDE');
INSERT INTO talmo_fin.conta_corrente (sequencial_conta_corrente, codigo_empresa, codigo_banco, sequencial_agencia,
  numero_conta, nome_conta, seq_conta_correspondente, ativa)
VALUES (1, 1, 1, 1, '45123-6', 'CONTA MOVIMENTO BB', NULL, 'S'),
       (2, 1, 748, 2, '77001-2', 'SICREDI CORRESPONDENTE', 1, 'S');
UPDATE talmo_fin.banco SET sequencial_conta_corrente = 1 WHERE codigo_banco = 1;

INSERT INTO talmo_fin.especie_cobranca (id_especie_cobranca, descricao, tipo, codigo_banco, percentual_mora_diaria, multa)
VALUES (1, 'COBRANCA BANCO DO BRASIL', 'CO', 1, 0.0333, 2), (2, 'CARTEIRA', 'CA', NULL, 0, 0);
INSERT INTO talmo_fin.instrucao_cobranca (codigo_instrucao_cobranca, descricao, campo_modificacao) VALUES
  (1, 'CONCEDER ABATIMENTO', NULL), (2, 'CONCEDER DESCONTO', 'T'), (3, 'ALTERAR EMPRESA LOCAL', 'L');

INSERT INTO talmo_ger.grupo_empenho (codigo_grupo_empenho, descricao, tipo) VALUES
  (1, 'RECEITAS OPERACIONAIS', 'R'), (2, 'DESPESAS ADMINISTRATIVAS', 'D');
INSERT INTO talmo_ger.empenho (codigo_empenho, descricao, codigo_grupo_empenho, ativo, tipo_empenho_financeiro) VALUES
  (3101, 'RECEITA DE FRETES', 1, 1, 1),
  (4101, 'MATERIAL DE ESCRITORIO', 2, 1, 1);

INSERT INTO talmo_fin.parametros (codigo_empresa, codigo_especie_cobranca, juros_mora, obrig_aprov_receber_manuais,
  obrigatorio_objeto_custo, prorroga_vencimento_fim_semana)
VALUES (1, 1, 0.0333, 0, 0, 1);

UPDATE talmo_fin.cliente c
   SET razao_social = e.nome, nome_fantazia = e.fantasia, cgc = e.cpf_cnpj, cep = e.cep
  FROM talmo_ven.entidade e
 WHERE e.id_entidade = c.id_entidade;

UPDATE talmo_rh.funcionario SET visualizar_titulo_receber = 1 WHERE codigo_funcionario = 1;
