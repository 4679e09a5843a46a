/*
 * Exercises the MDFe component from TX2 text to printed document. The conversion tests need only
 * files in a temporary folder: they check element order, refusals, the key and the reuse of an
 * earlier schema check. The sending, event and printing tests run the same component against a
 * local fake authority, whose request counts, events and faults show what really reached it. They
 * share one manifest and one key, so within a test the order of calls matters: each answer depends
 * on what the authority and the component's folder already hold.
 */
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/fiscal/mdfe/mdfe_tx2.h"
#include "platform/fiscal/mdfe/tspd_mdfe.h"
#include "platform/fiscal/print/fiscal_print.h"
#include "platform/report/document.h"
#include "platform/report/document_output.h"
#include "tests/fiscal/print_output.h"
#include "platform/xml/document.h"
#include "platform/xml/schema.h"
#include "platform/xml/signature.h"
#include "tests/fiscal/fiscal_fixture.h"
#include "tests/fiscal/mdfe_manifesto.h"
#include "tests/peers/a1_certificate.h"
#include "tests/peers/fake_tax_authority.h"
#include <QDir>
#include <QFileInfo>
#include "tests/support/reference_files.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace mdfeconvtest {

// A component loaded from a folder of its own, so nothing one test writes reaches another. The
// manifest's UF, MS, leads to SVRS in the server list, and the section SVRS.2 gives the QR Code
// address for tpAmb 2.
class Componente {
public:
    Componente()
    {
        write("servidores.ini", "[UF]\r\nMS=SVRS\r\n[SVRS.2]\r\nQRCode=https://qrcode.example/mdfe/qrCode\r\n");
        // Ambiente=1 is the setting that goes with the manifest's tpAmb 2; with 0 the component
        // refuses the same manifest, as a sending test below shows.
        write("mdfeConfig.ini", "[Componente]\r\nAmbiente=1\r\nDiretorioEsquemas=" + tests::mdfeSchemaDir().toUtf8()
                                    + "\r\nArquivoServidores=servidores.ini\r\n");
        mdfe.LoadConfig(dir.filePath(QStringLiteral("mdfeConfig.ini")));
    }
    // Opening for writing truncates, so a derived class can replace a file written here. The
    // ASSERT macro returns from its function without a value, which a constructor does not allow,
    // so it has its place in this void method.
    void write(const char* name, const QByteArray& data)
    {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    // Declared before mdfe so that it is destroyed after it: the folder is deleted with dir, and
    // the component may still use its files until then.
    QTemporaryDir dir;
    fiscal::TspdMDFe mdfe;
};

// Names of the direct children in document order, repeats included, so that one comparison checks
// presence, order and absence together.
QStringList nomes(const xml::Node& node)
{
    QStringList names;
    for (const xml::Node& c : node.children())
        names << c.name();
    return names;
}

// Returns the message of the FiscalError that f throws. When f throws nothing the test fails here,
// and the empty string makes the caller's check of the message fail too. An exception of another
// type is not caught and ends the test as a failure.
QString recusa(const std::function<void()>& f)
{
    try {
        f();
    } catch (const fiscal::FiscalError& e) {
        return e.message();
    }
    ADD_FAILURE() << "no error";
    return {};
}

// The manifest's groups come in another order than the schema's, and some of its names, such as
// infCT and qCT_70, have no place in the result. The conversion has to reorder the first and drop
// the second without an error.
TEST(MdfeConversion, GroupsLandInSchemaOrderAndNamesWithoutAPlaceAreSkipped)
{
    Componente c;
    const QString xml = c.mdfe.ConverterTx2ParaXml(manifesto().text());
    const xml::Document doc = xml::Document::parse(xml.toUtf8(), QStringLiteral("MDFe"));
    const xml::Node inf = doc.root().find(QStringLiteral("infMDFe"));
    EXPECT_EQ(nomes(inf), (QStringList{"ide", "emit", "infModal", "infDoc", "seg", "tot", "lacres"}));
    // The first 13 children of ide are the header's fields from cUF to verProc; what follows shows
    // the loading town and the route moved into ide from groups that came after it in the text.
    EXPECT_EQ(nomes(inf.find(QStringLiteral("ide"))).mid(13),
              (QStringList{"UFIni", "UFFim", "infMunCarrega", "infPercurso"}));
    EXPECT_EQ(inf.attribute(QStringLiteral("versao")), "3.00");
    // The text gives "TALMO 1.0" as versaoModal_42, yet the attribute carries the layout's
    // version.
    EXPECT_EQ(inf.find(QStringLiteral("infModal")).attribute(QStringLiteral("versaoModal")), "3.00");
    EXPECT_EQ(nomes(inf.find(QStringLiteral("infMunDescarga"))),
              (QStringList{"cMunDescarga", "xMunDescarga", "infCTe"}));
    EXPECT_EQ(nomes(inf.find(QStringLiteral("tot"))), (QStringList{"qCTe", "vCarga", "cUnid", "qCarga"}));
    // The driver comes from a group of its own after Rodo and still lands inside the vehicle,
    // between tara and tpRod.
    EXPECT_EQ(nomes(inf.find(QStringLiteral("veicTracao"))), (QStringList{"placa", "tara", "condutor", "tpRod", "tpCar"}));
    EXPECT_EQ(doc.root().find(QStringLiteral("qrCodMDFe")).text(),
              "https://qrcode.example/mdfe/qrCode?chMDFe=" + chave() + "&tpAmb=2");
}

// Comp and infPrazo are separate groups that do not say which payment they belong to, so their
// position in the text decides: they join the infPag opened last.
TEST(MdfeConversion, ComponentsAndInstalmentsGoIntoTheLatestPayment)
{
    Texto t = manifesto();
    // Two payments that differ only in their PIX key, so that a component or instalment put into
    // the wrong one shows in the lists of names below.
    for (const char* pix : {"a@b.example", "c@d.example"})
        t.add("infPag", {{"CNPJ_187", "24567890000186"}, {"vContrato_189", "10.00"}, {"indPag_190", "1"},
                         {"PIX_215", pix}});
    t.add("Comp", {{"tpComp_194", "01"}, {"vComp_195", "10.00"}});
    t.add("infPrazo", {{"nParcela_197", "001"}, {"dVenc_198", "2026-08-01"}, {"vParcela_199", "10.00"}});
    // The conversion function is called without a component, so the lambda stands in for the
    // lookup of the QR Code address in the server list.
    const QByteArray out = fiscal::convertMdfeTx2(t.text(), [](const QString&, const QString&) { return "https://q"; });
    const xml::Document doc = xml::Document::parse(out, QStringLiteral("MDFe"));
    const std::vector<xml::Node> pags = doc.root().find(QStringLiteral("infANTT")).children(QStringLiteral("infPag"));
    ASSERT_EQ(pags.size(), 2u);
    EXPECT_EQ(nomes(pags[0]), (QStringList{"CNPJ", "vContrato", "indPag", "infBanc"}));
    // Comp goes between CNPJ and vContrato although the text brings it after the whole infPag
    // group: the conversion places it by schema order, not at the end of the payment.
    EXPECT_EQ(nomes(pags[1]), (QStringList{"CNPJ", "Comp", "vContrato", "indPag", "infPrazo", "infBanc"}));
}

// Each case breaks one thing in an otherwise good text, and the message must contain all the
// listed parts, so that a user can find the faulty field or group.
TEST(MdfeConversion, MalformedTextsAreRefusedNamingWhatIsWrong)
{
    Componente c;
    // A manifest with one payment whose bank details are the case's own fields; the rest of the
    // payment stays the same.
    const auto comPagamento = [](const Fields& banco) {
        Texto t = manifesto();
        Fields f{{"CNPJ_187", "24567890000186"}, {"vContrato_189", "10.00"}, {"indPag_190", "0"}};
        f.insert(f.end(), banco.begin(), banco.end());
        t.add("infPag", f);
        t.add("Comp", {{"tpComp_194", "01"}, {"vComp_195", "10.00"}});
        return t.text();
    };
    const struct {
        const char* caso;
        QString texto;
        QStringList esperado;
    } casos[] = {
        {"not TX2", manifesto().text().mid(13), {"Formato=tx2"}},
        {"an unknown field", [] { Texto t = manifesto(); t.add("lacres", {{"xLacre_99", "1"}}); return t.text(); }(),
         {"xLacre_99", "incluirlacres"}},
        {"a second manifest", manifesto().text() + "incluirenviMDFe\r\nsalvarenviMDFe\r\n", {"um só MDFe"}},
        {"another layout", [] { Texto t = manifesto(); t.set("versao_2", "4.00"); return t.text(); }(), {"3.00"}},
        {"bank and payment institution together", comPagamento({{"codBanco_191", "001"}, {"codAgencia_192", "12"},
                                                                {"CNPJIPEF_193", "24567890000186"}}),
         {"infBanc", "codBanco/codAgencia", "CNPJIPEF"}},
        {"a vehicle without its plate", [] { Texto t = manifesto(); t.remove("placa_rodo_6"); return t.text(); }(),
         {"mdfeModalRodoviario", "veicTracao"}},
        {"totals without their unit", [] { Texto t = manifesto(); t.remove("cUnid_74"); return t.text(); }(),
         {"mdfe_v3.00.xsd", "tot"}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        const QString erro = recusa([&] { c.mdfe.ConverterTx2ParaXml(caso.texto); });
        for (const QString& e : caso.esperado)
            EXPECT_TRUE(erro.contains(e)) << erro.toStdString() << " / " << e.toStdString();
    }
}

// The key is stated in id_3 and again, piece by piece, in the header's fields. The first part
// changes one field at a time and leaves the key alone.
TEST(MdfeConversion, TheKeyIsRecomposedFromItsFieldsAndItsDigitChecked)
{
    const struct {
        const char* campo;
        const char* valor;
        const char* nomeado;
    } casos[] = {
        {"cDV_12", "0", "cDV"},           {"tpEmis_15", "2", "tpEmis"},
        {"cMDF_11", "00000602", "cMDF"},  {"nMDF_10", "602", "nMDF"},
        {"serie_9", "2", "serie"},        {"dhEmi_14", "2026-08-10T14:05:09-03:00", "dhEmi"},
        {"cUF_5", "35", "cUF"},           {"CNPJ_26", "24567890000186", "emit/CNPJ"},
    };
    Componente c;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.campo);
        Texto t = manifesto();
        t.set(QString::fromLatin1(caso.campo), QString::fromLatin1(caso.valor));
        const QString erro = recusa([&] { c.mdfe.ConverterTx2ParaXml(t.text()); });
        // The text " (chave" right after the field's name ties the message to the comparison with
        // the key, so that another error mentioning the same field does not pass.
        EXPECT_TRUE(erro.contains(QLatin1String(caso.nomeado) + QStringLiteral(" (chave"))) << erro.toStdString();
    }
    // Every field agrees with the key, but the key's own digit is wrong.
    Texto t = manifesto();
    // Adds one to the last digit, 9 turning into 0, so the digit is always wrong and still a
    // single digit.
    const QString errada = chave().left(43) + QString::number((chave().right(1).toInt() + 1) % 10);
    t.set("id_3", "MDFe" + errada);
    // cDV has to follow the altered key; otherwise the comparison of fields would refuse the text
    // first and the digit's own check would not be reached.
    t.set("cDV_12", errada.right(1));
    EXPECT_TRUE(recusa([&] { c.mdfe.ConverterTx2ParaXml(t.text()); }).contains(QStringLiteral("dígito verificador")));
}

// The check of a signed manifest the component found valid before its signature is not made again: sound only
// while every other change is still checked.
TEST(MdfeConversion, ASignedManifestPassesAsItsPlaceholderFormAndAnyOtherChangeIsCheckedAgain)
{
    Componente c;
    const QByteArray semAssinatura = c.mdfe.ConverterTx2ParaXml(manifesto().text()).toUtf8();
    const QByteArray assinado =
        xml::signElement(semAssinatura, QStringLiteral("infMDFe"), peers::testClientCertificate().pair);
    // Both sides must be equal byte for byte: that is how a signed manifest is recognised as the
    // one already found valid when it was converted.
    EXPECT_EQ(fiscal::signatureAsPlaceholder(assinado), fiscal::withSignaturePlaceholder(semAssinatura));
    // Passes by not throwing: validarMDFe reports an invalid document with an exception.
    c.mdfe.validarMDFe(assinado);

    // The first three changes sit inside the signature, the part the placeholder stands for; the
    // last is in the manifest itself. None may be covered by the earlier result.
    const struct {
        const char* caso;
        const char* antes;
        const char* depois;
    } mudancas[] = {
        {"an attribute the signature value does not take", "<SignatureValue>", "<SignatureValue Tipo=\"1\">"},
        {"an element the signature does not take", "</KeyInfo>", "</KeyInfo><Object/>"},
        {"a second certificate", "</X509Certificate>", "</X509Certificate><X509Certificate>AAAA</X509Certificate>"},
        {"a unit the totals do not take", "<cUnid>01</cUnid>", "<cUnid>99</cUnid>"},
    };
    for (const auto& m : mudancas) {
        SCOPED_TRACE(m.caso);
        QByteArray mudado = assinado;
        mudado.replace(m.antes, m.depois);
        // A replacement that found nothing would leave the valid manifest and test nothing.
        ASSERT_NE(mudado, assinado);
        EXPECT_TRUE(recusa([&] { c.mdfe.validarMDFe(mudado); }).contains(QStringLiteral("schema XML")));
    }
    // The refusals in between must not spoil the answer for the unchanged manifest.
    c.mdfe.validarMDFe(assinado);

    // Only base64 as an encoder writes it stands for the placeholder: anything else is read again.
    const qsizetype inicio = assinado.indexOf("<SignatureValue>") + 16;
    const QByteArray valor = assinado.mid(inicio, assinado.indexOf("</SignatureValue>") - inicio);
    // Accepted forms: groups of four, with padding only at the end and the unused bits zero. In
    // "AAE=" the E is 000100, whose last two bits are unused and zero.
    for (const char* outro : {"AAAB", "AA==", "AAE=", "+/9w"})
        EXPECT_FALSE(fiscal::signatureAsPlaceholder(QByteArray(assinado).replace(valor, outro)).isEmpty()) << outro;
    // An empty result means the text is not in placeholder form. "AAF=" fails because F is 000101
    // and leaves an unused bit set, and "AB==" for the same reason; the others have a wrong
    // length, misplaced padding or white space.
    for (const char* outro : {"", "AAA", "AB==", "AAF=", "AA=A", "AAAA\n", " AAAA", "AA AA", "A===", "AAAA===="})
        EXPECT_TRUE(fiscal::signatureAsPlaceholder(QByteArray(assinado).replace(valor, outro)).isEmpty()) << outro;
    EXPECT_TRUE(fiscal::signatureAsPlaceholder(semAssinatura).isEmpty());
}

// ---- the send: the component against the fake authority (TLS, the test A1)

class EnvioComponente : public Componente {
public:
    // The base constructor has already loaded a configuration without services. This one
    // overwrites both files with addresses on the fake authority and loads again, before the
    // certificate, UF and CNPJ are set.
    explicit EnvioComponente(const peers::FakeTaxAuthority& fake)
    {
        QByteArray servers = "[UF]\r\nMS=SVRS\r\n[SVRS.2]\r\nQRCode=https://qrcode.example/mdfe/qrCode\r\n";
        // The names are the keys the component looks up; the path's SVRS-2 tells the fake which
        // authority and environment a request is meant for.
        for (const char* s : {"MDFeRecepcaoSinc", "MDFeConsulta", "MDFeStatusServico", "MDFeRecepcaoEvento"})
            servers += QByteArray(s) + "=" + fake.baseUrl().toUtf8() + "/SVRS-2/" + s + ".asmx\r\n";
        write("servidores.ini", servers);
        // The fake is reached over TLS, so the component needs the test authority's certificate to
        // accept the server.
        write("ca.pem", peers::testAuthority().certificatePem);
        write("a1.pfx", peers::pkcs12(peers::testClientCertificate(), QStringLiteral("a1")));
        QDir(dir.path()).mkpath(QStringLiteral("xml"));
        write("mdfeConfig.ini", "[Componente]\r\nAmbiente=1\r\nDiretorioEsquemas=" + tests::mdfeSchemaDir().toUtf8()
                                    + "\r\nArquivoServidores=servidores.ini\r\nArquivoCertificadosAC=ca.pem\r\n"
                                      "DiretorioXmlDestinatario=" + xml().toUtf8()
                                    + "\r\nTempoLimiteConexao=3\r\nTempoLimiteResposta=3\r\n");
        mdfe.LoadConfig(dir.filePath(QStringLiteral("mdfeConfig.ini")));
        mdfe.setCaminhoCertificado(dir.filePath(QStringLiteral("a1.pfx")));
        mdfe.setSenhaCertificado(QStringLiteral("a1"));
        mdfe.setUF(QStringLiteral("MS"));
        mdfe.setCNPJ(QStringLiteral("11222333000181"));
    }
    QString xml() const { return dir.filePath(QStringLiteral("xml")); }
    // The signed copy the component keeps under the key while the outcome of a send is unknown;
    // the tests look for it to see whether a send is still open.
    QString guardado() const { return QDir(xml()).filePath(chave() + QStringLiteral("-mdfe-assinado.xml")); }
    QString assinado() { return mdfe.AssinarMDFe(mdfe.ConverterTx2ParaXml(manifesto().text())); }
    // The manifest sent and authorised: its protocol (empty, and a failure, when not authorised).
    QString autorizado()
    {
        const QString r = mdfe.EnviarMDFeSincrono(assinado());
        EXPECT_TRUE(r.contains(QStringLiteral("<cStat>100</cStat>"))) << r.toStdString();
        // Without a nProt in the answer the first section is already empty, and so is the result;
        // callers assert that it is not before they go on.
        return r.section(QStringLiteral("<nProt>"), 1).section(QStringLiteral("</nProt>"), 0, 0);
    }
};

// Separates two kinds of refusal: a text the component accepts and the authority rejects, and
// texts that must not leave the component at all.
TEST(MdfeEnvio, TheAuthorityRefusesATamperedManifestAndTheComponentWhatItCannotSend)
{
    peers::FakeTaxAuthority fake;
    EnvioComponente c(fake);
    // a manifest changed after its signature: the authority's 297, nothing kept
    QString alterado = c.assinado();
    // The altered number is still valid for the schema, so the manifest passes the component's
    // checks and the authority's check of the signature is what finds it.
    alterado.replace(QStringLiteral("<nro>1500</nro>"), QStringLiteral("<nro>1501</nro>"));
    const QString r = c.mdfe.EnviarMDFeSincrono(alterado);
    EXPECT_TRUE(r.contains(QStringLiteral("<cStat>297</cStat>"))) << r.toStdString();
    EXPECT_FALSE(QFileInfo::exists(c.guardado()));
    EXPECT_TRUE(c.mdfe.UltimoArquivoAutorizado().arquivo.isEmpty());
    // refused here, never posted: unsigned, of the other environment, a text of another emission form
    const int antes = fake.requests(QStringLiteral("MDFeRecepcaoSinc"));
    EXPECT_TRUE(recusa([&] { c.mdfe.EnviarMDFeSincrono(c.mdfe.ConverterTx2ParaXml(manifesto().text())); })
                    .contains(QStringLiteral("Signature")));
    c.mdfe.setAmbiente(0);
    // The lambda covers conversion, signing and sending, so the test holds whichever step notices
    // the wrong environment.
    EXPECT_TRUE(recusa([&] { c.mdfe.EnviarMDFeSincrono(c.assinado()); }).contains(QStringLiteral("ambiente")));
    // Back to the manifest's environment, so that the next refusal can come only from the
    // operation mode.
    c.mdfe.setAmbiente(1);
    c.mdfe.setModoOperacao(fiscal::moContingencia);
    EXPECT_TRUE(recusa([&] { c.mdfe.ConverterTx2ParaXml(manifesto().text()); }).contains(QStringLiteral("tpEmis 1")));
    EXPECT_EQ(fake.requests(QStringLiteral("MDFeRecepcaoSinc")), antes);
    // the one fault the authority saw is the tampered signature
    ASSERT_EQ(fake.faults().size(), 1) << fake.faults().join('\n').toStdString();
    EXPECT_TRUE(fake.faults().first().contains(QStringLiteral("assinatura")));
}

// After an answer that cannot be read, the component does not know whether the manifest was
// received. Until a query tells, it keeps the signed copy and does not let other content go out
// under the same key.
TEST(MdfeEnvio, AnUnansweredSendKeepsItsCopyUntilAQuerySettlesTheKey)
{
    peers::FakeTaxAuthority fake;
    EnvioComponente c(fake);
    fake.setMisbehaviour(peers::FakeTaxAuthority::Misbehaviour::Html);
    EXPECT_TRUE(recusa([&] { c.mdfe.EnviarMDFeSincrono(c.assinado()); }).contains(QStringLiteral("MDFeRecepcaoSinc")));
    fake.setMisbehaviour(peers::FakeTaxAuthority::Misbehaviour::None);
    ASSERT_TRUE(QFileInfo::exists(c.guardado()));
    // another content under the key is refused while the copy is kept
    Texto outro = manifesto();
    // The cargo's value is not part of the key, so this is a different manifest under the same
    // key.
    outro.set("vCarga_73", "2000.00");
    const QString diferente = c.mdfe.AssinarMDFe(c.mdfe.ConverterTx2ParaXml(outro.text()));
    EXPECT_TRUE(recusa([&] { c.mdfe.EnviarMDFeSincrono(diferente); }).contains(QStringLiteral("envio anterior")));
    // 0 means the authority recorded no answer for this key, which is why the query below gets
    // 217.
    EXPECT_EQ(fake.mdfeReceptionAnswer(chave()), 0);
    // the authority never had it (217): the copy goes, the other content is sent and authorised
    const QString consulta = c.mdfe.ConsultarMDFe(chave());
    EXPECT_TRUE(consulta.contains(QStringLiteral("<cStat>217</cStat>"))) << consulta.toStdString();
    // The copy must be gone before the next send; with it in place the other content would be
    // refused as above.
    EXPECT_FALSE(QFileInfo::exists(c.guardado()));
    const QString r = c.mdfe.EnviarMDFeSincrono(diferente);
    EXPECT_TRUE(r.contains(QStringLiteral("<cStat>100</cStat>"))) << r.toStdString();
    EXPECT_EQ(c.mdfe.UltimoArquivoAutorizado().arquivo, QDir(c.xml()).filePath(chave() + QStringLiteral("-mdfe.xml")));
    // the same manifest again: the authority's 204, and its query pairs nothing new
    const QString duplicado = c.mdfe.EnviarMDFeSincrono(diferente);
    EXPECT_TRUE(duplicado.contains(QStringLiteral("<cStat>204</cStat>"))) << duplicado.toStdString();
    const QString status = c.mdfe.StatusDoServico();
    EXPECT_TRUE(status.contains(QStringLiteral("<cStat>107</cStat>"))) << status.toStdString();
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join('\n').toStdString();
}

// Follows one authorised manifest through refused events, its closing, a repeated closing and a
// late cancellation. The order matters: each answer depends on the events registered before it.
TEST(MdfeEvento, EachEventIsSignedCheckedAndRegisteredOnceAndTheComponentRefusesWhatItCannotBuild)
{
    peers::FakeTaxAuthority fake;
    EnvioComponente c(fake);
    const QString nProt = c.autorizado();
    ASSERT_FALSE(nProt.isEmpty());
    // Carries no zone; the offset is a separate argument, and the two are joined in dhEvento as
    // checked below.
    const QString hora = QStringLiteral("2026-01-15T10:00:00");
    // refused here, never posted: a key not of 44 digits, a sequence out of 1 to 99, a justification too short
    EXPECT_TRUE(recusa([&] { c.mdfe.CancelarMDFe(chave().left(43), nProt, QStringLiteral("Viagem desfeita pelo cliente"),
                                                  hora, QStringLiteral("1"), QStringLiteral("-04:00")); })
                    .contains(QStringLiteral("Chave")));
    EXPECT_TRUE(recusa([&] { c.mdfe.CancelarMDFe(chave(), nProt, QStringLiteral("Viagem desfeita pelo cliente"), hora,
                                                  QStringLiteral("100"), QStringLiteral("-04:00")); })
                    .contains(QStringLiteral("Sequência")));
    // Asks only that there be a message, leaving its wording open.
    EXPECT_FALSE(recusa([&] { c.mdfe.CancelarMDFe(chave(), nProt, QStringLiteral("curta"), hora, QStringLiteral("1"),
                                                   QStringLiteral("-04:00")); })
                     .isEmpty());
    // A count of zero proves that all three attempts stopped in the component.
    EXPECT_EQ(fake.requests(QStringLiteral("MDFeRecepcaoEvento")), 0);
    // the closing: registered, its distribution file valid; the same again is the authority's duplicate
    const QString encerra = c.mdfe.EncerrarMDFe(chave(), nProt, hora, QStringLiteral("1"), QStringLiteral("2026-01-15"),
                                                QStringLiteral("50"), QStringLiteral("5002704"), QStringLiteral("-04:00"),
                                                QString());
    EXPECT_TRUE(encerra.contains(QStringLiteral("<cStat>135</cStat>"))) << encerra.toStdString();
    const QByteArray proc = c.mdfe.UltimoEventoRegistrado().procEvento;
    xml::Schemas::validate(proc, tests::mdfeSchemaDir() + QStringLiteral("/procEventoMDFe_v3.00.xsd"),
                           QStringLiteral("procEventoMDFe"));
    EXPECT_TRUE(proc.contains("<dhEvento>2026-01-15T10:00:00-04:00</dhEvento>")) << proc.toStdString();
    const QString outra = c.mdfe.EncerrarMDFe(chave(), nProt, hora, QStringLiteral("1"), QStringLiteral("2026-01-15"),
                                              QStringLiteral("50"), QStringLiteral("5002704"), QStringLiteral("-04:00"),
                                              QString());
    EXPECT_TRUE(outra.contains(QStringLiteral("<cStat>631</cStat>"))) << outra.toStdString();
    // The last event is emptied when a new one is not registered, so that the first closing is not
    // taken for the result of this call.
    EXPECT_TRUE(c.mdfe.UltimoEventoRegistrado().procEvento.isEmpty());
    // a closed manifest is not cancelled, and the query lists the closing
    const QString cancela = c.mdfe.CancelarMDFe(chave(), nProt, QStringLiteral("Viagem desfeita pelo cliente"), hora,
                                                QStringLiteral("1"), QStringLiteral("-04:00"));
    EXPECT_TRUE(cancela.contains(QStringLiteral("<cStat>609</cStat>"))) << cancela.toStdString();
    const QString consulta = c.mdfe.ConsultarMDFe(chave());
    EXPECT_TRUE(consulta.contains(QStringLiteral("<cStat>132</cStat>"))) << consulta.toStdString();
    EXPECT_TRUE(consulta.contains(QStringLiteral("procEventoMDFe")));
    // Still one: neither the repeated closing nor the refused cancellation added an event.
    EXPECT_EQ(fake.mdfeEvents(chave()).size(), 1);
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join('\n').toStdString();
}

// Checks the printed document by its text, once as authorised and once with a cancellation added
// to the same XML, and then that refused exports leave no file.
TEST(MdfeDamdfe, TheAuthorisedManifestPrintsItsKeyProtocolVehiclesAndDriversAndACancellationMarksIt)
{
    peers::FakeTaxAuthority fake;
    EnvioComponente c(fake);
    const QString nProt = c.autorizado();
    ASSERT_FALSE(nProt.isEmpty());
    QFile f(c.mdfe.UltimoArquivoAutorizado().arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString proc = QString::fromUtf8(f.readAll());
    const QString pdf = fiscaltest::outputDir() + QStringLiteral("/damdfe.pdf");
    // Removes the file of an earlier run, so that the text read below comes from this export.
    QFile::remove(pdf);
    c.mdfe.ExportarMDFe(proc, QString(), 1, pdf);
    // Pages are joined and white space collapsed, so a line break in the layout does not split an
    // expected phrase.
    const QString texto = fiscaltest::pdfText(pdf).join(QLatin1Char(' ')).simplified();
    // "SEM VALOR FISCAL" is expected because the manifest is of tpAmb 2.
    for (const QString& esperado : {QStringLiteral("DAMDFE"), nProt, QStringLiteral("SEM VALOR FISCAL"),
                                    QStringLiteral("MODAL RODOVIÁRIO DE CARGA"), QStringLiteral("CONDUTORES")})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();
    // The key is printed in groups of four digits, here "5026 0711" at its start.
    EXPECT_TRUE(texto.contains(chave().left(4) + QStringLiteral(" ") + chave().mid(4, 4))) << texto.toStdString();
    const report::Document doc = fiscal::damdfeDocument(proc.toUtf8(), {});
    const fiscaltest::Bars b = fiscaltest::bars(doc.pages[0]);
    // Holds only if bars were found with some width between the first and the last.
    EXPECT_LT(b.left, b.right) << "the key's bar code";
    report::DocumentOutput::pageImage(doc.pages[0], 150).save(fiscaltest::outputDir() + QStringLiteral("/damdfe.png"));
    // cancelled: the event in the same text marks it
    const QString cancela = c.mdfe.CancelarMDFe(chave(), nProt, QStringLiteral("Viagem desfeita pelo cliente"),
                                                QStringLiteral("2026-01-15T10:00:00"), QStringLiteral("1"),
                                                QStringLiteral("-04:00"));
    ASSERT_TRUE(cancela.contains(QStringLiteral("<cStat>135</cStat>"))) << cancela.toStdString();
    QString cancelado = proc;
    // The event has to sit inside the same root. Taking what follows the last "?>" drops its XML
    // declaration, which is not allowed in the middle of a document; a text without one is taken
    // whole.
    cancelado.replace(QStringLiteral("</mdfeProc>"),
                      QString::fromUtf8(c.mdfe.UltimoEventoRegistrado().procEvento).section(QStringLiteral("?>"), -1)
                          + QStringLiteral("</mdfeProc>"));
    const QStringList marcado = fiscal::damdfeDocument(cancelado.toUtf8(), {}).texts();
    EXPECT_TRUE(marcado.join(' ').contains(QStringLiteral("CANCELADO"))) << marcado.join(' ').toStdString();
    report::DocumentOutput::pageImage(fiscal::damdfeDocument(cancelado.toUtf8(), {}).pages[0], 150)
        .save(fiscaltest::outputDir() + QStringLiteral("/damdfe-cancelado.png"));
    // a template or another format refused, nothing written
    const QString recusado = fiscaltest::outputDir() + QStringLiteral("/damdfe-recusado.pdf");
    // Removed beforehand, so that its absence at the end shows neither refused export wrote it.
    QFile::remove(recusado);
    EXPECT_TRUE(recusa([&] { c.mdfe.ExportarMDFe(proc, QStringLiteral("meu_damdfe.rtm"), 1, recusado); })
                    .contains(QStringLiteral("meu_damdfe.rtm")));
    EXPECT_FALSE(recusa([&] { c.mdfe.ExportarMDFe(proc, QString(), 2, recusado); }).isEmpty());
    EXPECT_FALSE(QFile::exists(recusado));
}

// The state goes through a file from one authority to the next, and the second one must give the
// answers the first would have given.
TEST(MdfeEnvio, ARestartedAuthorityStillHoldsTheManifestItsClosingAndItsNumbers)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("autoridade.dat"));
    // Called with the same arguments before and after the restart, so the second call is a true
    // duplicate.
    const auto encerra = [](EnvioComponente& c, const QString& nProt) {
        return c.mdfe.EncerrarMDFe(chave(), nProt, QStringLiteral("2026-01-15T10:00:00"), QStringLiteral("1"),
                                   QStringLiteral("2026-01-15"), QStringLiteral("50"), QStringLiteral("5002704"),
                                   QStringLiteral("-04:00"), QString());
    };
    // Kept outside the block because the protocol from before the restart is compared with what
    // the new authority returns.
    QString nProt;
    {
        peers::FakeTaxAuthority antes;
        antes.keepStateIn(arquivo);
        EnvioComponente c(antes);
        nProt = c.autorizado();
        ASSERT_FALSE(nProt.isEmpty());
        // The closing must be registered before the block ends; the first authority is destroyed
        // there, and the file alone carries its state on.
        ASSERT_TRUE(encerra(c, nProt).contains(QStringLiteral("<cStat>135</cStat>")));
    }
    peers::FakeTaxAuthority depois;
    depois.keepStateIn(arquivo);
    // A new component in a new, empty folder: what it learns about the manifest can come only from
    // the authority.
    EnvioComponente c(depois);
    const QString consulta = c.mdfe.ConsultarMDFe(chave());
    EXPECT_TRUE(consulta.contains(QStringLiteral("<cStat>132</cStat>"))) << consulta.toStdString();
    EXPECT_TRUE(consulta.contains(nProt));
    EXPECT_TRUE(encerra(c, nProt).contains(QStringLiteral("<cStat>631</cStat>")));
    // With no copy in its folder the component sends the manifest normally, and the duplicate is
    // found by the restored authority.
    const QString outra = c.mdfe.EnviarMDFeSincrono(c.assinado());
    EXPECT_TRUE(outra.contains(QStringLiteral("<cStat>204</cStat>"))) << outra.toStdString();
    EXPECT_EQ(depois.mdfeEvents(chave()).size(), 1);
    EXPECT_TRUE(depois.faults().isEmpty()) << depois.faults().join('\n').toStdString();
}

} // namespace mdfeconvtest
