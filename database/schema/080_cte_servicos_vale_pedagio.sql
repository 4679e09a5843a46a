-- The codes of the toll-voucher group of the published layouts: the voucher types and the vehicle
-- categories (categCombVeic of the manifest layout).
CREATE VIEW talmo_fis.v_tipo_vale_pedagio (codigo, descricao) AS
VALUES ('01'::varchar(2), 'TAG'::varchar(60)),
       ('02', 'Cupom'),
       ('03', 'Cartão');

CREATE VIEW talmo_fis.v_combinacao_veicular (codigo, descricao) AS
VALUES ('02'::varchar(2), 'Veículo Comercial 2 eixos'::varchar(60)),
       ('04', 'Veículo Comercial 3 eixos'),
       ('06', 'Veículo Comercial 4 eixos'),
       ('07', 'Veículo Comercial 5 eixos'),
       ('08', 'Veículo Comercial 6 eixos'),
       ('10', 'Veículo Comercial 7 eixos'),
       ('11', 'Veículo Comercial 8 eixos'),
       ('12', 'Veículo Comercial 9 eixos'),
       ('13', 'Veículo Comercial 10 eixos'),
       ('14', 'Veículo Comercial Acima de 10 eixos');

-- The service totals of a CTe being typed (FECHADO 0) that is no complement of values (its total is typed)
-- follow the sum of its service components; the CTe's tax trigger then recomputes its taxes.
CREATE OR REPLACE FUNCTION talmo_fis.cte_servico_componente_totais() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  v_id_cte bigint;
  v_total  numeric;
BEGIN
  FOR v_id_cte IN
    SELECT DISTINCT x
      FROM unnest(CASE TG_OP WHEN 'INSERT' THEN ARRAY[NEW.id_cte]
                             WHEN 'DELETE' THEN ARRAY[OLD.id_cte]
                             ELSE ARRAY[NEW.id_cte, OLD.id_cte] END) x
  LOOP
    SELECT coalesce(sum(s.valor), 0) INTO v_total
      FROM talmo_fis.cte_servico_componente s
     WHERE s.id_cte = v_id_cte;
    UPDATE talmo_fis.cte c
       SET valor_prestacao_servico_total = v_total,
           valor_prestacao_serv_receber = v_total
     WHERE c.id_cte = v_id_cte
       AND coalesce(c.fechado, 0) = 0
       AND coalesce(c.tipo_cte, 0) <> 1
       AND (c.valor_prestacao_servico_total IS DISTINCT FROM v_total
            OR c.valor_prestacao_serv_receber IS DISTINCT FROM v_total);
  END LOOP;
  RETURN NULL;
END $$;
CREATE TRIGGER tg_cte_servico_componente_totais AFTER INSERT OR UPDATE OR DELETE ON talmo_fis.cte_servico_componente
  FOR EACH ROW EXECUTE FUNCTION talmo_fis.cte_servico_componente_totais();
