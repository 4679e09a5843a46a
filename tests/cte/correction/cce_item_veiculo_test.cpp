// The correction item editor's vehicle, driver, insurance, document and place groups: look-ups, checks,
// item rows, and the letter applied to the CTe.
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte.h"
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte_item.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/button.h"
#include "platform/ui/calc_edit.h"
#include "platform/ui/check_box.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/cte/correction/cce_fixture.h"
#include "tests/support/test_database.h"
#include <QFile>
#include <functional>

namespace {

using Editor = cte::TF_CartaCorrecaoEletronicaDetalheCTe;
using Item = cte::TF_CartaCorrecaoEletronicaDetalheCTeItem;
using namespace ui::testing;

// Gives the tests below one authorised CTe with two vehicles, a driver, an insurance and two
// documents, plus the fleet, staff and cities the editor looks codes up in. SetUp() seeds all of
// it and TearDown() deletes it by fixed key, so a test may change these rows freely but has to
// clean up after itself for rows under other keys.
class CceVeiculoTest : public CceTest {
protected:
    // The SQL in SetUp(), TearDown() and several tests repeats 9560 as a literal, so a new value
    // has to be changed there too.
    static constexpr int kCte = 9560;

    // Seeds in dependency order: the tag catalogue from the demo script, then owners before the
    // vehicles that name them and the entity and insurers before the drivers, then the CTe, and
    // its child rows last.
    void SetUp() override
    {
        CceTest::SetUp();
        // the demo's catalogue of these groups
        QFile demo(QStringLiteral(CTE_SOURCE_DIR "/database/demo/057_cte_cce_veiculo.sql"));
        // A fatal failure here skips the test body, but GoogleTest still runs TearDown(), whose
        // deletes are harmless when the rows were never inserted.
        ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
        exec(QString::fromUtf8(demo.readAll()));
        // The rows differ by the rule they exercise. Vehicle 102 has a hyphenated plate and a
        // short RENAVAM, 103 is blocked, 104 belongs to a person and 105 to a company; 100 and 105
        // share tipo_rodado 3, the tractor. Drivers run from the good 9510 to 9516, each of the
        // others breaking or nearing one rule. Their dates are offsets from current_date, so the
        // cases do not age. DOURADOS exists in two states, which lets a test change the state
        // alone.
        exec(QStringLiteral(R"SQL(
INSERT INTO talmo_fro.proprietario (codigo_proprietario, tipo_proprietario, cnpj_cpf, inscricao_estadual, descricao, uf)
VALUES (9561, 'J', '33.444.555/0001-81', 'isento', 'TRANSPORTES AGREGADOS LTDA', 'MS'),
       (9562, 'F', '123.456.789-09', '1234-5', 'JOAO AGREGADO', 'PR');
INSERT INTO talmo_fro.equipamento (codigo_equipamento, descricao, numero_placa, uf_placa, renavam, tara_kg,
  capacidade_carga, capacidade_m3, tipo_rodado, tipo_carroceria, marca, modelo, situacao_bloqueio,
  condicao_equipamento, codigo_proprietario, rntrc) VALUES
  (100, 'SCANIA R450 6X2', 'ABC1D23', 'MS', '01234567890', 9200, 30000, 100, 3, 0, 'SCANIA', 'R450', 'D', 'P', NULL, NULL),
  (101, 'SR FRIGORIFICO RANDON', 'DEF4G56', 'MS', '09876543210', 8400, 27000, 90, 6, 3, 'RANDON', 'SR', 'D', 'P', NULL, NULL),
  (102, 'VW 24.280 TRUCK', 'GHI-7J89', 'MS', '5555', 7800, 14000, 50, 1, 3, 'VW', '24.280', 'D', 'P', NULL, NULL),
  (103, 'MB ATEGO 2426 BLOQUEADO', 'JKL1M23', 'MS', '06666666660', 7500, 13000, 45, 1, 3, 'MB', 'ATEGO', 'B', 'P', NULL, NULL),
  (104, 'FORD CARGO AGREGADO PF', 'MNO4P56', 'PR', '07777777770', 7600, 13500, 48, 1, 3, 'FORD', 'CARGO', 'D', 'T', 9562, '777'),
  (105, 'VOLVO FH 540 AGREGADO', 'PQR7S89', 'MS', '08888888880', 9400, 0, 0, 3, 0, 'VOLVO', 'FH', 'D', 'T', 9561, '12345678');
INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome, tipo_pessoa, cpf_cnpj, id_cidade, ativa)
VALUES (9561, 95610, 'CARLOS PEREIRA', 'F', '11122233344', 1, 1);
INSERT INTO talmo_fis.seguradora (id_seguradora, nome) VALUES (9561, 'SEGURADORA TESTE'), (9562, 'OUTRA SEGURADORA');
INSERT INTO talmo_rh.funcionario (codigo_funcionario, id_entidade, nome, codigo_funcao, situacao_bloqueio,
  data_validade_cnh, data_vigencia_seguro, id_seguradora, codigo_seguro) VALUES
  (9510, 9561, 'CARLOS PEREIRA', 5, 'D', current_date + 700, current_date + 180, 9561, 'MOT-1'),
  (9511, 9561, 'ANTONIO SOUZA', 5, 'B', current_date + 30, current_date + 20, 9561, 'MOT-2'),
  (9512, 9561, 'JOSE ALMEIDA', 5, 'D', current_date + 500, current_date - 3, 9561, 'MOT-3'),
  (9513, 9561, 'PEDRO LIMA', 5, 'D', current_date + 600, current_date + 5, 9561, 'MOT-4'),
  (9514, 9561, 'SEM CNH', 5, 'D', NULL, current_date + 100, 9561, 'MOT-5'),
  (9515, 9561, 'SEM SEGURADORA', 5, 'D', current_date + 100, current_date + 100, NULL, 'MOT-6'),
  (9516, 9561, 'SEM CODIGO', 5, 'D', current_date + 100, current_date + 100, 9561, NULL);
UPDATE talmo_ven.parametros SET valida_seguro_motorista = 1, dias_alerta_vecto_seguro = 10 WHERE codigo_empresa = 1;
INSERT INTO talmo_mat.natureza_operacao (codigo_natureza_operacao, nome) VALUES (95351, 'VENDA TESTE'), (95352, 'REMESSA TESTE');
INSERT INTO talmo_fin.cidade (id_cidade, codigo, descricao, uf, codigo_municipio_ibge)
VALUES (9561, 9561, 'DOURADOS', 'MS', 5003702), (9562, 9562, 'DOURADOS', 'PR', 4107207);
)SQL"));
        // The second text of a pair is an SQL expression, not a plain value, as current_date +
        // time shows. Emission and start are at city 1 and the end at city 2, which the places
        // test expects to find loaded without typing.
        addAuthorisedCte(kCte, {{QStringLiteral("data_emissao"), QStringLiteral("current_date + time '08:00'")},
                                {QStringLiteral("remetente_modelo_documento"), QStringLiteral("1")},
                                {QStringLiteral("id_cidade_local_emissao"), QStringLiteral("1")},
                                {QStringLiteral("id_cidade_inicio_prestacao"), QStringLiteral("1")},
                                {QStringLiteral("id_cidade_fim_prestacao"), QStringLiteral("2")}});
        // Vehicle 100 is item 1 and 101 is item 2, the numbers the expected rows use. The CPF's
        // trailing blank and the mixed-case driver name are deliberate: they make differences
        // against the staff register. The first document is described by its own columns, the
        // second by an NF-e key and PIN alone.
        exec(QStringLiteral(R"SQL(
INSERT INTO talmo_fis.cte_veiculo (id_cte_veiculo, id_cte, codigo_equipamento, placa_veiculo, uf, renavam, tara_kg,
  capacidade_kg, capacidade_m3, tipo_propriedade_veiculo, tipo_proprietario, cnpj_cpf_proprietario,
  inscricao_proprietario, rntrc_proprietario, razao_social_proprietario, uf_proprietario, tipo_rodado)
VALUES (95601, 9560, 100, 'ABC1D23', 'MS', '01234567890', 9200, 30000, 100, 'P', NULL, NULL, NULL, NULL, NULL, NULL, 3),
       (95602, 9560, 101, 'DEF4G56', 'MS', '09876543210', 8400, 27000, 90, 'P', NULL, NULL, NULL, NULL, NULL, NULL, 6);
INSERT INTO talmo_fis.cte_motorista (id_cte_motorista, id_cte, codigo_motorista, cpf, nome)
VALUES (95601, 9560, 9510, '11122233344 ', 'Carlos Pereira');
INSERT INTO talmo_fis.cte_seguro (id_cte_seguro, id_cte, responsavel_seguro, id_seguradora, nome_seguradora,
  numero_apolice, valor_carga) VALUES (95601, 9560, 4, 9561, 'SEGURADORA TESTE', 'APOL-1', 201750.50);
INSERT INTO talmo_fis.cte_documento (id_cte_documento, id_cte, nfe_chave_acesso, nfe_pin, serie, numero,
  data_emissao, codigo_natureza_operacao, base_calculo_icms, valor_icms, valor_total_produtos, valor_total)
VALUES (95601, 9560, NULL, NULL, '1', '4521', timestamp '2026-11-30 10:00:00', 95351, 1000.00, 120.00, 1000.00, 1050.25),
       (95602, 9560, '50261211222333000181550010000123451200000015', '123456', NULL, NULL, NULL, NULL, NULL, NULL,
        NULL, NULL);
)SQL"));
    }

    // Deletes from the dependent side up: letter items, letters, the CTe, then the registers it
    // drew on. The company's insurance parameters go back to 0, or the driver checks would stay on
    // for whatever runs next on this database.
    void TearDown() override
    {
        exec(QStringLiteral(
            "DELETE FROM talmo_fis.cte_cce_item WHERE id_cte_cce IN (SELECT id_cte_cce FROM talmo_fis.cte_cce"
            " WHERE id_cte = 9560);"
            "DELETE FROM talmo_fis.cte_cce WHERE id_cte = 9560;"
            "UPDATE talmo_fis.cte SET situacao = 'D' WHERE id_cte = 9560; DELETE FROM talmo_fis.cte WHERE id_cte = 9560;"
            "DELETE FROM talmo_fro.equipamento WHERE codigo_equipamento BETWEEN 100 AND 105;"
            "DELETE FROM talmo_fro.proprietario WHERE codigo_proprietario IN (9561, 9562);"
            "DELETE FROM talmo_rh.funcionario WHERE codigo_funcionario BETWEEN 9510 AND 9516;"
            "DELETE FROM talmo_ven.entidade WHERE id_entidade = 9561;"
            "DELETE FROM talmo_fis.seguradora WHERE id_seguradora IN (9561, 9562);"
            "DELETE FROM talmo_mat.natureza_operacao WHERE codigo_natureza_operacao IN (95351, 95352);"
            "UPDATE talmo_ven.parametros SET valida_seguro_motorista = 0, dias_alerta_vecto_seguro = 0"
            " WHERE codigo_empresa = 1;"));
        // Goes after the CTe, because tests point the CTe's place columns at these cities.
        exec(QStringLiteral("DELETE FROM talmo_fin.cidade WHERE id_cidade IN (9561, 9562);"));
        CceTest::TearDown();
    }

    // Picks a group in the dialog and confirms that the group query really stands on it, so a
    // misspelt group name fails here and not in some later label. The ASSERT returns from this
    // helper alone; the calling test carries on.
    static void grupo(Item& i, const QString& nome)
    {
        activate(i);
        pickEntry(i.cbGrupo, nome);
        ASSERT_EQ(i.Q_Grupo->fieldByName(QStringLiteral("GRUPO_CTE")).asString(), nome);
    }

    // A code typed into its edit and left (its exit runs; the boxes it may show are answered "OK").
    void codigo(ui::CalcEdit* edit, const QString& valor)
    {
        // Queued before the edit is left, because the exit shows its boxes while typeAndLeave is
        // still running.
        session->dialogs.answer(ui::mrOk).answer(ui::mrOk);
        typeAndLeave(edit, valor);
    }

    // "&Grava": a refusal's silent abort ends the click, as the dispatcher ends it for the user.
    static void grava(Item& i)
    {
        // Swallows ui::Abort alone, so another exception still fails the test. A refused save
        // therefore looks like a normal return; callers tell it apart by modalResult() staying
        // mrNone, by the last box or by the rows.
        try {
            i.B_Grava->click();
        } catch (const ui::Abort&) {
        }
    }

    // Gives the last box shown since the dialogs were last cleared, whichever step raised it, and
    // an empty text if there was none. A test that wants the box of one step has to clear the
    // dialogs just before that step.
    QString ultimaMensagem() const
    {
        const auto& s = session->dialogs.shown();
        return s.empty() ? QString() : s.back().text;
    }

    // One correction row in comparable form. campo joins field and group, as in "placa/veic";
    // numero is the item's position on the CTe, and id the key of the corrected row, 0 for an
    // inserted vehicle, or the new city's id for a place. envia is 1 when the row is flagged to be
    // sent. The defaulted comparison covers all six members.
    struct Linha {
        QString campo, novo, antigo;
        int numero, id, envia;
        bool operator==(const Linha&) const = default;
    };
    // Reads the letter's rows in the query's own order, so comparing two lists checks the order as
    // well. It moves the query's cursor and leaves it at the end.
    static std::vector<Linha> linhas(Editor& e)
    {
        std::vector<Linha> l;
        db::Query& q = *e.Q_CTeCCeItem;
        // Looks the field up on each call and returns it by reference, so the loop reads the value
        // of the row the cursor stands on at that moment.
        const auto f = [&q](const char* n) -> db::Field& { return q.fieldByName(QLatin1String(n)); };
        for (q.first(); !q.eof(); q.next())
            l.push_back({f("CAMPO_SEFAZ").asString() + QLatin1Char('/') + f("GRUPO_SEFAZ").asString(),
                         f("VALOR_ALTERADO").asString(), f("VALOR_OLD").asString(),
                         f("NUMERO_ITEM_ALTERADO").asInteger(), f("ID_ITEM_ALTERADO").asInteger(),
                         f("ENVIA_TAG_SEFAZ").asInteger()});
        return l;
    }

    // An item row of the letter as another save left it.
    static void itemNaCarta(Editor& e, const QString& campoSefaz, const QString& valor, int numero)
    {
        // Posts straight into the editor's query and so bypasses the item dialog's checks, which
        // lets a test start from a letter the dialog itself might refuse.
        db::Query& q = *e.Q_CTeCCeItem;
        q.append();
        // The key is derived from the item number, 3 giving 990003, so two rows added to one
        // letter need different numbers.
        q.fieldByName(QStringLiteral("ID_CTE_CCE_ITEM")).setValue(990000 + numero);
        q.fieldByName(QStringLiteral("ID_TAG_CCE_CTE")).setValue(100);
        q.fieldByName(QStringLiteral("CAMPO_SEFAZ")).setValue(campoSefaz);
        q.fieldByName(QStringLiteral("VALOR_ALTERADO")).setValue(valor);
        q.fieldByName(QStringLiteral("NUMERO_ITEM_ALTERADO")).setValue(numero);
        q.post();
    }
};

// Runs the current and the new code through their exits and, where both pass, saves to see which
// item number the rows get. A replacement keeps the place of the vehicle it replaces: 101 is
// second, so 102 becomes item 2. An insertion takes the next number: 3 after the CTe's two, or 4
// when the letter already holds an item 3.
TEST_F(CceVeiculoTest, VehicleCodesAreLoadedCheckedAndNumbered)
{
    const struct {
        const char* caso;
        const char* atual; // current code ("" with the insertion ticked)
        const char* novo;
        // The pairs become letter rows through itemNaCarta(), standing for vehicles added to the
        // letter by earlier saves.
        std::vector<std::pair<int, int>> naCarta; // cInt rows already in the letter: code, item number
        const char* mensagem;                      // the last box, or "" for none
        ui::MsgKind tipo;
        int item; // the new vehicle's item number, 0 when refused
    } casos[] = {
        {"a fleet vehicle not on the CTe", "102", "", {}, "ATENÇÃO: Veículo não cadastrado!", ui::mtInformation, 0},
        {"blocked", "100", "103", {}, "Veículo Informado esta Bloqueado, Verifique o Histórico de Bloqueio Transporte!",
         ui::mtWarning, 0},
        {"unknown new", "100", "999", {}, "ATENÇÃO: Veículo não cadastrado!", ui::mtInformation, 0},
        {"replaces the second", "101", "102", {}, "", ui::mtInformation, 2},
        {"already on the CTe", "", "101", {},
         "OPERAÇÃO NÃO PERMITIDA! O Veículo (SR FRIGORIFICO RANDON - DEF4G5) já está vinculado ao CTe. Por favor "
         "verifique.",
         ui::mtError, 0},
        {"a second tractor", "", "105", {},
         "OPERAÇÃO NÃO PERMITIDA! Já existe o Veículo (SCANIA R450 6X2 - ABC1D23) vinculado ao CTe que é do Tipo "
         "Cavalo Mecânico. Por favor verifique.",
         ui::mtError, 0},
        {"already added to the letter", "", "102", {{102, 3}},
         "OPERAÇÃO NÃO PERMITIDA! O Veículo (VW 24.280 TRUCK - GHI-7J89) já está adicionado para correção na carta "
         "frete. Por favor verifique.",
         ui::mtError, 0},
        {"inserted after the CTe's two", "", "102", {}, "", ui::mtInformation, 3},
        {"past the letter's inserted one", "", "102", {{104, 3}}, "", ui::mtInformation, 4},
    };
    // An empty novo stops the case at the current code's exit. That is how 102, present in the
    // fleet but not on the CTe, is shown to be refused as a current vehicle.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Starts at -1, which no case expects, so a dialog callback that never ran fails the
        // comparison instead of passing as a refusal.
        int item = -1;
        noItem(kCte, [&](Editor& e, Item& i) {
            // The rows go in before the group is picked and the code typed, so the new code is
            // checked against a letter that already holds them.
            for (const auto& [codigoCarta, numero] : c.naCarta)
                itemNaCarta(e, QStringLiteral("cInt"), QString::number(codigoCarta), numero);
            grupo(i, QStringLiteral("Veículo"));
            if (QByteArray(c.atual).isEmpty())
                click(i.ckbInserirNovoVeiculo);
            else
                codigo(i.edtValorAtual, QString::fromUtf8(c.atual));
            if (*c.novo)
                codigo(i.edtNovoValor, QString::fromUtf8(c.novo));
            // The dialogs are not cleared between the two codes, so an empty expected text also
            // proves that the current code's exit showed no box.
            EXPECT_EQ(ultimaMensagem(), QString::fromUtf8(c.mensagem));
            if (*c.mensagem)
                EXPECT_EQ(session->dialogs.shown().back().kind, c.tipo);
            // a refused new vehicle leaves its labels empty; an accepted one's item number is the rows'
            EXPECT_EQ(i.lblNovoVeiculoPlaca->caption().isEmpty(), c.item == 0);
            // Set to 0 once the callback has got this far, the value expected for a refused code;
            // the save below replaces it for an accepted one.
            item = 0;
            if (c.item > 0) {
                grava(i);
                const auto l = linhas(e);
                ASSERT_FALSE(l.empty());
                // Rows seeded by naCarta come first and the saved ones after them, so the last row
                // belongs to the new vehicle.
                item = l.back().numero;
            }
        });
        EXPECT_EQ(item, c.item);
        restart();
    }
}

// Checks how fleet data is normalised for the letter, then how the current side resets, hides and
// unlocks the rest of the dialog. Everything happens in one open dialog, so the later steps depend
// on what the earlier ones left in it.
TEST_F(CceVeiculoTest, TheNewVehiclesPlateRenavamAndOwnerAreDerived)
{
    // The expected texts trace the conversions. The hyphen in GHI-7J89 becomes a blank; RENAVAM
    // 5555 is padded to nine digits, 000005555, while eleven digits stay whole; RNTRC 777 is
    // padded to eight, 00000777. The owner's document and state registration lose their
    // punctuation, 1234-5 giving 12345, and "isento" is upper-cased. Vehicle 102 has no owner, yet
    // its owner type reads J.
    const struct {
        const char* codigo;
        const char* placa, *renavam, *tipo, *dono, *documento, *inscricao, *rntrc, *razao;
    } casos[] = {
        {"102", "GHI 7J89", "000005555", "Próprio", "J", "", "", "", ""},
        {"105", "PQR7S89", "08888888880", "Terceiro", "J", "33444555000181", "ISENTO", "12345678",
         "TRANSPORTES AGREGADOS LTDA"},
        {"104", "MNO4P56", "07777777770", "Terceiro", "F", "12345678909", "12345", "00000777", "JOAO AGREGADO"},
    };
    noItem(kCte, [&](Editor&, Item& i) {
        grupo(i, QStringLiteral("Veículo"));
        codigo(i.edtValorAtual, QStringLiteral("101"));
        // the current vehicle: the fleet plate, an 11-digit RENAVAM kept whole, own
        EXPECT_EQ(i.lblVeiculoAtualPlaca->caption(), QStringLiteral("DEF4G56"));
        EXPECT_EQ(i.lblVeiculoAtualRenavam->caption(), QStringLiteral("09876543210"));
        EXPECT_EQ(i.lblVeiculoAtualTipoVeiculo->caption(), QStringLiteral("Próprio"));
        // The codes follow one another in the same dialog, so each has to overwrite what the one
        // before left. After 105 the company's data must give way to the person who owns 104.
        for (const auto& c : casos) {
            SCOPED_TRACE(c.codigo);
            codigo(i.edtNovoValor, QString::fromUtf8(c.codigo));
            EXPECT_EQ(i.lblNovoVeiculoPlaca->caption(), QString::fromUtf8(c.placa));
            EXPECT_EQ(i.lblNovoVeiculoRenavam->caption(), QString::fromUtf8(c.renavam));
            EXPECT_EQ(i.lblNovoVeiculoTipoVeiculo->caption(), QString::fromUtf8(c.tipo));
            EXPECT_EQ(i.lblNovoVeiculoTipoProprietario->caption(), QString::fromUtf8(c.dono));
            EXPECT_EQ(i.lblNovoVeiculoCNPJ->caption(), QString::fromUtf8(c.documento));
            EXPECT_EQ(i.lblNovoVeiculoInscricaoEstadual->caption(), QString::fromUtf8(c.inscricao));
            EXPECT_EQ(i.lblNovoVeiculoRNTRC->caption(), QString::fromUtf8(c.rntrc));
            EXPECT_EQ(i.lblNovoVeiculoRazaoSocial->caption(), QString::fromUtf8(c.razao));
        }
        // another current vehicle resets the new one; the same one again keeps it
        codigo(i.edtValorAtual, QStringLiteral("101"));
        // The loop ended on 104, so its plate is the one that has to survive.
        EXPECT_EQ(i.lblNovoVeiculoPlaca->caption(), QStringLiteral("MNO4P56"));
        codigo(i.edtValorAtual, QStringLiteral("100"));
        // An emptied calc edit reads as 0, so this is the check that the new code is gone.
        EXPECT_EQ(i.edtNovoValor->value(), 0);
        EXPECT_TRUE(i.lblNovoVeiculoPlaca->caption().isEmpty());
        // the insertion hides and locks the current vehicle; unticking gives the code back
        click(i.ckbInserirNovoVeiculo);
        EXPECT_TRUE(i.edtValorAtual->readOnly());
        EXPECT_FALSE(i.btnPesquisaValorAtual->enabled());
        EXPECT_FALSE(i.pnlVeiculoAtual->visible());
        EXPECT_TRUE(i.lblVeiculoAtualPlaca->caption().isEmpty());
        click(i.ckbInserirNovoVeiculo);
        EXPECT_FALSE(i.edtValorAtual->readOnly());
        EXPECT_TRUE(i.btnPesquisaValorAtual->enabled());
        EXPECT_TRUE(i.pnlVeiculoAtual->visible());
        // ticked, then another choice: the current code is free again
        click(i.ckbInserirNovoVeiculo);
        // Changing group while the insertion is ticked must release the lock, because the other
        // groups use the same current-code edit and search button.
        grupo(i, QStringLiteral("Motorista"));
        EXPECT_FALSE(i.edtValorAtual->readOnly());
        EXPECT_TRUE(i.btnPesquisaValorAtual->enabled());
        // Coming back finds the box unticked and the current vehicle's panel open, so the tick
        // does not outlive the change of group.
        grupo(i, QStringLiteral("Veículo"));
        EXPECT_FALSE(i.ckbInserirNovoVeiculo->checked());
        EXPECT_FALSE(i.edtValorAtual->readOnly());
        EXPECT_TRUE(i.pnlVeiculoAtual->visible());
    });
}

// Compares the complete list of rows a replaced vehicle gives. A sub-field gets a row if its value
// differs from the CTe's: 102 for 101 gives no state row, since both are registered in MS. Several
// cases first align the fleet with the CTe in SQL, so that just the difference under test is left.
TEST_F(CceVeiculoTest, VehicleRowsFollowTheOwnerRuleAndTheCatalogue)
{
    const struct {
        const char* caso;
        // Setting data_fim_vigencia to NULL puts the tags in force, and the rows then carry envia
        // 1. The exception is the owner's name of an own vehicle, which stays at 0 in the third
        // case while the other two rows are sent.
        const char* sql; // catalogue or CTe changes before the editor opens
        const char* atual, *novo;
        // The whole result in order, not a selection; a surplus row fails the case. Ownership
        // appears coded here, the CTe's P as 1 and T as 2.
        std::vector<Linha> linhas;
    } casos[] = {
        {"own to own: plate, RENAVAM and weights", "", "101", "102",
         {{"cInt/veic", "102", "101", 2, 95602, 0},
          {"placa/veic", "GHI 7J89", "DEF4G56", 2, 95602, 0},
          {"RENAVAM/veic", "000005555", "09876543210", 2, 95602, 0},
          {"tara/veic", "7800", "8400", 2, 95602, 0},
          {"capKG/veic", "14000", "27000", 2, 95602, 0},
          {"capM3/veic", "50", "90", 2, 95602, 0}}},
        {"a third party's owner, tags in force: sent",
         "UPDATE talmo_fis.tag_cce_cte SET data_fim_vigencia = NULL WHERE grupo_cte = 'Veículo';"
         "UPDATE talmo_fis.cte_veiculo SET tipo_propriedade_veiculo = 'T', tipo_proprietario = 'J',"
         " cnpj_cpf_proprietario = '33444555000181', inscricao_proprietario = 'ISENTO', rntrc_proprietario = '12345678',"
         " razao_social_proprietario = 'Agregados Antigos', uf_proprietario = 'MS', codigo_equipamento = 105,"
         " placa_veiculo = 'PQR7S89' WHERE id_cte_veiculo = 95601;"
         "UPDATE talmo_fro.equipamento SET tara_kg = 9200, capacidade_carga = 30000, capacidade_m3 = 100, renavam ="
         " '01234567890', numero_placa = 'ABC1D23' WHERE codigo_equipamento = 105;",
         "105", "105",
         {{"xNome/prop", "TRANSPORTES AGREGADOS LTDA", "AGREGADOS ANTIGOS", 1, 95601, 1}}},
        {"an own vehicle's owner name: inside the validity yet not sent",
         "UPDATE talmo_fis.tag_cce_cte SET data_fim_vigencia = NULL WHERE grupo_cte = 'Veículo';"
         "UPDATE talmo_fis.cte_veiculo SET razao_social_proprietario = 'ANTIGO' , tipo_propriedade_veiculo = 'T',"
         " tipo_proprietario = 'J' WHERE id_cte_veiculo = 95602;"
         "UPDATE talmo_fro.equipamento SET condicao_equipamento = 'P', tara_kg = 8400, capacidade_carga = 27000,"
         " capacidade_m3 = 90, renavam = '09876543210', numero_placa = 'DEF4G56' WHERE codigo_equipamento = 102;",
         "101", "102",
         {{"cInt/veic", "102", "101", 2, 95602, 1},
          {"tpProp/veic", "1", "2", 2, 95602, 1},
          {"xNome/prop", "", "ANTIGO", 2, 95602, 0}}},
        {"owner \"J\" and no CNPJ tag: no document row",
         "DELETE FROM talmo_fis.tag_cce_cte WHERE campo_cte = 'CNPJ_PROPRIETARIO';"
         "UPDATE talmo_fro.equipamento SET tara_kg = 9200, capacidade_carga = 30000, capacidade_m3 = 100, renavam ="
         " '01234567890', numero_placa = 'ABC1D23', uf_placa = 'MS' WHERE codigo_equipamento = 105;"
         "UPDATE talmo_fis.cte_veiculo SET codigo_equipamento = 105 WHERE id_cte_veiculo = 95601;",
         "105", "105",
         {{"tpProp/veic", "2", "1", 1, 95601, 0},
          {"IE/prop", "ISENTO", "", 1, 95601, 0},
          {"RNTRC/prop", "12345678", "", 1, 95601, 0},
          {"xNome/prop", "TRANSPORTES AGREGADOS LTDA", "", 1, 95601, 0},
          {"UF/prop", "MS", "", 1, 95601, 0}}},
        {"a plate changed only in letter case: no plate row",
         "UPDATE talmo_fro.equipamento SET numero_placa = 'abc1d23', renavam = '01234567890', tara_kg = 9200,"
         " capacidade_carga = 30000, capacidade_m3 = 100 WHERE codigo_equipamento = 102;",
         "100", "102", {{"cInt/veic", "102", "100", 1, 95601, 0}}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Has to run before noItem, because the editor reads the CTe's vehicles and the tag
        // catalogue when it opens.
        if (*c.sql)
            exec(QString::fromUtf8(c.sql));
        std::vector<Linha> l;
        noItem(kCte, [&](Editor& e, Item& i) {
            grupo(i, QStringLiteral("Veículo"));
            codigo(i.edtValorAtual, QString::fromUtf8(c.atual));
            codigo(i.edtNovoValor, QString::fromUtf8(c.novo));
            grava(i);
            l = linhas(e);
        });
        EXPECT_EQ(l, c.linhas);
        // GoogleTest has no readable print for Linha, so the rows that differ are spelled out
        // here. The bound on k matters because the lists may differ in length; surplus or absent
        // rows show up through the comparison above.
        for (size_t k = 0; k < l.size(); ++k)
            if (k < c.linhas.size() && !(l[k] == c.linhas[k]))
                ADD_FAILURE() << k << ": " << l[k].campo.toStdString() << " " << l[k].novo.toStdString() << " <- "
                              << l[k].antigo.toStdString() << " " << l[k].numero << " " << l[k].id << " "
                              << l[k].envia;
        // The cases count on the seeded data being back after this. The fourth expects the old
        // ownership 1 on row 95601, although the second case had set that row to 'T'.
        restart();
    }
}

// Covers the insertion path in two parts: the rows a new vehicle gives when there is no current
// one to compare with, and the limit of four vehicles, counted over the CTe and the letter
// together.
TEST_F(CceVeiculoTest, AnInsertedVehicleHasEmptyOldValuesKeyZeroAndAtMostFourVehicles)
{
    std::vector<Linha> l;
    noItem(kCte, [&](Editor& e, Item& i) {
        grupo(i, QStringLiteral("Veículo"));
        click(i.ckbInserirNovoVeiculo);
        codigo(i.edtNovoValor, QStringLiteral("102"));
        grava(i);
        l = linhas(e);
    });
    // every sub-field against the cleared record: texts empty, numbers 0, the RNTRC the integer 0
    ASSERT_EQ(l.size(), 10u);
    // The number is 3 because the CTe already has two vehicles, and the id is 0 because no
    // cte_veiculo row exists yet for the correction to point at.
    EXPECT_EQ(l[0], (Linha{"cInt/veic", "102", "0", 3, 0, 0}));
    EXPECT_EQ(l[1], (Linha{"placa/veic", "GHI 7J89", "", 3, 0, 0}));
    EXPECT_EQ(l[4], (Linha{"tara/veic", "7800", "0", 3, 0, 0}));
    EXPECT_EQ(l[7], (Linha{"tpProp/veic", "1", "", 3, 0, 0}));
    EXPECT_EQ(l[8], (Linha{"tpProp/prop", "J", "", 3, 0, 0}));
    // Own vehicle 102 has no RNTRC, yet it gets a row: the new value is an empty text and the
    // cleared record's is the number 0, which do not compare equal.
    EXPECT_EQ(l[9], (Linha{"RNTRC/prop", "", "0", 3, 0, 0}));

    // a fifth vehicle is refused, a fourth passes
    for (const int numero : {4, 3}) {
        restart();
        bool aberto = false;
        noItem(kCte, [&](Editor& e, Item& i) {
            itemNaCarta(e, QStringLiteral("cInt"), QStringLiteral("104"), numero);
            grupo(i, QStringLiteral("Veículo"));
            click(i.ckbInserirNovoVeiculo);
            codigo(i.edtNovoValor, QStringLiteral("102"));
            // Drops the boxes raised while the codes were typed, so the message read below comes
            // from the save.
            session->dialogs.clear();
            session->dialogs.answer(ui::mrOk);
            grava(i);
            // Read inside the callback, while the dialog is still there. mrNone means that the
            // save did not close it.
            aberto = i.modalResult() == ui::mrNone;
            l = linhas(e);
        });
        SCOPED_TRACE(numero);
        EXPECT_EQ(aberto, numero == 4);
        if (numero == 4) {
            EXPECT_EQ(ultimaMensagem(), QStringLiteral("ATENÇÃO! Já foi adicionado a quantidade máxima (4) de "
                                                       "veículos para o CTe. Por favor verifique."));
            // The one row left is the seeded one, so the refusal came before anything was added.
            EXPECT_EQ(l.size(), 1u);
        } else {
            // The seeded row with item 3 comes first, so the last row shows the number given to
            // the new vehicle.
            EXPECT_EQ(l.back().numero, 4);
        }
    }
}

// Saving by shortcut must not bypass the checks that normally run when the code's edit is left. A
// blocked vehicle is typed and saved while the cursor is still in the edit.
TEST_F(CceVeiculoTest, GravaChecksAVehicleTypedAndNotLeft)
{
    bool aberto = false;
    std::vector<Linha> l;
    noItem(kCte, [&](Editor& e, Item& i) {
        grupo(i, QStringLiteral("Veículo"));
        codigo(i.edtValorAtual, QStringLiteral("100"));
        session->dialogs.clear();
        // typeText, unlike typeAndLeave, leaves the focus in the edit, so the exit has not run
        // when the save starts.
        typeText(i.edtNovoValor, QStringLiteral("103"));
        session->dialogs.answer(ui::mrOk);
        // The shortcut is pressed outside grava(), so nothing here catches an abort; a refusal
        // that escaped the key handling would fail the test.
        pressKey('S', ui::ssCtrl);
        aberto = i.modalResult() == ui::mrNone;
        l = linhas(e);
    });
    EXPECT_TRUE(aberto);
    EXPECT_TRUE(l.empty());
    EXPECT_EQ(ultimaMensagem(),
              QStringLiteral("Veículo Informado esta Bloqueado, Verifique o Histórico de Bloqueio Transporte!"));
}

// Separates the two places where a driver is checked. The block and the licence are checked when
// the code is left; insurer, insurance code and expiry are checked at the save, and only if
// valida_seguro_motorista is on. A missing licence date refuses the driver even with that
// parameter off.
TEST_F(CceVeiculoTest, DriversAreCheckedForLicenceAndInsurance)
{
    const QString cnh = QStringLiteral(
        "A validade da CNH está expirada ou não foi preenchida! Por favor, verifique o cadastro do motorista!");
    const QString cadastro = QStringLiteral(" Por favor, verifique o cadastro Entidade Funcionário ou Terceiros!");
    // The two texts hold the last box of the exit and of the save. Driver 9513's insurance ends in
    // 5 days: an alert of 10 days shows a warning and still saves, an alert of 3 shows nothing.
    // Driver 9512's ended 3 days ago, which refuses the save with the checks on and passes with
    // them off. The date in the warning is built from the server's day, because the rows were
    // seeded from the database's current_date.
    const struct {
        const char* caso;
        const char* novo;
        int validaSeguro, diasAlerta;
        QString saida;  // the new code's exit: its box, if any
        QString ultima; // the last box of the save, if any
        bool gravou;
    } casos[] = {
        {"blocked: no abort, and the save sees no new driver", "9511", 1, 10,
         QStringLiteral("Motorista Informado esta Bloqueado, Verifique o Histórico de Bloqueio Transporte!"),
         QStringLiteral("ATENÇÃO!. É necessário informar o Código do Motorista Veículo. Por favor verifique."), false},
        {"no licence date, checks off", "9514", 0, 10, cnh, cnh, false},
        {"no licence date, checks on", "9514", 1, 10, cnh, cnh, false},
        {"no insurer", "9515", 1, 10, {}, QStringLiteral("A Seguradora do Motorista não foi preenchida!") + cadastro,
         false},
        {"no insurance code", "9516", 1, 10, {},
         QStringLiteral("O Código do Seguro (SEGURADORA TESTE) do Motorista não foi preenchido!") + cadastro, false},
        {"insurance expired", "9512", 1, 10, {},
         QStringLiteral("A validade do Seguro (SEGURADORA TESTE) está expirada!") + cadastro, false},
        {"expiring in 5 days, alert at 10", "9513", 1, 10, {},
         QStringLiteral("ATENÇÃO! O Seguro (SEGURADORA TESTE) do Motorista irá expirar em ")
             + tests::serverToday().addDays(5).toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("."),
         true},
        {"expiring in 5 days, alert at 3", "9513", 1, 3, {}, {}, true},
        {"insurance expired, checks off", "9512", 0, 10, {}, {}, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Written before the dialog opens, so that the case's parameters are in place whenever the
        // editor reads them.
        exec(QStringLiteral("UPDATE talmo_ven.parametros SET valida_seguro_motorista = %1, dias_alerta_vecto_seguro = %2"
                            " WHERE codigo_empresa = 1")
                 .arg(c.validaSeguro)
                 .arg(c.diasAlerta));
        std::vector<Linha> l;
        bool aberto = false;
        QString saida, ultima;
        noItem(kCte, [&](Editor& e, Item& i) {
            grupo(i, QStringLiteral("Motorista"));
            codigo(i.edtValorAtual, QStringLiteral("9510"));
            EXPECT_EQ(i.lblMotoristaAtualNome->caption(), QStringLiteral("Carlos Pereira"));
            // Leaves the current driver's exit out of the message read after the new code.
            session->dialogs.clear();
            codigo(i.edtNovoValor, QString::fromUtf8(c.novo));
            saida = ultimaMensagem();
            // the exit's refusals keep the code typed and leave the new driver empty
            EXPECT_EQ(i.edtNovoValor->value(), QString::fromUtf8(c.novo).toDouble());
            // The new driver's name is filled exactly when the exit raised no box, which is why
            // the insurance cases still show a name here and fail later, at the save.
            EXPECT_EQ(i.lblNovoMotoristaNome->caption().isEmpty(), !c.saida.isEmpty());
            // A second clear keeps the exit's box from being taken for the save's; for driver 9514
            // both show the same text.
            session->dialogs.clear();
            for (int k = 0; k < 3; ++k)
                session->dialogs.answer(ui::mrOk);
            grava(i);
            aberto = i.modalResult() == ui::mrNone;
            ultima = ultimaMensagem();
            l = linhas(e);
        });
        EXPECT_EQ(saida, c.saida);
        EXPECT_EQ(ultima, c.ultima);
        EXPECT_EQ(aberto, !c.gravou);
        if (c.gravou) {
            ASSERT_EQ(l.size(), 2u);
            // the CPF compared exactly: a trailing blank is a change
            EXPECT_EQ(l[0], (Linha{"CPF/moto", "11122233344", "11122233344 ", 1, 95601, 0}));
            // Checked by field alone, because the new name depends on the case: PEDRO LIMA for
            // 9513 and JOSE ALMEIDA for 9512.
            EXPECT_EQ(l[1].campo, QStringLiteral("xNome/moto"));
        } else {
            EXPECT_TRUE(l.empty());
        }
        restart();
    }
}

// A blocked driver must be announced once, as a warning, and must not leave the dialog stuck: a
// good code typed afterwards is accepted and fills the name.
TEST_F(CceVeiculoTest, TheBlockedDriversMessageComesFromTheExitOnly)
{
    noItem(kCte, [&](Editor&, Item& i) {
        grupo(i, QStringLiteral("Motorista"));
        codigo(i.edtValorAtual, QStringLiteral("9510"));
        session->dialogs.clear();
        codigo(i.edtNovoValor, QStringLiteral("9511"));
        ASSERT_EQ(session->dialogs.shown().size(), 1u);
        EXPECT_EQ(session->dialogs.shown()[0].kind, ui::mtWarning);
        EXPECT_TRUE(i.lblNovoMotoristaNome->caption().isEmpty());
        codigo(i.edtNovoValor, QStringLiteral("9510"));
        // The new side shows the name from the staff register, in capitals, while the current side
        // shows the one stored on the CTe, Carlos Pereira.
        EXPECT_EQ(i.lblNovoMotoristaNome->caption(), QStringLiteral("CARLOS PEREIRA"));
    });
}

// Follows an insurance correction from locked controls to saved rows. The current code here is the
// key of the CTe's insurance row, 95601, not an insurer's code, and loading that row is what
// unlocks the new side.
TEST_F(CceVeiculoTest, InsuranceControlsUnlockForACurrentRowAndGiveItsRows)
{
    std::vector<Linha> l;
    noItem(kCte, [&](Editor& e, Item& i) {
        grupo(i, QStringLiteral("Seguro"));
        EXPECT_TRUE(i.edtNovoSeguroApolice->readOnly());
        EXPECT_FALSE(i.btnNovoSeguro->enabled());
        codigo(i.edtValorAtual, QStringLiteral("95601"));
        EXPECT_EQ(i.lblSeguroAtualResponsavel->caption(), QStringLiteral("Emitente do CT-e"));
        EXPECT_EQ(i.lblSeguroAtualValorCarga->caption(), QStringLiteral("201750,50"));
        EXPECT_FALSE(i.edtNovoSeguroApolice->readOnly());
        EXPECT_TRUE(i.btnNovoSeguro->enabled());
        // an unknown insurer: no other insurer's name stays beside the code
        codigo(i.edtNovoSeguroSeguradora, QStringLiteral("9562"));
        // A known insurer is loaded first, so the empty label after 9999 proves that the name was
        // cleared and not merely never set.
        EXPECT_EQ(i.lblNovoSeguroSeguradora->caption(), QStringLiteral("OUTRA SEGURADORA"));
        session->dialogs.clear();
        codigo(i.edtNovoSeguroSeguradora, QStringLiteral("9999"));
        EXPECT_EQ(ultimaMensagem(), QStringLiteral("ATENÇÃO: Seguradora não cadastrada!"));
        EXPECT_TRUE(i.lblNovoSeguroSeguradora->caption().isEmpty());
        // The refused code takes the focus back, so the user stays on it.
        EXPECT_TRUE(i.edtNovoSeguroSeguradora->focused());
        // Puts a valid insurer back, so that the save below does not run with the refused code.
        codigo(i.edtNovoSeguroSeguradora, QStringLiteral("9562"));
        pickEntry(i.cbNovoSeguroResponsavel, QStringLiteral("Tomador de Serviço"));
        typeAndLeave(i.edtNovoSeguroApolice, QStringLiteral("apol-2"));
        // The same amount as the current one, so it must give no row; the other three fields do.
        typeAndLeave(i.edtNovoSeguroValorCarga, QStringLiteral("201750,50"));
        grava(i);
        l = linhas(e);
    });
    // The responsible party is stored by its code, 4 for the issuer of the CT-e and 5 for the
    // Tomador de Serviço, and the policy typed in small letters is saved in capitals.
    EXPECT_EQ(l, (std::vector<Linha>{{"xSeg/seg", "OUTRA SEGURADORA", "SEGURADORA TESTE", 1, 95601, 0},
                                     {"respSeg/seg", "5", "4", 1, 95601, 0},
                                     {"nApol/seg", "APOL-2", "APOL-1", 1, 95601, 0}}));
}

// Only what is typed on the new side is corrected: an insurer, policy or cargo value left empty keeps the
// current one and gives no row.
TEST_F(CceVeiculoTest, InsuranceFieldsLeftEmptyAreNotCorrected)
{
    std::vector<Linha> l;
    noItem(kCte, [&](Editor& e, Item& i) {
        grupo(i, QStringLiteral("Seguro"));
        codigo(i.edtValorAtual, QStringLiteral("95601"));
        typeAndLeave(i.edtNovoSeguroApolice, QStringLiteral("apol-3"));
        grava(i);
        l = linhas(e);
    });
    // The responsible party was not picked either, and it gives no row any more than the empty
    // insurer and cargo value do.
    EXPECT_EQ(l, (std::vector<Linha>{{"nApol/seg", "APOL-3", "APOL-1", 1, 95601, 0}}));
}

// Covers a sender whose documents are not NF-e. The new document stays locked until a current one
// is loaded, which copies its values across, so the user changes just what is wrong and the rest
// compares equal and gives no row.
TEST_F(CceVeiculoTest, TheCurrentDocumentIsCopiedIntoTheNewOneAndGivesItsRows)
{
    std::vector<Linha> l;
    noItem(kCte, [&](Editor& e, Item& i) {
        grupo(i, QStringLiteral("Documentos"));
        // The CTe was seeded with remetente_modelo_documento 1; a model of 55 shows the NF-e panel
        // instead, as the next test does.
        EXPECT_TRUE(i.pnlDocumentoNovo->visible());
        EXPECT_TRUE(i.edtNovoDocumentoSerie->readOnly());
        codigo(i.edtValorAtual, QStringLiteral("95601"));
        EXPECT_EQ(i.lblDocumentoAtualCFOP->caption(), QStringLiteral("95351 - VENDA TESTE"));
        EXPECT_EQ(i.lblDocumentoAtualTotalNota->caption(), QStringLiteral("1050,25"));
        EXPECT_FALSE(i.edtNovoDocumentoSerie->readOnly());
        EXPECT_EQ(i.edtNovoDocumentoSerie->text(), QStringLiteral("1"));
        EXPECT_EQ(i.edtNovoDocumentoNumero->value(), 4521);
        EXPECT_EQ(i.edtNovoDocumentoDataEmissao->date(), QDate(2026, 11, 30));
        EXPECT_EQ(i.lblNovoDocumentoCFOP->caption(), QStringLiteral("VENDA TESTE"));
        EXPECT_DOUBLE_EQ(i.edtNovoDocumentoTotalNota->value(), 1050.25);
        typeAndLeave(i.edtNovoDocumentoDataEmissao, QStringLiteral("01/12/2026"));
        typeAndLeave(i.edtNovoDocumentoCFOP, QStringLiteral("95352"));
        EXPECT_EQ(i.lblNovoDocumentoCFOP->caption(), QStringLiteral("REMESSA TESTE"));
        // the same document again keeps what was typed
        codigo(i.edtValorAtual, QStringLiteral("95601"));
        // Copying again would put 30/11/2026 back over the date typed above, so entering the code
        // already loaded must leave the new document alone.
        EXPECT_EQ(i.edtNovoDocumentoDataEmissao->date(), QDate(2026, 12, 1));
        grava(i);
        l = linhas(e);
    });
    // Dates are stored as year-month-day without the time, so the 10:00 of the seeded timestamp
    // does not appear. Series, number and totals were copied unchanged and give no rows.
    EXPECT_EQ(l, (std::vector<Linha>{{"dEmi/infNF", "2026-12-01", "2026-11-30", 1, 95601, 1},
                                     {"nCFOP/infNF", "95352", "95351", 1, 95601, 1}}));
    // The second dialog loads a document first, so that the new side is filled and unlocked before
    // 0 is entered; otherwise empty, locked fields would prove nothing.
    restart();
    noItem(kCte, [&](Editor&, Item& i) {
        grupo(i, QStringLiteral("Documentos"));
        codigo(i.edtValorAtual, QStringLiteral("95601"));
        // an emptied code clears and locks the new document
        codigo(i.edtValorAtual, QStringLiteral("0"));
        EXPECT_TRUE(i.edtNovoDocumentoSerie->text().isEmpty());
        EXPECT_TRUE(i.edtNovoDocumentoSerie->readOnly());
        EXPECT_FALSE(i.btnNovoDocumentoCFOP->enabled());
        EXPECT_TRUE(i.lblDocumentoAtualSerie->caption().isEmpty());
    });
}

// With model 55 the document is identified by its key and PIN, and the number shown is cut out of
// the key: characters 26 to 34, 000012345 for the current one and 000067890 for the new one.
TEST_F(CceVeiculoTest, AnNfeSendersDocumentGivesOnlyKeyAndPinRows)
{
    // Has to precede the dialog, which chooses between the two document panels by this model.
    exec(QStringLiteral("UPDATE talmo_fis.cte SET remetente_modelo_documento = '55' WHERE id_cte = 9560"));
    std::vector<Linha> l;
    noItem(kCte, [&](Editor& e, Item& i) {
        grupo(i, QStringLiteral("Documentos"));
        EXPECT_TRUE(i.pnlDocumentoNFeNovo->visible());
        codigo(i.edtValorAtual, QStringLiteral("95602"));
        EXPECT_EQ(i.lblDocumentoNFeAtualNumero->caption(), QStringLiteral("000012345"));
        // key and PIN are not copied
        EXPECT_TRUE(i.edtNovoDocumentoNFeChave->text().isEmpty());
        typeAndLeave(i.edtNovoDocumentoNFeChave, QStringLiteral("50261211222333000181550010000678901200000017"));
        EXPECT_EQ(i.lblNovoDocumentoNFeNumero->caption(), QStringLiteral("000067890"));
        // Leaving the key empty runs no new derivation: the number label still shows the last
        // key's number, and the key is then typed again for the save.
        typeAndLeave(i.edtNovoDocumentoNFeChave, QString());
        EXPECT_EQ(i.lblNovoDocumentoNFeNumero->caption(), QStringLiteral("000067890"));
        typeAndLeave(i.edtNovoDocumentoNFeChave, QStringLiteral("50261211222333000181550010000678901200000017"));
        // The PIN the document already has, so it gives no row and the key's row stands alone
        // below.
        typeAndLeave(i.edtNovoDocumentoNFePIN, QStringLiteral("123456"));
        grava(i);
        l = linhas(e);
    });
    // Item 2, because 95602 is the CTe's second document.
    EXPECT_EQ(l, (std::vector<Linha>{{"chave/infNFe", "50261211222333000181550010000678901200000017",
                                      "50261211222333000181550010000123451200000015", 2, 95602, 1}}));
}

// Places belong to the CTe itself and not to a child table, so picking the group loads the current
// city with no code typed. The rows carry item 1 and, as their id, the key of the new city. Going
// from CAMPO GRANDE to DOURADOS stays within MS and gives no state row; from SAO PAULO the state
// changes too.
TEST_F(CceVeiculoTest, PlacesLoadTheCtesCityAndGiveTheChangedSubFields)
{
    const struct {
        const char* grupo;
        const char* atual; // the city the group loads
        const char* novo;
        std::vector<Linha> linhas;
    } casos[] = {
        {"Local Emissão", "1", "9561",
         {{"cMunEnv/ide", "5003702", "5002704", 1, 9561, 1}, {"xMunEnv/ide", "DOURADOS", "CAMPO GRANDE", 1, 9561, 1}}},
        {"Local Final da Prestação", "2", "9561",
         {{"cMunFim/ide", "5003702", "3550308", 1, 9561, 1},
          {"xMunFim/ide", "DOURADOS", "SAO PAULO", 1, 9561, 1},
          {"UFFim/ide", "MS", "SP", 1, 9561, 1}}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.grupo);
        std::vector<Linha> l;
        noItem(kCte, [&](Editor& e, Item& i) {
            grupo(i, QString::fromUtf8(c.grupo));
            EXPECT_EQ(i.edtValorAtual->value(), QString::fromUtf8(c.atual).toDouble());
            EXPECT_FALSE(i.lblLocalAtualCidade->caption().isEmpty());
            // an unknown city on the current side keeps the current place
            const QString cidade = i.lblLocalAtualCidade->caption();
            // An unknown code shows its box but keeps the caption loaded before, so the name is
            // remembered first and compared afterwards.
            codigo(i.edtValorAtual, QStringLiteral("8888"));
            EXPECT_EQ(ultimaMensagem(), QStringLiteral("ATENÇÃO: Cidade não cadastrado!"));
            EXPECT_EQ(i.lblLocalAtualCidade->caption(), cidade);
            // Restores the valid current code, so that the save compares against the CTe's city.
            codigo(i.edtValorAtual, QString::fromUtf8(c.atual));
            codigo(i.edtNovoValor, QString::fromUtf8(c.novo));
            grava(i);
            l = linhas(e);
        });
        EXPECT_EQ(l, c.linhas);
        restart();
    }
    // only the state changed: one row, the group's state key
    std::vector<Linha> l;
    // Starts the service at the DOURADOS of MS, so that its namesake in PR can serve as the new
    // city.
    exec(QStringLiteral("UPDATE talmo_fis.cte SET id_cidade_inicio_prestacao = 9561 WHERE id_cte = 9560"));
    noItem(kCte, [&](Editor& e, Item& i) {
        grupo(i, QStringLiteral("Local Início da Prestação"));
        // Gives the PR city the same IBGE code as the one in MS, before the new code is looked up.
        // Code and name then compare equal and the state is the one difference left.
        exec(QStringLiteral("UPDATE talmo_fin.cidade SET codigo_municipio_ibge = 5003702 WHERE id_cidade = 9562"));
        codigo(i.edtNovoValor, QStringLiteral("9562"));
        grava(i);
        l = linhas(e);
    });
    EXPECT_EQ(l, (std::vector<Linha>{{"UFIni/ide", "PR", "MS", 1, 9562, 1}}));
}

// Saves with a code missing and expects the group's own message, a dialog that stays open and no
// rows. The expected texts, uneven punctuation included, are matched literally.
TEST_F(CceVeiculoTest, ACodeIsNeededBeforeTheRows)
{
    const struct {
        const char* grupo;
        bool novo; // the current code typed, the new one missing
        const char* mensagem;
    } casos[] = {
        {"Veículo", false, "ATENÇÃO! É necessário informar o Código do Veículo Atual. Por favor verifique."},
        {"Veículo", true, "ATENÇÃO! É necessário informar o Código do Novo Veículo. Por favor verifique."},
        {"Motorista", false, "ATENÇÃO!. É necessário informar o Código do Motorista Atual. Por favor verifique."},
        {"Motorista", true, "ATENÇÃO!. É necessário informar o Código do Motorista Veículo. Por favor verifique."},
        {"Seguro", false, "ATENÇÃO! É necessário informar o Seguro Atual. Por favor verifique."},
        {"Documentos", false, "ATENÇÃO! É necessário informar o Documento Atual. Por favor verifique."},
        {"Local Emissão", true, "ATENÇÃO!. É necessário informar o Código da Cidade Veículo. Por favor verifique."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensagem);
        noItem(kCte, [&](Editor& e, Item& i) {
            grupo(i, QString::fromUtf8(c.grupo));
            // Local Emissão already has its current city loaded by the group, so nothing is typed
            // for it; vehicles and drivers need a code that is on the CTe to get past the first
            // check.
            if (c.novo && QByteArray(c.grupo) != "Local Emissão")
                codigo(i.edtValorAtual, QByteArray(c.grupo) == "Veículo" ? QStringLiteral("100") : QStringLiteral("9510"));
            // Clears the boxes from typing the current code, so the message compared is the
            // save's.
            session->dialogs.clear();
            session->dialogs.answer(ui::mrOk);
            grava(i);
            EXPECT_EQ(ultimaMensagem(), QString::fromUtf8(c.mensagem));
            EXPECT_EQ(i.modalResult(), ui::mrNone);
            EXPECT_TRUE(linhas(e).empty());
        });
        restart();
    }
}

// Builds one letter with six items through the real dialogs, saves it and then reads the CTe's own
// tables to see the corrections applied. A second run of the database procedure must change
// nothing.
TEST_F(CceVeiculoTest, AnInternalLetterCorrectsTheCtesRows)
{
    // every tag of these groups out of force: the letter only corrects the CTe
    exec(QStringLiteral("UPDATE talmo_fis.tag_cce_cte SET data_fim_vigencia = date '2017-12-31'"));
    // Registers what to do in the next item dialog and then saves it. It has to be called before
    // the click on B_IncluirAlteracao, which opens that dialog and returns after it closes.
    const auto item = [&](const std::function<void(Item&)>& faz) {
        // faz is captured by copy on purpose: the parameter refers to a temporary std::function
        // that is gone by the time the dialog opens, in a later statement.
        session->modal.once<Item>([faz](Item& i) {
            faz(i);
            grava(i);
        });
    };
    naCarta(kCte, 0, [&](cte::TF_CartaCorrecaoEletronicaCTe&, Editor& e) {
        item([&](Item& i) {
            grupo(i, QStringLiteral("Veículo"));
            codigo(i.edtValorAtual, QStringLiteral("101"));
            codigo(i.edtNovoValor, QStringLiteral("102"));
        });
        e.B_IncluirAlteracao->click();
        item([&](Item& i) {
            grupo(i, QStringLiteral("Veículo"));
            click(i.ckbInserirNovoVeiculo);
            // The insertion takes place 3, after the CTe's two vehicles, the first of which no
            // item touches.
            codigo(i.edtNovoValor, QStringLiteral("104"));
        });
        e.B_IncluirAlteracao->click();
        item([&](Item& i) {
            grupo(i, QStringLiteral("Motorista"));
            codigo(i.edtValorAtual, QStringLiteral("9510"));
            codigo(i.edtNovoValor, QStringLiteral("9513"));
        });
        // Driver 9513's insurance ends in 5 days and SetUp() left the alert at 10, so the save
        // shows a warning that needs an answer but does not stop it.
        session->dialogs.answer(ui::mrOk);
        e.B_IncluirAlteracao->click();
        item([&](Item& i) {
            grupo(i, QStringLiteral("Seguro"));
            codigo(i.edtValorAtual, QStringLiteral("95601"));
            codigo(i.edtNovoSeguroSeguradora, QStringLiteral("9562"));
            pickEntry(i.cbNovoSeguroResponsavel, QStringLiteral("Remetente"));
            typeAndLeave(i.edtNovoSeguroApolice, QStringLiteral("APOL-9"));
            typeAndLeave(i.edtNovoSeguroValorCarga, QStringLiteral("1500"));
        });
        e.B_IncluirAlteracao->click();
        item([&](Item& i) {
            grupo(i, QStringLiteral("Documentos"));
            codigo(i.edtValorAtual, QStringLiteral("95601"));
            typeAndLeave(i.edtNovoDocumentoSerie, QStringLiteral("2"));
            typeAndLeave(i.edtNovoDocumentoDataEmissao, QStringLiteral("02/12/2026"));
            typeAndLeave(i.edtNovoDocumentoTotalNota, QStringLiteral("1100,5"));
        });
        e.B_IncluirAlteracao->click();
        item([&](Item& i) {
            grupo(i, QStringLiteral("Local Final da Prestação"));
            // No current code is typed, since the group loads the CTe's end city by itself.
            codigo(i.edtNovoValor, QStringLiteral("9561"));
        });
        e.B_IncluirAlteracao->click();
        // Guards the checks below: an item whose save was refused would leave the letter short
        // without any other sign, because grava() swallows the abort. The ASSERT leaves this
        // callback, not the whole test.
        ASSERT_GT(e.Q_CTeCCeItem->recordCount(), 10);
        session->dialogs.answer(ui::mrOk);
        e.B_Grava->click();
    });
    // Puts the CTe's vehicles into one text, ordered by code. concat_ws skips NULLs, so own
    // vehicles have no owner parts and their last part is still tipo_rodado.
    const auto veiculos = [&] {
        return value("SELECT string_agg(concat_ws('|', codigo_equipamento, placa_veiculo, renavam, tara_kg,"
                     " tipo_propriedade_veiculo, tipo_proprietario, cnpj_cpf_proprietario, rntrc_proprietario,"
                     " razao_social_proprietario, tipo_rodado), ';' ORDER BY codigo_equipamento)"
                     " FROM talmo_fis.cte_veiculo WHERE id_cte = 9560");
    };
    // Vehicle 102 stands in the row that held 101 and keeps that row's tipo_rodado of 6, since a
    // vehicle's correction rows have no such field; the inserted 104 takes its 1 from the fleet.
    const QString corrigidos = QStringLiteral("100|ABC1D23|01234567890|9200|P|3;"
                                              "102|GHI 7J89|000005555|7800|P|6;"
                                              "104|MNO4P56|07777777770|7600|T|F|12345678909|00000777|JOAO AGREGADO|1");
    // Compared as std::string so that a failure prints readable text.
    EXPECT_EQ(veiculos().toStdString(), corrigidos.toStdString());
    // the application run again corrects the inserted row instead of inserting another
    exec(QStringLiteral("CALL pkg_cte.gerar_correcao_cte(%1)")
             .arg(value("SELECT max(id_cte_cce) FROM talmo_fis.cte_cce WHERE id_cte = 9560")));
    EXPECT_EQ(veiculos().toStdString(), corrigidos.toStdString());
    // The corrected CPF has lost the trailing blank it was seeded with, the difference the
    // driver's rows are built on.
    EXPECT_EQ(value("SELECT cpf || '|' || nome FROM talmo_fis.cte_motorista WHERE id_cte = 9560"),
              QStringLiteral("11122233344|PEDRO LIMA"));
    // The responsible party picked as Remetente is stored as code 0, and the amount comes back
    // with two decimals.
    EXPECT_EQ(value("SELECT concat_ws('|', responsavel_seguro, nome_seguradora, numero_apolice, valor_carga)"
                    " FROM talmo_fis.cte_seguro WHERE id_cte = 9560"),
              QStringLiteral("0|OUTRA SEGURADORA|APOL-9|1500.00"));
    // The number is still 4521 because it was not retyped and so gave no correction row; the three
    // fields typed over have changed.
    EXPECT_EQ(value("SELECT concat_ws('|', serie, numero, data_emissao::date, valor_total) FROM talmo_fis.cte_documento"
                    " WHERE id_cte_documento = 95601"),
              QStringLiteral("2|4521|2026-12-02|1100.50"));
    EXPECT_EQ(value("SELECT id_cidade_fim_prestacao FROM talmo_fis.cte WHERE id_cte = 9560"), QStringLiteral("9561"));
}

// Saves a picture of the dialog for each layout into the build directory. The check is just that
// the picture is not blank, so a wrong layout has to be spotted by eye.
TEST_F(CceVeiculoTest, PicturesOfTheGroups)
{
    const struct {
        const char* grupo;
        const char* modelo; // of the sender's document
        // Empty where nothing is to be typed: the place group loads its own current city, and the
        // insurance and document pictures show the new side as loading the current row leaves it.
        const char* atual, *novo;
        const char* arquivo;
    } casos[] = {
        {"Veículo", "1", "101", "105", "cce_item_veiculo.png"},
        {"Seguro", "1", "95601", "", "cce_item_seguro.png"},
        {"Documentos", "55", "95602", "", "cce_item_documento_nfe.png"},
        {"Documentos", "1", "95601", "", "cce_item_documento.png"},
        {"Local Início da Prestação", "1", "", "9561", "cce_item_local.png"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo);
        // Written for each case before its dialog opens, as the model decides which document panel
        // the picture shows.
        exec(QStringLiteral("UPDATE talmo_fis.cte SET remetente_modelo_documento = '%1' WHERE id_cte = 9560")
                 .arg(QLatin1String(c.modelo)));
        noItem(kCte, [&](Editor&, Item& i) {
            grupo(i, QString::fromUtf8(c.grupo));
            if (*c.atual)
                codigo(i.edtValorAtual, QString::fromUtf8(c.atual));
            if (*c.novo)
                codigo(i.edtNovoValor, QString::fromUtf8(c.novo));
            const QImage png = grab(&i, QStringLiteral(CTE_BINARY_DIR "/") + QLatin1String(c.arquivo));
            EXPECT_FALSE(isBlank(png));
        });
        restart();
    }
}

// Opens the current vehicle's search with F3 and checks the columns, the rows and that the choice
// returns to the edit and fills the labels.
TEST_F(CceVeiculoTest, TheVehicleSearchesListTheirRows)
{
    QStringList captions, codigos;
    noItem(kCte, [&](Editor&, Item& i) {
        grupo(i, QStringLiteral("Veículo"));
        // Registered before the key is pressed, because the search window runs modally inside
        // pressKey.
        session->modal.once<frame::TF_PesquisaGlobal5>([&](frame::TF_PesquisaGlobal5& s) {
            db::Dataset& q = *s.Query;
            for (int k = 0; k < q.fieldCount(); ++k)
                captions << q.field(k).fieldName();
            for (q.first(); !q.eof(); q.next())
                codigos << q.field(0).asString() + QLatin1Char('/') + q.field(3).asString() + QLatin1Char('/')
                               + q.field(4).asString();
            // Listing the rows left the cursor past the last one. The choice takes the row the
            // cursor is on, so it goes back to the first, vehicle 100, whose plate is expected
            // below.
            q.first();
            s.B_OKClick();
        });
        focus(i.edtValorAtual);
        pressKey(ui::VK_F3, 0, i.edtValorAtual);
        EXPECT_EQ(i.lblVeiculoAtualPlaca->caption(), QStringLiteral("ABC1D23"));
    });
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Placa"),
                                     QStringLiteral("Tipo Rodado"), QStringLiteral("Tipo Carroceria")}));
    // Sorted so that the list's content is compared apart from the order the search gives.
    codigos.sort();
    // Two of the six seeded vehicles appear, since the current side offers those on the CTe and
    // not the whole fleet. The codes come as words: tipo_rodado 3 is Cavalo Mecânico and 6 is
    // Outros, and body type 0 is Não Aplicável and 3 Granelera.
    EXPECT_EQ(codigos, (QStringList{QStringLiteral("100/Cavalo Mecânico/Não Aplicável"),
                                    QStringLiteral("101/Outros/Granelera")}));
}

} // namespace
