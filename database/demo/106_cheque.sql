-- Cheque receipts: the installation reads cheques with a reader, the demo's station has one that types
-- the CMC-7 line into the bar-code field (type L), and the cheque type deposits into the company's first
-- account. The station is this machine's short host name in upper case, as the program names it when
-- CLIENTNAME is not set: create-db hands it over as the setting demo.estacao.
UPDATE talmo.config_talmo SET utiliza_leitor_cheque = 1;
UPDATE talmo_fin.tipo_baixa SET sequencial_conta_corrente = 1, permite_alterar_conta = 1 WHERE codigo_tipo_baixa = 'CH';
INSERT INTO talmo_pcp.parametro_balanca (codigo_empresa, estacao, tipo_leitor, porta_leitor, bits_segundos_leitor,
  bits_dados_leitor, bits_parada_leitor, paridade_leitor, controle_fluxo_leitor)
VALUES (1, upper(left(split_part(current_setting('demo.estacao'), '.', 1), 15)), 'L', 'COM2', 2400, 7, 1, 'Nenhum', 'Nenhum');
