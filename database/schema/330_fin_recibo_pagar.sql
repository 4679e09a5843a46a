-- What the payment receipts of payable titles read: the supplier's address and phone, the layout setting.
ALTER TABLE talmo_mat.fornecedor
  ADD COLUMN IF NOT EXISTS endereco varchar(100),
  ADD COLUMN IF NOT EXISTS numero   varchar(20),
  ADD COLUMN IF NOT EXISTS bairro   varchar(60),
  ADD COLUMN IF NOT EXISTS cidade   varchar(60),
  ADD COLUMN IF NOT EXISTS uf       varchar(2),
  ADD COLUMN IF NOT EXISTS cep      varchar(10),
  ADD COLUMN IF NOT EXISTS fone     varchar(30);
COMMENT ON COLUMN talmo.config_talmo.imprime_recibo_pagar IS
  'Receipt layout of payable titles: LAYOUT_B, LAYOUT_C, LAYOUT_D, LAYOUT_E, LAYOUT_F; any other value prints layout A';
