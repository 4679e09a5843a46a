/*
 * Signs and sends CTes through the component against a fake tax authority, prints the XML it
 * stored, and reads the print back. Each test starts from a CteText that fullCte fills; the
 * fixture turns it into a stored cteProc, which is then exported to PDF for its text or built as a
 * report document for positions and rendered images. The correction letter and the cancellation
 * take the same road, with an event sent after the authorisation. Prints and images land in a
 * shared output folder, where they can be looked at after a run. The macro has to stand before the
 * ZXing header, because it makes text() give a UTF-8 std::string, which readBarcodes relies on.
 */
#define ZX_USE_UTF8
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/fiscal/print/fiscal_print.h"
#include "platform/fiscal/cte/tspd_cte.h"
#include "platform/report/document.h"
#include "platform/report/document_output.h"
#include "platform/report/text_metrics.h"
#include "platform/xml/document.h"
#include "tests/fiscal/fiscal_fixture.h"
#include "tests/fiscal/print_output.h"
#include "tests/peers/a1_certificate.h"
#include "tests/peers/fake_tax_authority.h"
#include "tests/sys/test_files.h"
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QPdfDocument>
#include <QRegularExpression>
#include <ZXing/ReadBarcode.h>
#include <functional>
#include <gtest/gtest.h>

namespace {

// One symbol found in an image. format is the name ZXing gives the symbology, and the tests
// compare it with "QRCode" to tell the two codes of a page apart.
struct Decoded {
    QString format, text;
};

std::vector<Decoded> readBarcodes(const QImage& image)
{
    // One byte per pixel, as the Lum view below expects. The view points into this image's memory
    // without copying it, so gray has to live until the decoding is over.
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    std::vector<Decoded> out;
    for (const ZXing::Result& r : ZXing::ReadBarcodes(view, hints))
        if (r.isValid())
            out.push_back({QString::fromStdString(ZXing::ToString(r.format())), QString::fromStdString(r.text())});
    return out;
}

using fiscaltest::outputDir;
using fiscaltest::pdfText;

// The test certificate's CNPJ as printed.
QString emitterCnpj()
{
    // Cuts the 14 digits into 2, 3, 3, 4 and 2: 11222333000181 would come out as
    // 11.222.333/0001-81.
    const QString d = QString::fromLatin1(peers::testCnpj);
    return d.mid(0, 2) + "." + d.mid(2, 3) + "." + d.mid(5, 3) + "/" + d.mid(8, 4) + "-" + d.mid(12, 2);
}

// A key of its own for each n, so that every NF-e can be looked for on the page. 28 fixed digits,
// n in six digits and nine fixed digits make 43; the check digit is the 44th. For n = 7 the middle
// part is 000007. An n above 999999 would make the key too long.
QString nfeKey(int n)
{
    return fiscaltest::withCheckDigit("3524014455566600017255001000" + QString::number(n).rightJustified(6, '0')
                                      + "100000123");
}

// A CTe with sender, recipient, shipper, receiver and a taker of its own, the given NF-e keys and two
// service components.
fiscaltest::CteText fullCte(int nfes, bool production, int number = 321)
{
    // The base CTe supplies whatever is not set below. A different number makes a different CTe,
    // which the cancellation test uses to have a second one beside 321.
    fiscaltest::CteText t = fiscaltest::normalCte(number);
    if (production)
        t.set("tpAmb_17", "1");
    // The wide letters make the name too long for a careless layout. It survives in production
    // only, since the homologation branch below writes over it, so a test of the box width needs a
    // production CTe.
    t.set("xNome_115", "REMETENTE COM UMA RAZAO SOCIAL WWWW MUITO LONGA DE MAQUINAS");
    if (production)
        t.set("xNome_202", "DESTINATARIO TESTE LTDA");
    const std::vector<std::pair<QString, QString>> more = {{"cnpj_165", "11222333000181"},
                                                           {"ie_167", "111222333444"},
                                                           {"xNome_168", "EXPEDIDORA PAULISTA LTDA"},
                                                           {"xLgr_171", "RUA DO EXPEDIDOR"},
                                                           {"nro_172", "5"},
                                                           {"xBairro_174", "LAPA"},
                                                           {"cMun_175", "3550308"},
                                                           {"xMun_176", "SAO PAULO"},
                                                           {"CEP_177", "05001000"},
                                                           {"UF_178", "SP"},
                                                           {"cnpj_182", "33444555000190"},
                                                           {"ie_184", "9988776655"},
                                                           {"xNome_185", "RECEBEDORA CURITIBANA LTDA"},
                                                           {"xLgr_188", "RUA DO RECEBEDOR"},
                                                           {"nro_189", "6"},
                                                           {"xBairro_191", "REBOUCAS"},
                                                           {"cMun_192", "4106902"},
                                                           {"xMun_193", "CURITIBA"},
                                                           {"CEP_194", "80200000"},
                                                           {"UF_195", "PR"},
                                                           {"toma_38", "4"},
                                                           {"cnpj_39", "22333444000166"},
                                                           {"IE_41", "112233445566"},
                                                           {"xNome_42", "TOMADOR TERCEIRO LTDA"},
                                                           {"xlgr_46", "RUA D"},
                                                           {"nro_47", "4"},
                                                           {"xBairro_49", "MOOCA"},
                                                           {"cMun_50", "3550308"},
                                                           {"xMun_51", "SAO PAULO"},
                                                           {"uf_53", "SP"}};
    // The taker is described in full under toma_38, and the CT-e layout takes either that form or
    // the short one of toma_36, not both.
    t.remove("toma_36");
    for (const auto& [n, v] : more)
        t.set(n, v);
    // Has to run after the loop above, which sets xNome_168 and xNome_185 to real names. The
    // taker's name in xNome_42 is left alone in both environments.
    if (!production)
        for (const char* name : {"xNome_115", "xNome_168", "xNome_185"})
            t.set(name, fiscaltest::homologationName);
    // The sum of the two Comp groups added below: 1500.00 + 250.00.
    t.set("vTPrest_228", "1750.00");
    t.set("vRec_229", "1750.00");
    // The scalar fields are kept and the base's own groups dropped, so the CTe holds just the
    // groups added here and a test knows how many to expect on the page.
    fiscaltest::CteText out = t;
    out.groups.clear();
    // Numbered from 1, so the tests find them again as nfeKey(1) to nfeKey(nfes). With nfes at 0
    // the CTe has no InfNFe group.
    for (int i = 0; i < nfes; ++i)
        out.addGroup("InfNFe", {{"chave_156", nfeKey(i + 1)}, {"pin_157", ""}});
    out.addGroup("Comp", {{"xNome_231", "FRETE PESO"}, {"vComp_232", "1500.00"}});
    out.addGroup("Comp", {{"xNome_231", "PEDAGIO"}, {"vComp_232", "250.00"}});
    out.addGroup("infQ", {{"cUnid_274", "01"}, {"tpMed_275", "PESO BRUTO"}, {"qCarga_276", "1200.0000"}});
    out.addGroup("ObsCont", {{"xCampo_89", "PLACA"}, {"xTexto_90", "ABC1D23"}});
    return out;
}

// GoogleTest builds a new fixture for each test, so no test sees a CTe, a setting or an
// environment left by another. The members are public because the lambdas in the refusal table
// reach them through a Dacte reference, which protected access would not allow.
class Dacte : public ::testing::Test {
public:
    Dacte()
        : setup(fake.baseUrl())
    {
    }

    // The cteProc the component stored for an authorised CTe.
    QString authorised(const fiscaltest::CteText& t)
    {
        // The environment has to be chosen before the XML is made and sent. The component counts
        // it from 0 while the XML's tpAmb says 1 for production: tpAmb 1 becomes 0 here, and any
        // other value becomes 1. The choice stays in the component until the next call changes it.
        fiscal::TspdCTe& cte = setup.cte();
        cte.setAmbiente(t.value("tpAmb_17") == "1" ? 0 : 1);
        // Read from the inside out: the TX2 text becomes XML, the XML is signed, the signed XML is
        // sent. The reply is not looked at, because the tests work on the file stored under the
        // CTe's key.
        cte.EnviarCTSincrono(cte.AssinarCT(cte.GerarXMLporTX2(t.text())));
        return QString::fromUtf8(tests::readFile(QDir(setup.xmlFolder()).filePath(t.key() + "-cte.xml")));
    }

    // Declared before setup, whose constructor asks it for its address. Members are built in the
    // order of declaration and destroyed in reverse, so the fake also outlives the component that
    // talks to it.
    peers::FakeTaxAuthority fake;
    fiscaltest::ComponentSetup setup;
};

TEST_F(Dacte, KeyQrProtocolPartiesAndValuesAreOnTheFirstPage)
{
    // production: the parties keep their own names
    const fiscaltest::CteText t = fullCte(2, true);
    const QString proc = authorised(t);
    ASSERT_FALSE(proc.isEmpty());
    const xml::Document doc = xml::Document::parse(proc.toUtf8(), "cteProc");
    // The expected QR text and protocol number come from the stored XML, so the print is compared
    // with the very document it was made from. The number is looked up below protCTe to get the
    // one of the authorisation.
    const QString qr = doc.root().findText("qrCodCTe");
    const QString nProt = doc.root().child("protCTe").findText("nProt");
    ASSERT_FALSE(qr.isEmpty());

    const QString pdf = outputDir() + "/dacte-homologacao.pdf";
    // No template name and format 1. The refusals test further down shows what happens with a
    // template name or with format 2.
    setup.cte().ExportarDACTEParaPDF(proc, {}, 1, pdf);
    const QStringList pages = pdfText(pdf);
    ASSERT_EQ(pages.size(), 1);
    // A value that wraps in its box is read back with a line break inside it; as a space it still
    // matches the expected phrase.
    const QString text = QString(pages[0]).replace('\n', ' ');
    // Amounts are expected as printed in Brazil: 1750.00 reads 1.750,00 and the quantity 1200.0000
    // reads 1.200,000. The text 250,00 cannot be found inside 1.750,00, so it stands for the
    // PEDAGIO component itself.
    for (const QString& expected : {nProt,
                                    QString("TOMADOR TERCEIRO LTDA"),
                                    QString("EXPEDIDORA PAULISTA LTDA"),
                                    QString("RECEBEDORA CURITIBANA LTDA"),
                                    QString("DESTINATARIO TESTE LTDA"),
                                    QString("TRANSPORTADORA TESTE LTDA"),
                                    QString("1.750,00"),
                                    QString("250,00"),
                                    QString("PEDAGIO"),
                                    QString("180,00"),
                                    QString("35.000,00"),
                                    QString("1.200,000"),
                                    QString("6352 - PRESTACAO DE SERVICO"),
                                    QString("SAO PAULO"),
                                    QString("CURITIBA"),
                                    nfeKey(1),
                                    nfeKey(2),
                                    QString("ABC1D23"),
                                    QString("SP - SAO PAULO"),
                                    QString("PR - 4106902 - CURITIBA"),
                                    QString("12345678"),
                                    fiscaltest::printedEmission()})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(t.key().left(4) + " " + t.key().mid(4, 4))) << "key in groups of four";

    // The long sender name stays inside its box.
    const report::Document dacte = fiscal::dacteDocument(proc.toUtf8(), setup.cte().DacteSettings());
    // The PDF gives back text alone; the report page also has the place and font of each piece, in
    // millimetres.
    const report::Page& page = dacte.pages[0];
    bool found = false;
    for (const report::Primitive& p : page.primitives)
        if (p.kind == report::Primitive::Kind::Text && p.text.startsWith("REMETENTE COM UMA")) {
            found = true;
            // The width of the text is measured because a rectangle may lie inside the box while
            // its text runs past the edge. The box starts at 7 mm and is 98 mm wide, so the text
            // has to end by 105 mm; the 0.01 absorbs rounding.
            EXPECT_LE(p.rect.left() + report::TextMetrics::width(p.text, p.font), 7 + 98.0 + 0.01)
                << p.text.toStdString();
        }
    // Without this the loop would pass on a page where the name does not appear at all.
    EXPECT_TRUE(found);

    // The key's Code 128: modules of at most 0.30 mm, so that with its quiet zones of 10 modules the
    // symbol fits the published 9 cm; bars 15 to 25 mm high.
    const fiscaltest::Bars b = fiscaltest::bars(page);
    // A bound that any real bar meets. The test stops here if it fails, since the measures below
    // would mean nothing.
    ASSERT_LT(b.narrowest, 1e9);
    EXPECT_GE(b.lowest, 15 - 0.01);
    EXPECT_LE(b.highest, 25 + 0.01);
    EXPECT_LE(b.narrowest, 0.30 + 1e-9);
    // The 20 modules are the two quiet zones of 10. In Code 128 the 44 digits, taken in pairs,
    // need 277 modules with start, check and stop: at 0.30 mm that is 83.1 mm, and with 6 mm of
    // quiet zones 89.1 mm, just under the 90 allowed.
    EXPECT_LE(b.right - b.left + 20 * b.narrowest, 90 + 1e-9);

    // At 300 dpi a module of 0.30 mm is about 3.5 pixels wide, which leaves the decoder clear
    // edges. The saved copy is for the eye; the decoding works on the image in memory.
    const QImage image = report::DocumentOutput::pageImage(page, 300);
    image.save(outputDir() + "/dacte-homologacao.png");
    QString barcode, qrText;
    // The condition picks the variable that is assigned: the QR code's text goes to qrText, that
    // of any other symbol to barcode. A symbol not found leaves its variable empty, and the
    // comparison below fails.
    for (const Decoded& d : readBarcodes(image))
        (d.format == "QRCode" ? qrText : barcode) = d.text;
    EXPECT_EQ(barcode, t.key());
    EXPECT_EQ(qrText, qr);
}
} // namespace

namespace {

// Prints the same CTe in both environments. The notice belongs to homologation and the
// consultation address to production, so each of the two texts is checked for being there in one
// run and missing in the other.
TEST_F(Dacte, SemValorFiscalOnlyInHomologation)
{
    for (bool production : {false, true}) {
        const QString proc = authorised(fullCte(2, production));
        ASSERT_FALSE(proc.isEmpty());
        const QString pdf = outputDir() + (production ? "/dacte-producao.pdf" : "/dacte-homologacao-2.pdf");
        setup.cte().ExportarDACTEParaPDF(proc, {}, 1, pdf);
        const QString text = pdfText(pdf).join('\n');
        // Comparing the two booleans covers both directions at once: with production false the
        // notice has to be found, with production true its presence is the failure.
        EXPECT_EQ(text.contains("SEM VALOR FISCAL"), !production) << production;
        EXPECT_EQ(text.contains("Consulta em http://www.cte.fazenda.gov.br/portal"), production) << production;
    }
}

TEST_F(Dacte, FortyNfeKeysContinueOnASecondPageUnderTheSameHeader)
{
    const fiscaltest::CteText t = fullCte(40, false);
    const QString proc = authorised(t);
    const QString pdf = outputDir() + "/dacte-40-nfe.pdf";
    setup.cte().ExportarDACTEParaPDF(proc, {}, 1, pdf);
    const QStringList pages = pdfText(pdf);
    // Has to stop the test when it fails, because pages[1] is read below.
    ASSERT_EQ(pages.size(), 2);
    for (int i = 1; i <= 40; ++i) {
        // Counts the pages that hold the key. 0 would mean an NF-e lost at the page break, 2 one
        // that was printed again on the second page.
        const int on = (pages[0].contains(nfeKey(i)) ? 1 : 0) + (pages[1].contains(nfeKey(i)) ? 1 : 0);
        EXPECT_EQ(on, 1) << "NF-e " << i;
    }
    EXPECT_TRUE(pages[1].contains(nfeKey(40)));
    for (const QString& header : {QString("TRANSPORTADORA TESTE LTDA"), QString("2/2"), QString("DACTE")})
        EXPECT_TRUE(pages[1].contains(header)) << header.toStdString();
    EXPECT_TRUE(pages[0].contains("1/2"));
    const report::Document dacte = fiscal::dacteDocument(proc.toUtf8(), setup.cte().DacteSettings());
    const QImage second = report::DocumentOutput::pageImage(dacte.pages[1], 300);
    second.save(outputDir() + "/dacte-40-nfe-2.png");
    QString barcode;
    // The QR code is passed over, so what remains is the key's barcode: the second page has to
    // carry it as well, readable on its own.
    for (const Decoded& d : readBarcodes(second))
        if (d.format != "QRCode")
            barcode = d.text;
    EXPECT_EQ(barcode, t.key());
}

// The mark depends on the events in the printed file. A real event is obtained by cancelling the
// CTe and querying it, then pasted into the file the authorisation had stored.
TEST_F(Dacte, CancellationEventInTheFileMarksTheDocument)
{
    const fiscaltest::CteText t = fullCte(1, false);
    QString proc = authorised(t);
    const xml::Document authorisedDoc = xml::Document::parse(proc.toUtf8(), "cteProc");
    // The cancellation quotes the protocol number of the authorisation, hence the parsing of the
    // stored file first.
    setup.cte().CancelarCTEvento(t.key(), authorisedDoc.root().findText("nProt"), "1", fiscaltest::layoutTime(),
                                 "Erro na Digitação da Nota Fiscal");
    const QByteArray reply = setup.cte().ConsultarCT(t.key()).toUtf8();
    const xml::Document answer = xml::Document::parse(reply, "retConsSitCTe");
    // The event is cut out of the reply as raw bytes, so it enters the other file just as it was
    // answered, without being written anew.
    const QByteArray event = xml::Document::elementBytes(reply, answer.root().find("procEventoCTe"));
    // An empty event would turn both replacements below into no change at all, and the check on
    // the other CTe would then pass without testing anything.
    ASSERT_FALSE(event.isEmpty());
    proc.replace("</cteProc>", QString::fromUtf8(event) + "</cteProc>");
    const report::Document cancelled = fiscal::dacteDocument(proc.toUtf8(), {});
    const QStringList texts = cancelled.texts();
    // texts() is a list, and contains() on a list compares whole entries. CANCELADO has to be a
    // text of its own here, unlike in the PDF checks, where part of a longer string is enough.
    EXPECT_TRUE(texts.contains("CANCELADO"));
    EXPECT_FALSE(texts.contains("SEM VALOR FISCAL")); // the stronger mark stands alone
    report::DocumentOutput::pageImage(cancelled.pages[0], 100).save(outputDir() + "/dacte-cancelado.png");
    EXPECT_FALSE(fiscal::dacteDocument(authorised(fullCte(2, false)).toUtf8(), {}).texts().contains("CANCELADO"));
    // The same registered event in the file of another CTe marks nothing: it cancels its own key only.
    QString other = authorised(fullCte(2, false, 322));
    // This CTe has number 322, so the pasted event names a key that is not its own.
    other.replace("</cteProc>", QString::fromUtf8(event) + "</cteProc>");
    EXPECT_FALSE(fiscal::dacteDocument(other.toUtf8(), {}).texts().contains("CANCELADO"));
}

// One row of the table below. xml is a function because making it may change the component's
// environment or send a CTe, and that has to happen when the row's turn comes, not while the table
// is built. message is a fragment that the error has to contain, in UTF-8.
struct Refusal {
    const char* name;
    QString templateName;
    int format;
    std::function<QString(Dacte&)> xml;
    const char* message;
};

TEST_F(Dacte, RefusalsGiveAClearMessageAndWriteNothing)
{
    const auto authorisedXml = [](Dacte& f) { return f.authorised(fullCte(1, false)); };
    const std::vector<Refusal> cases = {
        {"template name", "Dacte\\retrato.rtm", 1, authorisedXml, "Modelo de impressão \"Dacte\\retrato.rtm\""},
        {"format 2", {}, 2, authorisedXml, "Formato de exportação 2 não suportado"},
        {"no protocol in production",
         {},
         1,
         [](Dacte& f) {
             // Signed but not sent, so the XML carries no protCTe. The environment is set by hand
             // because authorised(), which would do it, also sends.
             fiscal::TspdCTe& cte = f.setup.cte();
             cte.setAmbiente(0);
             return cte.AssinarCT(cte.GerarXMLporTX2(fullCte(1, true).text()));
         },
         "não tem protocolo de autorização"},
        {"not a CTe",
         {},
         1,
         [](Dacte&) { return QString("<nfeProc><NFe><infNFe Id=\"NFe1\"/></NFe></nfeProc>"); },
         "não é um CT-e"},
        {"not XML", {}, 1, [](Dacte&) { return QString("Formato=tx2"); }, "não pôde ser lido"},
    };
    for (const Refusal& c : cases) {
        // Made outside the try block, so an error while preparing the document fails the test and
        // is not taken for the refusal.
        const QString xml = c.xml(*this);
        const QString pdf = outputDir() + "/recusado.pdf";
        // Another row or an earlier run may have left a file of this name; without the removal the
        // check for its absence would say nothing about this row.
        QFile::remove(pdf);
        try {
            setup.cte().ExportarDACTEParaPDF(xml, c.templateName, c.format, pdf);
            // Reached when the export returns normally. It records the failure and lets the
            // remaining rows run.
            ADD_FAILURE() << c.name << ": not refused";
        } catch (const fiscal::FiscalError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << c.name << ": " << e.what();
        }
        EXPECT_FALSE(QFile::exists(pdf)) << c.name;
        // ImprimirDACTE and ExportarCCe take a template name too, and both have to throw for the
        // one refused here.
        if (!c.templateName.isEmpty()) {
            EXPECT_THROW(setup.cte().ImprimirDACTE(xml, c.templateName, {}), fiscal::FiscalError) << c.name;
            EXPECT_THROW(setup.cte().ExportarCCe(xml, c.templateName, 1, pdf), fiscal::FiscalError) << c.name;
        }
    }
}

} // namespace

namespace {

TEST_F(Dacte, UnknownPrinterIsNamedInTheError)
{
    const QString proc = authorised(fullCte(1, false));
    try {
        // The template name comes before the printer, the reverse of ImprimirDanfce. The printers
        // are those of the machine running the test, so the name is one that no machine is likely
        // to have.
        setup.cte().ImprimirDACTE(proc, {}, "Impressora Inexistente 42");
        ADD_FAILURE() << "printed to a printer that does not exist";
    } catch (const fiscal::FiscalError& e) {
        EXPECT_TRUE(e.message().contains("impressora \"Impressora Inexistente 42\" não encontrada")) << e.what();
    }
}

TEST_F(Dacte, LogoOfThePrintSettingsStandsInTheEmitterBlock)
{
    const QString proc = authorised(fullCte(1, false));
    // Twice as wide as high, which gives the ratio of 2.0 checked at the end.
    QImage logo(60, 30, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    const QString logoFile = outputDir() + "/logotipo.png";
    ASSERT_TRUE(logo.save(logoFile));
    // DacteSettings() hands out the component's own settings, so the value assigned here is what
    // the next call passes to the drawing.
    setup.cte().DacteSettings().LogotipoEmitente = logoFile;
    const report::Document withLogo = fiscal::dacteDocument(proc.toUtf8(), setup.cte().DacteSettings());
    std::vector<QRectF> images;
    for (const report::Primitive& p : withLogo.pages[0].primitives)
        if (p.kind == report::Primitive::Kind::Image)
            images.push_back(p.rect);
    // One image in all: the QR code and the barcode therefore have to be drawn with other kinds of
    // primitive, or the count would be higher.
    ASSERT_EQ(images.size(), 1u);
    // Inside the emitter block (left column of the header), aspect ratio kept.
    EXPECT_GE(images[0].left(), 7.0);
    // The block runs from 7 mm to 85 mm across the page.
    EXPECT_LE(images[0].right(), 7 + 78.0);
    EXPECT_NEAR(images[0].width() / images[0].height(), 2.0, 0.01);
}

TEST_F(Dacte, CorrectionLetterShowsEveryCorrectionAndTheConditionOfUse)
{
    const fiscaltest::CteText t = fullCte(1, false);
    // The returned text is not needed, but the call stores the CTe's XML, which is read again at
    // the end of the test.
    authorised(t);
    const QString condition =
        "A Carta de Correcao e disciplinada pelo Art. 58-B do CONVENIO/SINIEF 06/89: Fica permitida a utilizacao de "
        "carta de correcao, para regularizacao de erro ocorrido na emissao de documentos fiscais relativos a "
        "prestacao de servico de transporte, desde que o erro nao esteja relacionado com: I - as variaveis que "
        "determinam o valor do imposto tais como: base de calculo, aliquota, diferenca de preco, quantidade, valor "
        "da prestacao;II - a correcao de dados cadastrais que implique mudanca do emitente, tomador, remetente ou do "
        "destinatario;III - a data de emissao ou de saida.";
    // The letter in TX2 form: one event with two INCLUIRINFCORRECAO blocks inside it. Only the
    // second gives an item number, so corrections with and without one are both drawn.
    const QString text = "INCLUIR\r\ndescEvento_1=Carta de Correcao\r\nxCondUso_2=" + condition
                         + "\r\nINCLUIRINFCORRECAO\r\ngrupoAlterado_3=compl\r\ncampoAlterado_4=xObs\r\n"
                           "valorAlterado_5=ENTREGA AS 8H\r\nSALVARINFCORRECAO\r\nINCLUIRINFCORRECAO\r\n"
                           "grupoAlterado_3=infQ\r\ncampoAlterado_4=tpMed\r\nvalorAlterado_5=PESO AFERIDO\r\n"
                           "nroItemAlterado_6=1\r\nSALVARINFCORRECAO\r\nSALVAR\r\n";
    fiscal::TspdCTe& cte = setup.cte();
    // Kept in a variable because the printed date is checked against this same moment.
    const QString dhEvento = fiscaltest::layoutTime();
    cte.EnviarCCe(t.key(), dhEvento, "1", cte.GerarXMLCCeporTX2(text));
    const QString letter = QString::fromUtf8(tests::readFile(QDir(setup.xmlFolder()).filePath(t.key() + "-cce.xml")));
    ASSERT_FALSE(letter.isEmpty());
    const xml::Document doc = xml::Document::parse(letter.toUtf8(), "procEventoCTe");
    // Taken from retEventoCTe: the letter prints the protocol of the event, which is not the one
    // of the CTe's authorisation.
    const QString nProt = doc.root().find("retEventoCTe").findText("nProt");

    const QString pdf = outputDir() + "/cce.pdf";
    cte.ExportarCCe(letter, {}, 1, pdf);
    const QStringList pages = pdfText(pdf);
    ASSERT_EQ(pages.size(), 1);
    // A line that ends in a space gives two spaces once its break is replaced, and the second
    // replacement makes them one.
    const QString flat = QString(pages[0]).replace('\n', ' ').replace("  ", " ");
    // An ISO time with an offset keeps that offset when parsed, so the clock time is expected as
    // it was sent: 2026-12-01T10:30:00-04:00 would print as 01/12/2026 10:30:00 on a machine in
    // any time zone.
    for (const QString& expected :
         {QString("compl"), QString("xObs"), QString("ENTREGA AS 8H"), QString("infQ"), QString("tpMed"),
          QString("PESO AFERIDO"), nProt, QDateTime::fromString(dhEvento, Qt::ISODate).toString("dd/MM/yyyy HH:mm:ss"), emitterCnpj()})
        EXPECT_TRUE(flat.contains(expected)) << expected.toStdString() << "\n" << flat.toStdString();
    // The condition of use, wrapped over several lines, is all there word by word.
    QString words = flat;
    // Shrinks white space of any length to one space, where the pass above turns a run of three
    // into two.
    words.replace(QRegularExpression("\\s+"), " ");
    EXPECT_TRUE(words.contains(condition)) << words.toStdString();
    EXPECT_TRUE(words.contains(t.key().left(4) + " " + t.key().mid(4, 4)));
    report::DocumentOutput::pageImage(fiscal::cceDocument(letter.toUtf8()).pages[0], 100)
        .save(outputDir() + "/cce.png");

    // A letter is not a DACTE and a DACTE's XML is not a letter.
    EXPECT_THROW(cte.ExportarDACTEParaPDF(letter, {}, 1, pdf), fiscal::FiscalError);
    const QString proc = QString::fromUtf8(tests::readFile(QDir(setup.xmlFolder()).filePath(t.key() + "-cte.xml")));
    EXPECT_THROW(cte.ExportarCCe(proc, {}, 1, pdf), fiscal::FiscalError);
    // The letter follows the same rule as the DACTE: format 2 is refused even when the XML is
    // right.
    EXPECT_THROW(cte.ExportarCCe(letter, {}, 2, pdf), fiscal::FiscalError);
}

} // namespace
