-- The customers may receive new delivery places (relationship type 1, customer), and the recipient of the
-- demo has a second place.
INSERT INTO talmo_ven.relacionamento_entidade (id_relacionamento_entidade, id_entidade, id_tipo_entidade)
SELECT 2 + row_number() OVER (ORDER BY c.id_entidade), c.id_entidade, 1
  FROM talmo_fin.cliente c
 WHERE NOT EXISTS (SELECT 1 FROM talmo_ven.relacionamento_entidade r
                    WHERE r.id_entidade = c.id_entidade AND r.id_tipo_entidade = 1);
SELECT setval('talmo_ven.sq_relacionamento_entidade',
              (SELECT max(id_relacionamento_entidade) FROM talmo_ven.relacionamento_entidade));
INSERT INTO talmo_fin.local_entrega (sequencial_local_entrega, codigo_cliente, codigo_local, cep, endereco, numero,
  bairro, cidade, uf, codigo_cidade, telefone)
VALUES (2, 3, 2, '01310-100', 'AVENIDA PAULISTA', '1500', 'BELA VISTA', 'SAO PAULO', 'SP', 3, '(11) 3253-1000');
