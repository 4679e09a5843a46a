/*
 * Lets the user trade the work rows of the settlement window for new receivable titles, and writes
 * the exchange only on confirmation. The origin side is the query of F_Liquidacao, shared with the
 * caller, and its total is read from the work table; the destination side is a cached list whose
 * titles live in memory. A new title passes through the before-insert event, which works out the
 * amount still uncovered, then the after-insert event, which fills the row, and last the
 * before-post event, which checks it. B_OKClick compares both totals, locks the origin titles and
 * writes everything in one transaction. The flag confirmado tells FormClose whether to keep the
 * result or undo the work rows.
 */
#include "finance/receivable/tf_recebimento_titulo_conversao.h"
#include "finance/receivable/tf_recebimento_titulo.h"
#include "finance/receivable/tf_recebimento_titulo_conversao_detalhe.h"
#include "finance/receivable/tf_recebimento_titulo_dialogos.h"
#include "finance/receivable/trava_liquidacao.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/db/data_source.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/ui/abort.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/speed_button.h"

namespace finance {

namespace {

// The 30 columns the conversion writes of a destination title (dates as timestamps).
const char* const kColunasConversao[] = {
    "SEQUENCIAL_TITULO_RECEBER", "CODIGO_EMPENHO", "CODIGO_CLIENTE", "DATA_EMISSAO", "DATA_VENCIMENTO_ORIGINAL",
    "DATA_VENCIMENTO", "VALOR", "NUMERO_TITULO", "MULTA", "MORA_DIARIA", "DESCONTO", "DATA_DESCONTO",
    "SEQUENCIAL_ESPECIE_TITULO", "ORIGEM", "CODIGO_REPRESENTANTE", "CODIGO_EMPRESA", "NUMERO_TITULO_BANCO",
    "ABATIMENTO", "DESPESAS", "CODIGO_EMPRESA_ORIGEM", "CODIGO_INDICE", "CODIGO_BANCO", "JUROS", "JUROS_BANCO",
    "JUROS_CHEQUE", "JUROS_DINHEIRO", "OBSERVACAO", "SITUACAO", "CODIGO_EMPRESA_LOCAL", "ID_ESPECIE_COBRANCA"};

// Makes the placeholder for one column: VALOR gives :VALOR, while DATA_EMISSAO gives
// CAST(:DATA_EMISSAO AS TIMESTAMP). The choice rests on the DATA_ prefix alone, so a date column
// with another prefix would be bound without the cast.
QString valorConversao(const char* coluna)
{
    const QString p = QStringLiteral(":") + QLatin1String(coluna);
    const QLatin1String c(coluna);
    if (c.startsWith(QLatin1String("DATA_")))
        return QStringLiteral("CAST(%1 AS TIMESTAMP)").arg(p);
    return p;
}

db::Connection& conexaoConversao() { return db::Database::byName(QStringLiteral("Data_Base")).connection(); }

// Reads null as zero. The sum over an empty work table is null, so an origin without rows counts
// as 0 in the comparisons and subtractions below.
db::Decimal decimalConversao(const db::Dataset& ds, const char* campo)
{
    const db::Field& f = ds.fieldByName(QLatin1String(campo));
    return f.isNull() ? db::Decimal() : f.asDecimal();
}

} // namespace

// The build order matters: the destination data source must exist before DBGrid2 is bound to it,
// and the buttons before the menu items that copy their pointers. The settlement window must
// already have its own data source, since DBGrid1 is tied to it here.
TF_Recebimento_Titulo_Conversao::TF_Recebimento_Titulo_Conversao(TF_Recebimento_Titulo* liquidacao)
    : frame::TFilter(liquidacao, QStringLiteral("F_Recebimento_Titulo_Conversao"))
    , F_Liquidacao(liquidacao)
{
    setCaption(QStringLiteral("Detalhes Recebimento"));
    setPosition(ui::Position::ScreenCenter);

    Q_Total = add(new db::Query(QStringLiteral("Q_Total")));
    // An aggregate without GROUP BY returns one row even when the table is empty, so VALOR can be
    // read after each open without testing for end of data.
    Q_Total->setSql(QStringLiteral("SELECT /*PRG# 8003*/ SUM(VALOR_BRUTO) VALOR FROM TALMO_FIN.WORK_RECEBIMENTO"));
    Q_Total->afterOpen = [](db::Dataset& ds) { ds.fieldByName(QStringLiteral("VALOR")).displayFormat = QStringLiteral(",0.00"); };
    DS_Total = add(new db::DataSource(QStringLiteral("DS_Total"), Q_Total));

    Q_Titulo_Destino = add(new db::Query(QStringLiteral("Q_Titulo_Destino")));
    // The key -1 is there to open the list with its columns but without stored titles; rows are
    // then added in memory. The joined names and descriptions serve the grid and the editor only,
    // as they are not among the columns written back.
    Q_Titulo_Destino->setSql(QStringLiteral(
        "SELECT /*PRG# 8003*/ T.*, E.CODIGO_ESPECIE,\n"
        "       SUBSTR(R.RAZAO_SOCIAL, 1, 40) RAZAO_SOCIAL_REPRESENTANTE, EM.DESCRICAO DESCRICAO_EMPENHO,\n"
        "       EO.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA_ORIGEM, EP.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA,\n"
        "       E.DESCRICAO DESCRICAO_ESPECIE_TITULO, I.DESCRICAO DESCRICAO_INDICE, C.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE,\n"
        "       EC.DESCRICAO DESCRICAO_ESPECIE_COBRANCA, B.NOME NOME_BANCO\n"
        "  FROM TALMO_FIN.TITULO_RECEBER T\n"
        "  LEFT JOIN TALMO_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
        "  LEFT JOIN TALMO_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = T.CODIGO_REPRESENTANTE\n"
        "  LEFT JOIN TALMO_GER.EMPENHO EM ON EM.CODIGO_EMPENHO = T.CODIGO_EMPENHO\n"
        "  LEFT JOIN TALMO_FIS.EMPRESA EO ON EO.CODIGO_EMPRESA = T.CODIGO_EMPRESA_LOCAL\n"
        "  LEFT JOIN TALMO_FIS.EMPRESA EP ON EP.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
        "  LEFT JOIN TALMO_FIN.INDICE I ON I.CODIGO_INDICE = T.CODIGO_INDICE\n"
        "  LEFT JOIN TALMO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE\n"
        "  LEFT JOIN TALMO_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA\n"
        "  LEFT JOIN TALMO_FIN.BANCO B ON B.CODIGO_BANCO = T.CODIGO_BANCO\n"
        " WHERE T.SEQUENCIAL_TITULO_RECEBER = -1"));
    // The unique_ptr owns the object; UPD_Titulo_Destino is a plain alias and must not be deleted.
    updDestino_ = std::make_unique<db::UpdateSql>(QStringLiteral("UPD_Titulo_Destino"));
    UPD_Titulo_Destino = updDestino_.get();
    {
        // The three lists come from one pass over the same array, which keeps each column in step
        // with its value. A column added to the array reaches both the insert and the update.
        QStringList colunas, valores, sets;
        for (const char* c : kColunasConversao) {
            colunas << QLatin1String(c);
            valores << valorConversao(c);
            // The key stays out of the SET list. The update finds its row by the OLD_ value of the
            // key instead.
            if (QLatin1String(c) != QLatin1String("SEQUENCIAL_TITULO_RECEBER"))
                sets << QLatin1String(c) + QStringLiteral(" = ") + valorConversao(c);
        }
        UPD_Titulo_Destino->insertSql = QStringList{QStringLiteral("INSERT /*PRG# 8003*/ INTO TALMO_FIN.TITULO_RECEBER (")
                                                    + colunas.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                                                    + valores.join(QStringLiteral(", ")) + QStringLiteral(")")};
        UPD_Titulo_Destino->modifySql = QStringList{QStringLiteral("UPDATE /*PRG# 8003*/ TALMO_FIN.TITULO_RECEBER SET ")
                                                    + sets.join(QStringLiteral(", "))
                                                    + QStringLiteral(" WHERE SEQUENCIAL_TITULO_RECEBER = :OLD_SEQUENCIAL_TITULO_RECEBER")};
        UPD_Titulo_Destino->deleteSql = QStringList{QStringLiteral(
            "DELETE /*PRG# 8003*/ FROM TALMO_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :OLD_SEQUENCIAL_TITULO_RECEBER")};
    }
    // Posting or deleting a title changes only the cache. The SQL built above runs when B_OKClick
    // calls applyUpdates.
    Q_Titulo_Destino->setCachedUpdates(true);
    Q_Titulo_Destino->updateObject = UPD_Titulo_Destino;
    Q_Titulo_Destino->beforeInsert = [this](db::Dataset& ds) { Q_Titulo_DestinoBeforeInsert(ds); };
    Q_Titulo_Destino->afterInsert = [this](db::Dataset& ds) { Q_Titulo_DestinoAfterInsert(ds); };
    Q_Titulo_Destino->beforePost = [this](db::Dataset& ds) { Q_Titulo_DestinoBeforePost(ds); };
    // The formats are set after each open and change only how the amounts are shown; sums and
    // comparisons use the exact field values.
    Q_Titulo_Destino->afterOpen = [](db::Dataset& ds) {
        for (const char* c : {"VALOR", "DESPESAS", "ABATIMENTO", "DESCONTO", "MULTA"})
            ds.fieldByName(QLatin1String(c)).displayFormat = QStringLiteral(",0.00");
        ds.fieldByName(QStringLiteral("MORA_DIARIA")).displayFormat = QStringLiteral(",0.0000");
    };
    DS_Titulo_Destino = add(new db::DataSource(QStringLiteral("DS_Titulo_Destino"), Q_Titulo_Destino));

    auto* cabecalho = new ui::Panel(this, QStringLiteral("pnlCliente"));
    cabecalho->setAlign(ui::Align::Top);
    cabecalho->setBevelOuter(ui::Bevel::None);
    new ui::Label(cabecalho, QStringLiteral("lblClienteTitulo"), QStringLiteral("Cliente"));
    lblCliente = new ui::Label(cabecalho, QStringLiteral("lblCliente"), QString());
    lblCliente->setWidth(420);
    cabecalho->addSpace();

    // Builds either grid from one column layout. The first letter of the last argument picks the
    // differences: "O" shows VALOR_BRUTO of the work rows, and anything else shows VALOR of the
    // new titles.
    const auto grade = [this](const char* nome, db::DataSource* ds, const char* numero) {
        auto* g = new ui::DBGrid(this, QLatin1String(nome));
        g->setDataSource(ds);
        g->setEditing(false);
        const char* campos[] = {"CODIGO_EMPRESA", "SEQUENCIAL_TITULO_RECEBER", "CODIGO_ESPECIE", "NUMERO_TITULO",
                                "DATA_VENCIMENTO", numero[0] == 'O' ? "VALOR_BRUTO" : "VALOR"};
        const char* titulos[] = {"Empresa", "Chave", "Espécie", numero[0] == 'O' ? "Número Titulo" : "Número Título",
                                 "Vencimento", "Valor"};
        // The count must match the length of both arrays above; a seventh column needs an entry in
        // each and a new limit here.
        for (int i = 0; i < 6; ++i)
            g->addColumn(QLatin1String(campos[i]), QString::fromUtf8(titulos[i]))->setReadOnly(true);
        g->setHeight(150);
        return g;
    };
    const auto barra = [this](const char* nome) {
        auto* p = new ui::Panel(this, QLatin1String(nome));
        p->setAlign(ui::Align::Top);
        p->setBevelOuter(ui::Bevel::None);
        return p;
    };
    (new ui::Label(this, QStringLiteral("lblOrigem"), QStringLiteral("Origem")))->setAlign(ui::Align::Top);
    // Bound to the caller's data source, so the grid shows the settlement window's own rows and
    // not a copy; a row removed here is gone there too.
    DBGrid1 = grade("DBGrid1", liquidacao->DS_Recebimento_Titulo, "O");
    DBGrid1->setAlign(ui::Align::Top);
    ui::Panel* origem = barra("pnlOrigem");
    b_exclui_origem = new ui::SpeedButton(origem, QStringLiteral("b_exclui_origem"), QStringLiteral("E&xclui"));
    b_exclui_origem->onClick = [this] { b_exclui_origemClick(); };
    origem->addSpace();
    new ui::Label(origem, QStringLiteral("lblTotalOrigemTitulo"), QStringLiteral("Total"));
    lbTotalOrigem = new ui::Label(origem, QStringLiteral("lbTotalOrigem"), QString());
    lbTotalOrigem->setWidth(120);
    lbTotalOrigem->setTextAlign(ui::TextAlign::Right);

    (new ui::Label(this, QStringLiteral("lblDestino"), QStringLiteral("Destino")))->setAlign(ui::Align::Top);
    DBGrid2 = grade("DBGrid2", DS_Titulo_Destino, "D");
    DBGrid2->setAlign(ui::Align::Client);
    // The double click bypasses the button, so it has to test the button's enabled state itself.
    DBGrid2->onCellDblClick = [this](int, ui::GridColumn&) {
        if (b_modifica->enabled())
            b_modificaClick();
    };
    auto* destino = new ui::Panel(this, QStringLiteral("pnlDestino"));
    destino->setAlign(ui::Align::Bottom);
    destino->setBevelOuter(ui::Bevel::None);
    b_adiciona = new ui::SpeedButton(destino, QStringLiteral("b_adiciona"), QStringLiteral("&Adiciona"));
    b_adiciona->onClick = [this] { b_adicionaClick(); };
    b_modifica = new ui::SpeedButton(destino, QStringLiteral("b_modifica"), QStringLiteral("&Modifica"));
    b_modifica->onClick = [this] { b_modificaClick(); };
    b_exclui = new ui::SpeedButton(destino, QStringLiteral("b_exclui"), QStringLiteral("&Exclui"));
    b_exclui->onClick = [this] { b_excluiClick(); };
    B_Imprime = new ui::SpeedButton(destino, QStringLiteral("B_Imprime"), QStringLiteral("Im&prime"));
    B_Imprime->onClick = [this] { B_ImprimeClick(); };
    destino->addSpace();
    new ui::Label(destino, QStringLiteral("lbTotalTituloTitulo"), QStringLiteral("Total"));
    lbTotalTitulo = new ui::Label(destino, QStringLiteral("lbTotalTitulo"), QString());
    lbTotalTitulo->setWidth(120);
    lbTotalTitulo->setTextAlign(ui::TextAlign::Right);

    PopupOrigem = new ui::PopupMenu(this, QStringLiteral("PopupOrigem"));
    auto* excluiOrigem = new ui::MenuItem(PopupOrigem, QStringLiteral("ExcluiOrigem1"), QStringLiteral("E&xclui"));
    excluiOrigem->setShortCut("Ctrl+Del");
    excluiOrigem->onClick = [this] {
        if (b_exclui_origem->enabled())
            b_exclui_origemClick();
    };
    DBGrid1->setPopupMenu(PopupOrigem);
    PopupDestino = new ui::PopupMenu(this, QStringLiteral("PopupDestino"));
    // Makes a menu item that acts through its button and does nothing while the button is
    // disabled. The button pointer is copied into the handler at this moment, so the buttons must
    // have been created before these calls.
    const auto item = [this](const char* nome, const char* texto, const char* tecla, ui::SpeedButton* botao) {
        auto* m = new ui::MenuItem(PopupDestino, QLatin1String(nome), QString::fromUtf8(texto));
        m->setShortCut(tecla);
        m->onClick = [botao] {
            if (botao->enabled())
                botao->click();
        };
    };
    item("Adiciona1", "&Adiciona", "Ins", b_adiciona);
    item("Modifica1", "&Modifica", "Enter", b_modifica);
    item("Exclui1", "&Exclui", "Ctrl+Del", b_exclui);
    DBGrid2->setPopupMenu(PopupDestino);

    // The handlers are attached last, when the controls and queries they use are already in place.
    onCreate = [this] { FormCreate(); };
    onDestroy = [this] { FormDestroy(); };
    onShow = [this] { FormShow(); };
    onClose = [this](ui::CloseAction& a) { FormClose(a); };
    setSize(760, 560);
}

// Defined here and not in the header because the unique_ptr member needs the complete
// db::UpdateSql type to delete it, and the header only declares that type.
TF_Recebimento_Titulo_Conversao::~TF_Recebimento_Titulo_Conversao() = default;

// One editor is made and reused for each added or changed title. It must exist before a title is
// posted, because the before-post event calls its verificaEmpenho.
void TF_Recebimento_Titulo_Conversao::FormCreate()
{
    F_Detalhe = ui::createForm<TF_Recebimento_Titulo_Conversao_Detalhe>(this);
}

void TF_Recebimento_Titulo_Conversao::FormDestroy()
{
    // The pointer is cleared after the release, so a second call finds nothing to free.
    if (F_Detalhe) {
        F_Detalhe->free();
        F_Detalhe = nullptr;
    }
}

void TF_Recebimento_Titulo_Conversao::FormShow()
{
    db::Query& w = *F_Liquidacao->Q_Recebimento_Titulo;
    // The client is read from the current work row. A closed or empty query gives a null value,
    // and the caption is then left blank; otherwise it reads like "42 - " followed by the client's
    // name.
    const QVariant cliente = w.active() && !w.isEmpty() ? w.fieldByName(QStringLiteral("CODIGO_CLIENTE")).value() : QVariant();
    lblCliente->setCaption(db::isNull(cliente)
                               ? QString()
                               : cliente.toString() + QStringLiteral(" - ")
                                   + frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.CLIENTE"), QStringLiteral("RAZAO_SOCIAL"),
                                                            QStringLiteral("CODIGO_CLIENTE"), QString(), cliente)
                                         .toString());
    // Opened only when it is not open yet, so showing the window again does not query the list
    // anew over the titles already entered.
    if (!Q_Titulo_Destino->active())
        Q_Titulo_Destino->open();
    mostraTotais();
}

// B_OKClick sets confirmado before it sets the modal result, so the close that follows a
// confirmation skips the undo.
void TF_Recebimento_Titulo_Conversao::FormClose(ui::CloseAction&)
{
    // whatever way it closes without "&OK": nothing of the conversion stays
    if (!confirmado)
        Cancelar_Operacao();
}

// Refreshes both captions after a change on either side. It moves the destination cursor to the
// first title, as Total_Titulo does.
void TF_Recebimento_Titulo_Conversao::mostraTotais()
{
    // An open query keeps the result it has already read, so it is closed and opened again to get
    // the present sum.
    Q_Total->close();
    Q_Total->open();
    lbTotalOrigem->setCaption(Q_Total->fieldByName(QStringLiteral("VALOR")).displayText());
    lbTotalTitulo->setCaption(Total_Titulo().format(QStringLiteral(",0.00")));
}

// Adds up the list itself, because the titles are not in the database yet and a SQL sum would miss
// them. Titles of 100.00 and 50.50 give 150.50; a null amount adds nothing, and a closed list
// gives 0.
db::Decimal TF_Recebimento_Titulo_Conversao::Total_Titulo()
{
    db::Decimal total;
    db::Query& d = *Q_Titulo_Destino;
    if (!d.active())
        return total;
    for (d.first(); !d.eof(); d.next())
        total += decimalConversao(d, "VALOR");
    // The walk ends past the last row, so the cursor is put back on the first. The row that was
    // selected before the call is not restored.
    d.first();
    return total;
}

// ---- origin

void TF_Recebimento_Titulo_Conversao::b_exclui_origemClick()
{
    db::Query& w = *F_Liquidacao->Q_Recebimento_Titulo;
    if (!w.active() || w.isEmpty())
        ui::abort();
    // An answer other than yes, closing the question included, leaves the row alone.
    if (ui::messageDlg(QStringLiteral("Deseja excluir registro?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // the work rows are this connection's own: the removal is written at once
    {
        // The cached removal is sent and committed at this level before anything else happens. The
        // origin total is a SQL sum over the work table, so a removal held only in the cache would
        // not show in it.
        db::NestedTransaction exclusao(conexaoConversao(), "exclui_origem");
        w.del();
        w.applyUpdates();
        exclusao.commit();
    }
    // Comes after the commit, so the cache forgets the pending removal only once the database has
    // accepted it.
    w.commitUpdates();
    mostraTotais();
}

// ---- destination

void TF_Recebimento_Titulo_Conversao::b_adicionaClick()
{
    // The insert events of the list prepare the new row with its key, defaults and remaining
    // amount. Both totals are refreshed afterwards whether or not a title was kept.
    F_Detalhe->NovoRegistro(Q_Titulo_Destino);
    mostraTotais();
}

void TF_Recebimento_Titulo_Conversao::b_modificaClick()
{
    // An empty list has no current title to edit, so the call ends without a message.
    if (Q_Titulo_Destino->isEmpty())
        return;
    F_Detalhe->AlteraRegistro(Q_Titulo_Destino);
    mostraTotais();
}

void TF_Recebimento_Titulo_Conversao::b_excluiClick()
{
    if (Q_Titulo_Destino->isEmpty())
        return;
    if (ui::messageDlg(QStringLiteral("Deseja excluir registro?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    Q_Titulo_Destino->del(); // kept in the list's cache: nothing was written yet
    mostraTotais();
}

void TF_Recebimento_Titulo_Conversao::B_ImprimeClick()
{
    // The print needs the key of a current row, so an empty list is turned away first. Only the
    // title under the cursor is passed on, as a list of one key.
    if (Q_Titulo_Destino->isEmpty()) {
        ui::messageDlg(QStringLiteral("Nenhum título de destino para imprimir !"), ui::mtInformation, ui::mbOK);
        ui::abort();
    }
    notaPromissoriaCreation().create(
        {Q_Titulo_Destino->fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).value().toLongLong()});
}

// Works out what the new title should cover: with 1000.00 in the work rows and 600.00 already in
// the list, 400.00 remains. This has to happen before the insert, because Total_Titulo moves
// through the list and would leave the new row if it ran afterwards.
void TF_Recebimento_Titulo_Conversao::Q_Titulo_DestinoBeforeInsert(db::Dataset&)
{
    Q_Total->close();
    Q_Total->open();
    valor_novo_titulo = decimalConversao(*Q_Total, "VALOR") - Total_Titulo();
}

// Fills the new title from the current work row and from fixed defaults, so that the user mostly
// has dates and amounts left to enter. The key doubles as the first title number, which can be
// changed in the editor.
void TF_Recebimento_Titulo_Conversao::Q_Titulo_DestinoAfterInsert(db::Dataset& DataSet)
{
    const auto set = [&DataSet](const char* c, const QVariant& v) { DataSet.fieldByName(QLatin1String(c)).setValue(v); };
    // The key is taken from the sequence as soon as the row is created. A title given up later
    // leaves a gap in the numbering, since a sequence does not take values back.
    const qint64 chave = qint64(frame::ProximoValorSequencia(QStringLiteral("talmo_fin.sq_titulo_receber")));
    set("SEQUENCIAL_TITULO_RECEBER", chave);
    set("NUMERO_TITULO", QString::number(chave));
    db::Query& w = *F_Liquidacao->Q_Recebimento_Titulo;
    // Gives null when there is no work row to copy from, so the fields that depend on it stay
    // empty instead of the insert failing.
    const auto daOrigem = [&w](const char* c) {
        return w.active() && !w.isEmpty() ? w.fieldByName(QLatin1String(c)).value() : QVariant();
    };
    // The same company fills the three company fields; the editor can change two of them,
    // CODIGO_EMPRESA and CODIGO_EMPRESA_LOCAL.
    const QVariant empresa = daOrigem("CODIGO_EMPRESA");
    set("CODIGO_EMPRESA", empresa);
    set("CODIGO_EMPRESA_LOCAL", empresa);
    set("CODIGO_EMPRESA_ORIGEM", empresa);
    set("ORIGEM", QStringLiteral("D"));
    set("CODIGO_INDICE", daOrigem("CODIGO_INDICE"));
    set("DATA_EMISSAO", daOrigem("DATA"));
    for (const char* c : {"CODIGO_CLIENTE", "CODIGO_EMPENHO", "CODIGO_REPRESENTANTE", "ID_ESPECIE_COBRANCA"})
        set(c, daOrigem(c));
    // These amounts start at an explicit zero, so they are not stored as null when the user leaves
    // them untouched.
    for (const char* c : {"MULTA", "MORA_DIARIA", "DESCONTO", "ABATIMENTO", "DESPESAS"})
        set(c, qint64(0));
    set("NUMERO_TITULO_BANCO", QStringLiteral("."));
    // The default species is proposed only if it is registered. Without it the two fields stay
    // empty, and the user has to choose one.
    const db::Result npr = conexaoConversao().exec(
        QStringLiteral("SELECT CODIGO_ESPECIE, DESCRICAO FROM TALMO_FIN.ESPECIE_TITULO WHERE CODIGO_ESPECIE = 'NPR'"));
    if (npr.rowCount()) {
        set("CODIGO_ESPECIE", npr.value(0, 0));
        set("DESCRICAO_ESPECIE_TITULO", npr.value(0, 1));
    }
    // Never proposes a negative amount: if 1200.00 is already listed against 1000.00, the
    // remainder of -200.00 becomes 0.
    DataSet.fieldByName(QStringLiteral("VALOR")).setAsDecimal(valor_novo_titulo.sign() > 0 ? valor_novo_titulo : db::Decimal());
}

// The editor works with CODIGO_ESPECIE, but the title table stores SEQUENCIAL_ESPECIE_TITULO. The
// key is looked up at each post, so a changed code cannot keep the key of the earlier one.
void TF_Recebimento_Titulo_Conversao::Q_Titulo_DestinoBeforePost(db::Dataset& DataSet)
{
    DataSet.fieldByName(QStringLiteral("SEQUENCIAL_ESPECIE_TITULO"))
        .setValue(frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.ESPECIE_TITULO"), QStringLiteral("SEQUENCIAL_ESPECIE_TITULO"),
                                         QStringLiteral("CODIGO_ESPECIE"), QString(),
                                         DataSet.fieldByName(QStringLiteral("CODIGO_ESPECIE")).value()));
    // Runs while the row is not yet posted, so a refusal keeps a title with an unsuitable code out
    // of the list.
    F_Detalhe->verificaEmpenho(DataSet);
}

// ---- confirming

void TF_Recebimento_Titulo_Conversao::B_OKClick()
{
    db::Query& w = *F_Liquidacao->Q_Recebimento_Titulo;
    db::Query& d = *Q_Titulo_Destino;
    // Only the case with nothing on either side is refused here. If just one side is empty, it
    // counts as 0 and the comparison of totals below catches it, unless the other side also adds
    // up to 0.
    if (d.isEmpty() && (!w.active() || w.isEmpty())) {
        ui::messageDlg(QStringLiteral("Dados inválidos ! Processo Cancelado."), ui::mtError, ui::mbOK);
        ui::abort();
    }
    // The origin total is read again at this moment, so the comparison does not rest on the figure
    // last shown in the window.
    Q_Total->close();
    Q_Total->open();
    // exact sums, compared at the cents (half to even, the money rule)
    const auto centavos = [](const db::Decimal& v) { return v.rounded(2, db::Decimal::Rounding::HalfEven); };
    // Each side is rounded once, after adding, and not row by row: two titles of 0.005 make 0.01,
    // whereas rounding each first would give 0.00. Half to even turns 100.005 into 100.00 and
    // 100.015 into 100.02.
    if (centavos(Total_Titulo()) != centavos(decimalConversao(*Q_Total, "VALOR"))) {
        ui::messageDlg(QStringLiteral("Valores do(s) Recebimento(s) e do(s) Títulos(s) não podem ser diferentes !\r"
                                      "Processamento Cancelado."),
                       ui::mtWarning, ui::mbOK);
        ui::abort();
    }
    db::Connection& con = conexaoConversao();
    {
        // the destination titles, the conversion and its items: all or nothing (a part of the caller's
        // transaction when one is open)
        db::NestedTransaction tr(con, "conversao_titulo");
        // the origin titles are settled for all that is open by the database when their items are written:
        // what the work rows took must still be open, whole
        const QString recusa = travaTitulosReceber(con, F_Liquidacao->titulosDaBaixa(con), ConferenciaAberto::Integral);
        // The rollback precedes the message, so this transaction level does not stay open while
        // the dialog waits for the user.
        if (!recusa.isEmpty()) {
            tr.rollback();
            ui::messageDlg(recusa, ui::mtError, ui::mbOK);
            ui::abort();
        }
        // The destination titles are written before the items, which refer to them by key.
        d.applyUpdates();
        // This one key joins the conversion's header row to the origin and destination items
        // written below.
        const qint64 conversao = qint64(frame::ProximoValorSequencia(QStringLiteral("talmo_fin.sq_conversao_titulo_receber")));
        // The parameter $2 is used twice, so DATA and DATA_CONVERSAO get the same date, that of
        // the current work row. The header is taken from that one row, which relies on the work
        // rows sharing client and company.
        con.exec(QStringLiteral("INSERT /*PRG# 8003*/ INTO TALMO_FIN.CONVERSAO_TITULO_RECEBER (SEQUENCIAL_CONVERSAO, DATA,"
                                " CODIGO_CLIENTE, CODIGO_EMPRESA, DATA_CONVERSAO, USUARIO) VALUES ($1, CAST($2 AS TIMESTAMP), $3, $4,"
                                " CAST($2 AS TIMESTAMP), session_user)"),
                 {conversao, w.active() && !w.isEmpty() ? w.fieldByName(QStringLiteral("DATA")).value() : QVariant(),
                  w.active() && !w.isEmpty() ? w.fieldByName(QStringLiteral("CODIGO_CLIENTE")).value() : QVariant(),
                  w.active() && !w.isEmpty() ? w.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value() : QVariant()});
        // One template serves both kinds of item: %1 takes the column names and %2 the further
        // placeholders. An origin item names two columns and ends in "$1, $2, $3"; a destination
        // item names one and ends in "$1, $2".
        const QString item = QStringLiteral(
            "INSERT /*PRG# 8003*/ INTO TALMO_FIN.ITEM_CONVERSAO_RECEBER (SEQUENCIAL_ITEM_CONVERSAO, SEQUENCIAL_CONVERSAO, %1)"
            " VALUES (NEXTVAL('talmo_fin.sq_item_conversao_receber'), $1, $2%2)");
        // The origin query may be closed, and then there are no origin items to write.
        if (w.active()) {
            w.commitUpdates();
            // the origin item names the settlement type, which the database's settlement takes
            for (w.first(); !w.eof(); w.next())
                con.exec(item.arg(QStringLiteral("SEQUENCIAL_TITULO_ORIGEM, TIPO_BAIXA"), QStringLiteral(", $3")),
                         {conversao, w.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).value(),
                          w.fieldByName(QStringLiteral("CODIGO_TIPO_BAIXA")).value()});
        }
        // One item is written for each title in the list, under the conversion key used by the
        // origin items.
        for (d.first(); !d.eof(); d.next())
            con.exec(item.arg(QStringLiteral("SEQUENCIAL_TITULO_DESTINO"), QString()),
                     {conversao, d.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).value()});
        tr.commit();
    }
    // The cache is settled only after the commit. If a step above throws, this line is not reached
    // and the titles are still marked as pending.
    d.commitUpdates();
    // Must be set before the modal result, or FormClose would take the close for a cancellation
    // and delete the work rows.
    confirmado = true;
    // the open list again (b_executa would search by period whatever the criterion)
    F_Liquidacao->Reativa_Sql();
    setModalResult(ui::mrOk);
}

// Needs no clean-up of its own: FormClose undoes the operation as long as confirmado is false.
void TF_Recebimento_Titulo_Conversao::B_CancelaClick()
{
    TFilter::B_CancelaClick();
}

void TF_Recebimento_Titulo_Conversao::Cancelar_Operacao()
{
    // nothing of this window is left open (the caller's transaction is the caller's); the work rows go, the
    // destination titles were never written
    conexaoConversao().exec(QStringLiteral("DELETE FROM TALMO_FIN.WORK_RECEBIMENTO"));
    // The delete above goes straight to the database and does not touch the pending changes held
    // by the two lists, so these are dropped here. A closed list is passed over.
    if (F_Liquidacao->Q_Recebimento_Titulo->active())
        F_Liquidacao->Q_Recebimento_Titulo->cancelUpdates();
    if (Q_Titulo_Destino->active())
        Q_Titulo_Destino->cancelUpdates();
}

} // namespace finance
