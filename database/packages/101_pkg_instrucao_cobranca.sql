-- Whether the session's user may use an instruction kind: 1 when the kind lists the user, or lists nobody.
CREATE SCHEMA IF NOT EXISTS pkg_instrucao_cobranca;
CREATE OR REPLACE FUNCTION pkg_instrucao_cobranca.permissao_usuario(p_codigo_instrucao_cobranca numeric)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN NOT EXISTS (SELECT 1 FROM talmo_fin.instrucao_cobranca_usuario u
                                WHERE u.codigo_instrucao_cobranca = p_codigo_instrucao_cobranca)
                OR EXISTS (SELECT 1 FROM talmo_fin.instrucao_cobranca_usuario u
                            WHERE u.codigo_instrucao_cobranca = p_codigo_instrucao_cobranca
                              AND upper(btrim(u.usuario)) = upper(btrim(session_user::text)))
              THEN 1 ELSE 0 END
$$;

-- Stand-in of the database's application of an instruction that updates its title: "T" clears the
-- discount, "V" with a number complement sets the value, "L" sets the local company from the complement.
CREATE OR REPLACE FUNCTION talmo_fin.instrucao_titulo_aplica() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  k talmo_fin.instrucao_cobranca%ROWTYPE;
BEGIN
  SELECT * INTO k FROM talmo_fin.instrucao_cobranca WHERE codigo_instrucao_cobranca = NEW.codigo_instrucao_cobranca;
  IF coalesce(k.atualiza_titulo, 0) <> 1 THEN
    RETURN NEW;
  END IF;
  IF k.campo_modificacao = 'T' THEN
    UPDATE talmo_fin.titulo_receber SET desconto = 0, data_desconto = NULL
     WHERE sequencial_titulo_receber = NEW.sequencial_titulo_receber;
  ELSIF k.campo_modificacao = 'V' AND k.tipo_complemento = 'N' AND NEW.complemento ~ '^[0-9]+([.,][0-9]+)?$' THEN
    UPDATE talmo_fin.titulo_receber SET valor = replace(NEW.complemento, ',', '.')::numeric
     WHERE sequencial_titulo_receber = NEW.sequencial_titulo_receber;
  ELSIF k.campo_modificacao = 'L' AND NEW.complemento ~ '^[0-9]+$' THEN
    UPDATE talmo_fin.titulo_receber SET codigo_empresa_local = NEW.complemento::integer
     WHERE sequencial_titulo_receber = NEW.sequencial_titulo_receber;
  END IF;
  RETURN NEW;
END $$;
CREATE TRIGGER tg_instrucao_titulo_aplica AFTER INSERT ON talmo_fin.instrucao_titulo
  FOR EACH ROW EXECUTE FUNCTION talmo_fin.instrucao_titulo_aplica();
