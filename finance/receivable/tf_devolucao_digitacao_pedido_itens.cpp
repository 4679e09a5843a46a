// The "&Produtos" tab of the return order entry: the order's items, their buttons and the grid's editing.
#include "finance/api/devolucao_mercadoria.h"
#include "finance/receivable/pedido_devolucao_itens.h"
#include "finance/receivable/tf_devolucao_digitacao_pedido.h"
#include "finance/receivable/tf_devolucao_mercadoria_assistente.h"
#include "frame/bases/tf_entry_grid2.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/db/data_source.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"
#include "platform/ui/abort.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_text.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"
#include "platform/ui/tab_sheet.h"
#include <algorithm>

namespace finance {

namespace {

const QString kQuantidade = QStringLiteral("QUANTIDADE");

// The grid's column of a field among the visible ones, -1 when hidden.
int colunaVisivel(const ui::DBGrid& g, const QString& campo)
{
    // The result counts visible columns only, which is what setSelectedIndex is given in
    // editaNaQuantidade. With the ten columns of montarItens all shown, QUANTIDADE is at 3; with
    // one column before it hidden, it is at 2.
    const auto vis = g.visibleColumns();
    for (std::size_t i = 0; i < vis.size(); ++i)
        if (vis[i]->fieldName() == campo)
            return int(i);
    return -1;
}

// The current item in edit state (when there is one), the grid on its "Quantidade" column.
void editaNaQuantidade(db::Query& itens, ui::DBGrid& grade)
{
    // With no items there is no row to put in edit state, but the column and the focus are still
    // set.
    if (!itens.isEmpty())
        itens.edit();
    const int coluna = colunaVisivel(grade, kQuantidade);
    if (coluna >= 0)
        grade.setSelectedIndex(coluna);
    // The focus is asked for only when the grid can take it; otherwise the selected column is kept
    // for later.
    if (grade.canFocus())
        grade.setFocus();
}

// The header posted (its checks), its updates applied and back in edit state; with the link from the return to
// the order written once.
void gravaCabecalho(TF_DevolucaoDigitacaoPedido& w, bool vincula)
{
    // A header that is not being edited has nothing to save, so the link is not written either.
    db::Query& q = w.pedido();
    if (!q.editing())
        return;
    // The header is saved before the link, so the return is tied to an order that is already
    // stored.
    w.Grava();
    if (vincula)
        VinculaPedidoRefaturado(qint64(F_DevolucaoMercadoriaAssistente->idDevolucao()),
                                qint64(F_DevolucaoMercadoriaAssistente->pedido));
    // Saving ends the edit state. It is entered again so the header controls go on working and the
    // next call does not stop at the editing() test above.
    q.edit();
}

} // namespace

// Builds the query, its events, the footer and the grid, but opens nothing: abrirItens does that
// later. DS_Peso must exist before this runs because the weight text is bound to it.
void TF_DevolucaoDigitacaoPedido::montarItens()
{
    Q_Item_Pedido = add(new db::Query(QStringLiteral("Q_Item_Pedido")));
    auto* atualizacao = add(new db::UpdateSql(QStringLiteral("UpdQ_Item_Pedido")));
    PreparaItensPedidoDevolucao(*Q_Item_Pedido, *atualizacao);
    DS_Item_Pedido = add(new db::DataSource(QStringLiteral("DS_Item_Pedido"), Q_Item_Pedido));

    // Runs on each reading of the items, so the delete button follows whether there are rows.
    // btnExcluiItem is created further down, so the query must not be opened before this method
    // ends.
    Q_Item_Pedido->afterOpen = [this](db::Dataset& d) {
        FormataItensPedidoDevolucao(d);
        btnExcluiItem->setEnabled(!d.isEmpty());
    };
    // items come from the returned ones only: a row added in the grid is refused
    Q_Item_Pedido->beforeInsert = [](db::Dataset&) { ui::abort(); };
    // The header data is collected again at each post, so a header changed since the last item
    // counts in the checks. The key, line, limit, price-table and return-type values come from the
    // window and the return, not from the header record. A refused row aborts the post, and
    // afterPost does not run.
    Q_Item_Pedido->beforePost = [this](db::Dataset& d) {
        CabecalhoItensPedido c = CabecalhoItensDoPedido(pedido());
        c.pedido = chavePedido();
        c.sequencialLinha = sequencial_linha;
        c.limiteItens = LimiteItensPedido;
        c.validaTabelaPreco = ValidaTabelaPreco();
        c.tipoDevolucao = F_DevolucaoMercadoriaAssistente->host().tipo();
        if (!ValidaItemPedidoDevolucao(d, c))
            ui::abort();
    };
    // The posted row is written first and then all rows are read again, because each one carries
    // the order's total. The item's key is taken before that, since abrirItens closes the dataset
    // d refers to; locate then uses it to return to the same item, ready for the next quantity.
    // The weight comes last, when the new values are stored.
    Q_Item_Pedido->afterPost = [this](db::Dataset& d) {
        const qint64 item = d.fieldByName(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO")).asInteger();
        Q_Item_Pedido->applyUpdates();
        Q_Item_Pedido->commitUpdates();
        abrirItens();
        Q_Item_Pedido->locate(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO"), item);
        editaNaQuantidade(*Q_Item_Pedido, *grdItens);
        abrePeso();
    };

    auto* rodape = new ui::Panel(tsProdutos, QStringLiteral("pnlRodapeItens"));
    rodape->setAlign(ui::Align::Bottom);
    rodape->setBevelOuter(ui::Bevel::None);
    btnExcluiItem = new ui::Button(rodape, QStringLiteral("btnExcluiItem"), QStringLiteral("&Excluir Item"));
    btnExcluiItem->onClick = [this] { btnExcluiItemClick(); };
    // Off until a reading of the items finds at least one row.
    btnExcluiItem->setEnabled(false);
    rodape->addSpace();
    new ui::Label(rodape, QStringLiteral("lblValorTotalPedido"), QStringLiteral("Valor Total Pedido"));
    // the items' own total, read again after every post
    txtValorTotalPedido = new ui::DBText(rodape, QStringLiteral("txtValorTotalPedido"));
    txtValorTotalPedido->setDataSource(DS_Item_Pedido);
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
    struct Coluna {
        const char* campo;
        const char* titulo;
        bool somenteLeitura;
    };
    // Read-only here means not typed into. VALOR_TOTAL is still filled by onColExit, and
    // TIPO_UNIDADE_MEDIDA is still changed by the key handler below.
    const Coluna colunas[] = {
        {"CODIGO_PRODUTO", "Produto", true},
        {"NOME", "Descrição", true},
        {"DATA_VALIDADE", "Validade", true},
        {"QUANTIDADE", "Quantidade", false},
        {"TIPO_UNIDADE_MEDIDA", "Und", true},
        {"VALOR_UNITARIO", "Unitário", false},
        {"VALOR_TOTAL", "Total", true},
        {"UNIDADE_MEDIDA_FATURAMENTO", "Unidade Faturamento", false},
        {"QUANTIDADE_FATURAMENTO", "Quantidade Faturamento", false},
        {"VALOR_UNITARIO_FATURAMENTO", "Vr. Unitário Faturamento", false},
    };
    // The titles have accents and are decoded as UTF-8; the field names are plain ASCII, so
    // Latin-1 is enough.
    for (const Coluna& c : colunas)
        grdItens->addColumn(QLatin1String(c.campo), QString::fromUtf8(c.titulo))->setReadOnly(c.somenteLeitura);
    grdItens->onTitleClick = [this](ui::GridColumn& c) { frame::OrdenaDBGridClausula(grdItens, &c); };
    // Moving through the columns keeps the current row in edit state, which onColExit and
    // onKeyPress both require before they change a field.
    grdItens->onColEnter = [this](ui::GridColumn&) {
        if (Q_Item_Pedido->active() && !Q_Item_Pedido->isEmpty() && !Q_Item_Pedido->editing())
            Q_Item_Pedido->edit();
    };
    // Leaving the quantity or the unit price works out the line total at once, so the user sees it
    // before the row is posted. Other columns leave it alone.
    grdItens->onColExit = [this](ui::GridColumn& c) {
        if ((c.fieldName() != QLatin1String("VALOR_UNITARIO") && c.fieldName() != kQuantidade) || !Q_Item_Pedido->editing())
            return;
        db::Dataset& d = *Q_Item_Pedido;
        const db::Decimal total = ValorTotalItem(d.fieldByName(QStringLiteral("TIPO_UNIDADE_MEDIDA")).asString(),
                                                 d.fieldByName(kQuantidade).asDecimal(),
                                                 d.fieldByName(QStringLiteral("PESO_BRUTO")).asDecimal(),
                                                 d.fieldByName(QStringLiteral("VALOR_UNITARIO")).asDecimal());
        db::Field& f = d.fieldByName(QStringLiteral("VALOR_TOTAL"));
        // The total is set only when it differs, so merely passing through the column does not
        // write the field. A null total is always filled, even when the result is zero.
        if (f.isNull() || f.asDecimal() != total)
            f.setAsDecimal(total);
    };
    grdItens->onKeyPress = [this](QChar& tecla) {
        const ui::GridColumn* c = grdItens->focusedColumn();
        if (!c || c->fieldName() != QLatin1String("TIPO_UNIDADE_MEDIDA") || !Q_Item_Pedido->editing())
            return;
        // A key that stands for no unit gives an empty text; the field is then kept and the key
        // goes on unchanged.
        const QString unidade = UnidadePorTecla(tecla);
        if (!unidade.isEmpty()) {
            Q_Item_Pedido->fieldByName(QStringLiteral("TIPO_UNIDADE_MEDIDA")).setValue(unidade);
            tecla = QChar(); // taken here, not a search of the grid's rows
        }
        // Pending events run before the handler returns, and they may call other handlers of this
        // window, so steps added after this should not rely on the row read above.
        ui::Application::instance().processMessages();
    };
}

// The order's key is given again on each call, and the query must be closed and opened for it to
// count. Rows are read anew from the database, so callers apply their changes first.
void TF_DevolucaoDigitacaoPedido::abrirItens()
{
    Q_Item_Pedido->close();
    Q_Item_Pedido->paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setValue(chavePedido());
    Q_Item_Pedido->open();
}

bool TF_DevolucaoDigitacaoPedido::possuiItens() const
{
    // what is stored decides, not what the grid last read
    return frame::ConexaoPrincipal()
               .exec(QStringLiteral("SELECT 1 FROM talmo_ven.item_pedido WHERE sequencial_pedido = $1"
                                    " AND sequencial_item_pedido > 0 LIMIT 1"),
                     {chavePedido()})
               .rowCount()
           > 0;
}

void TF_DevolucaoDigitacaoPedido::btnAdicionaItensClick()
{
    // The order must be stored before items are added under its key; this is also the call that
    // links the return to it.
    gravaCabecalho(*this, true);
    DevolucaoMercadoriaHost& host = F_DevolucaoMercadoriaAssistente->host();
    AdicionaItensDevolvidos(chavePedido(), host.itensDevolvidos(), host.tipo());
    abrirItens();
    abrePeso();
    editaNaQuantidade(*Q_Item_Pedido, *grdItens);
    // Turned off so the same returned items are not added twice; btnExcluiItemClick turns it on
    // again.
    btnAdicionaItens->setEnabled(false);
    btnComposicao->setEnabled(true);
}

void TF_DevolucaoDigitacaoPedido::btnComposicaoClick()
{
    if (!Q_Item_Pedido->active() || Q_Item_Pedido->isEmpty() || Q_Item_Pedido->state() == db::DatasetState::Insert)
        return;
    // The grid keeps its row in edit state, so this is a usual case. The edit is dropped, not
    // posted: the row is about to be replaced, and a post would run the item checks and read the
    // rows again.
    if (Q_Item_Pedido->state() == db::DatasetState::Edit)
        Q_Item_Pedido->cancel();
    // No link here; btnAdicionaItensClick is the one that writes it.
    gravaCabecalho(*this, false);
    // the unit of the return window's current item
    const db::Field* unidade =
        F_DevolucaoMercadoriaAssistente->host().itensDevolvidos().findField(QStringLiteral("TIPO_UNIDADE_MEDIDA"));
    // A missing unit field is passed on as an empty text. When nothing is replaced the click ends
    // here, and the rows are not read again.
    if (!SubstituiPorComposicao(*Q_Item_Pedido, unidade ? unidade->asString() : QString()))
        ui::abort();
    abrirItens();
    abrePeso();
    editaNaQuantidade(*Q_Item_Pedido, *grdItens);
}

void TF_DevolucaoDigitacaoPedido::btnExcluiItemClick()
{
    if (!Q_Item_Pedido->active() || Q_Item_Pedido->isEmpty())
        return;
    // The position is noted before the deletion, since the new reading loses it.
    const int linha = Q_Item_Pedido->recNo();
    Q_Item_Pedido->del();
    // Written at once; otherwise the reading below would bring the deleted row back.
    Q_Item_Pedido->applyUpdates();
    Q_Item_Pedido->commitUpdates();
    // every row carries the order's total: read again, on the row that took the deleted one's place
    abrirItens();
    // With three rows, deleting the first stays on 1, now the former second; deleting the third
    // gives min(3, 2) = 2, the new last row.
    if (!Q_Item_Pedido->isEmpty())
        Q_Item_Pedido->setRecNo(std::min(linha, Q_Item_Pedido->recordCount()));
    abrePeso();
    // After a deletion the returned items can be asked for again, even when other items remain.
    btnAdicionaItens->setEnabled(true);
}

} // namespace finance
