/*
 * Settles open receivable titles: the user lists them by key, number, bar code, client,
 * representative or due period, chooses a settlement type, and the form records the receipt. The
 * searches end in abreTitulos, which joins a base statement with a condition and sets the common
 * parameters. b_baixarClick then empties WORK_RECEBIMENTO, loads the company's rules into regras_
 * and has InsereRecebimentoPadrao write a work row per chosen title. Types D, F and N are
 * confirmed in an editor and stored here, while B, C and V go to dialogs made through creation
 * points. The type letter, regras_ and abertoNaSelecao_ are shared between these steps, so the
 * order in b_baixarClick matters.
 */
#include "finance/receivable/tf_recebimento_titulo.h"
#include "finance/api/titulo_receber_novo_window.h"
#include "finance/receivable/conta_recebimento.h"
#include "finance/receivable/tf_recebimento_titulo_banco_detalhe.h"
#include "finance/receivable/tf_recebimento_titulo_dialogos.h"
#include "finance/receivable/trava_liquidacao.h"
#include "finance/receivable/tf_titulo_receber_novo.h"
#include "finance/receivable/tf_titulo_receber_novo_detalhe.h"
#include "frame/bases/lookup_field.h"
#include "frame/bases/tf_entry_grid2.h"
#include "frame/routines/control_routines.h"
#include "frame/routines/database_routines.h"
#include "frame/search/tf_pesquisa_global.h"
#include "frame/search/tf_pesquisa_global2.h"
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
#include "platform/ui/edit.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/messages.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include <QColor>
#include <set>

namespace finance {

// Both the destructor and FormDestroy reset this pointer, and just when it refers to the form
// being destroyed, so closing a second instance leaves the first one reachable.
TF_Recebimento_Titulo* F_Recebimento_Titulo = nullptr;

// The function-local static is built on the first call, so code that runs during static
// initialisation elsewhere gets a finished object whatever the order of the translation units.
// Besides the form, the dialog receives a PreparoRecebimentoBanco filled in baixaVariosTitulos.
frame::CreationPoint<ui::Form*, TF_Recebimento_Titulo*, const PreparoRecebimentoBanco&>& bancoCreation()
{
    static frame::CreationPoint<ui::Form*, TF_Recebimento_Titulo*, const PreparoRecebimentoBanco&> point(
        QStringLiteral("TF_Recebimento_Titulo_Banco"));
    return point;
}

// Takes just the form: baixaVariosTitulos opens Q_Cheque_Pre on it before calling create, so no
// prepared values are passed as they are for the bank.
frame::CreationPoint<ui::Form*, TF_Recebimento_Titulo*>& chequeCreation()
{
    static frame::CreationPoint<ui::Form*, TF_Recebimento_Titulo*> point(QStringLiteral("TF_Recebimento_Titulo_Cheque"));
    return point;
}

// baixaVariosTitulos calls this after checking that the work rows belong to a single client.
frame::CreationPoint<ui::Form*, TF_Recebimento_Titulo*>& conversaoCreation()
{
    static frame::CreationPoint<ui::Form*, TF_Recebimento_Titulo*> point(QStringLiteral("TF_Conversao_Titulo_Receber"));
    return point;
}

// The result type is void, so unlike the three points above a call hands back no form to show or
// own.
frame::CreationPoint<void, const QList<qint64>&>& notaPromissoriaCreation()
{
    static frame::CreationPoint<void, const QList<qint64>&> point(QStringLiteral("TF_RRelatorioNotaPromissoria"));
    return point;
}

namespace {

// These six texts are both the items of ComboBox1 and the values criterio() is compared with, so a
// changed wording stays consistent as long as the constants are used. Their order in setItems also
// counts, because FormShow selects index 0 and expects the key criterion there.
const QString kLiquidacaoChave = QStringLiteral("Chave");
const QString kLiquidacaoNumero = QStringLiteral("Número Título");
const QString kLiquidacaoCliente = QStringLiteral("Cliente");
const QString kLiquidacaoPeriodo = QStringLiteral("Período");
const QString kLiquidacaoBarras = QStringLiteral("Código Barras");
const QString kLiquidacaoRepresentante = QStringLiteral("Representante");

const QString kLiquidacaoInexistente = QStringLiteral("Título receber inexistente nesta empresa ou já liquidado !");
// Shown alone when b_baixarClick finds no type code, and as the start of a longer message when
// Edit3Exit finds a type outside the six letters.
const QString kLiquidacaoTipoInvalido = QStringLiteral("Tipo de baixa inválida !");

// The open titles with their fine, interest and updated value at the base date; LOCAL 0 in the return
// text lists every local company. The permitted companies are read once for the statement, and the values
// come from the title's row read once, not by key per value.
QString sqlTitulosAbertosLiquidacao(bool devolucao)
{
    // EMPRESA 0 is the "<Todas>" entry and switches the company test off. The LEFT JOIN ON TRUE
    // keeps a title when CONFIG_TALMO has no row; an inner join would drop it from the list. The
    // text ends inside the WHERE clause, so a condition added by abreTitulos has to begin with
    // AND.
    return QStringLiteral(
               "SELECT V.*, VAL.VALOR_MULTA, VAL.VALOR_MORA, VAL.VALOR_ATUALIZADO\n"
               "  FROM TALMO_FIN.V_TITULO_RECEBER_ABERTO V\n"
               "  CROSS JOIN LATERAL (SELECT PKG_TITULO_RECEBER.VALOR_MULTA_LINHA(T, :DATA_BASE, CT) VALOR_MULTA,\n"
               "                             PKG_TITULO_RECEBER.VALOR_MORA_LINHA(T, :DATA_BASE, CT) VALOR_MORA,\n"
               "                             PKG_TITULO_RECEBER.VALOR_ATUALIZADO_LINHA(T, :DATA_BASE, CT) VALOR_ATUALIZADO\n"
               "                        FROM TALMO_FIN.TITULO_RECEBER T\n"
               "                        LEFT JOIN TALMO.CONFIG_TALMO CT ON TRUE\n"
               "                       WHERE T.SEQUENCIAL_TITULO_RECEBER = V.SEQUENCIAL_TITULO_RECEBER) VAL\n"
               " WHERE (V.CODIGO_EMPRESA = :EMPRESA OR :EMPRESA = 0)\n"
               "   AND %1\n"
               "   AND V.CODIGO_EMPRESA = ANY (ARRAY(SELECT EP.CODIGO_EMPRESA FROM TALMO.EMPRESAS_PERMITIDAS EP))")
        .arg(devolucao ? QStringLiteral("(V.CODIGO_EMPRESA_LOCAL = :LOCAL OR :LOCAL = 0)")
                       : QStringLiteral("V.CODIGO_EMPRESA_LOCAL = :LOCAL"));
}

// The work rows of the connection with their titles and the visible account numbers.
QString sqlRecebimentosLiquidacao()
{
    // The join to TITULO_RECEBER is required, while species and accounts are left joins, so a work
    // row without accounts still appears. The three keys must be above 0, which is why new rows
    // carry 1 as movement and cheque key until real ones exist. The statement ends in its WHERE
    // clause so that abreRecebimentos can add a filter starting with AND.
    return QStringLiteral(R"SQL(SELECT WORK_RECEBIMENTO.SEQUENCIAL_MOVIMENTO_BANCARIO, WORK_RECEBIMENTO.SEQUENCIAL_CHEQUE_PRE,
       WORK_RECEBIMENTO.SEQUENCIAL_TITULO_RECEBER, WORK_RECEBIMENTO.CONTA_ACRESCIMO1, WORK_RECEBIMENTO.CODIGO_TIPO_BAIXA,
       WORK_RECEBIMENTO.VALOR_BRUTO, WORK_RECEBIMENTO.VALOR_LIQUIDO, WORK_RECEBIMENTO.ACRESCIMO1,
       WORK_RECEBIMENTO.ACRESCIMO2, WORK_RECEBIMENTO.DESCONTO1, WORK_RECEBIMENTO.DESCONTO2, WORK_RECEBIMENTO.DATA,
       WORK_RECEBIMENTO.CONTA_ACRESCIMO2, WORK_RECEBIMENTO.CONTA_DESCONTO1, WORK_RECEBIMENTO.CONTA_DESCONTO2,
       WORK_RECEBIMENTO.OBSERVACAO,
       E.CODIGO_ESPECIE, T.CODIGO_CLIENTE, T.CODIGO_EMPENHO, T.CODIGO_EMPRESA, T.CODIGO_EMPRESA_LOCAL,
       T.CODIGO_INDICE, T.NUMERO_TITULO, T.DATA_VENCIMENTO, T.DATA_DESCONTO, T.DESCONTO, T.VALOR,
       T.CODIGO_REPRESENTANTE, T.ID_ESPECIE_COBRANCA,
       CA1.CONTA CONTA_CA1, CA2.CONTA CONTA_CA2, CD1.CONTA CONTA_CD1, CD2.CONTA CONTA_CD2,
       CA1.DESCRICAO DESCRICAO_CA1, CA2.DESCRICAO DESCRICAO_CA2, CD1.DESCRICAO DESCRICAO_CD1,
       CD2.DESCRICAO DESCRICAO_CD2,
       PKG_TITULO_RECEBER.VALOR_ABERTO(WORK_RECEBIMENTO.SEQUENCIAL_TITULO_RECEBER) VALOR_ABERTO,
       NVL(WORK_RECEBIMENTO.ACRESCIMO1 + WORK_RECEBIMENTO.ACRESCIMO2, 0) ACRESCIMOS,
       NVL(WORK_RECEBIMENTO.DESCONTO1 + WORK_RECEBIMENTO.DESCONTO2, 0) DESCONTOS
  FROM TALMO_FIN.WORK_RECEBIMENTO WORK_RECEBIMENTO
  JOIN TALMO_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = WORK_RECEBIMENTO.SEQUENCIAL_TITULO_RECEBER
  LEFT JOIN TALMO_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO
  LEFT JOIN TALMO_FIS.CONTA_CONTABIL CA1 ON CA1.CODIGO_CONTA_CONTABIL = WORK_RECEBIMENTO.CONTA_ACRESCIMO1
  LEFT JOIN TALMO_FIS.CONTA_CONTABIL CA2 ON CA2.CODIGO_CONTA_CONTABIL = WORK_RECEBIMENTO.CONTA_ACRESCIMO2
  LEFT JOIN TALMO_FIS.CONTA_CONTABIL CD1 ON CD1.CODIGO_CONTA_CONTABIL = WORK_RECEBIMENTO.CONTA_DESCONTO1
  LEFT JOIN TALMO_FIS.CONTA_CONTABIL CD2 ON CD2.CODIGO_CONTA_CONTABIL = WORK_RECEBIMENTO.CONTA_DESCONTO2
 WHERE WORK_RECEBIMENTO.SEQUENCIAL_MOVIMENTO_BANCARIO > 0
   AND WORK_RECEBIMENTO.SEQUENCIAL_CHEQUE_PRE > 0
   AND WORK_RECEBIMENTO.SEQUENCIAL_TITULO_RECEBER > 0)SQL");
}

// Each account id only with a non-zero amount; the date at the day.
const QString kLiquidacaoValoresWork = QStringLiteral(
    ":SEQUENCIAL_MOVIMENTO_BANCARIO, :SEQUENCIAL_CHEQUE_PRE, :SEQUENCIAL_TITULO_RECEBER,"
    " CASE WHEN NVL(CAST(:ACRESCIMO1 AS NUMERIC), 0) <> 0 THEN CAST(:CONTA_ACRESCIMO1 AS BIGINT) END,"
    " :CODIGO_TIPO_BAIXA, :VALOR_BRUTO, :VALOR_LIQUIDO, :ACRESCIMO1, :ACRESCIMO2, :DESCONTO1, :DESCONTO2,"
    " CAST(CAST(:DATA AS TIMESTAMP) AS DATE),"
    " CASE WHEN NVL(CAST(:ACRESCIMO2 AS NUMERIC), 0) <> 0 THEN CAST(:CONTA_ACRESCIMO2 AS BIGINT) END,"
    " CASE WHEN NVL(CAST(:DESCONTO1 AS NUMERIC), 0) <> 0 THEN CAST(:CONTA_DESCONTO1 AS BIGINT) END,"
    " CASE WHEN NVL(CAST(:DESCONTO2 AS NUMERIC), 0) <> 0 THEN CAST(:CONTA_DESCONTO2 AS BIGINT) END,"
    " :OBSERVACAO");
// The 16 names stand in the same order as the values above and as the list valores in the
// constructor, which pairs them by position. A column added or moved here must be added or moved
// in both places, or values land in the wrong column.
const QString kLiquidacaoColunasWork = QStringLiteral(
    "SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CHEQUE_PRE, SEQUENCIAL_TITULO_RECEBER, CONTA_ACRESCIMO1,"
    " CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, DATA,"
    " CONTA_ACRESCIMO2, CONTA_DESCONTO1, CONTA_DESCONTO2, OBSERVACAO");
// The OLD_ parameters stand for the values before the edit. The update also writes these three key
// columns, so matching on the new values would miss the row as soon as a key changes, for example
// from movement 1 to a real movement.
const QString kLiquidacaoChavesWork = QStringLiteral(
    " WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = :OLD_SEQUENCIAL_MOVIMENTO_BANCARIO"
    " AND SEQUENCIAL_CHEQUE_PRE = :OLD_SEQUENCIAL_CHEQUE_PRE"
    " AND SEQUENCIAL_TITULO_RECEBER = :OLD_SEQUENCIAL_TITULO_RECEBER");

// The constructor builds both the insert and the update of CHEQUE_PRE from this list, so a new
// column is added once here. Columns that need a cast or a default are treated in
// liquidacaoValorCheque.
const char* const kLiquidacaoColunasCheque[] = {
    "SEQUENCIAL_CHEQUE_PRE", "SEQUENCIAL_COBRANCA", "CODIGO_CLIENTE", "CODIGO_EMPENHO", "CODIGO_TIPO_BAIXA",
    "CODIGO_BANCO", "CODIGO_AGENCIA", "NUMERO_CONTA", "NUMERO_CHEQUE", "TIPO_PESSOA", "CPF", "VALOR", "DATA",
    "VENCIMENTO_ORIGINAL", "VENCIMENTO", "DATA_DEVOLUCAO", "NUMERO_COBRANCA", "ACRESCIMO", "DESCONTO",
    "CODIGO_EMPRESA", "SEQUENCIAL_AGENCIA", "PORTADOR", "CODIGO_REPRESENTANTE", "CODIGO_EMPRESA_LOCAL",
    "SEQUENCIAL_CONTA_CORRENTE", "SEQUENCIAL_ESPECIE_TITULO", "CODIGO_BARRA"};

// The whole name is compared, so a new date column has to be added here to get its cast; a shared
// prefix such as DATA_ is not enough.
bool liquidacaoDataCheque(const char* c)
{
    const QLatin1String n(c);
    return n == QLatin1String("DATA") || n == QLatin1String("VENCIMENTO_ORIGINAL")
        || n == QLatin1String("VENCIMENTO") || n == QLatin1String("DATA_DEVOLUCAO");
}

// Gives the SQL expression for one column: VALOR becomes :VALOR, VENCIMENTO becomes
// CAST(CAST(:VENCIMENTO AS TIMESTAMP) AS DATE), and NUMERO_COBRANCA gets a default.
QString liquidacaoValorCheque(const char* c)
{
    const QString p = QStringLiteral(":") + QLatin1String(c);
    // The parameter arrives as a date with a time; the inner cast gives it a definite type and the
    // outer one cuts the time off.
    if (liquidacaoDataCheque(c))
        return QStringLiteral("CAST(CAST(%1 AS TIMESTAMP) AS DATE)").arg(p);
    // A null NUMERO_COBRANCA is stored as 0, the same value Q_Cheque_PreAfterInsert gives a new
    // cheque.
    if (QLatin1String(c) == QLatin1String("NUMERO_COBRANCA"))
        return QStringLiteral("NVL(CAST(%1 AS BIGINT), 0)").arg(p);
    return p;
}

// A null field becomes a default Decimal, so the callers can calculate and sum without testing
// each amount for null. The field itself must exist, because it is fetched with fieldByName and
// not with findField.
db::Decimal liquidacaoDecimal(const db::Dataset& ds, const char* campo)
{
    const db::Field& f = ds.fieldByName(QLatin1String(campo));
    return f.isNull() ? db::Decimal() : f.asDecimal();
}

// The direct statements of this form all go through here, so they share one connection. The nested
// transaction in baixaTituloUnico depends on it, since the lock and the insert must run on the
// same connection.
db::Connection& liquidacaoConexao() { return db::Database::byName(QStringLiteral("Data_Base")).connection(); }

// The keys 12 and 7 give "12,7". Being plain integers they can go into an IN list without quoting.
// An empty vector would give an empty list, which is not valid SQL; baixaVariosTitulos adds at
// least one key before calling.
QString liquidacaoListaChaves(const std::vector<qint64>& chaves)
{
    QStringList l;
    for (qint64 c : chaves)
        l << QString::number(c);
    return l.join(QLatin1Char(','));
}

} // namespace

// ---- construction

TF_Recebimento_Titulo::TF_Recebimento_Titulo(ui::Form* owner)
    : frame::TF_Single_Form(owner, QStringLiteral("F_Recebimento_Titulo"))
{
    setCaption(QStringLiteral("Liquidação de Títulos"));

    Q_Local = add(new db::Query(QStringLiteral("Q_Local")));
    // FM09 writes the code with two digits, 3 as "(03)", so for codes up to 99 the order by the
    // text follows the company number. There is no entry for all companies here, because a
    // settlement needs one definite local company.
    Q_Local->setSql(QStringLiteral("SELECT CODIGO_EMPRESA, '(' || TO_CHAR(CODIGO_EMPRESA, 'FM09') || ') ' || RAZAO_SOCIAL RAZAO_SOCIAL\n"
                                   "  FROM TALMO_FIS.EMPRESA\n"
                                   " WHERE TALMO.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1\n"
                                   " ORDER BY 2"));
    DS_Local = add(new db::DataSource(QStringLiteral("DS_Local"), Q_Local));
    Q_Empresa = add(new db::Query(QStringLiteral("Q_Empresa")));
    // The extra row with code 0 is the choice of all companies. The title queries test for that 0
    // to leave the company filter out.
    Q_Empresa->setSql(QStringLiteral("SELECT CODIGO_EMPRESA, '(' || TO_CHAR(CODIGO_EMPRESA, 'FM09') || ') ' || RAZAO_SOCIAL RAZAO_SOCIAL\n"
                                     "  FROM TALMO_FIS.EMPRESA\n"
                                     " WHERE TALMO.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1\n"
                                     " UNION ALL\n"
                                     "SELECT 0, '(0) ' || '<Todas> ' FROM DUAL\n"
                                     " ORDER BY 2"));
    DS_Empresa = add(new db::DataSource(QStringLiteral("DS_Empresa"), Q_Empresa));

    Q_Titulo_Aberto = add(new db::Query(QStringLiteral("Q_Titulo_Aberto")));
    Q_Titulo_Aberto->setSql(sqlTitulosAbertosLiquidacao(false));
    // findField returns null for a missing column, so the loop skips names that the view does not
    // deliver. The formats are set after each open, as the statement text is replaced between
    // searches.
    Q_Titulo_Aberto->afterOpen = [](db::Dataset& ds) {
        for (const char* c : {"VALOR", "VALOR_RECEBIDO", "VALOR_ABERTO", "VALOR_ATUALIZADO", "ACRESCIMO1", "DESCONTO1"})
            if (db::Field* f = ds.findField(QLatin1String(c)))
                f->displayFormat = QStringLiteral("##,###,##0.00");
    };
    DS_Titulo_Aberto = add(new db::DataSource(QStringLiteral("DS_Titulo_Aberto"), Q_Titulo_Aberto));
    // Kept as text next to the normal statement; abreTitulos chooses between the two by the
    // devolucao flag.
    sql_titulo_devolucao = sqlTitulosAbertosLiquidacao(true);

    Q_Recebimento_Titulo = add(new db::Query(QStringLiteral("Q_Recebimento_Titulo")));
    Q_Recebimento_Titulo->setSql(sqlRecebimentosLiquidacao());
    // The unique_ptr owns the object, and UPD_Recebimento_Titulo is a plain pointer to the same
    // one, so it must not be deleted separately.
    updRecebimento_ = std::make_unique<db::UpdateSql>(QStringLiteral("UPD_Recebimento_Titulo"));
    UPD_Recebimento_Titulo = updRecebimento_.get();
    UPD_Recebimento_Titulo->insertSql = QStringList{QStringLiteral("INSERT INTO TALMO_FIN.WORK_RECEBIMENTO (")
                                                    + kLiquidacaoColunasWork + QStringLiteral(") VALUES (")
                                                    + kLiquidacaoValoresWork + QStringLiteral(")")};
    QStringList sets;
    // The column text can be split at commas because the names contain none. The value text
    // cannot, since its NVL calls have commas inside, and that is why valores is written out as a
    // list.
    const QStringList colunas = kLiquidacaoColunasWork.split(QLatin1Char(','));
    const QStringList valores{
        QStringLiteral(":SEQUENCIAL_MOVIMENTO_BANCARIO"), QStringLiteral(":SEQUENCIAL_CHEQUE_PRE"),
        QStringLiteral(":SEQUENCIAL_TITULO_RECEBER"),
        QStringLiteral("CASE WHEN NVL(CAST(:ACRESCIMO1 AS NUMERIC), 0) <> 0 THEN CAST(:CONTA_ACRESCIMO1 AS BIGINT) END"),
        QStringLiteral(":CODIGO_TIPO_BAIXA"), QStringLiteral(":VALOR_BRUTO"), QStringLiteral(":VALOR_LIQUIDO"),
        QStringLiteral(":ACRESCIMO1"), QStringLiteral(":ACRESCIMO2"), QStringLiteral(":DESCONTO1"),
        QStringLiteral(":DESCONTO2"), QStringLiteral("CAST(CAST(:DATA AS TIMESTAMP) AS DATE)"),
        QStringLiteral("CASE WHEN NVL(CAST(:ACRESCIMO2 AS NUMERIC), 0) <> 0 THEN CAST(:CONTA_ACRESCIMO2 AS BIGINT) END"),
        QStringLiteral("CASE WHEN NVL(CAST(:DESCONTO1 AS NUMERIC), 0) <> 0 THEN CAST(:CONTA_DESCONTO1 AS BIGINT) END"),
        QStringLiteral("CASE WHEN NVL(CAST(:DESCONTO2 AS NUMERIC), 0) <> 0 THEN CAST(:CONTA_DESCONTO2 AS BIGINT) END"),
        QStringLiteral(":OBSERVACAO")};
    // Pairs name and value by position: index 5 gives "VALOR_BRUTO = :VALOR_BRUTO" and index 3
    // gives CONTA_ACRESCIMO1 with its CASE expression. The split leaves a leading blank on most
    // names, which trimmed() removes.
    for (int i = 0; i < colunas.size(); ++i)
        sets << colunas.at(i).trimmed() + QStringLiteral(" = ") + valores.at(i);
    UPD_Recebimento_Titulo->modifySql = QStringList{QStringLiteral("UPDATE TALMO_FIN.WORK_RECEBIMENTO SET ")
                                                    + sets.join(QStringLiteral(", ")) + kLiquidacaoChavesWork};
    UPD_Recebimento_Titulo->deleteSql =
        QStringList{QStringLiteral("DELETE FROM TALMO_FIN.WORK_RECEBIMENTO") + kLiquidacaoChavesWork};
    // Posting a row keeps it in the cache; it reaches the table with applyUpdates. The query joins
    // several tables, so the update object names WORK_RECEBIMENTO explicitly and leaves titles and
    // accounts untouched.
    Q_Recebimento_Titulo->setCachedUpdates(true);
    Q_Recebimento_Titulo->updateObject = UPD_Recebimento_Titulo;
    // The rows show account numbers, while the table stores account ids; this handler fills in the
    // ids just before a row is posted.
    Q_Recebimento_Titulo->beforePost = [this](db::Dataset& ds) { Q_Recebimento_TituloBeforePost(ds); };
    Q_Recebimento_Titulo->afterOpen = [](db::Dataset& ds) {
        for (const char* c : {"VALOR_BRUTO", "VALOR_LIQUIDO", "ACRESCIMO1", "ACRESCIMO2", "DESCONTO1", "DESCONTO2",
                              "VALOR", "VALOR_ABERTO", "ACRESCIMOS", "DESCONTOS"})
            if (db::Field* f = ds.findField(QLatin1String(c)))
                f->displayFormat = QStringLiteral("##,###,##0.00");
    };
    DS_Recebimento_Titulo = add(new db::DataSource(QStringLiteral("DS_Recebimento_Titulo"), Q_Recebimento_Titulo));

    Q_Cheque_Pre = add(new db::Query(QStringLiteral("Q_Cheque_Pre")));
    // Lists cheques of one day whose key lies above ultima_sequence. baixaVariosTitulos sets that
    // limit to a fresh sequence value, so the list holds the cheques entered from then on and not
    // earlier ones of the same day.
    Q_Cheque_Pre->setSql(QStringLiteral("SELECT *\n"
                                        "  FROM TALMO_FIN.V_CHEQUE_PRE\n"
                                        " WHERE TRUNC(DATA) = CAST(:DATA AS DATE)\n"
                                        "   AND SEQUENCIAL_CHEQUE_PRE > :ultima_sequence"));
    updCheque_ = std::make_unique<db::UpdateSql>(QStringLiteral("UPD_Cheque_Pre"));
    UPD_Cheque_Pre = updCheque_.get();
    {
        QStringList cols, vals, setsCheque;
        for (const char* c : kLiquidacaoColunasCheque) {
            cols << QLatin1String(c);
            vals << liquidacaoValorCheque(c);
            const QLatin1String n(c);
            // These four columns are written by the insert and left out of the update: the key,
            // the two companies and the bank account stay as they were when the cheque was
            // created.
            if (n != QLatin1String("SEQUENCIAL_CHEQUE_PRE") && n != QLatin1String("CODIGO_EMPRESA")
                && n != QLatin1String("CODIGO_EMPRESA_LOCAL") && n != QLatin1String("SEQUENCIAL_CONTA_CORRENTE"))
                setsCheque << QLatin1String(c) + QStringLiteral(" = ") + liquidacaoValorCheque(c);
        }
        UPD_Cheque_Pre->insertSql = QStringList{QStringLiteral("INSERT INTO TALMO_FIN.CHEQUE_PRE (") + cols.join(QStringLiteral(", "))
                                                + QStringLiteral(") VALUES (") + vals.join(QStringLiteral(", ")) + QStringLiteral(")")};
        UPD_Cheque_Pre->modifySql = QStringList{QStringLiteral("UPDATE TALMO_FIN.CHEQUE_PRE SET ") + setsCheque.join(QStringLiteral(", "))
                                                + QStringLiteral(" WHERE SEQUENCIAL_CHEQUE_PRE = :OLD_SEQUENCIAL_CHEQUE_PRE")};
        UPD_Cheque_Pre->deleteSql =
            QStringList{QStringLiteral("DELETE FROM TALMO_FIN.CHEQUE_PRE WHERE SEQUENCIAL_CHEQUE_PRE = :OLD_SEQUENCIAL_CHEQUE_PRE")};
    }
    // As with the work rows, a posted cheque stays in the cache until its updates are applied,
    // which is also what lets Q_Cheque_PreAfterInsert withdraw it with cancelUpdates.
    Q_Cheque_Pre->setCachedUpdates(true);
    Q_Cheque_Pre->updateObject = UPD_Cheque_Pre;
    Q_Cheque_Pre->beforeInsert = [this](db::Dataset& ds) { Q_Cheque_PreBeforeInsert(ds); };
    Q_Cheque_Pre->afterInsert = [this](db::Dataset& ds) { Q_Cheque_PreAfterInsert(ds); };
    Q_Cheque_Pre->beforePost = [this](db::Dataset& ds) { Q_Cheque_PreBeforePost(ds); };
    Q_Cheque_Pre->afterOpen = [](db::Dataset& ds) {
        for (const char* c : {"VALOR", "VALOR_BAIXADO", "ACRESCIMO", "DESCONTO"})
            if (db::Field* f = ds.findField(QLatin1String(c)))
                f->displayFormat = QStringLiteral("##,###,##0.00");
    };
    DS_Cheque_Pre = add(new db::DataSource(QStringLiteral("DS_Cheque_Pre"), Q_Cheque_Pre));

    // The bank movement of a bank receipt, by its key (written by the bank dialog).
    Q_Movimento = add(new db::Query(QStringLiteral("Q_Movimento")));
    // The column SEQUENCIAL_MOVIMENTO is given the name SEQUENCIAL_MOVIMENTO_BANCARIO, so the
    // statements below use the table's name for the column and the query's name for the parameter.
    // Mixing the two up leaves the key unbound.
    Q_Movimento->setSql(QStringLiteral(
        "SELECT SEQUENCIAL_MOVIMENTO SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_COBRANCA, CODIGO_OBJETO_CUSTO,\n"
        "       SEQUENCIAL_CONTA_CORRENTE, DATA, CODIGO_EMPENHO, CODIGO_HISTORICO, CODIGO_ESPECIE_MOVIMENTO, DOCUMENTO,\n"
        "       COMPLEMENTO, NOMINAL, VALOR, DATA_CONCILIACAO, ORIGEM, USUARIO_ESTORNO, JUSTIFICATIVA_ESTORNO,\n"
        "       DATA_ESTORNO, CODIGO_EMPRESA\n"
        "  FROM TALMO_FIN.MOVIMENTO_BANCARIO\n"
        " WHERE SEQUENCIAL_MOVIMENTO = :SEQUENCIAL_MOVIMENTO_BANCARIO"));
    updMovimento_ = std::make_unique<db::UpdateSql>(QStringLiteral("UPD_Movimento"));
    UPD_Movimento = updMovimento_.get();
    // The field DATA fills both DATA and DATA_MOVIMENTO, because the query does not select
    // DATA_MOVIMENTO and so has no field for it.
    UPD_Movimento->insertSql = QStringList{QStringLiteral(
        "INSERT INTO TALMO_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO, SEQUENCIAL_COBRANCA, CODIGO_OBJETO_CUSTO,"
        " SEQUENCIAL_CONTA_CORRENTE, DATA, DATA_MOVIMENTO, CODIGO_EMPENHO, CODIGO_HISTORICO, CODIGO_ESPECIE_MOVIMENTO,"
        " DOCUMENTO, COMPLEMENTO, NOMINAL, VALOR, DATA_CONCILIACAO, ORIGEM, USUARIO_ESTORNO, JUSTIFICATIVA_ESTORNO,"
        " DATA_ESTORNO, CODIGO_EMPRESA) VALUES (:SEQUENCIAL_MOVIMENTO_BANCARIO, :SEQUENCIAL_COBRANCA,"
        " :CODIGO_OBJETO_CUSTO, :SEQUENCIAL_CONTA_CORRENTE, CAST(CAST(:DATA AS TIMESTAMP) AS DATE),"
        " CAST(CAST(:DATA AS TIMESTAMP) AS DATE), :CODIGO_EMPENHO, :CODIGO_HISTORICO, :CODIGO_ESPECIE_MOVIMENTO,"
        " :DOCUMENTO, :COMPLEMENTO, :NOMINAL, :VALOR, CAST(CAST(:DATA_CONCILIACAO AS TIMESTAMP) AS DATE), :ORIGEM,"
        " :USUARIO_ESTORNO, :JUSTIFICATIVA_ESTORNO, CAST(CAST(:DATA_ESTORNO AS TIMESTAMP) AS DATE), :CODIGO_EMPRESA)")};
    // An update changes DATA but leaves DATA_MOVIMENTO and CODIGO_EMPRESA with the values they got
    // on insert.
    UPD_Movimento->modifySql = QStringList{QStringLiteral(
        "UPDATE TALMO_FIN.MOVIMENTO_BANCARIO SET SEQUENCIAL_COBRANCA = :SEQUENCIAL_COBRANCA,"
        " CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO, SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE,"
        " DATA = CAST(CAST(:DATA AS TIMESTAMP) AS DATE), CODIGO_EMPENHO = :CODIGO_EMPENHO,"
        " CODIGO_HISTORICO = :CODIGO_HISTORICO, CODIGO_ESPECIE_MOVIMENTO = :CODIGO_ESPECIE_MOVIMENTO,"
        " DOCUMENTO = :DOCUMENTO, COMPLEMENTO = :COMPLEMENTO, NOMINAL = :NOMINAL, VALOR = :VALOR,"
        " DATA_CONCILIACAO = CAST(CAST(:DATA_CONCILIACAO AS TIMESTAMP) AS DATE), ORIGEM = :ORIGEM,"
        " USUARIO_ESTORNO = :USUARIO_ESTORNO, JUSTIFICATIVA_ESTORNO = :JUSTIFICATIVA_ESTORNO,"
        " DATA_ESTORNO = CAST(CAST(:DATA_ESTORNO AS TIMESTAMP) AS DATE)"
        " WHERE SEQUENCIAL_MOVIMENTO = :OLD_SEQUENCIAL_MOVIMENTO_BANCARIO")};
    UPD_Movimento->deleteSql = QStringList{
        QStringLiteral("DELETE FROM TALMO_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO = :OLD_SEQUENCIAL_MOVIMENTO_BANCARIO")};
    Q_Movimento->setCachedUpdates(true);
    Q_Movimento->updateObject = UPD_Movimento;
    Q_Movimento->afterInsert = [this](db::Dataset& ds) { Q_MovimentoAfterInsert(ds); };
    DS_Movimento = add(new db::DataSource(QStringLiteral("DS_Movimento"), Q_Movimento));

    PageControl1 = new ui::PageControl(this, QStringLiteral("PageControl1"));
    PageControl1->setAlign(ui::Align::Client);
    PageControl1->onChange = [this] { PageControl1Change(); };
    tsPendentes = new ui::TabSheet(PageControl1, QStringLiteral("tsPendentes"), QStringLiteral("Títulos Pendentes"));
    tsLiquidados = new ui::TabSheet(PageControl1, QStringLiteral("tsLiquidados"), QStringLiteral("Títulos Liquidados"));
    // The two pages are filled last because their controls are bound to the data sources and tab
    // sheets created above.
    criaPendentes();
    criaLiquidados();
    setSize(980, 600);
}

// The test keeps the global pointer when it refers to another instance. After FormDestroy has run
// it is already null for this form and nothing more happens.
TF_Recebimento_Titulo::~TF_Recebimento_Titulo()
{
    if (F_Recebimento_Titulo == this)
        F_Recebimento_Titulo = nullptr;
}

// Controls are created in the order they appear, with newRow starting each further line of the
// header. The fields of all six criteria share the second line, and ComboBox1Change later shows
// the ones that belong to the chosen criterion.
void TF_Recebimento_Titulo::criaPendentes()
{
    pnlCabecalho = new ui::Panel(tsPendentes, QStringLiteral("pnlCabecalho"));
    pnlCabecalho->setAlign(ui::Align::Top);
    pnlCabecalho->setBevelOuter(ui::Bevel::None);
    // Captions are read as UTF-8 because they contain accents, while component names are plain
    // ASCII and Latin-1 is enough for them.
    const auto rotulo = [this](const char* nome, const char* texto) {
        return new ui::Label(pnlCabecalho, QLatin1String(nome), QString::fromUtf8(texto));
    };
    // Both company boxes use the same key and list columns, which works because Q_Local and
    // Q_Empresa select the same two names.
    const auto combo = [this](const char* nome, db::DataSource* ds) {
        auto* c = new ui::DBLookupComboBox(pnlCabecalho, QLatin1String(nome));
        c->setListSource(ds);
        c->setKeyField(QStringLiteral("CODIGO_EMPRESA"));
        c->setListField(QStringLiteral("RAZAO_SOCIAL"));
        c->setWidth(300);
        return c;
    };
    rotulo("lblLocal", "Local")->setWidth(60);
    DBLookupComboBox1 = combo("DBLookupComboBox1", DS_Local);
    DBLookupComboBox1->onCloseUp = [this] { DBLookupComboBox1CloseUp(); };
    // The same handler runs on leaving the box, so a company changed with the keyboard, without
    // opening the list, is copied to the company box too.
    DBLookupComboBox1->onExit = [this] { DBLookupComboBox1CloseUp(); };
    pnlCabecalho->addSpace(12);
    rotulo("lblEmpresa", "Empresa");
    DBLookupComboBox2 = combo("DBLookupComboBox2", DS_Empresa);
    pnlCabecalho->addSpace(12);
    rotulo("lblDataBase", "Data Base");
    DataBase = new ui::DateEdit(pnlCabecalho, QStringLiteral("DataBase"));
    // Entering remembers the date and leaving compares with it, so the list is queried again just
    // when the base date was really changed.
    DataBase->onEnter = [this] { DataBaseEnter(); };
    DataBase->onExit = [this] { DataBaseExit(); };
    pnlCabecalho->addSpace();

    pnlCabecalho->newRow();
    rotulo("lblCriterio", "Critério")->setWidth(60);
    ComboBox1 = new ui::ComboBox(pnlCabecalho, QStringLiteral("ComboBox1"));
    ComboBox1->setItems({kLiquidacaoChave, kLiquidacaoNumero, kLiquidacaoCliente, kLiquidacaoPeriodo, kLiquidacaoBarras,
                         kLiquidacaoRepresentante});
    ComboBox1->setWidth(150);
    ComboBox1->onChange = [this] { ComboBox1Change(); };
    lblChave = rotulo("lblChave", "Chave");
    Edit1 = new ui::Edit(pnlCabecalho, QStringLiteral("Edit1"));
    // Limits typing to integers, yet an empty field is still possible; the handlers read that as 0
    // and treat it as no entry.
    Edit1->setKeyFilter(ui::KeyFilter::Integer);
    Edit1->setWidth(110);
    Edit1->onExit = [this] { Edit1Exit(); };
    lblNumero = rotulo("lblNumero", "Número");
    Edit4 = new ui::Edit(pnlCabecalho, QStringLiteral("Edit4"));
    Edit4->setWidth(160);
    Edit4->onExit = [this] { Edit4Exit(); };
    lblCodigo = rotulo("lblCodigo", "Código");
    Edit2 = new ui::Edit(pnlCabecalho, QStringLiteral("Edit2"));
    Edit2->setKeyFilter(ui::KeyFilter::Integer);
    Edit2->setWidth(80);
    Edit2->onExit = [this] { Edit2Exit(); };
    // F3 in the field acts as a click on the search button beside it; the type field below works
    // the same way.
    Edit2->onKeyDown = [this](int& key, ui::ShiftState) { frame::runSearchOnF3(key, b_cliente); };
    b_cliente = new ui::SpeedButton(pnlCabecalho, QStringLiteral("b_cliente"), QStringLiteral("..."));
    b_cliente->onClick = [this] { b_clienteClick(); };
    lblNomeCliente = rotulo("lblNomeCliente", "");
    lblNomeCliente->setWidth(240);
    lblMes = rotulo("lblMes", "Mês Vencimento");
    Edit_Mes = new ui::Edit(pnlCabecalho, QStringLiteral("Edit_Mes"));
    Edit_Mes->setKeyFilter(ui::KeyFilter::Integer);
    Edit_Mes->setMaxLength(2);
    Edit_Mes->setWidth(40);
    // Leaving the month starts the search, so code and month can be typed without using the
    // button.
    Edit_Mes->onExit = [this] { Edit_MesExit(); };
    lblPeriodo = rotulo("lblPeriodo", "Período");
    DataInicial = new ui::DateEdit(pnlCabecalho, QStringLiteral("DataInicial"));
    DataFinal = new ui::DateEdit(pnlCabecalho, QStringLiteral("DataFinal"));
    b_executa = new ui::SpeedButton(pnlCabecalho, QStringLiteral("b_executa"), QStringLiteral("&Pesquisar"));
    b_executa->setHint(QStringLiteral("Executa Consulta (F9)"));
    b_executa->onClick = [this] { b_executaClick(); };
    pnlCabecalho->addSpace();

    pnlCabecalho->newRow();
    lblTipoBaixa = rotulo("lblTipoBaixa", "Tipo");
    lblTipoBaixa->setWidth(60);
    Edit3 = new ui::Edit(pnlCabecalho, QStringLiteral("Edit3"));
    Edit3->setCharCase(ui::CharCase::Upper);
    Edit3->setMaxLength(2);
    Edit3->setWidth(50);
    Edit3->onExit = [this] { Edit3Exit(); };
    Edit3->onKeyDown = [this](int& key, ui::ShiftState) { frame::runSearchOnF3(key, b_tipobaixa); };
    b_tipobaixa = new ui::SpeedButton(pnlCabecalho, QStringLiteral("b_tipobaixa"), QStringLiteral("..."));
    b_tipobaixa->onClick = [this] { b_tipobaixaClick(); };
    lblDescricaoTipo = rotulo("lblDescricaoTipo", "");
    lblDescricaoTipo->setWidth(220);
    b_baixar = new ui::SpeedButton(pnlCabecalho, QStringLiteral("b_baixar"), QStringLiteral("Baixar"));
    b_baixar->onClick = [this] { b_baixarClick(); };
    b_detalhes = new ui::SpeedButton(pnlCabecalho, QStringLiteral("b_detalhes"), QStringLiteral("Detalhes"));
    b_detalhes->onClick = [this] { b_detalhesClick(); };
    pnlCabecalho->addSpace();

    DBGrid1 = new ui::DBGrid(tsPendentes, QStringLiteral("DBGrid1"));
    DBGrid1->setAlign(ui::Align::Client);
    DBGrid1->setDataSource(DS_Titulo_Aberto);
    DBGrid1->setEditing(false);
    const auto coluna = [this](const char* campo, const char* titulo) {
        ui::GridColumn* c = DBGrid1->addColumn(QLatin1String(campo), QString::fromUtf8(titulo));
        c->setReadOnly(true);
        return c;
    };
    coluna("CODIGO_EMPRESA", "Empresa");
    coluna("SEQUENCIAL_TITULO_RECEBER", "Chave");
    coluna("CODIGO_ESPECIE", "Espécie");
    coluna("NUMERO_TITULO", "Título");
    coluna("DESCRICAO", "Favorecido");
    coluna("DATA_VENCIMENTO", "Vencimento");
    for (const auto& [campo, titulo] : {std::pair{"VALOR", "Valor"}, std::pair{"VALOR_ABERTO", "Valor Aberto"},
                                        std::pair{"VALOR_ATUALIZADO", "Valor Atualizado"}})
        coluna(campo, titulo)->setAlign(ui::TextAlign::Right);
    DBGrid1->onCustomDrawCell = [this](ui::CellDraw& cell) { DBGrid1CustomDrawCell(cell); };
    DBGrid1->onTitleClick = [this](ui::GridColumn& c) { DBGrid1TitleClick(c); };
    // Checks the enabled state of the button first, so a double click cannot open details at times
    // when the button itself is blocked.
    DBGrid1->onCellDblClick = [this](int, ui::GridColumn&) {
        if (b_detalhes->enabled())
            b_detalhesClick();
    };

    // Two menu items with the same caption serve two input fields: this one reads Edit1 and the
    // next one Edit4. ComboBox1Change makes at most one of them visible.
    InsereTitulos1 = new ui::MenuItem(PopupMenu3, QStringLiteral("InsereTitulos1"), QStringLiteral("Insere Títulos"));
    InsereTitulos1->setShortCut("Ins");
    InsereTitulos1->onClick = [this] { InsereTitulos1Click(); };
    InsereTtulos1 = new ui::MenuItem(PopupMenu3, QStringLiteral("InsereTtulos1"), QStringLiteral("Insere Títulos"));
    InsereTtulos1->setVisible(false);
    InsereTtulos1->onClick = [this] { InsereTtulos1Click(); };
    ExecutaConsulta1 = new ui::MenuItem(PopupMenu3, QStringLiteral("ExecutaConsulta1"), QStringLiteral("Executa Consulta"));
    ExecutaConsulta1->setShortCut("F9");
    ExecutaConsulta1->onClick = [this] { ExecutaConsulta1Click(); };
}

// ---- life

void TF_Recebimento_Titulo::FormCreate()
{
    TF_Single_Form::FormCreate();
    // The base statements are saved before a search adds conditions. Later searches start from
    // these copies; adding to the current text instead would pile up the filters of earlier
    // searches.
    sql_anterior = Q_Recebimento_Titulo->sqlText();
    sql_anterior_titulo = Q_Titulo_Aberto->sqlText();
    sql_anterior_cheque = Q_Cheque_Pre->sqlText();
    // Both flags start as false, so a caller that wants the return mode has to set them after
    // FormCreate and before FormShow, which already reads devolucao.
    devolucao = false;
    devolucao_integral = false;
}

// Prepares the form in one of two ways: in return mode it searches at once with the criteria
// already in the controls, otherwise it resets companies, date and criterion to their defaults.
void TF_Recebimento_Titulo::FormShow()
{
    TF_Single_Form::FormShow();
    PageControl1->setActivePage(tsPendentes);
    Q_Empresa->close();
    Q_Empresa->open();
    // This branch sets neither criterion nor dates and does not open Q_Local. b_executaClick reads
    // them from the controls, so they have to be filled before the form is shown.
    if (devolucao) {
        b_executaClick();
    } else {
        Q_Local->close();
        Q_Local->open();
        // Starts with the current company as the local one and with 0, meaning all, as the company
        // filter.
        DBLookupComboBox1->setKeyValue(frame::EmpresaAtual());
        DBLookupComboBox2->setKeyValue(qint64(0));
        DataBase->setDate(frame::DataHoraServidor().date());
        // Storing the same date here keeps the first exit from the date field from triggering a
        // needless query.
        v_data_base = DataBase->date();
        ComboBox1->setItemIndex(0);
        // Called directly, so the visible fields fit the criterion even if setting the index does
        // not raise onChange.
        ComboBox1Change();
        b_detalhes->setEnabled(false);
        b_baixar->setEnabled(false);
    }
    // The login is compared in upper case on both sides. A user without a row in FUNCIONARIO gets
    // 0 and so no permission to cancel.
    const db::Result r = liquidacaoConexao().exec(
        QStringLiteral("SELECT CANCELAR_LIQUIDACAO FROM TALMO_RH.FUNCIONARIO WHERE upper(USERNAME) = upper(session_user::text)"));
    permite_cancelar = r.rowCount() > 0 ? r.value(0, 0).toInt() : 0;
    // In return mode the list is already filled, so the focus is not moved to the date.
    if (!devolucao && DataBase->canFocus())
        DataBase->setFocus();
    b_imprime_liquidados->setVisible(false);
}

// Clears the global pointer when the form is destroyed, under the same condition as the
// destructor, so whichever runs first does the work and the other finds nothing to do.
void TF_Recebimento_Titulo::FormDestroy()
{
    TF_Single_Form::FormDestroy();
    if (F_Recebimento_Titulo == this)
        F_Recebimento_Titulo = nullptr;
}

// ---- criteria

QString TF_Recebimento_Titulo::criterio() const { return ComboBox1->text(); }

// Starts a new search from nothing: forgets the collected keys, closes the list, shows the fields
// of the chosen criterion and empties them. Titles gathered under the previous criterion are lost
// on purpose, since its condition no longer applies.
void TF_Recebimento_Titulo::ComboBox1Change()
{
    // The text and the rows in CLAUSULA_IN hold the same keys and must be cleared together.
    // Otherwise the next key added would bring back the titles of the earlier list.
    clausula_in_titulo.clear();
    frame::LimpaClausulaIn(kListaTitulos);
    Q_Titulo_Aberto->close();
    b_detalhes->setEnabled(false);
    const QString c = criterio();
    const bool chave = c == kLiquidacaoChave;
    // Title number and bar code share Edit4; Edit4Exit asks criterio() again to know which column
    // to search.
    const bool numero = c == kLiquidacaoNumero || c == kLiquidacaoBarras;
    const bool codigo = c == kLiquidacaoCliente || c == kLiquidacaoRepresentante;
    const bool periodo = c == kLiquidacaoPeriodo;
    for (ui::Control* x : std::initializer_list<ui::Control*>{lblChave, Edit1})
        x->setVisible(chave);
    for (ui::Control* x : std::initializer_list<ui::Control*>{lblNumero, Edit4})
        x->setVisible(numero);
    for (ui::Control* x : std::initializer_list<ui::Control*>{lblCodigo, Edit2, b_cliente, lblNomeCliente, lblMes, Edit_Mes})
        x->setVisible(codigo);
    for (ui::Control* x : std::initializer_list<ui::Control*>{lblPeriodo, DataInicial, DataFinal})
        x->setVisible(periodo);
    // Key, number and bar code add their titles on leaving the field and need no search button.
    // ExecutaConsulta1Click relies on this visibility to decide whether F9 may search.
    b_executa->setVisible(codigo || periodo);
    InsereTitulos1->setVisible(chave);
    InsereTtulos1->setVisible(numero);
    if (chave)
        Edit1->setText(QString());
    if (numero)
        Edit4->setText(QString());
    if (codigo) {
        Edit2->setText(QString());
        lblNomeCliente->setCaption(QString());
        // Month 0 stands for all months in the condition built by b_executaClick.
        Edit_Mes->setText(QStringLiteral("0"));
        lblCodigo->setCaption(c == kLiquidacaoCliente ? QStringLiteral("Cliente") : QStringLiteral("Representante"));
    }
    if (periodo) {
        DataInicial->setText(QString());
        DataFinal->setText(QString());
    }
}

// In normal mode the company comes from the first box. In return mode titles of several local
// companies can be listed together, so it comes from the current row, and the result changes as
// the cursor moves. Without an open, filled list the return mode gives 0.
qint64 TF_Recebimento_Titulo::empresaLocal() const
{
    if (devolucao) {
        if (Q_Titulo_Aberto->active() && !Q_Titulo_Aberto->isEmpty())
            return Q_Titulo_Aberto->fieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL")).value().toLongLong();
        return 0;
    }
    return DBLookupComboBox1->keyValue().toLongLong();
}

// Sets the statement and the three parameters common to all searches but does not open the query.
// The caller must fill the parameters of its own condition first and then call open. The condition
// has to begin with AND because it follows the WHERE clause of the base text.
void TF_Recebimento_Titulo::abreTitulos(const QString& condicao)
{
    Q_Titulo_Aberto->close();
    Q_Titulo_Aberto->setSql((devolucao ? sql_titulo_devolucao : sql_anterior_titulo) + condicao);
    db::Params& p = Q_Titulo_Aberto->params();
    p.setValue(QStringLiteral("EMPRESA"), DBLookupComboBox2->keyValue().toLongLong());
    p.setValue(QStringLiteral("LOCAL"), devolucao ? qint64(0) : empresaLocal());
    p.setValue(QStringLiteral("DATA_BASE"), QDateTime(DataBase->date(), QTime(0, 0)));
}

// Adds one title to those already listed and shows the whole collection. After keys 15 and 20 the
// text is "15,20" and the list shows both titles.
void TF_Recebimento_Titulo::adicionaChave(qint64 chave)
{
    clausula_in_titulo += (clausula_in_titulo.isEmpty() ? QString() : QStringLiteral(",")) + QString::number(chave);
    // The row must be in CLAUSULA_IN before the query opens, because the condition reads the keys
    // from there. The text above tells Reativa_Sql that keys were collected.
    frame::InsereClausulaIn(kListaTitulos, chave);
    abreTitulos(QStringLiteral("\nAND SEQUENCIAL_TITULO_RECEBER IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = %1)")
                    .arg(kListaTitulos));
    Q_Titulo_Aberto->open();
    // Reopening puts the cursor at the start, so it is moved to the title just added.
    Q_Titulo_Aberto->locate(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), chave);
    b_detalhes->setEnabled(!Q_Titulo_Aberto->isEmpty());
}

// Accepts a key when an open title of the chosen companies has it, adds it to the list and leaves
// the field ready for the next one. An empty field, 0 or text that is no number ends without a
// message, so the user can leave the field.
void TF_Recebimento_Titulo::Edit1Exit()
{
    const qint64 chave = Edit1->text().trimmed().toLongLong();
    if (chave == 0)
        return;
    // Company 0 matches all companies, while the local company must match exactly. A filled
    // DATA_BAIXA means the title is already settled, so it is not found.
    const db::Result r = liquidacaoConexao().exec(
        QStringLiteral("SELECT SEQUENCIAL_TITULO_RECEBER FROM TALMO_FIN.TITULO_RECEBER\n"
                       " WHERE SEQUENCIAL_TITULO_RECEBER = $1\n"
                       "   AND (CODIGO_EMPRESA = $2 OR $2 = 0)\n"
                       "   AND CODIGO_EMPRESA_LOCAL = $3\n"
                       "   AND DATA_BAIXA IS NULL"),
        {chave, DBLookupComboBox2->keyValue().toLongLong(), empresaLocal()});
    if (r.rowCount() == 0) {
        ui::messageDlg(kLiquidacaoInexistente, ui::mtError, ui::mbOK);
        if (Edit1->canFocus())
            Edit1->setFocus();
        // The abort ends the handler after the focus is back in the field, so the refused key is
        // neither added nor cleared and can be corrected.
        ui::abort();
    }
    // Clearing the text and taking the focus back allows one key after another to be typed;
    // leaving the now empty field ends at the first test.
    adicionaChave(chave);
    Edit1->setText(QString());
    if (Edit1->canFocus())
        Edit1->setFocus();
}

// Works like Edit1Exit but searches by text, in NUMERO_TITULO or, for the bar code criterion, in
// NUMERO_TITULO_BANCO.
void TF_Recebimento_Titulo::Edit4Exit()
{
    const QString texto = Edit4->text().trimmed();
    if (texto.isEmpty())
        return;
    const bool barras = criterio() == kLiquidacaoBarras;
    // The bar code statement has no test on DATA_BAIXA, which is why its error message speaks just
    // of a missing title and not of a settled one.
    const db::Result r = liquidacaoConexao().exec(
        barras ? QStringLiteral("SELECT SEQUENCIAL_TITULO_RECEBER FROM TALMO_FIN.TITULO_RECEBER\n"
                                " WHERE NUMERO_TITULO_BANCO = $1\n"
                                "   AND (CODIGO_EMPRESA = $2 OR $2 = 0)\n"
                                "   AND CODIGO_EMPRESA_LOCAL = $3\n"
                                " ORDER BY SEQUENCIAL_TITULO_RECEBER")
               : QStringLiteral("SELECT SEQUENCIAL_TITULO_RECEBER FROM TALMO_FIN.TITULO_RECEBER\n"
                                " WHERE NUMERO_TITULO = $1\n"
                                "   AND (CODIGO_EMPRESA = $2 OR $2 = 0)\n"
                                "   AND CODIGO_EMPRESA_LOCAL = $3\n"
                                "   AND DATA_BAIXA IS NULL\n"
                                " ORDER BY SEQUENCIAL_TITULO_RECEBER"),
        {texto, DBLookupComboBox2->keyValue().toLongLong(), empresaLocal()});
    if (r.rowCount() == 0) {
        ui::messageDlg(barras ? QStringLiteral("Título receber inexistente nesta empresa!")
                              : QStringLiteral("Título receber inexistente nesta empresa ou já liquidado!"),
                       ui::mtError, ui::mbOK);
        if (Edit4->canFocus())
            Edit4->setFocus();
        ui::abort();
    }
    // Several titles can share a number. The order by key makes the choice fixed: with keys 40 and
    // 52 the title 40 is added.
    adicionaChave(r.value(0, 0).toLongLong());
    Edit4->setText(QString());
    if (Edit4->canFocus())
        Edit4->setFocus();
}

// Runs the check of the key field without leaving it, so the Ins key adds a title directly.
void TF_Recebimento_Titulo::InsereTitulos1Click() { Edit1Exit(); }

void TF_Recebimento_Titulo::InsereTtulos1Click() { Edit4Exit(); }

// F9 serves both pages: on the settled titles it runs MenuItem2Click, on the pending ones the
// search, provided the criterion has a search button.
void TF_Recebimento_Titulo::ExecutaConsulta1Click()
{
    if (PageControl1->activePage() == tsLiquidados) {
        MenuItem2Click();
        return;
    }
    if (b_executa->visible())
        b_executaClick();
}

// Shows the name that belongs to the typed code, from clients or representatives depending on the
// criterion. An unknown code clears the name without a message and without blocking the field.
void TF_Recebimento_Titulo::Edit2Exit()
{
    const qint64 codigo = Edit2->text().trimmed().toLongLong();
    if (codigo == 0) {
        lblNomeCliente->setCaption(QString());
        return;
    }
    const bool cliente = criterio() == kLiquidacaoCliente;
    const db::Result r = liquidacaoConexao().exec(
        cliente ? QStringLiteral("SELECT RAZAO_SOCIAL FROM TALMO_FIN.CLIENTE WHERE CODIGO_CLIENTE = $1")
                : QStringLiteral("SELECT RAZAO_SOCIAL FROM TALMO_FIN.REPRESENTANTE WHERE CODIGO_REPRESENTANTE = $1"),
        {codigo});
    lblNomeCliente->setCaption(r.rowCount() ? r.value(0, 0).toString() : QString());
}

void TF_Recebimento_Titulo::b_clienteClick()
{
    const bool cliente = criterio() == kLiquidacaoCliente;
    // Both statements return name, code and trade name in the same order, so the one Open call
    // with its column numbers fits either of them.
    const QString sql = cliente
        ? QStringLiteral("SELECT RAZAO_SOCIAL \"Razão Social\", CODIGO_CLIENTE \"Código\", NOME_FANTAZIA \"Fantasia\"\n"
                         "  FROM TALMO_FIN.CLIENTE")
        : QStringLiteral("SELECT R.RAZAO_SOCIAL \"Razão Social\", R.CODIGO_REPRESENTANTE \"Código\", E.FANTASIA \"Fantasia\"\n"
                         "  FROM TALMO_FIN.REPRESENTANTE R LEFT JOIN TALMO_VEN.ENTIDADE E ON E.ID_ENTIDADE = R.ID_ENTIDADE");
    const QVariant escolhido = frame::F_PesquisaGlobal2->Open(sql, 2, 1, 3, frame::pgWordSearch);
    if (Edit2->canFocus())
        Edit2->setFocus();
    // A cancelled search returns null and leaves the typed code as it was.
    if (db::isNull(escolhido))
        return;
    Edit2->setText(escolhido.toString());
    // Setting the text does not count as leaving the field, so the name is looked up with a direct
    // call.
    Edit2Exit();
}

void TF_Recebimento_Titulo::Edit_MesExit() { b_executaClick(); }

// Runs the search for client or representative, with an optional month, or else for a due period.
// Afterwards the pending page is shown and the details button follows whether titles were found.
void TF_Recebimento_Titulo::b_executaClick()
{
    const QString c = criterio();
    if (c == kLiquidacaoCliente || c == kLiquidacaoRepresentante) {
        Q_Titulo_Aberto->close();
        const qint64 codigo = Edit2->text().trimmed().toLongLong();
        // Without a code the list stays closed and empty instead of showing the titles of all
        // clients.
        if (codigo != 0) {
            const int mes = Edit_Mes->text().trimmed().toInt();
            // With month 0 the due month is compared with itself, so titles of all months pass.
            // With month 3 the parameter is "03" and matches what TO_CHAR gives for March.
            abreTitulos(QStringLiteral("\nAND %1 = :codigo \nAND TO_CHAR(Data_Vencimento, 'MM') = CASE WHEN CAST(:MES AS INTEGER) = 0"
                                       " THEN TO_CHAR(Data_Vencimento, 'MM') ELSE :MES END ")
                            .arg(c == kLiquidacaoCliente ? QStringLiteral("CODIGO_CLIENTE")
                                                         : QStringLiteral("CODIGO_REPRESENTANTE")));
            Q_Titulo_Aberto->params().setValue(QStringLiteral("codigo"), codigo);
            // The two digits are needed because the month is compared as text: "3" would not equal
            // "03".
            Q_Titulo_Aberto->params().setValue(QStringLiteral("MES"), QString::asprintf("%02d", mes));
            Q_Titulo_Aberto->open();
        }
    } else {
        // The order is tested when both dates are valid. The start date is cleared and the abort
        // comes before abreTitulos, so the previous list stays as it was.
        if (DataInicial->date().isValid() && DataFinal->date().isValid() && DataFinal->date() < DataInicial->date()) {
            ui::messageDlg(QStringLiteral("Data Inicial não pode ser maior que Data Final !"), ui::mtError, ui::mbOK);
            DataInicial->setText(QString());
            if (DataInicial->canFocus())
                DataInicial->setFocus();
            ui::abort();
        }
        // BETWEEN includes both limits, so the same date in both fields gives the titles due on
        // that day.
        abreTitulos(QStringLiteral("\n AND (DATA_VENCIMENTO BETWEEN :INICIAL AND :FINAL) "));
        Q_Titulo_Aberto->params().setValue(QStringLiteral("INICIAL"), QDateTime(DataInicial->date(), QTime(0, 0)));
        Q_Titulo_Aberto->params().setValue(QStringLiteral("FINAL"), QDateTime(DataFinal->date(), QTime(0, 0)));
        Q_Titulo_Aberto->open();
    }
    PageControl1->setActivePage(tsPendentes);
    b_detalhes->setEnabled(Q_Titulo_Aberto->active() && !Q_Titulo_Aberto->isEmpty());
}

void TF_Recebimento_Titulo::DataBaseEnter() { v_data_base = DataBase->date(); }

// An unchanged date returns at once. Otherwise the new date is remembered and the list is read
// again, as fine, interest and updated value depend on it.
void TF_Recebimento_Titulo::DataBaseExit()
{
    if (DataBase->date() == v_data_base)
        return;
    v_data_base = DataBase->date();
    Reativa_Sql();
}

// Reads the current list again after a change of base date or after a settlement. The amounts are
// then calculated for the new date, and titles that are no longer open drop out.
void TF_Recebimento_Titulo::Reativa_Sql()
{
    if (criterio() == kLiquidacaoPeriodo) {
        // With one of the two dates missing there is no complete period to search, so the list is
        // left alone.
        if (DataInicial->date().isValid() && DataFinal->date().isValid())
            b_executaClick();
    } else if (Q_Titulo_Aberto->active() || !clausula_in_titulo.isEmpty()) {
        // The statement and its other parameters are kept and just DATA_BASE is replaced, so the
        // same search is repeated. The text of collected keys covers a list that was closed in the
        // meantime.
        Q_Titulo_Aberto->close();
        Q_Titulo_Aberto->params().setValue(QStringLiteral("DATA_BASE"), QDateTime(DataBase->date(), QTime(0, 0)));
        Q_Titulo_Aberto->open();
    }
    b_detalhes->setEnabled(PageControl1->activePage() == tsPendentes && Q_Titulo_Aberto->active()
                           && !Q_Titulo_Aberto->isEmpty());
}

// Copies the local company into the company box. When the focus is in one of the date fields
// nothing is copied, so a choice such as 0 for all companies survives the move from the local box
// to the base date.
void TF_Recebimento_Titulo::DBLookupComboBox1CloseUp()
{
    ui::Control* foco = activeControl();
    for (ui::Control* d : std::initializer_list<ui::Control*>{DataBase, DataInicial, DataFinal})
        if (foco == d)
            return;
    DBLookupComboBox2->setKeyValue(DBLookupComboBox1->keyValue());
}

// On returning to the pending page the details button is set again from the list, because its
// state may date from the other page; the settled page has its own entry routine.
void TF_Recebimento_Titulo::PageControl1Change()
{
    if (PageControl1->activePage() == tsPendentes)
        b_detalhes->setEnabled(Q_Titulo_Aberto->active() && !Q_Titulo_Aberto->isEmpty());
    else
        entraLiquidados();
}

// Sets white text on selected cells so that they stay readable on the selection colour.
void TF_Recebimento_Titulo::DBGrid1CustomDrawCell(ui::CellDraw& Cell)
{
    if (Cell.selected)
        Cell.textColor = QColor(Qt::white);
}

void TF_Recebimento_Titulo::DBGrid1TitleClick(ui::GridColumn& Column) { frame::OrdenaDBGridClausula(DBGrid1, &Column); }

// ---- settlement type

namespace {

// The letters as named in b_tipobaixaClick: B bank, C post-dated cheque, V conversion, D cash, F
// payroll discount and N cancellation. A new letter also needs a branch in baixaVariosTitulos or a
// place in baixaUnica.
const QString kLiquidacaoTiposValidos = QStringLiteral("BCVDFN");

QString liquidacaoSqlTipos()
{
    // A type is found when it is meant for receivables and the user may use it, so a forbidden
    // code looks the same as an unknown one. Description and letter are read by position, 0 and 1.
    return QStringLiteral("SELECT DESCRICAO, TIPO FROM TALMO_FIN.TIPO_BAIXA\n"
                          " WHERE CODIGO_TIPO_BAIXA = $1\n"
                          "   AND RECEBER = 1\n"
                          "   AND PKG_TIPO_BAIXA.PERMISSAO_USUARIO(CODIGO_TIPO_BAIXA) = 1");
}

} // namespace

// D, F and N settle one title at a time and are stored by baixaTituloUnico; the others accept
// several titles. The answer rests on v_tipo_baixa, so Edit3Exit has to have accepted the code
// first.
bool TF_Recebimento_Titulo::baixaUnica() const
{
    const QString letra = v_tipo_baixa.left(1);
    return letra == QLatin1String("D") || letra == QLatin1String("F") || letra == QLatin1String("N");
}

// Checks the typed type code and sets the state that depends on it: the description, v_tipo_baixa,
// the selection mode of the grid and the settle button. b_baixarClick calls it again as its own
// check.
void TF_Recebimento_Titulo::Edit3Exit()
{
    const QString codigo = Edit3->text().trimmed();
    // No code is not an error here: the button is blocked and the user can leave the field freely.
    if (codigo.isEmpty() || codigo == QLatin1String("0")) {
        b_baixar->setEnabled(false);
        lblDescricaoTipo->setCaption(QString());
        return;
    }
    const db::Result r = liquidacaoConexao().exec(liquidacaoSqlTipos(), {codigo});
    // An unknown or forbidden code ends silently; the blank description and the blocked button are
    // the sign for the user.
    if (r.rowCount() == 0) {
        lblDescricaoTipo->setCaption(QString());
        v_tipo_baixa.clear();
        b_baixar->setEnabled(false);
        ui::abort();
    }
    lblDescricaoTipo->setCaption(r.value(0, 0).toString());
    // The length test that follows is needed beside contains, which looks for a substring: "BC"
    // and an empty text would both be found in "BCVDFN".
    v_tipo_baixa = r.value(0, 1).toString().trimmed();
    // one letter of the six only: a longer TIPO would fill the work rows and open no dialog
    if (v_tipo_baixa.size() != 1 || !kLiquidacaoTiposValidos.contains(v_tipo_baixa)) {
        ui::messageDlg(kLiquidacaoTipoInvalido + QStringLiteral("\rSó serão permitidas os tipos de baixa 'Cheque Pré-Datado', "
                                                                "'Banco', 'Cancelamento', 'Desconto Folha', 'Conversão' e 'A Vista'."),
                       ui::mtInformation, ui::mbOK);
        b_baixar->setEnabled(false);
        if (Edit3->canFocus())
            Edit3->setFocus();
        ui::abort();
    }
    // For single settlements the marks are switched off and cleared, so the current row alone
    // decides which title is settled.
    DBGrid1->setMultiSelect(!baixaUnica());
    if (baixaUnica())
        DBGrid1->clearSelection();
    b_baixar->setEnabled(true);
}

// Lets the user pick a type from the same set that Edit3Exit accepts: for receivables, allowed to
// the user and with one of the six letters.
void TF_Recebimento_Titulo::b_tipobaixaClick()
{
    // The search window is a shared global object, so its absence is reported before it is used.
    if (!frame::F_PesquisaGlobal)
        throw std::runtime_error("A janela TF_PesquisaGlobal não está disponível.");
    frame::TF_PesquisaGlobal& p = *frame::F_PesquisaGlobal;
    p.Query->close();
    p.Query->setSql(QStringLiteral(
        "SELECT DESCRICAO \"Descrição\", CODIGO_TIPO_BAIXA \"Código\",\n"
        "       CASE TIPO WHEN 'B' THEN 'Banco' WHEN 'C' THEN 'Cheque Pré-Datado' WHEN 'V' THEN 'Conversão'\n"
        "                 WHEN 'D' THEN 'A Vista' WHEN 'F' THEN 'Desconto Folha' WHEN 'N' THEN 'Cancelamento' END \"Tipo\"\n"
        "  FROM TALMO_FIN.TIPO_BAIXA\n"
        " WHERE UPPER(DESCRICAO) LIKE :WordSearch\n"
        "   AND TIPO IN ('B', 'C', 'V', 'D', 'F', 'N')\n"
        "   AND RECEBER = 1\n"
        "   AND PKG_TIPO_BAIXA.PERMISSAO_USUARIO(CODIGO_TIPO_BAIXA) = 1\n"
        " ORDER BY DESCRICAO"));
    // Column 2 of the statement is the code, the value that belongs in Edit3.
    p.ResultField = 2;
    p.WordSearch = true;
    const QVariant escolhido = p.Open();
    if (Edit3->canFocus())
        Edit3->setFocus();
    if (db::isNull(escolhido))
        return;
    Edit3->setText(escolhido.toString());
    // The chosen code goes through the same check as a typed one, which also loads its letter and
    // sets the selection mode.
    Edit3Exit();
}

// ---- settling

std::vector<qint64> TF_Recebimento_Titulo::chavesMarcadas() const
{
    // Returns keys and not row numbers, because the callers move through the dataset with locate
    // and a key stays valid whatever the row order. A closed query or no marks give an empty
    // vector.
    std::vector<qint64> chaves;
    if (!Q_Titulo_Aberto->active())
        return chaves;
    for (int row : DBGrid1->selectedRows())
        chaves.push_back(DBGrid1->rowValue(row, QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).toLongLong());
    return chaves;
}

void TF_Recebimento_Titulo::limpaSelecao() { DBGrid1->clearSelection(); }

void TF_Recebimento_Titulo::verificaEspeciesProibidas(const QString& codigoTipo, const std::vector<qint64>& titulos)
{
    // every title that is settled: the marked ones and the current one
    frame::LimpaClausulaIn(kListaBaixa);
    for (qint64 t : titulos)
        frame::InsereClausulaIn(kListaBaixa, t);
    // TIPO_BAIXA_ESPECIE_COBRANCA lists forbidden pairs, so a match refuses the title and an empty
    // result allows the settlement. The keys go under kListaBaixa, apart from kListaTitulos, which
    // the list on screen may still be using.
    const db::Result r = liquidacaoConexao().exec(
        QStringLiteral("SELECT DISTINCT T.NUMERO_TITULO, T.SEQUENCIAL_TITULO_RECEBER\n"
                       "  FROM TALMO_FIN.TITULO_RECEBER T\n"
                       "  JOIN TALMO_FIN.TIPO_BAIXA_ESPECIE_COBRANCA P ON P.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA\n"
                       " WHERE P.CODIGO_TIPO_BAIXA = $1\n"
                       "   AND T.SEQUENCIAL_TITULO_RECEBER IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = $2)\n"
                       " ORDER BY T.SEQUENCIAL_TITULO_RECEBER"),
        {codigoTipo, kListaBaixa});
    if (r.rowCount() == 0)
        return;
    QStringList numeros;
    for (int i = 0; i < r.rowCount(); ++i)
        numeros << r.value(i, 0).toString();
    ui::messageDlg(QStringLiteral("O tipo de baixa selecionado não é permitido para a espécie de cobrança do(s) título(s): ")
                       + numeros.join(QStringLiteral(", ")) + QStringLiteral("!"),
                   ui::mtInformation, ui::mbOK);
    // One forbidden title stops the whole selection, and this happens before a work row has been
    // written.
    ui::abort();
}

// Reopens the work rows from the saved base statement plus the filter, so filters do not add up.
// Without a filter it opens the rows as they stand, ready for appending.
void TF_Recebimento_Titulo::abreRecebimentos(const QString& filtro)
{
    Q_Recebimento_Titulo->close();
    Q_Recebimento_Titulo->setSql(sql_anterior + filtro);
    Q_Recebimento_Titulo->updateObject = UPD_Recebimento_Titulo;
    Q_Recebimento_Titulo->open();
}

// Writes the work row for the current title of Q_Titulo_Aberto, with amounts calculated by
// RecebimentoPadrao. The cursor must be on the wanted title, regras_ loaded and
// Q_Recebimento_Titulo open before the call.
void TF_Recebimento_Titulo::InsereRecebimentoPadrao(const QString& codigoTipo, bool integral)
{
    db::Dataset& a = *Q_Titulo_Aberto;
    TituloRecebimento t;
    t.valorAberto = liquidacaoDecimal(a, "VALOR_ABERTO");
    t.valorAtualizado = liquidacaoDecimal(a, "VALOR_ATUALIZADO");
    t.valorMulta = liquidacaoDecimal(a, "VALOR_MULTA");
    t.valorMora = liquidacaoDecimal(a, "VALOR_MORA");
    t.diasAtraso = int(a.fieldByName(QStringLiteral("DIAS_ATRASO")).value().toLongLong());
    const QVariant dataDesconto = a.fieldByName(QStringLiteral("DATA_DESCONTO")).value();
    // A null discount date becomes an invalid QDate, which is how the calculation is told that
    // there is none.
    t.dataDesconto = db::isNull(dataDesconto) ? QDate() : dataDesconto.toDateTime().date();
    t.desconto = liquidacaoDecimal(a, "DESCONTO");
    t.abatimento = liquidacaoDecimal(a, "ABATIMENTO");
    const ValoresRecebimento v = RecebimentoPadrao(t, regras_, DataBase->date(), integral);
    // Remembers the open amount the user saw for this title. titulosDaBaixa hands it on later, so
    // the lock can work with the amount at selection instead of a newly read one.
    abertoNaSelecao_[a.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).value().toLongLong()] = t.valorAberto;

    db::Query& w = *Q_Recebimento_Titulo;
    // Movement and cheque keys are both set to 1 as placeholders. They must be above 0 for the
    // base statement to show the row, and baixaVariosTitulos filters on movement 1.
    w.append();
    const auto set = [&w](const char* campo, const QVariant& valor) { w.fieldByName(QLatin1String(campo)).setValue(valor); };
    const auto dec = [&w](const char* campo, const db::Decimal& valor) {
        w.fieldByName(QLatin1String(campo)).setAsDecimal(valor);
    };
    set("SEQUENCIAL_TITULO_RECEBER", a.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).value());
    set("SEQUENCIAL_MOVIMENTO_BANCARIO", qint64(1));
    set("SEQUENCIAL_CHEQUE_PRE", qint64(1));
    dec("VALOR_BRUTO", v.bruto);
    dec("VALOR_LIQUIDO", v.liquido);
    dec("ACRESCIMO1", v.acrescimo1);
    dec("ACRESCIMO2", v.acrescimo2);
    dec("DESCONTO1", v.desconto1);
    dec("DESCONTO2", v.desconto2);
    // A full return carries no accounts. The empty numbers make the handler before posting set the
    // four ids to null as well.
    if (integral) {
        for (const char* c : {"CONTA_CA1", "CONTA_CA2", "CONTA_CD1", "CONTA_CD2"})
            set(c, QVariant());
    } else {
        // The default accounts come from the parameters of the local company. The left joins leave
        // a single missing account null without losing the others, and a company without
        // parameters gets four nulls.
        const db::Result contas = liquidacaoConexao().exec(
            QStringLiteral("SELECT CA1.CONTA, CA2.CONTA, CD1.CONTA, CD2.CONTA\n"
                           "  FROM TALMO_FIN.PARAMETROS P\n"
                           "  LEFT JOIN TALMO_FIS.CONTA_CONTABIL CA1 ON CA1.CODIGO_CONTA_CONTABIL = P.REC_ACRESCIMO1\n"
                           "  LEFT JOIN TALMO_FIS.CONTA_CONTABIL CA2 ON CA2.CODIGO_CONTA_CONTABIL = P.REC_ACRESCIMO2\n"
                           "  LEFT JOIN TALMO_FIS.CONTA_CONTABIL CD1 ON CD1.CODIGO_CONTA_CONTABIL = P.REC_DESCONTO1\n"
                           "  LEFT JOIN TALMO_FIS.CONTA_CONTABIL CD2 ON CD2.CODIGO_CONTA_CONTABIL = P.REC_DESCONTO2\n"
                           " WHERE P.CODIGO_EMPRESA = $1"),
            {empresaLocal()});
        // The names follow the order of the four columns in the statement above, as they are
        // matched by index.
        const char* campos[] = {"CONTA_CA1", "CONTA_CA2", "CONTA_CD1", "CONTA_CD2"};
        for (int i = 0; i < 4; ++i)
            set(campos[i], contas.rowCount() ? contas.value(0, i) : QVariant());
    }
    set("CODIGO_TIPO_BAIXA", codigoTipo);
    set("DATA", QDateTime(DataBase->date(), QTime(0, 0)));
    // Posting runs the handler that turns account numbers into ids, applyUpdates writes the row to
    // the table, and commitUpdates clears the cache so that it is not written again with the next
    // title.
    w.post();
    w.applyUpdates();
    w.commitUpdates();
}

// Reads the titles from the work rows and adds the open amount noted at selection. A title without
// a note keeps the value delivered by titulosDoTrabalho.
std::vector<TituloLiquidado> TF_Recebimento_Titulo::titulosDaBaixa(db::Connection& con) const
{
    std::vector<TituloLiquidado> titulos = titulosDoTrabalho(con);
    for (TituloLiquidado& t : titulos)
        if (const auto a = abertoNaSelecao_.find(t.chave); a != abertoNaSelecao_.end())
            t.abertoNaSelecao = a->second;
    return titulos;
}

// Turns the four visible account numbers into the ids the work table stores. It runs on each post,
// so an account changed in an editor is translated again.
void TF_Recebimento_Titulo::Q_Recebimento_TituloBeforePost(db::Dataset& DataSet)
{
    // The two arrays belong together by index: the first number gives CONTA_ACRESCIMO1, the last
    // CONTA_DESCONTO2.
    const char* visiveis[] = {"CONTA_CA1", "CONTA_CA2", "CONTA_CD1", "CONTA_CD2"};
    const char* ids[] = {"CONTA_ACRESCIMO1", "CONTA_ACRESCIMO2", "CONTA_DESCONTO1", "CONTA_DESCONTO2"};
    for (int i = 0; i < 4; ++i) {
        const QVariant conta = DataSet.fieldByName(QLatin1String(visiveis[i])).value();
        QVariant id;
        // Null and 0 both mean no account and leave the id null, which also clears an id from an
        // earlier post.
        if (!db::isNull(conta) && conta.toLongLong() != 0) {
            // The account may belong to the local company or to a company that has it as a branch
            // in FILIAL. If several match, the lowest id is taken; if none does, the id stays
            // null.
            const db::Result r = liquidacaoConexao().exec(
                QStringLiteral("SELECT CODIGO_CONTA_CONTABIL FROM TALMO_FIS.CONTA_CONTABIL\n"
                               " WHERE CONTA = $1\n"
                               "   AND (CODIGO_EMPRESA = $2\n"
                               "        OR CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM TALMO_FIS.FILIAL F\n"
                               "                               WHERE F.CODIGO_EMPRESA_FILIAL = $2))\n"
                               " ORDER BY CODIGO_CONTA_CONTABIL"),
                {conta.toLongLong(), empresaLocal()});
            if (r.rowCount())
                id = r.value(0, 0);
        }
        DataSet.fieldByName(QLatin1String(ids[i])).setValue(id);
    }
}

// Runs the settlement: checks type and list, empties the work table, checks the chosen titles,
// loads the rules and passes on to the single or multiple path. The checks end in an abort, so
// later steps can rely on the earlier ones.
void TF_Recebimento_Titulo::b_baixarClick()
{
    const QString codigoTipo = Edit3->text().trimmed();
    if (codigoTipo.isEmpty() || codigoTipo == QLatin1String("0")) {
        ui::messageDlg(kLiquidacaoTipoInvalido, ui::mtInformation, ui::mbOK);
        b_baixar->setEnabled(false);
        if (Edit3->canFocus())
            Edit3->setFocus();
        ui::abort();
    }
    // Repeats the check of the type, so v_tipo_baixa surely belongs to the code now in the field.
    // It aborts by itself when the code is not valid.
    Edit3Exit();
    const QString letra = v_tipo_baixa.left(1);
    if (!Q_Titulo_Aberto->active() || Q_Titulo_Aberto->isEmpty()) {
        ui::messageDlg(QStringLiteral("Nenhum título selecionado para a baixa!"), ui::mtInformation, ui::mbOK);
        ui::abort();
    }

    // Rows of an earlier, unfinished settlement would otherwise be read along with the new ones,
    // for instance in the client count for conversions. The remembered open amounts belong to
    // those rows and go with them.
    liquidacaoConexao().exec(QStringLiteral("DELETE FROM TALMO_FIN.WORK_RECEBIMENTO"));
    abertoNaSelecao_.clear();
    const qint64 atual = Q_Titulo_Aberto->fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).value().toLongLong();
    // Single types take the current title. The others take the marked titles, and the current one
    // when nothing is marked, so a title under the cursor but unmarked is not added to a marked
    // selection.
    std::vector<qint64> baixados = baixaUnica() ? std::vector<qint64>{atual} : chavesMarcadas();
    if (std::find(baixados.begin(), baixados.end(), atual) == baixados.end() && baixados.empty())
        baixados.push_back(atual);
    verificaEspeciesProibidas(codigoTipo, baixados);
    // Puts the cursor back on the title that was current, since both paths read their data from
    // the current row.
    Q_Titulo_Aberto->locate(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), atual);

    const db::Result par = liquidacaoConexao().exec(
        QStringLiteral("SELECT REC_ACRESCIMO1_MULTA, REC_ACRESCIMO1_MORA, REC_ACRESCIMO2_MULTA, REC_ACRESCIMO2_MORA,\n"
                       "       REC_DESCONTO1_DESCONTO_ATE, REC_DESCONTO1_ABATIMENTO, REC_DESCONTO2_DESCONTO_ATE,\n"
                       "       REC_DESCONTO2_ABATIMENTO\n"
                       "  FROM TALMO_FIN.PARAMETROS WHERE CODIGO_EMPRESA = $1"),
        {empresaLocal()});
    // Without a parameter row there are no rules for where fine, interest, discount and abatement
    // go, so no work row is calculated.
    if (par.rowCount() == 0) {
        ui::messageDlg(QStringLiteral("Atenção! É preciso configurar a tabela de parâmetros financeiros!"), ui::mtWarning,
                       ui::mbOK);
        ui::abort();
    }
    const auto flag = [&par](int i) { return par.value(0, i).toInt() == 1; };
    // The eight flags are passed by position in the order of the SELECT: first the increase
    // fields, then the discount fields. A column moved there changes the rules without an error
    // from the compiler. A flag counts as set with the value 1 and nothing else.
    regras_ = RegrasRecebimento{flag(0), flag(1), flag(2), flag(3), flag(4), flag(5), flag(6), flag(7)};

    if (baixaUnica())
        baixaTituloUnico(codigoTipo, letra);
    else
        baixaVariosTitulos(codigoTipo, letra);
    // Settled titles leave the list and the remaining amounts are calculated afresh.
    Reativa_Sql();
}

// Settles one title: writes its work row, lets the user edit and confirm it, and then stores it in
// RECEBIMENTO_FATURA inside a transaction. Without confirmation nothing is stored there.
void TF_Recebimento_Titulo::baixaTituloUnico(const QString& codigoTipo, const QString& letra)
{
    // The query has to be open before InsereRecebimentoPadrao can append to it.
    abreRecebimentos();
    InsereRecebimentoPadrao(codigoTipo, devolucao_integral);
    const qint64 chave = Q_Titulo_Aberto->fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).value().toLongLong();
    // Opened again so that the joined columns, such as title number, due date and account
    // descriptions, are filled; the appended row held just the values set by hand.
    abreRecebimentos(QStringLiteral("\nAND WORK_RECEBIMENTO.SEQUENCIAL_TITULO_RECEBER IN (%1)").arg(chave));
    int confirmado = 0;
    {
        // The block destroys the dialog before the transaction starts. Its tag is copied out
        // first, and 1 means the user confirmed.
        ui::FormPtr<TF_Recebimento_Titulo_Banco_Detalhe> detalhe(ui::createForm<TF_Recebimento_Titulo_Banco_Detalhe>(this));
        detalhe->habilitaData(true);
        detalhe->AlteraRegistro(Q_Recebimento_Titulo);
        confirmado = detalhe->tag;
    }
    if (confirmado == 1) {
        // the work row as stored (return mode: as computed, the editor kept nothing)
        abreRecebimentos(QStringLiteral("\nAND WORK_RECEBIMENTO.SEQUENCIAL_TITULO_RECEBER IN (%1)").arg(chave));
        db::Query& w = *Q_Recebimento_Titulo;
        // Accounts that are null in the work row are stored as 0 in RECEBIMENTO_FATURA.
        const auto numero = [&w](const char* c) {
            const db::Field& f = w.fieldByName(QLatin1String(c));
            return f.isNull() ? QVariant(qint64(0)) : f.value();
        };
        const auto dec = [&w](const char* c) { return QVariant::fromValue(liquidacaoDecimal(w, c)); };
        db::Connection& con = liquidacaoConexao();
        // Lock and insert share this transaction, so no other settlement of the title can slip in
        // between the check and the new receipt.
        db::NestedTransaction tr(con, "recebimento_fatura");
        // An empty text means the titles may be settled; otherwise it holds the reason, which is
        // shown to the user as it is.
        const QString recusa = travaTitulosReceber(con, titulosDaBaixa(con));
        if (!recusa.isEmpty()) {
            // nothing written; the list below shows the title as the other station left it
            tr.rollback();
            ui::messageDlg(recusa, ui::mtError, ui::mbOK);
        } else {
            // The parameters are bound by position, with the date as $10 between the amounts and
            // the remaining accounts. User and creation time come from the database session, the
            // time in whole seconds.
            con.exec(QStringLiteral(
                         "INSERT INTO TALMO_FIN.RECEBIMENTO_FATURA (SEQUENCIAL_TITULO_RECEBER, CONTA_ACRESCIMO1, CODIGO_TIPO_BAIXA,\n"
                         "  VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, DATA_RECEBIMENTO,\n"
                         "  CONTA_ACRESCIMO2, CONTA_DESCONTO1, CONTA_DESCONTO2, OBSERVACAO, USUARIO, DATA_CRIACAO)\n"
                         "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, session_user, localtimestamp(0))"),
                     {w.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).value(), numero("CONTA_ACRESCIMO1"),
                      codigoTipo, dec("VALOR_BRUTO"), dec("VALOR_LIQUIDO"), dec("ACRESCIMO1"), dec("ACRESCIMO2"),
                      dec("DESCONTO1"), dec("DESCONTO2"), w.fieldByName(QStringLiteral("DATA")).value(),
                      numero("CONTA_ACRESCIMO2"), numero("CONTA_DESCONTO1"), numero("CONTA_DESCONTO2"),
                      w.fieldByName(QStringLiteral("OBSERVACAO")).value()});
            tr.commit();
        }
    }
    // Removes the filter for this title, so the next use of the query starts from the base
    // statement.
    Q_Recebimento_Titulo->close();
    Q_Recebimento_Titulo->setSql(sql_anterior);
    (void)letra;
}

// Settles one or more titles through a dialog: writes a work row for each chosen title, adds up
// their net values and opens the bank, cheque or conversion dialog by the letter. The receipt
// itself is not written here.
void TF_Recebimento_Titulo::baixaVariosTitulos(const QString& codigoTipo, const QString& letra)
{
    Q_Cheque_Pre->close();
    Q_Cheque_Pre->setSql(sql_anterior_cheque);
    abreRecebimentos();
    std::vector<qint64> chaves;
    db::Decimal total;
    const std::vector<int> linhas = DBGrid1->selectedRows();
    // Writes the work row for the current title, then notes its key and adds its net value. The
    // total is read from the row just appended, so it must be taken before the work query is
    // reopened.
    const auto insere = [&] {
        InsereRecebimentoPadrao(codigoTipo, false);
        chaves.push_back(Q_Titulo_Aberto->fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).value().toLongLong());
        total += liquidacaoDecimal(*Q_Recebimento_Titulo, "VALOR_LIQUIDO");
    };
    if (linhas.empty()) {
        insere();
    } else {
        // The keys are collected before the loop, because locate moves the cursor and inserting
        // needs it on the title in hand.
        std::vector<qint64> marcadas = chavesMarcadas();
        for (qint64 c : marcadas) {
            Q_Titulo_Aberto->locate(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), c);
            insere();
        }
    }
    limpaSelecao();
    // Limits the dialog to the rows written just now that still carry the placeholder movement 1.
    // The key list is not empty, as at least one title was inserted.
    abreRecebimentos(QStringLiteral("\nAND (WORK_RECEBIMENTO.SEQUENCIAL_MOVIMENTO_BANCARIO = 1) AND WORK_RECEBIMENTO.SEQUENCIAL_TITULO_RECEBER IN (%1)")
                         .arg(liquidacaoListaChaves(chaves)));

    // Restores the base statement on each way out, including the abort for titles of different
    // clients, so the filter of this settlement does not reach the next one.
    const auto restaura = qScopeGuard([this] {
        Q_Recebimento_Titulo->close();
        Q_Recebimento_Titulo->setSql(sql_anterior);
    });
    if (letra == QLatin1String("B")) {
        const qint64 empresa = empresaLocal() != 0
            ? empresaLocal()
            : Q_Titulo_Aberto->fieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL")).value().toLongLong();
        PreparoRecebimentoBanco p;
        p.data = DataBase->date();
        p.total = total.format(QStringLiteral("#,###,###,##0.00"));
        // A single title gives its own number as the document; with two or more the text is
        // DIVERSOS.
        p.documento = Q_Recebimento_Titulo->recordCount() < 2
            ? Q_Recebimento_Titulo->fieldByName(QStringLiteral("NUMERO_TITULO")).value().toString()
            : QStringLiteral("DIVERSOS");
        const db::Result e = liquidacaoConexao().exec(
            QStringLiteral("SELECT E.CODIGO_HISTORICO_RECEBIMENTO, I.DESCRICAO\n"
                           "  FROM TALMO_FIS.EMPRESA E LEFT JOIN TALMO_FIN.INDICE I ON I.CODIGO_INDICE = E.CODIGO_INDICE\n"
                           " WHERE E.CODIGO_EMPRESA = $1"),
            {empresa});
        // If the company is not found, the history code and index of the prepared values keep
        // their defaults and the dialog still opens.
        if (e.rowCount()) {
            p.historico = e.value(0, 0);
            p.indice = e.value(0, 1).toString();
        }
        Q_Movimento->close();
        // Key -1 opens the query without an existing movement, so the dialog starts from an empty
        // set into which it can insert.
        Q_Movimento->paramByName(QStringLiteral("SEQUENCIAL_MOVIMENTO_BANCARIO")).setValue(qint64(-1));
        Q_Movimento->open();
        ui::FormPtr<ui::Form> dialogo(bancoCreation().create(this, p));
        dialogo->showModal();
    } else if (letra == QLatin1String("C")) {
        // Draws a sequence value as the lower limit. If it is 500, cheques entered in the dialog
        // get later values from the same sequence and pass the test > 500, while those up to 500
        // stay out.
        const qint64 ultima = qint64(frame::ProximoValorSequencia(QStringLiteral("talmo_fin.sq_cheque_pre")));
        Q_Cheque_Pre->close();
        Q_Cheque_Pre->paramByName(QStringLiteral("ultima_sequence")).setValue(ultima);
        Q_Cheque_Pre->paramByName(QStringLiteral("DATA")).setValue(QDateTime(DataBase->date(), QTime(0, 0)));
        Q_Cheque_Pre->open();
        ui::FormPtr<ui::Form> dialogo(chequeCreation().create(this));
        dialogo->showModal();
    } else if (letra == QLatin1String("V")) {
        // Counts the clients over the whole work table, which is correct because b_baixarClick
        // emptied it before this selection was written. Two titles of one client give 1 and pass.
        const db::Result clientes = liquidacaoConexao().exec(
            QStringLiteral("SELECT COUNT(DISTINCT T.CODIGO_CLIENTE)\n"
                           "  FROM TALMO_FIN.WORK_RECEBIMENTO W\n"
                           "  JOIN TALMO_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = W.SEQUENCIAL_TITULO_RECEBER"));
        if (clientes.value(0, 0).toInt() > 1) {
            ui::messageDlg(QStringLiteral("ATENÇÃO: Os titulos devem ser do mesmo cliente !"), ui::mtError, ui::mbOK);
            ui::abort();
        }
        ui::FormPtr<ui::Form> dialogo(conversaoCreation().create(this));
        dialogo->showModal();
    }
}

// ---- list defaults of the dialogs

void TF_Recebimento_Titulo::Q_Cheque_PreBeforeInsert(db::Dataset& DataSet)
{
    // Taken before the insert, so it is the number of cheques without the new one.
    v_total_cheques_inserido = DataSet.recordCount();
}

void TF_Recebimento_Titulo::Q_Cheque_PreAfterInsert(db::Dataset& DataSet)
{
    const auto set = [&DataSet](const char* c, const QVariant& v) { DataSet.fieldByName(QLatin1String(c)).setValue(v); };
    // The local company is used for both company columns of the cheque and for its default species
    // below.
    const qint64 local = empresaLocal();
    set("TIPO_PESSOA", QStringLiteral("F"));
    set("CODIGO_EMPRESA", local);
    set("CODIGO_EMPRESA_LOCAL", local);
    set("NUMERO_COBRANCA", qint64(0));
    set("DATA", QDateTime(DataBase->date(), QTime(0, 0)));
    set("SEQUENCIAL_CHEQUE_PRE", qint64(frame::ProximoValorSequencia(QStringLiteral("talmo_fin.sq_cheque_pre"))));
    // The cheque takes the representative of the title on which the work rows currently stand.
    if (Q_Recebimento_Titulo->active() && !Q_Recebimento_Titulo->isEmpty())
        set("CODIGO_REPRESENTANTE", Q_Recebimento_Titulo->fieldByName(QStringLiteral("CODIGO_REPRESENTANTE")).value());
    // A callback set by the cheque dialog supplies the account number typed there. When none is
    // set, the account is left unfilled and no check is made.
    if (contaChequeDialogo) {
        const db::Result r = liquidacaoConexao().exec(
            QStringLiteral("SELECT SEQUENCIAL_CONTA_CORRENTE FROM TALMO_FIN.CONTA_CORRENTE WHERE NUMERO_CONTA = $1"),
            {contaChequeDialogo()});
        if (r.rowCount() == 0) {
            ui::messageDlg(kContaRecebimentoInvalida, ui::mtError, ui::mbOK);
            if (focaContaChequeDialogo)
                focaContaChequeDialogo();
            // Withdraws the half-filled cheque from the cache before the abort, so it cannot be
            // written with a later applyUpdates.
            Q_Cheque_Pre->cancelUpdates();
            ui::abort();
        }
        set("SEQUENCIAL_CONTA_CORRENTE", r.value(0, 0));
    }
    // Proposes the species configured for cheques. The code is a display field;
    // Q_Cheque_PreBeforePost turns it into the stored key, so a species changed by the user is
    // also respected.
    const db::Result e = liquidacaoConexao().exec(
        QStringLiteral("SELECT E.CODIGO_ESPECIE, E.DESCRICAO\n"
                       "  FROM TALMO_FIN.PARAMETROS P\n"
                       "  JOIN TALMO_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = P.SEQUENCIAL_ESPECIE_CHEQUE\n"
                       " WHERE P.CODIGO_EMPRESA = $1"),
        {local});
    if (e.rowCount()) {
        set("CODIGO_ESPECIE", e.value(0, 0));
        set("DESCRICAO_ESPECIE", e.value(0, 1));
    }
}

// Translates the codes the user sees into the keys the table stores, on each post, so the keys
// follow later corrections. A code that is not found gives a null key and does not stop the post.
void TF_Recebimento_Titulo::Q_Cheque_PreBeforePost(db::Dataset& DataSet)
{
    // The branch is searched by its number together with the bank, since a branch number alone
    // does not tell which bank is meant.
    const db::Result ag = liquidacaoConexao().exec(
        QStringLiteral("SELECT SEQUENCIAL_AGENCIA FROM TALMO_FIN.AGENCIA WHERE NUMERO_AGENCIA = $1 AND CODIGO_BANCO = $2"),
        {DataSet.fieldByName(QStringLiteral("CODIGO_AGENCIA")).value(), DataSet.fieldByName(QStringLiteral("CODIGO_BANCO")).value()});
    DataSet.fieldByName(QStringLiteral("SEQUENCIAL_AGENCIA")).setValue(ag.rowCount() ? ag.value(0, 0) : QVariant());
    const db::Result es = liquidacaoConexao().exec(
        QStringLiteral("SELECT SEQUENCIAL_ESPECIE_TITULO FROM TALMO_FIN.ESPECIE_TITULO WHERE CODIGO_ESPECIE = $1"),
        {DataSet.fieldByName(QStringLiteral("CODIGO_ESPECIE")).value()});
    DataSet.fieldByName(QStringLiteral("SEQUENCIAL_ESPECIE_TITULO")).setValue(es.rowCount() ? es.value(0, 0) : QVariant());
}

void TF_Recebimento_Titulo::Q_MovimentoAfterInsert(db::Dataset& DataSet)
{
    // A new movement takes the company of the receipt being settled; without work rows the field
    // stays as it is.
    if (Q_Recebimento_Titulo->active() && !Q_Recebimento_Titulo->isEmpty())
        DataSet.fieldByName(QStringLiteral("CODIGO_EMPRESA"))
            .setValue(Q_Recebimento_Titulo->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value());
}

// ---- the title, read-only

void TF_Recebimento_Titulo::b_detalhesClick()
{
    // Protects the field reads below when there is no current title.
    if (!Q_Titulo_Aberto->active() || Q_Titulo_Aberto->isEmpty())
        return;
    mostraDetalhesTitulo(Q_Titulo_Aberto->fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).value().toLongLong(),
                         Q_Titulo_Aberto->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value().toLongLong());
}

// The key comes first here but second in VisualizaTituloReceber. Both are qint64, so the compiler
// would accept them the wrong way round.
void TF_Recebimento_Titulo::mostraDetalhesTitulo(qint64 chave, qint64 empresa)
{
    VisualizaTituloReceber(this, empresa, chave);
}

} // namespace finance
