-- The reasons for returned merchandise and the sectors an occurrence of a return is charged to. The columns
-- after ativo belong to the return process (stock entry, title abatement, settlement kind, sales quota,
-- agent commission, and the instruction a return gives with and without a bank collection).
CREATE TABLE talmo_ven.setor_ocorrencia_devolucao (
  id_setor_ocorrencia_devolucao bigint NOT NULL,
  descricao                     varchar(60),
  CONSTRAINT pk_setor_ocorrencia_devolucao PRIMARY KEY (id_setor_ocorrencia_devolucao)
);
CREATE SEQUENCE talmo_ven.sq_setor_ocorrencia_devolucao;

CREATE TABLE talmo_ven.motivo_devolucao_venda (
  codigo_motivo_devolucao_venda bigint NOT NULL,
  descricao                     varchar(100),
  quebra_peso                   numeric(1) DEFAULT 0,   -- 1: a weight loss
  confirmar_motivo              numeric(1) DEFAULT 1,   -- 1: confirmed at the physical reception
  id_setor_ocorrencia_devolucao bigint REFERENCES talmo_ven.setor_ocorrencia_devolucao,
  ativo                         numeric(1) DEFAULT 1,
  gera_entrada_estoque          numeric(1) DEFAULT 1,
  efetua_abatimento_titulo      numeric(1) DEFAULT 1,
  codigo_baixa_devolucao        bigint,
  deduzir_cota_venda            numeric(1) DEFAULT 0,
  gera_debito_comissao_agente   numeric(1) DEFAULT 0,
  instrucao_cobranca_com_envio  bigint,
  instrucao_cobranca_sem_envio  bigint,
  CONSTRAINT pk_motivo_devolucao_venda PRIMARY KEY (codigo_motivo_devolucao_venda)
);
CREATE SEQUENCE talmo_ven.sq_motivo_devolucao_venda;
