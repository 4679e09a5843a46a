// The kit's form rows: the labels share the width of the widest caption (none is cut), the fields line up at
// their right and are the labels' focus controls, each row below the one before, a memo under its label.
#include "platform/ui/edit.h"
#include "platform/ui/form.h"
#include "platform/ui/form_rows.h"
#include "platform/ui/label.h"
#include "platform/ui/memo.h"
#include "platform/ui/panel.h"
#include "platform/ui/testing/user_actions.h"
#include "ui_session.h"
#include <QLabel>

using namespace ui::testing;

namespace {

TEST(FormRows, LabelsTakeTheWidestCaptionAndTheFieldsLineUp)
{
    UiSession session;
    auto form = ui::makeForm<ui::Form>(nullptr, QStringLiteral("F_Linhas"));
    auto* corpo = new ui::Panel(form.get(), QStringLiteral("pnlCorpo"));
    corpo->setAlign(ui::Align::Client);
    ui::Label *curto = nullptr, *longo = nullptr, *ultimo = nullptr;
    ui::Edit *data = nullptr, *historico = nullptr;
    ui::Memo* memo = nullptr;
    {
        ui::FormRows linhas(corpo);
        curto = linhas.label("lblData", QStringLiteral("&Data"));
        data = linhas.field(new ui::Edit(corpo, QStringLiteral("edtData")), 90);
        longo = linhas.label("lblHistorico", QStringLiteral("Histórico do título a receber"));
        historico = linhas.field(new ui::Edit(corpo, QStringLiteral("edtHistorico")), 150);
        ultimo = linhas.label("lblObservacao", QStringLiteral("Observação"));
        linhas.end();
        memo = linhas.field(new ui::Memo(corpo, QStringLiteral("memObservacao")), 300);
    }
    form->setSize(600, 0);
    activate(*form);
    processEvents();

    // no caption is cut, and none is wider than the widest needs
    const int largura = ui::FormRows::captionWidth(*longo);
    EXPECT_GE(largura, static_cast<QLabel*>(longo->qtWidget())->fontMetrics().horizontalAdvance(longo->caption()));
    EXPECT_GT(largura, ui::FormRows::captionWidth(*curto));
    for (ui::Label* l : {curto, longo, ultimo}) {
        EXPECT_EQ(l->width(), largura) << l->caption().toStdString();
        EXPECT_GE(l->width(), l->qtWidget()->minimumSizeHint().width()) << l->caption().toStdString();
    }
    // the fields start where the labels end, in line
    EXPECT_GE(data->x(), curto->x() + largura);
    EXPECT_EQ(data->x(), historico->x());
    EXPECT_GT(historico->y(), data->y());
    // a memo after the row's end stands below its label, at the left
    EXPECT_GT(memo->y(), ultimo->y());
    EXPECT_LT(memo->x(), data->x());
    // each label hands its letter and its name to its field
    EXPECT_EQ(static_cast<QLabel*>(curto->qtWidget())->buddy(), data->qtWidget());
    EXPECT_EQ(static_cast<QLabel*>(longo->qtWidget())->buddy(), historico->qtWidget());
    EXPECT_EQ(static_cast<QLabel*>(ultimo->qtWidget())->buddy(), memo->qtWidget());
}

} // namespace
