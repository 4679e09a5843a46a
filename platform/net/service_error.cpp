/*
 * Words the failure of a service call and trims what its message shows. The ServiceError
 * constructor passes the address through displayAddress and joins it to service and cause, but
 * takes the cause as given, so callers run withoutSecrets on outside text first.
 */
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
    // Text that QUrl can't split into scheme and host is cut by hand: "u:p@srv/cep?n=1" loses the
    // query, then everything up to the last "@", and leaves "srv/cep".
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
                           const Details& details)
    : std::runtime_error(composed(service, displayAddress(address), cause).toStdString())
    , kind_(kind)
    , service_(service)
    , address_(displayAddress(address))
    , cause_(cause)
    , details_(details)
{
    message_ = QString::fromStdString(what());
}

} // namespace net
