-- What the NFe's transmission writes on the note: the transmitting user, the contingency time and reason
-- (schema 500), and the calls of the carrier rule the stand-in records.
ALTER TABLE talmo_nfe.nota_fiscal ADD COLUMN IF NOT EXISTS usuario_transmissao varchar(60);
-- when a station took the note for a batch: an authority that does not know its key yet (217) moments later may
-- still be receiving it
ALTER TABLE talmo_nfe.nota_fiscal ADD COLUMN IF NOT EXISTS data_transmissao timestamptz;

-- Sales notes of an acquirer (remittance on account and order): the acquirer's sale note key.
CREATE TABLE IF NOT EXISTS talmo_ven.nota_venda_adquirente (
  id_nota_venda_adquirente bigint NOT NULL,
  sequencial_pedido        bigint NOT NULL,
  chave_acesso_nota_venda  varchar(44),
  CONSTRAINT pk_nota_venda_adquirente PRIMARY KEY (id_nota_venda_adquirente)
);
ALTER TABLE talmo_ven.categoria_pedido ADD COLUMN IF NOT EXISTS exigir_chave_adiquirente_roman numeric(1) DEFAULT 0;
