-- Reference data every installation has: the country, the states with their IBGE codes and the fiscal
-- document models.
INSERT INTO talmo_fis.pais (id_pais, descricao, codigo_bacen) VALUES (1, 'BRASIL', 1058);

INSERT INTO talmo_mat.estado (uf, descricao, codigo_orgao_sefaz, fuso_horario) VALUES
  ('RO', 'RONDÔNIA', 11, '-04:00'), ('AC', 'ACRE', 12, '-05:00'), ('AM', 'AMAZONAS', 13, '-04:00'),
  ('RR', 'RORAIMA', 14, '-04:00'), ('PA', 'PARÁ', 15, '-03:00'), ('AP', 'AMAPÁ', 16, '-03:00'),
  ('TO', 'TOCANTINS', 17, '-03:00'), ('MA', 'MARANHÃO', 21, '-03:00'), ('PI', 'PIAUÍ', 22, '-03:00'),
  ('CE', 'CEARÁ', 23, '-03:00'), ('RN', 'RIO GRANDE DO NORTE', 24, '-03:00'), ('PB', 'PARAÍBA', 25, '-03:00'),
  ('PE', 'PERNAMBUCO', 26, '-03:00'), ('AL', 'ALAGOAS', 27, '-03:00'), ('SE', 'SERGIPE', 28, '-03:00'),
  ('BA', 'BAHIA', 29, '-03:00'), ('MG', 'MINAS GERAIS', 31, '-03:00'), ('ES', 'ESPÍRITO SANTO', 32, '-03:00'),
  ('RJ', 'RIO DE JANEIRO', 33, '-03:00'), ('SP', 'SÃO PAULO', 35, '-03:00'), ('PR', 'PARANÁ', 41, '-03:00'),
  ('SC', 'SANTA CATARINA', 42, '-03:00'), ('RS', 'RIO GRANDE DO SUL', 43, '-03:00'),
  ('MS', 'MATO GROSSO DO SUL', 50, '-04:00'), ('MT', 'MATO GROSSO', 51, '-04:00'), ('GO', 'GOIÁS', 52, '-03:00'),
  ('DF', 'DISTRITO FEDERAL', 53, '-03:00'), ('EX', 'EXTERIOR', 99, NULL);

INSERT INTO talmo_fis.modelo_documento_efd (codigo, descricao) VALUES
  ('00', 'DECLARAÇÃO'), ('01', 'NOTA FISCAL'), ('02', 'NOTA FISCAL DE VENDA A CONSUMIDOR'),
  ('04', 'NOTA FISCAL DE PRODUTOR'), ('10', 'DUTOVIÁRIO'), ('55', 'NOTA FISCAL ELETRÔNICA'),
  ('57', 'CONHECIMENTO DE TRANSPORTE ELETRÔNICO'), ('65', 'NOTA FISCAL DE CONSUMIDOR ELETRÔNICA'),
  ('99', 'OUTROS');
