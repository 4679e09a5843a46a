-- Titles that show the slip run's refusals and reuse: 20011 awaits approval (its slip is refused unless only the
-- typed line is wanted), 20012 is collected under a supplier's authorisation code (its stored slip is reused even
-- when a new one is asked for).
INSERT INTO talmo_fin.titulo_receber (sequencial_titulo_receber, codigo_cliente, codigo_empresa, data_emissao,
  data_vencimento_original, data_vencimento, valor, numero_titulo, multa, mora_diaria, origem, codigo_banco,
  id_especie_cobranca, sequencial_conta_corrente, sequencial_especie_titulo, situacao_aprovacao, codigo_indice,
  supplier_codigo_autorizacao)
VALUES (20011, 2, 1, current_date, current_date + 15, current_date + 15, 420.00, 'M-20011', 2, 0.20, 'M', 341, 341,
        341, 1, 'P', 1, NULL),
       (20012, 3, 1, current_date, current_date + 20, current_date + 20, 780.00, 'M-20012', 2, 0.30, 'M', 104, 104,
        104, 1, 'A', 1, 'AUT-20012');
