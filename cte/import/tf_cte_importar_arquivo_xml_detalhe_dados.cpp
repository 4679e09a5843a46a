// The review's tab "Dados": the general data of the CTe (payment form and departure date the only inputs)
// and its cargo.
#include "cte/editor/detail_list_widgets.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/import/tf_cte_importar_arquivo_xml_detalhe.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/panel.h"

namespace cte {

using namespace editor_detail;

// Builds the controls of the tab "Dados" in two pages, "Geral" and "Carga", over one staged row.
// The data sources, the query behind the cargo grid and tbsDados must exist beforehand, because
// their pointers are handed to the controls here. Fields that are only displayed go through
// shownEdit. The payment form and the departure date are bound inputs whose handlers call
// AtualizaCampo, so a change goes back to the staged row when the control is left. The cargo page
// puts the totals of the row above a grid that lists the cargo lines from their own data source.
void TF_CteImportarArquivoXMLDetalhe::montaAbaDados()
{
    db::DataSource* row = DS_PrincipalTMP_CTE;
    pgcDados = pages(tbsDados, "pgcDados");
    tbsGeral = page(pgcDados, "tbsGeral", "Geral");
    tbsCarga = page(pgcDados, "tbsCarga", "Carga");

    label(tbsGeral, "lblSerie", "Série");
    shownEdit(tbsGeral, "edtSerie", row, "SERIE", 50);
    label(tbsGeral, "lblModal", "Modal");
    shownEdit(tbsGeral, "edtModal", row, "MODAL", 40);
    label(tbsGeral, "lblNumero", "Número");
    shownEdit(tbsGeral, "edtNumero", row, "NUMERO_DOCUMENTO", 90);
    label(tbsGeral, "lblTipoServico", "Tipo Serviço");
    shownEdit(tbsGeral, "edtTipoServico", row, "TIPO_SERVICO", 40);
    label(tbsGeral, "lblDataEmissao", "Data Emissão");
    shownEdit(tbsGeral, "edtDataEmissao", row, "DATA_EMISSAO", 90);
    tbsGeral->addSpace();

    tbsGeral->newRow();
    label(tbsGeral, "lblFinalidadeEmissao", "Finalidade Emissão");
    shownEdit(tbsGeral, "edtFinalidadeEmissao", row, "TIPO_CTE", 40);
    label(tbsGeral, "lblFormaPagamento", "Forma Pagamento");
    dbeFormaPagamento = codeBox(tbsGeral, "dbeFormaPagamento", row, "FORMA_PAGAMENTO", DS_FormaPagamento,
                                "CODIGO_PAGAMENTO", "DESCRICAO_PAGAMENTO", 110);
    // A choice from the list is written as soon as the list closes, so what depends on the row is
    // current before the focus moves on.
    dbeFormaPagamento->onCloseUp = [this] { AtualizaCampo(QStringLiteral("FORMA_PAGAMENTO")); };
    // Leaving the box covers a value entered without opening the list. With no text nothing is
    // written, so passing through an empty box does not touch the staged row.
    dbeFormaPagamento->onExit = [this] {
        if (!dbeFormaPagamento->text().isEmpty())
            AtualizaCampo(QStringLiteral("FORMA_PAGAMENTO"));
    };
    label(tbsGeral, "lblDataSaida", "Data Saída");
    edtDataSaida = dbDate(tbsGeral, "edtDataSaida", row, "DATA_SAIDA");
    // A text of blanks counts as no date here, and AtualizaCampo is then not called.
    edtDataSaida->onExit = [this] {
        if (!edtDataSaida->text().trimmed().isEmpty())
            AtualizaCampo(QStringLiteral("DATA_SAIDA"));
    };
    label(tbsGeral, "lblModoEmissao", "Modo Emissão");
    shownEdit(tbsGeral, "edtModoEmissao", row, "FORMA_EMISSAO_DESC", 150);
    tbsGeral->addSpace();

    // One row for a place, with its city and state side by side. The control names are composed
    // from nome: "LocalEmissao" gives lblLocalEmissao, edtLocalEmissaoCidade and
    // edtLocalEmissaoUf. The composed byte arrays live only until the end of each call.
    const auto lugar = [&](const char* nome, const char* rotulo, const char* cidade, const char* uf) {
        tbsGeral->newRow();
        label(tbsGeral, (QByteArray("lbl") + nome).constData(), rotulo);
        shownEdit(tbsGeral, (QByteArray("edt") + nome + "Cidade").constData(), row, cidade, 220);
        shownEdit(tbsGeral, (QByteArray("edt") + nome + "Uf").constData(), row, uf, 30);
        tbsGeral->addSpace();
    };
    lugar("LocalEmissao", "Local Emissão", "LOCAL_EMISSAO_CIDADE", "LOCAL_EMISSAO_UF");
    lugar("InicioPrestacao", "Local Inicio da Prestação", "INICIO_PRESTACAO_CIDADE", "INICIO_PRESTACAO_UF");
    lugar("FimPrestacao", "Local Final da Prestação", "FIM_PRESTACAO_CIDADE", "FIM_PRESTACAO_UF");

    auto* topo = new ui::Panel(tbsCarga, QStringLiteral("pnlCarga"));
    topo->setAlign(ui::Align::Top);
    topo->setBevelOuter(ui::Bevel::None);
    label(topo, "lblValorTotalCarga", "Valor Total Carga");
    shownEdit(topo, "edtValorTotalCarga", row, "VALOR_TOTAL_CARGA", 110);
    label(topo, "lblProdutoPredominante", "Produto Predominante");
    shownEdit(topo, "edtProdutoPredominante", row, "PRODUTO_PREDOMINANTE", 260);
    label(topo, "lblQuantidade", "Quantidade Total");
    // This QUANTIDADE is the total held by the staged row; the grid below has a column of the same
    // name that belongs to each cargo line.
    shownEdit(topo, "edtQuantidade", row, "QUANTIDADE", 100);
    topo->addSpace();
    grdCarga = detail_lists::listGrid(tbsCarga, "grdCarga", DS_Carga_TMP_Cte,
                                      {{"CODIGO_UNIDADE_MEDIDA", "Unidade Medida", 110},
                                       {"DESCRICAO_UNIDADE_MEDIDA", "Tipo da Unidade", 160},
                                       {"QUANTIDADE", "Quantidade", 130}});
    // The column is looked up by its field name, so this must follow the creation of the grid and
    // match the name given in its list.
    grdCarga->columnByField(QStringLiteral("QUANTIDADE"))->setAlign(ui::TextAlign::Right);
}

} // namespace cte
