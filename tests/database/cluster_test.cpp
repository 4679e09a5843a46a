#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kCluster = QStringLiteral(CTE_SOURCE_DIR "/database/cluster");

// Access bits of a path (the socket itself, not what it points at).
int mode(const QString& path)
{
    struct stat st { };
    if (lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// Runs psql against the cluster in folder as an unprivileged account; its exit status and error text.
int connectAsNobody(const QString& folder, const QString& user, QString& error)
{
    QProcess p;
    p.start(QStringLiteral("runuser"),
            {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"), QStringLiteral("psql"),
             QStringLiteral("-X"), QStringLiteral("-h"), folder, QStringLiteral("-U"), user, QStringLiteral("-d"),
             QStringLiteral("postgres"), QStringLiteral("-c"), QStringLiteral("select 1")});
    if (!p.waitForFinished(60000))
        return -1;
    error = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitCode();
}

// What the folder's owner sees: socket and folder closed to every other account; as root, an unprivileged
// account fails to connect.
void expectClosedToOthers(const QString& folder)
{
    EXPECT_EQ(mode(folder + QStringLiteral("/.s.PGSQL.5432")) & 0077, 0) << std::oct << mode(folder + "/.s.PGSQL.5432");
    EXPECT_EQ(mode(folder) & 0077, 0) << std::oct << mode(folder);
    if (geteuid() != 0)
        return;
    QString error;
    EXPECT_NE(connectAsNobody(folder, QStringLiteral("postgres"), error), 0);
    EXPECT_TRUE(error.contains(QStringLiteral("Permission denied"))) << error.toStdString();
}

// Runs a program, its output dropped; its exit status.
int run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, arguments);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

struct Stop {
    QString folder;
    ~Stop() { run(kCluster, {QStringLiteral("stop"), folder}); }
};

} // namespace

// The cluster the tests run on was started by the script.
TEST(Cluster, OnlyTheClustersOwnerReachesItsSocket)
{
    const QString folder = qEnvironmentVariable("PGHOST");
    ASSERT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
    expectClosedToOthers(folder);
}

// A cluster made before the socket was closed: open socket and folder, running. Its next start closes both.
TEST(Cluster, AClusterMadeBeforeIsClosedToOthersAtItsNextStart)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // The cluster of a root run belongs to the postgres account, which must pass through the parent.
    QFile::setPermissions(tmp.path(), QFile::permissions(tmp.path()) | QFileDevice::ExeOther | QFileDevice::ExeGroup);
    const QString folder = tmp.filePath(QStringLiteral("antigo"));
    ASSERT_TRUE(QDir().mkpath(folder));
    Stop stop{folder};
    ASSERT_EQ(run(kCluster, {QStringLiteral("start"), folder}), 0);
    ASSERT_EQ(run(kCluster, {QStringLiteral("stop"), folder}), 0);

    // As the script made clusters before: no socket setting, a folder everyone may enter.
    const QString conf = folder + QStringLiteral("/data/postgresql.conf");
    QFile f(conf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    f.close();
    lines.removeIf([](const QString& l) { return l.startsWith(QStringLiteral("unix_socket_permissions")); });
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(lines.join(QLatin1Char('\n')).toUtf8());
    f.close();
    ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0755), 0);
    QStringList pgctl{QStringLiteral("/usr/lib/postgresql/15/bin/pg_ctl"),
                      QStringLiteral("-D"),
                      folder + "/data",
                      QStringLiteral("-l"),
                      folder + "/server.log",
                      QStringLiteral("-w"),
                      QStringLiteral("start")};
    if (geteuid() == 0)
        pgctl = QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--")} + pgctl;
    ASSERT_EQ(run(geteuid() == 0 ? QStringLiteral("runuser") : pgctl.takeFirst(), pgctl), 0);
    ASSERT_NE(mode(folder + QStringLiteral("/.s.PGSQL.5432")) & 0077, 0); // open, as before

    ASSERT_EQ(run(kCluster, {QStringLiteral("start"), folder}), 0);
    expectClosedToOthers(folder);
}

namespace {

// psql as the caller against the cluster in folder, with a password; its exit status.
int connectWithPassword(const QString& folder, const QString& user, const QString& password)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), password);
    env.remove(QStringLiteral("PGPASSFILE"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("psql"),
            {QStringLiteral("-X"), QStringLiteral("-w"), QStringLiteral("-h"), folder, QStringLiteral("-U"), user,
             QStringLiteral("-d"), QStringLiteral("postgres"), QStringLiteral("-c"), QStringLiteral("select 1")});
    if (!p.waitForFinished(60000))
        return -1;
    return p.exitCode();
}

int ownerSql(const QString& folder, const QString& sql)
{
    const QString owner = geteuid() == 0 ? QStringLiteral("postgres") : qEnvironmentVariable("USER");
    return run(QStringLiteral("psql"),
               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"), folder, QStringLiteral("-U"), owner,
                QStringLiteral("-d"), QStringLiteral("postgres"), QStringLiteral("-v"),
                QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-c"), sql});
}

} // namespace

// A running cluster whose pg_hba trusts everyone, as earlier clusters did: its next start asks passwords.
TEST(Cluster, AnOldTrustingClusterAsksPasswordsAfterItsNextStart)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QFile::setPermissions(tmp.path(), QFile::permissions(tmp.path()) | QFileDevice::ExeOther | QFileDevice::ExeGroup);
    const QString folder = tmp.filePath(QStringLiteral("confia"));
    ASSERT_TRUE(QDir().mkpath(folder));
    Stop stop{folder};
    ASSERT_EQ(run(kCluster, {QStringLiteral("start"), folder}), 0);
    ASSERT_EQ(ownerSql(folder, QStringLiteral("CREATE ROLE cluster_senha LOGIN PASSWORD 'Certa'")), 0);
    EXPECT_EQ(connectWithPassword(folder, QStringLiteral("cluster_senha"), QStringLiteral("Certa")), 0);
    EXPECT_NE(connectWithPassword(folder, QStringLiteral("cluster_senha"), QStringLiteral("errada")), 0);

    QFile hba(folder + QStringLiteral("/data/pg_hba.conf"));
    ASSERT_TRUE(hba.open(QIODevice::WriteOnly | QIODevice::Truncate));
    hba.write("local all all trust\n");
    hba.close();
    ASSERT_EQ(ownerSql(folder, QStringLiteral("SELECT pg_reload_conf()")), 0);
    // The server reloads on its signal: wait for it.
    const auto wrongAccepted = [&] {
        return connectWithPassword(folder, QStringLiteral("cluster_senha"), QStringLiteral("errada")) == 0;
    };
    bool trusted = false;
    for (int i = 0; i < 50 && !(trusted = wrongAccepted()); ++i)
        QThread::msleep(100);
    ASSERT_TRUE(trusted);

    ASSERT_EQ(run(kCluster, {QStringLiteral("start"), folder}), 0);
    for (int i = 0; i < 50 && wrongAccepted(); ++i)
        QThread::msleep(100);
    EXPECT_FALSE(wrongAccepted());
    EXPECT_EQ(connectWithPassword(folder, QStringLiteral("cluster_senha"), QStringLiteral("Certa")), 0);
}
