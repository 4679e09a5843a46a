/*
 * Builds the window that lists the inconsistencies of an import: the constructor binds a
 * four-column grid to the data source passed by the caller, makes it read-only and lets rows grow
 * with their text, so the window holds no data of its own.
 */
#include "cte/import/tf_cte_importar_arquivo_xml_detalhe_inconsistencias.h"
#include "cte/editor/detail_list_widgets.h"
#include "platform/ui/grid_view.h"

namespace cte {

TF_CteImportarArquivoXMLDetalheInconsistencias::TF_CteImportarArquivoXMLDetalheInconsistencias(ui::Form* owner,
                                                                                               db::DataSource* lista)
    : TF_Single_Form5(owner, QStringLiteral("F_CteImportarArquivoXMLDetalheInconsistencias"))
{
    setCaption(QStringLiteral("Inconsistências"));
    grdInconsistencias = detail_lists::listGrid(this, "grdInconsistencias", lista,
                                                {{"TABELA", "Tabela", 190},
                                                 {"CAMPO", "Campo", 190},
                                                 {"TIPO_INCONSISTENCIA", "Tipo", 90},
                                                 {"INCONSISTENCIA", "Inconsistência", 410}});
    grdInconsistencias->setReadOnly(true);
    grdInconsistencias->setRowsFitText(true);
    resize(900, 420);
}

} // namespace cte
