-- Billing e-mails of the demo CTe's takers, which the document server receives with each CTe: the sender
-- of CTe 1002 has two, the addressee taker of CTe 1003 one; the other taker of CTe 1005 has none.
INSERT INTO talmo_ven.entidade_email (id_entidade, tipo_mail, email) VALUES
  (2, 'FA', 'fiscal@boacarne.com.br'),
  (2, 'FA', 'faturamento@boacarne.com.br'),
  (5, 'FA', 'nfe@atacuri.com.br')
ON CONFLICT DO NOTHING;
