#include "platform/db/connection.h"
#include "tests/support/test_database.h"
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

struct HostRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the built host with the arguments; extra holds environment variables (NAME=VALUE; NAME= removes one).
HostRun runHost(const QStringList& arguments, const QStringList& extra = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const QString& kv : extra) {
        if (kv.section(u'=', 1).isEmpty())
            env.remove(kv.section(u'=', 0, 0));
        else
            env.insert(kv.section(u'=', 0, 0), kv.section(u'=', 1));
    }
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(CTE_BINARY_DIR "/bin/cte-host"), arguments);
    HostRun r;
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("cte-host did not finish");
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// A user's data folder for the host's private demo cluster, stopped when the test ends.
struct PrivateDemoHome {
    PrivateDemoHome()
    {
        // The cluster of a root run belongs to the postgres account, which must reach the folder.
        QFile::setPermissions(home.path(), QFile::permissions(home.path()) | QFileDevice::ExeOther
                                               | QFileDevice::ReadOther | QFileDevice::ExeGroup
                                               | QFileDevice::ReadGroup);
    }
    ~PrivateDemoHome()
    {
        QProcess::execute(QStringLiteral(CTE_SOURCE_DIR "/database/cluster"), {QStringLiteral("stop"), folder});
    }
    // The cluster's own account: postgres for a root run, the user otherwise.
    QString conninfo() const
    {
        return QStringLiteral("host='%1' port=5432 dbname=cte_demo").arg(folder)
               + (geteuid() == 0 ? QStringLiteral(" user=postgres") : QString());
    }

    QTemporaryDir home;
    const QString folder = home.path() + QStringLiteral("/cte-module");
    const QStringList env{QStringLiteral("XDG_DATA_HOME=") + home.path(), QStringLiteral("PGHOST="),
                          QStringLiteral("PGPORT="), QStringLiteral("PGUSER=")};
};

TEST(Host, AnUnknownOptionOrAValueThatIsNotANumberIsAUsageError)
{
    for (const QStringList& args :
         {QStringList{QStringLiteral("--bogus")}, QStringList{QStringLiteral("--language"), QStringLiteral("two")},
          QStringList{QStringLiteral("--company"), QStringLiteral("1x")}}) {
        const HostRun r = runHost(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(u' ').toStdString() << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("cte-host: "))) << r.err.toStdString();
    }
}

TEST(Host, AConnectionThatFailsEndsWithTheServersMessage)
{
    const HostRun r = runHost({QStringLiteral("--connection"), QStringLiteral("host=/nonexistent/socket dbname=nada")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.indexOf(QStringLiteral("/nonexistent/socket")), -1) << r.err.toStdString();
}

TEST(Host, OpensTheRegisterAndSavesItsPicture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const bool modeless : {false, true}) {
        SCOPED_TRACE(modeless ? "modeless" : "modal");
        const QString png = dir.filePath(modeless ? QStringLiteral("modeless.png") : QStringLiteral("modal.png"));
        QStringList args{QStringLiteral("--connection"), tests::conninfo(),
                         QStringLiteral("--language"),   QStringLiteral("2"),
                         QStringLiteral("--screenshot"), png};
        if (modeless)
            args << QStringLiteral("--modeless");
        const HostRun r = runHost(args);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        QImage picture(png);
        ASSERT_FALSE(picture.isNull());
        EXPECT_GT(picture.width(), 100);
        EXPECT_GT(picture.height(), 100);
    }
}

TEST(Host, OpensTheImportLauncherForTheCompanyInsteadOfTheRegister)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString png = dir.filePath(QStringLiteral("importar.png"));
    const HostRun r = runHost({QStringLiteral("--connection"), tests::conninfo(), QStringLiteral("--importar-xml"),
                               QStringLiteral("--company"), QStringLiteral("2"), QStringLiteral("--screenshot"), png});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QImage picture(png);
    ASSERT_FALSE(picture.isNull());
    // The launcher's own size, far smaller than the register.
    EXPECT_EQ(picture.size(), QSize(540, 150));
}

// The default database: a private cluster in the user's data folder, made with the demo data on first use
// and reused afterwards.
TEST(Host, MakesTheLocalDemoDatabaseOnFirstUseAndKeepsItAfterwards)
{
    PrivateDemoHome demoHome;
    ASSERT_TRUE(demoHome.home.isValid());
    const QTemporaryDir& home = demoHome.home;
    const QStringList& env = demoHome.env;

    const HostRun first = runHost({QStringLiteral("--screenshot"), home.filePath(QStringLiteral("a.png"))}, env);
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    ASSERT_TRUE(QFile::exists(demoHome.folder + QStringLiteral("/data/PG_VERSION")));

    const QString conninfo = demoHome.conninfo();
    {
        db::Connection demo(conninfo);
        EXPECT_EQ(demo.exec(QStringLiteral("select razao_social from talmo_fis.empresa where codigo_empresa = 1"))
                      .value(0, 0),
                  QVariant(QStringLiteral("TRANSPORTES DEMONSTRACAO LTDA")));
        EXPECT_GT(demo.exec(QStringLiteral("select count(*) from talmo_fis.cte")).value(0, 0).toInt(), 0);
        demo.execScript(QStringLiteral("insert into talmo.parameters (name) values ('MARCA DO TESTE')"));
    }
    const HostRun second = runHost({QStringLiteral("--screenshot"), home.filePath(QStringLiteral("b.png"))}, env);
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    db::Connection demo(conninfo);
    EXPECT_EQ(demo.exec(QStringLiteral("select count(*) from talmo.parameters where name = 'MARCA DO TESTE'"))
                  .value(0, 0)
                  .toInt(),
              1);
}

// The private demo database is made once; its own CTe are moved to the day the host opens it, the ones
// the user made keep their dates.
TEST(Host, OpeningThePrivateDemoDatabaseMovesTheDemosOwnCteToToday)
{
    PrivateDemoHome demoHome;
    ASSERT_TRUE(demoHome.home.isValid());
    const QTemporaryDir& home = demoHome.home;
    const QStringList& env = demoHome.env;
    const HostRun first = runHost({QStringLiteral("--screenshot"), home.filePath(QStringLiteral("a.png"))}, env);
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();

    const QString conninfo = demoHome.conninfo();
    const QString demoDates = QStringLiteral(
        "select string_agg(concat_ws('/', id_cte, current_date - data_emissao::date, current_date - data_saida::date,"
        " current_date - data_autorizacao::date), ',' order by id_cte) from talmo_fis.cte where id_cte in"
        " (select id_cte from demonstracao.cte)");
    QString today;
    qint64 userCte = 0;
    {
        // Made three days ago: the demo's rows and one the user typed that day.
        db::Connection demo(conninfo);
        today = demo.exec(demoDates).value(0, 0).toString();
        ASSERT_TRUE(today.startsWith(QStringLiteral("1/0/0,"))) << today.toStdString();
        demo.execScript(QStringLiteral(
            "update talmo_fis.cte set data_emissao = data_emissao - interval '3 days', data_saida = data_saida - interval"
            " '3 days', data_autorizacao = data_autorizacao - interval '3 days';"
            "update talmo_fis.cte_carta_frete set data_emissao = data_emissao - interval '3 days'"));
        userCte =
            demo.exec(QStringLiteral(
                          "insert into talmo_fis.cte (id_cte, codigo_empresa, emitente_id_entidade, situacao, serie,"
                          " numero_documento, data_emissao) values (nextval('talmo_fis.sq_cte'), 1, 1, 'D', 1, 2001,"
                          " current_date - 3) returning id_cte"))
                .value(0, 0)
                .toLongLong();
        ASSERT_GT(userCte, 9);
    }
    const HostRun second = runHost({QStringLiteral("--screenshot"), home.filePath(QStringLiteral("b.png"))}, env);
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    db::Connection demo(conninfo);
    EXPECT_EQ(demo.exec(demoDates).value(0, 0).toString(), today);
    EXPECT_EQ(demo.exec(QStringLiteral("select current_date - data_emissao::date from talmo_fis.cte where id_cte = $1"),
                        {userCte})
                  .value(0, 0)
                  .toInt(),
              3);
    EXPECT_EQ(demo.exec(QStringLiteral("select current_date - data_emissao::date from talmo_fis.cte_carta_frete"))
                  .value(0, 0)
                  .toInt(),
              0);
}

} // namespace
