-- Transport documents (CTe, fiscal model 57) and their detail rows. Text widths follow the published
-- CTe layout; CNPJ, CPF and state-registration copies allow for punctuation, CEP holds "99999-999".

CREATE SEQUENCE talmo_fis.sq_cte;
CREATE SEQUENCE talmo_fis.sq_cte_numero_lote;
CREATE SEQUENCE talmo_fis.sq_mdfe_numero_lote;

CREATE TABLE talmo_fis.cte (
  -- identification, state and numbering
  id_cte                          bigint       NOT NULL,
  codigo_empresa                  integer      NOT NULL,
  emitente_id_entidade            bigint,
  situacao                        varchar(1)   DEFAULT 'D',   -- D typing, P processing, A authorised, C cancelled, G denied, ...
  fechado                         numeric(1)   DEFAULT 0,     -- 1 released for emission
  origem                          varchar(1)   DEFAULT 'M',   -- M typed, V trip, I imported
  modelo_documento_fiscal         numeric(2)   DEFAULT 57,
  especie                         varchar(10)  DEFAULT 'CTe',
  serie                           numeric(3),
  numero_documento                numeric(9),
  data_emissao                    timestamp(0),
  data_saida                      timestamp(0),
  data_prestacao_servico          timestamp(0),
  data_criacao                    timestamp(0) DEFAULT localtimestamp(0),
  usuario_criacao                 varchar(60)  DEFAULT session_user,
  tipo_cte                        numeric(1),      -- 0 normal, 1 complement, 2 annulment, 3 substitute
  tipo_servico                    numeric(1),      -- 0 normal ... 4 linked to multimodal
  forma_pagamento                 numeric(1),      -- 0 paid, 1 to pay, 2 other
  modal                           varchar(2),
  versao_modal                    varchar(4),
  tipo_impressao                  numeric(1),
  forma_emissao                   numeric(1),      -- 1 normal, 2 EPEC, 3 NFF, 5 FS-DA, 7 SVC-RS, 8 SVC-SP
  tipo_ambiente                   numeric(1),
  processo_emissao_cte            numeric(1),
  processo_emissao_cte_versao     varchar(20),
  contingencia_data               timestamp(0),
  contingencia_justificativa      varchar(256),
  chave_acesso                    varchar(44),
  chave_acesso_dv                 numeric(1),
  chave_acesso_referenciado       varchar(44),
  chave_acesso_complemento        varchar(44),
  id_cte_substituido              bigint,
  numero_protocolo                varchar(15),
  numero_protocolo_cancelamento   varchar(15),
  data_autorizacao                timestamp(0),
  data_cancelamento               timestamp(0),
  usuario_cancelamento            varchar(60),
  usuario_transmissao             varchar(60),
  justificativa_cancelamento      varchar(255),
  id_categoria_cte                bigint,
  id_cte_viagem                   bigint,
  id_cte_viagem_pedido            bigint,
  sequencial_nota_saida           bigint,
  sequencial_nota_entrada         bigint,
  id_rota_transportadora          bigint,
  cfop                            integer,
  id_cidade_local_emissao         bigint,
  id_cidade_inicio_prestacao      bigint,
  id_cidade_fim_prestacao         bigint,
  valor_prestacao_servico_total   numeric(15,2),
  valor_prestacao_serv_receber    numeric(15,2),
  valor_total_carga               numeric(15,2),
  produto_predominante            varchar(60),
  registro_ciot                   varchar(12),
  cnpj_responsavel_ciot           varchar(18),
  desativar_validacao_cnd_remet   numeric(1)   DEFAULT 0,
  desativar_validacao_cnd_dest    numeric(1)   DEFAULT 0,
  emissor_doc_anterior_papel      numeric(1),
  observacoes_gerais              varchar(2000),
  observacoes_fisco               varchar(2000),
  cte_observacao_parametros       varchar(2000),
  cte_importado_terceiro          numeric(1)   DEFAULT 0,
  subcontratado_id_entidade       bigint,
  subcontratado_adiantamento      numeric(15,2),
  arquivo_tx2                     text,
  arquivo_cte                     text,            -- the authorised XML
  xml_cancelamento                text,
  -- taxes
  icms_cst                        varchar(3),
  icms_base_calculo               numeric(15,2),
  icms_aliquota                   numeric(5,2),
  icms_aliquota_reducao           numeric(5,2),
  icms_valor                      numeric(15,2),
  icms_simples_nacional           numeric(1),
  icms_base_zero                  numeric(1)   DEFAULT 0,
  situacao_tributaria_pis_cofins  varchar(2),
  aliquota_pis                    numeric(5,2),
  aliquota_cofins                 numeric(5,2),
  base_calculo_pis                numeric(15,2),
  base_calculo_cofins             numeric(15,2),
  valor_pis                       numeric(15,2),
  valor_cofins                    numeric(15,2),
  difa_base_calc_uf_destino       numeric(15,2),
  difa_aliquota_uf_destino        numeric(5,2),
  difa_aliquota_interestadual     numeric(5,2),
  difa_percentual_partilha        numeric(5,2),
  difa_valor_icms_uf_destino      numeric(15,2),
  difa_valor_icms_uf_inicio       numeric(15,2),
  difa_percentual_combate_pobre   numeric(5,2),
  difa_valor_combate_pobreza      numeric(15,2),
  difa_aliquota_reducao_uf_dest   numeric(5,2),
  forma_calculo_difal             varchar(1)   DEFAULT 'U',   -- U single base, D double base
  -- emitter
  emitente_cnpj                   varchar(18),
  emitente_inscricao_estadual     varchar(20),
  emitente_razao_social           varchar(60),
  emitente_nome_fantasia          varchar(60),
  emitente_fone                   varchar(14),
  emitente_logradouro             varchar(255),
  emitente_numero                 varchar(60),
  emitente_complemento            varchar(60),
  emitente_bairro                 varchar(60),
  emitente_cep                    varchar(9),
  emitente_cidade                 varchar(60),
  emitente_uf                     varchar(2),
  emitente_cidade_codigo_ibge     varchar(7),
  emitente_pais                   varchar(60),
  emitente_pais_codigo_ibge       varchar(4),
  emitente_uf_codigo_ibge         varchar(2),
  -- sender
  remetente_id_entidade           bigint,
  remetente_cnpj                  varchar(18),
  remetente_cpf                   varchar(14),
  remetente_inscricao_estadual    varchar(20),
  remetente_razao_social          varchar(60),
  remetente_nome_fantasia         varchar(60),
  remetente_fone                  varchar(14),
  remetente_logradouro            varchar(255),
  remetente_numero                varchar(60),
  remetente_complemento           varchar(60),
  remetente_bairro                varchar(60),
  remetente_email                 varchar(60),
  remetente_cep                   varchar(9),
  remetente_cidade                varchar(60),
  remetente_uf                    varchar(2),
  remetente_cidade_codigo_ibge    varchar(7),
  remetente_pais                  varchar(60),
  remetente_pais_codigo_ibge      varchar(4),
  remetente_tipo_endereco         numeric(1)   DEFAULT 0,
  remetente_id_local_entrega      bigint,
  remetente_id_propriedade_rural  bigint,
  remetente_id_cidade_regiao      bigint,
  remetente_modelo_documento      numeric(2),
  -- receiver (consignee)
  destinatario_id_entidade        bigint,
  destinatario_cnpj               varchar(18),
  destinatario_cpf                varchar(14),
  destinatario_inscri_estadual    varchar(20),
  destinatario_razao_social       varchar(60),
  destinatario_fone               varchar(14),
  destinatario_logradouro         varchar(255),
  destinatario_numero             varchar(60),
  destinatario_complemento        varchar(60),
  destinatario_bairro             varchar(60),
  destinatario_email              varchar(60),
  destinatario_cep                varchar(9),
  destinatario_cidade             varchar(60),
  destinatario_uf                 varchar(2),
  destinatario_cidade_cod_ibge    varchar(7),
  destinatario_pais               varchar(60),
  destinatario_pais_codigo_ibge   varchar(4),
  destinatario_tipo_endereco      numeric(1)   DEFAULT 0,
  destinatario_id_local_entrega   bigint,
  destinatario_id_propriedade     bigint,
  destinatario_isuf               varchar(9),
  -- service taker
  tomador_papel                   numeric(1)   DEFAULT 0,   -- 0 sender, 1 dispatcher, 2 receiving party, 3 receiver, 4 other
  tomador_id_entidade             bigint,
  tomador_cnpj                    varchar(18),
  tomador_cpf                     varchar(14),
  tomador_inscricao_estadual      varchar(20),
  tomador_razao_social            varchar(60),
  tomador_nome_fantasia           varchar(60),
  tomador_telefone                varchar(14),
  tomador_logradouro              varchar(255),
  tomador_numero                  varchar(60),
  tomador_complemento             varchar(60),
  tomador_bairro                  varchar(60),
  tomador_email                   varchar(60),
  tomador_cep                     varchar(9),
  tomador_cidade                  varchar(60),
  tomador_uf                      varchar(2),
  tomador_cidade_codigo_ibge      varchar(7),
  tomador_pais                    varchar(60),
  tomador_pais_codigo_ibge        varchar(4),
  tomador_tipo_endereco           numeric(1)   DEFAULT 0,
  tomador_id_local_entrega        bigint,
  tomador_id_propriedade_rural    bigint,
  -- dispatcher
  expedidor_id_entidade           bigint,
  expedidor_cnpj                  varchar(18),
  expedidor_cpf                   varchar(14),
  expedidor_inscricao_estadual    varchar(20),
  expedidor_razao_social          varchar(60),
  expedidor_fone                  varchar(14),
  expedidor_endereco              varchar(255),
  expedidor_numero                varchar(60),
  expedidor_complemento           varchar(60),
  expedidor_bairro                varchar(60),
  expedidor_cep                   varchar(9),
  expedidor_cidade                varchar(60),
  expedidor_uf                    varchar(2),
  expedidor_cidade_codigo_ibge    varchar(7),
  expedidor_pais                  varchar(60),
  expedidor_pais_codigo_ibge      varchar(4),
  expedidor_tipo_endereco         numeric(1)   DEFAULT 0,
  expedidor_id_local_entrega      bigint,
  expedidor_id_propriedade        bigint,
  -- receiving party
  recebedor_id_entidade           bigint,
  recebedor_cnpj                  varchar(18),
  recebedor_cpf                   varchar(14),
  recebedor_inscricao_estadual    varchar(20),
  recebedor_razao_social          varchar(60),
  recebedor_fone                  varchar(14),
  recebedor_endereco              varchar(255),
  recebedor_numero                varchar(60),
  recebedor_complemento           varchar(60),
  recebedor_bairro                varchar(60),
  recebedor_cep                   varchar(9),
  recebedor_cidade                varchar(60),
  recebedor_uf                    varchar(2),
  recebedor_cidade_codigo_ibge    varchar(7),
  recebedor_pais                  varchar(60),
  recebedor_pais_codigo_ibge      varchar(4),
  recebedor_tipo_endereco         numeric(1)   DEFAULT 0,
  recebedor_id_local_entrega      bigint,
  recebedor_id_propriedade        bigint,
  -- pickup place
  retirada_diferente              numeric(1)   DEFAULT 0,
  retirada_cnpj                   varchar(18),
  retirada_razao_social           varchar(60),
  retirada_endereco               varchar(255),
  retirada_numero                 varchar(60),
  retirada_bairro                 varchar(60),
  retirada_cep                    varchar(9),
  retirada_cidade                 varchar(60),
  retirada_uf                     varchar(2),
  retirada_cidade_cod_ibge        varchar(7),
  -- substitution and annulment
  ctesub_ch_acesso_cte_original   varchar(44),
  ctesub_contribuinte             numeric(1),
  ctesub_nao_contribuinte         numeric(1),
  ctesub_tomador_icms             numeric(1),
  ctesub_chv_cte_emitido_tomador  numeric(1),
  ctesub_chv_nfe_emitido_tomador  numeric(1),
  ctesub_inf_nfe_cte_tomador      numeric(1),
  ctesub_ch_acesso_cte            varchar(44),
  ctesub_ch_acesso_nfe            varchar(44),
  ctesub_cnpj                     varchar(18),
  ctesub_valor_documento          numeric(15,2),
  ctesub_modelo_documento         varchar(2),
  ctesub_serie                    varchar(3),
  ctesub_subserie                 varchar(3),
  ctesub_numero_documento         varchar(9),
  ctesub_data_emissao             timestamp(0),
  ctesub_ch_acesso_anulacao       varchar(44),
  cteanu_ch_acesso_anulada        varchar(44),
  cteanu_data_declara_nao_icms    timestamp(0),
  -- road modal
  mrodo_rntrc                     varchar(8),
  mrodo_codigo_veiculo            bigint,
  mrodo_data_previsao_entrega     timestamp(0),
  mrodo_lotacao                   numeric(1)   DEFAULT 0,
  mrodo_motorista_id_entidade     bigint,
  mrodo_motorista_nome            varchar(60),
  mrodo_cpf                       varchar(14),
  CONSTRAINT pk_cte PRIMARY KEY (id_cte),
  CONSTRAINT fk_cte_categoria FOREIGN KEY (id_categoria_cte) REFERENCES talmo_fis.categoria_cte (id_categoria_cte),
  CONSTRAINT fk_cte_rota FOREIGN KEY (id_rota_transportadora) REFERENCES talmo_fis.rota_transportadora (id_rota_transportadora)
);
CREATE INDEX ix_cte_empresa_emissao ON talmo_fis.cte (codigo_empresa, emitente_id_entidade, data_emissao);
CREATE INDEX ix_cte_numero ON talmo_fis.cte (numero_documento);
-- the register's list of an emitter in its order: its first rows come without sorting the others
CREATE INDEX ix_cte_lista ON talmo_fis.cte (emitente_id_entidade, especie, serie, numero_documento);
CREATE INDEX ix_cte_chave_acesso ON talmo_fis.cte (chave_acesso);
-- the list's status filter reads NVL(situacao, 'D'): with statistics of its own the planner counts the CTe it
-- keeps (without them it guesses a handful, and sorts every CTe of the emitter instead of reading them in order)
CREATE STATISTICS talmo_fis.st_cte_situacao_lista ON (oracle.nvl(situacao, 'D'::varchar)) FROM talmo_fis.cte;

-- A CTe that went to the tax authority (anything but typing) is the only local record of a document the
-- authority holds: it cannot be deleted.
CREATE OR REPLACE FUNCTION talmo_fis.cte_antes_excluir() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF OLD.situacao IS NOT NULL AND OLD.situacao <> 'D' THEN
    RAISE EXCEPTION 'O CTe nº % (série %) não pode ser excluído: sua situação é "%". Somente um CTe em digitação pode ser excluído.',
      coalesce(OLD.numero_documento::text, 'sem número'), coalesce(OLD.serie::text, '-'),
      pkg_cte.descricao_situacao(OLD.situacao)
      USING ERRCODE = 'P0001';
  END IF;
  RETURN OLD;
END $$;
CREATE TRIGGER tg_cte_antes_excluir BEFORE DELETE ON talmo_fis.cte
  FOR EACH ROW EXECUTE FUNCTION talmo_fis.cte_antes_excluir();

-- Detail rows: every one belongs to its CTe and goes with it.

CREATE SEQUENCE talmo_fis.sq_cte_carga;
CREATE TABLE talmo_fis.cte_carga (
  id_cte_carga          bigint     NOT NULL,
  id_cte                bigint     NOT NULL,
  codigo_unidade_medida varchar(2) NOT NULL,   -- 00 M3, 01 KG, 02 TON, 03 UNIDADE, 04 LITROS, 05 MMBTU
  tipo_medida           varchar(20),
  quantidade            numeric(15,4) NOT NULL,
  CONSTRAINT pk_cte_carga PRIMARY KEY (id_cte_carga),
  CONSTRAINT fk_cte_carga_cte FOREIGN KEY (id_cte) REFERENCES talmo_fis.cte (id_cte) ON DELETE CASCADE,
  CONSTRAINT ck_cte_carga_quantidade CHECK (quantidade > 0)
);
CREATE INDEX ix_cte_carga_cte ON talmo_fis.cte_carga (id_cte);

CREATE SEQUENCE talmo_fis.sq_cte_servico_componente;
CREATE TABLE talmo_fis.cte_servico_componente (
  id_cte_servico           bigint NOT NULL,
  id_cte                   bigint NOT NULL,
  id_componente_transporte bigint NOT NULL,
  valor                    numeric(15,2),
  CONSTRAINT pk_cte_servico_componente PRIMARY KEY (id_cte_servico),
  CONSTRAINT fk_cte_servico_componente_cte FOREIGN KEY (id_cte) REFERENCES talmo_fis.cte (id_cte) ON DELETE CASCADE,
  CONSTRAINT fk_cte_servico_componente_comp FOREIGN KEY (id_componente_transporte)
    REFERENCES talmo_fis.cte_componente_transporte (id_cte_componente_transporte)
);
CREATE INDEX ix_cte_servico_componente_cte ON talmo_fis.cte_servico_componente (id_cte);

CREATE SEQUENCE talmo_fis.sq_cte_vale_pedagio;
CREATE TABLE talmo_fis.cte_vale_pedagio (
  id_cte_vale_pedagio bigint NOT NULL,
  id_cte              bigint NOT NULL,
  cnpj_fornecedor     varchar(18),
  numero_comprovante  varchar(20),
  cnpj_pagamento      varchar(18),
  valor_vale_pedagio  numeric(15,2),
  tipo                varchar(2),
  combinacao_veicular varchar(2),
  CONSTRAINT pk_cte_vale_pedagio PRIMARY KEY (id_cte_vale_pedagio),
  CONSTRAINT fk_cte_vale_pedagio_cte FOREIGN KEY (id_cte) REFERENCES talmo_fis.cte (id_cte) ON DELETE CASCADE
);
CREATE INDEX ix_cte_vale_pedagio_cte ON talmo_fis.cte_vale_pedagio (id_cte);

CREATE SEQUENCE talmo_fis.sq_cte_complemento;
CREATE TABLE talmo_fis.cte_complemento (
  id_cte_complemento       bigint NOT NULL,
  id_cte                   bigint NOT NULL,
  chave_acesso_complemento varchar(44),
  valor                    numeric(15,2),
  cst_icms                 varchar(3),
  base_calculo_icms        numeric(15,2),
  aliquota_icms            numeric(5,2),
  aliquota_reducao_icms    numeric(5,2),
  valor_icms               numeric(15,2),
  simples_nacional_icms    numeric(1) DEFAULT 0,
  CONSTRAINT pk_cte_complemento PRIMARY KEY (id_cte_complemento),
  CONSTRAINT fk_cte_complemento_cte FOREIGN KEY (id_cte) REFERENCES talmo_fis.cte (id_cte) ON DELETE CASCADE
);
CREATE INDEX ix_cte_complemento_cte ON talmo_fis.cte_complemento (id_cte);

CREATE SEQUENCE talmo_fis.sq_cte_complemento_componente;
CREATE TABLE talmo_fis.cte_complemento_componente (
  id_cte_complemento_componente bigint NOT NULL,
  id_cte_complemento            bigint NOT NULL,
  sequencial_tipo_despesa       bigint NOT NULL,
  valor                         numeric(15,2),
  CONSTRAINT pk_cte_complemento_componente PRIMARY KEY (id_cte_complemento_componente),
  CONSTRAINT fk_cte_complemento_comp_compl FOREIGN KEY (id_cte_complemento)
    REFERENCES talmo_fis.cte_complemento (id_cte_complemento) ON DELETE CASCADE
);
CREATE INDEX ix_cte_complemento_comp_compl ON talmo_fis.cte_complemento_componente (id_cte_complemento);

CREATE SEQUENCE talmo_fis.sq_cte_seguro;
CREATE TABLE talmo_fis.cte_seguro (
  id_cte_seguro            bigint NOT NULL,
  id_cte                   bigint NOT NULL,
  responsavel_seguro       numeric(1),     -- 0 sender ... 4 CTe emitter, 5 service taker
  id_seguradora            bigint,
  nome_seguradora          varchar(100),
  numero_apolice           varchar(20),
  numero_averbacao         varchar(40),
  valor_carga              numeric(15,2),
  origem_averbacao         varchar(1),     -- M manual, A automatic
  autorizado               numeric(1) DEFAULT 0,
  usuario_autorizacao      varchar(60),
  data_autorizacao         timestamp(0),
  situacao_averbacao       varchar(1),     -- P pending, A endorsed, C endorsement cancelled
  xml_retorno_averbacao    text,
  xml_retorno_cancelamento text,
  usuario_averbacao        varchar(60),
  data_averbacao           timestamp(0),
  usuario_cancelamento     varchar(60),
  data_cancelamento        timestamp(0),
  CONSTRAINT pk_cte_seguro PRIMARY KEY (id_cte_seguro),
  CONSTRAINT fk_cte_seguro_cte FOREIGN KEY (id_cte) REFERENCES talmo_fis.cte (id_cte) ON DELETE CASCADE,
  CONSTRAINT fk_cte_seguro_seguradora FOREIGN KEY (id_seguradora) REFERENCES talmo_fis.seguradora (id_seguradora)
);
CREATE INDEX ix_cte_seguro_cte ON talmo_fis.cte_seguro (id_cte);

CREATE SEQUENCE talmo_fis.sq_cte_docanterior;
CREATE TABLE talmo_fis.cte_docanterior (
  id_cte_docanterior bigint NOT NULL,
  chave_acesso       varchar(44),
  id_cte             bigint NOT NULL,
  CONSTRAINT pk_cte_docanterior PRIMARY KEY (id_cte_docanterior),
  CONSTRAINT fk_cte_docanterior_cte FOREIGN KEY (id_cte) REFERENCES talmo_fis.cte (id_cte) ON DELETE CASCADE
);
CREATE INDEX ix_cte_docanterior_cte ON talmo_fis.cte_docanterior (id_cte);

CREATE SEQUENCE talmo_fis.sq_cte_pagamento_frete;
CREATE TABLE talmo_fis.cte_pagamento_frete (
  id_cte_pagamento_frete         bigint NOT NULL,
  id_cte                         bigint NOT NULL,
  id_responsavel_pagamento       bigint,
  tipo_pagamento                 numeric(1),     -- 0 cash, 1 instalments
  valor_total_frete              numeric(15,2),
  cnpj_epef                      varchar(18),
  codigo_banco                   integer,
  agencia                        varchar(10),
  digito_agencia                 varchar(2),
  chave_pix                      varchar(60),
  valor_contrato                 numeric(15,2) DEFAULT 0,
  valor_adiantamento             numeric(15,2) DEFAULT 0,
  transporte_alto_desempenho     numeric(1) DEFAULT 0,
  permite_antecipar_adiantamento numeric(1) DEFAULT 0,
  antecipacao_parcela            varchar(1) DEFAULT '0',
  CONSTRAINT pk_cte_pagamento_frete PRIMARY KEY (id_cte_pagamento_frete),
  CONSTRAINT fk_cte_pagamento_frete_cte FOREIGN KEY (id_cte) REFERENCES talmo_fis.cte (id_cte) ON DELETE CASCADE
);
CREATE INDEX ix_cte_pagamento_frete_cte ON talmo_fis.cte_pagamento_frete (id_cte);

CREATE SEQUENCE talmo_fis.sq_cte_componentes_pag_frete;
CREATE TABLE talmo_fis.cte_componentes_pag_frete (
  id_cte_componentes_pag bigint NOT NULL,
  id_cte_pagamento_frete bigint NOT NULL,
  tipo_componente        varchar(2),
  valor_componente       numeric(15,2),
  descricao              varchar(60),
  valor_contrato         numeric(15,2),
  transp_alto_desempenho numeric(1) DEFAULT 0,
  CONSTRAINT pk_cte_componentes_pag_frete PRIMARY KEY (id_cte_componentes_pag),
  CONSTRAINT fk_cte_componentes_pag_frete FOREIGN KEY (id_cte_pagamento_frete)
    REFERENCES talmo_fis.cte_pagamento_frete (id_cte_pagamento_frete) ON DELETE CASCADE
);
CREATE INDEX ix_cte_componentes_pag_frete ON talmo_fis.cte_componentes_pag_frete (id_cte_pagamento_frete);

CREATE SEQUENCE talmo_fis.sq_cte_pagamento_prazo;
CREATE TABLE talmo_fis.cte_pagamento_prazo (
  id_cte_pagamento_prazo bigint NOT NULL,
  id_cte_pagamento_frete bigint NOT NULL,
  data_vencimento        timestamp(0),
  valor_contrato         numeric(15,2),
  CONSTRAINT pk_cte_pagamento_prazo PRIMARY KEY (id_cte_pagamento_prazo),
  CONSTRAINT fk_cte_pagamento_prazo_frete FOREIGN KEY (id_cte_pagamento_frete)
    REFERENCES talmo_fis.cte_pagamento_frete (id_cte_pagamento_frete) ON DELETE CASCADE
);
CREATE INDEX ix_cte_pagamento_prazo_frete ON talmo_fis.cte_pagamento_prazo (id_cte_pagamento_frete);

-- Kinds of freight payment (1 means instalments) and the payment components of the published CTe layout
-- ("99": another kind, described in the component row).
CREATE VIEW talmo_fis.v_tipo_pagamento_frete (codigo, descricao) AS
  VALUES (0, 'Pagamento a Vista'::varchar), (1, 'Pagamento a Prazo'::varchar);
CREATE VIEW talmo_fis.v_tipo_componente_frete (codigo, descricao) AS
  VALUES ('01'::varchar, 'Vale Pedágio'::varchar), ('02', 'Impostos, taxas e contribuições'),
         ('03', 'Despesas (bancárias, meios de pagamento, outras)'), ('99', 'Outros');

CREATE SEQUENCE talmo_fis.sq_cte_documento;
CREATE TABLE talmo_fis.cte_documento (
  id_cte_documento         bigint NOT NULL,
  id_cte                   bigint NOT NULL,
  nfe_chave_acesso         varchar(44),
  nfe_pin                  varchar(9),
  modelo_documento         varchar(2),
  serie                    varchar(3),
  numero                   varchar(20),
  data_emissao             timestamp(0),
  codigo_natureza_operacao integer,
  base_calculo_icms        numeric(15,2),
  aliquota_icms            numeric(5,2),
  valor_icms               numeric(15,2),
  base_calculo_icms_st     numeric(15,2),
  aliquota_icms_st         numeric(5,2),
  valor_icms_st            numeric(15,2),
  valor_total_produtos     numeric(15,2),
  valor_total              numeric(15,2),
  retirada_diferente       numeric(1) DEFAULT 0,
  retirada_cnpj            varchar(18),
  retirada_razao_social    varchar(60),
  retirada_endereco        varchar(255),
  retirada_numero          varchar(60),
  retirada_bairro          varchar(60),
  retirada_cidade          varchar(60),
  retirada_uf              varchar(2),
  retirada_cidade_cod_ibge varchar(7),
  retirada_cep             varchar(9),
  inscricao_estadual       varchar(20),
  cnpj                     varchar(18),
  data_previsao_entrega    timestamp(0),
  CONSTRAINT pk_cte_documento PRIMARY KEY (id_cte_documento),
  CONSTRAINT fk_cte_documento_cte FOREIGN KEY (id_cte) REFERENCES talmo_fis.cte (id_cte) ON DELETE CASCADE
);
CREATE INDEX ix_cte_documento_cte ON talmo_fis.cte_documento (id_cte);
-- the register's filter by a shipped invoice: the NF-e number inside the access key (positions 26 to 34),
-- else the paper invoice's number; the expression is the filter's own, so that the server can start from it
CREATE INDEX ix_cte_documento_nota ON talmo_fis.cte_documento ((
  CASE WHEN nfe_chave_acesso IS NOT NULL
       THEN CASE WHEN SUBSTR(nfe_chave_acesso, 26, 9) ~ '^[0-9]+$'
                 THEN CAST(SUBSTR(nfe_chave_acesso, 26, 9) AS numeric) END
       ELSE CASE WHEN TRIM(numero) ~ '^[0-9]{1,18}$'
                 THEN CAST(TRIM(numero) AS numeric) END
  END));

CREATE SEQUENCE talmo_fis.sq_cte_veiculo;
CREATE TABLE talmo_fis.cte_veiculo (
  id_cte_veiculo            bigint NOT NULL,
  id_cte                    bigint NOT NULL,
  codigo_equipamento        bigint,
  placa_veiculo             varchar(8),
  uf                        varchar(2),
  renavam                   varchar(11),
  tara_kg                   numeric(9),
  capacidade_kg             numeric(9),
  capacidade_m3             numeric(5),
  tipo_propriedade_veiculo  varchar(1),   -- P own fleet, T hired
  tipo_proprietario         varchar(1),   -- J company, F person
  cnpj_cpf_proprietario     varchar(18),
  inscricao_proprietario    varchar(20),
  rntrc_proprietario        varchar(8),
  razao_social_proprietario varchar(60),
  uf_proprietario           varchar(2),
  tipo_rodado               numeric(2),
  CONSTRAINT pk_cte_veiculo PRIMARY KEY (id_cte_veiculo),
  CONSTRAINT fk_cte_veiculo_cte FOREIGN KEY (id_cte) REFERENCES talmo_fis.cte (id_cte) ON DELETE CASCADE
);
CREATE INDEX ix_cte_veiculo_cte ON talmo_fis.cte_veiculo (id_cte);
CREATE INDEX ix_cte_veiculo_equipamento ON talmo_fis.cte_veiculo (codigo_equipamento, id_cte);

CREATE SEQUENCE talmo_fis.sq_cte_motorista;
CREATE TABLE talmo_fis.cte_motorista (
  id_cte_motorista bigint NOT NULL,
  id_cte           bigint NOT NULL,
  codigo_motorista bigint,
  cpf              varchar(14),
  nome             varchar(60),
  CONSTRAINT pk_cte_motorista PRIMARY KEY (id_cte_motorista),
  CONSTRAINT fk_cte_motorista_cte FOREIGN KEY (id_cte) REFERENCES talmo_fis.cte (id_cte) ON DELETE CASCADE
);
CREATE INDEX ix_cte_motorista_cte ON talmo_fis.cte_motorista (id_cte);

CREATE SEQUENCE talmo_fis.sq_cte_carta_frete;
CREATE TABLE talmo_fis.cte_carta_frete (
  sequencial_carta_frete bigint NOT NULL,
  id_cte                 bigint NOT NULL,
  numero_carta_frete     bigint NOT NULL,
  data_emissao           timestamp(0),
  valor_carta_frete      numeric(15,2),
  observacao             varchar(2000),
  CONSTRAINT pk_cte_carta_frete PRIMARY KEY (sequencial_carta_frete),
  CONSTRAINT fk_cte_carta_frete_cte FOREIGN KEY (id_cte) REFERENCES talmo_fis.cte (id_cte) ON DELETE CASCADE
);
CREATE INDEX ix_cte_carta_frete_cte ON talmo_fis.cte_carta_frete (id_cte);
CREATE INDEX ix_cte_carta_frete_numero ON talmo_fis.cte_carta_frete (numero_carta_frete, id_cte);

-- Receivable titles billed by a CTe (the titles themselves live in accounts receivable).
CREATE SEQUENCE talmo_fis.sq_cte_titulo_receber;
CREATE TABLE talmo_fis.cte_titulo_receber (
  id_cte_titulo_receber     bigint NOT NULL,
  id_cte                    bigint NOT NULL,
  sequencial_titulo_receber bigint NOT NULL,
  CONSTRAINT pk_cte_titulo_receber PRIMARY KEY (id_cte_titulo_receber),
  CONSTRAINT fk_cte_titulo_receber_cte FOREIGN KEY (id_cte) REFERENCES talmo_fis.cte (id_cte) ON DELETE CASCADE
);
CREATE INDEX ix_cte_titulo_receber_cte ON talmo_fis.cte_titulo_receber (id_cte);

-- Trips and their orders; an order names the CTe issued for it.
CREATE SEQUENCE talmo_fis.sq_cte_viagem;
CREATE TABLE talmo_fis.cte_viagem (
  id_cte_viagem  bigint NOT NULL,
  codigo_empresa integer,
  data_emissao   timestamp(0),
  subcontratacao numeric(1) DEFAULT 0,
  CONSTRAINT pk_cte_viagem PRIMARY KEY (id_cte_viagem)
);
CREATE SEQUENCE talmo_fis.sq_cte_viagem_pedido;
CREATE TABLE talmo_fis.cte_viagem_pedido (
  id_cte_viagem_pedido       bigint NOT NULL,
  id_cte_viagem              bigint NOT NULL,
  id_cte                     bigint,
  sequencial_nota_saida      bigint,
  emissor_doc_anterior_papel numeric(1),
  CONSTRAINT pk_cte_viagem_pedido PRIMARY KEY (id_cte_viagem_pedido),
  CONSTRAINT fk_cte_viagem_pedido_viagem FOREIGN KEY (id_cte_viagem)
    REFERENCES talmo_fis.cte_viagem (id_cte_viagem) ON DELETE CASCADE,
  CONSTRAINT fk_cte_viagem_pedido_cte FOREIGN KEY (id_cte) REFERENCES talmo_fis.cte (id_cte) ON DELETE SET NULL
);
CREATE INDEX ix_cte_viagem_pedido_cte ON talmo_fis.cte_viagem_pedido (id_cte);
CREATE INDEX ix_cte_viagem_pedido_viagem ON talmo_fis.cte_viagem_pedido (id_cte_viagem);
