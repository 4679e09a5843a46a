// The vehicle and driver dialogs of the editor, opened from their lists as a user does: typed codes fill
// the row or are refused, the owner's controls follow the vehicle and owner types, the driver search
// leaves out who already drives the CTe, and the list actions (buttons, keys, double click) store rows.
#include "cte/editor/dialogs/tf_cte_detalhe_motorista.h"
#include "cte/editor/dialogs/tf_cte_detalhe_veiculo.h"
#include "frame/bases/editor_saving.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/query.h"
#include "platform/ui/color_names.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/db_text.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/scripted_dialogs.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/cte/editor/cte_editor_fixture.h"
#include <QDir>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace ui::testing;

namespace {

using Kind = ui::MsgKind;

// Both texts are compared whole with what the dialog shows, so a change of one letter or accent in
// the dialog's message fails the tests that expect it.
const QString kBloqueado =
    QStringLiteral("Veículo Informado esta Bloqueado, Verifique o Histórico de Bloqueio Transporte!");
const QString kBaixado = QStringLiteral("Veículo Informado esta Baixado!");
// The 0 in the second part of an edit mask keeps the punctuation out of the field: 11144477735
// typed under the CPF mask is stored as these digits and shown as 111.444.777-35. SetUp writes
// both masks into the configuration, and the tests expect the fields to carry them.
const QString kMascaraCnpj = QStringLiteral("99.999.999/9999-99;0;_");
const QString kMascaraCpf = QStringLiteral("999.999.999-99;0;_");

// Fixture of the vehicle and driver dialogs. The vehicles, owners and employees are inserted for
// the suite, the configuration row for each test. The helpers script dialogs before the action
// that opens them, and typeCode leaves the kind of its last message box in lastKind.
class CteVehicleDialogsTest : public CteEditorTest {
public:
    static void SetUpTestSuite()
    {
        // When firstSetUp returns false the inserts below are skipped, so the fixed codes are not
        // added a second time.
        if (!firstSetUp<CteVehicleDialogsTest>())
            return;
        // One row for each outcome. Vehicles: 330 own, 331 hired with a complete owner, 332
        // blocked, 333 written off, 334 both, 335 with an owner whose type is NULL. Employees:
        // 9201 usable, 9202 blocked, 9203 with an inactive entity, 9204 dismissed, 9205 in another
        // function, 9206 usable until the driver test puts him on the CTe. Dates are counted back
        // from current_date so that they stay in the past whenever the suite runs.
        exec(QStringLiteral(R"SQL(
INSERT INTO talmo_fro.proprietario (codigo_proprietario, tipo_proprietario, cnpj_cpf, inscricao_estadual, descricao, uf)
VALUES (92, 'J', '22.333.444/0001-90', '123456', 'TRANSPORTES DONO', 'SP'),
       (93, NULL, '98765432100', NULL, 'DONO SEM TIPO', 'PR');
INSERT INTO talmo_fro.equipamento (codigo_equipamento, descricao, numero_placa, uf_placa, renavam, tara_kg,
                                   capacidade_carga, capacidade_m3, tipo_rodado, ativo_inativo, codigo_proprietario,
                                   condicao_equipamento, rntrc, situacao_bloqueio, data_baixa)
VALUES (330, 'TRUCK PROPRIO', 'AAA1A11', 'MS', '11111111111', 7000, 14000, 50, 1, 'A', NULL, 'P', NULL, 'D', NULL),
       (331, 'CAVALO AGREGADO', 'BBB2B22', 'SP', '22222222222', 9000, 30000, 90, 3, 'A', 92, 'T', '12345678', 'D', NULL),
       (332, 'TRUCK BLOQUEADO', 'CCC3C33', 'MS', '33333333333', 7000, 14000, 50, 1, 'A', NULL, 'P', NULL, 'B', NULL),
       (333, 'TRUCK BAIXADO', 'DDD4D44', 'MS', '44444444444', 7000, 14000, 50, 1, 'A', NULL, 'P', NULL, 'D',
        current_date - 5),
       (334, 'TRUCK BLOQ BAIXADO', 'EEE5E55', 'MS', '55555555555', 7000, 14000, 50, 1, 'A', NULL, 'P', NULL, 'B',
        current_date - 5),
       (335, 'TOCO DONO SEM TIPO', 'FFF6F66', 'PR', '66666666666', 5000, 8000, 30, 2, 'A', 93, 'T', NULL, 'D', NULL);
INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome, tipo_pessoa, cpf_cnpj, id_cidade, cidade, uf, ativa)
VALUES (181, 7001, 'MOTORISTA UM', 'F', '111.444.777-35', 1, 'CAMPO GRANDE', 'MS', 1),
       (182, 7002, 'MOTORISTA INATIVO', 'F', '222.555.888-46', 1, 'CAMPO GRANDE', 'MS', 0),
       (183, 7003, 'MOTORISTA BLOQUEADO', 'F', '333.666.999-57', 1, 'CAMPO GRANDE', 'MS', 1);
INSERT INTO talmo_rh.funcionario (codigo_funcionario, id_entidade, nome, codigo_funcao, situacao_bloqueio, data_demissao)
VALUES (9201, 181, 'JOAO MOTORISTA', 5, 'D', NULL),
       (9202, 183, 'PAULO BLOQUEADO', 5, 'B', NULL),
       (9203, 182, 'ANA INATIVA', 5, 'D', NULL),
       (9204, 181, 'DEMITIDO', 5, 'D', current_date - 10),
       (9205, 181, 'NAO E MOTORISTA', 1, 'D', NULL),
       (9206, 181, 'JA NO CTE', 5, 'D', NULL);
)SQL"));
    }

protected:
    // The configuration must exist before an editor opens, because the masks and the driver
    // function come from it. Function 5 matches the employees' codigo_funcao, which leaves 9205
    // with function 1 out of the drivers.
    void SetUp() override
    {
        CteEditorTest::SetUp();
        exec(QStringLiteral("INSERT INTO talmo.config_talmo (mascara_cnpj, mascara_cpf, codigo_funcao_motorista) "
                            "VALUES ('%1', '%2', 5)")
                 .arg(kMascaraCnpj, kMascaraCpf));
    }
    void TearDown() override
    {
        // Empties the whole table, since SetUp inserts a row again for the next test and two
        // configuration rows must not pile up.
        exec(QStringLiteral("DELETE FROM talmo.config_talmo"));
        CteEditorTest::TearDown();
    }

    // Runs act in the editor of CTe 1 on its "Transporte" page, then closes it.
    void inEditor(const Action& act)
    {
        // Adds CTe 1 itself, so a test that needs rows stored under that CTe beforehand cannot use
        // this helper and repeats its steps, as the stored vehicle and driver tests do.
        addCte(1);
        auto w = openRegister();
        altera(*w, 1, [&](cte::TF_CteDetalhe& ed) {
            selectPage(ed.tbsTransporte);
            selectPage(ed.tbsVeiculo);
            act(ed);
            closeEditor(ed);
        });
    }

    // The next dialog of class T runs act.
    template <class T>
    void whenShown(std::function<void(T&)> act)
    {
        // Call it before the click or key that opens the dialog: the opening call returns after
        // the dialog has closed, so act runs inside it and may capture the caller's locals by
        // reference. It serves one showing. If the dialog never opens, act and its expectations do
        // not run, which is why the tests check a flag, a counter or modal.pending() afterwards.
        session->modal.once<T>(std::move(act));
    }

    // Leaves the dialog without storing its row.
    static void giveUp(frame::TF_DetailGrid5& d)
    {
        // The insert or edit is cancelled before closing, so the half-filled row leaves the
        // editor's dataset and the next case starts without it.
        if (frame::isEditing(d.MainTable))
            d.MainTable->cancel();
        d.close();
    }

    // Types a code into the focused dialog's code edit and leaves it; the message boxes it showed.
    QStringList typeCode(ui::Control* edit, const QString& code, const QString& expected)
    {
        // Clearing first makes messages() hold just what leaving this edit shows, not boxes from
        // earlier steps. Pass an empty expected text when no box should appear; the caller then
        // compares the returned list with an empty one.
        session->dialogs.clear();
        if (!expected.isEmpty())
            session->dialogs.answer(ui::mrOk, expected);
        typeAndLeave(edit, code);
        const QStringList shown = session->dialogs.messages();
        // Read before the log is cleared below. Custom stands for "no box", which is the kind the
        // case tables give to accepted codes.
        lastKind = session->dialogs.shown().empty() ? Kind::Custom : session->dialogs.shown().back().kind;
        session->dialogs.clear();
        return shown;
    }

    // Finds the button by its visible text, so the tests depend on the captions and not on the
    // order of the items. It clicks the button instead of setting the field, which runs the
    // dialog's own handlers. A missing item is recorded as a failure, but the test goes on with
    // the old choice.
    static void pickRadio(ui::Control* group, const QString& item)
    {
        for (QRadioButton* b : group->findChildren<QRadioButton*>())
            if (b->text() == item) {
                b->click();
                return;
            }
        ADD_FAILURE() << "no item " << item.toStdString();
    }

    static QString text(db::Query& q, const char* column) { return q.fieldByName(QLatin1String(column)).asString(); }

    // Where the pictures go: $CTE_TEST_PICTURES when set (to look at them), else a folder of the test's own.
    QString picture(const QString& name)
    {
        // The folder named by the variable is created if needed and its pictures stay after the
        // run; those in the temporary folder go when the fixture object is destroyed at the end of
        // the test.
        const QString kept = qEnvironmentVariable("CTE_TEST_PICTURES");
        if (!kept.isEmpty()) {
            QDir().mkpath(kept);
            return QDir(kept).filePath(name);
        }
        return pictures_.filePath(name);
    }

    // Kind of the last box shown during the latest typeCode call; the next call overwrites it, so
    // compare it right away.
    Kind lastKind = Kind::Custom;
    QTemporaryDir pictures_;
};

// Each code is typed into a fresh insert, and the dialog is given up afterwards, so no case sees
// the row of another. The row is read through the editor's Q_CteVeiculo, the dataset the dialog
// works on.
TEST_F(CteVehicleDialogsTest, ACodeTypedForANewVehicleFillsTheRowWithItsOwnerOrIsRefused)
{
    // 334 is blocked and written off, yet just the blocked message is expected, so the block takes
    // precedence. 399 is in no insert of this suite. The null plates and types belong to refused
    // codes and are not read, because the branch below goes by the message.
    const struct {
        const char* typed;
        QString message;
        Kind kind;
        const char* plate; // filled rows: the copied plate
        const char* tipo;
        bool ownerOpen;
    } cases[] = {
        {"330", {}, Kind::Custom, "AAA1A11", "P", false},
        {"331", {}, Kind::Custom, "BBB2B22", "T", true},
        {"332", kBloqueado, Kind::Warning, nullptr, nullptr, false},
        {"333", kBaixado, Kind::Warning, nullptr, nullptr, false},
        {"334", kBloqueado, Kind::Warning, nullptr, nullptr, false},
        {"399", QStringLiteral("ATENÇÃO: Veículo não cadastrado!"), Kind::Information, nullptr, nullptr, false},
    };
    inEditor([&](cte::TF_CteDetalhe& ed) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            // Set inside the script and checked after the click; without it a dialog that fails to
            // open would let the case pass with nothing checked.
            bool shown = false;
            whenShown<cte::TF_CteDetalheVeiculo>([&](cte::TF_CteDetalheVeiculo& d) {
                shown = true;
                db::Query& q = *ed.Q_CteVeiculo;
                EXPECT_EQ(q.state(), db::DatasetState::Insert);
                EXPECT_TRUE(d.edtCodigoVeiculo->focused());
                const QStringList messages = typeCode(d.edtCodigoVeiculo, QLatin1String(c.typed), c.message);
                if (c.message.isEmpty()) {
                    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
                    EXPECT_EQ(text(q, "PLACA_VEICULO"), QLatin1String(c.plate));
                    EXPECT_EQ(text(q, "TIPO_PROPRIEDADE_VEICULO"), QLatin1String(c.tipo));
                    EXPECT_TRUE(d.dbePlaca->readOnly());
                    EXPECT_EQ(d.dbeRazaoSocialProprietario->enabled(), c.ownerOpen);
                    EXPECT_EQ(d.rgTipoProprietario->enabled(), c.ownerOpen);
                    // Item 1 is the hired vehicle ('T') and item 0 the company's own ('P'): 331
                    // gives 1 with the owner's controls open, 330 gives 0 with them closed.
                    EXPECT_EQ(d.rgTipoPropriedade->itemIndex(), c.ownerOpen ? 1 : 0);
                } else {
                    EXPECT_EQ(messages, QStringList{c.message});
                    EXPECT_EQ(lastKind, c.kind);
                    EXPECT_TRUE(text(q, "PLACA_VEICULO").isEmpty());
                    // Blocked and written-off vehicles reset the remembered code to 0 and send the
                    // focus back. For the unknown code 399, which comes as Information, the test
                    // checks the message and the empty plate but not these two.
                    if (c.kind == Kind::Warning) {
                        EXPECT_EQ(d.vCodigoVeiculo, 0);
                        EXPECT_TRUE(d.edtCodigoVeiculo->focused());
                    }
                }
                giveUp(d);
            });
            click(ed.btnInserirVeiculo);
            EXPECT_TRUE(shown);
        }
        // All six dialogs were given up, so no row may be left in the dataset, not even an unsaved
        // one.
        EXPECT_EQ(ed.Q_CteVeiculo->recordCount(), 0);

        // the hired tractor's copy, field by field
        whenShown<cte::TF_CteDetalheVeiculo>([&](cte::TF_CteDetalheVeiculo& d) {
            typeCode(d.edtCodigoVeiculo, QStringLiteral("331"), {});
            db::Query& q = *ed.Q_CteVeiculo;
            // Compared as text, so numbers appear without decimals: 9000 for the tare. The owner's
            // CNPJ is copied with the punctuation it has in the owner's table, unlike a number
            // typed under the mask, which keeps digits alone.
            const std::pair<const char*, const char*> copied[] = {
                {"UF", "SP"},
                {"RENAVAM", "22222222222"},
                {"TARA_KG", "9000"},
                {"CAPACIDADE_KG", "30000"},
                {"CAPACIDADE_M3", "90"},
                {"TIPO_PROPRIETARIO", "J"},
                {"CNPJ_CPF_PROPRIETARIO", "22.333.444/0001-90"},
                {"INSCRICAO_PROPRIETARIO", "123456"},
                {"RNTRC_PROPRIETARIO", "12345678"},
                {"RAZAO_SOCIAL_PROPRIETARIO", "TRANSPORTES DONO"},
                {"UF_PROPRIETARIO", "SP"},
                {"TIPO_RODADO", "3"},
            };
            for (const auto& [column, expected] : copied)
                EXPECT_EQ(text(q, column), QLatin1String(expected)) << column;
            EXPECT_EQ(d.txtDescricaoVeiculo->caption(), QStringLiteral("CAVALO AGREGADO - BBB2B22"));
            // The copied value already holds dots, slash and hyphen; the mask must show them once
            // and not add its own on top.
            EXPECT_EQ(d.dbeCnpjCpfProprietario->shownText(), QStringLiteral("22.333.444/0001-90"));
            EXPECT_EQ(d.lblCnpjCpfProprietario->caption(), QStringLiteral("CNPJ"));
            // The picture is only checked for not being blank; its looks are left to a person, who
            // can keep it through picture().
            const QImage image = grab(&d, picture(QStringLiteral("cte_detalhe_veiculo.png")));
            EXPECT_FALSE(isBlank(image));
            giveUp(d);
        });
        click(ed.btnInserirVeiculo);
    });
    // Checks the database as well as the dataset: giving up must not have written a row.
    EXPECT_EQ(count(QStringLiteral("talmo_fis.cte_veiculo")), 0);
}

// A stored row keeps its vehicle, blocked or written off since; another code is checked again.
TEST_F(CteVehicleDialogsTest, AStoredVehicleIsKeptThoughBlockedNowAndAnotherCodeIsCheckedAgain)
{
    addCte(1);
    // The stored plate and numbers differ on purpose from those of vehicle 334, so the test can
    // tell whether the row was left alone or copied anew. The row has to be in the table before
    // the editor opens and loads it.
    exec(QStringLiteral("INSERT INTO talmo_fis.cte_veiculo (id_cte_veiculo, id_cte, codigo_equipamento, placa_veiculo, "
                        "uf, renavam, tara_kg, capacidade_kg, capacidade_m3, tipo_propriedade_veiculo, "
                        "tipo_proprietario) VALUES (71, 1, 334, 'VELHA01', 'MS', '1', 1, 1, 1, 'P', 'J')"));
    // The order matters. 333 and 332 are refused although the row already holds a vehicle, and
    // then 334, blocked and written off itself, is accepted because it is the code the row was
    // stored with. The dialog must therefore still know that code after two refusals.
    const struct {
        const char* typed;
        QString message;
    } steps[] = {
        {"333", kBaixado}, {"332", kBloqueado}, {"334", {}}, // the stored code again: copied from the vehicle
    };
    auto w = openRegister();
    altera(*w, 1, [&](cte::TF_CteDetalhe& ed) {
        selectPage(ed.tbsTransporte);
        selectPage(ed.tbsVeiculo);
        whenShown<cte::TF_CteDetalheVeiculo>([&](cte::TF_CteDetalheVeiculo& d) {
            db::Query& q = *ed.Q_CteVeiculo;
            // shown: nothing read, the plate open
            EXPECT_EQ(d.vCodigoVeiculo, 334);
            EXPECT_EQ(text(q, "PLACA_VEICULO"), QStringLiteral("VELHA01"));
            EXPECT_FALSE(d.dbePlaca->readOnly());
            for (const auto& s : steps) {
                SCOPED_TRACE(s.typed);
                const QStringList messages = typeCode(d.edtCodigoVeiculo, QLatin1String(s.typed), s.message);
                EXPECT_EQ(messages, s.message.isEmpty() ? QStringList() : QStringList{s.message});
            }
            // Accepting 334 again replaces the old copy, VELHA01 becoming EEE5E55, and locks the
            // plate as for a new row.
            EXPECT_EQ(text(q, "PLACA_VEICULO"), QStringLiteral("EEE5E55"));
            EXPECT_TRUE(d.dbePlaca->readOnly());
            d.B_Grava->click();
        });
        doubleClickCell(ed.grdVeiculo, 0, ed.grdVeiculo->column(0));
        // No script left waiting means that the double click did open the dialog.
        EXPECT_EQ(session->modal.pending(), 0);
        closeEditor(ed);
    });
    // Read back from the table, so it also proves that B_Grava stored the new copy; renavam went
    // from 1 to 55555555555.
    EXPECT_EQ(value(QStringLiteral("SELECT codigo_equipamento || ' ' || placa_veiculo || ' ' || renavam "
                                   "FROM talmo_fis.cte_veiculo WHERE id_cte_veiculo = 71")),
              QStringLiteral("334 EEE5E55 55555555555"));
}

// The first dialog changes the owner's type and follows labels, mask and state registration; the
// later ones switch the vehicle between hired and own, with and without passing through the code
// edit again.
TEST_F(CteVehicleDialogsTest, OwnerAndVehicleTypesOpenTheOwnerControlsNameTheNumberAndMaskIt)
{
    inEditor([&](cte::TF_CteDetalhe& ed) {
        whenShown<cte::TF_CteDetalheVeiculo>([&](cte::TF_CteDetalheVeiculo& d) {
            db::Query& q = *ed.Q_CteVeiculo;
            typeCode(d.edtCodigoVeiculo, QStringLiteral("331"), {});
            // The reference stays on the same field while the owner's type changes, so the checks
            // below see the mask being swapped on the field itself.
            db::Field& numero = q.fieldByName(QStringLiteral("CNPJ_CPF_PROPRIETARIO"));
            EXPECT_EQ(numero.editMask, kMascaraCnpj);

            pickRadio(d.rgTipoProprietario, QStringLiteral("Física"));
            EXPECT_EQ(text(q, "TIPO_PROPRIETARIO"), QStringLiteral("F"));
            // Choosing a natural person overwrites the registration 123456 copied from the owner.
            EXPECT_EQ(text(q, "INSCRICAO_PROPRIETARIO"), QStringLiteral("ISENTO"));
            EXPECT_EQ(d.lblCnpjCpfProprietario->caption(), QStringLiteral("CPF"));
            EXPECT_EQ(d.lblRazaoSocialProprietario->caption(), QStringLiteral("Nome"));
            EXPECT_EQ(numero.editMask, kMascaraCpf);
            typeAndLeave(d.dbeCnpjCpfProprietario, QStringLiteral("11144477735"));
            EXPECT_EQ(numero.asString(), QStringLiteral("11144477735"));
            EXPECT_EQ(d.dbeCnpjCpfProprietario->shownText(), QStringLiteral("111.444.777-35"));

            // Going back to a company restores captions and mask, but the registration remains
            // ISENTO: the earlier 123456 is not brought back.
            pickRadio(d.rgTipoProprietario, QStringLiteral("Jurídica"));
            EXPECT_EQ(d.lblCnpjCpfProprietario->caption(), QStringLiteral("CNPJ"));
            EXPECT_EQ(d.lblRazaoSocialProprietario->caption(), QStringLiteral("Razão Social"));
            EXPECT_EQ(numero.editMask, kMascaraCnpj);
            EXPECT_EQ(text(q, "INSCRICAO_PROPRIETARIO"), QStringLiteral("ISENTO"));
            giveUp(d);
        });
        click(ed.btnInserirVeiculo);

        // "Próprio" closes the owner's controls and runs the code exit again: a code not entered since its
        // copy is read again and takes the vehicle's own type back.
        const struct {
            const char* typed;
            bool enteredAgain;
            const char* tipo;
            bool ownerOpen;
        } cases[] = {
            {"330", false, "P", false},
            {"331", true, "P", false},
            {"331", false, "T", true},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.typed)).arg(c.enteredAgain).toStdString());
            whenShown<cte::TF_CteDetalheVeiculo>([&](cte::TF_CteDetalheVeiculo& d) {
                db::Query& q = *ed.Q_CteVeiculo;
                typeCode(d.edtCodigoVeiculo, QLatin1String(c.typed), {});
                // Entering and leaving the edit without typing is the whole difference between the
                // two cases of 331: the code is the same, but it has been entered since its copy.
                if (c.enteredAgain) {
                    focus(d.edtCodigoVeiculo);
                    leave();
                }
                // "Terceiro" goes first so that "Próprio" is a real change for 330 too, whose copy
                // already set P. It also shows the owner's controls open for each vehicle before
                // they are expected to close.
                pickRadio(d.rgTipoPropriedade, QStringLiteral("Terceiro"));
                EXPECT_TRUE(d.dbeRntrcProprietario->enabled());
                EXPECT_EQ(d.dbeRntrcProprietario->color(), ui::colorFromName(QStringLiteral("clWindow")));
                pickRadio(d.rgTipoPropriedade, QStringLiteral("Próprio"));
                EXPECT_EQ(text(q, "TIPO_PROPRIEDADE_VEICULO"), QLatin1String(c.tipo));
                EXPECT_EQ(d.dbeRntrcProprietario->enabled(), c.ownerOpen);
                EXPECT_EQ(d.rgTipoProprietario->enabled(), c.ownerOpen);
                // The colour must follow the enabled state: window colour when open, button face
                // when closed.
                EXPECT_EQ(d.dbeRntrcProprietario->color(),
                          ui::colorFromName(QLatin1String(c.ownerOpen ? "clWindow" : "clBtnFace")));
                giveUp(d);
            });
            click(ed.btnInserirVeiculo);
        }
    });
}

// One editor session runs through the list's whole life: empty, filled to the limit of four,
// altered, and reduced to three. The later counts build on the earlier steps, so a step added or
// moved changes them.
TEST_F(CteVehicleDialogsTest, ListActionsOpenTheDialogsThatStoreTheRowsAndAFifthVehicleIsRefusedFirst)
{
    inEditor([&](cte::TF_CteDetalhe& ed) {
        // on an empty list altering and deleting do nothing
        focus(ed.grdVeiculo);
        pressKey(ui::VK_RETURN);
        pressKey(ui::VK_DELETE, ui::ssCtrl);
        // The log of shown dialogs holds the editor alone, so neither key opened a vehicle dialog.
        EXPECT_EQ(session->modal.shown(), QStringList{QStringLiteral("TF_CteDetalhe")});

        // Counts the scripts that ran and also picks the way in: the button for the first row, the
        // Insert key in the list for the other three.
        int stored = 0;
        // 330 comes twice, which shows that the same vehicle may be stored more than once on a
        // CTe.
        for (const char* codigo : {"330", "331", "335", "330"}) {
            whenShown<cte::TF_CteDetalheVeiculo>([&, codigo](cte::TF_CteDetalheVeiculo& d) {
                typeCode(d.edtCodigoVeiculo, QLatin1String(codigo), {});
                d.B_Grava->click();
                ++stored;
            });
            if (stored == 0)
                click(ed.btnInserirVeiculo);
            else {
                focus(ed.grdVeiculo);
                pressKey(ui::VK_INSERT);
            }
        }
        EXPECT_EQ(stored, 4);
        EXPECT_EQ(count(QStringLiteral("talmo_fis.cte_veiculo WHERE id_cte = 1")), 4);
        // The rows are in the table and nothing waits in the dataset while the editor is still
        // open, so storing in the dialog does not depend on closing the editor.
        EXPECT_FALSE(ed.Q_CteVeiculo->updatesPending());
        // an owner without a type is a company
        EXPECT_EQ(value(QStringLiteral("SELECT tipo_proprietario || ' ' || cnpj_cpf_proprietario FROM "
                                       "talmo_fis.cte_veiculo WHERE codigo_equipamento = 335")),
                  QStringLiteral("J 98765432100"));

        // a fifth: refused before a dialog opens
        session->dialogs.answer(ui::mrOk, QStringLiteral("apenas até 4 (quatro) veículos"));
        click(ed.btnInserirVeiculo);
        EXPECT_EQ(session->dialogs.pending(), 0);
        // Still the four dialogs of the loop; the refused click added none.
        EXPECT_EQ(session->modal.shown().count(QStringLiteral("TF_CteDetalheVeiculo")), 4);

        // the four stay alterable: a double click opens the row in the dialog
        whenShown<cte::TF_CteDetalheVeiculo>([&](cte::TF_CteDetalheVeiculo& d) {
            EXPECT_EQ(ed.Q_CteVeiculo->state(), db::DatasetState::Edit);
            typeAndLeave(d.dbeRenavam, QStringLiteral("999"));
            d.B_Grava->click();
        });
        // The id is taken before the double click, so the check afterwards names the very row that
        // was clicked. As the query joins the ids of all rows with renavam 999, a change that
        // reached another row would show as well.
        const QString segundo = ed.grdVeiculo->rowValue(1, QStringLiteral("ID_CTE_VEICULO")).toString();
        doubleClickCell(ed.grdVeiculo, 1, ed.grdVeiculo->column(0));
        EXPECT_EQ(value(QStringLiteral("SELECT string_agg(id_cte_veiculo::text, ',') FROM talmo_fis.cte_veiculo "
                                       "WHERE renavam = '999'")),
                  segundo);

        // Ctrl+Del asks and deletes the current row
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
        focus(ed.grdVeiculo);
        pressKey(ui::VK_DELETE, ui::ssCtrl);
        EXPECT_EQ(count(QStringLiteral("talmo_fis.cte_veiculo WHERE id_cte = 1")), 3);

        // a disabled button does nothing
        ed.btnInserirVeiculo->setEnabled(false);
        // The handler is called directly, since it must look at the button's state itself. With
        // three rows left the limit of four cannot be what stops it. The count of five is the four
        // inserts plus the one alteration.
        ed.btnInserirVeiculoClick();
        EXPECT_EQ(session->modal.shown().count(QStringLiteral("TF_CteDetalheVeiculo")), 5);
        ed.btnInserirVeiculo->setEnabled(true);
    });
}

// Codes are typed one after another into a single new row, which is then stored; afterwards a
// stored row is opened for the unchanged code and the search.
TEST_F(CteVehicleDialogsTest, ADriverCodeTakesTheEmployeesCpfAndNameOrIsRefused)
{
    addCte(1);
    // Puts 9206 on the CTe before the editor opens, so that his code counts as taken when typed
    // for another row.
    exec(QStringLiteral("INSERT INTO talmo_fis.cte_motorista (id_cte_motorista, id_cte, codigo_motorista, cpf, nome) "
                        "VALUES (81, 1, 9206, '11144477735', 'JA NO CTE')"));
    const QString invalido = QStringLiteral("ATENÇÃO: Código do Motorista inválido!");
    // 9201 is typed before 9999, 9202 and 9206 so that CPF and name are filled when the refusal
    // comes and must be seen to empty. 9203 is different: the inactive entity brings an Error box,
    // but the code is accepted and the row filled. The last 9201 is what gets stored.
    const struct {
        const char* typed;
        QString message;
        Kind kind;
        const char* cpf; // what CPF and name hold afterwards
        const char* nome;
    } steps[] = {
        {"9201", {}, Kind::Custom, "111.444.777-35", "JOAO MOTORISTA"},
        {"9999", invalido, Kind::Information, "", ""},
        {"9201", {}, Kind::Custom, "111.444.777-35", "JOAO MOTORISTA"},
        {"9202", QStringLiteral("Motorista Informado esta Bloqueado, Verifique o Histórico de Bloqueio Transporte!"),
         Kind::Warning, "", ""},
        {"9201", {}, Kind::Custom, "111.444.777-35", "JOAO MOTORISTA"},
        {"9206", invalido, Kind::Information, "", ""}, // a driver of this CTe already
        {"9203",
         QStringLiteral(
             "Atenção! Esse Motorista encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "),
         Kind::Error, "222.555.888-46", "ANA INATIVA"},
        {"9201", {}, Kind::Custom, "111.444.777-35", "JOAO MOTORISTA"},
    };
    auto w = openRegister();
    altera(*w, 1, [&](cte::TF_CteDetalhe& ed) {
        selectPage(ed.tbsTransporte);
        selectPage(ed.tbsMotorista);
        whenShown<cte::TF_CteDetalheMotorista>([&](cte::TF_CteDetalheMotorista& d) {
            db::Query& q = *ed.Q_CteMotorista;
            EXPECT_EQ(q.fieldByName(QStringLiteral("CPF")).editMask, kMascaraCpf);
            for (const auto& s : steps) {
                SCOPED_TRACE(s.typed);
                const QStringList messages = typeCode(d.edtCodigoMotorista, QLatin1String(s.typed), s.message);
                EXPECT_EQ(messages, s.message.isEmpty() ? QStringList() : QStringList{s.message});
                if (!s.message.isEmpty()) {
                    EXPECT_EQ(lastKind, s.kind);
                    // The Error box of the inactive driver is a notice and not a refusal, so the
                    // focus is not expected to return.
                    if (s.kind != Kind::Error) { // refused: back to the code
                        EXPECT_TRUE(d.edtCodigoMotorista->focused());
                    }
                }
                EXPECT_EQ(text(q, "CPF"), QLatin1String(s.cpf));
                EXPECT_EQ(text(q, "NOME"), QLatin1String(s.nome));
            }
            EXPECT_EQ(d.dbeCPF->shownText(), QStringLiteral("111.444.777-35"));
            EXPECT_FALSE(isBlank(grab(&d, picture(QStringLiteral("cte_detalhe_motorista.png")))));
            d.B_Grava->click();
        });
        focus(ed.grdMotorista);
        pressKey(ui::VK_INSERT);
        EXPECT_EQ(session->modal.pending(), 0);

        // the stored row's code is not read again; the search leaves out the CTe's drivers, the dismissed,
        // other functions; ordered by code
        whenShown<cte::TF_CteDetalheMotorista>([&](cte::TF_CteDetalheMotorista& d) {
            db::Query& q = *ed.Q_CteMotorista;
            EXPECT_EQ(q.state(), db::DatasetState::Edit);
            // The code is read from the row, so the test does not depend on which of the two
            // drivers the list shows first. Typing a row's own code must not be refused as a
            // driver already on the CTe.
            const QString own = text(q, "CODIGO_MOTORISTA");
            EXPECT_EQ(typeCode(d.edtCodigoMotorista, own, {}), QStringList());
            // Scripted from inside the driver dialog, because the search opens on top of it; F3
            // below starts it while the code edit has the focus.
            whenShown<frame::TF_PesquisaGlobal5>([](frame::TF_PesquisaGlobal5& s) {
                QStringList linhas;
                for (s.Query->first(); !s.Query->eof(); s.Query->next())
                    linhas << s.Query->field(0).asString() + u' ' + s.Query->field(3).asString();
                // Of the six employees, 9201 and 9206 are on the CTe, 9204 is dismissed and 9205
                // has another function. The blocked 9202 and the inactive 9203 remain listed: the
                // search shows them, and the check comes when the code is read.
                EXPECT_EQ(linhas, (QStringList{QStringLiteral("9202 Bloqueado"), QStringLiteral("9203 Desbloqueado")}));
                // itemIndex counts from 0, so the added 1 gives positions from 1: the second and
                // the third item are expected to be selected.
                EXPECT_EQ(s.ComboBox1->itemIndex() + 1, 2);
                EXPECT_EQ(s.ComboBox2->itemIndex() + 1, 3);
                s.B_CancelaClick();
            });
            focus(d.edtCodigoMotorista);
            pressKey(ui::VK_F3);
            EXPECT_EQ(session->modal.pending(), 0);
            giveUp(d);
        });
        doubleClickCell(ed.grdMotorista, 0, ed.grdMotorista->column(0));
        EXPECT_EQ(session->modal.pending(), 0);
        closeEditor(ed);
    });
    // Two rows and no more: 9201 with the punctuation of the entity's CPF, 9206 with the bare
    // digits inserted at the start. The second dialog was given up and left both unchanged.
    EXPECT_EQ(value(QStringLiteral("SELECT string_agg(codigo_motorista || ' ' || cpf || ' ' || nome, ',' ORDER BY "
                                   "codigo_motorista) FROM talmo_fis.cte_motorista WHERE id_cte = 1")),
              QStringLiteral("9201 111.444.777-35 JOAO MOTORISTA,9206 11144477735 JA NO CTE"));
}

// The search of a vehicle (button or F3) lists those not written off, with their state; the choice is read.
TEST_F(CteVehicleDialogsTest, TheVehicleSearchListsVehiclesNotWrittenOffAndTheChoiceIsRead)
{
    inEditor([&](cte::TF_CteDetalhe& ed) {
        whenShown<cte::TF_CteDetalheVeiculo>([&](cte::TF_CteDetalheVeiculo& d) {
            whenShown<frame::TF_PesquisaGlobal5>([](frame::TF_PesquisaGlobal5& s) {
                QStringList linhas;
                // Walks the list in its own order, so the comparison covers the sorting too. Codes
                // below 330 are skipped, as they do not belong to this suite's vehicles.
                for (s.Query->first(); !s.Query->eof(); s.Query->next())
                    if (s.Query->field(0).asInteger() >= 330)
                        linhas << s.Query->field(0).asString() + u' ' + s.Query->field(2).asString() + u' '
                                      + s.Query->field(3).asString();
                // 333 and 334 are missing because they have a write-off date; 332 is blocked and
                // still listed, with its state.
                EXPECT_EQ(
                    linhas,
                    (QStringList{QStringLiteral("330 AAA1A11 Desbloqueado"), QStringLiteral("331 BBB2B22 Desbloqueado"),
                                 QStringLiteral("332 CCC3C33 Bloqueado"), QStringLiteral("335 FFF6F66 Desbloqueado")}));
                // The column is located by the heading shown to the user. If the row is not found,
                // ASSERT leaves this lambda at once and B_OKClick does not run on some other
                // vehicle.
                ASSERT_TRUE(s.Query->locate(QStringLiteral("Código"), 331));
                s.B_OKClick();
            });
            focus(d.edtCodigoVeiculo);
            pressKey(ui::VK_F3);
            EXPECT_EQ(session->modal.pending(), 0);
            // Checked while the dialog is still open: accepting the search filled the row without
            // the code being typed, and the hired 331 opened the owner's name.
            EXPECT_EQ(text(*ed.Q_CteVeiculo, "PLACA_VEICULO"), QStringLiteral("BBB2B22"));
            EXPECT_TRUE(d.dbeRazaoSocialProprietario->enabled());
            giveUp(d);
        });
        click(ed.btnInserirVeiculo);
    });
}

} // namespace
