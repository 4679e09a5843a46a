-- Demo service notes (NFSe): 6501 of company 1 (Campo Grande, the standard layout) with one title, sent by the
-- native manager through the demo document server (company 1 is its account), and company 6 in Birigui with
-- 6502 of two service items and two titles. Both to the customer "FRIGORIFICO BOA CARNE S/A" (entity 2), whose
-- billing addresses ("FA") the server mails.

INSERT INTO talmo_fin.cidade (id_cidade, codigo, descricao, uf, codigo_municipio_ibge, id_pais)
VALUES (6501, 6501, 'BIRIGUI', 'SP', 3506508, 1)
ON CONFLICT DO NOTHING;
INSERT INTO talmo_fin.cep (cep, logradouro, codigo_cidade, bairro)
VALUES ('16200-000', 'RUA SANTOS DUMONT', 6501, 'CENTRO')
ON CONFLICT DO NOTHING;

INSERT INTO talmo_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc, tipo_pessoa, endereco, numero, bairro,
                               id_cidade, cidade, uf, cep, ativa, inscricao_municipal, email_financeiro)
VALUES (6, 'TRANSDEMO BIRIGUI LTDA', 'TRANSDEMO BIRIGUI', '11.222.333/0006-96', 'J', 'RUA SANTOS DUMONT', '120',
        'CENTRO', 6501, 'BIRIGUI', 'SP', '16200-000', 1, '40512', 'financeiro.birigui@transdemo.com.br')
ON CONFLICT (codigo_empresa) DO NOTHING;
INSERT INTO talmo_nfe.parametros (codigo_empresa, mensageiro, identificacao_ambiente_nfe, edoc_host, edoc_porta,
                                  edoc_grupo, edoc_usuario, edoc_senha, edoc_delimitador)
VALUES (6, 'M', 2, '127.0.0.1', 18089, 'DEMO', 'demo.edoc', 'demo-edoc-2026', '|')
ON CONFLICT (codigo_empresa) DO NOTHING;
UPDATE talmo_fis.empresa SET inscricao_municipal = '77120', email_financeiro = 'financeiro@transdemo.com.br'
 WHERE codigo_empresa = 1;
-- The native manager's service notes go to the document server as well.
UPDATE talmo_nfe.parametros
   SET edoc_host = '127.0.0.1', edoc_porta = 18089, edoc_grupo = 'DEMO', edoc_usuario = 'demo.edoc',
       edoc_senha = 'demo-edoc-2026', edoc_delimitador = '|'
 WHERE codigo_empresa = 1;
UPDATE talmo_ven.entidade SET inscricao_municipal = '88431' WHERE id_entidade = 2;
UPDATE talmo_fin.cliente SET endereco_cobranca = 'RUA DA COBRANCA, 45 - DOURADOS/MS' WHERE id_entidade = 2;

INSERT INTO talmo_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, tipo_documento, origem, modelo, especie, serie,
  numero_documento, situacao, forma_emissao, id_entidade_dest, codigo_entidade_dest, nome_dest, tipo_dest, cnpj_cpf_dest,
  inscricao_estadual_dest, logradouro_dest, numero_dest, bairro_dest, municipio_dest, codigo_municipio_dest, uf_dest,
  pais_dest, cep_dest, telefone_dest, data_emissao, valor_total)
VALUES
  (6501, 1, 1, 'A', '99', 'NFSE', '1', 6501, 'D', 1, 2, 2, 'FRIGORIFICO BOA CARNE S/A', 'J', '24567890000186',
   '283111222', 'RUA HAYEL BON FAKER', '100', 'CENTRO', 'DOURADOS', '5003702', 'MS', 'BRASIL', '79800000',
   '6734221111', current_date, 1800.00),
  (6502, 6, 1, 'A', '99', 'NFSE', '1', 6502, 'D', 1, 2, 2, 'FRIGORIFICO BOA CARNE S/A', 'J', '24567890000186',
   '283111222', 'RUA HAYEL BON FAKER', '100', 'CENTRO', 'DOURADOS', '5003702', 'MS', 'BRASIL', '79800000',
   '6734221111', current_date, 2400.00);
INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, especie, serie, data_emissao,
  id_nota_fiscal, id_entidade, observacoes_corpo, codigo_atividade_servico, valor_total)
VALUES (6501, 1, 6501, 'NFSE', '1', current_date, 6501, 2, 'Frete de carga refrigerada Dourados - Campo Grande', '1601',
        1800.00),
       (6502, 6, 6502, 'NFSE', '1', current_date, 6502, 2, 'Armazenagem e movimentacao de carga', '1104', 2400.00);
UPDATE talmo_nfe.nota_fiscal SET sequencial_nota = id_nota_fiscal WHERE id_nota_fiscal IN (6501, 6502);

INSERT INTO talmo_mat.item_nota_servico (sequencial_item_nota_servico, sequencial_nota_saida, descricao, quantidade,
  valor_unitario, valor_total, codigo_natureza_operacao, aliquota_issqn_nfe, csll, irrf, inss, base_pis, aliquota_pis,
  base_cofins, aliquota_cofins)
VALUES (650101, 6501, 'FRETE DE CARGA REFRIGERADA', 1, 1800.00, 1800.00, '1', 2.0, 1.0, 1.5, 0, 1800.00, 0.65, 1800.00, 3.0),
       (650201, 6502, 'ARMAZENAGEM DE CARGA', 10, 150.00, 1500.00, '1', 3.0, 1.0, 1.5, 0, 1500.00, 0.65, 1500.00, 3.0),
       (650202, 6502, 'MOVIMENTACAO DE CARGA', 6, 150.00, 900.00, '1', 3.0, 1.0, 1.5, 0, 900.00, 0.65, 900.00, 3.0);

-- The titles are charged by the approved Itaú slip species (demo/203), as the invoicing's slips need.
INSERT INTO talmo_fin.titulo_receber (sequencial_titulo_receber, codigo_cliente, codigo_empresa, sequencial_nota_saida,
  data_emissao, data_vencimento_original, data_vencimento, valor, numero_titulo, origem, codigo_indice, codigo_banco,
  id_especie_cobranca, sequencial_conta_corrente, sequencial_especie_titulo, situacao_aprovacao)
VALUES (65011, 2, 1, 6501, current_date, current_date + 30, current_date + 30, 1800.00, '6501-1', 'F', 1, 341, 343, 341, 1, 'A'),
       (65021, 2, 6, 6502, current_date, current_date + 30, current_date + 30, 1200.00, '6502-1', 'F', 1, 341, 343, 341, 1, 'A'),
       (65022, 2, 6, 6502, current_date, current_date + 60, current_date + 60, 1200.00, '6502-2', 'F', 1, 341, 343, 341, 1, 'A');
INSERT INTO talmo_fin.relacionamento_titulo_receber (id_relacionamento_titulo_receb, sequencial_titulo_receber,
  sequencial_nota_saida)
VALUES (65011, 65011, 6501), (65021, 65021, 6502), (65022, 65022, 6502);
