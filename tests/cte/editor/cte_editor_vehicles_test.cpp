// Vehicles and drivers of the editor: the four-vehicle limit, the vehicle and driver checks before a row is
// stored, the release checks of blocked drivers and vehicles, and the CIOT fields.
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/testing/scripted_dialogs.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/cte/editor/cte_editor_fixture.h"
#include "tests/support/test_database.h"

namespace {

using Kind = ui::MsgKind;

// Feeds rows to the vehicle and driver data sets of a real CTe editor and compares the message,
// its kind and the abort with what each case expects. The seed gives vehicles 320 to 325 and
// drivers 9101 to 9109, where a driver's defect is set against the valid 9101. SetUp switches the
// company's driver checks on and TearDown switches them off again. A test enters through inEditor,
// which stores CTe 1 and hands over its open editor; typeVehicle leaves a row being inserted and
// post finishes or cancels it. Because inEditor inserts the same CTe 1 on each call, a test that
// calls it twice must delete the CTe in between.
class CteEditorVehiclesTest : public CteEditorTest {
public:
    static void SetUpTestSuite()
    {
        // The inserts below use fixed codes and are shared by the tests of this class, so they run
        // just on the setup for which firstSetUp answers true.
        if (!firstSetUp<CteEditorVehiclesTest>())
            return;
        // Dates are offsets from current_date, so an expired or soon expiring case stays so on
        // whatever day the tests run. Vehicles 320, 321 and 322 share owner 91 and differ in
        // tipo_rodado or ativo_inativo, which isolates the conditions of the category rule.
        // Drivers 9102 to 9109 each depart from 9101 in one checked column, so a refusal can be
        // traced to that column; 9108 does it through its entity, 103 instead of 101.
        exec(QStringLiteral(R"SQL(
INSERT INTO talmo_fro.proprietario (codigo_proprietario, tipo_proprietario, cnpj_cpf, descricao, uf)
VALUES (91, 'J', '22.333.444/0001-90', 'DONO TESTE', 'SP');
INSERT INTO talmo_fro.equipamento (codigo_equipamento, descricao, numero_placa, tipo_rodado, ativo_inativo,
                                   codigo_proprietario, situacao_bloqueio, data_baixa)
VALUES (320, 'CAVALO ATIVO', 'CCC-3333', 3, 'A', 91, 'D', NULL),
       (321, 'TRUCK COM DONO', 'DDD-4444', 1, 'A', 91, 'D', NULL),
       (322, 'CAVALO INATIVO', 'EEE-5555', 3, 'I', 91, 'D', NULL),
       (323, 'BLOQUEADO', 'FFF-6666', 1, 'A', NULL, 'B', NULL),
       (324, 'BAIXADO', 'GGG-7777', 1, 'A', NULL, 'D', current_date - 10),
       (325, 'BLOQUEADO E BAIXADO', 'HHH-8888', 1, 'A', NULL, 'B', current_date - 10);
INSERT INTO talmo_fis.seguradora (id_seguradora, nome) VALUES (91, 'SEGURA TESTE');
INSERT INTO talmo_rh.funcionario (codigo_funcionario, id_entidade, nome, situacao_bloqueio, data_validade_cnh,
                                  data_vigencia_seguro, id_seguradora, codigo_seguro, data_demissao)
VALUES (9101, 101, 'VALIDO', 'D', current_date + 100, current_date + 100, 91, 'S1', NULL),
       (9102, 101, 'SEM CNH', 'D', NULL, current_date + 100, 91, 'S2', NULL),
       (9103, 101, 'SEM SEGURADORA', 'D', current_date + 100, current_date + 100, NULL, 'S3', NULL),
       (9104, 101, 'SEM CODIGO SEGURO', 'D', current_date + 100, current_date + 100, 91, NULL, NULL),
       (9105, 101, 'SEGURO VENCIDO', 'D', current_date + 100, current_date - 1, 91, 'S5', NULL),
       (9106, 101, 'SEGURO VENCENDO', 'D', current_date + 100, current_date + 5, 91, 'S6', NULL),
       (9107, 101, 'BLOQUEADO', 'B', current_date + 100, current_date + 100, 91, 'S7', NULL),
       (9108, 103, 'ENTIDADE INATIVA', 'D', current_date + 100, current_date + 100, 91, 'S8', NULL),
       (9109, 101, 'DEMITIDO', 'D', current_date + 100, current_date + 100, 91, 'S9', current_date - 30);
)SQL"));
    }

protected:
    void SetUp() override
    {
        CteEditorTest::SetUp();
        // The alert window of 10 days is what separates two valid insurances: driver 9106 expires
        // in 5 days and gets a warning, driver 9101 expires in 100 days and gets none.
        exec(QStringLiteral("UPDATE talmo_ven.parametros SET obrigatorio_motorista_cte = 1, "
                            "valida_seguro_motorista = 1, dias_alerta_vecto_seguro = 10 WHERE codigo_empresa = 1"));
    }
    void TearDown() override
    {
        // The parameters row belongs to company 1 and not to one test, so the values go back to 0
        // before the base class tears down. This also covers the test that changes the row itself.
        exec(QStringLiteral("UPDATE talmo_ven.parametros SET obrigatorio_motorista_cte = 0, "
                            "valida_seguro_motorista = 0, dias_alerta_vecto_seguro = 0 WHERE codigo_empresa = 1"));
        CteEditorTest::TearDown();
    }

    // Runs act in the editor of CTe 1 (category given) and closes it.
    void inEditor(const QString& categoria, const Action& act)
    {
        // Values are written as SQL text: the CNPJ brings its own quotes, while the category
        // arrives as NULL or as a bare number such as 901. The CNPJ keeps its punctuation here
        // because the CIOT test expects its digits alone to be taken from it.
        addCte(1, {{QStringLiteral("id_categoria_cte"), categoria},
                   {QStringLiteral("emitente_cnpj"), QStringLiteral("'11.222.333/0001-81'")}});
        auto w = openRegister();
        altera(*w, 1, [&](cte::TF_CteDetalhe& ed) {
            act(ed);
            closeEditor(ed);
        });
    }

    // Appends a vehicle with every piece of information filled, then changes what the case says.
    static void typeVehicle(db::Query& q, int codigo, const QString& tipo)
    {
        // The row stays in insert state when the helper returns, so a caller can still overwrite a
        // column before it calls post.
        q.append();
        q.fieldByName(QStringLiteral("CODIGO_EQUIPAMENTO")).setAsInteger(codigo);
        q.fieldByName(QStringLiteral("PLACA_VEICULO")).setAsString(QStringLiteral("AAA1111"));
        q.fieldByName(QStringLiteral("UF")).setAsString(QStringLiteral("MS"));
        q.fieldByName(QStringLiteral("RENAVAM")).setAsString(QStringLiteral("123"));
        // For the weights and the volume, 1 is a value the checks accept, while the cases with 0,
        // null and -5 are refused.
        q.fieldByName(QStringLiteral("TARA_KG")).setAsInteger(1);
        q.fieldByName(QStringLiteral("CAPACIDADE_KG")).setAsInteger(1);
        q.fieldByName(QStringLiteral("CAPACIDADE_M3")).setAsInteger(1);
        q.fieldByName(QStringLiteral("TIPO_PROPRIEDADE_VEICULO")).setAsString(tipo);
    }

    // Posts the row; the message shown (empty when none) and whether the post was aborted.
    std::pair<QString, bool> post(db::Dataset& q, int answers = 1)
    {
        // Dialogs left from an earlier step would otherwise be read as the answer to this post.
        // With answers at 0 no reply is scripted, which suits rows that must be stored without a
        // message.
        session->dialogs.clear();
        for (int i = 0; i < answers; ++i)
            session->dialogs.answer(ui::mrOk);
        bool aborted = false;
        // Only ui::Abort is caught, since that is how a check refuses a row. Another exception,
        // such as a database error, leaves the helper and fails the test.
        try {
            q.post();
        } catch (const ui::Abort&) {
            aborted = true;
            // A refused row is still being inserted, so it is cancelled here. Without this the
            // next append in a loop would start with the bad row pending, and the record counts
            // would include it.
            q.cancel();
        }
        // This is a copy, taken before the clear below empties the dialogs, and the returned text
        // is read from it.
        const auto shown = session->dialogs.shown();
        // With several messages the last one counts, for the kind and for the text. Custom means
        // that no message was shown.
        lastKind = shown.empty() ? Kind::Custom : shown.back().kind;
        session->dialogs.clear();
        return {shown.empty() ? QString() : shown.back().text, aborted};
    }
    Kind lastKind = Kind::Custom;
};

// The limit acts on append, not on post: after four rows the fifth append itself aborts. The same
// vehicle code is used four times, so repeated vehicles count towards the limit and are not
// refused as duplicates.
TEST_F(CteEditorVehiclesTest, AFifthVehicleIsRefusedBeforeItsRowIsMadeAndTheFourStayAlterable)
{
    inEditor(QStringLiteral("NULL"), [&](cte::TF_CteDetalhe& ed) {
        db::Query& q = *ed.Q_CteVeiculo;
        for (int i = 0; i < 4; ++i) {
            typeVehicle(q, fx::kCarreta, QStringLiteral("P"));
            EXPECT_TRUE(post(q, 0).first.isEmpty());
        }
        // The answer is queued by hand because the append is called outside post, whose last act
        // was to clear the dialogs.
        session->dialogs.answer(ui::mrOk);
        EXPECT_THROW(q.append(), ui::Abort);
        // Browse shows that the abort came before a row was opened, so there is nothing to cancel
        // and the edit below can start at once.
        EXPECT_EQ(q.state(), db::DatasetState::Browse);
        ASSERT_EQ(session->dialogs.shown().size(), 1u);
        EXPECT_EQ(session->dialogs.shown()[0].text,
                  QStringLiteral("ATENÇÃO: São permitidos apenas até 4 (quatro) veículos cadastrados por CT-e!"));
        EXPECT_EQ(q.recordCount(), 4);
        // Changing a row while four exist must pass, because the count stays at 4. A limit checked
        // on post as well would break this.
        q.edit();
        q.fieldByName(QStringLiteral("RENAVAM")).setAsString(QStringLiteral("999"));
        EXPECT_EQ(post(q, 0), std::make_pair(QString(), false));
        // The counts that follow read the table through SQL, not the data set, so the changes have
        // to be applied first.
        q.applyUpdates();
        q.commitUpdates();
        // The helper types no owner type, so finding 'J' in the four rows shows that the value was
        // filled in during entry or storing.
        EXPECT_EQ(count(QStringLiteral("talmo_fis.cte_veiculo WHERE id_cte = 1 AND tipo_propriedade_veiculo = 'P' "
                                       "AND tipo_proprietario = 'J'")),
                  4);
        EXPECT_EQ(count(QStringLiteral("talmo_fis.cte_veiculo WHERE id_cte = 1 AND renavam = '999'")), 1);
    });
}

TEST_F(CteEditorVehiclesTest, VehicleInformationIsCheckedInOrderBeforePost)
{
    // Each case spoils one column of an otherwise complete row. Blank text counts as missing, as
    // the plate of three spaces shows, and a number must be above zero: 0, null and -5 give the
    // same kind of refusal.
    const struct {
        const char* column;
        QVariant value;
        const char* message;
    } cases[] = {
        {"PLACA_VEICULO", QStringLiteral("   "), "ATENÇÃO: É necessário informar a Placa do Veículo"},
        {"UF", QVariant(), "ATENÇÃO: É necessário informar a UF da Placa do Veículo"},
        {"RENAVAM", QVariant(), "ATENÇÃO: É necessário informar o RENAVAM do Veículo!"},
        {"TARA_KG", 0, "ATENÇÃO: É necessário informar a Tara do Veículo!"},
        {"TARA_KG", QVariant(), "ATENÇÃO: É necessário informar a Tara do Veículo!"},
        {"CAPACIDADE_KG", -5, "ATENÇÃO: É necessário informar a Capacidade em Kg do Veículo!"},
        {"CAPACIDADE_M3", 0, "ATENÇÃO: É necessário informar a Capacidade em M3 do Veículo!"},
    };
    inEditor(QStringLiteral("NULL"), [&](cte::TF_CteDetalhe& ed) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.column);
            typeVehicle(*ed.Q_CteVeiculo, fx::kCarreta, QStringLiteral("P"));
            // Written after the helper has filled the row, so this value replaces the good one and
            // the other columns stay valid.
            ed.Q_CteVeiculo->fieldByName(QLatin1String(c.column)).setValue(c.value);
            EXPECT_EQ(post(*ed.Q_CteVeiculo), std::make_pair(QString::fromUtf8(c.message), true));
            EXPECT_EQ(lastKind, Kind::Information);
        }
        // The count is 0 because post cancels a refused row; a value above 0 would mean that a
        // case slipped through.
        EXPECT_EQ(ed.Q_CteVeiculo->recordCount(), 0);
    });
}

TEST_F(CteEditorVehiclesTest, TheCategoryRuleAppliesOnlyToAnActiveTractorWithAnOwner)
{
    const QString frota = QStringLiteral("ATENÇÃO. A Categoria informada 901 - GERA RECEBER identifica que a Viagem "
                                         "CTe é de\rFrota portando o veículo tem que ser do Tipo Próprio. Por Favor "
                                         "Verifique!");
    const QString sub = QStringLiteral("ATENÇÃO. A Categoria informada 902 - SUBCONTRATACAO identifica que a Viagem "
                                       "CTe é de\rSubcontratação portando o veículo tem que ser do Tipo Terceiro. "
                                       "Por Favor Verifique!");
    // The rule needs a vehicle of tipo_rodado 3 that is active and has an owner. Vehicle 320 meets
    // this, so 901 refuses T and 902 refuses P. Vehicle 321 has tipo_rodado 1, 322 is inactive and
    // the last one has no owner row, so the type that 320 would be refused for passes with them.
    const struct {
        int categoria, equipamento;
        const char* tipo;
        QString message;
    } cases[] = {
        {901, 320, "T", frota}, {901, 320, "P", {}}, {902, 320, "P", sub},
        {902, 320, "T", {}},    {901, 321, "T", {}}, {902, 321, "P", {}},
        {901, 322, "T", {}},    {902, 322, "P", {}}, {902, fx::kCavalo, "P", {}}, // a tractor without an owner row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.categoria).arg(c.equipamento).arg(c.tipo).toStdString());
        inEditor(QString::number(c.categoria), [&](cte::TF_CteDetalhe& ed) {
            typeVehicle(*ed.Q_CteVeiculo, c.equipamento, QLatin1String(c.tipo));
            // An empty message stands for acceptance and sets three things at once: no scripted
            // answer, an empty text and no abort.
            EXPECT_EQ(post(*ed.Q_CteVeiculo, c.message.isEmpty() ? 0 : 1),
                      std::make_pair(c.message, !c.message.isEmpty()));
            if (!c.message.isEmpty())
                EXPECT_EQ(lastKind, Kind::Warning);
        });
        // The next turn of the loop inserts CTe 1 again through inEditor, so the old one has to go
        // first.
        exec(QStringLiteral("DELETE FROM talmo_fis.cte"));
    }
}

TEST_F(CteEditorVehiclesTest, DriversAreCheckedForBlockingLicenceInsuranceAndActiveEntity)
{
    const QString inativo = QStringLiteral("Atenção! Esse Motorista encontra-se inativado no Sistema. Verificar o "
                                           "Cadastro de Entidades! ");
    // The date comes from the server's day plus 5, the same sum that the seed used for driver
    // 9106. The machine running the test may be on another date than the database.
    const QString vencendo = QStringLiteral("ATENÇÃO! O Seguro (SEGURA TESTE) do Motorista irá expirar em ")
                             + tests::serverToday().addDays(5).toString(QStringLiteral("dd/MM/yyyy"))
                             + QLatin1Char('.');
    // Message and abort are separate columns because a message does not always stop the row:
    // driver 9106 is warned and still stored. Driver 9101 appears twice, the second time with a
    // blank CPF, so that refusal comes from the typed row and not from the driver's record.
    const struct {
        int codigo;
        const char* cpf;
        QString message;
        Kind kind;
        bool aborted;
    } cases[] = {
        {9101, "123", {}, Kind::Custom, false},
        {9101, " ", QStringLiteral("ATENÇÃO: É necessário informar o CPF do motorista!"), Kind::Information, true},
        {9102, "123",
         QStringLiteral("A validade da CNH está expirada ou não foi preenchida! Por favor, verifique o cadastro do "
                        "motorista!"),
         Kind::Warning, true},
        {9103, "123",
         QStringLiteral("A Seguradora do Motorista não foi preenchida! Por favor, verifique o cadastro Entidade "
                        "Funcionário ou Terceiros!"),
         Kind::Error, true},
        {9104, "123",
         QStringLiteral("O Código do Seguro (SEGURA TESTE) do Motorista não foi preenchido! Por favor, verifique o "
                        "cadastro Entidade Funcionário ou Terceiros!"),
         Kind::Error, true},
        {9105, "123",
         QStringLiteral("A validade do Seguro (SEGURA TESTE) está expirada! Por favor, verifique o cadastro Entidade "
                        "Funcionário ou Terceiros!"),
         Kind::Error, true},
        {9106, "123", vencendo, Kind::Warning, false},
        {9107, "123", QStringLiteral("Motorista se encontra Bloqueado, Verifique o Cadastro de Histórico Bloqueio!"),
         Kind::Warning, true},
        {9108, "123", inativo, Kind::Error, true},
        {9109, "123", inativo, Kind::Error, true},
    };
    inEditor(QStringLiteral("NULL"), [&](cte::TF_CteDetalhe& ed) {
        db::Query& q = *ed.Q_CteMotorista;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.codigo);
            q.append();
            q.fieldByName(QStringLiteral("CODIGO_MOTORISTA")).setAsInteger(c.codigo);
            q.fieldByName(QStringLiteral("CPF")).setAsString(QLatin1String(c.cpf));
            q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("NOME"));
            EXPECT_EQ(post(q, c.message.isEmpty() ? 0 : 1), std::make_pair(c.message, c.aborted));
            if (!c.message.isEmpty())
                EXPECT_EQ(lastKind, c.kind);
        }
        q.applyUpdates();
        q.commitUpdates();
        // Of the ten rows typed, the two that were not aborted reach the table. The refused second
        // row of 9101 leaves no duplicate in the list.
        EXPECT_EQ(value(QStringLiteral("SELECT string_agg(codigo_motorista::text, ',' ORDER BY codigo_motorista) "
                                       "FROM talmo_fis.cte_motorista WHERE id_cte = 1")),
                  QStringLiteral("9101,9106"));
    });
}

TEST_F(CteEditorVehiclesTest, ALicenceIsOnlyRequiredWhenTheCompanySaysSo)
{
    // This undoes part of SetUp before the editor opens. Driver 9102 has no licence date and 9105
    // has an expired insurance, so both would be refused with the parameters at 1.
    exec(QStringLiteral("UPDATE talmo_ven.parametros SET obrigatorio_motorista_cte = 0, valida_seguro_motorista = 0 "
                        "WHERE codigo_empresa = 1"));
    inEditor(QStringLiteral("NULL"), [&](cte::TF_CteDetalhe& ed) {
        db::Query& q = *ed.Q_CteMotorista;
        for (int codigo : {9102, 9105}) {
            q.append();
            q.fieldByName(QStringLiteral("CODIGO_MOTORISTA")).setAsInteger(codigo);
            q.fieldByName(QStringLiteral("CPF")).setAsString(QStringLiteral("123"));
            q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("NOME"));
            EXPECT_EQ(post(q, 0), std::make_pair(QString(), false)) << codigo;
        }
    });
}

// The two checks run in the order drivers, then vehicles, and the first one that aborts hides the
// other. The steps below add and remove rows so that each message appears on its own.
TEST_F(CteEditorVehiclesTest, ReleaseChecksNameBlockedDriversAndBlockedBeforeWrittenOffVehicles)
{
    const QString motoristas = QStringLiteral("Atenção!\r\nMotorista(s):9107 - BLOQUEADO\r\n Estão bloqueado(s), "
                                              "Verifique o Histórico Bloqueio de Transportes");
    // One answer is enough because an abort ends the sequence at the first box. An empty result
    // means that neither check stopped the release.
    const auto release = [this](cte::TF_CteDetalhe& ed) {
        session->dialogs.clear();
        session->dialogs.answer(ui::mrOk);
        try {
            ed.validaMotoristasBloqueados();
            ed.validaVeiculosBloqueados();
        } catch (const ui::Abort&) {
            const auto shown = session->dialogs.shown();
            EXPECT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown.back().kind, Kind::Warning);
            return shown.back().text;
        }
        return QString();
    };
    // Rows go straight into the tables because typing them would meet the checks on post, which
    // refuse driver 9107. They are added while the editor is already open, so the release checks
    // must find rows the editor did not load at the start.
    const auto vehicle = [](int id, int codigo) {
        exec(QStringLiteral("INSERT INTO talmo_fis.cte_veiculo (id_cte_veiculo, id_cte, codigo_equipamento) "
                            "VALUES (%1, 1, %2)")
                 .arg(id)
                 .arg(codigo));
    };
    const auto driver = [](int id, int codigo, const char* nome) {
        exec(QStringLiteral("INSERT INTO talmo_fis.cte_motorista (id_cte_motorista, id_cte, codigo_motorista, nome) "
                            "VALUES (%1, 1, %2, '%3')")
                 .arg(id)
                 .arg(codigo)
                 .arg(QLatin1String(nome)));
    };

    inEditor(QStringLiteral("NULL"), [&](cte::TF_CteDetalhe& ed) {
        driver(1, 9101, "VALIDO");
        vehicle(1, fx::kCarreta);
        EXPECT_EQ(release(ed), QString());
        // A blocked driver and a written-off vehicle are present together, and the driver message
        // is the one expected.
        driver(2, 9107, "BLOQUEADO");
        vehicle(2, 324);
        EXPECT_EQ(release(ed), motoristas);
        exec(QStringLiteral("DELETE FROM talmo_fis.cte_motorista WHERE id_cte_motorista = 2"));
        EXPECT_EQ(release(ed), QStringLiteral("Atenção!\r\nVeículo(s):BAIXADO - GGG-7777\r\n Estão Baixados(s), "
                                              "Verifique o Cadastro de Bens!"));
        // Vehicle 325 is both blocked and written off and counts as blocked. The written-off 324
        // is still on the CTe but is not named: while a blocked vehicle exists, the message lists
        // 325 and 323 alone.
        vehicle(3, 325);
        vehicle(4, 323);
        EXPECT_EQ(release(ed), QStringLiteral("Atenção!\r\nVeículo(s):BLOQUEADO E BAIXADO - HHH-8888, BLOQUEADO - "
                                              "FFF-6666\r\n Estão bloqueado(s), Verifique o Histórico Bloqueio de "
                                              "Transportes!"));
    });
}

TEST_F(CteEditorVehiclesTest, CiotTakesDigitsOnlyAndLeavingItGivesTheEmitterCnpjDigits)
{
    // The control characters 8, 3, 24 and 22 are backspace, copy, cut and paste, and must keep
    // working in the edit. The character 0x0663 is a digit in Unicode but not one of 0 to 9, so a
    // general digit test would wrongly let it in.
    const struct {
        QChar typed;
        bool kept;
    } keys[] = {{QLatin1Char('7'), true},  {QChar(8), true},       {QChar(3), true},
                {QChar(24), true},         {QChar(22), true},      {QLatin1Char('a'), false},
                {QLatin1Char('-'), false}, {QChar(0x0663), false}, {QLatin1Char(' '), false}};
    for (const auto& k : keys) {
        QChar key = k.typed;
        // The handler receives the key by reference and swallows it by setting it to 0. It is
        // static, so no editor is needed here.
        cte::TF_CteDetalhe::dbeCIOTKeyPress(key);
        EXPECT_EQ(key, k.kept ? k.typed : QChar(0)) << int(k.typed.unicode());
    }

    inEditor(QStringLiteral("NULL"), [&](cte::TF_CteDetalhe& ed) {
        // With REGISTRO_CIOT still empty, leaving the edit must not touch the CNPJ. Once it has a
        // value, the typed CNPJ is overwritten by the digits of the emitter: 11.222.333/0001-81
        // becomes 11222333000181.
        field(ed, "CNPJ_RESPONSAVEL_CIOT").setAsString(QStringLiteral("99999999999999"));
        ed.dbeCIOTExit();
        EXPECT_EQ(field(ed, "CNPJ_RESPONSAVEL_CIOT").asString(), QStringLiteral("99999999999999"));
        field(ed, "REGISTRO_CIOT").setAsString(QStringLiteral("123456789012"));
        ed.dbeCIOTExit();
        EXPECT_EQ(field(ed, "CNPJ_RESPONSAVEL_CIOT").asString(), QStringLiteral("11222333000181"));
    });
    // The second inEditor of this test stores CTe 1 anew.
    exec(QStringLiteral("DELETE FROM talmo_fis.cte"));

    // typed in the edits: letters are dropped, the CNPJ shows punctuated and keeps its 14 digits
    inEditor(QStringLiteral("NULL"), [&](cte::TF_CteDetalhe& ed) {
        // the register's CNPJ mask as a company configures it
        field(ed, "CNPJ_RESPONSAVEL_CIOT").editMask = QStringLiteral("99.999.999/9999-99;0;_");
        ui::testing::selectPage(ed.tbsTransporte);
        // Of 12a34b the digits 1234 remain, and leaving the edit fills the CNPJ, so one call
        // covers both the key filter and the exit handler.
        ui::testing::typeAndLeave(ed.dbeCIOT, QStringLiteral("12a34b"));
        EXPECT_EQ(field(ed, "REGISTRO_CIOT").asString(), QStringLiteral("1234"));
        EXPECT_EQ(field(ed, "CNPJ_RESPONSAVEL_CIOT").asString(), QStringLiteral("11222333000181"));
        EXPECT_EQ(ed.dbeCNPJResponsavelCIOT->shownText(), QStringLiteral("11.222.333/0001-81"));
    });
}

} // namespace
