-- Stand-ins of the order package's card routines: the pre-authorisation amount of an order (a stored amount),
-- the customer's payment-link message and the pre-authorisation percentage. Each records its call.
CREATE SCHEMA IF NOT EXISTS pkg_pedido;

CREATE TABLE IF NOT EXISTS pkg_pedido.valor_pre_autorizacao (
  sequencial_pedido bigint NOT NULL,
  valor             numeric(15,2),
  CONSTRAINT pk_valor_pre_autorizacao PRIMARY KEY (sequencial_pedido)
);
CREATE TABLE IF NOT EXISTS pkg_pedido.chamada (
  id                bigserial PRIMARY KEY,
  procedimento      varchar(60) NOT NULL,
  sequencial_pedido bigint,
  momento           timestamp(0) DEFAULT localtimestamp(0)
);

CREATE OR REPLACE FUNCTION pkg_pedido.busca_valor_pre_autorizacao(p_sequencial_pedido bigint) RETURNS numeric
LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO pkg_pedido.chamada (procedimento, sequencial_pedido)
  VALUES ('BUSCA_VALOR_PRE_AUTORIZACAO', p_sequencial_pedido);
  RETURN (SELECT valor FROM pkg_pedido.valor_pre_autorizacao WHERE sequencial_pedido = p_sequencial_pedido);
END $$;

CREATE OR REPLACE PROCEDURE pkg_pedido.inserir_notificacao_link_pgto(p_sequencial_pedido bigint)
LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO pkg_pedido.chamada (procedimento, sequencial_pedido)
  VALUES ('INSERIR_NOTIFICACAO_LINK_PGTO', p_sequencial_pedido);
END $$;

CREATE OR REPLACE PROCEDURE pkg_pedido.atualiza_perc_pre_autorizacao(p_sequencial_pedido bigint)
LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO pkg_pedido.chamada (procedimento, sequencial_pedido)
  VALUES ('ATUALIZA_PERC_PRE_AUTORIZACAO', p_sequencial_pedido);
END $$;
