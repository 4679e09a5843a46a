-- The invoicing ("FA") addresses of the demo manifests' recipients that have none: the consignees of CTe 1002
-- (manifest 601, beside the sale 2001's two) and of CTe 1004 (manifest 602).
INSERT INTO talmo_ven.entidade_email (id_entidade, tipo_mail, email)
SELECT c.destinatario_id_entidade, 'FA', v.email
  FROM (VALUES (2, 'recebimento@destinatario1002.com.br'), (4, 'fiscal@destinatario1004.com.br')) AS v (id_cte, email)
  JOIN talmo_fis.cte c ON c.id_cte = v.id_cte
 WHERE c.destinatario_id_entidade IS NOT NULL
ON CONFLICT DO NOTHING;
