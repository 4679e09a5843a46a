// Party addresses: the address kinds, the delivery-place lists with their new place, the place and
// property searches, the postal codes of a new place and the recipient's different delivery location.
#include "cte/editor/dialogs/tf_cep.h"
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/register/tf_cte.h"
#include "frame/routines/database_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/types.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"

namespace cte {

using namespace editor_detail;

namespace {

// What differs between the parties (remetente, destinatário, expedidor, recebedor, tomador).
struct AddressParty {
    // Also completes the name of the data source, DS_LocalEntrega<list>.
    const char* list; // Q_LocalEntrega<list>
    // Joined with a column suffix to reach the party's columns: "REMETENTE_" and "CEP" give
    // REMETENTE_CEP.
    const char* prefix;
    // Suffix of the street column, kept here because it is ENDERECO for expedidor and recebedor
    // and LOGRADOURO for the other three.
    const char* street;
    // With "lbl" in front it also names the label inside the panel.
    const char* deliveryPanel;
    const char* combo;
    const char* placePanel;
    const char* placeLabel;
    const char* placeEdit;
    const char* placeButton;
    const char* cepButton;
    const char* papel; // as the refusal names the party
    // Full column name without the prefix split off, as the ending differs: ID_PROPRIEDADE_RURAL
    // for remetente and tomador, ID_PROPRIEDADE for the rest.
    const char* propriedade;
};

// Indexed directly by the party constants, so the rows must stay in their order and in step with
// kHandlers. The combo numbers do not follow that order: expedidor has DBLookupComboBox5 and
// tomador DBLookupComboBox3.
const AddressParty kParty[5] = {
    {"REM", "REMETENTE_", "LOGRADOURO", "pnlLocalEntregaREM", "DBLookupComboBox1", "pnlRemetenteLocalPropriedade",
     "lblRemetenteLocalPropriedade", "edtRemetenteLocalPropriedade", "btnPesquisaRemetenteLocalPropriedade", "btnCEP",
     "Remetente", "REMETENTE_ID_PROPRIEDADE_RURAL"},
    {"DEST", "DESTINATARIO_", "LOGRADOURO", "pnlLocalEntregaDEST", "DBLookupComboBox2",
     "pnlDestinatarioLocalPropriedade", "lblDestinatarioLocalPropriedade", "edtDestinatarioLocalPropriedade",
     "btnPesquisaDestinatarioLocalPropriedade", "btnCepDest", "Destinatário", "DESTINATARIO_ID_PROPRIEDADE"},
    {"EXP", "EXPEDIDOR_", "ENDERECO", "pnlLocalEntregaEXP", "DBLookupComboBox5", "Panel10", "Label12", "DBEdit2",
     "SpeedButton2", "btnCepExp", "Expedidor", "EXPEDIDOR_ID_PROPRIEDADE"},
    {"REC", "RECEBEDOR_", "ENDERECO", "pnlLocalEntregaRecebedor", "DBLookupComboBox4", "pnlRecebedorLocalPropriedade",
     "lblRecebedorLocalPropriedade", "edtRecebedorLocalPropriedade", "SpeedButton1", "btnCepRec", "Recebedor",
     "RECEBEDOR_ID_PROPRIEDADE"},
    {"TOM", "TOMADOR_", "LOGRADOURO", "pnlLocalEntregaTOM", "DBLookupComboBox3", "pnlTomadorEndLocal",
     "lblTomadorLocalPropriedade", "edtTomadorLocalPropriedade", "btnPesquisaTomadorLocalPropriedade", "btnCepTom",
     "Tomador", "TOMADOR_ID_PROPRIEDADE_RURAL"},
};

// The handlers each party's controls run, in the order of the parties.
struct AddressHandlers {
    // Pointers to member functions, called as (this->*on)(), which lets one builder wire all five
    // parties to their own handlers.
    void (TF_CteDetalhe::*beforeOpen)(db::Dataset&);
    void (TF_CteDetalhe::*closeUp)();
    void (TF_CteDetalhe::*placeExit)();
    void (TF_CteDetalhe::*placeSearch)();
    void (TF_CteDetalhe::*kindChange)();
    void (TF_CteDetalhe::*cepClick)();
    void (TF_CteDetalhe::*cepExit)();
};

using E = TF_CteDetalhe;
// Must keep the same party order as kParty, since both are read with the same index; a swapped row
// would compile and run another party's handlers.
const AddressHandlers kHandlers[5] = {
    {&E::Q_LocalEntregaREMBeforeOpen, &E::DBLookupComboBox1CloseUp, &E::edtRemetenteLocalPropriedadeExit,
     &E::btnPesquisaRemetenteLocalPropriedadeClick, &E::rdgRemetenteEndTipoPropertiesChange, &E::btnCEPClick,
     &E::edtRemetenteCepExit},
    {&E::Q_LocalEntregaDESTBeforeOpen, &E::DBLookupComboBox2CloseUp, &E::edtDestinatarioLocalPropriedadeExit,
     &E::btnPesquisaDestinatarioLocalPropriedadeClick, &E::rdgDestinatarioEndTipoPropertiesChange, &E::btnCepDestClick,
     &E::edtDestinatarioCepExit},
    {&E::Q_LocalEntregaEXPBeforeOpen, &E::DBLookupComboBox5CloseUp, &E::DBEdit2Exit, &E::SpeedButton2Click,
     &E::rdgExpedidorEndTipoPropertiesChange, &E::btnCepExpClick, &E::edtExpedidorCEPExit},
    {&E::Q_LocalEntregaRECBeforeOpen, &E::DBLookupComboBox4CloseUp, &E::edtRecebedorLocalPropriedadeExit,
     &E::SpeedButton1Click, &E::rdgRecebedorEndTipoPropertiesChange, &E::btnCepRecClick, &E::edtRecebedorCEPExit},
    {&E::Q_LocalEntregaTOMBeforeOpen, &E::DBLookupComboBox3CloseUp, &E::edtTomadorLocalPropriedadeExit,
     &E::btnPesquisaTomadorLocalPropriedadeClick, &E::rdgTomadorEndTipoPropertiesChange, &E::btnCepTomClick,
     &E::edtTomadorCepExit},
};

// The controls of one party, as references to the editor's members.
struct Controls {
    // A reference to the pointer and not a copy, so assigning through Controls while building sets
    // the editor's own member.
    db::Query*& list;
    db::DataSource*& source;
    ui::Panel*& delivery;
    ui::DBLookupComboBox*& combo;
    ui::Panel*& place;
    ui::Label*& label;
    ui::DBEdit*& edit;
    ui::SpeedButton*& search;
    ui::SpeedButton*& cepButton;
    ui::DBRadioGroup*& group;
    ui::DBEdit*& cep;
    ui::DBEdit*& numero;
    ui::TabSheet*& tab;
};

// Gathers one party's controls so that the shared code below can work for all five. Nothing is
// dereferenced here, so it may be called while the controls are still being built; a member not
// yet assigned is simply seen as it stands.
Controls partyControls(TF_CteDetalhe& e, int parte)
{
    switch (parte) {
    case TF_CteDetalhe::Remetente:
        // The initialisers match the fields of Controls by position. Several neighbours have the
        // same type, such as numero and cep, so a wrong order would not be caught by the compiler.
        return {e.Q_LocalEntregaREM,
                e.DS_LocalEntregaREM,
                e.pnlLocalEntregaREM,
                e.DBLookupComboBox1,
                e.pnlRemetenteLocalPropriedade,
                e.lblRemetenteLocalPropriedade,
                e.edtRemetenteLocalPropriedade,
                e.btnPesquisaRemetenteLocalPropriedade,
                e.btnCEP,
                e.rgRementeTipoEndereco,
                e.edtRemetenteCep,
                e.edtRemetenteNumero,
                e.tbsRementente};
    case TF_CteDetalhe::Destinatario:
        return {e.Q_LocalEntregaDEST,
                e.DS_LocalEntregaDEST,
                e.pnlLocalEntregaDEST,
                e.DBLookupComboBox2,
                e.pnlDestinatarioLocalPropriedade,
                e.lblDestinatarioLocalPropriedade,
                e.edtDestinatarioLocalPropriedade,
                e.btnPesquisaDestinatarioLocalPropriedade,
                e.btnCepDest,
                e.rdgDestinatarioEndTipo,
                e.edtDestinatarioCep,
                e.edtDestinatarioNumero,
                e.tbsDestinatario};
    case TF_CteDetalhe::Expedidor:
        return {e.Q_LocalEntregaEXP,
                e.DS_LocalEntregaEXP,
                e.pnlLocalEntregaEXP,
                e.DBLookupComboBox5,
                e.Panel10,
                e.Label12,
                e.DBEdit2,
                e.SpeedButton2,
                e.btnCepExp,
                e.cxDBRadioGroup2,
                e.edtExpedidorCEP,
                e.edtExpedidorNumero,
                e.tbsxpedidor};
    case TF_CteDetalhe::Recebedor:
        return {e.Q_LocalEntregaREC,
                e.DS_LocalEntregaREC,
                e.pnlLocalEntregaRecebedor,
                e.DBLookupComboBox4,
                e.pnlRecebedorLocalPropriedade,
                e.lblRecebedorLocalPropriedade,
                e.edtRecebedorLocalPropriedade,
                e.SpeedButton1,
                e.btnCepRec,
                e.rdgRecebedorEndTipo,
                e.edtRecebedorCEP,
                e.edtRecebedorNumero,
                e.tbsRecebedor};
    // Tomador is the default, so any other value also ends up with the taker's controls.
    default:
        return {e.Q_LocalEntregaTOM,
                e.DS_LocalEntregaTOM,
                e.pnlLocalEntregaTOM,
                e.DBLookupComboBox3,
                e.pnlTomadorEndLocal,
                e.lblTomadorLocalPropriedade,
                e.edtTomadorLocalPropriedade,
                e.btnPesquisaTomadorLocalPropriedade,
                e.btnCepTom,
                e.rdgTomadorEndTipo,
                e.edtTomadorCep,
                e.edtTomadorNumero,
                e.tbsTomador};
    }
}

// Lists the delivery places of one entity, headed by a made-up row with code 0 that stands for a
// new place. ORDER BY 1 sorts by code, which puts 0 ahead of positive codes. The casts give the
// null columns of that row a type for the UNION. Code 0 is what configEditsEndereco, loockupClose
// and newPlaceRow test for, so it must not change here alone.
QStringList deliveryPlacesSql()
{
    return db::sqlLines(uR"sql(
        SELECT 0 CODIGO, 'NOVO LOCAL ...' CIDADE, CAST(NULL AS VARCHAR(9)) CEP, CAST(NULL AS VARCHAR(255)) ENDERECO,
               CAST(NULL AS VARCHAR(60)) BAIRRO, CAST(NULL AS VARCHAR(20)) TELEFONE, CAST(NULL AS VARCHAR(2)) UF,
               0 CODIGO_CLIENTE
          FROM DUAL
        UNION
        SELECT L.SEQUENCIAL_LOCAL_ENTREGA CODIGO, L.CIDADE, L.CEP, L.ENDERECO, L.BAIRRO, L.TELEFONE, L.UF,
               L.CODIGO_CLIENTE
          FROM TALMO_FIN.LOCAL_ENTREGA L, TALMO_FIN.CLIENTE C
         WHERE L.CODIGO_CLIENTE = C.CODIGO_CLIENTE
           AND C.ID_ENTIDADE = :P_ENTIDADE
         ORDER BY 1
        )sql");
}

// Query text for the search window. The id goes in as a 64-bit integer, so no quoting is needed.
QString deliveryPlaceSearch(qint64 idEntidade)
{
    return db::sqlText(uR"sql(
        SELECT L.SEQUENCIAL_LOCAL_ENTREGA "Código",
               L.ENDERECO "Endereço",
               L.BAIRRO "Bairro",
               L.CIDADE "Cidade",
               L.CEP "Cep",
               L.TELEFONE "Telefone",
               L.UF
          FROM TALMO_FIN.LOCAL_ENTREGA L, TALMO_FIN.CLIENTE C
         WHERE L.CODIGO_CLIENTE = C.CODIGO_CLIENTE
           AND C.ID_ENTIDADE = %1
        )sql")
        .arg(idEntidade);
}

// The taker's code column is captioned "´Código" and the sender's phone has no caption.
QString propertySearch(qint64 idEntidade, int parte)
{
    // The first arg call fills %1 with the id; the second fills %2 and %3 together. For the
    // sender, %3 becomes empty and the column keeps the heading TELEFONE; for the others it
    // becomes the quoted alias with its leading space.
    return db::sqlText(uR"sql(
        SELECT P.ID_PROPRIEDADE_RURAL "%2",
               P.DESCRICAO "Descrição",
               P.CEP "Cep",
               P.ENDERECO "Endereço",
               P.BAIRRO "Bairro",
               P.TELEFONE%3
          FROM TALMO_PEC.PROPRIEDADE_RURAL P
         WHERE P.ID_ENTIDADE = %1
        )sql")
        .arg(idEntidade)
        .arg(parte == TF_CteDetalhe::Tomador ? QStringLiteral("´Código") : QStringLiteral("Código"),
             parte == TF_CteDetalhe::Remetente ? QString() : QStringLiteral(" \"Telefone\""));
}

bool emptyValue(const db::Field& f) { return f.isNull() || f.asString().trimmed().isEmpty(); }

// Clears a column that holds a value, so that an unchanged row stays unchanged.
void clearColumn(db::Field& f)
{
    if (!f.isNull())
        f.clear();
}

// Writes the number unless the column already holds it. Null and blank are tested separately, so
// that a 0 is really stored in an empty column and the first address kind stays distinct from no
// kind at all.
void setNumber(db::Field& f, int value)
{
    if (f.isNull() || f.asString().trimmed().isEmpty() || f.asInteger() != value)
        f.setValue(value);
}

} // namespace

// ---- building

void TF_CteDetalhe::buildAddressKindPanels(ui::Container* box, int parte, ui::DBRadioGroup* kind)
{
    // The caller passes the radio group in, as this method builds only what hangs on it: the place
    // list, the two panels and their handlers.
    const AddressParty& a = kParty[parte];
    Controls c = partyControls(*this, parte);
    db::DataSource* row = F_Cte.DS_MainTable;

    c.list = add(new db::Query(QStringLiteral("Q_LocalEntrega") + QLatin1String(a.list)));
    c.list->setSql(deliveryPlacesSql());
    const AddressHandlers& h = kHandlers[parte];
    // The member pointer is copied into the lambda. It runs at each opening and gives the query
    // the party's current id.
    c.list->beforeOpen = [this, on = h.beforeOpen](db::Dataset& ds) { (this->*on)(ds); };
    // All five lists share this one handler, despite the TOM in its name.
    c.list->afterOpen = [this](db::Dataset& ds) { Q_LocalEntregaTOMAfterOpen(ds); };
    c.source = add(new db::DataSource(QStringLiteral("DS_LocalEntrega") + QLatin1String(a.list), c.list));

    c.delivery = new ui::Panel(box, QLatin1String(a.deliveryPanel));
    c.delivery->setFlow(ui::Flow::Horizontal);
    c.delivery->setBevelOuter(ui::Bevel::None);
    c.delivery->setMargins(0);
    label(c.delivery, (QByteArray("lbl") + a.deliveryPanel).constData(), "Local Entrega");
    // the city shows in the edit
    c.combo = codeBox(c.delivery, a.combo, row, (QByteArray(a.prefix) + "ID_LOCAL_ENTREGA").constData(), c.source,
                      "CODIGO", "CIDADE;CODIGO", 240);
    c.combo->onCloseUp = [this, on = h.closeUp] { (this->*on)(); };

    c.place = new ui::Panel(box, QLatin1String(a.placePanel));
    c.place->setFlow(ui::Flow::Horizontal);
    c.place->setBevelOuter(ui::Bevel::None);
    c.place->setMargins(0);
    c.label = label(c.place, a.placeLabel, "Local");
    // Created without a data field: tipoEnderecoChange binds it to the delivery place or the
    // property, depending on the kind.
    c.edit = new ui::DBEdit(c.place, QLatin1String(a.placeEdit));
    c.edit->setDataSource(row);
    c.edit->setWidth(70);
    c.label->setFocusControl(c.edit);
    c.search = new ui::SpeedButton(c.place, QLatin1String(a.placeButton), QStringLiteral("..."));
    c.search->setHint(QStringLiteral("Pesquisar"));
    c.place->setVisible(false);

    c.edit->onExit = [this, on = h.placeExit] { (this->*on)(); };
    c.search->onClick = [this, on = h.placeSearch] { (this->*on)(); };
    // A plain pointer for the lambda to keep, as c itself ends with this method.
    ui::SpeedButton* search = c.search;
    c.edit->onKeyDown = [this, search](int& key, ui::ShiftState) { F_Cte.ApertaF3(key, search); };

    // Only the taker's group reacts to a click as well as to a change.
    if (parte == Tomador)
        kind->onClick = [this] { rdgTomadorEndTipoClick(); };
    kind->onChange = [this, on = h.kindChange] { (this->*on)(); };
}

void TF_CteDetalhe::buildCepButton(ui::Container* box, int parte, ui::DBEdit* cep)
{
    // c.cepButton refers to the editor's member, so the assignment below is what makes the button
    // known to configEditsEndereco.
    Controls c = partyControls(*this, parte);
    c.cepButton = new ui::SpeedButton(box, QLatin1String(kParty[parte].cepButton), QStringLiteral("..."));
    c.cepButton->setHint(QStringLiteral("Pesquisar CEP"));
    // Hidden until configEditsEndereco finds that a new place is being entered.
    c.cepButton->setVisible(false);
    const AddressHandlers& h = kHandlers[parte];
    c.cepButton->onClick = [this, on = h.cepClick] { (this->*on)(); };
    cep->onExit = [this, on = h.cepExit] { (this->*on)(); };
}

// ---- the delivery-place lists

void TF_CteDetalhe::openDeliveryPlaces()
{
    for (int parte : {Remetente, Destinatario, Tomador, Recebedor, Expedidor})
        reopenDeliveryPlaces(parte);
}

// Opening again is what refreshes the list: the parameter is set in beforeOpen, so an open list
// would go on showing the places of the earlier entity.
void TF_CteDetalhe::reopenDeliveryPlaces(int parte)
{
    db::Query* list = partyControls(*this, parte).list;
    list->close();
    list->open();
}

namespace {

// Binds the party's entity id, or 0 when the party is still empty, so that the query can always be
// opened. The cast is unchecked and holds because buildAddressKindPanels attaches these handlers
// to db::Query objects only.
void setPartyParameter(db::Dataset& list, const db::Field& id)
{
    static_cast<db::Query&>(list)
        .paramByName(QStringLiteral("P_ENTIDADE"))
        .setValue(emptyValue(id) ? 0.0 : id.asFloat());
}

} // namespace

// The five handlers of this group differ only in the party whose id they bind.
void TF_CteDetalhe::Q_LocalEntregaREMBeforeOpen(db::Dataset& DataSet)
{
    setPartyParameter(DataSet, field("REMETENTE_ID_ENTIDADE"));
}

void TF_CteDetalhe::Q_LocalEntregaDESTBeforeOpen(db::Dataset& DataSet)
{
    setPartyParameter(DataSet, field("DESTINATARIO_ID_ENTIDADE"));
}

void TF_CteDetalhe::Q_LocalEntregaTOMBeforeOpen(db::Dataset& DataSet)
{
    setPartyParameter(DataSet, field("TOMADOR_ID_ENTIDADE"));
}

void TF_CteDetalhe::Q_LocalEntregaRECBeforeOpen(db::Dataset& DataSet)
{
    setPartyParameter(DataSet, field("RECEBEDOR_ID_ENTIDADE"));
}

void TF_CteDetalhe::Q_LocalEntregaEXPBeforeOpen(db::Dataset& DataSet)
{
    setPartyParameter(DataSet, field("EXPEDIDOR_ID_ENTIDADE"));
}

// Reads the list to its end on opening, for each of the five lists.
void TF_CteDetalhe::Q_LocalEntregaTOMAfterOpen(db::Dataset& DataSet) { DataSet.fetchAll(); }

// ---- address kinds

void TF_CteDetalhe::tipoEnderecoChange(int parte)
{
    // Outside edit and insert, or while the editor is not visible, a change of the group only
    // reflects the row being shown and must not write to it.
    const db::DatasetState state = F_Cte.MainTable->state();
    if (!visible() || (state != db::DatasetState::Edit && state != db::DatasetState::Insert))
        return;
    const AddressParty& a = kParty[parte];
    Controls c = partyControls(*this, parte);
    const auto col = [&](const char* suffix) -> db::Field& {
        return F_Cte.MainTable->fieldByName(QLatin1String(a.prefix) + QLatin1String(suffix));
    };
    // Taken by its full name, as the property column does not follow one common suffix.
    db::Field& propriedade = F_Cte.MainTable->fieldByName(QLatin1String(a.propriedade));
    db::Field& local = col("ID_LOCAL_ENTREGA");
    const int item = c.group->itemIndex();
    c.place->setVisible(item > 0);
    // Keeps the two ids exclusive: kind 0 clears both, kind 1 clears the property, kind 2 clears
    // the delivery place. The edit is bound to the column that stays in use, so that the search
    // and localPropriedadeExit work on the right one.
    switch (item) {
    case 0:
        setNumber(col("TIPO_ENDERECO"), 0);
        c.edit->setDataField(QString());
        clearColumn(propriedade);
        clearColumn(local);
        c.place->setVisible(false);
        break;
    case 1:
        // The chosen ID_LOCAL_ENTREGA is kept, as this also runs from loockupClose just after the
        // combo has picked a place.
        setNumber(col("TIPO_ENDERECO"), 1);
        clearColumn(propriedade);
        c.edit->setDataField(local.fieldName());
        c.place->setVisible(false);
        c.label->setCaption(QStringLiteral("Local"));
        break;
    case 2:
        setNumber(col("TIPO_ENDERECO"), 2);
        clearColumn(local);
        c.edit->setDataField(propriedade.fieldName());
        c.place->setVisible(true);
        c.label->setCaption(QStringLiteral("Propriedade"));
        break;
    default: break;
    }
    // Has the last word on the panels, whatever was set above: 0 hides both, 2 shows the property
    // edit, and any other index shows the delivery list.
    if (item == 0) {
        c.delivery->setVisible(false);
        c.place->setVisible(false);
    } else if (item == 2) {
        c.delivery->setVisible(false);
        c.place->setVisible(true);
    } else {
        c.delivery->setVisible(true);
        c.place->setVisible(false);
    }
    // The party's data is reloaded only for a row that is not closed, and not while
    // showingAddressKinds is set, so that merely displaying the kinds does not overwrite the
    // address.
    if (field("FECHADO").asInteger() == 0 && !showingAddressKinds)
        carregaDadosParte(parte);
    // Comes after the reload, because for a new place it blanks the address columns; in the
    // opposite order the loaded data would fill them again.
    configEditsEndereco(c.tab);
}

void TF_CteDetalhe::rdgTomadorEndTipoClick()
{
    // Index 1 is the delivery-place kind. In that case the address edits are not set here; that
    // follows from the group's change handler or from closing the combo.
    const bool local = rdgTomadorEndTipo->itemIndex() == 1;
    pnlLocalEntregaTOM->setVisible(local);
    pnlTomadorEndLocal->setVisible(!local);
    if (!local)
        configEditsEndereco(tbsTomador);
}

// Decides whether the party on this tab is getting a new delivery place, and opens or locks its
// CEP and number edits accordingly.
void TF_CteDetalhe::configEditsEndereco(ui::TabSheet* tab)
{
    int parte = -1;
    // The tab is the only clue to the party. A tab that belongs to none leaves parte at -1 and
    // nothing happens.
    for (int p = Remetente; p <= Tomador; ++p)
        if (partyControls(*this, p).tab == tab)
            parte = p;
    if (parte < 0)
        return;
    const AddressParty& a = kParty[parte];
    Controls c = partyControls(*this, parte);
    const auto col = [&](const char* suffix) -> db::Field& {
        return F_Cte.MainTable->fieldByName(QLatin1String(a.prefix) + QLatin1String(suffix));
    };
    const db::DatasetState state = F_Cte.MainTable->state();
    const bool editing = state == db::DatasetState::Edit || state == db::DatasetState::Insert;
    const db::Field& tipo = col("TIPO_ENDERECO");
    const bool kind1 = !emptyValue(tipo) && tipo.asInteger() == 1;
    // A delivery-place id has a meaning only for kind 1, so it is removed for the others, but not
    // from a row that is merely displayed.
    if (!kind1 && editing)
        clearColumn(col("ID_LOCAL_ENTREGA"));
    const db::Field& id = col("ID_ENTIDADE");
    // True when the entity has a relation of type 1. The filter already asks for that type, so the
    // answer is 1 or nothing, and nothing converts to 0.
    const bool cliente = !emptyValue(id)
                         && frame::BuscaValorCampo(QStringLiteral("talmo_ven.relacionamento_entidade"),
                                                   QStringLiteral("id_tipo_entidade"), QStringLiteral("id_entidade"),
                                                   QStringLiteral("id_tipo_entidade = 1"), id.value())
                                    .toInt()
                                == 1;
    // Four conditions must hold together: an open, non-empty list, its current row being code 0,
    // kind 1, and an entity with the type 1 relation. The list's current row decides here, not the
    // id stored in the CTe.
    const bool novoLocal = c.list->active() && !c.list->isEmpty()
                           && c.list->fieldByName(QStringLiteral("CODIGO")).asInteger() == 0 && kind1 && cliente;
    c.cepButton->setVisible(novoLocal);
    // Only number and CEP become writable; street, district, city and UF are filled from the CEP
    // by cepExit or cepButton.
    for (ui::DBEdit* e : {c.numero, c.cep}) {
        e->setReadOnly(!novoLocal);
        e->setColor(colour(novoLocal ? "clWhite" : "clMenu"));
        e->setFontColor(colour(novoLocal ? "clBlack" : "clNavy"));
        e->setFontBold(!novoLocal);
    }
    if (!novoLocal)
        return;
    // A new place starts from an empty address. Each call for a new place blanks these columns
    // again, so it belongs before the user's input and not after it.
    for (const char* suffix : {"CEP", "NUMERO", "CIDADE", "PAIS", a.street, "BAIRRO", "UF"})
        col(suffix).setAsString(QString());
}

// The five CloseUp handlers pass on the code of the row chosen in their own list; loockupClose
// then finds the party by the page in front.
void TF_CteDetalhe::DBLookupComboBox1CloseUp()
{
    loockupClose(Q_LocalEntregaREM->fieldByName(QStringLiteral("CODIGO")).asFloat());
}

void TF_CteDetalhe::DBLookupComboBox2CloseUp()
{
    loockupClose(Q_LocalEntregaDEST->fieldByName(QStringLiteral("CODIGO")).asFloat());
}

void TF_CteDetalhe::DBLookupComboBox3CloseUp()
{
    loockupClose(Q_LocalEntregaTOM->fieldByName(QStringLiteral("CODIGO")).asFloat());
}

void TF_CteDetalhe::DBLookupComboBox4CloseUp()
{
    loockupClose(Q_LocalEntregaREC->fieldByName(QStringLiteral("CODIGO")).asFloat());
}

void TF_CteDetalhe::DBLookupComboBox5CloseUp()
{
    loockupClose(Q_LocalEntregaEXP->fieldByName(QStringLiteral("CODIGO")).asFloat());
}

// Reacts to a place picked in a combo. For a stored place, say code 7, tipoEnderecoChange runs and
// can reload the party's address. Code 0 has no stored address to load, so only the edits are
// prepared. If the active page is not one of the party tabs, nothing happens.
void TF_CteDetalhe::loockupClose(double codigo)
{
    ui::TabSheet* ativa = pcPrincipal->activePage();
    for (int parte = Remetente; parte <= Tomador; ++parte) {
        if (partyControls(*this, parte).tab != ativa)
            continue;
        if (codigo != 0)
            tipoEnderecoChange(parte);
        else
            configEditsEndereco(ativa);
        return;
    }
}

// ---- place and property searches

void TF_CteDetalhe::pesquisaLocalPropriedade(int parte)
{
    const AddressParty& a = kParty[parte];
    const auto col = [&](const char* suffix) -> db::Field& {
        return F_Cte.MainTable->fieldByName(QLatin1String(a.prefix) + QLatin1String(suffix));
    };
    const db::Field& id = col("ID_ENTIDADE");
    // Both searches filter by the entity, so without an id there is nothing to offer, and the
    // message names the missing party.
    if (emptyValue(id) || id.asFloat() <= 0) {
        ui::messageDlg(
            QStringLiteral("ATENÇÃO: Informe um %1 para poder escolher o endereço!").arg(QString::fromUtf8(a.papel)),
            ui::mtInformation, ui::mbOK);
        return;
    }
    const db::Field& tipo = col("TIPO_ENDERECO");
    // An empty kind becomes -1, so it is not mistaken for kind 0.
    const int kind = emptyValue(tipo) ? -1 : tipo.asInteger();
    if (kind == 1)
        SQL = deliveryPlaceSearch(qint64(id.asFloat()));
    else if (kind == 2)
        SQL = propertySearch(qint64(id.asFloat()), parte);
    // The choice goes into the party's edit, which tipoEnderecoChange has bound to the column for
    // the current kind.
    F_Cte.btnPesquisa(SQL, partyControls(*this, parte).edit, true);
}

void TF_CteDetalhe::btnPesquisaRemetenteLocalPropriedadeClick() { pesquisaLocalPropriedade(Remetente); }
void TF_CteDetalhe::btnPesquisaDestinatarioLocalPropriedadeClick() { pesquisaLocalPropriedade(Destinatario); }
void TF_CteDetalhe::btnPesquisaTomadorLocalPropriedadeClick() { pesquisaLocalPropriedade(Tomador); }
void TF_CteDetalhe::SpeedButton1Click() { pesquisaLocalPropriedade(Recebedor); }
void TF_CteDetalhe::SpeedButton2Click() { pesquisaLocalPropriedade(Expedidor); }

void TF_CteDetalhe::localPropriedadeExit(int parte)
{
    ui::DBEdit* edit = partyControls(*this, parte).edit;
    // For kind 0 the edit has no data field, so that is tested before field() is asked. Leaving an
    // unbound or blank edit loads nothing.
    if (const db::Field* f = edit->dataField().isEmpty() ? nullptr : edit->field(); f && !emptyValue(*f))
        carregaDadosParte(parte);
}

void TF_CteDetalhe::edtRemetenteLocalPropriedadeExit() { localPropriedadeExit(Remetente); }
void TF_CteDetalhe::edtDestinatarioLocalPropriedadeExit() { localPropriedadeExit(Destinatario); }
void TF_CteDetalhe::edtTomadorLocalPropriedadeExit() { localPropriedadeExit(Tomador); }
void TF_CteDetalhe::edtRecebedorLocalPropriedadeExit() { localPropriedadeExit(Recebedor); }
void TF_CteDetalhe::DBEdit2Exit() { localPropriedadeExit(Expedidor); }

// ---- postal codes of a new place

namespace {

// Tells whether the new-place row is the current one for an address of kind 1. Unlike
// configEditsEndereco it does not ask about the type 1 relation; cepExit covers that through the
// read-only state of the edit.
bool newPlaceRow(const Controls& c, const db::Field& tipo)
{
    return !emptyValue(tipo) && tipo.asInteger() == 1 && c.list->active() && !c.list->isEmpty()
           && c.list->fieldByName(QStringLiteral("CODIGO")).asInteger() == 0;
}

} // namespace

// Looks up the CEP typed for a new place and fills in the address.
void TF_CteDetalhe::cepExit(int parte)
{
    const AddressParty& a = kParty[parte];
    Controls c = partyControls(*this, parte);
    const auto col = [&](const char* suffix) -> db::Field& {
        return F_Cte.MainTable->fieldByName(QLatin1String(a.prefix) + QLatin1String(suffix));
    };
    // The edit is writable only after configEditsEndereco has accepted a new place, so leaving a
    // locked edit must not touch the stored address.
    if (c.cep->readOnly() || !newPlaceRow(c, col("TIPO_ENDERECO")))
        return;
    // These start empty and are written below in any case. With a blank CEP no search runs, so
    // clearing the CEP also clears street, city, district and UF.
    QString cep, pais, uf, bairro, cidade, logradouro;
    double idCidade = 0;
    const QString typed = col("CEP").asString();
    if (!typed.trimmed().isEmpty())
        pesquisaCEP(typed, cep, idCidade, pais, uf, bairro, cidade, logradouro);
    // The CEP is written back as the search returned it, not as it was typed.
    col("CEP").setAsString(cep);
    col(a.street).setAsString(logradouro);
    col("CIDADE").setAsString(cidade);
    col("BAIRRO").setAsString(bairro);
    col("UF").setAsString(uf);
    // The number is not part of the search result, so it is the next thing to type.
    if (c.numero->canFocus())
        c.numero->setFocus();
}

void TF_CteDetalhe::cepButton(int parte)
{
    const AddressParty& a = kParty[parte];
    Controls c = partyControls(*this, parte);
    const auto col = [&](const char* suffix) -> db::Field& {
        return F_Cte.MainTable->fieldByName(QLatin1String(a.prefix) + QLatin1String(suffix));
    };
    // The row is checked again here, although the button is shown only for a new place, because
    // the list's current row may have moved since.
    if (!newPlaceRow(c, col("TIPO_ENDERECO")))
        return;
    QString cep, pais, uf, bairro, cidade, logradouro;
    double idCidade = 0;
    // Passes no typed CEP, unlike cepExit; the results are stored in the same columns, followed by
    // the same move to the number.
    pesquisaCEP(QString(), cep, idCidade, pais, uf, bairro, cidade, logradouro);
    col("CEP").setAsString(cep);
    col(a.street).setAsString(logradouro);
    col("CIDADE").setAsString(cidade);
    col("BAIRRO").setAsString(bairro);
    col("UF").setAsString(uf);
    if (c.numero->canFocus())
        c.numero->setFocus();
}

void TF_CteDetalhe::edtRemetenteCepExit() { cepExit(Remetente); }
void TF_CteDetalhe::edtDestinatarioCepExit() { cepExit(Destinatario); }
void TF_CteDetalhe::edtTomadorCepExit() { cepExit(Tomador); }
void TF_CteDetalhe::edtRecebedorCEPExit() { cepExit(Recebedor); }
void TF_CteDetalhe::edtExpedidorCEPExit() { cepExit(Expedidor); }
void TF_CteDetalhe::btnCEPClick() { cepButton(Remetente); }
void TF_CteDetalhe::btnCepDestClick() { cepButton(Destinatario); }
void TF_CteDetalhe::btnCepTomClick() { cepButton(Tomador); }
void TF_CteDetalhe::btnCepRecClick() { cepButton(Recebedor); }
void TF_CteDetalhe::btnCepExpClick() { cepButton(Expedidor); }

// ---- the recipient's different delivery location

void TF_CteDetalhe::buildPickupPlace()
{
    ui::TabSheet* box = tbsLocalEntregaDestinatario;
    db::DataSource* row = F_Cte.DS_MainTable;
    chkRetiradaDiferente = new ui::DBCheckBox(box, QStringLiteral("chkRetiradaDiferente"),
                                              QStringLiteral("Local Entrega Diferente Endereço Destinatário"));
    chkRetiradaDiferente->setDataSource(row);
    chkRetiradaDiferente->setDataField(QStringLiteral("RETIRADA_DIFERENTE"));
    // The column holds the text "1" or "0", and these two settings tie it to the tick.
    chkRetiradaDiferente->valueChecked = QStringLiteral("1");
    chkRetiradaDiferente->valueUnchecked = QStringLiteral("0");
    chkRetiradaDiferente->onClick = [this] { chkRetiradaDiferenteClick(); };
    // Leaving the box runs the same handler as clicking it, so the edits agree with the tick
    // either way.
    chkRetiradaDiferente->onExit = [this] { chkRetiradaDiferenteClick(); };
    box->addSpace();
    const auto edit = [&](const char* caption, const char* name, const char* column, int width) {
        // Skips the three-letter prefix of the edit's name: "edtRetiradaCnpj" gives
        // "lblRetiradaCnpj". Each name passed in therefore needs at least those three letters in
        // front.
        ui::Label* l = label(box, (QByteArray("lbl") + (name + 3)).constData(), caption);
        ui::DBEdit* e = shownEdit(box, name, row, column, width);
        e->setCharCase(ui::CharCase::Upper);
        l->setFocusControl(e);
        return e;
    };
    box->newRow();
    edtRetiradaCnpj = edit("CNPJ", "edtRetiradaCnpj", "RETIRADA_CNPJ", 140);
    edtRetiradaRazaoSocial = edit("Razão Social", "edtRetiradaRazaoSocial", "RETIRADA_RAZAO_SOCIAL", 380);
    box->addSpace();
    box->newRow();
    EdtRetiradaCEP = edit("CEP", "EdtRetiradaCEP", "RETIRADA_CEP", 85);
    EdtRetiradaCEP->setEditMask(QStringLiteral("99999\\-999;1;_"));
    sbPesquisaCEP = new ui::SpeedButton(box, QStringLiteral("sbPesquisaCEP"), QStringLiteral("..."));
    sbPesquisaCEP->setHint(QStringLiteral("Pesquisar CEP"));
    // Usable only once the box is ticked; chkRetiradaDiferenteClick switches it.
    sbPesquisaCEP->setEnabled(false);
    edtRetiradaEndereco = edit("Endereço", "edtRetiradaEndereco", "RETIRADA_ENDERECO", 260);
    edtRetiradaNumero = edit("Número", "edtRetiradaNumero", "RETIRADA_NUMERO", 60);
    box->addSpace();
    box->newRow();
    edtRetiradaBairro = edit("Bairro", "edtRetiradaBairro", "RETIRADA_BAIRRO", 180);
    edtRetiradaCidade = edit("Cidade", "edtRetiradaCidade", "RETIRADA_CIDADE", 200);
    edtRetiradaUf = edit("UF", "edtRetiradaUf", "RETIRADA_UF", 35);
    box->addSpace();
    sbPesquisaCEP->onClick = [this] { sbPesquisaCEPClick(); };
    EdtRetiradaCEP->onExit = [this] { EdtRetiradaCEPExit(); };
    pcDestinatario->onChange = [this] { pcDestinatarioChange(); };
}

// Brings the edits, the search button and, while editing, the columns in line with the tick. It
// can be run repeatedly, and is: on click, on exit and when the page is shown.
void TF_CteDetalhe::chkRetiradaDiferenteClick()
{
    if (!visible())
        return;
    const bool ticked = chkRetiradaDiferente->checked();
    if (ticked) {
        for (ui::DBEdit* e : {edtRetiradaCnpj, edtRetiradaRazaoSocial, edtRetiradaEndereco, edtRetiradaNumero,
                              edtRetiradaBairro, EdtRetiradaCEP}) {
            e->setReadOnly(false);
            e->setColor(colour("clWindow"));
        }
        // City and UF stay locked even when ticked, as they come from the CEP search together with
        // the city's IBGE code.
        for (ui::DBEdit* e : {edtRetiradaCidade, edtRetiradaUf}) {
            e->setReadOnly(true);
            e->setEnabled(false);
            e->setColor(colour("clMenu"));
        }
        sbPesquisaCEP->setEnabled(true);
        return;
    }
    const db::DatasetState state = F_Cte.MainTable->state();
    // Unticking discards the entries only while the row is being edited; for a displayed row just
    // the look of the edits changes.
    if (state == db::DatasetState::Edit || state == db::DatasetState::Insert)
        for (const char* column : {"RETIRADA_CNPJ", "RETIRADA_RAZAO_SOCIAL", "RETIRADA_ENDERECO", "RETIRADA_NUMERO",
                                   "RETIRADA_BAIRRO", "RETIRADA_CIDADE", "RETIRADA_UF"})
            clearColumn(field(column));
    for (ui::DBEdit* e : {edtRetiradaCnpj, edtRetiradaRazaoSocial, edtRetiradaEndereco, edtRetiradaNumero,
                          edtRetiradaBairro, edtRetiradaCidade, edtRetiradaUf, EdtRetiradaCEP}) {
        e->setReadOnly(true);
        e->setColor(colour("clMenu"));
    }
    sbPesquisaCEP->setEnabled(false);
}

void TF_CteDetalhe::pcDestinatarioChange()
{
    // Showing the page changes no tick, so the handler is run here to fit the edits to the current
    // row.
    if (pcDestinatario->activePage() == tbsLocalEntregaDestinatario)
        chkRetiradaDiferenteClick();
}

namespace {

// Copies the found address into the pickup columns. The caller says whether the CEP goes along:
// the search button passes true, because the CEP was chosen in the window, while the edit's exit
// passes false, because the column already has the typed one. The number is not touched.
void takePickupAddress(db::Dataset& row, const TDadosCEP& d, bool withCep)
{
    const auto set = [&](const char* column, const QString& v) {
        row.fieldByName(QLatin1String(column)).setAsString(v);
    };
    if (withCep)
        set("RETIRADA_CEP", d.CEP);
    set("RETIRADA_ENDERECO", d.Endereco);
    set("RETIRADA_BAIRRO", d.Bairro);
    set("RETIRADA_CIDADE", d.Municipio);
    set("RETIRADA_UF", d.UF);
    set("RETIRADA_CIDADE_COD_IBGE", d.CodigoMunicipio);
}

} // namespace

void TF_CteDetalhe::sbPesquisaCEPClick()
{
    if (!sbPesquisaCEP->enabled())
        return;
    const int resposta = F_CEP->Pesquisa();
    db::Dataset& row = *F_Cte.MainTable;
    // Unlike the edit's exit, the button puts a browsed row into edit, so that the address can be
    // written.
    if (row.state() != db::DatasetState::Edit && row.state() != db::DatasetState::Insert)
        row.edit();
    // This answer ends the search without a message and without touching the address.
    if (resposta == -2)
        return;
    // Of the remaining answers, 0 means that F_CEP->Dados is filled, -1 is reported as not found,
    // and any other number, such as 1, as a communication failure.
    if (resposta != 0) {
        ui::messageDlg(resposta == -1 ? QStringLiteral("CEP não encontrado!") : QStringLiteral("Falha na Comunicação!"),
                       ui::mtError, ui::mbOK);
        if (EdtRetiradaCEP->canFocus())
            EdtRetiradaCEP->setFocus();
        return;
    }
    takePickupAddress(row, F_CEP->Dados, true);
    if (edtRetiradaNumero->canFocus())
        edtRetiradaNumero->setFocus();
}

// The kit stores an empty masked CEP as null: the empty mask "-" and an empty CEP ask nothing.
void TF_CteDetalhe::EdtRetiradaCEPExit()
{
    db::Dataset& row = *F_Cte.MainTable;
    // Merely passing through the edit of a displayed row must neither query the CEP nor change the
    // row.
    if (row.state() != db::DatasetState::Edit && row.state() != db::DatasetState::Insert)
        return;
    const QString cep = field("RETIRADA_CEP").asString().trimmed();
    if (cep.isEmpty() || cep == QLatin1String("-"))
        return;
    const int resposta = F_CEP->Consulta(cep);
    if (resposta != 0) {
        // Here every nonzero answer is reported, with -1 as not found and the rest as a
        // communication failure.
        ui::messageDlg(resposta == -1 ? QStringLiteral("CEP não encontrado!") : QStringLiteral("Falha na Comunicação!"),
                       ui::mtError, ui::mbOK);
        if (EdtRetiradaCEP->canFocus())
            EdtRetiradaCEP->setFocus();
        // There is no return after it: the copy below is kept from running on a failed query only
        // by ui::abort() leaving the handler.
        ui::abort();
    }
    // F_CEP->Dados is read only after an answer of 0, so data from an earlier query is not taken
    // for this CEP.
    takePickupAddress(row, F_CEP->Dados, false);
    if (edtRetiradaNumero->canFocus())
        edtRetiradaNumero->setFocus();
}

} // namespace cte
