-- Stand-ins of the box package: what the transfer of shipped boxes calls after a box changed its order item.
CREATE SCHEMA IF NOT EXISTS pkg_item_pedido_lote;

-- The item's shipped quantity and weight, from the boxes it holds now (0 without boxes).
CREATE OR REPLACE PROCEDURE pkg_item_pedido_lote.atualiza_item_pedido(p_sequencial_item_pedido bigint)
LANGUAGE plpgsql AS $$
BEGIN
  UPDATE talmo_ven.item_pedido i
     SET quantidade_expedida = coalesce((SELECT sum(l.quantidade) FROM talmo_ven.item_pedido_lote l
                                          WHERE l.sequencial_item_pedido = i.sequencial_item_pedido), 0),
         peso_expedido       = coalesce((SELECT sum(l.peso) FROM talmo_ven.item_pedido_lote l
                                          WHERE l.sequencial_item_pedido = i.sequencial_item_pedido), 0)
   WHERE i.sequencial_item_pedido = p_sequencial_item_pedido;
END $$;

-- The box's reception checks follow its key (a copy across databases gets a new one).
CREATE OR REPLACE PROCEDURE pkg_item_pedido_lote.atualiza_consist_item_recepcao(p_id_item_pedido_lote bigint)
LANGUAGE plpgsql AS $$
BEGIN
  UPDATE talmo_ven.consistencia_item_recepcao c
     SET id_item_pedido_lote = l.id_item_pedido_lote
    FROM talmo_ven.item_pedido_lote l
   WHERE l.id_item_pedido_lote = p_id_item_pedido_lote
     AND c.numero_caixa = l.numero_caixa
     AND c.id_item_pedido_lote IS DISTINCT FROM l.id_item_pedido_lote;
END $$;

-- The two procedures for another database: an insert of the key into the view runs them here.
CREATE VIEW pkg_item_pedido_lote.v_atualiza_item_pedido AS
  SELECT NULL::bigint AS sequencial_item_pedido WHERE false;
CREATE VIEW pkg_item_pedido_lote.v_atualiza_consist_item_recepcao AS
  SELECT NULL::bigint AS id_item_pedido_lote WHERE false;
CREATE OR REPLACE FUNCTION pkg_item_pedido_lote.tg_atualiza() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF TG_TABLE_NAME = 'v_atualiza_item_pedido' THEN
    CALL pkg_item_pedido_lote.atualiza_item_pedido(NEW.sequencial_item_pedido);
  ELSE
    CALL pkg_item_pedido_lote.atualiza_consist_item_recepcao(NEW.id_item_pedido_lote);
  END IF;
  RETURN NEW;
END $$;
CREATE TRIGGER tg_atualiza_item_pedido INSTEAD OF INSERT ON pkg_item_pedido_lote.v_atualiza_item_pedido
  FOR EACH ROW EXECUTE FUNCTION pkg_item_pedido_lote.tg_atualiza();
CREATE TRIGGER tg_atualiza_consist_item_recepcao INSTEAD OF INSERT ON pkg_item_pedido_lote.v_atualiza_consist_item_recepcao
  FOR EACH ROW EXECUTE FUNCTION pkg_item_pedido_lote.tg_atualiza();

-- Replication mode for another database: an insert of 1 switches it on, of 0 off.
CREATE VIEW pkg_rpl.v_replication_mode AS SELECT NULL::integer AS ligado WHERE false;
CREATE OR REPLACE FUNCTION pkg_rpl.tg_replication_mode() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.ligado = 1 THEN CALL pkg_rpl.enable_replication_mode(); ELSE CALL pkg_rpl.disable_replication_mode(); END IF;
  RETURN NEW;
END $$;
CREATE TRIGGER tg_replication_mode INSTEAD OF INSERT ON pkg_rpl.v_replication_mode
  FOR EACH ROW EXECUTE FUNCTION pkg_rpl.tg_replication_mode();
