// The item editor's party address, party and service-type groups: the set-up from the CTe and the party,
// the address type, property, party code and CEP (own tables and the postal-code service), the rows, and
// a letter of them applied to the CTe.
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte.h"
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte_item.h"
#include "cte/editor/dialogs/tf_cep.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/button.h"
#include "platform/ui/calc_edit.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/placed_panel.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/cte/correction/cce_fixture.h"
#include "tests/peers/postal_code_service.h"
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <functional>

namespace {

using Editor = cte::TF_CartaCorrecaoEletronicaDetalheCTe;
using Item = cte::TF_CartaCorrecaoEletronicaDetalheCTeItem;
using namespace ui::testing;

constexpr int kCte = 9570;

// The test data make mix-ups between ids and codes visible. City 7001 has code 9001 and city 9001
// has code 7001, so a lookup by the wrong column finds CORUMBA instead of DOURADOS; party 121 has
// code 7121. The postal-code service is off until ligaServico turns it on. A typical test writes
// the CTe, picks a group in the item editor, acts, saves with grava and reads the resulting rows
// through linhas.
class CceItemEnderecoTest : public CceTest {
protected:
    void SetUp() override
    {
        CceTest::SetUp();
        // the demo's catalogue of these groups
        QFile demo(QStringLiteral(CTE_SOURCE_DIR "/database/demo/058_cte_cce_partes.sql"));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // the catalogue.
        ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
        exec(QString::fromUtf8(demo.readAll()));
        // cities whose code is another city's id; parties whose codes are not their ids
        exec(QStringLiteral(R"SQL(
INSERT INTO talmo_fin.cidade (id_cidade, codigo, descricao, uf, codigo_municipio_ibge)
VALUES (7001, 9001, 'DOURADOS', 'MS', 5003702), (9001, 7001, 'CORUMBA', 'MS', 5003207);
DELETE FROM talmo_fin.cep WHERE cep IN ('79002-100', '01001-000');
INSERT INTO talmo_fin.cep (cep, logradouro, codigo_cidade, bairro)
VALUES ('79002-100', 'RUA REM', 1, 'BAIRRO REM'), ('01001-000', 'AV REC', 2, 'CENTRO'),
       ('79077-200', 'RUA REM', 1, 'VILA NOVA'), ('79877-000', 'RUA DOURADOS', 7001, 'CENTRO');
INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome, tipo_pessoa, cpf_cnpj, rg_inscricao, endereco,
                                numero, bairro, id_cidade, cidade, uf, cep, telefone, ativa)
VALUES (120, 7120, 'EXPEDIDOR ANTIGO', 'J', '33.444.555/0001-01', '111', 'RUA EXP', '5', 'CENTRO', 1,
        'CAMPO GRANDE', 'MS', '79002-100', '67 3333-1111', 1),
       (121, 7121, 'PESSOA NOVA', 'F', '529.982.247-25', NULL, 'RUA PESSOA', '77', 'JARDIM', 7001, 'DOURADOS', 'MS',
        '79877-000', '67 99999-0000', 1),
       (122, 7122, 'RECEBEDOR ATUAL', 'J', '44.555.666/0001-02', '222', 'AV REC', '100', 'CENTRO', 2, 'SAO PAULO',
        'SP', '01001-000', NULL, 1),
       (125, 7125, 'CEP COM LETRAS', 'J', NULL, NULL, 'RUA L', '3', 'CENTRO', 1, 'CAMPO GRANDE', 'MS', 'CX-100A',
        NULL, 1);
INSERT INTO talmo_pec.propriedade_rural (id_propriedade_rural, id_entidade, descricao, cep, endereco, numero, bairro,
                                         id_cidade, cidade, uf)
VALUES (7, 122, 'FAZENDA BOA', '79877-000', 'ESTRADA DA FAZENDA', 'KM 5', 'ZONA RURAL', 7001, 'DOURADOS', 'MS'),
       (8, 121, 'CHACARA DA PESSOA', NULL, 'ESTRADA DA CHACARA', NULL, NULL, 7001, 'DOURADOS', 'MS'),
       (9, 111, 'SITIO REM', '79002-100', 'RUA REM', '1', 'BAIRRO REM', 1, 'CAMPO GRANDE', 'MS');
DELETE FROM talmo.config_talmo;
INSERT INTO talmo.config_talmo (utiliza_webservice_cep) VALUES (0);
)SQL"));
        // Has to follow the demo script, which fills the catalogue this reads.
        chavesDasTags();
    }

    void TearDown() override
    {
        // The pointer is null unless ligaServico made the window, and again after a test that
        // deleted it itself, so the window is deleted once.
        if (cte::F_CEP) {
            delete cte::F_CEP;
            cte::F_CEP = nullptr;
        }
        fake.reset();
        // A file name means ligaServico changed the environment variable. An empty earlier value
        // is treated as a variable that was not set, and is removed rather than restored.
        if (!settingsFile.isEmpty()) {
            if (previousSettings.isEmpty())
                qunsetenv("CTE_INSTALLATION_SETTINGS");
            else
                qputenv("CTE_INSTALLATION_SETTINGS", previousSettings);
        }
        // The base class deletes the CTe first, and only then do the parties, properties and
        // cities they name go. In the SQL below properties precede their parties and cities come
        // last. CURITIBA is removed by name because its id is drawn from a sequence when the
        // service test stores it.
        CceTest::TearDown();
        exec(QStringLiteral(
            "DELETE FROM talmo.config_talmo; DELETE FROM talmo_pec.propriedade_rural WHERE id_propriedade_rural IN (7, 8, 9);"
            "DELETE FROM talmo_fin.cep WHERE cep IN ('79002-100', '01001-000', '79077-200', '79877-000', '80010-000');"
            "DELETE FROM talmo_ven.entidade WHERE id_entidade IN (120, 121, 122, 125);"
            "DELETE FROM talmo_fin.cidade WHERE id_cidade IN (7001, 9001) OR descricao = 'CURITIBA'"));
    }

    // Maps each tag's id to its CTe column name, so that expected rows can be written with
    // readable keys instead of ids.
    void chavesDasTags()
    {
        db::Query q;
        q.setSql(QStringList{QStringLiteral("SELECT id_tag_cce_cte, campo_cte FROM talmo_fis.tag_cce_cte")});
        q.open();
        for (; !q.eof(); q.next())
            chaves_[q.fieldByName(QStringLiteral("ID_TAG_CCE_CTE")).asInteger()] =
                q.fieldByName(QStringLiteral("CAMPO_CTE")).asString();
    }

    // The CTe's parties: sender 111 (its copy of the street differs from the party's), consignee 112, taker
    // 113, shipper 120, receiver 122; service type "Redespacho".
    static void addCteDasPartes(const QMap<QString, QString>& colunas = {})
    {
        // The values are SQL expressions, as in addAuthorisedCte. The street copies of sender,
        // consignee, taker and receiver end in COPIA, so a test can tell whether a window shows
        // the CTe's copy or the party's own record.
        QMap<QString, QString> c{
            {"data_emissao", "timestamp '2026-12-10 09:00:00'"},
            {"tipo_servico", "2"},
            {"remetente_id_entidade", "111"},
            {"remetente_razao_social", "'REMETENTE ENTIDADE'"},
            {"remetente_logradouro", "'RUA REM COPIA'"},
            {"remetente_numero", "'1'"},
            {"remetente_bairro", "'BAIRRO REM'"},
            {"remetente_cidade", "'CAMPO GRANDE'"},
            {"remetente_uf", "'MS'"},
            {"remetente_cep", "'79002-100'"},
            {"remetente_pais", "'BRASIL'"},
            {"remetente_pais_codigo_ibge", "'1058'"},
            {"remetente_cidade_codigo_ibge", "'5002704'"},
            {"remetente_tipo_endereco", "0"},
            {"remetente_id_propriedade_rural", "0"},
            {"destinatario_id_entidade", "112"},
            {"destinatario_razao_social", "'DESTINATARIO ENTIDADE'"},
            {"destinatario_logradouro", "'RUA DEST COPIA'"},
            {"tomador_id_entidade", "113"},
            {"tomador_razao_social", "'TOMADOR ENTIDADE'"},
            {"tomador_logradouro", "'RUA TOMA COPIA'"},
            {"expedidor_id_entidade", "120"},
            {"expedidor_razao_social", "'EXPEDIDOR ANTIGO'"},
            {"expedidor_cnpj", "'33.444.555/0001-01'"},
            {"expedidor_inscricao_estadual", "'111'"},
            {"expedidor_fone", "'6733331111'"},
            {"expedidor_endereco", "'RUA EXP'"},
            {"expedidor_numero", "'5'"},
            {"expedidor_bairro", "'CENTRO'"},
            {"expedidor_cidade", "'CAMPO GRANDE'"},
            {"expedidor_uf", "'MS'"},
            {"expedidor_cep", "'79002-100'"},
            {"expedidor_pais", "'BRASIL'"},
            {"expedidor_cidade_codigo_ibge", "'5002704'"},
            {"expedidor_tipo_endereco", "0"},
            {"recebedor_id_entidade", "122"},
            {"recebedor_razao_social", "'RECEBEDOR ATUAL'"},
            {"recebedor_endereco", "'AV REC COPIA'"},
            {"recebedor_numero", "'100'"},
            {"recebedor_cep", "'01001-000'"},
            {"recebedor_pais", "'BRASIL'"},
            {"recebedor_tipo_endereco", "0"},
        };
        // The test's columns win over the ones above, which in turn win over the defaults of
        // addAuthorisedCte. Passing remetente_logradouro as 'RUA REM', for example, makes the
        // sender's copy equal to the party's street.
        for (auto it = colunas.begin(); it != colunas.end(); ++it)
            c[it.key()] = it.value();
        addAuthorisedCte(kCte, c);
    }

    // Checks that the group query followed the pick, since a test on the wrong group could
    // otherwise pass by chance. The ASSERT leaves only this helper, not the calling test.
    static void escolheGrupo(Item& i, const QString& grupo)
    {
        pickEntry(i.cbGrupo, grupo);
        ASSERT_EQ(i.Q_Grupo->fieldByName(QStringLiteral("GRUPO_CTE")).asString(), grupo);
    }

    // A user's pick of an address type.
    static void escolheTipo(Item& i, int tipo) { i.rdgTipoEnderecoNovo->findChildren<QRadioButton*>()[tipo]->click(); }

    // Saves by the keyboard shortcut, so the window is activated first for the key to reach it.
    // Read the edits before calling this, because saving can end the editor.
    static void grava(Item& i)
    {
        activate(i);
        pressKey('S', ui::ssCtrl);
    }

    // The letter editor's rows: "KEY new|old #item send".
    QStringList linhas(Editor& e) const
    {
        QStringList l;
        db::Query& q = *e.Q_CTeCCeItem;
        const auto f = [&q](const char* n) -> db::Field& { return q.fieldByName(QLatin1String(n)); };
        // A row reads, for example, "REMETENTE_NUMERO 1|2 #2 1": new value 1, old value 2, item
        // number 2, sent. Rows keep the query's order, so comparing whole lists checks the order
        // too. The five texts go into a single arg() call, so a percent sign inside a value is not
        // taken for a marker. The loop leaves the query at its end.
        for (q.first(); !q.eof(); q.next())
            l << QStringLiteral("%1 %2|%3 #%4 %5")
                     .arg(chaves_.value(f("ID_TAG_CCE_CTE").asInteger()), f("VALOR_ALTERADO").asString(),
                          f("VALOR_OLD").asString(), f("NUMERO_ITEM_ALTERADO").asString(),
                          f("ENVIA_TAG_SEFAZ").asString());
        return l;
    }

    QStringList mensagens() const { return session->dialogs.messages(); }

    // The postal-code service on: the fake, the installation's settings and the CTe editor's window.
    void ligaServico()
    {
        // Call this before the item editor is opened. The steps depend on each other: the fake
        // must exist before its address can be written to the settings file, and both the variable
        // and the file must be in place before the window is created at the end.
        ASSERT_TRUE(dir.isValid());
        // Kept for TearDown, and therefore read before the variable is overwritten.
        previousSettings = qgetenv("CTE_INSTALLATION_SETTINGS");
        settingsFile = dir.filePath(QStringLiteral("installation.ini"));
        qputenv("CTE_INSTALLATION_SETTINGS", settingsFile.toLocal8Bit());
        // The same hash is written to the settings file below, so the fake and the installation
        // agree on it.
        fake = std::make_unique<peers::PostalCodeService>(QStringLiteral("hash-da-carta"));
        // The one CEP this fake is given; another one is answered as not found.
        fake->addCep({QStringLiteral("4106902"), QStringLiteral("80010000"), QStringLiteral("RUA XV DE NOVEMBRO"),
                      QStringLiteral("PR"), QStringLiteral("CURITIBA"), QStringLiteral("CENTRO"), {}});
        QFile f(settingsFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("[TextScrambler]\nModulus=256\n\n[PostalCodeService]\nAddress=%1\nHashAut=%2\n"
                               "ConnectTimeout=2\nReplyTimeout=3\n")
                    .arg(fake->address(), fake->hash())
                    .toUtf8());
        // Closing flushes the text, so the settings are complete on disk before they are needed.
        f.close();
        // SetUp wrote 0 for the service switch. The city sequence is raised to at least 950000, so
        // a city stored from the service's answer gets an id far from the fixed ones; greatest()
        // keeps it from moving backwards.
        exec(QStringLiteral("UPDATE talmo.config_talmo SET utiliza_webservice_cep = 1;"
                            "SELECT setval('talmo_fin.sq_cidade', greatest(950000, nextval('talmo_fin.sq_cidade')))"));
        // Owned by the fixture: TearDown deletes it unless a test has done so.
        cte::F_CEP = new cte::TF_CEP();
    }

    QMap<int, QString> chaves_;
    // Resetting it takes the service down, which one case uses on purpose.
    std::unique_ptr<peers::PostalCodeService> fake;
    QTemporaryDir dir;
    // Empty until ligaServico runs; TearDown reads it as the sign that the environment has to be
    // put back.
    QString settingsFile;
    QByteArray previousSettings;
};

TEST_F(CceItemEnderecoTest, EachGroupShowsTheCtesCopyBesideThePartysMainAddress)
{
    addCteDasPartes();
    // The left side shows the CTe's copy and the right side the party's record, for example RUA
    // REM COPIA beside RUA REM. The shipper and the receiver each have two groups with the same
    // addresses, but only the one without "Endereço" lets the user change the party.
    const struct {
        const char* grupo;
        const char* ruaAtual;
        const char* entidadeAtual;
        const char* ruaNova; // the party's main address, as the procedure answers it
        double codigo;       // the party's code, not its id
        bool codigoLivre;
    } casos[] = {
        {"Endereço Remetente", "RUA REM COPIA", "111 - REMETENTE ENTIDADE", "RUA REM", 6001, false},
        {"Endereço Destinatário", "RUA DEST COPIA", "112 - DESTINATARIO ENTIDADE", "", 6002, false},
        {"Endereço Tomador", "RUA TOMA COPIA", "113 - TOMADOR ENTIDADE", "", 6003, false},
        {"Endereço Expedidor", "RUA EXP", "120 - EXPEDIDOR ANTIGO", "RUA EXP", 7120, false},
        {"Expedidor", "RUA EXP", "120 - EXPEDIDOR ANTIGO", "RUA EXP", 7120, true},
        {"Endereço Recebedor", "AV REC COPIA", "122 - RECEBEDOR ATUAL", "AV REC", 7122, false},
        {"Recebedor", "AV REC COPIA", "122 - RECEBEDOR ATUAL", "AV REC", 7122, true},
    };
    // One window visits the groups in turn, so each pick has to overwrite what the last one left:
    // after the sender's RUA REM, the consignee must show an empty new street.
    noItem(kCte, [&](Editor&, Item& i) {
        for (const auto& c : casos) {
            SCOPED_TRACE(c.grupo);
            escolheGrupo(i, QString::fromUtf8(c.grupo));
            EXPECT_TRUE(i.pnlEnderecoAtual->visible() && i.pnlEnderecoNovo->visible());
            EXPECT_EQ(i.lblEnderecoAtual->caption(), QLatin1String(c.ruaAtual));
            EXPECT_EQ(i.lblEntidadeEnderecoAtual->caption(), QLatin1String(c.entidadeAtual));
            EXPECT_EQ(i.edtEnderecoNovo->text(), QLatin1String(c.ruaNova));
            EXPECT_EQ(i.edtEntidadeEnderecoNovo->value(), c.codigo);
            EXPECT_EQ(i.edtEntidadeEnderecoNovo->enabled(), c.codigoLivre);
            EXPECT_EQ(i.btnEntidadeEnderecoNovo->enabled(), c.codigoLivre);
            EXPECT_FALSE(i.rdgEnderecoAtual->enabled());
            EXPECT_EQ(i.rdgEnderecoAtual->itemIndex(), 0);
            EXPECT_EQ(i.rdgTipoEnderecoNovo->itemIndex(), 0);
            EXPECT_FALSE(i.pnlPropriedadeRural->visible());
        }
        // F3 on the party code searches only while its button is enabled
        escolheGrupo(i, QStringLiteral("Endereço Remetente"));
        activate(i);
        // The edit is enabled by hand so that it can take the focus, while its button stays
        // disabled. F3 must then open nothing, and no handler is queued for a search window.
        i.edtEntidadeEnderecoNovo->setEnabled(true);
        focus(i.edtEntidadeEnderecoNovo);
        pressKey(ui::VK_F3);
        escolheGrupo(i, QStringLiteral("Recebedor"));
        // Without this flag a search that never opened would go unnoticed, because the
        // expectations inside the handler would not run.
        bool pesquisou = false;
        session->modal.once<frame::TF_PesquisaGlobal5>([&](frame::TF_PesquisaGlobal5& s) {
            pesquisou = true;
            ASSERT_TRUE(s.Query->locate(QStringLiteral("Código"), 7121));
            s.B_OKClick();
        });
        focus(i.edtEntidadeEnderecoNovo);
        pressKey(ui::VK_F3);
        EXPECT_TRUE(pesquisou);
        EXPECT_EQ(i.lblEntidadeEnderecoNovo->caption(), QStringLiteral("PESSOA NOVA"));
    });
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(QLatin1Char('|')).toStdString();
}

TEST_F(CceItemEnderecoTest, TheUsersTypeChoiceReloadsTheAddressOfTheCtesParty)
{
    // The CTe names property 7 although its address type is 0, so the property's name is already
    // filled in when the group is picked.
    addCteDasPartes({{"recebedor_id_propriedade", "7"}});
    // The two warnings of the last steps, in the order they appear: first the property, then the
    // party.
    session->dialogs.answer(ui::mrOk, QStringLiteral("Propriedade Rural não Localizada!"))
        .answer(ui::mrOk, QStringLiteral("Entidade não localizada no Sistema!"));
    noItem(kCte, [&](Editor&, Item& i) {
        escolheGrupo(i, QStringLiteral("Recebedor"));
        activate(i);
        EXPECT_EQ(i.lblPropriedade->caption(), QStringLiteral("FAZENDA BOA"));
        // another party: its main address
        typeAndLeave(i.edtEntidadeEnderecoNovo, QStringLiteral("7121"));
        EXPECT_EQ(i.lblEntidadeEnderecoNovo->caption(), QStringLiteral("PESSOA NOVA"));
        EXPECT_EQ(i.edtEnderecoNovo->text(), QStringLiteral("RUA PESSOA"));
        EXPECT_EQ(i.edtCidadeNovo->text(), QStringLiteral("DOURADOS"));
        // a type picked: the CTe's receiver back, then its address of that type
        escolheTipo(i, 2);
        // Picking a type drops the typed party 7121 and goes back to the CTe's receiver, 7122. The
        // street is then that of property 7, which belongs to this receiver.
        EXPECT_TRUE(i.pnlPropriedadeRural->visible());
        EXPECT_EQ(i.edtEntidadeEnderecoNovo->value(), 7122);
        EXPECT_EQ(i.lblEntidadeEnderecoNovo->caption(), QStringLiteral("RECEBEDOR ATUAL"));
        EXPECT_EQ(i.edtEnderecoNovo->text(), QStringLiteral("ESTRADA DA FAZENDA"));
        EXPECT_EQ(i.edtNumeroNovo->text(), QStringLiteral("KM 5"));
        escolheTipo(i, 1);
        EXPECT_FALSE(i.pnlPropriedadeRural->visible());
        EXPECT_EQ(i.edtEnderecoNovo->text(), QStringLiteral("AV REC"));
        escolheTipo(i, 0);
        EXPECT_FALSE(i.pnlPropriedadeRural->visible());
        // a property of another party, an unknown party code
        escolheTipo(i, 2);
        // Property 8 exists but belongs to party 121, while the receiver is 122, so it is refused
        // and its label is emptied.
        typeAndLeave(i.edtPropriedade, QStringLiteral("8"));
        EXPECT_EQ(i.lblPropriedade->caption(), QString());
        // 121 is the party's id, not its code 7121. The field takes codes, so nothing may be
        // found.
        typeAndLeave(i.edtEntidadeEnderecoNovo, QStringLiteral("121"));
        EXPECT_EQ(i.lblEntidadeEnderecoNovo->caption(), QString());
    });
    ASSERT_EQ(session->dialogs.shown().size(), 2u);
    for (const auto& s : session->dialogs.shown())
        EXPECT_EQ(s.kind, ui::mtWarning);
}

TEST_F(CceItemEnderecoTest, TheCepFromTheOwnTables)
{
    addCteDasPartes();
    // An unknown CEP clears the address but keeps country and number, whereas a cancelled search
    // clears those two as well. In the last case the emptied country comes back with the next CEP,
    // while the number stays empty.
    const struct {
        const char* caso;
        std::function<void(Item&)> acao;
        QStringList edits; // CEP, street, district, city, state, country, number
        QStringList mensagens;
    } casos[] = {
        {"a CEP of a city whose code is another city's id",
         [](Item& i) { typeAndLeave(i.edtCepNovo, QStringLiteral("79877-000")); },
         {"79877-000", "RUA DOURADOS", "CENTRO", "DOURADOS", "MS", "BRASIL", "1"},
         {}},
        {"unknown",
         [](Item& i) { typeAndLeave(i.edtCepNovo, QStringLiteral("11111-111")); },
         {"", "", "", "", "", "BRASIL", "1"},
         {"CEP Inválido!!"}},
        {"picked from the search",
         [this](Item& i) {
             // Queued before F3, because the key press returns only after the search window has
             // closed.
             session->modal.once<frame::TF_PesquisaGlobal5>([](frame::TF_PesquisaGlobal5& s) {
                 EXPECT_TRUE(s.Query->locate(QStringLiteral("CEP"), QStringLiteral("79877-000")));
                 s.B_OKClick();
             });
             focus(i.edtCepNovo);
             pressKey(ui::VK_F3);
         },
         {"79877-000", "RUA DOURADOS", "CENTRO", "DOURADOS", "MS", "BRASIL", "1"},
         {}},
        {"search cancelled",
         [this](Item& i) {
             session->modal.once<frame::TF_PesquisaGlobal5>([](frame::TF_PesquisaGlobal5& s) { s.close(); });
             click(i.btnCepNovo);
         },
         {"", "", "", "", "", "", ""},
         {}},
        {"emptied, then another CEP: the country stays in the record",
         [](Item& i) {
             typeAndLeave(i.edtCepNovo, QString());
             EXPECT_EQ(i.edtPaisNovo->text(), QString());
             typeAndLeave(i.edtCepNovo, QStringLiteral("79077-200"));
         },
         {"79077-200", "RUA REM", "VILA NOVA", "CAMPO GRANDE", "MS", "BRASIL", ""},
         {}},
    };
    // The CTe is written once for all cases: the letters are closed without being saved, so each
    // case starts from the same data.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Forgets the previous case's messages, so the comparison below sees this case's alone.
        session->dialogs.clear();
        for (const QString& m : c.mensagens)
            session->dialogs.answer(ui::mrOk, m);
        QStringList edits, rows;
        noItem(kCte,
            [&](Editor&, Item& i) {
                escolheGrupo(i, QStringLiteral("Endereço Remetente"));
                activate(i);
                c.acao(i);
                // The order must match that of `edits` in the table.
                for (ui::Edit* e : {i.edtCepNovo, i.edtEnderecoNovo, i.edtBairroNovo, i.edtCidadeNovo, i.edtUFNovo,
                                    i.edtPaisNovo, i.edtNumeroNovo})
                    edits << e->text();
                grava(i);
            },
            [&](Editor& e) { rows = linhas(e); });
        EXPECT_EQ(edits, c.edits);
        EXPECT_EQ(mensagens(), c.mensagens);
        // Only the first case checks the city's code. The CEP row stores 7001, which is DOURADOS
        // by id (5003702); read as a city code it would be CORUMBA (5003207). The old value
        // 5002704 is the CTe's copy.
        if (&c == casos)
            EXPECT_TRUE(rows.contains(QStringLiteral("REMETENTE_CIDADE_CODIGO_IBGE 5003702|5002704 #4 1"))) << rows.join(
                QLatin1Char('\n')).toStdString();
    }
}

TEST_F(CceItemEnderecoTest, TheCepFromThePostalCodeService)
{
    addCteDasPartes();
    ligaServico();
    // The order matters. The case with the service down drops the fake and the last one deletes
    // the window, and neither is set up again, so a case that needs a working service belongs
    // before them. `tipo` is compared only where a message is expected.
    const struct {
        const char* caso;
        std::function<void(Item&)> acao;
        QString cep, rua; // the edits afterwards
        QString mensagem;
        ui::MsgKind tipo;
    } casos[] = {
        {"known",
         [](Item& i) { typeAndLeave(i.edtCepNovo, QStringLiteral("80010-000")); },
         "80010-000", "RUA XV DE NOVEMBRO", {}, ui::mtError},
        {"unknown: stopped",
         [](Item& i) { typeAndLeave(i.edtCepNovo, QStringLiteral("79999-000")); },
         "79999-000", "RUA REM", "CEP não encontrado!", ui::mtError},
        {"search cancelled",
         [this](Item& i) {
             // The window is matched by its form name here, so the handler receives a plain Form
             // and casts it to reach the cancel button.
             session->modal.once(QStringLiteral("F_CEP"),
                                   [](ui::Form& f) { click(static_cast<cte::TF_CEP&>(f).B_Cancela); });
             click(i.btnCepNovo);
         },
         "", "", {}, ui::mtError},
        {"service down",
         [this](Item& i) {
             fake.reset();
             typeAndLeave(i.edtCepNovo, QStringLiteral("80010-000"));
         },
         "80010-000", "RUA REM", "Falha na Comunicação!", ui::mtError},
        {"no postal-code window",
         [](Item& i) {
             // The pointer is cleared after the delete, so TearDown does not delete the window
             // again.
             delete cte::F_CEP;
             cte::F_CEP = nullptr;
             typeAndLeave(i.edtCepNovo, QStringLiteral("80010-000"));
         },
         "80010-000", "RUA REM", "Falha na Comunicação!", ui::mtError},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        session->dialogs.clear();
        if (!c.mensagem.isEmpty())
            session->dialogs.answer(ui::mrOk, c.mensagem);
        QStringList rows;
        QString cep, rua;
        noItem(kCte,
            [&](Editor&, Item& i) {
                escolheGrupo(i, QStringLiteral("Endereço Remetente"));
                activate(i);
                c.acao(i);
                cep = i.edtCepNovo->text();
                rua = i.edtEnderecoNovo->text();
                grava(i);
            },
            [&](Editor& e) { rows = linhas(e); });
        // On a failed lookup the typed CEP stays and the former street RUA REM is kept, unlike the
        // own tables, where an unknown CEP clears the address. Only the cancelled search empties
        // both.
        EXPECT_EQ(cep, c.cep);
        EXPECT_EQ(rua, c.rua);
        if (c.mensagem.isEmpty()) {
            EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(QLatin1Char('|')).toStdString();
        } else {
            ASSERT_EQ(session->dialogs.shown().size(), 1u);
            EXPECT_EQ(session->dialogs.shown()[0].kind, c.tipo);
        }
        // 4106902 is the city code the fake was given for this CEP, so the row proves that the
        // service's answer reached the letter.
        if (&c == casos)
            EXPECT_TRUE(rows.contains(QStringLiteral("REMETENTE_CIDADE_CODIGO_IBGE 4106902|5002704 #4 1")))
                << rows.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(CceItemEnderecoTest, TheRowsOfTheAddressPartyAndServiceTypeGroups)
{
    // The CEP decides whether the address block is written. With 79077-200 against 79002-100 the
    // block comes whole, even the equal street RUA REM|RUA REM; with the same CEP a different
    // street (RUA ANTIGA) yields no row. The number is compared on its own, so 1 against 2 gives a
    // row in that same case. A last digit of 0 marks a row kept out of the transmission, such as
    // property, address type and party id.
    const struct {
        const char* caso;
        QMap<QString, QString> colunas;
        const char* grupo;
        std::function<void(Item&)> acao;
        QStringList linhas;
    } casos[] = {
        {"another CEP with the same street: the whole block",
         {{"remetente_logradouro", "'RUA REM'"}},
         "Endereço Remetente",
         [](Item& i) { typeAndLeave(i.edtCepNovo, QStringLiteral("79077-200")); },
         {"REMETENTE_LOGRADOURO RUA REM|RUA REM #1 1", "REMETENTE_BAIRRO VILA NOVA|BAIRRO REM #3 1",
          "REMETENTE_CIDADE_CODIGO_IBGE 5002704|5002704 #4 1", "REMETENTE_CIDADE CAMPO GRANDE|CAMPO GRANDE #5 1",
          "REMETENTE_CEP 79077-200|79002-100 #6 1", "REMETENTE_UF MS|MS #7 1"}},
        {"the same CEP with another street: only the number",
         {{"remetente_logradouro", "'RUA ANTIGA'"}, {"remetente_numero", "'2'"}},
         "Endereço Remetente",
         {},
         {"REMETENTE_NUMERO 1|2 #2 1"}},
        {"a CEP differing only in case",
         {{"remetente_id_entidade", "125"}, {"remetente_cep", "'cx-100a'"}, {"remetente_logradouro", "'RUA L'"},
          {"remetente_numero", "'3'"}},
         "Endereço Remetente",
         {},
         {}},
        {"main address to a rural property: internal only",
         {{"remetente_logradouro", "'RUA REM'"}},
         "Endereço Remetente",
         [](Item& i) {
             // The type comes first, because the property panel is shown only for type 2. SITIO
             // REM has the sender's own address, so only the link to the property and the type
             // change.
             escolheTipo(i, 2);
             typeAndLeave(i.edtPropriedade, QStringLiteral("9"));
         },
         {"REMETENTE_ID_PROPRIEDADE_RURAL 9|-1 #8 0", "REMETENTE_TIPO_ENDERECO 2|0 #9 0"}},
        {"the receiver's property under the catalogue's key",
         {{"recebedor_endereco", "'AV REC'"}, {"recebedor_bairro", "'CENTRO'"}, {"recebedor_cidade", "'SAO PAULO'"},
          {"recebedor_uf", "'SP'"}, {"recebedor_cidade_codigo_ibge", "'3550308'"}},
         "Endereço Recebedor",
         [](Item& i) {
             // The same two rows as for the sender, with the receiver's property under
             // RECEBEDOR_ID_PROPRIEDADE_RURAL, although the CTe's own column is
             // recebedor_id_propriedade.
             escolheTipo(i, 2);
             typeAndLeave(i.edtPropriedade, QStringLiteral("7"));
         },
         {"RECEBEDOR_ID_PROPRIEDADE_RURAL 7|-1 #8 0", "RECEBEDOR_TIPO_ENDERECO 2|0 #9 0"}},
        {"a new shipper, a person: the address rows, then the party's with its id",
         {},
         "Expedidor",
         [](Item& i) { typeAndLeave(i.edtEntidadeEnderecoNovo, QStringLiteral("7121")); },
         {"EXPEDIDOR_ENDERECO RUA PESSOA|RUA EXP #1 1", "EXPEDIDOR_BAIRRO JARDIM|CENTRO #3 1",
          "EXPEDIDOR_CIDADE_CODIGO_IBGE 5003702|5002704 #4 1", "EXPEDIDOR_CIDADE DOURADOS|CAMPO GRANDE #5 1",
          "EXPEDIDOR_CEP 79877-000|79002-100 #6 1", "EXPEDIDOR_UF MS|MS #7 1", "EXPEDIDOR_NUMERO 77|5 #2 1",
          "EXPEDIDOR_CNPJ |33.444.555/0001-01 #1 1", "EXPEDIDOR_CPF 529.982.247-25| #1 1",
          "EXPEDIDOR_INSCRICAO_ESTADUAL |111 #1 1", "EXPEDIDOR_FONE 67999990000|6733331111 #1 1",
          "EXPEDIDOR_RAZAO_SOCIAL PESSOA NOVA|EXPEDIDOR ANTIGO #1 1", "EXPEDIDOR_ID_ENTIDADE 121|120 #1 0"}},
        {"the shipper's address group never writes party rows",
         {},
         "Endereço Expedidor",
         [](Item& i) { typeAndLeave(i.edtCepNovo, QStringLiteral("79877-000")); },
         {"EXPEDIDOR_ENDERECO RUA DOURADOS|RUA EXP #1 1", "EXPEDIDOR_BAIRRO CENTRO|CENTRO #3 1",
          "EXPEDIDOR_CIDADE_CODIGO_IBGE 5003702|5002704 #4 1", "EXPEDIDOR_CIDADE DOURADOS|CAMPO GRANDE #5 1",
          "EXPEDIDOR_CEP 79877-000|79002-100 #6 1", "EXPEDIDOR_UF MS|MS #7 1"}},
        {"the shipper unchanged", {}, "Expedidor", {}, {}},
        {"service type unchanged",
         {},
         "Tipo do Serviço",
         [](Item& i) { pickEntry(i.dblkcbb_tiposerviconovo, QStringLiteral("Redespacho")); },
         {}},
        {"service type changed",
         {},
         "Tipo do Serviço",
         [](Item& i) { pickEntry(i.dblkcbb_tiposerviconovo, QStringLiteral("Subcontratação")); },
         {"TIPO_SERVICO 1|2 #1 1"}},
        {"no service type chosen", {}, "Tipo do Serviço", {}, {"TIPO_SERVICO 0|2 #1 1"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Each case writes CTe 9570 with its own columns, so the previous one has to be removed
        // first. restart() runs this class's own SetUp and TearDown, and the catalogue and parties
        // are therefore rebuilt too.
        if (&c != casos)
            restart();
        addCteDasPartes(c.colunas);
        QStringList rows;
        QString servicoAtual;
        noItem(kCte,
            [&](Editor&, Item& i) {
                escolheGrupo(i, QString::fromUtf8(c.grupo));
                activate(i);
                // Read for every group but compared only for the service type, where the CTe's
                // value 2 must show as Redespacho.
                servicoAtual = i.cbb_tiposervicoatual->text();
                if (c.acao)
                    c.acao(i);
                grava(i);
                // Saving has to end the item editor even when nothing changed and no row is
                // written.
                EXPECT_NE(i.modalResult(), ui::mrNone);
            },
            [&](Editor& e) { rows = linhas(e); });
        // Compares the full list, so an extra row or another order fails as well. For the new
        // shipper this covers the emptied CNPJ, the filled CPF and the telephone reduced to
        // digits: 67 99999-0000 becomes 67999990000.
        EXPECT_EQ(rows, c.linhas) << rows.join(QLatin1Char('\n')).toStdString();
        if (QString::fromUtf8(c.grupo) == QStringLiteral("Tipo do Serviço"))
            EXPECT_EQ(servicoAtual, QStringLiteral("Redespacho"));
        EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(CceItemEnderecoTest, AnInternalLetterOfTheseGroupsCorrectsTheCte)
{
    // every field's validity ended before the CTe was issued: the letter only corrects the CTe
    exec(QStringLiteral("UPDATE talmo_fis.tag_cce_cte SET data_fim_vigencia = date '2019-12-31'"));
    addCteDasPartes();
    // One dialog is expected and answered with OK, whatever its text.
    session->dialogs.answer(ui::mrOk);
    naCarta(kCte, 0, [&](cte::TF_CartaCorrecaoEletronicaCTe&, Editor& e) {
        // noItem opens a single item editor per letter; this test needs three visits in one
        // letter, so it works on naCarta and queues a new one-shot handler before each click.
        const auto visita = [&](const std::function<void(Item&)>& acao) {
            session->modal.once<Item>([&](Item& i) {
                activate(i);
                acao(i);
                grava(i);
            });
            e.B_IncluirAlteracao->click();
        };
        visita([](Item& i) {
            escolheGrupo(i, QStringLiteral("Recebedor"));
            typeAndLeave(i.edtEntidadeEnderecoNovo, QStringLiteral("7121"));
        });
        visita([](Item& i) {
            escolheGrupo(i, QStringLiteral("Endereço Remetente"));
            escolheTipo(i, 2);
            typeAndLeave(i.edtPropriedade, QStringLiteral("9"));
        });
        visita([](Item& i) {
            escolheGrupo(i, QStringLiteral("Tipo do Serviço"));
            pickEntry(i.dblkcbb_tiposerviconovo, QStringLiteral("Vinculado a Multimodal"));
        });
        // The rows of the three visits gather in the same letter, and saving then applies them
        // together.
        EXPECT_GT(e.Q_CTeCCeItem->recordCount(), 10);
        e.B_Grava->click();
    });
    // concat_ws skips NULLs, so an empty column would shift the text instead of leaving a gap; the
    // CNPJ is therefore tested with IS NULL and shows as t. The receiver is now party 121 with its
    // address, and the sender has property 9 and type 2 but keeps its street RUA REM COPIA, since
    // those rows only change the link. The final 4 is the new service type.
    EXPECT_EQ(value(QStringLiteral(
                  "SELECT concat_ws('|', recebedor_id_entidade, recebedor_razao_social, recebedor_cnpj IS NULL,"
                  " recebedor_cpf, recebedor_endereco, recebedor_numero, recebedor_bairro, recebedor_cidade,"
                  " recebedor_cidade_codigo_ibge, recebedor_cep, recebedor_fone, remetente_id_propriedade_rural,"
                  " remetente_tipo_endereco, remetente_logradouro, tipo_servico) FROM talmo_fis.cte WHERE id_cte = %1")
                  .arg(kCte))
                  .toStdString(),
              "121|PESSOA NOVA|t|529.982.247-25|RUA PESSOA|77|JARDIM|DOURADOS|5003702|79877-000|67999990000|9|2|"
              "RUA REM COPIA|4");
}

TEST_F(CceItemEnderecoTest, PicturesOfTheSendersAddressAndTheReceiver)
{
    // The receiver uses property 7 with address type 2, so its picture is taken with a rural
    // property rather than a main address.
    addCteDasPartes({{"recebedor_id_propriedade", "7"}, {"recebedor_tipo_endereco", "2"}});
    for (const char* grupo : {"Endereço Remetente", "Recebedor"}) {
        SCOPED_TRACE(grupo);
        noItem(kCte, [&](Editor&, Item& i) {
            escolheGrupo(i, QString::fromUtf8(grupo));
            activate(i);
            // Each group has its own file name, so the second picture does not overwrite the
            // first.
            const QString arquivo = QString::fromUtf8(grupo) == QStringLiteral("Recebedor")
                                        ? QStringLiteral("cce_item_recebedor.png")
                                        : QStringLiteral("cce_item_endereco_remetente.png");
            const QImage png = grab(&i, QStringLiteral(CTE_BINARY_DIR "/") + arquivo);
            EXPECT_FALSE(isBlank(png));
            // the last row of each side lies inside its panel
            for (QWidget* ultimo : {static_cast<QWidget*>(i.lblPaisAtual), static_cast<QWidget*>(i.edtPaisNovo)})
                EXPECT_LE(ultimo->y() + ultimo->height(), ultimo->parentWidget()->height());
        });
    }
}

} // namespace
