// The print window of the correction letters: the server's printers, the user's preferences, the picture.
#include "cte/correction/tf_carta_correcao_eletronica_impressao.h"
#include "platform/ui/check_box.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/group_box.h"
#include "platform/ui/label.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/cte/correction/cce_fixture.h"
#include <functional>

namespace {

using Letters = cte::TF_CartaCorrecaoEletronicaCTe;
using Impressao = cte::TF_CartaCorrecaoEletronicaImpressao;
using namespace ui::testing;

// Adds the printer set-up to the letter fixture. It sits in three places: the company's list in
// parametros.impressoras_edoc, the user's row in usuario_preferencias, and the link from employee
// 990001 to entity 101, through which that row belongs to the test user.
class CceImpressaoTest : public CceTest {
protected:
    // restart() calls this override too, so the printer set-up is also cleared between the cases
    // of a table.
    void TearDown() override
    {
        exec(QStringLiteral("DELETE FROM talmo.usuario_preferencias WHERE id_entidade = 101;"
                            "UPDATE talmo_rh.funcionario SET id_entidade = NULL WHERE codigo_funcionario = 990001;"
                            "UPDATE talmo_nfe.parametros SET impressoras_edoc = NULL WHERE codigo_empresa = 1"));
        CceTest::TearDown();
    }

    // Replaces an earlier preference row, so it can be called repeatedly. A null QString is stored
    // as NULL, while an empty one that is not null becomes an empty text. preferencias(1, "B")
    // writes the row (101, 1, 'B').
    static void preferencias(int usa, const QString& impressora)
    {
        // the test user is the employee of entity 101
        exec(QStringLiteral("UPDATE talmo_rh.funcionario SET id_entidade = 101 WHERE codigo_funcionario = 990001;"
                            "DELETE FROM talmo.usuario_preferencias WHERE id_entidade = 101;"
                            "INSERT INTO talmo.usuario_preferencias (id_entidade, utiliza_impressao_edoc, impressora)"
                            " VALUES (101, %1, %2)")
                 .arg(usa)
                 .arg(impressora.isNull() ? QStringLiteral("NULL") : QLatin1Char('\'') + impressora + QLatin1Char('\'')));
    }

    // The print window as "&Imprime" opens it from the register of a server company's CTe; `dentro` acts
    // in it while it is shown.
    void naImpressao(const std::function<void(Letters&, Impressao&)>& dentro)
    {
        // The ids are fixed, so a second call within one test needs restart() in between.
        addAuthorisedCte(9400);
        addLetter(40, 9400, 1);
        auto w = letters(QStringLiteral("M"));
        session->modal.once<Letters>([&](Letters& l) {
            // Queued before the click that opens the print window. Unlike naCarta, the handler
            // closes the window unconditionally, so `dentro` should leave it open.
            session->modal.once<Impressao>([&](Impressao& p) {
                EXPECT_EQ(cte::F_CartaCorrecaoEletronicaImpressao, &p);
                EXPECT_EQ(p.v_cte, 1);
                dentro(l, p);
                p.close();
            });
            l.B_Pesquisa_Principal->click();
            // The click has returned, so the print window is gone, and its global pointer must
            // have been reset with it.
            EXPECT_EQ(cte::F_CartaCorrecaoEletronicaImpressao, nullptr);
            l.close();
        });
        short qtde = 0;
        w->gerenciarCCE(9400, qtde);
    }
};

TEST_F(CceImpressaoTest, ThePrinterListIsReadFromTheTextAndThePreferredOneChosen)
{
    // `escolhida` counts the entries that remain, not the pieces between separators: "A;   ;B;"
    // has B as its third piece, but the blank one is dropped and B gets index 1. A preferred name
    // that is not listed falls back to index 0, and an empty list gives -1.
    const struct {
        const char* caso;
        const char* lista;
        const char* preferida;
        QStringList itens;
        int escolhida;
    } casos[] = {
        {"name, blanks, name, final ;", "A;   ;B;", "B", {"A", "B"}, 1},
        {"blanks around names", "  HP LaserJet ; Epson L3150  ", "Epson L3150", {"HP LaserJet", "Epson L3150"}, 1},
        {"preferred not listed: the first", "A;B", "C", {"A", "B"}, 0},
        {"empty list", "", "A", {}, -1},
        {"only separators", " ; ;; ", "", {}, -1},
    };
    // The cases share one window, so each load has to replace the items of the one before. The two
    // empty lists come after filled ones and so also prove that the old items and choice are
    // cleared.
    naImpressao([&](Letters&, Impressao& p) {
        for (const auto& c : casos) {
            SCOPED_TRACE(c.caso);
            p.carregarImpressoras(QString::fromUtf8(c.lista), QString::fromUtf8(c.preferida));
            EXPECT_EQ(p.ComboBoxImpressoras->items(), c.itens);
            EXPECT_EQ(p.ComboBoxImpressoras->itemIndex(), c.escolhida);
        }
    });
}

TEST_F(CceImpressaoTest, ThePreferencesTickTheBoxAndAnyChosenPrinterGoesByName)
{
    exec(QStringLiteral("UPDATE talmo_nfe.parametros SET impressoras_edoc = 'A;   ;B;' WHERE codigo_empresa = 1"));
    preferencias(1, QStringLiteral("B"));
    naImpressao([&](Letters&, Impressao& p) {
        EXPECT_EQ(p.caption(), QStringLiteral("Carta de Correção Eletrônica - Impressão"));
        EXPECT_EQ(p.B_Imprime->caption(), QStringLiteral("&Imprime"));
        EXPECT_EQ(p.B_Imprime->hint(), QStringLiteral("Imprimir CCe"));
        EXPECT_EQ(p.GroupBoxEdoc->caption(), QStringLiteral("Gerenciador e-Doc"));
        EXPECT_EQ(p.lblImpressao->caption(), QStringLiteral("Impressão"));
        EXPECT_TRUE(p.CheckUtilizaImpressaoEdoc->checked());
        EXPECT_TRUE(p.ComboBoxImpressoras->visible());
        EXPECT_EQ(p.ComboBoxImpressoras->style(), ui::ComboStyle::DropDownList);
        EXPECT_EQ(p.ComboBoxImpressoras->items(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        EXPECT_EQ(p.retornaImpressoraSelecionada(), QStringLiteral("B"));
        // the list's first printer is a printer like the others
        p.ComboBoxImpressoras->setItemIndex(0);
        EXPECT_EQ(p.retornaImpressoraSelecionada(), QStringLiteral("A"));
        // Index -1 means nothing is chosen, and the window then answers an empty name rather than
        // the preferred printer.
        p.ComboBoxImpressoras->setItemIndex(-1);
        EXPECT_EQ(p.retornaImpressoraSelecionada(), QString());
        // Back to B, so that the picture and the unticking start from the preferred printer.
        p.ComboBoxImpressoras->setItemIndex(1);
        activate(p);
        const QImage png = grab(&p, QStringLiteral(CTE_BINARY_DIR "/cce_impressao.png"));
        EXPECT_FALSE(isBlank(png));
        // unticked: no printer, the list emptied and hidden
        click(p.CheckUtilizaImpressaoEdoc);
        EXPECT_FALSE(p.CheckUtilizaImpressaoEdoc->checked());
        EXPECT_FALSE(p.ComboBoxImpressoras->visible());
        EXPECT_TRUE(p.ComboBoxImpressoras->items().isEmpty());
        EXPECT_EQ(p.retornaImpressoraSelecionada(), QString());
        click(p.CheckUtilizaImpressaoEdoc);
        EXPECT_EQ(p.ComboBoxImpressoras->items(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        // Unticking emptied the list, so index 1 is a choice made anew when the list was filled
        // again, not one left over.
        EXPECT_EQ(p.ComboBoxImpressoras->itemIndex(), 1);
    });
}

TEST_F(CceImpressaoTest, WithoutThePreferenceTheBoxIsUntickedAndTheListHidden)
{
    exec(QStringLiteral("UPDATE talmo_nfe.parametros SET impressoras_edoc = 'A;B' WHERE codigo_empresa = 1"));
    // A missing preference row and a row with 0 must look alike. In the second pass printer A is
    // preferred, yet no printer may be answered while the box is unticked.
    for (const bool linha : {false, true}) {
        SCOPED_TRACE(linha ? "a row saying no" : "no row");
        if (linha)
            preferencias(0, QStringLiteral("A"));
        naImpressao([&](Letters&, Impressao& p) {
            EXPECT_FALSE(p.CheckUtilizaImpressaoEdoc->checked());
            EXPECT_FALSE(p.ComboBoxImpressoras->visible());
            EXPECT_EQ(p.retornaImpressoraSelecionada(), QString());
        });
        // Removes CTe 9400 and letter 40, which naImpressao inserts again in the next pass.
        // Preferences go as well, which is why preferencias is called inside the pass that needs
        // it.
        restart();
    }
}

} // namespace
