// The demo's notes as the TX2 builder writes them, converted by the NFe component's converter and checked
// against the published schemas.
#include "tests/edoc/kinds/nfe/nfe_tx2_fixture.h"
#include "edoc/kinds/nfe/nfe_tx2_builder.h"
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/fiscal/nfe/nfe_tx2.h"
#include "platform/xml/document.h"
#include "platform/xml/element.h"
#include "platform/xml/schema.h"
#include "platform/xml/signature.h"
#include "tests/peers/a1_certificate.h"
#include "platform/xml/xml_error.h"
#include "tests/support/reference_files.h"
#include <gtest/gtest.h>

namespace {

using nfetest::NfeTx2Test;

QString schema(const char* name) { return tests::nfeSchemaDir() + u'/' + QLatin1String(name); }

// Sale, return and producer entry in one batch: each note valid against nfe_v4.00.xsd, the batch against
// enviNFe_v4.00.xsd, the setting lines kept apart.
TEST_F(NfeTx2Test, TheDemoNotesConvertIntoValidNFe)
{
    QStringList lote;
    for (int id : {2001, 2002, 2003})
        lote << build(id).NFe;
    std::vector<fiscal::NfeConvertida> notas;
    try {
        notas = fiscal::convertNfeTx2Batch(lote.join(QStringLiteral("\r\n")));
    } catch (const fiscal::FiscalError& e) {
        FAIL() << e.message().toStdString();
    }
    ASSERT_EQ(notas.size(), 3u);
    std::vector<QByteArray> nfes;
    for (const auto& n : notas) {
        // the layout asks for the signature: signed with the test certificate, as the component does
        const QByteArray assinada = xml::withoutDeclaration(
            xml::signElement(xml::declaration + n.nfe, QStringLiteral("infNFe"), peers::testClientCertificate().pair));
        nfes.push_back(assinada);
        try {
            xml::Schemas::validate(assinada, schema("nfe_v4.00.xsd"), QStringLiteral("NFe"));
        } catch (const xml::XmlError& e) {
            ADD_FAILURE() << n.chave.toStdString() << ": " << e.message().toStdString() << "\n" << n.nfe.toStdString();
        }
        EXPECT_FALSE(n.nfe.contains("EmailDestinatario")) << n.chave.toStdString();
    }
    EXPECT_EQ(notas[0].chave, QStringLiteral("50261211222333000181550010000010011200110012"));
    const QByteArray batch = fiscal::nfeBatch(QStringLiteral("1"), nfes);
    EXPECT_NO_THROW(xml::Schemas::validate(batch, schema("enviNFe_v4.00.xsd"), QStringLiteral("lote")));

    // the sale: its two items, their ICMS 00 and PIS/COFINS by rate, the IPI not taxed, the card payment
    const xml::Document doc = xml::Document::parse(notas[0].nfe, QStringLiteral("NFe"));
    const xml::Node inf = doc.root().child(QStringLiteral("infNFe"));
    EXPECT_EQ(inf.children(QStringLiteral("det")).size(), 2u);
    const xml::Node imposto = inf.child(QStringLiteral("det")).child(QStringLiteral("imposto"));
    EXPECT_EQ(imposto.child(QStringLiteral("ICMS")).firstChild().name(), QStringLiteral("ICMS00"));
    EXPECT_EQ(imposto.child(QStringLiteral("PIS")).firstChild().name(), QStringLiteral("PISAliq"));
    EXPECT_EQ(imposto.child(QStringLiteral("IPI")).child(QStringLiteral("IPINT")).findText(QStringLiteral("CST")),
              QStringLiteral("53"));
    EXPECT_EQ(inf.child(QStringLiteral("cobr")).children(QStringLiteral("dup")).size(), 2u);
    const xml::Node detPag = inf.child(QStringLiteral("pag")).child(QStringLiteral("detPag"));
    EXPECT_EQ(detPag.findText(QStringLiteral("tBand")), QStringLiteral("02"));
    EXPECT_FALSE(detPag.child(QStringLiteral("CNPJPag"))); // without its state the layout cannot carry it
    EXPECT_EQ(inf.child(QStringLiteral("infAdic")).child(QStringLiteral("obsCont")).attribute(QStringLiteral("xCampo")),
              QStringLiteral("Filial"));
    bool assunto = false;
    for (const auto& [nome, valor] : notas[0].configuracoes)
        assunto = assunto || (nome == QLatin1String("Assunto") && valor == QStringLiteral("NOTA FISCAL ELETRÔNICA : 1001"));
    EXPECT_TRUE(assunto);
}

} // namespace
