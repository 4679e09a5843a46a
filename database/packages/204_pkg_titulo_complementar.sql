-- Complementary ("C") and substitute ("S") titles: a new title made from one whose slip must be collected again,
-- linked to it by a conversion whose item's origem is the process letter, and removed again while it has no
-- stored slip. Renegotiations (origem "R") are left alone. Stand-in: the item settles the source title for what
-- is open (schema/161, refused when it is settled already) and removing the conversion opens it again.
CREATE OR REPLACE PROCEDURE pkg_titulo_receber.gera_titulo_complementar(
  p_sequencial_titulo_receber numeric, p_numero_titulo varchar, p_conta_contabil numeric,
  p_especie_cobranca numeric, p_banco numeric, p_conta_corrente numeric, p_data_vencimento timestamp,
  p_origem_processo varchar, p_tipo_valor varchar)
LANGUAGE plpgsql AS $$
DECLARE
  v_origem  talmo_fin.titulo_receber%ROWTYPE;
  v_valor   numeric;
  v_novo    bigint;
  v_conv    bigint;
BEGIN
  SELECT * INTO v_origem FROM talmo_fin.titulo_receber
   WHERE sequencial_titulo_receber = CAST(p_sequencial_titulo_receber AS bigint)
     FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Título % não encontrado', p_sequencial_titulo_receber;
  END IF;
  IF coalesce(p_origem_processo, '') NOT IN ('C', 'S') THEN
    RAISE EXCEPTION 'Processo % inválido: C complementar, S substituto', p_origem_processo;
  END IF;
  IF p_data_vencimento IS NULL THEN
    RAISE EXCEPTION 'Data de vencimento inválida! Verifique!';
  END IF;
  IF btrim(coalesce(p_numero_titulo, '')) = '' THEN
    RAISE EXCEPTION 'Número do título não informado';
  END IF;
  v_valor := CASE p_tipo_valor
               WHEN 'VA' THEN pkg_titulo_receber.valor_aberto(v_origem.sequencial_titulo_receber)
               WHEN 'VT' THEN pkg_titulo_receber.valor_atualizado(v_origem.sequencial_titulo_receber, localtimestamp(0))
             END;
  IF v_valor IS NULL THEN
    RAISE EXCEPTION 'Tipo de valor % inválido: VA em aberto, VT atualizado', p_tipo_valor;
  END IF;
  -- One number per company, client and title species, also when two stations save at once.
  PERFORM pg_advisory_xact_lock(hashtext('titulo_receber:' || v_origem.codigo_empresa || ':'
                                         || coalesce(v_origem.codigo_cliente, 0) || ':'
                                         || coalesce(v_origem.sequencial_especie_titulo, 0) || ':'
                                         || btrim(p_numero_titulo)));
  IF EXISTS (SELECT 1 FROM talmo_fin.titulo_receber t
              WHERE t.numero_titulo = btrim(p_numero_titulo)
                AND t.codigo_empresa = v_origem.codigo_empresa
                AND t.codigo_cliente IS NOT DISTINCT FROM v_origem.codigo_cliente
                AND t.sequencial_especie_titulo IS NOT DISTINCT FROM v_origem.sequencial_especie_titulo) THEN
    RAISE EXCEPTION 'Já existe o título % para este cliente!', btrim(p_numero_titulo);
  END IF;

  v_novo := nextval('talmo_fin.sq_titulo_receber');
  INSERT INTO talmo_fin.titulo_receber (sequencial_titulo_receber, codigo_cliente, codigo_empresa,
    codigo_empresa_local, sequencial_especie_titulo, codigo_representante, codigo_indice, codigo_cliente_emitente,
    data_emissao, data_vencimento_original, data_vencimento, valor, numero_titulo, multa, mora_diaria, origem,
    codigo_empenho, id_especie_cobranca, codigo_banco, sequencial_conta_corrente, situacao_aprovacao)
  VALUES (v_novo, v_origem.codigo_cliente, v_origem.codigo_empresa, v_origem.codigo_empresa_local,
    v_origem.sequencial_especie_titulo, v_origem.codigo_representante, v_origem.codigo_indice,
    v_origem.codigo_cliente_emitente, localtimestamp(0)::date, p_data_vencimento, p_data_vencimento, round(v_valor, 2),
    btrim(p_numero_titulo), v_origem.multa, v_origem.mora_diaria, 'M', p_conta_contabil, p_especie_cobranca, p_banco,
    nullif(p_conta_corrente, 0), 'A');

  v_conv := nextval('talmo_fin.sq_conversao_titulo_receber');
  INSERT INTO talmo_fin.conversao_titulo_receber (sequencial_conversao, codigo_empresa, data_conversao, data, usuario,
    codigo_cliente, observacao)
  VALUES (v_conv, v_origem.codigo_empresa, localtimestamp(0), localtimestamp(0), session_user, v_origem.codigo_cliente,
    CASE p_origem_processo WHEN 'C' THEN 'Boleto complementar' ELSE 'Boleto substituto' END);
  INSERT INTO talmo_fin.item_conversao_receber (sequencial_item_conversao, sequencial_conversao,
    sequencial_titulo_origem, sequencial_titulo_destino, origem)
  VALUES (nextval('talmo_fin.sq_item_conversao_receber'), v_conv, v_origem.sequencial_titulo_receber, v_novo,
    p_origem_processo);
END $$;

-- Removes the complementary and substitute titles made from the title, with their conversions; refused while any
-- of them has a stored slip.
CREATE OR REPLACE PROCEDURE pkg_titulo_receber.exclui_titulo_complementar(p_sequencial_titulo_receber numeric)
LANGUAGE plpgsql AS $$
DECLARE
  v_destinos bigint[];
  v_conversoes bigint[];
BEGIN
  PERFORM 1 FROM talmo_fin.titulo_receber
   WHERE sequencial_titulo_receber = CAST(p_sequencial_titulo_receber AS bigint) FOR UPDATE;
  SELECT array_agg(i.sequencial_titulo_destino), array_agg(DISTINCT i.sequencial_conversao)
    INTO v_destinos, v_conversoes
    FROM talmo_fin.item_conversao_receber i
   WHERE i.sequencial_titulo_origem = p_sequencial_titulo_receber
     AND i.origem IN ('C', 'S');
  IF v_destinos IS NULL THEN
    RETURN;
  END IF;
  IF EXISTS (SELECT 1 FROM talmo_fin.titulo_receber_boleto b WHERE b.sequencial_titulo_receber = ANY (v_destinos)) THEN
    RAISE EXCEPTION 'Operação não permitida o boleto já foi impresso!';
  END IF;
  DELETE FROM talmo_fin.conversao_titulo_receber WHERE sequencial_conversao = ANY (v_conversoes);
  DELETE FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber = ANY (v_destinos);
END $$;
