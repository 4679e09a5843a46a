-- Taxes of the CTe: the emitter's ICMS parameters by end state and category (with their start-state rows),
-- the transitional sharing of the interstate ICMS difference, the Simples Nacional situation, and the
-- totals the server computes for a CTe being typed.

CREATE TABLE talmo_fis.cte_parametro_icms (
  id_cte_parametro_icms      bigint     NOT NULL,
  id_entidade                bigint     NOT NULL,   -- the emitter
  uf_destinatario            varchar(2) NOT NULL,   -- end state of the service
  id_categoria_cte           bigint,                -- null: every category
  codigo_natureza_operacao   integer,
  codigo_situacao_tributaria varchar(3),
  aliquota                   numeric(5,2),
  aliquota_reducao           numeric(5,2),
  CONSTRAINT pk_cte_parametro_icms PRIMARY KEY (id_cte_parametro_icms),
  CONSTRAINT fk_cte_parametro_icms_entidade FOREIGN KEY (id_entidade) REFERENCES talmo_ven.entidade (id_entidade),
  CONSTRAINT fk_cte_parametro_icms_categoria FOREIGN KEY (id_categoria_cte)
    REFERENCES talmo_fis.categoria_cte (id_categoria_cte)
);
CREATE SEQUENCE talmo_fis.sq_cte_parametro_icms;

-- A parameter's values for one start state.
CREATE TABLE talmo_fis.cte_parametro_icms_origem (
  id_cte_parametro_icms      bigint     NOT NULL,
  uf_origem                  varchar(2) NOT NULL,
  codigo_natureza_operacao   integer,
  codigo_situacao_tributaria varchar(3),
  aliquota                   numeric(5,2),
  aliquota_reducao           numeric(5,2),
  CONSTRAINT pk_cte_parametro_icms_origem PRIMARY KEY (id_cte_parametro_icms, uf_origem),
  CONSTRAINT fk_cte_parametro_icms_origem FOREIGN KEY (id_cte_parametro_icms)
    REFERENCES talmo_fis.cte_parametro_icms (id_cte_parametro_icms) ON DELETE CASCADE
);

-- Shares of the interstate ICMS difference by year (percentages of the start and of the end state).
CREATE TABLE talmo_fis.icms_transitorio (
  ano_base             integer      NOT NULL,
  perc_aliquota_origem  numeric(5,2),
  perc_aliquota_destino numeric(5,2),
  CONSTRAINT pk_icms_transitorio PRIMARY KEY (ano_base)
);

INSERT INTO talmo_fis.situacao_tributaria (codigo_situacao_tributaria, descricao, codigo_tipo_tributacao,
                                           codigo_tipo_reducao)
VALUES ('090', 'SIMPLES NACIONAL', 2, 0);

-- v rounded at `casas` places, halves to even (round() of numeric rounds them away from zero).
CREATE OR REPLACE FUNCTION talmo_fis.arredonda_par(v numeric, casas integer) RETURNS numeric
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  s numeric;
  f numeric;
BEGIN
  IF v IS NULL THEN
    RETURN NULL;
  END IF;
  s := v * power(10::numeric, casas);
  f := trunc(s);
  IF abs(s - f) = 0.5 THEN
    IF mod(f, 2) <> 0 THEN
      f := f + sign(s);
    END IF;
    RETURN round(f / power(10::numeric, casas), casas);
  END IF;
  RETURN round(s) / power(10::numeric, casas);
END $$;

-- The totals of a CTe being typed (FECHADO 0) that was not imported: the ICMS base and value, the PIS and
-- COFINS bases and values and, for a typed CTe, the interstate difference (DIFAL).
CREATE OR REPLACE FUNCTION talmo_fis.cte_calcula_impostos() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  total     numeric := coalesce(NEW.valor_prestacao_servico_total, 0);
  tipo_icms integer;
  tipo_pis  integer;
  inter     numeric;
  dest      numeric;
  base      numeric;
  diferenca numeric;
BEGIN
  IF coalesce(NEW.fechado, 0) <> 0 OR coalesce(NEW.origem, 'M') = 'I' THEN
    RETURN NEW;
  END IF;

  SELECT coalesce(st.codigo_tipo_tributacao, 0) INTO tipo_icms
    FROM talmo_fis.situacao_tributaria st WHERE st.codigo_situacao_tributaria = NEW.icms_cst;
  IF coalesce(NEW.icms_base_zero, 0) = 1 OR coalesce(tipo_icms, 0) <> 1 THEN
    NEW.icms_base_calculo := 0;
    NEW.icms_valor := 0;
  ELSE
    -- a complement keeps its typed base
    IF coalesce(NEW.tipo_cte, 0) <> 1 THEN
      NEW.icms_base_calculo :=
        total - talmo_fis.arredonda_par(total * coalesce(NEW.icms_aliquota_reducao, 0) / 100, 2);
    END IF;
    NEW.icms_valor :=
      talmo_fis.arredonda_par(coalesce(NEW.icms_base_calculo, 0) * coalesce(NEW.icms_aliquota, 0) / 100, 2);
  END IF;

  SELECT coalesce(sp.codigo_tipo_tributacao, 0) INTO tipo_pis
    FROM talmo_fis.situacao_tributaria_pis_cofins sp
   WHERE sp.codigo_situacao_pis_cofins = NEW.situacao_tributaria_pis_cofins;
  tipo_pis := coalesce(tipo_pis, 0);
  IF tipo_pis IN (1, 2, 3) THEN
    NEW.base_calculo_pis := total;
    NEW.base_calculo_cofins := total;
  ELSE
    NEW.base_calculo_pis := 0;
    NEW.base_calculo_cofins := 0;
  END IF;
  IF tipo_pis = 1 THEN
    NEW.valor_pis := talmo_fis.arredonda_par(total * coalesce(NEW.aliquota_pis, 0) / 100, 2);
    NEW.valor_cofins := talmo_fis.arredonda_par(total * coalesce(NEW.aliquota_cofins, 0) / 100, 2);
  ELSE
    NEW.valor_pis := 0;
    NEW.valor_cofins := 0;
  END IF;

  IF coalesce(NEW.origem, 'M') = 'M' THEN
    inter := coalesce(NEW.difa_aliquota_interestadual, 0);
    dest := coalesce(NEW.difa_aliquota_uf_destino, 0);
    IF dest <= 0 THEN
      NEW.difa_base_calc_uf_destino := 0;
      NEW.difa_valor_icms_uf_destino := 0;
      NEW.difa_valor_icms_uf_inicio := 0;
      NEW.difa_valor_combate_pobreza := 0;
    ELSE
      IF coalesce(NEW.forma_calculo_difal, 'U') = 'D' AND dest < 100 THEN
        base := talmo_fis.arredonda_par((total - total * inter / 100) / (1 - dest / 100), 2);
      ELSE
        base := total;
      END IF;
      diferenca := talmo_fis.arredonda_par(base * dest / 100 - total * inter / 100, 2);
      NEW.difa_base_calc_uf_destino := base;
      NEW.difa_valor_icms_uf_destino :=
        talmo_fis.arredonda_par(diferenca * coalesce(NEW.difa_percentual_partilha, 0) / 100, 2);
      NEW.difa_valor_icms_uf_inicio := diferenca - NEW.difa_valor_icms_uf_destino;
      NEW.difa_valor_combate_pobreza :=
        talmo_fis.arredonda_par(base * coalesce(NEW.difa_percentual_combate_pobre, 0) / 100, 2);
    END IF;
  END IF;
  RETURN NEW;
END $$;
CREATE TRIGGER tg_cte_calcula_impostos BEFORE INSERT OR UPDATE ON talmo_fis.cte
  FOR EACH ROW EXECUTE FUNCTION talmo_fis.cte_calcula_impostos();
