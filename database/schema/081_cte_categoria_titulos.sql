-- The species of a CTe follows its category, and the titles the database generates for a CTe are marked.

-- A CTe of a manual-document category is of that category's species; any other keeps the species it is
-- given (the column's default "CTe" when none). The row's statements do not write the species: the
-- database fills it when the row is inserted and when its category changes.
CREATE OR REPLACE FUNCTION talmo_fis.cte_especie_da_categoria() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  v_especie varchar;
BEGIN
  IF TG_OP = 'UPDATE' AND NEW.id_categoria_cte IS NOT DISTINCT FROM OLD.id_categoria_cte THEN
    RETURN NEW;
  END IF;
  SELECT nullif(trim(c.especie), '') INTO v_especie
    FROM talmo_fis.categoria_cte c
   WHERE c.id_categoria_cte = NEW.id_categoria_cte
     AND c.documento_manual = 1;
  IF v_especie IS NOT NULL THEN
    NEW.especie := v_especie;
  ELSIF TG_OP = 'UPDATE' OR NEW.especie IS NULL THEN
    NEW.especie := 'CTe';
  END IF;
  RETURN NEW;
END $$;

CREATE TRIGGER tg_cte_especie_da_categoria
  BEFORE INSERT OR UPDATE OF id_categoria_cte ON talmo_fis.cte
  FOR EACH ROW EXECUTE FUNCTION talmo_fis.cte_especie_da_categoria();

-- 1: the title was made by pkg_cte.gerar_titulos (the routine keeps its amount in step with the CTe).
ALTER TABLE talmo_fis.cte_titulo_receber ADD COLUMN gerado numeric(1) DEFAULT 0 NOT NULL;
