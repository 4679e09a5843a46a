/*
 * Drives the server manager's window against a fake document server: opening and closing,
 * transmission modes, service status, certificate dates, contingency controls and a server that is
 * down. Each test puts document ids in a numbered list, registers a callback with whileServerShown
 * and then calls an entry such as gerenciarCTe, which shows the window and runs the callback.
 * Dialog answers are queued ahead of the action that opens the dialog, and a pending() of 0 shows
 * that none was left over. The parameters of company 901 and the fake's mode and scripted replies
 * are the state that steers the window.
 */
#include "edoc/api/server_manager.h"
#include "platform/db/query.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/group_box.h"
#include "platform/ui/label.h"
#include "platform/ui/memo.h"
#include "platform/ui/panel.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/timer.h"
#include "tests/edoc/server/servidor_fixture.h"
#include <QElapsedTimer>
#include "tests/support/test_database.h"
#include <QPointer>

namespace {

using edoc::TF_eDoc;
using edoctest::ServerManagerTest;
using Script = peers::FakeDocumentServer::Script;

// Only the fixed start of the failure text: the cause follows inside the bracket, so the tests
// compare the beginning and the closing "]" and leave the cause open.
const QString kFalha = QStringLiteral("Atenção! Falha de comunicação com o Manager eDoc! Verifique se ele está ativo. [");

TEST_F(ServerManagerTest, AnMCompanyOpensTheServerWindowOnTheCteTabWithTheFirstCtesAccountAndClosingOnlyHides)
{
    cteDaFilial(97101);
    lista(15, {97101});
    // A QPointer turns null when its object is destroyed, which lets the checks after closing tell
    // a hidden window from a deleted one.
    QPointer<TF_eDoc> primeira;
    QStringList tabs, modos;
    // The starting values, here and in the next lines, are ones the checks reject: -2 for the
    // index, true for both boxes, -1 for the count. A callback that did not run cannot pass
    // unnoticed.
    int modo = -2;
    bool motivo = true, falhaVisivel = true;
    QString ambiente, sefaz, certificado;
    int statusAntes = -1;
    whileServerShown([&](TF_eDoc& w) {
        primeira = &w;
        // the labels are read once the window is on screen
        statusAntes = fake->count(QStringLiteral("cte"), QStringLiteral("status"));
        // Waits for the status that the entry asks once the window is up. The count read just
        // before must be 0 and the one after closing must be 1.
        statusDaEntradaLido(w);
        ambiente = w.lblAmbiente->caption();
        sefaz = w.lblSefaz->caption();
        certificado = w.lblInfoCertificado->caption();
        tabs = abasVisiveis(w);
        modos = w.comboModo->items();
        modo = w.comboModo->itemIndex();
        motivo = w.GroupBoxMotivoContingencia->isVisibleTo(&w);
        falhaVisivel = w.pnlStatusComunicacaoManager->isVisibleTo(&w);
        // Puts a line in the log, so finding the log empty after closing proves that it was
        // cleared.
        w.RichProgresso()->addStep(QStringLiteral("passo"));
        ui::testing::grab(&w, png(QStringLiteral("gerenciador_servidor.png")));
    });
    edoc::IImplementsEdocRef m = manager();
    ASSERT_NE(server(m), nullptr);
    EXPECT_EQ(edoc::activeServerManager(), server(m));
    m->fncSetEmitenteCTe(97001); // does nothing: the account is the first CTe's emitter's
    m->gerenciarCTe();

    EXPECT_EQ(session->modal.shown(), QStringList{QStringLiteral("TF_eDoc")});
    EXPECT_EQ(tabs, QStringList{QStringLiteral("TabSheetCTe")});
    EXPECT_EQ(modos, (QStringList{"Normal", "FS-DA", "SVC-RS", "SVC-SP"}));
    EXPECT_EQ(modo, 0);
    EXPECT_FALSE(motivo);
    EXPECT_FALSE(falhaVisivel);
    // Every request carried the emitter's account (the fake refuses another cookie); the status asked once the
    // window showed, not before.
    EXPECT_TRUE(fake->problems().isEmpty()) << fake->problems().join(u'\n').toStdString();
    // The order matters too: first the certificate's expiry for the emitter's group and CNPJ, then
    // the configuration that gives the mode in force.
    EXPECT_EQ(targets(QStringLiteral("cte"), QStringLiteral("modo")),
              (QStringList{"/ManagerAPIWeb/cte/modo?GETVENCIMENTOCERTIFICADO&Grupo=GRUPO1&CNPJ=11222333000181",
                           "/ManagerAPIWeb/cte/modo?getconfig"}));
    EXPECT_EQ(statusAntes, 0);
    EXPECT_EQ(fake->count(QStringLiteral("cte"), QStringLiteral("status")), 1);
    EXPECT_EQ(ambiente, QStringLiteral("Homologação"));
    EXPECT_EQ(sefaz, QStringLiteral("Serviço em Operação"));
    EXPECT_NE(certificado, QStringLiteral("Data de Validade do Certificado não encontrada!"));

    // Closed: hidden with its log cleared, still the application's; the next request makes a new one.
    ASSERT_FALSE(primeira.isNull());
    EXPECT_FALSE(primeira->isVisible());
    EXPECT_TRUE(primeira->RichProgresso()->lines().isEmpty());
    // The test's own reference is dropped and pending events are run before looking again, to show
    // that the window does not live or die with that reference.
    m.reset();
    ui::testing::processEvents();
    EXPECT_FALSE(primeira.isNull());
    whileServerShown([](TF_eDoc&) { });
    edoc::IImplementsEdocRef next = manager();
    // The first window still exists at this point, so its address cannot have been reused and a
    // different pointer really means a second window.
    EXPECT_NE(server(next), primeira.data());
    EXPECT_EQ(edoc::activeServerManager(), server(next));
    next->gerenciarCTe();
    EXPECT_EQ(session->modal.shown().size(), 2);
}

TEST_F(ServerManagerTest, WithTheServerDownTheWindowShowsTheFailureAndRefusesSendResolveAndCancelOnly)
{
    // A port nobody listens on.
    int livre = 0;
    {
        peers::FakeDocumentServer outro(conta(), QStringLiteral("|"));
        livre = outro.port();
    }
    // The second fake was given a free port and has been destroyed at the end of its scope, so a
    // request to this number meets no listener.
    porta(livre);
    cteDaFilial(97111);
    lista(15, {97111});
    QStringList painel;
    // Both flags start at the opposite of what is expected, so they only pass if the callback sets
    // them.
    bool semControle = false, progresso = true;
    QStringList mensagens;
    whileServerShown([&](TF_eDoc& w) {
        painel = w.MemoMensagemFalhaComunicacao->lines();
        semControle = w.FSemControle;
        progresso = w.GroupBoxProgresso->isVisibleTo(&w);
        ui::testing::grab(&w, png(QStringLiteral("gerenciador_servidor_falha.png")));
        // Drops what the opening itself showed, so that the messages counted later come from the
        // five clicks alone.
        session->dialogs.clear();
        // Queued in the same order as the clicks below: send, resolve, cancel. Each answer also
        // fixes the text that its dialog must show.
        for (const char* t : {"Envio do Documento Fiscal", "Evento de Resolver", "Cancelamento do Documento Fiscal"})
            session->dialogs.answer(ui::mrOk, QStringLiteral("Atenção! \"Não poder ser efetuado o %1\"! Processo sem Controle.")
                                                  .arg(QLatin1String(t)));
        ui::testing::click(w.btnEnvia);
        ui::testing::click(w.btnResolve);
        ui::testing::click(w.btnCancela);
        // Export and resend are not guarded: they reach their own steps.
        // (the CTe in typing: their own checks refuse it)
        session->dialogs.answer(ui::mrOk, QStringLiteral("selecionada(s) não podem ser exportadas!"))
            .answer(ui::mrOk, QStringLiteral("selecionada(s) não é permitido envio de email!"));
        ui::testing::click(w.btnExporta);
        ui::testing::click(w.btnReenvia);
        mensagens = session->dialogs.messages();
        EXPECT_TRUE(w.btnImprime->enabled());
        EXPECT_TRUE(w.btnPreview->enabled());
    });
    // Written after the callback but queued before the window opens: the failed certificate
    // request raises this dialog during the opening, ahead of anything the callback does.
    session->dialogs.answer(ui::mrOk, QStringLiteral("Não foi possível localizar o certificado digital. Favor verifique o "
                                                     "cadastro no Manager eDoc!\r"));
    manager()->gerenciarCTe();
    ASSERT_EQ(painel.size(), 1);
    EXPECT_TRUE(painel.at(0).startsWith(kFalha)) << painel.at(0).toStdString();
    EXPECT_TRUE(painel.at(0).endsWith(u']'));
    EXPECT_TRUE(semControle);
    EXPECT_FALSE(progresso);
    // Three refusals for the missing control, plus the export's and the resend's own refusals.
    EXPECT_EQ(mensagens.size(), 5);
    EXPECT_EQ(session->dialogs.pending(), 0);
}

TEST_F(ServerManagerTest, TheModeInForceComesFromTheServerAndAPickChangesItThere)
{
    cteDaFilial(97121);
    lista(15, {97121});
    // Set before the window opens, so the contingency mode it starts in can only have come from
    // the server.
    fake->setMode(QStringLiteral("cte"), QStringLiteral("FSDA"));
    fake->setEnvironment(2);
    int naAbertura = -1;
    QString ambiente;
    bool motivo = false;
    whileServerShown([&](TF_eDoc& w) {
        // Read before the status has been waited for: the mode, the environment and the reason box
        // must already be right from the configuration request of the opening.
        naAbertura = w.comboModo->itemIndex();
        ambiente = w.lblAmbiente->caption();
        motivo = w.GroupBoxMotivoContingencia->isVisibleTo(&w);
        statusDaEntradaLido(w);
        // Fixes the base for the counts below, where 2 means exactly one more status request. An
        // ASSERT here leaves only the callback, not the whole test.
        ASSERT_EQ(fake->count(QStringLiteral("cte"), QStringLiteral("status")), 1);

        // SVC-SP: the server's word, then the status read again (it shows the server's mode).
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja realmente mudar o Modo de Transmissão?"))
            .answer(ui::mrOk, QStringLiteral("Modo de Emissão alterado com sucesso para SVC-SP"));
        // The caption "SVC-SP" goes to the server as "SVCSP". The status read after it must leave
        // the combo on entry 3 with the reason box hidden.
        ui::testing::pickEntry(w.comboModo, QStringLiteral("SVC-SP"));
        EXPECT_EQ(fake->mode(QStringLiteral("cte")), QStringLiteral("SVCSP"));
        EXPECT_EQ(fake->count(QStringLiteral("cte"), QStringLiteral("status")), 2);
        EXPECT_EQ(w.comboModo->itemIndex(), 3);
        EXPECT_FALSE(w.GroupBoxMotivoContingencia->isVisibleTo(&w));
        EXPECT_EQ(w.lblSefaz->caption(), QStringLiteral("Serviço em Operação"));

        // FS-DA: no status refresh, the reason box.
        w.btnAtualizaStatus->setEnabled(true);
        session->dialogs.answer(ui::mrYes).answer(
            ui::mrOk, QStringLiteral("Modo de Emissão alterado com sucesso para Contingência FS-DA\rInforme o Motivo da Contingência."));
        ui::testing::pickEntry(w.comboModo, QStringLiteral("FS-DA"));
        EXPECT_EQ(fake->mode(QStringLiteral("cte")), QStringLiteral("FSDA"));
        // The status button was enabled just before the pick, so the unchanged count cannot be put
        // down to a disabled button holding the request back.
        EXPECT_EQ(fake->count(QStringLiteral("cte"), QStringLiteral("status")), 2);
        EXPECT_TRUE(w.GroupBoxMotivoContingencia->isVisibleTo(&w));

        // Refused by the server: the message, no status refresh.
        fake->script(QStringLiteral("cte"), QStringLiteral("modo"), Script::exception(QStringLiteral("EModo"), QStringLiteral("Servidor SVC-RS indisponível")));
        session->dialogs.answer(ui::mrYes).answer(
            ui::mrOk, QStringLiteral("Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!\rEModo Servidor SVC-RS indisponível"));
        ui::testing::pickEntry(w.comboModo, QStringLiteral("SVC-RS"));
        // The scripted exception took the place of the change, so the fake still holds the mode
        // set by the previous pick.
        EXPECT_EQ(fake->mode(QStringLiteral("cte")), QStringLiteral("FSDA"));
        EXPECT_EQ(fake->count(QStringLiteral("cte"), QStringLiteral("status")), 2);
    });
    manager()->gerenciarCTe();
    EXPECT_EQ(naAbertura, 1);
    EXPECT_EQ(ambiente, QStringLiteral("Homologação"));
    EXPECT_TRUE(motivo);
    EXPECT_TRUE(fake->problems().isEmpty()) << fake->problems().join(u'\n').toStdString();
    EXPECT_EQ(session->dialogs.pending(), 0);
}

// Every control shown in the manager's boxes at least as tall as it needs, the operations where they stand.
TEST_F(ServerManagerTest, TheContingencyReasonMakesTheManagerPanelTallerAndHidesNothing)
{
    cteDaFilial(97131);
    lista(15, {97131});
    fake->setMode(QStringLiteral("cte"), QStringLiteral("FSDA"));
    // Gathers each control that is too small, with its height and the height it needs, so that one
    // failure message lists them all.
    QStringList apertados;
    int alturaComMotivo = 0, alturaSemMotivo = 0, alturaMotivo = 0;
    QRect envia, comprovante, grade;
    // A layout change can post further events while it is being handled, so several rounds are run
    // before anything is measured.
    const auto assenta = [] {
        for (int i = 0; i < 5; ++i)
            ui::testing::processEvents();
    };
    whileServerShown([&](TF_eDoc& w) {
        statusDaEntradaLido(w);
        assenta();
        ASSERT_TRUE(w.GroupBoxMotivoContingencia->isVisibleTo(&w));
        ui::testing::grab(&w, png(QStringLiteral("gerenciador_motivo.png")));
        // Only visible library controls count: hidden ones have no height to defend, and plain
        // helper widgets inside a control are left out by the cast.
        for (QWidget* c : w.pnlGerenciador->findChildren<QWidget*>())
            if (c->isVisibleTo(&w) && dynamic_cast<ui::Control*>(c) && c->height() < c->minimumSizeHint().height())
                apertados << QStringLiteral("%1 %2 < %3").arg(c->objectName()).arg(c->height()).arg(c->minimumSizeHint().height());
        // Controls can all be tall enough while the panel holding them is cut off by its parent,
        // so its bottom edge is checked as well.
        if (!w.pnlGerenciador->geometry().intersects(w.Panel1->rect())
            || w.pnlGerenciador->geometry().bottom() > w.Panel1->rect().bottom())
            apertados << QStringLiteral("pnlGerenciador outside Panel1");
        // Measured with the reason box shown, then again after hiding it. The buttons must stay in
        // place while Panel1 shrinks and the list grows.
        alturaComMotivo = w.Panel1->height();
        alturaMotivo = w.ComboBoxMotivoContingencia->height();
        envia = w.btnEnvia->geometry();
        comprovante = w.btnComprovante->geometry();
        grade = w.PageControl1->geometry();
        w.GroupBoxMotivoContingencia->setVisible(false);
        assenta();
        alturaSemMotivo = w.Panel1->height();
        EXPECT_EQ(w.btnEnvia->geometry(), envia);
        EXPECT_EQ(w.btnComprovante->geometry(), comprovante);
        EXPECT_GT(w.PageControl1->height(), grade.height()) << "the list takes back the height";
    });
    manager()->gerenciarCTe();
    EXPECT_TRUE(apertados.isEmpty()) << apertados.join(QStringLiteral(", ")).toStdString();
    EXPECT_GE(alturaMotivo, 20);
    // 232 is the panel's height without the reason box. With the box shown it must be taller, so
    // the extra room comes from the list and not from squeezing the other controls.
    EXPECT_EQ(alturaSemMotivo, 232);
    EXPECT_GT(alturaComMotivo, alturaSemMotivo);
    EXPECT_EQ(envia, QRect(11, 22, 75, 25));
}

TEST_F(ServerManagerTest, TheNFeModesAndStatusThroughTheServer)
{
    cteDaFilial(97131);
    lista(15, {97131});
    whileServerShown([&](TF_eDoc& w) {
        statusDaEntradaLido(w); // the CTe's, before the NFe's steps below
        // The contingency server of the list is the company's (a state outside the list gets SVC-RS).
        w.carregarModosNFe();
        EXPECT_EQ(w.comboModo->items(), (QStringList{"Normal", "FS-DA", "SVC-AN", "EPEC"}));
        // The state is changed while the window is open; filling the list again must pick it up,
        // which replaces SVC-AN with SVC-RS at the same position.
        tests::execSql(QStringLiteral("UPDATE talmo_fis.empresa SET uf = 'CE' WHERE codigo_empresa = 901"));
        w.carregarModosNFe();
        EXPECT_EQ(w.comboModo->items(), (QStringList{"Normal", "FS-DA", "SVC-RS", "EPEC"}));

        session->dialogs.answer(ui::mrOk, QStringLiteral("Modo de Emissão alterado com sucesso para Contingência SVC-RS\r"));
        w.alterarModoNFe(QStringLiteral("SVC-RS"));
        EXPECT_EQ(fake->mode(QStringLiteral("nfe")), QStringLiteral("SVCRS"));
        // value(2) gives an empty text when the log has fewer than three lines, so a missing line
        // fails the comparison and does not stop the program.
        EXPECT_EQ(w.RichProgresso()->lines().value(2), QStringLiteral("Modo de operação alterado para SVCRS"));

        // A refused change: the message, then the status shows the server's mode.
        w.comboModo->setItemIndex(0);
        fake->script(QStringLiteral("nfe"), QStringLiteral("modo"), Script::exception(QStringLiteral("EModo"), QStringLiteral("recusado")));
        session->dialogs.answer(ui::mrOk, QStringLiteral("Problemas ao alterar Modo!"));
        w.alterarModoNFe(QStringLiteral("EPEC"));
        // The first NFe status request of the test: the accepted change to SVC-RS asked for none,
        // the refused one does. The combo had been put on 0, so only this reply can move it.
        EXPECT_EQ(fake->count(QStringLiteral("nfe"), QStringLiteral("status")), 1);
        EXPECT_EQ(w.comboModo->itemIndex(), 2); // SVCRS
        EXPECT_TRUE(w.TimerAtualizaStatus->enabled());

        // EPEC in force: shown, never tested for an error, the timer off.
        w.btnAtualizaStatus->setEnabled(true);
        w.comboModo->setItemIndex(0);
        // The word EXCEPTION is put inside a normal reply on purpose. The NORMAL part "108
        // EXCEPTION paralisado" must reach the label without its number, and no error may be
        // raised.
        fake->script(QStringLiteral("nfe"), QStringLiteral("status"),
                     Script::reply(QStringLiteral("AMBIENTE=Homologação|MODOATUAL=EPEC|SCAN=107 ok|NORMAL=108 EXCEPTION "
                                                  "paralisado|[Estatística]")));
        w.atualizarStatusNFe();
        EXPECT_EQ(w.comboModo->itemIndex(), 3);
        EXPECT_FALSE(w.TimerAtualizaStatus->enabled());
        EXPECT_EQ(w.lblSefaz->caption(), QStringLiteral("EXCEPTION paralisado"));
        // In EPEC the status is not asked.
        w.btnAtualizaStatus->setEnabled(true);
        w.atualizarStatusNFe();
        // One request from the refused change and one from the EPEC reply. The last call adds
        // none, although the button was enabled for it.
        EXPECT_EQ(fake->count(QStringLiteral("nfe"), QStringLiteral("status")), 2);
    });
    manager()->gerenciarCTe();
    EXPECT_EQ(session->dialogs.pending(), 0);
}

TEST_F(ServerManagerTest, AtShowTheModeInForceIsAskedOfTheActiveTabsKind)
{
    // The notes and the manifest are filed under the company's own account.
    fake = std::make_unique<peers::FakeDocumentServer>(
        peers::ManagerAccount{QString::fromLatin1(edoctest::cnpj901), QStringLiteral("GRUPO1"), QStringLiteral("usuario.edoc"),
                              QString::fromLatin1(edoctest::kSenhaManager)},
        QStringLiteral("|"));
    // A year ahead, so the opening finds a date for this account and has no expiry to warn about.
    fake->setCertificateExpiry(QDateTime::currentDateTime().addDays(365), QString::fromLatin1(edoctest::cnpj901));
    // The replacement fake listens on a port of its own, so the manager has to be pointed at it
    // again.
    porta(fake->port());
    romaneio(97135, 97135);
    nota(97135, 901);
    mdfe(97136);
    // Each row pairs an entry with the kind its tab must ask for. EPEC is entry 3 of the NFe list
    // and NORMAL is entry 0 of the MDFe list.
    const struct {
        const char* entrada;
        std::function<void(edoc::IImplementsEdoc&)> abrir;
        const char* tipo;
        const char* modo;
        int item;
    } casos[] = {
        {"romaneio", [](edoc::IImplementsEdoc& m) { lista(14, {97135}); m.gerenciarRomaneio(); }, "nfe", "EPEC", 3},
        {"mdfe", [](edoc::IImplementsEdoc& m) { lista(16, {97136}); m.gerenciarMDFe(); }, "mdfe", "NORMAL", 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.entrada);
        // Each pass must see its own requests only: left-over ones from the romaneio pass would
        // break the check that no other kind was asked.
        fake->clearRequests();
        fake->setMode(QLatin1String(c.tipo), QLatin1String(c.modo));
        int item = -1;
        bool falha = true;
        whileServerShown([&](TF_eDoc& w) {
            item = w.comboModo->itemIndex();
            falha = w.pnlStatusComunicacaoManager->isVisibleTo(&w);
        });
        edoc::IImplementsEdocRef m = manager();
        c.abrir(*m);
        const QString pedido = QStringLiteral("/ManagerAPIWeb/%1/modo?getconfig").arg(QLatin1String(c.tipo));
        EXPECT_TRUE(targets(QLatin1String(c.tipo), QStringLiteral("modo")).contains(pedido));
        // Only the getconfig request is ruled out for the other kinds; other requests to their
        // mode address are not judged here.
        for (const char* outro : {"cte", "nfe", "mdfe"}) {
            if (QLatin1String(outro) != QLatin1String(c.tipo)) {
                EXPECT_FALSE(targets(QLatin1String(outro), QStringLiteral("modo"))
                                 .contains(QStringLiteral("/ManagerAPIWeb/%1/modo?getconfig").arg(QLatin1String(outro))))
                    << outro;
            }
        }
        EXPECT_FALSE(falha);
        EXPECT_EQ(item, c.item);
        session->dialogs.clear();
    }
}

TEST_F(ServerManagerTest, TheCteStatusTextsModeWordIsComparedExactly)
{
    cteDaFilial(97141);
    lista(15, {97141});
    // antes is the entry selected before the text is read and depois the one expected after it. An
    // unknown word leaves the entry alone: NORMAL stays on 2, and EPEC stays on 1, where the
    // reason box is still shown because that entry is FS-DA.
    const struct {
        const char* texto;
        int antes, depois;
        bool motivo;
    } casos[] = {
        {"AMBIENTE=Produção|MODOATUAL=Normal|SCAN=107 a|NORMAL=107 b|[Estatística]", 2, 0, false},
        {"AMBIENTE=Produção|MODOATUAL=FSDA|SCAN=107 a|NORMAL=107 b|[Estatística]", 0, 1, true},
        {"AMBIENTE=Produção|MODOATUAL=SVCRS|SCAN=107 a|NORMAL=107 b|[Estatística]", 0, 2, false},
        {"AMBIENTE=Produção|MODOATUAL=SVCSP|SCAN=107 a|NORMAL=107 b|[Estatística]", 0, 3, false},
        {"AMBIENTE=Produção|MODOATUAL=NORMAL|SCAN=107 a|NORMAL=107 b|[Estatística]", 2, 2, false}, // exact "Normal"
        {"AMBIENTE=Produção|MODOATUAL=EPEC|SCAN=107 a|NORMAL=107 b|[Estatística]", 1, 1, true},
    };
    whileServerShown([&](TF_eDoc& w) {
        for (const auto& c : casos) {
            w.comboModo->setItemIndex(c.antes);
            // The text goes straight to the reader, with no request, so each row depends only on
            // its words and on the entry set just before.
            w.validarStatusCTe(QString::fromUtf8(c.texto));
            EXPECT_EQ(w.comboModo->itemIndex(), c.depois) << c.texto;
            EXPECT_EQ(w.GroupBoxMotivoContingencia->isVisibleTo(&w), c.motivo) << c.texto;
            EXPECT_EQ(w.lblAmbiente->caption(), QStringLiteral("Produção"));
            // The number and the blank in front of each text are dropped: "107 a" shows as "a" and
            // "107 b" as "b".
            EXPECT_EQ(w.lblScan->caption(), QStringLiteral("a"));
            EXPECT_EQ(w.lblSefaz->caption(), QStringLiteral("b"));
        }
    });
    manager()->gerenciarCTe();
}

TEST_F(ServerManagerTest, EpecWatchAndFsdaPermissionAtShow)
{
    // The interval is configured in minutes and the timer runs in milliseconds: 5 gives 5 x 60 x
    // 1000 = 300000. An active watch with interval 0 warns and stays off; an inactive one stays
    // off without a word. An ms of -1 means the interval is not checked.
    const struct {
        const char* ativa;
        const char* intervalo;
        bool aviso, ligado;
        int ms;
    } casos[] = {{"1", "5", false, true, 300000}, {"1", "0", true, false, -1}, {"0", "5", false, false, -1}};
    int n = 97150;
    for (const auto& c : casos) {
        tests::execSql(QStringLiteral("UPDATE talmo_nfe.parametros SET ativa_controle_epec = %1, controle_epec_intervalo = %2"
                                      " WHERE codigo_empresa = 901")
                           .arg(QLatin1String(c.ativa), QLatin1String(c.intervalo)));
        // Each pass uses a new CTe, 97151 to 97153, and the list is emptied before the new id goes
        // in, so the window does not open on an earlier pass's document.
        cteDaFilial(++n);
        frame::LimpaClausulaIn(15);
        lista(15, {n});
        if (c.aviso)
            session->dialogs.answer(ui::mrOk, QStringLiteral("Intervalo para o Controle de Contingência EPEC não configurado "
                                                             "nos Parametros da NFe. Por favor Verique!"));
        // Starts at the opposite of the expected value, so the check fails if the callback does
        // not run.
        bool ligado = !c.ligado;
        int ms = 0;
        whileServerShown([&](TF_eDoc& w) {
            ligado = w.TimerStandBy->enabled();
            ms = w.TimerStandBy->interval();
        });
        manager()->gerenciarCTe();
        EXPECT_EQ(ligado, c.ligado) << c.ativa << "/" << c.intervalo;
        if (c.ms > 0)
            EXPECT_EQ(ms, c.ms);
        EXPECT_EQ(session->dialogs.pending(), 0);
    }

    // FS-DA forbidden: marked once however often the list is filled, and refused; allowed: never marked.
    tests::execSql(QStringLiteral("UPDATE talmo_ven.parametros SET permite_contigencia_fsda = 0 WHERE codigo_empresa = 901"));
    whileServerShown([&](TF_eDoc& w) {
        EXPECT_EQ(w.comboModo->items().value(1), QStringLiteral("FS-DA (Desabilitado)"));
        w.carregarModosCTe();
        // The list has just been refilled and is now marked once more by hand; the caption must
        // still end in a single "(Desabilitado)".
        w.desabilitarItemModo(w.comboModo, 1, true);
        EXPECT_EQ(w.comboModo->items().value(1), QStringLiteral("FS-DA (Desabilitado)"));
        EXPECT_EQ(w.obterFormaEmissaoCTe().codigo, 1);
        w.comboModo->setItemIndex(1);
        EXPECT_EQ(w.obterFormaEmissaoCTe().codigo, 5); // a marked caption still names FS-DA
        w.comboModo->setItemIndex(0);
        w.comboModo->tag = 0;
        session->dialogs.answer(ui::mrOk, QStringLiteral("O Modo \"FS-DA\" está desabilitado nos Parâmetros Comerciais."));
        // Picked by position, as the caption carries the mark. The pick must be refused with the
        // message and the combo put back on entry 0.
        ui::testing::pickEntry(w.comboModo, 1);
        EXPECT_EQ(w.comboModo->itemIndex(), 0);
        ui::testing::grab(&w, png(QStringLiteral("gerenciador_servidor_fsda.png")));
    });
    manager()->gerenciarCTe();
    // The parameter "Modo=" appears only in a request that changes the mode, so an empty result
    // shows that the refused pick did not reach the server.
    EXPECT_TRUE(targets(QStringLiteral("cte"), QStringLiteral("modo")).filter(QStringLiteral("Modo=")).isEmpty());
    // Allows FS-DA again, both for the last check here and for tests that share these parameters.
    // The change shows only in a newly opened window, so one is opened below.
    tests::execSql(QStringLiteral("UPDATE talmo_ven.parametros SET permite_contigencia_fsda = 1 WHERE codigo_empresa = 901"));
    QStringList permitidos;
    whileServerShown([&](TF_eDoc& w) { permitidos = w.comboModo->items(); });
    manager()->gerenciarCTe();
    EXPECT_EQ(permitidos.value(1), QStringLiteral("FS-DA"));
    EXPECT_EQ(session->dialogs.pending(), 0);
}

TEST_F(ServerManagerTest, EpecAlertOfTheServerWindow)
{
    tests::execSql(QStringLiteral(
        "UPDATE talmo_nfe.parametros SET ativa_controle_epec = 1, controle_epec_intervalo = 5 WHERE codigo_empresa = 901"));
    // One note with emission form 4 and an access key, put in situation 'P' just below. It is the
    // single document that the alert has to count.
    nota(97161, 901, QStringLiteral(", forma_emissao, chave_acesso"),
         QStringLiteral(", 4, '35261211222333000181550010000971611000971610'"));
    tests::execSql(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET situacao = 'P' WHERE id_nota_fiscal = 97161"));
    cteDaFilial(97162);
    lista(15, {97162});
    bool alerta = false;
    QString texto;
    whileServerShown([&](TF_eDoc& w) {
        // Read as soon as the window is on screen, long before the five-minute interval can pass,
        // so the opening itself must do the first check.
        alerta = w.pnlAlerta->isVisibleTo(&w);
        texto = w.lblTextoDocumentosPendentes->caption();
        ui::testing::grab(&w, png(QStringLiteral("gerenciador_servidor_epec.png")));
    });
    manager()->gerenciarCTe();
    EXPECT_TRUE(alerta);
    EXPECT_EQ(texto, QStringLiteral("Documentos em Contingência não Autorizados: 1 (Transmitir)"));
}

TEST_F(ServerManagerTest, CertificateExpiryWarnings)
{
    cteDaFilial(97171);
    lista(15, {97171});
    // Dates are counted from today, so the rows keep their distance in days whenever the test
    // runs.
    const QDate hoje = tests::serverToday();
    const QString vazio;
    // With no threshold configured, 49 days warns and 50 does not. A threshold of 0 silences a
    // certificate with 2 days left but not one that ends today. "limiar 0 hoje" uses 01:00, an
    // hour that has usually passed, and must still read as today and not as expired.
    const struct {
        const char* nome;
        std::optional<QDateTime> vencimento;
        const char* limiar; // qtd_dias_notificacao
        QString aviso;
        bool vermelho;
    } casos[] = {
        {"49 dias", QDateTime(hoje.addDays(49), QTime(8, 0)), "NULL", QStringLiteral("Faltam 49 Dia(s) para vencer o Certificado Digital!"), true},
        {"50 dias", QDateTime(hoje.addDays(50), QTime(8, 0)), "NULL", vazio, false},
        {"hoje mais tarde", QDateTime(hoje, QTime(23, 59, 59)), "NULL", QStringLiteral("O Certificado Digital Vence Hoje!"), true},
        {"vencido", QDateTime(hoje.addDays(-3), QTime(8, 0)), "NULL", QStringLiteral("O Certificado Digital expirou!"), true},
        {"limiar 0", QDateTime(hoje.addDays(2), QTime(8, 0)), "0", vazio, false},
        {"limiar 0 hoje", QDateTime(hoje, QTime(1, 0)), "0", QStringLiteral("O Certificado Digital Vence Hoje!"), true},
        {"sem certificado", std::nullopt, "NULL", QStringLiteral("Data de Validade do Certificado não encontrada!"), false},
    };
    whileServerShown([&](TF_eDoc& w) {
        for (const auto& c : casos) {
            tests::execSql(QStringLiteral("UPDATE talmo_nfe.parametros SET qtd_dias_notificacao = %1 WHERE codigo_empresa = 901")
                               .arg(QLatin1String(c.limiar)));
            // Loads the parameters again after the UPDATE; without it the window would go on using
            // the threshold read earlier. The qualified name runs the base class's step alone.
            w.TF_eDoc_Base::carregarParametros();
            // Set back to black for each row, so that red left by the row before cannot satisfy
            // this one.
            w.lblInfoDataCertificado->setFontColor(QColor(Qt::black));
            fake->setCertificateExpiry(c.vencimento, QString::fromLatin1(edoctest::cnpj901));
            w.VerificaVencimentoCertificado(QStringLiteral("cte"));
            EXPECT_EQ(w.lblInfoCertificado->caption(), c.aviso) << c.nome;
            EXPECT_EQ(w.lblInfoDataCertificado->fontColor() == QColor(Qt::red), c.vermelho) << c.nome;
            // The row without a certificate has no date to format, so only its warning text is
            // checked.
            if (c.vencimento)
                EXPECT_EQ(w.lblInfoDataCertificado->caption(), c.vencimento->toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
            if (QLatin1String(c.nome) == QLatin1String("49 dias"))
                ui::testing::grab(&w, png(QStringLiteral("gerenciador_servidor_certificado.png")));
        }
        // A reply that is no date, and a server error: the box; the warning stays empty.
        fake->script(QStringLiteral("cte"), QStringLiteral("modo"), Script::reply(QStringLiteral("sem data")));
        fake->script(QStringLiteral("cte"), QStringLiteral("modo"), Script::exception(QStringLiteral("ECertificado"), QStringLiteral("não cadastrado")));
        // One answer for each scripted reply, in the same order: first the text that is no date,
        // then the server's error, whose class and message end the dialog's text.
        session->dialogs.answer(ui::mrOk, QStringLiteral("Não foi possível localizar o certificado digital. Favor verifique o cadastro no Manager eDoc!\r"))
            .answer(ui::mrOk, QStringLiteral("Manager eDoc!\rECertificado não cadastrado"));
        w.VerificaVencimentoCertificado(QStringLiteral("cte"));
        w.VerificaVencimentoCertificado(QStringLiteral("cte"));
        // The last row of the table had left "não encontrada!" in this label, so finding it empty
        // shows that a failed request clears the old warning.
        EXPECT_TRUE(w.lblInfoCertificado->caption().isEmpty());

        // NFSe: the city first, each value encoded (a blank or "&" kept inside its value).
        tests::execSql(QStringLiteral("UPDATE talmo_fis.empresa SET cidade = 'SAO JOSE & CIA' WHERE codigo_empresa = 901"));
        w.TF_eDoc_Base::carregarParametros();
        // The fake is given the same city as the company record, so that the name must survive
        // encoding and decoding to match.
        fake->setCity(QStringLiteral("SAO JOSE & CIA"));
        fake->setCertificateExpiry(QDateTime(hoje.addDays(200), QTime(8, 0)), QString::fromLatin1(edoctest::cnpj901));
        w.VerificaVencimentoCertificado(QStringLiteral("nfse"));
        EXPECT_TRUE(w.lblInfoCertificado->caption().isEmpty());
        // The blank travels as "+" and the "&" as "%26"; a bare "&" would end the city's value and
        // start another parameter.
        EXPECT_EQ(targets(QStringLiteral("nfse"), QStringLiteral("modo")),
                  QStringList{"/ManagerAPIWeb/nfse/modo?GETVENCIMENTOCERTIFICADO&nomecidade=SAO+JOSE+%26+CIA&Grupo=GRUPO1&CNPJ=11222333000181"});
    });
    manager()->gerenciarCTe();
    EXPECT_TRUE(fake->problems().isEmpty()) << fake->problems().join(u'\n').toStdString();
    EXPECT_EQ(session->dialogs.pending(), 0);
}

TEST_F(ServerManagerTest, AnExpiredCertificateInTheStatusShowsThePanel)
{
    cteDaFilial(97181);
    lista(15, {97181});
    whileServerShown([&](TF_eDoc& w) {
        // The date is in the fake's status reply, not in a certificate request, so this covers the
        // warning that comes with the service status.
        fake->setCertificateExpiry(QDateTime(QDate(2026, 1, 10), QTime(23, 59, 59)));
        w.atualizarStatusCTe();
        EXPECT_TRUE(w.pnlStatusComunicacaoManager->isVisibleTo(&w));
        // The warning is the third line of the panel, with the date written as day, month and
        // year. value(2) gives an empty text if the panel is shorter, so the check fails cleanly.
        EXPECT_EQ(w.MemoMensagemFalhaComunicacao->lines().value(2),
                  QStringLiteral("Atenção! Certificado vencido em 10/01/2026 23:59:59"));
        // An expired certificate must also block sending, not merely show the panel.
        EXPECT_FALSE(w.btnEnvia->enabled());
    });
    manager()->gerenciarCTe();
}

TEST_F(ServerManagerTest, TheCteModeReply)
{
    cteDaFilial(97191);
    lista(15, {97191});
    whileServerShown([&](TF_eDoc& w) {
        // A marker text: whether it is still there afterwards tells if the reply wrote to the
        // label.
        w.lblAmbiente->setCaption(QStringLiteral("antes"));
        w.comboModo->setItemIndex(0);
        // Names and value come in lower case on purpose. "fsda" must still be read as contingency,
        // which moves the combo from 0 to 1, fills the environment and shows the reason box.
        fake->script(QStringLiteral("cte"), QStringLiteral("modo"), Script::reply(QStringLiteral("modooperacao=fsda\r\nambiente=2")));
        EXPECT_EQ(w.retornaModoCTe(), QStringLiteral("CONTINGENCIA"));
        EXPECT_EQ(w.lblAmbiente->caption(), QStringLiteral("Homologação"));
        EXPECT_EQ(w.comboModo->itemIndex(), 1);
        EXPECT_TRUE(w.GroupBoxMotivoContingencia->isVisibleTo(&w));

        w.lblAmbiente->setCaption(QStringLiteral("antes"));
        w.comboModo->setItemIndex(2);
        fake->script(QStringLiteral("cte"), QStringLiteral("modo"), Script::reply(QStringLiteral("ModoOperacao=Normal\r\nAmbiente=1")));
        EXPECT_EQ(w.retornaModoCTe(), QStringLiteral("NORMAL"));
        // In normal mode only the returned word changes: Ambiente=1 is not written to the label,
        // and the combo stays on 2 although "Normal" is entry 0.
        EXPECT_EQ(w.lblAmbiente->caption(), QStringLiteral("antes"));
        EXPECT_EQ(w.comboModo->itemIndex(), 2);
    });
    manager()->gerenciarCTe();
}

TEST_F(ServerManagerTest, TheShipmentEntryEndsWithEveryQueryOfTheWindowClosed)
{
    romaneio(97195, 97195);
    nota(97195, 901);
    lista(14, {97195});
    bool aberta = false;
    // Records that the shipment query was open and had rows while the window was up; otherwise
    // finding it closed afterwards would prove nothing.
    whileServerShown([&](TF_eDoc& w) { aberta = w.Q_Romaneio->active() && !w.Q_Romaneio->isEmpty(); });
    // The company's own account is not the fake's: the certificate request is refused in its box.
    session->dialogs.answer(ui::mrOk, QStringLiteral("Não foi possível localizar o certificado digital."));
    edoc::IImplementsEdocRef m = manager();
    m->gerenciarRomaneio();
    EXPECT_TRUE(aberta);
    // The entry also empties its list of shipments, so the next one does not start with this id.
    EXPECT_EQ(contaLista(14), 0);
    // Closing only hides the window, so its queries can still be inspected here through the
    // manager reference, which is kept for that.
    for (db::Query* q : {server(m)->Q_Romaneio, server(m)->Q_Parametros, server(m)->Q_ParametrosVendas_})
        EXPECT_FALSE(q->active()) << q->name.toStdString();
    EXPECT_EQ(session->dialogs.pending(), 0);
}

TEST_F(ServerManagerTest, TheCteVoidingOpensItsDialogAndThePrePrintedQueriesAreThePrints)
{
    cteDaFilial(97201);
    lista(15, {97201});
    QStringList modais;
    whileServerShown([&](TF_eDoc& w) {
        // Registered before the click, because the click opens the dialog and returns only when it
        // closes. The handler therefore has to close the form itself.
        session->modal.once("TF_Inutilizacao_CTe", [&](ui::Form& f) {
            // Caption and owner are joined into one text, so a dialog opened under another form
            // would read "outro" and fail.
            modais << f.caption() + QLatin1Char('/') + (f.ownerForm() == &w ? QStringLiteral("dono") : QStringLiteral("outro"));
            f.close();
        });
        ui::testing::click(w.btnInutiliza);
    });
    edoc::IImplementsEdocRef m = manager();
    TF_eDoc* w = server(m);
    m->gerenciarCTe();
    EXPECT_EQ(modais, QStringList{QStringLiteral("Inutilização CTe/dono")});
    // the pre-printed invoice's queries are the ones its print fills, the items a detail of the note
    EXPECT_EQ(&w->Q_NotaFiscal(), &w->notaFiscalPreImpressa());
    // Addresses are compared, not contents: both names must lead to the same query object, so that
    // what the print fills is what callers see.
    EXPECT_EQ(&w->Q_ItemNota(), &w->itensNotaPreImpressa());
}

} // namespace
