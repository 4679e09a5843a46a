-- Two collection comments of the demo's first title by different users, and one observation row.
INSERT INTO talmo_fin.comentario_titulo_receber (id_comentario_titulo_receber, sequencial_titulo_receber, comentario,
  data_ocorrencia, data_prox_ocorrencia, usuario)
SELECT nextval('talmo_fin.sq_comentario_titulo_receber'), t.sequencial_titulo_receber, v.comentario,
       localtimestamp(0) - v.horas * interval '1 hour', v.proxima, v.usuario
  FROM (SELECT min(sequencial_titulo_receber) sequencial_titulo_receber FROM talmo_fin.titulo_receber) t
 CROSS JOIN (VALUES ('Cliente informou que o pagamento sai na próxima semana.', 30, current_date + 7,
                     session_user::text),
                    ('Contato com o financeiro do cliente por telefone.', 50, NULL::date, 'OPERADOR')) v(comentario,
                     horas, proxima, usuario)
 WHERE t.sequencial_titulo_receber IS NOT NULL;
INSERT INTO talmo_fin.titulo_receber_observacao (id_titulo_receber_observacao, sequencial_titulo_receber, observacao1,
  observacao2, observacao3, observacao4)
SELECT nextval('talmo_fin.sq_titulo_receber_observacao'), min(sequencial_titulo_receber), '15', '4512', '1', '1.250,00'
  FROM talmo_fin.titulo_receber
HAVING min(sequencial_titulo_receber) IS NOT NULL;
UPDATE talmo_ven.parametros SET bo_permite_usuario_excluir = 1 WHERE codigo_empresa = 1;
