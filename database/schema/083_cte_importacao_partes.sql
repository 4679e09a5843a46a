-- What the CTe XML import writes when it registers a party it does not know: the entity's own columns
-- (each with a neutral default for the register's other writers) and the carrier row of a new emitter.

ALTER TABLE talmo_ven.entidade
  ADD COLUMN aprovacao                      varchar(1) DEFAULT 'S',        -- S approved
  ADD COLUMN usuario                        varchar(70),                   -- who registered it
  ADD COLUMN gravar_senha_autenticacao_mail numeric(1) NOT NULL DEFAULT 0,
  ADD COLUMN documento_temporario           numeric(1) NOT NULL DEFAULT 0,
  ADD COLUMN simples_nacional               numeric(1) NOT NULL DEFAULT 0,
  ADD COLUMN inscricao_municipal            varchar(20),
  ADD COLUMN importado                      numeric(1) NOT NULL DEFAULT 0, -- 1 registered by an XML import
  ADD COLUMN parte_relacionada              numeric(1) NOT NULL DEFAULT 0;

-- The carrier's own copy of its register data; the table stays keyed by the entity.
ALTER TABLE talmo_ven.transportadora
  ADD COLUMN cgc                varchar(18),
  ADD COLUMN inscricao_estadual varchar(20),
  ADD COLUMN razao_social       varchar(60),
  ADD COLUMN endereco           varchar(60),
  ADD COLUMN bairro             varchar(30),
  ADD COLUMN cidade             varchar(30),
  ADD COLUMN cep                varchar(9),
  ADD COLUMN numero             varchar(20),
  ADD COLUMN uf                 varchar(2),
  ADD COLUMN telefone           varchar(15),
  ADD COLUMN placa_veiculo      varchar(8);

CREATE SEQUENCE talmo_ven.sq_transportadora;
