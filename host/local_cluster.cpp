/*
 * Brings up a private PostgreSQL server through the repository's scripts and hands back a
 * connection string for one database on it. open() starts the cluster, reads host, port and user
 * from the script's output into members, and uses them for the administrative connection, the
 * creation script's environment and the returned string. Both scripts go through run(), which
 * waits for the end and turns a failure into an exception.
 */
#include "host/local_cluster.h"
#include "host/conninfo.h"
#include "platform/db/connection.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <stdexcept>
#include <unistd.h>

LocalCluster::LocalCluster(const QString& folder, const QString& scripts)
    : folder_(folder)
    , scripts_(scripts)
{
}

QString LocalCluster::defaultFolder()
{
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("XDG_DATA_HOME"))
        return QStringLiteral("/var/lib/cte-module");
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/cte-module");
}

QString LocalCluster::findScripts()
{
    const QStringList candidates{QCoreApplication::applicationDirPath() + QStringLiteral("/../../database"),
                                 QStringLiteral(CTE_SOURCE_DIR "/database")};
    // A folder counts only when both scripts in it are executable.
    for (const QString& dir : candidates)
        if (QFileInfo(dir + QStringLiteral("/cluster")).isExecutable()
            && QFileInfo(dir + QStringLiteral("/create-db")).isExecutable())
            return QDir(dir).canonicalPath();
    return {};
}

QString LocalCluster::run(const QStringList& command, const QStringList& environment) const
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the first '=' splits an entry, so a value may hold more of them: "PGHOST=/a=b" sets
    // PGHOST to "/a=b".
    for (const QString& kv : environment)
        env.insert(kv.section(u'=', 0, 0), kv.section(u'=', 1));
    p.setProcessEnvironment(env);
    p.start(command.first(), command.mid(1));
    // There is no time limit, as making a database can take long. A program that could not be
    // started lands here too; it wrote nothing to stderr, so errorString() gives the reason.
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        throw std::runtime_error(QStringLiteral("%1 failed: %2")
                                     .arg(QFileInfo(command.first()).fileName(), err.isEmpty() ? p.errorString() : err)
                                     .toStdString());
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

QString LocalCluster::open(const QString& database)
{
    if (scripts_.isEmpty())
        throw std::runtime_error("the database scripts (database/cluster, database/create-db) were not found");
    if (!QDir().mkpath(folder_))
        throw std::runtime_error(QStringLiteral("cannot make the folder %1").arg(folder_).toStdString());

    // "export PGHOST='…' PGPORT=5432 PGUSER='…'"
    const QString out = run({scripts_ + QStringLiteral("/cluster"), QStringLiteral("start"), folder_}, {});
    // A quoted value fills group 2 and a bare one group 3: "PGHOST='/tmp/x' PGPORT=5432" gives
    // /tmp/x and 5432.
    static const QRegularExpression var(QStringLiteral("(PGHOST|PGPORT|PGUSER)=(?:'([^']*)'|(\\S+))"));
    for (auto it = var.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        const QString value = m.captured(2).isEmpty() ? m.captured(3) : m.captured(2);
        if (m.captured(1) == QLatin1String("PGHOST"))
            host_ = value;
        else if (m.captured(1) == QLatin1String("PGPORT"))
            port_ = value;
        else
            user_ = value;
    }
    if (host_.isEmpty())
        throw std::runtime_error("database/cluster did not tell where the server listens");
    const QString server =
        QStringLiteral("host=%1 port=%2 user=%3").arg(conninfoValue(host_), conninfoValue(port_), conninfoValue(user_));

    // PostgreSQL cannot rename a database from a session connected to it, so the check and the
    // rename run from the postgres database.
    db::Connection admin(server + QStringLiteral(" dbname=postgres"));
    if (admin.exec(QStringLiteral("select 1 from pg_database where datname = $1"), {database}).rowCount() == 0) {
        // Made under another name and renamed when complete, so that an interrupted first run is made again.
        const QString building = database + QStringLiteral("_em_criacao");
        run({scripts_ + QStringLiteral("/create-db"), building, QStringLiteral("--demo")},
            {QStringLiteral("PGHOST=") + host_, QStringLiteral("PGPORT=") + port_, QStringLiteral("PGUSER=") + user_});
        admin.execScript(QStringLiteral("ALTER DATABASE \"%1\" RENAME TO \"%2\"").arg(building, database));
    }
    const QString conninfo = server + QStringLiteral(" dbname=") + conninfoValue(database);
    // The demo's own CTe are dated on the day the database was made: they move to today.
    db::Connection demo(conninfo);
    // to_regprocedure() gives NULL for a procedure that does not exist and count() skips NULL, so
    // a database without it yields 0 and is left as it is instead of raising an error.
    if (demo.exec(QStringLiteral("select count(to_regprocedure('demonstracao.mover_para_hoje()'))")).value(0, 0).toInt()
        == 1)
        demo.execScript(QStringLiteral("CALL demonstracao.mover_para_hoje()"));
    return conninfo;
}
