-- The CF-e SAT of the point of sale: the terminal's SAT front (address, port, series, layout version and the
-- signature of the commercial application), the company's reply delimiter and software-house CNPJ, the SAT's
-- document model, the coupon's tax totals, the card operations of a receipt, and the coupon's settings as the
-- SAT sender reads them.

ALTER TABLE talmo_pdv.pdv
  ADD COLUMN IF NOT EXISTS sat_ip      varchar(60),
  ADD COLUMN IF NOT EXISTS sat_porta   varchar(5),
  ADD COLUMN IF NOT EXISTS sat_serie   varchar(9),
  ADD COLUMN IF NOT EXISTS sat_versao  varchar(10),
  ADD COLUMN IF NOT EXISTS sat_sign_ac varchar(344);

ALTER TABLE talmo_pdv.parametros
  ADD COLUMN IF NOT EXISTS sat_delimitador     varchar(5),
  ADD COLUMN IF NOT EXISTS cnpj_software_house varchar(14);

CREATE TABLE IF NOT EXISTS talmo_pdv.parametro_empresa (
  codigo_empresa          integer NOT NULL,
  sat_id_modelo_documento varchar(10),
  CONSTRAINT pk_pdv_parametro_empresa PRIMARY KEY (codigo_empresa)
);

-- serie_nfe also takes the SAT's series (nine digits) of a CF-e.
ALTER TABLE talmo_pdv.cupom
  ALTER COLUMN serie_nfe TYPE varchar(9),
  ADD COLUMN IF NOT EXISTS valor_aproximado_tributos numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS valor_total_tributos      numeric(15,2) DEFAULT 0;

-- The card terminal's operations of a receipt: CRT a sale, CNC its undoing.
CREATE TABLE IF NOT EXISTS talmo_pdv.tef_operacao (
  id_tef_operacao      bigint     NOT NULL,
  id_cupom_recebimento bigint     NOT NULL,
  tef_tipo             varchar(3) NOT NULL,
  CONSTRAINT pk_pdv_tef_operacao PRIMARY KEY (id_tef_operacao)
);
CREATE INDEX IF NOT EXISTS ix_pdv_tef_operacao_receb ON talmo_pdv.tef_operacao (id_cupom_recebimento);

-- One coupon's SAT settings: its terminal, the company's parameters (inner joins: a coupon without them has
-- no row) and the buyer's address from the rural property when the coupon has one, else from the customer.
-- An empty text reads as null, as the sender's checks expect. No buyer is named for the CPF "00000000000" or
-- a null one.
CREATE OR REPLACE VIEW talmo_pdv.v_cupom_sat AS
SELECT c.id_cupom,
       p.sequencial_pdv, p.nfce_impressora, p.sat_serie, p.sat_porta, p.sat_ip, p.sat_versao, p.sat_sign_ac,
       p.forma_impressao,
       pa.sat_delimitador, pa.cnpj_software_house,
       pe.sat_id_modelo_documento,
       c.numero_cupom,
       CASE WHEN c.cpf IS NULL OR c.cpf = '00000000000' THEN 0 ELSE 1 END AS informado_cliente,
       nullif(trim(CASE WHEN pr.id_propriedade_rural IS NOT NULL THEN pr.endereco ELSE cli.endereco END), '') AS cli_end,
       nullif(trim(CASE WHEN pr.id_propriedade_rural IS NOT NULL THEN pr.bairro ELSE cli.bairro END), '') AS cli_bairro,
       nullif(initcap(trim(CASE WHEN pr.id_propriedade_rural IS NOT NULL THEN cpr.nome ELSE ccli.nome END)), '') AS cli_muni,
       nullif(trim(CASE WHEN pr.id_propriedade_rural IS NOT NULL THEN cpr.uf ELSE ccli.uf END), '') AS cli_uf
  FROM talmo_pdv.cupom c
  JOIN talmo_pdv.pdv p ON p.sequencial_pdv = c.sequencial_pdv
  JOIN talmo_pdv.parametros pa ON pa.codigo_empresa = c.codigo_empresa
  JOIN talmo_pdv.parametro_empresa pe ON pe.codigo_empresa = c.codigo_empresa
  LEFT JOIN talmo_pdv.cliente cli ON cli.codigo_cliente = c.codigo_cliente
  LEFT JOIN talmo_pdv.cidade ccli ON ccli.codigo_cidade = cli.codigo_cidade
  LEFT JOIN talmo_pdv.propriedade_rural pr ON pr.id_propriedade_rural = c.id_propriedade_rural
  LEFT JOIN talmo_pdv.cidade cpr ON cpr.codigo_cidade = pr.codigo_cidade;
