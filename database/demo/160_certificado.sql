-- An issued invoice of company 1 to customer 2 with two meat products (one edible, one not) for the sanitary
-- certificate and the transit guide.
UPDATE talmo_fis.empresa SET sif = '4567', estabelecimento_origem = 'FRIGORIFICO DEMONSTRACAO' WHERE codigo_empresa = 1;
UPDATE talmo_ven.parametros
   SET imprime_dados_certificado = 0, serie_certificado = 'A', graus_certificado = '-18', vias_certificado = 2,
       informar_numero_sif = 1
 WHERE codigo_empresa = 1;
UPDATE talmo_fin.cliente SET cidade = 'CAMPO GRANDE', uf = 'MS' WHERE codigo_cliente = 2;
UPDATE talmo_fin.cliente SET cidade = 'SAO PAULO', uf = 'SP' WHERE codigo_cliente = 3;
INSERT INTO talmo_ven.produto (sequencial_produto, codigo_produto, descricao, descricao_certificado, especie_volume, comestivel)
VALUES (1601, 1601, 'ALCATRA BOVINA RESFRIADA KG', 'CARNE BOVINA RESFRIADA - ALCATRA', 'CAIXAS', 1),
       (1602, 1602, 'SEBO BOVINO INDUSTRIAL KG', NULL, 'TAMBORES', 0);
INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, especie, serie, data_emissao,
  id_entidade, situacao, marca)
VALUES (1601, 1, 16001, 'NFE', '1', localtimestamp(0) - interval '1 day', 2, 'I', 'BOI DE OURO');
INSERT INTO talmo_mat.item_nota_servico (sequencial_item_nota_servico, sequencial_nota_saida, codigo_produto, descricao,
  codigo_unidade_medida, quantidade, peso)
VALUES (16011, 1601, 1601, 'ALCATRA BOVINA RESFRIADA KG', 'CX', 40, 812.5),
       (16012, 1601, 1601, 'ALCATRA BOVINA RESFRIADA KG', 'CX', 10, 203.25),
       (16013, 1601, 1602, 'SEBO BOVINO INDUSTRIAL KG', 'TB', 4, 720);
