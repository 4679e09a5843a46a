-- Translation of server messages into the texts the user sees (table TALMO.MENSAGEM_ERRO).

CREATE SCHEMA IF NOT EXISTS pkg_erro;

-- The primary text of a message as a client receives it: without the severity and error-code prefixes
-- ("ERROR:", "ORA-20001:", "P0001:") and without the lines the server adds after it (DETAIL, HINT,
-- CONTEXT, the PL/pgSQL call stack).
CREATE OR REPLACE FUNCTION pkg_erro.texto_principal(p_mensagem varchar) RETURNS varchar
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  v_linha  text;
  v_texto  text := '';
BEGIN
  FOREACH v_linha IN ARRAY regexp_split_to_array(coalesce(p_mensagem, ''), E'\r?\n') LOOP
    EXIT WHEN v_linha ~* '^\s*(DETAIL|HINT|CONTEXT|QUERY|DETALHE|DICA|CONTEXTO|CONSULTA|LINE [0-9]+|LINHA [0-9]+)\s*:';
    EXIT WHEN v_linha ~* '^\s*(PL/pgSQL function|função PL/pgSQL|SQL statement|comando SQL)';
    CONTINUE WHEN v_linha ~ '^\s*ORA-06512';
    v_linha := regexp_replace(v_linha, '^\s*(ERROR|ERRO|FATAL|PANIC|PÂNICO)\s*:\s*', '', 'i');
    v_linha := regexp_replace(v_linha, '^\s*ORA-[0-9]{5}\s*:\s*', '');
    v_linha := regexp_replace(v_linha, '^\s*(?=[A-Z0-9]{0,4}[0-9])[A-Z0-9]{5}\s*:\s*', '');
    v_texto := v_texto || CASE WHEN v_texto = '' THEN '' ELSE E'\n' END || v_linha;
  END LOOP;
  RETURN btrim(v_texto, E' \t\r\n');
END $$;

-- The text of TALMO.MENSAGEM_ERRO for the constraint a message names, or null.
CREATE OR REPLACE FUNCTION pkg_erro.mensagem_restricao(p_mensagem varchar) RETURNS varchar
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_principal text := pkg_erro.texto_principal(p_mensagem);
  v_nome      text[];
  v_exclusao  boolean;
BEGIN
  v_nome := regexp_match(v_principal, '(?:constraint|restrição)[^"]*"([^"]+)"', 'i');
  IF v_nome IS NULL THEN
    RETURN NULL;
  END IF;
  -- A foreign key broken from the referenced side (a parent row deleted or its key changed).
  v_exclusao := v_principal ~* '(update or delete on table|atualização ou exclusão em tabela)';
  RETURN (SELECT CASE WHEN v_exclusao THEN m.mensagem_exclusao ELSE m.mensagem END
            FROM talmo.mensagem_erro m WHERE lower(m.restricao) = lower(v_nome[1]));
END $$;

-- The user text of a message raised by a server routine: its own text, or the constraint's text; empty
-- when nothing of the message is left.
CREATE OR REPLACE FUNCTION pkg_erro.mensagem_pkg(p_mensagem varchar) RETURNS varchar
LANGUAGE plpgsql STABLE AS $$
BEGIN
  RETURN coalesce(pkg_erro.mensagem_restricao(p_mensagem), pkg_erro.texto_principal(p_mensagem));
END $$;

-- The user text of any server message: the constraint's text, else the text of the first expression of
-- TALMO.MENSAGEM_ERRO that matches, else the message's primary text. Null for null.
CREATE OR REPLACE FUNCTION pkg_erro.mensagem_erro(p_mensagem varchar) RETURNS varchar
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_principal text;
  v_texto     text;
  r           record;
BEGIN
  IF p_mensagem IS NULL THEN
    RETURN NULL;
  END IF;
  v_texto := pkg_erro.mensagem_restricao(p_mensagem);
  IF v_texto IS NOT NULL THEN
    RETURN v_texto;
  END IF;
  v_principal := pkg_erro.texto_principal(p_mensagem);
  FOR r IN SELECT m.padrao, m.mensagem FROM talmo.mensagem_erro m
            WHERE m.padrao IS NOT NULL ORDER BY m.ordem, m.id_mensagem_erro LOOP
    IF v_principal ~* r.padrao THEN
      RETURN regexp_replace(v_principal, '^.*?(?:' || r.padrao || ').*$', r.mensagem, 'i');
    END IF;
  END LOOP;
  RETURN v_principal;
END $$;

-- Messages of the suite's constraints and of the server's usual failures.
INSERT INTO talmo.mensagem_erro (restricao, mensagem, mensagem_exclusao) VALUES
  ('pk_cte', 'Já existe um CTe com esta chave.', NULL),
  ('fk_cte_empresa', 'A empresa do CTe não está cadastrada.', 'A empresa não pode ser excluída: possui CTe.'),
  ('fk_cte_emitente', 'O emitente do CTe não está cadastrado.', 'A entidade não pode ser excluída: é emitente de CTe.'),
  ('fk_cte_remetente', 'O remetente do CTe não está cadastrado.', 'A entidade não pode ser excluída: é remetente de CTe.'),
  ('fk_cte_destinatario', 'O destinatário do CTe não está cadastrado.', 'A entidade não pode ser excluída: é destinatária de CTe.'),
  ('fk_cte_tomador', 'O tomador do CTe não está cadastrado.', 'A entidade não pode ser excluída: é tomadora de CTe.'),
  ('fk_cte_expedidor', 'O expedidor do CTe não está cadastrado.', 'A entidade não pode ser excluída: é expedidora de CTe.'),
  ('fk_cte_recebedor', 'O recebedor do CTe não está cadastrado.', 'A entidade não pode ser excluída: é recebedora de CTe.'),
  ('fk_cte_cidade_emissao', 'A cidade do local de emissão do CTe não está cadastrada.', 'A cidade não pode ser excluída: é local de emissão de CTe.'),
  ('fk_cte_cidade_inicio', 'A cidade de início da prestação não está cadastrada.', 'A cidade não pode ser excluída: é início de prestação de CTe.'),
  ('fk_cte_cidade_fim', 'A cidade de fim da prestação não está cadastrada.', 'A cidade não pode ser excluída: é fim de prestação de CTe.'),
  ('fk_cte_categoria', 'A categoria do CTe não está cadastrada.', 'A categoria não pode ser excluída: está em uso em CTe.'),
  ('fk_cte_rota', 'A rota da transportadora não está cadastrada.', 'A rota não pode ser excluída: está em uso em CTe.'),
  ('ck_cte_carga_quantidade', 'A quantidade da carga deve ser maior que zero.', NULL),
  ('fk_cte_servico_componente_comp', 'O componente do serviço não está cadastrado.', 'O componente não pode ser excluído: está em uso em CTe.'),
  ('fk_cte_seguro_seguradora', 'A seguradora não está cadastrada.', 'A seguradora não pode ser excluída: está em uso em CTe.'),
  ('ck_rota_transportadora_km', 'A distância da rota deve ser maior que zero.', NULL),
  ('fk_rota_cidade_origem', 'A cidade de origem da rota não está cadastrada.', 'A cidade não pode ser excluída: é origem de rota.'),
  ('fk_rota_cidade_destino', 'A cidade de destino da rota não está cadastrada.', 'A cidade não pode ser excluída: é destino de rota.'),
  ('uk_entidade_codigo', 'Já existe uma entidade com este código.', NULL),
  ('uk_cidade_codigo', 'Já existe uma cidade com este código.', NULL),
  ('pk_cep', 'CEP já cadastrado.', NULL),
  ('fk_cep_cidade', 'A cidade do CEP não está cadastrada.', 'A cidade não pode ser excluída: possui CEP cadastrado.'),
  ('fk_local_entrega_cliente', 'O cliente do local de entrega não está cadastrado.', 'O cliente não pode ser excluído: possui locais de entrega.'),
  ('fk_local_entrega_cidade', 'A cidade do local de entrega não está cadastrada.', 'A cidade não pode ser excluída: é cidade de local de entrega.'),
  ('ux_funcionario_username', 'Já existe um funcionário com este usuário.', NULL),
  ('ux_config_talmo_uma_linha', 'A configuração do sistema já está cadastrada (uma única linha).', NULL);

INSERT INTO talmo.mensagem_erro (padrao, ordem, mensagem) VALUES
  ('duplicate key value violates unique constraint|viola a restrição de unicidade', 10, 'Registro já cadastrado.'),
  ('update or delete on table .* violates foreign key constraint|atualização ou exclusão em tabela .* viola restrição de chave estrangeira', 20,
   'O registro não pode ser excluído ou alterado: existem outros registros que dependem dele.'),
  ('insert or update on table .* violates foreign key constraint|inserção ou atualização em tabela .* viola restrição de chave estrangeira', 30,
   'Registro relacionado não cadastrado: verifique os códigos informados.'),
  ('null value in column "([^"]+)"', 40, 'Campo obrigatório não informado: \1.'),
  ('violates check constraint|viola a restrição de verificação', 50, 'Valor não permitido para este registro.'),
  ('value too long for type character varying\(([0-9]+)\)', 60, 'Texto maior que o permitido (\1 caracteres).'),
  ('numeric field overflow', 70, 'Número maior que o permitido.'),
  ('invalid input syntax for type (numeric|integer|bigint|smallint|double precision|real)', 80, 'Número em formato inválido.'),
  ('invalid input syntax for type (date|timestamp|time)|date/time field value out of range', 90, 'Data em formato inválido.'),
  ('deadlock detected|could not obtain lock|canceling statement due to lock timeout', 100,
   'O registro está em uso por outro usuário. Tente novamente.'),
  ('server closed the connection|no connection to the server|terminating connection', 110,
   'A conexão com o banco de dados foi perdida.'),
  ('permission denied', 120, 'Usuário sem permissão para esta operação.');
