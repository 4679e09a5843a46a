#include "platform/fiscal/core/authority_service.h"
#include "platform/fiscal/core/certificate.h"
#include "platform/fiscal/core/component_config.h"
#include "platform/fiscal/core/fiscal_error.h"
#include "tests/peers/a1_certificate.h"
#include "tests/peers/fake_tax_authority.h"
#include "tests/fiscal/key_memory.h"
#include "tests/sys/test_files.h"
#include <QTemporaryDir>
#include <array>
#include <cstdio>
#include <iostream>
#include <optional>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace {

using Fake = peers::FakeTaxAuthority;
using tests::kMask;
using tests::maskedLines;
using tests::MemorySearch;

struct WayOut {
    const char* name;
    std::function<void(Fake&)> script;
    const char* url; // empty: the fake's status service
    const char* replyElement;
    bool answers;
};

void PrintTo(const WayOut& w, std::ostream* os) { *os << w.name; }

class KeyOfACall : public ::testing::TestWithParam<WayOut> { };

// The private key exported as text for the TLS layer is in memory nowhere once the call is over, whichever way
// it ends: no copy left, live or freed, in the caller, the SOAP client or libcurl.
TEST_P(KeyOfACall, ItsTextIsGoneFromMemoryOnEveryWayOut)
{
    QTemporaryDir dir;
    const QString p12 = dir.filePath("a1.pfx");
    // A fresh key, exported once as text and wiped; its lines are what the search looks for. The search has to
    // start from a memory without them: a key whose text is seen before the call is replaced by another (up to
    // three), each sighting named, so that a stray copy shows where it was without judging the call by it.
    std::optional<fiscal::Certificate> loaded;
    std::vector<QByteArray> lines;
    for (int attempt = 0; attempt < 3 && !loaded; ++attempt) {
        tests::writeFile(p12, peers::pkcs12(peers::freshClientCertificate(), QStringLiteral("senha")));
        fiscal::Certificate candidate = fiscal::Certificate::load(p12, QStringLiteral("senha"));
        {
            QByteArray pem = candidate.privateKeyPem();
            lines = maskedLines(pem);
            pem.fill('\0');
        }
        ASSERT_EQ(lines.size(), 3u);
        MemorySearch before(lines);
        if (!before.finds())
            loaded = std::move(candidate);
        else
            std::cerr << "key text seen before the call, in " << before.where() << "\n";
    }
    ASSERT_TRUE(loaded) << "every fresh key's text was in memory before the call";
    const fiscal::Certificate& certificate = *loaded;
    {
        // the search sees a text on the heap, in a block in use and in the same block freed
        QByteArray sentinel(64, '\0');
        for (int j = 0; j < 64; ++j)
            sentinel[j] = char(('A' + (j * 7 + GetParam().name[0]) % 26) ^ kMask);
        MemorySearch control({sentinel});
        char* planted = static_cast<char*>(std::malloc(2000));
        for (int j = 0; j < 64; ++j)
            planted[100 + j] = char(sentinel.at(j) ^ kMask);
        EXPECT_TRUE(control.finds());
        std::free(planted);
        EXPECT_TRUE(control.finds());
    }
    MemorySearch search(lines);

    Fake fake;
    GetParam().script(fake);
    fiscal::ComponentConfig config;
    config.arquivoCertificadosAC = tests::writeFile(dir.filePath("ca.pem"), peers::testAuthority().certificatePem);
    config.tempoLimiteConexao = 2;
    config.tempoLimiteResposta = 2;
    fiscal::ServiceCall call;
    call.service = QStringLiteral("CTeStatusServicoV4");
    call.method = QStringLiteral("cteStatusServicoCT");
    call.replyElement = QString::fromLatin1(GetParam().replyElement);
    call.url = *GetParam().url ? QString::fromLatin1(GetParam().url)
                               : fake.baseUrl() + QStringLiteral("/SP-2/CTeStatusServicoV4.asmx");
    call.message = "<consStatServCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                   "<xServ>STATUS</xServ><cUF>35</cUF></consStatServCTe>";
    bool answered = false;
    try {
        answered = fiscal::callAuthority(call, config, certificate).contains("<cStat>107</cStat>");
    } catch (const fiscal::FiscalError&) {
    }
    EXPECT_EQ(answered, GetParam().answers);
    EXPECT_FALSE(search.finds());
}

const WayOut waysOut[] = {
    {"answer", [](Fake&) {}, "", "retConsStatServCTe", true},
    {"HTTP500", [](Fake& f) { f.setMisbehaviour(Fake::Misbehaviour::Http500); }, "", "retConsStatServCTe", false},
    {"NoServer", [](Fake&) {}, "https://127.0.0.1:9/SP-2/CTeStatusServicoV4.asmx", "retConsStatServCTe", false},
    {"ReplyWithoutItsElement", [](Fake&) {}, "", "retCTe", false},
};

INSTANTIATE_TEST_SUITE_P(Exits, KeyOfACall, ::testing::ValuesIn(waysOut),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
