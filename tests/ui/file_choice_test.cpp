// A name typed in a save chooser without an extension takes the chosen filter's; the choosers open in the
// user's home when the caller names no folder.
#include "platform/ui/dialogs.h"
#include <QDir>
#include <gtest/gtest.h>

TEST(EscolhaArquivo, ANameWithoutExtensionTakesTheChosenFiltersFirstOne)
{
    struct Case {
        const char* typed;
        const char* filter;
        const char* expected;
    };
    const Case cases[] = {
        {"/tmp/planilha", "Excel XLSX (*.xlsx *.XLSX)", "/tmp/planilha.xlsx"},
        {"/tmp/planilha.xlsx", "Excel XLSX (*.xlsx *.XLSX)", "/tmp/planilha.xlsx"},
        {"/tmp/planilha.xls", "Excel XLSX (*.xlsx *.XLSX)", "/tmp/planilha.xls"},
        {"/tmp/notas", "Arquivos XML (*.xml)", "/tmp/notas.xml"},
        {"/tmp/notas", "Todos (*)", "/tmp/notas"},
        {"/tmp/notas", "", "/tmp/notas"},
        {"", "Excel XLSX (*.xlsx)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(ui::withFilterSuffix(QString::fromUtf8(c.typed), QString::fromUtf8(c.filter)),
                  QString::fromUtf8(c.expected));
    }
}

TEST(EscolhaArquivo, ChoosersStartInTheHomeFolderUnlessTheCallerNamesOne)
{
    EXPECT_EQ(ui::chooserStart({}), QDir::homePath());
    EXPECT_EQ(ui::chooserStart(QStringLiteral("/tmp/xml")), QStringLiteral("/tmp/xml"));
}
