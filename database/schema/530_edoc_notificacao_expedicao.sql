-- The shipment's carrier e-mail and the customers' expedition files, both queued as notifications.

-- Carriers told by e-mail of the notes of their shipments, with their template.
ALTER TABLE talmo_ven.transportadora
  ADD COLUMN IF NOT EXISTS enviar_email_transportadora numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS id_auto_texto               bigint;

-- The sender of a company's invoicing e-mails.
ALTER TABLE talmo_fis.empresa ADD COLUMN IF NOT EXISTS mail_faturamento_saida varchar(255);

-- The template of the expedition file's notification.
ALTER TABLE talmo_ven.parametros ADD COLUMN IF NOT EXISTS id_auto_texto_exped_fat_email bigint;

-- A customer who wants the expedition file of every invoice by e-mail, in its layout.
ALTER TABLE talmo_fin.cliente
  ADD COLUMN IF NOT EXISTS enviar_arquivo_expedicao_email numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS id_layout_arquivo_exp_rec      bigint;

-- formato: F fixed width, P ";", I "|", T ",", E CSV with a header, J JSON.
ALTER TABLE talmo_ven.layout_arquivo_exp_rec
  ADD COLUMN IF NOT EXISTS ativo     numeric(1) DEFAULT 1,
  ADD COLUMN IF NOT EXISTS expedicao numeric(1) DEFAULT 1;  -- 0 a reception layout

-- The fields a layout may name: campo is a column of v_dados_layout_arquivo_exp_rec, descricao its name in the file.
CREATE TABLE talmo_ven.exp_expedicao_campos (
  campo          varchar(60)  NOT NULL,
  descricao      varchar(100) NOT NULL,
  permite_edicao numeric(1)   DEFAULT 0,
  CONSTRAINT pk_exp_expedicao_campos PRIMARY KEY (campo)
);
CREATE VIEW talmo_ven.v_exp_expedicao_campos_disp AS
  SELECT campo, descricao, permite_edicao FROM talmo_ven.exp_expedicao_campos;

-- The fields of a layout; formato is the field's mask, its length or, for a fixed text, the text itself.
CREATE TABLE talmo_ven.layout_exp_rec_campos (
  id_layout_exp_rec_campos  bigint       NOT NULL,
  id_layout_arquivo_exp_rec bigint       NOT NULL,
  campo                     varchar(60)  NOT NULL,
  formato                   varchar(255),
  ordem                     integer      NOT NULL,
  CONSTRAINT pk_layout_exp_rec_campos PRIMARY KEY (id_layout_exp_rec_campos),
  CONSTRAINT fk_layout_exp_rec_campos FOREIGN KEY (id_layout_arquivo_exp_rec)
    REFERENCES talmo_ven.layout_arquivo_exp_rec (id_layout_arquivo_exp_rec) ON DELETE CASCADE
);
CREATE SEQUENCE talmo_ven.sq_layout_exp_rec_campos;
CREATE VIEW talmo_ven.v_arquivo_expedicao AS
  SELECT campo, formato, ordem, id_layout_arquivo_exp_rec FROM talmo_ven.layout_exp_rec_campos;

-- Stand-in of the expedition readings: one row per box read for an invoice.
CREATE TABLE talmo_ven.expedicao_leitura (
  id_expedicao_leitura bigint        NOT NULL,
  id_nota_fiscal       bigint        NOT NULL,
  codigo_material      numeric(10),
  descricao_material   varchar(120),
  lote                 varchar(30),
  quantidade           numeric(15,3),
  peso_liquido         numeric(15,3),
  data_producao        date,
  data_leitura         timestamp(0),
  CONSTRAINT pk_expedicao_leitura PRIMARY KEY (id_expedicao_leitura)
);
CREATE INDEX ix_expedicao_leitura_nota ON talmo_ven.expedicao_leitura (id_nota_fiscal);

CREATE VIEW talmo_ven.v_dados_layout_arquivo_exp_rec AS
  SELECT L.id_nota_fiscal,
         N.numero_documento::numeric numero_nota,
         N.chave_acesso,
         N.data_emissao::date        data_emissao,
         COALESCE(E.cpf_cnpj, '')    cnpj_destinatario,
         L.codigo_material,
         L.descricao_material,
         L.lote,
         L.quantidade,
         L.peso_liquido,
         L.data_producao,
         L.data_leitura              hora_leitura
    FROM talmo_ven.expedicao_leitura L
    JOIN talmo_nfe.nota_fiscal N ON N.id_nota_fiscal = L.id_nota_fiscal
    LEFT JOIN talmo_ven.entidade E ON E.id_entidade = N.id_entidade_dest
   ORDER BY L.id_nota_fiscal, L.id_expedicao_leitura;
