#include "platform/fiscal/mdfe/tspd_mdfe.h"
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/fiscal/core/server_list.h"
#include "platform/fiscal/core/xml_failure.h"
#include "platform/fiscal/mdfe/mdfe_tx2.h"
#include "platform/xml/document.h"
#include "platform/xml/schema.h"

namespace fiscal {

QString TspdMDFe::ConverterTx2ParaXml(const QString& tx2)
{
    const QByteArray mdfe = convertMdfeTx2(tx2, [this](const QString& cUF, const QString& tpAmb) {
        return servers().qrCodeAddress(ufSigla(cUF), tpAmb.toInt());
    });
    const QString main = schemaFile(QStringLiteral("mdfe_v3.00.xsd"));
    const QString road = schemaFile(QStringLiteral("mdfeModalRodoviario_v3.00.xsd"));
    asFiscalError([&] {
        const xml::Document doc = xml::Document::parse(withSignaturePlaceholder(mdfe), QStringLiteral("MDFe"));
        xml::Schemas::validate(doc, main, QStringLiteral("MDFe"));
        xml::Schemas::validateElement(doc.root().find(QStringLiteral("infModal")).firstChild(), road,
                                      QStringLiteral("modal rodoviário do MDFe"));
        return 0;
    });
    return QString::fromUtf8(mdfe);
}

} // namespace fiscal
