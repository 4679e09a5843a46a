// The "Nota Entrada" tab (the title's purchase invoices, or for an advance "Compensação": its totals and the
// titles paid with it) and the "Títulos de Adiantamento" tab (the advances that paid this title).
#include "finance/payable/tf_titulo_pagar.h"
#include "finance/payable/tf_titulo_pagar_detalhe.h"
#include "finance/payable/tf_titulo_pagar_vencimentos_notas_entrada.h"
#include "platform/db/data_source.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/panel.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"

namespace finance {

namespace {

// Direct (the title's own invoice, without instalments, the title paying no settlement), instalments (each
// instalment row the title paid), settlement (the invoices of a settlement the title pays). An invoice
// without a category row is not listed.
QStringList sqlNotaEntrada()
{
    // The three branches do not overlap, so UNION ALL repeats no invoice between them: a title
    // used in a settlement is kept out of the first two, and an invoice with instalments is kept
    // out of the first. ADIANTAMENTO differs by branch: the title's own value when the title is an
    // advance without instalments, the sum paid on the invoice by advances, or the settlement's
    // advance. The columns must stay in the same order and number in all three. The title's key is
    // needed in each branch, under one parameter name.
    return db::sqlLines(uR"SQL(
SELECT /*PRG #4043*/ NE.SEQUENCIAL_NOTA_ENTRADA, NE.NOTA_ENTRADA, NE.ESPECIE, NE.SERIE, NE.DATA_ENTRADA, NE.DATA_EMISSAO,
       CNE.SEQUENCIAL_CATEGORIA_ENTRADA || ' - ' || CNE.DESCRICAO DESC_CATEGORIA, NE.VALOR_TOTAL,
       NE.VALOR_TOTAL VALOR_PAGO,
       CASE WHEN TP.ORIGEM = 'A' AND NOT EXISTS (SELECT 1 FROM TALMO_MAT.VENCIMENTOS_NOTA V0
                                                  WHERE V0.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR)
            THEN TP.VALOR ELSE 0 END ADIANTAMENTO,
       SUBSTR(COALESCE(PKG_ORDEM_COMPRA_ENTREGUE.CONCATENA_ORDEM_COMPRA(NE.SEQUENCIAL_NOTA_ENTRADA), '0'), 1, 250) ORDEM_COMPRA
  FROM TALMO_FIN.TITULO_PAGAR TP
  JOIN TALMO_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = TP.SEQUENCIAL_NOTA_ENTRADA
  JOIN TALMO_MAT.CATEGORIA_NOTA_ENTRADA CNE ON CNE.SEQUENCIAL_CATEGORIA_ENTRADA = NE.SEQUENCIAL_CATEGORIA_ENTRADA
 WHERE TP.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR
   AND NOT EXISTS (SELECT 1 FROM TALMO_MAT.VENCIMENTOS_NOTA VN WHERE VN.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA)
   AND NOT EXISTS (SELECT 1 FROM TALMO_PEC.ACERTO_FORMA_PAGAMENTO AFP
                    WHERE AFP.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR)
UNION ALL
SELECT NE.SEQUENCIAL_NOTA_ENTRADA, NE.NOTA_ENTRADA, NE.ESPECIE, NE.SERIE, NE.DATA_ENTRADA, NE.DATA_EMISSAO,
       CNE.SEQUENCIAL_CATEGORIA_ENTRADA || ' - ' || CNE.DESCRICAO DESC_CATEGORIA, NE.VALOR_TOTAL,
       VN.VALOR_PAGO,
       COALESCE((SELECT SUM(V2.VALOR_PAGO) FROM TALMO_MAT.VENCIMENTOS_NOTA V2
                   JOIN TALMO_FIN.TITULO_PAGAR T2 ON T2.SEQUENCIAL_TITULO_PAGAR = V2.SEQUENCIAL_TITULO_PAGAR
                  WHERE V2.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA AND T2.ORIGEM = 'A'), 0) ADIANTAMENTO,
       SUBSTR(COALESCE(PKG_ORDEM_COMPRA_ENTREGUE.CONCATENA_ORDEM_COMPRA(NE.SEQUENCIAL_NOTA_ENTRADA), '0'), 1, 250) ORDEM_COMPRA
  FROM TALMO_MAT.VENCIMENTOS_NOTA VN
  JOIN TALMO_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = VN.SEQUENCIAL_NOTA_ENTRADA
  JOIN TALMO_MAT.CATEGORIA_NOTA_ENTRADA CNE ON CNE.SEQUENCIAL_CATEGORIA_ENTRADA = NE.SEQUENCIAL_CATEGORIA_ENTRADA
 WHERE VN.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR
   AND NOT EXISTS (SELECT 1 FROM TALMO_PEC.ACERTO_FORMA_PAGAMENTO AFP
                    WHERE AFP.SEQUENCIAL_TITULO_PAGAR = VN.SEQUENCIAL_TITULO_PAGAR)
UNION ALL
SELECT NE.SEQUENCIAL_NOTA_ENTRADA, NE.NOTA_ENTRADA, NE.ESPECIE, NE.SERIE, NE.DATA_ENTRADA, NE.DATA_EMISSAO,
       CNE.SEQUENCIAL_CATEGORIA_ENTRADA || ' - ' || CNE.DESCRICAO DESC_CATEGORIA, NE.VALOR_TOTAL,
       NE.VALOR_TOTAL VALOR_PAGO,
       COALESCE((SELECT SUM(A2.VALOR_ADIANTAMENTO) FROM TALMO_PEC.ACERTO_NOTA_FISCAL AN2
                   JOIN TALMO_PEC.ACERTO A2 ON A2.ID_ACERTO = AN2.ID_ACERTO
                  WHERE AN2.ID_ACERTO = A.ID_ACERTO), 0) ADIANTAMENTO,
       A.ID_ORDEM_COMPRA_GADO || ' - ' || TO_CHAR(A.DATA, 'DD/MM/YYYY') ORDEM_COMPRA
  FROM TALMO_PEC.ACERTO_FORMA_PAGAMENTO AFP
  JOIN TALMO_PEC.ACERTO A ON A.ID_ACERTO = AFP.ID_ACERTO
  JOIN TALMO_PEC.ACERTO_NOTA_FISCAL ANF ON ANF.ID_ACERTO = A.ID_ACERTO
  JOIN TALMO_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = ANF.SEQUENCIAL_NOTA_ENTRADA
  JOIN TALMO_MAT.CATEGORIA_NOTA_ENTRADA CNE ON CNE.SEQUENCIAL_CATEGORIA_ENTRADA = NE.SEQUENCIAL_CATEGORIA_ENTRADA
 WHERE AFP.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR
)SQL");
}

// One row per distinct advance value: what compensated it (instalments, the compensation occurrence, its one
// invoice, titles paid with it) and what refunded it. Every branch but the titles paid with it takes only an
// advance not rejected, with supplier and company, a distribution row on an existing commitment (the
// occurrence branch: any distribution row), and no travel advance.
QStringList sqlTotal()
{
    // The filter most branches share, entered as %1. The COALESCE matters: an advance with no
    // approval status has null there, and null compared with 'R' would drop the row instead of
    // keeping it.
    const QString comum = QStringLiteral(R"SQL(TP.ORIGEM = 'A' AND COALESCE(TP.SITUACAO_APROVACAO, ' ') <> 'R'
   AND EXISTS (SELECT 1 FROM TALMO_MAT.FORNECEDOR F WHERE F.CODIGO_FORNECEDOR = TP.CODIGO_FORNECEDOR)
   AND EXISTS (SELECT 1 FROM TALMO_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = TP.CODIGO_EMPRESA)
   AND NOT EXISTS (SELECT 1 FROM TALMO_FIN.ADIANTAMENTO_FORNECEDOR AF0
                     JOIN TALMO_VEN.ADIANTAMENTO_VIAGEM AV ON AV.ID_ADIANTAMENTO_FORNECEDOR = AF0.ID_ADIANTAMENTO_FORNECEDOR
                    WHERE AF0.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR))SQL");
    // Entered as %2. A distribution row counts only when its commitment still exists, which the
    // join proves.
    const QString empenho = QStringLiteral(R"SQL(
   AND EXISTS (SELECT 1 FROM TALMO_FIN.CUSTO_TITULO_PAGAR C
                 JOIN TALMO_GER.EMPENHO EM ON EM.CODIGO_EMPENHO = C.CODIGO_EMPENHO
                WHERE C.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR))SQL");
    // Entered as %3 in the occurrence branch alone: the distribution row is enough, with or
    // without a commitment.
    const QString rateio = QStringLiteral(R"SQL(
   AND EXISTS (SELECT 1 FROM TALMO_FIN.CUSTO_TITULO_PAGAR C WHERE C.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR))SQL");
    // The balance is the advance less both sums: 1000 with 300 compensated and 200 refunded leaves
    // 500. The occurrence branch counts what the instalments have not used, so 300 in instalments
    // adds 700 and the balance is 0. A single invoice counts up to the advance: 1200 on an advance
    // of 1000 counts as 1000. The last branch adds a row of nulls, so an advance with no invoice
    // and no refund still appears, with its full value as balance. Rows meet in one group only
    // when their first column is equal.
    QString sql = QStringLiteral(R"SQL(SELECT /*PRG #4043*/ X.VALOR_ADIANTAMENTO, SUM(COALESCE(X.COMPENSADO, 0)) T_COMPENSADO,
       SUM(COALESCE(X.RESARCIDO, 0)) T_RESARCIDO,
       X.VALOR_ADIANTAMENTO - (SUM(COALESCE(X.COMPENSADO, 0)) + SUM(COALESCE(X.RESARCIDO, 0))) SALDO
  FROM (
SELECT AF.VALOR_ADIANTAMENTO, 0 COMPENSADO,
       TR.VALOR - PKG_TITULO_RECEBER.VALOR_ABERTO(TR.SEQUENCIAL_TITULO_RECEBER, CAST(LOCALTIMESTAMP(0) AS TIMESTAMP)) RESARCIDO
  FROM TALMO_FIN.TITULO_PAGAR TP
  JOIN TALMO_FIN.ADIANTAMENTO_FORNECEDOR AF ON AF.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR
  JOIN TALMO_FIN.ADIANTAMENTO_RESARCIMENTO AR ON AR.ID_ADIANTAMENTO_FORNECEDOR = AF.ID_ADIANTAMENTO_FORNECEDOR
  JOIN TALMO_FIN.TITULO_RECEBER TR ON TR.SEQUENCIAL_TITULO_RECEBER = AR.SEQUENCIAL_TITULO_RECEBER
 WHERE TP.SEQUENCIAL_TITULO_PAGAR = :Chave AND %1%2
UNION ALL
SELECT TP.VALOR, VN.VALOR_PAGO, 0
  FROM TALMO_FIN.TITULO_PAGAR TP
  JOIN TALMO_MAT.VENCIMENTOS_NOTA VN ON VN.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR
  JOIN TALMO_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = VN.SEQUENCIAL_NOTA_ENTRADA
 WHERE TP.SEQUENCIAL_TITULO_PAGAR = :Chave AND %1%2
UNION ALL
SELECT TP.VALOR,
       TP.VALOR - COALESCE((SELECT SUM(V.VALOR_PAGO) FROM TALMO_MAT.VENCIMENTOS_NOTA V
                             WHERE V.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR), 0), 0
  FROM TALMO_FIN.TITULO_PAGAR TP
  JOIN TALMO_FIN.PARAMETROS P ON P.CODIGO_EMPRESA = TP.CODIGO_EMPRESA
  JOIN TALMO_FIN.HISTORICO_OCORRENCIA HO ON HO.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR
                                        AND HO.ID_OCORRENCIA_PAGAR = P.OCORRENCIA_ADIANTAMENTO
 WHERE TP.SEQUENCIAL_TITULO_PAGAR = :Chave AND %1%3
UNION ALL
SELECT TP.VALOR, LEAST(NE.VALOR_TOTAL, TP.VALOR), 0
  FROM TALMO_FIN.TITULO_PAGAR TP
  JOIN TALMO_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = TP.SEQUENCIAL_NOTA_ENTRADA
 WHERE TP.SEQUENCIAL_TITULO_PAGAR = :Chave AND %1%2
   AND NOT EXISTS (SELECT 1 FROM TALMO_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR)
UNION ALL
SELECT TP.VALOR, PTA.VALOR_PAGO, 0
  FROM TALMO_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO PTA
  JOIN TALMO_FIN.TITULO_PAGAR TP ON TP.SEQUENCIAL_TITULO_PAGAR = PTA.SEQUENCIAL_TITULO_ADIANTAMENTO
 WHERE PTA.SEQUENCIAL_TITULO_ADIANTAMENTO = :Chave
UNION ALL
SELECT TP.VALOR, NULL, NULL
  FROM TALMO_FIN.TITULO_PAGAR TP
 WHERE TP.SEQUENCIAL_TITULO_PAGAR = :Chave AND %1%2
   AND TP.SEQUENCIAL_NOTA_ENTRADA IS NULL
   AND NOT EXISTS (SELECT 1 FROM TALMO_FIN.ADIANTAMENTO_FORNECEDOR AF
                     JOIN TALMO_FIN.ADIANTAMENTO_RESARCIMENTO AR ON AR.ID_ADIANTAMENTO_FORNECEDOR = AF.ID_ADIANTAMENTO_FORNECEDOR
                    WHERE AF.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR)
) X
 GROUP BY X.VALOR_ADIANTAMENTO
 ORDER BY X.VALOR_ADIANTAMENTO)SQL");
    // The three filters go in with a single arg call, which fills every occurrence of each number
    // and does not search the inserted text for further placeholders. Only then is the text cut
    // into the lines setSql takes.
    return sql.arg(comum, empenho, rateio).split(QLatin1Char('\n'));
}

// Goes from the advance to the titles it paid: the key is the advance, TP the paid title. PTA.*
// supplies the paid title's key and the amount that the grid shows. The supplier is a left join,
// so a payment without a supplier row is still listed and its amount still counts in the footer.
QStringList sqlTipoBaixa()
{
    return db::sqlLines(uR"SQL(
SELECT /*PRG #4043*/ PTA.*, TP.NUMERO_TITULO, TP.DATA_BAIXA, F.RAZAO_SOCIAL
  FROM TALMO_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO PTA
  JOIN TALMO_FIN.TITULO_PAGAR TP ON TP.SEQUENCIAL_TITULO_PAGAR = PTA.SEQUENCIAL_TITULO_PAGAR
  LEFT JOIN TALMO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = PTA.CODIGO_FORNECEDOR
 WHERE PTA.SEQUENCIAL_TITULO_ADIANTAMENTO = :CHAVE
 ORDER BY PTA.ID_PAGAMENTO_TIT_COM_ADIANTAMENTO
)SQL");
}

// The opposite direction: the key is the paid title, TA each advance used on it. The supplier
// shown is the advance's own, not the one noted on the payment row. Both statements follow the
// payment's key, so the rows keep one order from one opening to the next.
QStringList sqlTitulosAdiantamento()
{
    return db::sqlLines(uR"SQL(
SELECT /*PRG #4043*/ PTA.SEQUENCIAL_TITULO_ADIANTAMENTO, TA.NUMERO_TITULO, TA.VALOR VALOR_TITULO, TA.DATA_BAIXA,
       F.RAZAO_SOCIAL, PTA.VALOR_PAGO
  FROM TALMO_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO PTA
  JOIN TALMO_FIN.TITULO_PAGAR TA ON TA.SEQUENCIAL_TITULO_PAGAR = PTA.SEQUENCIAL_TITULO_ADIANTAMENTO
  LEFT JOIN TALMO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = TA.CODIGO_FORNECEDOR
 WHERE PTA.SEQUENCIAL_TITULO_PAGAR = :sequencial_titulo_pagar
 ORDER BY PTA.ID_PAGAMENTO_TIT_COM_ADIANTAMENTO
)SQL");
}

// One grid column. The place in the list matters as well: the footers below address their column
// by its number.
struct ColunaVinculo {
    const char* campo;
    const char* titulo;
    int largura;
};

// Builds a grid for viewing only and returns it without alignment or footer, which the caller
// sets. The columns come out in the order of the list, numbered from 0.
ui::DBGrid* gradeVinculo(ui::Control* pai, const char* nome, db::DataSource* ds, std::initializer_list<ColunaVinculo> colunas)
{
    auto* g = new ui::DBGrid(pai, QLatin1String(nome));
    g->setDataSource(ds);
    g->setEditing(false);
    // Field names are plain ASCII; the captions carry accents and are read as UTF-8.
    for (const ColunaVinculo& c : colunas)
        g->addColumn(QLatin1String(c.campo), QString::fromUtf8(c.titulo))->setWidth(c.largura);
    // Each column is locked as well as the grid, so the lists stay read-only at both levels.
    for (int i = 0; i < g->columnCount(); ++i)
        g->column(i)->setReadOnly(true);
    return g;
}

// Every name given must be a column of the result, and the call belongs after the open, when the
// fields of that result are there to take the format. Changing an alias in the SQL means changing
// it here and in the grid's list too.
void formataVinculo(db::Dataset& d, std::initializer_list<const char*> campos, const QString& formato)
{
    for (const char* c : campos)
        d.fieldByName(QLatin1String(c)).displayFormat = formato;
}

} // namespace

// Creates the four queries with their handlers, then the grids and buttons, and last registers
// AbreVinculos in listasAbertura. The handlers use controls made further down, such as
// B_AnexosNotaEntrada, the advances' grid and txtTotalPago, so none of these queries may be opened
// before this method has finished. Opening itself happens in AbreVinculos, which gives the queries
// the key of the current title.
void TF_Titulo_Pagar_Detalhe::criaVinculos()
{
    Q_NotaEntrada = add(new db::Query(QStringLiteral("Q_NotaEntrada")));
    Q_NotaEntrada->setSql(sqlNotaEntrada());
    // The key is taken from the current title at each open, so closing and opening is enough to
    // follow another title. The other three queries have no such handler and get their key in
    // AbreVinculos.
    Q_NotaEntrada->beforeOpen = [this](db::Dataset&) {
        Q_NotaEntrada->paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))
            .setValue(campoTitulo("SEQUENCIAL_TITULO_PAGAR").value());
    };
    Q_NotaEntrada->afterOpen = [this](db::Dataset&) { Q_NotaEntradaAfterOpen(); };
    // Moving through the rows keeps the attachments button in step; the open is handled apart in
    // Q_NotaEntradaAfterOpen.
    Q_NotaEntrada->afterScroll = [this](db::Dataset&) {
        B_AnexosNotaEntrada->setEnabled(Q_NotaEntrada->active() && !Q_NotaEntrada->isEmpty());
    };
    DS_NotaEntrada = add(new db::DataSource(QStringLiteral("DS_NotaEntrada"), Q_NotaEntrada));
    Q_Total = add(new db::Query(QStringLiteral("Q_Total")));
    Q_Total->setSql(sqlTotal());
    Q_Total->afterOpen = [](db::Dataset& d) {
        formataVinculo(d, {"VALOR_ADIANTAMENTO", "T_COMPENSADO", "T_RESARCIDO", "SALDO"}, QStringLiteral("##,###,##0.00"));
    };
    DS_Total = add(new db::DataSource(QStringLiteral("DS_Total"), Q_Total));
    Q_TipoBaixa = add(new db::Query(QStringLiteral("Q_TipoBaixa")));
    Q_TipoBaixa->setSql(sqlTipoBaixa());
    Q_TipoBaixa->afterOpen = [](db::Dataset& d) { formataVinculo(d, {"VALOR_PAGO"}, QStringLiteral(",0.00")); };
    DS_TipoBaixa = add(new db::DataSource(QStringLiteral("DS_TipoBaixa"), Q_TipoBaixa));
    Q_TitulosAdiantamento = add(new db::Query(QStringLiteral("Q_TitulosAdiantamento")));
    Q_TitulosAdiantamento->setSql(sqlTitulosAdiantamento());
    // Formats the amounts, then adds up what the advances paid and shows it below the grid. The
    // sum reads the grid's rows by number, so this loop does not move the query's current row. It
    // depends on the grid holding the new rows by the time this event runs.
    Q_TitulosAdiantamento->afterOpen = [this](db::Dataset& d) {
        formataVinculo(d, {"VALOR_TITULO", "VALOR_PAGO"}, QStringLiteral(",0.00;-,0.00"));
        db::Decimal total;
        for (int r = 0; r < dbgTitulosAdiantamento->rowCount(); ++r) {
            db::Decimal v;
            // An amount that gives no decimal is left out of the sum and the rest still counts.
            if (db::toDecimal(dbgTitulosAdiantamento->rowValue(r, QStringLiteral("VALOR_PAGO")), v))
                total = total + v;
        }
        // Also set when there are no rows: the total is then zero, and the figure of the title
        // shown before does not remain.
        txtTotalPago->setCaption(db::formatDecimal(QStringLiteral(",0.00;-,0.00"), total));
    };
    DS_TitulosAdiantamento = add(new db::DataSource(QStringLiteral("DS_TitulosAdiantamento"), Q_TitulosAdiantamento));

    // the invoices, with their buttons
    pnlNotaEntrada = new ui::Panel(tsNotaEntrada, QStringLiteral("pnlNotaEntrada"));
    // The starting layout, with the invoices filling the tab; AbreVinculos changes it for an
    // advance.
    pnlNotaEntrada->setAlign(ui::Align::Client);
    pnlNotaEntrada->setBevelOuter(ui::Bevel::None);
    auto* botoes = new ui::Panel(pnlNotaEntrada, QStringLiteral("pnlBotoesNotaEntrada"));
    botoes->setAlign(ui::Align::Top);
    botoes->setFlow(ui::Flow::Horizontal);
    botoes->setBevelOuter(ui::Bevel::None);
    B_Vencimentos = new ui::SpeedButton(botoes, QStringLiteral("B_Vencimentos"), QStringLiteral("&Vencimentos"));
    B_Vencimentos->setHint(QStringLiteral("Todos os títulos da nota de entrada"));
    B_Vencimentos->onClick = [this] { B_VencimentosClick(); };
    B_AnexosNotaEntrada = new ui::SpeedButton(botoes, QStringLiteral("B_AnexosNotaEntrada"), QStringLiteral(" &Anexos"));
    B_AnexosNotaEntrada->setHint(QStringLiteral("Anexos da nota de entrada e de seus títulos"));
    B_AnexosNotaEntrada->onClick = [this] { B_AnexosNotaEntradaClick(); };
    botoes->addSpace();
    dbgNotaEntrada = gradeVinculo(pnlNotaEntrada, "dbgNotaEntrada", DS_NotaEntrada,
                           {{"NOTA_ENTRADA", "Nota Entrada", 80},
                            {"ESPECIE", "Espécie", 50},
                            {"SERIE", "Série", 40},
                            {"DATA_ENTRADA", "Data Entrada", 80},
                            {"DATA_EMISSAO", "Data Emissão", 80},
                            {"DESC_CATEGORIA", "Categoria", 160},
                            {"VALOR_TOTAL", "Valor Total", 90},
                            {"VALOR_PAGO", "Valor Pago", 90},
                            {"ADIANTAMENTO", "Valor Adiantamento", 110},
                            {"ORDEM_COMPRA", "Ordem Compra", 160}});
    dbgNotaEntrada->setAlign(ui::Align::Client);
    // Column 7 is VALOR_PAGO, counted from 0. A column added before it in the list above would
    // move the sum to another field.
    dbgNotaEntrada->column(7)->setFooter(ui::FooterKind::Sum, QStringLiteral(",0.00;,0.00;,0.00"));
    // a double click lists the invoice's titles (never the attachments' "&Modifica")
    dbgNotaEntrada->onDblClick = [this] { B_VencimentosClick(); };
    pmNotaEntrada = new ui::PopupMenu(this, QStringLiteral("pmNotaEntrada"));
    Vencimentos1 = new ui::MenuItem(pmNotaEntrada, QStringLiteral("Vencimentos1"), QStringLiteral("&Vencimentos"));
    Vencimentos1->setShortCut("Alt+V");
    Vencimentos1->onClick = [this] {
        // The shortcut works on the menu item, which does not follow the button, so the button's
        // state is asked here.
        if (B_Vencimentos->enabled())
            B_VencimentosClick();
    };
    dbgNotaEntrada->setPopupMenu(pmNotaEntrada);

    // an advance's compensation: its totals over the titles paid with it
    pnlCompensacao = new ui::Panel(tsNotaEntrada, QStringLiteral("pnlCompensacao"));
    // Starts below the invoices; AbreVinculos decides for each title whether the panel is seen and
    // which of the two panels fills the tab.
    pnlCompensacao->setAlign(ui::Align::Bottom);
    pnlCompensacao->setBevelOuter(ui::Bevel::None);
    dbgTotal = gradeVinculo(pnlCompensacao, "dbgTotal", DS_Total,
                     {{"VALOR_ADIANTAMENTO", "Valor Título", 110},
                      {"T_COMPENSADO", "Compensado", 110},
                      {"T_RESARCIDO", "Ressarcido", 110},
                      {"SALDO", "Saldo", 110}});
    dbgTotal->setAlign(ui::Align::Top);
    // A fixed low height, because the totals grid normally has a single row: one per distinct
    // advance value.
    dbgTotal->setHeight(60);
    dbgTipoBaixa = gradeVinculo(pnlCompensacao, "dbgTipoBaixa", DS_TipoBaixa,
                         {{"SEQUENCIAL_TITULO_PAGAR", "Chave", 70},
                          {"NUMERO_TITULO", "Número", 110},
                          {"RAZAO_SOCIAL", "Fornecedor", 260},
                          {"DATA_BAIXA", "Data Baixa", 80},
                          {"VALOR_PAGO", "Valor Pago", 100}});
    dbgTipoBaixa->setAlign(ui::Align::Client);
    // Column 4 is VALOR_PAGO, counted from 0, so the footer gives what this advance has paid in
    // all.
    dbgTipoBaixa->column(4)->setFooter(ui::FooterKind::Sum, QStringLiteral(",0.00;,0.00;,0.00"));

    // the advances that paid this title
    dbgTitulosAdiantamento = gradeVinculo(tsTitulosAdiantamento, "dbgTitulosAdiantamento", DS_TitulosAdiantamento,
                                   {{"SEQUENCIAL_TITULO_ADIANTAMENTO", "Chave", 70},
                                    {"NUMERO_TITULO", "Número Título", 110},
                                    {"VALOR_TITULO", "Valor Título", 100},
                                    {"DATA_BAIXA", "Data Baixa", 80},
                                    {"RAZAO_SOCIAL", "Fornecedor", 260},
                                    {"VALOR_PAGO", "Valor Pago", 100}});
    dbgTitulosAdiantamento->setAlign(ui::Align::Client);
    // A strip of its own for the total, because this grid has no footer; the query's afterOpen
    // fills the figure.
    auto* rodape = new ui::Panel(tsTitulosAdiantamento, QStringLiteral("pnlTotalPago"));
    rodape->setAlign(ui::Align::Bottom);
    rodape->setFlow(ui::Flow::Horizontal);
    rodape->setBevelOuter(ui::Bevel::None);
    rodape->addSpace();
    new ui::Label(rodape, QStringLiteral("lblTotalPago"), QStringLiteral("Total Pago"));
    txtTotalPago = new ui::Label(rodape, QStringLiteral("txtTotalPago"), QString());
    txtTotalPago->setWidth(110);
    // Registered rather than run: the lists are opened when the entries of listasAbertura are
    // called, and by then every control above exists.
    listasAbertura.push_back([this] { AbreVinculos(); });
}

// Loads both tabs for the current title and arranges the first according to its kind. Each query
// is closed before its key is set and then opened again, because a new parameter value has no
// effect on rows already read. It can run again for another title: captions, panels and tab are
// set in both directions, so nothing remains of the previous one.
void TF_Titulo_Pagar_Detalhe::AbreVinculos()
{
    const QVariant chave = campoTitulo("SEQUENCIAL_TITULO_PAGAR").value();
    // Origin 'A' marks an advance, the same test that the totals' SQL makes.
    const bool adiantamento = campoTitulo("ORIGEM").asString() == QLatin1String("A");
    Q_Total->close();
    Q_Total->paramByName(QStringLiteral("Chave")).setValue(chave);
    // Opened for any title. For one that is not an advance the shared filter empties every branch
    // but the titles paid with it, and the panel that shows the result is hidden below.
    Q_Total->open();
    // an advance: the invoices on top, its compensation below; otherwise the invoices fill the tab
    tsNotaEntrada->setCaption(adiantamento ? QStringLiteral("Compensação") : QStringLiteral("Nota Entrada"));
    pnlCompensacao->setVisible(adiantamento);
    if (adiantamento) {
        // The panel leaving the Client place goes first, so the two never claim the rest of the
        // tab at the same time; the other branch keeps to the same rule in reverse. The fixed 132
        // leaves the rest of the tab to the compensation.
        pnlNotaEntrada->setAlign(ui::Align::Top);
        pnlNotaEntrada->setHeight(132);
        pnlCompensacao->setAlign(ui::Align::Client);
    } else {
        pnlCompensacao->setAlign(ui::Align::Bottom);
        pnlNotaEntrada->setAlign(ui::Align::Client);
    }
    // No parameter is set here because the query's beforeOpen supplies the key.
    Q_NotaEntrada->close();
    Q_NotaEntrada->open();
    Q_TipoBaixa->close();
    // The key here stands for the advance. For an ordinary title the list is normally empty, and
    // its panel is hidden anyway.
    Q_TipoBaixa->paramByName(QStringLiteral("CHAVE")).setValue(chave);
    Q_TipoBaixa->open();
    Q_TitulosAdiantamento->close();
    Q_TitulosAdiantamento->paramByName(QStringLiteral("sequencial_titulo_pagar")).setValue(chave);
    Q_TitulosAdiantamento->open();
    // Decided after the open, since only the result tells whether an advance paid this title;
    // without one the tab is hidden.
    tsTitulosAdiantamento->setTabVisible(!Q_TitulosAdiantamento->isEmpty());
}

// Runs at every open of the invoices, so the formats are given to the fields of the result just
// read.
void TF_Titulo_Pagar_Detalhe::Q_NotaEntradaAfterOpen()
{
    formataVinculo(*Q_NotaEntrada, {"VALOR_TOTAL", "VALOR_PAGO", "ADIANTAMENTO"}, QStringLiteral(",0.00"));
    // Needed beside the scroll handler: the button must be right at once after an open, also when
    // there is no row to move to.
    B_AnexosNotaEntrada->setEnabled(!Q_NotaEntrada->isEmpty());
}

// Reached from the button, the menu and a double click. The double click does not look at the
// button's state, so the method makes its own test for an open query with rows.
void TF_Titulo_Pagar_Detalhe::B_VencimentosClick()
{
    const db::Query& q = *Q_NotaEntrada;
    if (!q.active() || q.isEmpty())
        return;
    const qint64 nota = q.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asLargeInt();
    // A key below 1 names no invoice, so the window is not opened for it.
    if (nota < 1)
        return;
    // released afterwards, also on failure
    const ui::FormPtr<TF_Titulo_Pagar_Vencimentos_Notas_Entrada> janela =
        ui::makeForm<TF_Titulo_Pagar_Vencimentos_Notas_Entrada>();
    // Has to be set before showModal, which does not return until the window closes; the window
    // depends on this key to know its invoice.
    janela->pb_Sequencial_Nota_Entrada = nota;
    janela->showModal();
}

// The current row's key is handed over as the field's own value. The button is normally disabled
// without rows, and the test here also covers a query closed since then.
void TF_Titulo_Pagar_Detalhe::B_AnexosNotaEntradaClick()
{
    if (!Q_NotaEntrada->active() || Q_NotaEntrada->isEmpty())
        return;
    AbreAnexosNotaEntrada(Q_NotaEntrada->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).value());
}

} // namespace finance
