-- Receivable titles of the CTe: their generation and the credit limit of the paying clients.

-- One title for a CTe that has none, when it has an amount to receive (VALOR_PRESTACAO_SERV_RECEBER, else
-- the service total) and its paying party (TOMADOR_PAPEL 0 sender, 1 dispatcher, 2 receiving party,
-- 3 recipient, 4 other taker) is a client. The title is made as the receivable-title register makes one:
-- the company that receives (the category's EMPRESA_LOCAL_RECEBER, else the CTe's), the highest species
-- code, the revenue commitment of that company's finance parameters, its index, issued and due today (a
-- weekend due date moved as the company's parameters say), numbered after the CTe ("1234-1"); then its
-- link row, marked as generated. A CTe that already has titles gets none; while it is in typing (situation
-- "D", not released) its one generated title, when nothing of it was settled, is brought to the amount to
-- receive less the CTe's other titles.
CREATE OR REPLACE PROCEDURE pkg_cte.gerar_titulos(p_id_cte numeric)
LANGUAGE plpgsql AS $$
DECLARE
  v_cte        record;
  v_valor      numeric;
  v_entidade   bigint;
  v_cliente    bigint;
  v_empresa    integer;
  v_especie    bigint;
  v_empenho    bigint;
  v_titulo     bigint;
  v_hoje       timestamp(0) := localtimestamp(0)::date;
BEGIN
  SELECT c.id_cte, c.situacao, c.fechado, c.codigo_empresa, c.numero_documento, c.tomador_papel, c.remetente_id_entidade,
         c.expedidor_id_entidade, c.recebedor_id_entidade, c.destinatario_id_entidade, c.tomador_id_entidade,
         c.valor_prestacao_serv_receber, c.valor_prestacao_servico_total, cat.empresa_local_receber
    INTO v_cte
    FROM talmo_fis.cte c
    LEFT JOIN talmo_fis.categoria_cte cat ON cat.id_categoria_cte = c.id_categoria_cte
   WHERE c.id_cte = p_id_cte
     FOR UPDATE OF c;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'CTe % não encontrado.', p_id_cte USING ERRCODE = 'P0001';
  END IF;
  v_valor := coalesce(nullif(v_cte.valor_prestacao_serv_receber, 0), v_cte.valor_prestacao_servico_total, 0);
  IF EXISTS (SELECT 1 FROM talmo_fis.cte_titulo_receber WHERE id_cte = p_id_cte) THEN
    IF coalesce(v_cte.situacao, 'D') = 'D' AND coalesce(v_cte.fechado, 0) = 0 THEN
      CALL pkg_cte.acertar_titulo_gerado(p_id_cte, v_valor);
    END IF;
    RETURN;
  END IF;
  IF v_valor <= 0 THEN
    RETURN;
  END IF;
  v_entidade := CASE v_cte.tomador_papel
                  WHEN 0 THEN v_cte.remetente_id_entidade
                  WHEN 1 THEN v_cte.expedidor_id_entidade
                  WHEN 2 THEN v_cte.recebedor_id_entidade
                  WHEN 3 THEN v_cte.destinatario_id_entidade
                  WHEN 4 THEN v_cte.tomador_id_entidade
                END;
  SELECT cl.codigo_cliente INTO v_cliente FROM talmo_fin.cliente cl WHERE cl.id_entidade = v_entidade;
  IF v_cliente IS NULL OR v_cliente <= 0 THEN
    RETURN;
  END IF;

  v_empresa := coalesce(v_cte.empresa_local_receber, v_cte.codigo_empresa);
  SELECT p.codigo_empenho_cte INTO v_empenho FROM talmo_fin.parametros p WHERE p.codigo_empresa = v_empresa;
  IF v_empenho IS NULL THEN
    RAISE EXCEPTION 'A empresa % não tem o empenho de receita dos títulos de CTe nos parâmetros financeiros.',
      v_empresa USING ERRCODE = 'P0001';
  END IF;
  SELECT et.sequencial_especie_titulo INTO v_especie
    FROM talmo_fin.especie_titulo et
   ORDER BY et.codigo_especie COLLATE "C" DESC
   LIMIT 1;

  v_titulo := nextval('talmo_fin.sq_titulo_receber');
  INSERT INTO talmo_fin.titulo_receber
    (sequencial_titulo_receber, codigo_empresa, codigo_empresa_local, codigo_cliente, sequencial_especie_titulo,
     codigo_empenho, numero_titulo, valor, codigo_indice, data_emissao, data_vencimento, data_vencimento_original,
     origem, manual, situacao_aprovacao, numero_titulo_banco, valor_fechamento_cambio)
  SELECT v_titulo, v_empresa, v_empresa, v_cliente, v_especie, v_empenho,
         v_cte.numero_documento::text || '-1', v_valor, e.codigo_indice, v_hoje,
         coalesce(pkg_financeiro.vencimento_prorrogado(v_empresa, v_hoje), v_hoje), v_hoje,
         'D', 0, 'P', '.', 0
    FROM talmo_fis.empresa e
   WHERE e.codigo_empresa = v_empresa;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Empresa % não encontrada.', v_empresa USING ERRCODE = 'P0001';
  END IF;
  INSERT INTO talmo_fis.cte_titulo_receber (id_cte_titulo_receber, id_cte, sequencial_titulo_receber, gerado)
  VALUES (nextval('talmo_fis.sq_cte_titulo_receber'), p_id_cte, v_titulo, 1);
END $$;

-- The CTe's one generated title, when nothing of it was settled, takes the amount to receive less the
-- values of the CTe's other titles (when that is above 0). Several generated titles, a settled one or no
-- amount left: nothing changes.
CREATE OR REPLACE PROCEDURE pkg_cte.acertar_titulo_gerado(p_id_cte numeric, p_valor numeric)
LANGUAGE plpgsql AS $$
DECLARE
  v_titulo bigint;
  v_outros numeric;
BEGIN
  IF (SELECT count(*) FROM talmo_fis.cte_titulo_receber l WHERE l.id_cte = p_id_cte AND l.gerado = 1) <> 1 THEN
    RETURN;
  END IF;
  SELECT t.sequencial_titulo_receber INTO v_titulo
    FROM talmo_fis.cte_titulo_receber l
    JOIN talmo_fin.titulo_receber t ON t.sequencial_titulo_receber = l.sequencial_titulo_receber
   WHERE l.id_cte = p_id_cte AND l.gerado = 1
     AND coalesce(t.valor_recebido, 0) = 0 AND coalesce(t.abatimento, 0) = 0
     FOR UPDATE OF t;
  IF v_titulo IS NULL THEN
    RETURN;
  END IF;
  SELECT coalesce(sum(t.valor), 0) INTO v_outros
    FROM talmo_fis.cte_titulo_receber l
    JOIN talmo_fin.titulo_receber t ON t.sequencial_titulo_receber = l.sequencial_titulo_receber
   WHERE l.id_cte = p_id_cte AND t.sequencial_titulo_receber <> v_titulo;
  IF p_valor - v_outros > 0 THEN
    UPDATE talmo_fin.titulo_receber t SET valor = p_valor - v_outros
     WHERE t.sequencial_titulo_receber = v_titulo AND t.valor IS DISTINCT FROM p_valor - v_outros;
  END IF;
END $$;

-- Credit of each client with a limit (a client without one has no row): its limit, the open value of its titles, pending orders (none: this system keeps
-- no sales orders), what is left, and each part as a percentage of the limit (0 without a limit).
CREATE OR REPLACE VIEW talmo_fis.v_cte_limite_credito AS
SELECT x.codigo_cliente,
       x.valor_credito_total,
       x.valor_debito_financeiro + x.valor_debito_pedidos_pendentes valor_debito_total,
       x.valor_debito_financeiro,
       x.valor_debito_pedidos_pendentes,
       x.valor_credito_total - x.valor_debito_financeiro - x.valor_debito_pedidos_pendentes valor_disponivel,
       100::numeric percentual_valor_credito,
       x.percentual_deb_financeiro,
       x.percentual_deb_pd_pendentes,
       100 - x.percentual_deb_financeiro - x.percentual_deb_pd_pendentes percentual_disponivel
  FROM (SELECT y.*,
               CASE WHEN y.valor_credito_total = 0 THEN 0
                    ELSE round(y.valor_debito_financeiro / y.valor_credito_total * 100, 2) END percentual_deb_financeiro,
               CASE WHEN y.valor_credito_total = 0 THEN 0
                    ELSE round(y.valor_debito_pedidos_pendentes / y.valor_credito_total * 100, 2)
               END percentual_deb_pd_pendentes
          FROM (SELECT c.codigo_cliente,
                       c.limite_credito valor_credito_total,
                       coalesce((SELECT sum(a.aberto)
                                   FROM (SELECT pkg_titulo_receber.valor_aberto(t.sequencial_titulo_receber) aberto
                                           FROM talmo_fin.titulo_receber t
                                          WHERE t.codigo_cliente = c.codigo_cliente) a
                                  WHERE a.aberto > 0), 0) valor_debito_financeiro,
                       0::numeric valor_debito_pedidos_pendentes
                  FROM talmo_fin.cliente c
                 WHERE c.limite_credito IS NOT NULL) y) x;
