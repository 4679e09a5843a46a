/*
 * Lets the user type an order inside the merchandise-return wizard and settles what becomes of it
 * when the window closes. The order row belongs to the wizard: pedido() borrows its Q_Pedido, so
 * the wizard has to be open before this window is built and shown. FormShow loads the settings
 * that steer the searches and exit checks; leaving a header field then checks its code in the
 * database and writes names and defaults to that same row. Closing drops an order without items
 * or, once confirmed, one with unpriced items, and creates a load after a save through B_Grava.
 */
#include "finance/receivable/tf_devolucao_digitacao_pedido.h"
#include "finance/api/devolucao_mercadoria.h"
#include "finance/receivable/pedido_devolucao.h"
#include "finance/receivable/tf_devolucao_mercadoria_assistente.h"
#include "frame/bases/lookup_field.h"
#include "frame/bases/editor_saving.h"
#include "frame/routines/control_routines.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"
#include "platform/ui/abort.h"
#include "platform/ui/button.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/check_box.h"
#include "platform/ui/color_names.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/db_text.h"
#include "platform/ui/group_box.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/memo.h"
#include "platform/ui/messages.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_order.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/tool_bar.h"
#include <QLineEdit>
#include <QScopeGuard>
#include <QScopedValueRollback>

namespace finance {

// Points at the window in use. The constructor and FormShow set it, and both destruction paths
// clear it if it still names the window being destroyed, so a newer window's pointer survives the
// end of an older one.
TF_DevolucaoDigitacaoPedido* F_DevolucaoDigitacaoPedido = nullptr;

// The detail window is reached by its registered name, so this code needs neither its header nor
// its class. The arguments after the owner are the title key and the order key, in the order
// B_DevolucaoClick passes them.
frame::CreationPoint<ui::Form*, ui::Form*, qint64, qint64>& devolucaoDetalheCreation()
{
    // A function-local static is built on the first call, so a registration made during program
    // start finds it ready whatever the order in which translation units are initialised.
    static frame::CreationPoint<ui::Form*, ui::Form*, qint64, qint64> point(QStringLiteral("TF_AprovacaoTituloPagarDetalhe"));
    return point;
}

namespace {

// The lookups, the deletes and the nested transactions of the closing steps all take their
// connection from here. A statement sent through another connection would fall outside the
// transaction opened around it.
db::Connection& dpConexao() { return frame::ConexaoPrincipal(); }

// Parameters here are positional: the first list entry is $1, the second $2. The Query objects and
// the search texts of this window use named parameters such as :cliente instead, so SQL can't be
// moved between the two without rewriting its placeholders.
db::Result dpConsulta(const QString& sql, const QVariantList& params) { return dpConexao().exec(sql, params); }

// No row and a null first column give the same invalid QVariant, so a caller can't tell them
// apart. With toInt() on the result both become 0, which the settings read in this way treat as
// switched off.
QVariant dpPrimeiro(const QString& sql, const QVariantList& params)
{
    const db::Result r = dpConsulta(sql, params);
    return r.rowCount() == 0 || r.isNull(0, 0) ? QVariant() : r.value(0, 0);
}

// Works because its callers select the constant 1. With a nullable column in the select list, a
// row that exists but holds null there would count as missing.
bool dpExiste(const QString& sql, const QVariantList& params) { return dpPrimeiro(sql, params).isValid(); }

QColor dpCor(const char* nome) { return ui::colorFromName(QLatin1String(nome)); }

// Does not return: ui::abort() ends the running event, so code after a refusal can rely on the
// check having passed. Callers write order fields after such a call, not before, to leave the row
// as it was when the user's code is refused.
[[noreturn]] void dpRecusa(const QString& texto, ui::MsgKind tipo, ui::Control* foco = nullptr)
{
    ui::messageDlg(texto, tipo, ui::mbOK);
    // The focus has to move before the abort, as nothing after it runs. A control that can't take
    // the focus is skipped, and a null one means that the focus is to stay where it is.
    if (foco && foco->canFocus())
        foco->setFocus();
    ui::abort();
}

// The control name is plain Latin-1, but the caption is decoded as UTF-8 because captions carry
// accents, as in "Região Venda". A width of 0 leaves the label at its own width.
ui::Label* dpRotulo(ui::Control* p, const char* nome, const char* texto, int largura = 0)
{
    auto* l = new ui::Label(p, QLatin1String(nome), QString::fromUtf8(texto));
    if (largura)
        l->setWidth(largura);
    return l;
}

ui::Panel* dpPainel(ui::Control* pai, const char* nome, ui::Align align = ui::Align::Top)
{
    auto* p = new ui::Panel(pai, QLatin1String(nome));
    p->setAlign(align);
    p->setBevelOuter(ui::Bevel::None);
    return p;
}

// The companies the user may use, the code as two digits in the label.
const QString kDpBuscaEmpresa = QStringLiteral(
    "SELECT CODIGO_EMPRESA \"Código Empresa\", '(' || TO_CHAR(CODIGO_EMPRESA, 'FM09') || ') ' || RAZAO_SOCIAL \"Razão Social\""
    " FROM TALMO_FIS.EMPRESA WHERE TALMO.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1");

// A category the order's company may use.
const QString kDpCategoriaDaEmpresa = QStringLiteral(
    "(COALESCE(C.PERMISSAO_EMPRESA, 0) = 0 OR EXISTS (SELECT 1 FROM TALMO_VEN.CATEGORIA_PEDIDO_EMPRESA CE"
    " WHERE CE.SEQUENCIAL_CATEGORIA_PEDIDO = C.SEQUENCIAL_CATEGORIA_PEDIDO AND CE.CODIGO_EMPRESA = :empresa))");

// The filter picks whose categories are offered: 0 the representative's, 1 the customer's, any
// other value both. edtCategoriaExit applies the same mapping to a typed code, so a change here
// has to be made there too.
QString dpBuscaCategoria(int filtro)
{
    // The %1 after the last column is the place for an extra type column. Each use must fill it,
    // with an empty string when the list stands alone, or the marker would reach the database as
    // text.
    const QString rep = QStringLiteral(
        "SELECT C.SEQUENCIAL_CATEGORIA_PEDIDO \"Código\", C.DESCRICAO \"Descrição\", COALESCE(R.PADRAO, 0) \"Default\"%1"
        " FROM TALMO_VEN.CATEGORIA_PEDIDO C JOIN TALMO_VEN.CATEGORIA_PEDIDO_REPRESENTANTE R"
        " ON R.SEQUENCIAL_CATEGORIA_PEDIDO = C.SEQUENCIAL_CATEGORIA_PEDIDO"
        " WHERE R.CODIGO_REPRESENTANTE = :representante AND ") + kDpCategoriaDaEmpresa;
    // No column aliases here, since in a UNION the column names come from the first SELECT, which
    // is the representative's.
    const QString cli = QStringLiteral(
        "SELECT C.SEQUENCIAL_CATEGORIA_PEDIDO, C.DESCRICAO, COALESCE(K.PADRAO, 0)%1"
        " FROM TALMO_VEN.CATEGORIA_PEDIDO C JOIN TALMO_VEN.CATEGORIA_PEDIDO_CLIENTE K"
        " ON K.SEQUENCIAL_CATEGORIA_PEDIDO = C.SEQUENCIAL_CATEGORIA_PEDIDO"
        " WHERE K.CODIGO_CLIENTE = :cliente AND ") + kDpCategoriaDaEmpresa;
    if (filtro == 0)
        return rep.arg(QString()) + QStringLiteral(" ORDER BY 3 DESC");
    // Used alone, the customer's list needs its own headings, so the plain column list is swapped
    // for an aliased one. The search text has to match the literal in cli exactly; if the columns
    // change in one place only, replace() finds nothing and the headings are lost without an
    // error.
    if (filtro == 1)
        return QString(cli).replace(QStringLiteral("C.SEQUENCIAL_CATEGORIA_PEDIDO, C.DESCRICAO, COALESCE(K.PADRAO, 0)"),
                                    QStringLiteral("C.SEQUENCIAL_CATEGORIA_PEDIDO \"Código\", C.DESCRICAO \"Descrição\","
                                                   " COALESCE(K.PADRAO, 0) \"Default\""))
                   .arg(QString())
               + QStringLiteral(" ORDER BY 3 DESC");
    // UNION ALL keeps a category linked to both the representative and the customer as two rows,
    // told apart by 'R' and 'C'. Both halves must have the same four columns, as the sort below
    // goes by column position.
    const QString uniao = rep.arg(QStringLiteral(", 'R' \"Tipo\"")) + QStringLiteral(" UNION ALL ")
                          + cli.arg(QStringLiteral(", 'C'"));
    // Column 4 is the type, 3 the default mark, 1 the code. Filter 2 sorts the type downwards, so
    // 'R' rows precede 'C' rows, with defaults (1) ahead of the others (0). Other values sort both
    // upwards: 'C' rows come first and, within a type, 0 before 1. The higher code wins a tie in
    // both cases.
    return uniao + (filtro == 2 ? QStringLiteral(" ORDER BY 4 DESC, 3 DESC, 1 DESC") : QStringLiteral(" ORDER BY 4, 3, 1 DESC"));
}

// The two numbers are column positions in the search's SELECT: the one whose value is returned and
// the one searched by. The usual list has the code first and the description second, hence 1 and
// 2; lists that begin with the description pass 2, 1. An empty SQL text is for lists whose button
// sets it at each click.
frame::LookupEntity dpEntidade(const QString& busca, int resultado = 1, int pesquisa = 2)
{
    frame::LookupEntity e;
    e.searchSql = busca;
    e.resultField = resultado;
    e.searchField = pesquisa;
    return e;
}

} // namespace

// The order of construction counts. The queries and data sources come first because the header
// binds its credit labels to DS_Credito_Cliente; the layout comes before ligarBuscas() and the tab
// order, which use the lookups and buttons it creates. The wizard should already be open, because
// the order's data source is taken once, while the controls are being built.
TF_DevolucaoDigitacaoPedido::TF_DevolucaoDigitacaoPedido(ui::Form* owner)
    : frame::TF_DetailGrid2(owner, QStringLiteral("F_DevolucaoDigitacaoPedido"))
{
    setCaption(QStringLiteral("Digitação Pedido"));
    F_DevolucaoDigitacaoPedido = this;

    // The name is compared in upper case on both sides, so a login typed in another case still
    // finds its employee row. visualizarPedidos() reads the result.
    Q_VerificaPermissao = add(new db::Query(QStringLiteral("Q_VerificaPermissao")));
    Q_VerificaPermissao->setSql(QStringLiteral("SELECT /*PRG #5122*/ VISUALIZAR_PEDIDOS, ALTERAR_PEDIDOS FROM TALMO_RH.FUNCIONARIO"
                                               " WHERE UPPER(USERNAME) = UPPER(:USUARIO)"));
    Q_Peso = add(new db::Query(QStringLiteral("Q_Peso")));
    // An item with unit type 'P' adds its quantity as it stands; other items add the product's net
    // weight times the quantity. So 12.5 of a 'P' item and 10 units of a product weighing 0.4 give
    // 12.5 + 4 = 16.5. An item whose product has no weight yields null, which SUM skips, and an
    // order without items gives 0 through COALESCE.
    Q_Peso->setSql(db::sqlLines(uR"sql(
        SELECT /*PRG #5122*/ COALESCE(SUM(CASE WHEN I.TIPO_UNIDADE_MEDIDA = 'P' THEN I.QUANTIDADE
                                               ELSE PR.PESO_LIQUIDO * I.QUANTIDADE END), 0) PESO_BRUTO
          FROM TALMO_VEN.ITEM_PEDIDO I
          LEFT JOIN TALMO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
         WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
        )sql"));
    Q_Peso->afterOpen = [](db::Dataset& d) { d.fieldByName(QStringLiteral("PESO_BRUTO")).displayFormat = QStringLiteral(",0.0"); };
    DS_Peso = add(new db::DataSource(QStringLiteral("DS_Peso"), Q_Peso));
    Q_Entidade = add(new db::Query(QStringLiteral("Q_Entidade")));
    Q_Entidade->setSql(QStringLiteral("SELECT /*PRG #5122*/ ID_ENTIDADE FROM TALMO_VEN.ENTIDADE WHERE CODIGO_ENTIDADE = :CODIGO_ENTIDADE"));
    Q_Cliente = add(new db::Query(QStringLiteral("Q_Cliente")));
    // The outer join keeps an entity that is not a customer: the row is there, with CODIGO_CLIENTE
    // null. TEM_SECAO counts the customer's commercial sections and decides whether the section
    // panel is shown and who supplies the price table.
    Q_Cliente->setSql(db::sqlLines(uR"sql(
        SELECT /*PRG #5122*/ E.ID_ENTIDADE, E.FANTASIA, C.CODIGO_CLIENTE, C.CGC_MATRIZ,
               (SELECT COUNT(*) FROM TALMO_VEN.SECAO_COMERCIAL_CLIENTE S WHERE S.CODIGO_CLIENTE = C.CODIGO_CLIENTE) TEM_SECAO
          FROM TALMO_VEN.ENTIDADE E
          LEFT JOIN TALMO_FIN.CLIENTE C ON C.ID_ENTIDADE = E.ID_ENTIDADE
         WHERE E.CODIGO_ENTIDADE = :CODIGO_ENTIDADE
        )sql"));
    // Runs after each open of the customer query, but acts only while the order row is being
    // edited; MainTable is null until FormShow sets it. A customer with sections gets the section
    // panel and, on a new order, a locked price table search, because edtSecaoExit takes the table
    // from the chosen section.
    Q_Cliente->afterOpen = [this](db::Dataset&) {
        if (!MainTable || !MainTable->editing())
            return;
        const int temSecao = int(Q_Cliente->isEmpty() ? 0 : Q_Cliente->fieldByName(QStringLiteral("TEM_SECAO")).asInteger());
        pnlSecao->setVisible(temSecao > 0);
        if (MainTable->state() == db::DatasetState::Insert)
            habilitaBusca(lkTabelaPreco, temSecao <= 0);
    };
    Q_Credito_Cliente = add(new db::Query(QStringLiteral("Q_Credito_Cliente")));
    // SALDO is the credit limit less the debt and the pending orders, the debt being open titles
    // plus open pre-dated cheques. With a limit of 10,000, titles of 3,000, cheques of 500 and
    // pending orders of 1,200, the debt is 3,500 and the balance 5,300. The lateral subquery
    // computes the debt in one place, for both the column and the balance; missing sums count as
    // 0.
    Q_Credito_Cliente->setSql(db::sqlLines(uR"sql(
        SELECT /*PRG #5122*/ COALESCE(C.LIMITE_CREDITO, 0) LIMITE_CREDITO, D.DEBITO LIMITE_DEBITO,
               COALESCE(C.LIMITE_CREDITO, 0) - D.DEBITO
                 - COALESCE(PKG_CLIENTE.PEDIDOS_PENDENTES(C.CODIGO_CLIENTE, :CODIGO_EMPRESA, :SEQUENCIAL_PEDIDO), 0) SALDO,
               COALESCE(C.LIMITE_PEDIDO, 0) LIMITE_PEDIDO, S.DESCRICAO
          FROM TALMO_FIN.CLIENTE C
          LEFT JOIN TALMO_FIN.SITUACAO_CLIENTE S ON S.SEQUENCIAL_SITUACAO_CLIENTE = C.SEQUENCIAL_SITUACAO_CLIENTE
         CROSS JOIN LATERAL (
               SELECT COALESCE((SELECT SUM(PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER))
                                  FROM TALMO_FIN.TITULO_RECEBER T WHERE T.CODIGO_CLIENTE = C.CODIGO_CLIENTE), 0)
                    + COALESCE((SELECT SUM(PKG_CHEQUE_PRE.VALOR_ABERTO(CH.SEQUENCIAL_CHEQUE_PRE, CURRENT_DATE::timestamp))
                                  FROM TALMO_FIN.CHEQUE_PRE CH WHERE CH.CODIGO_CLIENTE = C.CODIGO_CLIENTE), 0) DEBITO) D
         WHERE C.CODIGO_CLIENTE = :CODIGO_CLIENTE
        )sql"));
    Q_Credito_Cliente->afterOpen = [](db::Dataset& d) {
        for (const char* c : {"LIMITE_CREDITO", "LIMITE_DEBITO", "SALDO", "LIMITE_PEDIDO"})
            d.fieldByName(QLatin1String(c)).displayFormat = QStringLiteral("#,###,###,##0.00");
    };
    DS_Credito_Cliente = add(new db::DataSource(QStringLiteral("DS_Credito_Cliente"), Q_Credito_Cliente));

    B_Devolucao = new ui::SpeedButton(ToolBar1, QStringLiteral("B_Devolucao"), QStringLiteral("&Devolução"));
    B_Devolucao->onClick = [this] { B_DevolucaoClick(); };
    B_Devolucao->setVisible(false);

    montarCabecalho();
    montarAbas();
    montarItens();
    ligarBuscas();
    // the company code first, then the header as it reads; the item buttons after the payment species
    ui::setTabOrder({lkEmpresa->edit(), lkAgente->edit(), lkCliente->edit(), lkEquipe->edit(), lkRegiao->edit(),
                     lkSecao->edit(), lkCategoria->edit(), lkTabelaPreco->edit(), lkCondicao->edit(), lkEspecie->edit(),
                     btnAdicionaItens, btnComposicao, ckbDataEntrega, edtDataEntrega});
    FirstTabField = lkEmpresa->edit();
    setSize(980, 700);
    // Clears the global pointer here as well as in the destructor, so that it is gone by whichever
    // comes first. The comparison makes the second of the two harmless.
    onDestroy = [this] {
        if (F_DevolucaoDigitacaoPedido == this)
            F_DevolucaoDigitacaoPedido = nullptr;
    };
}

TF_DevolucaoDigitacaoPedido::~TF_DevolucaoDigitacaoPedido()
{
    if (F_DevolucaoDigitacaoPedido == this)
        F_DevolucaoDigitacaoPedido = nullptr;
}

// Hands out the wizard's own query, not a copy: what is written through it changes the wizard's
// current order at once. The reference must not be kept beyond the wizard's life. Without a wizard
// it throws, so a command fails here rather than on a null pointer.
db::Query& TF_DevolucaoDigitacaoPedido::pedido() const
{
    if (!F_DevolucaoMercadoriaAssistente)
        throw std::runtime_error("O assistente de devolução não está aberto.");
    return *F_DevolucaoMercadoriaAssistente->Q_Pedido;
}

// Unlike pedido(), returns null without a wizard, because it serves the binding of controls during
// construction, where a missing data source is passed on as it is.
db::DataSource* TF_DevolucaoDigitacaoPedido::dsPedido() const
{
    return F_DevolucaoMercadoriaAssistente ? F_DevolucaoMercadoriaAssistente->DS_Pedido : nullptr;
}

// ---- layout

void TF_DevolucaoDigitacaoPedido::montarCabecalho()
{
    // Read once, while the window is being built. The controls keep this pointer, so a wizard
    // created later would not become their source.
    db::DataSource* ds = dsPedido();
    pnlCabecalho = dpPainel(this, "pnlCabecalho");
    pnlCabecalho->setHeight(262);
    pnlCabecalho->setFlow(ui::Flow::Vertical);

    // Builds one lookup: the names of its edit, button and description text, then the search, then
    // the order fields that hold the code and the description. Because both fields lie on the
    // order row, reading code() or calling setDescription() in the exit handlers works on that
    // row's columns.
    const auto busca = [&](ui::Panel* p, const char* edit, const char* botao, const char* texto, const char* codigo,
                           const char* descricao, frame::LookupEntity e, int largura) {
        auto* f = new frame::LookupField(p, {QLatin1String(edit), QLatin1String(botao), QLatin1String(texto)}, std::move(e),
                                         {ds, QLatin1String(codigo), QLatin1String(descricao)});
        f->edit()->setWidth(largura);
        f->label()->setWidth(260);
        return f;
    };

    pnlEmpresa = dpPainel(pnlCabecalho, "pnlEmpresa");
    dpRotulo(pnlEmpresa, "lblEmpresa", "Empresa", 105);
    lkEmpresa = busca(pnlEmpresa, "edtEmpresa", "btnEmpresa", "txtEmpresa", "CODIGO_EMPRESA", "RAZAO_SOCIAL",
                      dpEntidade(kDpBuscaEmpresa), 60);
    dpRotulo(pnlEmpresa, "lblNumeroPedido", "Pedido", 50);
    txtNumeroPedido = new ui::DBText(pnlEmpresa, QStringLiteral("txtNumeroPedido"));
    txtNumeroPedido->setDataSource(ds);
    txtNumeroPedido->setDataField(QStringLiteral("NUMERO_PEDIDO"));
    txtNumeroPedido->setWidth(100);
    pnlEmpresa->addSpace();

    pnlAgente = dpPainel(pnlCabecalho, "pnlAgente");
    dpRotulo(pnlAgente, "lblAgente", "Agente", 105);
    // Created without SQL, as are the lookups for customer, region, category, price table and
    // species: their lists depend on settings or on the order and are written by the button
    // handlers in ligarBuscas() just before the search opens.
    lkAgente = busca(pnlAgente, "edtAgente", "btnAgente", "txtAgente", "CODIGO_ENTIDADE_REPRESENTANTE",
                     "NOME_FANTASIA_REPRESENTANTE", dpEntidade(QString()), 80);
    pnlAgente->addSpace();
    pnlAgente->newRow();
    dpRotulo(pnlAgente, "lblCliente", "Cliente", 105);
    lkCliente = busca(pnlAgente, "edtCliente", "btnCliente", "txtCliente", "CODIGO_ENTIDADE_CLIENTE",
                      "NOME_FANTASIA_CLIENTE", dpEntidade(QString()), 80);
    pnlAgente->addSpace();

    pnlEquipe = dpPainel(pnlCabecalho, "pnlEquipe");
    dpRotulo(pnlEquipe, "lblEquipe", "Equipe Venda", 105);
    lkEquipe = busca(pnlEquipe, "edtEquipe", "btnEquipe", "txtEquipe", "CODIGO_EQUIPE_VENDA", "DESCRICAO_EQUIPE_VENDA",
                     dpEntidade(QStringLiteral("SELECT E.CODIGO_EQUIPE_VENDA \"Código\", E.DESCRICAO \"Descrição\""
                                             " FROM TALMO_VEN.EQUIPE_VENDA E JOIN TALMO_VEN.EQUIPE_VENDA_USUARIO U"
                                             " ON U.ID_EQUIPE_VENDA = E.ID_EQUIPE_VENDA WHERE U.USERNAME = :usuario"
                                             " ORDER BY E.DESCRICAO")),
                     60);
    pnlEquipe->addSpace();

    pnlRegiao = dpPainel(pnlCabecalho, "pnlRegiao");
    dpRotulo(pnlRegiao, "lblRegiao", "Região Venda", 105);
    lkRegiao = busca(pnlRegiao, "edtRegiao", "btnRegiao", "txtRegiao", "SEQUENCIAL_REGIAO_VENDA", "REGIAO_VENDA",
                     dpEntidade(QString()), 60);
    pnlRegiao->addSpace();

    pnlSecao = dpPainel(pnlCabecalho, "pnlSecao");
    dpRotulo(pnlSecao, "lblSecao", "Seção Comercial", 105);
    lkSecao = busca(pnlSecao, "edtSecao", "btnSecao", "txtSecao", "ID_SECAO_COMERCIAL", "DESCRICAO_SECAO_COMERCIAL",
                    dpEntidade(QStringLiteral("SELECT S.DESCRICAO \"Descrição\", S.ID_SECAO_COMERCIAL \"Código\""
                                            " FROM TALMO_VEN.SECAO_COMERCIAL S JOIN TALMO_VEN.SECAO_COMERCIAL_CLIENTE C"
                                            " ON C.ID_SECAO_COMERCIAL = S.ID_SECAO_COMERCIAL WHERE C.CODIGO_CLIENTE = :cliente"),
                             2, 1),
                    60);
    pnlSecao->addSpace();

    pnlCategoria = dpPainel(pnlCabecalho, "pnlCategoria");
    dpRotulo(pnlCategoria, "lblCategoria", "Categoria", 105);
    lkCategoria = busca(pnlCategoria, "edtCategoria", "btnCategoria", "txtCategoria", "SEQUENCIAL_CATEGORIA_PEDIDO",
                        "DESCRICAO_CATEGORIA", dpEntidade(QString()), 60);
    btnAdicionaItens = new ui::Button(pnlCategoria, QStringLiteral("btnAdicionaItens"), QStringLiteral("&Adiciona Itens"));
    btnAdicionaItens->onClick = [this] { btnAdicionaItensClick(); };
    pnlCategoria->addSpace();
    pnlCategoria->newRow();
    dpRotulo(pnlCategoria, "lblTabelaPreco", "Tabela Preço", 105);
    lkTabelaPreco = busca(pnlCategoria, "edtTabelaPreco", "btnTabelaPreco", "txtTabelaPreco", "NUMERO_TABELA",
                          "DESCRICAO_TABELA_PRECO", dpEntidade(QString(), 2, 1), 60);
    btnComposicao = new ui::Button(pnlCategoria, QStringLiteral("btnComposicao"), QStringLiteral("&Composição"));
    btnComposicao->onClick = [this] { btnComposicaoClick(); };
    btnComposicao->setEnabled(false);
    pnlCategoria->addSpace();
    pnlCategoria->newRow();
    dpRotulo(pnlCategoria, "lblCondicao", "Cond. Pagamento", 105);
    // Offers the payment terms linked to the customer's situation. edtCondicaoExit() tests a typed
    // code with the same joins; if one of the two changes alone, a row picked from this list could
    // be refused on leaving the field.
    lkCondicao = busca(pnlCategoria, "edtCondicao", "btnCondicao", "txtCondicao", "CODIGO_CONDICAO_PAGAMENTO",
                       "DESCRICAO_CONDICAO_PAGAMENTO",
                       dpEntidade(QStringLiteral("SELECT CP.DESCRICAO \"Descrição\", CP.CODIGO_CONDICAO_PAGAMENTO \"Código\""
                                               " FROM TALMO_VEN.CONDICAO_PAGAMENTO CP JOIN TALMO_FIN.CONDICAO_SITUACAO S"
                                               " ON S.SEQUENCIAL_CONDICAO_PAGAMENTO = CP.SEQUENCIAL_CONDICAO_PAGAMENTO"
                                               " JOIN TALMO_FIN.CLIENTE C ON C.SEQUENCIAL_SITUACAO_CLIENTE = S.SEQUENCIAL_SITUACAO_CLIENTE"
                                               " WHERE C.CODIGO_CLIENTE = :cliente"),
                                2, 1),
                       60);
    pnlCategoria->addSpace();
    pnlCategoria->newRow();
    dpRotulo(pnlCategoria, "lblEspecie", "Espécie Pagto.", 105);
    lkEspecie = busca(pnlCategoria, "edtEspecie", "btnEspecie", "txtEspecie", "ID_ESPECIE_COBRANCA",
                      "DESCRICAO_ESPECIE_COBRANCA", dpEntidade(QString(), 2, 1), 60);
    pnlCategoria->addSpace();

    pnlDatas = dpPainel(pnlCabecalho, "pnlDatas");
    dpRotulo(pnlDatas, "lblData", "Data", 105);
    edtDataEmissao = new ui::DBEdit(pnlDatas, QStringLiteral("edtDataEmissao"));
    edtDataEmissao->setDataSource(ds);
    edtDataEmissao->setDataField(QStringLiteral("DATA_EMISSAO"));
    edtDataEmissao->setReadOnly(true);
    edtDataEmissao->setTabStop(false);
    edtDataEmissao->setColor(dpCor("clMenu"));
    edtDataEmissao->setWidth(100);
    ckbDataEntrega = new ui::CheckBox(pnlDatas, QStringLiteral("ckbDataEntrega"), QStringLiteral("Data Entrega"));
    ckbDataEntrega->setWidth(110);
    ckbDataEntrega->onClick = [this] { ckbDataEntregaClick(); };
    edtDataEntrega = new ui::DBDateEdit(pnlDatas, QStringLiteral("edtDataEntrega"));
    edtDataEntrega->setDataSource(ds);
    edtDataEntrega->setDataField(QStringLiteral("DATA_ENTREGA"));
    edtDataEntrega->setWidth(120);
    pnlDatas->addSpace();

    gbSituacao = new ui::GroupBox(this, QStringLiteral("gbSituacao"), QStringLiteral("Situação do Cliente "));
    gbSituacao->setAlign(ui::Align::Top);
    // One name yields both controls: "Saldo" makes lblSaldo and txtSaldo. They show the credit
    // query, not the order, so they change when abreCreditoCliente() reopens it.
    const auto valor = [&](const char* nome, const char* texto, const char* campo) {
        dpRotulo(gbSituacao, (QByteArray("lbl") + nome).constData(), texto);
        auto* t = new ui::DBText(gbSituacao, QLatin1String((QByteArray("txt") + nome).constData()));
        t->setDataSource(DS_Credito_Cliente);
        t->setDataField(QLatin1String(campo));
        t->setWidth(110);
        return t;
    };
    txtLimiteCredito = valor("LimiteCredito", "Limite Crédito", "LIMITE_CREDITO");
    txtDebito = valor("Debito", "Débito", "LIMITE_DEBITO");
    txtSaldo = valor("Saldo", "Saldo", "SALDO");
    txtLimitePedido = valor("LimitePedido", "Limite p/ Pedido", "LIMITE_PEDIDO");
    txtSituacao = new ui::DBText(gbSituacao, QStringLiteral("txtSituacao"));
    txtSituacao->setDataSource(DS_Credito_Cliente);
    txtSituacao->setDataField(QStringLiteral("DESCRICAO"));
    txtSituacao->setWidth(160);
    gbSituacao->addSpace();
}

void TF_DevolucaoDigitacaoPedido::montarAbas()
{
    db::DataSource* ds = dsPedido();
    pcPedido = new ui::PageControl(this, QStringLiteral("pcPedido"));
    pcPedido->setAlign(ui::Align::Client);
    tsProdutos = new ui::TabSheet(pcPedido, QStringLiteral("tsProdutos"), QStringLiteral("&Produtos"));
    tsObservacoes = new ui::TabSheet(pcPedido, QStringLiteral("tsObservacoes"), QStringLiteral("&Observações"));
    tsDescontos = new ui::TabSheet(pcPedido, QStringLiteral("tsDescontos"), QStringLiteral("Descontos"));

    tsObservacoes->setFlow(ui::Flow::Horizontal);
    const auto memo = [&](const char* nome, const char* titulo) {
        auto* g = new ui::GroupBox(tsObservacoes, QLatin1String((QByteArray("gb") + nome).constData()), QString::fromUtf8(titulo));
        g->setFlow(ui::Flow::Vertical);
        return g;
    };
    mmObsExpedicao = new ui::DBMemo(memo("ObsExpedicao", " Obs. Expedição "), QStringLiteral("mmObsExpedicao"));
    mmObsExpedicao->setDataSource(ds);
    mmObsExpedicao->setDataField(QStringLiteral("OBSERVACAO"));
    mmObsFaturamento = new ui::DBMemo(memo("ObsFaturamento", " Obs. Faturamento "), QStringLiteral("mmObsFaturamento"));
    mmObsFaturamento->setDataSource(ds);
    mmObsFaturamento->setDataField(QStringLiteral("OBSERVACAO_NOTA"));
    // A plain memo, not bound to the order row like the two before it. Its text stays in the
    // control until fechamentoRomaneio() writes it to the load's observacoes, so it isn't stored
    // if no load is created.
    mmObsRomaneio = new ui::Memo(memo("ObsRomaneio", " Obs. Romaneio "), QStringLiteral("mmObsRomaneio"));

    // Fills the two member pointers through its reference parameters. The row's panel is kept as
    // well as the edit because Visualiza_Descontos() shows or hides a discount as a whole row,
    // label and percent sign included.
    const auto desconto = [&](ui::Panel*& linha, ui::DBEdit*& edit, const char* nome, const char* texto, const char* campo) {
        linha = dpPainel(tsDescontos, (QByteArray("pnl") + nome).constData());
        linha->setHeight(30);
        dpRotulo(linha, (QByteArray("lbl") + nome).constData(), texto, 140);
        edit = new ui::DBEdit(linha, QLatin1String((QByteArray("edt") + nome).constData()));
        edit->setDataSource(ds);
        edit->setDataField(QLatin1String(campo));
        edit->setWidth(80);
        dpRotulo(linha, (QByteArray("lblPct") + nome).constData(), "%");
        linha->addSpace();
    };
    desconto(pnlDescontoPromocional, edtDescontoPromocional, "DescontoPromocional", "Desconto Promocional", "DESCONTO_PROMOCIONAL");
    desconto(pnlDescontoEspecial, edtDescontoEspecial, "DescontoEspecial", "Desconto Especial", "DESCONTO_ESPECIAL");
    // Despite its caption this row edits DESCONTO_DUPLICATA, and it is the representative's
    // desconto_concedido that decides whether it is shown.
    desconto(pnlDescontoFinanceiro, edtDescontoFinanceiro, "DescontoFinanceiro", "Desconto Financeiro", "DESCONTO_DUPLICATA");
}

// ---- searches and exits

void TF_DevolucaoDigitacaoPedido::ligarBuscas()
{
    const auto usuario = [] { return QVariantMap{{QStringLiteral("usuario"), frame::UsuarioBanco()}}; };
    // F3 only while the search button is enabled
    for (frame::LookupField* f : {lkEmpresa, lkRegiao, lkSecao, lkEquipe})
        f->edit()->onKeyDown = [f](int& key, ui::ShiftState) {
            if (f->button()->enabled())
                frame::runSearchOnF3(key, f->button());
        };
    // Fills in the company name but refuses nothing: an unknown code, like an empty one, just
    // leaves the description blank.
    lkEmpresa->edit()->onExit = [this] {
        const QVariant codigo = lkEmpresa->code();
        lkEmpresa->setDescription(db::isNull(codigo) ? QVariant()
                                                     : dpPrimeiro(QStringLiteral("SELECT razao_social FROM talmo_fis.empresa"
                                                                               " WHERE codigo_empresa = $1"),
                                                                {codigo}));
    };

    lkEquipe->parameters = usuario;
    // Sets the team's name and its internal id together, so they can't describe different teams. A
    // code that doesn't exist or isn't one of the user's teams clears both, without a message. An
    // empty code or an unchanged row is left alone.
    lkEquipe->edit()->onExit = [this] {
        if (!lkEquipe->hasCode() || !linhaAlterada())
            return;
        const db::Result r = dpConsulta(QStringLiteral("SELECT e.descricao, e.id_equipe_venda FROM talmo_ven.equipe_venda e"
                                                     " JOIN talmo_ven.equipe_venda_usuario u ON u.id_equipe_venda = e.id_equipe_venda"
                                                     " WHERE e.codigo_equipe_venda = $1 AND u.username = $2"),
                                      {lkEquipe->code(), frame::UsuarioBanco()});
        db::Query& q = pedido();
        q.fieldByName(QStringLiteral("DESCRICAO_EQUIPE_VENDA")).setValue(r.rowCount() ? r.value(0, 0) : QVariant());
        q.fieldByName(QStringLiteral("ID_EQUIPE_VENDA")).setValue(r.rowCount() ? r.value(0, 1) : QVariant());
    };

    lkRegiao->parameters = usuario;
    // A user allowed to view orders may enter any region. Others must be linked to it in
    // regiao_usuario: if not, the name is cleared and the focus returns to the field, with no
    // message. An empty code or 0 clears the name and lets the user move on.
    lkRegiao->edit()->onExit = [this] {
        const QVariant codigo = lkRegiao->code();
        const QString nome = QStringLiteral("SELECT nome FROM talmo_fin.regiao_venda WHERE sequencial_regiao_venda = $1");
        if (visualizarPedidos()) {
            lkRegiao->setDescription(db::isNull(codigo) ? QVariant() : dpPrimeiro(nome, {codigo}));
            return;
        }
        if (db::isNull(codigo) || codigo.toLongLong() == 0) {
            lkRegiao->clearDescription();
            return;
        }
        if (dpExiste(QStringLiteral("SELECT 1 FROM talmo_fin.regiao_usuario WHERE sequencial_regiao_venda = $1 AND username = $2"),
                   {codigo, frame::UsuarioBanco()})) {
            lkRegiao->setDescription(dpPrimeiro(nome, {codigo}));
        } else {
            lkRegiao->clearDescription();
            if (lkRegiao->edit()->canFocus())
                lkRegiao->edit()->setFocus();
        }
    };

    // A function, so the values come from the order row as it is when they are asked for. The map
    // covers both forms of buscaAgente(): the region form uses regiao and visualizar, the team
    // form equipe, and both use usuario.
    lkAgente->parameters = [this] {
        db::Query& q = pedido();
        return QVariantMap{{QStringLiteral("usuario"), frame::UsuarioBanco()},
                           {QStringLiteral("equipe"), q.fieldByName(QStringLiteral("CODIGO_EQUIPE_VENDA")).value()},
                           {QStringLiteral("regiao"), q.fieldByName(QStringLiteral("SEQUENCIAL_REGIAO_VENDA")).value()},
                           {QStringLiteral("visualizar"), visualizarPedidos() ? 1 : 0}};
    };
    lkAgente->edit()->onExit = [this] { edtAgenteExit(); };

    // One map serves the customer, category, price table, terms, species and section searches;
    // each SQL text names the entries it needs. A new :name in one of those texts must be added
    // here too. The decentralised flag is read from the member at call time, so the value FormShow
    // loads later is the one used.
    const auto doPedido = [this] {
        db::Query& q = pedido();
        return QVariantMap{{QStringLiteral("usuario"), frame::UsuarioBanco()},
                           {QStringLiteral("representante"), q.fieldByName(QStringLiteral("CODIGO_REPRESENTANTE")).value()},
                           {QStringLiteral("cliente"), q.fieldByName(QStringLiteral("CODIGO_CLIENTE")).value()},
                           {QStringLiteral("empresa"), q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value()},
                           {QStringLiteral("regiao"), q.fieldByName(QStringLiteral("SEQUENCIAL_REGIAO_VENDA")).value()},
                           {QStringLiteral("descentralizada"), tabela_preco_descentralizada}};
    };
    lkCliente->parameters = doPedido;
    lkCliente->edit()->onExit = [this] { edtClienteExit(); };
    // Esc goes back to the agent instead of leaving the window, and voltaAoAgente() keeps the
    // customer checks from running on the way. The key is set to 0 so that it isn't handled a
    // second time as an exit.
    lkCliente->edit()->onKeyDown = [this](int& key, ui::ShiftState) {
        frame::runSearchOnF3(key, lkCliente->button());
        if (key == ui::VK_ESCAPE && lkAgente->edit()->canFocus()) {
            voltaAoAgente();
            key = 0;
        }
    };
    lkCategoria->parameters = doPedido;
    lkCategoria->edit()->onExit = [this] { edtCategoriaExit(); };
    lkTabelaPreco->parameters = doPedido;
    lkTabelaPreco->edit()->onExit = [this] { edtTabelaPrecoExit(); };
    lkCondicao->parameters = doPedido;
    lkCondicao->edit()->onExit = [this] { edtCondicaoExit(); };
    lkEspecie->parameters = doPedido;
    lkEspecie->edit()->onExit = [this] { edtEspecieExit(); };
    // Enter in the last header lookup goes straight to adding items, as if the button had been
    // pressed, and does nothing extra while that button is disabled.
    lkEspecie->edit()->onKeyDown = [this](int& key, ui::ShiftState) {
        frame::runSearchOnF3(key, lkEspecie->button());
        if (key == ui::VK_RETURN && btnAdicionaItens->enabled() && btnAdicionaItens->onClick)
            btnAdicionaItens->onClick();
    };
    lkSecao->parameters = doPedido;
    lkSecao->edit()->onExit = [this] { edtSecaoExit(); };

    // the search lists that follow the window's filters are set before each search
    lkAgente->button()->onClick = [this] {
        // The lookup hands out its entity as const, so the cast is what lets the SQL be replaced
        // in place. It is rebuilt at each click because the filter setting is loaded in FormShow,
        // after this handler was made.
        const_cast<frame::LookupEntity&>(lkAgente->entity()).searchSql = buscaAgente();
        lkAgente->search();
    };
    lkCliente->button()->onClick = [this] {
        const_cast<frame::LookupEntity&>(lkCliente->entity()).searchSql = buscaCliente();
        lkCliente->search();
    };
    lkRegiao->button()->onClick = [this] {
        // The same split as in the region's exit handler: users who may view orders get all
        // regions, others the regions linked to their user name.
        const_cast<frame::LookupEntity&>(lkRegiao->entity()).searchSql =
            visualizarPedidos() ? QStringLiteral("SELECT SEQUENCIAL_REGIAO_VENDA \"Código\", NOME \"Nome\" FROM TALMO_FIN.REGIAO_VENDA")
                                : QStringLiteral("SELECT R.SEQUENCIAL_REGIAO_VENDA \"Código\", R.NOME \"Nome\" FROM TALMO_FIN.REGIAO_VENDA R"
                                                 " JOIN TALMO_FIN.REGIAO_USUARIO U ON U.SEQUENCIAL_REGIAO_VENDA = R.SEQUENCIAL_REGIAO_VENDA"
                                                 " WHERE U.USERNAME = :usuario");
        lkRegiao->search();
    };
    lkCategoria->button()->onClick = [this] {
        const_cast<frame::LookupEntity&>(lkCategoria->entity()).searchSql = dpBuscaCategoria(vFiltroCategoriaVenda);
        lkCategoria->search();
    };
    lkTabelaPreco->button()->onClick = [this] {
        // Lists the representative's price tables that aren't cancelled. When the decentralised
        // flag is 1 the table must also belong to the order's company; with another value the
        // company test is passed over. The cast gives the bare parameter a type for the
        // comparison.
        const_cast<frame::LookupEntity&>(lkTabelaPreco->entity()).searchSql = QStringLiteral(
            "SELECT T.DESCRICAO \"Descrição\", T.NUMERO_TABELA \"Número\" FROM TALMO_VEN.TABELA_PRECO T"
            " JOIN TALMO_VEN.TABELA_PRECO_REPRESENTANTE R ON R.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO"
            " WHERE R.CODIGO_REPRESENTANTE = :representante AND COALESCE(T.CANCELADO, 0) <> 1"
            " AND (CAST(:descentralizada AS integer) <> 1 OR T.CODIGO_EMPRESA = :empresa)");
        lkTabelaPreco->search();
    };
    lkEspecie->button()->onClick = [this] {
        // An unlisted type code is shown as it is, so a new kind of species still appears in the
        // list.
        const QString tipo = QStringLiteral("CASE E.TIPO WHEN 'CO' THEN 'Cobrança' WHEN 'CA' THEN 'Carteira' WHEN 'CH' THEN"
                                            " 'Cheque-Pré' WHEN 'AV' THEN 'À Vista' ELSE E.TIPO END \"Tipo\"");
        // especie_pagamento_cliente is set in edtClienteExit() when the customer has species of
        // its own; then those are offered, otherwise the representative's. edtEspecieExit()
        // follows the same flag, so list and check agree.
        const_cast<frame::LookupEntity&>(lkEspecie->entity()).searchSql =
            especie_pagamento_cliente == 1
                ? QStringLiteral("SELECT E.DESCRICAO \"Descrição\", E.ID_ESPECIE_COBRANCA \"Código\", %1"
                                 " FROM TALMO_FIN.ESPECIE_COBRANCA E JOIN TALMO_FIN.ESPECIE_COBRANCA_CLIENTE C"
                                 " ON C.ID_ESPECIE_COBRANCA = E.ID_ESPECIE_COBRANCA WHERE C.CODIGO_CLIENTE = :cliente")
                      .arg(tipo)
                : QStringLiteral("SELECT E.DESCRICAO \"Descrição\", E.ID_ESPECIE_COBRANCA \"Código\", %1"
                                 " FROM TALMO_FIN.ESPECIE_COBRANCA E JOIN TALMO_FIN.ESPECIE_COBRANCA_REPRES R"
                                 " ON R.ID_ESPECIE_COBRANCA = E.ID_ESPECIE_COBRANCA WHERE R.CODIGO_REPRESENTANTE = :representante")
                      .arg(tipo);
        lkEspecie->search();
    };
}

// 'R' lists the agents of the order's region; any other setting lists those in the user's sales
// teams. DISTINCT is needed because an agent who belongs to several teams would otherwise appear
// once for each.
QString TF_DevolucaoDigitacaoPedido::buscaAgente() const
{
    const QString campos = QStringLiteral("SELECT DISTINCT E.CODIGO_ENTIDADE \"Código\", E.FANTASIA \"Nome Fantasia\""
                                          " FROM TALMO_FIN.REPRESENTANTE R JOIN TALMO_VEN.ENTIDADE E ON E.ID_ENTIDADE = R.ID_ENTIDADE");
    // With visualizar = 1 the user name is not compared, but the EXISTS still asks for a user row
    // of the region, so a region linked to no user offers no agents.
    if (vFiltro_digitacao_pedido == QLatin1String("R"))
        return campos
               + QStringLiteral(" JOIN TALMO_FIN.REGIAO_REPRESENTANTE RR ON RR.CODIGO_REPRESENTANTE = R.CODIGO_REPRESENTANTE"
                                " WHERE RR.SEQUENCIAL_REGIAO_VENDA = :regiao AND EXISTS (SELECT 1 FROM TALMO_FIN.REGIAO_USUARIO RU"
                                " WHERE RU.SEQUENCIAL_REGIAO_VENDA = RR.SEQUENCIAL_REGIAO_VENDA"
                                " AND (CAST(:visualizar AS integer) = 1 OR RU.USERNAME = :usuario))");
    // A team that is null or 0 on the order means no choice yet: agents from all the user's teams
    // are listed. Otherwise the list narrows to the chosen team.
    return campos
           + QStringLiteral(" JOIN TALMO_VEN.EQUIPE_VENDA_MEMBRO M ON M.CODIGO_REPRESENTANTE = R.CODIGO_REPRESENTANTE"
                            " JOIN TALMO_VEN.EQUIPE_VENDA EV ON EV.ID_EQUIPE_VENDA = M.ID_EQUIPE_VENDA"
                            " JOIN TALMO_VEN.EQUIPE_VENDA_USUARIO U ON U.ID_EQUIPE_VENDA = M.ID_EQUIPE_VENDA"
                            " WHERE U.USERNAME = :usuario"
                            " AND (COALESCE(CAST(:equipe AS bigint), 0) = 0 OR EV.CODIGO_EQUIPE_VENDA = CAST(:equipe AS bigint))");
}

// In region mode a customer must belong both to the order's representative and to its region. In
// the other modes the region is not looked at, and while the order has no representative yet the
// cast null lets all customers through.
QString TF_DevolucaoDigitacaoPedido::buscaCliente() const
{
    const QString campos = QStringLiteral("SELECT E.CODIGO_ENTIDADE \"Código\", E.FANTASIA \"Fantasia\", E.NOME \"Razão Social\","
                                          " E.CPF_CNPJ \"CNPJ\" FROM TALMO_FIN.CLIENTE C JOIN TALMO_VEN.ENTIDADE E"
                                          " ON E.ID_ENTIDADE = C.ID_ENTIDADE");
    // Written as EXISTS rather than a join, so a customer linked more than once to the
    // representative still gives a single row.
    const QString doRepresentante = QStringLiteral("EXISTS (SELECT 1 FROM TALMO_FIN.CLIENTE_REPRESENTANTE CR"
                                                   " WHERE CR.CODIGO_CLIENTE = C.CODIGO_CLIENTE"
                                                   " AND CR.CODIGO_REPRESENTANTE = :representante)");
    if (vFiltro_digitacao_pedido == QLatin1String("R"))
        return campos + QStringLiteral(" WHERE ") + doRepresentante
               + QStringLiteral(" AND C.SEQUENCIAL_REGIAO_VENDA = :regiao ORDER BY E.FANTASIA");
    return campos + QStringLiteral(" WHERE (CAST(:representante AS bigint) IS NULL OR ") + doRepresentante
           + QStringLiteral(") ORDER BY E.FANTASIA");
}

// Exit checks ask this first, so tabbing through a stored order that nobody has touched neither
// queries the database nor refuses old codes.
bool TF_DevolucaoDigitacaoPedido::linhaAlterada() const { return frame::RegistroAlterado(&pedido()); }

// The exit checks of these fields run for a code other than 0 on a changed row.
bool TF_DevolucaoDigitacaoPedido::verificaSaida(frame::LookupField* f) const
{
    const QVariant c = f->code();
    return !db::isNull(c) && c.toString() != QLatin1String("0") && linhaAlterada();
}

// Sets the representative behind the typed entity code. In team mode the agent must be in one of
// the user's teams, and a miss is refused before anything is written; in the other modes an entity
// that is no representative simply clears the code and name.
void TF_DevolucaoDigitacaoPedido::edtAgenteExit()
{
    if (!verificaSaida(lkAgente))
        return;
    db::Query& q = pedido();
    const QVariant entidade = lkAgente->code();
    // A null or 0 team on the order accepts membership in any of the user's teams, matching
    // buscaAgente(). LIMIT 1 is there because an agent in several teams would return several equal
    // rows.
    if (vFiltro_digitacao_pedido == QLatin1String("E")) {
        const db::Result r = dpConsulta(
            QStringLiteral("SELECT r.codigo_representante, e.fantasia FROM talmo_fin.representante r"
                           " JOIN talmo_ven.entidade e ON e.id_entidade = r.id_entidade"
                           " JOIN talmo_ven.equipe_venda_membro m ON m.codigo_representante = r.codigo_representante"
                           " JOIN talmo_ven.equipe_venda ev ON ev.id_equipe_venda = m.id_equipe_venda"
                           " JOIN talmo_ven.equipe_venda_usuario u ON u.id_equipe_venda = m.id_equipe_venda"
                           " WHERE e.codigo_entidade = $1 AND u.username = $2"
                           " AND (coalesce($3::bigint, 0) = 0 OR ev.codigo_equipe_venda = $3::bigint) LIMIT 1"),
            {entidade, frame::UsuarioBanco(), q.fieldByName(QStringLiteral("CODIGO_EQUIPE_VENDA")).value()});
        // When the user is a representative the focus is not sent back, as
        // representanteDigitando() may have made the agent field read-only.
        if (r.rowCount() == 0)
            dpRecusa(QStringLiteral("Este representante não existe ou não está relacionado\ncom a Equipe de Venda informada !"),
                   ui::mtWarning, vRepresentanteDigitando ? nullptr : lkAgente->edit());
        q.fieldByName(QStringLiteral("CODIGO_REPRESENTANTE")).setValue(r.value(0, 0));
        q.fieldByName(QStringLiteral("NOME_FANTASIA_REPRESENTANTE")).setValue(r.value(0, 1));
    } else {
        // by region and without a filter alike: the representative of the entity
        const db::Result r = dpConsulta(QStringLiteral("SELECT r.codigo_representante, e.fantasia FROM talmo_fin.representante r"
                                                     " JOIN talmo_ven.entidade e ON e.id_entidade = r.id_entidade"
                                                     " WHERE e.codigo_entidade = $1 ORDER BY 1 LIMIT 1"),
                                      {entidade});
        q.fieldByName(QStringLiteral("CODIGO_REPRESENTANTE")).setValue(r.rowCount() ? r.value(0, 0) : QVariant());
        q.fieldByName(QStringLiteral("NOME_FANTASIA_REPRESENTANTE")).setValue(r.rowCount() ? r.value(0, 1) : QVariant());
    }
    // The order takes its form from the representative's default, or null if no representative was
    // found. This and the discount update come after the code is written, because both read it
    // back from the order row.
    const QVariant forma = dpPrimeiro(QStringLiteral("SELECT venda_padrao FROM talmo_fin.representante WHERE codigo_representante = $1"),
                                    {q.fieldByName(QStringLiteral("CODIGO_REPRESENTANTE")).value()});
    q.fieldByName(QStringLiteral("FORMA_PEDIDO")).setValue(forma);
    Visualiza_Descontos();
}

// The checks come first and may abort, so CODIGO_CLIENTE is written only after they pass. Then
// defaults are filled in for price table, payment terms and species, each only if its field is
// still null, so what the user chose earlier is kept. The flag test skips all this when the focus
// is on its way back to the agent.
void TF_DevolucaoDigitacaoPedido::edtClienteExit()
{
    if (voltandoAoAgente_ || !verificaSaida(lkCliente))
        return;
    db::Query& q = pedido();
    // 1: the entity and the customer it is
    abreCliente();
    // An unknown entity enters the checks below as customer 0.
    const qint64 cliente = Q_Cliente->isEmpty() ? 0 : Q_Cliente->fieldByName(QStringLiteral("CODIGO_CLIENTE")).asInteger();
    const qint64 representante = q.fieldByName(QStringLiteral("CODIGO_REPRESENTANTE")).asInteger();
    const qint64 chave = q.fieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).asInteger();
    // 2-4: by the customer code of the entity
    if (PedidoClienteMesmaData(cliente, chave)
        && ui::messageDlg(QStringLiteral("Já existe pedido para este Cliente nesta mesma data! Deseja continuar?"),
                          ui::mtConfirmation, ui::mbYesNo)
               != ui::mrYes)
        ui::abort();
    if (ClienteBloqueado(cliente))
        dpRecusa(QStringLiteral("Não é possível realizar esta operação com um Cliente Bloqueado!"), ui::mtError, lkCliente->edit());
    if (!ClienteDoRepresentante(cliente, representante))
        dpRecusa(QStringLiteral("Esse Cliente não é desse Representante!"), ui::mtError, lkCliente->edit());
    // 5
    q.fieldByName(QStringLiteral("CODIGO_CLIENTE")).setValue(cliente);
    q.fieldByName(QStringLiteral("NOME_FANTASIA_CLIENTE")).setValue(Q_Cliente->fieldByName(QStringLiteral("FANTASIA")).value());
    // Both calls read the customer code from the order row, so they must follow the assignments
    // above.
    Visualiza_Descontos();
    abreCreditoCliente();
    // 6: the customer's own price table
    const int temSecao = int(Q_Cliente->fieldByName(QStringLiteral("TEM_SECAO")).asInteger());
    // Applies to customers without sections and orders without a table. A table assigned to the
    // customer and not cancelled is filled in and its search locked, so the user can't replace it;
    // with none, the search is opened for a choice. For a customer with sections the table comes
    // from edtSecaoExit() instead.
    if (temSecao <= 0 && q.fieldByName(QStringLiteral("NUMERO_TABELA")).isNull()) {
        const db::Result t = dpConsulta(QStringLiteral("SELECT t.numero_tabela FROM talmo_fin.cliente c JOIN talmo_ven.tabela_preco t"
                                                     " ON t.sequencial_tabela_preco = c.sequencial_tabela_preco"
                                                     " WHERE c.codigo_cliente = $1 AND coalesce(t.cancelado, 0) <> 1"),
                                      {cliente});
        if (t.rowCount()) {
            q.fieldByName(QStringLiteral("NUMERO_TABELA")).setValue(t.value(0, 0));
            q.fieldByName(QStringLiteral("DESCRICAO_TABELA_PRECO")).setValue(descricaoTabela(t.value(0, 0)));
            habilitaBusca(lkTabelaPreco, false);
        } else {
            habilitaBusca(lkTabelaPreco, true);
        }
    }
    // 7: the one payment-terms row the customer's situation allows
    if (q.fieldByName(QStringLiteral("CODIGO_CONDICAO_PAGAMENTO")).isNull()) {
        const db::Result c = dpConsulta(QStringLiteral("SELECT cp.codigo_condicao_pagamento, cp.descricao FROM talmo_ven.condicao_pagamento cp"
                                                     " JOIN talmo_fin.condicao_situacao s ON s.sequencial_condicao_pagamento = cp.sequencial_condicao_pagamento"
                                                     " JOIN talmo_fin.cliente c ON c.sequencial_situacao_cliente = s.sequencial_situacao_cliente"
                                                     " WHERE c.codigo_cliente = $1"),
                                      {cliente});
        // Filled in only when there is no choice to make. With two or more permitted terms the
        // field stays empty for the user to pick, and with none there is nothing to set.
        if (c.rowCount() == 1) {
            q.fieldByName(QStringLiteral("CODIGO_CONDICAO_PAGAMENTO")).setValue(c.value(0, 0));
            q.fieldByName(QStringLiteral("DESCRICAO_CONDICAO_PAGAMENTO")).setValue(c.value(0, 1));
        }
    }
    // 8: the customer's species, and its one default
    if (q.fieldByName(QStringLiteral("ID_ESPECIE_COBRANCA")).isNull()) {
        const db::Result e = dpConsulta(QStringLiteral("SELECT c.id_especie_cobranca, e.descricao, coalesce(c.padrao, 0)"
                                                     " FROM talmo_fin.especie_cobranca_cliente c JOIN talmo_fin.especie_cobranca e"
                                                     " ON e.id_especie_cobranca = c.id_especie_cobranca WHERE c.codigo_cliente = $1"),
                                      {cliente});
        // One species row of the customer's own is enough to switch both the search and the exit
        // check from the representative's species to the customer's.
        especie_pagamento_cliente = e.rowCount() > 0 ? 1 : 0;
        // The loop counts the rows marked as default and remembers the last. Marks 0, 1, 0 give
        // padroes 1 and padrao 1, so the second row is copied; marks 1, 1 give padroes 2 and
        // nothing is chosen. The initial -1 can't reach value(), because that needs exactly one
        // mark.
        int padrao = -1, padroes = 0;
        for (int i = 0; i < e.rowCount(); ++i)
            if (e.value(i, 2).toInt() == 1) {
                padrao = i;
                ++padroes;
            }
        if (especie_pagamento_cliente == 1 && padroes == 1) {
            q.fieldByName(QStringLiteral("ID_ESPECIE_COBRANCA")).setValue(e.value(padrao, 0));
            q.fieldByName(QStringLiteral("DESCRICAO_ESPECIE_COBRANCA")).setValue(e.value(padrao, 1));
        }
    }
    // 9
    if (pnlSecao->visible() && lkSecao->edit()->enabled() && lkSecao->edit()->canFocus())
        lkSecao->edit()->setFocus();
    else if (lkCategoria->edit()->enabled() && lkCategoria->edit()->canFocus())
        lkCategoria->edit()->setFocus();
}

void TF_DevolucaoDigitacaoPedido::edtCategoriaExit()
{
    if (!verificaSaida(lkCategoria))
        return;
    db::Query& q = pedido();
    const QVariant categoria = lkCategoria->code();
    const QVariant rep = q.fieldByName(QStringLiteral("CODIGO_REPRESENTANTE")).value();
    const QVariant cli = q.fieldByName(QStringLiteral("CODIGO_CLIENTE")).value();
    const bool doRep = dpExiste(QStringLiteral("SELECT 1 FROM talmo_ven.categoria_pedido_representante"
                                             " WHERE sequencial_categoria_pedido = $1 AND codigo_representante = $2"),
                              {categoria, rep});
    const bool doCli = dpExiste(QStringLiteral("SELECT 1 FROM talmo_ven.categoria_pedido_cliente"
                                             " WHERE sequencial_categoria_pedido = $1 AND codigo_cliente = $2"),
                              {categoria, cli});
    // Same meaning of the setting as in dpBuscaCategoria(). A category linked only to the customer
    // has doRep false and doCli true: filter 0 refuses it, filters 1 and 2 accept it.
    const bool valida = vFiltroCategoriaVenda == 0 ? doRep : vFiltroCategoriaVenda == 1 ? doCli : (doRep || doCli);
    if (!valida)
        dpRecusa(QStringLiteral("Essa Categoria não pertence a este Cliente ou Representante!"), ui::mtWarning, lkCategoria->edit());
    lkCategoria->setDescription(dpPrimeiro(QStringLiteral("SELECT descricao FROM talmo_ven.categoria_pedido"
                                                        " WHERE sequencial_categoria_pedido = $1"),
                                         {categoria}));
}

// A table number can exist both for a company and without one; NULLS LAST puts the company's own
// row first. If table 5 exists for company 2 and also without a company, an order of company 2
// gets the first description and an order of company 3 the second.
QVariant TF_DevolucaoDigitacaoPedido::descricaoTabela(const QVariant& numero) const
{
    // the order's company's table; a table of no company serves every company
    return dpPrimeiro(QStringLiteral("SELECT descricao FROM talmo_ven.tabela_preco WHERE numero_tabela = $1"
                                   " AND (codigo_empresa = $2 OR codigo_empresa IS NULL) ORDER BY codigo_empresa NULLS LAST LIMIT 1"),
                    {numero, pedido().fieldByName(QStringLiteral("CODIGO_EMPRESA")).value()});
}

void TF_DevolucaoDigitacaoPedido::edtTabelaPrecoExit()
{
    if (!verificaSaida(lkTabelaPreco))
        return;
    db::Query& q = pedido();
    const QVariant numero = lkTabelaPreco->code();
    // The table must be linked to the representative. The company is compared only when the
    // decentralised flag is 1, as in the search. A refusal aborts here, before the description is
    // touched.
    if (!dpExiste(QStringLiteral("SELECT 1 FROM talmo_ven.tabela_preco t JOIN talmo_ven.tabela_preco_representante r"
                               " ON r.sequencial_tabela_preco = t.sequencial_tabela_preco"
                               " WHERE t.numero_tabela = $1 AND r.codigo_representante = $2 AND ($3 <> 1 OR t.codigo_empresa = $4)"),
                {numero, q.fieldByName(QStringLiteral("CODIGO_REPRESENTANTE")).value(), tabela_preco_descentralizada,
                 q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value()}))
        dpRecusa(QStringLiteral("Essa Tabela de Preço não pertence a este Representante!"), ui::mtError, lkTabelaPreco->edit());
    lkTabelaPreco->setDescription(descricaoTabela(numero));
}

// Doesn't ask whether the row has changed, unlike the other code checks: any code other than 0 is
// tested each time the field is left. Terms that the customer's situation no longer allows are
// therefore refused on an untouched order too.
void TF_DevolucaoDigitacaoPedido::edtCondicaoExit()
{
    const QVariant codigo = lkCondicao->code();
    if (db::isNull(codigo) || codigo.toLongLong() == 0)
        return;
    db::Query& q = pedido();
    const db::Result r = dpConsulta(QStringLiteral("SELECT cp.descricao FROM talmo_ven.condicao_pagamento cp"
                                                 " JOIN talmo_fin.condicao_situacao s ON s.sequencial_condicao_pagamento = cp.sequencial_condicao_pagamento"
                                                 " JOIN talmo_fin.cliente c ON c.sequencial_situacao_cliente = s.sequencial_situacao_cliente"
                                                 " WHERE cp.codigo_condicao_pagamento = $1 AND c.codigo_cliente = $2 LIMIT 1"),
                                  {codigo, q.fieldByName(QStringLiteral("CODIGO_CLIENTE")).value()});
    if (r.rowCount() == 0)
        dpRecusa(QStringLiteral("Esta Condição de Pagamento não é autorizada para este Cliente!"), ui::mtError, lkCondicao->edit());
    lkCondicao->setDescription(r.value(0, 0));
}

void TF_DevolucaoDigitacaoPedido::edtEspecieExit()
{
    if (!verificaSaida(lkEspecie))
        return;
    db::Query& q = pedido();
    const QVariant especie = lkEspecie->code();
    // Tests the code against the same owner the search listed: the customer's species when it has
    // its own, the representative's otherwise. Both branches abort on a miss, so the description
    // below belongs to an accepted code.
    if (especie_pagamento_cliente == 1) {
        if (!dpExiste(QStringLiteral("SELECT 1 FROM talmo_fin.especie_cobranca_cliente WHERE id_especie_cobranca = $1"
                                   " AND codigo_cliente = $2"),
                    {especie, q.fieldByName(QStringLiteral("CODIGO_CLIENTE")).value()}))
            dpRecusa(QStringLiteral("Essa Espécie de Pagamento não é autorizada para este Cliente!"), ui::mtError, lkEspecie->edit());
    } else if (!dpExiste(QStringLiteral("SELECT 1 FROM talmo_fin.especie_cobranca_repres WHERE id_especie_cobranca = $1"
                                      " AND codigo_representante = $2"),
                       {especie, q.fieldByName(QStringLiteral("CODIGO_REPRESENTANTE")).value()})) {
        dpRecusa(QStringLiteral("Essa Espécie de Pagamento não é desse Representante!"), ui::mtError, lkEspecie->edit());
    }
    lkEspecie->setDescription(dpPrimeiro(QStringLiteral("SELECT descricao FROM talmo_fin.especie_cobranca WHERE id_especie_cobranca = $1"),
                                       {especie}));
}

// Choosing a section also sets the order's price table, which is why the table search is locked on
// new orders of customers with sections. A section of another customer or an unknown one leaves
// the row as it is, but a valid section with no table overwrites the earlier table with null.
void TF_DevolucaoDigitacaoPedido::edtSecaoExit()
{
    if (!lkSecao->hasCode() || !linhaAlterada())
        return;
    db::Query& q = pedido();
    const db::Result r = dpConsulta(QStringLiteral("SELECT s.descricao, t.numero_tabela, t.descricao FROM talmo_ven.secao_comercial_cliente c"
                                                 " JOIN talmo_ven.secao_comercial s ON s.id_secao_comercial = c.id_secao_comercial"
                                                 " LEFT JOIN talmo_ven.tabela_preco t ON t.sequencial_tabela_preco = c.sequencial_tabela_preco"
                                                 " WHERE c.id_secao_comercial = $1 AND c.codigo_cliente = $2"),
                                  {lkSecao->code(), q.fieldByName(QStringLiteral("CODIGO_CLIENTE")).value()});
    if (r.rowCount() == 0)
        return;
    q.fieldByName(QStringLiteral("DESCRICAO_SECAO_COMERCIAL")).setValue(r.value(0, 0));
    q.fieldByName(QStringLiteral("NUMERO_TABELA")).setValue(r.value(0, 1));
    q.fieldByName(QStringLiteral("DESCRICAO_TABELA_PRECO")).setValue(r.value(0, 2));
}

// ---- window state

void TF_DevolucaoDigitacaoPedido::habilitaBusca(frame::LookupField* f, bool habilita)
{
    // Edit and button change together because the button's state is used as the answer to whether
    // the field may be searched: the F3 handler of the region and section fields and
    // tabelaPrecoPesquisavel() read it.
    f->edit()->setEnabled(habilita);
    f->edit()->setColor(dpCor(habilita ? "clWindow" : "clMenu"));
    f->button()->setEnabled(habilita);
}

// Both conditions count: the button may be enabled while the order row is not being edited, and
// MainTable is null before the first FormShow.
bool TF_DevolucaoDigitacaoPedido::tabelaPrecoPesquisavel() const
{
    return lkTabelaPreco->button()->enabled() && MainTable && MainTable->editing();
}

// Answers false until Q_VerificaPermissao has been opened, and for a user without an employee row.
// FormShow must therefore open that query before it decides whether the payment terms can be
// changed.
bool TF_DevolucaoDigitacaoPedido::visualizarPedidos() const
{
    return Q_VerificaPermissao->active() && !Q_VerificaPermissao->isEmpty()
           && Q_VerificaPermissao->fieldByName(QStringLiteral("VISUALIZAR_PEDIDOS")).asInteger() != 0;
}

void TF_DevolucaoDigitacaoPedido::focaEquipeVenda()
{
    if (lkEquipe->edit()->canFocus())
        lkEquipe->edit()->setFocus();
}

// A setting that can't be read counts as switched off, so an exception from the lookup doesn't
// reach the caller.
bool TF_DevolucaoDigitacaoPedido::ValidaTabelaPreco() const
{
    try {
        return frame::ValorConfiguracao(QStringLiteral("utiliza_tabela_preco")).toInt() == 1;
    } catch (...) {
        return false;
    }
}

// Decides which discounts the order may carry. Promotional and financial depend on the
// representative alone; the special one also needs the customer's permission, so a representative
// who may grant it still has the row hidden for a customer with permitir_desconto_especial at 0 or
// null. Call it again whenever either code changes.
void TF_DevolucaoDigitacaoPedido::Visualiza_Descontos()
{
    db::Query& q = pedido();
    const db::Result r = dpConsulta(QStringLiteral("SELECT coalesce(desconto_promocional, 0), coalesce(desconto_concedido, 0),"
                                                 " coalesce(desconto_especial, 0) FROM talmo_fin.representante"
                                                 " WHERE codigo_representante = $1"),
                                  {q.fieldByName(QStringLiteral("CODIGO_REPRESENTANTE")).value()});
    const int permite = dpPrimeiro(QStringLiteral("SELECT permitir_desconto_especial FROM talmo_fin.cliente WHERE codigo_cliente = $1"),
                                 {q.fieldByName(QStringLiteral("CODIGO_CLIENTE")).value()})
                            .toInt();
    const bool promocional = r.rowCount() && r.value(0, 0).toInt() == 1;
    const bool concedido = r.rowCount() && r.value(0, 1).toInt() == 1;
    const bool especial = r.rowCount() && permite == 1 && r.value(0, 2).toInt() == 1;
    if (!promocional && !concedido && !especial) {
        tsDescontos->setTabVisible(false);
        return;
    }
    tsDescontos->setTabVisible(true);
    const auto linha = [&q](ui::Panel* p, bool visivel, const char* campo) {
        p->setVisible(visivel);
        db::Field& f = q.fieldByName(QLatin1String(campo));
        // A discount that may not be given must not stay in the order unseen, so its value is
        // forced to 0. A 5 or a null becomes 0, while a value already at 0 is left alone, which
        // avoids putting an unchanged order into edit.
        if (!visivel && (f.isNull() || f.asFloat() != 0)) {
            if (!q.editing())
                q.edit();
            f.setValue(0);
        }
    };
    linha(pnlDescontoPromocional, promocional, "DESCONTO_PROMOCIONAL");
    linha(pnlDescontoFinanceiro, concedido, "DESCONTO_DUPLICATA");
    linha(pnlDescontoEspecial, especial, "DESCONTO_ESPECIAL");
}

// Besides the controls this sets somenteLeitura, which chavePedido() and FormClose() read: a
// window switched to read-only shows the header's own order and closes without deleting anything
// or creating a load.
void TF_DevolucaoDigitacaoPedido::HabilitaControles(bool habilita)
{
    somenteLeitura = !habilita;
    frame::HabilitaControles(pnlCabecalho, habilita);
    frame::HabilitaControles(pcPedido, habilita);
    for (ui::Control* c : std::initializer_list<ui::Control*>{B_Novo, B_Grava, B_Devolucao})
        c->setEnabled(habilita);
    // The exit button stays on in both modes, or a read-only window would have no button left to
    // leave by.
    B_Sair->setEnabled(true);
}

// Reopening matters for more than the data: the query's afterOpen handler then adjusts the section
// panel and the price table search to the customer just read.
void TF_DevolucaoDigitacaoPedido::abreCliente()
{
    Q_Cliente->close();
    Q_Cliente->paramByName(QStringLiteral("CODIGO_ENTIDADE")).setValue(pedido().fieldByName(QStringLiteral("CODIGO_ENTIDADE_CLIENTE")).value());
    Q_Cliente->open();
}

void TF_DevolucaoDigitacaoPedido::abreCreditoCliente()
{
    db::Query& q = pedido();
    Q_Credito_Cliente->close();
    Q_Credito_Cliente->paramByName(QStringLiteral("CODIGO_CLIENTE")).setValue(q.fieldByName(QStringLiteral("CODIGO_CLIENTE")).value());
    Q_Credito_Cliente->paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value());
    Q_Credito_Cliente->paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setValue(q.fieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).value());
    Q_Credito_Cliente->open();
    // the formats come with the open's afterOpen, after the labels were filled
    DS_Credito_Cliente->notifyDataSetChanged();
}

// Reads the stored items, so it has to be called again after they change. The extra notification
// redraws the label once the number format has been set, for the same reason as with the credit
// data.
void TF_DevolucaoDigitacaoPedido::abrePeso()
{
    Q_Peso->close();
    Q_Peso->paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setValue(pedido().fieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).value());
    Q_Peso->open();
    DS_Peso->notifyDataSetChanged();
}

// Makes the date field follow the check box. Ticked, the field opens for typing; unticked, the
// stored date is removed, so a cleared box and a leftover date can't go together. The row enters
// edit only when there is a date to remove, which leaves an order without one unchanged. With
// focar false no focus moves.
void TF_DevolucaoDigitacaoPedido::dataEntrega(bool focar)
{
    if (ckbDataEntrega->checked()) {
        edtDataEntrega->setEnabled(true);
        edtDataEntrega->setColor(dpCor("clWindow"));
        // a date edit's focus goes to its inner line, so canFocus() of the whole control says no
        if (focar && edtDataEntrega->isVisible()) {
            edtDataEntrega->setFocus();
            // as a Tab into it does: the digits typed next fill the date from its start
            if (auto* linha = edtDataEntrega->findChild<QLineEdit*>())
                linha->selectAll();
        }
        return;
    }
    db::Query& q = pedido();
    db::Field& f = q.fieldByName(QStringLiteral("DATA_ENTREGA"));
    if (!f.isNull()) {
        if (!q.editing())
            q.edit();
        f.clear();
    }
    edtDataEntrega->setEnabled(false);
    edtDataEntrega->setColor(dpCor("clMenu"));
    if (!focar)
        return;
    // With no date to type, the focus skips ahead: to the agent on a new order, to the category on
    // a stored one.
    ui::Control* proximo = q.state() == db::DatasetState::Insert ? static_cast<ui::Control*>(lkAgente->edit())
                                                                 : static_cast<ui::Control*>(lkCategoria->edit());
    if (proximo->canFocus())
        proximo->setFocus();
}

// FormShow sets the box itself, and a click raised by that must not move the focus. While
// mostrando_ is true the field is only brought into line; a click by the user also moves the
// focus.
void TF_DevolucaoDigitacaoPedido::ckbDataEntregaClick() { dataEntrega(mostrando_ == false); }

// ---- show

void TF_DevolucaoDigitacaoPedido::FormShow()
{
    // Also called by B_NovoClick() for the next order, so state from the previous one must be set
    // again here. The sequence matters: the filters come before the panels, MainTable before
    // abreCliente(), whose handler tests it, and the permission query before visualizarPedidos()
    // is asked.
    TF_DetailGrid2::FormShow();
    F_DevolucaoDigitacaoPedido = this;
    mostrando_ = true;
    // Resets the flag on every way out, exceptions included. If it stayed true, later clicks on
    // the delivery date box would no longer move the focus.
    const auto fim = qScopeGuard([this] { mostrando_ = false; });
    DevolucaoMercadoriaHost& host = F_DevolucaoMercadoriaAssistente->host();
    // 1
    const db::Result par = dpConsulta(QStringLiteral("SELECT coalesce(filtro_categoria_pedido, 0), coalesce(filtro_digitacao_pedido, '')"
                                                   " FROM talmo_ven.parametros WHERE codigo_empresa = $1"),
                                    {host.empresa()});
    // A company without a parameter row gets filter 0, the representative's categories, and an
    // empty entry filter, which shows the region panel.
    vFiltroCategoriaVenda = par.rowCount() ? par.value(0, 0).toInt() : 0;
    vFiltro_digitacao_pedido = par.rowCount() ? par.value(0, 1).toString() : QString();
    // Exactly one of the two panels is visible: the team for 'E', the region for any other
    // setting, including an empty one.
    pnlEquipe->setVisible(vFiltro_digitacao_pedido == QLatin1String("E"));
    pnlRegiao->setVisible(!pnlEquipe->visible());
    pnlCabecalho->setHeight(262);
    // 2
    MainTable = &pedido();
    db::Query& q = *MainTable;
    // Taken by the order's own company, whereas the filters above come from the company the
    // wizard's host reports. That is why it has to wait until MainTable is set. A missing row
    // reads as 0, not decentralised.
    tabela_preco_descentralizada = dpPrimeiro(QStringLiteral("SELECT tabela_preco_descentralizada FROM talmo_ven.parametros"
                                                           " WHERE codigo_empresa = $1"),
                                            {q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value()})
                                       .toInt();
    LimiteItensPedido = frame::ValorConfiguracao(QStringLiteral("limite_itens_pedido")).toInt();
    // 3, 4
    if (q.state() == db::DatasetState::Edit) {
        ckbDataEntrega->setChecked(!q.fieldByName(QStringLiteral("DATA_ENTREGA")).isNull());
        Visualiza_Descontos();
    } else if (q.state() == db::DatasetState::Insert) {
        // A new order starts without a delivery date and without discounts. The discount tab can
        // come back once an agent or customer is entered, as their exits call
        // Visualiza_Descontos().
        ckbDataEntrega->setChecked(false);
        tsDescontos->setTabVisible(false);
    }
    // Reads the check box, so it follows the two branches above. The focus it moves goes on to the
    // company field right after, if that one can take it.
    dataEntrega(true);
    // 5
    if (lkEmpresa->edit()->canFocus())
        lkEmpresa->edit()->setFocus();
    // Has to precede abreCliente(): the panel starts hidden and the query's handler shows it again
    // when the customer has sections. The other way round, it would always end up hidden.
    pnlSecao->setVisible(false);
    // 6
    abreCliente();
    abreCreditoCliente();
    abrirItens();
    Q_VerificaPermissao->close();
    Q_VerificaPermissao->paramByName(QStringLiteral("USUARIO")).setValue(frame::UsuarioBanco());
    Q_VerificaPermissao->open();
    abrePeso();
    // 7
    habilitaBusca(lkTabelaPreco, !possuiItens());
    habilitaBusca(lkTabelaPreco, q.fieldByName(QStringLiteral("TABELA_CLIENTE")).isNull());
    // 8
    habilitaBusca(lkCondicao, q.state() == db::DatasetState::Insert || visualizarPedidos());
    if (q.state() == db::DatasetState::Insert)
        lkCondicao->edit()->setColor(dpCor("clWhite"));
    // 9
    pcPedido->setActivePage(tsProdutos);
    // The return details exist only for an order opened from the history, where
    // tituloReceberHistorico supplies the title.
    B_Devolucao->setVisible(Historico_Pedido);
    B_Devolucao->setEnabled(Historico_Pedido);
    // 10
    const bool faturamento = dpPrimeiro(QStringLiteral("SELECT habilita_criterio_faturamento FROM talmo_ven.parametros"
                                                     " WHERE codigo_empresa = $1"),
                                      {q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value()})
                                 .toInt()
                             == 1;
    // The billing columns appear only if the order's company has the criterion switched on. A
    // column the grid does not have is skipped.
    for (const char* c : {"UNIDADE_MEDIDA_FATURAMENTO", "QUANTIDADE_FATURAMENTO", "VALOR_UNITARIO_FATURAMENTO"})
        if (ui::GridColumn* col = grdItens->columnByField(QLatin1String(c)))
            col->setVisible(faturamento);
    // 11
    representanteDigitando();
}

// Finds out whether the logged-in user is a representative, by way of the employee row that shares
// its entity. If not, the agent field is free. If so, the agent is filled in and perhaps locked,
// but only in team mode. The three members are reset first, so nothing remains from an earlier
// show.
void TF_DevolucaoDigitacaoPedido::representanteDigitando()
{
    vRepresentanteDigitando = false;
    vCodigoRepresentanteConectado = 0;
    vTipoRepresentante.clear();
    db::Query& q = pedido();
    const bool novo = q.state() == db::DatasetState::Insert;
    const db::Result r = dpConsulta(QStringLiteral("SELECT r.codigo_representante, e.codigo_entidade, r.tipo_agente, e.fantasia"
                                                 " FROM talmo_fin.representante r JOIN talmo_ven.entidade e ON e.id_entidade = r.id_entidade"
                                                 " JOIN talmo_rh.funcionario f ON f.id_entidade = e.id_entidade"
                                                 " WHERE upper(f.username) = upper($1) ORDER BY 1 LIMIT 1"),
                                  {frame::UsuarioBanco()});
    if (r.rowCount() == 0) {
        // Only a new order has its agent cleared; a stored order keeps the one it was saved with.
        if (novo)
            for (const char* c : {"CODIGO_ENTIDADE_REPRESENTANTE", "CODIGO_REPRESENTANTE", "NOME_FANTASIA_REPRESENTANTE"})
                q.fieldByName(QLatin1String(c)).clear();
        lkAgente->edit()->setReadOnly(false);
        lkAgente->edit()->setColor(dpCor("clWindow"));
        lkAgente->button()->setEnabled(true);
        return;
    }
    vRepresentanteDigitando = true;
    // Takes column 1, the entity code, not the representative code in column 0. Compare it with
    // CODIGO_ENTIDADE_REPRESENTANTE, not with CODIGO_REPRESENTANTE.
    vCodigoRepresentanteConectado = r.value(0, 1).toDouble();
    vTipoRepresentante = r.value(0, 2).toString();
    // Outside team mode the user is still recorded as a representative, but the agent field is
    // neither filled in nor locked.
    if (vFiltro_digitacao_pedido != QLatin1String("E"))
        return;
    if (novo) {
        q.fieldByName(QStringLiteral("CODIGO_ENTIDADE_REPRESENTANTE")).setValue(r.value(0, 1));
        q.fieldByName(QStringLiteral("CODIGO_REPRESENTANTE")).setValue(r.value(0, 0));
        q.fieldByName(QStringLiteral("NOME_FANTASIA_REPRESENTANTE")).setValue(r.value(0, 3));
    }
    // Agents of type 'S' or 'G' may enter the order for somebody else, so the field stays open
    // with their own code as the starting value on a new order. Other types can only enter orders
    // as themselves.
    const bool escolhe = vTipoRepresentante == QLatin1String("S") || vTipoRepresentante == QLatin1String("G");
    lkAgente->edit()->setReadOnly(!escolhe);
    lkAgente->edit()->setColor(dpCor(escolhe ? "clWindow" : "clMenu"));
    lkAgente->button()->setEnabled(escolhe);
}

// ---- commands

void TF_DevolucaoDigitacaoPedido::Novo() { pedido().insert(); }

void TF_DevolucaoDigitacaoPedido::Grava() { TF_DetailGrid2::Grava(); }

// An item the user is still typing is saved with the order (its checks may refuse it and stop the save); an
// item in edit with nothing changed is left as stored.
void TF_DevolucaoDigitacaoPedido::postaItemPendente()
{
    if (Q_Item_Pedido && Q_Item_Pedido->active())
        Q_Item_Pedido->checkBrowseMode();
}

// Saves the current order and starts another in the same window. The pending item goes first,
// since its checks may stop the save. The header is put into edit even if unchanged, so Grava()
// meets a row in edit mode. FormShow() must follow Novo(), because its new-order branches depend
// on the Insert state.
void TF_DevolucaoDigitacaoPedido::B_NovoClick()
{
    postaItemPendente();
    db::Query& q = pedido();
    if (!q.editing())
        q.edit();
    Grava();
    Novo();
    FormShow();
    btnAdicionaItens->setEnabled(true);
}

// Leaving while the cursor is in the customer field means going back one step to the agent, the
// same as Esc there. From any other field the window closes as usual.
void TF_DevolucaoDigitacaoPedido::Sair1Click()
{
    if (lkCliente->edit()->focused() && lkAgente->edit()->canFocus()) {
        voltaAoAgente();
        return;
    }
    TF_DetailGrid2::Sair1Click();
}

// Moving the focus fires the customer's exit handler, so the flag has to be up before setFocus().
// Otherwise a half-typed customer would be checked and refused, and the user could not get back to
// the agent. The rollback restores the flag when the function ends.
void TF_DevolucaoDigitacaoPedido::voltaAoAgente()
{
    const QScopedValueRollback<bool> volta(voltandoAoAgente_, true);
    lkAgente->edit()->setFocus();
}

// Saves and closes. efetivado is set after Grava(), so a save stopped by an exception or a refused
// item leaves it unset and the window open. close() leads to FormClose(), which reads the flag.
void TF_DevolucaoDigitacaoPedido::B_GravaClick()
{
    postaItemPendente();
    db::Query& q = pedido();
    if (!q.editing())
        q.edit();
    Grava();
    // only a saved order gets its load when the window closes
    efetivado = true;
    close();
}

// The order key is read from the current row at the moment of the click, together with the title
// key given for history mode. The call returns when the user closes the detail window.
void TF_DevolucaoDigitacaoPedido::B_DevolucaoClick()
{
    ui::FormPtr<ui::Form> detalhe(devolucaoDetalheCreation().create(
        this, tituloReceberHistorico, pedido().fieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).asInteger()));
    detalhe->showModal();
}

// ---- closing

// The order being typed is the wizard's; a view shows the header's own order.
qint64 TF_DevolucaoDigitacaoPedido::chavePedido() const
{
    if (somenteLeitura)
        return pedido().fieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).asInteger();
    return qint64(F_DevolucaoMercadoriaAssistente->pedido);
}

// Returns true when the order had no items and has been deleted, false when it has items and
// nothing was done. The link to the return and the order go in one transaction, so neither is left
// without the other.
bool TF_DevolucaoDigitacaoPedido::fechamentoSemItens()
{
    if (possuiItens())
        return false;
    db::NestedTransaction t(dpConexao(), "fecha_pedido_sem_itens");
    dpConexao().exec(QStringLiteral("DELETE FROM talmo_ven.devolucao_pedido_refaturado WHERE sequencial_pedido = $1"
                                  " AND id_devolucao_pedido = $2"),
                   {chavePedido(), qint64(F_DevolucaoMercadoriaAssistente->idDevolucao())});
    dpConexao().exec(QStringLiteral("DELETE FROM talmo_ven.pedido WHERE sequencial_pedido = $1"), {chavePedido()});
    t.commit();
    return true;
}

// True means closing may go on: either no item is unpriced, or the user agreed and the whole order
// was deleted. False means the user chose to stay. A null price counts as 0 and a negative one is
// caught too: prices 10 and null bring up the question, 10 and 2.5 pass at once.
bool TF_DevolucaoDigitacaoPedido::fechamentoValorZerado()
{
    const qint64 chave = chavePedido();
    if (!dpExiste(QStringLiteral("SELECT 1 FROM talmo_ven.item_pedido WHERE sequencial_pedido = $1 AND coalesce(valor_unitario, 0) <= 0"),
                {chave}))
        return true;
    if (ui::messageDlg(QStringLiteral("Há produto(s) com valor unitário zerado! Se abandonar a tela seu pedido será excluído."
                                      " Deseja continuar?"),
                       ui::mtConfirmation, ui::mbYesNo)
        != ui::mrYes)
        return false;
    // Dependent rows go before the order they name: items, the link to the return, then the order
    // itself. The transaction keeps a failure in the middle from leaving an order stripped of its
    // items.
    db::NestedTransaction t(dpConexao(), "fecha_pedido_valor_zerado");
    dpConexao().exec(QStringLiteral("DELETE FROM talmo_ven.item_pedido WHERE sequencial_pedido = $1"), {chave});
    dpConexao().exec(QStringLiteral("DELETE FROM talmo_ven.devolucao_pedido_refaturado WHERE sequencial_pedido = $1"), {chave});
    dpConexao().exec(QStringLiteral("DELETE FROM talmo_ven.pedido WHERE sequencial_pedido = $1"), {chave});
    t.commit();
    return true;
}

void TF_DevolucaoDigitacaoPedido::fechamentoRomaneio()
{
    // the orders of list 0 that are still stored; none: no load
    const QString lista = QStringLiteral("SELECT numero FROM talmo.clausula_in WHERE chave = 0");
    // One order supplies the load's company, date and region. True sorts above false in descending
    // order, so the current order comes first if it is still stored, and otherwise the highest
    // key. With 101, 102 and 103 listed and 102 current, 102 is used; if 102 is gone, 103 is.
    const db::Result r = dpConsulta(QStringLiteral("SELECT codigo_empresa, data_emissao, sequencial_regiao_venda FROM talmo_ven.pedido"
                                                 " WHERE sequencial_pedido IN (") + lista
                                      + QStringLiteral(") ORDER BY (sequencial_pedido = $1) DESC, sequencial_pedido DESC LIMIT 1"),
                                  {chavePedido()});
    if (r.rowCount() == 0)
        return;
    DevolucaoMercadoriaHost& host = F_DevolucaoMercadoriaAssistente->host();
    db::NestedTransaction t(dpConexao(), "fecha_pedido_romaneio");
    const auto romaneio = qint64(frame::ProximoValorSequencia(QStringLiteral("Talmo_Ven.SQ_Romaneio")));
    // The load's date is the present moment, while its departure date is the issue date of the
    // order chosen above. Plate, seal and carrier come from the wizard's host; a carrier of 0
    // means none and is stored as null.
    dpConexao().exec(QStringLiteral("INSERT INTO talmo_ven.romaneio (sequencial_romaneio, codigo_empresa, data, data_saida,"
                                  " sequencial_regiao_venda, usuario_visto, observacoes, placa_veiculo, numero_lacre,"
                                  " sequencial_transportadora, liberado)"
                                  " VALUES ($1, $2, localtimestamp(0), $3, $4, $5, $6, $7, $8, $9, 1)"),
                   {romaneio, r.value(0, 0), r.value(0, 1), r.value(0, 2), frame::UsuarioBanco(), mmObsRomaneio->text(),
                    host.placaVeiculoDevolucao(), host.numeroLacreDevolucao(),
                    host.sequencialTransportadoraDevolucao() == 0 ? QVariant() : QVariant(qint64(host.sequencialTransportadoraDevolucao()))});
    // Puts all stored orders of the list on the new load, not just the one that supplied its data.
    // The key is written in the same transaction as the load, so orders can't point at a load that
    // failed to be saved.
    dpConexao().exec(QStringLiteral("UPDATE talmo_ven.pedido SET ordem_carregamento = 0, sequencial_romaneio = $1"
                                  " WHERE sequencial_pedido IN (") + lista + QLatin1Char(')'),
                   {romaneio});
    t.commit();
}

// The base class goes first and may already refuse to close; a read-only window then ends without
// touching data. Next come the deletions, then the wizard's key is moved to an order that still
// exists, and last the load. The load must be last, as it uses that key and should contain only
// the orders that survived.
void TF_DevolucaoDigitacaoPedido::FormClose(ui::CloseAction& Action)
{
    TF_DetailGrid2::FormClose(Action);
    if (Action == ui::CloseAction::None || somenteLeitura)
        return;
    // 1: no items, no order; 2: items without value, after one question, no order either
    if (!fechamentoSemItens() && !fechamentoValorZerado()) {
        // Reached only when the order has items and the user answered the question about unpriced
        // ones with anything but yes. The second check isn't run when the first has already
        // deleted the order.
        Action = ui::CloseAction::None;
        return;
    }
    // the wizard goes on with the last of this station's orders still stored, or none
    if (!dpExiste(QStringLiteral("SELECT 1 FROM talmo_ven.pedido WHERE sequencial_pedido = $1"), {chavePedido()}))
        F_DevolucaoMercadoriaAssistente->pedido =
            dpPrimeiro(QStringLiteral("SELECT coalesce(max(sequencial_pedido), 0) FROM talmo_ven.pedido WHERE sequencial_pedido IN"
                                      " (SELECT numero FROM talmo.clausula_in WHERE chave = 0)"),
                       {})
                .toDouble();
    // 3
    if (efetivado)
        fechamentoRomaneio();
}

} // namespace finance
