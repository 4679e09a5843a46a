-- Stand-ins of the Supplier Pay package the NFe hooks call (talmo_ven.pkg_supplier_pay): each records its call; the
-- cancellation also stamps the note's Supplier Pay cancellation. Tests replace one to raise a package message.
CREATE SCHEMA IF NOT EXISTS pkg_supplier_pay;

CREATE TABLE IF NOT EXISTS pkg_supplier_pay.chamada (
  procedimento   varchar(30) NOT NULL,
  id_nota_fiscal bigint      NOT NULL,
  data           timestamp(3) DEFAULT clock_timestamp()::timestamp(3)
);

CREATE OR REPLACE PROCEDURE pkg_supplier_pay.revalidarpreautorizacao(p_id_nota_fiscal numeric)
LANGUAGE sql AS $$
  INSERT INTO pkg_supplier_pay.chamada (procedimento, id_nota_fiscal) VALUES ('revalidarpreautorizacao', p_id_nota_fiscal)
$$;

CREATE OR REPLACE PROCEDURE pkg_supplier_pay.enviarfaturamento(p_id_nota_fiscal numeric)
LANGUAGE sql AS $$
  INSERT INTO pkg_supplier_pay.chamada (procedimento, id_nota_fiscal) VALUES ('enviarfaturamento', p_id_nota_fiscal)
$$;

CREATE OR REPLACE PROCEDURE pkg_supplier_pay.solicitarboletos(p_id_nota_fiscal numeric)
LANGUAGE sql AS $$
  INSERT INTO pkg_supplier_pay.chamada (procedimento, id_nota_fiscal) VALUES ('solicitarboletos', p_id_nota_fiscal)
$$;

CREATE OR REPLACE PROCEDURE pkg_supplier_pay.cancelarfaturamento(p_id_nota_fiscal numeric)
LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO pkg_supplier_pay.chamada (procedimento, id_nota_fiscal) VALUES ('cancelarfaturamento', p_id_nota_fiscal);
  UPDATE talmo_nfe.nota_fiscal SET supplier_pay_data_cancelada = localtimestamp(0) WHERE id_nota_fiscal = p_id_nota_fiscal;
END $$;
