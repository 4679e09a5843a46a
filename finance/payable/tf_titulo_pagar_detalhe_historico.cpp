// The "Histórico Pagamento" tab: every payment of the title (direct, by invoice, awaiting approval, reversed
// and the reversals), and the summary of what was paid per currency.
#include "finance/common/campos_editor.h"
#include "finance/common/currency.h"
#include "finance/payable/tf_titulo_pagar.h"
#include "finance/payable/tf_titulo_pagar_detalhe.h"
#include "frame/routines/database_routines.h"
#include "platform/db/data_source.h"
#include "platform/db/decimal.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/types.h"
#include "platform/ui/custom_grid.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_text.h"
#include "platform/ui/group_box.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"
#include "platform/ui/tab_sheet.h"

namespace finance {

namespace {

// Builds and fills the payment history of the current title: a grid of payments and reversals
// above a panel of totals per currency. The SQL builders supply the three query texts,
// criaHistoricoPagamento creates queries and controls without opening anything, and it registers
// callbacks through which the editor later drives the rest. ArrumaResumoMoedas looks up the
// title's foreign payment currencies and leaves them in moedaInternacional1_ and
// moedaInternacional2_; AbreHistoricoPagamento binds them to the summary query, so the arrangement
// has to come first for the sums to belong to the current title. The history text is kept in
// sql_baixa, shared with SomaPagamentosTitulo, which runs a filtered copy for the modality lines.
const QString kLegendaMoedaNacional = QStringLiteral("Moeda Nacional");
// Base caption without a currency symbol: ArrumaResumoMoedas appends the symbol to it, and
// RestauraLegendasResumo puts the bare text back.
const QString kLegendaLiquidado = QStringLiteral("Liquidado");
const QString kFormatoHistorico = QStringLiteral("##,###,##0.00");
// The marker is itself an SQL comment, so the text runs unchanged when nothing replaces it. A
// replacement has to start with AND, since it lands right after "WHERE 1 = 1".
const QString kFiltroPagamentos = QStringLiteral("/*FILTRO*/");

// Bank data of a payment's movement (MB, its account CCP, branch AG): "0" for what the movement lacks.
const char* const kMovimentoPagar =
    "COALESCE(CCP.CODIGO_BANCO, 0) CODIGO_BANCO, COALESCE(AG.NUMERO_AGENCIA, '0') CODIGO_AGENCIA,\n"
    "               COALESCE(CCP.NUMERO_CONTA, '0') NUMERO_CONTA,\n"
    "               '(' || COALESCE(MB.ESPECIE, '0') || ') ' || COALESCE(MB.DOCUMENTO, '0') DOCUMENTO";

// The title's payments from five sources. The first source ends with the filter marker.
QStringList sqlBaixaPagar()
{
    // T holds the one title, and each source joins it, so a title without payments gives no row at
    // all and VALOR_ABERTO is the same on every row. The sources are matched by position and take
    // their column names from the first, so a column added to one must be added to all five at the
    // same place. A reversed payment comes out twice, as ESTORNO 0 and as ESTORNO 1: a net 100
    // then adds 100 and -100 to VALOR_LIQUIDADO, leaving 0. Rows awaiting approval add 0 to it.
    return db::sqlLines(uR"SQL(
SELECT /*PRG #4043*/ B.*,
       SUM(CASE WHEN B.SITUACAO <> 'Aprovado' THEN 0
                WHEN B.ESTORNO = 0 THEN B.VALOR_LIQUIDO ELSE -B.VALOR_LIQUIDO END) OVER () VALOR_LIQUIDADO
  FROM (WITH T AS (SELECT TP.SEQUENCIAL_TITULO_PAGAR, TP.DESCONTO_DIARIO, TP.NUMERO_TITULO, ET.CODIGO_ESPECIE,
                          CASE WHEN TP.CODIGO_INDICE <> CT.MOEDA_NACIONAL
                               THEN (TP.VALOR - ROUND(PKG_TITULO_PAGAR.VALOR_LIQUIDADO(TP.SEQUENCIAL_TITULO_PAGAR, :HOJE,
                                                                                      TP.CODIGO_INDICE), 2))
                                    * TALMO_FIN.VALOR_INDICE(TP.CODIGO_INDICE, :HOJE)
                               ELSE PKG_TITULO_PAGAR.VALOR_ABERTO(TP.SEQUENCIAL_TITULO_PAGAR, :HOJE) END VALOR_ABERTO,
                          CASE WHEN TP.CODIGO_INDICE = CT.MOEDA_ESTRANGEIRA1 THEN IE.CIFRA ELSE IN_.CIFRA END CIFRA_FATURA
                     FROM TALMO_FIN.TITULO_PAGAR TP
                     LEFT JOIN TALMO.CONFIG_TALMO CT ON TRUE
                     LEFT JOIN TALMO_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = TP.SEQUENCIAL_ESPECIE_TITULO
                     LEFT JOIN TALMO_FIN.INDICE IE ON IE.CODIGO_INDICE = CT.MOEDA_ESTRANGEIRA1
                     LEFT JOIN TALMO_FIN.INDICE IN_ ON IN_.CODIGO_INDICE = CT.MOEDA_NACIONAL
                    WHERE TP.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL)
        -- direct payments
        SELECT 0 ESTORNO, 'Aprovado' SITUACAO, PAGAMENTO_TITULO.DATA, PAGAMENTO_TITULO.CODIGO_TIPO_BAIXA,
               PAGAMENTO_TITULO.USUARIO, PAGAMENTO_TITULO.DATA_CRIACAO,
               @MOVIMENTO@,
               COALESCE(PAGAMENTO_TITULO.ACRESCIMO1, 0) + COALESCE(PAGAMENTO_TITULO.ACRESCIMO2, 0) ACRESCIMOS,
               COALESCE(PAGAMENTO_TITULO.DESCONTO1, 0) + COALESCE(PAGAMENTO_TITULO.DESCONTO2, 0) DESCONTOS,
               PAGAMENTO_TITULO.VALOR_LIQUIDO, PAGAMENTO_TITULO.VALOR_BRUTO, T.DESCONTO_DIARIO,
               CASE WHEN MB.SITUACAO = 'C' THEN '*' END CONCILIADO, T.VALOR_ABERTO, IP.CIFRA,
               PAGAMENTO_TITULO.VALOR_COTACAO, PAGAMENTO_TITULO.OBSERVACAO,
               CAST(NULL AS VARCHAR) ORIGEM_LANCAMENTO, 'Pagar' DESCRICAO_ORIGEM_LANCAMENTO
          FROM TALMO_FIN.PAGAMENTO_TITULO
          JOIN T ON T.SEQUENCIAL_TITULO_PAGAR = PAGAMENTO_TITULO.SEQUENCIAL_TITULO_PAGAR
          LEFT JOIN TALMO_FIN.MOVIMENTO_BANCARIO MB ON MB.SEQUENCIAL_MOVIMENTO = PAGAMENTO_TITULO.SEQUENCIAL_MOVIMENTO
          LEFT JOIN TALMO_FIN.CONTA_CORRENTE CCP ON CCP.SEQUENCIAL_CONTA_CORRENTE = MB.SEQUENCIAL_CONTA_CORRENTE
          LEFT JOIN TALMO_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CCP.SEQUENCIAL_AGENCIA
          LEFT JOIN TALMO_FIN.INDICE IP ON IP.CODIGO_INDICE = PAGAMENTO_TITULO.MOEDA_PAGAMENTO
         WHERE 1 = 1 /*FILTRO*/
        UNION ALL
        -- invoice payments
        SELECT 0, 'Aprovado', PF.DATA_PAGAMENTO, PF.CODIGO_TIPO_BAIXA, PF.USUARIO, PF.DATA_CRIACAO,
               0, CAST(NULL AS VARCHAR), '0',
               COALESCE('(DEV-NF: ' || CAST(NS.NOTA_SAIDA AS VARCHAR) || ')', '(' || T.CODIGO_ESPECIE || ') ' || T.NUMERO_TITULO),
               COALESCE(PF.ACRESCIMO1, 0) + COALESCE(PF.ACRESCIMO2, 0), COALESCE(PF.DESCONTO1, 0) + COALESCE(PF.DESCONTO2, 0),
               PF.VALOR_LIQUIDO, PF.VALOR_BRUTO, T.DESCONTO_DIARIO, CAST(NULL AS VARCHAR), T.VALOR_ABERTO, T.CIFRA_FATURA,
               0, PF.OBSERVACAO, PF.ORIGEM_LANCAMENTO,
               CASE WHEN PF.ORIGEM_LANCAMENTO = 'LTR' THEN 'Receber' ELSE 'Pagar' END
          FROM TALMO_FIN.PAGAMENTO_FATURA PF
          JOIN T ON T.SEQUENCIAL_TITULO_PAGAR = PF.SEQUENCIAL_TITULO_PAGAR
          LEFT JOIN TALMO_MAT.NOTA_DEVOLUCAO_ABATIMENTO NDA ON NDA.ID_PAGAMENTO_FATURA = PF.ID_PAGAMENTO_FATURA
          LEFT JOIN TALMO_MAT.NOTA_DEVOLUCAO ND ON ND.ID_NOTA_DEVOLUCAO = NDA.ID_NOTA_DEVOLUCAO
          LEFT JOIN TALMO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = ND.SEQUENCIAL_NOTA_SAIDA
        UNION ALL
        -- invoice payments awaiting approval
        SELECT 0, 'Aguardando Aprovação', PW.DATA_PAGAMENTO, PW.CODIGO_TIPO_BAIXA, PW.USUARIO, PW.DATA_CRIACAO,
               0, CAST(NULL AS VARCHAR), '0', '(' || T.CODIGO_ESPECIE || ') ' || T.NUMERO_TITULO,
               COALESCE(PW.ACRESCIMO1, 0) + COALESCE(PW.ACRESCIMO2, 0), COALESCE(PW.DESCONTO1, 0) + COALESCE(PW.DESCONTO2, 0),
               PW.VALOR_LIQUIDO, PW.VALOR_BRUTO, T.DESCONTO_DIARIO, CAST(NULL AS VARCHAR), T.VALOR_ABERTO, T.CIFRA_FATURA,
               0, PW.OBSERVACAO, CAST(NULL AS VARCHAR), 'Pagar'
          FROM TALMO_GER.PAGAMENTO_FATURA_WF PW
          JOIN T ON T.SEQUENCIAL_TITULO_PAGAR = PW.SEQUENCIAL_TITULO_PAGAR
         WHERE PW.SITUACAO = 'P'
        UNION ALL
        -- reversed payments, with the movement they had gone through
        SELECT 0, 'Aprovado', EPT.DATA_PAGAMENTO, EPT.CODIGO_TIPO_BAIXA, EPT.USUARIO_PAGAMENTO, EPT.DATA_CRIACAO_PAGAMENTO,
               @MOVIMENTO@,
               COALESCE(EPT.ACRESCIMO1, 0) + COALESCE(EPT.ACRESCIMO2, 0), COALESCE(EPT.DESCONTO1, 0) + COALESCE(EPT.DESCONTO2, 0),
               EPT.VALOR_LIQUIDO, EPT.VALOR_BRUTO, T.DESCONTO_DIARIO, CAST(NULL AS VARCHAR), T.VALOR_ABERTO, IP.CIFRA,
               EPT.VALOR_COTACAO, CAST(NULL AS VARCHAR), CAST(NULL AS VARCHAR), 'Pagar'
          FROM TALMO_FIN.ESTORNO_PAGAMENTO_TITULO EPT
          JOIN T ON T.SEQUENCIAL_TITULO_PAGAR = EPT.SEQUENCIAL_TITULO_PAGAR
          JOIN TALMO_FIN.ESTORNO_PAGAMENTO EP ON EP.ID_ESTORNO_PAGAMENTO = EPT.ID_ESTORNO_PAGAMENTO
          LEFT JOIN TALMO_FIN.MOVIMENTO_BANCARIO MB ON MB.SEQUENCIAL_MOVIMENTO = EPT.SEQUENCIAL_MOVIMENTO_ESTORNADO
          LEFT JOIN TALMO_FIN.CONTA_CORRENTE CCP ON CCP.SEQUENCIAL_CONTA_CORRENTE = MB.SEQUENCIAL_CONTA_CORRENTE
          LEFT JOIN TALMO_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CCP.SEQUENCIAL_AGENCIA
          LEFT JOIN TALMO_FIN.INDICE IP ON IP.CODIGO_INDICE = EPT.MOEDA_PAGAMENTO
        UNION ALL
        -- the reversals, with the movement each generated
        SELECT 1, 'Aprovado', EP.DATA_ESTORNO, EPT.CODIGO_TIPO_BAIXA, EP.USUARIO, EP.DATA_CRIACAO,
               @MOVIMENTO@,
               COALESCE(EPT.ACRESCIMO1, 0) + COALESCE(EPT.ACRESCIMO2, 0), COALESCE(EPT.DESCONTO1, 0) + COALESCE(EPT.DESCONTO2, 0),
               EPT.VALOR_LIQUIDO, EPT.VALOR_BRUTO, T.DESCONTO_DIARIO, CAST(NULL AS VARCHAR), T.VALOR_ABERTO, IP.CIFRA,
               EPT.VALOR_COTACAO, CAST(NULL AS VARCHAR), CAST(NULL AS VARCHAR), 'Pagar'
          FROM TALMO_FIN.ESTORNO_PAGAMENTO_TITULO EPT
          JOIN T ON T.SEQUENCIAL_TITULO_PAGAR = EPT.SEQUENCIAL_TITULO_PAGAR
          JOIN TALMO_FIN.ESTORNO_PAGAMENTO EP ON EP.ID_ESTORNO_PAGAMENTO = EPT.ID_ESTORNO_PAGAMENTO
          LEFT JOIN TALMO_FIN.MOVIMENTO_BANCARIO MB ON MB.SEQUENCIAL_MOVIMENTO = EP.SEQUENCIAL_MOVIMENTO
          LEFT JOIN TALMO_FIN.CONTA_CORRENTE CCP ON CCP.SEQUENCIAL_CONTA_CORRENTE = MB.SEQUENCIAL_CONTA_CORRENTE
          LEFT JOIN TALMO_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CCP.SEQUENCIAL_AGENCIA
          LEFT JOIN TALMO_FIN.INDICE IP ON IP.CODIGO_INDICE = EPT.MOEDA_PAGAMENTO
       ) B
 ORDER BY B.DATA, B.DATA_CRIACAO
)SQL");
}

// Puts the four bank columns in place of @MOVIMENTO@, which stands in three of the five sources.
// Those sources must keep the aliases MB, CCP and AG, because the inserted text names them. The
// lines are joined for the replacement and split again afterwards, since the inserted text has a
// line break of its own. The result still carries the filter marker.
QStringList sqlBaixaPagarCompleto()
{
    return sqlBaixaPagar()
        .join(QLatin1Char('\n'))
        .replace(QStringLiteral("@MOVIMENTO@"), QString::fromUtf8(kMovimentoPagar))
        .split(QLatin1Char('\n'));
}

// The configuration's foreign-currency setting and the title's first two foreign payment currencies (distinct,
// in the order of the payments' lines).
QStringList sqlConfigTalmoPagar()
{
    return db::sqlLines(uR"SQL(
SELECT /*PRG #4043*/ CT.CONTA_MOEDA_INTERNACIONAL,
       (SELECT M.MOEDA_PAGAMENTO FROM (SELECT PT.MOEDA_PAGAMENTO, MIN(PT.LINHA) PRIMEIRA
                                         FROM TALMO_FIN.PAGAMENTO_TITULO PT
                                        WHERE PT.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL
                                          AND PT.MOEDA_PAGAMENTO <> CT.MOEDA_NACIONAL
                                        GROUP BY PT.MOEDA_PAGAMENTO) M
         ORDER BY M.PRIMEIRA LIMIT 1) MOEDA_INTERNACIONAL1,
       (SELECT M.MOEDA_PAGAMENTO FROM (SELECT PT.MOEDA_PAGAMENTO, MIN(PT.LINHA) PRIMEIRA
                                         FROM TALMO_FIN.PAGAMENTO_TITULO PT
                                        WHERE PT.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL
                                          AND PT.MOEDA_PAGAMENTO <> CT.MOEDA_NACIONAL
                                        GROUP BY PT.MOEDA_PAGAMENTO) M
         ORDER BY M.PRIMEIRA LIMIT 1 OFFSET 1) MOEDA_INTERNACIONAL2
  FROM TALMO.CONFIG_TALMO CT
)SQL");
}

// The net amounts paid: direct payments per payment currency, invoice payments per title currency.
QStringList sqlResumoPagar()
{
    // Each foreign column sums one currency: the configured one when CONTA_MOEDA_INTERNACIONAL is
    // null or 0 and that currency is set, otherwise the one passed as parameter. A null parameter
    // equals no currency, so its sum falls to 0 through COALESCE; the CAST gives that null a type.
    // LEFT JOIN ... ON TRUE keeps the configuration row for a title without payments, which then
    // shows zeros instead of no row. UNION ALL matters here: a plain UNION would merge two
    // payments of equal currency and amount.
    return db::sqlLines(uR"SQL(
SELECT /*PRG #4043*/ CT.CONTA_MOEDA_INTERNACIONAL,
       COALESCE(SUM(P.VALOR_LIQUIDO) FILTER (WHERE P.MOEDA = CT.MOEDA_NACIONAL), 0) VALOR_LIQUIDADO_N,
       COALESCE(SUM(P.VALOR_LIQUIDO) FILTER (WHERE P.MOEDA =
                CASE WHEN COALESCE(CT.CONTA_MOEDA_INTERNACIONAL, 0) = 0 AND COALESCE(CT.MOEDA_ESTRANGEIRA1, 0) <> 0
                     THEN CT.MOEDA_ESTRANGEIRA1 ELSE CAST(:MOEDA_INTERNACIONAL1 AS INTEGER) END), 0) VALOR_LIQUIDADO1_E,
       COALESCE(SUM(P.VALOR_LIQUIDO) FILTER (WHERE P.MOEDA =
                CASE WHEN COALESCE(CT.CONTA_MOEDA_INTERNACIONAL, 0) = 0 AND COALESCE(CT.MOEDA_ESTRANGEIRA2, 0) <> 0
                     THEN CT.MOEDA_ESTRANGEIRA2 ELSE CAST(:MOEDA_INTERNACIONAL2 AS INTEGER) END), 0) VALOR_LIQUIDADO2_E
  FROM TALMO.CONFIG_TALMO CT
  LEFT JOIN (SELECT PT.MOEDA_PAGAMENTO MOEDA, PT.VALOR_LIQUIDO
               FROM TALMO_FIN.PAGAMENTO_TITULO PT
              WHERE PT.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL
             UNION ALL
             SELECT TP.CODIGO_INDICE, PF.VALOR_LIQUIDO
               FROM TALMO_FIN.PAGAMENTO_FATURA PF
               JOIN TALMO_FIN.TITULO_PAGAR TP ON TP.SEQUENCIAL_TITULO_PAGAR = PF.SEQUENCIAL_TITULO_PAGAR
              WHERE PF.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL) P ON TRUE
 GROUP BY CT.CONTA_MOEDA_INTERNACIONAL
)SQL");
}

// Bound to the title's own data, unlike the label captions of the settled and open amounts, which
// are filled by code. Both use 95 so the values share one size.
ui::DBText* valorResumo(ui::Control* pai, const char* nome, const char* campo, db::DataSource* ds)
{
    return campoTexto(pai, nome, campo, ds, 95);
}

bool vazioOuZero(const QVariant& v) { return db::isNull(v) || v.toString().isEmpty() || v.toDouble() == 0; }

// The brackets stay even for an empty symbol: "Liquidado" with an empty one becomes "Liquidado ()
// ", with a space at the end.
QString comCifra(const QString& base, const QString& cifra)
{
    return base + QStringLiteral(" (") + cifra + QStringLiteral(") ");
}

} // namespace

// Meant to run once per editor, after Registro and the tab sheet exist. The controls bound to the
// title follow its data source by themselves; the queries created here stay closed until the
// callbacks registered at the end are called.
void TF_Titulo_Pagar_Detalhe::criaHistoricoPagamento()
{
    db::DataSource* ds = Registro->DS_TituloPagar;
    Q_Baixa = add(new db::Query(QStringLiteral("Q_Baixa")));
    Q_Baixa->setSql(sqlBaixaPagarCompleto());
    // Runs on each open of the history, so the field formats and "Em Aberto" are renewed with the
    // rows whichever path reopened it. SomaPagamentosTitulo uses a separate query without this
    // hook and so leaves the screen alone.
    Q_Baixa->afterOpen = [this](db::Dataset&) { Q_BaixaAfterOpen(); };
    DS_Baixa = add(new db::DataSource(QStringLiteral("DS_Baixa"), Q_Baixa));
    Q_ConfigTalmo = add(new db::Query(QStringLiteral("Q_ConfigTalmo")));
    Q_ConfigTalmo->setSql(sqlConfigTalmoPagar());
    Q_Resumo = add(new db::Query(QStringLiteral("Q_Resumo")));
    Q_Resumo->setSql(sqlResumoPagar());
    DS_Resumo = add(new db::DataSource(QStringLiteral("DS_Resumo"), Q_Resumo));

    ui::TabSheet* h = tsHistoricoPagamento;
    dbgBaixa = new ui::DBGrid(h, QStringLiteral("dbgBaixa"));
    dbgBaixa->setAlign(ui::Align::Client);
    dbgBaixa->setDataSource(DS_Baixa);
    dbgBaixa->setEditing(false);
    const struct {
        const char* campo;
        const char* titulo;
        int largura;
    } colunas[] = {
        {"CONCILIADO", "Conc.", 35},
        {"DATA", "Data", 80},
        {"CODIGO_TIPO_BAIXA", "Tipo", 40},
        {"CIFRA", "Moeda", 45},
        {"VALOR_BRUTO", "Bruto", 90},
        {"ACRESCIMOS", "Acréscimos", 80},
        {"DESCONTOS", "Descontos", 80},
        {"VALOR_LIQUIDO", "Líquido", 90},
        {"VALOR_COTACAO", "Cotação", 70},
        {"CODIGO_BANCO", "Banco", 50},
        {"CODIGO_AGENCIA", "Agência", 60},
        {"NUMERO_CONTA", "Conta", 80},
        {"SITUACAO", "Situação", 130},
        {"DOCUMENTO", "Documento", 130},
        {"OBSERVACAO", "Observações", 200},
        {"USUARIO", "Usuário", 90},
        {"DATA_CRIACAO", "Data Criação", 120},
        {"DESCRICAO_ORIGEM_LANCAMENTO", "Origem", 60},
    };
    // The names must match the column names of the first source in the history SQL. ESTORNO is not
    // among them: it stays in the dataset just for the row colour.
    for (const auto& c : colunas)
        dbgBaixa->addColumn(QLatin1String(c.campo), QString::fromUtf8(c.titulo))->setWidth(c.largura);
    // the reversals in red, as the legend says
    dbgBaixa->onCustomDrawCell = [this](ui::CellDraw& cell) {
        // Reads ESTORNO from the row being drawn, not from the dataset's current record, so each
        // line gets its own colour. Selected cells are left with the colour of the selection.
        if (!cell.selected && dbgBaixa->rowValue(cell.row, QStringLiteral("ESTORNO")).toInt() != 0)
            cell.textColor = Qt::red;
    };

    pnlResumo = new ui::Panel(h, QStringLiteral("pnlResumo"));
    pnlResumo->setAlign(ui::Align::Bottom);
    pnlResumo->setFlow(ui::Flow::Horizontal);
    pnlResumo->setBevelOuter(ui::Bevel::None);
    pLegenda = new ui::GroupBox(pnlResumo, QStringLiteral("pLegenda"), QStringLiteral("Legenda"));
    auto* liquidacao = new ui::Label(pLegenda, QStringLiteral("lblLegendaLiquidacao"), QStringLiteral("Liquidação"));
    liquidacao->setFontColor(Qt::black);
    pLegenda->newRow();
    auto* estorno = new ui::Label(pLegenda, QStringLiteral("lblLegendaEstorno"), QStringLiteral("Estorno"));
    estorno->setFontColor(Qt::red);

    // one row each, in the order of the old screen: a hidden row takes no room, so "Em Aberto" moves up
    pMoedaNacional = new ui::GroupBox(pnlResumo, QStringLiteral("pMoedaNacional"), kLegendaMoedaNacional);
    rotuloCampo(pMoedaNacional, "lblOriginal", QStringLiteral("Original"), 110);
    valorResumo(pMoedaNacional, "txtValorTitulo", "VALOR_TITULO", ds);
    pMoedaNacional->newRow();
    rotuloCampo(pMoedaNacional, "lblAtualizado", QStringLiteral("Atualizado"), 110);
    valorResumo(pMoedaNacional, "txtValorAtualizado", "VALOR_ATUALIZADO", ds);
    pMoedaNacional->newRow();
    // The labels from here to "Em Aberto" are kept as members because later code changes them:
    // AbreHistoricoPagamento writes the three sums, Q_BaixaAfterOpen the open value, and
    // ArrumaResumoMoedas the captions and visibility of the foreign rows.
    lblLiquidadoN = rotuloCampo(pMoedaNacional, "lblLiquidadoN", kLegendaLiquidado, 110);
    txtLiquidadoN = rotuloCampo(pMoedaNacional, "txtLiquidadoN", QString(), 95);
    pMoedaNacional->newRow();
    lblLiquidado1 = rotuloCampo(pMoedaNacional, "lblLiquidado1", kLegendaLiquidado, 110);
    txtLiquidado1 = rotuloCampo(pMoedaNacional, "txtLiquidado1", QString(), 95);
    pMoedaNacional->newRow();
    lblLiquidado2 = rotuloCampo(pMoedaNacional, "lblLiquidado2", kLegendaLiquidado, 110);
    txtLiquidado2 = rotuloCampo(pMoedaNacional, "txtLiquidado2", QString(), 95);
    pMoedaNacional->newRow();
    lblEmAberto = rotuloCampo(pMoedaNacional, "lblEmAberto", QStringLiteral("Em Aberto"), 110);
    txtEmAberto = rotuloCampo(pMoedaNacional, "txtEmAberto", QString(), 95);

    pCotacao = new ui::GroupBox(pnlResumo, QStringLiteral("pCotacao"), QStringLiteral("Cotação"));
    valorResumo(pCotacao, "txtValorCambio", "VALOR_CAMBIO", ds);
    pCotacao->newRow();
    valorResumo(pCotacao, "txtCotacaoHoje", "COTACAO_HOJE", ds);

    pMoedaEstrangeira = new ui::GroupBox(pnlResumo, QStringLiteral("pMoedaEstrangeira"));
    lblCifraEstrangeira = rotuloCampo(pMoedaEstrangeira, "lblCifraEstrangeira", QString());
    pMoedaEstrangeira->newRow();
    valorResumo(pMoedaEstrangeira, "txtValorTotal", "VALOR_TOTAL", ds);
    pMoedaEstrangeira->newRow();
    valorResumo(pMoedaEstrangeira, "txtValorAtualizadoDolar", "VALOR_ATUALIZADO_DOLAR", ds);
    pMoedaEstrangeira->newRow();
    valorResumo(pMoedaEstrangeira, "txtValorLiquidoDolar", "VALOR_LIQUIDO_DOLAR", ds);
    pnlResumo->addSpace();
    // Starts in the national layout, as no title has been examined yet; ArrumaResumoMoedas decides
    // again from the title's currency. All panels must exist by this point, since the call touches
    // each of them.
    ArrumaPainelMoedas(false);
    alturaResumo(83);

    // The hand-over to the editor. The arrangement and the caption reset are single callbacks,
    // while listasAbertura is a list that the modality tab also appends to. Each lambda keeps
    // this, so none may be called after the editor is gone.
    arranjaResumoMoedas = [this] { ArrumaResumoMoedas(); };
    listasAbertura.push_back([this] { AbreHistoricoPagamento(); });
    restauraLegendasResumo = [this] { RestauraLegendasResumo(); };
}

// The old screen's height of the summary for its visible rows (83: up to the national "Liquidado" and "Em
// Aberto"; 110: one foreign row more). Here the layout sizes the panel from the rows it shows.
void TF_Titulo_Pagar_Detalhe::alturaResumo(int altura) { alturaResumo_ = altura; }

// Reads the payments and then the summary for the current title. It may run more than once for one
// opening, as the handler of the modality lines' opening calls it too; hence both queries are
// closed first and all parameters are set again.
void TF_Titulo_Pagar_Detalhe::AbreHistoricoPagamento()
{
    db::Query& q = *Q_Baixa;
    q.close();
    // Captured on first use by this method or by SomaPagamentosTitulo, whichever comes first, and
    // with the filter marker still in it. Later changes to the query's own text would not reach
    // sql_baixa.
    if (sql_baixa.isEmpty())
        sql_baixa = q.sql().join(QLatin1Char('\n'));
    // Going back to the kept text on each opening guarantees the unfiltered list, with every
    // payment in the grid.
    q.setSql(sql_baixa);
    q.paramByName(QStringLiteral("SEQUENCIAL")).setValue(campoTitulo("SEQUENCIAL_TITULO_PAGAR").value());
    // The server's date at midnight, so the open value depends on the day and not on the hour or
    // on the workstation's clock. SomaPagamentosTitulo passes the same value.
    q.paramByName(QStringLiteral("HOJE")).setValue(QDateTime(frame::DataHoraServidor().date(), QTime(0, 0)));
    // The afterOpen hook fires within this call, so "Em Aberto" is already written before the
    // summary is read.
    q.open();
    Q_Resumo->close();
    Q_Resumo->paramByName(QStringLiteral("SEQUENCIAL")).setValue(campoTitulo("SEQUENCIAL_TITULO_PAGAR").value());
    // These come from the last ArrumaResumoMoedas. They are null when the title has no foreign
    // payment currency or there is no configuration row.
    Q_Resumo->paramByName(QStringLiteral("MOEDA_INTERNACIONAL1")).setValue(moedaInternacional1_);
    Q_Resumo->paramByName(QStringLiteral("MOEDA_INTERNACIONAL2")).setValue(moedaInternacional2_);
    Q_Resumo->open();
    // the sums as the summary shows them (formatted here: a data-aware text would show the first open's
    // value before its format is set)
    const auto soma = [this](ui::Label* texto, const char* campo) {
        // An empty result or a value that does not convert clears the caption, so the amount of
        // the title shown before cannot remain.
        db::Decimal v;
        texto->setCaption(!Q_Resumo->isEmpty() && db::toDecimal(Q_Resumo->fieldByName(QLatin1String(campo)).value(), v)
                              ? db::formatDecimal(kFormatoHistorico, v)
                              : QString());
    };
    // All three are written even when a foreign row is hidden; which rows show is decided in
    // ArrumaResumoMoedas.
    soma(txtLiquidadoN, "VALOR_LIQUIDADO_N");
    soma(txtLiquidado1, "VALOR_LIQUIDADO1_E");
    soma(txtLiquidado2, "VALOR_LIQUIDADO2_E");
}

// The open value is repeated on every history row, so the row the query stands on after opening is
// enough. Without payments there is no row to read, and the title's VALOR_ATUALIZADO takes its
// place. A null value leaves the caption empty.
void TF_Titulo_Pagar_Detalhe::Q_BaixaAfterOpen()
{
    db::Query& q = *Q_Baixa;
    for (const char* c : {"ACRESCIMOS", "DESCONTOS", "VALOR_LIQUIDO", "VALOR_BRUTO", "DESCONTO_DIARIO", "VALOR_ABERTO",
                          "VALOR_COTACAO", "VALOR_LIQUIDADO"})
        q.fieldByName(QLatin1String(c)).displayFormat = kFormatoHistorico;
    // "Em Aberto": the history's open value, the title's updated value when it has no payment
    const db::Field& aberto = q.isEmpty() ? campoTitulo("VALOR_ATUALIZADO") : q.fieldByName(QStringLiteral("VALOR_ABERTO"));
    db::Decimal valor;
    txtEmAberto->setCaption(db::toDecimal(aberto.value(), valor) ? db::formatDecimal(kFormatoHistorico, valor)
                                                                  : QString());
}

// Switches between the two layouts: the national panel alone at 608, or at 409 with the quotation
// and foreign panels beside it. The width is also stored in larguraMoedaNacional_, which has to
// stay equal to the one set on the panel.
void TF_Titulo_Pagar_Detalhe::ArrumaPainelMoedas(bool Estrangeira)
{
    pLegenda->setVisible(true);
    pMoedaNacional->setVisible(true);
    pCotacao->setVisible(Estrangeira);
    pMoedaEstrangeira->setVisible(Estrangeira);
    // the quotation and foreign panels at the right of the national one, which is narrower then
    larguraMoedaNacional_ = Estrangeira ? 409 : 608;
    pMoedaNacional->setWidth(larguraMoedaNacional_);
}

// Adapts captions, panels and settled rows to the title's currency, the configuration and the
// currencies it was paid in. The numbered steps are tested with the missing configuration first,
// as the other branches rely on values read from it.
void TF_Titulo_Pagar_Detalhe::ArrumaResumoMoedas()
{
    const QVariant indice = campoTitulo("CODIGO_INDICE").value();
    const QVariant nacional = frame::ValorConfiguracao(QStringLiteral("MOEDA_NACIONAL"));
    const QVariant estrangeira1 = frame::ValorConfiguracao(QStringLiteral("MOEDA_ESTRANGEIRA1"));
    Q_ConfigTalmo->close();
    Q_ConfigTalmo->paramByName(QStringLiteral("SEQUENCIAL")).setValue(campoTitulo("SEQUENCIAL_TITULO_PAGAR").value());
    Q_ConfigTalmo->open();
    const bool semConfiguracao = Q_ConfigTalmo->isEmpty();
    // Stored in members because AbreHistoricoPagamento needs them later. Without a configuration
    // row they are set to null, so the currencies of the previous title are not carried over.
    moedaInternacional1_ = semConfiguracao ? QVariant() : Q_ConfigTalmo->fieldByName(QStringLiteral("MOEDA_INTERNACIONAL1")).value();
    moedaInternacional2_ = semConfiguracao ? QVariant() : Q_ConfigTalmo->fieldByName(QStringLiteral("MOEDA_INTERNACIONAL2")).value();
    const QVariant contaInternacional =
        semConfiguracao ? QVariant() : Q_ConfigTalmo->fieldByName(QStringLiteral("CONTA_MOEDA_INTERNACIONAL")).value();
    // Null counts as 0 here, just as COALESCE does in the summary SQL, so both take the same view
    // of an unset configuration.
    const int conta = db::isNull(contaInternacional) ? 0 : contaInternacional.toInt();
    const bool semMoedaPagamento = db::isNull(moedaInternacional1_);

    // 1. the captions and the panels by the title's currency
    pMoedaNacional->setCaption(comCifra(kLegendaMoedaNacional, CifraIndice(nacional)));
    // This fresh value also matters for step 4, which appends a symbol to the caption already
    // there: without the reset, each run would add one more pair of brackets.
    lblCifraEstrangeira->setCaption(campoTitulo("CIFRA").asString());
    // A null code counts as 0 on either side. Title currency 2 against national 1 is foreign; two
    // nulls compare as 0 and 0 and give the national layout.
    const bool estrangeira = (db::isNull(indice) ? 0 : indice.toLongLong()) != (db::isNull(nacional) ? 0 : nacional.toLongLong());
    ArrumaPainelMoedas(estrangeira);
    if (estrangeira)
        lblCifraEstrangeira->setCaption(CifraIndice(indice));
    // the day's quotation as the currency exit shows it, with the list's text
    lblCotacaoDiaDoc->setVisible(mostraCotacaoDia());
    txtCotacaoDiaDoc->setVisible(lblCotacaoDiaDoc->visible());

    const auto linha = [](ui::Label* rotulo, ui::Control* valor, bool visivel) {
        rotulo->setVisible(visivel);
        valor->setVisible(visivel);
    };
    // Without a configuration row there is neither a foreign setting nor a payment currency to
    // name, so the first foreign row is hidden.
    if (semConfiguracao) { // 5.
        linha(lblLiquidado1, txtLiquidado1, false);
        alturaResumo(83);
    } else if (vazioOuZero(estrangeira1) && conta == 0 && semMoedaPagamento) { // 2.
        linha(lblLiquidado1, txtLiquidado1, false);
        lblLiquidado2->setVisible(false);
        // Reached when no first foreign currency is configured, the account setting is 0 or null,
        // and no payment was made in a foreign currency: there is nothing foreign to sum.
        alturaResumo(83);
    } else if (conta != 1 && semMoedaPagamento) { // 3.
        // With no foreign payment to name a currency, the configured first one labels the row.
        // When the account setting is 0, that is also the currency the summary SQL sums for it.
        lblLiquidado1->setCaption(comCifra(kLegendaLiquidado, CifraIndice(estrangeira1)));
        lblLiquidado1->setVisible(true);
        lblLiquidado2->setVisible(false);
        alturaResumo(110);
    } else { // 4.
        // Reached when the account setting is 1 or a foreign payment currency was found. The rows
        // are then named after the currencies actually paid, and a row without a currency is
        // hidden.
        const QString cifra1 = semMoedaPagamento ? QString() : CifraIndice(moedaInternacional1_);
        lblCifraEstrangeira->setCaption(comCifra(lblCifraEstrangeira->caption(), cifra1));
        lblLiquidado1->setCaption(comCifra(kLegendaLiquidado, cifra1));
        linha(lblLiquidado1, txtLiquidado1, !semMoedaPagamento);
        const bool segunda = !db::isNull(moedaInternacional2_);
        lblLiquidado2->setCaption(comCifra(kLegendaLiquidado, segunda ? CifraIndice(moedaInternacional2_) : QString()));
        linha(lblLiquidado2, txtLiquidado2, segunda);
        // With one foreign currency the first row shows, the second is hidden and the height is
        // 110. With none, possible here when the setting is 1, both are hidden and it is 83.
        alturaResumo(semMoedaPagamento && !segunda ? 83 : 110);
    }
}

// Takes the currency symbols off the captions that the arrangement rewrites from these same
// constants. Visibility, widths and the foreign panel's caption are left as they are until the
// next ArrumaResumoMoedas.
void TF_Titulo_Pagar_Detalhe::RestauraLegendasResumo()
{
    pMoedaNacional->setCaption(kLegendaMoedaNacional);
    lblLiquidado1->setCaption(kLegendaLiquidado);
    lblLiquidado2->setCaption(kLegendaLiquidado);
}

// Gross total paid on the title, leaving out the direct payments tied to a modality line; the
// modality tab subtracts it from the amount due to find what is still to assign. The other four
// sources are not filtered, so payments awaiting approval are included.
db::Decimal TF_Titulo_Pagar_Detalhe::SomaPagamentosTitulo()
{
    // A query of its own from the same text: the grid keeps every payment.
    if (sql_baixa.isEmpty())
        sql_baixa = Q_Baixa->sql().join(QLatin1Char('\n'));
    db::Query q(QStringLiteral("Q_SomaBaixa"));
    q.setSql(sql_baixa);
    // The filter can name pagamento_titulo because the first source reads that table without an
    // alias; giving it one would break this text. Only that source holds the marker.
    frame::SubstituiTextoSQL(q, kFiltroPagamentos,
                             QStringLiteral("AND pagamento_titulo.id_titulo_pagar_modalidade is null"));
    q.paramByName(QStringLiteral("SEQUENCIAL")).setValue(campoTitulo("SEQUENCIAL_TITULO_PAGAR").value());
    q.paramByName(QStringLiteral("HOJE")).setValue(QDateTime(frame::DataHoraServidor().date(), QTime(0, 0)));
    q.open();
    db::Decimal soma;
    for (q.first(); !q.eof(); q.next()) {
        // A null gross value counts as zero, so one incomplete row does not spoil the total.
        const db::Field& bruto = q.fieldByName(QStringLiteral("VALOR_BRUTO"));
        const db::Decimal v = bruto.isNull() ? db::Decimal() : bruto.asDecimal();
        // Reversals are subtracted: a direct payment of 100 plus a reversed one of 40 gives 100 +
        // 40 - 40 = 100. With no rows the result is zero.
        soma = q.fieldByName(QStringLiteral("ESTORNO")).asInteger() != 0 ? soma - v : soma + v;
    }
    return soma;
}

} // namespace finance
