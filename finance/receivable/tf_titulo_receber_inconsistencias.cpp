/*
 * Shows a read-only grid with the inconsistency messages recorded for the title that is current in
 * the register form. The constructor chains query, data source and grid but loads nothing;
 * FormShow binds the title's key and opens the query when the form is shown.
 */
#include "finance/receivable/tf_titulo_receber_inconsistencias.h"
#include "finance/receivable/tf_titulo_receber_novo.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/speed_button.h"

namespace finance {

TF_Titulo_Receber_Inconsistencias::TF_Titulo_Receber_Inconsistencias(TF_Titulo_Receber_Novo* registro)
    : frame::TCF_DetailGrid7(registro, QStringLiteral("F_Titulo_Receber_Inconsistencias"))
    , Registro(registro)
{
    setCaption(QStringLiteral("Detalhes Inconsistência"));
    // There is nothing to add or save here, so both buttons are hidden and grid editing is turned
    // off below.
    B_Novo->setVisible(false);
    B_Grava->setVisible(false);
    Q_Inconsistencias = add(new db::Query(QStringLiteral("Q_Inconsistencias")));
    Q_Inconsistencias->setSql(QStringList{
        QStringLiteral("SELECT ID_TITULO_RECEB_INCONSISTENCIA, MENSAGEM"),
        QStringLiteral("  FROM TALMO_FIN.TITULO_RECEB_INCONSISTENCIA"),
        QStringLiteral(" WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER"),
        QStringLiteral(" ORDER BY ID_TITULO_RECEB_INCONSISTENCIA"),
    });
    DS_Inconsistencias = add(new db::DataSource(QStringLiteral("DS_Inconsistencias"), Q_Inconsistencias));
    cxGridInconsistencias = new ui::GridView(this, QStringLiteral("cxGridInconsistencias"));
    cxGridInconsistencias->setAlign(ui::Align::Client);
    cxGridInconsistencias->setDataSource(DS_Inconsistencias);
    cxGridInconsistencias->setEditing(false);
    // Only the message becomes a column; the id is selected to list the messages in key order.
    cxGridInconsistencias
        ->addColumn(QStringLiteral("MENSAGEM"), QStringLiteral("Inconsistência"),
                    QStringLiteral("cxGridInconsistenciasMENSAGEM"))
        ->setWidth(620);
    // Row height follows the text, so a message too long for the 620-wide column can still be
    // read.
    cxGridInconsistencias->setRowsFitText(true);
    // Loading waits for the show event so that the key is taken from the register's row at that
    // moment, not at construction.
    onShow = [this] { FormShow(); };
    setSize(680, 320);
}

void TF_Titulo_Receber_Inconsistencias::FormShow()
{
    // Closing first lets a repeated show pick up another title. The register's query must be open,
    // since its CHAVE column supplies the key; a title without messages leaves the grid empty.
    Q_Inconsistencias->close();
    Q_Inconsistencias->paramByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))
        .setValue(Registro->Q_Titulo_Receber->fieldByName(QStringLiteral("CHAVE")).asVariant());
    Q_Inconsistencias->open();
}

} // namespace finance
