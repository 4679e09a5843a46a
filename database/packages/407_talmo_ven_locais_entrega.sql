-- The delivery places of a shipment's orders as the risk-management trip names them: each value from the
-- order's delivery place when it has one, else from its customer (the shipment customer when set, else the
-- order's own). Orders abroad ("EX") are left out.
CREATE OR REPLACE FUNCTION talmo_ven.locais_entrega_romaneio(p_codigo_empresa bigint, p_sequencial_romaneio bigint)
RETURNS TABLE (sequencial_pedido bigint, codigo_cliente bigint, sequencial_local_entrega bigint,
               ordem_carregamento integer, nome_fantazia varchar, endereco varchar, numero varchar, cep varchar,
               bairro varchar, codigo_municipio_ibge numeric, uf varchar, latitude varchar, longitude varchar)
LANGUAGE sql STABLE AS $$
  SELECT x.sequencial_pedido, x.codigo_cliente, x.sequencial_local_entrega, x.ordem_carregamento, x.nome_fantazia,
         x.endereco, x.numero, x.cep, x.bairro, x.codigo_municipio_ibge, x.uf, x.latitude, x.longitude
    FROM (SELECT p.sequencial_pedido,
                 cl.codigo_cliente,
                 le.sequencial_local_entrega,
                 p.ordem_carregamento,
                 CASE WHEN le.sequencial_local_entrega IS NOT NULL THEN le.nome_fantazia ELSE cl.nome_fantazia END nome_fantazia,
                 CASE WHEN le.sequencial_local_entrega IS NOT NULL THEN le.endereco ELSE cl.endereco END endereco,
                 CASE WHEN le.sequencial_local_entrega IS NOT NULL THEN le.numero ELSE cl.numero END numero,
                 talmo.so_numero(CASE WHEN le.sequencial_local_entrega IS NOT NULL THEN le.cep ELSE cl.cep END) cep,
                 CASE WHEN le.sequencial_local_entrega IS NOT NULL THEN le.bairro ELSE cl.bairro END bairro,
                 ci.codigo_municipio_ibge,
                 CASE WHEN le.sequencial_local_entrega IS NOT NULL THEN le.uf ELSE ce.uf END uf,
                 CASE WHEN le.sequencial_local_entrega IS NOT NULL THEN le.latitude ELSE cl.latitude END latitude,
                 CASE WHEN le.sequencial_local_entrega IS NOT NULL THEN le.longitude ELSE cl.longitude END longitude
            FROM talmo_ven.romaneio r
            JOIN talmo_ven.pedido p ON p.sequencial_romaneio = r.sequencial_romaneio
            LEFT JOIN talmo_fin.cliente cl
              ON cl.codigo_cliente = COALESCE(p.codigo_cliente_remessa,
                                              (SELECT c2.codigo_cliente
                                                 FROM talmo_fin.cliente c2
                                                WHERE c2.id_entidade = p.id_entidade
                                                ORDER BY (c2.codigo_empresa = r.codigo_empresa) DESC, c2.codigo_cliente
                                                LIMIT 1))
            LEFT JOIN talmo_ven.entidade ce ON ce.id_entidade = cl.id_entidade
            LEFT JOIN talmo_fin.local_entrega le ON le.sequencial_local_entrega = p.sequencial_local_entrega
            LEFT JOIN talmo_fin.cidade ci
              ON ci.id_cidade = CASE WHEN le.sequencial_local_entrega IS NOT NULL THEN le.codigo_cidade ELSE ce.id_cidade END
           WHERE r.codigo_empresa = p_codigo_empresa
             AND r.sequencial_romaneio = p_sequencial_romaneio) x
   WHERE COALESCE(x.uf, '') <> 'EX'
$$;
