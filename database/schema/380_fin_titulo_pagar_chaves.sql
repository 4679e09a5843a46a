-- The rows of a payable title point at it. Its own rows (modality lines, cost distribution, attachments,
-- occurrences) go with it; what records money or a decision about it (payments, invoice payments, approvals,
-- electronic-payment items) keeps the title from being deleted.
--
-- Each key is added NOT VALID (new and changed rows are checked at once) and validated only when no row
-- points at a missing title: a database with such rows keeps them, is told how many, and validates the key
-- once they are dealt with.

CREATE OR REPLACE PROCEDURE talmo_fin.liga_titulo_pagar(p_tabela text, p_chave text, p_acao text)
LANGUAGE plpgsql AS $$
DECLARE
  v_orfaos bigint;
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = p_chave) THEN
    EXECUTE format('ALTER TABLE %s ADD CONSTRAINT %I FOREIGN KEY (sequencial_titulo_pagar)'
                   ' REFERENCES talmo_fin.titulo_pagar (sequencial_titulo_pagar) ON DELETE %s NOT VALID',
                   p_tabela, p_chave, p_acao);
  END IF;
  EXECUTE format('SELECT count(*) FROM %s c WHERE c.sequencial_titulo_pagar IS NOT NULL AND NOT EXISTS'
                 ' (SELECT 1 FROM talmo_fin.titulo_pagar t WHERE t.sequencial_titulo_pagar = c.sequencial_titulo_pagar)',
                 p_tabela) INTO v_orfaos;
  IF v_orfaos = 0 THEN
    EXECUTE format('ALTER TABLE %s VALIDATE CONSTRAINT %I', p_tabela, p_chave);
  ELSE
    RAISE WARNING '%: % linha(s) de títulos a pagar que não existem; a chave % fica sem validar.',
      p_tabela, v_orfaos, p_chave;
  END IF;
END $$;

CALL talmo_fin.liga_titulo_pagar('talmo_fin.titulo_pagar_modalidade', 'fk_titulo_pagar_modalidade_titulo', 'CASCADE');
CALL talmo_fin.liga_titulo_pagar('talmo_fin.custo_titulo_pagar', 'fk_custo_titulo_pagar_titulo', 'CASCADE');
CALL talmo_fin.liga_titulo_pagar('talmo_fin.titulo_pagar_anexos', 'fk_titulo_pagar_anexos_titulo', 'CASCADE');
CALL talmo_fin.liga_titulo_pagar('talmo_fin.historico_ocorrencia', 'fk_historico_ocorrencia_titulo', 'CASCADE');
CALL talmo_fin.liga_titulo_pagar('talmo_fin.pagamento_titulo', 'fk_pagamento_titulo_titulo', 'RESTRICT');
CALL talmo_fin.liga_titulo_pagar('talmo_fin.pagamento_fatura', 'fk_pagamento_fatura_titulo_pagar', 'RESTRICT');
CALL talmo_fin.liga_titulo_pagar('talmo_fin.titulo_pagar_aprovacao', 'fk_titulo_pagar_aprovacao_titulo', 'RESTRICT');
CALL talmo_fin.liga_titulo_pagar('talmo_fin.item_pagamento_eletronico', 'fk_item_pagamento_eletronico_titulo', 'RESTRICT');

-- A title with payments, approvals or electronic payments is refused in words a user reads. The title row
-- is locked before this runs, so a payment another station is still writing is seen once it commits.
CREATE OR REPLACE FUNCTION talmo_fin.titulo_pagar_antes_excluir() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  v_motivos text[] := '{}';
BEGIN
  IF EXISTS (SELECT 1 FROM talmo_fin.pagamento_titulo WHERE sequencial_titulo_pagar = OLD.sequencial_titulo_pagar)
     OR EXISTS (SELECT 1 FROM talmo_fin.pagamento_fatura WHERE sequencial_titulo_pagar = OLD.sequencial_titulo_pagar) THEN
    v_motivos := v_motivos || 'possui pagamentos'::text;
  END IF;
  IF EXISTS (SELECT 1 FROM talmo_fin.titulo_pagar_aprovacao WHERE sequencial_titulo_pagar = OLD.sequencial_titulo_pagar) THEN
    v_motivos := v_motivos || 'possui aprovações'::text;
  END IF;
  IF EXISTS (SELECT 1 FROM talmo_fin.item_pagamento_eletronico WHERE sequencial_titulo_pagar = OLD.sequencial_titulo_pagar) THEN
    v_motivos := v_motivos || 'foi enviado em pagamento eletrônico'::text;
  END IF;
  IF cardinality(v_motivos) > 0 THEN
    RAISE EXCEPTION 'O título a pagar % não pode ser excluído: %.',
      coalesce(nullif(trim(OLD.numero_titulo), ''), OLD.sequencial_titulo_pagar::text),
      array_to_string(v_motivos, ', ')
      USING ERRCODE = 'P0001';
  END IF;
  RETURN OLD;
END $$;
DROP TRIGGER IF EXISTS tg_titulo_pagar_antes_excluir ON talmo_fin.titulo_pagar;
CREATE TRIGGER tg_titulo_pagar_antes_excluir BEFORE DELETE ON talmo_fin.titulo_pagar
  FOR EACH ROW EXECUTE FUNCTION talmo_fin.titulo_pagar_antes_excluir();

-- A row written for a title: the title is locked against its deletion and must still be there (a title
-- another station is deleting is waited for and then refused in Portuguese; the key stays the guarantee).
CREATE OR REPLACE FUNCTION talmo_fin.linha_titulo_pagar_existe() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.sequencial_titulo_pagar IS NULL
     OR (TG_OP = 'UPDATE' AND NEW.sequencial_titulo_pagar IS NOT DISTINCT FROM OLD.sequencial_titulo_pagar) THEN
    RETURN NEW;
  END IF;
  PERFORM 1 FROM talmo_fin.titulo_pagar
    WHERE sequencial_titulo_pagar = NEW.sequencial_titulo_pagar FOR KEY SHARE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'O título a pagar % não existe mais (foi excluído por outra estação?). Nada foi gravado.',
      NEW.sequencial_titulo_pagar
      USING ERRCODE = 'P0001';
  END IF;
  RETURN NEW;
END $$;
DO $$
DECLARE
  v_tabela text;
BEGIN
  FOREACH v_tabela IN ARRAY ARRAY['titulo_pagar_modalidade', 'custo_titulo_pagar', 'titulo_pagar_anexos',
                                  'historico_ocorrencia', 'pagamento_titulo', 'pagamento_fatura',
                                  'titulo_pagar_aprovacao', 'item_pagamento_eletronico'] LOOP
    EXECUTE format('DROP TRIGGER IF EXISTS tg_%s_existe_titulo ON talmo_fin.%I', v_tabela, v_tabela);
    EXECUTE format('CREATE TRIGGER tg_%s_existe_titulo BEFORE INSERT OR UPDATE OF sequencial_titulo_pagar'
                   ' ON talmo_fin.%I FOR EACH ROW EXECUTE FUNCTION talmo_fin.linha_titulo_pagar_existe()',
                   v_tabela, v_tabela);
  END LOOP;
END $$;
