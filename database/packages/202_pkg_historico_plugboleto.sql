-- The bank-slip web service's history writer: one row per exchange, the user and the server's time of now.
CREATE SCHEMA IF NOT EXISTS pkg_historico_plugboleto;

CREATE OR REPLACE PROCEDURE pkg_historico_plugboleto.inserir_log(p_sequencial_titulo_receber numeric,
                                                                 p_json text, p_json_retorno text,
                                                                 p_resultado varchar, p_mensagem text)
LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO talmo_fin.historico_plugboleto (id_historico_plugboleto, sequencial_titulo_receber, json_envio,
                                              json_retorno, resultado, mensagem)
  VALUES (nextval('talmo_fin.sq_historico_plugboleto'), p_sequencial_titulo_receber, p_json, p_json_retorno,
          p_resultado, p_mensagem);
END $$;
