// Numbering of the CTe: the next manual number and the series of a category or carrier.
#include "cte/editor/cte_numbering.h"
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/record/series_messages.h"
#include "cte/register/tf_cte.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"
#include "platform/db/types.h"
#include "platform/ui/messages.h"
#include <optional>

namespace cte {

// GeraNumeroCte and ProximoNumeroCte share manualNumber and differ just in the routine name they
// hand it. The four arguments go through unchanged, so both must keep the order entity, series,
// species, CTe id.
double TF_CteDetalhe::GeraNumeroCte(double vEntidade, double vSerie, const QString& vEspecie, double vIdCTe)
{
    return manualNumber("gerar_numero_cte_manual", vEntidade, vSerie, vEspecie, vIdCTe);
}

double TF_CteDetalhe::ProximoNumeroCte(double vEntidade, double vSerie, const QString& vEspecie, double vIdCTe)
{
    return manualNumber("proximo_numero_cte_manual", vEntidade, vSerie, vEspecie, vIdCTe);
}

// The three QVariant arguments are read and written. On any early return they keep their old
// values; otherwise all three change together, so a number never stands beside a series it was not
// asked for.
void TF_CteDetalhe::buscaSerieEspecie(double idEntidade, double idCategoria, QVariant& especie, QVariant& serie,
                                      QVariant& numero)
{
    db::Query categoria;
    categoria.setSql(db::sqlLines(uR"sql(
        select c.serie, c.especie, c.id_categoria_cte || '-' || c.descricao nome
          from talmo_fis.categoria_cte c
         where c.id_categoria_cte = :id_categoria_cte
           and c.documento_manual = 1
        )sql"));
    categoria.paramByName(QStringLiteral("id_categoria_cte")).setAsFloat(idCategoria);
    categoria.open();
    const bool manual = !categoria.isEmpty();

    QVariant novaSerie, novaEspecie;
    QString nome;
    if (manual) {
        novaSerie = categoria.fieldByName(QStringLiteral("serie")).value();
        novaEspecie = categoria.fieldByName(QStringLiteral("especie")).value();
        nome = categoria.fieldByName(QStringLiteral("nome")).asString();
    } else {
        // Without a manual category the series comes from the carrier: the one stored for this
        // company wins over the carrier's general one. The left join keeps a carrier that has no
        // row for the company.
        db::Query transportadora;
        transportadora.setSql(db::sqlLines(uR"sql(
            select nvl(tc.serie_transporte, t.serie_transporte) serie,
                   coalesce(t.sequencial_transportadora::text, '') || '-' || e.nome nome
              from talmo_ven.transportadora t
              join talmo_ven.entidade e on e.id_entidade = t.id_entidade
              left join talmo_ven.transportadora_cte tc
                on tc.id_entidade = t.id_entidade and tc.codigo_empresa = :codigo_empresa
             where t.id_entidade = :id_entidade
            )sql"));
        transportadora.paramByName(QStringLiteral("codigo_empresa")).setValue(field("CODIGO_EMPRESA").value());
        transportadora.paramByName(QStringLiteral("id_entidade")).setAsFloat(idEntidade);
        transportadora.open();
        novaSerie = transportadora.fieldByName(QStringLiteral("serie")).value();
        nome = transportadora.fieldByName(QStringLiteral("nome")).asString();
        novaEspecie = QStringLiteral("CTe");
    }

    bool vazio = false;
    // Text that is not a number also converts to 0, so "A1" counts as missing just like null,
    // blank or "0".
    if (novaSerie.isNull() || novaSerie.toString().trimmed().isEmpty() || novaSerie.toDouble() == 0) {
        vazio = true;
        tellSeriesMissing(manual ? categorySeriesMissing(nome) : carrierSeriesMissing(nome));
    }
    // Checked for a category alone, since the carrier branch sets the species itself. The flag
    // delays the return, so a category lacking both gets both messages.
    if (manual && novaEspecie.toString().trimmed().isEmpty()) {
        vazio = true;
        tellSeriesMissing(categorySpeciesMissing(nome));
    }
    if (vazio)
        return;
    // Series are compared as numbers: "001" against a current 1 with the same species returns here
    // and keeps the number already given.
    if (novaSerie.toDouble() == serie.toDouble() && !serie.isNull() && novaEspecie.toString() == especie.toString())
        return;
    serie = novaSerie;
    especie = novaEspecie;
    numero = ProximoNumeroCte(idEntidade, novaSerie.toDouble(), novaEspecie.toString(), field("ID_CTE").asFloat());
}

} // namespace cte
