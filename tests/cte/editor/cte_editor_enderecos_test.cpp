// The parties' addresses in the CTe editor: address kinds, delivery places with the new place, place and
// property searches, the postal codes of a new place (tables or the fake postal-code service) and the
// recipient's different delivery location.
#include "cte/editor/dialogs/tf_cep.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/button.h"
#include "platform/ui/color_names.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/cte/editor/cte_editor_fixture.h"
#include "tests/peers/postal_code_service.h"
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace ui::testing;
using Mode = peers::PostalCodeService::Mode;

namespace {

using Editor = cte::TF_CteDetalhe;

// Entities of these tests: a customer related as type 1 (it may receive new places), one that is not.
constexpr int kCliente = 151, kCodCliente = 6151, kSemRelacao = 152, kCodSemRelacao = 6152;

// One party's controls and columns.
struct Party {
    const char* name;
    int parte;
    // The controls are held as pointers to members of the editor, so one table serves any editor
    // instance: ed.*p.tab is that party's tab in ed.
    ui::TabSheet* Editor::*tab;
    ui::DBEdit* Editor::*code;
    ui::DBRadioGroup* Editor::*group;
    // The panel with the list of delivery places, shown for address kind 1.
    ui::Panel* Editor::*delivery;
    ui::DBLookupComboBox* Editor::*combo;
    // The panel with the property edit, shown for address kind 2 and hidden for 0 and 1.
    ui::Panel* Editor::*place;
    ui::Label* Editor::*label;
    // Its binding follows the address kind: the property column for kind 2, the delivery place
    // column for kind 1, no column for kind 0.
    ui::DBEdit* Editor::*edit;
    ui::SpeedButton* Editor::*search;
    ui::DBEdit* Editor::*cep;
    ui::DBEdit* Editor::*numero;
    ui::SpeedButton* Editor::*cepButton;
    // The query behind the list of delivery places; besides the customer's places it holds an
    // entry "NOVO LOCAL ...".
    db::Query* Editor::*list;
    // Ends in an underscore, so col() can append a suffix directly: "REMETENTE_" and "CEP" give
    // REMETENTE_CEP.
    const char* prefix;
    // The street column's suffix, LOGRADOURO for sender, consignee and taker, ENDERECO for
    // dispatcher and receiver.
    const char* street;
    // The whole column name, since sender and taker end it in PROPRIEDADE_RURAL and the other
    // three in PROPRIEDADE.
    const char* propriedade;
    // The role as the messages write it, accents included, so it is read as UTF-8.
    const char* papel;
};

// The order counts: kRemetente and kDestinatario refer to entries 0 and 1, and a test below takes
// the taker as entry 4. A party inserted in between would shift them without a compile error.
const Party kParties[] = {
    {"remetente", Editor::Remetente, &Editor::tbsRementente, &Editor::edtRemetenteEntidade,
     &Editor::rgRementeTipoEndereco, &Editor::pnlLocalEntregaREM, &Editor::DBLookupComboBox1,
     &Editor::pnlRemetenteLocalPropriedade, &Editor::lblRemetenteLocalPropriedade,
     &Editor::edtRemetenteLocalPropriedade, &Editor::btnPesquisaRemetenteLocalPropriedade, &Editor::edtRemetenteCep,
     &Editor::edtRemetenteNumero, &Editor::btnCEP, &Editor::Q_LocalEntregaREM, "REMETENTE_", "LOGRADOURO",
     "REMETENTE_ID_PROPRIEDADE_RURAL", "Remetente"},
    {"destinatario", Editor::Destinatario, &Editor::tbsDestinatario, &Editor::edtDestinatarioEntidade,
     &Editor::rdgDestinatarioEndTipo, &Editor::pnlLocalEntregaDEST, &Editor::DBLookupComboBox2,
     &Editor::pnlDestinatarioLocalPropriedade, &Editor::lblDestinatarioLocalPropriedade,
     &Editor::edtDestinatarioLocalPropriedade, &Editor::btnPesquisaDestinatarioLocalPropriedade,
     &Editor::edtDestinatarioCep, &Editor::edtDestinatarioNumero, &Editor::btnCepDest, &Editor::Q_LocalEntregaDEST,
     "DESTINATARIO_", "LOGRADOURO", "DESTINATARIO_ID_PROPRIEDADE", "Destinatário"},
    {"expedidor", Editor::Expedidor, &Editor::tbsxpedidor, &Editor::edtExpedidorEntidade, &Editor::cxDBRadioGroup2,
     &Editor::pnlLocalEntregaEXP, &Editor::DBLookupComboBox5, &Editor::Panel10, &Editor::Label12, &Editor::DBEdit2,
     &Editor::SpeedButton2, &Editor::edtExpedidorCEP, &Editor::edtExpedidorNumero, &Editor::btnCepExp,
     &Editor::Q_LocalEntregaEXP, "EXPEDIDOR_", "ENDERECO", "EXPEDIDOR_ID_PROPRIEDADE", "Expedidor"},
    {"recebedor", Editor::Recebedor, &Editor::tbsRecebedor, &Editor::edtRecebedorEntidade, &Editor::rdgRecebedorEndTipo,
     &Editor::pnlLocalEntregaRecebedor, &Editor::DBLookupComboBox4, &Editor::pnlRecebedorLocalPropriedade,
     &Editor::lblRecebedorLocalPropriedade, &Editor::edtRecebedorLocalPropriedade, &Editor::SpeedButton1,
     &Editor::edtRecebedorCEP, &Editor::edtRecebedorNumero, &Editor::btnCepRec, &Editor::Q_LocalEntregaREC,
     "RECEBEDOR_", "ENDERECO", "RECEBEDOR_ID_PROPRIEDADE", "Recebedor"},
    {"tomador", Editor::Tomador, &Editor::tbsTomador, &Editor::edtTomadorEntidade, &Editor::rdgTomadorEndTipo,
     &Editor::pnlLocalEntregaTOM, &Editor::DBLookupComboBox3, &Editor::pnlTomadorEndLocal,
     &Editor::lblTomadorLocalPropriedade, &Editor::edtTomadorLocalPropriedade,
     &Editor::btnPesquisaTomadorLocalPropriedade, &Editor::edtTomadorCep, &Editor::edtTomadorNumero, &Editor::btnCepTom,
     &Editor::Q_LocalEntregaTOM, "TOMADOR_", "LOGRADOURO", "TOMADOR_ID_PROPRIEDADE_RURAL", "Tomador"},
};
const Party& kRemetente = kParties[0];
const Party& kDestinatario = kParties[1];

QColor colour(const char* name) { return ui::colorFromName(QLatin1String(name)); }

// Cities, the CEP and the entities are put in once for the suite. Relations, delivery places, the
// CEP setting and the fake service are renewed for each test, because other suites and the tests
// themselves change them.
class CteEditorEnderecosTest : public CteEditorTest {
public:
    static void SetUpTestSuite()
    {
        // Returns early when the suite's rows are already in, so that the fixed ids are not
        // inserted a second time.
        if (!firstSetUp<CteEditorEnderecosTest>())
            return;
        // The city of CEP 79823-000 has id 9531 and code 9577; the city whose code is 9531 is another one.
        tests::execSql(QStringLiteral(R"SQL(
INSERT INTO talmo_fin.cidade (id_cidade, codigo, descricao, uf, codigo_municipio_ibge)
VALUES (9531, 9577, 'DOURADOS ENDERECOS', 'MS', 5003702), (9577, 9531, 'CORUMBA ENDERECOS', 'MS', 5003207);
INSERT INTO talmo_fin.cep (cep, logradouro, codigo_cidade, bairro) VALUES ('79823-000', 'RUA DOS TESTES', 9531, 'JARDIM');
INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome, tipo_pessoa, cpf_cnpj, endereco, numero, bairro,
                                id_cidade, cidade, uf, cep, telefone, ativa)
VALUES (151, 6151, 'CLIENTE COM LOCAIS', 'J', '33.444.555/0001-01', 'RUA PRINCIPAL', '10', 'CENTRO', 1,
        'CAMPO GRANDE', 'MS', '79002-000', '6733330000', 1),
       (152, 6152, 'CLIENTE SEM RELACAO', 'J', '44.555.666/0001-02', 'RUA DO OUTRO', '20', 'CENTRO', 1,
        'CAMPO GRANDE', 'MS', '79002-010', NULL, 1);
INSERT INTO talmo_fin.cliente (codigo_cliente, id_entidade, codigo_empresa) VALUES (8151, 151, 1), (8152, 152, 1);
INSERT INTO talmo_ven.tipo_entidade (id_tipo_entidade, descricao) VALUES (1, 'CLIENTE'), (2, 'FORNECEDOR')
ON CONFLICT DO NOTHING;
)SQL"));
    }

protected:
    void SetUp() override
    {
        CteEditorTest::SetUp();
        // other suites empty the relations and the delivery places
        exec(QStringLiteral(R"SQL(
DELETE FROM talmo_ven.relacionamento_entidade WHERE id_entidade IN (151, 152);
INSERT INTO talmo_ven.relacionamento_entidade (id_relacionamento_entidade, id_entidade, id_tipo_entidade)
VALUES (91511, 151, 1), (91521, 152, 2);
DELETE FROM talmo_fin.local_entrega WHERE codigo_cliente IN (8151, 8152);
INSERT INTO talmo_fin.local_entrega (sequencial_local_entrega, codigo_cliente, codigo_local, cep, endereco, numero,
                                     bairro, cidade, uf, codigo_cidade, telefone)
VALUES (9151, 8151, 9151, '79002-200', 'RUA DO LOCAL UM', '100', 'AMAMBAI', 'CAMPO GRANDE', 'MS', 1, '6730000001'),
       (9152, 8151, 9152, '01001-001', 'RUA DO LOCAL DOIS', '200', 'SE', 'SAO PAULO', 'SP', 2, NULL);
INSERT INTO talmo_pec.propriedade_rural (id_propriedade_rural, id_entidade, descricao, cep, endereco, numero, bairro,
                                         id_cidade, cidade, uf, telefone)
VALUES (9161, 151, 'FAZENDA DOS TESTES', '79100-500', 'ESTRADA DA FAZENDA', 'S/N', 'ZONA RURAL', 1, 'CAMPO GRANDE',
        'MS', NULL) ON CONFLICT DO NOTHING;
)SQL"));
        // Tests start with the CEP looked up in the tables; those that want the service switch it
        // on themselves.
        setWebService(false);
        ASSERT_TRUE(dir.isValid());
        // Kept before the variable is overwritten, so TearDown can put it back for other suites in
        // the same process.
        previousSettings = qgetenv("CTE_INSTALLATION_SETTINGS");
        const QString settings = dir.filePath(QStringLiteral("installation.ini"));
        qputenv("CTE_INSTALLATION_SETTINGS", settings.toLocal8Bit());
        // Created before the settings are written, because the file needs the address the fake
        // listens on and its hash.
        fake = std::make_unique<peers::PostalCodeService>(QStringLiteral("hash-dos-enderecos"));
        fake->addCep({QStringLiteral("5002704"),
                      QStringLiteral("79002100"),
                      QStringLiteral("RUA DO SERVICO"),
                      QStringLiteral("MS"),
                      QStringLiteral("CAMPO GRANDE"),
                      QStringLiteral("CENTRO"),
                      {}});
        // A local QFile: it is closed at the end of SetUp, so the whole text is on disk before a
        // test opens an editor.
        QFile f(settings);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[TextScrambler]\nModulus=256\n\n[PostalCodeService]\nAddress=%1\nHashAut=%2\n"
                               "ConnectTimeout=2\nReplyTimeout=3\n")
                    .arg(fake->address(), fake->hash())
                    .toUtf8());
        // With no row for this CEP the tables cannot answer it, and the address has to come from
        // the service.
        exec(QStringLiteral("DELETE FROM talmo_fin.cep WHERE cep = '79002-100'"));
    }

    void TearDown() override
    {
        // The CTes are deleted before the delivery places, which they refer to by id.
        exec(QStringLiteral("DELETE FROM talmo.config_talmo; DELETE FROM talmo_fin.cep WHERE cep = '79002-100';"
                            "DELETE FROM talmo_fis.cte; DELETE FROM talmo_fin.local_entrega WHERE codigo_cliente IN "
                            "(8151, 8152)"));
        fake.reset();
        // qgetenv gives an empty value both for an unset and for an empty variable, and both are
        // restored as unset.
        if (previousSettings.isEmpty())
            qunsetenv("CTE_INSTALLATION_SETTINGS");
        else
            qputenv("CTE_INSTALLATION_SETTINGS", previousSettings);
        // The base class comes last, after this class has finished with the database and the fake.
        CteEditorTest::TearDown();
    }

    static void setWebService(bool on)
    {
        // Replaces the whole table, so there is one row and the latest call counts. A test calls
        // this with the editor already open, which works only because the setting is read at
        // lookup time.
        exec(QStringLiteral("DELETE FROM talmo.config_talmo;"
                            "INSERT INTO talmo.config_talmo (utiliza_webservice_cep) VALUES (%1);")
                 .arg(on ? 1 : 0));
    }

    // Shows the party's tab (the taker's with the role "Outros") and types its code.
    static void takeParty(Editor& ed, const Party& p, int code)
    {
        // The party's page is shown first, so that its edit can take the focus and the typing.
        selectPage(ed.*p.tab);
        // Skipped when the role is already chosen, so that a second call does not click the role
        // again.
        if (p.parte == Editor::Tomador && ed.rdgPapelTomador->itemIndex() != 4) {
            ed.rdgPapelTomador->findChildren<QRadioButton*>()[4]->click();
            processEvents();
        }
        // Typing and leaving runs the edit's own exit, so the party is looked up and loaded as it
        // is for a user.
        typeAndLeave(ed.*p.code, QString::number(code));
    }
    // The user picks an address kind.
    static void pickKind(Editor& ed, const Party& p, int item)
    {
        // A real button is clicked, so the group's click and change handlers run in their usual
        // order. Writing the column would not go through the click.
        const QList<QRadioButton*> buttons = (ed.*p.group)->findChildren<QRadioButton*>();
        // Guards the index below: 0 is the main address, 1 a delivery place, 2 a rural property. A
        // failed ASSERT leaves this helper only, not the calling test.
        ASSERT_EQ(buttons.size(), 3);
        buttons[item]->click();
        processEvents();
    }
    static db::Field& col(Editor& ed, const Party& p, const char* suffix)
    {
        // The joined name is a temporary that lives until the full expression ends, long enough
        // for field() to read it.
        return field(ed, (QByteArray(p.prefix) + suffix).constData());
    }
    // Seven columns joined by bars, so one comparison covers the whole address. An empty address
    // is therefore six bars with nothing between them.
    static QString address(Editor& ed, const Party& p)
    {
        QStringList out;
        for (const char* s : {"CEP", p.street, "NUMERO", "BAIRRO", "CIDADE", "UF", "PAIS"})
            out << col(ed, p, s).asString();
        return out.join(u'|');
    }
    // CEP, number and CEP button as the new-place rule leaves them: open or locked.
    static void expectNewPlaceInputs(Editor& ed, const Party& p, bool open)
    {
        // Colour and font follow the lock: open is white with regular black text, locked is the
        // menu colour with bold navy text.
        for (ui::DBEdit* e : {ed.*p.cep, ed.*p.numero}) {
            SCOPED_TRACE(e->objectName().toStdString());
            EXPECT_EQ(e->readOnly(), !open);
            EXPECT_EQ(e->color(), colour(open ? "clWhite" : "clMenu"));
            EXPECT_EQ(e->fontColor(), colour(open ? "clBlack" : "clNavy"));
            EXPECT_EQ(e->font().bold(), !open);
        }
        // The CEP search button is hidden, not just disabled, while the inputs are locked.
        EXPECT_EQ((ed.*p.cepButton)->visible(), open);
    }
    QString picture(const QString& name)
    {
        // Pictures normally go to the temporary directory and vanish with the fixture; with
        // CTE_TEST_PICTURES set they are kept in the directory it names.
        const QString kept = qEnvironmentVariable("CTE_TEST_PICTURES");
        if (!kept.isEmpty()) {
            QDir().mkpath(kept);
            return QDir(kept).filePath(name);
        }
        return dir.filePath(name);
    }

    QTemporaryDir dir;
    QByteArray previousSettings;
    // Made in SetUp and released in TearDown, so each test has its own request count and mode.
    std::unique_ptr<peers::PostalCodeService> fake;
};

// Picking a kind has to do several things at once: store the kind, empty the columns of the other
// kinds, bind the edit again, load the matching address and switch the panels.
TEST_F(CteEditorEnderecosTest, EachAddressKindSetsTheColumnsTheBindingTheLabelAndThePanels)
{
    const Party& p = kRemetente;
    struct Case {
        // Both the button's index and the value expected in TIPO_ENDERECO.
        int item;
        const char* boundTo; // "" unbound
        // Null for kind 0, where the panel with the label is hidden and its caption is not
        // checked.
        const char* label;
        bool delivery, place;
        const char* street; // of the address loaded for the kind
    };
    // Each kind differs from the one before it, so every click is a change. Kind 1 is reached once
    // from the property and once from the main address.
    const Case cases[] = {
        {2, "REMETENTE_ID_PROPRIEDADE_RURAL", "Propriedade", false, true, "ESTRADA DA FAZENDA"},
        {1, "REMETENTE_ID_LOCAL_ENTREGA", "Local", true, false, "RUA DO LOCAL UM"},
        {0, "", nullptr, false, false, "RUA PRINCIPAL"},
        {1, "REMETENTE_ID_LOCAL_ENTREGA", "Local", true, false, "RUA DO LOCAL UM"},
    };
    auto w = openRegister();
    novo(*w, [&](Editor& ed) {
        takeParty(ed, p, kCodCliente);
        EXPECT_EQ(address(ed, p), QStringLiteral("79002-000|RUA PRINCIPAL|10|CENTRO|CAMPO GRANDE|MS|BRASIL"));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.item);
            // a property and a place left from before
            field(ed, p.propriedade).setValue(9161);
            // Both ids are filled before each pick, so it shows which one the kind empties: kind 2
            // keeps 9161 and drops the place, kind 1 does the reverse, kind 0 drops both.
            col(ed, p, "ID_LOCAL_ENTREGA").setValue(9151);
            pickKind(ed, p, c.item);
            EXPECT_EQ(col(ed, p, "TIPO_ENDERECO").asInteger(), c.item);
            EXPECT_EQ(col(ed, p, "ID_LOCAL_ENTREGA").isNull(), c.item != 1);
            EXPECT_EQ(field(ed, p.propriedade).isNull(), c.item != 2);
            // For kind 0 the edit must be unbound, or text left in it could still reach the column
            // of an earlier kind.
            EXPECT_EQ((ed.*p.edit)->dataField().toUpper().toStdString(), c.boundTo);
            EXPECT_EQ(col(ed, p, "LOGRADOURO").asString().toStdString(), c.street);
            if (c.label) {
                EXPECT_EQ((ed.*p.label)->caption(), QString::fromUtf8(c.label));
            }
            EXPECT_EQ((ed.*p.delivery)->visible(), c.delivery);
            EXPECT_EQ((ed.*p.place)->visible(), c.place);
            if (c.item == 0) {
                EXPECT_EQ(address(ed, p), QStringLiteral("79002-000|RUA PRINCIPAL|10|CENTRO|CAMPO GRANDE|MS|BRASIL"));
            }
        }
        // a property typed under kind 2 becomes the address
        pickKind(ed, p, 2);
        // The last case emptied the property, so kind 2 has none to load and the main address
        // stands until one is typed.
        EXPECT_EQ(col(ed, p, "LOGRADOURO").asString().toStdString(), "RUA PRINCIPAL");
        typeAndLeave(ed.*p.edit, QStringLiteral("9161"));
        EXPECT_EQ(field(ed, p.propriedade).asInteger(), 9161);
        EXPECT_EQ(col(ed, p, "LOGRADOURO").asString().toStdString(), "ESTRADA DA FAZENDA");
        closeEditor(ed);
    });
}

// The same rule over all five parties, whose controls and column names differ. A control wired to
// another party's column would show up here.
TEST_F(CteEditorEnderecosTest, RuralPropertyOnEveryPartyShowsThePropertyEditBoundToItsColumn)
{
    auto w = openRegister();
    novo(*w, [&](Editor& ed) {
        for (const Party& p : kParties) {
            SCOPED_TRACE(p.name);
            takeParty(ed, p, kCodCliente);
            // A place is put in first, so the null below shows that picking the property kind
            // removed it.
            col(ed, p, "ID_LOCAL_ENTREGA").setValue(9151);
            pickKind(ed, p, 2);
            EXPECT_EQ(col(ed, p, "TIPO_ENDERECO").asInteger(), 2);
            EXPECT_TRUE(col(ed, p, "ID_LOCAL_ENTREGA").isNull());
            EXPECT_EQ((ed.*p.edit)->dataField().toUpper().toStdString(), p.propriedade);
            EXPECT_EQ((ed.*p.label)->caption(), QStringLiteral("Propriedade"));
            EXPECT_FALSE((ed.*p.delivery)->visible());
            EXPECT_TRUE((ed.*p.place)->visible());
            typeAndLeave(ed.*p.edit, QStringLiteral("9161"));
            // Goes through p.street, because dispatcher and receiver keep the street in ENDERECO.
            EXPECT_EQ(col(ed, p, p.street).asString(), QStringLiteral("ESTRADA DA FAZENDA"));
        }
        // the taker's group runs its click before its change: "Principal" ends with both panels hidden
        const Party& tomador = kParties[4];
        pickKind(ed, tomador, 0);
        EXPECT_FALSE(ed.pnlLocalEntregaTOM->visible());
        EXPECT_FALSE(ed.pnlTomadorEndLocal->visible());
        closeEditor(ed);
    });
}

// The list must stand on the stored place when the window opens, or the new-place rule empties the address.
TEST_F(CteEditorEnderecosTest, AStoredPlaceOpensWithItsAddressAndTheListOnItsRowAnEmptyKindStaysEmpty)
{
    // The stored place is 9152, the second of the two, so a list that merely stood on its first
    // place would fail the check on CODIGO.
    addCte(9801, {{QStringLiteral("destinatario_id_entidade"), QString::number(kCliente)},
                  {QStringLiteral("destinatario_tipo_endereco"), QStringLiteral("1")},
                  {QStringLiteral("destinatario_id_local_entrega"), QStringLiteral("9152")},
                  {QStringLiteral("destinatario_logradouro"), QStringLiteral("'RUA DO LOCAL DOIS'")},
                  {QStringLiteral("destinatario_cep"), QStringLiteral("'01001-001'")}});
    addCte(9802, {{QStringLiteral("fechado"), QStringLiteral("1")},
                  {QStringLiteral("expedidor_tipo_endereco"), QStringLiteral("NULL")}});
    auto w = openRegister();
    altera(*w, 9801, [&](Editor& ed) {
        const Party& p = kDestinatario;
        EXPECT_EQ(col(ed, p, "ID_LOCAL_ENTREGA").asInteger(), 9152);
        EXPECT_EQ(col(ed, p, "LOGRADOURO").asString(), QStringLiteral("RUA DO LOCAL DOIS"));
        EXPECT_EQ(col(ed, p, "CEP").asString(), QStringLiteral("01001-001"));
        // The list's own position is checked as well as the CTe's column, since the new-place rule
        // goes by the row the list stands on.
        EXPECT_EQ(ed.Q_LocalEntregaDEST->fieldByName(QStringLiteral("CODIGO")).asInteger(), 9152);
        // The customer's two places and the "NOVO LOCAL ..." entry.
        EXPECT_EQ(ed.Q_LocalEntregaDEST->recordCount(), 3);
        EXPECT_EQ(ed.DBLookupComboBox2->text(), QStringLiteral("SAO PAULO"));
        EXPECT_TRUE(ed.pnlLocalEntregaDEST->visible());
        // An existing place is not typed over, so CEP and number are locked.
        expectNewPlaceInputs(ed, p, false);
        closeEditor(ed);
    });
    altera(*w, 9802, [&](Editor& ed) {
        // A null kind stays null; showing the CTe must not turn it into 0, the main address.
        EXPECT_TRUE(field(ed, "EXPEDIDOR_TIPO_ENDERECO").isNull());
        EXPECT_EQ(ed.cxDBRadioGroup2->itemIndex(), -1);
        // With no kind chosen the delivery panel is visible and the property panel hidden, as for
        // kind 1.
        EXPECT_TRUE(ed.pnlLocalEntregaEXP->visible());
        EXPECT_FALSE(ed.Panel10->visible());
        closeEditor(ed);
    });
}

// "NOVO LOCAL ..." unlocks CEP and number and empties the address only when the entity is related
// as type 1. Entity 152 is a customer too, but its relation is type 2, so its address stays and
// the inputs remain locked.
TEST_F(CteEditorEnderecosTest, NewPlaceOpensCepAndNumberOnlyForAPartyRelatedAsCustomer)
{
    const Party& p = kDestinatario;
    auto w = openRegister();
    novo(*w, [&](Editor& ed) {
        // without the relation: locked, the address kept
        takeParty(ed, p, kCodSemRelacao);
        pickKind(ed, p, 1);
        // Customer 8152 has no places, so the list stands on the new-place entry; the lock below
        // therefore comes from the missing relation and not from a chosen place.
        EXPECT_EQ(ed.Q_LocalEntregaDEST->fieldByName(QStringLiteral("CIDADE")).asString(),
                  QStringLiteral("NOVO LOCAL ..."));
        expectNewPlaceInputs(ed, p, false);
        EXPECT_EQ(col(ed, p, "LOGRADOURO").asString(), QStringLiteral("RUA DO OUTRO"));

        // with it: open, white, black regular, the seven columns empty
        takeParty(ed, p, kCodCliente);
        pickKind(ed, p, 1);
        expectNewPlaceInputs(ed, p, true);
        EXPECT_EQ(address(ed, p), QStringLiteral("||||||"));

        // the user picks a place: its address, locked; then "NOVO LOCAL ...": open and empty again
        pickEntry(ed.DBLookupComboBox2, QStringLiteral("CAMPO GRANDE"));
        EXPECT_EQ(col(ed, p, "ID_LOCAL_ENTREGA").asInteger(), 9151);
        EXPECT_EQ(col(ed, p, "LOGRADOURO").asString(), QStringLiteral("RUA DO LOCAL UM"));
        EXPECT_EQ(col(ed, p, "CEP").asString(), QStringLiteral("79002-200"));
        expectNewPlaceInputs(ed, p, false);
        pickEntry(ed.DBLookupComboBox2, QStringLiteral("NOVO LOCAL ..."));
        expectNewPlaceInputs(ed, p, true);
        EXPECT_EQ(address(ed, p), QStringLiteral("||||||"));

        // Checks that the page draws something; the picture itself is not compared.
        EXPECT_FALSE(isBlank(grab(ed.tbsDestinatario, picture(QStringLiteral("cte_editor_novo_local.png")))));

        // the sender likewise, whose address is otherwise typed over
        takeParty(ed, kRemetente, kCodCliente);
        pickKind(ed, kRemetente, 1);
        expectNewPlaceInputs(ed, kRemetente, true);
        EXPECT_EQ(address(ed, kRemetente), QStringLiteral("||||||"));
        EXPECT_FALSE(isBlank(grab(ed.tbsRementente, picture(QStringLiteral("cte_editor_remetente_novo_local.png")))));
        closeEditor(ed);
    });
}

TEST_F(CteEditorEnderecosTest, TheCepOfANewPlaceFromTheTablesOrThePostalCodeService)
{
    const Party& p = kDestinatario;
    struct Case {
        const char* name;
        bool service;
        Mode mode;
        // Typed without the hyphen; the column is expected with it, as in 79823-000.
        const char* cep; // typed, digits only
        const char* message;
        const char* kind;    // "w" warning, "e" error
        // The number is empty in each case, since a CEP lookup does not supply one.
        const char* address; // CEP|street|number|district|city|UF|country after the exit
    };
    // The order matters. The third case leaves CENTRO, CAMPO GRANDE and MS in the columns, and the
    // two failures after it are expected to leave them there. The last one uses a CEP that the
    // tables do know, so the error also shows that a service failure does not fall back to them.
    const Case cases[] = {
        {"tables, known", false, Mode::Inline, "79823000", nullptr, nullptr,
         "79823-000|RUA DOS TESTES||JARDIM|DOURADOS ENDERECOS|MS|"},
        {"tables, unknown", false, Mode::Inline, "79999999", "CEP Inválido!!", "w", "||||||"},
        {"service, known", true, Mode::Inline, "79002100", nullptr, nullptr,
         "79002-100|RUA DO SERVICO||CENTRO|CAMPO GRANDE|MS|"},
        // the service's failures leave the columns as the case before left them
        {"service, unknown", true, Mode::Inline, "01001999", "CEP não encontrado!", "e",
         "01001-999|ANTES||CENTRO|CAMPO GRANDE|MS|"},
        {"service down", true, Mode::Fault, "79823000", "Falha na Comunicação!", "e",
         "79823-000|ANTES||CENTRO|CAMPO GRANDE|MS|"},
    };
    auto w = openRegister();
    novo(*w, [&](Editor& ed) {
        takeParty(ed, p, kCodCliente);
        pickKind(ed, p, 1);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            setWebService(c.service);
            fake->setMode(c.mode);
            // Counted anew for each case, so the check below sees only this case's requests.
            fake->clearRequests();
            // Removed before each case, so the known CEP cannot be answered from a row in the
            // tables.
            exec(QStringLiteral("DELETE FROM talmo_fin.cep WHERE cep = '79002-100'"));
            // ANTES marks the street: a found CEP replaces it, an unknown one in the tables
            // empties it, and a failure of the service leaves it.
            col(ed, p, "LOGRADOURO").setAsString(QStringLiteral("ANTES"));
            session->dialogs.clear();
            typeText(ed.*p.cep, QLatin1String(c.cep));
            if (c.message) {
                // Queued before the edit is left, because the message appears during that exit.
                session->dialogs.answer(ui::mrOk, QString::fromUtf8(c.message));
                leave();
                ASSERT_EQ(session->dialogs.shown().size(), 1u);
                EXPECT_EQ(session->dialogs.shown().back().kind, *c.kind == 'w' ? ui::mtWarning : ui::mtError);
            } else {
                leave();
                EXPECT_TRUE(session->dialogs.shown().empty());
                // After a successful lookup the number is what the user still has to give, so the
                // focus goes there.
                EXPECT_TRUE((ed.*p.numero)->focused());
            }
            EXPECT_EQ(address(ed, p).toStdString(), c.address);
            // One request when the setting asks for the service and none when it asks for the
            // tables, even if the tables do not know the CEP.
            EXPECT_EQ(fake->requestCount(), c.service ? 1 : 0);
        }

        // a cancelled CEP search empties the five columns
        setWebService(true);
        fake->setMode(Mode::Inline);
        // The number is not among the five columns a cancelled search empties, which are CEP,
        // street, district, city and state; 77 has to survive.
        col(ed, p, "NUMERO").setAsString(QStringLiteral("77"));
        // The handler is registered before the click, which does not return until the modal form
        // is closed.
        session->modal.once(QStringLiteral("F_CEP"),
                            [](ui::Form& f) { click(static_cast<cte::TF_CEP&>(f).B_Cancela); });
        click(ed.btnCepDest);
        // Nothing pending means the form really opened and was cancelled; without it the empty
        // columns could have another cause.
        EXPECT_EQ(session->modal.pending(), 0);
        EXPECT_EQ(address(ed, p), QStringLiteral("||77||||"));
        closeEditor(ed);
    });
}

// The register's save looks the new place's CEP up as the editor does: with the setting, through TF_CEP.
TEST_F(CteEditorEnderecosTest, TheSaveRegistersANewPlaceWithTheCityThePostalCodeServiceGives)
{
    // The save's message is this text followed by the reason, so the failing case expects two
    // messages: the service's own and this one.
    const QString prefix = QStringLiteral("Não foi possivel cadastrar o novo endereço de entrega do Destinatário. "
                                          "Segue abaixo o erro retornado:\r");
    struct Case {
        const char* name;
        const char* cep;
        QStringList messages;
        const char* stored; // the place's client/city/CEP/street, "" for none
    };
    // A place is registered only when the CEP leads to a city. In the known case the city is code
    // 1, found through the service, while the street stays the typed RUA NOVA and not the
    // service's RUA DO SERVICO.
    const Case cases[] = {
        {"known", "79002-100", {}, "8151/1/79002-100/RUA NOVA"},
        {"unknown",
         "01001-999",
         {QStringLiteral("CEP não encontrado!"),
          prefix + QStringLiteral("Não foi encontrada nenhuma cidade cadastrada com o cep informado.")},
         ""},
    };
    setWebService(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second case adds CTe 9804 again, so the first one's has to go.
        exec(QStringLiteral("DELETE FROM talmo_fis.cte"));
        addCte(9804, {{QStringLiteral("destinatario_id_entidade"), QString::number(kCliente)}});
        auto w = openRegister();
        session->dialogs.clear();
        // One answer for each expected message, queued before the save that shows them.
        for (int i = 0; i < c.messages.size(); ++i)
            session->dialogs.answer(ui::mrOk);
        altera(*w, 9804, [&](Editor& ed) {
            // Kind 1 without a place id is what makes the save register a new place. The columns
            // are written directly, so no exit handler looks the CEP up before the save does.
            field(ed, "DESTINATARIO_TIPO_ENDERECO").setValue(1);
            field(ed, "DESTINATARIO_CEP").setAsString(QLatin1String(c.cep));
            field(ed, "DESTINATARIO_LOGRADOURO").setAsString(QStringLiteral("RUA NOVA"));
            field(ed, "DESTINATARIO_NUMERO").setAsString(QStringLiteral("15"));
            field(ed, "DESTINATARIO_CIDADE").setAsString(QStringLiteral("CAMPO GRANDE"));
            field(ed, "DESTINATARIO_UF").setAsString(QStringLiteral("MS"));
            click(ed.B_Grava);
        });
        EXPECT_EQ(session->dialogs.messages(), c.messages);
        // The CTe is stored in both cases: failing to register the place does not undo the save.
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fis.cte WHERE id_cte = 9804")), QStringLiteral("1"));
        // The join starts from the CTe's link, so a place that was registered but not linked would
        // not count. Without a link there is no row, and the expected text is empty.
        EXPECT_EQ(value(QStringLiteral("SELECT l.codigo_cliente || '/' || l.codigo_cidade || '/' || l.cep || '/' || "
                                       "l.endereco FROM talmo_fin.local_entrega l JOIN talmo_fis.cte c ON "
                                       "c.destinatario_id_local_entrega = l.sequencial_local_entrega"))
                      .toStdString(),
                  c.stored);
    }
}

TEST_F(CteEditorEnderecosTest, APlaceOrPropertySearchNeedsThePartyAndListsItsPlacesOrProperties)
{
    auto w = openRegister();
    novo(*w, [&](Editor& ed) {
        for (const Party& p : kParties) {
            SCOPED_TRACE(p.name);
            // Each party is emptied in turn; the search then has no entity to list addresses for
            // and has to stop at a message naming the role.
            col(ed, p, "ID_ENTIDADE").clear();
            session->dialogs.clear();
            session->dialogs.answer(ui::mrOk);
            (ed.*p.search)->click();
            // The whole list is compared, so a second message would fail the test too.
            EXPECT_EQ(session->dialogs.messages(),
                      QStringList{QStringLiteral("ATENÇÃO: Informe um %1 para poder escolher o endereço!")
                                      .arg(QString::fromUtf8(p.papel))});
        }
        // with the party: the places of its customer, then the properties of the entity; the pick is loaded
        const Party& p = kRemetente;
        takeParty(ed, p, kCodCliente);
        pickKind(ed, p, 2);
        QStringList captions;
        // Set up before F3 is pressed, because the search form runs modally. The column names are
        // copied out while the form is still open.
        session->modal.once<frame::TF_PesquisaGlobal5>([&](frame::TF_PesquisaGlobal5& s) {
            for (int i = 0; i < s.Query->fieldCount(); ++i)
                captions << s.Query->field(i).fieldName();
            // Entity 151 has the single property 9161, so one row shows that the search is limited
            // to the party.
            EXPECT_EQ(s.Query->recordCount(), 1);
            s.B_OKClick();
        });
        focus(ed.*p.edit);
        // F3 in the edit opens the same search as the button; kind 2 makes it list properties.
        pressKey(ui::VK_F3, 0, ed.*p.edit);
        EXPECT_EQ(session->modal.pending(), 0);
        EXPECT_EQ(captions,
                  (QStringList{QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Cep"),
                               QStringLiteral("Endereço"), QStringLiteral("Bairro"), QStringLiteral("telefone")}));
        // Accepting the row does what typing the id would: the column is set and the property's
        // address is loaded.
        EXPECT_EQ(field(ed, p.propriedade).asInteger(), 9161);
        EXPECT_EQ(col(ed, p, "LOGRADOURO").asString(), QStringLiteral("ESTRADA DA FAZENDA"));
        closeEditor(ed);
    });
}

TEST_F(CteEditorEnderecosTest, PickupPlaceFollowsItsBoxAndItsCepAlwaysAsksThePostalCodeService)
{
    addCte(9803, {{QStringLiteral("retirada_diferente"), QStringLiteral("1")},
                  {QStringLiteral("retirada_cnpj"), QStringLiteral("'24567890000267'")},
                  {QStringLiteral("retirada_razao_social"), QStringLiteral("'ARMAZEM'")},
                  {QStringLiteral("retirada_endereco"), QStringLiteral("'RUA A'")},
                  {QStringLiteral("retirada_numero"), QStringLiteral("'5'")},
                  {QStringLiteral("retirada_bairro"), QStringLiteral("'VILA'")},
                  {QStringLiteral("retirada_cidade"), QStringLiteral("'DOURADOS'")},
                  {QStringLiteral("retirada_uf"), QStringLiteral("'MS'")},
                  {QStringLiteral("retirada_cep"), QStringLiteral("'79800-000'")},
                  {QStringLiteral("retirada_cidade_cod_ibge"), QStringLiteral("'5003702'")}});
    // The setting says tables, so a request reaching the fake shows that this CEP ignores it.
    setWebService(false);
    const auto pickup = [](Editor& ed) {
        QStringList out;
        for (const char* f :
             {"RETIRADA_CNPJ", "RETIRADA_RAZAO_SOCIAL", "RETIRADA_ENDERECO", "RETIRADA_NUMERO", "RETIRADA_BAIRRO",
              "RETIRADA_CIDADE", "RETIRADA_UF", "RETIRADA_CEP", "RETIRADA_CIDADE_COD_IBGE"})
            out << field(ed, f).asString();
        return out.join(u'|');
    };
    auto w = openRegister();
    altera(*w, 9803, [&](Editor& ed) {
        selectPage(ed.tbsDestinatario);
        // The box is ticked in the stored CTe, yet the edits open up only when their own page is
        // entered.
        EXPECT_TRUE(ed.edtRetiradaCnpj->readOnly()); // as built, before the tab is entered
        selectPage(ed.tbsLocalEntregaDestinatario);
        for (ui::DBEdit* e : {ed.edtRetiradaCnpj, ed.edtRetiradaRazaoSocial, ed.edtRetiradaEndereco,
                              ed.edtRetiradaNumero, ed.edtRetiradaBairro, ed.EdtRetiradaCEP}) {
            SCOPED_TRACE(e->objectName().toStdString());
            EXPECT_FALSE(e->readOnly());
            EXPECT_EQ(e->color(), colour("clWindow"));
        }
        // City and state are filled by the CEP lookup and stay closed to typing even while the box
        // is ticked.
        for (ui::DBEdit* e : {ed.edtRetiradaCidade, ed.edtRetiradaUf}) {
            EXPECT_TRUE(e->readOnly());
            EXPECT_FALSE(e->enabled());
        }
        EXPECT_TRUE(ed.sbPesquisaCEP->enabled());
        EXPECT_FALSE(isBlank(grab(ed.tbsDestinatario, picture(QStringLiteral("cte_editor_retirada.png")))));

        // its CEP goes to the service although the setting says tables; an empty CEP asks nothing
        typeText(ed.EdtRetiradaCEP, QStringLiteral("79002100"));
        leave();
        EXPECT_EQ(fake->requestCount(), 1);
        // The lookup replaces street, district, city, state, CEP and IBGE code. CNPJ, name and
        // number 5 stay as stored, and the code changes from 5003702 to the service's 5002704.
        EXPECT_EQ(pickup(ed),
                  QStringLiteral("24567890000267|ARMAZEM|RUA DO SERVICO|5|CENTRO|CAMPO GRANDE|MS|79002-100|5002704"));
        EXPECT_TRUE(ed.edtRetiradaNumero->focused());
        typeText(ed.EdtRetiradaCEP, QString());
        leave();
        EXPECT_TRUE(field(ed, "RETIRADA_CEP").isNull());
        // Still one request: an empty CEP is accepted without asking the service.
        EXPECT_EQ(fake->requestCount(), 1);
        // Put back so that the next step can show the CEP surviving the untick.
        field(ed, "RETIRADA_CEP").setAsString(QStringLiteral("79002-100"));

        // unticked: name and address cleared, CEP and IBGE code kept, everything locked
        click(ed.chkRetiradaDiferente);
        EXPECT_EQ(field(ed, "RETIRADA_DIFERENTE").asInteger(), 0);
        // Seven empty values, then the CEP and the IBGE code, which the untick does not clear.
        EXPECT_EQ(pickup(ed), QStringLiteral("|||||||79002-100|5002704"));
        // Now all eight edits are locked, including city and state, which were closed before.
        for (ui::DBEdit* e :
             {ed.edtRetiradaCnpj, ed.edtRetiradaRazaoSocial, ed.edtRetiradaEndereco, ed.edtRetiradaNumero,
              ed.edtRetiradaBairro, ed.edtRetiradaCidade, ed.edtRetiradaUf, ed.EdtRetiradaCEP}) {
            SCOPED_TRACE(e->objectName().toStdString());
            EXPECT_TRUE(e->readOnly());
            EXPECT_EQ(e->color(), colour("clMenu"));
        }
        EXPECT_FALSE(ed.sbPesquisaCEP->enabled());
        closeEditor(ed);
    });
}

} // namespace
