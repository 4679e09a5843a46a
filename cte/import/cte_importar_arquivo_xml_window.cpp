/*
 * Holds the pointer to the launcher being shown and the single creation point, which is built on
 * first use.
 */
#include "cte/import/cte_importar_arquivo_xml_window.h"

namespace cte {

CteImportarArquivoXMLWindow* F_CteImportarArquivoXML = nullptr;

frame::CreationPoint<CteImportarArquivoXMLWindow*>& cteImportarArquivoXMLCreation()
{
    static frame::CreationPoint<CteImportarArquivoXMLWindow*> point(QStringLiteral("TF_CteImportarArquivoXML"));
    return point;
}

} // namespace cte
