-- Transport documents (CTe).
CREATE SCHEMA IF NOT EXISTS pkg_cte;

-- Caption of a situation letter.
CREATE OR REPLACE FUNCTION pkg_cte.descricao_situacao(p_situacao varchar) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE coalesce(upper(btrim(p_situacao)), 'D')
           WHEN 'D' THEN 'Digitação'
           WHEN ''  THEN 'Digitação'
           WHEN 'P' THEN 'Processamento'
           WHEN 'A' THEN 'Autorizado'
           WHEN 'C' THEN 'Cancelado'
           WHEN 'G' THEN 'Denegado'
           WHEN 'R' THEN 'Rejeitado'
           WHEN 'E' THEN 'Encerrado'
           WHEN 'I' THEN 'Inutilizado'
           WHEN 'X' THEN 'Uso Indevido'
           ELSE 'Situação ' || upper(btrim(p_situacao))
         END
$$;

-- Caption of an emission form (codes stored by the CTe send operations).
CREATE OR REPLACE FUNCTION pkg_cte.descricao_forma_emissao(p_forma_emissao numeric) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE p_forma_emissao
           WHEN 1 THEN 'Normal'
           WHEN 2 THEN 'EPEC'
           WHEN 3 THEN 'NFF'
           WHEN 4 THEN 'EPEC'
           WHEN 5 THEN 'FS-DA'
           WHEN 6 THEN 'SVC-AN'
           WHEN 7 THEN 'SVC-RS'
           WHEN 8 THEN 'SVC-SP'
         END
$$;

-- Caption and font colour (a VCL colour name) of the status boxes of the CTe windows: D typing (also
-- processing), A authorised, C cancelled, R (or G) denied.
CREATE OR REPLACE PROCEDURE pkg_cte.descricao_situacao_telas(INOUT situacao varchar, INOUT cor_label varchar)
LANGUAGE plpgsql AS $$
DECLARE
  v_letra varchar := coalesce(upper(btrim(situacao)), 'D');
BEGIN
  CASE v_letra
    WHEN 'D', '' THEN situacao := 'Digitação';     cor_label := 'clBlack';
    WHEN 'P'     THEN situacao := 'Processamento'; cor_label := 'clOlive';
    WHEN 'A'     THEN situacao := 'Autorizado';    cor_label := 'clBlue';
    WHEN 'C'     THEN situacao := 'Cancelado';     cor_label := 'clRed';
    WHEN 'R', 'G' THEN situacao := 'Denegado';     cor_label := 'clPurple';
    ELSE situacao := pkg_cte.descricao_situacao(v_letra); cor_label := 'clGray';
  END CASE;
END $$;

-- Releases a CTe for emission (FECHADO 0 -> 1) or reopens it (1 -> 0). Only a CTe still in typing may be
-- reopened: one that went to the tax authority stays closed.
CREATE OR REPLACE PROCEDURE pkg_cte.fechar_reabrir_cte(p_id_cte numeric)
LANGUAGE plpgsql AS $$
DECLARE
  v_cte record;
BEGIN
  SELECT c.fechado, c.situacao, c.numero_documento INTO v_cte
    FROM talmo_fis.cte c WHERE c.id_cte = p_id_cte FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'CTe % não encontrado.', p_id_cte USING ERRCODE = 'P0001';
  END IF;
  IF coalesce(v_cte.fechado, 0) = 0 THEN
    UPDATE talmo_fis.cte SET fechado = 1 WHERE id_cte = p_id_cte;
  ELSIF coalesce(v_cte.situacao, 'D') = 'D' THEN
    UPDATE talmo_fis.cte SET fechado = 0 WHERE id_cte = p_id_cte;
  ELSE
    RAISE EXCEPTION 'O CTe nº % não pode ser reaberto: sua situação é "%".',
      coalesce(v_cte.numero_documento::text, 'sem número'), pkg_cte.descricao_situacao(v_cte.situacao)
      USING ERRCODE = 'P0001';
  END IF;
END $$;

-- Data of a party for its copy in the CTe: name, tax numbers and the address of the kind asked
-- (0 the entity's own, 1 the delivery place P_ID_LOCAL_ENTREGA of the entity's customer, 2 the entity's
-- rural property P_ID_PROPRIEDADE_RURAL), with city and country names and codes. A place or property that
-- is not the entity's (or none) gives the entity's own address and 0 as the id used. Texts are cut to the
-- widths of the CTe layout.
CREATE OR REPLACE PROCEDURE pkg_cte.buscadadosentidade(
  INOUT p_identidade numeric, INOUT p_razaosocial varchar, INOUT p_fantasia varchar, INOUT p_cnpj varchar,
  INOUT p_cpf varchar, INOUT p_inscricao varchar, INOUT p_rg varchar, INOUT p_endereco varchar,
  INOUT p_bairro varchar, INOUT p_nomecidade varchar, INOUT p_cep varchar, INOUT p_uf varchar,
  INOUT p_numero varchar, INOUT p_complemento varchar, INOUT p_uf_ibge varchar, INOUT p_nome_pais varchar,
  INOUT p_pais_ibge varchar, INOUT p_fone varchar, INOUT p_cidade_ibge varchar, INOUT p_tipo_endereco numeric,
  INOUT p_id_local_entrega numeric, INOUT p_id_propriedade_rural numeric, INOUT p_email varchar)
LANGUAGE plpgsql AS $$
DECLARE
  e           talmo_ven.entidade%ROWTYPE;
  le          talmo_fin.local_entrega%ROWTYPE;
  pr          talmo_pec.propriedade_rural%ROWTYPE;
  v_local     numeric := p_id_local_entrega;
  v_prop      numeric := p_id_propriedade_rural;
  v_id_cidade bigint;
  v_cidade    varchar;
  v_uf        varchar;
  v_fone      varchar;
  v_cid       talmo_fin.cidade%ROWTYPE;
  v_pais      talmo_fis.pais%ROWTYPE;
BEGIN
  SELECT * INTO e FROM talmo_ven.entidade WHERE id_entidade = p_identidade;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Entidade % não cadastrada.', p_identidade USING ERRCODE = 'P0001';
  END IF;

  p_razaosocial := substr(e.nome, 1, 60);
  p_fantasia := substr(e.fantasia, 1, 60);
  p_email := substr(e.email, 1, 60);
  IF e.tipo_pessoa = 'F' THEN
    p_cnpj := NULL; p_cpf := e.cpf_cnpj; p_rg := e.rg_inscricao; p_inscricao := NULL;
  ELSE
    p_cnpj := e.cpf_cnpj; p_cpf := NULL; p_rg := NULL; p_inscricao := e.rg_inscricao;
  END IF;

  -- the entity's own address, unless one of its places or properties is asked for
  p_endereco := e.endereco; p_numero := e.numero; p_complemento := e.complemento; p_bairro := e.bairro;
  p_cep := e.cep; v_id_cidade := e.id_cidade; v_cidade := e.cidade; v_uf := e.uf; v_fone := e.telefone;
  p_id_local_entrega := 0;
  p_id_propriedade_rural := 0;

  IF p_tipo_endereco = 1 AND v_local IS NOT NULL THEN
    SELECT l.* INTO le
      FROM talmo_fin.local_entrega l JOIN talmo_fin.cliente c ON c.codigo_cliente = l.codigo_cliente
     WHERE l.sequencial_local_entrega = v_local AND c.id_entidade = e.id_entidade;
    IF FOUND THEN
      p_endereco := le.endereco; p_numero := le.numero; p_complemento := le.complemento; p_bairro := le.bairro;
      p_cep := le.cep; v_id_cidade := le.codigo_cidade; v_cidade := le.cidade; v_uf := le.uf;
      v_fone := coalesce(le.telefone, e.telefone);
      p_id_local_entrega := le.sequencial_local_entrega;
    END IF;
  ELSIF p_tipo_endereco = 2 AND v_prop IS NOT NULL THEN
    SELECT p.* INTO pr FROM talmo_pec.propriedade_rural p
     WHERE p.id_propriedade_rural = v_prop AND p.id_entidade = e.id_entidade;
    IF FOUND THEN
      p_endereco := pr.endereco; p_numero := pr.numero; p_complemento := pr.complemento; p_bairro := pr.bairro;
      p_cep := pr.cep; v_id_cidade := pr.id_cidade; v_cidade := pr.cidade; v_uf := pr.uf;
      v_fone := coalesce(pr.telefone, e.telefone);
      IF pr.inscricao_produtor IS NOT NULL THEN
        p_inscricao := pr.inscricao_produtor;
      END IF;
      p_id_propriedade_rural := pr.id_propriedade_rural;
    END IF;
  END IF;

  SELECT * INTO v_cid FROM talmo_fin.cidade WHERE id_cidade = v_id_cidade;
  p_nomecidade := substr(coalesce(v_cid.descricao, v_cidade), 1, 60);
  p_uf := coalesce(v_cid.uf, v_uf);
  p_cidade_ibge := v_cid.codigo_municipio_ibge::varchar;
  p_uf_ibge := (SELECT lpad(es.codigo_orgao_sefaz::text, 2, '0') FROM talmo_mat.estado es WHERE es.uf = p_uf);
  SELECT * INTO v_pais FROM talmo_fis.pais WHERE id_pais = coalesce(e.id_pais, v_cid.id_pais);
  IF NOT FOUND AND coalesce(p_uf, '') <> 'EX' THEN
    SELECT * INTO v_pais FROM talmo_fis.pais WHERE codigo_bacen = 1058;
  END IF;
  p_nome_pais := substr(v_pais.descricao, 1, 60);
  p_pais_ibge := v_pais.codigo_bacen::varchar;

  p_endereco := substr(p_endereco, 1, 255);
  p_numero := substr(p_numero, 1, 60);
  p_complemento := substr(p_complemento, 1, 60);
  p_bairro := substr(p_bairro, 1, 60);
  p_fone := substr(talmo.so_numero(v_fone), 1, 14);
END $$;

-- Applies a correction letter's stored items to its CTe. Here the simple fields: the CTe column named by
-- the field's CAMPO_CTE gets the value read by the field's TIPO (N with a decimal comma, D "yyyy-mm-dd",
-- C as it is), cast to the column's type. A field that names no column of the CTe raises naming it.
CREATE OR REPLACE PROCEDURE pkg_cte.gerar_correcao_cte(p_id_cte_cce numeric)
LANGUAGE plpgsql AS $$
DECLARE
  v_id_cte bigint;
  r        record;
  v_coluna name;
  v_tipo   text;
  v_valor  text;
BEGIN
  -- a letter not stored has no items: nothing to apply
  SELECT cce.id_cte INTO v_id_cte FROM talmo_fis.cte_cce cce WHERE cce.id_cte_cce = p_id_cte_cce;
  CALL pkg_cte.gerar_correcao_cte_veiculo(p_id_cte_cce); -- vehicle, driver, insurance, document and place items
  FOR r IN SELECT i.valor_alterado, t.campo_cte, t.campo_sefaz, t.descricao, t.tipo
             FROM talmo_fis.cte_cce_item i
             JOIN talmo_fis.tag_cce_cte t ON t.id_tag_cce_cte = i.id_tag_cce_cte
            WHERE i.id_cte_cce = p_id_cte_cce
              AND NOT pkg_cte.grupo_correcao_cte_veiculo(t.grupo_cte)
            ORDER BY i.id_cte_cce_item LOOP
    CONTINUE WHEN pkg_cte.gerar_correcao_cte_partes(v_id_cte, r.campo_cte, r.valor_alterado); -- address, party and service-type items
    v_coluna := NULL;
    SELECT a.attname, format_type(a.atttypid, a.atttypmod) INTO v_coluna, v_tipo
      FROM pg_attribute a
     WHERE a.attrelid = 'talmo_fis.cte'::regclass
       AND a.attname = lower(trim(r.campo_cte))
       AND a.attnum > 0
       AND NOT a.attisdropped;
    IF v_coluna IS NULL THEN
      RAISE EXCEPTION 'O campo "%" (%) da Carta de Correção não corresponde a uma coluna do CTe: "%".',
        r.descricao, r.campo_sefaz, coalesce(r.campo_cte, '') USING ERRCODE = 'P0001';
    END IF;
    v_valor := CASE r.tipo
                 WHEN 'N' THEN replace(replace(trim(r.valor_alterado), '.', ''), ',', '.')
                 WHEN 'D' THEN to_char(to_date(trim(r.valor_alterado), 'YYYY-MM-DD'), 'YYYY-MM-DD')
                 ELSE r.valor_alterado
               END;
    EXECUTE format('UPDATE talmo_fis.cte SET %I = CAST($1 AS %s) WHERE id_cte = $2', v_coluna, v_tipo)
      USING v_valor, v_id_cte;
  END LOOP;
END $$;

-- Stand-in: a CTe cancelled in the database (a denied one with 'G'): its situation letter and the
-- cancellation date. The denial and the cancellation store call it.
CREATE OR REPLACE PROCEDURE pkg_cte.cancelar_cte(p_id_cte numeric, p_data timestamp, p_situacao varchar)
LANGUAGE plpgsql AS $$
BEGIN
  UPDATE talmo_fis.cte
     SET situacao = p_situacao,
         data_cancelamento = p_data
   WHERE id_cte = p_id_cte;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'CTe % não encontrado.', p_id_cte USING ERRCODE = 'P0002';
  END IF;
END $$;
