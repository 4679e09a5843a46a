/*
 * Supplies the SQL and lookup definitions behind the CTe's tax fields, and runs the ICMS parameter
 * look-up. Most functions only build statement text, whose parameters the caller binds.
 * applyIcmsParameters is the exception: it opens icmsSituationDescription and icmsParameters
 * itself, turns the first row into a candidate and leaves the decision on what to overwrite to
 * taxes::applyIcmsParameter. Column names and their order in the statements are therefore part of
 * the contract with the code that reads them.
 */
#include "cte/editor/cte_taxes_sql.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include <optional>

namespace cte::taxes_sql {

frame::LookupEntity icmsSituation()
{
    frame::LookupEntity e;
    e.entity = QStringLiteral("TALMO_FIS.SITUACAO_TRIBUTARIA");
    e.codeColumn = QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA");
    e.descriptionColumn = QStringLiteral("DESCRICAO");
    e.searchSql = db::sqlText(uR"sql(
        SELECT CODIGO_SITUACAO_TRIBUTARIA "Código",
               DESCRICAO "Descrição"
          FROM TALMO_FIS.SITUACAO_TRIBUTARIA
         ORDER BY CODIGO_SITUACAO_TRIBUTARIA
        )sql");
    return e;
}

frame::LookupEntity pisCofinsSituation()
{
    frame::LookupEntity e;
    e.entity = QStringLiteral("TALMO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS");
    e.codeColumn = QStringLiteral("CODIGO_SITUACAO_PIS_COFINS");
    e.descriptionColumn = QStringLiteral("DESCRICAO");
    // The filter stands here and again in the search text; change both together, or the condition
    // and the search list cover different situations.
    e.condition = QStringLiteral("OPERACAO = 'S'");
    e.searchSql = db::sqlText(uR"sql(
        SELECT CODIGO_SITUACAO_PIS_COFINS "Situação Tributária",
               DESCRICAO "Descrição"
          FROM TALMO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS
         WHERE OPERACAO = 'S'
        )sql");
    return e;
}

QStringList icmsSituationTypes()
{
    // The two columns feed tipoTributacao and tipoReducao of IcmsInput. An unknown code returns no
    // row, which the rules expect as 0 for both.
    return db::sqlLines(uR"sql(
        select codigo_tipo_tributacao, codigo_tipo_reducao
          from talmo_fis.situacao_tributaria
         where codigo_situacao_tributaria = :codigo
        )sql");
}

QStringList pisCofinsSituationType()
{
    return db::sqlLines(uR"sql(
        select codigo_tipo_tributacao
          from talmo_fis.situacao_tributaria_pis_cofins
         where codigo_situacao_pis_cofins = :codigo
        )sql");
}

// Rule 1: the parameter's row for the start state; rule 2: the parameter itself.
QStringList icmsParameters()
{
    // A parameter for the CTe's own category beats a general one before the rule counts: a
    // category parameter without a row for the start state still wins over a general one that has
    // it. Within the same category level the start state's row comes first, then the lowest id. A
    // parameter can appear under both rules, since union all keeps both rows. The left joins keep
    // a candidate whose operation or situation has no name. A null :id_categoria matches only
    // general parameters. Both halves must list their columns in the same order, as the first half
    // names them for the reader.
    return db::sqlLines(uR"sql(
        select x.*
          from (select 1 regra, p.id_cte_parametro_icms, p.id_categoria_cte,
                       o.codigo_natureza_operacao, nat.nome, o.codigo_situacao_tributaria, st.descricao,
                       o.aliquota, o.aliquota_reducao
                  from talmo_fis.cte_parametro_icms p
                  join talmo_fis.cte_parametro_icms_origem o on o.id_cte_parametro_icms = p.id_cte_parametro_icms
                  left join talmo_mat.natureza_operacao nat on nat.codigo_natureza_operacao = o.codigo_natureza_operacao
                  left join talmo_fis.situacao_tributaria st
                         on st.codigo_situacao_tributaria = o.codigo_situacao_tributaria
                 where o.uf_origem = :uf_origem
                   and p.id_entidade = :id_entidade
                   and p.uf_destinatario = :uf_destino
                   and (p.id_categoria_cte = :id_categoria or p.id_categoria_cte is null)
                union all
                select 2 regra, p.id_cte_parametro_icms, p.id_categoria_cte,
                       p.codigo_natureza_operacao, nat.nome, p.codigo_situacao_tributaria, st.descricao,
                       p.aliquota, p.aliquota_reducao
                  from talmo_fis.cte_parametro_icms p
                  left join talmo_mat.natureza_operacao nat on nat.codigo_natureza_operacao = p.codigo_natureza_operacao
                  left join talmo_fis.situacao_tributaria st
                         on st.codigo_situacao_tributaria = p.codigo_situacao_tributaria
                 where p.id_entidade = :id_entidade
                   and p.uf_destinatario = :uf_destino
                   and (p.id_categoria_cte = :id_categoria or p.id_categoria_cte is null)) x
         order by case when x.id_categoria_cte is null then 1 else 0 end, x.regra, x.id_cte_parametro_icms
        )sql");
}

QStringList icmsSituationDescription()
{
    return db::sqlLines(uR"sql(
        select descricao from talmo_fis.situacao_tributaria where codigo_situacao_tributaria = :codigo
        )sql");
}

QStringList carrierPisCofins()
{
    // A carrier that does not issue CTe returns no row, the case that buscaPisCofinsTransportadora
    // takes as an empty carrier and answers by changing nothing.
    return db::sqlLines(uR"sql(
        select situacao_tributaria_pis_cofins, aliquota_pis, aliquota_cofins
          from talmo_ven.transportadora
         where gerar_conhecimento_transporte = 1
           and id_entidade = :id_entidade
        )sql");
}

QStringList totals(bool serviceTotals)
{
    // The select list is left open, without its from, so that further columns can still be added.
    QStringList sql = db::sqlLines(uR"sql(
        select icms_base_calculo, icms_valor, base_calculo_pis, base_calculo_cofins, valor_pis, valor_cofins,
               difa_base_calc_uf_destino, difa_valor_icms_uf_destino, difa_valor_icms_uf_inicio,
               difa_valor_combate_pobreza, difa_percentual_partilha, difa_percentual_combate_pobre,
               difa_aliquota_reducao_uf_dest, difa_aliquota_interestadual, icms_base_zero
        )sql");
    // The leading comma continues the list above, so this line must come before the from clause.
    if (serviceTotals)
        sql << QStringLiteral("     , valor_prestacao_servico_total, valor_prestacao_serv_receber");
    sql << QStringLiteral("  from talmo_fis.cte") << QStringLiteral(" where id_cte = :id_cte");
    return sql;
}

QStringList transitionalYears()
{
    // Neither filtered nor sorted by year, because transitionalShare picks the row itself.
    return db::sqlLines(uR"sql(
        select ano_base, perc_aliquota_destino from talmo_fis.icms_transitorio
        )sql");
}

void applyIcmsParameters(taxes::IcmsParameterValues& values, const QString& ufInicio, const QString& ufFim,
                         bool simples, const QVariant& idEntidade, const QVariant& idCategoria)
{
    // Stays empty when "090" has no row; the situation is still set then, with an empty
    // description.
    QString descricao090;
    if (simples) {
        db::Query d;
        d.setSql(icmsSituationDescription());
        d.paramByName(QStringLiteral("codigo")).setValue(QStringLiteral("090"));
        d.open();
        if (!d.isEmpty())
            descricao090 = d.field(0).asString();
    }
    std::optional<taxes::IcmsParameter> chosen;
    // Without an end state no parameter is searched, but a Simples CTe still goes on to receive
    // "090" below.
    if (!ufFim.trimmed().isEmpty()) {
        db::Query q;
        q.setSql(icmsParameters());
        // Both states are trimmed because the statement compares them exactly. A start state
        // without a row of its own only removes the rule 1 candidates; rule 2 can still supply
        // one.
        q.paramByName(QStringLiteral("uf_origem")).setValue(ufInicio.trimmed());
        q.paramByName(QStringLiteral("uf_destino")).setValue(ufFim.trimmed());
        q.paramByName(QStringLiteral("id_entidade")).setValue(idEntidade);
        q.paramByName(QStringLiteral("id_categoria")).setValue(idCategoria);
        q.open();
        // Only the first row is read, so the statement's order by alone makes the choice.
        if (!q.isEmpty()) {
            taxes::IcmsParameter p;
            p.cfop = int(q.fieldByName(QStringLiteral("codigo_natureza_operacao")).asInteger());
            p.nomeCfop = q.fieldByName(QStringLiteral("nome")).asString();
            p.situacao = q.fieldByName(QStringLiteral("codigo_situacao_tributaria")).asString();
            p.descricaoSituacao = q.fieldByName(QStringLiteral("descricao")).asString();
            p.aliquota = q.fieldByName(QStringLiteral("aliquota")).asDecimal();
            p.reducao = q.fieldByName(QStringLiteral("aliquota_reducao")).asDecimal();
            chosen = p;
        }
    }
    // Outside the Simples regime nothing was found to apply, so the values stay as they are. Under
    // it the call is needed even without a candidate, to set the situation and zero the rates.
    if (!simples && !chosen)
        return;
    taxes::applyIcmsParameter(values, simples, descricao090, chosen);
}

} // namespace cte::taxes_sql
