-- What the payable-title editor shows in the demo: the demo user's invoice titles of company 1 are paid at
-- company 1, supplier 3003 is blocked, and a cheque was asked for title 304.
INSERT INTO talmo_fin.parametro_local_cobranca (id_parametro_local_cobranca, codigo_empresa, usuario,
                                                codigo_empresa_local)
VALUES (1, 1, upper(session_user::text), 1);
SELECT setval('talmo_fin.sq_parametro_local_cobranca', 100);
UPDATE talmo_mat.fornecedor SET situacao_bloqueio = 'B' WHERE codigo_fornecedor = 3003;
UPDATE talmo_fin.titulo_pagar SET pedido_cheque = 1 WHERE sequencial_titulo_pagar = 304;
UPDATE talmo_fin.parametros SET qtde_aprovacao_financeira = 2, dias_minimo_vencimento = 0 WHERE codigo_empresa = 1;
