-- CNPJ and CPF as the register keeps them: "99.999.999/9999-99" and "999.999.999-99". The digits of the
-- text are taken (blanks and punctuation dropped) and zero-padded on the left to 14 (11) digits; a text
-- with no digit, more digits than that, or any other character comes back unchanged.
CREATE OR REPLACE FUNCTION talmo.formata_cnpj(p_cnpj varchar) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE
           WHEN p_cnpj ~ '[^0-9./ -]' OR coalesce(length(talmo.so_numero(p_cnpj)), 15) > 14 THEN p_cnpj
           ELSE regexp_replace(lpad(talmo.so_numero(p_cnpj), 14, '0'),
                               '^(..)(...)(...)(....)(..)$', '\1.\2.\3/\4-\5')
         END
$$;

CREATE OR REPLACE FUNCTION talmo.formata_cpf(p_cpf varchar) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE
           WHEN p_cpf ~ '[^0-9./ -]' OR coalesce(length(talmo.so_numero(p_cpf)), 12) > 11 THEN p_cpf
           ELSE regexp_replace(lpad(talmo.so_numero(p_cpf), 11, '0'), '^(...)(...)(...)(..)$', '\1.\2.\3-\4')
         END
$$;
