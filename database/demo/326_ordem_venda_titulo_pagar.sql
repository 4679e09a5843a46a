-- Sale orders with their descriptions for the payable editor's search, and DSP-0101 settled in part by a
-- compensation ("CD") with the demo's invoice payment of a receivable title, so that its sale-order panel
-- shows, linked to the first order.
INSERT INTO talmo_ven.ordem_venda (id_ordem_venda, numero_ordem_venda, numero_referencia_frigorifico,
  numero_referencia_cliente, descricao) VALUES
  (32601, 32601, 'FRIG-2601', 'CLI-2601', 'EXPORTACAO CARNE BOVINA - LOTE 1'),
  (32602, 32602, 'FRIG-2602', 'CLI-2602', 'EXPORTACAO MIUDOS - LOTE 2')
ON CONFLICT DO NOTHING;
INSERT INTO talmo_fin.tipo_baixa (codigo_tipo_baixa, descricao, tipo) VALUES ('CD', 'COMPENSACAO DE DEBITOS', 'CD')
ON CONFLICT DO NOTHING;
INSERT INTO talmo_fin.transacao_tipo_baixa (id_transacao_tipo_baixa, codigo_transacao) VALUES (32601, 'CD-32601')
ON CONFLICT DO NOTHING;
INSERT INTO talmo_fin.transacao_liquidacao (id_transacao_liquidacao, id_transacao_tipo_baixa, codigo_tipo_baixa, data)
VALUES (32601, 32601, 'CD', current_date - 1)
ON CONFLICT DO NOTHING;
INSERT INTO talmo_fin.transacao_titulo_pagar (id_transacao_titulo_pagar, id_transacao_liquidacao, sequencial_titulo_pagar, valor)
SELECT 32601, 32601, 301, 500.00 WHERE EXISTS (SELECT 1 FROM talmo_fin.titulo_pagar WHERE sequencial_titulo_pagar = 301)
ON CONFLICT DO NOTHING;
INSERT INTO talmo_fin.transacao_receber_pagar (id_transacao_receber_pagar, id_transacao_liquidacao, id_recebimento_fatura, valor)
SELECT 32601, 32601, 9002, 500.00 WHERE EXISTS (SELECT 1 FROM talmo_fin.recebimento_fatura WHERE id_recebimento_fatura = 9002)
ON CONFLICT DO NOTHING;
UPDATE talmo_fin.titulo_pagar SET id_ordem_venda = 32601 WHERE sequencial_titulo_pagar = 301 AND id_ordem_venda IS NULL;
