-- What the delivery receipts and the stub list read: the settings of the traceability page and of the
-- composition rule, the order category's documents without fiscal value, how an exit note was invoiced, the
-- entities' phones by kind, the payment condition, the unit value of an order item and the slaughter records
-- of its boxes; the receipt's lines of a note as one view.
ALTER TABLE talmo_ven.parametros ADD COLUMN IF NOT EXISTS imp_rastreab_comprov_entrega numeric(1) DEFAULT 0;
ALTER TABLE talmo_ven.parametros ADD COLUMN IF NOT EXISTS exibe_prod_pai_composicao    numeric(1) DEFAULT 0;
ALTER TABLE talmo_ven.categoria_pedido ADD COLUMN IF NOT EXISTS gera_doc_sem_validade_fiscal numeric(1) DEFAULT 0;
ALTER TABLE talmo_mat.nota_saida ADD COLUMN IF NOT EXISTS origem              varchar(1);  -- A automatic invoicing, M manual
ALTER TABLE talmo_mat.nota_saida ADD COLUMN IF NOT EXISTS codigo_representante bigint;
ALTER TABLE talmo_mat.nota_saida ADD COLUMN IF NOT EXISTS condicao_pagamento  varchar(60);
ALTER TABLE talmo_ven.pedido ADD COLUMN IF NOT EXISTS condicao_pagamento      varchar(60);
ALTER TABLE talmo_ven.item_pedido ADD COLUMN IF NOT EXISTS valor_unitario     numeric(15,4);

CREATE TABLE IF NOT EXISTS talmo_ven.entidade_telefone (
  id_entidade_telefone bigint      NOT NULL,
  id_entidade          bigint      NOT NULL,
  tipo                 varchar(2),  -- PR main, CO commercial, CE mobile
  telefone             varchar(20),
  CONSTRAINT pk_entidade_telefone PRIMARY KEY (id_entidade_telefone)
);
CREATE INDEX IF NOT EXISTS ix_entidade_telefone_entidade ON talmo_ven.entidade_telefone (id_entidade);
ALTER TABLE talmo_ven.entidade ADD COLUMN IF NOT EXISTS celular varchar(20);

-- The slaughter a box's meat came from (the receipt's traceability page).
CREATE TABLE IF NOT EXISTS talmo_pec.abate_caixa (
  id_abate_caixa      bigint NOT NULL,
  id_item_pedido_lote bigint NOT NULL,
  especie             varchar(30),
  sequencia_abate     integer,
  data_abate          date,
  quantidade          numeric(15,3),
  peso                numeric(15,3),
  CONSTRAINT pk_abate_caixa PRIMARY KEY (id_abate_caixa)
);
CREATE INDEX IF NOT EXISTS ix_abate_caixa_lote ON talmo_pec.abate_caixa (id_item_pedido_lote);

-- The lines a delivery receipt shows of a note: each item (a "KG" item counts its shipped units, 1 when none,
-- and weighs its quantity; others count their quantity and weigh what was shipped), or, when the company
-- shows compositions by their parts, the boxes' products of an ordered composition, summed by product.
CREATE OR REPLACE VIEW talmo_nfe.vw_item_comprovante AS
  WITH itens AS (
    SELECT i.id_nota_fiscal, i.numero_item, i.id_item_nota, i.codigo_produto, i.descricao, i.unidade,
           i.quantidade, i.valor_unitario, COALESCE(i.valor_st, 0) valor_icms_st, ip.sequencial_item_pedido,
           ip.quantidade_expedida, ip.peso_expedido,
           (COALESCE(pv.exibe_prod_pai_composicao, 0) = 1
            AND EXISTS (SELECT 1 FROM talmo_ven.composicao c WHERE c.sequencial_produto = ip.sequencial_produto)
            AND EXISTS (SELECT 1 FROM talmo_ven.item_pedido_lote l
                         WHERE l.sequencial_item_pedido = ip.sequencial_item_pedido)) por_partes
      FROM talmo_nfe.item_nota i
      JOIN talmo_nfe.nota_fiscal n ON n.id_nota_fiscal = i.id_nota_fiscal
      LEFT JOIN talmo_ven.parametros pv ON pv.codigo_empresa = n.codigo_empresa
      LEFT JOIN talmo_ven.item_pedido ip ON ip.sequencial_item_pedido = i.sequencial_item_pedido)
  SELECT it.id_nota_fiscal, it.numero_item, 0::bigint ordem_parte, it.codigo_produto::varchar codigo_produto,
         it.descricao, it.unidade,
         CASE WHEN upper(it.unidade) = 'KG' THEN COALESCE(NULLIF(it.quantidade_expedida, 0), 1) ELSE it.quantidade END
           quantidade,
         CASE WHEN upper(it.unidade) = 'KG' THEN it.quantidade ELSE it.peso_expedido END peso,
         it.valor_unitario, it.valor_icms_st
    FROM itens it
   WHERE NOT it.por_partes
  UNION ALL
  SELECT it.id_nota_fiscal, it.numero_item, p.codigo_produto, p.codigo_produto::varchar, p.descricao, it.unidade,
         SUM(l.quantidade), SUM(l.peso), it.valor_unitario, 0
    FROM itens it
    JOIN talmo_ven.item_pedido_lote l ON l.sequencial_item_pedido = it.sequencial_item_pedido
    JOIN talmo_ven.produto p ON p.sequencial_produto = l.sequencial_produto
   WHERE it.por_partes
   GROUP BY it.id_nota_fiscal, it.numero_item, p.codigo_produto, p.descricao, it.unidade, it.valor_unitario;
