// Invoices of a company without NFe on pre-printed forms through the native manager: the checks, the number
// confirmed, each note on its category's layout to a print command that keeps what it gets, marked "A"; a
// category without layout, a failing print, the preferred printer, the cancellation buttons; and the total in
// Spanish and English words.
#include "edoc/dialogs/tf_edoc_cancelamento.h"
#include "edoc/dialogs/tf_edoc_valida_numero_nota.h"
#include "edoc/kinds/nfe/nfe_sql.h"
#include "platform/report/report.h"
#include "platform/sys/desktop.h"
#include "platform/sys/printer_forms.h"
#include "platform/ui/button.h"
#include "platform/ui/edit.h"
#include "platform/ui/group_box.h"
#include "platform/ui/memo.h"
#include "platform/ui/panel.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/speed_button.h"
#include "tests/edoc/abastecimento_janela.h"
#include "tests/edoc/native/native_manager_fixture.h"
#include "tests/edoc/notas_pre_impressas_cenario.h"
#include "tests/support/lock_wait.h"
#include <QFile>
#include <thread>

namespace notaspreimpressastest {

using edoc::TF_eDoc_Nativo;
namespace ab = edoctest::abastecimento;
namespace pi = edoctest::preimpressas;

// Drives the native manager's window over notes of a company that prints on forms, and checks what
// reaches the printer and the database. Windows and dialogs are modal, so a test registers its
// steps and queues its answers before the call that opens them; naJanela does this for a window
// opened on one note. After the window closes, the tests read the note's status, where "D" is
// typing, "A" printed and "C" cancelled, and the files the print command left in the temporary
// directory. A smaller fixture at the end checks the database functions that write totals in
// words.
class NotasPreImpressasTest : public edoctest::NativeManagerTest {
protected:
    void SetUp() override
    {
        NativeManagerTest::SetUp();
        // The preferred-printer test stores this same name with spaces around it.
        printers = {QStringLiteral("Matricial")};
        pi::cenario(tmp.path());
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the scenario rests on the base fixture, so it goes
        // first.
        pi::limpa();
        NativeManagerTest::TearDown();
    }
    // Creates a note in the given category, in typing unless told otherwise. The extra column and
    // its value are passed as pieces of SQL, hence the leading commas. As the tests show, category
    // 97001 has a layout, 97002 has none and 97003 has one that cannot be read.
    static void notaDe(int id, int categoria, const char* situacao = "D")
    {
        nota(id, 901, QStringLiteral(", categoria"), QStringLiteral(", %1").arg(categoria));
        pi::completaNota(id, situacao);
    }
    static QString situacao(int id) { return pi::situacao(id); }
    static void seleciona(TF_eDoc_Nativo& w, const QList<int>& ids) { pi::seleciona(w, ids); }
    // Prepares the answer to the number dialog, so it has to come before the call that prints.
    void confirma(const QString& numero) { pi::confirma(*session, numero); }
    // What the test print command noted about its jobs, with "|" after the arguments. A missing
    // file gives an empty text, which the tests take as nothing printed.
    QString registro() const
    {
        QFile f(QDir(tmp.path()).filePath(QStringLiteral("registro")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QString impresso() const { return ab::textoPdf(QDir(tmp.path()).filePath(QStringLiteral("impresso.pdf"))); }
    // On the window opened on a note's press.
    void naJanela(int id, const std::function<void(TF_eDoc_Nativo&)>& look)
    {
        // Registered before gerenciarNFe, which opens the window. The callback holds look by
        // reference, which is enough because it runs while naJanela is still waiting in that call.
        session->modal.once("TF_eDoc_Nativo", [look](ui::Form& f) {
            auto& w = static_cast<TF_eDoc_Nativo&>(f);
            // The window is still settling its status on entry; the steps start once that is done.
            edoctest::esperaStatusDaEntrada(w);
            look(w);
            // Closes the modal window, so that gerenciarNFe can return to the test.
            w.B_SairClick();
        });
        manager()->gerenciarNFe(id);
    }
};

TEST_F(NotasPreImpressasTest, TheChecksRefuseNoneMoreThanFiftyAndANoteOutOfTyping)
{
    // Notes 97100 to 97150, one above the limit and all in typing, so that only their count can
    // refuse them.
    for (int i = 0; i < 51; ++i)
        notaDe(97100 + i, 97001);
    notaDe(97200, 97001, "A");
    struct Caso {
        QList<int> ids;
        QString aviso;
    };
    QList<int> cinquentaEUma;
    for (int i = 0; i < 51; ++i)
        cinquentaEUma << 97100 + i;
    // In the last case the printed note 97200 stands between two in typing, so looking at the
    // first or last of the selection alone would miss it.
    const std::vector<Caso> casos = {
        {{}, QStringLiteral("Atenção! Selecione uma nota para prosseguir! ")},
        {cinquentaEUma, QStringLiteral("Atenção! Envio não permitido, selecione no máximo 50 Notas")},
        {{97100, 97200, 97101}, QStringLiteral("Atenção! Somente é permitido imprimir Notas em Digitação!")},
    };
    naJanela(97100, [&](TF_eDoc_Nativo& w) {
        for (const Caso& c : casos) {
            seleciona(w, c.ids);
            // The answer is tied to the expected text and queued before the call; the zero pending
            // afterwards shows that this very warning came up.
            session->dialogs.answer(ui::mrOk, c.aviso);
            w.imprimeNotasPreImpressas(*w.Q_NFeSelecionada_);
            EXPECT_EQ(session->dialogs.pending(), 0) << c.aviso.toStdString();
        }
        // fifty pass the count
        seleciona(w, cinquentaEUma.mid(0, 50));
        // Calls the check alone, without printing, so the record must still be empty at the end.
        EXPECT_TRUE(w.validaImpressaoNotas(*w.Q_NFeSelecionada_));
    });
    EXPECT_TRUE(registro().isEmpty());
    EXPECT_EQ(situacao(97100), QStringLiteral("D"));
}

TEST_F(NotasPreImpressasTest, AWrongNumberIsRefusedAndACancelledDialogPrintsNothing)
{
    notaDe(97301, 97001);
    naJanela(97301, [&](TF_eDoc_Nativo& w) {
        seleciona(w, {97301});
        session->modal.once("F_eDocValidaNumeroNota", [&](ui::Form& f) {
            auto& d = static_cast<edoc::TF_eDocValidaNumeroNota&>(f);
            // The dialog already holds the number it expects, that of the selected note, before
            // anything is typed.
            EXPECT_EQ(d.v_numero_nota, 97301.0);
            ui::testing::typeText(d.edtNumero, QStringLiteral("97302"));
            session->dialogs.answer(ui::mrOk, QStringLiteral("O Número de Documento informado (97302) não corresponde com a "
                                                             "Sequencia correta de Numeração das Notas (97301). Por favor, "
                                                             "verifique!"));
            ui::testing::click(d.SpeedButton2);
            // The refusal leaves the dialog open, with no result yet, so the user can correct the
            // number. SpeedButton1 then gives up, and nothing may be printed or marked.
            EXPECT_EQ(d.modalResult(), ui::mrNone);
            ui::testing::click(d.SpeedButton1);
        });
        w.imprimeNotasPreImpressas(*w.Q_NFeSelecionada_);
    });
    EXPECT_TRUE(registro().isEmpty());
    EXPECT_EQ(situacao(97301), QStringLiteral("D"));
}

TEST_F(NotasPreImpressasTest, EachNoteIsPrintedOnItsLayoutAndMarkedUntilACategoryWithoutLayout)
{
    notaDe(97401, 97001);
    notaDe(97402, 97002);
    notaDe(97403, 97001);
    naJanela(97401, [&](TF_eDoc_Nativo& w) {
        seleciona(w, {97401, 97402, 97403});
        // One confirmation serves the whole run: three notes are selected, but only the first
        // number is asked.
        confirma(QStringLiteral("97401"));
        session->dialogs.answer(ui::mrOk, QStringLiteral("Layout não cadastrado na Categoria VENDA SEM LAYOUT! Por favor, verifique!"));
        w.imprimeNotasPreImpressas(*w.Q_NFeSelecionada_);
        EXPECT_EQ(session->dialogs.pending(), 0);
        // the selection read again from list 1 after the run
        EXPECT_EQ(w.Q_NFeSelecionada_->recordCount(), 3);
    });
    EXPECT_EQ(situacao(97401), QStringLiteral("A"));
    EXPECT_EQ(situacao(97402), QStringLiteral("D"));
    // This note has the same category as the first and could have been printed; still in typing,
    // it shows that the run stops at 97402 instead of skipping it.
    EXPECT_EQ(situacao(97403), QStringLiteral("D"));
    // one job, on the 18 x 18 cm form, no printer named (no preference: the default)
    const QString jobs = registro();
    // Each job names one PDF, so counting the endings counts the jobs.
    EXPECT_EQ(jobs.count(QStringLiteral(".pdf|")), 1) << jobs.toStdString();
    EXPECT_TRUE(jobs.contains(QStringLiteral("media=Custom.180x180mm"))) << jobs.toStdString();
    EXPECT_FALSE(jobs.contains(QStringLiteral("-d|"))) << jobs.toStdString();
    const QString texto = impresso();
    EXPECT_TRUE(texto.contains(QStringLiteral("97401"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("CARNE BOVINA 97401")));
    EXPECT_TRUE(texto.contains(QStringLiteral("COURO 97401")));
    EXPECT_TRUE(texto.contains(QStringLiteral("UN MILLÓN DE GUARANÍES")));
    // the printed form kept beside the suite's screenshots
    QFile::remove(png(QStringLiteral("nota_pre_impressa.pdf")));
    // QFile::copy refuses to overwrite, so the copy left by an earlier run has to be removed
    // first.
    QFile::copy(QDir(tmp.path()).filePath(QStringLiteral("impresso.pdf")), png(QStringLiteral("nota_pre_impressa.pdf")));
}

TEST_F(NotasPreImpressasTest, AFailureStopsAtTheNoteWithItsNumberInRedAndTheNoteStaysInTyping)
{
    notaDe(97501, 97001);
    notaDe(97502, 97003);
    struct Caso {
        QList<int> ids;
        QString falha;
        QString aindaD;
    };
    // Stands in for a print command that starts, complains on its error output and returns 1.
    const QString script = QDir(tmp.path()).filePath(QStringLiteral("falha"));
    QFile f(script);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\necho 'impressora desligada' >&2\nexit 1\n");
    f.close();
    // A file written through QFile is not executable by itself; without this the command could not
    // start, and its message would never reach the log.
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    naJanela(97501, [&](TF_eDoc_Nativo& w) {
        // the print command fails at the first note
        sys::Desktop::setPrintCommand({script});
        seleciona(w, {97501});
        confirma(QStringLiteral("97501"));
        // the log is on the hidden panel: the failure comes in a box too
        session->dialogs.answer(ui::mrOk, QStringLiteral("Nota 97501 não impressa: A impressão falhou"));
        w.imprimeNotasPreImpressas(*w.Q_NFeSelecionada_);
        EXPECT_EQ(session->dialogs.pending(), 0);
        EXPECT_TRUE(w.RichProgresso_->text().contains(QStringLiteral("Nota 97501 não impressa: A impressão falhou")))
            << w.RichProgresso_->text().toStdString();
        // The command's own error output has to reach the log as well, next to the general
        // message.
        EXPECT_TRUE(w.RichProgresso_->text().contains(QStringLiteral("impressora desligada")));
        // a layout that is none names the category's layout
        ab::impressoraDeTeste(tmp.path());
        // The working print command is back, so this failure can only come from the unreadable
        // layout of category 97003.
        seleciona(w, {97502});
        confirma(QStringLiteral("97502"));
        session->dialogs.answer(ui::mrOk, QStringLiteral("Nota 97502 não impressa: O layout QUEBRADO não pôde ser lido"));
        w.imprimeNotasPreImpressas(*w.Q_NFeSelecionada_);
        EXPECT_TRUE(w.RichProgresso_->text().contains(QStringLiteral("Nota 97502 não impressa: O layout QUEBRADO não pôde ser lido")))
            << w.RichProgresso_->text().toStdString();
    });
    EXPECT_EQ(situacao(97501), QStringLiteral("D"));
    EXPECT_EQ(situacao(97502), QStringLiteral("D"));
    // The failing script records nothing, and the second note fails before a job is sent.
    EXPECT_TRUE(registro().isEmpty());
}

TEST_F(NotasPreImpressasTest, TheUsersPreferredPrinterTrimmedIsTheOnePrintedOn)
{
    // Preferences are kept by entity, so the employee is first tied to entity 97001. The spaces
    // around the name are there to be trimmed.
    tests::execSql(QStringLiteral("UPDATE talmo_rh.funcionario SET id_entidade = 97001 WHERE codigo_funcionario = 997001;"
                                  "INSERT INTO talmo.usuario_preferencias (id_entidade, impressora) VALUES (97001, '  Matricial  ')"));
    notaDe(97601, 97001);
    naJanela(97601, [&](TF_eDoc_Nativo& w) {
        seleciona(w, {97601});
        confirma(QStringLiteral("97601"));
        w.imprimeNotasPreImpressas(*w.Q_NFeSelecionada_);
    });
    // The printer comes first, as an argument of its own after "-d" and without its spaces; then
    // follows the form size.
    EXPECT_TRUE(registro().startsWith(QStringLiteral("-d|Matricial|-o|media=Custom.180x180mm|"))) << registro().toStdString();
    EXPECT_EQ(situacao(97601), QStringLiteral("A"));
}

// Two stations mark one note: the second waits for the first's row, reads it again and leaves it alone.
TEST_F(NotasPreImpressasTest, TwoStationsMarkingOneNoteMarkItOnce)
{
    notaDe(97701, 97001);
    notaDe(97702, 97001);
    db::Connection outra(tests::conninfo());
    naJanela(97701, [&](TF_eDoc_Nativo& w) {
        // Leaves the transaction open, so the row stays locked with a status the window cannot see
        // yet.
        outra.execScript(QStringLiteral("BEGIN; UPDATE talmo_nfe.nota_fiscal SET situacao = 'C' WHERE id_nota_fiscal = 97701"));
        // marcaNotaImpressa blocks this thread, so the commit must come from another one. It waits
        // until a session is really blocked; an earlier commit would let the call through without
        // testing the wait.
        std::thread libera([&] {
            tests::esperaUmaSessaoBloqueada(tests::conninfo());
            outra.execScript(QStringLiteral("COMMIT"));
        });
        // Once the lock is released the note reads "C", no longer in typing, so it is not marked
        // and the other station's status stands.
        EXPECT_FALSE(w.marcaNotaImpressa(97701));
        // Joined before the thread object goes out of scope, since destroying a joinable
        // std::thread ends the program.
        libera.join();
        // the other note is this station's
        EXPECT_TRUE(w.marcaNotaImpressa(97702));
        // The call before already turned it to "A", so a second mark finds nothing to do.
        EXPECT_FALSE(w.marcaNotaImpressa(97702));
    });
    EXPECT_EQ(situacao(97701), QStringLiteral("C"));
    EXPECT_EQ(situacao(97702), QStringLiteral("A"));
}

TEST_F(NotasPreImpressasTest, FormularioOnlyOnTheShipmentPageAndTheCancellationTellsTheDialogWhetherTheFormWasPrinted)
{
    notaDe(97801, 97001, "A");
    naJanela(97801, [&](TF_eDoc_Nativo& w) {
        EXPECT_TRUE(w.Pnl_Impressao->visible());
        // The first flag rules the cancellation buttons, the second the btnDocumentosPy and
        // btnComprovantePy pair. "Formulário" stays off even with the first flag set, because this
        // window was opened on a note and not on the shipment page.
        w.habilitaControlesImpressao(true, false);
        EXPECT_TRUE(w.BtnCancelaIntegral->enabled());
        EXPECT_FALSE(w.BtnCancelaFormulario->enabled());
        w.habilitaControlesImpressao(false, true);
        EXPECT_FALSE(w.BtnCancelaIntegral->enabled());
        EXPECT_TRUE(w.btnDocumentosPy->enabled());
        EXPECT_TRUE(w.btnComprovantePy->enabled());
        w.habilitaControlesImpressao(false, false);
        EXPECT_FALSE(w.btnDocumentosPy->enabled());
        // Back to the first state, since the calls above switched off the button about to be
        // clicked.
        w.habilitaControlesImpressao(true, false);

        // "Integral": the dialog gets 0 and is left without confirming; nothing cancelled
        int visto = -1;
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja realmente Cancelar esta(s) Nota(s)?"));
        session->modal.once("TF_eDocNFeCancelamento", [&](ui::Form& f) {
            auto& d = dynamic_cast<edoc::TF_eDocCancelamentoBase&>(f);
            // visto starts at -1, which neither button passes, so the 0 checked below also proves
            // that the dialog opened.
            visto = d.imprime;
            f.setModalResult(ui::mrCancel);
        });
        ui::testing::click(w.BtnCancelaIntegral);
        EXPECT_EQ(visto, 0);
        EXPECT_TRUE(w.BtnCancelaIntegral->enabled());
    });
    EXPECT_EQ(situacao(97801), QStringLiteral("A"));
    naJanela(97801, [&](TF_eDoc_Nativo& w) {
        // "Formulário" with 1, confirmed: the note cancelled, the group shown 50 high
        int visto = -1;
        // Enabled by hand: outside the shipment page the window keeps this button off, and the
        // click would do nothing.
        w.BtnCancelaFormulario->setEnabled(true);
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja realmente Cancelar esta(s) Nota(s)?"));
        session->modal.once("TF_eDocNFeCancelamento", [&](ui::Form& f) {
            auto& d = dynamic_cast<edoc::TF_eDocNFeCancelamento&>(f);
            visto = d.imprime;
            d.MemoJustificativaCancelamento->setText(QStringLiteral("Formulário impresso com defeito na impressora"));
            ui::testing::click(d.B_OK);
        });
        ui::testing::click(w.BtnCancelaFormulario);
        EXPECT_EQ(visto, 1);
        EXPECT_TRUE(w.GroupCancelamento->visible());
        EXPECT_EQ(w.GroupCancelamento->height(), 50);
        // After the cancellation the window sets the buttons again itself, which also undoes the
        // one enabled by hand above.
        EXPECT_TRUE(w.BtnCancelaIntegral->enabled());
        EXPECT_FALSE(w.BtnCancelaFormulario->enabled());
    });
    EXPECT_EQ(situacao(97801), QStringLiteral("C"));
}

// Two cancellation runs in one window: the first left without confirming, the second still finds the note
// (the dialog filters the selection while it lives).
TEST_F(NotasPreImpressasTest, ASecondCancellationInTheSameWindowFindsTheNoteAgain)
{
    notaDe(97811, 97001, "A");
    naJanela(97811, [&](TF_eDoc_Nativo& w) {
        w.habilitaControlesImpressao(true, false);
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja realmente Cancelar esta(s) Nota(s)?"));
        session->modal.once("TF_eDocNFeCancelamento", [](ui::Form& f) { f.setModalResult(ui::mrCancel); });
        ui::testing::click(w.BtnCancelaIntegral);
        EXPECT_EQ(session->dialogs.pending(), 0);
        // the released dialog goes (and its filter of the selection with it) as the user's next click waits
        ui::testing::processEvents();
        int visto = -1;
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja realmente Cancelar esta(s) Nota(s)?"));
        session->modal.once("TF_eDocNFeCancelamento", [&](ui::Form& f) {
            auto& d = dynamic_cast<edoc::TF_eDocNFeCancelamento&>(f);
            visto = d.imprime;
            d.MemoJustificativaCancelamento->setText(QStringLiteral("Nota emitida com o cliente errado"));
            ui::testing::click(d.B_OK);
        });
        ui::testing::click(w.BtnCancelaIntegral);
        // Since visto started at -1, the 0 shows that the second dialog really opened, and through
        // "Integral" again.
        EXPECT_EQ(visto, 0);
        EXPECT_EQ(session->dialogs.pending(), 0);
    });
    EXPECT_EQ(situacao(97811), QStringLiteral("C"));
}

// A cancellation the database refuses: the box (unless abroad) after the rollback, the note still printed.
TEST_F(NotasPreImpressasTest, AFailedCancellationOfAPrintedNoteShowsItsBoxUnlessAbroadAndNothingIsCommitted)
{
    notaDe(97821, 97001, "A");
    // From here the database rejects status "C" for this note, so the cancellation fails at its
    // update.
    pi::recusa(97821, "C");
    for (const int pais : {1058, 5860}) {
        SCOPED_TRACE(pais);
        // Changed before the window opens, so each round runs wholly under one country.
        tests::execSql(QStringLiteral("UPDATE talmo.config_talmo SET codigo_pais_empresa = %1").arg(pais));
        naJanela(97821, [&](TF_eDoc_Nativo& w) {
            // Filled in directly, because the cancellation is called here without the dialog that
            // asks for the reason.
            w.cancelamento().cancelamento_nota = true;
            w.cancelamento().justificativa = QStringLiteral("Formulário impresso com defeito na impressora");
            // For 5860 no answer is queued, as no box is expected there.
            if (pais != 5860)
                session->dialogs.answer(ui::mrOk,
                                        QStringLiteral("Ocorreu um erro durante o cancelamento da Nota.\rVerifique a "
                                                       "mensagem destacada em vermelho no campo \"\"Progresso\"\" !"));
            // The error still leaves the method after the box, so the caller learns of it in both
            // countries.
            EXPECT_THROW(w.cancelarNotaImpressa(97821), std::runtime_error);
            EXPECT_EQ(session->dialogs.pending(), 0);
        });
        // Checked in each round, so the second also starts from a printed note.
        EXPECT_EQ(situacao(97821), QStringLiteral("A"));
    }
}

// On the shipment page: two ticked notes printed by the panel's "Imprime", and "Formulário" enabled there.
TEST_F(NotasPreImpressasTest, OnTheShipmentPageTheTickedNotesArePrintedAndFormularioIsEnabled)
{
    notaDe(97901, 97001);
    notaDe(97902, 97001);
    // Each note gets a shipment with its own number, so the ids in the list and those in the
    // status checks are the same.
    romaneio(97901, 97901);
    romaneio(97902, 97902);
    lista(14, {97901, 97902});
    whileShown([&](TF_eDoc_Nativo& w) {
        // "Formulário" depends on the active page, so the rest makes sense only if the window
        // opened on the shipments.
        ASSERT_EQ(w.abaAtiva(), w.TabSheetRomaneio_);
        w.habilitaControlesImpressao(true, false);
        EXPECT_TRUE(w.BtnCancelaFormulario->enabled());
        ui::testing::click(w.b_SelecionarTodos);
        // Again only the first number is confirmed, though both notes are ticked.
        confirma(QStringLiteral("97901"));
        ui::testing::click(w.btnImprimeNota);
    });
    manager()->gerenciarRomaneio();
    EXPECT_EQ(situacao(97901), QStringLiteral("A"));
    EXPECT_EQ(situacao(97902), QStringLiteral("A"));
    // Two notes make two jobs, one for each form, not one job for the batch.
    EXPECT_EQ(registro().count(QStringLiteral(".pdf|")), 2) << registro().toStdString();
}

// Needs only the database, not the manager's window, so it does without the larger fixture.
class ExtensoTest : public edoctest::EdocTest {};

TEST_F(ExtensoTest, TheTotalInSpanishAndEnglishWords)
{
    // The amount is text because it goes into the SQL as written, so 1000000.10 never passes
    // through a binary double. In moeda, 1 gives guaraníes, 2 US dollars and 3 reales, while 9 has
    // no name and leaves only the number.
    struct Caso {
        const char* valor;
        int moeda;
        QString espanhol;
        QString ingles;
    };
    // Spanish shortens "uno" before the noun, as in VEINTIÚN, and takes "DE" after a round million
    // only: 1000000 has it, 2500000 does not. English names no currency and writes cents as two
    // digits over 100, so 1.01 ends in 01/100. Both leave out cents that are zero.
    const std::vector<Caso> casos = {
        {"1", 1, QStringLiteral("UN GUARANÍ"), QStringLiteral("ONE")},
        {"21", 2, QStringLiteral("VEINTIÚN DÓLARES AMERICANOS"), QStringLiteral("TWENTY-ONE")},
        {"100", 3, QStringLiteral("CIEN REALES"), QStringLiteral("ONE HUNDRED")},
        {"1000000", 1, QStringLiteral("UN MILLÓN DE GUARANÍES"), QStringLiteral("ONE MILLION")},
        {"1.01", 2, QStringLiteral("UN DÓLAR AMERICANO CON UN CENTAVO"), QStringLiteral("ONE AND 01/100")},
        {"21.50", 1, QStringLiteral("VEINTIÚN GUARANÍES CON CINCUENTA CENTAVOS"), QStringLiteral("TWENTY-ONE AND 50/100")},
        {"100.99", 9, QStringLiteral("CIEN CON NOVENTA Y NUEVE CENTAVOS"), QStringLiteral("ONE HUNDRED AND 99/100")},
        {"1000000.10", 3, QStringLiteral("UN MILLÓN DE REALES CON DIEZ CENTAVOS"), QStringLiteral("ONE MILLION AND 10/100")},
        {"21121", 1, QStringLiteral("VEINTIÚN MIL CIENTO VEINTIÚN GUARANÍES"), QStringLiteral("TWENTY-ONE THOUSAND ONE HUNDRED TWENTY-ONE")},
        {"2500000", 1, QStringLiteral("DOS MILLONES QUINIENTOS MIL GUARANÍES"), QStringLiteral("TWO MILLION FIVE HUNDRED THOUSAND")},
        {"0", 1, QStringLiteral("CERO GUARANÍES"), QStringLiteral("ZERO")},
    };
    for (const Caso& k : casos) {
        db::Query q;
        // The first arg fills both places of %1, so both functions get the same amount; only the
        // Spanish one takes the currency.
        q.setSql(QStringLiteral("SELECT talmo.extenso_espanhol(%1, %2), talmo.extenso_ingles(%1)").arg(QLatin1String(k.valor)).arg(k.moeda));
        q.open();
        EXPECT_EQ(q.field(0).asString(), k.espanhol) << k.valor;
        EXPECT_EQ(q.field(1).asString(), k.ingles) << k.valor;
    }
}

} // namespace notaspreimpressastest
