/*
 * Runs the document manager's window through its entry points with scripted answers in place of a
 * user. The usual path is to seed rows, put their ids in a numbered list or pass one as an
 * argument, register with whileShown what to look at, and then call the entry point on manager().
 * The action runs while the window is modal and copies what it sees into locals, which are checked
 * after the call returns. Deleting the window is deferred to the event loop, so tests that need it
 * gone process events first. Tests that use window(m) without showing it free it themselves.
 */
#include "edoc/api/document_manager_factory.h"
#include "edoc/api/install_windows.h"
#include "edoc/api/native_manager.h"
#include "edoc/native/tf_edoc_nativo.h"
#include "frame/routines/database_routines.h"
#include "platform/db/query.h"
#include "platform/sys/ini_file.h"
#include "platform/sys/machine.h"
#include "platform/sys/printers.h"
#include "platform/ui/placed_panel.h"
#include "platform/ui/button.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/db_text.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/group_box.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/scripted_session.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/edoc/native/native_manager_fixture.h"
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <unistd.h>

namespace {

using edoc::TF_eDoc_Nativo;

using edoctest::NativeManagerTest;

// Four CTe give three rows. 97001 is left out as not released, 97002 is listed unticked because it
// is 'A', 97003 is ticked, and 97004 is 'D' too but its manual category keeps it unticked.
TEST_F(NativeManagerTest, CteListShowsTheReleasedOnesAndTicksOnlyTheTypingOnes)
{
    cte(97001, QStringLiteral("D"), 0);          // not released
    cte(97002, QStringLiteral("A"), 1);          // authorised
    cte(97003, QStringLiteral("D"), 1);          // being typed
    cte(97004, QStringLiteral("D"), 1, 97002);   // manual category
    lista(15, {97001, 97002, 97003, 97004});
    QList<QPair<qint64, int>> seen;
    QStringList tabs;
    QString active, danfe;
    whileShown([&](TF_eDoc_Nativo& w) {
        seen = rows(w.cxGridDBTCTeAvulso, "ID_CTE");
        tabs = visibleTabs(w);
        active = w.PageControl1->activePage()->name();
        danfe = w.LblDanfeDacte->caption();
        ui::testing::grab(&w, png(QStringLiteral("gerenciador_cte.png")));
    });
    edoc::IImplementsEdocRef m = manager();
    m->fncSetEmitenteCTe(12345); // the list depends on list 15 only
    m->gerenciarCTe();
    const QList<QPair<qint64, int>> expected{{97002, 0}, {97003, 1}, {97004, 0}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(tabs, QStringList{QStringLiteral("TabSheetCTe")});
    EXPECT_EQ(active, QStringLiteral("TabSheetCTe"));
    EXPECT_EQ(danfe, QStringLiteral("DACTE"));
    EXPECT_EQ(session->modal.shown(), QStringList{QStringLiteral("TF_eDoc_Nativo")});
}

// The row starts ticked, since it is a released 'D', so one toggle takes SEL from 1 to 0. With no
// update pending, a later save of the dataset has nothing to write for it.
TEST_F(NativeManagerTest, ATickStaysInTheListAndNeverReachesTheDatabase)
{
    cte(97003, QStringLiteral("D"), 1);
    lista(15, {97003});
    int sel = -1;
    bool pending = true;
    whileShown([&](TF_eDoc_Nativo& w) {
        ui::GridView* g = w.cxGridDBTCTeAvulso;
        g->toggleCheck(0, g->columnByField(QStringLiteral("SEL")));
        sel = g->rowValue(0, QStringLiteral("SEL")).toInt();
        pending = w.Q_Cte->updatesPending();
    });
    manager()->gerenciarCTe();
    EXPECT_EQ(sel, 0);
    EXPECT_FALSE(pending);
    EXPECT_EQ(tests::queryValue(QStringLiteral("select situacao from talmo_fis.cte where id_cte = 97003")), QStringLiteral("D"));
}

// Each entry point with nothing to manage: its warnings (one OK each), nothing shown, the window let go.
TEST_F(NativeManagerTest, AnEntryWithNothingToManageWarnsAndLetsTheWindowGo)
{
    // Five of the entries below end with this text; the trip entry has its own wording and the
    // shipment entry gives no warning.
    const QString proprio = QStringLiteral("Nenhum documento eletrônico (Próprio) a ser gerenciado");
    // The warnings are listed in the order they must appear. The NFe entry gives two, the specific
    // one first, and so needs two answers.
    const struct {
        const char* entry;
        std::function<void(edoc::IImplementsEdoc&)> call;
        QStringList warnings;
    } cases[] = {
        {"gerenciarCTe", [](edoc::IImplementsEdoc& m) { m.gerenciarCTe(); }, {proprio}},
        {"gerenciarViagem", [](edoc::IImplementsEdoc& m) { m.gerenciarViagem(); },
         {QStringLiteral("Nenhum documento eletrônico a ser gerenciado")}},
        {"gerenciarRomaneio", [](edoc::IImplementsEdoc& m) { m.gerenciarRomaneio(); }, {}},
        {"gerenciarOrdemCompra", [](edoc::IImplementsEdoc& m) { m.gerenciarOrdemCompra(97999); }, {proprio}},
        {"gerenciarNFSe", [](edoc::IImplementsEdoc& m) { m.gerenciarNFSe(3); }, {proprio}},
        {"gerenciarMDFe", [](edoc::IImplementsEdoc& m) { m.gerenciarMDFe(); }, {proprio}},
        {"gerenciarNFe", [](edoc::IImplementsEdoc& m) { m.gerenciarNFe(97999); },
         {QStringLiteral("Não foi encontrado nenhum documento eletrônico a ser gerenciado"), proprio}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        // Refilled on each pass because the list is emptied at the end of the loop. No document is
        // seeded for 97998, so the lookups find nothing.
        lista(14, {97998}); // a shipment without invoices, a trip without CTe
        // Drops the dialogs recorded by the previous case, so that shown() holds this case's
        // alone.
        session->dialogs.clear();
        for (int i = 0; i < c.warnings.size(); ++i)
            session->dialogs.answer(ui::mrOk);
        edoc::IImplementsEdocRef m = manager();
        // A QPointer turns null when its object is destroyed, which is how the end of the window
        // is seen below.
        QPointer<TF_eDoc_Nativo> w = window(m);
        c.call(*m);
        QStringList texts;
        for (const auto& s : session->dialogs.shown()) {
            texts << s.text;
            EXPECT_EQ(s.buttons, ui::mbOK);
            EXPECT_EQ(s.kind, ui::MsgKind::Warning);
        }
        EXPECT_EQ(texts, c.warnings);
        EXPECT_TRUE(session->modal.shown().isEmpty());
        // The reference has to go before the events are processed, because the check is that the
        // window does not outlive its last user.
        m.reset();
        ui::testing::processEvents();
        EXPECT_TRUE(w.isNull()) << "the window stays created";
        // The next case asks for a manager again, so a leftover active one would carry this case's
        // state into it.
        EXPECT_EQ(edoc::activeNativeManager(), nullptr);
        frame::LimpaClausulaIn(14);
    }
}

// The first half is the normal path and shows the invoice ticked. The second repeats the entry
// with a query that cannot run, to show that the list is emptied on the way out of an exception as
// well.
TEST_F(NativeManagerTest, TheShipmentEntryEmptiesList14AlsoWhenItsQueryFails)
{
    romaneio(97101, 97101);
    nota(97101, 901);
    lista(14, {97101});
    QList<QPair<qint64, int>> seen;
    bool excel = false, comprovante = false;
    int comprovanteDireita = 0, gerenciadorEsquerda = 0;
    whileShown([&](TF_eDoc_Nativo& w) {
        seen = rows(w.DBTVRomaneio, "ID_NOTA_FISCAL");
        excel = w.btnExportaRomaneioExcel->isVisibleTo(&w);
        comprovante = w.btnComprovante->isVisibleTo(&w);
        // Left edge plus width gives the button's right edge. Touching the progress box is
        // accepted, overlapping it is not.
        comprovanteDireita = ui::leftOf(w.btnComprovante) + w.btnComprovante->qtWidget()->width();
        gerenciadorEsquerda = ui::leftOf(w.pnlGerenciador);
        ui::testing::grab(&w, png(QStringLiteral("gerenciador_romaneio.png")));
    });
    manager()->gerenciarRomaneio();
    EXPECT_EQ(seen, (QList<QPair<qint64, int>>{{97101, 1}}));
    EXPECT_TRUE(excel);
    EXPECT_TRUE(comprovante);
    EXPECT_LE(comprovanteDireita, gerenciadorEsquerda) << "the button stands clear of the progress box";
    EXPECT_EQ(contaLista(14), 0);

    // The first call emptied the list, so it is filled again; otherwise the count of 0 below would
    // prove nothing.
    lista(14, {97101});
    edoc::IImplementsEdocRef m = manager();
    // The window exists as soon as the manager does, so its query can be broken before the entry
    // point opens it.
    window(m)->Q_Romaneio->setSql(QStringLiteral("SELECT * FROM talmo_ven.nao_existe"));
    EXPECT_THROW(m->gerenciarRomaneio(), db::DatabaseError);
    EXPECT_EQ(contaLista(14), 0);
    window(m)->free();
}

// An MDFe has its own set of buttons: closing and preview are offered, while voiding and documents
// are hidden.
TEST_F(NativeManagerTest, EntryPointsLeaveTheirTabButtonsAndPrintLabel)
{
    mdfe(97201);
    lista(16, {97201});
    QStringList tabs;
    QString active, label;
    int labelLeft = 0, previewLeft = 0, imprimeLeft = 0;
    bool encerra = false, preview = false, inutiliza = false, documentos = false;
    whileShown([&](TF_eDoc_Nativo& w) {
        tabs = visibleTabs(w);
        active = w.abaAtiva()->name();
        label = w.LblDanfeDacte->caption();
        labelLeft = ui::leftOf(w.LblDanfeDacte);
        previewLeft = ui::leftOf(w.btnPreview);
        imprimeLeft = ui::leftOf(w.btnImprime);
        encerra = w.btnEncerra->isVisibleTo(&w);
        preview = w.btnPreview->isVisibleTo(&w);
        inutiliza = w.btnInutiliza->isVisibleTo(&w);
        documentos = w.btnDocumentos->isVisibleTo(&w);
        ui::testing::grab(&w, png(QStringLiteral("gerenciador_mdfe.png")));
    });
    manager()->gerenciarMDFe();
    EXPECT_EQ(tabs, QStringList{QStringLiteral("TabSheetMDFe")});
    EXPECT_EQ(active, QStringLiteral("TabSheetMDFe"));
    EXPECT_EQ(label, QStringLiteral("DAMDFE"));
    EXPECT_EQ(labelLeft, 350);
    EXPECT_EQ(previewLeft, 350);
    // The preview stands at 350, so print comes after its width of 75 and a gap of 5, at 430.
    // Without the preview it would take the 350 itself, as the tab change test shows.
    EXPECT_EQ(imprimeLeft, 350 + 75 + 5);
    EXPECT_TRUE(encerra);
    EXPECT_TRUE(preview);
    EXPECT_FALSE(inutiliza);
    EXPECT_FALSE(documentos);
}

// From the MDFe tab to the shipment and trip tabs: the print group's label and place follow.
TEST_F(NativeManagerTest, TabChangeRelabelsThePrintGroup)
{
    // The window is entered by the MDFe, while the CTe, its trip and list 14 are there for the
    // trip tab.
    mdfe(97301);
    lista(16, {97301});
    cte(97302, QStringLiteral("D"), 1);
    viagem(97303, {97302});
    lista(14, {97303});
    struct Seen {
        QString label;
        int labelLeft = 0, imprimeLeft = 0;
        bool preview = false;
    };
    Seen romaneioTab, viagemTab, mdfeTab;
    // Takes a copy of the print group's state. It has to be called after each page selection,
    // because the next one moves the same controls.
    const auto look = [](TF_eDoc_Nativo& w) {
        return Seen{w.LblDanfeDacte->caption(), ui::leftOf(w.LblDanfeDacte), ui::leftOf(w.btnImprime), w.btnPreview->isVisibleTo(&w)};
    };
    whileShown([&](TF_eDoc_Nativo& w) {
        // The MDFe entry shows its own tab alone, so the trip query is opened and the two other
        // tabs are made visible by hand before they can be selected.
        w.Q_Viagem->open();
        w.TabSheetRomaneio_->setTabVisible(true);
        w.TabSheetViagem->setTabVisible(true);
        ui::testing::selectPage(w.TabSheetRomaneio_);
        romaneioTab = look(w);
        ui::testing::selectPage(w.TabSheetViagem);
        viagemTab = look(w);
        ui::testing::grab(&w, png(QStringLiteral("gerenciador_viagem.png")));
        ui::testing::selectPage(w.TabSheetMDFe);
        mdfeTab = look(w);
    });
    manager()->gerenciarMDFe();
    EXPECT_EQ(romaneioTab.label, QStringLiteral("DANFE"));
    EXPECT_EQ(romaneioTab.labelLeft, 273);
    // Print is 80 to the right of the label at 273, so at 353, the same distance as in the MDFe
    // entry with its preview.
    EXPECT_EQ(romaneioTab.imprimeLeft, 273 + 80);
    EXPECT_EQ(viagemTab.label, QStringLiteral("DACTE"));
    EXPECT_EQ(viagemTab.labelLeft, 273);
    EXPECT_EQ(mdfeTab.label, QStringLiteral("DAMDFE"));
    // Coming back to the tab hides the preview that the entry itself shows, so print moves from
    // 430 to 350.
    EXPECT_FALSE(mdfeTab.preview);
    EXPECT_EQ(mdfeTab.imprimeLeft, 350); // at the label's left without the preview
}

// 97403 is not released and stays out. 97401 is a released 'D', which the CTe list would tick, yet
// here it comes unticked like the other.
TEST_F(NativeManagerTest, TripEntryListsTheTripsCteAndTicksNone)
{
    cte(97401, QStringLiteral("D"), 1);
    cte(97402, QStringLiteral("A"), 1);
    cte(97403, QStringLiteral("D"), 0);
    viagem(97404, {97401, 97402, 97403});
    lista(14, {97404});
    QList<QPair<qint64, int>> seen;
    whileShown([&](TF_eDoc_Nativo& w) { seen = rows(w.cxGridDBTViagem, "ID_CTE"); });
    manager()->gerenciarViagem();
    // the tick test reads the situation's description, which is never a letter
    EXPECT_EQ(seen, (QList<QPair<qint64, int>>{{97401, 0}, {97402, 0}}));
}

TEST_F(NativeManagerTest, NoteViewReturnsTheNotesStateAfterClose)
{
    // The two extra strings continue the column list and the value list of the insert, so they
    // must keep the same order and count. The cast to a plain timestamp uses the session's time
    // zone, so the hour expected below holds where that zone is three hours behind UTC.
    nota(97501, 901, QStringLiteral(", numero_protocolo, data_autorizacao, modelo"),
         QStringLiteral(", '135', CAST(timestamptz '2026-12-01 10:20:30-03:00' AS timestamp), '55'"));
    tests::execSql(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET situacao = 'C' WHERE id_nota_fiscal = 97501"));
    QStringList tabs;
    bool cancelamento = false, panel4 = true, motivo = true;
    QString ambiente, protocolo;
    QStringList motivos;
    whileShown([&](TF_eDoc_Nativo& w) {
        tabs = visibleTabs(w);
        cancelamento = w.GroupCancelamento->isVisibleTo(&w);
        panel4 = w.Panel4->isVisibleTo(&w);
        motivo = w.GroupBoxMotivoContingencia->isVisibleTo(&w);
        ambiente = w.lblAmbiente->caption();
        protocolo = w.Q_NFe->fieldByName(QStringLiteral("PROTOCOLO")).asString();
        motivos = w.ComboBoxMotivoContingencia->items();
        ui::testing::grab(&w, png(QStringLiteral("gerenciador_nfe.png")));
    });
    // The state is returned by value, so it can be checked after the window has closed.
    const edoc::TNFe n = manager()->gerenciarNFe(97501);
    EXPECT_EQ(tabs, QStringList{QStringLiteral("TabSheetNFe")});
    EXPECT_TRUE(cancelamento);
    EXPECT_FALSE(panel4);
    EXPECT_FALSE(motivo); // the NFe component is in normal mode
    EXPECT_EQ(ambiente, QStringLiteral("Homologação"));
    // The view joins the protocol number and the authorisation time with " - " into one text.
    EXPECT_EQ(protocolo, QStringLiteral("135 - 01/12/2026 10:20:30"));
    EXPECT_EQ(motivos, (QStringList{QStringLiteral("Sem rede"), QStringLiteral("Sefaz fora")}));
    EXPECT_EQ(n.id_nota, 97501);
    EXPECT_EQ(n.situacao, QStringLiteral("C"));
    EXPECT_EQ(n.descricao_situacao, QStringLiteral("Cancelada"));
    EXPECT_TRUE(n.chave_acesso.isEmpty());
}

// Model '65' selects the NFCe component, which has a configuration file of its own. That file says
// Ambiente=0, shown as "Produção", whereas the NFe component shows "Homologação" in the test
// before, so the caption tells which of the two was asked.
TEST_F(NativeManagerTest, AConsumerNoteTakesTheNFCeComponentAndHidesTheReason)
{
    config(QStringLiteral("nfceConfig.ini"), "Ambiente=0\r\n");
    nota(97601, 901, QStringLiteral(", modelo"), QStringLiteral(", '65'"));
    bool motivo = true, nfce = false;
    QString ambiente;
    whileShown([&](TF_eDoc_Nativo& w) {
        motivo = w.GroupBoxMotivoContingencia->isVisibleTo(&w);
        ambiente = w.lblAmbiente->caption();
        // The pointer is tested before CNPJ() is called, so a component that was not created fails
        // the check instead of crashing the test.
        nfce = w.FIs_NFCe && w.spdNFCe && w.spdNFCe->CNPJ() == QLatin1String(edoctest::cnpj901);
    });
    manager()->gerenciarNFe(97601);
    EXPECT_FALSE(motivo);
    EXPECT_TRUE(nfce);
    EXPECT_EQ(ambiente, QStringLiteral("Produção")); // the NFCe component's, not the NFe one's
}

// A note the view marks as hidden shows only for a company abroad.
TEST_F(NativeManagerTest, AHiddenNoteShowsOnlyAbroad)
{
    // The same hidden note is asked for twice, and only the company's country changes in between.
    nota(97701, 901, QStringLiteral(", oculta_gerenciador"), QStringLiteral(", 1"));
    // Two answers, because an NFe entry that finds nothing gives two warnings.
    session->dialogs.answer(ui::mrOk).answer(ui::mrOk);
    manager()->gerenciarNFe(97701);
    EXPECT_TRUE(session->modal.shown().isEmpty());
    // Lets the first window be deleted, so that the second call starts with a new one after the
    // country has changed.
    ui::testing::processEvents();

    tests::execSql(QStringLiteral("UPDATE talmo.config_talmo SET codigo_pais_empresa = 5860"));
    qint64 listed = 0;
    whileShown([&](TF_eDoc_Nativo& w) { listed = w.Q_NFe->fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger(); });
    manager()->gerenciarNFe(97701);
    EXPECT_EQ(listed, 97701);
}

TEST_F(NativeManagerTest, AnImportedNoteShowsOnTheDFeTabByItsSpecies)
{
    // The species is given once in mixed case and once in lower case, and both must be recognised.
    // The spaces around the tab's caption are part of the expected text.
    const struct {
        const char* especie;
        const char* tab;
        const char* label;
    } cases[] = {{"NFe", " NFe ", "DANFE"}, {"cte", " CTe ", "DACTE"}};
    int seq = 97800;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.especie);
        // Each case gets its own note: 97801 for the first and 97802 for the second.
        ++seq;
        // The first arg() fills both %1 marks, the note's sequence and its document id; the second
        // fills the species.
        tests::execSql(QStringLiteral("INSERT INTO talmo_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa,"
                                      " nota_entrada, especie, id_nota_fiscal, importada, situacao, chave_acesso_nfe)"
                                      " VALUES (%1, 901, 55, '%2', %1, 1, 'A', '35261211222333000181550010000000551000000552')")
                           .arg(seq)
                           .arg(QLatin1String(c.especie)));
        QStringList tabs;
        QString caption, label, situacao;
        int labelLeft = 0, imprime = 0, preview = 0, exporta = 0, exportaWidth = 0;
        bool edoc = true, envia = true, certificado = false;
        int altura = 0;
        QString copiado;
        whileShown([&](TF_eDoc_Nativo& w) {
            tabs = visibleTabs(w);
            caption = w.TabSheetDFe->caption();
            label = w.LblDanfeDacte->caption();
            labelLeft = ui::leftOf(w.LblDanfeDacte);
            imprime = ui::leftOf(w.btnImprime);
            preview = ui::leftOf(w.btnPreview);
            exporta = ui::leftOf(w.btnExporta);
            exportaWidth = w.btnExporta->width();
            edoc = w.GroupBoxEdoc->isVisibleTo(&w);
            envia = w.btnEnvia->isVisibleTo(&w);
            certificado = w.pnlVerificaCertificado->isVisibleTo(&w);
            altura = w.height();
            situacao = w.Q_NotasDestinadas->fieldByName(QStringLiteral("situacao")).asString();
            // the key label copies the key it shows
            ui::Clipboard::setText(QString());
            // the menu pops up at the mouse; it is closed as the user would leave it
            QTimer::singleShot(0, [] {
                if (QWidget* menu = QApplication::activePopupWidget())
                    menu->close();
            });
            // The timer above has to be queued before this click, so that it can fire and close
            // the menu while it is open. The copy itself is then triggered directly on the menu
            // item.
            w.DBText4Click(w.DBTextChaveDFe);
            w.CopiarChaveAcesso1->click();
            // Both cases use the same key, so without emptying the clipboard beforehand the second
            // one would pass on the text left by the first.
            copiado = ui::Clipboard::text();
            ui::testing::grab(&w, png(QStringLiteral("gerenciador_dfe.png")));
        });
        edoc::IImplementsEdocRef m = manager();
        // The identifier is set before the entry point is called, so that it is in place when the
        // window is arranged.
        m->fncSetIdentificador(QStringLiteral("Ex_F_Nota_Entrada_Novo"));
        m->gerenciarNFe(seq);
        EXPECT_EQ(tabs, QStringList{QStringLiteral("TabSheetDFe")});
        EXPECT_EQ(caption, QLatin1String(c.tab));
        EXPECT_EQ(label, QLatin1String(c.label));
        EXPECT_EQ(labelLeft, 14);
        // Print, preview and export stand at 11, 90 and 169, which is 79 apart: 4 more than the 75
        // that btnExporta is wide.
        EXPECT_EQ(imprime, 11);
        EXPECT_EQ(preview, 90);
        EXPECT_EQ(exporta, 169);
        EXPECT_EQ(exportaWidth, 75);
        // An imported note can be viewed, printed and exported here, but the sending button and
        // its group are hidden.
        EXPECT_FALSE(edoc);
        EXPECT_FALSE(envia);
        EXPECT_TRUE(certificado); // the company issues electronic notes
        EXPECT_EQ(altura, 531);
        EXPECT_EQ(situacao, QStringLiteral("Aberta"));
        EXPECT_EQ(copiado, QStringLiteral("35261211222333000181550010000000551000000552"));
        ui::testing::processEvents();
    }
}

TEST_F(NativeManagerTest, ContingencyReasons)
{
    // The text is split at semicolons, each part is trimmed and blank parts are dropped: the first
    // case has five parts and keeps two. An empty text and a null both give an empty list.
    const struct {
        const char* texto; // null: no text
        QStringList itens;
    } cases[] = {
        {"Rede fora;  ; Sefaz parada ;;", {QStringLiteral("Rede fora"), QStringLiteral("Sefaz parada")}},
        {"", {}},
        {nullptr, {}},
        {"Um só", {QStringLiteral("Um só")}},
    };
    cte(97901, QStringLiteral("D"), 1);
    lista(15, {97901});
    edoc::IImplementsEdocRef m = manager();
    TF_eDoc_Nativo* w = window(m);
    w->Q_Cte->open();
    for (const auto& c : cases) {
        // A null pointer cannot be used as the trace text, so the null case is given a name.
        SCOPED_TRACE(c.texto ? c.texto : "null");
        db::Query upd;
        upd.setSql(QStringLiteral("UPDATE talmo_nfe.parametros SET edoc_motivos_contingencia = :t WHERE codigo_empresa = 901"));
        // An empty QVariant binds an SQL null, which keeps the null case distinct from the empty
        // text.
        upd.paramByName(QStringLiteral("t")).setValue(c.texto ? QVariant(QString::fromUtf8(c.texto)) : QVariant());
        upd.execSql();
        // The same window serves every case, so the parameters must be read again before the list
        // is rebuilt from them.
        w->carregarParametros();
        w->carregarMotivosContingencia();
        EXPECT_EQ(w->ComboBoxMotivoContingencia->items(), c.itens);
        // Loading selects nothing, even when there is just one reason, so the reason read back is
        // empty until the user picks one.
        EXPECT_EQ(w->ComboBoxMotivoContingencia->itemIndex(), -1);
        EXPECT_EQ(w->obterMotivoContingencia(), QString());
    }
    w->free();
}

// Three states of the file are tried in turn: missing, with a blank value, and with a value that
// is not a number. The settings are read when the window is created, so each state needs a new
// manager.
TEST_F(NativeManagerTest, PollingSettingsComeFromNfeConfigWithTheirDefaults)
{
    const QString path = dir.filePath(QStringLiteral("nfeConfig.ini"));
    QFile::remove(path);
    {
        edoc::IImplementsEdocRef m = manager();
        EXPECT_EQ(window(m)->FIntervaloConsultaSefaz, 5000);
        EXPECT_EQ(window(m)->FNumeroTentativas, 2);
        // The window is freed before the file is looked at again, and the next manager then reads
        // the rewritten file from the start.
        window(m)->free();
    }
    // The missing file has been created with both defaults, so a user finds the keys there to
    // edit.
    const sys::IniFile written(path);
    EXPECT_EQ(written.readString(QStringLiteral("NFe"), QStringLiteral("IntervaloConsulta")), QStringLiteral("5000"));
    EXPECT_EQ(written.readString(QStringLiteral("NFe"), QStringLiteral("NumeroTentativas")), QStringLiteral("2"));

    tests::writeFile(path, "[NFe]\r\nIntervaloConsulta=750\r\nNumeroTentativas=\r\n");
    {
        edoc::IImplementsEdocRef m = manager();
        EXPECT_EQ(window(m)->FIntervaloConsultaSefaz, 750);
        EXPECT_EQ(window(m)->FNumeroTentativas, 2);
        window(m)->free();
    }
    // The blank value counts as missing: 2 is used and also written back, while the valid 750
    // beside it is kept.
    EXPECT_EQ(sys::IniFile(path).readString(QStringLiteral("NFe"), QStringLiteral("NumeroTentativas")), QStringLiteral("2"));

    tests::writeFile(path, "[NFe]\r\nIntervaloConsulta=5 s\r\nNumeroTentativas=2\r\n");
    try {
        // The exception comes from creating the manager itself; no entry point is called. The text
        // must quote the bad value so that the user can find it in the file.
        manager();
        ADD_FAILURE() << "a non-integer interval created the window";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("'5 s'"))) << e.what();
    }
    ui::testing::processEvents();
    // A creation that failed halfway must not stay registered as the active manager.
    EXPECT_EQ(edoc::activeNativeManager(), nullptr);
}

TEST_F(NativeManagerTest, PrintersInTheSystemsOrderAndTheRememberedOne)
{
    // The remembered printer is read from a folder that carries the user's id, so the test has to
    // build the same path from getuid().
    const QString ini = QDir(tmp.path()).filePath(QStringLiteral("cte-%1/eDOC.ini").arg(getuid()));
    // A blank item follows the installed printers, but an empty system gives no items at all. The
    // index is the remembered printer's place: "Epson" is 1 in HP, Epson, blank. A printer no
    // longer installed gives -1 and is not added.
    const struct {
        const char* trace;
        QStringList installed;
        const char* remembered;
        QStringList items;
        int index;
    } cases[] = {
        {"none installed", {}, "HP", {}, -1},
        {"remembered", {QStringLiteral("HP"), QStringLiteral("Epson")}, "Epson",
         {QStringLiteral("HP"), QStringLiteral("Epson"), QString()}, 1},
        {"not installed", {QStringLiteral("HP")}, "Lexmark", {QStringLiteral("HP"), QString()}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trace);
        // The installed printers and the file must both be in place before manager(), because the
        // combo box is filled when the window is created.
        printers = c.installed;
        sys::Machine::userTempFolder();
        tests::writeFile(ini, QByteArray("[NFe]\r\nPrinter=") + c.remembered + "\r\n");
        edoc::IImplementsEdocRef m = manager();
        EXPECT_EQ(window(m)->cmbImpressoras->items(), c.items);
        EXPECT_EQ(window(m)->cmbImpressoras->itemIndex(), c.index);
        window(m)->free();
    }
}

TEST_F(NativeManagerTest, CloseClearsTheLogAndFreesTheWindowAndTheNextCallGetsANewOne)
{
    cte(97951, QStringLiteral("D"), 1);
    lista(15, {97951});
    QPointer<TF_eDoc_Nativo> shown;
    // The action is registered directly on the modal session because the test closes the window
    // itself, with the Escape key, after writing a line that closing has to clear.
    session->modal.once("TF_eDoc_Nativo", [&](ui::Form& f) {
        auto& w = static_cast<TF_eDoc_Nativo&>(f);
        shown = &w;
        w.RichProgresso()->addStep(QStringLiteral("passo"));
        ui::testing::pressKey(ui::VK_ESCAPE);
    });
    edoc::IImplementsEdocRef m = manager();
    m->gerenciarCTe();
    ASSERT_FALSE(shown.isNull()); // freed once the entry point returned
    // The window is closed but its deletion is still pending, so the log can be read. After the
    // events are processed this pointer would be null.
    EXPECT_TRUE(shown->RichProgresso()->lines().isEmpty());
    m.reset();
    ui::testing::processEvents();
    EXPECT_TRUE(shown.isNull());
    EXPECT_EQ(edoc::activeNativeManager(), nullptr);

    // An empty action is enough here: the second window only has to be shown and closed.
    whileShown([](TF_eDoc_Nativo&) { });
    edoc::IImplementsEdocRef next = manager();
    // Asking for a manager creates and registers its window at once, before an entry point is
    // called.
    EXPECT_NE(edoc::activeNativeManager(), nullptr);
    next->gerenciarCTe();
    // The session counts both showings, so the second call opened a window of its own.
    EXPECT_EQ(session->modal.shown().size(), 2);
}

} // namespace
