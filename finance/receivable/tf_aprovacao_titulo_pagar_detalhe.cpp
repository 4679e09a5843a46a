#include "finance/receivable/tf_aprovacao_titulo_pagar_detalhe.h"
#include "finance/api/devolucao_mercadoria.h"
#include "finance/api/titulo_receber_novo_window.h"
#include "finance/receivable/tf_devolucao_digitacao_pedido.h"
#include "finance/receivable/tf_devolucao_mercadoria_assistente.h"
#include "frame/routines/database_routines.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/mem_table.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/types.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_text.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/messages.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/tool_bar.h"
#include <QScopeGuard>

namespace finance {

namespace {

const QString kValor = QStringLiteral("##,###,##0.00");

// A caption and a bound text side by side, the caption named after the text with "_rotulo" added.
// Column names go through UTF-8 because some query aliases carry accents, such as "Desc.
// Comissão".
ui::DBText* campo(ui::Panel* p, const char* nome, const QString& rotulo, db::DataSource* ds, const char* coluna, int largura)
{
    auto* l = new ui::Label(p, QLatin1String(nome) + QStringLiteral("_rotulo"), rotulo);
    l->setWidth(110);
    auto* t = new ui::DBText(p, QLatin1String(nome));
    t->setDataSource(ds);
    t->setDataField(QString::fromUtf8(coluna));
    t->setWidth(largura);
    return t;
}

// A grid for reading only: editing is off for the grid as a whole and each column is read-only as
// well. The pairs are the dataset's column, then its heading, in display order.
ui::DBGrid* grade(ui::Control* pai, const char* nome, db::DataSource* ds,
                  std::initializer_list<std::pair<const char*, const char*>> colunas)
{
    auto* g = new ui::DBGrid(pai, QLatin1String(nome));
    g->setAlign(ui::Align::Client);
    g->setDataSource(ds);
    g->setEditing(false);
    for (const auto& [coluna, titulo] : colunas)
        g->addColumn(QString::fromUtf8(coluna), QString::fromUtf8(titulo))->setReadOnly(true);
    return g;
}

// The wizard behind an order shown for reading: no merchandise return, nothing returned, the company only.
class SemDevolucao : public DevolucaoMercadoriaHost {
public:
    // The company is the only real value this host gives; the numeric answers are 0 and the texts
    // empty.
    explicit SemDevolucao(qint64 empresa)
        : empresa_(empresa)
    {
    }
    int tipo() const override { return 0; }
    int extensao() const override { return 0; }
    bool quebraPeso() const override { return false; }
    qint64 empresa() const override { return empresa_; }
    // The interface asks for a reference, so a table must exist even though no item is ever put in
    // it here.
    db::Dataset& itensDevolvidos() override { return itens_; }
    void removeItemDevolvido() override { }
    db::Dataset& parametros() override { return parametros_; }
    QString sqlTitulosAbertos() const override { return QString(); }
    double sequencialPedidoDevolvido() const override { return 0; }
    double sequencialNotaSaidaDevolvida() const override { return 0; }
    double pedidoAgrupado() const override { return 0; }
    double codigoClienteDevolucao() const override { return 0; }
    double fornecedorTituloPagar() const override { return 0; }
    double valorTituloPagar() const override { return 0; }
    double sequencialTransportadoraDevolucao() const override { return 0; }
    QString placaVeiculoDevolucao() const override { return QString(); }
    QString numeroLacreDevolucao() const override { return QString(); }
    // Whatever the wizard reports back is dropped, as a viewing has no return to record.
    void setIdDevolucaoPedido(double) override { }
    void setAssistenteConcluido(bool) override { }
    void setAssistenteAberto(int) override { }

private:
    qint64 empresa_;
    db::MemTable itens_{QStringLiteral("Q_WorkItemPedido")};
    db::MemTable parametros_{QStringLiteral("Q_Parametros")};
};

// The fields are looked up by name on the dataset, so this runs from the queries' afterOpen and is
// applied again at each opening.
void formata(db::Dataset& ds, std::initializer_list<const char*> campos)
{
    for (const char* c : campos)
        ds.fieldByName(QString::fromUtf8(c)).displayFormat = kValor;
}

} // namespace

TF_AprovacaoTituloPagarDetalhe::TF_AprovacaoTituloPagarDetalhe(ui::Form* owner)
    : frame::TF_Consult_Form(owner, QStringLiteral("F_AprovacaoTituloPagarDetalhe"))
{
    setCaption(QStringLiteral("Detalhes da Devolução"));
    setSize(820, 520);

    Q_Detalhes = add(new db::Query(QStringLiteral("Q_Detalhes")));
    // The join to the representative is an inner one, so a title without a representative gives no
    // row at all, while a title without an order still gives its row with a null order. When
    // several orders are linked the lowest number is taken: 120 and 95 give 95. The
    // representative's code is padded to eight digits, 123 becoming 00000123.
    Q_Detalhes->setSql(db::sqlLines(uR"sql(
        SELECT /* PRG #5125 */ T.SEQUENCIAL_TITULO_RECEBER, T.NUMERO_TITULO, RT.SEQUENCIAL_PEDIDO,
               LPAD(R.CODIGO_REPRESENTANTE::text, 8, '0') || ' - ' || R.RAZAO_SOCIAL REPRESENTANTE,
               SUBSTR(TALMO_VEN.NOTAS_PEDIDO(RT.SEQUENCIAL_PEDIDO), 1, 100) NOTA_SAIDA
          FROM TALMO_FIN.TITULO_RECEBER T
          JOIN TALMO_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = T.CODIGO_REPRESENTANTE
          LEFT JOIN LATERAL (SELECT MIN(X.SEQUENCIAL_PEDIDO) SEQUENCIAL_PEDIDO
                               FROM TALMO_FIN.RELACIONAMENTO_TITULO_RECEBER X
                              WHERE X.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER) RT ON TRUE
         WHERE T.SEQUENCIAL_TITULO_RECEBER = :sequencial_titulo_receber
        )sql"));
    Q_Instrucao = add(new db::Query(QStringLiteral("Q_Instrucao")));
    // Remittance and return files are left joins, so an instruction that was never sent or
    // answered stays in the list. The observation comes twice, cut to 250 characters for the grid
    // and whole. Instructions of the same date follow their sequence number.
    Q_Instrucao->setSql(db::sqlLines(uR"sql(
        SELECT /* PRG #5125 */ IT.DATA, IT.CODIGO_INSTRUCAO_COBRANCA, IT.USUARIO, IT.COMPLEMENTO,
               IT.SEQUENCIAL_INSTRUCAO_RECEBER, IT.SEQUENCIAL_TITULO_RECEBER, IT.USUARIO_CRIACAO USERNAME,
               IC.DESCRICAO, RM.NUMERO_REMESSA, RM.DATA_REMESSA, RT.DATA_RETORNO, IT.SEQUENCIAL_RETORNO,
               SUBSTR(IT.OBSERVACAO, 1, 250) OBSERVACAO_MOSTRAR, IT.OBSERVACAO
          FROM TALMO_FIN.INSTRUCAO_TITULO IT
          JOIN TALMO_FIN.INSTRUCAO_COBRANCA IC ON IC.CODIGO_INSTRUCAO_COBRANCA = IT.CODIGO_INSTRUCAO_COBRANCA
          LEFT JOIN TALMO_FIN.REMESSA RM ON RM.SEQUENCIAL_REMESSA = IT.SEQUENCIAL_REMESSA
          LEFT JOIN TALMO_FIN.RETORNO RT ON RT.SEQUENCIAL_RETORNO = IT.SEQUENCIAL_RETORNO
         WHERE IT.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER
         ORDER BY IT.DATA, IT.SEQUENCIAL_INSTRUCAO_RECEBER
        )sql"));
    // Each returned item once. Its commission discount comes from the order's account rows of its product; the
    // order's (rows of the whole order included) is one value per order. Only species that work on returns, or
    // have no operation, count.
    Q_Comissao = add(new db::Query(QStringLiteral("Q_Comissao")));
    // With account rows of 10.00 for product A and 5.00 without a product, A's item shows 10.00
    // and the order's value is 15.00. If A stands in two items, both show 10.00, so the item
    // column must not be added up. Type and reason come from the order's latest return, the one
    // with the highest id, and are the same for each item. Items whose discount is zero or null
    // are left out.
    Q_Comissao->setSql(db::sqlLines(uR"sql(
        WITH COMISSAO_DEVOLUCAO AS (
          SELECT C.SEQUENCIAL_PRODUTO, C.VALOR
            FROM TALMO_FIN.CONTA_CORRENTE_AGENTE C
            LEFT JOIN TALMO_FIN.ESPECIE_COMISSAO E ON E.SEQUENCIAL_ESPECIE_COMISSAO = C.SEQUENCIAL_ESPECIE_COMISSAO
           WHERE C.SEQUENCIAL_PEDIDO = :sequencial_pedido
             AND (E.OPERACAO = 'D' OR E.OPERACAO IS NULL))
        SELECT /* PRG #5125 */ PR.DESCRICAO "Produto", I.QUANTIDADE_DEVOLVIDA "Qtd Devolvida",
               I.DESCONTO_DEVOLUCAO "Desconto", SUM(I.DESCONTO_DEVOLUCAO) OVER () DESCONTO_TOTAL,
               M.DESCRICAO "Motivo",
               COALESCE((SELECT SUM(C.VALOR) FROM COMISSAO_DEVOLUCAO C
                          WHERE C.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO), 0) "Desc. Comissão",
               COALESCE((SELECT SUM(C.VALOR) FROM COMISSAO_DEVOLUCAO C), 0) DESC_COMISSAO_PEDIDO,
               CASE D.TIPO_DEVOLUCAO WHEN 'D' THEN 'Devolução' WHEN 'B' THEN 'Bonificação'
                                     WHEN 'Q' THEN 'Quebra de Peso' WHEN 'R' THEN 'Refaturamento' END "tipo_devolução"
          FROM TALMO_VEN.ITEM_PEDIDO I
          JOIN TALMO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
          LEFT JOIN LATERAL (SELECT DP.TIPO_DEVOLUCAO, DP.CODIGO_MOTIVO_DEVOLUCAO
                               FROM TALMO_VEN.DEVOLUCAO_PEDIDO DP
                              WHERE DP.SEQUENCIAL_PEDIDO = I.SEQUENCIAL_PEDIDO
                              ORDER BY DP.ID_DEVOLUCAO_PEDIDO DESC LIMIT 1) D ON TRUE
          LEFT JOIN TALMO_VEN.MOTIVO_DEVOLUCAO_VENDA M ON M.CODIGO_MOTIVO_DEVOLUCAO_VENDA = D.CODIGO_MOTIVO_DEVOLUCAO
         WHERE I.SEQUENCIAL_PEDIDO = :sequencial_pedido
           AND I.DESCONTO_DEVOLUCAO <> 0
         ORDER BY PR.DESCRICAO, I.SEQUENCIAL_ITEM_PEDIDO
        )sql"));
    Q_ContaCorrente = add(new db::Query(QStringLiteral("Q_ContaCorrente")));
    // The three totals are window sums, repeated on each row. A row of type C with base 1000.00
    // and commission 50.00 and a row of type D with base 200.00 and commission 10.00 give 1000.00,
    // 50.00 and a reversal of 10.00; the base of D rows enters no total. A null TIPO_LIBERACAO
    // falls into the ELSE branches and counts as C.
    Q_ContaCorrente->setSql(db::sqlLines(uR"sql(
        SELECT /* PRG #5125 */ CASE WHEN C.TIPO_LIBERACAO = 'D' THEN 'D' ELSE 'C' END TIPO,
               C.SEQUENCIAL_CONTA_CORRENTE_AGENTE, C.SEQUENCIAL_PEDIDO, C.CODIGO_REPRESENTANTE, C.TIPO_LIBERACAO,
               C.DATA_CRIACAO, C.USUARIO, C.DATA, C.DOCUMENTO, C.VALOR, C.VALOR_BASE, C.ALIQUOTA_COMISSAO,
               SUM(CASE WHEN C.TIPO_LIBERACAO = 'D' THEN 0 ELSE C.VALOR_BASE END) OVER () VALOR_PEDIDO,
               SUM(CASE WHEN C.TIPO_LIBERACAO = 'D' THEN 0 ELSE C.VALOR END) OVER () VALOR_COMISSAO,
               SUM(CASE WHEN C.TIPO_LIBERACAO = 'D' THEN C.VALOR ELSE 0 END) OVER () EXTORNO_COMISSAO
          FROM TALMO_FIN.CONTA_CORRENTE_AGENTE C
         WHERE C.SEQUENCIAL_PEDIDO = :sequencial_pedido
         ORDER BY C.DATA_CRIACAO, C.SEQUENCIAL_CONTA_CORRENTE_AGENTE
        )sql"));
    // The names must match the query's aliases exactly, spaces and accents included, so an alias
    // renamed in the SQL has to be renamed here too.
    Q_Comissao->afterOpen = [](db::Dataset& ds) { formata(ds, {"Qtd Devolvida", "Desconto", "DESCONTO_TOTAL", "Desc. Comissão", "DESC_COMISSAO_PEDIDO"}); };
    Q_ContaCorrente->afterOpen = [](db::Dataset& ds) {
        formata(ds, {"VALOR", "VALOR_BASE", "ALIQUOTA_COMISSAO", "VALOR_PEDIDO", "VALOR_COMISSAO", "EXTORNO_COMISSAO"});
    };
    DS_Detalhes = add(new db::DataSource(QStringLiteral("DS_Detalhes")));
    DS_Instrucao = add(new db::DataSource(QStringLiteral("DS_Instrucao")));
    DS_Comissao = add(new db::DataSource(QStringLiteral("DS_Comissao")));
    DS_ContaCorrente = add(new db::DataSource(QStringLiteral("DS_ContaCorrente")));
    // Each source keeps to one query from here on; abre relies on these links to find which
    // controls to refresh.
    DS_Detalhes->setDataSet(Q_Detalhes);
    DS_Instrucao->setDataSet(Q_Instrucao);
    DS_Comissao->setDataSet(Q_Comissao);
    DS_ContaCorrente->setDataSet(Q_ContaCorrente);

    // the commands of this window are its own two
    b_detalhe->setVisible(false);
    b_imprime->setVisible(false);
    // The toolbar button and the popup menu item share one handler, so both follow the same
    // checks.
    b_titulo = new ui::SpeedButton(ToolBar1, QStringLiteral("b_titulo"), QStringLiteral("&Título Receber"));
    b_titulo->onClick = [this] { b_tituloClick(); };
    b_pedido = new ui::SpeedButton(ToolBar1, QStringLiteral("b_pedido"), QStringLiteral("&Pedido"));
    b_pedido->onClick = [this] { b_pedidoClick(); };

    pnlCabecalho = new ui::Panel(this, QStringLiteral("pnlCabecalho"));
    pnlCabecalho->setAlign(ui::Align::Top);
    pnlCabecalho->setBevelOuter(ui::Bevel::None);
    txtPedido = campo(pnlCabecalho, "txtPedido", QStringLiteral("Pedido"), DS_Detalhes, "SEQUENCIAL_PEDIDO", 90);
    txtNotaFiscal = campo(pnlCabecalho, "txtNotaFiscal", QStringLiteral("Nota Fiscal"), DS_Detalhes, "NOTA_SAIDA", 300);
    pnlCabecalho->addSpace();
    pnlCabecalho->newRow();
    txtTitulo = campo(pnlCabecalho, "txtTitulo", QStringLiteral("Título"), DS_Detalhes, "NUMERO_TITULO", 90);
    txtAgente = campo(pnlCabecalho, "txtAgente", QStringLiteral("Agente"), DS_Detalhes, "REPRESENTANTE", 300);
    pnlCabecalho->addSpace();

    PageControl1 = new ui::PageControl(this, QStringLiteral("PageControl1"));
    PageControl1->setAlign(ui::Align::Client);
    tsInstrucoes = new ui::TabSheet(PageControl1, QStringLiteral("tsInstrucoes"), QStringLiteral("Instruções"));
    tsItens = new ui::TabSheet(PageControl1, QStringLiteral("tsItens"), QStringLiteral("Itens Devolvidos"));
    tsContaCorrente = new ui::TabSheet(PageControl1, QStringLiteral("tsContaCorrente"), QStringLiteral("Conta Corrente"));

    // The grid shows the shortened observation and the user who created the instruction, which the
    // query returns under the alias USERNAME.
    dbgInstrucao = grade(tsInstrucoes, "dbgInstrucao", DS_Instrucao,
                         {{"DATA", "Data"}, {"USERNAME", "Usuário"}, {"DESCRICAO", "Descrição"},
                          {"COMPLEMENTO", "Complemento"}, {"OBSERVACAO_MOSTRAR", "Observação"}});

    // The commission discount of each product is fetched but has no column here; the panel below
    // shows the order's value instead.
    dbgItens = grade(tsItens, "dbgItens", DS_Comissao,
                     {{"Produto", "Produto"}, {"Qtd Devolvida", "Qtde Devolvida"}, {"Desconto", "Desconto"},
                      {"Motivo", "Motivo"}, {"tipo_devolução", "Tipo"}});
    auto* totalItens = new ui::Panel(tsItens, QStringLiteral("pnlTotalItens"));
    totalItens->setAlign(ui::Align::Bottom);
    totalItens->setBevelOuter(ui::Bevel::None);
    totalItens->addSpace();
    // These texts read the current row, which is enough because the query repeats the totals on
    // each one. When the list is empty there is no row, hence no total to show.
    txtDescontoTotal = campo(totalItens, "txtDescontoTotal", QStringLiteral("Total Desconto"), DS_Comissao, "DESCONTO_TOTAL", 100);
    txtDescComissao = campo(totalItens, "txtDescComissao", QStringLiteral("Desc. Comissão"), DS_Comissao, "DESC_COMISSAO_PEDIDO", 100);

    dbgContaCorrente = grade(tsContaCorrente, "dbgContaCorrente", DS_ContaCorrente,
                             {{"TIPO", "Tipo"}, {"DATA_CRIACAO", "Data Criação"}, {"USUARIO", "Usuário"},
                              {"DATA", "Liberação"}, {"DOCUMENTO", "Documento"}, {"VALOR", "Comissão"},
                              {"VALOR_BASE", "Valor Base"}, {"ALIQUOTA_COMISSAO", "Alíquota"}});
    auto* totais = new ui::Panel(tsContaCorrente, QStringLiteral("pnlTotais"));
    totais->setAlign(ui::Align::Bottom);
    totais->setBevelOuter(ui::Bevel::None);
    totais->addSpace();
    // Totals of the whole order, read from the current row like those of the items page.
    txtValorPedido = campo(totais, "txtValorPedido", QStringLiteral("Total Valor Base"), DS_ContaCorrente, "VALOR_PEDIDO", 100);
    txtValorComissao = campo(totais, "txtValorComissao", QStringLiteral("Comissão"), DS_ContaCorrente, "VALOR_COMISSAO", 100);
    txtExtornoComissao =
        campo(totais, "txtExtornoComissao", QStringLiteral("Extorno Comissão"), DS_ContaCorrente, "EXTORNO_COMISSAO", 100);

    PopupMenu1 = new ui::PopupMenu(this, QStringLiteral("PopupMenu1"));
    TituloReceber1 = new ui::MenuItem(PopupMenu1, QStringLiteral("TituloReceber1"), QStringLiteral("Título Receber"));
    TituloReceber1->setShortCut("Ctrl+T");
    TituloReceber1->onClick = [this] { b_tituloClick(); };
    // the order has no command of its own in this menu
    Pedido1 = new ui::MenuItem(PopupMenu1, QStringLiteral("Pedido1"), QStringLiteral("Pedido"));
    Pedido1->setShortCut("Ctrl+P");
    Pedido1->setEnabled(false);
    // The menu is attached to the instructions and the items grids; the account grid has none.
    dbgInstrucao->setPopupMenu(PopupMenu1);
    dbgItens->setPopupMenu(PopupMenu1);
}

TF_AprovacaoTituloPagarDetalhe::~TF_AprovacaoTituloPagarDetalhe()
{
    // The handlers are taken off before the members and the base are torn down, so an opening
    // during that time would format nothing.
    Q_Comissao->afterOpen = Q_ContaCorrente->afterOpen = nullptr;
}

// Reopens one query with a new key. A null key is passed on as a null parameter, and since SQL
// equality with null is never true the list opens empty instead of failing or keeping the former
// rows.
void TF_AprovacaoTituloPagarDetalhe::abre(db::Query* q, const char* parametro, const QVariant& valor)
{
    // Closed first, so that the rows and the formats belong to the new key. The value passes
    // through a double, which holds whole numbers exactly up to 2^53.
    q->close();
    q->paramByName(QLatin1String(parametro)).setValue(db::isNull(valor) ? QVariant() : QVariant(qint64(valor.toDouble())));
    q->open();
    // the labels show the values again, now in their formats
    for (db::DataSource* ds : {DS_Detalhes, DS_Instrucao, DS_Comissao, DS_ContaCorrente})
        if (ds->dataSet() == q)
            ds->notifyDataSetChanged();
}

// Runs on each show, so the window can be shown again for another title once its fields are
// changed.
void TF_AprovacaoTituloPagarDetalhe::FormShow()
{
    TF_Consult_Form::FormShow();
    // The header comes first because, outside history mode, the keys of the lists are read from
    // its row.
    abre(Q_Detalhes, "sequencial_titulo_receber", titulo);
    // In history mode the caller's own title and order are used, so the lists can be filled even
    // when the header query finds nothing.
    if (titulo_historico) {
        abre(Q_Instrucao, "SEQUENCIAL_TITULO_RECEBER", titulo);
        abre(Q_Comissao, "sequencial_pedido", pedido);
        abre(Q_ContaCorrente, "sequencial_pedido", pedido);
    } else {
        // without a header row (no representative) the lists have no keys
        const bool linha = !Q_Detalhes->isEmpty();
        abre(Q_Instrucao, "SEQUENCIAL_TITULO_RECEBER",
             linha ? Q_Detalhes->fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).value() : QVariant());
        // A title with no linked order has a row with a null order here; the items and account
        // lists then open empty while the instructions are still listed.
        const QVariant doPedido = linha ? Q_Detalhes->fieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).value() : QVariant();
        abre(Q_Comissao, "sequencial_pedido", doPedido);
        abre(Q_ContaCorrente, "sequencial_pedido", doPedido);
    }
    PageControl1->setActivePage(tsInstrucoes);
    // The order command reads the order from the header row, not from the caller's order used in
    // history mode, and is closed to that mode.
    b_pedido->setEnabled(!titulo_historico);
}

void TF_AprovacaoTituloPagarDetalhe::b_tituloClick()
{
    // Zero stands for no title, and the title window is not opened for it.
    if (titulo == 0) {
        ui::messageDlg(QStringLiteral("Nenhum título a mostrar."), ui::mtInformation, ui::mbOK);
        return;
    }
    // History mode takes the company the user is working in; otherwise the one given by the caller
    // is used.
    const qint64 daEmpresa = titulo_historico ? frame::EmpresaAtual().toLongLong() : empresa;
    VisualizaTituloReceber(this, daEmpresa, qint64(titulo));
}

void TF_AprovacaoTituloPagarDetalhe::b_pedidoClick()
{
    // The row is tested before the field is read, so a closed or empty header and a null order all
    // end in the same message.
    const QVariant doPedido = Q_Detalhes->active() && !Q_Detalhes->isEmpty()
                                  ? Q_Detalhes->fieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).value()
                                  : QVariant();
    if (db::isNull(doPedido)) {
        ui::messageDlg(QStringLiteral("O título não tem pedido."), ui::mtInformation, ui::mbOK);
        return;
    }
    // the order entry reads its order from the wizard kept in the global, which is never shown here (its
    // return transaction is not opened) and whose replacement order stays 0: the entry's closing steps, which
    // remove an order left without items or values, find nothing to remove
    SemDevolucao semDevolucao(empresa);
    // The wizard already in the global, if there is one, is remembered so it can be put back.
    TF_DevolucaoMercadoriaAssistente* const anterior = F_DevolucaoMercadoriaAssistente;
    // The host is passed to the wizard and is declared before it: locals are destroyed in reverse
    // order, so the host goes last.
    ui::FormPtr<TF_DevolucaoMercadoriaAssistente> assistente(
        ui::createForm<TF_DevolucaoMercadoriaAssistente>(this, semDevolucao));
    F_DevolucaoMercadoriaAssistente = assistente.get();
    // Covers each way out, the early return below and an exception included. Being declared after
    // the wizard, it puts the former pointer back before the wizard is destroyed, so the global
    // never points to a deleted form; the entry, declared later still, goes while the global still
    // holds its wizard.
    const auto restaura = qScopeGuard([anterior] { F_DevolucaoMercadoriaAssistente = anterior; });
    db::Query& q = *assistente->Q_Pedido;
    q.close();
    // The wizard's own order query is reused with this order's key, so the entry gets the columns
    // it expects.
    q.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setValue(qint64(doPedido.toDouble()));
    q.open();
    // changing an empty list would begin a new order
    if (q.isEmpty()) {
        // Leaving here destroys the wizard and restores the global; the entry has not been created
        // yet.
        ui::messageDlg(QStringLiteral("Pedido não encontrado."), ui::mtInformation, ui::mbOK);
        return;
    }
    ui::FormPtr<TF_DevolucaoDigitacaoPedido> entrada(ui::createForm<TF_DevolucaoDigitacaoPedido>(this));
    // Locked once before it is shown, and again in the handler below, because the entry's show
    // changes what is enabled.
    entrada->HabilitaControles(false);
    // after the entry's own show, which sets its searches by the order and lists the wizard's replacement order's
    // items: locked again, and the items of the order shown
    TF_DevolucaoDigitacaoPedido* const e = entrada.get();
    // The entry's handler is copied before it is replaced, so that the new one can run it first;
    // without the copy the new handler would have nothing left to call.
    const std::function<void()> mostra = e->onShow;
    // The key is captured by value, so the handler does not depend on the query's row at the time
    // it runs.
    const qint64 chave = qint64(doPedido.toDouble());
    e->onShow = [e, mostra, chave] {
        // An empty std::function throws when called, hence the test.
        if (mostra)
            mostra();
        // Must follow the original handler, which lists the items of order 0; closing and
        // reopening with the real key replaces them.
        e->Q_Item_Pedido->close();
        e->Q_Item_Pedido->paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setValue(chave);
        e->Q_Item_Pedido->open();
        // the lock after the items' opening, which enables their delete button
        e->HabilitaControles(false);
        // the items grid is not among what the lock covers
        e->grdItens->setEditing(false);
        // Read-only is set besides switching editing off, so the grid is closed to changes in both
        // ways.
        e->grdItens->setReadOnly(true);
    };
    // Comes last, once the handler is in place. The query, the wizard and the host it uses are all
    // tied to this method, so they must not be released before this call returns.
    e->AlteraRegistro(&q);
}

} // namespace finance
