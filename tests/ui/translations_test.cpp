// Qt's own dialogs speak Portuguese once the application loads the installed translations.
#include "platform/ui/translations.h"
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileIconProvider>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(TraducoesQt, TheStandardButtonsAndTheFileDialogSpeakPortuguese)
{
    // A false return ends the test here, because the texts compared below come from the
    // translators this call installs.
    ASSERT_TRUE(ui::carregarTraducoesQt()) << "qtbase_pt_BR.qm is installed with the Qt translations package";
    QDialogButtonBox caixa(QDialogButtonBox::Cancel | QDialogButtonBox::Open);
    EXPECT_EQ(caixa.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
    EXPECT_EQ(caixa.button(QDialogButtonBox::Open)->text(), QStringLiteral("Abrir"));
    // Without a matching translation, translate hands back its source text, so any text other than
    // "Look in:" shows that one was found, whatever its wording.
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
}

TEST(TraducoesQt, TheChoosersNameFoldersInPortuguese)
{
    ASSERT_TRUE(ui::carregarTraducoesQt());
    QFileIconProvider tipos;
    EXPECT_EQ(tipos.type(QFileInfo(QDir::tempPath())), QStringLiteral("Pasta"));
}
