-- The point of sale's coupon after its send: the resend's reading of an annulled coupon and the
-- offline-contingency flag a late emission clears.
ALTER TABLE talmo_pdv.cupom
  ADD COLUMN IF NOT EXISTS situacao_cupom_ignorado        varchar(1),
  ADD COLUMN IF NOT EXISTS resolver_contingencia_offline  numeric(1) DEFAULT 0;
