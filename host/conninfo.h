#pragma once
#include <QString>

// A value of a libpq connection string ("key=value"), quoted so that blanks, quotes and backslashes survive.
QString conninfoValue(const QString& value);

// The connection string (key=value pairs or a URI) as key=value pairs without its password: the module's
// parameter rows never carry a secret (libpq's password file and PGPASSWORD serve its own connections).
// Empty when the text is not a connection string.
QString withoutPassword(const QString& conninfo);
