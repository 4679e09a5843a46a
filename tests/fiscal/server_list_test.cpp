#include "platform/fiscal/core/fiscal_error.h"
#include "platform/fiscal/core/server_list.h"
#include "platform/fiscal/cte/tspd_cte.h"
#include "tests/fiscal/fiscal_fixture.h"
#include "tests/sys/test_files.h"
#include <QFile>
#include <gtest/gtest.h>

namespace {

const char* const states[] = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                              "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};
const char* const services[] = {"CTeRecepcaoSincV4", "CTeConsultaV4", "CTeStatusServicoV4", "CTeRecepcaoEventoV4"};

// The shipped list: every state has an authoriser with the four services and the QR code in both
// environments, and a contingency server that is not run by its own authoriser and has the four services.
TEST(ShippedServerList, EveryStateHasItsServicesAndAContingencyServerOfAnotherAuthority)
{
    const fiscal::ServerList list =
        fiscal::ServerList::load(QStringLiteral(CTE_SOURCE_DIR "/platform/fiscal/cte/cte-servidores.ini"));
    for (const char* uf : states) {
        SCOPED_TRACE(uf);
        const QString authoriser = list.authoriser(QString::fromLatin1(uf));
        const QString svc = list.contingencyServer(QString::fromLatin1(uf));
        ASSERT_FALSE(authoriser.isEmpty());
        ASSERT_TRUE(svc == "SVC-RS" || svc == "SVC-SP") << svc.toStdString();
        // SVC-RS runs on the SVRS, SVC-SP at SEFAZ-SP: neither serves the states of its own authority
        if (svc == "SVC-RS")
            EXPECT_TRUE(authoriser != "SVRS" && QLatin1String(uf) != QLatin1String("RS")) << authoriser.toStdString();
        else
            EXPECT_NE(authoriser, "SP");
        for (int tpAmb : {1, 2}) {
            EXPECT_FALSE(list.qrCodeAddress(QString::fromLatin1(uf), tpAmb).isEmpty());
            for (const char* service : services) {
                for (const QString& server : {authoriser, svc}) {
                    QString url;
                    EXPECT_NO_THROW(url = list.address(server, tpAmb, QString::fromLatin1(service)))
                        << server.toStdString() << " " << service;
                    EXPECT_TRUE(url.startsWith("https://")) << url.toStdString();
                    EXPECT_EQ(url.contains("homologacao") || url.contains("//hcte."), tpAmb == 2) << url.toStdString();
                }
            }
        }
    }
}

// A state sent to the contingency server that does not serve it is refused before anything is sent.
TEST(ShippedServerList, TheComponentRefusesTheOtherContingencyServer)
{
    fiscaltest::ComponentSetup setup;
    QFile file(setup.path("servidores.ini"));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("[SVC]\r\nSP=SVC-RS\r\n");
    file.close();
    std::unique_ptr<fiscal::TspdCTe> cte = setup.newComponent();
    cte->setModoOperacao(fiscal::moSVCSP);
    try {
        cte->StatusDoServico();
        ADD_FAILURE() << "sent";
    } catch (const fiscal::FiscalError& e) {
        EXPECT_TRUE(e.message().contains("SP é atendida em contingência pela SVC-RS, não pela SVC-SP"))
            << e.message().toStdString();
    }
}

} // namespace
