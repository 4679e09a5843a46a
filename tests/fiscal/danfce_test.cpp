/*
 * Cuts two coupons out of the demo SQL, signs them anew and passes the resulting nfeProc to the
 * export, drawing and print calls of one TspdNFCe. No authorisation takes place: the protocol
 * comes with the demo data, and the cases that need another state edit the XML as text, by
 * removing the protocol, changing a tag or adding a cancellation. The export tests read the PDF
 * back, while others look at the drawn document or its image. The print test swaps in a shell
 * script and a fixed list of printers, both process-wide, and the fixture puts them back after
 * each test.
 */
#define ZX_USE_UTF8
// The DANFCE of the demo NFCe (signed again here with the test A1): the PDF's text read back, the QR code decoded
// from the rendered roll, the template names the managers pass, the refusals and the print through the print
// command.
#include "platform/fiscal/core/certificate.h"
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/fiscal/print/fiscal_print.h"
#include "platform/fiscal/core/stored_files.h"
#include "platform/fiscal/nfe/tspd_nfce.h"
#include "platform/report/document.h"
#include "platform/report/document_output.h"
#include "platform/sys/desktop.h"
#include "platform/sys/printers.h"
#include "platform/xml/document.h"
#include "platform/xml/element.h"
#include "platform/xml/schema.h"
#include "platform/xml/signature.h"
#include "tests/peers/a1_certificate.h"
#include "tests/support/reference_files.h"
#include "tests/sys/test_files.h"
#include <QDir>
#include <QImage>
#include <QPdfDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

namespace {

// The keys of the two demo coupons, which have to stay the same as in the SQL file. They differ in
// the note number, 000003001 and 000003002, and in the last digits.
const QString homologacao = QStringLiteral("50261211222333000181650010000030011100030019");
const QString producao = QStringLiteral("50261211222333000181650010000030021100030024");

QString danfceOutput()
{
    const QString dir = QStringLiteral(CTE_BINARY_DIR) + "/test-output/fiscal";
    // mkpath also succeeds when the folder is there already, so each test can ask for the path
    // without preparing anything.
    QDir().mkpath(dir);
    return dir;
}

QString danfcePdfText(const QString& file)
{
    QPdfDocument pdf;
    // A PDF that is missing or cannot be loaded gives an empty text, in which no expected phrase
    // is found.
    if (pdf.load(file) != QPdfDocument::Error::None)
        return {};
    QStringList pages;
    for (int i = 0; i < pdf.pageCount(); ++i)
        pages << pdf.getAllText(i).text();
    // Line breaks and repeated spaces become single spaces, so a phrase that wraps on the narrow
    // roll still matches. Expected texts have to be written with single spaces for the same
    // reason.
    return pages.join(QLatin1Char(' ')).simplified();
}

// Returns the text of a QR code in the image, or an empty string when none is read. A caller
// comparing it with an expected text has to make sure that text is not empty, or a failed reading
// would count as equal.
QString qrOf(const QImage& image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    // The view refers to the memory of gray and needs its real line length, since QImage pads the
    // lines to four bytes.
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    const ZXing::Result r = ZXing::ReadBarcode(view, hints);
    return r.isValid() ? QString::fromStdString(r.text()) : QString();
}

// The nfeProc of a demo coupon (between its dollar quotes in the demo file), its NFe signed again with the test
// A1 and the protocol's digVal set to the new digest.
QString demoNfce(const char* marca)
{
    const QString sql = QString::fromUtf8(tests::readFile(QStringLiteral(CTE_SOURCE_DIR "/database/demo/615_pdv_danfce.sql")));
    const QString quote = QStringLiteral("$%1$").arg(QLatin1String(marca));
    // The coupon lies between two equal marks, such as $nfce_homologacao$. start is just past the
    // first, and the next search from there finds the closing one.
    const qsizetype start = sql.indexOf(quote) + quote.size();
    QString proc = sql.mid(start, sql.indexOf(quote, start) - start);
    // The dot does not match a line break, so the NFe has to stand on a single line in the demo
    // file. The match is greedy and reaches to the last closing tag.
    static const QRegularExpression nfeElement(QStringLiteral("<NFe .*</NFe>"));
    static const QRegularExpression signature(QStringLiteral("<Signature .*</Signature>"));
    QString nfe = nfeElement.match(proc).captured(0);
    // The signature that comes with the demo data goes first; otherwise the note would end up with
    // two.
    nfe.remove(signature);
    static const QString senha = QStringLiteral("danfce");
    // The certificate file is written once and shared by all later calls. The folder is static
    // too, because a QTemporaryDir deletes its contents when destroyed and the path is used again
    // on each call.
    static const QString pfx = [] {
        static QTemporaryDir dir;
        return tests::writeFile(dir.filePath("a1.pfx"), peers::pkcs12(peers::testClientCertificate(), senha));
    }();
    const fiscal::Certificate a1 = fiscal::Certificate::load(pfx, senha);
    // signElement is given a document with its XML declaration. The declaration is taken off again
    // because the note goes back inside nfeProc, and XML allows one at the very start of a
    // document only.
    const QByteArray signedNfe = xml::withoutDeclaration(
        xml::signElement(xml::declaration + nfe.toUtf8(), QStringLiteral("infNFe"), a1.key()));
    proc.replace(nfeElement, QString::fromUtf8(signedNfe));
    static const QRegularExpression digVal(QStringLiteral("<digVal>[^<]*</digVal>"));
    // Comes after the signing, since the digest is read from the note as signed. With the old
    // value the protocol would speak of different content.
    proc.replace(digVal, "<digVal>" + fiscal::digestOf(signedNfe, QStringLiteral("NFe")) + "</digVal>");
    return proc;
}

// A registered cancellation (procEventoNFe 110111) of a key, as the event service answers it.
QString cancelamento(const QString& chave, const QString& protocolo)
{
    // chave fills the chNFe of both the request and the answer, and protocolo the nProt of the
    // answer. The nProt inside detEvento is fixed: it is the authorisation of the homologation
    // coupon, which the event cancels.
    return QStringLiteral(
               "<procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><evento versao=\"1.00\">"
               "<infEvento Id=\"ID110111%101\"><cOrgao>50</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ>"
               "<chNFe>%1</chNFe><dhEvento>2026-12-01T10:30:00-04:00</dhEvento><tpEvento>110111</tpEvento>"
               "<nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>"
               "Cancelamento</descEvento><nProt>150260000030011</nProt><xJust>Erro na Digitação da Nota Fiscal</xJust>"
               "</detEvento></infEvento></evento><retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>MS"
               "</verAplic><cOrgao>50</cOrgao><cStat>135</cStat><xMotivo>Evento registrado e vinculado a NF-e</xMotivo>"
               "<chNFe>%1</chNFe><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>"
               "2026-12-01T10:30:05-04:00</dhRegEvento><nProt>%2</nProt></infEvento></retEvento></procEventoNFe>")
        .arg(chave, protocolo);
}

// Holds the component under test, new for each test, so a logo set in one does not show up in the
// next.
class Danfce : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Both settings belong to the process, not to the fixture. TearDown runs even when an
        // assertion has ended the test early, so a later test cannot be left with a script whose
        // temporary folder is gone.
        sys::Desktop::setPrintCommand({});
        sys::setPrinterNamesSource({});
    }
    // Exports a coupon and returns what can be read from the PDF. The old file is removed first,
    // so the text cannot come from an earlier run. An error thrown by the export passes through to
    // the test.
    QString exportar(const QString& xml, const QString& nome, const QString& modelo = {})
    {
        const QString pdf = danfceOutput() + "/" + nome + ".pdf";
        QFile::remove(pdf);
        nfce.ExportarDanfce(QStringLiteral("1"), xml, pdf, 1, modelo);
        return danfcePdfText(pdf);
    }
    fiscal::TspdNFCe nfce;
};

// The other tests draw these same notes, so their basis is checked here: after the new signature
// and digest, both still follow the schema and verify.
TEST_F(Danfce, TheDemoNotesAreValidAndVerifyOnceSignedHere)
{
    for (const char* marca : {"nfce_homologacao", "nfce_producao"}) {
        const QByteArray proc = demoNfce(marca).toUtf8();
        EXPECT_NO_THROW(xml::Schemas::validate(proc, tests::nfeSchemaDir() + "/procNFe_v4.00.xsd", QStringLiteral("nfeProc")))
            << marca;
        QString why;
        EXPECT_TRUE(xml::verifySignatures(proc, &why)) << marca << why.toStdString();
    }
}

// The homologation coupon: key in groups, protocol, totals, payment with change, the unidentified consumer,
// "SEM VALOR FISCAL"; its QR code read from the rendered roll is infNFeSupl/qrCode.
TEST_F(Danfce, TheHomologationCouponCarriesEveryDivisionAndItsQrCode)
{
    const QString proc = demoNfce("nfce_homologacao");
    const QString texto = exportar(proc, "danfce-homologacao");
    QStringList grupos;
    // Eleven groups of four, joined by spaces as on the coupon: 5026 1211 2223 and so on.
    for (int i = 0; i < 44; i += 4)
        grupos << homologacao.mid(i, 4);
    // The payment adds up: 50,00 by card and 100,00 in cash make 150,00, so 130,00 to pay leaves
    // the 20,00 of change.
    for (const QString& esperado :
         {grupos.join(' '), QStringLiteral("150260000030011"), QStringLiteral("TRANSPORTES DEMONSTRACAO LTDA"),
          QStringLiteral("11.222.333/0001-81"), QStringLiteral("Qtde. total de itens"), QStringLiteral("Valor a Pagar R$"),
          QStringLiteral("130,00"), QStringLiteral("99,88"), QStringLiteral("1,250"), QStringLiteral("LINGUICA TOSCANA"),
          QStringLiteral("Cartão de Crédito"), QStringLiteral("50,00"), QStringLiteral("Dinheiro"), QStringLiteral("100,00"),
          QStringLiteral("Troco R$"), QStringLiteral("20,00"), QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO"),
          QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"),
          QStringLiteral("http://www.dfe.ms.gov.br/nfce/consulta"), QStringLiteral("NFC-e nº 000003001"),
          QStringLiteral("Série 001"), QStringLiteral("01/12/2026 10:15:00"), QStringLiteral("16,24")})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();
    EXPECT_FALSE(texto.contains(QLatin1String("CANCELADA")));
    EXPECT_FALSE(texto.contains(QLatin1String("CONTINGÊNCIA")));

    const report::Document doc = fiscal::danfceDocument(proc.toUtf8(), nfce.DanfceSettings());
    // The roll is a single page, 80 mm wide, however long the coupon is.
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_DOUBLE_EQ(doc.pages[0].size.width(), 80.0);
    const QImage png = report::DocumentOutput::pageImage(doc.pages[0], 300);
    png.save(danfceOutput() + "/danfce-homologacao.png");
    const QString qr = xml::Document::parse(proc.toUtf8(), QStringLiteral("p")).root().findText(QStringLiteral("qrCode"));
    // qrOf gives an empty string when it reads nothing; this keeps two empty texts from passing as
    // equal.
    ASSERT_FALSE(qr.isEmpty());
    EXPECT_EQ(qrOf(png), qr);
}

TEST_F(Danfce, TheProductionCouponNamesItsConsumerAndHasNoHomologationNotice)
{
    // The counterpart of the homologation coupon: a consumer with CPF and name, and payment
    // without change, whose line then has to be left out.
    const QString texto = exportar(demoNfce("nfce_producao"), "danfce-producao");
    EXPECT_TRUE(texto.contains(QLatin1String("CONSUMIDOR - CPF: 123.456.789-09"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QLatin1String("MARIA DA SILVA")));
    EXPECT_TRUE(texto.contains(QLatin1String("150260000030022")));
    EXPECT_FALSE(texto.contains(QLatin1String("SEM VALOR FISCAL")));
    EXPECT_FALSE(texto.contains(QLatin1String("Troco R$"))) << "no change given";
}

// A registered cancellation of the key in the file marks the coupon; the same event in another coupon's file does not.
TEST_F(Danfce, ACancellationRegisteredInTheFileMarksItsOwnCouponOnly)
{
    QString proc = demoNfce("nfce_homologacao");
    // The event is added as the last child of nfeProc. Its protocol number differs from that of
    // the note, so finding it in the text shows that the cancellation's own protocol is printed.
    proc.replace(QStringLiteral("</nfeProc>"), cancelamento(homologacao, QStringLiteral("150260000099999")) + "</nfeProc>");
    const QString texto = exportar(proc, "danfce-cancelada");
    EXPECT_TRUE(texto.contains(QLatin1String("CANCELADA"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QLatin1String("150260000099999")));
    report::DocumentOutput::pageImage(fiscal::danfceDocument(proc.toUtf8(), {}).pages[0], 150)
        .save(danfceOutput() + "/danfce-cancelada.png");
    QString outra = demoNfce("nfce_producao");
    // The event still names the homologation key while the file holds the production coupon, so it
    // must not count.
    outra.replace(QStringLiteral("</nfeProc>"), cancelamento(homologacao, QStringLiteral("150260000099999")) + "</nfeProc>");
    EXPECT_FALSE(exportar(outra, "danfce-outra").contains(QLatin1String("CANCELADA")));
}

TEST_F(Danfce, TheManagersTemplateNamesDrawTheBuiltInLayoutAndAnotherIsRefused)
{
    const QString proc = demoNfce("nfce_homologacao");
    // No name at all, or a path whose last two parts are Danfce and retrato.rtm, with either kind
    // of slash and whatever stands before them.
    for (const QString& modelo : {QString(), QStringLiteral("C:\\Talmo\\Templates\\Danfce\\retrato.rtm"),
                                  QStringLiteral("/opt/talmo/modelos/Danfce/retrato.rtm"), QStringLiteral("Danfce\\retrato.rtm")})
        EXPECT_TRUE(exportar(proc, "danfce-modelo", modelo).contains(homologacao.left(4))) << modelo.toStdString();
    // The first has the right file name in a folder called Danfe, the second has no folder and
    // another name. Both have to be refused with the name quoted in the message, and with no PDF
    // written.
    for (const QString& modelo : {QStringLiteral("/opt/talmo/modelos/Danfe/retrato.rtm"), QStringLiteral("meu_danfce.rtm")}) {
        const QString pdf = danfceOutput() + "/danfce-recusado.pdf";
        QFile::remove(pdf);
        try {
            nfce.ExportarDanfce(QStringLiteral("1"), proc, pdf, 1, modelo);
            ADD_FAILURE() << modelo.toStdString() << " accepted";
        } catch (const fiscal::FiscalError& e) {
            EXPECT_TRUE(e.message().contains(modelo)) << e.what();
        }
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

TEST_F(Danfce, RefusalsAndTheNotesPrintedWithoutProtocol)
{
    // The production note with its whole protNFe element taken out. The contingency case below
    // starts from the same text.
    const QString semProtocolo = [](QString p) {
        static const QRegularExpression prot(QStringLiteral("<protNFe .*</protNFe>"));
        return p.remove(prot);
    }(demoNfce("nfce_producao"));
    // Each case gives an XML and a fragment of the expected error. In production a missing
    // protocol is refused unless the note was issued with tpEmis 9, and a protocol that names
    // another key gets the same message as none; in homologation the note is drawn without one.
    const struct {
        const char* nome;
        QString xml;
        const char* erro; // empty: drawn
    } casos[] = {
        {"production without protocol", semProtocolo, "não tem protocolo de autorização"},
        {"homologation without protocol",
         [](QString p) {
             static const QRegularExpression prot(QStringLiteral("<protNFe .*</protNFe>"));
             return p.remove(prot);
         }(demoNfce("nfce_homologacao")),
         ""},
        {"offline contingency without protocol",
         QString(semProtocolo).replace(QStringLiteral("<tpEmis>1</tpEmis>"), QStringLiteral("<tpEmis>9</tpEmis>")), ""},
        {"protocol of another key", QString(demoNfce("nfce_producao")).replace("<chNFe>" + producao, "<chNFe>" + homologacao),
         "não tem protocolo de autorização"},
        {"model 55", QString(demoNfce("nfce_producao")).replace(QStringLiteral("<mod>65</mod>"), QStringLiteral("<mod>55</mod>")),
         "modelo 55"},
        {"not XML", QStringLiteral("Formato=tx2"), "não pôde ser lido"},
    };
    for (const auto& c : casos) {
        try {
            const QStringList textos = fiscal::danfceDocument(c.xml.toUtf8(), {}).texts();
            // Reached when the drawing did not throw, so a case that expects an error fails here.
            EXPECT_STREQ(c.erro, "") << c.nome << ": drawn";
            if (QLatin1String(c.nome).startsWith(QLatin1String("offline"))) {
                // The list is searched for a whole entry, so the notice has to be one text with
                // exactly these words.
                EXPECT_TRUE(textos.contains(QStringLiteral("EMITIDA EM CONTINGÊNCIA - Pendente de autorização"))) << c.nome;
            }
        } catch (const fiscal::FiscalError& e) {
            // Every string contains the empty one, so the first condition is needed: without it, a
            // refusal of a case that has to be drawn would pass.
            EXPECT_TRUE(*c.erro && e.message().contains(QString::fromUtf8(c.erro))) << c.nome << ": " << e.what();
        }
    }
}

// The print: the roll's PDF to the print command, "-d" with a named printer, none for the default one; a printer
// that does not exist is named and nothing is printed.
TEST_F(Danfce, ThePrintGoesToThePrintCommandOfTheNamedOrTheDefaultPrinter)
{
    QTemporaryDir tmp;
    const QString registro = tmp.filePath("registro");
    // The script stands in for the print command. It writes its arguments on one line of registro,
    // each followed by a bar, then copies the file named by the last argument to impresso.pdf. A
    // call with a named printer leaves a line that starts with -d|Bobina Caixa 01| and ends with
    // the path.
    const QString impressora = tests::writeFile(
        tmp.filePath("impressora"),
        QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done >> '%1'\necho >> '%1'\n"
                       "for a in \"$@\"; do f=\"$a\"; done\ncp \"$f\" '%2/impresso.pdf'\n")
            .arg(registro, tmp.path())
            .toUtf8(),
        true);
    sys::Desktop::setPrintCommand({impressora});
    // A fixed list with one printer, so the test does not depend on those installed on the
    // machine.
    sys::setPrinterNamesSource([] { return QStringList{QStringLiteral("Bobina Caixa 01")}; });
    const QString proc = demoNfce("nfce_homologacao");
    nfce.ImprimirDanfce(QStringLiteral("1"), proc, QStringLiteral("Bobina Caixa 01"), {});
    // Read straight after the call, so the command has to be finished by the time ImprimirDanfce
    // returns.
    EXPECT_TRUE(danfcePdfText(tmp.filePath("impresso.pdf")).contains(QLatin1String("SEM VALOR FISCAL")));
    nfce.ImprimirDanfce(QStringLiteral("1"), proc, {}, QStringLiteral("Danfce\\retrato.rtm"));
    const QStringList linhas = QString::fromUtf8(tests::readFile(registro)).split('\n', Qt::SkipEmptyParts);
    // One line per run of the script: the first from the named printer, the second from the
    // default one. The test stops if either is missing, as both are indexed below.
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_TRUE(linhas[0].startsWith(QLatin1String("-d|Bobina Caixa 01|"))) << linhas[0].toStdString();
    EXPECT_FALSE(linhas[1].contains(QLatin1String("-d|"))) << linhas[1].toStdString();
    try {
        nfce.ImprimirDanfce(QStringLiteral("1"), proc, QStringLiteral("Impressora Inexistente 42"), {});
        ADD_FAILURE() << "printed to a printer that does not exist";
    } catch (const fiscal::FiscalError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("impressora \"Impressora Inexistente 42\" não encontrada"))) << e.what();
    }
    // Still two lines: the unknown printer was refused before the print command was started.
    EXPECT_EQ(QString::fromUtf8(tests::readFile(registro)).split('\n', Qt::SkipEmptyParts).size(), 2);
}

TEST_F(Danfce, TheLogoOfThePrintSettingsStandsBesideTheEmitter)
{
    QTemporaryDir tmp;
    // Two to one, the ratio that the drawn image has to keep.
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    ASSERT_TRUE(logo.save(tmp.filePath("logo.png")));
    nfce.DanfceSettings().LogotipoEmitente = tmp.filePath("logo.png");
    const report::Document doc = fiscal::danfceDocument(demoNfce("nfce_homologacao").toUtf8(), nfce.DanfceSettings());
    std::vector<QRectF> imagens;
    for (const report::Primitive& p : doc.pages[0].primitives)
        if (p.kind == report::Primitive::Kind::Image)
            imagens.push_back(p.rect);
    // The logo is the only image primitive, although the coupon also has a QR code, which
    // therefore has to be drawn in another way.
    ASSERT_EQ(imagens.size(), 1u);
    // In millimetres on the 80 mm roll: no nearer than 4 to the left edge, and ending within the
    // first 25 from the top, where the emitter stands.
    EXPECT_GE(imagens[0].left(), 4.0);
    EXPECT_LE(imagens[0].bottom(), 25.0);
    EXPECT_NEAR(imagens[0].width() / imagens[0].height(), 2.0, 0.01);
}

} // namespace
