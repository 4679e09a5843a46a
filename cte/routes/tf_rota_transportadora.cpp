/*
 * Maintains the carriers' routes: a grid lists the active or the inactive ones, and a separate
 * editor form inserts, changes and deletes them on the same MainTable. Changing the status filter
 * closes and reopens the table, and the before-open hook turns the choice into the ATIVO
 * parameter. Whoever edits the row, the table's hooks give a new route its number and check it
 * before it is posted. Cities are held in the row by code and stored by id, the translation being
 * done in that last check.
 */
#include "cte/routes/tf_rota_transportadora.h"
#include "cte/routes/tf_rota_transportadora_detalhe.h"
#include "frame/bases/lookup_field.h"
#include "frame/routines/database_routines.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/types.h"
#include "platform/db/update_sql.h"
#include "platform/ui/abort.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_text.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/radio_group.h"
#include <stdexcept>

namespace cte {

namespace {

// The city names and codes are joined in beside the stored ids; left joins keep a route in the
// list when a city is not found. The CODIGO_CIDADE columns are the ones MainTableBeforePost reads
// to set the ids.
QStringList listSql()
{
    return db::sqlLines(uR"sql(
        SELECT R.ID_ROTA_TRANSPORTADORA, R.DESCRICAO, R.ID_CIDADE_ORIGEM, R.ID_CIDADE_DESTINO, R.KM, R.ATIVO,
               CO.DESCRICAO || '/' || CO.UF CIDADE_ORIGEM,
               CD.DESCRICAO || '/' || CD.UF CIDADE_DESTINO,
               CO.CODIGO CODIGO_CIDADE_ORIGEM,
               CD.CODIGO CODIGO_CIDADE_DESTINO
          FROM TALMO_FIS.ROTA_TRANSPORTADORA R
          LEFT JOIN TALMO_FIN.CIDADE CO ON CO.ID_CIDADE = R.ID_CIDADE_ORIGEM
          LEFT JOIN TALMO_FIN.CIDADE CD ON CD.ID_CIDADE = R.ID_CIDADE_DESTINO
         WHERE R.ATIVO = :ATIVO
        /* Clausula WHERE */
        /* Clausula ORDER BY */
         ORDER BY R.ID_ROTA_TRANSPORTADORA
        )sql");
}

// ui::abort leaves by exception, so callers need no return after a refusal and the post is given
// up.
void refuse(const QString& text)
{
    ui::messageDlg(text, ui::mtWarning, ui::mbOK);
    ui::abort();
}

// Blanks alone count as empty. A 0 does not, so the city check tests for it separately.
bool empty(const db::Field& f) { return f.isNull() || f.asString().trimmed().isEmpty(); }

} // namespace

frame::CreationPoint<TF_RotaTransportadora*>& rotaTransportadoraCreation()
{
    // A local static is built on the first call, so it can be used from other initialisers
    // whatever their order, and every call returns the same object.
    static frame::CreationPoint<TF_RotaTransportadora*> point(QStringLiteral("TF_RotaTransportadora"));
    return point;
}

TF_RotaTransportadora::TF_RotaTransportadora(ui::Form* owner)
    : frame::TF_EntryGrid5(owner, QStringLiteral("F_RotaTransportadora"))
{
    setCaption(QStringLiteral("Rota Transportadora"));

    MainTable->setSql(listSql());
    // Only the route's own six columns are written; the joined city names and codes of the list
    // belong to another table.
    UPD_MainTable->insertSql = db::sqlLines(uR"sql(
        INSERT INTO TALMO_FIS.ROTA_TRANSPORTADORA
          (ID_ROTA_TRANSPORTADORA, DESCRICAO, ID_CIDADE_ORIGEM, ID_CIDADE_DESTINO, KM, ATIVO)
        VALUES
          (:ID_ROTA_TRANSPORTADORA, :DESCRICAO, :ID_CIDADE_ORIGEM, :ID_CIDADE_DESTINO, :KM, :ATIVO)
        )sql");
    // The OLD_ parameter carries the key as it was read, so the row is found even if the key
    // column itself was changed.
    UPD_MainTable->modifySql = db::sqlLines(uR"sql(
        UPDATE TALMO_FIS.ROTA_TRANSPORTADORA
           SET ID_ROTA_TRANSPORTADORA = :ID_ROTA_TRANSPORTADORA, DESCRICAO = :DESCRICAO,
               ID_CIDADE_ORIGEM = :ID_CIDADE_ORIGEM, ID_CIDADE_DESTINO = :ID_CIDADE_DESTINO, KM = :KM, ATIVO = :ATIVO
         WHERE ID_ROTA_TRANSPORTADORA = :OLD_ID_ROTA_TRANSPORTADORA
        )sql");
    UPD_MainTable->deleteSql = {QStringLiteral(
        "DELETE FROM TALMO_FIS.ROTA_TRANSPORTADORA WHERE ID_ROTA_TRANSPORTADORA = :OLD_ID_ROTA_TRANSPORTADORA")};
    MainTable->beforeOpen = [this](db::Dataset& ds) { MainTableBeforeOpen(ds); };
    MainTable->afterInsert = [this](db::Dataset& ds) { MainTableAfterInsert(ds); };
    MainTable->beforePost = [this](db::Dataset& ds) { MainTableBeforePost(ds); };

    pnlFiltro = new ui::Panel(this, QStringLiteral("pnlFiltro"));
    pnlFiltro->setAlign(ui::Align::Top);
    pnlFiltro->setBevelOuter(ui::Bevel::None);
    rdgAtivo = new ui::RadioGroup(pnlFiltro, QStringLiteral("rdgAtivo"), QStringLiteral("Situação"));
    rdgAtivo->setItems({QStringLiteral("Ativas"), QStringLiteral("Inativas")});
    rdgAtivo->setColumns(2);
    // "Ativas" from the start: a register driven without its show reads the active routes
    rdgAtivo->setItemIndex(0);
    // Attached after the preselection above, so choosing "Ativas" in the constructor does not open
    // the table yet.
    rdgAtivo->onChange = [this] { rdgAtivoPropertiesChange(); };
    pnlFiltro->addSpace();

    cxGridPrincipal = new ui::Panel(this, QStringLiteral("cxGridPrincipal"));
    cxGridPrincipal->setAlign(ui::Align::Client);
    cxGridPrincipal->setBevelOuter(ui::Bevel::None);
    cxGridPrincipalDBTableView1 = new ui::GridView(cxGridPrincipal, QStringLiteral("cxGridPrincipalDBTableView1"));
    cxGridPrincipalDBTableView1->setAlign(ui::Align::Client);
    cxGridPrincipalDBTableView1->setDataSource(DS_MainTable);
    // The grid only displays; changes go through the editor form, which a double click opens.
    cxGridPrincipalDBTableView1->setEditing(false);
    const struct {
        const char* field;
        const char* caption;
    } columns[] = {
        {"ID_ROTA_TRANSPORTADORA", "Código"}, {"DESCRICAO", "Descrição"}, {"CIDADE_ORIGEM", "Origem"},
        {"CIDADE_DESTINO", "Destino"},        {"KM", "Distância (Km)"},
    };
    for (const auto& c : columns) {
        const QString field = QString::fromUtf8(c.field);
        cxGridPrincipalDBTableView1
            ->addColumn(field, QString::fromUtf8(c.caption), QStringLiteral("cxGridPrincipalDBTableView1") + field)
            ->setReadOnly(true);
    }
    cxGridPrincipalDBTableView1->onCellDblClick = [this](int, ui::GridColumn&) {
        cxGridPrincipalDBTableView1DblClick();
    };
    setSize(760, 480);
}

// The editor is created right after the base form, because the new, change and delete buttons use
// it without testing for null.
void TF_RotaTransportadora::FormCreate()
{
    TF_EntryGrid5::FormCreate();
    F_RotaTransportadoraDetalhe = ui::createForm<TF_RotaTransportadoraDetalhe>(*this);
}

void TF_RotaTransportadora::FormShow()
{
    TF_EntryGrid5::FormShow();
    // The list is reloaded either way. When "Ativas" is already selected, setting it again would
    // be no change, so the handler is called directly; otherwise the new index triggers it through
    // onChange.
    if (rdgAtivo->itemIndex() == 0)
        rdgAtivoPropertiesChange();
    else
        rdgAtivo->setItemIndex(0);
}

// The parameter is read when the query opens, so the filter takes effect only through a close and
// open, during which MainTableBeforeOpen binds the new value.
void TF_RotaTransportadora::rdgAtivoPropertiesChange()
{
    MainTable->close();
    MainTable->open();
}

void TF_RotaTransportadora::MainTableBeforeOpen(db::Dataset&)
{
    // Index and stored value run in opposite directions: index 0, "Ativas", binds 1, and index 1,
    // "Inativas", binds 0. Reordering the radio items would swap the lists.
    MainTable->params().setValue(QStringLiteral("ATIVO"), rdgAtivo->itemIndex() == 0 ? 1 : 0);
}

void TF_RotaTransportadora::MainTableAfterOpen(db::Dataset& DataSet)
{
    TF_EntryGrid5::MainTableAfterOpen(DataSet);
    // Whole kilometres with a thousands separator; this changes the display, not the stored value.
    MainTable->fieldByName(QStringLiteral("KM")).displayFormat = QStringLiteral(",0");
}

// The number is taken when the insert begins, so a cancelled route leaves a gap in the sequence.
// New routes start active and therefore belong to the "Ativas" list.
void TF_RotaTransportadora::MainTableAfterInsert(db::Dataset&)
{
    idRotaInserida = frame::ProximoValorSequencia(QStringLiteral("TALMO_FIS.SQ_ROTA_TRANSPORTADORA"));
    MainTable->fieldByName(QStringLiteral("ID_ROTA_TRANSPORTADORA")).setValue(idRotaInserida);
    MainTable->fieldByName(QStringLiteral("ATIVO")).setValue(1);
}

// Checks run in the order description, origin, destination, distance, and the first failure ends
// the post. A distance of 0 or below is refused.
void TF_RotaTransportadora::MainTableBeforePost(db::Dataset&)
{
    db::Query& row = *MainTable;
    const auto field = [&](const char* name) -> db::Field& { return row.fieldByName(QLatin1String(name)); };
    if (empty(field("DESCRICAO")))
        refuse(QStringLiteral("ATENÇÃO! É necessário preencher a Descrição. Por favor verifique."));
    const auto city = [&](const char* code, const char* id, const char* name) {
        db::Field& c = field(code);
        if (empty(c) || c.asFloat() == 0)
            refuse(QStringLiteral("ATENÇÃO! É necessário preencher a Cidade %1. Por favor verifique.")
                       .arg(QLatin1String(name)));
        // The code is looked up on every post and the id overwritten, so a changed code cannot
        // keep the previous city's id. An unknown code is refused before the id is written.
        const QVariant idCidade =
            frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.CIDADE"), QStringLiteral("ID_CIDADE"),
                                   QStringLiteral("CODIGO"), QString(), c.value());
        if (db::isNull(idCidade))
            refuse(QStringLiteral("ATENÇÃO! Cidade %1 não localizada. Por favor verifique.").arg(QLatin1String(name)));
        field(id).setValue(idCidade);
    };
    city("CODIGO_CIDADE_ORIGEM", "ID_CIDADE_ORIGEM", "Origem");
    city("CODIGO_CIDADE_DESTINO", "ID_CIDADE_DESTINO", "Destino");
    if (field("KM").asFloat() <= 0)
        refuse(QStringLiteral("ATENÇÃO! É necessário preencher a Distância (Km). Por favor verifique."));
}

// The editor gets the register's own MainTable, so an insert made there runs the hooks set in the
// constructor: number and active flag at the start, checks at the post.
void TF_RotaTransportadora::B_NovoClick() { F_RotaTransportadoraDetalhe->NovoRegistro(MainTable); }

void TF_RotaTransportadora::B_AlteraClick()
{
    TF_EntryGrid5::B_AlteraClick();
    F_RotaTransportadoraDetalhe->AlteraRegistro(MainTable);
}

void TF_RotaTransportadora::B_ExcluiClick()
{
    // The base step comes first; if it aborts, the exception keeps the editor's deletion from
    // being reached.
    TF_EntryGrid5::B_ExcluiClick();
    F_RotaTransportadoraDetalhe->ExcluiRegistro(MainTable, true, 0);
}

void TF_RotaTransportadora::B_LocalizaClick()
{
    TF_EntryGrid5::B_LocalizaClick();
    // Reopening after the search reads the list again with the status currently selected.
    MainTable->close();
    MainTable->open();
}

void TF_RotaTransportadora::B_PrintClick()
{
    // the listing's grid is named on every click, so the first one already lists
    cxGridTV = cxGridPrincipalDBTableView1;
    TF_EntryGrid5::B_PrintClick();
}

void TF_RotaTransportadora::cxGridPrincipalDBTableView1DblClick() { editFromGrid(); }

// ---- routines of the editor

void TF_RotaTransportadora::ApertaF3(int Key, ui::SpeedButton* btnPesquisa) { frame::runSearchOnF3(Key, btnPesquisa); }

// The search and lookup calls are passed straight to the frame's shared routines and keep no state
// here.
void TF_RotaTransportadora::btnPesquisa(const QString& SQL, ui::DBEdit* DBEdit, bool ExecOnExit)
{
    frame::searchIntoField(SQL, DBEdit, ExecOnExit);
}

void TF_RotaTransportadora::DBEditOnExit(const QString& tabela, const QString& campo, const QString& vSQL,
                                         ui::DBText* DBText, const QVariant& valor, const QString& criterio,
                                         const QString& chave)
{
    frame::showLookupValue(tabela, campo, vSQL, DBText, valor, criterio, chave);
}

} // namespace cte
