// The document-server manager's prints of the base, proved through this window: the freight letters (its
// imprimeCartaFrete and the printing dialog it opens), the fuel orders without data, and the pre-printed
// invoices of a company without NFe with their cancellation and this window's own words.
#include "edoc/dialogs/tf_edoc_cancelamento.h"
#include "edoc/dialogs/tf_reimpressao_carta_frete.h"
#include "edoc/printing/tf_edoc_impressao_documentos.h"
#include "frame/print/tf_preview.h"
#include "platform/report/document.h"
#include "platform/sys/desktop.h"
#include "platform/sys/printer_forms.h"
#include "platform/ui/check_box.h"
#include "platform/ui/label.h"
#include "platform/ui/memo.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/speed_button.h"
#include "tests/edoc/abastecimento_janela.h"
#include "tests/edoc/notas_pre_impressas_cenario.h"
#include "tests/edoc/server/servidor_fixture.h"

namespace impressosservidortest {

using edoc::TF_eDoc;
namespace ab = edoctest::abastecimento;
namespace pi = edoctest::preimpressas;

// The tests put rows in the database, queue handlers and answers for the windows and message boxes
// the program will raise, then open the server window through one of the manager's entries. Work
// on that window happens inside the callback given to whileServerShown, which must be registered
// before the manager call that shows the window. Queued answers must likewise be in place before
// the click or call that raises their box, and pending() at zero shows that the expected boxes
// really came up. Results are read from the preview's texts, from the rows left in the database
// and from files in the temporary folder.
constexpr int kCteCarta = 97971;

// Letters and invoices share this fixture: the letters use the fixed ids 97971, 979711 and 979712,
// while the invoice tests choose their own ids from 97100 upwards, so the two sets of rows do not
// meet.
class ImpressosServidorTest : public edoctest::ServerManagerTest {
protected:
    // The scenario receives the temporary folder because the prints leave their traces there:
    // registro() and the PDF check of the three-note test read from that same folder.
    void SetUp() override
    {
        ServerManagerTest::SetUp();
        printers = {QStringLiteral("Matricial")};
        pi::cenario(tmp.path());
    }
    // Emissions go before the letters they point to. The second-copy table is emptied whole, not
    // by user, because the tests insert whoever session_user is. The base is torn down last, after
    // the rows this fixture added.
    void TearDown() override
    {
        tests::execSql(
            QStringLiteral("DELETE FROM talmo_fis.cte_carta_frete_emissao WHERE id_cte_carta_frete IN (979711, 979712);"
                           "DELETE FROM talmo_fis.cte_carta_frete WHERE id_cte = 97971;"
                           "DELETE FROM talmo_fis.parametros_usuario_2via"));
        pi::limpa();
        ServerManagerTest::TearDown();
    }
    // The extra column and its value are passed as fragments that carry their own leading comma,
    // so category 97001 becomes ", categoria" and ", 97001". The note is created first and then
    // completed with its status, "D" unless the test asks for another.
    static void notaDe(int id, int categoria, const char* situacao = "D")
    {
        nota(id, 901, QStringLiteral(", categoria"), QStringLiteral(", %1").arg(categoria));
        pi::completaNota(id, situacao);
    }
    QString registro() const
    {
        // A file that cannot be opened gives an empty string, so a print that never happened and
        // an empty record look the same to the tests that expect nothing printed.
        QFile f(QDir(tmp.path()).filePath(QStringLiteral("registro")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The server window on a note's press while look runs.
    void naNota(int id, const std::function<void(TF_eDoc&)>& look)
    {
        // The callback is registered before the manager call below shows the window. It keeps its
        // own copy of look, and lets the entry's status reading finish before the test acts, so
        // that the two do not overlap.
        whileServerShown([look](TF_eDoc& w) {
            statusDaEntradaLido(w);
            look(w);
        });
        manager()->gerenciarNFe(id);
    }
    // An authorised CTe of the account's carrier, sub-contracted, with letters 12 and 7 (CIOT registered).
    static void cteComCartas()
    {
        // The CTe must exist before the UPDATE that follows: an UPDATE matching no row raises no
        // error, and the tests would then run on a document that was never authorised.
        cteDaFilial(kCteCarta);
        tests::execSql(QStringLiteral(
            "INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj) VALUES"
            " (97972, 97972, 'MOTORISTA AGREGADO', '111.444.777-35') ON CONFLICT DO NOTHING;"
            "UPDATE talmo_fis.cte SET situacao = 'A', forma_emissao = 1, registro_ciot = '123456789012',"
            " subcontratado_id_entidade = 97972 WHERE id_cte = 97971;"
            "INSERT INTO talmo_fis.cte_carta_frete (sequencial_carta_frete, id_cte, numero_carta_frete, valor_carta_frete)"
            " VALUES (979711, 97971, 12, 1500), (979712, 97971, 7, 300)"));
    }
    // Counts both letters together: 2 stands for one emission per letter, and 4 for the two seeded
    // ones plus one new one for each.
    static int emissoes()
    {
        return tests::queryValue(QStringLiteral("SELECT count(*) FROM talmo_fis.cte_carta_frete_emissao"
                                                " WHERE id_cte_carta_frete IN (979711, 979712)"))
            .toInt();
    }
    // The letters' preview: through the window's command, or through the printing dialog with the letters
    // ticked; espera sets up the windows the preview then shows (after the dialog's own).
    void previaCartas(TF_eDoc& w, bool peloDialogo, const std::function<void()>& espera)
    {
        // On the direct route no dialog comes first, so the caller's windows are armed at once,
        // just before the command that opens them.
        if (!peloDialogo) {
            espera();
            w.imprimeCartaFrete(false);
            return;
        }
        // The handler is armed before the click at the end that opens the dialog. It calls espera
        // from inside, once the dialog is already showing, so the letters' windows are queued
        // after the dialog's own.
        session->modal.once(QStringLiteral("F_eDocImpressaoDocumentos"), [&](ui::Form& f) {
            espera();
            auto& d = static_cast<edoc::TF_eDocImpressaoDocumentos&>(f);
            // The other three documents are unticked explicitly, so the result does not depend on
            // the dialog's initial ticks and the preview can come from the letters alone.
            for (ui::CheckBox* c : {d.chkContrato, d.chkDeclaracao, d.chkAbastecimento})
                c->setChecked(false);
            d.chkCartaFrete->setChecked(true);
            // The closing message is raised while the click on B_Visualiza is still running, so
            // its answer has to be queued first.
            session->dialogs.answer(ui::mrOk, QStringLiteral("Processo Concluído!"));
            ui::testing::click(d.B_Visualiza);
            d.close();
        });
        ui::testing::click(w.btnDocumentos);
    }
};

// ---- freight letters

TEST_F(ImpressosServidorTest, FreightLettersThroughTheWindowAndItsPrintingDialogByTheSecondCopyRules)
{
    cteComCartas();
    // The first four flags set the case up: letters already issued, user listed for second copies,
    // the answer to the question, and the draft tick. The last three are what must come out;
    // semValor is checked only when a preview is expected.
    struct Caso {
        const char* nome;
        bool emitida, listado, sim, rascunho;
        bool previa, semValor;
        int emissoesDepois;
    };
    // Issued cases start from two seeded emissions, so "nothing recorded" leaves 2 and a valid
    // second copy gives 2 + 2 = 4. The first case starts from none and also ends at 2, this time
    // from its own print.
    const Caso casos[] = {
        {"first print: valid, an emission per letter", false, false, false, false, true, false, 2},
        {"issued, no second-copy right: Sem Valor, nothing recorded", true, false, false, false, true, true, 2},
        {"right, No: nothing", true, true, false, true, false, false, 2},
        {"right, Yes, draft: Sem Valor, nothing recorded", true, true, true, true, true, true, 2},
        {"right, Yes, draft cleared: valid copies, an emission per letter", true, true, true, false, true, false, 4},
    };
    // Both routes run the same table, which holds the dialog and the window command to identical
    // second-copy rules.
    for (const bool peloDialogo : {false, true}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.nome) + (peloDialogo ? " (dialog)" : " (window)"));
            // Rows outlive a case, so each one starts by clearing emissions and rights, and then
            // seeds what its flags ask for. Without this the valid print of one case would make
            // the next one a reprint.
            tests::execSql(
                QStringLiteral(
                    "DELETE FROM talmo_fis.cte_carta_frete_emissao WHERE id_cte_carta_frete IN (979711, 979712);"
                    "DELETE FROM talmo_fis.parametros_usuario_2via;")
                + (c.emitida ? QStringLiteral("INSERT INTO talmo_fis.cte_carta_frete_emissao VALUES"
                                              " (979700, 979711, 'outro', localtimestamp(0)),"
                                              " (979701, 979712, 'outro', localtimestamp(0));")
                             : QString())
                + (c.listado ? QStringLiteral("INSERT INTO talmo_fis.parametros_usuario_2via VALUES (session_user);")
                             : QString()));
            // These live outside the callbacks that fill them so they can be checked after the
            // window has closed. mostrada stays false if the preview never opens, which is how the
            // "No" case is told apart.
            QString pergunta;
            QStringList textos;
            bool mostrada = false;
            // The document list is filled before the manager opens the window, and the same slot
            // 15 is cleared after each case so that the next starts with an empty list.
            lista(15, {kCteCarta});
            whileServerShown([&](TF_eDoc& w) {
                statusDaEntradaLido(w);
                w.b_SelecionarTodosClick();
                previaCartas(w, peloDialogo, [&] {
                    // The question is armed just for a listed user: an issued letter without the
                    // right goes straight to a worthless preview and asks nothing.
                    if (c.listado)
                        session->modal.once("TF_ReimpressaoCartaFrete", [&](ui::Form& f) {
                            auto& d = static_cast<edoc::TF_ReimpressaoCartaFrete&>(f);
                            pergunta = d.lblMensagem->caption();
                            d.chkRascunho->setChecked(c.rascunho);
                            // SpeedButton2 accepts the reprint and SpeedButton1 declines it. The
                            // draft tick is set before either click, since the click settles the
                            // answer.
                            ui::testing::click(c.sim ? d.SpeedButton2 : d.SpeedButton1);
                        });
                    if (c.previa)
                        session->modal.once("F_Preview", [&](ui::Form& f) {
                            mostrada = true;
                            // The texts are taken before the form is closed, while its document
                            // can still be read.
                            textos = static_cast<frame::TF_Preview&>(f).document().texts();
                            f.close();
                        });
                });
            });
            manager()->gerenciarCTe();
            frame::LimpaClausulaIn(15);
            // The numbers are expected in the order of the letters' sequence ids, 979711 with 12
            // and then 979712 with 7, and not sorted by number.
            if (c.listado)
                EXPECT_EQ(pergunta, QStringLiteral("Carta Frete  Nº [12, 7] já impressa.\rDeseja reimprimir?"));
            EXPECT_EQ(mostrada, c.previa);
            if (c.previa) {
                EXPECT_EQ(textos.contains(QStringLiteral("Sem Valor")), c.semValor);
                // The CIOT registration has to appear in drafts as well as in valid copies; the
                // "Sem Valor" mark is what separates them.
                EXPECT_EQ(textos.filter(QStringLiteral("REGISTRO NO CIOT: 123456789012")).isEmpty(), false);
            }
            EXPECT_EQ(emissoes(), c.emissoesDepois);
            EXPECT_TRUE(session->errors.isEmpty()) << session->errors.join(u'\n').toStdString();
        }
    }
}

// Two ways for a print to leave no emission: the status check turns the document away with a
// message, or the print itself fails after passing that check.
TEST_F(ImpressosServidorTest, ACteNotAuthorisedIsSkippedAndAFailingPrintLeavesNoEmission)
{
    cteComCartas();
    tests::execSql(QStringLiteral("UPDATE talmo_fis.cte SET situacao = 'D' WHERE id_cte = 97971"));
    lista(15, {kCteCarta});
    whileServerShown([&](TF_eDoc& w) {
        statusDaEntradaLido(w);
        w.b_SelecionarTodosClick();
        // No preview handler is armed here, because the refused document is the only one selected
        // and nothing is left to show.
        session->dialogs.answer(ui::mrOk,
                                QStringLiteral("O CT-e 97971 Não esta com situação Autorizada! Por favor Verifique."));
        w.imprimeCartaFrete(false);
        EXPECT_EQ(session->dialogs.pending(), 0);
        EXPECT_EQ(emissoes(), 0);
        // authorised, but the print command fails: the letters' emissions go with it
        tests::execSql(QStringLiteral("UPDATE talmo_fis.cte SET situacao = 'A' WHERE id_cte = 97971"));
        // The status has just changed in the database behind the open window, so the selection is
        // made again before the second attempt.
        w.b_SelecionarTodosClick();
        // /bin/false does nothing and exits with a failure code, which makes the print fail
        // without a printer. The argument true then sends the letters to this command, where false
        // would open the preview.
        sys::Desktop::setPrintCommand({QStringLiteral("/bin/false")});
        EXPECT_ANY_THROW(w.imprimeCartaFrete(true));
    });
    manager()->gerenciarCTe();
    // Counted again once the window is closed, so an emission written late or left by the failed
    // print would show up here.
    EXPECT_EQ(emissoes(), 0);
}

// ---- fuel orders

TEST_F(ImpressosServidorTest, FuelOrdersOfACteWithoutTripSayThereIsNothingToPrint)
{
    // The CTe is authorised, so the status check cannot be what stops the print, and it is given
    // no trip, which leaves the fuel order without data.
    cteDaFilial(kCteCarta);
    tests::execSql(QStringLiteral("UPDATE talmo_fis.cte SET situacao = 'A' WHERE id_cte = 97971"));
    lista(15, {kCteCarta});
    whileServerShown([&](TF_eDoc& w) {
        statusDaEntradaLido(w);
        w.b_SelecionarTodosClick();
        session->modal.once(QStringLiteral("F_eDocImpressaoDocumentos"), [&](ui::Form& f) {
            auto& d = static_cast<edoc::TF_eDocImpressaoDocumentos&>(f);
            for (ui::CheckBox* c : {d.chkContrato, d.chkDeclaracao, d.chkCartaFrete})
                c->setChecked(false);
            d.chkAbastecimento->setChecked(true);
            // Two boxes come from the one click, in this order: the lack of data is reported, and
            // the process still ends with its usual closing message.
            session->dialogs.answer(ui::mrOk, QStringLiteral("Não foi Encontrado Dados para a Impressão!"));
            session->dialogs.answer(ui::mrOk, QStringLiteral("Processo Concluído!"));
            ui::testing::click(d.B_Visualiza);
            d.close();
        });
        ui::testing::click(w.btnDocumentos);
    });
    manager()->gerenciarCTe();
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_TRUE(session->modal.shown().filter(QStringLiteral("Preview")).isEmpty());
}

// ---- pre-printed invoices

TEST_F(ImpressosServidorTest, PrePrintedChecksFiftyOneRefusedFiftyPassAndAPrintedNoteRefusesAll)
{
    // Ids 97100 to 97150 make 51 notes, one over the limit; mid(0, 50) later drops 97150 and lands
    // exactly on it.
    QList<int> cinquentaEUma;
    for (int i = 0; i < 51; ++i) {
        notaDe(97100 + i, 97001);
        cinquentaEUma << 97100 + i;
    }
    notaDe(97200, 97001, "A");
    naNota(97100, [&](TF_eDoc& w) {
        EXPECT_TRUE(w.Pnl_Impressao->visible());
        pi::seleciona(w, cinquentaEUma);
        session->dialogs.answer(ui::mrOk, QStringLiteral("Atenção! Envio não permitido, selecione no máximo 50 Notas"));
        w.imprimeNotasPreImpressas(*w.Q_NFeSelecionada_);
        EXPECT_EQ(session->dialogs.pending(), 0);
        // The boundary is tested on the validation alone, so fifty notes pass without a print or a
        // number confirmation being started.
        pi::seleciona(w, cinquentaEUma.mid(0, 50));
        EXPECT_TRUE(w.validaImpressaoNotas(*w.Q_NFeSelecionada_));
        // One printed note in the selection refuses the whole of it: 97100 is in typing and could
        // be printed alone, yet it must still be "D" at the end.
        pi::seleciona(w, {97100, 97200});
        session->dialogs.answer(ui::mrOk, QStringLiteral("Atenção! Somente é permitido imprimir Notas em Digitação!"));
        w.imprimeNotasPreImpressas(*w.Q_NFeSelecionada_);
        EXPECT_EQ(session->dialogs.pending(), 0);
    });
    EXPECT_TRUE(registro().isEmpty());
    EXPECT_EQ(pi::situacao(97100), QStringLiteral("D"));
}

// The number typed is one above the note's own, 97302 against 97301. A mismatch must leave the
// dialog open for another try, and leaving by the other button must neither print nor change the
// status.
TEST_F(ImpressosServidorTest, PrePrintedAWrongNumberKeepsTheDialogOpenAndCancellingPrintsNothing)
{
    notaDe(97301, 97001);
    naNota(97301, [&](TF_eDoc& w) {
        pi::seleciona(w, {97301});
        bool abertoDepois = false;
        session->modal.once("F_eDocValidaNumeroNota", [&](ui::Form& f) {
            auto& d = static_cast<edoc::TF_eDocValidaNumeroNota&>(f);
            ui::testing::typeText(d.edtNumero, QStringLiteral("97302"));
            session->dialogs.answer(ui::mrOk,
                                    QStringLiteral("O Número de Documento informado (97302) não corresponde"));
            ui::testing::click(d.SpeedButton2);
            // Visibility is read between the two clicks, because the second one closes the dialog
            // and the state after the refusal would be lost.
            abertoDepois = d.visible();
            ui::testing::click(d.SpeedButton1);
        });
        w.imprimeNotasPreImpressas(*w.Q_NFeSelecionada_);
        EXPECT_TRUE(abertoDepois);
        EXPECT_EQ(session->dialogs.pending(), 0);
    });
    EXPECT_TRUE(registro().isEmpty());
    EXPECT_EQ(pi::situacao(97301), QStringLiteral("D"));
}

// The notes are handled one by one and a finished one is not undone: 97401 ends as "A", 97402
// stops the run, and 97403 stays "D" although its category is the same as the first note's.
TEST_F(ImpressosServidorTest, PrePrintedTheSecondOfThreeWithoutLayoutStopsThereAfterTheFirst)
{
    notaDe(97401, 97001);
    notaDe(97402, 97002);
    notaDe(97403, 97001);
    naNota(97401, [&](TF_eDoc& w) {
        pi::seleciona(w, {97401, 97402, 97403});
        // Just the first note gets a confirmation queued, since the run must end at the second
        // one's missing layout.
        pi::confirma(*session, QStringLiteral("97401"));
        session->dialogs.answer(
            ui::mrOk, QStringLiteral("Layout não cadastrado na Categoria VENDA SEM LAYOUT! Por favor, verifique!"));
        w.imprimeNotasPreImpressas(*w.Q_NFeSelecionada_);
        EXPECT_EQ(session->dialogs.pending(), 0);
    });
    EXPECT_EQ(pi::situacao(97401), QStringLiteral("A"));
    EXPECT_EQ(pi::situacao(97402), QStringLiteral("D"));
    EXPECT_EQ(pi::situacao(97403), QStringLiteral("D"));
    // A single ".pdf|" entry in the record means one file went to the printer, and the PDF's text
    // then shows that it was the first note's.
    EXPECT_EQ(registro().count(QStringLiteral(".pdf|")), 1) << registro().toStdString();
    EXPECT_TRUE(ab::textoPdf(QDir(tmp.path()).filePath(QStringLiteral("impresso.pdf")))
                    .contains(QStringLiteral("CARNE BOVINA 97401")));
}

// The same call with the same arguments gives two results: on the note's own entry the form button
// stays disabled, on the shipment tab it is enabled. What differs is the active tab.
TEST_F(ImpressosServidorTest, PrePrintedFormularioOnlyOnTheShipmentTab)
{
    notaDe(97501, 97001);
    naNota(97501, [&](TF_eDoc& w) {
        w.habilitaControlesImpressao(true, false);
        EXPECT_TRUE(w.BtnCancelaIntegral->enabled());
        EXPECT_FALSE(w.BtnCancelaFormulario->enabled());
    });
    romaneio(97501, 97501);
    lista(14, {97501});
    servidorDaEmpresa(); // the shipments are the company's
    whileServerShown([&](TF_eDoc& w) {
        statusDaEntradaLido(w);
        // If another tab were active the button check would prove nothing, so the callback ends
        // here in that case.
        ASSERT_EQ(w.abaAtiva(), w.TabSheetRomaneio_);
        w.habilitaControlesImpressao(true, false);
        EXPECT_TRUE(w.BtnCancelaFormulario->enabled());
    });
    manager()->gerenciarRomaneio();
}

// Cancelling demands the printed status: 97601 goes from "A" to "C" with its justification stored,
// while 97602, still in typing, gets a warning and keeps "D".
TEST_F(ImpressosServidorTest, PrePrintedCancellationOfAPrintedNoteAndOfATypingNote)
{
    notaDe(97601, 97001, "A");
    notaDe(97602, 97001);
    // "Integral" on the printed note: the question, this window's dialog confirmed with its justification,
    // the cancellation loop's printed-note branch
    naNota(97601, [&](TF_eDoc& w) {
        pi::seleciona(w, {97601});
        w.habilitaControlesImpressao(true, false);
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja realmente Cancelar esta(s) Nota(s)?"));
        session->modal.once("TF_eDocCancelamento", [&](ui::Form& f) {
            // The cast goes to the base class, where the memo and the OK button are reached. Being
            // a dynamic cast to a reference, it throws if another kind of form turns up.
            auto& d = dynamic_cast<edoc::TF_eDocCancelamentoBase&>(f);
            EXPECT_EQ(d.imprime, 0);
            d.MemoJustificativaCancelamento->setText(QStringLiteral("Formulário impresso com defeito na impressora"));
            ui::testing::click(d.B_OK);
        });
        ui::testing::click(w.BtnCancelaIntegral);
        EXPECT_EQ(session->dialogs.pending(), 0);
    });
    // the typing note: the printed-note branch's warning, nothing cancelled
    naNota(97602, [&](TF_eDoc& w) {
        pi::seleciona(w, {97602});
        // The cancellation data is handed over directly, without question or dialog, so that the
        // note's branch can be called alone and its own status check is what answers.
        w.dadosCancelamento(QStringLiteral("Formulário impresso com defeito na impressora"), QStringLiteral("1"), 1, 0,
                            0, true);
        session->dialogs.answer(ui::mrOk,
                                QStringLiteral("Atenção! Somente é permitido cancelar uma nota fiscal eletrônica na "
                                               "situação \"Impressa\"!"));
        w.cancelarNotaImpressa(97602);
        EXPECT_EQ(session->dialogs.pending(), 0);
    });
    EXPECT_EQ(pi::situacao(97601), QStringLiteral("C"));
    EXPECT_EQ(tests::queryValue(QStringLiteral(
                  "SELECT justificativa_cancelamento FROM talmo_nfe.nota_fiscal WHERE id_nota_fiscal = 97601")),
              QStringLiteral("Formulário impresso com defeito na impressora"));
    EXPECT_EQ(pi::situacao(97602), QStringLiteral("D"));
}

// This window's words: the box of a failed cancellation only abroad, and the mark's failure named.
TEST_F(ImpressosServidorTest, PrePrintedAFailedCancellationShowsItsBoxOnlyAbroadAndNothingIsCommitted)
{
    // The note is printed, so it passes the status check, and the database is set to refuse the
    // change to "C". The failure therefore comes from the write itself.
    notaDe(97701, 97001, "A");
    pi::recusa(97701, "C");
    // The note must be back at "A" after the first pass, or the second would not start from a
    // printed note.
    for (const int pais : {1058, 5860}) {
        SCOPED_TRACE(pais);
        tests::execSql(QStringLiteral("UPDATE talmo.config_talmo SET codigo_pais_empresa = %1").arg(pais));
        naNota(97701, [&](TF_eDoc& w) {
            pi::seleciona(w, {97701});
            w.dadosCancelamento(QStringLiteral("Formulário impresso com defeito na impressora"), QStringLiteral("1"), 1,
                                0, 0, true);
            // The exception is expected for both countries; the box is an addition for 5860, so an
            // answer is queued for that pass alone.
            if (pais == 5860)
                session->dialogs.answer(ui::mrOk,
                                        QStringLiteral("Ocorreu um erro durante o cancelamento da Nota.\rVerifique a "
                                                       "mensagem destacada em vermelho no campo \"Progresso\" !"));
            EXPECT_THROW(w.cancelarNotaImpressa(97701), std::runtime_error);
            EXPECT_EQ(session->dialogs.pending(), 0);
        });
        EXPECT_EQ(pi::situacao(97701), QStringLiteral("A"));
    }
}

// Here the refused change is the one to "A", after the number was confirmed. Unlike the failed
// cancellation, this call does not throw: the box names the note, the database's own reason goes
// to the progress log, and the status stays "D".
TEST_F(ImpressosServidorTest, PrePrintedAMarkThatFailsIsNamedByThisWindowsWordsAndTheNoteStaysInTyping)
{
    notaDe(97801, 97001);
    pi::recusa(97801, "A");
    naNota(97801, [&](TF_eDoc& w) {
        pi::seleciona(w, {97801});
        pi::confirma(*session, QStringLiteral("97801"));
        session->dialogs.answer(
            ui::mrOk,
            QStringLiteral("Nota 97801 não impressa: Problemas ao setar a situação da Nota para Impressa! \r"));
        w.imprimeNotasPreImpressas(*w.Q_NFeSelecionada_);
        EXPECT_EQ(session->dialogs.pending(), 0);
        EXPECT_TRUE(w.RichProgresso_->text().contains(QStringLiteral("banco recusou")));
    });
    EXPECT_EQ(pi::situacao(97801), QStringLiteral("D"));
}

} // namespace impressosservidortest
