-- What the service note's TX2 text reads (both layouts: the standard one and the city of Birigui's): the
-- recipient as the note keeps it, the service code of the exit note, the company's and the recipient's
-- municipal registrations, the company's financial e-mail, the service items' values and tax rates.

-- The recipient as the note was issued to it.
ALTER TABLE talmo_nfe.nota_fiscal
  ADD COLUMN IF NOT EXISTS tipo_dest               varchar(1),   -- F person, J company
  ADD COLUMN IF NOT EXISTS cnpj_cpf_dest           varchar(18),
  ADD COLUMN IF NOT EXISTS inscricao_estadual_dest varchar(20),
  ADD COLUMN IF NOT EXISTS logradouro_dest         varchar(100),
  ADD COLUMN IF NOT EXISTS numero_dest             varchar(20),
  ADD COLUMN IF NOT EXISTS bairro_dest             varchar(60),
  ADD COLUMN IF NOT EXISTS municipio_dest          varchar(60),
  ADD COLUMN IF NOT EXISTS codigo_municipio_dest   varchar(7),
  ADD COLUMN IF NOT EXISTS uf_dest                 varchar(2),
  ADD COLUMN IF NOT EXISTS pais_dest               varchar(60),
  ADD COLUMN IF NOT EXISTS cep_dest                varchar(9),
  ADD COLUMN IF NOT EXISTS telefone_dest           varchar(20);

-- The municipal service code of the note (the city's list of services).
ALTER TABLE talmo_mat.nota_saida
  ADD COLUMN IF NOT EXISTS codigo_atividade_servico varchar(20);

ALTER TABLE talmo_fis.empresa
  ADD COLUMN IF NOT EXISTS inscricao_municipal varchar(20),
  ADD COLUMN IF NOT EXISTS email_financeiro    varchar(100);

ALTER TABLE talmo_ven.entidade
  ADD COLUMN IF NOT EXISTS inscricao_municipal varchar(20);

-- A service item: quantity, unit and total value, the city's ISS rate, the withheld federal rates (on the
-- item's total) and the PIS and COFINS bases with their rates.
ALTER TABLE talmo_mat.item_nota_servico
  ADD COLUMN IF NOT EXISTS valor_unitario           numeric(15,4),
  ADD COLUMN IF NOT EXISTS valor_total              numeric(15,2),
  ADD COLUMN IF NOT EXISTS codigo_natureza_operacao varchar(10),
  ADD COLUMN IF NOT EXISTS aliquota_issqn_nfe       numeric(7,4),
  ADD COLUMN IF NOT EXISTS csll                     numeric(7,4),
  ADD COLUMN IF NOT EXISTS irrf                     numeric(7,4),
  ADD COLUMN IF NOT EXISTS inss                     numeric(7,4),
  ADD COLUMN IF NOT EXISTS base_pis                 numeric(15,2),
  ADD COLUMN IF NOT EXISTS aliquota_pis             numeric(7,4),
  ADD COLUMN IF NOT EXISTS base_cofins              numeric(15,2),
  ADD COLUMN IF NOT EXISTS aliquota_cofins          numeric(7,4);

ALTER TABLE talmo_fin.cliente
  ADD COLUMN IF NOT EXISTS endereco_cobranca varchar(255);
