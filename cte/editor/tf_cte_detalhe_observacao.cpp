// The tab "Observação": the two observation texts of the CTe, on the register's Q_Observacoes.
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/register/tf_cte.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/group_box.h"
#include "platform/ui/page_control.h"
#include "platform/ui/tab_sheet.h"

namespace cte {

void TF_CteDetalhe::buildTabObservacao()
{
    gbObservacoesGerais =
        new ui::GroupBox(tbsObservacao, QStringLiteral("gbObservacoesGerais"), QStringLiteral("Observações Gerais"));
    gbObservacoesGerais->setAlign(ui::Align::Top);
    memObservacoesGerais = new ui::DBMemo(gbObservacoesGerais, QStringLiteral("memObservacoesGerais"));
    memObservacoesGerais->setDataSource(F_Cte.DS_Observacoes);
    memObservacoesGerais->setDataField(QStringLiteral("OBSERVACOES_GERAIS"));
    memObservacoesGerais->setAlign(ui::Align::Client);
    gbObservacoesFisco = new ui::GroupBox(tbsObservacao, QStringLiteral("gbObservacoesFisco"),
                                          QStringLiteral("Informações Adicionais de Interesse do Fisco"));
    gbObservacoesFisco->setAlign(ui::Align::Client);
    memObservacoesFisco = new ui::DBMemo(gbObservacoesFisco, QStringLiteral("memObservacoesFisco"));
    memObservacoesFisco->setDataSource(F_Cte.DS_Observacoes);
    memObservacoesFisco->setDataField(QStringLiteral("OBSERVACOES_FISCO"));
    memObservacoesFisco->setAlign(ui::Align::Client);
}

void TF_CteDetalhe::FormResize()
{
    // The pages of a page control share one height; a page is laid out only while it is shown.
    const ui::TabSheet* shown = pcPrincipal->activePage();
    const int tabHeight = shown ? shown->height() : tbsObservacao->height();
    gbObservacoesGerais->setHeight(tabHeight / 2);
}

} // namespace cte
