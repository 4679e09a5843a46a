// The "&Produtos" tab of the return order entry: the order's items and their buttons.
#include "finance/receivable/tf_devolucao_digitacao_pedido.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/ui/button.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_text.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/tab_sheet.h"

namespace finance {

namespace {
const QString kItensNaoDisponivel = QStringLiteral("Operação ainda não disponível: %1.");
} // namespace

void TF_DevolucaoDigitacaoPedido::montarItens()
{
    Q_Item_Pedido = add(new db::Query(QStringLiteral("Q_Item_Pedido")));
    Q_Item_Pedido->setSql(db::sqlLines(uR"sql(
        SELECT /*PRG #5122*/ I.SEQUENCIAL_ITEM_PEDIDO, I.SEQUENCIAL_PRODUTO, I.SEQUENCIAL_PEDIDO, I.QUANTIDADE,
               I.VALOR_UNITARIO, I.TIPO_UNIDADE_MEDIDA, P.CODIGO_PRODUTO, P.DESCRICAO NOME, P.PESO_BRUTO,
               ROUND(CASE WHEN I.TIPO_UNIDADE_MEDIDA = 'U' THEN I.QUANTIDADE * P.PESO_LIQUIDO * I.VALOR_UNITARIO
                          ELSE I.QUANTIDADE * I.VALOR_UNITARIO END, 2) VALOR_TOTAL
          FROM TALMO_VEN.ITEM_PEDIDO I
          JOIN TALMO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
         WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
           AND I.SEQUENCIAL_ITEM_PEDIDO > 0
         ORDER BY I.SEQUENCIAL_ITEM_PEDIDO
        )sql"));
    DS_Item_Pedido = add(new db::DataSource(QStringLiteral("DS_Item_Pedido"), Q_Item_Pedido));

    auto* rodape = new ui::Panel(tsProdutos, QStringLiteral("pnlRodapeItens"));
    rodape->setAlign(ui::Align::Bottom);
    rodape->setBevelOuter(ui::Bevel::None);
    btnExcluiItem = new ui::Button(rodape, QStringLiteral("btnExcluiItem"), QStringLiteral("&Excluir Item"));
    btnExcluiItem->onClick = [this] { btnExcluiItemClick(); };
    rodape->addSpace();
    new ui::Label(rodape, QStringLiteral("lblValorTotalPedido"), QStringLiteral("Valor Total Pedido"));
    txtValorTotalPedido = new ui::DBText(rodape, QStringLiteral("txtValorTotalPedido"));
    txtValorTotalPedido->setDataSource(dsPedido());
    txtValorTotalPedido->setDataField(QStringLiteral("VALOR_TOTAL_GERAL"));
    txtValorTotalPedido->setWidth(110);
    new ui::Label(rodape, QStringLiteral("lblPesoTotalPedido"), QStringLiteral("Peso Total Pedido"));
    txtPesoTotalPedido = new ui::DBText(rodape, QStringLiteral("txtPesoTotalPedido"));
    txtPesoTotalPedido->setDataSource(DS_Peso);
    txtPesoTotalPedido->setDataField(QStringLiteral("PESO_BRUTO"));
    txtPesoTotalPedido->setWidth(110);

    grdItens = new ui::DBGrid(tsProdutos, QStringLiteral("grdItens"));
    grdItens->setAlign(ui::Align::Client);
    grdItens->setDataSource(DS_Item_Pedido);
    const std::pair<const char*, const char*> colunas[] = {{"CODIGO_PRODUTO", "Produto"}, {"NOME", "Descrição"},
                                                           {"QUANTIDADE", "Quantidade"}, {"TIPO_UNIDADE_MEDIDA", "Und"},
                                                           {"VALOR_UNITARIO", "Unitário"}, {"VALOR_TOTAL", "Total"}};
    for (const auto& [campo, titulo] : colunas)
        grdItens->addColumn(QLatin1String(campo), QString::fromUtf8(titulo))->setReadOnly(true);
}

void TF_DevolucaoDigitacaoPedido::abrirItens()
{
    Q_Item_Pedido->close();
    Q_Item_Pedido->paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setValue(pedido().fieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).value());
    Q_Item_Pedido->open();
}

bool TF_DevolucaoDigitacaoPedido::possuiItens() const
{
    if (!Q_Item_Pedido->active())
        return false;
    // what is stored decides, not what the grid last read
    const_cast<db::Query*>(Q_Item_Pedido)->close();
    const_cast<db::Query*>(Q_Item_Pedido)->open();
    return !Q_Item_Pedido->isEmpty();
}

void TF_DevolucaoDigitacaoPedido::btnAdicionaItensClick()
{
    ui::messageDlg(kItensNaoDisponivel.arg(QStringLiteral("Adiciona Itens")), ui::mtInformation, ui::mbOK);
}

void TF_DevolucaoDigitacaoPedido::btnComposicaoClick()
{
    ui::messageDlg(kItensNaoDisponivel.arg(QStringLiteral("Composição")), ui::mtInformation, ui::mbOK);
}

void TF_DevolucaoDigitacaoPedido::btnExcluiItemClick()
{
    ui::messageDlg(kItensNaoDisponivel.arg(QStringLiteral("Excluir Item")), ui::mtInformation, ui::mbOK);
}

} // namespace finance
