-- Pre-printed invoice layouts: the layout of the demo's invoice form (18 x 18 cm), a header band with the
-- recipient, the date and the total of the note, and an item band with the items; the order category of
-- the demo's sales names it, and the demo invoice 2001 belongs to that category.

INSERT INTO talmo_fis.layout_nota_fiscal (id_layout_nota_fiscal, descricao, layout)
VALUES (1, 'NOTA FISCAL FORMULARIO 18X18', $json${
  "format": "report", "version": 1, "name": "NOTA FISCAL FORMULARIO 18X18",
  "dataset": "RBpp_ItemNota",
  "page": {"paper": "Custom", "width": 180, "height": 180, "orientation": "portrait",
           "margins": {"left": 8, "top": 8, "right": 8, "bottom": 8}},
  "bands": {
    "pageHeader": {"name": "Cabecalho", "height": 40, "items": [
      {"type": "text", "name": "txtNumero", "left": 120, "top": 2, "width": 44, "height": 5, "align": "right",
       "font": {"family": "DejaVu Sans Mono", "size": 10, "bold": true}, "dataset": "RBpp_NotaFiscal", "field": "NUMERO_DOCUMENTO"},
      {"type": "text", "name": "txtSaida", "left": 100, "top": 2, "width": 5, "height": 5,
       "font": {"family": "DejaVu Sans Mono", "size": 10}, "dataset": "RBpp_NotaFiscal", "field": "SAIDA"},
      {"type": "text", "name": "txtDestinatario", "left": 0, "top": 14, "width": 120, "height": 5,
       "font": {"family": "DejaVu Sans Mono", "size": 9}, "dataset": "RBpp_NotaFiscal", "field": "NOME_DEST"},
      {"type": "text", "name": "txtCnpj", "left": 122, "top": 14, "width": 42, "height": 5,
       "font": {"family": "DejaVu Sans Mono", "size": 9}, "dataset": "RBpp_NotaFiscal", "field": "CNPJ_CPF_DEST"},
      {"type": "text", "name": "txtEndereco", "left": 0, "top": 20, "width": 100, "height": 5,
       "font": {"family": "DejaVu Sans Mono", "size": 9}, "dataset": "RBpp_NotaFiscal", "field": "ENDERECO_DEST"},
      {"type": "text", "name": "txtMunicipio", "left": 102, "top": 20, "width": 50, "height": 5,
       "font": {"family": "DejaVu Sans Mono", "size": 9}, "dataset": "RBpp_NotaFiscal", "field": "MUNICIPIO_DEST"},
      {"type": "text", "name": "txtEmissao", "left": 0, "top": 26, "width": 30, "height": 5,
       "font": {"family": "DejaVu Sans Mono", "size": 9}, "dataset": "RBpp_NotaFiscal", "field": "DATA_EMISSAO_TEXTO"},
      {"type": "text", "name": "txtTotal", "left": 124, "top": 26, "width": 40, "height": 5, "align": "right",
       "font": {"family": "DejaVu Sans Mono", "size": 9, "bold": true}, "dataset": "RBpp_NotaFiscal", "field": "VALOR_TOTAL",
       "displayFormat": "#,##0.00"}]},
    "detail": {"name": "Itens", "height": 5, "items": [
      {"type": "text", "name": "txtProduto", "left": 0, "top": 0, "width": 16, "height": 4.5,
       "font": {"family": "DejaVu Sans Mono", "size": 8}, "dataset": "RBpp_ItemNota", "field": "CODIGO_PRODUTO"},
      {"type": "text", "name": "txtDescricao", "left": 18, "top": 0, "width": 70, "height": 4.5,
       "font": {"family": "DejaVu Sans Mono", "size": 8}, "dataset": "RBpp_ItemNota", "field": "DESCRICAO"},
      {"type": "text", "name": "txtUnidade", "left": 90, "top": 0, "width": 10, "height": 4.5,
       "font": {"family": "DejaVu Sans Mono", "size": 8}, "dataset": "RBpp_ItemNota", "field": "UNIDADE_MEDIDA"},
      {"type": "text", "name": "txtQuantidade", "left": 102, "top": 0, "width": 20, "height": 4.5, "align": "right",
       "font": {"family": "DejaVu Sans Mono", "size": 8}, "dataset": "RBpp_ItemNota", "field": "QUANTIDADE", "displayFormat": "#,##0.000"},
      {"type": "text", "name": "txtUnitario", "left": 124, "top": 0, "width": 18, "height": 4.5, "align": "right",
       "font": {"family": "DejaVu Sans Mono", "size": 8}, "dataset": "RBpp_ItemNota", "field": "VALOR_UNITARIO",
       "displayFormat": "#,##0.00"},
      {"type": "text", "name": "txtTotalItem", "left": 144, "top": 0, "width": 20, "height": 4.5, "align": "right",
       "font": {"family": "DejaVu Sans Mono", "size": 8}, "dataset": "RBpp_ItemNota", "field": "VALOR_TOTAL_ITEM", "displayFormat": "#,##0.00"}]}
  }
}$json$);

INSERT INTO talmo_ven.categoria_pedido (sequencial_categoria_pedido, descricao, id_layout_nota_fiscal)
VALUES (151, 'VENDA COM NOTA EM FORMULARIO', 1)
ON CONFLICT (sequencial_categoria_pedido) DO UPDATE SET id_layout_nota_fiscal = 1;
UPDATE talmo_nfe.nota_fiscal SET categoria = 151 WHERE id_nota_fiscal = 2001;

SELECT setval('talmo_fis.sq_layout_nota_fiscal', 1);
