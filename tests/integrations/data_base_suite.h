#pragma once
// A suite whose tests run on the module's database "Data_Base", bound to one connection of the test database
// for the whole suite; its parameters name the test database too, for the integrations' own connections.
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "tests/support/test_database.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace integrationstest {

class DataBaseSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        connection_ = new db::Connection(tests::conninfo());
        database_ = new db::Database(QStringLiteral("Data_Base"));
        database_->setParams({QStringLiteral("SERVER NAME=") + tests::conninfo(), QStringLiteral("USER NAME="),
                              QStringLiteral("PASSWORD="), QStringLiteral("DEFAULT COMPANY=1")});
        database_->bindHandle(connection_);
    }
    static void TearDownTestSuite()
    {
        delete database_;
        database_ = nullptr;
        delete connection_;
        connection_ = nullptr;
    }

    static inline db::Connection* connection_ = nullptr;
    static inline db::Database* database_ = nullptr;
};

// Runs a demo file (database/demo/…) on the test database unless the probe query already counts its rows.
inline void carregarDemo(const char* arquivo, const QString& sondagem)
{
    if (tests::queryValue(sondagem) != QLatin1String("0"))
        return;
    QFile demo(QStringLiteral(CTE_SOURCE_DIR "/database/demo/") + QLatin1String(arquivo));
    ASSERT_TRUE(demo.open(QIODevice::ReadOnly)) << arquivo;
    tests::execSql(QString::fromUtf8(demo.readAll()));
}

// The installation's settings file of one test: [Integrations] with short time-outs and what the test adds;
// the file named before is named again when the test ends.
class AjustesInstalacao {
public:
    AjustesInstalacao() : anterior_(qgetenv("CTE_INSTALLATION_SETTINGS")) {}
    ~AjustesInstalacao() { qputenv("CTE_INSTALLATION_SETTINGS", anterior_); }
    void escrever(const QByteArray& mais = {})
    {
        const QString ini = pasta_.filePath(QStringLiteral("installation.ini"));
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[Integrations]\nConnectTimeout=2\nReplyTimeout=1\n" + mais);
        f.close();
        qputenv("CTE_INSTALLATION_SETTINGS", ini.toLocal8Bit());
    }
    QString caminho(const QString& nome) const { return pasta_.filePath(nome); }

private:
    QTemporaryDir pasta_;
    QByteArray anterior_;
};

} // namespace integrationstest
