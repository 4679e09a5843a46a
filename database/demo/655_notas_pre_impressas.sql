-- Pre-printed invoices: company 9 "TRANSDEMO FORMULARIO" issues no NFe (utiliza_nfe 0) and prints its invoices on
-- an 18 x 18 cm form; its sales category 6551 names the layout (header, items band, totals and the total in
-- words), category 6552 names none. Notes 6551 and 6553 (category 6551) and 6552 (category 6552) in typing.

INSERT INTO talmo_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc, inscricao_estadual, endereco, numero,
                               bairro, id_cidade, cidade, uf, cep, ativa)
VALUES (9, 'TRANSDEMO FORMULARIO LTDA', 'TRANSDEMO FORMULARIO', '11.222.333/0009-39', '283456799',
        'AVENIDA AFONSO PENA', '2100', 'CENTRO', 1, 'CAMPO GRANDE', 'MS', '79002-000', 1)
ON CONFLICT (codigo_empresa) DO NOTHING;
INSERT INTO talmo_nfe.parametros (codigo_empresa, mensageiro, identificacao_ambiente_nfe)
VALUES (9, 'N', 2)
ON CONFLICT (codigo_empresa) DO NOTHING;
INSERT INTO talmo_ven.parametros (codigo_empresa, utiliza_nfe) VALUES (9, 0)
ON CONFLICT (codigo_empresa) DO UPDATE SET utiliza_nfe = 0;

INSERT INTO talmo_fis.layout_nota_fiscal (id_layout_nota_fiscal, descricao, layout)
VALUES (6551, 'FORMULARIO 18X18 COM EXTENSO', $json${
  "format": "report", "version": 1, "name": "FORMULARIO 18X18 COM EXTENSO",
  "dataset": "RBpp_ItemNota",
  "page": {"paper": "Custom", "width": 180, "height": 180, "orientation": "portrait",
           "margins": {"left": 8, "top": 8, "right": 8, "bottom": 8}},
  "bands": {
    "pageHeader": {"name": "Cabecalho", "height": 34, "items": [
      {"type": "text", "name": "txtNumero", "left": 120, "top": 2, "width": 44, "height": 5, "align": "right",
       "font": {"family": "DejaVu Sans Mono", "size": 10, "bold": true}, "dataset": "RBpp_NotaFiscal", "field": "NUMERO_DOCUMENTO"},
      {"type": "text", "name": "txtSaida", "left": 100, "top": 2, "width": 5, "height": 5,
       "font": {"family": "DejaVu Sans Mono", "size": 10}, "dataset": "RBpp_NotaFiscal", "field": "SAIDA"},
      {"type": "text", "name": "txtDestinatario", "left": 0, "top": 14, "width": 120, "height": 5,
       "font": {"family": "DejaVu Sans Mono", "size": 9}, "dataset": "RBpp_NotaFiscal", "field": "NOME_DEST"},
      {"type": "text", "name": "txtCnpj", "left": 122, "top": 14, "width": 42, "height": 5,
       "font": {"family": "DejaVu Sans Mono", "size": 9}, "dataset": "RBpp_NotaFiscal", "field": "CNPJ_CPF_DEST"},
      {"type": "text", "name": "txtEmissao", "left": 0, "top": 22, "width": 30, "height": 5,
       "font": {"family": "DejaVu Sans Mono", "size": 9}, "dataset": "RBpp_NotaFiscal", "field": "DATA_EMISSAO_TEXTO"},
      {"type": "text", "name": "txtCategoria", "left": 40, "top": 22, "width": 80, "height": 5,
       "font": {"family": "DejaVu Sans Mono", "size": 9}, "dataset": "RBpp_NotaFiscal", "field": "DESC_CATEGORIA"}]},
    "detail": {"name": "Itens", "height": 5, "items": [
      {"type": "text", "name": "txtProduto", "left": 0, "top": 0, "width": 16, "height": 4.5,
       "font": {"family": "DejaVu Sans Mono", "size": 8}, "dataset": "RBpp_ItemNota", "field": "CODIGO_PRODUTO"},
      {"type": "text", "name": "txtDescricao", "left": 18, "top": 0, "width": 80, "height": 4.5,
       "font": {"family": "DejaVu Sans Mono", "size": 8}, "dataset": "RBpp_ItemNota", "field": "DESCRICAO"},
      {"type": "text", "name": "txtUnidade", "left": 100, "top": 0, "width": 10, "height": 4.5,
       "font": {"family": "DejaVu Sans Mono", "size": 8}, "dataset": "RBpp_ItemNota", "field": "UNIDADE_MEDIDA"},
      {"type": "text", "name": "txtQuantidade", "left": 112, "top": 0, "width": 16, "height": 4.5, "align": "right",
       "font": {"family": "DejaVu Sans Mono", "size": 8}, "dataset": "RBpp_ItemNota", "field": "QUANTIDADE", "displayFormat": "#,##0.000"},
      {"type": "text", "name": "txtTotalItem", "left": 130, "top": 0, "width": 34, "height": 4.5, "align": "right",
       "font": {"family": "DejaVu Sans Mono", "size": 8}, "dataset": "RBpp_ItemNota", "field": "VALOR_TOTAL_ITEM", "displayFormat": "#,##0.00"}]},
    "summary": {"name": "Totais", "height": 22, "items": [
      {"type": "label", "name": "lblTotal", "left": 90, "top": 2, "width": 34, "height": 5, "text": "TOTAL",
       "font": {"family": "DejaVu Sans Mono", "size": 9, "bold": true}},
      {"type": "text", "name": "txtTotal", "left": 124, "top": 2, "width": 40, "height": 5, "align": "right",
       "font": {"family": "DejaVu Sans Mono", "size": 9, "bold": true}, "dataset": "RBpp_NotaFiscal", "field": "VALOR_TOTAL_TEXTO"},
      {"type": "text", "name": "txtExtenso", "left": 0, "top": 9, "width": 164, "height": 5,
       "font": {"family": "DejaVu Sans Mono", "size": 8}, "dataset": "RBpp_NotaFiscal", "field": "VALOR_TOTAL_EXTENSO"},
      {"type": "text", "name": "txtExtensoIngles", "left": 0, "top": 15, "width": 164, "height": 5,
       "font": {"family": "DejaVu Sans Mono", "size": 8}, "dataset": "RBpp_NotaFiscal", "field": "VALOR_TOTAL_EXTENSO_INGLES"}]}
  }
}$json$)
ON CONFLICT (id_layout_nota_fiscal) DO NOTHING;

INSERT INTO talmo_ven.categoria_pedido (sequencial_categoria_pedido, descricao, id_layout_nota_fiscal)
VALUES (6551, 'VENDA EM FORMULARIO', 6551), (6552, 'VENDA SEM LAYOUT', NULL)
ON CONFLICT (sequencial_categoria_pedido) DO NOTHING;

INSERT INTO talmo_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, tipo_documento, modelo, especie, serie,
                                   numero_documento, situacao, categoria, data_emissao, data_criacao, valor_produtos,
                                   valor_total, id_entidade_dest, nome_dest)
VALUES (6551, 9, 1, '01', 'NF', '1', 6551, 'D', 6551, current_date, localtimestamp(0), 1250.50, 1250.50, 2,
        'FRIGORIFICO BOA CARNE S/A'),
       (6552, 9, 1, '01', 'NF', '1', 6552, 'D', 6552, current_date, localtimestamp(0), 800.00, 800.00, 2,
        'FRIGORIFICO BOA CARNE S/A'),
       (6553, 9, 1, '01', 'NF', '1', 6553, 'D', 6551, current_date, localtimestamp(0), 21000.00, 21000.00, 2,
        'FRIGORIFICO BOA CARNE S/A')
ON CONFLICT (id_nota_fiscal) DO NOTHING;
INSERT INTO talmo_nfe.item_nota (id_item_nota, id_nota_fiscal, numero_item, codigo_produto, descricao, unidade, quantidade,
                                 valor_unitario, valor_total)
VALUES (655101, 6551, 1, 4104, 'PICANHA BOVINA RESFRIADA', 'KG', 25.5, 39.90, 1017.45),
       (655102, 6551, 2, 4105, 'COSTELA BOVINA CONGELADA', 'KG', 10, 23.305, 233.05),
       (655201, 6552, 1, 4104, 'PICANHA BOVINA RESFRIADA', 'KG', 20.05, 39.90, 800.00),
       (655301, 6553, 1, 4106, 'COURO BOVINO SALGADO', 'UN', 300, 70.00, 21000.00)
ON CONFLICT (id_item_nota) DO NOTHING;
