-- The replacement order's entry window: the order columns its record reads and writes, the customer's and the
-- representative's discount permissions, credit situations, the sales teams' members, the return-order link and
-- the load columns the closing writes.
ALTER TABLE talmo_ven.pedido
  ADD COLUMN IF NOT EXISTS sequencial_tabela_preco       bigint,          -- talmo_ven.tabela_preco
  ADD COLUMN IF NOT EXISTS sequencial_condicao_pagamento bigint,          -- talmo_ven.condicao_pagamento
  ADD COLUMN IF NOT EXISTS desconto_promocional          numeric(7,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS desconto_concedido            numeric(7,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS desconto_duplicata            numeric(7,2) DEFAULT 0,  -- the financial discount
  ADD COLUMN IF NOT EXISTS desconto_especial             numeric(7,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS pedido_cliente                varchar(30),
  ADD COLUMN IF NOT EXISTS observacao_nota               varchar(2000),
  ADD COLUMN IF NOT EXISTS data_cancelamento             timestamp(0),
  ADD COLUMN IF NOT EXISTS comissao                      numeric(7,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS sequencial_cota               bigint,
  ADD COLUMN IF NOT EXISTS sequencial_redespacho         bigint,
  ADD COLUMN IF NOT EXISTS preferencia_faturamento       varchar(1),
  ADD COLUMN IF NOT EXISTS valor_frete                   numeric(15,2),
  ADD COLUMN IF NOT EXISTS codigo_natureza_operacao      bigint,
  ADD COLUMN IF NOT EXISTS codigo_natureza_remessa       bigint;
-- U by unit (boxes), P by weight
ALTER TABLE talmo_ven.item_pedido ADD COLUMN IF NOT EXISTS tipo_unidade_medida varchar(1);

ALTER TABLE talmo_ven.parametros
  ADD COLUMN IF NOT EXISTS filtro_digitacao_pedido       varchar(1),      -- R by sales region, E by sales team
  ADD COLUMN IF NOT EXISTS habilita_criterio_faturamento numeric(1) DEFAULT 0;
ALTER TABLE talmo_rh.funcionario
  ADD COLUMN IF NOT EXISTS visualizar_pedidos numeric(1) DEFAULT 0,       -- every region's orders
  ADD COLUMN IF NOT EXISTS alterar_pedidos    numeric(1) DEFAULT 0;

ALTER TABLE talmo_fin.cliente
  ADD COLUMN IF NOT EXISTS sequencial_tabela_preco    bigint,             -- the customer's own price table
  ADD COLUMN IF NOT EXISTS permitir_desconto_especial numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS limite_pedido              numeric(15,2);
ALTER TABLE talmo_fin.representante
  ADD COLUMN IF NOT EXISTS desconto_promocional     numeric(1) DEFAULT 0, -- 1: may give it
  ADD COLUMN IF NOT EXISTS desconto_concedido       numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS desconto_especial        numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS percentual_limite_pedido numeric(7,2),
  ADD COLUMN IF NOT EXISTS tipo_agente              varchar(1);           -- S and G may type for another agent

-- A customer's credit situation (the payment terms it allows are in talmo_fin.condicao_situacao).
CREATE TABLE IF NOT EXISTS talmo_fin.situacao_cliente (
  sequencial_situacao_cliente bigint NOT NULL,
  descricao                   varchar(60),
  CONSTRAINT pk_situacao_cliente PRIMARY KEY (sequencial_situacao_cliente)
);

-- The representatives of each sales team.
CREATE TABLE IF NOT EXISTS talmo_ven.equipe_venda_membro (
  id_equipe_venda      bigint NOT NULL REFERENCES talmo_ven.equipe_venda (id_equipe_venda),
  codigo_representante bigint NOT NULL,
  CONSTRAINT pk_equipe_venda_membro PRIMARY KEY (id_equipe_venda, codigo_representante)
);

-- The default category of a representative or a customer.
ALTER TABLE talmo_ven.categoria_pedido_representante ADD COLUMN IF NOT EXISTS padrao numeric(1) DEFAULT 0;
ALTER TABLE talmo_ven.categoria_pedido_cliente ADD COLUMN IF NOT EXISTS padrao numeric(1) DEFAULT 0;

-- A return and the order raised to re-invoice it.
CREATE SEQUENCE IF NOT EXISTS talmo_ven.sq_devolucao_pedido_refaturado;
CREATE TABLE IF NOT EXISTS talmo_ven.devolucao_pedido_refaturado (
  id_devolucao_pedido_refaturado bigint NOT NULL,
  id_devolucao_pedido            bigint NOT NULL,
  sequencial_pedido              bigint NOT NULL,
  CONSTRAINT pk_devolucao_pedido_refaturado PRIMARY KEY (id_devolucao_pedido_refaturado)
);

-- What a load carries from the return: the vehicle, its seal, the carrier and a note.
ALTER TABLE talmo_ven.romaneio
  ADD COLUMN IF NOT EXISTS placa_veiculo             varchar(10),
  ADD COLUMN IF NOT EXISTS numero_lacre              varchar(60),
  ADD COLUMN IF NOT EXISTS sequencial_transportadora bigint,
  ADD COLUMN IF NOT EXISTS observacoes               varchar(2000);

-- The price table a commercial section gives a customer's orders, and the customer of a pre-dated cheque.
ALTER TABLE talmo_ven.secao_comercial_cliente ADD COLUMN IF NOT EXISTS sequencial_tabela_preco bigint;
ALTER TABLE talmo_fin.cheque_pre ADD COLUMN IF NOT EXISTS codigo_cliente bigint;
