#include "platform/fiscal/core/fiscal_error.h"
#include "platform/xml/schema.h"
#include "tests/fiscal/fiscal_fixture.h"
#include "tests/support/reference_files.h"
#include <gtest/gtest.h>

namespace {

// The CTe check reads the text once and checks the modal from what it built of it while reading; whatever that
// road lets through must be what the check through the tree lets through, and a refusal names its schema.
TEST(CteCheck, TheModalIsCheckedAgainstItsSchemaWhenTheTextIsReadOnce)
{
    static fiscaltest::ComponentSetup setup;
    fiscal::TspdCTe& cte = setup.cte();
    const QByteArray signedCte = cte.AssinarCT(cte.GerarXMLporTX2(fiscaltest::normalCte().text())).toUtf8();
    ASSERT_TRUE(signedCte.contains("<rodo><RNTRC>12345678</RNTRC></rodo>")) << signedCte.toStdString();
    struct Case {
        const char* what;
        QByteArray from, to;
        const char* refusal; // empty: passes
    };
    const Case cases[] = {
        {"as converted", {}, {}, ""},
        {"a modal value its schema refuses", "<RNTRC>12345678</RNTRC>", "<RNTRC>ABC</RNTRC>",
         "cteModalRodoviario_v4.00.xsd"},
        {"a modal element its schema does not know", "<RNTRC>12345678</RNTRC>", "<RNTRC>12345678</RNTRC><x>1</x>",
         "cteModalRodoviario_v4.00.xsd"},
        {"an unknown modal", "<rodo><RNTRC>12345678</RNTRC></rodo>", "<rodoX><RNTRC>12345678</RNTRC></rodoX>",
         "desconhecido"},
        {"a fault outside the modal", "<mod>57</mod>", "<mod>58</mod>", "cte_v4.00.xsd"},
    };
    const QString main = tests::cteSchemaDir() + QStringLiteral("/cte_v4.00.xsd");
    const auto modal = [](const QString& name) {
        return name == QLatin1String("rodo") ? tests::cteSchemaDir() + QStringLiteral("/cteModalRodoviario_v4.00.xsd")
                                             : QString();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray text = signedCte;
        if (!c.from.isEmpty())
            text.replace(c.from, c.to);
        const bool passes = *c.refusal == '\0';
        EXPECT_EQ(xml::Schemas::passWithPart(text, main, QStringLiteral("infModal"), modal), passes);
        try {
            cte.validarCTe(text);
            EXPECT_TRUE(passes);
        } catch (const fiscal::FiscalError& e) {
            EXPECT_FALSE(passes);
            EXPECT_TRUE(e.message().contains(QLatin1String(c.refusal))) << e.message().toStdString();
        }
    }
}

} // namespace
