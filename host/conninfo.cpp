/*
 * Quotes values for libpq connection strings and rebuilds a connection string without its
 * password. The text is split by libpq's own parser, so key=value pairs and URIs are both
 * accepted.
 */
#include "host/conninfo.h"
#include <QStringList>
#include <libpq-fe.h>

QString conninfoValue(const QString& value)
{
    QString out = value;
    // Backslashes are doubled first; done second, this would also double the ones added in front
    // of the quotes.
    out.replace(u'\\', QStringLiteral("\\\\"));
    out.replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + out + u'\'';
}

QString withoutPassword(const QString& conninfo)
{
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.toUtf8().constData(), &error);
    if (!options) {
        PQfreemem(error);
        return {};
    }
    QStringList parts;
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (o->val && *o->val && qstrcmp(o->keyword, "password") != 0)
            parts << QString::fromUtf8(o->keyword) + u'=' + conninfoValue(QString::fromUtf8(o->val));
    PQconninfoFree(options);
    return parts.join(u' ');
}
