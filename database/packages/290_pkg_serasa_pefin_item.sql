-- The slip of a credit-bureau item: a temporary title with the item's values (its source title's client, company
-- and account), recorded on the item, its key answered. The caller removes it once the slip is made.
CREATE SCHEMA IF NOT EXISTS pkg_serasa_pefin_item;

CREATE OR REPLACE FUNCTION pkg_serasa_pefin_item.gera_boleto_pefin(p_id_serasa_pefin_item numeric)
RETURNS numeric
LANGUAGE plpgsql AS $$
DECLARE
  v_item  talmo_fin.serasa_pefin_item%ROWTYPE;
  v_orig  talmo_fin.titulo_receber%ROWTYPE;
  v_novo  bigint;
BEGIN
  SELECT * INTO v_item FROM talmo_fin.serasa_pefin_item
   WHERE id_serasa_pefin_item = p_id_serasa_pefin_item
     FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Item PEFIN % não encontrado', p_id_serasa_pefin_item;
  END IF;
  SELECT * INTO v_orig FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber = v_item.sequencial_titulo_receber;
  v_novo := nextval('talmo_fin.sq_titulo_receber');
  INSERT INTO talmo_fin.titulo_receber (sequencial_titulo_receber, codigo_cliente, codigo_empresa,
    codigo_empresa_local, sequencial_especie_titulo, codigo_indice, data_emissao, data_vencimento_original,
    data_vencimento, valor, numero_titulo, numero_titulo_banco, multa, mora_diaria, origem, codigo_empenho,
    id_especie_cobranca, codigo_banco, sequencial_conta_corrente, situacao_aprovacao)
  VALUES (v_novo, v_orig.codigo_cliente, coalesce(v_item.codigo_empresa, v_orig.codigo_empresa),
    v_orig.codigo_empresa_local, v_orig.sequencial_especie_titulo, v_orig.codigo_indice,
    coalesce(v_item.data_emissao, localtimestamp(0)::date), v_item.data_vencimento, v_item.data_vencimento,
    v_item.valor_boleto, v_item.numero_titulo, v_item.numero_titulo_banco, v_orig.multa, v_orig.mora_diaria, 'M',
    v_orig.codigo_empenho, coalesce(v_item.id_especie_cobranca, v_orig.id_especie_cobranca), v_orig.codigo_banco,
    v_orig.sequencial_conta_corrente, 'A');
  UPDATE talmo_fin.serasa_pefin_item SET sequencial_titulo_gerado = v_novo
   WHERE id_serasa_pefin_item = p_id_serasa_pefin_item;
  RETURN v_novo;
END $$;

-- 1 when the title carries the withdrawal instruction of its company (TALMO_VEN.PARAMETROS.CODIGO_INSTRUCAO_CANCELAMENTO).
CREATE OR REPLACE FUNCTION pkg_titulo_receber.possui_retirada_banco(p_sequencial_titulo_receber numeric)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN EXISTS (
           SELECT 1
             FROM talmo_fin.titulo_receber t
             JOIN talmo_ven.parametros p ON p.codigo_empresa = t.codigo_empresa
             JOIN talmo_fin.instrucao_titulo i ON i.sequencial_titulo_receber = t.sequencial_titulo_receber
                                             AND i.codigo_instrucao_cobranca = p.codigo_instrucao_cancelamento
            WHERE t.sequencial_titulo_receber = p_sequencial_titulo_receber) THEN 1 ELSE 0 END::numeric
$$;
