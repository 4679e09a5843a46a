-- What the managers' own reports read: the returned delivery stubs of exit notes and the pending-stub
-- settings, the quantity decimals of the NFe conference copy, the pallets of a note, the entry note's voucher
-- and the return's option, a third party's entry note, the service items' retention rates, the company's
-- municipal data, and a trip's vehicle, fuel and drivers with the entry note that paid a fuel order.

-- A stub that came back carries its number; a note without one is pending.
CREATE SEQUENCE IF NOT EXISTS talmo_mat.sq_nota_saida_canhoto;
CREATE TABLE IF NOT EXISTS talmo_mat.nota_saida_canhoto (
  id_nota_saida_canhoto bigint      NOT NULL,
  sequencial_nota_saida bigint      NOT NULL,
  numero_canhoto        varchar(20),
  data_retorno          timestamp(0),
  CONSTRAINT pk_nota_saida_canhoto PRIMARY KEY (id_nota_saida_canhoto),
  CONSTRAINT fk_nota_saida_canhoto_saida FOREIGN KEY (sequencial_nota_saida)
    REFERENCES talmo_mat.nota_saida (sequencial_nota_saida) ON DELETE CASCADE
);
CREATE INDEX IF NOT EXISTS ix_nota_saida_canhoto_saida ON talmo_mat.nota_saida_canhoto (sequencial_nota_saida);

ALTER TABLE talmo_ven.parametros ADD COLUMN IF NOT EXISTS canhoto_pendente_dias        numeric(4)  DEFAULT 0;
ALTER TABLE talmo_ven.parametros ADD COLUMN IF NOT EXISTS imprime_canhoto_pendente_fat numeric(1)  DEFAULT 0;
ALTER TABLE talmo_ven.parametros ADD COLUMN IF NOT EXISTS casa_decimal_quantidade_nfe  numeric(2);  -- null: 4

-- The pallets a note carried to its client.
CREATE SEQUENCE IF NOT EXISTS talmo_ven.sq_controle_pallet;
CREATE TABLE IF NOT EXISTS talmo_ven.controle_pallet (
  id_controle_pallet bigint     NOT NULL,
  id_nota_fiscal     bigint     NOT NULL,
  quantidade_pallet  numeric(9) NOT NULL,
  CONSTRAINT pk_controle_pallet PRIMARY KEY (id_controle_pallet)
);
CREATE INDEX IF NOT EXISTS ix_controle_pallet_nota ON talmo_ven.controle_pallet (id_nota_fiscal);

-- A return's credit voucher: the option C of its record, used once by the entry note.
ALTER TABLE talmo_mat.nota_entrada ADD COLUMN IF NOT EXISTS voucher_utilizado numeric(1) DEFAULT 0;
ALTER TABLE talmo_ven.boletim_ocorrencia_dev ADD COLUMN IF NOT EXISTS opcao_devolucao varchar(1);  -- C credit voucher

-- 1 a note issued by the company, 0 a third party's entry note typed in.
ALTER TABLE talmo_nfe.nota_fiscal ADD COLUMN IF NOT EXISTS emitente numeric(1) DEFAULT 1;

-- The retentions of a service item (rates in percent) and its ISS rate.
ALTER TABLE talmo_nfe.item_nota ADD COLUMN IF NOT EXISTS aliquota_inss numeric(7,4);
ALTER TABLE talmo_nfe.item_nota ADD COLUMN IF NOT EXISTS aliquota_irrf numeric(7,4);
ALTER TABLE talmo_nfe.item_nota ADD COLUMN IF NOT EXISTS aliquota_csll numeric(7,4);
ALTER TABLE talmo_nfe.item_nota ADD COLUMN IF NOT EXISTS aliquota_iss  numeric(7,4);

ALTER TABLE talmo_fis.empresa ADD COLUMN IF NOT EXISTS inscricao_municipal varchar(20);
ALTER TABLE talmo_fis.empresa ADD COLUMN IF NOT EXISTS codigo_atividade    varchar(20);

-- The trip's vehicle and the fuel it takes, its drivers, and the entry note that paid a fuel order.
ALTER TABLE talmo_fis.cte_viagem ADD COLUMN IF NOT EXISTS codigo_veiculo              bigint;
ALTER TABLE talmo_fis.cte_viagem ADD COLUMN IF NOT EXISTS codigo_material_combustivel bigint;
CREATE SEQUENCE IF NOT EXISTS talmo_fis.sq_cte_viagem_motorista;
CREATE TABLE IF NOT EXISTS talmo_fis.cte_viagem_motorista (
  id_cte_viagem_motorista bigint      NOT NULL,
  id_cte_viagem           bigint      NOT NULL,
  codigo_motorista        bigint,
  nome                    varchar(60),
  cpf                     varchar(14),
  CONSTRAINT pk_cte_viagem_motorista PRIMARY KEY (id_cte_viagem_motorista),
  CONSTRAINT fk_cte_viagem_motorista_viagem FOREIGN KEY (id_cte_viagem)
    REFERENCES talmo_fis.cte_viagem (id_cte_viagem) ON DELETE CASCADE
);
CREATE INDEX IF NOT EXISTS ix_cte_viagem_motorista_viagem ON talmo_fis.cte_viagem_motorista (id_cte_viagem);
ALTER TABLE talmo_fis.cte_viagem_abastecimento ADD COLUMN IF NOT EXISTS sequencial_nota_entrada bigint;
