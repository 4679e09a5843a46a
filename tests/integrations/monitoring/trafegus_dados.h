/*
 * Fills the test database with one complete shipment and the provider's set-up through a single
 * batch of SQL. The batch first deletes what an earlier run left, with invoices and orders before
 * their shipment and the integration log before its resources, then inserts the referred rows
 * before those that point at them. It holds no state: the caller gives the service's address, the
 * password, the long street, the shipment and the company, and the rows are the whole result. The
 * company's own row is not among them, so the caller has to provide it. Ids are fixed, so a second
 * call with the same arguments leaves the same rows.
 */
#pragma once
// The risk-management provider's road of a company, for the window's tests and the managers': its API 70 at
// the fake (basic login, the look-up, registration, trip, update and cancellation resources), the parameters
// with the PGR code; shipment `romaneio` with vehicle, driver, one assistant and carrier, three orders (the
// second at a place of its own, the third abroad), two invoices and an authorised CTe over the second.
#include "tests/support/test_database.h"
#include <QString>

namespace integrationstest {

// `endereco`, `senha` and `rua54` are pasted between SQL quotes as they come, so they must hold no
// apostrophe, and no percent sign followed by a digit, which a later arg() would take for a
// marker. Orders and invoices are deleted by shipment although their ids are fixed: a call with
// another `romaneio` leaves 93001 to 93003 of the former one in place. The parameters of `empresa`
// are replaced as a whole. The two cities are not deleted; "on conflict do nothing" keeps the rows
// that are already there.
inline void dadosTrafegus(const QString& endereco, const QString& senha, const QString& rua54, int romaneio, int empresa)
{
    // Several values are uneven on purpose of the checks: the plate has a blank inside, the first
    // client's street and number are padded, its coordinates run past six decimals, and the
    // carrier's CNPJ keeps its slash. Client 9205 has coordinates of zero while its delivery place
    // 9205 has real ones, so a message built from the wrong row shows at once. Client 9210 bears
    // the company's CNPJ and the coordinates expected at the trip's origin. The invoices add up to
    // 800.25 + 434.25 = 1234.50, and the CTe hangs on invoice 93002, that is, on the second order.
    tests::execSql(QStringLiteral(
        "delete from talmo_fis.cte_viagem_pedido where id_cte_viagem = 9300;"
        "delete from talmo_fis.cte_viagem where id_cte_viagem = 9300;"
        "update talmo_fis.cte set situacao = 'D' where id_cte = 9300;"
        "delete from talmo_fis.cte where id_cte = 9300;"
        "delete from talmo_mat.nota_saida where sequencial_romaneio = %4;"
        "delete from talmo_ven.pedido where sequencial_romaneio = %4;"
        "delete from talmo_ven.romaneio where sequencial_romaneio = %4;"
        "delete from talmo_rh.funcionario where codigo_funcionario in (9201, 9202);"
        "delete from talmo_ven.transportadora where id_entidade = 9203;"
        "delete from talmo_fro.equipamento where codigo_equipamento = 9200;"
        "delete from talmo_fin.local_entrega where sequencial_local_entrega in (9205, 9206);"
        "delete from talmo_fin.cliente where codigo_cliente between 9204 and 9210;"
        "delete from talmo_ven.entidade where id_entidade between 9201 and 9206;"
        "delete from talmo_mat.integracao_log where id_integracao_recurso in (select id_integracao_recurso"
        " from talmo_mat.integracao_recurso where id_integracao_api = 70);"
        "delete from talmo_mat.integracao_recurso where id_integracao_api = 70;"
        "delete from talmo_mat.integracao_api where id_integracao_api = 70;"
        "insert into talmo_mat.integracao_api (id_integracao_api, nome, url, usuario, senha) values"
        " (70, 'Trafegus', '%1/trafegus', 'usuario.tf', '%2');"
        "insert into talmo_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure) values"
        " (701, 70, 'Authenticate', '/login'), (702, 70, 'BuscarVeiculo', '/veiculo/'), (703, 70, 'EnviarVeiculo', '/veiculo'),"
        " (704, 70, 'BuscarMotorista', '/motorista/'), (705, 70, 'EnviarMotorista', '/motorista'),"
        " (706, 70, 'BuscarAjudante', '/ajudante/'), (707, 70, 'EnviarAjudante', '/ajudante'),"
        " (708, 70, 'BuscarTransportador', '/transportador/'), (709, 70, 'EnviarTransportador', '/transportador'),"
        " (710, 70, 'InserirViagem', '/viagem'), (711, 70, 'AtualizarViagem', '/viagem/:id_viagem'),"
        " (712, 70, 'cancelarViagem', '/viagem/:id_viagem/cancelamento');"
        "delete from talmo_ven.parametros where codigo_empresa = %5;"
        "insert into talmo_ven.parametros (codigo_empresa, layout_integracao, id_api_carga_trafegus, codigo_pgr_padrao)"
        " values (%5, 'T', 70, 3011);"
        "insert into talmo_fin.cidade (id_cidade, codigo, descricao, uf, codigo_municipio_ibge) values"
        " (9201, 9201, 'SAO PAULO', 'SP', 3550308), (9202, 9202, 'CAMPINAS', 'SP', 3509502) on conflict do nothing;"
        "insert into talmo_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj, uf, id_cidade) values"
        " (9201, 9201, 'ANTONIO MOTORISTA', '11122233344', 'MS', null),"
        " (9202, 9202, 'JOAO AJUDANTE', '55566677788', 'MS', null),"
        " (9203, 9203, 'TRANSPORTES PANTANAL LTDA', '72.345.678/0001-17', 'MS', null),"
        " (9204, 9204, 'SUPERMERCADOS PAULISTA LTDA', '36.789.123/0001-09', 'SP', 9201),"
        " (9205, 9205, 'DISTRIBUIDORA CAMPINAS LTDA', '48.123.456/0001-75', 'SP', 9202),"
        " (9206, 9206, 'ATACADO PORTEÑO', '', 'EX', null);"
        "insert into talmo_rh.funcionario (codigo_funcionario, id_entidade, nome) values"
        " (9201, 9201, 'ANTONIO MOTORISTA'), (9202, 9202, 'JOAO AJUDANTE');"
        "insert into talmo_ven.transportadora (id_entidade, cgc, razao_social) values"
        " (9203, '72.345.678/0001-17', 'TRANSPORTES PANTANAL LTDA');"
        "insert into talmo_fro.equipamento (codigo_equipamento, descricao, numero_placa, tipo_rodado) values"
        " (9200, 'CAVALO', 'ABC 1D23', 3);"
        "insert into talmo_fin.cliente (codigo_cliente, id_entidade, codigo_empresa, razao_social, nome_fantazia, cgc, cep,"
        " endereco, numero, bairro, latitude, longitude) values"
        " (9204, 9204, %5, 'SUPERMERCADOS PAULISTA LTDA', 'PAULISTA CONCEIÇÃO GUARAÇAÍ PORTÕES', '36.789.123/0001-09',"
        "  '01010-000', '  RUA BARAO DE JAGUARA  ', ' 1450 ', 'CENTRO', '-23.532912345', '-46.639500001'),"
        " (9205, 9205, %5, 'DISTRIBUIDORA CAMPINAS LTDA', 'DISTRICAMP', '48.123.456/0001-75', '13000-000', 'RUA X', '1',"
        "  'CENTRO', '0', '0'),"
        " (9206, 9206, %5, 'ATACADO PORTEÑO', 'PORTEÑO', '', '', 'CALLE FLORIDA', '100', 'CENTRO', null, null),"
        " (9210, 9203, %5, 'EMPRESA 3 LTDA', 'EMPRESA 3', '11.222.333/0003-43', '', '', '', '', '-20.7849', '-51.7007');"
        "insert into talmo_fin.local_entrega (sequencial_local_entrega, codigo_cliente, codigo_local, cep, endereco, numero,"
        " bairro, cidade, uf, codigo_cidade, nome_fantazia, latitude, longitude) values"
        " (9205, 9205, 1, '13045-000', '%3', '1200', 'JARDIM SÃO JOSÉ DOS CAMPOS DO JORDÃO ALTO', 'CAMPINAS', 'SP', 9202,"
        "  'DISTRICAMP GALPÃO', '-22.9056', '-47.0608'),"
        " (9206, 9206, 1, '', 'CALLE FLORIDA', '100', 'CENTRO', 'BUENOS AIRES', 'EX', null, 'PORTEÑO', null, null);"
        "insert into talmo_ven.romaneio (sequencial_romaneio, codigo_empresa, codigo_veiculo, codigo_motorista,"
        " id_transportadora, id_entregador1, polyline_roteirizador) values (%4, %5, 9200, 9201, 9203, 9202, 'abc~xyz');"
        "insert into talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, id_entidade, sequencial_romaneio,"
        " ordem_carregamento, sequencial_local_entrega) values"
        " (93001, %5, 801, 9204, %4, 1, null), (93002, %5, 802, 9205, %4, 2, 9205), (93003, %5, 803, 9206, %4, 3, 9206);"
        "insert into talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, modelo_documento,"
        " sequencial_romaneio, sequencial_pedido, id_entidade, valor_total, uf, uf_dest) values"
        " (93001, %5, 5001, '55', %4, 93001, 9204, 800.25, 'MS', 'MS'),"
        " (93002, %5, 5002, '55', %4, 93002, 9205, 434.25, 'MS', 'MS');"
        "insert into talmo_fis.cte (id_cte, codigo_empresa, situacao, serie, numero_documento, valor_prestacao_servico_total)"
        " values (9300, %5, 'A', 1, 9300, 350.00);"
        "insert into talmo_fis.cte_viagem (id_cte_viagem, codigo_empresa) values (9300, %5);"
        "insert into talmo_fis.cte_viagem_pedido (id_cte_viagem_pedido, id_cte_viagem, id_cte, sequencial_nota_saida)"
        " values (9300, 9300, 9300, 93002)")
                       .arg(endereco, senha, rua54)
                       .arg(romaneio)
                       .arg(empresa));
}

} // namespace integrationstest
