-- Stand-ins of the database's occurrence rules of payable titles.
CREATE SCHEMA IF NOT EXISTS pkg_ocorrencia_pagar;

-- 1 when the connected user may use the occurrence type (listed in talmo_fin.ocorrencia_pagar_usuario, names
-- compared without case), 0 otherwise.
CREATE OR REPLACE FUNCTION pkg_ocorrencia_pagar.permissao_usuario(p_id_ocorrencia_pagar numeric)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN EXISTS (SELECT 1 FROM talmo_fin.ocorrencia_pagar_usuario u
                            WHERE u.id_ocorrencia_pagar = p_id_ocorrencia_pagar
                              AND upper(u.usuario) = upper(session_user::text))
              THEN 1::numeric ELSE 0::numeric END
$$;

-- The title change of the types with ATUALIZA_TITULO = 1, as the database makes it when an occurrence is stored
-- or removed: the abatement types (CAMPO_MODIFICACAO "A") give the title the sum of their numeric complements;
-- a stored "U" or "R" text type writes its complement into the title's number or bank number.
CREATE OR REPLACE FUNCTION talmo_fin.tg_historico_ocorrencia_titulo()
RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  v_linha talmo_fin.historico_ocorrencia%ROWTYPE;
  v_tipo  talmo_fin.ocorrencia_pagar%ROWTYPE;
BEGIN
  IF TG_OP = 'DELETE' THEN v_linha := OLD; ELSE v_linha := NEW; END IF;
  SELECT * INTO v_tipo FROM talmo_fin.ocorrencia_pagar WHERE id_ocorrencia_pagar = v_linha.id_ocorrencia_pagar;
  IF NOT FOUND OR coalesce(v_tipo.atualiza_titulo, 0) <> 1 THEN
    RETURN NULL;
  END IF;
  IF v_tipo.campo_modificacao = 'A' THEN
    UPDATE talmo_fin.titulo_pagar tp
       SET abatimento = coalesce((SELECT sum(replace(h.complemento, ',', '.')::numeric)
                                    FROM talmo_fin.historico_ocorrencia h
                                    JOIN talmo_fin.ocorrencia_pagar o ON o.id_ocorrencia_pagar = h.id_ocorrencia_pagar
                                   WHERE h.sequencial_titulo_pagar = tp.sequencial_titulo_pagar
                                     AND o.campo_modificacao = 'A' AND o.atualiza_titulo = 1), 0)
     WHERE tp.sequencial_titulo_pagar = v_linha.sequencial_titulo_pagar;
  ELSIF TG_OP = 'INSERT' AND v_tipo.campo_modificacao = 'U' THEN
    UPDATE talmo_fin.titulo_pagar SET numero_titulo = v_linha.complemento
     WHERE sequencial_titulo_pagar = v_linha.sequencial_titulo_pagar;
  ELSIF TG_OP = 'INSERT' AND v_tipo.campo_modificacao = 'R' THEN
    UPDATE talmo_fin.titulo_pagar SET numero_titulo_banco = v_linha.complemento
     WHERE sequencial_titulo_pagar = v_linha.sequencial_titulo_pagar;
  END IF;
  RETURN NULL;
END
$$;
DROP TRIGGER IF EXISTS tg_historico_ocorrencia_titulo ON talmo_fin.historico_ocorrencia;
CREATE TRIGGER tg_historico_ocorrencia_titulo AFTER INSERT OR DELETE ON talmo_fin.historico_ocorrencia
  FOR EACH ROW EXECUTE FUNCTION talmo_fin.tg_historico_ocorrencia_titulo();
