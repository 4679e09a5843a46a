#include "platform/fiscal/authority_service.h"
#include "platform/fiscal/certificate.h"
#include "platform/fiscal/component_config.h"
#include "platform/fiscal/fiscal_error.h"
#include "tests/peers/a1_certificate.h"
#include "tests/peers/fake_tax_authority.h"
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

// Needles are kept masked, so that looking for a text never puts the text itself in memory.
constexpr char kMask = 0x5a;

// Three lines of the body of a PEM text, masked byte by byte.
std::vector<QByteArray> maskedLines(const QByteArray& pem)
{
    std::vector<QByteArray> lines;
    qsizetype start = 0;
    for (int n = 0; start < pem.size(); ++n) {
        qsizetype end = pem.indexOf('\n', start);
        if (end < 0)
            end = pem.size();
        if ((n == 2 || n == 8 || n == 16) && end - start == 64) {
            QByteArray masked(64, '\0');
            for (int j = 0; j < 64; ++j)
                masked[j] = char(pem.at(start + j) ^ kMask);
            lines.push_back(masked);
        }
        start = end + 1;
    }
    return lines;
}

// Looks for the (masked) lines in the process's writable memory, freed blocks included. Its buffers are made
// once, before the call, so that a search allocates nothing that could land on a freed copy and hide it.
class MemorySearch {
public:
    explicit MemorySearch(std::vector<QByteArray> masked)
        : masked_(std::move(masked))
        , maps_(1 << 20)
        , buffer_(1 << 20)
    {
    }

    bool finds()
    {
        const int mapsFd = open("/proc/self/maps", O_RDONLY);
        const int memFd = open("/proc/self/mem", O_RDONLY);
        if (mapsFd < 0 || memFd < 0)
            throw std::runtime_error("no /proc/self/maps or /proc/self/mem");
        std::size_t length = 0;
        for (ssize_t got; length < maps_.size() - 1 && (got = read(mapsFd, maps_.data() + length, maps_.size() - 1 - length)) > 0;)
            length += std::size_t(got);
        maps_[length] = '\0';
        close(mapsFd);
        bool found = false;
        for (char* line = maps_.data(); !found && line && *line;) {
            char* next = std::strchr(line, '\n');
            if (next)
                *next++ = '\0';
            char* rest = nullptr;
            const quint64 begin = std::strtoull(line, &rest, 16);
            const quint64 end = rest && *rest == '-' ? std::strtoull(rest + 1, &rest, 16) : 0;
            const bool writable = rest && rest[0] == ' ' && rest[1] == 'r' && rest[2] == 'w';
            if (writable && !std::strstr(line, "[vvar") && !std::strstr(line, "[vsyscall]"))
                found = search(memFd, begin, end);
            if (found) // where, for the failure's message
                std::snprintf(where_.data(), where_.size(), "%s", line);
            line = next;
        }
        close(memFd);
        std::memset(buffer_.data(), 0, buffer_.size()); // no copy of what was read stays behind
        std::memset(maps_.data(), 0, maps_.size());
        return found;
    }

    // The mapping of the last hit, as /proc/self/maps gives it.
    const char* where() const { return where_.data(); }

private:
    bool search(int memFd, quint64 begin, quint64 end)
    {
        constexpr std::size_t overlap = 64;
        for (quint64 at = begin; at < end; at += buffer_.size() - overlap) {
            const std::size_t want = std::size_t(std::min<quint64>(buffer_.size(), end - at));
            const ssize_t got = pread(memFd, buffer_.data(), want, off_t(at));
            if (got <= 0)
                return false;
            for (const QByteArray& needle : masked_) {
                const char first = char(needle.at(0) ^ kMask);
                const char* stop = buffer_.data() + got - needle.size();
                for (const char* p = buffer_.data();
                     p <= stop && (p = static_cast<const char*>(std::memchr(p, first, std::size_t(stop - p + 1))));
                     ++p) {
                    int j = 1;
                    while (j < needle.size() && char(p[j] ^ kMask) == needle.at(j))
                        ++j;
                    if (j == needle.size())
                        return true;
                }
            }
            if (std::size_t(got) < want)
                return false;
        }
        return false;
    }

    std::vector<QByteArray> masked_;
    std::vector<char> maps_, buffer_;
    std::array<char, 256> where_ {};
};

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
