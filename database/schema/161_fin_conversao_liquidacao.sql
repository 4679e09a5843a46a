-- Stand-in of the server's settlement by conversion: an origin item written by the conversion dialog (origin
-- alone, origem empty) or by a complementary or substitute slip (origem C or S) settles its origin title for
-- what is open, with an invoice receipt of a conversion type (TIPO 'V': the item's tipo_baixa, else the first
-- receivable one) tied to the conversion; removing the conversion removes that receipt and opens the title again.
-- Renegotiations (origem R, or origin and destination in one item) are left alone.
ALTER TABLE talmo_fin.recebimento_fatura
  ADD COLUMN IF NOT EXISTS sequencial_conversao bigint
    REFERENCES talmo_fin.conversao_titulo_receber ON DELETE CASCADE;
CREATE INDEX IF NOT EXISTS ix_recebimento_fatura_conversao ON talmo_fin.recebimento_fatura (sequencial_conversao);

CREATE OR REPLACE FUNCTION talmo_fin.liquida_origem_conversao()
RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
  v_titulo talmo_fin.titulo_receber%ROWTYPE;
  v_aberto numeric;
  v_tipo   varchar;
  v_data   timestamp;
BEGIN
  SELECT * INTO v_titulo FROM talmo_fin.titulo_receber
   WHERE sequencial_titulo_receber = NEW.sequencial_titulo_origem
     FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Título receber % inexistente!', NEW.sequencial_titulo_origem;
  END IF;
  v_aberto := coalesce(v_titulo.valor, 0) - coalesce(v_titulo.valor_recebido, 0) - coalesce(v_titulo.abatimento, 0);
  IF v_titulo.data_baixa IS NOT NULL OR v_aberto <= 0 THEN
    RAISE EXCEPTION 'Título(s) já liquidado(s): % !', v_titulo.numero_titulo;
  END IF;
  SELECT tb.codigo_tipo_baixa INTO v_tipo
    FROM talmo_fin.tipo_baixa tb
   WHERE tb.tipo = 'V' AND tb.receber = 1
   ORDER BY tb.codigo_tipo_baixa = NEW.tipo_baixa DESC, tb.codigo_tipo_baixa
   LIMIT 1;
  IF v_tipo IS NULL THEN
    RAISE EXCEPTION 'Nenhum tipo de baixa de conversão cadastrado!';
  END IF;
  SELECT coalesce(c.data, c.data_conversao, localtimestamp(0)) INTO v_data
    FROM talmo_fin.conversao_titulo_receber c
   WHERE c.sequencial_conversao = NEW.sequencial_conversao;
  INSERT INTO talmo_fin.recebimento_fatura (sequencial_titulo_receber, codigo_tipo_baixa, valor_bruto, valor_liquido,
    acrescimo1, acrescimo2, desconto1, desconto2, data_recebimento, observacao, usuario, data_criacao,
    sequencial_conversao)
  VALUES (v_titulo.sequencial_titulo_receber, v_tipo, v_aberto, v_aberto, 0, 0, 0, 0, date_trunc('day', v_data),
    'Conversão ' || NEW.sequencial_conversao, session_user, localtimestamp(0), NEW.sequencial_conversao);
  RETURN NULL;
END $$;

CREATE TRIGGER tg_item_conversao_receber_liquida
  AFTER INSERT ON talmo_fin.item_conversao_receber FOR EACH ROW
  WHEN (NEW.sequencial_titulo_origem IS NOT NULL
        AND (NEW.sequencial_titulo_destino IS NULL AND coalesce(NEW.origem, '') = '' OR NEW.origem IN ('C', 'S')))
  EXECUTE FUNCTION talmo_fin.liquida_origem_conversao();
