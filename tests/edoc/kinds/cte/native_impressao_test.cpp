// "Imprime" and "Preview" of CTe not yet authorised in the native manager, over the demo: which print as a
// DACTE by their emission form, and the conference copies (or the receipt of a CTe issued by hand) the preview
// shows for the others.
#include "edoc/api/install_windows.h"
#include "edoc/native/tf_edoc_nativo.h"
#include "frame/print/tf_preview.h"
#include "platform/ui/button.h"
#include "platform/ui/color_names.h"
#include "platform/ui/rich_log.h"
#include "tests/edoc/demo_cte_fixture.h"

namespace cteimpressaotest {

using edoc::TF_eDoc_Nativo;

const QString kNaoAutorizados = QStringLiteral("não se encontram Autorizados, Cancelados ou Denegados");

class ImpressaoCTeTest : public edoctest::DemoCTeTest {
protected:
    void SetUp() override
    {
        abrirBanco(QStringLiteral("cte_impressao"));
        edoc::installWindows(); // whatever ran before it
        abrirSessao();
        session->modal.on("TF_Preview", [this](ui::Form& f) {
            previas.push_back(static_cast<frame::TF_Preview&>(f).document());
            f.close();
        });
    }
    void TearDown() override
    {
        fecharSessao();
        fecharBanco();
    }
    // Preview, then Imprime, on the CTe given (the messages answered as they come).
    void ambos(std::initializer_list<int> ids, int avisos)
    {
        for (int i = 0; i < avisos; ++i)
            session->dialogs.answer(ui::mrOk);
        naJanela<TF_eDoc_Nativo>(*session, "TF_eDoc_Nativo", ids, [](TF_eDoc_Nativo& w) {
            ui::testing::click(w.btnPreview);
            ui::testing::click(w.btnImprime);
        });
    }
    std::vector<report::Document> previas;
};

TEST_F(ImpressaoCTeTest, ACteNotYetAuthorisedPrintsOrGoesToItsConferenceCopyByItsForm)
{
    struct Caso {
        int forma;
        const char* preview; // the preview's warning; empty: the conference copy
        const char* imprime; // the print's warning
    };
    const Caso casos[] = {
        {1, "", "não se encontram Autorizados, Cancelados ou Denegados"},
        {2, "", "não têm o arquivo XML autorizado gravado"},  // printable in contingency; this one has no file
        {5, "não têm o arquivo XML autorizado gravado", "não têm o arquivo XML autorizado gravado"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.forma);
        previas.clear();
        session->dialogs.clear();
        const int id = copia(c.forma);
        ambos({id}, *c.preview ? 2 : 1);
        const QStringList avisos = session->dialogs.messages();
        ASSERT_EQ(avisos.size(), *c.preview ? 2 : 1);
        EXPECT_TRUE(avisos.last().contains(QString::fromUtf8(c.imprime))) << avisos.last().toStdString();
        if (*c.preview) {
            EXPECT_TRUE(avisos.first().contains(QString::fromUtf8(c.preview)));
            EXPECT_TRUE(previas.empty());
        } else {
            ASSERT_EQ(previas.size(), 1u);
            ASSERT_EQ(previas[0].pageCount(), 1);
            const report::Page& p = previas[0].pages[0];
            EXPECT_FALSE(p.findText(QStringLiteral("Documento Auxiliar de Conhecimento Transporte Eletrônico")).empty());
            EXPECT_FALSE(p.findText(campo(id, "numero_documento")).empty());
            EXPECT_FALSE(p.findText(QStringLiteral("1/1")).empty());
        }
    }
}

TEST_F(ImpressaoCTeTest, ThePreviewShowsTheConferenceCopiesThenTheReceiptOfTheOneIssuedByHand)
{
    const int a = copia(), b = copia(), manual = copia();
    exec(QStringLiteral("UPDATE talmo_fis.cte SET id_categoria_cte = 3 WHERE id_cte = %1").arg(manual));
    session->dialogs.answer(ui::mrOk); // the print's warning
    ambos({a, b, manual}, 0);
    ASSERT_EQ(previas.size(), 2u);
    ASSERT_EQ(previas[0].pageCount(), 2);
    EXPECT_FALSE(previas[0].pages[0].findText(QStringLiteral("1/1")).empty());
    EXPECT_FALSE(previas[0].pages[1].findText(QStringLiteral("1/2")).empty());
    EXPECT_FALSE(previas[0].pages[1].findText(campo(b, "numero_documento")).empty());
    ASSERT_EQ(previas[1].pageCount(), 1);
    EXPECT_FALSE(previas[1].pages[0].findText(QStringLiteral("Conhecimento Transporte"), true).empty());
    EXPECT_FALSE(previas[1].pages[0].findText(campo(manual, "numero_documento")).empty());
    EXPECT_FALSE(previas[1].pages[0].findText(QStringLiteral("1/1")).empty()); // the counter starts again
    const QStringList avisos = session->dialogs.messages();
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].contains(kNaoAutorizados));
    // the print names the three, joined by a comma and a blank
    EXPECT_TRUE(avisos[0].startsWith(QStringLiteral("Os Documentos %1, %2, %3 não serão impressos")
                                         .arg(campo(a, "numero_documento"), campo(b, "numero_documento"),
                                              campo(manual, "numero_documento"))))
        << avisos[0].toStdString();
}

// Two authorised CTe whose stored files are no CTe: each is a red line naming its number and cause (the loop goes
// on after the first), and the closing words name both as not drawn.
TEST_F(ImpressaoCTeTest, EachDacteThatFailsIsARedLineAndTheLoopGoesOn)
{
    const int a = copia(), b = copia();
    exec(QStringLiteral("UPDATE talmo_fis.cte SET situacao = 'A', arquivo_cte = '<cteProc>quebrado</cteProc>'"
                        " WHERE id_cte IN (%1, %2)").arg(a).arg(b));
    const QString na = campo(a, "numero_documento"), nb = campo(b, "numero_documento");
    QStringList vermelhas;
    session->dialogs.answer(ui::mrOk, QStringLiteral("Os Documentos %1, %2 não foram gerados: veja o Progresso!").arg(na, nb));
    naJanela<TF_eDoc_Nativo>(*session, "TF_eDoc_Nativo", {a, b}, [&](TF_eDoc_Nativo& w) {
        w.RichProgresso_->clear();
        ui::testing::click(w.btnPreview);
        for (int i = 0; i < w.RichProgresso_->lines().size(); ++i)
            if (w.RichProgresso_->lineColor(i) == ui::colorFromName(QStringLiteral("clRed")))
                vermelhas << w.RichProgresso_->lines()[i];
    });
    EXPECT_TRUE(previas.empty());
    EXPECT_EQ(session->dialogs.pending(), 0);
    ASSERT_EQ(vermelhas.size(), 2) << vermelhas.join('|').toStdString();
    EXPECT_TRUE(vermelhas[0].startsWith(QStringLiteral("DACTE do CTe %1 não gerado: O XML").arg(na))) << vermelhas[0].toStdString();
    EXPECT_TRUE(vermelhas[1].startsWith(QStringLiteral("DACTE do CTe %1 não gerado: O XML").arg(nb))) << vermelhas[1].toStdString();
}

} // namespace cteimpressaotest
