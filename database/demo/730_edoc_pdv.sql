-- The demo company's point-of-sale coupons for the document-server manager's operations: NFCe 3301 in
-- processing, 3302 authorised, 3303 cancelled, 3304 annulled ("I", not ignored), 3305 with an item of CST 900,
-- 3306 of terminal 3 whose cash was closed after the sale, 3307 emitted last month; the store-credit payment
-- form 05 active (demo/620_pdv_cupons.sql). Keys with their check digit.

INSERT INTO talmo_pdv.pdv (sequencial_pdv, codigo_empresa, ativo, modo_integracao, tipo_emissao, nfce_impressora,
  forma_impressao)
VALUES (3, 1, 1, 'ONLINE', '1', 'CAIXA03', 'E')
ON CONFLICT DO NOTHING;

INSERT INTO talmo_pdv.cupom (id_cupom, codigo_empresa, situacao, chave_acesso, sequencial_pdv, criacao_data,
  tipo_nota, id_modelo_documento_efd, serie, numero_cupom, data_emissao, data_autorizacao, numero_protocolo,
  tipo_emissao_nfce, cpf, codigo_cliente, valor_troco, situacao_cupom_ignorado)
SELECT c.id, 1, c.situacao, c.chave, c.pdv, c.criacao, 'NFCE', 65, '1', c.id, c.criacao,
       CASE WHEN c.situacao IN ('A', 'C') THEN c.criacao END, CASE WHEN c.situacao IN ('A', 'C') THEN '150260000' || c.id END,
       1, '12345678909', 2, 0, c.ignorado
  FROM (VALUES
    (3301, 'P', '50261211222333000181650010000033011100033014', 1, LOCALTIMESTAMP(0) - INTERVAL '5 minutes', NULL),
    (3302, 'A', '50261211222333000181650010000033021100033020', 1, LOCALTIMESTAMP(0) - INTERVAL '10 minutes', NULL),
    (3303, 'C', '50261211222333000181650010000033031100033035', 1, LOCALTIMESTAMP(0) - INTERVAL '15 minutes', NULL),
    (3304, 'I', '50261211222333000181650010000033041100033040', 1, LOCALTIMESTAMP(0) - INTERVAL '20 minutes', 'N'),
    (3305, 'D', '50261211222333000181650010000033051100033056', 1, LOCALTIMESTAMP(0) - INTERVAL '25 minutes', NULL),
    (3306, 'A', '50261211222333000181650010000033061100033061', 3, LOCALTIMESTAMP(0) - INTERVAL '30 minutes', NULL),
    (3307, 'D', '50261211222333000181650010000033071100033077', 1,
     DATE_TRUNC('month', LOCALTIMESTAMP(0)) - INTERVAL '10 days', NULL)
  ) c (id, situacao, chave, pdv, criacao, ignorado)
ON CONFLICT DO NOTHING;

INSERT INTO talmo_pdv.cupom_item (id_cupom_item, id_cupom, sequencial_ins, codigo_produto, id_natureza_operacao,
  quantidade, valor_unitario, valor_total, origem, icms_cst, icms_base, icms_aliquota, icms_valor, pis_cst,
  cofins_cst, valor_aproximado_tributos, valor_total_tributos)
SELECT c.id_cupom * 10 + 1, c.id_cupom, 1, 1002, 2, 1.0000, 130.0000, 130.00, 0,
       CASE WHEN c.id_cupom = 3305 THEN '900' ELSE '060' END, 0, 0, 0, '07', '07', 16.25, 16.25
  FROM talmo_pdv.cupom c
 WHERE c.id_cupom BETWEEN 3301 AND 3307
ON CONFLICT DO NOTHING;

INSERT INTO talmo_pdv.cupom_recebimento (id_cupom_recebimento, id_cupom, codigo_forma_pagamento, valor,
  recebimento_enviado, origem)
SELECT c.id_cupom, c.id_cupom, 1, 130.00, 0, 'M'
  FROM talmo_pdv.cupom c
 WHERE c.id_cupom BETWEEN 3301 AND 3307
ON CONFLICT DO NOTHING;

-- Terminal 3's cash closed after coupon 3306.
INSERT INTO talmo_pdv.fechamento (id_fechamento, sequencial_pdv, data_fechamento)
VALUES (9330, 3, LOCALTIMESTAMP(0))
ON CONFLICT DO NOTHING;

UPDATE talmo_pdv.forma_pagamento SET ativo = 1 WHERE codigo_forma_pgto_sefaz = '05';
