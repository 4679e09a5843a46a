// A label's caption is never cut: a width given narrower than the caption gives way to it, when the caption
// or the font changes too; data texts and word-wrapped labels keep the width they were given. The detector
// the window tests use tells a cut caption of each kind of control.
#include "platform/ui/button.h"
#include "platform/ui/db_text.h"
#include "platform/ui/form.h"
#include "platform/ui/form_rows.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"
#include "platform/ui/testing/cut_texts.h"
#include "platform/ui/testing/user_actions.h"
#include "ui_session.h"

using namespace ui::testing;

namespace {

class CutCaptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = ui::makeForm<ui::Form>(nullptr, QStringLiteral("F_Rotulos"));
        form->setSize(700, 200);
    }
    void show()
    {
        activate(*form);
        processEvents();
    }
    UiSession session;
    ui::FormPtr<ui::Form> form;
};

TEST_F(CutCaptions, ALabelNarrowerThanItsCaptionGivesWayToIt)
{
    auto* curto = new ui::Label(form.get(), QStringLiteral("lblCurto"), QStringLiteral("Moeda"));
    curto->setWidth(120);
    auto* longo = new ui::Label(form.get(), QStringLiteral("lblFechamento"), QStringLiteral("Fechamento Câmbio"));
    longo->setWidth(40);
    auto* depois = new ui::Label(form.get(), QStringLiteral("lblDepois"), QStringLiteral("Valor"));
    depois->setWidth(40);
    show();
    EXPECT_EQ(curto->width(), 120) << "a wide enough width is kept";
    EXPECT_GE(longo->width(), longo->captionWidth());
    EXPECT_TRUE(cutTexts(form.get()).isEmpty()) << cutTexts(form.get()).join(u'|').toStdString();

    // a longer caption, then a bigger font
    depois->setCaption(QStringLiteral("Valor Fechamento Câmbio"));
    processEvents();
    EXPECT_TRUE(cutTexts(form.get()).isEmpty()) << cutTexts(form.get()).join(u'|').toStdString();
    QFont f = longo->font();
    f.setPointSize(f.pointSize() * 2);
    longo->setFont(f);
    processEvents();
    EXPECT_TRUE(cutTexts(form.get()).isEmpty()) << cutTexts(form.get()).join(u'|').toStdString();
}

TEST_F(CutCaptions, DataTextsAndWrappedLabelsKeepTheirWidthAndTheDetectorNamesEachCut)
{
    auto* dado = new ui::DBText(form.get(), QStringLiteral("txtRazaoSocial"));
    dado->setCaption(QStringLiteral("TRANSPORTES DEMONSTRACAO LTDA"));
    dado->setWidth(60);
    auto* quebra = new ui::Label(form.get(), QStringLiteral("lblAviso"), QStringLiteral("Um aviso longo em linhas"));
    quebra->setWordWrap(true);
    quebra->setSize(60, 60);
    auto* botao = new ui::Button(form.get(), QStringLiteral("btnTermo"), QStringLiteral("Termo Compromisso"));
    botao->setWidth(50);
    auto* cabe = new ui::Button(form.get(), QStringLiteral("btnOk"), QStringLiteral("OK"));
    cabe->setWidth(80);
    show();
    EXPECT_EQ(dado->width(), 60);
    EXPECT_EQ(quebra->width(), 60);
    EXPECT_EQ(cutTexts(form.get()), (QStringList{QStringLiteral("txtRazaoSocial: TRANSPORTES DEMONSTRACAO LTDA"),
                                                  QStringLiteral("btnTermo: Termo Compromisso")}));
}

// Labels made in rows of several fields: their column takes the widest caption.
TEST_F(CutCaptions, AColumnOfLabelsTakesItsWidestCaption)
{
    auto* a = new ui::Label(form.get(), QStringLiteral("lblMoeda"), QStringLiteral("Moeda"));
    a->setWidth(120);
    form->newRow();
    auto* b = new ui::Label(form.get(), QStringLiteral("lblFechamento"), QStringLiteral("Fechamento Câmbio Dia"));
    b->setWidth(120);
    const int largura = ui::FormRows::alignColumn({a, b});
    show();
    EXPECT_EQ(a->width(), largura);
    EXPECT_EQ(b->width(), largura);
    EXPECT_GE(largura, b->captionWidth());
}

} // namespace
