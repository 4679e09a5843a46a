// The complements of values of the CTe: the list's statements and defaults. No control of the editor
// opens its dialog.
#include "cte/editor/detail_list_widgets.h"
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/register/tf_cte.h"
#include "frame/routines/database_routines.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"

namespace cte {

// Prepares the complement query for editing: its write statements, the defaults of a new row and
// the display of its amounts. The insert handler runs on the dataset's own event, so the defaults
// apply to whichever code starts the insert.
void TF_CteDetalhe::setUpComplementList()
{
    UPD_CteComplemento = add(new db::UpdateSql(QStringLiteral("UPD_CteComplemento")));
    detail_lists::writeStatements(*UPD_CteComplemento, QStringLiteral("TALMO_FIS.CTE_COMPLEMENTO"),
                                  {QStringLiteral("ID_CTE_COMPLEMENTO"), QStringLiteral("ID_CTE"),
                                   QStringLiteral("CHAVE_ACESSO_COMPLEMENTO"), QStringLiteral("VALOR"),
                                   QStringLiteral("CST_ICMS"), QStringLiteral("BASE_CALCULO_ICMS"),
                                   QStringLiteral("ALIQUOTA_ICMS"), QStringLiteral("ALIQUOTA_REDUCAO_ICMS"),
                                   QStringLiteral("VALOR_ICMS"), QStringLiteral("SIMPLES_NACIONAL_ICMS")});
    Q_CteComplemento->updateObject = UPD_CteComplemento;
    Q_CteComplemento->afterInsert = [this](db::Dataset& ds) { Q_CteComplementoAfterInsert(ds); };
    // The formats are set after each open, when the fields can be reached by name. They change the
    // display alone: 1234.5 is still the stored value.
    Q_CteComplemento->afterOpen = [](db::Dataset& ds) {
        for (const char* f : {"VALOR", "BASE_CALCULO_ICMS", "ALIQUOTA_ICMS", "ALIQUOTA_REDUCAO_ICMS", "VALOR_ICMS"})
            ds.fieldByName(QLatin1String(f)).displayFormat = QStringLiteral(",0.00");
    };
}

void TF_CteDetalhe::Q_CteComplementoAfterInsert(db::Dataset& DataSet)
{
    // The parent key comes from the editor's main row, which must therefore have its ID_CTE before
    // a complement is inserted.
    DataSet.fieldByName(QStringLiteral("ID_CTE")).setValue(field("ID_CTE").value());
    DataSet.fieldByName(QStringLiteral("ID_CTE_COMPLEMENTO"))
        .setValue(qint64(frame::ProximoValorSequencia(QStringLiteral("talmo_fis.sq_cte_complemento"))));
    // Starts as 0 rather than null, so the column has a definite value even if nobody touches it.
    DataSet.fieldByName(QStringLiteral("SIMPLES_NACIONAL_ICMS")).setValue(0);
}

} // namespace cte
