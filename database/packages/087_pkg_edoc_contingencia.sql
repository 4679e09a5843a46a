-- Stand-ins of the packages that rebuild an electronic note from its invoice before the EPEC dialog has it
-- resolved. Each call that passes is recorded in pkg_nota_fiscal.chamada_geracao, with whether replication
-- mode was on; an invoice or item the origin does not know raises, as the real packages do.
CREATE SCHEMA IF NOT EXISTS pkg_nota_fiscal;
CREATE SCHEMA IF NOT EXISTS pkg_item_nota;

CREATE TABLE pkg_nota_fiscal.chamada_geracao (
  ordem         bigserial   NOT NULL,
  rotina        varchar(20) NOT NULL,  -- gerar_nfe, gerar_item_nfe
  chave         numeric     NOT NULL,  -- the invoice (gerar_nfe) or the item (gerar_item_nfe)
  origem        varchar(3),
  indicador     numeric,
  em_replicacao boolean     NOT NULL,
  CONSTRAINT pk_chamada_geracao PRIMARY KEY (ordem)
);

-- Whether an origin's invoice is an outgoing one (F, A, DE) or an incoming one (ES, FE, FEA, FEM, DS); null
-- for an origin the packages do not rebuild.
CREATE OR REPLACE FUNCTION pkg_nota_fiscal.origem_de_saida(p_origem varchar) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN p_origem IN ('F', 'A', 'DE') THEN true
              WHEN p_origem IN ('ES', 'FE', 'FEA', 'FEM', 'DS') THEN false
         END
$$;

-- The note of the invoice made again from it.
CREATE OR REPLACE PROCEDURE pkg_nota_fiscal.gerar_nfe(p_sequencial_nota numeric, p_origem varchar, p_indicador numeric)
LANGUAGE plpgsql AS $$
DECLARE
  v_saida boolean := pkg_nota_fiscal.origem_de_saida(p_origem);
BEGIN
  IF v_saida IS NULL THEN
    RAISE EXCEPTION 'Origem % da nota fiscal não prevista na geração da NFe.', coalesce(p_origem, '(vazia)')
      USING ERRCODE = 'P0001';
  END IF;
  IF (v_saida AND NOT EXISTS (SELECT 1 FROM talmo_mat.nota_saida s WHERE s.sequencial_nota_saida = p_sequencial_nota))
     OR (NOT v_saida AND NOT EXISTS (SELECT 1 FROM talmo_mat.nota_entrada e
                                      WHERE e.sequencial_nota_entrada = p_sequencial_nota)) THEN
    RAISE EXCEPTION 'Nota % de origem % não encontrada para gerar a NFe.', p_sequencial_nota, p_origem
      USING ERRCODE = 'P0002';
  END IF;
  INSERT INTO pkg_nota_fiscal.chamada_geracao (rotina, chave, origem, indicador, em_replicacao)
  VALUES ('gerar_nfe', p_sequencial_nota, p_origem, p_indicador, pkg_rpl.em_replicacao());
END $$;

-- One item of the note made again from the invoice's item of the origin's table.
CREATE OR REPLACE PROCEDURE pkg_item_nota.gerar_item_nfe(p_item numeric, p_origem varchar, p_indicador numeric)
LANGUAGE plpgsql AS $$
DECLARE
  v_existe boolean;
BEGIN
  v_existe := CASE p_origem
           WHEN 'F'   THEN EXISTS (SELECT 1 FROM talmo_ven.item_saida_produto i WHERE i.id_item_saida_produto = p_item)
           WHEN 'A'   THEN EXISTS (SELECT 1 FROM talmo_mat.item_nota_servico i
                                    WHERE i.sequencial_item_nota_servico = p_item)
           WHEN 'ES'  THEN EXISTS (SELECT 1 FROM talmo_mat.item_entrada i WHERE i.sequencial_item_entrada = p_item)
           WHEN 'FEA' THEN EXISTS (SELECT 1 FROM talmo_pec.item_especie_nota i WHERE i.id_item_especie_nota = p_item)
           WHEN 'FEM' THEN EXISTS (SELECT 1 FROM talmo_pec.item_descricao_nota i WHERE i.id_item_descricao_nota = p_item)
           WHEN 'FE'  THEN EXISTS (SELECT 1 FROM talmo_pec.item_especie_nota i WHERE i.id_item_especie_nota = p_item)
                        OR EXISTS (SELECT 1 FROM talmo_pec.item_descricao_nota i WHERE i.id_item_descricao_nota = p_item)
           WHEN 'DS'  THEN EXISTS (SELECT 1 FROM talmo_ven.devolucao_cliente_item i
                                    WHERE i.id_devolucao_cliente_item = p_item)
           WHEN 'DE'  THEN EXISTS (SELECT 1 FROM talmo_pec.item_nota_devolucao i WHERE i.id_item_nota_devolucao = p_item)
           ELSE false
         END;
  IF NOT v_existe THEN
    RAISE EXCEPTION 'Item % de origem % não encontrado para gerar o item da NFe.', p_item, coalesce(p_origem, '(vazia)')
      USING ERRCODE = 'P0002';
  END IF;
  INSERT INTO pkg_nota_fiscal.chamada_geracao (rotina, chave, origem, indicador, em_replicacao)
  VALUES ('gerar_item_nfe', p_item, p_origem, p_indicador, pkg_rpl.em_replicacao());
END $$;
