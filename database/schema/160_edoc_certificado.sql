-- Sanitary certificate and transit guide: the company's printing parameters, its inspection data, what the
-- products and items of an outgoing invoice tell the form, and the installation's print routine names.
ALTER TABLE talmo_ven.parametros
  ADD COLUMN IF NOT EXISTS imprime_dados_certificado numeric(1),
  ADD COLUMN IF NOT EXISTS serie_certificado         varchar(10),
  ADD COLUMN IF NOT EXISTS graus_certificado         varchar(10),
  ADD COLUMN IF NOT EXISTS vias_certificado          integer,
  ADD COLUMN IF NOT EXISTS informar_numero_sif       numeric(1);

ALTER TABLE talmo_fis.empresa
  ADD COLUMN IF NOT EXISTS sif                    varchar(20),
  ADD COLUMN IF NOT EXISTS estabelecimento_origem varchar(100);

ALTER TABLE talmo_ven.produto
  ADD COLUMN IF NOT EXISTS descricao_certificado varchar(200),
  ADD COLUMN IF NOT EXISTS especie_volume        varchar(30),
  ADD COLUMN IF NOT EXISTS comestivel            numeric(1);

ALTER TABLE talmo_mat.nota_saida
  ADD COLUMN IF NOT EXISTS marca varchar(60);

-- The customer's city for the consignee's destination.
ALTER TABLE talmo_fin.cliente
  ADD COLUMN IF NOT EXISTS cidade varchar(60),
  ADD COLUMN IF NOT EXISTS uf     varchar(2);

ALTER TABLE talmo_mat.item_nota_servico
  ADD COLUMN IF NOT EXISTS codigo_produto        bigint,
  ADD COLUMN IF NOT EXISTS descricao             varchar(200),
  ADD COLUMN IF NOT EXISTS codigo_unidade_medida varchar(10),
  ADD COLUMN IF NOT EXISTS quantidade            numeric(15,4),
  ADD COLUMN IF NOT EXISTS peso                  numeric(15,4);

ALTER TABLE talmo.config_talmo
  ADD COLUMN IF NOT EXISTS imprime_guia_transito        varchar(100),
  ADD COLUMN IF NOT EXISTS imprime_certificado_inspecao varchar(100);
