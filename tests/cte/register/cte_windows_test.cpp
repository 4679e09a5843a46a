/*
 * Tests how the CTe register opens three other windows: correction letters, copying and XML
 * import. A test installs a factory for a recording window in the creation slot of the real one,
 * opens the register and presses the button that leads there. The recording windows write into the
 * WindowLog of the fixture, which is still there to be checked once they are destroyed. The checks
 * cover what the window was handed, that it was freed once, and that the list was read again
 * around the same CTe. Slots live longer than one test, so the fixture empties and refills them at
 * the end.
 */
#include "cte/api/install_windows.h"
#include "cte/copy/cte_copiar_dialog.h"
#include "cte/correction/carta_correcao_eletronica_cte_window.h"
#include "cte/import/cte_importar_arquivo_xml_window.h"
#include "platform/ui/abort.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/speed_button.h"
#include "tests/cte/cte_fixture.h"

namespace {

// Shared by a test and its recording windows, which hold it by reference. Setting falha before the
// click makes gerenciarCCE abort.
struct WindowLog {
    QStringList calls;
    int freed = 0;
    bool falha = false;
};

// A correction-letter window in the place of its home's: records what the register hands it.
class RecordingLetters : public ui::Form, public cte::CartaCorrecaoEletronicaCTeWindow {
public:
    explicit RecordingLetters(WindowLog& log)
        : ui::Form(nullptr, QStringLiteral("F_CartaCorrecaoTeste"))
        , log_(log)
    {
        // Counted outside the window, because a test can only look once the window is gone.
        onDestroy = [this] { ++log_.freed; };
    }
    ui::Form& window() override { return *this; }
    void gerenciarCCE(int id_cte, short& qtdeCCe) override
    {
        // Logged before the possible abort, so a refused call leaves the same trace as one that
        // succeeds.
        log_.calls << QStringLiteral("gerenciarCCE %1").arg(id_cte);
        if (log_.falha)
            ui::abort();
        qtdeCCe = 2;
    }
    // The register is expected to use only gerenciarCCE and SetParametroMensageiro; a call to one
    // of the other three fails the test.
    void enviarCCE(ui::Component*) override { ADD_FAILURE() << "enviarCCE"; }
    void enviarCCE(double, QString&, bool&) override { ADD_FAILURE() << "enviarCCE"; }
    void EnviarXMLCCeDestinatario(bool) override { ADD_FAILURE() << "EnviarXMLCCeDestinatario"; }
    void SetParametroMensageiro(const QString& vparam) override
    {
        log_.calls << QStringLiteral("SetParametroMensageiro ") + vparam;
    }

private:
    WindowLog& log_;
};

// A copy dialog with its source query: the CTe of the company and emitter entity given.
class RecordingCopy : public ui::Form, public cte::CteCopiarDialog {
public:
    RecordingCopy(ui::Form* owner, WindowLog& log)
        : ui::Form(owner, QStringLiteral("F_CteCopiarTeste"))
        , log_(log)
    {
        Q_DadosCte = add(new db::Query(QStringLiteral("Q_DadosCte")));
        // This class neither binds the three parameters nor opens the query. The test finds it
        // open with one record, so that work falls to the code that opens the dialog.
        Q_DadosCte->setSql(QStringLiteral("SELECT serie, id_cte chave, numero_documento FROM talmo_fis.cte"
                                          " WHERE codigo_empresa = :EMPRESA AND emitente_id_entidade = :EMITENTE"
                                          " AND id_cte = :ID_CTE"));
        edtCTe = new ui::Edit(this, QStringLiteral("edtCTe"));
        onDestroy = [this] { ++log_.freed; };
    }
    ui::Form& window() override { return *this; }

private:
    WindowLog& log_;
};

// Records only its destruction; the company code it receives is read from the inherited
// v_codigo_empresa while it is shown.
class RecordingImport : public ui::Form, public cte::CteImportarArquivoXMLWindow {
public:
    explicit RecordingImport(WindowLog& log)
        : ui::Form(nullptr, QStringLiteral("F_ImportarTeste"))
        , log_(log)
    {
        onDestroy = [this] { ++log_.freed; };
    }
    ui::Form& window() override { return *this; }

private:
    WindowLog& log_;
};

class CteWindowsTest : public CteTest {
protected:
    void TearDown() override
    {
        // The installed factories capture the fixture, and some a local variable of the test, so
        // they must not stay in the slots after the test ends.
        cte::cartaCorrecaoEletronicaCTeCreation().install({});
        cte::cteCopiarCreation().install({});
        cte::cteImportarArquivoXMLCreation().install({});
        cte::installWindows(); // the windows whose homes have landed, back in their slots
        CteTest::TearDown();
    }
    // False for an empty grid too, so a test that expects no ticks has to tick rows first.
    static bool anyTicked(const cte::TF_Cte& w)
    {
        for (int r = 0; r < w.cxgCTeDBTableView1->rowCount(); ++r)
            if (w.cxgCTeDBTableView1->rowValue(r, QStringLiteral("SEL")).toInt() == 1)
                return true;
        return false;
    }
    static void tickAll(cte::TF_Cte& w)
    {
        // The check below keeps a later "nothing is ticked" from passing merely because no tick
        // was ever set.
        w.b_SelecionarTodos->click();
        ASSERT_TRUE(anyTicked(w));
    }
    static qint64 current(const cte::TF_Cte& w)
    {
        return w.MainTable->fieldByName(QStringLiteral("ID_CTE")).asInteger();
    }

    WindowLog log;
};

} // namespace

TEST_F(CteWindowsTest, WindowsWhoseHomeHasNotLandedNameThemselves)
{
    addCte(9950);
    // the copy dialog's and the letters' slots empty, as before their homes landed
    cte::cteCopiarCreation().install({});
    cte::cartaCorrecaoEletronicaCTeCreation().install({});
    auto w = openRegister();
    // Pairs each button with the class name that the error must carry, both in windowName() and
    // within its text.
    const struct {
        ui::SpeedButton* botao;
        const char* janela;
    } casos[] = {{w->btnCopiar, "TF_CteCopiar"}, {w->btnCartaCorrecaoCTe, "TF_CartaCorrecaoEletronicaCTe"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.janela);
        try {
            c.botao->click();
            // Reached only if the click returns without throwing.
            ADD_FAILURE() << "no error";
        } catch (const frame::WindowNotAvailable& e) {
            EXPECT_EQ(e.windowName(), QLatin1String(c.janela));
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String(c.janela)));
        }
    }
}

TEST_F(CteWindowsTest, CorrectionLettersAreRefusedForACteOfATripWithOtherCte)
{
    // Trip 1 gets 9951 and 9952, so 9951 has a companion and is refused. Trip 2 gets 9953 and an
    // order whose id_cte is NULL, so 9953 counts as alone.
    addCte(9951);
    addCte(9952);
    addCte(9953);
    exec(QStringLiteral("INSERT INTO talmo_fis.cte_viagem (id_cte_viagem, codigo_empresa) VALUES (1, 1), (2, 1);"
                        "INSERT INTO talmo_fis.cte_viagem_pedido (id_cte_viagem_pedido, id_cte_viagem, id_cte) VALUES"
                        " (1, 1, 9951), (2, 1, 9952), (3, 2, 9953), (4, 2, NULL);"));
    cte::cartaCorrecaoEletronicaCTeCreation().install([this] { return new RecordingLetters(log); });
    auto w = openRegister();
    gotoCte(*w, 9951);
    // Queued before the click, because the dialog is answered while the click is still running.
    session->dialogs.answer(ui::mrOk, QStringLiteral("Operação não permitida"));
    EXPECT_THROW(w->btnCartaCorrecaoCTe->click(), ui::Abort);
    EXPECT_EQ(
        session->dialogs.messages(),
        QStringList{QStringLiteral("Atenção! Operação não permitida! O CTe está vinculado a uma Viagem que possui "
                                   "outros CTe´s vinculados.")});
    EXPECT_EQ(session->dialogs.shown().at(0).kind, ui::MsgKind::Warning);
    // The refusal comes before the window is given anything: neither the messenger parameter nor
    // the CTe was passed.
    EXPECT_TRUE(log.calls.isEmpty());
    // alone in its trip (an order without CTe does not count)
    gotoCte(*w, 9953);
    w->btnCartaCorrecaoCTe->click();
    EXPECT_EQ(log.calls,
              (QStringList{QStringLiteral("SetParametroMensageiro N"), QStringLiteral("gerenciarCCE 9953")}));
}

TEST_F(CteWindowsTest, TheCorrectionLetterWindowGetsMessengerAndCteAndIsReleasedAfterAnError)
{
    addCte(9961, {{QStringLiteral("situacao"), QStringLiteral("'A'")},
                  {QStringLiteral("numero_documento"), QStringLiteral("1")}});
    addCte(9962, {{QStringLiteral("situacao"), QStringLiteral("'A'")},
                  {QStringLiteral("numero_documento"), QStringLiteral("2")}});
    cte::cartaCorrecaoEletronicaCTeCreation().install([this] { return new RecordingLetters(log); });
    auto w = openRegister();
    // Both passes use the same register, so the second also shows that it still works after the
    // first window was released.
    for (const bool falha : {false, true}) {
        SCOPED_TRACE(falha ? "gerenciarCCE refuses" : "normal");
        // Assigning a fresh value clears calls and freed but keeps the object itself, to which the
        // factory's windows refer. falha has to be set after this.
        log = WindowLog{};
        log.falha = falha;
        tickAll(*w);
        // Positioned after ticking, so that the click starts from 9962 whatever the ticking did to
        // the current row.
        gotoCte(*w, 9962);
        if (falha)
            EXPECT_THROW(w->btnCartaCorrecaoCTe->click(), ui::Abort);
        else
            w->btnCartaCorrecaoCTe->click();
        EXPECT_EQ(log.calls,
                  (QStringList{QStringLiteral("SetParametroMensageiro N"), QStringLiteral("gerenciarCCE 9962")}));
        // Holds in the failing pass as well: the abort leaves the click, yet the window is still
        // destroyed exactly once.
        EXPECT_EQ(log.freed, 1);
        EXPECT_FALSE(anyTicked(*w)); // read again
        EXPECT_EQ(current(*w), 9962);
    }
}

TEST_F(CteWindowsTest, TheCopyDialogOpensOnTheCurrentCteOfTheCompanyAndEmitter)
{
    addCte(9971, {{QStringLiteral("numero_documento"), QStringLiteral("71")}});
    addCte(9972, {{QStringLiteral("numero_documento"), QStringLiteral("72")}});
    RecordingCopy* dialogo = nullptr;
    // Unlike the other two factories, this one receives an owner form, which the modal step below
    // compares with the register.
    cte::cteCopiarCreation().install([this, &dialogo](ui::Form* owner) {
        dialogo = ui::createForm<RecordingCopy>(owner, log);
        return dialogo;
    });
    auto w = openRegister();
    tickAll(*w);
    gotoCte(*w, 9972);
    // Runs while the click on btnCopiar is showing the dialog, the only time its query and edit
    // can be examined. The name given is the class, not the form name F_CteCopiarTeste.
    session->modal.once(QStringLiteral("RecordingCopy"), [this, &w, &dialogo](ui::Form& f) {
        EXPECT_EQ(&f, dialogo);
        EXPECT_EQ(f.ownerForm(), w.get());
        ASSERT_TRUE(dialogo->Q_DadosCte->active());
        EXPECT_EQ(dialogo->Q_DadosCte->recordCount(), 1);
        EXPECT_EQ(dialogo->Q_DadosCte->fieldByName(QStringLiteral("CHAVE")).asInteger(), 9972);
        // The edit shows the document number 72, while the query's key is 9972.
        EXPECT_EQ(dialogo->edtCTe->text(), QStringLiteral("72"));
        log.calls << QStringLiteral("shown");
        f.setModalResult(ui::mrCancel);
    });
    w->btnCopiar->click();
    // Proves that the modal step ran to its end; without this entry its checks could have been
    // skipped unnoticed.
    EXPECT_EQ(log.calls, QStringList{QStringLiteral("shown")});
    EXPECT_EQ(log.freed, 1);
    EXPECT_FALSE(anyTicked(*w));
    EXPECT_EQ(current(*w), 9972);
}

TEST_F(CteWindowsTest, TheXmlImportGetsTheCompanyAndTheListIsReadAfterIt)
{
    RecordingImport* janela = nullptr;
    cte::cteImportarArquivoXMLCreation().install([this, &janela] {
        janela = ui::createForm<RecordingImport>(log);
        return janela;
    });
    auto w = openRegister();
    // The list starts empty, so finding 9981 at the end can only come from reading it again after
    // the import.
    EXPECT_TRUE(idSet(*w).isEmpty());
    session->modal.once(QStringLiteral("RecordingImport"), [this, &janela](ui::Form& f) {
        // The global pointer names the window while it is shown and is null again once the click
        // handler returns.
        EXPECT_EQ(cte::F_CteImportarArquivoXML, janela);
        EXPECT_EQ(janela->v_codigo_empresa, 1);
        addCte(9981); // what the import saved
        f.setModalResult(ui::mrOk);
    });
    w->btnImportarXMLClick();
    EXPECT_EQ(cte::F_CteImportarArquivoXML, nullptr);
    EXPECT_EQ(log.freed, 1);
    EXPECT_EQ(idSet(*w), QSet<qint64>{9981});
}
