-- Demo installation: one company that is also the carrier issuing its CTe, a few parties, cities,
-- vehicles, employees and the settings the CTe windows read. The connected user of the demo database
-- (the one that creates it) is an employee with every right.

-- The demo's own schema: its key helper here, the ids of its CTe and the move to today at the end.
CREATE SCHEMA demonstracao;

-- Access key of a fiscal document: state, year-month, CNPJ or CPF (14 digits), model, series, number,
-- emission form and code, followed by its modulo-11 check digit.
CREATE FUNCTION demonstracao.chave_acesso(p_uf integer, p_data date, p_emitente varchar, p_modelo integer,
  p_serie integer, p_numero bigint, p_forma integer, p_codigo bigint) RETURNS varchar
LANGUAGE plpgsql AS $$
DECLARE
  v_chave varchar := lpad(p_uf::text, 2, '0') || to_char(p_data, 'YYMM')
                     || lpad(regexp_replace(p_emitente, '[^0-9]', '', 'g'), 14, '0') || lpad(p_modelo::text, 2, '0')
                     || lpad(p_serie::text, 3, '0') || lpad(p_numero::text, 9, '0') || p_forma::text
                     || lpad(p_codigo::text, 8, '0');
  v_soma  integer := 0;
  v_peso  integer := 2;
  v_dv    integer;
BEGIN
  FOR i IN REVERSE length(v_chave)..1 LOOP
    v_soma := v_soma + substr(v_chave, i, 1)::integer * v_peso;
    v_peso := CASE WHEN v_peso = 9 THEN 2 ELSE v_peso + 1 END;
  END LOOP;
  v_dv := 11 - v_soma % 11;
  RETURN v_chave || CASE WHEN v_dv >= 10 THEN 0 ELSE v_dv END::text;
END $$;

INSERT INTO talmo.parameters (name, versao) VALUES ('DEMONSTRACAO', '1.0');

INSERT INTO talmo.config_talmo (mascara_cnpj, mascara_cpf, utiliza_webservice_cep, codigo_pais_empresa,
  codigo_funcao_motorista, calculo_faturamento, moeda_nacional, validar_cnpj_cpf, ativa_log_auditoria,
  utiliza_replicacao_dados, plano_contas_unificado, aprovacao_pagamento, utiliza_academico)
VALUES ('99.999.999/9999-99;0;_', '999.999.999-99;0;_', 0, 1058, 5, 'METODO_A', 1, 1, 1, 0, 0, 0, 0);

INSERT INTO talmo_fin.cidade (id_cidade, codigo, descricao, uf, codigo_municipio_ibge, id_pais) VALUES
  (1, 1, 'CAMPO GRANDE', 'MS', 5002704, 1),
  (2, 2, 'DOURADOS', 'MS', 5003702, 1),
  (3, 3, 'SAO PAULO', 'SP', 3550308, 1),
  (4, 4, 'CAMPINAS', 'SP', 3509502, 1),
  (5, 5, 'CURITIBA', 'PR', 4106902, 1),
  (6, 6, 'CUIABA', 'MT', 5103403, 1),
  (7, 7, 'BELO HORIZONTE', 'MG', 3106200, 1),
  (8, 8, 'UBERLANDIA', 'MG', 3170206, 1),
  (9, 9, 'RIO DE JANEIRO', 'RJ', 3304557, 1);

INSERT INTO talmo_fin.cep (cep, logradouro, codigo_cidade, bairro) VALUES
  ('79002-000', 'AVENIDA AFONSO PENA', 1, 'CENTRO'),
  ('79800-000', 'RUA HAYEL BON FAKER', 2, 'CENTRO'),
  ('01310-100', 'AVENIDA PAULISTA', 3, 'BELA VISTA'),
  ('13010-000', 'RUA BARAO DE JAGUARA', 4, 'CENTRO'),
  ('80010-000', 'RUA XV DE NOVEMBRO', 5, 'CENTRO'),
  ('78005-000', 'AVENIDA GETULIO VARGAS', 6, 'CENTRO'),
  ('30130-000', 'AVENIDA AFONSO PENA', 7, 'CENTRO'),
  ('38400-000', 'AVENIDA JOAO NAVES DE AVILA', 8, 'CENTRO'),
  ('20040-000', 'AVENIDA RIO BRANCO', 9, 'CENTRO');

-- Company 2, a branch, has no transmission environment in its electronic-document settings: a new CTe
-- cannot be started there.
INSERT INTO talmo_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc, inscricao_estadual, endereco, numero,
  bairro, id_cidade, cidade, uf, cep, telefone, email, ramo_atividade, regime_tributario)
VALUES (1, 'TRANSPORTES DEMONSTRACAO LTDA', 'TRANSDEMO', '11.222.333/0001-81', '283456789', 'AVENIDA AFONSO PENA',
  '1500', 'CENTRO', 1, 'CAMPO GRANDE', 'MS', '79002-000', '6733210000', 'fiscal@transdemo.com.br', 'TRANSPORTE', 3),
  (2, 'TRANSPORTES DEMONSTRACAO LTDA - FILIAL DOURADOS', 'TRANSDEMO DOURADOS', '11.222.333/0002-62', '283456790',
  'RUA HAYEL BON FAKER', '800', 'CENTRO', 2, 'DOURADOS', 'MS', '79800-000', '6734220000', 'dourados@transdemo.com.br',
  'TRANSPORTE', 3);

-- Parties. CNPJ and CPF carry valid check digits; entity 8 is inactive, and so is carrier 10. Carrier 11
-- numbers the CTe it issues outside its state with a series of its own; entities 12 and 13 are in MG and RJ.
INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome, fantasia, tipo_pessoa, cpf_cnpj, rg_inscricao,
  endereco, numero, complemento, bairro, id_cidade, cidade, uf, cep, id_pais, telefone, email, ativa) VALUES
  (1, 1, 'TRANSPORTES DEMONSTRACAO LTDA', 'TRANSDEMO', 'J', '11.222.333/0001-81', '283456789',
   'AVENIDA AFONSO PENA', '1500', NULL, 'CENTRO', 1, 'CAMPO GRANDE', 'MS', '79002-000', 1, '(67) 3321-0000',
   'fiscal@transdemo.com.br', 1),
  (2, 2, 'FRIGORIFICO BOA CARNE S/A', 'BOA CARNE', 'J', '24.567.890/0001-86', '283111222',
   'RUA HAYEL BON FAKER', '3200', 'GALPAO 2', 'CENTRO', 2, 'DOURADOS', 'MS', '79800-000', 1, '(67) 3422-1000',
   'expedicao@boacarne.com.br', 1),
  (3, 3, 'SUPERMERCADOS PAULISTA LTDA', 'PAULISTA', 'J', '36.789.123/0001-09', '110042490114',
   'AVENIDA PAULISTA', '900', NULL, 'BELA VISTA', 3, 'SAO PAULO', 'SP', '01310-100', 1, '(11) 3251-2000',
   'recebimento@paulista.com.br', 1),
  (4, 4, 'DISTRIBUIDORA CAMPINAS LTDA', 'DISTRICAMP', 'J', '48.123.456/0001-75', '244123456117',
   'RUA BARAO DE JAGUARA', '1000', NULL, 'CENTRO', 4, 'CAMPINAS', 'SP', '13010-000', 1, '(19) 3232-3000',
   'compras@districamp.com.br', 1),
  (5, 5, 'ATACADO CURITIBA LTDA', 'ATACURI', 'J', '59.345.678/0001-59', '9012345678',
   'RUA XV DE NOVEMBRO', '700', 'LOJA 1', 'CENTRO', 5, 'CURITIBA', 'PR', '80010-000', 1, '(41) 3322-4000',
   'logistica@atacuri.com.br', 1),
  (6, 6, 'JOAO DA SILVA', NULL, 'F', '123.456.789-09', '1234567',
   'RUA HAYEL BON FAKER', '55', NULL, 'CENTRO', 2, 'DOURADOS', 'MS', '79800-000', 1, '(67) 99876-5432',
   'joao.silva@email.com.br', 1),
  (7, 7, 'CARLOS PEREIRA', NULL, 'F', '987.654.321-00', '7654321',
   'AVENIDA AFONSO PENA', '210', NULL, 'CENTRO', 1, 'CAMPO GRANDE', 'MS', '79002-000', 1, '(67) 99111-2222',
   NULL, 1),
  (8, 8, 'AGROPECUARIA CUIABA LTDA', 'AGROCUIABA', 'J', '60.456.789/0001-11', '131234567',
   'AVENIDA GETULIO VARGAS', '400', NULL, 'CENTRO', 6, 'CUIABA', 'MT', '78005-000', 1, '(65) 3624-5000',
   NULL, 0),
  (9, 9, 'ANTONIO SOUZA', NULL, 'F', '456.123.789-55', '5556667',
   'AVENIDA AFONSO PENA', '330', NULL, 'CENTRO', 1, 'CAMPO GRANDE', 'MS', '79002-000', 1, '(67) 99333-4444',
   NULL, 1),
  (10, 10, 'TRANSPORTES PANTANAL LTDA', 'PANTANAL', 'J', '72.345.678/0001-17', '283777666',
   'AVENIDA AFONSO PENA', '4100', NULL, 'CENTRO', 1, 'CAMPO GRANDE', 'MS', '79002-000', 1, '(67) 3345-6000',
   NULL, 0),
  (11, 11, 'TRANSPORTES INTERESTADUAL LTDA', 'INTERTRANS', 'J', '83.456.789/0001-17', '283555444',
   'AVENIDA AFONSO PENA', '5200', NULL, 'CENTRO', 1, 'CAMPO GRANDE', 'MS', '79002-000', 1, '(67) 3356-7000',
   'cte@intertrans.com.br', 1),
  (12, 12, 'LATICINIOS MINAS GERAIS LTDA', 'LATIMINAS', 'J', '72.468.135/0001-97', '0623456780045',
   'AVENIDA AFONSO PENA', '1200', NULL, 'CENTRO', 7, 'BELO HORIZONTE', 'MG', '30130-000', 1, '(31) 3222-1000',
   'expedicao@latiminas.com.br', 1),
  (13, 13, 'MERCADO CARIOCA LTDA', 'CARIOCA', 'J', '36.789.456/0001-20', '78123456',
   'AVENIDA RIO BRANCO', '150', 'LOJA A', 'CENTRO', 9, 'RIO DE JANEIRO', 'RJ', '20040-000', 1, '(21) 2233-4000',
   'compras@mercadocarioca.com.br', 1);

INSERT INTO talmo_ven.transportadora (id_entidade, gerar_conhecimento_transporte, rntrc, situacao_tributaria_pis_cofins,
  aliquota_pis, aliquota_cofins)
VALUES (1, 1, '12345678', '01', 1.65, 7.60), (10, 1, '87654321', '01', 1.65, 7.60), (11, 1, '11223344', '01', 1.65, 7.60);

INSERT INTO talmo_ven.parametros (codigo_empresa, emitente_id_entidade, cte_valida_cnd_remetente_de,
  cte_valida_cnd_destinatario_de, obrigatorio_motorista_cte, cte_cce_condicao_uso)
VALUES (1, 1, 0, 0, 1, 'A Carta de Correção é disciplinada pelo Art. 58-B do CONVÊNIO/SINIEF 06/89: Fica '
  || 'permitida a utilização de carta de correção, para regularização de erro ocorrido na emissão de documentos '
  || 'fiscais relativos à prestação de serviço de transporte, desde que o erro não esteja relacionado com: I - as '
  || 'variáveis que determinam o valor do imposto; II - a correção de dados cadastrais que implique mudança do '
  || 'emitente, tomador, remetente ou do destinatário; III - a data de emissão ou de saída.');
INSERT INTO talmo_ven.parametros (codigo_empresa, emitente_id_entidade, cte_valida_cnd_remetente_de,
  cte_valida_cnd_destinatario_de, obrigatorio_motorista_cte)
VALUES (2, 1, 0, 0, 1);

INSERT INTO talmo_nfe.parametros (codigo_empresa, mensageiro, identificacao_ambiente_cte, identificacao_ambiente_nfe,
  versao_cte, versao_cte_modal)
VALUES (1, 'N', 2, 2, '4.00', '4.00'), (2, 'N', NULL, 2, '4.00', '4.00');

-- Customers with a delivery place, a rural property of the producer.
INSERT INTO talmo_fin.cliente (codigo_cliente, id_entidade, codigo_empresa, limite_credito) VALUES
  (2, 2, 1, 500000), (3, 3, 1, 200000), (4, 4, 1, 100000), (5, 5, 1, 100000), (6, 6, 1, 20000);
INSERT INTO talmo_fin.local_entrega (sequencial_local_entrega, codigo_cliente, codigo_local, cep, endereco, numero,
  bairro, cidade, uf, codigo_cidade, telefone)
VALUES (1, 3, 1, '13010-000', 'RUA BARAO DE JAGUARA', '1450', 'CENTRO', 'CAMPINAS', 'SP', 4, '(19) 3231-9000');
INSERT INTO talmo_pec.propriedade_rural (id_propriedade_rural, id_entidade, descricao, inscricao_produtor, cep,
  endereco, numero, bairro, id_cidade, cidade, uf, telefone)
VALUES (1, 6, 'FAZENDA SANTA RITA', '283999888', '79800-000', 'RODOVIA MS-156 KM 12', 'S/N', 'ZONA RURAL', 2,
  'DOURADOS', 'MS', '(67) 99876-5432');

-- Fiscal tables.
INSERT INTO talmo_mat.natureza_operacao (codigo_natureza_operacao, nome, operacao) VALUES
  (5353, 'PRESTACAO DE SERVICO DE TRANSPORTE A ESTABELECIMENTO COMERCIAL', 'S'),
  (6353, 'PRESTACAO DE SERVICO DE TRANSPORTE A ESTABELECIMENTO COMERCIAL - INTERESTADUAL', 'S'),
  (5357, 'PRESTACAO DE SERVICO DE TRANSPORTE A NAO CONTRIBUINTE', 'S'),
  (6357, 'PRESTACAO DE SERVICO DE TRANSPORTE A NAO CONTRIBUINTE - INTERESTADUAL', 'S');
INSERT INTO talmo_fis.situacao_tributaria (codigo_situacao_tributaria, descricao, codigo_tipo_tributacao, codigo_tipo_reducao) VALUES
  ('00', 'TRIBUTADA INTEGRALMENTE', 1, 0),
  ('20', 'COM REDUCAO DE BASE DE CALCULO', 1, 1),
  ('40', 'ISENTA', 2, 0),
  ('41', 'NAO TRIBUTADA', 2, 0),
  ('51', 'DIFERIDA', 2, 0),
  ('60', 'ICMS COBRADO ANTERIORMENTE POR SUBSTITUICAO TRIBUTARIA', 3, 0),
  ('90', 'OUTROS', 1, 0);
INSERT INTO talmo_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins, descricao, codigo_tipo_tributacao, operacao) VALUES
  ('01', 'OPERACAO TRIBUTAVEL COM ALIQUOTA BASICA', 1, 'S'),
  ('06', 'OPERACAO TRIBUTAVEL A ALIQUOTA ZERO', 2, 'S'),
  ('07', 'OPERACAO ISENTA DA CONTRIBUICAO', 3, 'S'),
  ('49', 'OUTRAS OPERACOES DE SAIDA', 4, 'S');
INSERT INTO talmo_fis.categoria_cte (id_categoria_cte, descricao, gerar_contas_receber, documento_manual) VALUES
  (1, 'FRETE RODOVIARIO', 1, 0), (2, 'FRETE DE RETORNO', 0, 0);
INSERT INTO talmo_fis.rota_transportadora (id_rota_transportadora, descricao, id_cidade_origem, id_cidade_destino, km, ativo) VALUES
  (1, 'DOURADOS - SAO PAULO', 2, 3, 1150, 1),
  (2, 'DOURADOS - CURITIBA', 2, 5, 980, 1);
INSERT INTO talmo_fis.seguradora (id_seguradora, nome, cnpj, bo_enviar_averbacao_pendente, numero_dia_envio) VALUES
  (1, 'SEGURADORA DEMONSTRACAO S/A', '71.567.890/0001-66', 1, 5);

-- Vehicles and employees: the drivers (function 5 of the settings) and the users of the system.
INSERT INTO talmo_fro.proprietario (codigo_proprietario, tipo_proprietario, cnpj_cpf, inscricao_estadual,
  descricao, uf) VALUES
  (1, 'J', '33.444.555/0001-81', '283456789', 'TRANSPORTES AGREGADOS LTDA', 'MS');
INSERT INTO talmo_fro.equipamento (codigo_equipamento, descricao, numero_placa, uf_placa, renavam, tara_kg,
  capacidade_carga, capacidade_m3, tipo_rodado, tipo_carroceria, marca, modelo) VALUES
  (100, 'SCANIA R450 6X2', 'ABC1D23', 'MS', '01234567890', 9200, 30000, 100, 3, 0, 'SCANIA', 'R450'),
  (101, 'SR FRIGORIFICO RANDON', 'DEF4G56', 'MS', '09876543210', 8400, 27000, 90, 6, 3, 'RANDON', 'SR FRIGO'),
  (102, 'VW 24.280 TRUCK', 'GHI7J89', 'MS', '05555555550', 7800, 14000, 50, 1, 3, 'VOLKSWAGEN', '24.280');
-- A blocked truck, a written-off one and a hired tractor with its owner.
INSERT INTO talmo_fro.equipamento (codigo_equipamento, descricao, numero_placa, uf_placa, renavam, tara_kg,
  capacidade_carga, capacidade_m3, tipo_rodado, tipo_carroceria, marca, modelo, situacao_bloqueio, data_baixa,
  condicao_equipamento, codigo_proprietario, rntrc) VALUES
  (103, 'MB ATEGO 2426 BLOQUEADO', 'JKL1M23', 'MS', '06666666660', 7500, 13000, 45, 1, 3, 'MERCEDES', 'ATEGO',
   'B', NULL, 'P', NULL, NULL),
  (104, 'FORD CARGO 2429 BAIXADO', 'MNO4P56', 'MS', '07777777770', 7600, 13500, 48, 1, 3, 'FORD', 'CARGO',
   'D', current_date - 60, 'P', NULL, NULL),
  (105, 'VOLVO FH 540 AGREGADO', 'PQR7S89', 'MS', '08888888880', 9400, 0, 0, 3, 0, 'VOLVO', 'FH 540',
   'D', NULL, 'T', 1, '12345678');

INSERT INTO talmo_rh.funcionario (codigo_funcionario, id_entidade, nome, username, codigo_empresa, codigo_funcao,
  data_admissao, situacao_bloqueio, data_validade_cnh, data_vigencia_seguro, id_seguradora, codigo_seguro,
  no_insert, no_update, no_delete, acesso_todas_empresas, cte_permitir_faturar) VALUES
  (1, NULL, 'USUARIO DEMONSTRACAO', upper(session_user::text), 1, 1, current_date - 365, 'D', NULL, NULL, NULL, NULL,
   0, 0, 0, 1, 1),
  (2, NULL, 'OPERADOR CONSULTA', 'OPERADOR', 1, 1, current_date - 200, 'D', NULL, NULL, NULL, NULL,
   1, 1, 1, 0, 0),
  (10, 7, 'CARLOS PEREIRA', NULL, 1, 5, current_date - 900, 'D', current_date + 700, current_date + 180, 1, 'MOT-0001',
   0, 0, 0, 0, NULL),
  (11, 9, 'ANTONIO SOUZA', NULL, 1, 5, current_date - 400, 'B', current_date + 30, current_date + 20, 1, 'MOT-0002',
   0, 0, 0, 0, NULL),
  (12, 7, 'JOSE ALMEIDA', NULL, 1, 5, current_date - 800, 'D', current_date + 500, current_date - 3, 1, 'MOT-0003',
   0, 0, 0, 0, NULL),
  (13, 7, 'PEDRO LIMA', NULL, 1, 5, current_date - 700, 'D', current_date + 600, current_date + 5, 1, 'MOT-0004',
   0, 0, 0, 0, NULL);
INSERT INTO talmo_rh.funcionario_empresa (codigo_funcionario, codigo_empresa) VALUES (2, 1);
-- The drivers' insurance is checked, with a warning ten days before it expires.
UPDATE talmo_ven.parametros SET valida_seguro_motorista = 1, dias_alerta_vecto_seguro = 10 WHERE codigo_empresa = 1;
INSERT INTO talmo_ven.parametro_equipamento (codigo_equipamento, codigo_motorista) VALUES (100, 10), (102, 11);

-- The service items that make up a CTe's value, and their transport components.
INSERT INTO talmo_mat.material (codigo_material, nome) VALUES
  (9001, 'FRETE PESO'), (9002, 'PEDAGIO'), (9003, 'GERENCIAMENTO DE RISCO (GRIS)');
INSERT INTO talmo_fis.cte_componente_transporte (id_cte_componente_transporte, codigo_material, descricao) VALUES
  (1, 9001, 'FRETE PESO'), (2, 9002, 'PEDAGIO'), (3, 9003, 'GRIS');
