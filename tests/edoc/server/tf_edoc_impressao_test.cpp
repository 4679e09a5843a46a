// The server window's printer choice: the box "Utilizar Gerenciador eDoc" and the company's server printers,
// kept in the user's preferences row when the window closes, and the printer the print requests name.
#include "platform/ui/button.h"
#include "platform/ui/check_box.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/testing/user_actions.h"
#include "platform/sys/desktop.h"
#include "platform/ui/color_names.h"
#include "platform/ui/rich_log.h"
#include "tests/edoc/abastecimento_janela.h"
#include "tests/edoc/server/servidor_fixture.h"
#include "tests/peers/fake_document_server_mdfe.h"
#include "tests/peers/fake_document_server_print.h"
#include "tests/support/test_database.h"
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

using edoc::TF_eDoc;
using edoctest::ServerManagerTest;
namespace ab = edoctest::abastecimento;

// Each case runs as employee 997001, tied here to entity 97001, and reads that entity's
// preferences row after the window closes. The row is deleted in SetUp, so a case starts with no
// stored choice unless it calls guarda().
class ImpressoraServidorTest : public ServerManagerTest {
protected:
    void SetUp() override
    {
        // The base has to run first: it creates the fake server, points company 901 at its port
        // and inserts carrier 97009, which cteDaFilial() sets as the CTe's emitter.
        ServerManagerTest::SetUp();
        // The printer list holds blanks around a name, an empty entry, a blank entry and a closing
        // separator. The window is expected to trim and skip them, leaving the three names of
        // kImpressoras in this order.
        tests::execSql(QStringLiteral("UPDATE talmo_rh.funcionario SET id_entidade = 97001 WHERE codigo_funcionario = 997001;"
                                      "DELETE FROM talmo.usuario_preferencias WHERE id_entidade = 97001;"
                                      "UPDATE talmo_nfe.parametros SET impressoras_edoc = 'Padrão eDoc; HP LaserJet ;;  ;Epson & Cia;'"
                                      " WHERE codigo_empresa = 901"));
        cteDaFilial(97101);
    }
    void TearDown() override
    {
        // IF EXISTS because just one case creates the trigger. It goes before its function, since
        // PostgreSQL refuses to drop a function a trigger still depends on. The trigger fires on
        // INSERT and UPDATE, so it would not stop the DELETE.
        tests::execSql(QStringLiteral("DROP TRIGGER IF EXISTS tg_recusa_preferencia ON talmo.usuario_preferencias;"
                                      "DROP FUNCTION IF EXISTS talmo.teste_recusa_preferencia();"
                                      "DELETE FROM talmo.usuario_preferencias WHERE id_entidade = 97001;"
                                      "UPDATE talmo_nfe.parametros SET impressoras_edoc = NULL WHERE codigo_empresa = 901"));
        ServerManagerTest::TearDown();
    }
    // What one opening showed. The first four fields are read before the action, impressora after
    // it, so a case that clicks sees the old state in the former and the result in the latter.
    struct Visto {
        bool marcada = false, listaVisivel = false;
        QStringList itens;
        QString escolhida, impressora;
    };
    // The window opened on the CTe; what it shows, then the action, then the close.
    Visto abre(const std::function<void(TF_eDoc&)>& acao = {})
    {
        lista(15, {97101});
        Visto v;
        // whileServerShown() registers a handler for one showing, so it comes before
        // gerenciarCTe(). The handler fills v by reference, which holds because gerenciarCTe()
        // returns after the window has closed.
        whileServerShown([&](TF_eDoc& w) {
            v.marcada = w.CheckUtilizaImpressaoEdoc->checked();
            // isVisibleTo() asks whether the list would show inside the window, so the answer
            // depends on the list's own state and not on whether the window is on screen.
            v.listaVisivel = w.ComboBoxImpressoras->isVisibleTo(&w);
            v.itens = w.ComboBoxImpressoras->items();
            v.escolhida = w.ComboBoxImpressoras->text();
            // The default action is an empty std::function, and calling one throws.
            if (acao)
                acao(w);
            // Read before whileServerShown() closes the window, so this is the choice in force at
            // the close, the one guardada() is then compared with.
            v.impressora = w.GetImpressoraEdoc();
        });
        manager()->gerenciarCTe();
        return v;
    }
    static QString guardada()
    {
        // Flag and printer in one string, such as "1|HP LaserJet". COALESCE is needed because ||
        // with a NULL printer would make the whole result NULL; with it such a row reads "0|" or
        // "1|", distinct from the empty string of a missing row.
        return tests::queryValue(QStringLiteral("SELECT utiliza_impressao_edoc || '|' || COALESCE(impressora, '')"
                                                " FROM talmo.usuario_preferencias WHERE id_entidade = 97001"));
    }
    static void guarda(int utiliza, const QString& impressora)
    {
        // Delete and insert, so the call works whether or not an earlier close has already left a
        // row for the entity.
        tests::execSql(QStringLiteral("DELETE FROM talmo.usuario_preferencias WHERE id_entidade = 97001;"
                                      "INSERT INTO talmo.usuario_preferencias (id_entidade, utiliza_impressao_edoc, impressora)"
                                      " VALUES (97001, %1, '%2')")
                           .arg(utiliza)
                           .arg(impressora));
    }
};

// The order matters. The first entry stands for the server's default printer: it can be chosen and
// stored by name, yet GetImpressoraEdoc() gives an empty string for it.
const QStringList kImpressoras = {QStringLiteral("Padrão eDoc"), QStringLiteral("HP LaserJet"), QStringLiteral("Epson & Cia")};

TEST_F(ImpressoraServidorTest, TheStoredChoiceTicksTheBoxAndChoosesItsPrinter)
{
    // One round trip: the stored row (utiliza, impressora), what the window makes of it (marcada,
    // escolhida, pedido), and the row its close writes back (guardada).
    struct Caso {
        const char* nome;
        int utiliza; // -1: no row
        const char* impressora;
        bool marcada;
        const char* escolhida;
        const char* pedido; // GetImpressoraEdoc
        const char* guardada; // after the close
    };
    // Closing rewrites the row even when nothing was touched. With no row it creates "0|"; 0 with
    // "HP LaserJet" loses the printer and becomes "0|"; 1 with "Antiga", which is not in the list,
    // falls back to the first entry and is stored as "1|Padrão eDoc".
    const Caso casos[] = {
        {"sem linha", -1, "", false, "", "", "0|"},
        {"desmarcada", 0, "HP LaserJet", false, "", "", "0|"},
        {"a segunda", 1, "HP LaserJet", true, "HP LaserJet", "HP LaserJet", "1|HP LaserJet"},
        {"a primeira", 1, "Padrão eDoc", true, "Padrão eDoc", "", "1|Padrão eDoc"},
        {"não listada", 1, "Antiga", true, "Padrão eDoc", "", "1|Padrão eDoc"},
    };
    // The cases share one database row, and each close leaves its own version there, so every turn
    // first deletes or replaces it.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.utiliza < 0)
            tests::execSql(QStringLiteral("DELETE FROM talmo.usuario_preferencias WHERE id_entidade = 97001"));
        else
            guarda(c.utiliza, QString::fromUtf8(c.impressora));
        const Visto v = abre();
        EXPECT_EQ(v.marcada, c.marcada);
        EXPECT_EQ(v.listaVisivel, c.marcada);
        // Unticked, the list is empty and not merely hidden; the names are present when the box is
        // ticked.
        EXPECT_EQ(v.itens, c.marcada ? kImpressoras : QStringList());
        EXPECT_EQ(v.escolhida, QString::fromUtf8(c.escolhida));
        EXPECT_EQ(v.impressora, QString::fromUtf8(c.pedido));
        EXPECT_EQ(guardada(), QString::fromUtf8(c.guardada));
    }
}

// Ticked and picked with the mouse: kept at the close and chosen again at the next opening; unticked again: 0
// and no printer.
TEST_F(ImpressoraServidorTest, TheBoxTickedAndAPrinterPickedAreKeptAtTheClose)
{
    // The tick has to come before the pick: until the box is ticked the list has no entries to
    // choose from.
    const Visto v = abre([](TF_eDoc& w) {
        ui::testing::click(w.CheckUtilizaImpressaoEdoc);
        ui::testing::pickEntry(w.ComboBoxImpressoras, QStringLiteral("Epson & Cia"));
    });
    EXPECT_EQ(v.impressora, QStringLiteral("Epson & Cia"));
    EXPECT_EQ(guardada(), QStringLiteral("1|Epson & Cia"));
    // The snapshot precedes this click, so marcada and escolhida show what the first close stored,
    // while impressora, read after the click, is already empty.
    const Visto de_novo = abre([](TF_eDoc& w) { ui::testing::click(w.CheckUtilizaImpressaoEdoc); });
    EXPECT_TRUE(de_novo.marcada);
    EXPECT_EQ(de_novo.escolhida, QStringLiteral("Epson & Cia"));
    EXPECT_TRUE(de_novo.impressora.isEmpty());
    EXPECT_EQ(guardada(), QStringLiteral("0|"));
}

// A store the database refuses: said once in a box, and the window closes all the same.
TEST_F(ImpressoraServidorTest, ARefusedStoreIsSaidOnceAndTheWindowStillCloses)
{
    // A BEFORE trigger that raises makes each insert or update of the preferences fail inside the
    // database, so the window meets a real SQL error when it stores the choice at the close.
    tests::execSql(QStringLiteral(
        "CREATE OR REPLACE FUNCTION talmo.teste_recusa_preferencia() RETURNS trigger LANGUAGE plpgsql AS"
        " $$BEGIN RAISE EXCEPTION 'preferências bloqueadas'; END$$;"
        "CREATE TRIGGER tg_recusa_preferencia BEFORE INSERT OR UPDATE ON talmo.usuario_preferencias"
        " FOR EACH ROW EXECUTE FUNCTION talmo.teste_recusa_preferencia()"));
    // The answer is queued before the window opens, because the box appears during the close,
    // inside abre(). That no answer is pending afterwards shows the box was really asked.
    session->dialogs.answer(ui::mrOk, QStringLiteral("A preferência de impressão não foi gravada"));
    abre(); // returns once the window closed
    EXPECT_EQ(session->dialogs.pending(), 0);
    // No row at all: a close that managed to store would have left "0|", as in the case "sem
    // linha".
    EXPECT_EQ(guardada(), QString());
}

// ---- the document server's prints

class ImpressaoServidorTest : public ImpressoraServidorTest {
protected:
    // FakeImpressao is built on *fake, so the base SetUp, which creates that server, must run
    // first. The open and print commands are pointed at pasta, where the cases find what was
    // opened or printed. Each case starts with "HP LaserJet" as the stored choice.
    void SetUp() override
    {
        ImpressoraServidorTest::SetUp();
        impressao = std::make_unique<peers::FakeImpressao>(*fake);
        impressao->setImpressoras(kImpressoras);
        ab::abridorDeTeste(pasta.path());
        ab::impressoraDeTeste(pasta.path());
        guarda(1, QStringLiteral("HP LaserJet"));
    }
    void TearDown() override
    {
        // The desktop commands are static and would outlive the case, still pointing into pasta,
        // which is deleted with the fixture.
        sys::Desktop::setOpenCommand({});
        sys::Desktop::setPrintCommand({});
        // The printing part goes before the base TearDown destroys the server it was built on.
        impressao.reset();
        ImpressoraServidorTest::TearDown();
    }
    // The notes and manifests are filed under the company's own account: the fake again, printing.
    void daEmpresa()
    {
        // Same order as in TearDown: the printing part is dropped before servidorDaEmpresa()
        // replaces the server under it. Call daEmpresa() before adding documents or scripting
        // answers, since whatever was given to the old fake goes with it.
        impressao.reset();
        servidorDaEmpresa();
        impressao = std::make_unique<peers::FakeImpressao>(*fake);
        impressao->setImpressoras(kImpressoras);
    }
    // A key of 44 digits, the length of an access key: "50", then the id filled with zeros to 42.
    // For 97101 that is "50", 37 zeros and "97101", so different ids give different keys.
    static QString chaveDe(int id) { return QStringLiteral("50") + QString::number(id).rightJustified(42, u'0'); }
    // The CTe authorised here and held by the server.
    void cteAutorizado(int id)
    {
        // The row and the fake's document must carry the same key, because the server is asked for
        // the document by it. cteDaFilial() had left the CTe in typing ('D'); here it becomes 'A'.
        tests::execSql(QStringLiteral("UPDATE talmo_fis.cte SET situacao = 'A', chave_acesso = '%2' WHERE id_cte = %1").arg(id).arg(chaveDe(id)));
        fake->addDocument(QStringLiteral("cte"), {{QStringLiteral("chave"), chaveDe(id)}, {QStringLiteral("situacao"), QStringLiteral("AUTORIZADA")}});
    }
    QString arquivoDe(const char* nome) const { return QDir(pasta.path()).filePath(QLatin1String(nome)); }
    // The window on the tab of the kind (CTe through list 15, MDFe through list 16), the action, then the close.
    void naJanela(const std::function<void()>& abrir, const std::function<void(TF_eDoc&)>& acao)
    {
        // The handler serves one opening and has to be in place before abrir() shows the window,
        // so each opening needs its own naJanela(). Both functions are run before it returns,
        // which lets callers capture locals by reference.
        whileServerShown([&](TF_eDoc& w) {
            edoctest::esperaStatusDaEntrada(w);
            acao(w);
        });
        abrir();
    }
    std::unique_ptr<peers::FakeImpressao> impressao;
    QTemporaryDir pasta;
};

// A CTe is printed by the server on its default printer whatever printer the user chose; the preview fetches its
// PDF and opens the merged "Dactes…pdf"; an error answer to the print reaches the error window.
TEST_F(ImpressaoServidorTest, TheCtePrintIgnoresTheChosenPrinterAndThePreviewFetchesItsPdf)
{
    // No daEmpresa() here: the fake of SetUp is logged on as the emitter's account, the one CTes
    // go through.
    cteAutorizado(97101);
    lista(15, {97101});
    QString escolhida;
    naJanela([&] { manager()->gerenciarCTe(); }, [&](TF_eDoc& w) {
        escolhida = w.GetImpressoraEdoc();
        w.b_SelecionarTodosClick();
        // Queued ahead of the click, since the click does not return until the box has been
        // answered.
        session->dialogs.answer(ui::mrOk, QStringLiteral("Documentos impressos na impressora padrão!"));
        ui::testing::click(w.btnImprime);
        ui::testing::click(w.btnPreview);
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_EQ(escolhida, QStringLiteral("HP LaserJet"));
    const auto trabalhos = impressao->trabalhos();
    // One job although two buttons were clicked: the preview must not print. The ASSERT also stops
    // the case before trabalhos[0] is read from an empty list.
    ASSERT_EQ(trabalhos.size(), 1u);
    EXPECT_EQ(trabalhos[0].tipo, QStringLiteral("cte"));
    EXPECT_EQ(trabalhos[0].chave, chaveDe(97101));
    EXPECT_EQ(trabalhos[0].impressora, QString());
    // The request itself is checked too: "Impressora=" goes out empty even though the window's
    // choice is "HP LaserJet", so the default printer is not something the fake filled in.
    EXPECT_TRUE(targets(QStringLiteral("cte"), QStringLiteral("imprime"))
                    .first()
                    .endsWith(QStringLiteral("&Url=2&Impressora=&ModoImpressao=impressora&quantidade=1")));
    EXPECT_EQ(impressao->pdfs(QStringLiteral("cte")), 1);
    // The open command leaves two files in pasta: "abertos" with the path it was given and
    // "aberto.pdf" with the document, whose text names the kind and key of the PDF the server
    // sent.
    EXPECT_TRUE(tests::readFile(arquivoDe("abertos")).contains("/Dactes"));
    EXPECT_TRUE(ab::textoPdf(arquivoDe("aberto.pdf")).contains(QStringLiteral("CTE ") + chaveDe(97101)));

    // From here the server answers the CTe print with an exception. The error is the wanted
    // outcome, so the session is told to expect it and the case then checks its text.
    fake->script(QStringLiteral("cte"), QStringLiteral("imprime"),
                 peers::FakeDocumentServer::Script::exception(QStringLiteral("EImpressao"), QStringLiteral("Fila de impressão parada")));
    session->errorsExpected = true;
    bool habilitado = false;
    lista(15, {97101});
    naJanela([&] { manager()->gerenciarCTe(); }, [&](TF_eDoc& w) {
        w.b_SelecionarTodosClick();
        ui::testing::click(w.btnImprime);
        // Read while the window still lives: a failed print has to give the button back.
        habilitado = w.btnImprime->isEnabled();
    });
    ASSERT_EQ(session->errors.size(), 1) << session->errors.join(u'|').toStdString();
    EXPECT_TRUE(session->errors[0].contains(QStringLiteral("Fila de impressão parada"))) << session->errors[0].toStdString();
    EXPECT_TRUE(habilitado);
    // Still the one job of the first opening, so the refused print left none behind.
    EXPECT_EQ(impressao->trabalhos().size(), 1u);
}

// A manifest is printed by the server on the chosen printer (its name arriving as chosen, "&" and blanks
// included); the preview fetches its PDF and opens the merged "MDFe…pdf"; a manifest the server does not hold stops
// the preview with the server's words in red.
TEST_F(ImpressaoServidorTest, TheManifestPrintsOnTheChosenPrinterAndThePreviewFetchesItsPdf)
{
    daEmpresa();
    // Replaces the "HP LaserJet" of SetUp by a name containing "&" and blanks. "&" separates the
    // parameters of a query, so unless the window encodes it the server would read just "Epson ".
    guarda(1, QStringLiteral("Epson & Cia"));
    mdfe(97401);
    tests::execSql(QStringLiteral("UPDATE talmo_fis.mdfe SET situacao = 'A', forma_emissao = 1, chave_acesso = '%1' WHERE id_mdfe = 97401")
                       .arg(chaveDe(97401)));
    // Given to the fake made by daEmpresa(), so it must follow that call.
    fake->mdfe().addManifesto(chaveDe(97401), QStringLiteral("950260000000001"));
    lista(16, {97401});
    naJanela([&] { manager()->gerenciarMDFe(); }, [&](TF_eDoc& w) {
        session->dialogs.answer(ui::mrOk, QStringLiteral("Documentos impressos na impressora padrão!"));
        ui::testing::click(w.btnImprime);
        ui::testing::click(w.btnPreview);
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    const auto trabalhos = impressao->trabalhos();
    ASSERT_EQ(trabalhos.size(), 1u);
    EXPECT_EQ(trabalhos[0].tipo, QStringLiteral("mdfe"));
    EXPECT_EQ(trabalhos[0].impressora, QStringLiteral("Epson & Cia"));
    // The pattern is tied to the end of "abertos": the last path opened is "MDFe", 14 digits and
    // ".pdf", closed by a line break. A file under another name opened afterwards would fail it.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/MDFe\\d{14}\\.pdf\\n$"))
                    .match(QString::fromUtf8(tests::readFile(arquivoDe("abertos"))))
                    .hasMatch());
    EXPECT_EQ(ab::paginasPdf(arquivoDe("aberto.pdf")), 1);

    // The row now carries the key of 97402, which the fake was never given. "abertos" is removed
    // because the first opening left it there; its absence at the end then proves that nothing was
    // opened this time.
    tests::execSql(QStringLiteral("UPDATE talmo_fis.mdfe SET chave_acesso = '%1' WHERE id_mdfe = 97401").arg(chaveDe(97402)));
    QFile::remove(arquivoDe("abertos"));
    QStringList vermelhas;
    lista(16, {97401});
    naJanela([&] { manager()->gerenciarMDFe(); }, [&](TF_eDoc& w) {
        ui::testing::click(w.btnPreview);
        // The lines are copied inside the action because the log belongs to the window and is gone
        // once it closes.
        for (int i = 0; i < w.RichProgresso_->lines().size(); ++i)
            if (w.RichProgresso_->lineColor(i) == ui::colorFromName(QStringLiteral("clRed")))
                vermelhas << w.RichProgresso_->lines()[i];
    });
    ASSERT_EQ(vermelhas.size(), 1) << vermelhas.join(u'|').toStdString();
    EXPECT_TRUE(vermelhas[0].contains(QStringLiteral("Documento não encontrado"))) << vermelhas[0].toStdString();
    EXPECT_FALSE(QFile::exists(arquivoDe("abertos")));
}

// A note: the taxable-unit flag told first, then printed by the server on the chosen printer; a refused print is
// its red line; in PDF mode the server's PDF is merged into "Danfe…pdf" for the print command.
TEST_F(ImpressaoServidorTest, TheNoteTellsTheTaxableUnitThenPrintsOnTheChosenPrinterOrThroughItsPdf)
{
    daEmpresa();
    nota(97501, 901);
    // The item's commercial unit 'CX' differs from its taxable unit 'KG'; for this note the window
    // is expected to send ImprimirUnidadeTributada=1.
    tests::execSql(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET situacao = 'A', forma_emissao = 1, chave_acesso = '%1'"
                                  " WHERE id_nota_fiscal = 97501;"
                                  "INSERT INTO talmo_nfe.item_nota (id_item_nota, id_nota_fiscal, numero_item, unidade,"
                                  " unidade_comercial, unidade_tributavel) VALUES (975011, 97501, 1, 'CX', 'CX', 'KG')")
                       .arg(chaveDe(97501)));
    fake->addDocument(QStringLiteral("nfe"), {{QStringLiteral("chave"), chaveDe(97501)}, {QStringLiteral("situacao"), QStringLiteral("AUTORIZADA")}});
    // Opens the note, clicks "Imprime" and returns the red lines of the log, having checked that
    // the expected box came up. It returns a value, so only EXPECT can be used inside: gtest's
    // ASSERT needs a void function.
    const auto imprime = [&](const QString& mensagem) {
        QStringList vermelhas;
        naJanela([&] { manager()->gerenciarNFe(97501); }, [&](TF_eDoc& w) {
            session->dialogs.answer(ui::mrOk, mensagem);
            // Drops what the opening wrote, so the red lines counted come from the print alone.
            w.RichProgresso_->clear();
            ui::testing::click(w.btnImprime);
            for (int i = 0; i < w.RichProgresso_->lines().size(); ++i)
                if (w.RichProgresso_->lineColor(i) == ui::colorFromName(QStringLiteral("clRed")))
                    vermelhas << w.RichProgresso_->lines()[i];
        });
        EXPECT_EQ(session->dialogs.pending(), 0);
        return vermelhas;
    };
    EXPECT_TRUE(imprime(QStringLiteral("Documentos impressos na impressora padrão!")).isEmpty());
    const auto trabalhos = impressao->trabalhos();
    ASSERT_EQ(trabalhos.size(), 1u);
    EXPECT_EQ(trabalhos[0].impressora, QStringLiteral("HP LaserJet"));
    QStringList pedidos;
    // Shortens each request to the last part of its path plus the first 30 characters of its
    // query. "ImprimirUnidadeTributada=1" has 26, so it fits whole, and a further parameter would
    // show and break the comparison below.
    for (const peers::ManagerRequest& r : fake->requests())
        if (r.kind == QLatin1String("nfe") && (r.operation == QLatin1String("modo") || r.operation == QLatin1String("imprime")))
            pedidos << r.target.section(u'?', 0, 0).section(u'/', -1) + u'?' + r.target.section(u'?', 1).left(30);
    ASSERT_GE(pedidos.size(), 2);
    // Counted from the end, so earlier modo requests do not matter: the flag has to be the request
    // just before the last one, not merely sent at some time.
    EXPECT_EQ(pedidos[pedidos.size() - 2], QStringLiteral("modo?ImprimirUnidadeTributada=1"));

    fake->script(QStringLiteral("nfe"), QStringLiteral("imprime"),
                 peers::FakeDocumentServer::Script::exception(QStringLiteral("EImpressao"), QStringLiteral("Impressora sem papel")));
    // A refused print is told twice: in the box, which names the note and points to the progress
    // log, and in the log, where the red line carries the server's reason.
    const QStringList vermelhas = imprime(QStringLiteral("Os Documentos 97501 não foram gerados: veja o Progresso!"));
    ASSERT_EQ(vermelhas.size(), 1);
    EXPECT_TRUE(vermelhas[0].startsWith(QStringLiteral("DANFE da NF-e 97501 não gerado: ")) && vermelhas[0].contains(QStringLiteral("sem papel")))
        << vermelhas[0].toStdString();

    // Same note and same button, but the flag sends the print another way: the window fetches the
    // PDF and hands it to the print command. The count of one PDF below also shows that the two
    // earlier prints fetched none.
    tests::execSql(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET imprime_documento_pdf = 1 WHERE id_nota_fiscal = 97501"));
    EXPECT_TRUE(imprime(QStringLiteral("Documentos impressos na impressora padrão!")).isEmpty());
    EXPECT_EQ(impressao->pdfs(QStringLiteral("nfe")), 1);
    EXPECT_TRUE(ab::textoPdf(arquivoDe("impresso.pdf")).contains(QStringLiteral("NFE ") + chaveDe(97501)));
    // The print command's counterpart of "abertos": "registro" holds the path it was given,
    // "impresso.pdf" the document.
    EXPECT_TRUE(QString::fromUtf8(tests::readFile(arquivoDe("registro"))).contains(QStringLiteral("/Danfe")));
}

// A received note (the purchase-note entry): "Preview" fetches its PDF from the server and opens the merged
// "Danfe…pdf", whatever XML is stored here; "Imprime" has the server print it on the chosen printer; a key the
// server does not hold is a red line and the action ends silently.
TEST_F(ImpressaoServidorTest, AReceivedNoteIsFetchedAsItsPdfOrPrintedByTheServer)
{
    daEmpresa();
    nota(97501, 901);
    // The entry's number is 7501 while the ids are 97501, so the "NF-e 7501" expected in the log
    // can come only from the number. Both tables start with the same key, %1 being used twice.
    tests::execSql(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET situacao = 'A', chave_acesso = '%1' WHERE id_nota_fiscal = 97501;"
                                  "INSERT INTO talmo_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, nota_entrada, especie,"
                                  " id_nota_fiscal, importada, situacao, chave_acesso_nfe) VALUES (97501, 901, 7501, 'NFe', 97501, 1, 'A', '%1')")
                       .arg(chaveDe(97501)));
    // A guard and not a last statement, because a failed ASSERT leaves the case early and the row
    // would stay for the next ones.
    const auto semEntrada = qScopeGuard([] { tests::execSql(QStringLiteral("DELETE FROM talmo_mat.nota_entrada WHERE sequencial_nota_entrada = 97501")); });
    fake->addDocument(QStringLiteral("nfe"), {{QStringLiteral("chave"), chaveDe(97501)}, {QStringLiteral("situacao"), QStringLiteral("AUTORIZADA")}});
    // Opens the entry, clicks one button and returns the log, whole and red lines apart. The
    // button is passed as a pointer to member because the window does not exist yet. An empty
    // mensagem means no box is expected, so no answer is queued.
    const auto naRecebida = [&](ui::Button* TF_eDoc::*botao, const QString& mensagem) {
        QStringList linhas, vermelhas;
        whileServerShown([&](TF_eDoc& w) {
            if (!mensagem.isEmpty())
                session->dialogs.answer(ui::mrOk, mensagem);
            w.RichProgresso_->clear();
            ui::testing::click(w.*botao);
            linhas = w.RichProgresso_->lines();
            for (int i = 0; i < linhas.size(); ++i)
                if (w.RichProgresso_->lineColor(i) == ui::colorFromName(QStringLiteral("clRed")))
                    vermelhas << linhas[i];
        });
        // The manager is kept in a variable because the identifier must be set on the same object
        // that opens the window, and before gerenciarNFe().
        edoc::IImplementsEdocRef m = manager();
        m->fncSetIdentificador(QStringLiteral("Ex_F_Nota_Entrada_Novo"));
        m->gerenciarNFe(97501);
        EXPECT_EQ(session->dialogs.pending(), 0);
        return std::make_pair(linhas, vermelhas);
    };
    auto [linhas, vermelhas] = naRecebida(&TF_eDoc::btnPreview, QString());
    // The log was cleared just before the click, so it can be compared whole: these three lines,
    // in this order and to the letter.
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("Buscando documento eletrônico..."), QStringLiteral("Realizando download da NF-e 7501 ..."),
                                   QStringLiteral("Donwload realizado com sucesso, abrindo arquivo ...")}));
    EXPECT_TRUE(vermelhas.isEmpty());
    EXPECT_EQ(impressao->pdfs(QStringLiteral("nfe")), 1);
    EXPECT_TRUE(tests::readFile(arquivoDe("abertos")).contains("/Danfe"));
    EXPECT_TRUE(ab::textoPdf(arquivoDe("aberto.pdf")).contains(QStringLiteral("NFE ") + chaveDe(97501)));

    // This box speaks of one document in the singular, unlike the plural text after printing from
    // the ordinary note window.
    std::tie(linhas, vermelhas) = naRecebida(&TF_eDoc::btnImprime, QStringLiteral("Documento impresso na impressora padrão!"));
    EXPECT_TRUE(vermelhas.isEmpty()) << vermelhas.join(u'|').toStdString();
    const auto trabalhos = impressao->trabalhos();
    ASSERT_EQ(trabalhos.size(), 1u);
    EXPECT_EQ(trabalhos[0].chave, chaveDe(97501));
    EXPECT_EQ(trabalhos[0].impressora, QStringLiteral("HP LaserJet"));

    // The key changes in the purchase entry alone; nota_fiscal keeps that of 97501, which the
    // server does hold. The refusal therefore shows that the entry's own key is the one sent.
    tests::execSql(QStringLiteral("UPDATE talmo_mat.nota_entrada SET chave_acesso_nfe = '%1' WHERE sequencial_nota_entrada = 97501").arg(chaveDe(97502)));
    QFile::remove(arquivoDe("abertos"));
    std::tie(linhas, vermelhas) = naRecebida(&TF_eDoc::btnPreview, QString());
    ASSERT_EQ(vermelhas.size(), 1) << linhas.join(u'|').toStdString();
    EXPECT_TRUE(vermelhas[0].contains(QStringLiteral("Documento não encontrado"))) << vermelhas[0].toStdString();
    EXPECT_FALSE(QFile::exists(arquivoDe("abertos")));
    // The print of the unknown key must fail in the same way, with one red line and no box, and
    // the job count stays at the one of the earlier print.
    std::tie(linhas, vermelhas) = naRecebida(&TF_eDoc::btnImprime, QString());
    ASSERT_EQ(vermelhas.size(), 1) << linhas.join(u'|').toStdString();
    EXPECT_EQ(impressao->trabalhos().size(), 1u);
}

} // namespace
