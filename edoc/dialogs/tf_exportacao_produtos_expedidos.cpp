/*
 * Moves the boxes shipped under one order to another order, and back, on a form with an origin and
 * a destination side. Leaving an order edit checks the order and records whether it was found
 * locally or remotely; leaving the product edit opens that side's list of boxes, and the move
 * buttons hand both lists to Transferir. The two sides share their code through Lado, which
 * carries the controls of one side. In a cancellation the callers' entries fill in the orders and
 * drive the same handlers and buttons, and FormClose leaves in finalizada whether the origin ran
 * empty.
 */
#include "edoc/dialogs/tf_exportacao_produtos_expedidos.h"
#include "edoc/dialogs/pedido_expedicao.h"
#include "frame/bases/lookup_field.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/types.h"
#include "platform/ui/edit.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/group_box.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include <stdexcept>

namespace edoc {

namespace {

// Caption shown in place of a product description when the product code is 0.
const QString kTodos = QStringLiteral("<Todos>");
// Values of link_PedidoOrigem and link_PedidoDestino. An empty link means that no order has been
// found for that side; the code that builds SQL compares with kRemoto only, so an empty link is
// handled like a local one.
const QString kLocal = QStringLiteral("LOCAL");
const QString kRemoto = QStringLiteral("REMOTO");

// Never returns, so the code after a refusal can count on valid input. The message is carried as
// UTF-8.
[[noreturn]] void erroExportacao(const QString& texto) { throw std::runtime_error(texto.toStdString()); }

// Callers read 0 in the order edit as no order, and 0 in the product edit as all products.
double valorEdit(const ui::Edit* edit) { return double(numeroPedidoEdit(edit)); }

// Goes through an integer because QString::number on a double keeps six significant digits by
// default: 12345678 would become 1.23457e+07. A fraction is cut off.
QString textoNumero(double v) { return QString::number(qint64(v)); }

// The boxes of an order's items whose product has the code (any when 0); the inspection code from the local
// production batches.
const char16_t* const kPedidoNormal = uR"sql(
    SELECT /*PRG #6174*/ 'LOCAL' TIPO, L.ID_ITEM_PEDIDO_LOTE, L.SEQUENCIAL_ITEM_PEDIDO, L.NUMERO_CAIXA,
           L.SEQUENCIAL_PRODUTO,
           SUBSTR(TO_CHAR(PL.CODIGO_PRODUTO, 'FM00000000') || ' - ' || PL.DESCRICAO, 1, 250) PRODUTO,
           L.PESO, L.DATA_PRODUCAO, L.QUANTIDADE, I.SEQUENCIAL_PRODUTO PRODUTO_PEDIDO,
           L.SEQUENCIAL_PRODUTO PRODUTO_EXPEDIDO,
           (SELECT COALESCE(MAX(T.SIF), MAX(LE.CODIGO_SIF))
              FROM TALMO_PCP.LOTE_ENTRADA LE
              LEFT JOIN TALMO_PCP.ITEM_TABELA_PCP T ON T.ID_ITEM_TABELA_PCP = LE.ID_ITEM_TABELA_PCP
             WHERE LE.NUMERO_CAIXA = L.NUMERO_CAIXA) CODIGO_SIF
      FROM TALMO_VEN.ITEM_PEDIDO_LOTE L
      JOIN TALMO_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO
      JOIN TALMO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
      LEFT JOIN TALMO_VEN.PRODUTO PL ON PL.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO
     WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
       AND (P.CODIGO_PRODUTO = :CODIGO_PRODUTO OR :CODIGO_PRODUTO = 0)
     ORDER BY L.NUMERO_CAIXA, L.ID_ITEM_PEDIDO_LOTE
    )sql";

// The order and its customer; the origin leaves invoiced orders out outside a cancellation, the destination
// always leaves out invoiced and cancelled ones.
const char16_t* const kPedidoCliente = uR"sql(
    SELECT C.RAZAO_SOCIAL, P.CODIGO_EMPRESA
      FROM TALMO_VEN.PEDIDO P
      JOIN TALMO_FIN.CLIENTE C ON C.ID_ENTIDADE = P.ID_ENTIDADE
     WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
       AND (COALESCE(P.SITUACAO, ' ') <> 'F' OR :ACEITA_FATURADO = 1)
       AND (COALESCE(P.SITUACAO, ' ') <> 'C' OR :ACEITA_CANCELADO = 1)
    )sql";

// The items of the order whose product has the code (any when 0).
const char16_t* const kItemOrigem = uR"sql(
    SELECT PR.DESCRICAO, I.SEQUENCIAL_ITEM_PEDIDO
      FROM TALMO_VEN.ITEM_PEDIDO I
      JOIN TALMO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
     WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
       AND (PR.CODIGO_PRODUTO = :CODIGO_PRODUTO OR :CODIGO_PRODUTO = 0)
     ORDER BY I.SEQUENCIAL_ITEM_PEDIDO
    )sql";
// The destination's: the order with its items, found also without items.
const char16_t* const kItemDestino = uR"sql(
    SELECT PR.DESCRICAO, I.SEQUENCIAL_ITEM_PEDIDO
      FROM TALMO_VEN.PEDIDO P
      LEFT JOIN TALMO_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO
      LEFT JOIN TALMO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
     WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
       AND (PR.CODIGO_PRODUTO = :CODIGO_PRODUTO OR :CODIGO_PRODUTO = 0)
     ORDER BY I.SEQUENCIAL_ITEM_PEDIDO
    )sql";

// The products of the order's items.
const char16_t* const kProdutosPedido = uR"sql(
    SELECT PR.CODIGO_PRODUTO, PR.DESCRICAO
      FROM TALMO_VEN.ITEM_PEDIDO I
      JOIN TALMO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
     WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
     ORDER BY I.SEQUENCIAL_ITEM_PEDIDO
    )sql";

// Lists the boxes of one order, locally or remotely. A codigo of 0 switches the product filter
// off. Closing and opening fire the query's handlers, so the move buttons follow without a call
// here.
void abrirLista(db::Query& q, const QString& link, double pedido, double codigo)
{
    q.close();
    const QString texto = db::sqlText(kPedidoNormal);
    q.setSql(link == kRemoto ? sqlRemoto(texto) : texto);
    q.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setValue(qint64(pedido));
    q.paramByName(QStringLiteral("CODIGO_PRODUTO")).setValue(qint64(codigo));
    q.open();
}

// Both sides use the same grid, so a box looks the same before and after a move. The column names
// must match those selected by kPedidoNormal. Editing is off, and several rows can be marked
// because the single-arrow buttons move the selected boxes.
ui::GridView* gradeCaixas(ui::Control* pai, const QString& nome, db::DataSource* ds)
{
    auto* g = new ui::GridView(pai, nome);
    g->setAlign(ui::Align::Client);
    g->setDataSource(ds);
    g->setMultiSelect(true);
    g->setEditing(false);
    g->addColumn(QStringLiteral("NUMERO_CAIXA"), QStringLiteral("Número Caixa"));
    g->addColumn(QStringLiteral("PRODUTO"), QStringLiteral("Produto"))->setWidth(200);
    g->addColumn(QStringLiteral("DATA_PRODUCAO"), QStringLiteral("Data Produção"));
    g->addColumn(QStringLiteral("PESO"), QStringLiteral("Peso"));
    g->addColumn(QStringLiteral("QUANTIDADE"), QStringLiteral("Qtde"));
    g->addColumn(QStringLiteral("CODIGO_SIF"), QStringLiteral("SIF"));
    g->addColumn(QStringLiteral("ID_ITEM_PEDIDO_LOTE"), QStringLiteral("Seq Item Lote"));
    return g;
}

} // namespace

// What the handlers of one side need.
struct TF_ExportacaoProdutosExpedidos::Lado {
    // Also picks what is not in this struct: the link, the previous order number, the chosen item,
    // the SQL and the messages of the side.
    bool ehOrigem;
    ui::Edit* pedido;
    ui::Label* cliente;
    ui::Edit* item;
    ui::Label* descricao;
    ui::SpeedButton* pesquisaItem;
    // The side's list of boxes, closed when its order changes and opened again by sairItem.
    db::Query* lista;
};

TF_ExportacaoProdutosExpedidos::Lado TF_ExportacaoProdutosExpedidos::origem() const
{
    // The values are matched by position with the fields of Lado. Two edits and two labels are
    // among them, so a swapped pair would still compile and make the handlers work on the wrong
    // control.
    return {true, nedtPedOrigem, lblPedidoOrigem, Edt_ItemOrigem, lb_ItemOrigem, btnPesquisaItemOrigem, Q_Origem};
}

TF_ExportacaoProdutosExpedidos::Lado TF_ExportacaoProdutosExpedidos::destino() const
{
    return {false, nedtPedDestino, lblPedidoDestino, Edt_ItemDestino, Lb_ItemDestino, btnPesquisaItemDestino, Q_Destino};
}

// Builds the queries and sources first, since the grids are bound to them, then the two sides with
// the buttons, and connects the control handlers last, when every control they use exists.
TF_ExportacaoProdutosExpedidos::TF_ExportacaoProdutosExpedidos(ui::Form* owner)
    : frame::TF_Single_Form(owner, QStringLiteral("F_ExportacaoProdutosExpedidos"))
{
    setCaption(QStringLiteral("Exportação de Produtos Expedidos"));
    maximize();
    Q_Origem = add(new db::Query(QStringLiteral("Q_Origem")));
    Q_Destino = add(new db::Query(QStringLiteral("Q_Destino")));
    DS_Origem = add(new db::DataSource(QStringLiteral("DS_Origem")));
    DS_Destino = add(new db::DataSource(QStringLiteral("DS_Destino")));
    DS_Origem->setDataSet(Q_Origem);
    DS_Destino->setDataSet(Q_Destino);
    // Opening, scrolling and closing are all followed, because each can change which moves are
    // possible. These handlers reach the buttons, so no list may be opened before the constructor
    // has created them.
    Q_Origem->afterOpen = [this](db::Dataset&) { Q_OrigemAfterOpen(); };
    Q_Destino->afterOpen = [this](db::Dataset&) { Q_DestinoAfterOpen(); };
    Q_Origem->afterScroll = [this](db::Dataset&) { Q_OrigemAfterScroll(); };
    Q_Destino->afterScroll = [this](db::Dataset&) { Q_DestinoAfterScroll(); };
    Q_Origem->afterClose = [this](db::Dataset&) { estadoBotoes(); };
    Q_Destino->afterClose = [this](db::Dataset&) { estadoBotoes(); };

    auto* corpo = new ui::Panel(this, QStringLiteral("pnlCorpo"));
    corpo->setAlign(ui::Align::Client);
    corpo->setBevelOuter(ui::Bevel::None);
    corpo->setFlow(ui::Flow::Horizontal);

    // Builds one side and hands its controls back through the reference parameters, so the members
    // are set by this call. The suffix keeps the control names of the two sides apart.
    const auto lado = [&](const char* grupo, const QString& titulo, const char* painel, ui::Edit*& pedido,
                          ui::SpeedButton*& pesquisaPedido, ui::Label*& cliente, ui::Edit*& item,
                          ui::SpeedButton*& pesquisaItem, ui::Label*& descricao, ui::Panel*& pnl, const char* sufixo) {
        auto* g = new ui::GroupBox(corpo, QLatin1String(grupo), titulo);
        g->setAlign(ui::Align::Client);
        pnl = new ui::Panel(g, QLatin1String(painel));
        pnl->setAlign(ui::Align::Top);
        pnl->setBevelOuter(ui::Bevel::None);
        new ui::Label(pnl, QStringLiteral("lblPedido") + QLatin1String(sufixo), QStringLiteral("Pedido"));
        pedido = new ui::Edit(pnl, QStringLiteral("nedtPed") + QLatin1String(sufixo));
        pedido->setKeyFilter(ui::KeyFilter::Digits);
        pedido->setWidth(90);
        pesquisaPedido = new ui::SpeedButton(pnl, QStringLiteral("btnPesquisaPed") + QLatin1String(sufixo), QStringLiteral("..."));
        cliente = new ui::Label(pnl, QStringLiteral("lblPedido") + QLatin1String(sufixo) + QStringLiteral("Cliente"), QStringLiteral("-"));
        pnl->addSpace();
        pnl->newRow();
        new ui::Label(pnl, QStringLiteral("lblItem") + QLatin1String(sufixo), QStringLiteral("Produto"));
        item = new ui::Edit(pnl, QStringLiteral("Edt_Item") + QLatin1String(sufixo));
        item->setKeyFilter(ui::KeyFilter::Digits);
        item->setWidth(90);
        // Starts at all products, in step with the kTodos caption below.
        item->setText(QStringLiteral("0"));
        pesquisaItem = new ui::SpeedButton(pnl, QStringLiteral("btnPesquisaItem") + QLatin1String(sufixo), QStringLiteral("..."));
        descricao = new ui::Label(pnl, QStringLiteral("lb_Item") + QLatin1String(sufixo), kTodos);
        pnl->addSpace();
        return g;
    };
    gbOrigem = lado("gbOrigem", QStringLiteral(" Origem "), "pnlOrigem", nedtPedOrigem, btnPesquisaPedOrigem,
                    lblPedidoOrigem, Edt_ItemOrigem, btnPesquisaItemOrigem, lb_ItemOrigem, pnlOrigem, "Origem");
    // The customer label was created as lblPedidoOrigemCliente; here it takes the name of its
    // member.
    lblPedidoOrigem->setName(QStringLiteral("lblPedidoOrigem"));
    grdOrigem = gradeCaixas(gbOrigem, QStringLiteral("grdOrigem"), DS_Origem);

    auto* botoes = new ui::Panel(corpo, QStringLiteral("pnlBotoes"));
    botoes->setBevelOuter(ui::Bevel::None);
    botoes->setFlow(ui::Flow::Vertical);
    botoes->setWidth(50);
    botoes->setAlign(ui::Align::Left);
    // The buttons start disabled, as both lists are still closed; estadoBotoes enables them later.
    // The hints go through fromUtf8, so they may hold accented letters.
    const auto botao = [botoes](const char* nome, const char* texto, const char* dica) {
        auto* b = new ui::SpeedButton(botoes, QLatin1String(nome), QLatin1String(texto));
        b->setHint(QString::fromUtf8(dica));
        b->setEnabled(false);
        return b;
    };
    botoes->addSpace();
    btnOrigemDestino = botao("btnOrigemDestino", ">", "Insere o registro selecionado");
    btnOrigemDestinoTodos = botao("btnOrigemDestinoTodos", ">>", "Insere todos registros");
    btnDestinoOrigem = botao("btnDestinoOrigem", "<", "Retorna o registro selecionado");
    btnDestinoOrigemTodos = botao("btnDestinoOrigemTodos", "<<", "Retorna todos registros");
    botoes->addSpace();

    gbDestino = lado("gbDestino", QStringLiteral(" Destino "), "pnlDestino", nedtPedDestino, btnPesquisaPedDestino,
                     lblPedidoDestino, Edt_ItemDestino, btnPesquisaItemDestino, Lb_ItemDestino, pnlDestino, "Destino");
    lblPedidoDestino->setName(QStringLiteral("lblPedidoDestino"));
    // The builder produced lb_ItemDestino; the member is written with a capital L.
    Lb_ItemDestino->setName(QStringLiteral("Lb_ItemDestino"));
    grdDestino = gradeCaixas(gbDestino, QStringLiteral("grdDestino"), DS_Destino);

    nedtPedOrigem->onExit = [this] { nedtPedOrigemExit(); };
    nedtPedDestino->onExit = [this] { nedtPedDestinoExit(); };
    Edt_ItemOrigem->onExit = [this] { Edt_ItemOrigemExit(); };
    Edt_ItemDestino->onExit = [this] { Edt_ItemDestinoExit(); };
    // The button pointer is captured by value because the key handler outlives this constructor.
    const auto f3 = [](ui::Edit* e, ui::SpeedButton* b) {
        e->onKeyDown = [b](int& key, ui::ShiftState) { frame::runSearchOnF3(key, b); };
    };
    f3(nedtPedOrigem, btnPesquisaPedOrigem);
    f3(nedtPedDestino, btnPesquisaPedDestino);
    f3(Edt_ItemOrigem, btnPesquisaItemOrigem);
    f3(Edt_ItemDestino, btnPesquisaItemDestino);
    btnPesquisaPedOrigem->onClick = [this] { btnPesquisaPedOrigemClick(); };
    btnPesquisaPedDestino->onClick = [this] { btnPesquisaPedDestinoClick(); };
    btnPesquisaItemOrigem->onClick = [this] { btnPesquisaItemOrigemClick(); };
    btnPesquisaItemDestino->onClick = [this] { btnPesquisaItemDestinoClick(); };
    btnOrigemDestino->onClick = [this] { btnOrigemDestinoClick(); };
    btnOrigemDestinoTodos->onClick = [this] { btnOrigemDestinoTodosClick(); };
    btnDestinoOrigem->onClick = [this] { btnDestinoOrigemClick(); };
    btnDestinoOrigemTodos->onClick = [this] { btnDestinoOrigemTodosClick(); };
    // The close action is ignored: FormClose only works out the result and does not prevent the
    // closing.
    onClose = [this](ui::CloseAction&) { FormClose(); };
}

// The handlers call estadoBotoes, which uses the button pointers. Clearing them here keeps a list
// that is closed later in the destruction from reaching controls that no longer exist.
TF_ExportacaoProdutosExpedidos::~TF_ExportacaoProdutosExpedidos()
{
    // The lists close after the buttons are gone.
    for (db::Query* q : {Q_Origem, Q_Destino})
        q->afterOpen = q->afterScroll = q->afterClose = nullptr;
}

bool TF_ExportacaoProdutosExpedidos::visivel() const { return isVisible(); }

// Only fills the edit. The order is looked up when its exit handler runs, from FormShow or
// sairPedidoOrigem.
void TF_ExportacaoProdutosExpedidos::setPedidoOrigem(double pedido) { nedtPedOrigem->setText(textoNumero(pedido)); }

void TF_ExportacaoProdutosExpedidos::setPedidoDestino(double pedido) { nedtPedDestino->setText(textoNumero(pedido)); }

// ---- lists and buttons

void TF_ExportacaoProdutosExpedidos::estadoBotoes()
{
    // A move needs both lists open and at least one box on the giving side; the receiving side may
    // be empty. With 3 boxes in the origin and an open but empty destination, only > and >> are
    // enabled.
    const bool origemAberta = Q_Origem->active(), destinoAberta = Q_Destino->active();
    const bool paraDestino = origemAberta && !Q_Origem->isEmpty() && destinoAberta;
    const bool paraOrigem = destinoAberta && !Q_Destino->isEmpty() && origemAberta;
    btnOrigemDestino->setEnabled(paraDestino);
    btnOrigemDestinoTodos->setEnabled(paraDestino);
    btnDestinoOrigem->setEnabled(paraOrigem);
    btnDestinoOrigemTodos->setEnabled(paraOrigem);
}

void TF_ExportacaoProdutosExpedidos::Q_OrigemAfterOpen()
{
    Q_Origem->fieldByName(QStringLiteral("PESO")).displayFormat = QStringLiteral("##,###,##0.0");
    estadoBotoes();
}

void TF_ExportacaoProdutosExpedidos::Q_DestinoAfterOpen()
{
    Q_Destino->fieldByName(QStringLiteral("PESO")).displayFormat = QStringLiteral("##,###,##0.0");
    estadoBotoes();
}

// ---- order and item edits

void TF_ExportacaoProdutosExpedidos::nedtPedOrigemExit() { sairPedido(origem()); }

void TF_ExportacaoProdutosExpedidos::nedtPedDestinoExit() { sairPedido(destino()); }

// Checks the order typed on one side and shows its customer. The lookup is skipped when the number
// equals the last accepted one, so leaving the edit again without a change keeps the open list. A
// refusal throws, and the caller's next steps do not run.
void TF_ExportacaoProdutosExpedidos::sairPedido(const Lado& lado)
{
    const double chave = valorEdit(lado.pedido);
    double& antigo = lado.ehOrigem ? pedidoOrigemAntigo : pedidoDestinoAntigo;
    QString& link = lado.ehOrigem ? link_PedidoOrigem : link_PedidoDestino;
    // The focus returns to the edit only on a visible form, because the undo runs these checks
    // without showing it. The throw comes last, after the focus is set.
    const auto recusar = [&](const QString& texto) {
        if (visivel() && lado.pedido->canFocus())
            lado.pedido->setFocus();
        erroExportacao(texto);
    };
    if (chave == 0) {
        lado.cliente->setCaption(QStringLiteral("-"));
    } else if (chave != antigo) {
        // Done before the lookup, so that a refused number does not leave the boxes of the
        // previous order on screen or its link in use.
        lado.lista->close();
        link.clear();
        db::Query q(QStringLiteral("Q_Pedido"));
        // Runs the same SQL locally or remotely on the shared q. The last search stays open, and
        // the customer's name is read from it further down.
        const auto procurar = [&](bool remoto) {
            q.close();
            const QString texto = db::sqlText(kPedidoCliente);
            q.setSql(remoto ? sqlRemoto(texto) : texto);
            q.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setValue(qint64(chave));
            // the destination leaves cancelled orders out too; the origin takes invoiced ones in a cancellation
            // and in a return (whose order was invoiced)
            q.paramByName(QStringLiteral("ACEITA_FATURADO")).setAsInteger(lado.ehOrigem && aceitaOrigemFaturada() ? 1 : 0);
            // The origin accepts a cancelled order at all times, the destination at none.
            q.paramByName(QStringLiteral("ACEITA_CANCELADO")).setAsInteger(lado.ehOrigem ? 1 : 0);
            q.open();
            return !q.isEmpty();
        };
        // The local search goes first. The remote one runs only when it finds nothing and
        // ligacaoMaster() allows it, so an order present in both places is taken as local.
        if (procurar(false))
            link = kLocal;
        else if (ligacaoMaster() && procurar(true))
            link = kRemoto;
        if (link.isEmpty()) {
            lado.cliente->setCaption(QString());
            recusar(lado.ehOrigem ? QStringLiteral("Pedido Inexistente ou já Faturado!")
                                  : QStringLiteral("Pedido Inexistente, Cancelado ou já Faturado!"));
        }
        lado.cliente->setCaption(q.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString());
    }
    // Both keys typed and equal (two empty edits are not the same order).
    if (!lado.ehOrigem && chave > 0 && chave == valorEdit(nedtPedOrigem))
        recusar(QStringLiteral("Pedido de Origem e Destino iguais, verifique!"));
    // Reached only when no check refused the number. A refused one is not remembered, so it is
    // looked up again at the next exit.
    antigo = chave;
}

void TF_ExportacaoProdutosExpedidos::Edt_ItemOrigemExit() { sairItem(origem()); }

void TF_ExportacaoProdutosExpedidos::Edt_ItemDestinoExit() { sairItem(destino()); }

// Checks the product typed on one side, records the order item it belongs to and opens the list of
// boxes. The order must have been entered first; without it there is nothing to search and the
// method returns silently.
void TF_ExportacaoProdutosExpedidos::sairItem(const Lado& lado)
{
    const double pedido = valorEdit(lado.pedido);
    if (pedido == 0)
        return;
    const double codigo = valorEdit(lado.item);
    // A reference, so the assignments below change the member. The move buttons pass it to
    // Transferir as the receiving item.
    double& escolhido = lado.ehOrigem ? nSeqItemPedidoOrigem : nSeqItemPedidoDestino;
    const auto recusar = [&](const QString& texto) {
        lado.descricao->setCaption(QString());
        if (visivel() && lado.item->canFocus())
            lado.item->setFocus();
        erroExportacao(texto);
    };
    // Searches on its own, locally and then remotely, and does not rely on the link that
    // sairPedido stored.
    db::Query q(lado.ehOrigem ? QStringLiteral("Q_Item_Pedido_Origem") : QStringLiteral("Q_Item_Pedido_Destino_Busca"));
    const auto procurar = [&](bool remoto) {
        q.close();
        // With code 0 the destination is found even when its order has no items yet, through the
        // outer joins, while an origin without items is refused. With a product code, both sides
        // need an item with that product.
        const QString texto = db::sqlText(lado.ehOrigem ? kItemOrigem : kItemDestino);
        q.setSql(remoto ? sqlRemoto(texto) : texto);
        q.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setValue(qint64(pedido));
        q.paramByName(QStringLiteral("CODIGO_PRODUTO")).setValue(qint64(codigo));
        q.open();
        return !q.isEmpty();
    };
    bool remoto = false;
    if (!procurar(false)) {
        remoto = true;
        // Here remoto is already true, so if the second search succeeds the checks and the list
        // below also use the remote side; otherwise recusar throws.
        if (!ligacaoMaster() || !procurar(true))
            recusar(QStringLiteral("Item Pedido inexistente!"));
    }
    // The rows come ordered by item number, so when the order holds the product in two items, say
    // 10 and 14, the item recorded is 10.
    if (codigo != 0) {
        lado.descricao->setCaption(q.fieldByName(QStringLiteral("DESCRICAO")).asString());
        escolhido = q.fieldByName(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO")).asFloat();
    } else {
        // All products at once are allowed only for an origin without composite or similar
        // products. Those orders must go through the branch above, one product code at a time.
        if (lado.ehOrigem && pedidoPossuiComposto(pedido, remoto))
            recusar(QStringLiteral("O Pedido Origem possui itens com produto composto! É necessário transferir item a item!"));
        if (lado.ehOrigem && pedidoPossuiSimilar(pedido, remoto))
            recusar(QStringLiteral("O Pedido Origem possui itens com produto similar! É necessário transferir item a item!"));
        lado.descricao->setCaption(kTodos);
        // 0 stands for no particular item, as all products are listed.
        escolhido = 0;
    }
    // Opened only after the checks, so a refused product leaves the list as it was.
    abrirLista(*lado.lista, remoto ? kRemoto : kLocal, pedido, codigo);
    if (lado.ehOrigem && visivel() && nedtPedDestino->canFocus())
        nedtPedDestino->setFocus();
}

// ---- searches

void TF_ExportacaoProdutosExpedidos::pesquisarPedido(const Lado& lado)
{
    // The search window is shared and may not exist; a message is better here than a null pointer
    // used further down.
    if (!frame::F_PesquisaGlobal5)
        erroExportacao(QStringLiteral("A janela TF_PesquisaGlobal5 não está disponível."));
    lado.pedido->setFocus();
    QString sql = QStringLiteral("SELECT p.sequencial_pedido \"Pedido\", ");
    // The extra column moves Cliente from third to fourth place, which the 4 or 3 passed to Open
    // below has to follow.
    if (lado.ehOrigem)
        sql += QStringLiteral("p.numero_pedido \"Nr. Pedido\", ");
    sql += QStringLiteral("p.data_emissao \"Data Emissão\", c.razao_social \"Cliente\""
                          " FROM talmo_ven.pedido p JOIN talmo_fin.cliente c ON c.id_entidade = p.id_entidade"
                          " WHERE (COALESCE(p.situacao, ' ') <> 'F' OR :ACEITA_FATURADO = 1)"
                          " ORDER BY p.sequencial_pedido DESC");
    db::Params params;
    params.add(db::Param(QStringLiteral("ACEITA_FATURADO")));
    params.paramByName(QStringLiteral("ACEITA_FATURADO")).setAsInteger(lado.ehOrigem && aceitaOrigemFaturada() ? 1 : 0);
    const QVariant v = frame::F_PesquisaGlobal5->Open(sql, 1, lado.ehOrigem ? 4 : 3, 3, frame::pgWordSearch, QString(), &params);
    // No order was chosen, so the edit and its list stay untouched.
    if (db::isNull(v))
        return;
    lado.pedido->setText(v.toString());
    // Run directly, so the chosen order is checked at once and not only when the user leaves the
    // edit. The search leaves out invoiced orders only; sairPedido applies the full rule,
    // cancelled orders included.
    sairPedido(lado);
}

void TF_ExportacaoProdutosExpedidos::pesquisarItem(const Lado& lado)
{
    if (!frame::F_PesquisaGlobal5)
        erroExportacao(QStringLiteral("A janela TF_PesquisaGlobal5 não está disponível."));
    lado.item->setFocus();
    const QString sql = QStringLiteral(
        "SELECT p.codigo_produto \"Produto\", p.descricao \"Descrição\""
        " FROM talmo_ven.item_pedido i JOIN talmo_ven.produto p ON p.sequencial_produto = i.sequencial_produto"
        " WHERE i.sequencial_pedido = :SEQUENCIAL_PEDIDO ORDER BY p.descricao");
    db::Params params;
    params.add(db::Param(QStringLiteral("SEQUENCIAL_PEDIDO")));
    // The search offers only products of the order typed on this side, so the order has to be
    // filled in first.
    params.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setValue(qint64(valorEdit(lado.pedido)));
    const QVariant v = frame::F_PesquisaGlobal5->Open(sql, 1, 2, 3, frame::pgWordSearch, QString(), &params);
    if (db::isNull(v))
        return;
    lado.item->setText(v.toString());
    // Same route as a typed code: the product is checked and the list opened without waiting for
    // the exit.
    sairItem(lado);
}

void TF_ExportacaoProdutosExpedidos::btnPesquisaPedOrigemClick() { pesquisarPedido(origem()); }
void TF_ExportacaoProdutosExpedidos::btnPesquisaPedDestinoClick() { pesquisarPedido(destino()); }
void TF_ExportacaoProdutosExpedidos::btnPesquisaItemOrigemClick() { pesquisarItem(origem()); }
void TF_ExportacaoProdutosExpedidos::btnPesquisaItemDestinoClick() { pesquisarItem(destino()); }

// ---- move buttons

bool TF_ExportacaoProdutosExpedidos::confirmar(bool todos) const
{
    // In a cancellation FormShow and the undo press the double-arrow buttons themselves, and a
    // question would interrupt them. Moves of selected boxes still ask.
    if (todos && executandoCancelamentoNFe)
        return true;
    const QString texto = todos ? QStringLiteral("Deseja transferir todas caixas e atualizar as quantidades dos itens de "
                                                 "pedido origem/destino ?")
                                : QStringLiteral("Deseja transferir as caixas selecionadas e atualizar as quantidades dos "
                                                 "itens de pedido origem/destino ?");
    return ui::messageBox(texto, QStringLiteral(".:: Confirmação ::."), ui::mtConfirmation, ui::mbYesNo) == ui::mrYes;
}

void TF_ExportacaoProdutosExpedidos::btnOrigemDestinoClick()
{
    // nTodos tells the kind of move: 0 for selected boxes, 1 for all from origin to destination, 2
    // for all back. It is set before the question, so it holds the last button pressed even when
    // the user answers no.
    nTodos = 0;
    if (confirmar(false))
        Transferir(grdOrigem, Q_Origem, Q_Destino, false, link_PedidoOrigem, link_PedidoDestino, nSeqItemPedidoDestino,
                   valorEdit(nedtPedDestino), valorEdit(nedtPedOrigem));
}

void TF_ExportacaoProdutosExpedidos::btnOrigemDestinoTodosClick()
{
    nTodos = 1;
    if (confirmar(true))
        Transferir(grdOrigem, Q_Origem, Q_Destino, true, link_PedidoOrigem, link_PedidoDestino, nSeqItemPedidoDestino,
                   valorEdit(nedtPedDestino), valorEdit(nedtPedOrigem));
}

void TF_ExportacaoProdutosExpedidos::btnDestinoOrigemClick()
{
    nTodos = 0;
    // Same call as the forward move with the sides exchanged: giving grid and list first, then the
    // receiving list, both links in the same order, and the receiving item and order before the
    // giving order.
    if (confirmar(false))
        Transferir(grdDestino, Q_Destino, Q_Origem, false, link_PedidoDestino, link_PedidoOrigem, nSeqItemPedidoOrigem,
                   valorEdit(nedtPedOrigem), valorEdit(nedtPedDestino));
}

void TF_ExportacaoProdutosExpedidos::btnDestinoOrigemTodosClick()
{
    nTodos = 2;
    if (confirmar(true))
        Transferir(grdDestino, Q_Destino, Q_Origem, true, link_PedidoDestino, link_PedidoOrigem, nSeqItemPedidoOrigem,
                   valorEdit(nedtPedOrigem), valorEdit(nedtPedDestino));
}

// ---- show, close and the callers' entries

void TF_ExportacaoProdutosExpedidos::FormShow()
{
    TF_Single_Form::FormShow();
    for (ui::SpeedButton* b : {btnOrigemDestino, btnOrigemDestinoTodos, btnDestinoOrigem, btnDestinoOrigemTodos})
        b->setEnabled(false);
    // Orders filled in by a caller are checked and then locked. A refusal throws before the edit
    // is disabled.
    if (valorEdit(nedtPedOrigem) != 0) {
        nedtPedOrigemExit();
        nedtPedOrigem->setEnabled(false);
    }
    if (valorEdit(nedtPedDestino) != 0) {
        nedtPedDestinoExit();
        nedtPedDestino->setEnabled(false);
    }
    // The automatic part below is for a cancellation that moves forward. The normal use ends here,
    // and so does the undo, which presses its own button afterwards.
    if (!executandoCancelamentoNFe || vDesfazerTransferenciaPedido)
        return;
    if (!vSimilarComposicao) {
        Edt_ItemOrigem->setEnabled(true);
        Edt_ItemOrigemExit();
        // estadoBotoes keeps this button disabled while the destination list is closed, and that
        // list is opened only after the move. It is therefore enabled by hand before the click.
        btnOrigemDestinoTodos->setEnabled(true);
        if (Q_Origem->active() && !Q_Origem->isEmpty())
            btnOrigemDestinoTodos->click();
        Edt_ItemDestino->setEnabled(true);
        // Opened after the move, so the destination list already reads the boxes it received.
        Edt_ItemDestinoExit();
    }
    // Item by item only for an origin with composite or similar products.
    for (ui::Control* c : std::initializer_list<ui::Control*>{nedtPedOrigem, nedtPedDestino, Edt_ItemOrigem, Edt_ItemDestino,
                                                              pnlOrigem, pnlDestino, btnDestinoOrigemTodos, btnDestinoOrigem,
                                                              btnOrigemDestinoTodos, btnPesquisaItemOrigem,
                                                              btnPesquisaItemDestino})
        c->setEnabled(vSimilarComposicao);
    // The orders of a cancellation are given by the caller, so they cannot be searched for even
    // when the rest stays enabled.
    btnPesquisaPedOrigem->setEnabled(false);
    btnPesquisaPedDestino->setEnabled(false);
}

void TF_ExportacaoProdutosExpedidos::FormClose()
{
    // Stays false outside a cancellation. In one, it becomes true only when the origin has no
    // boxes left.
    finalizada = false;
    const double pedido = valorEdit(nedtPedOrigem);
    if (!executandoCancelamentoNFe || pedido <= 0)
        return;
    // sairItem refuses code 0 for an origin with composite or similar products, so what remains is
    // checked product by product through the same edit and handler.
    if (vSimilarComposicao) {
        db::Query produtos(QStringLiteral("Q_ProdutosOrigem"));
        const QString texto = db::sqlText(kProdutosPedido);
        produtos.setSql(link_PedidoOrigem == kRemoto ? sqlRemoto(texto) : texto);
        produtos.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setValue(qint64(pedido));
        produtos.open();
        // Starts true only if the order has products, and one product with boxes left turns it
        // false for good. With three products holding 0, 2 and 0 boxes the result is false; an
        // order without items also gives false.
        bool vazio = !produtos.isEmpty();
        for (produtos.first(); !produtos.eof(); produtos.next()) {
            Edt_ItemOrigem->setText(produtos.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString());
            Edt_ItemOrigemExit();
            vazio = vazio && Q_Origem->isEmpty();
        }
        finalizada = vazio;
    } else {
        // Code 0 lists the boxes of all products at once, directly and without the checks of
        // sairItem.
        abrirLista(*Q_Origem, link_PedidoOrigem, pedido, 0);
        finalizada = Q_Origem->isEmpty();
    }
}

// Entry for a cancellation: fills in both orders with all products and shows the form, where
// FormShow does the rest. When either order is 0 nothing is changed or shown.
void TF_ExportacaoProdutosExpedidos::SetarPedidoOrigemDestino(double AOrigem, double ADestino)
{
    if (AOrigem == 0 || ADestino == 0)
        return;
    executandoCancelamentoNFe = true;
    vSimilarComposicao = false;
    nedtPedOrigem->setText(textoNumero(AOrigem));
    nedtPedDestino->setText(textoNumero(ADestino));
    Edt_ItemOrigem->setText(QStringLiteral("0"));
    Edt_ItemDestino->setText(QStringLiteral("0"));
    // Must be known before showModal, because FormShow chooses by it between moving everything at
    // once and leaving the choice to the user.
    vSimilarComposicao = pedidoPossuiComposto(AOrigem) || pedidoPossuiSimilar(AOrigem);
    if (!vDesfazerTransferenciaPedido)
        showModal();
}

// Sends the boxes of the destination back to the origin without showing the form. The result tells
// the caller whether the cancellation may go on; with either order 0 there is nothing to undo and
// it is true.
bool TF_ExportacaoProdutosExpedidos::DesfazerTransferenciaPedidoOrigemDestino(double AOrigem, double ADestino)
{
    if (AOrigem == 0 || ADestino == 0)
        return true;
    // Set before SetarPedidoOrigemDestino, which then only prepares the edits and skips showModal.
    vDesfazerTransferenciaPedido = true;
    executandoCancelamentoNFe = true;
    SetarPedidoOrigemDestino(AOrigem, ADestino);
    // An earlier FormShow may have left these edits disabled.
    for (ui::Edit* e : {nedtPedOrigem, nedtPedDestino, Edt_ItemOrigem, Edt_ItemDestino})
        e->setEnabled(true);
    nedtPedOrigem->setText(textoNumero(AOrigem));
    nedtPedDestino->setText(textoNumero(ADestino));
    Edt_ItemOrigem->setText(QStringLiteral("0"));
    Edt_ItemDestino->setText(QStringLiteral("0"));
    // Called directly to look up both orders and set their links, which the queries and the move
    // below use. It returns early because of the undo flag.
    FormShow();
    // Such orders are not moved automatically. The user has to send the boxes back item by item,
    // so here the code only checks that none remain; a single box left in the destination stops
    // the cancellation.
    if (vSimilarComposicao) {
        db::Query restam(QStringLiteral("Q_RestamCaixas"));
        const QString texto = db::sqlText(uR"sql(
            SELECT 1
              FROM TALMO_VEN.ITEM_PEDIDO_LOTE L
              JOIN TALMO_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO
             WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
            )sql");
        restam.setSql(link_PedidoDestino == kRemoto ? sqlRemoto(texto) : texto);
        restam.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setValue(qint64(ADestino));
        restam.open();
        if (!restam.isEmpty()) {
            ui::messageDlg(QStringLiteral("Não é possível prosseguir com o Cancelamento porque restaram itens da expedição "
                                          "pra serem transferidos para o Pedido de Destino! Por favor, clique novamente em "
                                          "\"Transferência Expedição\" de todos os Pedidos de Destino"),
                           ui::mtWarning, ui::mbOK);
            return false;
        }
        return true;
    }
    Edt_ItemOrigem->setEnabled(true);
    Edt_ItemDestino->setEnabled(true);
    // Opens both lists for the move back. The order lookups in FormShow do not open them.
    Edt_ItemOrigemExit();
    Edt_ItemDestinoExit();
    // Enabled by hand because estadoBotoes disables it when the destination has no boxes. The
    // click asks nothing, as the cancellation flag is set.
    btnDestinoOrigemTodos->setEnabled(true);
    btnDestinoOrigemTodos->click();
    return true;
}

// For callers that filled the edit by code. The order goes first, because the product check reads
// its number and opens the list for it.
void TF_ExportacaoProdutosExpedidos::sairPedidoOrigem()
{
    nedtPedOrigemExit();
    Edt_ItemOrigemExit();
}

// The origin should be filled in before this call, since the destination is compared with it to
// refuse equal orders.
void TF_ExportacaoProdutosExpedidos::sairPedidoDestino()
{
    nedtPedDestinoExit();
    Edt_ItemDestinoExit();
}

void TF_ExportacaoProdutosExpedidos::mostrarEOcultar()
{
    show();
    hide();
}

} // namespace edoc
