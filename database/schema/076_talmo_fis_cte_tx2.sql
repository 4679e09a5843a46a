-- What the CTe's TX2 text is read from: the technician responsible for the system and the CSRT switch of
-- the electronic-document parameters, the ICMS relief of a CTe, the ICMS contributor mark of a party, the
-- previous documents of a trip order, and the views of the tag queries.

ALTER TABLE talmo_nfe.parametros ADD COLUMN envia_hash_resp_tecnico numeric(1) DEFAULT 0;   -- 1 writes idCSRT and hashCSRT
ALTER TABLE talmo_nfe.parametros ADD COLUMN id_csrt_resp_tecnico numeric(3);                -- the CSRT's id (the CSRT itself is a secret of the installation)
ALTER TABLE talmo_nfe.parametros ADD COLUMN cnpj_resp_tecnico varchar(18);
ALTER TABLE talmo_nfe.parametros ADD COLUMN nome_resp_tecnico varchar(60);
ALTER TABLE talmo_nfe.parametros ADD COLUMN email_resp_tecnico varchar(60);
ALTER TABLE talmo_nfe.parametros ADD COLUMN fone_resp_tecnico varchar(14);

ALTER TABLE talmo_fis.cte ADD COLUMN icms_valor_desonerado numeric(15,2);
ALTER TABLE talmo_fis.cte ADD COLUMN icms_codigo_beneficio varchar(10);

ALTER TABLE talmo_ven.entidade ADD COLUMN nao_contribuinte_icms numeric(1) DEFAULT 0;        -- 1 not an ICMS contributor

-- Access keys of the documents that came before a trip order's CTe.
CREATE SEQUENCE talmo_fis.sq_viagem_pedido_docanterior;
CREATE TABLE talmo_fis.viagem_pedido_docanterior (
  id_viagem_pedido_docanterior bigint NOT NULL,
  id_cte_viagem_pedido         bigint NOT NULL,
  chave_acesso                 varchar(44),
  CONSTRAINT pk_viagem_pedido_docanterior PRIMARY KEY (id_viagem_pedido_docanterior),
  CONSTRAINT fk_viagem_pedido_docanterior FOREIGN KEY (id_cte_viagem_pedido)
    REFERENCES talmo_fis.cte_viagem_pedido (id_cte_viagem_pedido) ON DELETE CASCADE
);
CREATE INDEX ix_viagem_pedido_docanterior ON talmo_fis.viagem_pedido_docanterior (id_cte_viagem_pedido);

-- The measure type the layout names for a unit code of the cargo.
CREATE VIEW talmo_fis.v_cte_tipo_medida (codigo_unidade_medida, tipo_medida) AS
VALUES ('00'::varchar(2), 'VOLUME'::varchar(20)),
       ('01', 'PESO BRUTO'),
       ('02', 'PESO BRUTO'),
       ('03', 'UNIDADE'),
       ('04', 'LITRAGEM'),
       ('05', 'MMBTU');

-- A CTe with what its tag query reads beside it: the emitter state's time zone and tax regime, the places
-- of the service, the operation's name and the ICMS contributor mark of each party.
CREATE VIEW talmo_fis.v_cte AS
SELECT c.*,
       es.fuso_horario,
       CASE WHEN em.regime_tributario = 1 THEN 1 ELSE 3 END AS crt,
       no.nome AS natureza_operacao,
       cenv.codigo_municipio_ibge AS local_emissao_codigo_ibge, cenv.descricao AS local_emissao_cidade,
       cenv.uf AS local_emissao_uf,
       cini.codigo_municipio_ibge AS inicio_codigo_ibge, cini.descricao AS inicio_cidade, cini.uf AS inicio_uf,
       cfim.codigo_municipio_ibge AS fim_codigo_ibge, cfim.descricao AS fim_cidade, cfim.uf AS fim_uf,
       coalesce(erem.nao_contribuinte_icms, 0) AS remetente_nao_contribuinte,
       coalesce(eexp.nao_contribuinte_icms, 0) AS expedidor_nao_contribuinte,
       coalesce(erec.nao_contribuinte_icms, 0) AS recebedor_nao_contribuinte,
       coalesce(edes.nao_contribuinte_icms, 0) AS destinatario_nao_contribuinte,
       coalesce(etom.nao_contribuinte_icms, 0) AS tomador_nao_contribuinte,
       s.tomador_papel AS substituido_tomador_papel, s.tomador_id_entidade AS substituido_tomador_id_entidade
  FROM talmo_fis.cte c
  LEFT JOIN talmo_fis.empresa em ON em.codigo_empresa = c.codigo_empresa
  LEFT JOIN talmo_mat.estado es ON es.uf = c.emitente_uf
  LEFT JOIN talmo_mat.natureza_operacao no ON no.codigo_natureza_operacao = c.cfop
  LEFT JOIN talmo_fin.cidade cenv ON cenv.id_cidade = c.id_cidade_local_emissao
  LEFT JOIN talmo_fin.cidade cini ON cini.id_cidade = c.id_cidade_inicio_prestacao
  LEFT JOIN talmo_fin.cidade cfim ON cfim.id_cidade = c.id_cidade_fim_prestacao
  LEFT JOIN talmo_ven.entidade erem ON erem.id_entidade = c.remetente_id_entidade
  LEFT JOIN talmo_ven.entidade eexp ON eexp.id_entidade = c.expedidor_id_entidade
  LEFT JOIN talmo_ven.entidade erec ON erec.id_entidade = c.recebedor_id_entidade
  LEFT JOIN talmo_ven.entidade edes ON edes.id_entidade = c.destinatario_id_entidade
  LEFT JOIN talmo_ven.entidade etom ON etom.id_entidade = c.tomador_id_entidade
  LEFT JOIN talmo_fis.cte s ON s.id_cte = c.id_cte_substituido;
