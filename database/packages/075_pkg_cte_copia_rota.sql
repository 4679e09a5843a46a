-- The CTe copy and the carriers' default route.

-- Next number of a CTe for its emitter, series and species, from the same counter the manual numbering
-- draws from: two workstations never get one number, and the counter's row lock holds a second draw
-- until the first one's transaction ends.
CREATE OR REPLACE FUNCTION talmo_fis.gerar_numero_cte(p_emitente numeric, p_serie numeric, p_especie varchar)
RETURNS numeric
LANGUAGE sql VOLATILE AS $$
  SELECT talmo_fis.gerar_numero_cte_manual(p_emitente, p_serie, p_especie, NULL)
$$;

-- The active route between the cities of two postal codes (a given city takes the place of its postal
-- code's): the route in that direction before one in the reverse direction, the lowest key first; null
-- when there is none.
CREATE OR REPLACE FUNCTION pkg_cte.busca_rota_transportadora(p_cidade_origem numeric, p_cidade_destino numeric,
                                                             p_cep_origem varchar, p_cep_destino varchar)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  WITH c AS (
    SELECT coalesce(p_cidade_origem, (SELECT codigo_cidade FROM talmo_fin.cep WHERE cep = p_cep_origem)) AS origem,
           coalesce(p_cidade_destino, (SELECT codigo_cidade FROM talmo_fin.cep WHERE cep = p_cep_destino)) AS destino)
  SELECT r.id_rota_transportadora
    FROM talmo_fis.rota_transportadora r, c
   WHERE r.ativo = 1
     AND ((r.id_cidade_origem = c.origem AND r.id_cidade_destino = c.destino)
       OR (r.id_cidade_origem = c.destino AND r.id_cidade_destino = c.origem))
   ORDER BY CASE WHEN r.id_cidade_origem = c.origem AND r.id_cidade_destino = c.destino THEN 0 ELSE 1 END,
            r.id_rota_transportadora
   LIMIT 1
$$;

-- A party's data at its main address, as the party-data procedure gives it.
CREATE OR REPLACE FUNCTION pkg_cte.dados_entidade_principal(
  p_id_entidade numeric, OUT razaosocial varchar, OUT fantasia varchar, OUT cnpj varchar, OUT cpf varchar,
  OUT inscricao varchar, OUT endereco varchar, OUT bairro varchar, OUT nomecidade varchar, OUT cep varchar,
  OUT uf varchar, OUT numero varchar, OUT complemento varchar, OUT nome_pais varchar, OUT pais_ibge varchar,
  OUT fone varchar, OUT cidade_ibge varchar, OUT email varchar)
LANGUAGE plpgsql AS $$
DECLARE
  v_id      numeric := p_id_entidade;
  v_rg      varchar;
  v_uf_ibge varchar;
  v_tipo    numeric := 0;
  v_local   numeric;
  v_prop    numeric;
BEGIN
  CALL pkg_cte.buscadadosentidade(v_id, razaosocial, fantasia, cnpj, cpf, inscricao, v_rg, endereco, bairro,
                                  nomecidade, cep, uf, numero, complemento, v_uf_ibge, nome_pais, pais_ibge, fone,
                                  cidade_ibge, v_tipo, v_local, v_prop, email);
END $$;

-- A new CTe in typing from the CTe p_id_cte_origem, with the key p_id_cte and the number
-- p_numero_documento. Each p_x = 1 replaces the source's value by v_x (a replaced party is reloaded at its
-- main address); the declaration date counts for an annulment only. Series and species follow the
-- resulting category: a manual-document category's own, else "CTe" and the emitter's carrier series.
-- The copy takes the source's cargo, service components, documents, insurance and (unless p_veiculo is 1)
-- vehicles and drivers; never its key, protocol, XML, trip or titles.
CREATE OR REPLACE PROCEDURE pkg_cte.copiar_cte(
  p_id_cte_origem numeric, p_id_cte numeric, p_numero_documento numeric,
  p_categoria numeric, v_categoria numeric, p_tipo_servico numeric, v_tipo_servico numeric,
  p_finalidade numeric, v_finalidade numeric, p_remetente numeric, v_remetente numeric,
  p_destinatario numeric, v_destinatario numeric, p_expedidor numeric, v_expedidor numeric,
  p_recebedor numeric, v_recebedor numeric, p_tomador numeric, v_tomador numeric,
  p_veiculo numeric, p_data_declaracao timestamp)
LANGUAGE plpgsql AS $$
DECLARE
  c   talmo_fis.cte%ROWTYPE;
  cat talmo_fis.categoria_cte%ROWTYPE;
  d   record;
  doc talmo_fis.cte_documento%ROWTYPE;
BEGIN
  SELECT * INTO c FROM talmo_fis.cte WHERE id_cte = p_id_cte_origem;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'O CTe de origem % não foi encontrado.', coalesce(p_id_cte_origem::text, '(nenhum)')
      USING ERRCODE = 'P0001';
  END IF;

  c.id_cte := p_id_cte;
  c.numero_documento := p_numero_documento;
  IF p_categoria = 1 THEN c.id_categoria_cte := v_categoria; END IF;
  IF p_tipo_servico = 1 THEN c.tipo_servico := v_tipo_servico; END IF;
  IF p_finalidade = 1 THEN c.tipo_cte := v_finalidade; END IF;
  c.cteanu_data_declara_nao_icms :=
    CASE WHEN c.tipo_cte = 2 THEN coalesce(p_data_declaracao, c.cteanu_data_declara_nao_icms) END;

  SELECT * INTO cat FROM talmo_fis.categoria_cte WHERE id_categoria_cte = c.id_categoria_cte;
  IF FOUND AND cat.documento_manual = 1 AND coalesce(cat.serie, 0) <> 0 THEN
    c.serie := cat.serie;
    c.especie := cat.especie;
  ELSE
    c.especie := 'CTe';
    c.serie := (SELECT t.serie_transporte FROM talmo_ven.transportadora t WHERE t.id_entidade = c.emitente_id_entidade);
  END IF;
  IF EXISTS (SELECT 1 FROM talmo_fis.cte o
              WHERE o.emitente_id_entidade = c.emitente_id_entidade AND o.serie = c.serie
                AND o.especie = c.especie AND o.numero_documento = c.numero_documento) THEN
    RAISE EXCEPTION 'O número % da série % (%) já é de outro CTe do emitente.',
      c.numero_documento, c.serie, c.especie USING ERRCODE = 'P0001';
  END IF;

  -- typing state, the server's day, nothing of the source's emission
  c.situacao := 'D';
  c.fechado := 0;
  c.origem := 'M';
  c.data_emissao := current_date;
  c.data_criacao := localtimestamp(0);
  c.usuario_criacao := session_user;
  c.chave_acesso := NULL;
  c.chave_acesso_dv := NULL;
  c.numero_protocolo := NULL;
  c.numero_protocolo_cancelamento := NULL;
  c.data_autorizacao := NULL;
  c.data_cancelamento := NULL;
  c.usuario_cancelamento := NULL;
  c.usuario_transmissao := NULL;
  c.justificativa_cancelamento := NULL;
  c.contingencia_data := NULL;
  c.contingencia_justificativa := NULL;
  c.arquivo_tx2 := NULL;
  c.arquivo_cte := NULL;
  c.xml_cancelamento := NULL;
  c.id_cte_viagem := NULL;
  c.id_cte_viagem_pedido := NULL;
  c.sequencial_nota_saida := NULL;
  c.sequencial_nota_entrada := NULL;

  IF p_remetente = 1 THEN
    SELECT * INTO d FROM pkg_cte.dados_entidade_principal(v_remetente);
    c.remetente_id_entidade := v_remetente; c.remetente_razao_social := d.razaosocial;
    c.remetente_cnpj := d.cnpj; c.remetente_cpf := d.cpf; c.remetente_inscricao_estadual := d.inscricao;
    c.remetente_logradouro := d.endereco; c.remetente_bairro := d.bairro; c.remetente_cidade := d.nomecidade;
    c.remetente_cep := d.cep; c.remetente_uf := d.uf; c.remetente_numero := d.numero;
    c.remetente_complemento := d.complemento; c.remetente_pais := d.nome_pais;
    c.remetente_pais_codigo_ibge := d.pais_ibge; c.remetente_fone := d.fone;
    c.remetente_cidade_codigo_ibge := d.cidade_ibge; c.remetente_email := d.email;
    c.remetente_tipo_endereco := 0; c.remetente_id_local_entrega := NULL; c.remetente_id_propriedade_rural := NULL;
  END IF;
  IF p_destinatario = 1 THEN
    SELECT * INTO d FROM pkg_cte.dados_entidade_principal(v_destinatario);
    c.destinatario_id_entidade := v_destinatario; c.destinatario_razao_social := d.razaosocial;
    c.destinatario_cnpj := d.cnpj; c.destinatario_cpf := d.cpf; c.destinatario_inscri_estadual := d.inscricao;
    c.destinatario_logradouro := d.endereco; c.destinatario_bairro := d.bairro;
    c.destinatario_cidade := d.nomecidade; c.destinatario_cep := d.cep; c.destinatario_uf := d.uf;
    c.destinatario_numero := d.numero; c.destinatario_complemento := d.complemento;
    c.destinatario_pais := d.nome_pais; c.destinatario_pais_codigo_ibge := d.pais_ibge;
    c.destinatario_fone := d.fone; c.destinatario_cidade_cod_ibge := d.cidade_ibge; c.destinatario_email := d.email;
    c.destinatario_tipo_endereco := 0; c.destinatario_id_local_entrega := NULL;
    c.destinatario_id_propriedade := NULL;
  END IF;
  IF p_expedidor = 1 THEN
    SELECT * INTO d FROM pkg_cte.dados_entidade_principal(v_expedidor);
    c.expedidor_id_entidade := v_expedidor; c.expedidor_razao_social := d.razaosocial;
    c.expedidor_cnpj := d.cnpj; c.expedidor_cpf := d.cpf; c.expedidor_inscricao_estadual := d.inscricao;
    c.expedidor_endereco := d.endereco; c.expedidor_bairro := d.bairro; c.expedidor_cidade := d.nomecidade;
    c.expedidor_cep := d.cep; c.expedidor_uf := d.uf; c.expedidor_numero := d.numero;
    c.expedidor_complemento := d.complemento; c.expedidor_pais := d.nome_pais;
    c.expedidor_pais_codigo_ibge := d.pais_ibge; c.expedidor_fone := d.fone;
    c.expedidor_cidade_codigo_ibge := d.cidade_ibge;
    c.expedidor_tipo_endereco := 0; c.expedidor_id_local_entrega := NULL; c.expedidor_id_propriedade := NULL;
  END IF;
  IF p_recebedor = 1 THEN
    SELECT * INTO d FROM pkg_cte.dados_entidade_principal(v_recebedor);
    c.recebedor_id_entidade := v_recebedor; c.recebedor_razao_social := d.razaosocial;
    c.recebedor_cnpj := d.cnpj; c.recebedor_cpf := d.cpf; c.recebedor_inscricao_estadual := d.inscricao;
    c.recebedor_endereco := d.endereco; c.recebedor_bairro := d.bairro; c.recebedor_cidade := d.nomecidade;
    c.recebedor_cep := d.cep; c.recebedor_uf := d.uf; c.recebedor_numero := d.numero;
    c.recebedor_complemento := d.complemento; c.recebedor_pais := d.nome_pais;
    c.recebedor_pais_codigo_ibge := d.pais_ibge; c.recebedor_fone := d.fone;
    c.recebedor_cidade_codigo_ibge := d.cidade_ibge;
    c.recebedor_tipo_endereco := 0; c.recebedor_id_local_entrega := NULL; c.recebedor_id_propriedade := NULL;
  END IF;
  IF p_tomador = 1 THEN
    SELECT * INTO d FROM pkg_cte.dados_entidade_principal(v_tomador);
    c.tomador_id_entidade := v_tomador; c.tomador_razao_social := d.razaosocial;
    c.tomador_nome_fantasia := d.fantasia; c.tomador_cnpj := d.cnpj; c.tomador_cpf := d.cpf;
    c.tomador_inscricao_estadual := d.inscricao; c.tomador_logradouro := d.endereco; c.tomador_bairro := d.bairro;
    c.tomador_cidade := d.nomecidade; c.tomador_cep := d.cep; c.tomador_uf := d.uf; c.tomador_numero := d.numero;
    c.tomador_complemento := d.complemento; c.tomador_pais := d.nome_pais;
    c.tomador_pais_codigo_ibge := d.pais_ibge; c.tomador_telefone := d.fone;
    c.tomador_cidade_codigo_ibge := d.cidade_ibge; c.tomador_email := d.email;
    c.tomador_tipo_endereco := 0; c.tomador_id_local_entrega := NULL; c.tomador_id_propriedade_rural := NULL;
  END IF;

  INSERT INTO talmo_fis.cte VALUES (c.*);

  INSERT INTO talmo_fis.cte_servico_componente (id_cte_servico, id_cte, id_componente_transporte, valor)
  SELECT nextval('talmo_fis.sq_cte_servico_componente'), p_id_cte, s.id_componente_transporte, s.valor
    FROM talmo_fis.cte_servico_componente s WHERE s.id_cte = p_id_cte_origem ORDER BY s.id_cte_servico;
  INSERT INTO talmo_fis.cte_carga (id_cte_carga, id_cte, codigo_unidade_medida, quantidade, tipo_medida)
  SELECT nextval('talmo_fis.sq_cte_carga'), p_id_cte, g.codigo_unidade_medida, g.quantidade, g.tipo_medida
    FROM talmo_fis.cte_carga g WHERE g.id_cte = p_id_cte_origem ORDER BY g.id_cte_carga;
  FOR doc IN SELECT * FROM talmo_fis.cte_documento WHERE id_cte = p_id_cte_origem ORDER BY id_cte_documento LOOP
    doc.id_cte_documento := nextval('talmo_fis.sq_cte_documento');
    doc.id_cte := p_id_cte;
    INSERT INTO talmo_fis.cte_documento VALUES (doc.*);
  END LOOP;
  INSERT INTO talmo_fis.cte_seguro (id_cte_seguro, id_cte, responsavel_seguro, nome_seguradora, numero_apolice,
                                    numero_averbacao, valor_carga, id_seguradora)
  SELECT nextval('talmo_fis.sq_cte_seguro'), p_id_cte, s.responsavel_seguro, s.nome_seguradora, s.numero_apolice,
         s.numero_averbacao, s.valor_carga, CASE WHEN s.id_seguradora > 0 THEN s.id_seguradora END
    FROM talmo_fis.cte_seguro s WHERE s.id_cte = p_id_cte_origem ORDER BY s.id_cte_seguro;
  IF coalesce(p_veiculo, 0) <> 1 THEN
    INSERT INTO talmo_fis.cte_veiculo (id_cte_veiculo, id_cte, codigo_equipamento, placa_veiculo, uf, renavam,
                                       tara_kg, capacidade_kg, capacidade_m3, tipo_propriedade_veiculo,
                                       tipo_proprietario, cnpj_cpf_proprietario, rntrc_proprietario,
                                       razao_social_proprietario, inscricao_proprietario, uf_proprietario)
    SELECT nextval('talmo_fis.sq_cte_veiculo'), p_id_cte, v.codigo_equipamento, v.placa_veiculo, v.uf, v.renavam,
           v.tara_kg, v.capacidade_kg, v.capacidade_m3, v.tipo_propriedade_veiculo, v.tipo_proprietario,
           v.cnpj_cpf_proprietario, v.rntrc_proprietario, v.razao_social_proprietario, v.inscricao_proprietario,
           v.uf_proprietario
      FROM talmo_fis.cte_veiculo v WHERE v.id_cte = p_id_cte_origem ORDER BY v.id_cte_veiculo;
    INSERT INTO talmo_fis.cte_motorista (id_cte_motorista, id_cte, codigo_motorista, cpf, nome)
    SELECT nextval('talmo_fis.sq_cte_motorista'), p_id_cte, m.codigo_motorista, m.cpf, m.nome
      FROM talmo_fis.cte_motorista m WHERE m.id_cte = p_id_cte_origem ORDER BY m.id_cte_motorista;
  END IF;
END $$;
