-- Foreign keys between schemas (each schema file keeps its own).

ALTER TABLE talmo_fin.cliente
  ADD CONSTRAINT fk_cliente_entidade FOREIGN KEY (id_entidade) REFERENCES talmo_ven.entidade (id_entidade);

ALTER TABLE talmo_ven.entidade
  ADD CONSTRAINT fk_entidade_cidade FOREIGN KEY (id_cidade) REFERENCES talmo_fin.cidade (id_cidade),
  ADD CONSTRAINT fk_entidade_pais FOREIGN KEY (id_pais) REFERENCES talmo_fis.pais (id_pais);
ALTER TABLE talmo_ven.parametros
  ADD CONSTRAINT fk_parametros_ven_empresa FOREIGN KEY (codigo_empresa) REFERENCES talmo_fis.empresa (codigo_empresa);
ALTER TABLE talmo_ven.conta_corrente_entidade
  ADD CONSTRAINT fk_conta_corrente_entidade_esp FOREIGN KEY (sequencial_especie_comissao)
    REFERENCES talmo_fin.especie_comissao (sequencial_especie_comissao),
  ADD CONSTRAINT fk_conta_corrente_entidade_desp FOREIGN KEY (sequencial_tipo_despesa)
    REFERENCES talmo_fro.tipo_despesa (sequencial_tipo_despesa),
  ADD CONSTRAINT fk_conta_corrente_entidade_cte FOREIGN KEY (id_cte)
    REFERENCES talmo_fis.cte (id_cte) ON DELETE CASCADE;
ALTER TABLE talmo_ven.parametro_equipamento
  ADD CONSTRAINT fk_parametro_equipamento_equip FOREIGN KEY (codigo_equipamento)
    REFERENCES talmo_fro.equipamento (codigo_equipamento) ON DELETE CASCADE;

ALTER TABLE talmo_rh.funcionario
  ADD CONSTRAINT fk_funcionario_entidade FOREIGN KEY (id_entidade) REFERENCES talmo_ven.entidade (id_entidade),
  ADD CONSTRAINT fk_funcionario_empresa FOREIGN KEY (codigo_empresa) REFERENCES talmo_fis.empresa (codigo_empresa);
ALTER TABLE talmo_rh.funcionario_empresa
  ADD CONSTRAINT fk_funcionario_empresa_empresa FOREIGN KEY (codigo_empresa)
    REFERENCES talmo_fis.empresa (codigo_empresa) ON DELETE CASCADE;

ALTER TABLE talmo_pec.propriedade_rural
  ADD CONSTRAINT fk_propriedade_rural_entidade FOREIGN KEY (id_entidade) REFERENCES talmo_ven.entidade (id_entidade);

ALTER TABLE talmo_nfe.parametros
  ADD CONSTRAINT fk_parametros_nfe_empresa FOREIGN KEY (codigo_empresa) REFERENCES talmo_fis.empresa (codigo_empresa);

ALTER TABLE talmo_fis.empresa
  ADD CONSTRAINT fk_empresa_cidade FOREIGN KEY (id_cidade) REFERENCES talmo_fin.cidade (id_cidade);
ALTER TABLE talmo_fis.rota_transportadora
  ADD CONSTRAINT fk_rota_cidade_origem FOREIGN KEY (id_cidade_origem) REFERENCES talmo_fin.cidade (id_cidade),
  ADD CONSTRAINT fk_rota_cidade_destino FOREIGN KEY (id_cidade_destino) REFERENCES talmo_fin.cidade (id_cidade);

ALTER TABLE talmo_fis.cte
  ADD CONSTRAINT fk_cte_empresa FOREIGN KEY (codigo_empresa) REFERENCES talmo_fis.empresa (codigo_empresa),
  ADD CONSTRAINT fk_cte_emitente FOREIGN KEY (emitente_id_entidade) REFERENCES talmo_ven.entidade (id_entidade),
  ADD CONSTRAINT fk_cte_remetente FOREIGN KEY (remetente_id_entidade) REFERENCES talmo_ven.entidade (id_entidade),
  ADD CONSTRAINT fk_cte_destinatario FOREIGN KEY (destinatario_id_entidade) REFERENCES talmo_ven.entidade (id_entidade),
  ADD CONSTRAINT fk_cte_tomador FOREIGN KEY (tomador_id_entidade) REFERENCES talmo_ven.entidade (id_entidade),
  ADD CONSTRAINT fk_cte_expedidor FOREIGN KEY (expedidor_id_entidade) REFERENCES talmo_ven.entidade (id_entidade),
  ADD CONSTRAINT fk_cte_recebedor FOREIGN KEY (recebedor_id_entidade) REFERENCES talmo_ven.entidade (id_entidade),
  ADD CONSTRAINT fk_cte_cidade_emissao FOREIGN KEY (id_cidade_local_emissao) REFERENCES talmo_fin.cidade (id_cidade),
  ADD CONSTRAINT fk_cte_cidade_inicio FOREIGN KEY (id_cidade_inicio_prestacao) REFERENCES talmo_fin.cidade (id_cidade),
  ADD CONSTRAINT fk_cte_cidade_fim FOREIGN KEY (id_cidade_fim_prestacao) REFERENCES talmo_fin.cidade (id_cidade);

ALTER TABLE talmo_fis.cte_titulo_receber
  ADD CONSTRAINT fk_cte_titulo_receber_titulo FOREIGN KEY (sequencial_titulo_receber)
    REFERENCES talmo_fin.titulo_receber (sequencial_titulo_receber) ON DELETE CASCADE;
CREATE INDEX ix_cte_titulo_receber_titulo ON talmo_fis.cte_titulo_receber (sequencial_titulo_receber);
ALTER TABLE talmo_fin.conta_corrente
  ADD CONSTRAINT fk_conta_corrente_empresa FOREIGN KEY (codigo_empresa) REFERENCES talmo_fis.empresa (codigo_empresa);
ALTER TABLE talmo_fin.parametros
  ADD CONSTRAINT fk_parametros_fin_empresa FOREIGN KEY (codigo_empresa) REFERENCES talmo_fis.empresa (codigo_empresa);
ALTER TABLE talmo_fin.representante
  ADD CONSTRAINT fk_representante_entidade FOREIGN KEY (id_entidade) REFERENCES talmo_ven.entidade (id_entidade);
ALTER TABLE talmo_fis.conta_contabil_objeto_custo
  ADD CONSTRAINT fk_conta_objeto_custo_objeto FOREIGN KEY (codigo_objeto_custo)
    REFERENCES talmo_ger.objeto_custo (codigo_objeto_custo);
ALTER TABLE talmo_fis.empresa
  ADD CONSTRAINT fk_empresa_indice FOREIGN KEY (codigo_indice) REFERENCES talmo_fin.indice (codigo_indice);
