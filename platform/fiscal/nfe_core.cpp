/*
 * Turns a service name and a message into one call to an authoriser, and builds the service status
 * query on top of that. The address depends on authoriser, tpAmb and service together, so the same
 * message can go to a different server by changing the authoriser alone. The reply is handed back
 * as text, its status not interpreted here.
 */
#include "platform/fiscal/nfe_core.h"
#include "platform/fiscal/authority_service.h"
#include "platform/fiscal/fiscal_error.h"
#include "platform/fiscal/nfe_tx2.h"
#include "platform/fiscal/server_list.h"
#include "platform/fiscal/xml_failure.h"
#include "platform/xml/schema.h"

namespace fiscal {

QByteArray NfeCore::callNfe(const QString& service, const QString& method, const QString& reply,
                            const QString& authoriser, const QByteArray& message)
{
    ServiceCall c;
    c.kind = QStringLiteral("nfe");
    c.service = service;
    c.method = method;
    c.replyElement = reply;
    c.url = servers().address(authoriser, tpAmb(), service);
    c.message = message;
    return callAuthority(c, config_, certificate());
}

QString NfeCore::statusAt(const QString& authoriser)
{
    // cUF comes from the component's UF, whichever authoriser is asked; an unknown UF stops here,
    // before any message exists.
    const QString code = ufCode(UF());
    if (code.isEmpty())
        throw FiscalError(QStringLiteral("UF do componente inválida: \"%1\"").arg(UF()));
    const QByteArray message = "<consStatServ xmlns=\"" + QByteArray(nfeNamespace) + "\" versao=\"4.00\"><tpAmb>"
                               + QByteArray::number(tpAmb()) + "</tpAmb><cUF>" + code.toLatin1()
                               + "</cUF><xServ>STATUS</xServ></consStatServ>";
    const QString schema = schemaFile(QStringLiteral("consStatServ_v4.00.xsd"));
    // Validation comes before the call, so a message that breaks the schema never reaches the
    // network.
    asFiscalError([&] {
        xml::Schemas::validate(message, schema, QStringLiteral("consulta do status do serviço"));
        return 0;
    });
    return QString::fromUtf8(callNfe(QStringLiteral("NFeStatusServico4"), QStringLiteral("nfeStatusServicoNF"),
                                     QStringLiteral("retConsStatServ"), authoriser, message));
}

} // namespace fiscal
