-- Livestock: rural properties of the parties.
CREATE TABLE talmo_pec.propriedade_rural (
  id_propriedade_rural bigint       NOT NULL,
  id_entidade          bigint       NOT NULL,
  descricao            varchar(100) NOT NULL,
  inscricao_produtor   varchar(20),
  cnpj_propriedade     varchar(18),
  cep                  varchar(9),
  endereco             varchar(255),
  numero               varchar(60),
  complemento          varchar(60),
  bairro               varchar(60),
  id_cidade            bigint,
  cidade               varchar(60),
  uf                   varchar(2),
  telefone             varchar(20),
  CONSTRAINT pk_propriedade_rural PRIMARY KEY (id_propriedade_rural)
);
CREATE SEQUENCE talmo_pec.sq_propriedade_rural;
CREATE INDEX ix_propriedade_rural_entidade ON talmo_pec.propriedade_rural (id_entidade);
