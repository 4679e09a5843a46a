#include "platform/net/service_error.h"
#include <QUrl>

namespace net {
namespace {

QString composed(const QString& service, const QString& address, const QString& cause)
{
    QString text = service;
    if (!address.isEmpty())
        text += QStringLiteral(" (%1)").arg(address);
    return text + QStringLiteral(": ") + cause;
}

} // namespace

QString displayAddress(const QString& url)
{
    const QUrl u(url);
    if (!u.isValid() || u.scheme().isEmpty() || u.host().isEmpty())
        return url.section(u'?', 0, 0).section(u'#', 0, 0).section(u'@', -1);
    return u.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

QString withoutSecrets(QString text, const QStringList& secrets)
{
    for (const QString& secret : secrets)
        if (!secret.isEmpty())
            text.replace(secret, QStringLiteral("***"));
    return text;
}

ServiceError::ServiceError(Kind kind, const QString& service, const QString& address, const QString& cause,
                           const QStringList& secrets, const Details& details)
    : std::runtime_error(
          withoutSecrets(composed(service, withoutSecrets(displayAddress(address), secrets), cause), secrets)
              .toStdString())
    , kind_(kind)
    , service_(service)
    , address_(withoutSecrets(displayAddress(address), secrets))
    , cause_(withoutSecrets(cause, secrets))
    , details_{details.httpStatus, withoutSecrets(details.faultCode, secrets), withoutSecrets(details.faultText, secrets)}
{
    message_ = QString::fromStdString(what());
}

} // namespace net
