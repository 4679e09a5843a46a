// A CTe through the component in process: TX2 text -> 4.00 XML -> signature -> schema check (CTe and
// modal), per document, timed beside one bare RSA-2048 signature (OpenSSL, SHA-1) with the same key in the
// same run, interleaved, since the machines are noisy. Prints both medians and their ratio.
// Run: build/bin/bench_fiscal_bench [documents]   (reads the published schemas in place)
#include "platform/fiscal/tspd_cte.h"
#include "platform/xml/signature.h"
#include "tests/fiscal/fiscal_fixture.h"
#include "tests/peers/a1_certificate.h"
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int documents = argc > 1 ? std::max(11, atoi(argv[1])) : 301;
    fiscaltest::ComponentSetup setup;
    fiscal::TspdCTe& cte = setup.cte();
    const xml::SigningKey& key = peers::testClientCertificate().pair;
    std::vector<QString> texts;
    for (int i = 0; i < documents; ++i)
        texts.push_back(fiscaltest::normalCte(1000 + i).text());

    // Warm-up: schemas parsed, certificate read, caches filled (once per process, as in use).
    cte.validarCTe(cte.AssinarCT(cte.GerarXMLporTX2(texts.front())).toUtf8());
    const QByteArray keyText = fiscaltest::normalCte().key().toUtf8();

    using clock = std::chrono::steady_clock;
    std::vector<double> perDocument, perSignature;
    for (int i = 0; i < documents; ++i) {
        auto t0 = clock::now();
        const QString signedXml = cte.AssinarCT(cte.GerarXMLporTX2(texts[size_t(i)]));
        cte.validarCTe(signedXml.toUtf8());
        auto t1 = clock::now();
        xml::rsaSha1(keyText + QByteArray::number(i), key);
        auto t2 = clock::now();
        perDocument.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        perSignature.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    const double doc = median(perDocument), sig = median(perSignature);
    std::printf("documents: %d\n", documents);
    std::printf("median per document (TX2 -> XML -> sign -> schema check): %.3f ms\n", doc);
    std::printf("median bare RSA-2048 signature, same key:                 %.3f ms\n", sig);
    std::printf("ratio: %.2f (goal <= 3)\n", doc / sig);
    return 0;
}
