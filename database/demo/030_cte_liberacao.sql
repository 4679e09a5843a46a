-- Release states the other demo CTe lack, each a copy of the typing CTe 1001 with its cargo, document,
-- services, insurance, vehicles and driver: one cancelled while still in typing (1021, which the release
-- refuses as cancelled), two of a trip in typing, a normal one (1022, refused) and a substitute of the
-- authorised CTe 1004 (1023, released with its finality kept), and an imported one (1024, no release
-- button).

INSERT INTO talmo_fis.cte_viagem (id_cte_viagem, codigo_empresa, data_emissao, subcontratacao)
VALUES (2, 1, current_date, 0);

INSERT INTO talmo_fis.cte
SELECT (jsonb_populate_record(c, jsonb_build_object(
          'id_cte', n.id_cte, 'numero_documento', 1000 + n.id_cte, 'situacao', n.situacao, 'origem', n.origem,
          'tipo_cte', n.tipo_cte, 'id_cte_viagem', n.id_cte_viagem,
          'observacoes_gerais', 'CTe de demonstração ' || (1000 + n.id_cte) || '.'))).*
  FROM talmo_fis.cte c
 CROSS JOIN (VALUES (21, 'C', 'M', 0, NULL::integer), (22, 'D', 'V', 0, 2), (23, 'D', 'V', 3, 2),
                    (24, 'D', 'I', 0, NULL)) n (id_cte, situacao, origem, tipo_cte, id_cte_viagem)
 WHERE c.id_cte = 1;

-- the cancelled one was sent and cancelled; the substitute names the CTe it replaces
UPDATE talmo_fis.cte
   SET chave_acesso = demonstracao.chave_acesso(50, current_date, emitente_cnpj, 57, serie::integer,
                                           numero_documento::bigint, forma_emissao::integer, 10000000 + id_cte),
       numero_protocolo = '150' || to_char(current_date, 'YY') || lpad(numero_documento::text, 10, '0'),
       data_autorizacao = current_date + time '08:30',
       numero_protocolo_cancelamento = '150' || to_char(current_date, 'YY') || lpad((numero_documento + 500)::text, 10, '0'),
       data_cancelamento = current_date + time '10:15', usuario_cancelamento = usuario_criacao,
       justificativa_cancelamento = 'Emitido em duplicidade, cancelado antes da liberação para emissão.'
 WHERE id_cte = 21;
UPDATE talmo_fis.cte SET chave_acesso_dv = right(chave_acesso, 1)::integer WHERE id_cte = 21;
UPDATE talmo_fis.cte
   SET chave_acesso_referenciado = (SELECT chave_acesso FROM talmo_fis.cte WHERE id_cte = 4)
 WHERE id_cte = 23;

INSERT INTO talmo_fis.cte_viagem_pedido (id_cte_viagem_pedido, id_cte_viagem, id_cte, emissor_doc_anterior_papel)
SELECT id_cte, id_cte_viagem, id_cte, 0 FROM talmo_fis.cte WHERE id_cte_viagem = 2;

INSERT INTO talmo_fis.cte_carga (id_cte_carga, id_cte, codigo_unidade_medida, tipo_medida, quantidade)
SELECT 2 * n.id_cte - 1 + row_number() OVER (PARTITION BY n.id_cte ORDER BY g.id_cte_carga) - 1, n.id_cte,
       g.codigo_unidade_medida, g.tipo_medida, g.quantidade
  FROM talmo_fis.cte_carga g CROSS JOIN (VALUES (21), (22), (23), (24)) n (id_cte)
 WHERE g.id_cte = 1;
INSERT INTO talmo_fis.cte_documento (id_cte_documento, id_cte, nfe_chave_acesso, modelo_documento, inscricao_estadual, cnpj)
SELECT n.id_cte, n.id_cte, d.nfe_chave_acesso, d.modelo_documento, d.inscricao_estadual, d.cnpj
  FROM talmo_fis.cte_documento d CROSS JOIN (VALUES (21), (22), (23), (24)) n (id_cte)
 WHERE d.id_cte = 1;
INSERT INTO talmo_fis.cte_servico_componente (id_cte_servico, id_cte, id_componente_transporte, valor)
SELECT 2 * n.id_cte - 1 + row_number() OVER (PARTITION BY n.id_cte ORDER BY s.id_cte_servico) - 1, n.id_cte,
       s.id_componente_transporte, s.valor
  FROM talmo_fis.cte_servico_componente s CROSS JOIN (VALUES (21), (22), (23), (24)) n (id_cte)
 WHERE s.id_cte = 1;
INSERT INTO talmo_fis.cte_seguro (id_cte_seguro, id_cte, responsavel_seguro, id_seguradora, nome_seguradora,
  numero_apolice, numero_averbacao, valor_carga, origem_averbacao, situacao_averbacao)
SELECT n.id_cte, n.id_cte, s.responsavel_seguro, s.id_seguradora, s.nome_seguradora, s.numero_apolice,
       s.numero_averbacao, s.valor_carga, s.origem_averbacao, s.situacao_averbacao
  FROM talmo_fis.cte_seguro s CROSS JOIN (VALUES (21), (22), (23), (24)) n (id_cte)
 WHERE s.id_cte = 1;
INSERT INTO talmo_fis.cte_veiculo (id_cte_veiculo, id_cte, codigo_equipamento, placa_veiculo, uf, renavam, tara_kg,
  capacidade_kg, capacidade_m3, tipo_propriedade_veiculo, tipo_rodado)
SELECT 30 + 2 * (n.id_cte - 21) + row_number() OVER (PARTITION BY n.id_cte ORDER BY v.id_cte_veiculo), n.id_cte,
       v.codigo_equipamento, v.placa_veiculo, v.uf, v.renavam, v.tara_kg, v.capacidade_kg, v.capacidade_m3,
       v.tipo_propriedade_veiculo, v.tipo_rodado
  FROM talmo_fis.cte_veiculo v CROSS JOIN (VALUES (21), (22), (23), (24)) n (id_cte)
 WHERE v.id_cte = 1;
INSERT INTO talmo_fis.cte_motorista (id_cte_motorista, id_cte, codigo_motorista, cpf, nome)
SELECT n.id_cte, n.id_cte, m.codigo_motorista, m.cpf, m.nome
  FROM talmo_fis.cte_motorista m CROSS JOIN (VALUES (21), (22), (23), (24)) n (id_cte)
 WHERE m.id_cte = 1;
