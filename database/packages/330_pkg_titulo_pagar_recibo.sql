-- The payment receipts of payable titles: the payee's titles of list 0 of talmo.clausula_in joined into one
-- text, the net paid of a title and the view of layout A. A payee is the title's customer when it has one,
-- else its supplier; with a date, only the titles with a payment on that date count.

CREATE OR REPLACE FUNCTION pkg_titulo_pagar.titulos_recibo(p_favorecido numeric, p_data timestamp)
RETURNS SETOF talmo_fin.titulo_pagar
LANGUAGE sql STABLE AS $$
  SELECT t.*
    FROM talmo_fin.titulo_pagar t
   WHERE t.sequencial_titulo_pagar IN (SELECT c.numero FROM talmo.clausula_in c WHERE c.chave = 0)
     AND coalesce(t.codigo_cliente, t.codigo_fornecedor) = p_favorecido
     AND (p_data IS NULL
          OR EXISTS (SELECT 1 FROM talmo_fin.pagamento_titulo p
                      WHERE p.sequencial_titulo_pagar = t.sequencial_titulo_pagar
                        AND CAST(p.data AS date) = CAST(p_data AS date))
          OR EXISTS (SELECT 1 FROM talmo_fin.pagamento_fatura f
                      WHERE f.sequencial_titulo_pagar = t.sequencial_titulo_pagar
                        AND CAST(f.data_pagamento AS date) = CAST(p_data AS date)))
$$;

CREATE OR REPLACE FUNCTION pkg_titulo_pagar.concatena_numero_titulo(p_favorecido numeric, p_data timestamp)
RETURNS varchar
LANGUAGE sql STABLE AS $$
  SELECT string_agg(t.numero_titulo, ', ' ORDER BY t.data_vencimento, t.sequencial_titulo_pagar)
    FROM pkg_titulo_pagar.titulos_recibo(p_favorecido, p_data) t
$$;

CREATE OR REPLACE FUNCTION pkg_titulo_pagar.concatena_data_emissao(p_favorecido numeric, p_data timestamp)
RETURNS varchar
LANGUAGE sql STABLE AS $$
  SELECT string_agg(to_char(t.data_emissao, 'DD/MM/YYYY'), ', ' ORDER BY t.data_vencimento, t.sequencial_titulo_pagar)
    FROM pkg_titulo_pagar.titulos_recibo(p_favorecido, p_data) t
$$;

CREATE OR REPLACE FUNCTION pkg_titulo_pagar.concatena_data_vencimento(p_favorecido numeric, p_data timestamp)
RETURNS varchar
LANGUAGE sql STABLE AS $$
  SELECT string_agg(to_char(t.data_vencimento, 'DD/MM/YYYY'), ', ' ORDER BY t.data_vencimento, t.sequencial_titulo_pagar)
    FROM pkg_titulo_pagar.titulos_recibo(p_favorecido, p_data) t
$$;

CREATE OR REPLACE FUNCTION pkg_titulo_pagar.concatena_obs_titulo_recibo(p_favorecido numeric, p_data timestamp)
RETURNS varchar
LANGUAGE sql STABLE AS $$
  SELECT string_agg(t.observacao, ', ' ORDER BY t.data_vencimento, t.sequencial_titulo_pagar)
    FROM pkg_titulo_pagar.titulos_recibo(p_favorecido, p_data) t
   WHERE t.observacao IS NOT NULL AND t.observacao <> ''
$$;

-- What was paid net of a title: its direct and invoice payments; the value less the abatement when it has none.
CREATE OR REPLACE FUNCTION talmo_fin.valor_liquido_pagar(p_sequencial_titulo_pagar numeric)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN p.n + f.n > 0 THEN p.soma + f.soma
              ELSE coalesce(t.valor, 0) - coalesce(t.abatimento, 0) END
    FROM talmo_fin.titulo_pagar t
   CROSS JOIN LATERAL (SELECT count(*) n, coalesce(sum(x.valor_liquido), 0) soma FROM talmo_fin.pagamento_titulo x
                        WHERE x.sequencial_titulo_pagar = t.sequencial_titulo_pagar) p
   CROSS JOIN LATERAL (SELECT count(*) n, coalesce(sum(x.valor_liquido), 0) soma FROM talmo_fin.pagamento_fatura x
                        WHERE x.sequencial_titulo_pagar = t.sequencial_titulo_pagar) f
   WHERE t.sequencial_titulo_pagar = CAST(p_sequencial_titulo_pagar AS bigint)
$$;

-- The titles as layout A prints them: the payee (customer or supplier) with address and bank data, the
-- company, and the net paid.
CREATE OR REPLACE VIEW talmo_fin.v_titulo_pagar AS
SELECT t.sequencial_titulo_pagar, t.codigo_empresa, t.numero_titulo, t.data_emissao, t.data_vencimento,
       t.data_vencimento_original, t.data_baixa, t.valor, t.multa, t.mora_diaria, t.valor_juros, t.desconto,
       t.tipo_desconto, t.desconto_diario, t.abatimento, t.observacao,
       talmo_fin.valor_liquido_pagar(t.sequencial_titulo_pagar) valor_liquido,
       coalesce(c.razao_social, f.razao_social) razao_social_fornecedor,
       CASE WHEN c.codigo_cliente IS NOT NULL THEN c.endereco || ' ' || coalesce(c.numero, '')
            ELSE f.endereco || ' ' || coalesce(f.numero, '') END endereco_fornecedor,
       CASE WHEN c.codigo_cliente IS NOT NULL THEN c.cidade ELSE f.cidade END cidade_fornecedor,
       CASE WHEN c.codigo_cliente IS NOT NULL THEN c.uf ELSE f.uf END uf_fornecedor,
       CASE WHEN c.codigo_cliente IS NOT NULL THEN NULL ELSE f.fone END fone_fornecedor,
       CASE WHEN coalesce(c.tipo_pessoa, f.tipo_pessoa) = 'J' THEN talmo.formata_cnpj(coalesce(c.cgc, f.cgc))
            ELSE talmo.formata_cpf(coalesce(c.cgc, f.cgc)) END cgc_fornecedor,
       f.codigo_banco codigo_banco_fornecedor, f.codigo_agencia || '-' || coalesce(f.digito_agencia, '') agencia_fornecedor,
       f.conta_corrente || '-' || coalesce(f.digito_conta, '') conta_fornecedor,
       e.razao_social razao_social_empresa, e.cidade cidade_empresa
  FROM talmo_fin.titulo_pagar t
  LEFT JOIN talmo_mat.fornecedor f ON f.codigo_fornecedor = t.codigo_fornecedor
  LEFT JOIN talmo_fin.cliente c ON c.codigo_cliente = t.codigo_cliente
  LEFT JOIN talmo_fis.empresa e ON e.codigo_empresa = t.codigo_empresa;
