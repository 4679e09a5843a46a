// The review's tab "Observação": the two observation texts, read-only when the file brought them.
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/import/tf_cte_importar_arquivo_xml_detalhe.h"
#include "platform/ui/db_memo.h"

namespace cte {

using namespace editor_detail;

// Both memos bind to the one data source that the parties' tabs use too, so DS_PrincipalTMP_CTE
// has to be set before this runs. Every label is added before its memo, and newRow puts the memo
// beneath it.
void TF_CteImportarArquivoXMLDetalhe::montaAbaObservacao()
{
    db::DataSource* row = DS_PrincipalTMP_CTE;
    label(tbsObservacao, "lblObservacoesGerais", "Observações Gerais");
    tbsObservacao->newRow();
    mmoObservacoesGerais = new ui::DBMemo(tbsObservacao, QStringLiteral("mmoObservacoesGerais"));
    mmoObservacoesGerais->setDataSource(row);
    mmoObservacoesGerais->setDataField(QStringLiteral("OBSERVACOES_GERAIS"));
    mmoObservacoesGerais->setSize(760, 150);
    // Leaving the memo hands its column name to AtualizaCampo. The name repeats the setDataField
    // literal above, so the two must be changed together or the handler would act on another
    // column.
    mmoObservacoesGerais->onExit = [this] { AtualizaCampo(QStringLiteral("OBSERVACOES_GERAIS")); };
    tbsObservacao->newRow();
    label(tbsObservacao, "lblInformacoesAdicionais", "Informações Adicionais de Interesse do Fisico");
    tbsObservacao->newRow();
    mmoInformacoesAdicionais = new ui::DBMemo(tbsObservacao, QStringLiteral("mmoInformacoesAdicionais"));
    mmoInformacoesAdicionais->setDataSource(row);
    mmoInformacoesAdicionais->setDataField(QStringLiteral("OBSERVACOES_FISCO"));
    mmoInformacoesAdicionais->setSize(760, 150);
    mmoInformacoesAdicionais->onExit = [this] { AtualizaCampo(QStringLiteral("OBSERVACOES_FISCO")); };
}

} // namespace cte
