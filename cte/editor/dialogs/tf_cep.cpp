/*
 * Looks up postal codes through a remote service and copies each confirmed answer into the
 * database. The search button fills the memory table CDS from an address query. Pesquisa shows the
 * window modally and passes the CEP of the current row to Consulta, which can also be called on
 * its own. Consulta fills Dados from the service's answer, and SincronizaTabelas then reads Dados
 * to add a missing city and a missing CEP. Dados is the state these steps share, so it must be
 * complete before the tables are touched, and the city must come before the CEP that refers to it.
 */
#include "cte/editor/dialogs/tf_cep.h"
#include "cte/editor/ws_cep.h"
#include "frame/routines/database_routines.h"
#include "cte/editor/postal_code_settings.h"
#include "platform/db/data_source.h"
#include "platform/db/database.h"
#include "platform/db/mem_table.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/value_conversion.h"
#include "platform/ui/button.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/panel.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/spin_edit.h"
#include <stdexcept>

namespace cte {

// The constructor does not set this pointer; whoever creates the shared instance assigns it, and
// the destructor resets it.
TF_CEP* F_CEP = nullptr;

namespace {

// Used for the queries and for the savepoint in statement(), which must name the same database, or
// the savepoint would not cover the statements it is meant to undo.
const QString kDataBase = QStringLiteral("Data_Base");

// "99999999" → "99999-999": the hyphen before the sixth character.
QString comHifen(const QString& cep) { return cep.left(5) + QStringLiteral("-") + cep.mid(5); }

// One statement of the synchronisation: inside the caller's transaction under a savepoint of its own, so
// that a failure undoes that statement alone.
template <class Fn>
void statement(Fn&& fn)
{
    db::Savepoint savepoint(db::Database::byName(kDataBase).connection(), "tf_cep", db::Savepoint::When::InTransaction);
    fn();
    // Reached only when fn returns normally. An exception skips the release, and the savepoint
    // then goes out of scope unreleased, which undoes the statement while the exception travels on
    // to the caller.
    savepoint.release();
}

// The focus control is optional because a label is usually built before the edit it belongs to;
// the constructor links the two later.
ui::Label* rotulo(ui::Control* parent, const QString& name, const QString& caption, ui::Control* focus = nullptr)
{
    auto* label = new ui::Label(parent, name, caption);
    if (focus)
        label->setFocusControl(focus);
    return label;
}

ui::Edit* criterio(ui::Control* parent, const QString& name, int width)
{
    auto* edit = new ui::Edit(parent, name);
    edit->setCharCase(ui::CharCase::Upper);
    edit->setWidth(width);
    return edit;
}

} // namespace

TF_CEP::TF_CEP(ui::Form* owner)
    : ui::Form(owner, QStringLiteral("F_CEP"))
{
    setCaption(QStringLiteral("Pesquisa CEP"));
    setPosition(ui::Position::ScreenCenter);
    resize(700, 440);

    CDS = add(new db::MemTable(QStringLiteral("CDS")));
    DS = add(new db::DataSource(QStringLiteral("DS"), CDS));
    Q_Cidade = add(new db::Query(QStringLiteral("Q_Cidade"), kDataBase));
    Q_Cidade->setSql(QStringList{QStringLiteral("select id_cidade from talmo_fin.cidade"),
                                 QStringLiteral("where uf = :uf"), QStringLiteral("and descricao = :descricao")});
    Q_CEP = add(new db::Query(QStringLiteral("Q_CEP"), kDataBase));
    Q_CEP->setSql(QStringList{QStringLiteral("select cep from talmo_fin.cep"), QStringLiteral("where cep = :cep")});
    // Only defines the columns. The table stays closed until the first search, which is why
    // Pesquisa tests active() before reading a row.
    criaResultado();

    // Criteria: tab order UF, Município, Endereço, Bairro.
    pnlCriterios = new ui::Panel(this, QStringLiteral("pnlCriterios"));
    pnlCriterios->setAlign(ui::Align::Top);
    pnlCriterios->setBevelOuter(ui::Bevel::None);
    lblUf = rotulo(pnlCriterios, QStringLiteral("lblUf"), QStringLiteral("UF"));
    edtUf = criterio(pnlCriterios, QStringLiteral("edtUf"), 40);
    lblMunic = rotulo(pnlCriterios, QStringLiteral("lblMunic"), QStringLiteral("Município"));
    edtMunic = criterio(pnlCriterios, QStringLiteral("edtMunic"), 250);
    pnlCriterios->addSpace();
    pnlCriterios->newRow();
    lblEnd = rotulo(pnlCriterios, QStringLiteral("lblEnd"), QStringLiteral("Endereço"));
    edtEnd = criterio(pnlCriterios, QStringLiteral("edtEnd"), 300);
    lblBairro = rotulo(pnlCriterios, QStringLiteral("lblBairro"), QStringLiteral("Bairro"));
    edtBairro = criterio(pnlCriterios, QStringLiteral("edtBairro"), 200);
    pnlCriterios->addSpace();
    pnlCriterios->newRow();
    lblLimite = rotulo(pnlCriterios, QStringLiteral("lblLimite"), QStringLiteral("Limitar ao máximo"));
    spnLimite = new ui::SpinEdit(pnlCriterios, QStringLiteral("spnLimite"));
    // Starting value of the row limit that B_LocalizaClick sends with the address query.
    spnLimite->setValue(30);
    lblResultados = rotulo(pnlCriterios, QStringLiteral("lblResultados"), QStringLiteral("Resultados"));
    pnlCriterios->addSpace();
    B_Localiza = new ui::Button(pnlCriterios, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"));
    B_Localiza->setWidth(100);
    // The first edit of each row starts at the same place.
    for (ui::Label* first : {lblUf, lblEnd, lblLimite})
        first->setWidth(112);
    // The links are made here because each label was created before its edit, to keep the
    // left-to-right order of the row.
    lblUf->setFocusControl(edtUf);
    lblMunic->setFocusControl(edtMunic);
    lblEnd->setFocusControl(edtEnd);
    lblBairro->setFocusControl(edtBairro);
    lblLimite->setFocusControl(spnLimite);

    grdCEP = new ui::DBGrid(this, QStringLiteral("grdCEP"));
    grdCEP->setAlign(ui::Align::Client);
    // The grid is for choosing a row only; CDS is filled by the search and never edited by the
    // user.
    grdCEP->setReadOnly(true);
    grdCEP->setDataSource(DS);
    grdCEP->addColumn(QStringLiteral("Cep"), QStringLiteral("CEP"))->setWidth(80);
    grdCEP->addColumn(QStringLiteral("Endereco"), QStringLiteral("Endereco"))->setWidth(270);
    grdCEP->addColumn(QStringLiteral("Bairro"), QStringLiteral("Bairro"))->setWidth(140);
    grdCEP->addColumn(QStringLiteral("Municipio"), QStringLiteral("Municipio"))->setWidth(140);
    grdCEP->addColumn(QStringLiteral("Uf"), QStringLiteral("UF"))->setWidth(40);

    pnlBotoes = new ui::Panel(this, QStringLiteral("pnlBotoes"));
    pnlBotoes->setAlign(ui::Align::Bottom);
    pnlBotoes->setBevelOuter(ui::Bevel::None);
    pnlBotoes->addSpace();
    B_OK = new ui::Button(pnlBotoes, QStringLiteral("B_OK"), QStringLiteral("&OK"));
    // This result ends showModal, and Pesquisa goes on to the look-up only when it receives mrOk.
    B_OK->modalResult = ui::mrOk;
    B_OK->setWidth(90);
    B_Cancela = new ui::Button(pnlBotoes, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
    B_Cancela->modalResult = ui::mrCancel;
    B_Cancela->setWidth(90);

    PopupMenu1 = new ui::PopupMenu(this, QStringLiteral("PopupMenu1"));
    Localizar1 = new ui::MenuItem(PopupMenu1, QStringLiteral("Localizar1"), QStringLiteral("&Localizar"));
    Localizar1->setShortCut(ui::shortCut(ui::VK_F3));
    OK1 = new ui::MenuItem(PopupMenu1, QStringLiteral("OK1"), QStringLiteral("OK"));
    OK1->setShortCut(ui::shortCut(ui::VK_RETURN));
    Cancela1 = new ui::MenuItem(PopupMenu1, QStringLiteral("Cancela1"), QStringLiteral("Cancela"));
    Cancela1->setShortCut(ui::shortCut(ui::VK_ESCAPE));
    // The menu hangs on the grid, not on the criteria edits, and its items carry the shortcuts F3,
    // Return and Escape.
    grdCEP->setPopupMenu(PopupMenu1);

    B_Localiza->onClick = [this] { B_LocalizaClick(); };
    grdCEP->onDblClick = [this] { grdCEPDblClick(); };
    // The menu items go through click() of the buttons, so that keyboard and mouse take the same
    // path, including the modal result of OK and Cancela.
    Localizar1->onClick = [this] { B_Localiza->click(); };
    OK1->onClick = [this] { B_OK->click(); };
    Cancela1->onClick = [this] { B_Cancela->click(); };
}

TF_CEP::~TF_CEP()
{
    // Another instance may be the shared one, so the pointer is reset only when it refers to the
    // object being destroyed.
    if (F_CEP == this)
        F_CEP = nullptr;
}

// Rebuilds the column definitions from nothing. The table is closed first and is still closed on
// return, so a caller that wants to add rows must call createDataSet() afterwards. The old
// definitions are cleared because every search comes through here and would otherwise add the same
// fields again.
void TF_CEP::criaResultado()
{
    CDS->close();
    CDS->clearFieldDefs();
    CDS->addField(QStringLiteral("Cep"), db::FieldType::String, 20);
    CDS->addField(QStringLiteral("Uf"), db::FieldType::String, 20);
    CDS->addField(QStringLiteral("Endereco"), db::FieldType::String, 100);
    CDS->addField(QStringLiteral("Bairro"), db::FieldType::String, 100);
    CDS->addField(QStringLiteral("Municipio"), db::FieldType::String, 100);
}

// Assigning a fresh structure sets IDCidade to 0 and empties all the texts, so nothing of an
// earlier look-up mixes with the next one.
void TF_CEP::Inicializa() { Dados = TDadosCEP{}; }

int TF_CEP::Consulta(const QString& pCEP)
{
    // Checks the length and the place of the first hyphen, not that the other characters are
    // digits. This return comes before Inicializa, so Dados still holds the previous look-up and
    // callers must go by the return value.
    if (pCEP.size() != 9 || pCEP.indexOf(u'-') != 5)
        return -1;
    try {
        Inicializa();
        // The service is asked without the hyphen: "12345-678" gives "12345" + "678", that is
        // "12345678".
        const QString cep = pCEP.left(5) + pCEP.mid(6);
        const CepStructArray answer = GetIKVRCep()->ConsultaCep(
            PostalCodeServiceSettings::installation().hashAut, cep, informacaoCliente());
        // Dados has already been reset here, so a CEP that is not found leaves it empty.
        if (answer.empty())
            return -1;
        // Only the first entry is used, even if the service returns several.
        const CepStruct& first = answer.front();
        Dados.CodigoMunicipio = first.cod_munic;
        Dados.CEP = comHifen(first.cep);
        Dados.Endereco = first.endereco;
        Dados.UF = first.uf;
        Dados.Municipio = first.nome_munic;
        Dados.Bairro = first.bairro;
        // Runs last because it reads the fields filled above. If it throws, the result is 9
        // although Dados already holds the service's answer.
        SincronizaTabelas();
        return 0;
    } catch (...) {
        return 9;
    }
}

// Looks for the city by state and name, inserts it if missing, then does the same for the CEP. The
// city goes first because its id is stored in the CEP row. Exceptions are not caught here;
// Consulta turns them into 9.
void TF_CEP::SincronizaTabelas()
{
    bool cidadeExiste = false;
    statement([&] {
        Q_Cidade->close();
        Q_Cidade->paramByName(QStringLiteral("uf")).setAsString(Dados.UF);
        Q_Cidade->paramByName(QStringLiteral("descricao")).setAsString(Dados.Municipio);
        Q_Cidade->open();
        cidadeExiste = !Q_Cidade->isEmpty();
        if (cidadeExiste)
            Dados.IDCidade = Q_Cidade->fieldByName(QStringLiteral("ID_CIDADE")).asFloat();
        Q_Cidade->close();
    });
    if (!cidadeExiste) {
        // The id is drawn before the insert because it is needed twice: for the city row and later
        // for the CEP row.
        Dados.IDCidade = frame::ProximoValorSequencia(QStringLiteral("TALMO_FIN.SQ_CIDADE"));
        double codigoIbge = 0;
        // The municipality code arrives as text but is bound as a number. Converting it before the
        // insert means that an unusable code stops the work with no city row written.
        if (!db::parseNumber(Dados.CodigoMunicipio.trimmed(), codigoIbge))
            throw std::invalid_argument(
                QStringLiteral("'%1' não é um código de município válido").arg(Dados.CodigoMunicipio).toStdString());
        statement([&] {
            db::Query insert(QString(), kDataBase);
            insert.setSql(QStringList{
                QStringLiteral(
                    "insert into talmo_fin.cidade (id_cidade, codigo, descricao, uf, codigo_municipio_ibge)"),
                QStringLiteral("values (:id_cidade, :codigo, :descricao, :uf, :codigo_municipio_ibge)")});
            insert.paramByName(QStringLiteral("id_cidade")).setAsFloat(Dados.IDCidade);
            // A city added here gets the same number as id and as codigo.
            insert.paramByName(QStringLiteral("codigo")).setAsFloat(Dados.IDCidade);
            insert.paramByName(QStringLiteral("descricao")).setAsString(Dados.Municipio);
            insert.paramByName(QStringLiteral("uf")).setAsString(Dados.UF);
            insert.paramByName(QStringLiteral("codigo_municipio_ibge")).setAsFloat(codigoIbge);
            insert.execSql();
        });
    }

    bool cepExiste = false;
    statement([&] {
        Q_CEP->close();
        // The key is compared and stored with its hyphen, as comHifen wrote it into Dados.
        Q_CEP->paramByName(QStringLiteral("cep")).setAsString(Dados.CEP);
        Q_CEP->open();
        cepExiste = !Q_CEP->isEmpty();
        Q_CEP->close();
    });
    // A CEP already in the table is left as it stands; its street and district are not refreshed
    // from the service.
    if (cepExiste)
        return;
    statement([&] {
        db::Query insert(QString(), kDataBase);
        insert.setSql(QStringList{QStringLiteral("insert into talmo_fin.cep (cep, logradouro, codigo_cidade, bairro)"),
                                  QStringLiteral("values (:cep, :logradouro, :codigo_cidade, :bairro)")});
        insert.paramByName(QStringLiteral("cep")).setAsString(Dados.CEP);
        insert.paramByName(QStringLiteral("logradouro")).setAsString(Dados.Endereco);
        insert.paramByName(QStringLiteral("codigo_cidade")).setAsFloat(Dados.IDCidade);
        insert.paramByName(QStringLiteral("bairro")).setAsString(Dados.Bairro);
        insert.execSql();
    });
}

int TF_CEP::Pesquisa()
{
    if (showModal() != ui::mrOk)
        return -2;
    QString cep;
    // Without a search, or with one that found nothing, cep stays empty. Consulta then refuses it
    // for its length and returns -1.
    if (CDS->active() && !CDS->isEmpty())
        cep = CDS->fieldByName(QStringLiteral("Cep")).asString();
    return Consulta(cep);
}

void TF_CEP::B_LocalizaClick()
{
    // The service is called before the table is rebuilt, so an exception from it leaves the
    // earlier rows in the grid. Nothing catches it here, unlike in Consulta.
    const CepStructArray answer = GetIKVRCep()->ConsultaEndereco(
        PostalCodeServiceSettings::installation().hashAut, edtEnd->text(), edtBairro->text(), edtMunic->text(),
        edtUf->text(), spnLimite->value(), informacaoCliente());
    criaResultado();
    CDS->createDataSet();
    for (const CepStruct& c : answer) {
        CDS->insert();
        // The hyphen is needed beyond display: Pesquisa hands this text to Consulta, which rejects
        // a CEP without it.
        CDS->fieldByName(QStringLiteral("Cep")).setAsString(comHifen(c.cep));
        CDS->fieldByName(QStringLiteral("Endereco")).setAsString(c.endereco);
        CDS->fieldByName(QStringLiteral("Bairro")).setAsString(c.bairro);
        CDS->fieldByName(QStringLiteral("Municipio")).setAsString(c.nome_munic);
        CDS->fieldByName(QStringLiteral("Uf")).setAsString(c.uf);
        CDS->post();
    }
    grdCEP->setFocus();
}

// A double click counts as OK, so the window closes with mrOk and Pesquisa looks up the clicked
// row.
void TF_CEP::grdCEPDblClick() { B_OK->click(); }

} // namespace cte
