// The document-server manager's MDFe cancellation and closing through the manifests' frames on the demo manifests,
// against the fake document server on 127.0.0.1: one post per event, every value encoded, a lost answer reconciled.
#include "edoc/dialogs/tf_edoc_cancelamento.h"
#include "platform/ui/button.h"
#include "platform/ui/memo.h"
#include "platform/ui/speed_button.h"
#include "tests/edoc/kinds/mdfe/servidor_mdfe_fixture.h"

namespace {

using edoctest::ServidorMDFeTest;
using Script = peers::FakeDocumentServer::Script;

// Holds "&" and accented letters on purpose: an "&" that is not encoded would split a form field
// in the request, and one that is not escaped would break the event's XML.
const QString kJustificativa = QStringLiteral("Viagem desfeita & refeita: não houve carga");

// Starts each test with both manifests authorised, and drives the events through the buttons and
// boxes so that the window's own checks run too.
class EventosServidorMDFe : public ServidorMDFeTest {
protected:
    void SetUp() override
    {
        ServidorMDFeTest::SetUp();
        autorizado(601);
        autorizado(602);
    }
    // "Cancela", Yes, the justification and OK, as the user does it.
    void cancela(edoc::TF_eDoc& w, const QString& justificativa = kJustificativa, const QString& aviso = {})
    {
        // Everything the click will ask for is prepared first, in the order it appears: the
        // confirmation, an optional warning, then the dialog. The click returns only when all of
        // it is over.
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja realmente Cancelar esta(s) MDFe(s)?"));
        if (!aviso.isEmpty())
            session->dialogs.answer(ui::mrOk, aviso);
        // The text is captured by value because the handler runs later, inside the click. The cast
        // to a reference throws if another form turns up under this name.
        session->modal.once("F_eDocCancelamento", [justificativa](ui::Form& f) {
            auto& d = dynamic_cast<edoc::TF_eDocCancelamentoBase&>(f);
            d.MemoJustificativaCancelamento->setText(justificativa);
            ui::testing::click(d.B_OK);
        });
        ui::testing::click(w.btnCancela);
    }
    // "Encerra" and Yes; `erro`: the error box expected after
    void encerra(edoc::TF_eDoc& w, bool erro = false)
    {
        // The error box is queued only when the caller expects it; otherwise the answer would stay
        // pending and fail the callers that check for none left.
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja realmente Encerrar esta(s) MDFe(s)?"));
        if (erro)
            session->dialogs.answer(ui::mrOk, QStringLiteral("Ocorreu um erro durante o Encerramento da MDFe.\rVerifique a "
                                                             "mensagem destacada em vermelho no campo \"Progresso\" !"));
        ui::testing::click(w.btnEncerra);
    }
    // Reads a field as the fake server holds it under the manifest's key, so the tests compare the
    // row with the server's record and not with fixed values.
    QString doServidor(int id, const char* campo) { return fake->mdfe().campo(chave(id), QLatin1String(campo)); }
};

// Follows one accepted event from the dialog to the server and back into the row; 602 was not
// ticked and must stay as it was.
TEST_F(EventosServidorMDFe, AnAcceptedCancellationKeepsProtocolJustificationUserDateAndTheEventsXml)
{
    naJanela({601}, [&](edoc::TF_eDoc& w) { cancela(w); });
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_EQ(pedidos("cancela"), 1);
    // the justification with "&" and accents arrives whole
    EXPECT_EQ(doServidor(601, "justificativa"), kJustificativa);
    EXPECT_EQ(mdfe(601, "situacao"), QStringLiteral("C")) << textoLog().toStdString();
    EXPECT_EQ(mdfe(601, "numero_protocolo_cancelamento"), doServidor(601, "nprotcanc"));
    EXPECT_EQ(mdfe(601, "justificativa_cancelamento"), kJustificativa);
    EXPECT_EQ(mdfe(601, "usuario_cancelamento"), value(QStringLiteral("SELECT session_user")));
    EXPECT_EQ(value(QStringLiteral("SELECT data_cancelamento::date = current_date FROM talmo_fis.mdfe WHERE id_mdfe = 601")),
              QStringLiteral("t"));
    // The stored XML must equal the server's copy. There the "&" of the justification appears as
    // "&amp;", while the justification column keeps the plain character.
    EXPECT_EQ(mdfe(601, "xml_cancelamento"), doServidor(601, "xmlcancdestinatario"));
    EXPECT_TRUE(mdfe(601, "xml_cancelamento").contains(QStringLiteral("&amp; refeita")));
    EXPECT_EQ(cor(QStringLiteral("Evento registrado e vinculado a MDF-e")), verde) << textoLog().toStdString();
    EXPECT_EQ(mdfe(602, "situacao"), QStringLiteral("A"));
}

TEST_F(EventosServidorMDFe, ACancellationNotTakenStaysInProcessingAndAClosedManifestIsRefusedPerRow)
{
    // The scripted refusal carries a code and a text but nothing in its first field; the row must
    // stay in 'P', with no protocol of cancellation.
    fake->script(QStringLiteral("mdfe"), QStringLiteral("cancela"),
                 Script::reply(QStringLiteral("|573|Rejeição: Duplicidade de evento")));
    naJanela({601}, [&](edoc::TF_eDoc& w) { cancela(w); });
    EXPECT_EQ(mdfe(601, "situacao"), QStringLiteral("P"));
    EXPECT_TRUE(mdfe(601, "numero_protocolo_cancelamento").isEmpty());
    EXPECT_EQ(cor(QStringLiteral("Rejeição: Duplicidade de evento")), vermelho) << textoLog().toStdString();

    // a closed manifest passes the selection's check and is refused by its row, nothing posted
    exec(QStringLiteral("UPDATE talmo_fis.mdfe SET situacao = 'E' WHERE id_mdfe = 602"));
    naJanela({602}, [&](edoc::TF_eDoc& w) {
        cancela(w, kJustificativa, QStringLiteral("Atenção! Somente é permitido cancelar uma MDFe na situação \"Autorizada\"!"));
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_EQ(mdfe(602, "situacao"), QStringLiteral("E"));
    // The count covers the whole test: the one post is 601's, so the closed manifest added none.
    EXPECT_EQ(pedidos("cancela"), 1);
}

TEST_F(EventosServidorMDFe, WithoutTheConfirmationNothingIsPosted)
{
    naJanela({601}, [&](edoc::TF_eDoc& w) {
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja realmente Cancelar esta(s) MDFe(s)?"));
        // Closes the dialog without pressing OK: the Yes given before it is not enough to cancel.
        session->modal.once("F_eDocCancelamento", [](ui::Form& f) { f.close(); });
        ui::testing::click(w.btnCancela);
    });
    EXPECT_EQ(pedidos("cancela"), 0);
    EXPECT_EQ(mdfe(601, "situacao"), QStringLiteral("A"));
}

TEST_F(EventosServidorMDFe, ALostCancellationAnswerIsNeverPostedAgainAndTheResolveStoresTheRegisteredOne)
{
    // The drop comes after the server has registered the event, as the check of its own state
    // further down confirms; only the answer is lost.
    fake->script(QStringLiteral("mdfe"), QStringLiteral("cancela"), Script::drop());
    naJanela({601}, [&](edoc::TF_eDoc& w) { cancela(w); });
    EXPECT_EQ(mdfe(601, "situacao"), QStringLiteral("P"));
    EXPECT_EQ(cor(QStringLiteral("utilize o botão Resolver")), vermelho) << textoLog().toStdString();
    ASSERT_EQ(doServidor(601, "situacao"), QStringLiteral("CANCELADA"));
    // A new window resolves the row. It asks the server for the registered event instead of
    // posting again, so the count of cancellations stays at 1.
    naJanela({601}, [&](edoc::TF_eDoc& w) { ui::testing::click(w.btnResolve); });
    EXPECT_EQ(pedidos("cancela"), 1);
    EXPECT_EQ(mdfe(601, "situacao"), QStringLiteral("C")) << textoLog().toStdString();
    EXPECT_EQ(mdfe(601, "xml_cancelamento"), doServidor(601, "xmlcancdestinatario"));
    EXPECT_EQ(mdfe(601, "numero_protocolo_cancelamento"), doServidor(601, "nprotcanc"));
}

// Looks at the request itself as well as the row: date, protocol and place must be filled in by
// the program, since the user only confirms.
TEST_F(EventosServidorMDFe, AnAcceptedClosingSendsTodayAndTheEmittersPlaceAndStoresTheServersClosing)
{
    naJanela({601}, [&](edoc::TF_eDoc& w) { encerra(w); });
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_EQ(pedidos("encerra"), 1);
    peers::ManagerRequest pedido;
    // Keeps the last matching request, which is the only one given the count checked above.
    // Without a match, pedido would stay as constructed.
    for (const auto& r : fake->requests())
        if (r.operation == QLatin1String("encerra"))
            pedido = r;
    // Today is taken from the database, in the same year-month-day form as the request, so the
    // clock of the test machine does not matter.
    EXPECT_EQ(pedido.field(QStringLiteral("DataEncerramento")), value(QStringLiteral("SELECT to_char(current_date, 'YYYY-MM-DD')")));
    EXPECT_EQ(pedido.field(QStringLiteral("NumProtocolo")), mdfe(601, "numero_protocolo"));
    // State and municipality are compared with the emitter's columns of the view for this
    // manifest.
    EXPECT_EQ(pedido.field(QStringLiteral("CodUfEncerramento")),
              value(QStringLiteral("SELECT emitente_uf_codigo_ibge FROM talmo_fis.v_mdfe WHERE id_mdfe = 601")));
    EXPECT_EQ(pedido.field(QStringLiteral("CodMunicipioEncerramento")),
              value(QStringLiteral("SELECT emitente_municipio_codigo FROM talmo_fis.v_mdfe WHERE id_mdfe = 601")));
    EXPECT_EQ(mdfe(601, "situacao"), QStringLiteral("E")) << textoLog().toStdString();
    EXPECT_EQ(mdfe(601, "numero_protocolo_encerramento"), doServidor(601, "nprotenc"));
    EXPECT_EQ(mdfe(601, "usuario_encerramento"), value(QStringLiteral("SELECT session_user")));
    EXPECT_EQ(value(QStringLiteral("SELECT data_encerramento::date = current_date FROM talmo_fis.mdfe WHERE id_mdfe = 601")),
              QStringLiteral("t"));
}

TEST_F(EventosServidorMDFe, ARefusedClosingShowsTheBoxAndLeavesTheManifestAuthorised)
{
    // The server answers with an exception, a plain refusal. Unlike a cancellation that was not
    // taken, which stays in 'P', the manifest is left in 'A'.
    fake->script(QStringLiteral("mdfe"), QStringLiteral("encerra"),
                 Script::exception(QStringLiteral("EspdManMDFeEventoException"), QStringLiteral("Rejeição: 611 Município inválido")));
    naJanela({601}, [&](edoc::TF_eDoc& w) { encerra(w, true); });
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_EQ(mdfe(601, "situacao"), QStringLiteral("A"));
    EXPECT_EQ(cor(QStringLiteral("Rejeição: 611 Município inválido")), vermelho) << textoLog().toStdString();
}

TEST_F(EventosServidorMDFe, AfterALostClosingAnswerTheConsultationDecides)
{
    // the server closed it: closed here too, one post
    fake->script(QStringLiteral("mdfe"), QStringLiteral("encerra"), Script::drop());
    // No error box is expected and no resolve is clicked: the consultation runs within the closing
    // itself and finds the manifest closed.
    naJanela({601}, [&](edoc::TF_eDoc& w) { encerra(w); });
    EXPECT_EQ(mdfe(601, "situacao"), QStringLiteral("E")) << textoLog().toStdString();
    EXPECT_EQ(mdfe(601, "numero_protocolo_encerramento"), doServidor(601, "nprotenc"));
    // the server never took it (a status before the effect): still authorised, the box
    fake->script(QStringLiteral("mdfe"), QStringLiteral("encerra"), Script::httpStatus(502));
    naJanela({602}, [&](edoc::TF_eDoc& w) { encerra(w, true); });
    EXPECT_EQ(mdfe(602, "situacao"), QStringLiteral("A")) << textoLog().toStdString();
    // One post for each manifest: neither the dropped answer nor the 502 led to a second try.
    EXPECT_EQ(pedidos("encerra"), 2);
}

} // namespace
