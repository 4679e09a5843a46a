-- Settlement of titles: the six kinds of settlement, the company's receipt parameters with their ledger
-- accounts, and open titles of two customers (one late, one with an early-payment discount).
UPDATE talmo_fin.tipo_baixa SET tipo = 'V' WHERE codigo_tipo_baixa = 'CV';
INSERT INTO talmo_fin.tipo_baixa (codigo_tipo_baixa, descricao, tipo, receber) VALUES
  ('CH', 'CHEQUE PRE-DATADO', 'C', 1), ('AV', 'A VISTA', 'D', 1), ('DF', 'DESCONTO EM FOLHA', 'F', 1),
  ('CN', 'CANCELAMENTO', 'N', 1)
ON CONFLICT DO NOTHING;

INSERT INTO talmo_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, conta, descricao) VALUES
  (9101, 1, 31101, 'MULTAS RECEBIDAS'), (9102, 1, 31102, 'JUROS RECEBIDOS'),
  (9103, 1, 41101, 'DESCONTOS CONCEDIDOS'), (9104, 1, 41102, 'ABATIMENTOS CONCEDIDOS');
UPDATE talmo_fin.parametros
   SET rec_acrescimo1 = 9101, rec_acrescimo2 = 9102, rec_desconto1 = 9103, rec_desconto2 = 9104,
       rec_acrescimo1_multa = 1, rec_acrescimo2_mora = 1,
       rec_desconto1_desconto_ate = 1, rec_desconto2_abatimento = 1,
       rec_acrescimo1_permite_valor = 1, rec_acrescimo1_permite_conta = 1,
       rec_acrescimo2_permite_valor = 1, rec_acrescimo2_permite_conta = 1,
       rec_desconto1_permite_valor = 1, rec_desconto1_permite_conta = 1,
       rec_desconto2_permite_valor = 1, rec_desconto2_permite_conta = 1,
       sequencial_especie_cheque = 1
 WHERE codigo_empresa = 1;
UPDATE talmo_rh.funcionario SET cancelar_liquidacao = 1 WHERE codigo_funcionario = 1;

INSERT INTO talmo_fin.titulo_receber
  (sequencial_titulo_receber, codigo_empresa, codigo_empresa_local, codigo_cliente, sequencial_especie_titulo,
   codigo_empenho, numero_titulo, valor, multa, mora_diaria, desconto, data_desconto, abatimento, codigo_indice,
   data_emissao, data_vencimento, data_vencimento_original, origem, manual, numero_titulo_banco, id_especie_cobranca)
SELECT nextval('talmo_fin.sq_titulo_receber'), 1, 1, v.cliente, 1, 3101, v.numero, v.valor, v.multa, v.mora,
       v.desconto, v.data_desconto, v.abatimento, 1, current_date - 40, current_date + v.vence, current_date + v.vence,
       'M', 1, v.banco, 2
  FROM (VALUES (2, 'LIQ-1001', 1500.00, 2.00, 0.0333, 0.00, NULL::date, 0.00, -10, '00012345'),
               (2, 'LIQ-1002', 820.50, 2.00, 0.0333, 0.00, NULL::date, 0.00, 20, '00012346'),
               (3, 'LIQ-2001', 2000.00, 2.00, 0.0333, 3.00, current_date + 5, 50.00, 15, '00012347'),
               (3, 'LIQ-2002', 640.00, 0.00, 0.0000, 0.00, NULL::date, 0.00, 35, '00012348'))
       v(cliente, numero, valor, multa, mora, desconto, data_desconto, abatimento, vence, banco);
