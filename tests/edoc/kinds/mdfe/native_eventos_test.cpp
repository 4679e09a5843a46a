// The native manager's MDFe cancellation (event 110111) and closing (110112) through the MDFe component, on the
// demo manifests authorised first, against the fake tax authority on 127.0.0.1.
#include "edoc/dialogs/tf_edoc_cancelamento.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/memo.h"
#include "platform/xml/document.h"
#include "tests/edoc/kinds/mdfe/envio_mdfe_fixture.h"

namespace {

using edoc::TF_eDoc_Nativo;
using edoctest::EnvioMDFeTest;
using edoctest::verde;
using edoctest::vermelho;
using Fake = peers::FakeTaxAuthority;

// Has 28 characters, above the minimum of 15 that the form demands.
const QString kJustificativa = QStringLiteral("Viagem desfeita pelo cliente");

// Authorises demo manifests at the fake tax authority, then cancels or closes them through the
// window's own buttons. The helpers queue the answers to the dialogs first and click afterwards;
// the results are then read from three places that must agree: the coloured lines of the window,
// the columns of the manifest and the events the fake recorded. A test that scripts a status or a
// failure does so after authorising, so that the send itself succeeds.
class EventosMDFeTest : public EnvioMDFeTest {
protected:
    // The manifests sent and authorised at the fake.
    void autorizados(std::initializer_list<int> ids)
    {
        // Goes through the real send instead of setting the column, because an event needs the key
        // and protocol of a manifest that the fake knows.
        naJanelaMDFe(ids, [](TF_eDoc_Nativo& w) { ui::testing::click(w.btnEnvia); });
        for (int id : ids)
            ASSERT_EQ(mdfe(id, "situacao"), QStringLiteral("A"));
    }
    // "Cancela", Yes, the justification and OK, as the user does it.
    void preparaCancela(const QString& justificativa = kJustificativa)
    {
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja realmente Cancelar esta(s) MDFe(s)?"));
        // The handler runs later, when the form opens during the click, so it captures the text by
        // value; a reference could outlive the argument.
        session->modal.once("TF_eDocNFeCancelamento", [justificativa](ui::Form& f) {
            auto& d = dynamic_cast<edoc::TF_eDocNFeCancelamento&>(f);
            // The form must open blank, even when an earlier cancellation in the same test has
            // already filled in a justification.
            EXPECT_TRUE(d.MemoJustificativaCancelamento->text().isEmpty());
            d.MemoJustificativaCancelamento->setText(justificativa);
            ui::testing::click(d.B_OK);
        });
    }
    void cancela(TF_eDoc_Nativo& w, const QString& justificativa = kJustificativa)
    {
        // Nothing may come between this and the click that could show another dialog, since the
        // answers queued here are meant for that click.
        preparaCancela(justificativa);
        ui::testing::click(w.btnCancela);
    }
    // "Encerra" and Yes; `erro`: the error box expected after
    void encerra(TF_eDoc_Nativo& w, const QString& erro = {})
    {
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja realmente Encerrar esta(s) MDFe(s)?"));
        // Queued second because the box appears after the question. With `erro` empty no box is
        // prepared, which is how a successful closing is called.
        if (!erro.isEmpty())
            session->dialogs.answer(ui::mrOk, erro);
        ui::testing::click(w.btnEncerra);
    }
    // Counts requests that reached the event service, cancellations and closings alike, including
    // those refused or whose reply was lost. It therefore shows whether an operation sent anything
    // at all.
    int eventos() const { return fake.requests(QStringLiteral("MDFeRecepcaoEvento")); }
    // Each event is a text split by "|", and section('|', 2) takes what follows the second bar:
    // "a|b|c" gives "c". With no event at index i, value() yields an empty string, and so does
    // this.
    QString nProtRegistrado(int id, int i = 0) { return fake.mdfeEvents(chaveMDFe(id)).value(i).section('|', 2); }

    // The event's distribution file stored in `coluna`: valid, still verifying, of its type and protocol.
    void expectProcEvento(int id, const char* coluna, const char* tpEvento, const QString& nProt)
    {
        const QByteArray guardado = mdfe(id, coluna).toUtf8();
        // Stops on an empty column, naming it, before the validation and parsing that need a
        // document.
        ASSERT_FALSE(guardado.isEmpty()) << coluna;
        xml::Schemas::validate(guardado, tests::mdfeSchemaDir() + QStringLiteral("/procEventoMDFe_v3.00.xsd"),
                               QStringLiteral("procEventoMDFe"));
        QString why;
        // Checked on the stored bytes, since a signature breaks if the signed part is altered
        // between sending and storing.
        EXPECT_TRUE(xml::verifySignatures(guardado, &why)) << why.toStdString();
        const xml::Document doc = xml::Document::parse(guardado, QStringLiteral("procEventoMDFe"));
        EXPECT_EQ(doc.root().child(QStringLiteral("eventoMDFe")).findText(QStringLiteral("tpEvento")),
                  QLatin1String(tpEvento));
        // Read under the reply's element and not from the root: a cancellation event carries an
        // nProt of its own, the authorisation's, which is a different number.
        EXPECT_EQ(doc.root().child(QStringLiteral("retEventoMDFe")).findText(QStringLiteral("nProt")), nProt);
    }
    // The last event the fake received, valid against the event's and its detail's schemas.
    xml::Document eventoEnviado(const char* detalhe)
    {
        // Just the latest message is available here, so call this before another event is sent.
        const QByteArray evento = fake.lastMessage(QStringLiteral("MDFeRecepcaoEvento"));
        xml::Schemas::validate(evento, tests::mdfeSchemaDir() + QStringLiteral("/eventoMDFe_v3.00.xsd"),
                               QStringLiteral("eventoMDFe"));
        xml::Document doc = xml::Document::parse(evento, QStringLiteral("eventoMDFe"));
        // The detail has a schema of its own, found by its element name: "evCancMDFe" gives
        // "/evCancMDFe_v3.00.xsd".
        xml::Schemas::validateElement(doc.root().find(QLatin1String(detalhe)),
                                      tests::mdfeSchemaDir() + QStringLiteral("/") + QLatin1String(detalhe)
                                          + QStringLiteral("_v3.00.xsd"),
                                      QLatin1String(detalhe));
        return doc;
    }
};

// ---- the cancellation

TEST_F(EventosMDFeTest, AnAuthorisedManifestIsCancelledWithItsProtocolJustificationUserDateAndEvent)
{
    autorizados({601});
    // SET ROLE changes CURRENT_USER but not SESSION_USER, so the user expected in the manifest
    // below is the login that opened the session, not talmo_user.
    exec(QStringLiteral("SET ROLE talmo_user"));
    naJanelaMDFe({601}, [&](TF_eDoc_Nativo& w) {
        cancela(w);
        EXPECT_EQ(linha(w, QStringLiteral("Evento registrado e vinculado a MDF-e")).second, verde)
            << linhas(w).join('\n').toStdString();
        // An empty text means that no such line was found: a registered cancellation must not send
        // the user to the resolve button.
        EXPECT_TRUE(linha(w, QStringLiteral("Resolver")).first.isEmpty()) << linhas(w).join('\n').toStdString();
    });
    const QString usuario = value(QStringLiteral("SELECT TRIM(SESSION_USER)"));
    exec(QStringLiteral("RESET ROLE"));
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_EQ(eventos(), 1);
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join('\n').toStdString();
    const xml::Document enviado = eventoEnviado("evCancMDFe");
    EXPECT_EQ(enviado.root().find(QStringLiteral("evCancMDFe")).findText(QStringLiteral("xJust")), kJustificativa);
    // The event must quote the protocol of the authorisation it undoes, not one of its own.
    EXPECT_EQ(enviado.root().find(QStringLiteral("evCancMDFe")).findText(QStringLiteral("nProt")),
              mdfe(601, "numero_protocolo"));
    // "ID", the event type, the key of 44 digits and the sequence "01": 2 + 6 + 44 + 2 = 54
    // characters.
    EXPECT_EQ(enviado.root().child(QStringLiteral("infEvento")).attribute(QStringLiteral("Id")),
              QStringLiteral("ID110111") + chaveMDFe(601) + QStringLiteral("01"));

    EXPECT_EQ(mdfe(601, "situacao"), QStringLiteral("C"));
    EXPECT_EQ(mdfe(601, "numero_protocolo_cancelamento"), nProtRegistrado(601));
    EXPECT_EQ(mdfe(601, "justificativa_cancelamento"), kJustificativa);
    EXPECT_EQ(mdfe(601, "usuario_cancelamento"), usuario);
    // The comparison is made in the database, by day, so neither the time nor the test machine's
    // clock enters it.
    EXPECT_EQ(value(QStringLiteral("SELECT data_cancelamento::date = current_date FROM talmo_fis.mdfe WHERE id_mdfe = 601")),
              QStringLiteral("t"));
    expectProcEvento(601, "xml_cancelamento", "110111", nProtRegistrado(601));
    EXPECT_FALSE(mdfe(601, "numero_protocolo").isEmpty()) << "the authorisation's protocol stays";
}

// Covers both sides of the limit in a single opening of the form: the refused OK leaves it open,
// and the second OK goes through.
TEST_F(EventosMDFeTest, AJustificationOfFourteenCharactersIsRefusedAndFifteenAccepted)
{
    autorizados({601});
    naJanelaMDFe({601}, [&](TF_eDoc_Nativo& w) {
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja realmente Cancelar esta(s) MDFe(s)?"));
        session->modal.once("TF_eDocNFeCancelamento", [&](ui::Form& f) {
            auto& d = dynamic_cast<edoc::TF_eDocNFeCancelamento&>(f);
            d.MemoJustificativaCancelamento->setText(QStringLiteral("Erro de digita")); // 14
            // Queued inside the handler, just before the OK that raises it, because the form is
            // already open at this point.
            session->dialogs.answer(ui::mrOk, QStringLiteral("A justificativa deve conter no mínimo 15 caracteres!"));
            ui::testing::click(d.B_OK);
            // The refusal is local: nothing has reached the authority yet.
            EXPECT_EQ(eventos(), 0);
            d.MemoJustificativaCancelamento->setText(QStringLiteral("Erro de digitac")); // 15
            ui::testing::click(d.B_OK);
        });
        ui::testing::click(w.btnCancela);
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_EQ(eventos(), 1);
    EXPECT_EQ(mdfe(601, "situacao"), QStringLiteral("C"));
    EXPECT_EQ(mdfe(601, "justificativa_cancelamento"), QStringLiteral("Erro de digitac"));
}

TEST_F(EventosMDFeTest, AClosedManifestTickedWithAnAuthorisedOneIsWarnedAndTheAuthorisedOneCancelled)
{
    autorizados({601, 602});
    // Changed in the database alone; the fake still holds 601 as authorised, so the refusal has to
    // come from the program.
    exec(QStringLiteral("UPDATE talmo_fis.mdfe SET situacao = 'E' WHERE id_mdfe = 601"));
    naJanelaMDFe({601, 602}, [&](TF_eDoc_Nativo& w) {
        preparaCancela();
        // Queued after the question and the justification, because with an authorised manifest in
        // the selection both are still shown before this warning.
        session->dialogs.answer(ui::mrOk,
                                QStringLiteral("Atenção! Somente é permitido cancelar uma MDFe na situação \"Autorizada\"!"));
        ui::testing::click(w.btnCancela);
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_EQ(eventos(), 1);
    EXPECT_EQ(mdfe(601, "situacao"), QStringLiteral("E"));
    EXPECT_EQ(mdfe(602, "situacao"), QStringLiteral("C"));
    // No event for 601 at the fake, so the one request counted above was that of 602.
    EXPECT_TRUE(fake.mdfeEvents(chaveMDFe(601)).isEmpty());
}

TEST_F(EventosMDFeTest, AManifestTheUserUntickedStaysUntickedAfterTheCancellationOfTheOther)
{
    autorizados({601, 602});
    naJanelaMDFe({601, 602}, [&](TF_eDoc_Nativo& w) {
        ui::GridView* g = w.cxGridDBTVMDFe;
        // Rows count from 0, so row 1 is the second manifest, 602.
        g->toggleCheck(1, g->columnByField(QStringLiteral("SEL"))); // the user unticks 602
        cancela(w);
        ASSERT_EQ(mdfe(601, "situacao"), QStringLiteral("C"));
        QStringList ticks;
        for (int r = 0; r < g->rowCount(); ++r)
            ticks << g->rowValue(r, QStringLiteral("SEL")).toString();
        // Read after the cancellation: "1" for 601 and "0" for 602, so the operation kept the
        // user's choice instead of ticking the rows again.
        EXPECT_EQ(ticks, (QStringList{QStringLiteral("1"), QStringLiteral("0")}));
        // the next operation takes 601 only: closing it is refused, 602 is not closed
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja realmente Encerrar esta(s) MDFe(s)?"));
        // The warning is for 601, now cancelled. Had 602 been ticked again, it would be closed
        // here, leaving "E" and a second event instead of the "A" and the 1 checked below.
        session->dialogs.answer(ui::mrOk,
                                QStringLiteral("Atenção! Somente é permitido encerrar uma MDFe na situação \"Autorizada\"!"));
        ui::testing::click(w.btnEncerra);
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_EQ(mdfe(602, "situacao"), QStringLiteral("A"));
    EXPECT_EQ(eventos(), 1);
}

// The manifest is never sent, so it stays in "D". Neither the question nor the justification form
// is prepared, because the refusal must come before both.
TEST_F(EventosMDFeTest, AManifestInTypingIsRefusedBeforeTheQuestion)
{
    naJanelaMDFe({601}, [&](TF_eDoc_Nativo& w) {
        session->dialogs.answer(ui::mrOk, QStringLiteral("Não é permitido o cancelamento da(s) MDFe(s) 601 pois somente "
                                                         "é permitido o cancelamento de MDFe Autorizadas! "));
        ui::testing::click(w.btnCancela);
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_EQ(eventos(), 0);
    EXPECT_EQ(mdfe(601, "situacao"), QStringLiteral("D"));
}

// Answers that leave the cancellation registered or maybe: in processing, red, and only a resolve settles it.
struct CasoCancelamentoPendente {
    // Becomes the suffix of the test's name, so it must be unique in the table and hold letters,
    // digits or underscores.
    const char* nome;
    int cStat;               // scripted at the fake (135: none)
    bool duplicado;          // registered before: the manifest restored to "A" and cancelled again
    // What happens to the reply of an event the fake has registered; a resolve then finds that
    // event and the manifest ends in "C".
    Fake::ReplyLoss perda;
    // In the table's one row that sets this, the event is not registered at the fake, so the
    // manifest goes back to "A".
    Fake::Misbehaviour falha;
    // The status after the resolve: "C" when the fake holds the event, "A" when it does not.
    const char* resolvido;
};

class CancelamentosPendentesMDFe : public EventosMDFeTest,
                                   public ::testing::WithParamInterface<CasoCancelamentoPendente> { };

// Cancels under the row's condition, checks that the manifest waits in "P" with nothing stored,
// checks that a second cancellation is refused, then restores the fake and resolves. The number of
// events shows that neither the refused click nor the resolve sent another one.
TEST_P(CancelamentosPendentesMDFe, TheManifestStaysInProcessingRedAndAResolveSettlesIt)
{
    const CasoCancelamentoPendente& c = GetParam();
    autorizados({601});
    int esperados = 1;
    if (c.duplicado) {
        naJanelaMDFe({601}, [&](TF_eDoc_Nativo& w) { cancela(w); });
        ASSERT_EQ(mdfe(601, "situacao"), QStringLiteral("C"));
        // Puts back just the local row. The fake keeps the first event, so the next cancellation
        // is a duplicate there.
        exec(QStringLiteral("UPDATE talmo_fis.mdfe SET situacao = 'A', numero_protocolo_cancelamento = NULL,"
                            " xml_cancelamento = NULL, justificativa_cancelamento = NULL WHERE id_mdfe = 601"));
        // The first cancellation counts too, so the duplicate row expects 2 events and the others
        // 1.
        ++esperados;
    }
    fake.setMdfeEventStatus(c.cStat);
    if (c.perda == Fake::ReplyLoss::Stall)
        configurarMDFe(1);
    fake.setEventReplyLoss(c.perda);
    fake.setMisbehaviour(c.falha);
    naJanelaMDFe({601}, [&](TF_eDoc_Nativo& w) {
        cancela(w);
        EXPECT_EQ(linha(w, QStringLiteral("utilize o botão Resolver")).second, vermelho) << linhas(w).join('\n').toStdString();
        ASSERT_EQ(mdfe(601, "situacao"), QStringLiteral("P"));
        // Nothing of the event may be stored while its outcome is unknown.
        EXPECT_TRUE(mdfe(601, "xml_cancelamento").isEmpty());
        // no second event: the manifest is no longer authorised
        session->dialogs.answer(ui::mrOk, QStringLiteral("Não é permitido o cancelamento da(s) MDFe(s) 601"));
        ui::testing::click(w.btnCancela);
        // All three settings go back to normal before the resolve, whose own query must get a true
        // answer.
        fake.setMdfeEventStatus(135);
        fake.setEventReplyLoss(Fake::ReplyLoss::None);
        fake.setMisbehaviour(Fake::Misbehaviour::None);
        ui::testing::click(w.btnResolve);
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_EQ(eventos(), esperados);
    EXPECT_EQ(mdfe(601, "situacao"), QLatin1String(c.resolvido));
    if (QLatin1String(c.resolvido) == QLatin1String("C")) {
        // The protocol and the file come from the resolve, since the column was still empty before
        // it. For the duplicate this is the protocol of the first event, the one the fake
        // registered.
        EXPECT_EQ(mdfe(601, "numero_protocolo_cancelamento"), nProtRegistrado(601));
        expectProcEvento(601, "xml_cancelamento", "110111", nProtRegistrado(601));
    } else {
        EXPECT_TRUE(fake.mdfeEvents(chaveMDFe(601)).isEmpty());
    }
}

// Rows ending in "C" have the event registered at the fake: late (155), duplicate, or with the
// reply stalled, dropped or truncated. Those ending in "A" have none there: refused with 501, or
// answered with HTML.
INSTANTIATE_TEST_SUITE_P(
    Table, CancelamentosPendentesMDFe,
    ::testing::Values(
        CasoCancelamentoPendente{"foraDePrazo", 155, false, Fake::ReplyLoss::None, Fake::Misbehaviour::None, "C"},
        CasoCancelamentoPendente{"duplicado", 135, true, Fake::ReplyLoss::None, Fake::Misbehaviour::None, "C"},
        CasoCancelamentoPendente{"recusado", 501, false, Fake::ReplyLoss::None, Fake::Misbehaviour::None, "A"},
        CasoCancelamentoPendente{"espera", 135, false, Fake::ReplyLoss::Stall, Fake::Misbehaviour::None, "C"},
        CasoCancelamentoPendente{"queda", 135, false, Fake::ReplyLoss::Drop, Fake::Misbehaviour::None, "C"},
        CasoCancelamentoPendente{"truncada", 135, false, Fake::ReplyLoss::Truncate, Fake::Misbehaviour::None, "C"},
        CasoCancelamentoPendente{"html", 135, false, Fake::ReplyLoss::None, Fake::Misbehaviour::Html, "A"}),
    [](const auto& info) { return std::string(info.param.nome); });

// ---- the closing

TEST_F(EventosMDFeTest, AnAuthorisedManifestIsClosedWithTheEmittersPlaceAndToday)
{
    autorizados({601});
    naJanelaMDFe({601}, [&](TF_eDoc_Nativo& w) {
        encerra(w);
        // The closing is recognised by its result code, in green; no error box is prepared, so
        // none may appear.
        EXPECT_EQ(linha(w, QStringLiteral("Resultado: 132")).second, verde) << linhas(w).join('\n').toStdString();
        EXPECT_TRUE(linha(w, QStringLiteral("Resolver")).first.isEmpty()) << linhas(w).join('\n').toStdString();
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_EQ(eventos(), 1);
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join('\n').toStdString();
    const xml::Document enviado = eventoEnviado("evEncMDFe");
    const xml::Node enc = enviado.root().find(QStringLiteral("evEncMDFe"));
    EXPECT_EQ(enc.findText(QStringLiteral("nProt")), mdfe(601, "numero_protocolo"));
    EXPECT_EQ(enc.findText(QStringLiteral("dtEnc")), value(QStringLiteral("SELECT to_char(current_date, 'YYYY-MM-DD')")));
    // The place of closing is the emitter's, read from the view, not the manifest's destination.
    EXPECT_EQ(enc.findText(QStringLiteral("cUF")),
              value(QStringLiteral("SELECT emitente_uf_codigo_ibge FROM talmo_fis.v_mdfe WHERE id_mdfe = 601")));
    EXPECT_EQ(enc.findText(QStringLiteral("cMun")),
              value(QStringLiteral("SELECT emitente_municipio_codigo FROM talmo_fis.v_mdfe WHERE id_mdfe = 601")));
    // Two empty texts would compare equal above, so the city must also be shown to be filled.
    EXPECT_FALSE(enc.findText(QStringLiteral("cMun")).isEmpty());

    EXPECT_EQ(mdfe(601, "situacao"), QStringLiteral("E"));
    EXPECT_EQ(mdfe(601, "numero_protocolo_encerramento"), nProtRegistrado(601));
    EXPECT_EQ(mdfe(601, "usuario_encerramento"), value(QStringLiteral("SELECT TRIM(SESSION_USER)")));
    EXPECT_EQ(value(QStringLiteral("SELECT data_encerramento::date = current_date FROM talmo_fis.mdfe WHERE id_mdfe = 601")),
              QStringLiteral("t"));
    expectProcEvento(601, "xml_encerramento", "110112", nProtRegistrado(601));
}

TEST_F(EventosMDFeTest, ARefusedClosingShowsTheErrorBoxRollsBackAndLeavesTheManifestAuthorised)
{
    autorizados({601});
    // Scripted after the authorisation, so the manifest is authorised normally and the closing
    // alone is refused.
    fake.setMdfeEventStatus(501);
    naJanelaMDFe({601}, [&](TF_eDoc_Nativo& w) {
        encerra(w, QStringLiteral("Ocorreu um erro durante o Encerramento da MDFe."));
        EXPECT_EQ(linha(w, QStringLiteral("código programado no teste")).second, vermelho) << linhas(w).join('\n').toStdString();
        EXPECT_TRUE(linha(w, QStringLiteral("Resultado: 132")).first.isEmpty());
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_EQ(session->dialogs.shown().back().kind, ui::mtError);
    EXPECT_EQ(eventos(), 1);
    // Unlike a cancellation refused with the same 501, which waits in "P" for a resolve, a refused
    // closing leaves the manifest in "A" at once. The empty columns below show that nothing of the
    // attempt was kept.
    EXPECT_EQ(mdfe(601, "situacao"), QStringLiteral("A"));
    EXPECT_TRUE(mdfe(601, "numero_protocolo_encerramento").isEmpty());
    EXPECT_TRUE(mdfe(601, "xml_encerramento").isEmpty());
    EXPECT_TRUE(mdfe(601, "data_encerramento").isEmpty());
}

TEST_F(EventosMDFeTest, AClosingWhoseAnswerIsLostLeavesTheManifestInProcessingUntilAResolveFindsItClosed)
{
    autorizados({601});
    // The fake registers the closing but its reply is lost, so the program cannot tell whether the
    // manifest was closed.
    fake.setEventReplyLoss(Fake::ReplyLoss::Drop);
    naJanelaMDFe({601}, [&](TF_eDoc_Nativo& w) {
        encerra(w, QStringLiteral("Ocorreu um erro durante o Encerramento da MDFe."));
        EXPECT_EQ(linha(w, QStringLiteral("utilize o botão Resolver")).second, vermelho) << linhas(w).join('\n').toStdString();
        ASSERT_EQ(mdfe(601, "situacao"), QStringLiteral("P"));
        // no second closing
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja realmente Encerrar esta(s) MDFe(s)?"));
        // For a closing the question is asked first and the warning follows; a cancellation of a
        // manifest in "P" is refused before its question.
        session->dialogs.answer(ui::mrOk,
                                QStringLiteral("Atenção! Somente é permitido encerrar uma MDFe na situação \"Autorizada\"!"));
        ui::testing::click(w.btnEncerra);
        // Restored before the resolve, which then finds the registered closing and shows the same
        // green line as a normal one.
        fake.setEventReplyLoss(Fake::ReplyLoss::None);
        ui::testing::click(w.btnResolve);
        EXPECT_EQ(linha(w, QStringLiteral("Resultado: 132")).second, verde) << linhas(w).join('\n').toStdString();
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    // Still one event: neither the second click nor the resolve sent another closing.
    EXPECT_EQ(eventos(), 1);
    EXPECT_EQ(mdfe(601, "situacao"), QStringLiteral("E"));
    EXPECT_EQ(mdfe(601, "numero_protocolo_encerramento"), nProtRegistrado(601));
    expectProcEvento(601, "xml_encerramento", "110112", nProtRegistrado(601));
}

TEST_F(EventosMDFeTest, ACancelledManifestIsNotClosedAndAClosedOneNotCancelledByTheAuthority)
{
    // Two manifests, one for each direction: 601 is cancelled and then closed, 602 closed and then
    // cancelled.
    autorizados({601, 602});
    naJanelaMDFe({601}, [&](TF_eDoc_Nativo& w) { cancela(w); });
    naJanelaMDFe({602}, [&](TF_eDoc_Nativo& w) { encerra(w); });
    ASSERT_EQ(mdfe(601, "situacao"), QStringLiteral("C"));
    ASSERT_EQ(mdfe(602, "situacao"), QStringLiteral("E"));
    // rows restored to "A" behind the authority's back: each refusal named, nothing stored
    exec(QStringLiteral("UPDATE talmo_fis.mdfe SET situacao = 'A' WHERE id_mdfe IN (601, 602)"));
    naJanelaMDFe({601}, [&](TF_eDoc_Nativo& w) {
        // A refused closing also shows the error box; the refused cancellation of 602 below has
        // just its red line.
        encerra(w, QStringLiteral("Ocorreu um erro durante o Encerramento da MDFe."));
        EXPECT_EQ(linha(w, QStringLiteral("já está cancelado")).second, vermelho) << linhas(w).join('\n').toStdString();
    });
    naJanelaMDFe({602}, [&](TF_eDoc_Nativo& w) {
        cancela(w);
        EXPECT_EQ(linha(w, QStringLiteral("encerrado não pode ser cancelado")).second, vermelho)
            << linhas(w).join('\n').toStdString();
    });
    EXPECT_EQ(mdfe(601, "situacao"), QStringLiteral("A"));
    // One event each: the fake keeps the first and does not record the refused second.
    EXPECT_EQ(fake.mdfeEvents(chaveMDFe(601)).size(), 1);
    EXPECT_EQ(fake.mdfeEvents(chaveMDFe(602)).size(), 1);
    // All four reached the authority: two accepted and two refused. The local status "A" let the
    // last two through, so the refusals are the authority's own.
    EXPECT_EQ(eventos(), 4);
}

} // namespace
