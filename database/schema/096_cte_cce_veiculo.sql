-- The road modal's axle and body types as the correction item editor's searches show them (codes of the
-- CTe layout, two digits).
CREATE OR REPLACE VIEW talmo_fis.v_cte_tipo_rodado (codigo_tipo, descricao) AS
  VALUES ('00'::varchar(2), 'Não Aplicável'::varchar(60)),
         ('01', 'Truck'),
         ('02', 'Toco'),
         ('03', 'Cavalo Mecânico'),
         ('04', 'VAN'),
         ('05', 'Utilitário'),
         ('06', 'Outros');

CREATE OR REPLACE VIEW talmo_fis.v_cte_tipo_carroceria (codigo_tipo, descricao) AS
  VALUES ('00'::varchar(2), 'Não Aplicável'::varchar(60)),
         ('01', 'Aberta'),
         ('02', 'Fechada/Baú'),
         ('03', 'Granelera'),
         ('04', 'Porta Container'),
         ('05', 'Sider');
