-- Attachments: two of DSP-0101 (a text note and a small CSV), one of invoice 88123 and one of its title NF-88123,
-- so that the invoice's attachment list shows an invoice row and a title row.

INSERT INTO talmo_fin.titulo_pagar_anexos (id_titulo_pagar_anexos, sequencial_titulo_pagar, descricao, nome_arquivo,
  arquivo) VALUES
  (32101, 301, 'Orçamento aprovado pela diretoria', 'orçamento: sede.txt',
   convert_to(E'Orçamento da sede\nMaterial de escritório: R$ 1.000,00\nInstalação: R$ 250,00\n', 'UTF8')),
  (32102, 301, 'Planilha de conferência', 'conferencia.csv',
   convert_to(E'item;quantidade;valor\npapel;10;250,00\ntoner;2;750,00\n', 'UTF8')),
  (32103, 310, 'Canhoto assinado', 'canhoto-88123.txt', convert_to(E'Recebido em ordem.\n', 'UTF8'))
ON CONFLICT DO NOTHING;
INSERT INTO talmo_mat.nota_entrada_anexos (id_nota_entrada_anexos, sequencial_nota_entrada, descricao, nome_arquivo,
  arquivo) VALUES
  (32101, 31001, 'XML da nota 88123', 'nfe-88123.xml',
   convert_to('<?xml version="1.0" encoding="UTF-8"?><nota numero="88123" valor="900.00"/>', 'UTF8'))
ON CONFLICT DO NOTHING;
SELECT setval('talmo_fin.sq_titulo_pagar_anexos',
              greatest((SELECT max(id_titulo_pagar_anexos) FROM talmo_fin.titulo_pagar_anexos), 1));
SELECT setval('talmo_mat.sq_nota_entrada_anexos',
              greatest((SELECT max(id_nota_entrada_anexos) FROM talmo_mat.nota_entrada_anexos), 1));
