#pragma once
#include "platform/fiscal/fiscal_component.h"
#include <QByteArray>
#include <QString>

namespace fiscal {

// What the NFe (model 55) and NFCe (model 65) components share: the folder of the authorised files, the
// 4.00 web-service call and the service status of the component's UF.
class NfeCore : public FiscalComponent {
public:
    // Folder of the authorised files (key + "-nfe.xml", key + "-caneve.xml" …).
    QString DiretorioXmlDestinatario() const { return config_.diretorioXml; }
    void setDiretorioXmlDestinatario(const QString& dir) { config_.diretorioXml = dir; }

protected:
    // One call of an NFe 4.00 service (nfeDadosMsg of its WSDL namespace) at an authoriser of the server list.
    QByteArray callNfe(const QString& service, const QString& method, const QString& reply,
                       const QString& authoriser, const QByteArray& message);
    // consStatServ 4.00 of the component's UF, checked against its schema, sent to NFeStatusServico4 of the
    // authoriser; the authority's retConsStatServ.
    QString statusAt(const QString& authoriser);
};

} // namespace fiscal
