// The review's page "Documentos" of the sender: the documents of the sender's model, one grid of three.
#include "cte/editor/detail_list_widgets.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/import/tf_cte_importar_arquivo_xml_detalhe.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/panel.h"

namespace cte {

using namespace editor_detail;

// Builds the sender's document page and keeps it in step with the document model of the staged
// row. The model is reduced to an index from 0 to 2, and that index selects both the grid page and
// the query feeding it, so the arrays of pages and of queries must keep the same order.
// ExibeDocumentosRemetente picks the page and reads its documents; PgC_RemetenteChange only reads
// them again when the user comes back to the page. The page controls must be built before either
// of them runs.
void TF_CteImportarArquivoXMLDetalhe::montaAbaDocumentos()
{
    auto* topo = new ui::Panel(tbsDocumentos, QStringLiteral("pnlModeloDocumento"));
    topo->setAlign(ui::Align::Top);
    topo->setBevelOuter(ui::Bevel::None);
    label(topo, "lblModeloDocumento", "Modelo Documento");
    shownEdit(topo, "edtModeloDocumento", DS_PrincipalTMP_CTE, "DESC_MODELO_DOCUMENTO", 330);
    topo->addSpace();
    pgcDocumentos = pages(tbsDocumentos, "pgcDocumentos");
    tbsNFe = page(pgcDocumentos, "tbsNFe", "NF-e");
    tbsNotaFiscal = page(pgcDocumentos, "tbsNotaFiscal", "Nota Fiscal ou Nota Produtor");
    tbsOutros = page(pgcDocumentos, "tbsOutros", "Declaração, Dutoviário ou Outros");
    grdNFe = detail_lists::listGrid(tbsNFe, "grdNFe", DS_CteDocumentosNFe,
                                    {{"NFE_CHAVE_ACESSO", "Chave de Acesso", 320},
                                     {"NUMERO_NOTA_NFE", "Número NF", 90},
                                     {"NFE_PIN", "PIN", 80},
                                     {"INSCRICAO_ESTADUAL", "Inscrição Estadual", 120}});
    grdNotaFiscal = detail_lists::listGrid(tbsNotaFiscal, "grdNotaFiscal", DS_CteDocumentosNotaFiscal,
                                           {{"SERIE", "Série", 60},
                                            {"NUMERO", "Número", 90},
                                            {"DATA_EMISSAO", "Data Emissão", 100},
                                            {"VALOR_ICMS", "Valor ICMS", 100},
                                            {"VALOR_ICMS_ST", "Valor ICMS ST", 100},
                                            {"VALOR_TOTAL", "Valor Nota", 110}});
    grdOutros = detail_lists::listGrid(tbsOutros, "grdOutros", DS_CteDocumentosOutros,
                                       {{"NUMERO", "Número", 90},
                                        {"DATA_EMISSAO", "Data Emissão", 100},
                                        {"DATA_PREVISAO_ENTREGA", "Previsão de Entrega", 130},
                                        {"VALOR_TOTAL", "Valor Total", 110}});
}

namespace {

// The document query and page of the sender's model: 55 the NF-e, 1 or 4 the paper invoices, any other
// (none included) the other documents.
int tipoDocumento(const db::Field& modelo)
{
    // The model is compared as text after trimming: "55" gives 0, "4" gives 1, and an empty text
    // gives 2.
    const QString m = modelo.asString().trimmed();
    if (m == QLatin1String("55"))
        return 0;
    if (m == QLatin1String("1") || m == QLatin1String("4"))
        return 1;
    return 2;
}

// Closing first makes the open run the query again, so rows staged since the last read appear.
void reabre(db::Query* q)
{
    q->close();
    q->open();
}

} // namespace

// Shows the one page that fits the sender's model and loads its query. The other two queries are
// left as they are, which is why the save asks each query whether it is active before using it.
void TF_CteImportarArquivoXMLDetalhe::ExibeDocumentosRemetente()
{
    const int tipo = tipoDocumento(campo("REMETENTE_MODELO_DOCUMENTO"));
    ui::TabSheet* paginas[] = {tbsNFe, tbsNotaFiscal, tbsOutros};
    db::Query* consultas[] = {Q_CteDocumentosNFe, Q_CteDocumentosNotaFiscal, Q_CteDocumentosOutros};
    // The wanted page is made visible and active before the others are hidden, so the page control
    // has a visible active page at every step.
    paginas[tipo]->setTabVisible(true);
    pgcDocumentos->setActivePage(paginas[tipo]);
    for (int i = 0; i < 3; ++i)
        if (i != tipo)
            paginas[i]->setTabVisible(false);
    reabre(consultas[tipo]);
}

// Reads the documents again each time the user enters the document page. The visible page is not
// chosen here; that remains as ExibeDocumentosRemetente left it.
void TF_CteImportarArquivoXMLDetalhe::PgC_RemetenteChange()
{
    if (PgC_Remetente->activePage() != tbsDocumentos)
        return;
    db::Query* consultas[] = {Q_CteDocumentosNFe, Q_CteDocumentosNotaFiscal, Q_CteDocumentosOutros};
    reabre(consultas[tipoDocumento(campo("REMETENTE_MODELO_DOCUMENTO"))]);
}

} // namespace cte
