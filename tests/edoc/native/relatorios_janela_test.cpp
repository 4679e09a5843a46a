// The window's own reports through the native manager: the fuel orders of the "Documentos" dialog previewed
// and printed, none found, and the reports' company logo filled once per window.
#include "edoc/printing/relatorios_gerenciador.h"
#include "tests/edoc/abastecimento_janela.h"
#include "tests/edoc/native/native_manager_fixture.h"
#include <QBuffer>

namespace relatoriosjanelatest {

using edoc::TF_eDoc_Nativo;
namespace ab = edoctest::abastecimento;

// Checks the reports printed from the native manager's window by catching the documents they
// produce. List 15 holds the CTe the window opens on, and list 5 those whose DACTE is printed.
// Handlers for TF_Preview copy each document and close the preview, so the tests can read its
// texts and images after the window has gone. The fuel order tests take their data from the ab
// helpers instead. TearDown has to undo the logo, the print command and list 5, which the base
// fixture leaves alone.
class RelatoriosJanelaTest : public edoctest::NativeManagerTest {
protected:
    void SetUp() override
    {
        NativeManagerTest::SetUp();
        ab::limpa();
        ab::impressoraDeTeste(tmp.path());
        frame::LimpaClausulaIn(5);
    }
    void TearDown() override
    {
        sys::Desktop::setPrintCommand({});
        // Like logotipo, this has no WHERE: it touches every company, so no logo set by a test
        // reaches the next one.
        tests::execSql(QStringLiteral("UPDATE talmo_fis.empresa SET logotipo = NULL"));
        // Goes before the base TearDown, which deletes the trips of the test range.
        ab::limpa();
        frame::LimpaClausulaIn(5);
        NativeManagerTest::TearDown();
    }
    static void logotipo(const QByteArray& bytes)
    {
        // Hex keeps arbitrary bytes out of the SQL quoting: "nao" travels as 6e616f.
        tests::execSql(QStringLiteral("UPDATE talmo_fis.empresa SET logotipo = decode('%1', 'hex')").arg(QString::fromLatin1(bytes.toHex())));
    }
    // A picture of one colour in a lossless format, so that any pixel identifies it later. This
    // hides the base fixture's png, which builds a path.
    static QByteArray png(const QColor& cor)
    {
        QImage i(4, 4, QImage::Format_RGB32);
        i.fill(cor);
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        i.save(&b, "PNG");
        return bytes;
    }
    // The top left pixel is enough to tell the test logos apart. An empty result means that no
    // page drew an image.
    static std::vector<QColor> imagens(const report::Document& d)
    {
        std::vector<QColor> out;
        for (const report::Page& p : d.pages)
            for (const report::Primitive& x : p.primitives)
                if (x.kind == report::Primitive::Kind::Image)
                    out.push_back(x.image.pixelColor(0, 0));
        return out;
    }
};

TEST_F(RelatoriosJanelaTest, TheDocumentosDialogPreviewsAndPrintsTheTripsFuelOrders)
{
    ab::cenario();
    lista(15, {ab::kCte});
    ab::Resultado r;
    whileShown([&](TF_eDoc_Nativo& w) { r = ab::pelaJanela(w, *session, tmp.path()); });
    manager()->gerenciarCTe();
    // Two orders are expected, one for a fixed quantity and one for a full tank, as the next two
    // checks tell.
    EXPECT_EQ(r.previa.count(QStringLiteral("ORDEM DE ABASTECIMENTO")), 2);
    EXPECT_TRUE(r.previa.contains(QStringLiteral("120 LITROS")));
    EXPECT_TRUE(r.previa.contains(QStringLiteral("COMPLETAR O TANQUE")));
    EXPECT_TRUE(r.previa.contains(QStringLiteral("Motorista: MOTORISTA DA VIAGEM")));
    EXPECT_FALSE(r.botoesDurantePrevia);
    // the print went to the print command, no dialog
    EXPECT_TRUE(r.impresso.contains(QStringLiteral("ORDEM DE ABASTECIMENTO")));
    EXPECT_TRUE(r.impresso.contains(QStringLiteral("COMPLETAR O TANQUE")));
    EXPECT_TRUE(r.impresso.contains(QStringLiteral("120 LITROS")));
    EXPECT_TRUE(session->errors.isEmpty());
}

TEST_F(RelatoriosJanelaTest, NoOpenFuelOrderWarnsAndShowsNothing)
{
    ab::cenario();
    // An order that names an incoming note no longer counts as open, which leaves trip 97961 with
    // none to print.
    tests::execSql(QStringLiteral("UPDATE talmo_fis.cte_viagem_abastecimento SET sequencial_nota_entrada = 1 WHERE id_cte_viagem = 97961"));
    lista(15, {ab::kCte});
    session->dialogs.answer(ui::mrOk, QStringLiteral("Não foi Encontrado Dados para a Impressão!"));
    whileShown([&](TF_eDoc_Nativo& w) {
        w.b_SelecionarTodosClick();
        w.previewAbastecimentoViagem(false);
        // The buttons must be usable again after the warning, even though no report was shown.
        EXPECT_TRUE(w.btnEnvia->isEnabled());
    });
    manager()->gerenciarCTe();
    EXPECT_EQ(session->dialogs.messages(), QStringList{QStringLiteral("Não foi Encontrado Dados para a Impressão!")});
    // Only the manager itself was shown, so no preview opened.
    EXPECT_EQ(session->modal.shown(), QStringList{QStringLiteral("TF_eDoc_Nativo")});
}

TEST_F(RelatoriosJanelaTest, TheLogoIsFilledOnceAndAFailureLeavesItOut)
{
    cte(97962, QStringLiteral("D"), 1);
    lista(15, {97962});
    frame::InsereClausulaIn(5, 97962);
    std::vector<report::Document> previas;
    // Registered with on and not once, because two previews follow. The document is copied before
    // the form closes.
    session->modal.on("TF_Preview", [&](ui::Form& f) {
        previas.push_back(static_cast<frame::TF_Preview&>(f).document());
        f.close();
    });
    whileShown([&](TF_eDoc_Nativo& w) {
        // The logo is set with the window already open, so it must be read at the first print. The
        // blue one comes after that and must not appear: both previews are expected in red.
        logotipo(png(Qt::red));
        EXPECT_TRUE(w.imprimeDacteConferencia(false, false));
        logotipo(png(Qt::blue));
        EXPECT_TRUE(w.imprimeDacteConferencia(false, false));
    });
    manager()->gerenciarCTe();
    ASSERT_EQ(previas.size(), 2u);
    for (const report::Document& d : previas) {
        const std::vector<QColor> cores = imagens(d);
        ASSERT_EQ(cores.size(), 1u);
        EXPECT_EQ(cores[0], QColor(Qt::red));
        EXPECT_TRUE(!d.pages[0].findText(QStringLiteral("1/1")).empty()); // the counter starts again each time
    }
}

TEST_F(RelatoriosJanelaTest, ALogoThatIsNoImagePrintsTheReportWithoutIt)
{
    cte(97962, QStringLiteral("D"), 1);
    lista(15, {97962});
    frame::InsereClausulaIn(5, 97962);
    // These bytes decode to no picture. The print must still succeed, with its page and texts but
    // no image.
    logotipo("nao e uma imagem");
    std::vector<report::Document> previas;
    session->modal.on("TF_Preview", [&](ui::Form& f) {
        previas.push_back(static_cast<frame::TF_Preview&>(f).document());
        f.close();
    });
    whileShown([&](TF_eDoc_Nativo& w) { EXPECT_TRUE(w.imprimeDacteConferencia(false, false)); });
    manager()->gerenciarCTe();
    ASSERT_EQ(previas.size(), 1u);
    EXPECT_EQ(previas[0].pageCount(), 1);
    EXPECT_TRUE(imagens(previas[0]).empty());
    EXPECT_FALSE(previas[0].pages[0].findText(QStringLiteral("DACTE")).empty());
}

TEST_F(RelatoriosJanelaTest, TheSentNotesPalletVoucherIsShownWhenItCarriedPallets)
{
    // Both notes go through the same call, but only 97963 gets a pallet row, so exactly one
    // preview is expected.
    nota(97963, 901);
    nota(97964, 901);
    tests::execSql(QStringLiteral("INSERT INTO talmo_ven.controle_pallet (id_controle_pallet, id_nota_fiscal, quantidade_pallet)"
                                  " VALUES (97963, 97963, 3)"));
    std::vector<report::Document> previas;
    session->modal.on("TF_Preview", [&](ui::Form& f) {
        previas.push_back(static_cast<frame::TF_Preview&>(f).document());
        f.close();
    });
    lista(15, {97962});
    cte(97962, QStringLiteral("D"), 1);
    whileShown([&](TF_eDoc_Nativo& w) {
        for (int id : {97963, 97964}) {
            db::Query q;
            q.setSql(QStringLiteral("SELECT id_nota_fiscal FROM talmo_nfe.nota_fiscal WHERE id_nota_fiscal = %1").arg(id));
            q.open();
            // Takes the note from the open query's current row, not from the window's selection,
            // so the CTe listed plays no part in the voucher.
            w.gerarValePallet(q);
        }
    });
    manager()->gerenciarCTe();
    // Must come before the ASSERT, which leaves the test when it fails, and before TearDown, which
    // deletes the note but knows nothing of this table.
    tests::execSql(QStringLiteral("DELETE FROM talmo_ven.controle_pallet WHERE id_controle_pallet = 97963"));
    ASSERT_EQ(previas.size(), 1u); // the note without pallets shows nothing
    EXPECT_EQ(previas[0].pageCount(), 4);
    EXPECT_EQ(previas[0].texts().count(QStringLiteral("2º Via: Transportadora")), 2);
}

} // namespace relatoriosjanelatest
