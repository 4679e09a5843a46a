-- The sequences continue after the demo rows.
DO $$
DECLARE
  r record;
  v_max bigint;
BEGIN
  FOR r IN SELECT * FROM (VALUES
      ('talmo_fis.sq_cte', 'talmo_fis.cte', 'id_cte'),
      ('talmo_fis.sq_cte_carga', 'talmo_fis.cte_carga', 'id_cte_carga'),
      ('talmo_fis.sq_cte_documento', 'talmo_fis.cte_documento', 'id_cte_documento'),
      ('talmo_fis.sq_cte_veiculo', 'talmo_fis.cte_veiculo', 'id_cte_veiculo'),
      ('talmo_fis.sq_cte_motorista', 'talmo_fis.cte_motorista', 'id_cte_motorista'),
      ('talmo_fis.sq_cte_servico_componente', 'talmo_fis.cte_servico_componente', 'id_cte_servico'),
      ('talmo_fis.sq_cte_seguro', 'talmo_fis.cte_seguro', 'id_cte_seguro'),
      ('talmo_fis.sq_cte_vale_pedagio', 'talmo_fis.cte_vale_pedagio', 'id_cte_vale_pedagio'),
      ('talmo_fis.sq_cte_complemento', 'talmo_fis.cte_complemento', 'id_cte_complemento'),
      ('talmo_fis.sq_cte_complemento_componente', 'talmo_fis.cte_complemento_componente',
       'id_cte_complemento_componente'),
      ('talmo_fis.sq_cte_viagem', 'talmo_fis.cte_viagem', 'id_cte_viagem'),
      ('talmo_fis.sq_cte_viagem_pedido', 'talmo_fis.cte_viagem_pedido', 'id_cte_viagem_pedido'),
      ('talmo_fis.sq_cte_carta_frete', 'talmo_fis.cte_carta_frete', 'sequencial_carta_frete'),
      ('talmo_fis.sq_categoria_cte', 'talmo_fis.categoria_cte', 'id_categoria_cte'),
      ('talmo_fis.sq_rota_transportadora', 'talmo_fis.rota_transportadora', 'id_rota_transportadora'),
      ('talmo_fin.sq_cidade', 'talmo_fin.cidade', 'id_cidade'),
      ('talmo_fin.sq_local_entrega', 'talmo_fin.local_entrega', 'sequencial_local_entrega'),
      ('talmo_fin.sq_titulo_receber', 'talmo_fin.titulo_receber', 'sequencial_titulo_receber'),
      ('talmo_fin.sq_especie_titulo', 'talmo_fin.especie_titulo', 'sequencial_especie_titulo'),
      ('talmo_fin.sq_agencia', 'talmo_fin.agencia', 'sequencial_agencia'),
      ('talmo_fin.sq_conta_corrente', 'talmo_fin.conta_corrente', 'sequencial_conta_corrente'),
      ('talmo_ven.sq_entidade', 'talmo_ven.entidade', 'id_entidade'),
      ('talmo_ven.sq_item_pedido_lote', 'talmo_ven.item_pedido_lote', 'id_item_pedido_lote'),
      ('talmo_ven.sq_transportadora', 'talmo_ven.transportadora', 'sequencial_transportadora'),
      ('talmo_rh.sq_funcionario', 'talmo_rh.funcionario', 'codigo_funcionario'),
      ('talmo_pec.sq_propriedade_rural', 'talmo_pec.propriedade_rural', 'id_propriedade_rural'),
      ('talmo_mat.sq_integracao_api', 'talmo_mat.integracao_api', 'id_integracao_api'),
      ('talmo_mat.sq_integracao_recurso', 'talmo_mat.integracao_recurso', 'id_integracao_recurso'),
      ('talmo_mat.sq_integracao_log', 'talmo_mat.integracao_log', 'id_integracao_log'))
    AS s (sequencia, tabela, coluna)
  LOOP
    EXECUTE format('SELECT max(%I) FROM %s', r.coluna, r.tabela) INTO v_max;
    IF v_max IS NOT NULL THEN
      PERFORM setval(r.sequencia, v_max);
    END IF;
  END LOOP;
END $$;
