// "Títulos Liquidados": the settlements of a period, one line per invoice receipt, bank movement, pre-dated
// cheque or conversion, the titles behind the current line, and their undoing, account change and notes.
#include "finance/receivable/tf_recebimento_titulo.h"
#include "finance/receivable/tf_recebimento_titulo_banco_detalhe.h"
#include "finance/receivable/tf_recebimento_titulo_dialogos.h"
#include "frame/bases/tf_entry_grid2.h"
#include "frame/routines/control_routines.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/db/data_source.h"
#include "platform/db/database.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/ui/abort.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"

namespace finance {

namespace {

// Runs the list of settled titles for a period and the actions on it: cancelling, changing
// accounts and printing notes. One union query, Q_Baixa, yields lines of four kinds, told apart
// only by which of their key columns are zero; tipoLinhaBaixa decodes that and the other methods
// branch on the result. Scrolling in Q_Baixa opens one of four detail queries with the key of the
// current line and points the detail grid and buttons at it. The cancelling actions delete rows on
// the shared "Data_Base" connection and then reopen the lists. criaLiquidados has to run first,
// since it creates the queries, sources and controls the rest uses.
db::Database& liquidadosBase() { return db::Database::byName(QStringLiteral("Data_Base")); }

// The titles every line keeps: of the chosen company (0 any) and local company, of receivable types the
// user may use. T is the title, TB the type.
const QString kLiquidadosFiltro = QStringLiteral(
    "   AND (T.CODIGO_EMPRESA = :EMPRESA OR :EMPRESA = 0)\n"
    "   AND T.CODIGO_EMPRESA_LOCAL = :LOCAL\n"
    "   AND TB.RECEBER = 1\n"
    "   AND PKG_TIPO_BAIXA.PERMISSAO_USUARIO(TB.CODIGO_TIPO_BAIXA) = 1\n");

// Builds the movement list as four SELECTs joined by UNION ALL. Each branch fills a different set
// of key columns with zeros, and tipoLinhaBaixa depends on that pattern: invoice receipts carry
// SEQUENCIAL_RECEBIMENTO_FATURA and TITULO, bank movements only MOVIMENTO_BANCARIO, cheques only
// CHEQUE_PRE, and conversions put their own number in SEQUENCIAL_RECEBIMENTO_FATURA with TITULO at
// 0. A new branch needs a pattern of its own and a matching test there.
QString sqlBaixasLiquidados()
{
    // The union takes its column names from the first branch and matches the others by position,
    // so a column added to one must be added to all four at the same place. DISTINCT folds the
    // rows multiplied by the title joins: a conversion of three origin titles with one type into
    // destinations of 150 and 50 gives three equal rows, hence one line of 200. The outer totals
    // are computed after the type filter and repeated on every line, so lines of 100 and 50 both
    // carry 150 and 2.
    return QStringLiteral(
               "SELECT X.*, SUM(X.VALOR) OVER () VALOR_TOTAL, COUNT(*) OVER () QUANTIDADE_TOTAL\n"
               "  FROM (\n"
               "-- invoice receipts\n"
               "SELECT DISTINCT CAST(RF.DATA_RECEBIMENTO AS DATE) DATA, 'T I T' ESPECIE,\n"
               "       CAST(T.NUMERO_TITULO AS VARCHAR) DOCUMENTO, RF.VALOR_LIQUIDO VALOR,\n"
               "       RF.ID_RECEBIMENTO_FATURA SEQUENCIAL_RECEBIMENTO_FATURA, T.SEQUENCIAL_TITULO_RECEBER TITULO,\n"
               "       0 MOVIMENTO_BANCARIO, 0 CHEQUE_PRE, CAST(TB.DESCRICAO AS VARCHAR) DESCRICAO_HISTORICO,\n"
               "       RF.CODIGO_TIPO_BAIXA\n"
               "  FROM TALMO_FIN.RECEBIMENTO_FATURA RF\n"
               "  JOIN TALMO_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = RF.SEQUENCIAL_TITULO_RECEBER\n"
               "  JOIN TALMO_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = RF.CODIGO_TIPO_BAIXA\n"
               " WHERE TB.TIPO <> 'V'\n"
               "   AND RF.DATA_RECEBIMENTO BETWEEN :DATA_INICIAL AND :DATA_FINAL\n"
               "%1"
               "UNION ALL\n"
               "-- bank movements\n"
               "SELECT DISTINCT CAST(COALESCE(MB.DATA, MB.DATA_MOVIMENTO) AS DATE), CAST(MB.CODIGO_ESPECIE_MOVIMENTO AS VARCHAR), CAST(MB.DOCUMENTO AS VARCHAR),\n"
               "       MB.VALOR, 0, 0, MB.SEQUENCIAL_MOVIMENTO, 0, CAST(HB.DESCRICAO AS VARCHAR), RT.CODIGO_TIPO_BAIXA\n"
               "  FROM TALMO_FIN.MOVIMENTO_BANCARIO MB\n"
               "  JOIN TALMO_FIN.RECEBIMENTO_TITULO RT ON RT.SEQUENCIAL_MOVIMENTO_BANCARIO = MB.SEQUENCIAL_MOVIMENTO\n"
               "  JOIN TALMO_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = RT.SEQUENCIAL_TITULO_RECEBER\n"
               "  JOIN TALMO_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = RT.CODIGO_TIPO_BAIXA\n"
               "  LEFT JOIN TALMO_FIN.HISTORICO_BANCARIO HB ON HB.CODIGO_HISTORICO_BANCARIO = MB.CODIGO_HISTORICO\n"
               " WHERE T.VALOR_RECEBIDO IS NOT NULL\n"
               "   AND COALESCE(RT.DATA, RT.DATA_RECEBIMENTO) BETWEEN :DATA_INICIAL AND :DATA_FINAL\n"
               "%1"
               "UNION ALL\n"
               "-- pre-dated cheques\n"
               "SELECT DISTINCT CAST(CP.DATA AS DATE), 'P R E', CAST(CP.NUMERO_CHEQUE AS VARCHAR), CP.VALOR, 0, 0, 0,\n"
               "       CP.SEQUENCIAL_CHEQUE_PRE, CAST(TB.DESCRICAO AS VARCHAR), RC.CODIGO_TIPO_BAIXA\n"
               "  FROM TALMO_FIN.CHEQUE_PRE CP\n"
               "  JOIN TALMO_FIN.LINK_RECEBIMENTO_CHEQUE L ON L.SEQUENCIAL_CHEQUE_PRE = CP.SEQUENCIAL_CHEQUE_PRE\n"
               "  JOIN TALMO_FIN.RECEBIMENTO_TITULO_CHEQUE RC ON RC.SEQUENCIAL_RECEBIMENTO_CHEQUE = L.SEQUENCIAL_RECEBIMENTO_CHEQUE\n"
               "  JOIN TALMO_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = RC.SEQUENCIAL_TITULO_RECEBER\n"
               "  JOIN TALMO_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = RC.CODIGO_TIPO_BAIXA\n"
               " WHERE T.VALOR_RECEBIDO IS NOT NULL\n"
               "   AND RC.DATA_RECEBIMENTO BETWEEN :DATA_INICIAL AND :DATA_FINAL\n"
               "%1"
               "UNION ALL\n"
               "-- conversions\n"
               "SELECT DISTINCT CAST(COALESCE(C.DATA, C.DATA_CONVERSAO) AS DATE), 'CONV.', CAST(C.SEQUENCIAL_CONVERSAO AS VARCHAR),\n"
               "       (SELECT SUM(D.VALOR) FROM TALMO_FIN.TITULO_RECEBER D\n"
               "         WHERE D.SEQUENCIAL_TITULO_RECEBER IN (SELECT I2.SEQUENCIAL_TITULO_DESTINO\n"
               "                                                 FROM TALMO_FIN.ITEM_CONVERSAO_RECEBER I2\n"
               "                                                WHERE I2.SEQUENCIAL_CONVERSAO = C.SEQUENCIAL_CONVERSAO)),\n"
               "       C.SEQUENCIAL_CONVERSAO, 0, 0, 0, 'CONVERSÃO DE TÍTULOS', RF.CODIGO_TIPO_BAIXA\n"
               "  FROM TALMO_FIN.CONVERSAO_TITULO_RECEBER C\n"
               "  JOIN TALMO_FIN.ITEM_CONVERSAO_RECEBER I ON I.SEQUENCIAL_CONVERSAO = C.SEQUENCIAL_CONVERSAO\n"
               "  JOIN TALMO_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_ORIGEM\n"
               "  JOIN TALMO_FIN.RECEBIMENTO_FATURA RF ON RF.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER\n"
               "  JOIN TALMO_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = RF.CODIGO_TIPO_BAIXA\n"
               " WHERE TB.TIPO = 'V'\n"
               "   AND COALESCE(C.DATA, C.DATA_CONVERSAO) BETWEEN :DATA_INICIAL AND :DATA_FINAL\n"
               "%1"
               ") X\n"
               " WHERE (X.CODIGO_TIPO_BAIXA = :TIPO_BAIXA OR :TIPO_BAIXA = '0')\n"
               " ORDER BY X.DATA, X.ESPECIE, X.DOCUMENTO")
        .arg(kLiquidadosFiltro);
}

// A title list of the detail grid: the receipt rows R of one line, with their title T and species E.
QString sqlTitulosLiquidados(const QString& chave, const QString& origem, const QString& condicao)
{
    // The three pieces are inserted in one pass: %1 is the key column the later actions read back,
    // %2 the source and %3 the condition. The source must name its receipt table R, because the
    // fixed columns use that alias, and may bring further joins with it. The COALESCE calls keep a
    // null half from making the whole sum null: 10 plus null shows 10. The species is a left join,
    // so a title without one stays in the list.
    return QStringLiteral(
               "SELECT E.CODIGO_ESPECIE, T.NUMERO_TITULO, T.SEQUENCIAL_TITULO_RECEBER, T.CODIGO_CLIENTE,\n"
               "       SUBSTR(TALMO_FIN.DESCRICAO_TITULO_RECEBER(T.SEQUENCIAL_TITULO_RECEBER), 1, 40) DESCRICAO,\n"
               "       R.VALOR_BRUTO, COALESCE(R.ACRESCIMO1, 0) + COALESCE(R.ACRESCIMO2, 0) ACRESCIMOS,\n"
               "       COALESCE(R.DESCONTO1, 0) + COALESCE(R.DESCONTO2, 0) DESCONTOS, R.VALOR_LIQUIDO, %1\n"
               "  FROM %2\n"
               "  JOIN TALMO_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER\n"
               "  LEFT JOIN TALMO_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
               " WHERE %3\n"
               " ORDER BY E.CODIGO_ESPECIE, T.NUMERO_TITULO")
        .arg(chave, origem, condicao);
}

// The stored receipt of one kind as the receipt editor reads it: the work query's columns over table R.
struct ContaLiquidado {
    // Inserted as the FROM table of the select, where it gets the alias R, and as the target of
    // the UPDATE, where it has none. That is why the other pieces are written with "R." and the
    // update has to strip it.
    const char* tabela;
    const char* chaves;     // key columns of the select, as the update's OLD_ parameters name them
    const char* condicao;   // the row by the detail grid's key
    const char* data;       // the receipt's date column
    const char* observacao; // the observation, or NULL
};
// The stored column is ID_RECEBIMENTO_FATURA, but the select renames it to
// SEQUENCIAL_RECEBIMENTO_FATURA, the name the detail list also uses. The parameter follows the
// renamed form, so b_modificaClick can copy the value between fields and parameters of the same
// name.
const ContaLiquidado kContaFatura{"TALMO_FIN.RECEBIMENTO_FATURA", "R.ID_RECEBIMENTO_FATURA SEQUENCIAL_RECEBIMENTO_FATURA",
                                  "R.ID_RECEBIMENTO_FATURA = :SEQUENCIAL_RECEBIMENTO_FATURA", "R.DATA_RECEBIMENTO",
                                  "R.OBSERVACAO"};
// A bank movement can settle several titles, so its number alone would match all of their
// receipts; the title number completes the key. Only the movement is listed in the key columns
// because sqlContaLiquidado already selects SEQUENCIAL_TITULO_RECEBER for every kind. The typed
// NULL keeps an OBSERVACAO column in the result, so the editor finds the same columns for each
// kind.
const ContaLiquidado kContaBanco{"TALMO_FIN.RECEBIMENTO_TITULO", "R.SEQUENCIAL_MOVIMENTO_BANCARIO",
                                 "R.SEQUENCIAL_MOVIMENTO_BANCARIO = :SEQUENCIAL_MOVIMENTO_BANCARIO"
                                 " AND R.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER",
                                 "COALESCE(R.DATA, R.DATA_RECEBIMENTO)", "CAST(NULL AS VARCHAR)"};
// The receipt number is exposed as ID_RECEBIMENTO_TITULO_CHEQUE, matching the alias in the cheque
// detail list. Here one receipt row is addressed, not the cheque: the cheque's own number,
// CHEQUE_PRE, is used only to find the receipts linked to it.
const ContaLiquidado kContaCheque{"TALMO_FIN.RECEBIMENTO_TITULO_CHEQUE",
                                  "R.SEQUENCIAL_RECEBIMENTO_CHEQUE ID_RECEBIMENTO_TITULO_CHEQUE",
                                  "R.SEQUENCIAL_RECEBIMENTO_CHEQUE = :ID_RECEBIMENTO_TITULO_CHEQUE", "R.DATA_RECEBIMENTO",
                                  "CAST(NULL AS VARCHAR)"};

// Gives the three receipt tables one common shape, so a single editor form can be bound to any of
// them. The pieces of k fill in what differs: keys, date, observation, table and condition.
QString sqlContaLiquidado(const ContaLiquidado& k)
{
    // The accounts are left joins because a receipt may have none of the four; an inner join would
    // drop the row and b_modificaClick would then find nothing to edit. The title is an inner
    // join, since its columns are needed throughout. CONTA_ACRESCIMO1 and its three siblings are
    // selected from R itself, as these are the values the update writes back.
    return QStringLiteral(
               "SELECT %1, R.SEQUENCIAL_TITULO_RECEBER, R.CONTA_ACRESCIMO1, R.CODIGO_TIPO_BAIXA, R.VALOR_BRUTO,\n"
               "       R.VALOR_LIQUIDO, R.ACRESCIMO1, R.ACRESCIMO2, R.DESCONTO1, R.DESCONTO2, %2 DATA, R.CONTA_ACRESCIMO2,\n"
               "       R.CONTA_DESCONTO1, R.CONTA_DESCONTO2, %3 OBSERVACAO,\n"
               "       E.CODIGO_ESPECIE, T.CODIGO_CLIENTE, T.CODIGO_EMPENHO, T.CODIGO_EMPRESA, T.CODIGO_EMPRESA_LOCAL,\n"
               "       T.NUMERO_TITULO, T.DATA_VENCIMENTO, T.DATA_DESCONTO, T.DESCONTO, T.VALOR, T.CODIGO_REPRESENTANTE,\n"
               "       CA1.CONTA CONTA_CA1, CA2.CONTA CONTA_CA2, CD1.CONTA CONTA_CD1, CD2.CONTA CONTA_CD2,\n"
               "       CA1.DESCRICAO DESCRICAO_CA1, CA2.DESCRICAO DESCRICAO_CA2, CD1.DESCRICAO DESCRICAO_CD1,\n"
               "       CD2.DESCRICAO DESCRICAO_CD2,\n"
               "       PKG_TITULO_RECEBER.VALOR_ABERTO(R.SEQUENCIAL_TITULO_RECEBER) VALOR_ABERTO,\n"
               "       COALESCE(R.ACRESCIMO1, 0) + COALESCE(R.ACRESCIMO2, 0) ACRESCIMOS,\n"
               "       COALESCE(R.DESCONTO1, 0) + COALESCE(R.DESCONTO2, 0) DESCONTOS\n"
               "  FROM %4 R\n"
               "  JOIN TALMO_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER\n"
               "  LEFT JOIN TALMO_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
               "  LEFT JOIN TALMO_FIS.CONTA_CONTABIL CA1 ON CA1.CODIGO_CONTA_CONTABIL = R.CONTA_ACRESCIMO1\n"
               "  LEFT JOIN TALMO_FIS.CONTA_CONTABIL CA2 ON CA2.CODIGO_CONTA_CONTABIL = R.CONTA_ACRESCIMO2\n"
               "  LEFT JOIN TALMO_FIS.CONTA_CONTABIL CD1 ON CD1.CODIGO_CONTA_CONTABIL = R.CONTA_DESCONTO1\n"
               "  LEFT JOIN TALMO_FIS.CONTA_CONTABIL CD2 ON CD2.CODIGO_CONTA_CONTABIL = R.CONTA_DESCONTO2\n"
               " WHERE %5")
        .arg(QLatin1String(k.chaves), QLatin1String(k.data), QLatin1String(k.observacao), QLatin1String(k.tabela),
             QLatin1String(k.condicao));
}

// Only the four account ids of the stored row, by its key.
QString sqlAtualizaContaLiquidado(const ContaLiquidado& k)
{
    // The row condition of the select is turned into that of the update by text replacement. For a
    // bank receipt, "R.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER" becomes
    // "SEQUENCIAL_TITULO_RECEBER = :OLD_SEQUENCIAL_TITULO_RECEBER". The replacement hits every
    // "R." and every colon, so a condition containing either for another purpose, such as a "::"
    // cast, would be damaged.
    QString onde = QLatin1String(k.condicao);
    onde.replace(QStringLiteral("R."), QString()).replace(QStringLiteral(":"), QStringLiteral(":OLD_"));
    // These comparisons test pointers, not text. They hold because k is a reference to one of the
    // constants above; a ContaLiquidado built elsewhere with equal text need not match. In both
    // cases the column keeps its table name while the :OLD_ parameter takes the alias given by the
    // select.
    if (k.chaves == kContaFatura.chaves)
        onde = QStringLiteral("ID_RECEBIMENTO_FATURA = :OLD_SEQUENCIAL_RECEBIMENTO_FATURA");
    else if (k.chaves == kContaCheque.chaves)
        onde = QStringLiteral("SEQUENCIAL_RECEBIMENTO_CHEQUE = :OLD_ID_RECEBIMENTO_TITULO_CHEQUE");
    // Amounts, dates and type are left out on purpose of the SET list, so whatever else the
    // editor's dataset holds, saving can change nothing but the accounts of the stored receipt.
    return QStringLiteral("UPDATE %1 SET CONTA_ACRESCIMO1 = :CONTA_ACRESCIMO1, CONTA_ACRESCIMO2 = :CONTA_ACRESCIMO2,"
                          " CONTA_DESCONTO1 = :CONTA_DESCONTO1, CONTA_DESCONTO2 = :CONTA_DESCONTO2 WHERE %2")
        .arg(QLatin1String(k.tabela), onde);
}

// Shared by the four detail queries, which have these amount columns in common. A column that is
// not found is skipped instead of raising an error.
void formatoTitulosLiquidados(db::Dataset& ds)
{
    for (const char* c : {"VALOR_BRUTO", "ACRESCIMOS", "DESCONTOS", "VALOR_LIQUIDO"})
        if (db::Field* f = ds.findField(QLatin1String(c)))
            f->displayFormat = QStringLiteral(",0.00");
}

// Reads a key column with null counted as 0. The kind of a line is decided by comparing keys with
// 0, so null and 0 have to mean the same: no key of this kind. The column itself must exist,
// because fieldByName is used without a check.
qint64 inteiroLiquidados(const db::Dataset& ds, const char* campo)
{
    const db::Field& f = ds.fieldByName(QLatin1String(campo));
    return f.isNull() ? 0 : f.value().toLongLong();
}

} // namespace

// Creates the datasets before the controls, because the combo box and the movement grid are given
// their data sources as they are built. Q_Recebimento_Titulo must already exist with its afterOpen
// assigned, and tsLiquidados must exist as the parent of the panels. No query is opened here;
// entraLiquidados and SpeedButton1Click do that.
void TF_Recebimento_Titulo::criaLiquidados()
{
    Q_Tipo_Baixa = add(new db::Query(QStringLiteral("Q_Tipo_Baixa")));
    Q_Tipo_Baixa->setSql(QStringLiteral("SELECT CODIGO_TIPO_BAIXA, CAST(DESCRICAO AS VARCHAR) DESCRICAO\n"
                                        "  FROM TALMO_FIN.TIPO_BAIXA\n"
                                        " WHERE TIPO IN ('C', 'B', 'N', 'D', 'F', 'V')\n"
                                        "   AND RECEBER = 1\n"
                                        "   AND PKG_TIPO_BAIXA.PERMISSAO_USUARIO(CODIGO_TIPO_BAIXA) = 1\n"
                                        " UNION ALL\n"
                                        "SELECT '0', '<Todos>' FROM DUAL\n"
                                        " ORDER BY 1"));
    DS_Tipo_Baixa = add(new db::DataSource(QStringLiteral("DS_Tipo_Baixa"), Q_Tipo_Baixa));

    Q_Baixa = add(new db::Query(QStringLiteral("Q_Baixa")));
    Q_Baixa->setSql(sqlBaixasLiquidados());
    // These two handlers drive the rest of the page. Opening refreshes the totals and clears the
    // details of an empty result; scrolling picks the detail list. Any code that reopens Q_Baixa
    // therefore gets both updates without asking for them.
    Q_Baixa->afterOpen = [this](db::Dataset& ds) { Q_BaixaAfterOpen(ds); };
    Q_Baixa->afterScroll = [this](db::Dataset& ds) { Q_BaixaAfterScroll(ds); };
    DS_Baixa = add(new db::DataSource(QStringLiteral("DS_Baixa"), Q_Baixa));

    // Creates one detail query and its data source, returning the first and storing the second
    // through the reference. The source's name comes from skipping the first two characters of the
    // query's: "Q_Recebimento" gives "DS_Recebimento". A name without the two-character prefix
    // would be cut wrongly.
    const auto lista = [this](const char* nome, const QString& sql, db::DataSource*& fonte) {
        auto* q = add(new db::Query(QLatin1String(nome)));
        q->setSql(sql);
        q->afterOpen = [](db::Dataset& ds) { formatoTitulosLiquidados(ds); };
        fonte = add(new db::DataSource(QStringLiteral("DS_") + QLatin1String(nome + 2), q));
        return q;
    };
    Q_Recebimento = lista("Q_Recebimento",
                          sqlTitulosLiquidados(QStringLiteral("R.SEQUENCIAL_MOVIMENTO_BANCARIO"),
                                               QStringLiteral("TALMO_FIN.RECEBIMENTO_TITULO R"),
                                               QStringLiteral("R.SEQUENCIAL_MOVIMENTO_BANCARIO = :MOVIMENTO_BANCARIO")),
                          DS_Recebimento);
    // The cheque is reached through the link table, so the list shows every receipt tied to it,
    // which may be several titles. The parameter is the cheque's number, while the key column
    // returned is the receipt's, the one needed to edit a single row.
    Q_Recebimento_Titulo_Cheque = lista(
        "Q_Recebimento_Titulo_Cheque",
        sqlTitulosLiquidados(QStringLiteral("R.SEQUENCIAL_RECEBIMENTO_CHEQUE ID_RECEBIMENTO_TITULO_CHEQUE"),
                             QStringLiteral("TALMO_FIN.RECEBIMENTO_TITULO_CHEQUE R"),
                             QStringLiteral("R.SEQUENCIAL_RECEBIMENTO_CHEQUE IN (SELECT L.SEQUENCIAL_RECEBIMENTO_CHEQUE\n"
                                            "  FROM TALMO_FIN.LINK_RECEBIMENTO_CHEQUE L WHERE L.SEQUENCIAL_CHEQUE_PRE = :CHEQUE_PRE)")),
        DS_Recebimento_Titulo_Cheque);
    Q_Recebimento_Fatura = lista("Q_Recebimento_Fatura",
                                 sqlTitulosLiquidados(QStringLiteral("R.ID_RECEBIMENTO_FATURA SEQUENCIAL_RECEBIMENTO_FATURA"),
                                                      QStringLiteral("TALMO_FIN.RECEBIMENTO_FATURA R"),
                                                      QStringLiteral("R.ID_RECEBIMENTO_FATURA = :SEQUENCIAL_RECEBIMENTO_FATURA")),
                                 DS_Recebimento_Fatura);
    // Starts from the origin titles of the conversion and shows their receipts. The test on type
    // 'V' keeps out other receipts of the same titles: if an origin title was partly received in
    // cash before it was converted, that earlier row does not appear here.
    Q_Recebimento_Conversao = lista(
        "Q_Recebimento_Conversao",
        sqlTitulosLiquidados(QStringLiteral("R.ID_RECEBIMENTO_FATURA SEQUENCIAL_RECEBIMENTO_FATURA"),
                             QStringLiteral("TALMO_FIN.RECEBIMENTO_FATURA R\n"
                                            "  JOIN TALMO_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = R.CODIGO_TIPO_BAIXA"),
                             QStringLiteral("TB.TIPO = 'V'\n"
                                            "   AND R.SEQUENCIAL_TITULO_RECEBER IN (SELECT I.SEQUENCIAL_TITULO_ORIGEM\n"
                                            "  FROM TALMO_FIN.ITEM_CONVERSAO_RECEBER I WHERE I.SEQUENCIAL_CONVERSAO = :SEQUENCIAL_CONVERSAO)")),
        DS_Recebimento_Conversao);

    Q_Conta_Liquidado = add(new db::Query(QStringLiteral("Q_Conta_Liquidado")));
    UPD_Conta_Liquidado = add(new db::UpdateSql(QStringLiteral("UPD_Conta_Liquidado")));
    // The select joins several tables, so the row is written through the update object instead of
    // directly. Both SQL texts are left unset here, because they depend on the kind of receipt;
    // b_modificaClick sets them together before each opening.
    Q_Conta_Liquidado->setCachedUpdates(true);
    Q_Conta_Liquidado->updateObject = UPD_Conta_Liquidado;
    Q_Conta_Liquidado->beforePost = [this](db::Dataset& ds) { Q_Recebimento_TituloBeforePost(ds); };
    // Taken from the work query so that both show amounts alike in the shared editor. The handler
    // is read at this moment, so it has to be assigned to Q_Recebimento_Titulo before this method
    // runs.
    Q_Conta_Liquidado->afterOpen = Q_Recebimento_Titulo->afterOpen; // the work query's formats
    DS_Conta_Liquidado = add(new db::DataSource(QStringLiteral("DS_Conta_Liquidado"), Q_Conta_Liquidado));

    pnlLiquidados = new ui::Panel(tsLiquidados, QStringLiteral("pnlLiquidados"));
    pnlLiquidados->setAlign(ui::Align::Top);
    pnlLiquidados->setBevelOuter(ui::Bevel::None);
    new ui::Label(pnlLiquidados, QStringLiteral("lblPeriodoLiquidados"), QStringLiteral("Período"));
    DataInicialLiquidados = new ui::DateEdit(pnlLiquidados, QStringLiteral("DataInicialLiquidados"));
    DataFinalLiquidados = new ui::DateEdit(pnlLiquidados, QStringLiteral("DataFinalLiquidados"));
    pnlLiquidados->addSpace(12);
    new ui::Label(pnlLiquidados, QStringLiteral("lblTipoLiquidados"), QStringLiteral("Tipo Baixa"));
    DBLookupComboBox3 = new ui::DBLookupComboBox(pnlLiquidados, QStringLiteral("DBLookupComboBox3"));
    DBLookupComboBox3->setListSource(DS_Tipo_Baixa);
    DBLookupComboBox3->setKeyField(QStringLiteral("CODIGO_TIPO_BAIXA"));
    DBLookupComboBox3->setListField(QStringLiteral("DESCRICAO"));
    DBLookupComboBox3->setWidth(220);
    SpeedButton1 = new ui::SpeedButton(pnlLiquidados, QStringLiteral("SpeedButton1"), QStringLiteral("&Pesquisar"));
    SpeedButton1->setHint(QStringLiteral("Executa Consulta (F9)"));
    SpeedButton1->onClick = [this] { SpeedButton1Click(); };
    pnlLiquidados->addSpace();

    auto* movimento = new ui::Panel(tsLiquidados, QStringLiteral("pnlMovimento"));
    movimento->setAlign(ui::Align::Client);
    movimento->setBevelOuter(ui::Bevel::None);
    (new ui::Label(movimento, QStringLiteral("lblMovimento"), QStringLiteral("Movimento")))->setAlign(ui::Align::Top);
    dbgMovimento = new ui::DBGrid(movimento, QStringLiteral("dbgMovimento"));
    dbgMovimento->setAlign(ui::Align::Client);
    dbgMovimento->setDataSource(DS_Baixa);
    dbgMovimento->setEditing(false);
    const auto colunaMovimento = [this](const char* campo, const char* titulo) {
        ui::GridColumn* c = dbgMovimento->addColumn(QLatin1String(campo), QString::fromUtf8(titulo));
        c->setReadOnly(true);
        return c;
    };
    colunaMovimento("DATA", "Data");
    colunaMovimento("CODIGO_TIPO_BAIXA", "Tipo");
    colunaMovimento("ESPECIE", "Esp.");
    colunaMovimento("DOCUMENTO", "Documento");
    colunaMovimento("DESCRICAO_HISTORICO", "Histórico");
    colunaMovimento("VALOR", "Valor")->setAlign(ui::TextAlign::Right);
    dbgMovimento->onTitleClick = [this](ui::GridColumn& c) { dbgMovimentoTitleClick(c); };
    auto* totais = new ui::Panel(movimento, QStringLiteral("pnlTotaisMovimento"));
    totais->setAlign(ui::Align::Bottom);
    totais->setBevelOuter(ui::Bevel::None);
    new ui::Label(totais, QStringLiteral("lblQuantidadeTitulo"), QStringLiteral("Quantidade"));
    lblQuantidade = new ui::Label(totais, QStringLiteral("lblQuantidade"), QString());
    lblQuantidade->setWidth(60);
    new ui::Label(totais, QStringLiteral("lblValorTotalTitulo"), QStringLiteral("Valor Total"));
    lblValorTotal = new ui::Label(totais, QStringLiteral("lblValorTotal"), QString());
    lblValorTotal->setWidth(120);
    lblValorTotal->setTextAlign(ui::TextAlign::Right);
    totais->addSpace();
    b_cancelar = new ui::SpeedButton(totais, QStringLiteral("b_cancelar"), QStringLiteral("C&ancelar"));
    b_cancelar->onClick = [this] { b_cancelarClick(); };
    b_imprime_liquidados = new ui::SpeedButton(totais, QStringLiteral("B_Imprime"), QStringLiteral("Im&prime"));
    b_imprime_liquidados->onClick = [this] { B_ImprimeClick(); };
    // Printing makes sense only for a conversion, which has destination titles, so the button
    // stays hidden until Q_BaixaAfterScroll lands on such a line.
    b_imprime_liquidados->setVisible(false);

    auto* detalhe = new ui::Panel(tsLiquidados, QStringLiteral("pnlDetalhesMovimento"));
    detalhe->setAlign(ui::Align::Bottom);
    detalhe->setBevelOuter(ui::Bevel::None);
    detalhe->setHeight(220);
    (new ui::Label(detalhe, QStringLiteral("lblDetalhesMovimento"), QStringLiteral("Detalhes do Movimento")))
        ->setAlign(ui::Align::Top);
    dbgDetalheMovimento = new ui::DBGrid(detalhe, QStringLiteral("dbgDetalheMovimento"));
    dbgDetalheMovimento->setAlign(ui::Align::Client);
    dbgDetalheMovimento->setEditing(false);
    const auto colunaDetalhe = [this](const char* campo, const char* titulo, bool valor) {
        ui::GridColumn* c = dbgDetalheMovimento->addColumn(QLatin1String(campo), QString::fromUtf8(titulo));
        c->setReadOnly(true);
        if (valor)
            c->setAlign(ui::TextAlign::Right);
    };
    colunaDetalhe("CODIGO_ESPECIE", "Espécie", false);
    colunaDetalhe("NUMERO_TITULO", "Título", false);
    colunaDetalhe("CODIGO_CLIENTE", "Cliente", false);
    colunaDetalhe("DESCRICAO", "Sacado", false);
    colunaDetalhe("VALOR_BRUTO", "Bruto", true);
    colunaDetalhe("ACRESCIMOS", "Acrésc.", true);
    colunaDetalhe("DESCONTOS", "Desc.", true);
    colunaDetalhe("VALOR_LIQUIDO", "Líquido", true);
    dbgDetalheMovimento->onTitleClick = [this](ui::GridColumn& c) { dbgDetalheMovimentoTitleClick(c); };
    dbgDetalheMovimento->onCellDblClick = [this](int, ui::GridColumn&) { DBGrid2DblClick(); };
    auto* botoes = new ui::Panel(detalhe, QStringLiteral("pnlBotoesDetalhe"));
    botoes->setAlign(ui::Align::Bottom);
    botoes->setBevelOuter(ui::Bevel::None);
    SpeedButton2 = new ui::SpeedButton(botoes, QStringLiteral("SpeedButton2"), QStringLiteral("Ca&ncelar"));
    SpeedButton2->onClick = [this] { SpeedButton2Click(); };
    b_modifica = new ui::SpeedButton(botoes, QStringLiteral("b_modifica"), QStringLiteral("&Modifica"));
    b_modifica->onClick = [this] { b_modificaClick(); };
    botoes->addSpace();
    // With no search done yet there is no line to act on. Q_BaixaAfterOpen and Q_BaixaAfterScroll
    // enable the buttons later, according to the result, the kind of line and permite_cancelar.
    for (ui::SpeedButton* b : {b_cancelar, SpeedButton2, b_modifica})
        b->setEnabled(false);
}

// Supplies the :LOCAL filter of the movement query. In return mode the local company comes from
// the current open title instead of the combo box. With no open title the answer is 0, and unlike
// :EMPRESA this filter has no "0 means any" branch, so 0 is compared as an ordinary code.
qint64 TF_Recebimento_Titulo::localLiquidados() const
{
    if (devolucao)
        return Q_Titulo_Aberto->active() && !Q_Titulo_Aberto->isEmpty()
            ? Q_Titulo_Aberto->fieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL")).value().toLongLong()
            : 0;
    return DBLookupComboBox1->keyValue().toLongLong();
}

void TF_Recebimento_Titulo::entraLiquidados()
{
    b_detalhes->setEnabled(false);
    if (DataInicialLiquidados->isEmpty() && DataFinalLiquidados->isEmpty() && criterio() == QLatin1String("Período")) {
        if (DataInicial->date().isValid())
            DataInicialLiquidados->setDate(DataInicial->date());
        if (DataFinal->date().isValid())
            DataFinalLiquidados->setDate(DataFinal->date());
    }
    if (!Q_Tipo_Baixa->active()) {
        Q_Tipo_Baixa->open();
        DBLookupComboBox3->setKeyValue(QStringLiteral("0"));
    }
    // Searches by itself only while no result is open, so coming back to the page keeps the
    // current list and position. Both dates are tested first because SpeedButton1Click answers a
    // missing date with an error message, which should not appear just from entering the page.
    if (!Q_Baixa->active() && DataInicialLiquidados->date().isValid() && DataFinalLiquidados->date().isValid())
        SpeedButton1Click();
}

// Runs the search with the current filters. It is also called by entraLiquidados and by the menu
// item, so the checks on the dates belong here and not in the callers.
void TF_Recebimento_Titulo::SpeedButton1Click()
{
    // Checked before Q_Baixa is closed, so a missing date leaves the previous result on screen.
    // The focus moves to the first date field whichever of the two is missing, and only if it can
    // take the focus.
    if (!DataInicialLiquidados->date().isValid() || !DataFinalLiquidados->date().isValid()) {
        ui::messageDlg(QStringLiteral("Informe as duas datas do período !"), ui::mtError, ui::mbOK);
        if (DataInicialLiquidados->canFocus())
            DataInicialLiquidados->setFocus();
        ui::abort();
    }
    Q_Baixa->close();
    db::Params& p = Q_Baixa->params();
    p.setValue(QStringLiteral("DATA_INICIAL"), QDateTime(DataInicialLiquidados->date(), QTime(0, 0)));
    p.setValue(QStringLiteral("DATA_FINAL"), QDateTime(DataFinalLiquidados->date(), QTime(0, 0)));
    // With no company chosen the empty key converts to 0, which the query reads as any company.
    // The local company is resolved separately, because in return mode it does not come from a
    // combo box.
    p.setValue(QStringLiteral("EMPRESA"), DBLookupComboBox2->keyValue().toLongLong());
    p.setValue(QStringLiteral("LOCAL"), localLiquidados());
    // A cleared combo box has a null key. Passing null would make both halves of the type test
    // unknown and return no lines, so it is replaced by '0', the value for all types.
    const QVariant tipo = DBLookupComboBox3->keyValue();
    p.setValue(QStringLiteral("TIPO_BAIXA"), db::isNull(tipo) ? QStringLiteral("0") : tipo.toString());
    Q_Baixa->open();
}

// Follows the visibility of the search button, so the menu command does nothing while that button
// cannot be seen.
void TF_Recebimento_Titulo::MenuItem2Click()
{
    if (SpeedButton1->visible())
        SpeedButton1Click();
}

void TF_Recebimento_Titulo::fechaTitulosLiquidados()
{
    for (db::Query* q : {Q_Recebimento, Q_Recebimento_Titulo_Cheque, Q_Recebimento_Fatura, Q_Recebimento_Conversao})
        q->close();
}

// Updates totals and buttons after each opening. The totals are read from the current line, which
// works because the query repeats them on every line; an empty result has no line to read, so
// fixed zero texts are shown instead.
void TF_Recebimento_Titulo::Q_BaixaAfterOpen(db::Dataset& DataSet)
{
    for (const char* c : {"VALOR", "VALOR_TOTAL"})
        if (db::Field* f = DataSet.findField(QLatin1String(c)))
            f->displayFormat = QStringLiteral("##,###,##0.00");
    const bool linhas = !DataSet.isEmpty();
    lblQuantidade->setCaption(linhas ? DataSet.fieldByName(QStringLiteral("QUANTIDADE_TOTAL")).asString() : QStringLiteral("0"));
    lblValorTotal->setCaption(linhas ? DataSet.fieldByName(QStringLiteral("VALOR_TOTAL")).displayText()
                                     : QStringLiteral("0,00"));
    b_cancelar->setEnabled(linhas && permite_cancelar == 1);
    b_modifica->setEnabled(linhas);
    // An empty result has no current line to choose a detail list by, so the titles of the
    // previous search are closed here, and the actions that depend on the kind of line are
    // switched off.
    if (!linhas) {
        fechaTitulosLiquidados();
        SpeedButton2->setEnabled(false);
        b_imprime_liquidados->setVisible(false);
    }
}

// Works out the kind of the current line from its zero and non-zero keys. Returns Nenhuma when the
// list is closed, empty or shows a pattern that fits no kind, so callers can use it without
// checking the dataset first.
TF_Recebimento_Titulo::TipoLinhaBaixa TF_Recebimento_Titulo::tipoLinhaBaixa() const
{
    if (!Q_Baixa->active() || Q_Baixa->isEmpty())
        return TipoLinhaBaixa::Nenhuma;
    const qint64 fatura = inteiroLiquidados(*Q_Baixa, "SEQUENCIAL_RECEBIMENTO_FATURA");
    const qint64 titulo = inteiroLiquidados(*Q_Baixa, "TITULO");
    const qint64 movimento = inteiroLiquidados(*Q_Baixa, "MOVIMENTO_BANCARIO");
    const qint64 cheque = inteiroLiquidados(*Q_Baixa, "CHEQUE_PRE");
    // TITULO separates the two kinds that share SEQUENCIAL_RECEBIMENTO_FATURA. Keys 812 and title
    // 4051 with the rest 0 mean an invoice receipt numbered 812; key 37 with title 0 and the rest
    // 0 means conversion 37. Reading that column without this test would confuse a receipt with a
    // conversion of the same number.
    if (titulo > 0 && movimento == 0 && cheque == 0)
        return TipoLinhaBaixa::Fatura;
    if (movimento > 0 && cheque == 0 && titulo == 0)
        return TipoLinhaBaixa::Banco;
    if (cheque > 0 && movimento == 0 && titulo == 0)
        return TipoLinhaBaixa::Cheque;
    if (fatura > 0 && titulo == 0 && movimento == 0 && cheque == 0)
        return TipoLinhaBaixa::Conversao;
    return TipoLinhaBaixa::Nenhuma;
}

// Maps the current line to its detail query, or to null when there is no recognised line. The
// query returned is not necessarily open, so callers that read rows also test active() and
// isEmpty().
db::Query* TF_Recebimento_Titulo::titulosLiquidados() const
{
    switch (tipoLinhaBaixa()) {
    case TipoLinhaBaixa::Fatura:
        return Q_Recebimento_Fatura;
    case TipoLinhaBaixa::Banco:
        return Q_Recebimento;
    case TipoLinhaBaixa::Cheque:
        return Q_Recebimento_Titulo_Cheque;
    case TipoLinhaBaixa::Conversao:
        return Q_Recebimento_Conversao;
    case TipoLinhaBaixa::Nenhuma:
        break;
    }
    return nullptr;
}

// Synchronises the detail side with the current movement line: closes the lists of the other
// kinds, reopens the matching one with the line's key, and then sets the grid's source and the
// buttons. At most one of the four detail queries is left open, so none can keep rows of an
// earlier line.
void TF_Recebimento_Titulo::Q_BaixaAfterScroll(db::Dataset& DataSet)
{
    const TipoLinhaBaixa tipo = tipoLinhaBaixa();
    db::Query* lista = titulosLiquidados();
    for (db::Query* q : {Q_Recebimento, Q_Recebimento_Titulo_Cheque, Q_Recebimento_Fatura, Q_Recebimento_Conversao})
        if (q != lista)
            q->close();
    if (lista) {
        // Closed even when the kind is unchanged, because two neighbouring lines of one kind
        // differ in their key and the query must run again with the new value. The last branch
        // handles conversions, whose number travels in SEQUENCIAL_RECEBIMENTO_FATURA but goes to
        // the parameter SEQUENCIAL_CONVERSAO.
        lista->close();
        const auto chave = [&DataSet](const char* c) { return inteiroLiquidados(DataSet, c); };
        if (tipo == TipoLinhaBaixa::Banco)
            lista->paramByName(QStringLiteral("MOVIMENTO_BANCARIO")).setValue(chave("MOVIMENTO_BANCARIO"));
        else if (tipo == TipoLinhaBaixa::Cheque)
            lista->paramByName(QStringLiteral("CHEQUE_PRE")).setValue(chave("CHEQUE_PRE"));
        else if (tipo == TipoLinhaBaixa::Fatura)
            lista->paramByName(QStringLiteral("SEQUENCIAL_RECEBIMENTO_FATURA")).setValue(chave("SEQUENCIAL_RECEBIMENTO_FATURA"));
        else
            lista->paramByName(QStringLiteral("SEQUENCIAL_CONVERSAO")).setValue(chave("SEQUENCIAL_RECEBIMENTO_FATURA"));
        lista->open();
    }
    // The grid's columns are fixed and the four queries share their names, so changing the source
    // is enough. A null source leaves the grid without data when the line has no recognised kind.
    dbgDetalheMovimento->setDataSource(tipo == TipoLinhaBaixa::Banco       ? DS_Recebimento
                                       : tipo == TipoLinhaBaixa::Cheque    ? DS_Recebimento_Titulo_Cheque
                                       : tipo == TipoLinhaBaixa::Fatura    ? DS_Recebimento_Fatura
                                       : tipo == TipoLinhaBaixa::Conversao ? DS_Recebimento_Conversao
                                                                           : nullptr);
    // Conversions are excluded because b_modificaClick has no account query for them. Removing a
    // single title is offered for bank movements only, since SpeedButton2Click works on that
    // receipt table and its movement.
    b_modifica->setEnabled(tipo != TipoLinhaBaixa::Conversao && tipo != TipoLinhaBaixa::Nenhuma);
    SpeedButton2->setEnabled(tipo == TipoLinhaBaixa::Banco && permite_cancelar == 1);
    b_imprime_liquidados->setVisible(tipo == TipoLinhaBaixa::Conversao);
}

// Called before the nested transaction of both cancelling methods. In return mode it makes sure an
// outer transaction is open and leaves it open, so the cancellation is kept or dropped together
// with the return. An outer transaction already running is joined, not restarted. Outside return
// mode it does nothing.
void TF_Recebimento_Titulo::abreCancelamento()
{
    // in return mode the merchandise return ends the transaction, with everything else it did
    db::Database& base = liquidadosBase();
    if (devolucao && !base.inTransaction())
        base.startTransaction();
}

// Cancels the whole settlement behind the current line, after a confirmation. Each kind has its
// own deletion; the kind is read once at the start, so the choice does not depend on later changes
// to the lists.
void TF_Recebimento_Titulo::b_cancelarClick()
{
    const TipoLinhaBaixa tipo = tipoLinhaBaixa();
    if (tipo == TipoLinhaBaixa::Nenhuma || permite_cancelar != 1)
        return;
    if (ui::messageDlg(QStringLiteral("Deseja Realmente Cancelar a Baixa ?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    db::Database& base = liquidadosBase();
    db::Connection& con = base.connection();
    abreCancelamento();
    db::NestedTransaction cancelamento(con, "cancela_baixa");
    {
        const qint64 fatura = inteiroLiquidados(*Q_Baixa, "SEQUENCIAL_RECEBIMENTO_FATURA");
        switch (tipo) {
        case TipoLinhaBaixa::Fatura:
            con.exec(QStringLiteral("DELETE FROM TALMO_FIN.RECEBIMENTO_FATURA WHERE ID_RECEBIMENTO_FATURA = $1"), {fatura});
            break;
        // The receipts go first because they refer to the movement by its number. All titles
        // settled by this movement lose their receipt; SpeedButton2Click is the way to release
        // only one of them.
        case TipoLinhaBaixa::Banco: {
            const qint64 movimento = inteiroLiquidados(*Q_Baixa, "MOVIMENTO_BANCARIO");
            con.exec(QStringLiteral("DELETE FROM TALMO_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = $1"),
                     {movimento});
            con.exec(QStringLiteral("DELETE FROM TALMO_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO = $1"), {movimento});
            break;
        }
        case TipoLinhaBaixa::Cheque:
            con.exec(QStringLiteral("CALL PKG_CHEQUE_PRE.EXCLUIR($1)"), {inteiroLiquidados(*Q_Baixa, "CHEQUE_PRE")});
            break;
        // For this kind the variable fatura holds the conversion's number. A DO block takes no
        // bind parameters, so the number is written into the text; as a 64-bit integer it can only
        // add digits and a sign. Items are deleted before the conversion they belong to.
        case TipoLinhaBaixa::Conversao:
            con.exec(QStringLiteral("DO $$ BEGIN\n"
                                    "  DELETE FROM TALMO_FIN.ITEM_CONVERSAO_RECEBER WHERE SEQUENCIAL_CONVERSAO = %1;\n"
                                    "  DELETE FROM TALMO_FIN.CONVERSAO_TITULO_RECEBER WHERE SEQUENCIAL_CONVERSAO = %1;\n"
                                    "END $$")
                         .arg(fatura));
            break;
        case TipoLinhaBaixa::Nenhuma:
            break;
        }
        // Reached only when the statements of the chosen kind have all succeeded. An error thrown
        // by one of them skips this commit as well as the refreshing below.
        cancelamento.commit();
    }
    Reativa_Sql();
    // Closing and opening repeats the last search with the parameters it already has, even if the
    // user has since changed the dates or the type on screen. The handlers of Q_Baixa then bring
    // totals, details and buttons up to date.
    Q_Baixa->close();
    Q_Baixa->open();
}

// Takes one title out of a bank movement and lets the movement's value follow what is left. With
// titles of 100 and 200, removing the second leaves one receipt, so the movement is set to 100;
// removing the last one as well deletes the movement.
void TF_Recebimento_Titulo::SpeedButton2Click()
{
    if (tipoLinhaBaixa() != TipoLinhaBaixa::Banco || !Q_Recebimento->active() || Q_Recebimento->isEmpty())
        return;
    db::Database& base = liquidadosBase();
    db::Connection& con = base.connection();
    // Both keys are copied before anything is deleted or reopened. Reopening Q_Baixa scrolls it
    // and so reloads Q_Recebimento, after which the current rows may belong to another movement.
    const qint64 movimento = inteiroLiquidados(*Q_Recebimento, "SEQUENCIAL_MOVIMENTO_BANCARIO");
    const qint64 titulo = inteiroLiquidados(*Q_Recebimento, "SEQUENCIAL_TITULO_RECEBER");
    abreCancelamento();
    db::NestedTransaction cancelamento(con, "cancela_baixa");
    bool semTitulos = false;
    {
        // the title's settlement columns follow its remaining receipts (a part paid otherwise stays paid)
        con.exec(QStringLiteral("DELETE FROM TALMO_FIN.RECEBIMENTO_TITULO\n"
                                " WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = $1 AND SEQUENCIAL_TITULO_RECEBER = $2"),
                 {movimento, titulo});
        const db::Result soma = con.exec(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(VALOR_LIQUIDO), 0)\n"
                                                        "  FROM TALMO_FIN.RECEBIMENTO_TITULO\n"
                                                        " WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = $1"),
                                         {movimento});
        // The number of receipts decides, not their sum, because receipts that remain could add up
        // to 0 and would still need their movement. The sum is read after the deletion on the same
        // connection, so it no longer includes the removed title.
        semTitulos = soma.value(0, 0).toLongLong() == 0;
        if (semTitulos)
            con.exec(QStringLiteral("DELETE FROM TALMO_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO = $1"), {movimento});
        else
            con.exec(QStringLiteral("UPDATE TALMO_FIN.MOVIMENTO_BANCARIO SET VALOR = $2 WHERE SEQUENCIAL_MOVIMENTO = $1"),
                     {movimento, soma.value(0, 1)});
        cancelamento.commit();
    }
    // the movement list again (the line's value changed), back on the movement when it is left
    Q_Baixa->close();
    Q_Baixa->open();
    // Reopening starts the list afresh, so the movement is looked up again to keep the user's
    // place. When its last title was removed the movement no longer exists and there is nothing to
    // look for.
    if (!semTitulos)
        Q_Baixa->locate(QStringLiteral("MOVIMENTO_BANCARIO"), movimento);
    Reativa_Sql();
}

// Opens the receipt editor, limited to the accounts, on the title selected in the detail list. The
// stored receipt is read again through Q_Conta_Liquidado, since the detail list has only totals
// and no account columns. For the same reason the lists are not reopened afterwards: nothing they
// show has changed.
void TF_Recebimento_Titulo::b_modificaClick()
{
    const TipoLinhaBaixa tipo = tipoLinhaBaixa();
    db::Query* lista = titulosLiquidados();
    if (tipo == TipoLinhaBaixa::Conversao || !lista || !lista->active() || lista->isEmpty())
        return;
    // Only three kinds can get here: conversions are refused above, and a line of no kind has no
    // list. The last branch can therefore stand for cheques without a test.
    const ContaLiquidado& k = tipo == TipoLinhaBaixa::Fatura ? kContaFatura
        : tipo == TipoLinhaBaixa::Banco                      ? kContaBanco
                                                             : kContaCheque;
    db::Query& q = *Q_Conta_Liquidado;
    q.close();
    // The select and the update must come from the same k, because the update's :OLD_ parameters
    // are named after columns of this select. Both are set before the parameters, which belong to
    // the new SQL text.
    q.setSql(sqlContaLiquidado(k));
    UPD_Conta_Liquidado->modifySql = QStringList{sqlAtualizaContaLiquidado(k)};
    if (tipo == TipoLinhaBaixa::Fatura)
        q.paramByName(QStringLiteral("SEQUENCIAL_RECEBIMENTO_FATURA"))
            .setValue(inteiroLiquidados(*lista, "SEQUENCIAL_RECEBIMENTO_FATURA"));
    else if (tipo == TipoLinhaBaixa::Banco) {
        q.paramByName(QStringLiteral("SEQUENCIAL_MOVIMENTO_BANCARIO"))
            .setValue(inteiroLiquidados(*lista, "SEQUENCIAL_MOVIMENTO_BANCARIO"));
        q.paramByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).setValue(inteiroLiquidados(*lista, "SEQUENCIAL_TITULO_RECEBER"));
    } else
        q.paramByName(QStringLiteral("ID_RECEBIMENTO_TITULO_CHEQUE"))
            .setValue(inteiroLiquidados(*lista, "ID_RECEBIMENTO_TITULO_CHEQUE"));
    q.open();
    // The detail list may be older than the database: if the receipt was removed in the meantime
    // the query finds no row, and the editor is not shown.
    if (q.isEmpty())
        return;
    {
        // The inner block destroys the editor before q is closed, so the form is gone while the
        // data source it was bound to is still open.
        ui::FormPtr<TF_Recebimento_Titulo_Banco_Detalhe> editor(
            ui::createForm<TF_Recebimento_Titulo_Banco_Detalhe>(this, this, DS_Conta_Liquidado));
        editor->somenteContas(true);
        editor->AlteraRegistro(&q);
    }
    q.close();
}

// A double click acts as the button does and obeys the same conditions, so it has no effect on
// conversion lines or before a search, when b_modifica is disabled.
void TF_Recebimento_Titulo::DBGrid2DblClick()
{
    if (b_modifica->enabled() && b_modifica->visible())
        b_modificaClick();
}

// Prints the promissory notes of the titles a conversion created, not of the origin titles shown
// in the detail grid. The ids are therefore read from the conversion's items.
void TF_Recebimento_Titulo::B_ImprimeClick()
{
    if (tipoLinhaBaixa() != TipoLinhaBaixa::Conversao)
        return;
    // SEQUENCIAL_RECEBIMENTO_FATURA is the conversion's number on such a line, as the test above
    // has ensured. Items without a destination are filtered out, since a null id would otherwise
    // turn into title 0 in the list.
    const db::Result destinos = liquidadosBase().connection().exec(
        QStringLiteral("SELECT SEQUENCIAL_TITULO_DESTINO FROM TALMO_FIN.ITEM_CONVERSAO_RECEBER\n"
                       " WHERE SEQUENCIAL_CONVERSAO = $1 AND SEQUENCIAL_TITULO_DESTINO IS NOT NULL"),
        {inteiroLiquidados(*Q_Baixa, "SEQUENCIAL_RECEBIMENTO_FATURA")});
    QList<qint64> titulos;
    for (int i = 0; i < destinos.rowCount(); ++i)
        titulos << destinos.value(i, 0).toLongLong();
    // Stops with a message when no item has a destination, so the preview is not started with an
    // empty list.
    if (titulos.isEmpty()) {
        ui::messageDlg(QStringLiteral("Nenhum título de destino para imprimir !"), ui::mtInformation, ui::mbOK);
        ui::abort();
    }
    notaPromissoriaCreation().create(titulos);
}

void TF_Recebimento_Titulo::dbgMovimentoTitleClick(ui::GridColumn& Column)
{
    frame::OrdenaDBGridClausula(dbgMovimento, &Column);
}

// The grid is passed instead of a query because its data source changes with the kind of line, so
// the sort concerns whichever detail list is showing at the moment.
void TF_Recebimento_Titulo::dbgDetalheMovimentoTitleClick(ui::GridColumn& Column)
{
    frame::OrdenaDBGridClausula(dbgDetalheMovimento, &Column);
}

} // namespace finance
