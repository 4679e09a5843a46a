// A CTe through the component in process: TX2 text -> 4.00 XML -> signature -> schema check (CTe and
// modal), per document, timed beside one bare RSA-2048 signature (OpenSSL, SHA-1) with the same key in the
// same run, interleaved, since the machines are noisy. Prints both medians, their ratio and each step's median.
// Then NFe batches: one 50-note TX2 batch converted, signed (each infNFe) and checked against
// enviNFe_v4.00.xsd, beside the same 50 notes as 50 one-note batches, interleaved; both medians and their ratio;
// and each one-note batch beside a bare signature made after it: both medians and their ratio. Then road
// MDFe, each of its own number: TX2 text -> 3.00 XML (checked) -> signature -> schema check, beside a bare
// signature, as the CTe.
// Run: build/bin/bench_fiscal_bench [documents [repetitions]]   (reads the published schemas in place)
#include "bench/bench_run.h"
#include "platform/fiscal/cte/tspd_cte.h"
#include "platform/fiscal/mdfe/tspd_mdfe.h"
#include "platform/fiscal/nfe/tspd_nfe.h"
#include "platform/xml/signature.h"
#include "tests/fiscal/fiscal_fixture.h"
#include "tests/fiscal/mdfe_manifesto.h"
#include "tests/fiscal/nfe_nota.h"
#include "tests/peers/a1_certificate.h"
#include "tests/support/reference_files.h"
#include "tests/sys/test_files.h"
#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Each text converted, signed and checked by the kind's steps, each document followed by a bare signature;
// prints the medians per document and per signature, their ratio and each step's median.
struct Steps {
    std::function<QString(const QString&)> convert, sign;
    std::function<void(const QByteArray&)> check;
};

void documentLine(const char* kind, const std::vector<QString>& texts, const Steps& steps, const QByteArray& keyText,
                  const xml::SigningKey& key)
{
    using clock = std::chrono::steady_clock;
    const auto ms = [](clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::vector<double> perDocument, perSignature, conversion, signing, check;
    for (size_t i = 0; i < texts.size(); ++i) {
        auto t0 = clock::now();
        const QString xmlText = steps.convert(texts[i]);
        auto t1 = clock::now();
        const QString signedXml = steps.sign(xmlText);
        auto t2 = clock::now();
        steps.check(signedXml.toUtf8());
        auto t3 = clock::now();
        xml::rsaSha1(keyText + QByteArray::number(qsizetype(i)), key);
        auto t4 = clock::now();
        perDocument.push_back(ms(t3 - t0));
        perSignature.push_back(ms(t4 - t3));
        conversion.push_back(ms(t1 - t0));
        signing.push_back(ms(t2 - t1));
        check.push_back(ms(t3 - t2));
    }
    const double doc = median(perDocument), sig = median(perSignature);
    std::printf("%s documents: %d\n", kind, int(texts.size()));
    std::printf("median per %s (TX2 -> XML -> sign -> schema check): %.3f ms\n", kind, doc);
    std::printf("median bare RSA-2048 signature, same key:             %.3f ms\n", sig);
    std::printf("ratio: %.2f (goal <= 1.5)\n", doc / sig);
    std::printf("steps (medians, x signature): TX2 -> XML %.3f ms (%.2f), signing %.3f ms (%.2f), check %.3f ms (%.2f)\n",
                median(conversion), median(conversion) / sig, median(signing), median(signing) / sig, median(check),
                median(check) / sig);
}

void nfeBatches(int repetitions, const xml::SigningKey& key)
{
    QTemporaryDir dir;
    tests::writeFile(dir.filePath("a1.pfx"), peers::pkcs12(peers::testClientCertificate(), QStringLiteral("bench")));
    tests::writeFile(dir.filePath("nfeConfig.ini"),
                     "[Componente]\r\nAmbiente=1\r\nDiretorioEsquemas=" + tests::nfeSchemaDir().toUtf8() + "\r\n");
    fiscal::TspdNFe nfe;
    nfe.LoadConfig(dir.filePath("nfeConfig.ini"));
    nfe.setCaminhoCertificado(dir.filePath("a1.pfx"));
    nfe.setSenhaCertificado(QStringLiteral("bench"));
    std::vector<fiscaltest::Nota> notas(50);
    std::vector<QString> umaCada;
    for (int i = 0; i < 50; ++i) {
        notas[size_t(i)].numero = 3000 + i;
        umaCada.push_back(fiscaltest::lote({notas[size_t(i)]}));
    }
    const QString cinquenta = fiscaltest::lote(notas);
    std::vector<QByteArray> dados; // what each bare signature signs
    for (const QString& t : umaCada)
        dados.push_back(t.toUtf8().left(64));
    const auto processar = [&](const QString& texto) {
        nfe.AssinarNota(nfe.ConverterLoteParaXml(texto, fiscal::lkTXTDataSet, QStringLiteral("pl_009o")));
    };
    processar(umaCada.front()); // warm-up: schemas parsed, certificate read

    using clock = std::chrono::steady_clock;
    const auto ms = [](clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::vector<double> lote, soma, nota, assinatura, conversao;
    for (int r = 0; r < repetitions; ++r) {
        auto t0 = clock::now();
        processar(cinquenta);
        lote.push_back(ms(clock::now() - t0));
        double total = 0;
        for (size_t i = 0; i < umaCada.size(); ++i) {
            const QString& t = umaCada[i];
            auto n0 = clock::now();
            const QString xmlLote = nfe.ConverterLoteParaXml(t, fiscal::lkTXTDataSet, QStringLiteral("pl_009o"));
            auto nc = clock::now();
            nfe.AssinarNota(xmlLote);
            auto n1 = clock::now();
            conversao.push_back(ms(nc - n0));
            xml::rsaSha1(dados[i], key);
            auto n2 = clock::now();
            total += ms(n1 - n0);
            nota.push_back(ms(n1 - n0));
            assinatura.push_back(ms(n2 - n1));
        }
        soma.push_back(total);
    }
    const double l = median(lote), s = median(soma), n = median(nota), a = median(assinatura);
    std::printf("NFe repetitions: %d\n", repetitions);
    std::printf("median one 50-note batch (TX2 -> XML -> 50 signatures -> enviNFe check): %.1f ms\n", l);
    std::printf("median 50 one-note batches, same notes:                                  %.1f ms\n", s);
    std::printf("ratio: %.2f (goal <= 1.1)\n", l / s);
    std::printf("median one-note batch (TX2 -> XML -> signature -> enviNFe check):        %.3f ms\n", n);
    std::printf("median bare RSA-2048 signature, same key:                                %.3f ms\n", a);
    std::printf("ratio: %.2f (goal <= 1.5)\n", n / a);
    std::printf("steps (medians, x signature): TX2 -> XML %.3f ms (%.2f), signing and check %.3f ms (%.2f)\n",
                median(conversao), median(conversao) / a, n - median(conversao), (n - median(conversao)) / a);
}

// The test manifest under another number (its key, code and check digit to match): each document of the run
// its own, as in use.
QString numberedManifest(int number)
{
    mdfeconvtest::Texto t = mdfeconvtest::manifesto();
    const QString nMDF = QString::number(number).rightJustified(9, u'0');
    const QString cMDF = QString::number(number).rightJustified(8, u'0');
    const QString key = fiscaltest::withCheckDigit(QStringLiteral("5026071122233300018158001") + nMDF + u'1' + cMDF);
    t.set(QStringLiteral("nMDF_10"), QString::number(number));
    t.set(QStringLiteral("cMDF_11"), cMDF);
    t.set(QStringLiteral("id_3"), QStringLiteral("MDFe") + key);
    t.set(QStringLiteral("cDV_12"), key.right(1));
    return t.text();
}

void mdfeLinha(int documents, const xml::SigningKey& key)
{
    QTemporaryDir dir;
    tests::writeFile(dir.filePath("a1.pfx"), peers::pkcs12(peers::testClientCertificate(), QStringLiteral("bench")));
    tests::writeFile(dir.filePath("servidores.ini"),
                     "[UF]\r\nMS=SVRS\r\n[SVRS.2]\r\nQRCode=https://qrcode.example/mdfe/qrCode\r\n");
    tests::writeFile(dir.filePath("mdfeConfig.ini"), "[Componente]\r\nAmbiente=1\r\nDiretorioEsquemas="
                                                        + tests::mdfeSchemaDir().toUtf8()
                                                        + "\r\nArquivoServidores=servidores.ini\r\n");
    fiscal::TspdMDFe mdfe;
    mdfe.LoadConfig(dir.filePath("mdfeConfig.ini"));
    mdfe.setCaminhoCertificado(dir.filePath("a1.pfx"));
    mdfe.setSenhaCertificado(QStringLiteral("bench"));
    std::vector<QString> textos;
    for (int i = 0; i < documents; ++i)
        textos.push_back(numberedManifest(2000 + i));
    // Warm-up: schemas parsed, certificate read.
    mdfe.validarMDFe(mdfe.AssinarMDFe(mdfe.ConverterTx2ParaXml(mdfeconvtest::manifesto().text())).toUtf8());
    // The conversion checks the unsigned manifest; the check of the signed one after it is the send's.
    documentLine("MDFe", textos,
                 {[&](const QString& t) { return mdfe.ConverterTx2ParaXml(t); },
                  [&](const QString& x) { return mdfe.AssinarMDFe(x); },
                  [&](const QByteArray& x) { mdfe.validarMDFe(x); }},
                 mdfeconvtest::chave().toUtf8(), key);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int documents = bench::size(argc, argv, 1, 301, 11);
    fiscaltest::ComponentSetup setup;
    fiscal::TspdCTe& cte = setup.cte();
    const xml::SigningKey& key = peers::testClientCertificate().pair;
    std::vector<QString> texts;
    for (int i = 0; i < documents; ++i)
        texts.push_back(fiscaltest::normalCte(1000 + i).text());

    // Warm-up: schemas parsed, certificate read, caches filled (once per process, as in use).
    cte.validarCTe(cte.AssinarCT(cte.GerarXMLporTX2(texts.front())).toUtf8());
    documentLine("CTe", texts,
                 {[&](const QString& t) { return cte.GerarXMLporTX2(t); }, [&](const QString& x) { return cte.AssinarCT(x); },
                  [&](const QByteArray& x) { cte.validarCTe(x); }},
                 fiscaltest::normalCte().key().toUtf8(), key);
    nfeBatches(bench::size(argc, argv, 2, 11, 3), key);
    mdfeLinha(documents, key);
    return 0;
}
