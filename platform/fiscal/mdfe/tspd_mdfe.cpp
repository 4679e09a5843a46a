/*
 * Converts TX2 text into an unsigned manifest, checks manifests against the schemas and signs
 * them. The conversion is checked with a placeholder signature, and validarMDFe keeps the form it
 * found valid in conferido_. When the same manifest comes back signed, it reduces to that same
 * form and passes without being read again. Signing is a separate step on the text the conversion
 * returned.
 */
#include "platform/fiscal/mdfe/tspd_mdfe.h"
#include "platform/fiscal/core/certificate.h"
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/fiscal/core/server_list.h"
#include "platform/fiscal/core/xml_failure.h"
#include "platform/fiscal/mdfe/mdfe_tx2.h"
#include "platform/xml/document.h"
#include "platform/xml/schema.h"
#include "platform/xml/signature.h"

namespace fiscal {

QString TspdMDFe::ConverterTx2ParaXml(const QString& tx2)
{
    QString tpEmis;
    const QByteArray mdfe = convertMdfeTx2(
        tx2,
        [this](const QString& cUF, const QString& tpAmb) { return servers().qrCodeAddress(ufSigla(cUF), tpAmb.toInt()); },
        &tpEmis);
    validarMDFe(withSignaturePlaceholder(mdfe));
    const QString esperado = ModoOperacao() == moContingencia ? QStringLiteral("2") : QStringLiteral("1");
    // Runs after the schema check. In contingency mode "2" is expected, so a manifest carrying "1"
    // is refused here and no XML is returned.
    if (tpEmis.trimmed() != esperado)
        throw FiscalError(QStringLiteral("O MDFe tem tpEmis %1 e o componente está no modo %2 (tpEmis %3)")
                              .arg(tpEmis, ModoOperacao() == moContingencia ? QStringLiteral("Contingência")
                                                                            : QStringLiteral("Normal"),
                                   esperado));
    return QString::fromUtf8(mdfe);
}

void TspdMDFe::validarMDFe(const QByteArray& mdfe)
{
    const QString main = schemaFile(QStringLiteral("mdfe_v3.00.xsd"));
    const QString road = schemaFile(QStringLiteral("mdfeModalRodoviario_v3.00.xsd"));
    // A signed manifest passes exactly when its placeholder form does (signatureAsPlaceholder): the manifest
    // last found valid is not read again when it comes back signed.
    const QByteArray form = signatureAsPlaceholder(mdfe);
    const QByteArray& checked = form.isEmpty() ? mdfe : form;
    // The schema paths are part of the match, so a change of schema files forces a fresh check. An
    // empty texto means nothing has been found valid yet.
    if (!conferido_.texto.isEmpty() && conferido_.texto == checked && conferido_.esquema == main
        && conferido_.modal == road)
        return;
    // Read once as it is checked; a manifest that fails is read into a tree to tell why.
    const auto roadPart = [&road](const QString&) { return road; };
    // The quick pass only says yes or no; on a no, the slower checks below throw with the reason.
    if (!asFiscalError([&] { return xml::Schemas::passWithPart(mdfe, main, QStringLiteral("infModal"), roadPart); })) {
        asFiscalError([&] {
            const xml::Document doc = xml::Document::parse(mdfe, QStringLiteral("MDFe"));
            xml::Schemas::validate(doc, main, QStringLiteral("MDFe"));
            xml::Schemas::validateElement(doc.root().find(QStringLiteral("infModal")).firstChild(), road,
                                          QStringLiteral("modal rodoviário do MDFe"));
            return 0;
        });
    }
    // Reached only when nothing above threw, so a failed manifest leaves the earlier entry in
    // place.
    conferido_ = {checked, main, road};
}

QString TspdMDFe::AssinarMDFe(const QString& xmlText)
{
    const xml::SigningKey& key = certificate().key();
    return QString::fromUtf8(
        asFiscalError([&] { return xml::signElement(xmlText.toUtf8(), QStringLiteral("infMDFe"), key); }));
}

} // namespace fiscal
