/*
 * Builds the CTe that database tests act on and counts the rows that hang from it. insertCte first
 * makes sure of the shared parent rows, all under id 950, then adds the CTe and one row in each of
 * six detail tables. detailRows adds up those same six tables, so a new CTe counts 6, and a detail
 * table added to one function has to be added to the other.
 */
#include "tests/database/cte_fixture.h"
#include "tests/database/raw_connection.h"

namespace tests {

void insertCte(const RawConnection& conn, int idCte, const QString& situacao, int fechado)
{
    // The parent rows may be there from an earlier call, hence "on conflict do nothing". The CTe
    // insert has no such clause: idCte must be new on each call.
    conn.exec("insert into talmo_fis.empresa (codigo_empresa, razao_social) values (950, 'TRANSPORTES TESTE') "
              "on conflict do nothing");
    conn.exec("insert into talmo_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj) "
              "values (950, 950, 'TRANSPORTES TESTE', '11.222.333/0001-81') on conflict do nothing");
    conn.exec("insert into talmo_fis.cte_componente_transporte (id_cte_componente_transporte, codigo_material) "
              "values (950, 950) on conflict do nothing");
    const QString id = QString::number(idCte);
    // $1 serves as both key and document number, so messages that quote the number can be
    // predicted from idCte. A null situacao is passed on as it is.
    conn.exec("insert into talmo_fis.cte (id_cte, codigo_empresa, emitente_id_entidade, situacao, fechado, serie, "
              "numero_documento, data_emissao) values ($1::bigint, 950, 950, $2, $3::numeric, 1, $1::numeric, "
              "current_date)",
              {id, situacao, QString::number(fechado)});
    // The detail row borrows the CTe's id as its own key, which stays unique because each CTe gets
    // one row per table.
    conn.exec("insert into talmo_fis.cte_carga (id_cte_carga, id_cte, codigo_unidade_medida, tipo_medida, quantidade) "
              "values ($1::bigint, $1::bigint, '01', 'KG', 1000)",
              {id});
    conn.exec("insert into talmo_fis.cte_documento (id_cte_documento, id_cte, nfe_chave_acesso, modelo_documento) "
              "values ($1::bigint, $1::bigint, repeat('1', 44), '55')",
              {id});
    conn.exec("insert into talmo_fis.cte_veiculo (id_cte_veiculo, id_cte, placa_veiculo, tipo_rodado) "
              "values ($1::bigint, $1::bigint, 'ABC1D23', 3)",
              {id});
    conn.exec("insert into talmo_fis.cte_motorista (id_cte_motorista, id_cte, cpf, nome) "
              "values ($1::bigint, $1::bigint, '123.456.789-09', 'MOTORISTA')",
              {id});
    conn.exec("insert into talmo_fis.cte_seguro (id_cte_seguro, id_cte, responsavel_seguro) "
              "values ($1::bigint, $1::bigint, 4)",
              {id});
    conn.exec("insert into talmo_fis.cte_servico_componente (id_cte_servico, id_cte, id_componente_transporte, valor) "
              "values ($1::bigint, $1::bigint, 950, 100)",
              {id});
}

int detailRows(const RawConnection& conn, int idCte)
{
    // Separate subqueries are added instead of joining the tables: a join would multiply the rows,
    // and one empty table would turn the whole count to 0.
    return conn
        .value("select (select count(*) from talmo_fis.cte_carga where id_cte = $1::bigint)"
               " + (select count(*) from talmo_fis.cte_documento where id_cte = $1::bigint)"
               " + (select count(*) from talmo_fis.cte_veiculo where id_cte = $1::bigint)"
               " + (select count(*) from talmo_fis.cte_motorista where id_cte = $1::bigint)"
               " + (select count(*) from talmo_fis.cte_seguro where id_cte = $1::bigint)"
               " + (select count(*) from talmo_fis.cte_servico_componente where id_cte = $1::bigint)",
               {QString::number(idCte)})
        .toInt();
}

} // namespace tests
