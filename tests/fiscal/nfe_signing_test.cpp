#include "platform/xml/signature.h"
#include "tests/fiscal/nfe_component_fixture.h"

namespace {

using NfeSigning = fiscaltest::NfeComponentTest;

// The component signs the very string its conversion handed out from the notes it kept; any other string, a
// changed copy above all, is read again: the kept notes never stand in for a text that differs from them.
TEST_F(NfeSigning, TheConvertedStringAndACopyOfItSignTheSameAndAChangedCopyKeepsItsChange)
{
    std::vector<fiscaltest::Nota> notas(2);
    notas[1].numero = 1002;
    const QString convertido =
        nfe.ConverterLoteParaXml(fiscaltest::lote(notas), fiscal::lkTXTDataSet, QStringLiteral("pl_009o"));
    const QString copia(convertido.constData(), convertido.size()); // same text, not shared
    ASSERT_FALSE(copia.isSharedWith(convertido));

    const QString assinado = nfe.AssinarNota(convertido);
    EXPECT_EQ(assinado.toStdString(), nfe.AssinarNota(copia).toStdString());
    QString why;
    EXPECT_TRUE(xml::verifySignatures(assinado.toUtf8(), &why)) << why.toStdString();
    EXPECT_EQ(assinado.count(QStringLiteral("<Signature ")), 2);

    QString mudado = convertido; // shared until changed
    mudado.replace(QStringLiteral("VENDA DE MERCADORIA"), QStringLiteral("REMESSA"));
    ASSERT_NE(mudado, convertido);
    const QString assinadoMudado = nfe.AssinarNota(mudado);
    EXPECT_EQ(assinadoMudado.count(QStringLiteral("<natOp>REMESSA</natOp>")), 2);
    EXPECT_FALSE(assinadoMudado.contains(QStringLiteral("VENDA DE MERCADORIA")));
    EXPECT_TRUE(xml::verifySignatures(assinadoMudado.toUtf8(), &why)) << why.toStdString();

    // Converting another batch forgets the first one's notes.
    notas[0].numero = 1003;
    nfe.ConverterLoteParaXml(fiscaltest::lote({notas[0]}), fiscal::lkTXTDataSet, QStringLiteral("pl_009o"));
    EXPECT_EQ(nfe.AssinarNota(convertido), assinado);
}

} // namespace
