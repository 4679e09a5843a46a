/*
 * Answers questions about the host, the environment and the standard folders through static calls
 * that keep no state, mostly by asking Qt. The temporary folder is the exception: it is created
 * and checked with POSIX calls on each request.
 */
#include "platform/sys/machine.h"
#include "platform/sys/system_error.h"
#include <QCoreApplication>
#include <QDir>
#include <QSysInfo>
#include <QtGlobal>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

QString Machine::hostName() { return QSysInfo::machineHostName(); }

QString Machine::environment(const QString& name) { return qEnvironmentVariable(name.toLocal8Bit().constData()); }

QString Machine::userTempFolder()
{
    const QString folder = QDir::tempPath() + QStringLiteral("/cte-%1").arg(getuid());
    const QByteArray path = QFile::encodeName(folder);
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        throw SystemError(QStringLiteral("cannot create the temporary folder %1: %2")
                              .arg(folder, QString::fromLocal8Bit(strerror(errno))));
    struct stat st { };
    // An existing entry was accepted above, so its kind and owner are checked here. lstat does not
    // follow a symbolic link, which therefore fails the directory test.
    if (lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        throw SystemError(QStringLiteral("the temporary folder %1 is not this user's own folder").arg(folder));
    // A folder from an earlier run may have a wider mode such as 0755.
    if ((st.st_mode & 0777) != 0700 && chmod(path.constData(), 0700) != 0)
        throw SystemError(QStringLiteral("cannot restrict the temporary folder %1").arg(folder));
    return folder + QLatin1Char('/');
}

QString Machine::executableFolder() { return QCoreApplication::applicationDirPath(); }

QString Machine::commonDataFolder()
{
    const QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    for (const QString& dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // Relative entries are skipped: "data:/opt/share/" gives "/opt/share".
        if (QDir::isAbsolutePath(dir))
            return QDir::cleanPath(dir);
    }
    return QStringLiteral("/usr/local/share");
}

} // namespace sys
