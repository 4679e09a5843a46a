-- The bar-code types of the bank register.
CREATE SCHEMA IF NOT EXISTS pkg_tipo_codbar;

-- Copies a bar-code type with its slices to a bank (the same one or another): a new type with the source's
-- description, not the bank's default, and one new slice per source slice. A missing source copies nothing.
-- No COMMIT: it runs inside the caller's transaction.
CREATE OR REPLACE PROCEDURE pkg_tipo_codbar.copiar(id_tipo_codbar_origem bigint, codigo_banco_destino bigint)
LANGUAGE plpgsql AS $$
DECLARE
  v_tipo    talmo_fin.tipo_codbar%ROWTYPE;
  v_novo_id bigint;
  v_campo   record;
BEGIN
  /*PRG #3564*/
  SELECT * INTO v_tipo FROM talmo_fin.tipo_codbar t WHERE t.id_tipo_codbar = copiar.id_tipo_codbar_origem;
  IF NOT FOUND THEN
    RETURN;
  END IF;
  v_novo_id := nextval('talmo_fin.sq_tipo_codbar');
  INSERT INTO talmo_fin.tipo_codbar (id_tipo_codbar, codigo_banco, descricao, codigo_barra_padrao)
  VALUES (v_novo_id, copiar.codigo_banco_destino, v_tipo.descricao, 0);
  FOR v_campo IN
    SELECT c.ordem, c.descricao, c.nome_campo, c.posicao, c.tamanho, c.tipo
      FROM talmo_fin.config_boleto c
     WHERE c.id_tipo_codbar = copiar.id_tipo_codbar_origem
     ORDER BY c.tipo, c.ordem, c.sequencial_config_boleto
  LOOP
    INSERT INTO talmo_fin.config_boleto (sequencial_config_boleto, id_tipo_codbar, codigo_banco, ordem, descricao,
                                         nome_campo, posicao, tamanho, tipo)
    VALUES (nextval('talmo_fin.sq_config_boleto'), v_novo_id, copiar.codigo_banco_destino, v_campo.ordem,
            v_campo.descricao, v_campo.nome_campo, v_campo.posicao, v_campo.tamanho, v_campo.tipo);
  END LOOP;
END;
$$;
