#pragma once
// The web-service tests: the slip tests' demo database, the fake PlugBoleto service on 127.0.0.1 over TLS with
// a test CA, and the installation's [PlugBoleto] section pointing at it (a settings file of the test's own).
#include "finance/slips/plugboleto/servicos_plug_boleto.h"
#include "platform/db/query.h"
#include "tests/finance/slips/impressao_boleto_fixture.h"
#include "tests/peers/fake_plugboleto.h"
#include "tests/peers/test_ca.h"
#include <QTemporaryDir>
#include <memory>

class PlugBoletoTest : public ImpressaoBoletoTest {
protected:
    static constexpr const char* kCnpjSh = "11222333000181";
    static constexpr const char* kToken = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";

    void SetUp() override
    {
        ImpressaoBoletoTest::SetUp();
        oldSettings_ = qgetenv("CTE_INSTALLATION_SETTINGS");
        ca_.writeCertificate(pasta_.filePath(QStringLiteral("ca.pem")));
        fake = std::make_unique<peers::FakePlugBoleto>(QString::fromLatin1(kCnpjSh), QString::fromLatin1(kToken), &ca_);
        fake->addConta(QStringLiteral("341"), QStringLiteral("53678"));
        escreverAjustes();
    }
    void TearDown() override
    {
        fake.reset();
        qputenv("CTE_INSTALLATION_SETTINGS", oldSettings_);
        ImpressaoBoletoTest::TearDown();
    }

    // [PlugBoleto] at the fake (both environments on it), with the lines given added.
    void escreverAjustes(const QString& extra = {})
    {
        const QString caminho = pasta_.filePath(QStringLiteral("installation.ini"));
        QFile f(caminho);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(QStringLiteral("[PlugBoleto]\nHostProducao=%1\nHostHomologacao=%1\nHostImpressaoProducao=%2\n"
                                   "HostImpressaoHomologacao=%2\nCaFile=ca.pem\nCnpjSoftwareHouse=%3\n"
                                   "TokenSoftwareHouse=%4\nCnpjCedentePadrao=99888777000166\nReplyTimeout=5\n%5")
                        .arg(fake->host(), fake->hostImpressao(), QLatin1String(kCnpjSh), QLatin1String(kToken), extra)
                        .toUtf8());
        f.close();
        qputenv("CTE_INSTALLATION_SETTINGS", caminho.toLocal8Bit());
    }

    // A query over a SELECT, opened.
    std::unique_ptr<db::Query> consulta(const QString& sql)
    {
        auto q = std::make_unique<db::Query>();
        q->setSql(sql);
        q->open();
        return q;
    }

    std::unique_ptr<peers::FakePlugBoleto> fake;

private:
    peers::TestCa ca_;
    QTemporaryDir pasta_;
    QByteArray oldSettings_;
};
