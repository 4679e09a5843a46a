// The NFe component against the fake authority on 127.0.0.1: a TX2 batch converted, signed, sent, its receipt
// queried and each note's file written, checked against the published schemas.
#include "platform/fiscal/core/certificate.h"
#include "platform/fiscal/core/tx2_tree.h"
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/fiscal/nfe/tspd_nfe.h"
#include "platform/xml/document.h"
#include "platform/xml/schema.h"
#include "platform/xml/signature.h"
#include "platform/xml/xml_error.h"
#include "tests/fiscal/key_memory.h"
#include "tests/fiscal/nfe_component_fixture.h"
#include "tests/fiscal/nfe_nota.h"
#include "tests/peers/a1_certificate.h"
#include "tests/peers/fake_tax_authority.h"
#include "tests/peers/test_ca.h"
#include "tests/support/reference_files.h"
#include "tests/sys/test_files.h"
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Fake = peers::FakeTaxAuthority;
using fiscaltest::lote;
using fiscaltest::Nota;
using fiscaltest::schema;
const char* const senha = "teste-nfe";

// The first note keeps the default number and the others take 1002 and 1003, so the three have
// different keys within one batch.
std::vector<Nota> tres()
{
    std::vector<Nota> n(3);
    n[1].numero = 1002;
    n[2].numero = 1003;
    return n;
}

class NfeAgainstTheAuthority : public fiscaltest::NfeComponentTest {
protected:
    // Lists whatever lies in the output folder, signed copies and authorised files alike, so a
    // count also shows files that should have gone.
    QStringList written() const { return QDir(dir.filePath("xml")).entryList(QDir::Files); }
    // The receipt number lies deeper in the reply, hence the search below the root rather than a
    // direct child.
    static QString nRec(const QString& reply)
    {
        return xml::Document::parse(reply.toUtf8(), QStringLiteral("r")).root().findText(QStringLiteral("nRec"));
    }
    // Takes only the root's own cStat, the answer for the batch or the query. The codes of single
    // notes lie inside their protNFe and may differ: a batch can be 104 while a note in it is
    // refused.
    static QString cStat(const QString& reply)
    {
        return xml::Document::parse(reply.toUtf8(), QStringLiteral("r")).root().child(QStringLiteral("cStat")).text();
    }
    // cStat of each protNFe of a reply, by key.
    static QMap<QString, QString> protocolos(const QString& reply)
    {
        // A key missing from the reply reads back as an empty string through value(), which fails
        // a comparison with an expected code.
        QMap<QString, QString> out;
        const xml::Document d = xml::Document::parse(reply.toUtf8(), QStringLiteral("r"));
        for (const xml::Node& p : d.root().children(QStringLiteral("protNFe")))
            out.insert(p.findText(QStringLiteral("chNFe")), p.findText(QStringLiteral("cStat")));
        return out;
    }
    // Checks the end state of an authorised note: the file is valid, the signature still holds
    // inside the nfeProc wrapper, the signed copy is gone and the component reports the same path.
    // The ASSERT leaves only this helper, not the calling test.
    void expectProc(const QString& key)
    {
        const QByteArray proc = tests::readFile(xml(key + "-nfe.xml"));
        ASSERT_FALSE(proc.isEmpty()) << key.toStdString() << " " << written().join(',').toStdString();
        EXPECT_NO_THROW(xml::Schemas::validate(proc, schema("procNFe_v4.00.xsd"), QStringLiteral("nfeProc")));
        QString why;
        EXPECT_TRUE(xml::verifySignatures(proc, &why)) << why.toStdString();
        EXPECT_FALSE(QFileInfo::exists(xml(key + "-nfe-assinado.xml")));
        EXPECT_EQ(nfe.UltimoArquivoAutorizado(key).arquivo, xml(key + "-nfe.xml"));
    }
};

// Three notes: one batch, 103, receipt 104, three nfeProc files valid and still verifying; every message and
// reply against its schema.
TEST_F(NfeAgainstTheAuthority, ABatchOfThreeIsAuthorisedThroughItsReceipt)
{
    const std::vector<Nota> notas = tres();
    const QString signedBatch = assinado(notas);
    EXPECT_NO_THROW(xml::Schemas::validate(signedBatch.toUtf8(), schema("enviNFe_v4.00.xsd"), QStringLiteral("lote")));
    QString why;
    EXPECT_TRUE(xml::verifySignatures(signedBatch.toUtf8(), &why)) << why.toStdString();
    // The space after the name keeps SignatureValue and SignatureMethod out of the count.
    EXPECT_EQ(signedBatch.count(QStringLiteral("<Signature ")), 3);
    EXPECT_FALSE(signedBatch.contains(QStringLiteral("Fila Fiscal"))); // a setting line, not XML
    // The setting is kept by the component under the note's key, outside the signed XML, and is
    // already available before the send.
    EXPECT_EQ(nfe.ConfiguracoesNota(notas[0].chave()).front(),
              std::make_pair(QStringLiteral("impressora"), QStringLiteral("Fila Fiscal")));

    const QString recepcao = nfe.EnviarNF(QStringLiteral("1"), signedBatch);
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join('\n').toStdString();
    // 103 says only that the batch was received; what became of each note is known from the
    // receipt.
    EXPECT_EQ(cStat(recepcao), QStringLiteral("103"));
    EXPECT_NO_THROW(xml::Schemas::validate(recepcao.toUtf8(), schema("retEnviNFe_v4.00.xsd"), QStringLiteral("r")));
    EXPECT_TRUE(fake.lastPath().contains(QStringLiteral("/MS-2/"))) << fake.lastPath().toStdString();
    EXPECT_EQ(written().size(), 3); // the signed copies, kept until the receipt answers

    const QString recibo = nfe.ConsultarRecibo(nRec(recepcao));
    EXPECT_EQ(cStat(recibo), QStringLiteral("104"));
    EXPECT_NO_THROW(xml::Schemas::validate(recibo.toUtf8(), schema("retConsReciNFe_v4.00.xsd"), QStringLiteral("r")));
    for (const Nota& n : notas) {
        // 104 means that the batch was processed, not that its notes were accepted, so each key is
        // checked for its own 100.
        EXPECT_EQ(protocolos(recibo).value(n.chave()), QStringLiteral("100"));
        expectProc(n.chave());
    }
    // Still three: each authorised file took the place of its signed copy instead of being added
    // to it.
    EXPECT_EQ(written().size(), 3);
}

// What the converter refuses, before anything is signed or sent.
TEST_F(NfeAgainstTheAuthority, TheConverterRefusesWhatTheLayoutCannotCarry)
{
    struct Caso {
        const char* nome;
        std::vector<Nota> notas;
        const char* mensagem;
    };
    // The digit given is 1 when the right one is 0 and otherwise 0, so it is wrong whatever the
    // note's key happens to be.
    Nota digito;
    digito.cdv = digito.chave().right(1) == QLatin1String("0") ? QStringLiteral("1") : QStringLiteral("0");
    // Form 1 is set explicitly because the text replacement further down looks for "tpEmis_B22=1"
    // and would change nothing without it.
    Nota forma;
    forma.tpEmis = QStringLiteral("1");
    Nota versao;
    versao.versao = QStringLiteral("3.10");
    // One more than the 50 notes a batch may hold. The numbers run from 2000 to 2050 without
    // repetition, so the count is the only thing to refuse.
    std::vector<Nota> muitas(51);
    for (int i = 0; i < 51; ++i)
        muitas[size_t(i)].numero = 2000 + i;
    const Caso casos[] = {
        {"check digit", {digito}, "dígito verificador"},
        {"version", {versao}, "versao_A02 \"3.10\""},
        {"51 notes", muitas, "51 notas"},
    };
    for (const Caso& c : casos) {
        try {
            nfe.ConverterLoteParaXml(lote(c.notas), fiscal::lkTXTDataSet, QStringLiteral("pl_009o"));
            ADD_FAILURE() << c.nome << ": not refused";
        } catch (const fiscal::FiscalError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.mensagem))) << c.nome << ": " << e.message().toStdString();
        }
    }
    // tpEmis that differs from the key's
    QStringList texto = forma.linhas();
    // Changes the field alone and leaves the key in the note's Id as it was. The key still says
    // form 1 while the field says 6, and the message must give both values.
    texto.replaceInStrings(QStringLiteral("tpEmis_B22=1"), QStringLiteral("tpEmis_B22=6"));
    try {
        nfe.ConverterLoteParaXml(texto.join(u'\n'), fiscal::lkTXTDataSet, QStringLiteral("pl_009o"));
        ADD_FAILURE() << "tpEmis not refused";
    } catch (const fiscal::FiscalError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("tpEmis (chave: 1, campo: \"6\")"))) << e.message().toStdString();
    }
}

// Refusals at the stage the authority gives them: per note in the receipt (no file for it, its batch-mates'
// files written) or of the whole batch at the reception.
TEST_F(NfeAgainstTheAuthority, RefusedNotesGetNoFileAndTheirBatchMatesDo)
{
    // a note already authorised (204) and one of the same number under another key (539)
    {
        // Puts number 3001 on the authority's books. The file is removed afterwards so that its
        // absence after the second send speaks for that send.
        Nota primeira;
        primeira.numero = 3001;
        const QString r = nfe.EnviarNF(QStringLiteral("1"), assinado({primeira}));
        nfe.ConsultarRecibo(nRec(r));
        ASSERT_TRUE(QFileInfo::exists(xml(primeira.chave() + "-nfe.xml")));
        QFile::remove(xml(primeira.chave() + "-nfe.xml"));
    }
    // The same number and the same numeric code give the same key as the first note, which is what
    // 204 refuses, as opposed to 539 for another key.
    Nota repetida;
    repetida.numero = 3001;
    Nota outraChave;
    outraChave.numero = 3001;
    Nota boa;
    boa.numero = 3002;
    // In homologation the recipient must carry the fixed test name; an ordinary company name is
    // refused with 598.
    Nota nome;
    nome.numero = 3003;
    nome.nome = QStringLiteral("BOA CARNE LTDA");
    struct Caso {
        const char* nome;
        Nota nota;
        const char* codigo;
        const char* motivo;
    };
    // the same number under another key: another numeric code
    QStringList outra = outraChave.linhas();
    // The first 35 digits are state, year and month, CNPJ, model, series, number and form
    // (2+4+14+2+3+9+1). The eight digits of the new numeric code make 43, and the check digit has
    // to be computed again for the 44th.
    const QString k43 = outraChave.chave43().left(35) + QStringLiteral("20011002");
    const QString k = k43 + QString::number(fiscal::accessKeyCheckDigit(k43));
    // The key, its numeric code and its check digit stand in three separate lines and must change
    // together, since the converter compares such fields with the key.
    outra.replaceInStrings(QStringLiteral("ID_A03=NFe") + outraChave.chave(), QStringLiteral("ID_A03=NFe") + k);
    outra.replaceInStrings(QStringLiteral("cNF_B03=20011001"), QStringLiteral("cNF_B03=20011002"));
    outra.replaceInStrings(QStringLiteral("cDV_B23=") + outraChave.chave().right(1), QStringLiteral("cDV_B23=") + k.right(1));

    // The three are sent in one batch to show that a refusal stays with its own note: the middle
    // one is authorised between two refused ones.
    const QString signedBatch = nfe.AssinarNota(nfe.ConverterLoteParaXml(
        QStringList{repetida.linhas().join(u'\n'), boa.linhas().join(u'\n'), nome.linhas().join(u'\n')}.join(u'\n'),
        fiscal::lkTXTDataSet, QStringLiteral("pl_009o")));
    const QString r = nfe.EnviarNF(QStringLiteral("2"), signedBatch);
    ASSERT_EQ(cStat(r), QStringLiteral("103"));
    const QMap<QString, QString> p = protocolos(nfe.ConsultarRecibo(nRec(r)));
    EXPECT_EQ(p.value(repetida.chave()), QStringLiteral("204"));
    EXPECT_EQ(p.value(boa.chave()), QStringLiteral("100"));
    EXPECT_EQ(p.value(nome.chave()), QStringLiteral("598"));
    expectProc(boa.chave());
    // A refused note leaves neither an authorised file nor its signed copy behind.
    for (const QString& key : {repetida.chave(), nome.chave()}) {
        EXPECT_FALSE(QFileInfo::exists(xml(key + "-nfe.xml"))) << key.toStdString();
        EXPECT_FALSE(QFileInfo::exists(xml(key + "-nfe-assinado.xml"))) << key.toStdString();
    }

    // The notes share number 3001 but not the key. The authority's text must quote the key it
    // already holds, so the operator can find the note that took the number.
    const QString r539 = nfe.EnviarNF(QStringLiteral("3"), nfe.AssinarNota(nfe.ConverterLoteParaXml(
                                                               outra.join(u'\n'), fiscal::lkTXTDataSet, QStringLiteral("pl_009o"))));
    const QString recibo539 = nfe.ConsultarRecibo(nRec(r539));
    EXPECT_EQ(protocolos(recibo539).value(k), QStringLiteral("539"));
    EXPECT_TRUE(recibo539.contains(QStringLiteral("[chNFe:") + repetida.chave() + "]")) << recibo539.toStdString();

    // a tampered signature: that note refused (297), its batch-mate authorised
    Nota a, b;
    a.numero = 3101;
    b.numero = 3102;
    QString tampered = assinado({a, b});
    tampered.replace(QStringLiteral("<nNF>3101</nNF>"), QStringLiteral("<nNF>3101</nNF>")); // same text
    // Changes the product name in both notes after signing, so the digests no longer match the
    // content. The two words have nine letters each, which lets the second note be put back
    // exactly as signed.
    tampered.replace(QStringLiteral("CARNE BOVINA CONGELADA</xProd>"), QStringLiteral("CARNE BOVINA RESFRIADA</xProd>"));
    // only the first note's item changes: the second note's text follows it and is restored
    const qsizetype second = tampered.indexOf(QStringLiteral("<NFe "), tampered.indexOf(QStringLiteral("<NFe ")) + 1);
    tampered.replace(tampered.indexOf(QStringLiteral("RESFRIADA"), second), 9, QStringLiteral("CONGELADA"));
    const QString rt = nfe.EnviarNF(QStringLiteral("4"), tampered);
    const QMap<QString, QString> pt = protocolos(nfe.ConsultarRecibo(nRec(rt)));
    // The altered note still fits the schema, so the component sends it, and it is the authority
    // that refuses the signature.
    EXPECT_EQ(pt.value(a.chave()), QStringLiteral("297"));
    EXPECT_EQ(pt.value(b.chave()), QStringLiteral("100"));
    EXPECT_FALSE(QFileInfo::exists(xml(a.chave() + "-nfe.xml")));
    expectProc(b.chave());
}

// The contingency forms go to their own server; the other one refuses them (516).
TEST_F(NfeAgainstTheAuthority, ContingencyFormsAtTheirServer)
{
    Nota svc;
    svc.numero = 4001;
    svc.tpEmis = QStringLiteral("7"); // SVC-RS, MS's contingency server
    // The mode chooses the server, while the form is written into the note and its key. They are
    // set separately and have to agree: form 7 belongs to SVC-RS.
    nfe.setModoOperacao(fiscal::moSVCRS);
    const QString r = nfe.EnviarNF(QStringLiteral("1"), assinado({svc}));
    EXPECT_TRUE(fake.lastPath().contains(QStringLiteral("/SVC-RS-2/"))) << fake.lastPath().toStdString();
    EXPECT_EQ(protocolos(nfe.ConsultarRecibo(nRec(r))).value(svc.chave()), QStringLiteral("100"));
    expectProc(svc.chave());

    // The mode is still SVC-RS, but this note keeps the normal form. The component sends it all
    // the same, and the refusal comes back in the receipt.
    Nota normalNoSvc;
    normalNoSvc.numero = 4002; // form 1 at SVC-RS
    const QString r2 = nfe.EnviarNF(QStringLiteral("2"), assinado({normalNoSvc}));
    EXPECT_EQ(protocolos(nfe.ConsultarRecibo(nRec(r2))).value(normalNoSvc.chave()), QStringLiteral("516"));
    EXPECT_FALSE(QFileInfo::exists(xml(normalNoSvc.chave() + "-nfe.xml")));

    // MS is not served by SVC-AN: refused before any post
    nfe.setModoOperacao(fiscal::moSVCAN);
    // The mode is checked against the state's entry in [SVC], which is SVC-RS for MS. The
    // unchanged count shows that the exception came before a request and not from a server's
    // answer.
    const int antes = fake.requests();
    EXPECT_THROW(nfe.EnviarNF(QStringLiteral("3"), assinado({svc})), fiscal::FiscalError);
    EXPECT_EQ(fake.requests(), antes);
}

// Receipt 105 then 104; a receipt never given: 106; the reply lost after the reception: the consultation
// pairs the protocol with the kept copy, never with a copy of another digest.
TEST_F(NfeAgainstTheAuthority, ReceiptStatesAndALostReplyPairedByTheConsultation)
{
    Nota n;
    n.numero = 5001;
    // One query is answered with 105, still processing, and the next with the result. The signed
    // copy must survive the 105, because the protocol that completes it has yet to come.
    fake.setReceiptProcessing(1);
    const QString r = nfe.EnviarNF(QStringLiteral("1"), assinado({n}));
    EXPECT_EQ(cStat(nfe.ConsultarRecibo(nRec(r))), QStringLiteral("105"));
    EXPECT_TRUE(QFileInfo::exists(xml(n.chave() + "-nfe-assinado.xml")));
    EXPECT_EQ(cStat(nfe.ConsultarRecibo(nRec(r))), QStringLiteral("104"));
    expectProc(n.chave());
    // A well-formed number of fifteen digits that the fake did not give out.
    EXPECT_EQ(cStat(nfe.ConsultarRecibo(QStringLiteral("999999999999999"))), QStringLiteral("106"));

    Nota perdida;
    perdida.numero = 5002;
    // The fake takes the batch in but its answer does not arrive, so the caller sees an exception
    // although the note may be authorised. The signed copy that remains is what the later protocol
    // can be joined to.
    fake.setReplyLoss(Fake::ReplyLoss::Drop);
    EXPECT_THROW(nfe.EnviarNF(QStringLiteral("2"), assinado({perdida})), fiscal::FiscalError);
    fake.setReplyLoss(Fake::ReplyLoss::None);
    EXPECT_TRUE(QFileInfo::exists(xml(perdida.chave() + "-nfe-assinado.xml")));
    // the batch reached the fake and was judged: the consultation finds the note authorised
    const QString c = nfe.ConsultarNF(perdida.chave());
    EXPECT_EQ(cStat(c), QStringLiteral("100"));
    EXPECT_NO_THROW(xml::Schemas::validate(c.toUtf8(), schema("retConsSitNFe_v4.00.xsd"), QStringLiteral("r")));
    // The reply to the consultation brings the protocol, and the kept copy supplies the signed
    // note; together they make the same file that a receipt would have produced.
    expectProc(perdida.chave());

    // a kept copy of another digest is not paired
    QFile::remove(xml(perdida.chave() + "-nfe.xml"));
    // The operation's description is no part of the key, so this note keeps the key of the
    // authorised one but has other content and therefore another digest.
    QStringList outra = perdida.linhas();
    outra.replaceInStrings(QStringLiteral("natOp_B04=VENDA DE MERCADORIA"), QStringLiteral("natOp_B04=VENDA"));
    const QString outraAssinada = nfe.AssinarNota(
        nfe.ConverterLoteParaXml(outra.join(u'\n'), fiscal::lkTXTDataSet, QStringLiteral("pl_009o")));
    const xml::Document d = xml::Document::parse(outraAssinada.toUtf8(), QStringLiteral("lote"));
    // The NFe element is taken out of its batch and given an XML declaration, so the planted copy
    // is a document of its own, as the component's copies are.
    tests::writeFile(xml(perdida.chave() + "-nfe-assinado.xml"),
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                         + xml::Document::elementInScope(outraAssinada.toUtf8(), d.root().child(QStringLiteral("NFe"))));
    nfe.ConsultarNF(perdida.chave());
    EXPECT_FALSE(QFileInfo::exists(xml(perdida.chave() + "-nfe.xml")));
    // The consultation itself does not throw for the mismatch. The reason is found only in this
    // record, so a caller has to look at erro as well as at the reply.
    EXPECT_TRUE(nfe.UltimoArquivoAutorizado(perdida.chave()).erro.contains(QStringLiteral("DigestValue")))
        << nfe.UltimoArquivoAutorizado(perdida.chave()).erro.toStdString();

    // a key not received: 217 keeps its copy (another station's batch may bring it); the caller drops it
    Nota nunca;
    nunca.numero = 5003;
    // The content is a mere placeholder: with 217 there is no protocol to join, so only the file's
    // survival matters.
    tests::writeFile(xml(nunca.chave() + "-nfe-assinado.xml"), "<NFe/>");
    EXPECT_EQ(cStat(nfe.ConsultarNF(nunca.chave())), QStringLiteral("217"));
    EXPECT_TRUE(QFileInfo::exists(xml(nunca.chave() + "-nfe-assinado.xml")));
    nfe.DescartarNFeAssinada(nunca.chave());
    EXPECT_FALSE(QFileInfo::exists(xml(nunca.chave() + "-nfe-assinado.xml")));
}

// The reception refuses a batch in another namespace as a whole (225): no note kept.
TEST_F(NfeAgainstTheAuthority, ABatchInAnotherNamespaceIsRefusedWhole)
{
    Nota n;
    n.numero = 6001;
    const QString signedBatch = assinado({n});
    // past the component's own check: straight to the service as the component would send it
    QString foreign = signedBatch;
    foreign.replace(QStringLiteral("<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\""),
                    QStringLiteral("<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe/v2\""));
    EXPECT_THROW(nfe.EnviarNF(QStringLiteral("1"), foreign), fiscal::FiscalError); // the schema check first
    EXPECT_EQ(fake.requests(), 0);
}

// Status at the authoriser of the UF, at SVC-AN and SVC-RS in those modes.
TEST_F(NfeAgainstTheAuthority, StatusAtTheServerOfTheMode)
{
    // One server is given a code of its own, so the row for SVC-RS shows that the answer, too,
    // came from there and not only the path.
    fake.setStatusService(QStringLiteral("SVC-RS"), 108);
    const struct {
        fiscal::TModoOperacao modo;
        const char* uf;
        const char* caminho;
        const char* codigo;
    } casos[] = {
        {fiscal::moNormal, "MS", "/MS-2/NFeStatusServico4.asmx", "107"},
        {fiscal::moSVCRS, "MS", "/SVC-RS-2/NFeStatusServico4.asmx", "108"},
        {fiscal::moSVCAN, "SP", "/SVC-AN-2/NFeStatusServico4.asmx", "107"},
    };
    // The state changes together with the mode because the set-up has SVC-AN serving SP and SVC-RS
    // serving MS; MS in the last row would be refused before the call.
    for (const auto& c : casos) {
        nfe.setModoOperacao(c.modo);
        nfe.setUF(QString::fromLatin1(c.uf));
        const QString r = nfe.StatusDoServico();
        EXPECT_EQ(fake.lastPath(), QString::fromLatin1(c.caminho));
        EXPECT_EQ(cStat(r), QString::fromLatin1(c.codigo)) << c.caminho;
        EXPECT_NO_THROW(xml::Schemas::validate(r.toUtf8(), schema("retConsStatServ_v4.00.xsd"), QStringLiteral("r")));
    }
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join('\n').toStdString();
}

// EPEC: each form-4 note's event registered at the national service, no note sent; the component's receipt
// answers 124 "EPEC RECEBIDO" per note; the signed note and the event are left in the folder. The resend
// ("ignorarmodo=true") goes to the authoriser, which refuses it with 468 until it knows the event.
TEST_F(NfeAgainstTheAuthority, EpecRegistersTheEventsAndTheResendGoesToTheAuthoriser)
{
    std::vector<Nota> notas = tres();
    // Moves the numbers up, 1002 becoming 7002 and 1003 becoming 7003, and gives the notes form 4,
    // which the EPEC mode looks for.
    for (Nota& n : notas) {
        n.numero += 6000;
        n.tpEmis = QStringLiteral("4");
    }
    nfe.setModoOperacao(fiscal::moEPEC);
    const QString recepcao = nfe.EnviarNF(QStringLiteral("1"), assinado(notas));
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join('\n').toStdString();
    EXPECT_EQ(fake.requests(QStringLiteral("NFeAutorizacao4")), 0);
    // A single request carries the events of all three notes; they are not posted one by one.
    EXPECT_EQ(fake.requests(QStringLiteral("NFeRecepcaoEvento4")), 1);
    EXPECT_EQ(fake.lastPath(), QStringLiteral("/AN-2/NFeRecepcaoEvento4.asmx"));
    EXPECT_NO_THROW(xml::Schemas::validate(fake.lastMessage(QStringLiteral("NFeRecepcaoEvento4")),
                                           schema("envEPEC_v1.00.xsd"), QStringLiteral("envEvento")));
    // No authorisation request was made, so this 103 is the component's own reply. It fits the
    // authority's schema, and a caller can go on to the receipt in the same way as after an
    // ordinary send.
    EXPECT_EQ(cStat(recepcao), QStringLiteral("103"));
    EXPECT_NO_THROW(xml::Schemas::validate(recepcao.toUtf8(), schema("retEnviNFe_v4.00.xsd"), QStringLiteral("r")));

    const int antes = fake.requests();
    const QString recibo = nfe.ConsultarRecibo(nRec(recepcao));
    EXPECT_EQ(fake.requests(), antes); // the component's own receipt
    EXPECT_EQ(cStat(recibo), QStringLiteral("104"));
    EXPECT_NO_THROW(xml::Schemas::validate(recibo.toUtf8(), schema("retConsReciNFe_v4.00.xsd"), QStringLiteral("r")));
    const xml::Document d = xml::Document::parse(recibo.toUtf8(), QStringLiteral("r"));
    ASSERT_EQ(d.root().children(QStringLiteral("protNFe")).size(), 3u);
    for (const xml::Node& p : d.root().children(QStringLiteral("protNFe"))) {
        // 124 stands for an event registered in advance, not for an authorised note; the
        // authorisation still has to come from the resend.
        EXPECT_EQ(p.findText(QStringLiteral("cStat")), QStringLiteral("124"));
        const QString motivo = p.findText(QStringLiteral("xMotivo"));
        EXPECT_TRUE(motivo.contains(QLatin1String(" EPEC ")) && motivo.contains(QLatin1String("124"))
                    && motivo.contains(QLatin1String("RECEBIDO")))
            << motivo.toStdString();
        // The protocol number has the fifteen digits that the authority's protocols have.
        EXPECT_EQ(p.findText(QStringLiteral("nProt")).size(), 15);
    }
    for (const Nota& n : notas) {
        EXPECT_FALSE(fake.registeredEpec(n.chave()).isEmpty());
        // At this stage the -nfe.xml file holds the signed note alone, valid as an NFe and without
        // a protocol around it. The event with its answer is in the separate -epec.xml.
        const QByteArray nota = tests::readFile(xml(n.chave() + "-nfe.xml"));
        EXPECT_NO_THROW(xml::Schemas::validate(nota, schema("nfe_v4.00.xsd"), QStringLiteral("NFe")));
        QString why;
        EXPECT_TRUE(xml::verifySignatures(nota, &why)) << why.toStdString();
        const QByteArray evento = tests::readFile(xml(n.chave() + "-epec.xml"));
        EXPECT_NO_THROW(xml::Schemas::validate(evento, schema("procEPEC_v1.00.xsd"), QStringLiteral("procEventoNFe")));
        EXPECT_TRUE(xml::verifySignatures(evento, &why)) << why.toStdString();
        EXPECT_TRUE(evento.contains("<tpEvento>110140</tpEvento>"));
        EXPECT_FALSE(QFileInfo::exists(xml(n.chave() + "-nfe-assinado.xml")));
    }

    // The resend of the first note, the authoriser not yet knowing the event: 468; then known: authorised.
    fake.setEpecShared(false);
    // The component is still in EPEC mode; the extra setting line in the note's text is what sends
    // this batch to MS instead.
    const QString r1 = nfe.EnviarNF(QStringLiteral("1"), assinado({notas[0]}, QStringLiteral("\r\nignorarmodo=true")));
    EXPECT_EQ(fake.requests(QStringLiteral("NFeAutorizacao4")), 1);
    EXPECT_EQ(fake.lastPath(), QStringLiteral("/MS-2/NFeAutorizacao4.asmx"));
    EXPECT_EQ(protocolos(nfe.ConsultarRecibo(nRec(r1))).value(notas[0].chave()), QStringLiteral("468"));
    fake.setEpecShared(true);
    // The note is converted and signed anew under the same key. The refusal with 468 did not use
    // the key up, so the second resend can be authorised.
    const QString r2 = nfe.EnviarNF(QStringLiteral("1"), assinado({notas[0]}, QStringLiteral("\r\nignorarmodo=true")));
    EXPECT_EQ(protocolos(nfe.ConsultarRecibo(nRec(r2))).value(notas[0].chave()), QStringLiteral("100"));
    expectProc(notas[0].chave()); // the authorised nfeProc replaced the contingency note
    // Neither resend registered a further event.
    EXPECT_EQ(fake.requests(QStringLiteral("NFeRecepcaoEvento4")), 1);

    // A second EPEC of a key (another station's folder): refused as a duplicate, no file.
    QTemporaryDir outra;
    QDir(outra.path()).mkpath(QStringLiteral("xml"));
    // An empty folder holds no trace of the first registration, so the component asks the national
    // service, and the duplicate is found there.
    nfe.setDiretorioXmlDestinatario(outra.filePath(QStringLiteral("xml")));
    const QString r3 = nfe.EnviarNF(QStringLiteral("1"), assinado({notas[1]}));
    EXPECT_EQ(fake.requests(QStringLiteral("NFeRecepcaoEvento4")), 2);
    // The refusal arrives through the component's own receipt, under the note's key, just as 124
    // did.
    EXPECT_EQ(protocolos(nfe.ConsultarRecibo(nRec(r3))).value(notas[1].chave()), QStringLiteral("573"));
    EXPECT_TRUE(QDir(outra.filePath(QStringLiteral("xml"))).entryList(QDir::Files).isEmpty());
}

// In EPEC mode a note of form 5 (FS-DA) or carrying "ignorarmodo" goes to the authoriser; a batch mixing
// those with form-4 notes is refused before anything is sent.
TEST_F(NfeAgainstTheAuthority, EpecModeSendsOtherFormsToTheAuthoriserAndRefusesAMix)
{
    nfe.setModoOperacao(fiscal::moEPEC);
    // Form 5 is contingency on security paper, without an event in advance, so EPEC mode has
    // nothing to register for it.
    Nota fsda;
    fsda.numero = 7101;
    fsda.tpEmis = QStringLiteral("5");
    const QString r = nfe.EnviarNF(QStringLiteral("1"), assinado({fsda}));
    EXPECT_EQ(fake.lastPath(), QStringLiteral("/MS-2/NFeAutorizacao4.asmx"));
    EXPECT_EQ(protocolos(nfe.ConsultarRecibo(nRec(r))).value(fsda.chave()), QStringLiteral("100"));
    expectProc(fsda.chave());

    Nota epec;
    epec.numero = 7102;
    epec.tpEmis = QStringLiteral("4");
    // Copied for its form 5. Each of the two notes could be sent on its own in this mode; only
    // their mixture is refused, because they belong at different servers.
    Nota outra = fsda;
    outra.numero = 7103;
    const int antes = fake.requests();
    try {
        nfe.EnviarNF(QStringLiteral("1"), assinado({epec, outra}));
        ADD_FAILURE() << "a mixed batch was sent";
    } catch (const fiscal::FiscalError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("separados"))) << e.message().toStdString();
    }
    // Neither half of the batch went out: no event for the form-4 note and no authorisation
    // request for the other.
    EXPECT_EQ(fake.requests(), antes);
    EXPECT_FALSE(QFileInfo::exists(xml(epec.chave() + "-nfe.xml")));
}

// The private key's text is in memory nowhere after a send, answered or failing, nor after an EPEC event.
TEST_F(NfeAgainstTheAuthority, ThePrivateKeyIsNotLeftInMemoryBySends)
{
    std::vector<QByteArray> lines;
    bool clean = false;
    // The baseline has to be free of the key's text before the sends begin. A key whose text is
    // still found after loading is given up for a new one, three at the most.
    for (int attempt = 0; attempt < 3 && !clean; ++attempt) {
        const QString p12 = dir.filePath(QStringLiteral("fresh-%1.pfx").arg(attempt));
        tests::writeFile(p12, peers::pkcs12(peers::freshClientCertificate(), QString::fromLatin1(senha)));
        {
            QByteArray pem = fiscal::Certificate::load(p12, QString::fromLatin1(senha)).privateKeyPem();
            lines = tests::maskedLines(pem);
            // Overwritten because the test's own copy would otherwise be the one the search finds;
            // the masked lines are what it compares with.
            pem.fill('\0');
        }
        // Guards against a search for nothing, which would succeed whatever the memory held.
        ASSERT_EQ(lines.size(), 3u);
        nfe.setCaminhoCertificado(p12);
        nfe.VencimentoCertificado(); // loaded before the search starts
        clean = !tests::MemorySearch(lines).finds();
    }
    ASSERT_TRUE(clean) << "every fresh key's text was in memory before the sends";
    tests::MemorySearch search(lines);
    // Memory is searched after each kind of step, first the status call, then signing, sending and
    // failing, so that a finding points to the step that left the text.
    nfe.StatusDoServico();
    EXPECT_FALSE(search.finds()) << search.where();
    Nota n;
    n.numero = 7201;
    const QString lote1 = assinado({n});
    EXPECT_FALSE(search.finds()) << search.where();
    EXPECT_EQ(cStat(nfe.EnviarNF(QStringLiteral("1"), lote1)), QStringLiteral("103"));
    EXPECT_FALSE(search.finds()) << search.where();
    n.numero = 7202;
    const QString lote2 = assinado({n});
    // Set only after the batch has been signed, so the failure lies in the send and the
    // exception's way out is what gets searched.
    fake.setMisbehaviour(Fake::Misbehaviour::Http500);
    EXPECT_THROW(nfe.EnviarNF(QStringLiteral("1"), lote2), fiscal::FiscalError);
    EXPECT_FALSE(search.finds()) << search.where();
    // The fake still answers with HTTP 500, so the EPEC send fails as well, after the component
    // has had to sign the event with the same key.
    nfe.setModoOperacao(fiscal::moEPEC);
    n.numero = 7203;
    n.tpEmis = QStringLiteral("4");
    const QString lote3 = assinado({n});
    EXPECT_THROW(nfe.EnviarNF(QStringLiteral("1"), lote3), fiscal::FiscalError);
    EXPECT_FALSE(search.finds()) << search.where();
}

// ---- cancellation by the 110111 event and number voiding

// The event's local time now in the note's zone (-04:00), as the manager passes it, and that zone.
QString agoraNoFuso() { return QDateTime::currentDateTimeUtc().toOffsetFromUtc(-4 * 3600).toString("yyyy-MM-ddTHH:mm:ss"); }
// Passed apart from the time, which carries no offset itself. It must name the same zone as the
// four hours taken off in agoraNoFuso, or the event would be dated at another instant.
const QString fusoMS = QStringLiteral("-04:00");

// Inherits the set-up and the reading helpers. googletest registers tests by the TEST_F that names
// a fixture, so the tests of the base class are not run again for this one.
class NfeCancelamento : public NfeAgainstTheAuthority {
protected:
    // A note of that number authorised at the fake; its protocol number.
    QString autorizada(const Nota& n)
    {
        // The authorised file is written when the receipt is queried, not on sending, so both
        // calls are needed before the protocol can be read from it.
        const QString recepcao = nfe.EnviarNF(QStringLiteral("1"), assinado({n}));
        nfe.ConsultarRecibo(nRec(recepcao));
        return xml::Document::parse(tests::readFile(xml(n.chave() + "-nfe.xml")), QStringLiteral("p"))
            .root()
            .child(QStringLiteral("protNFe"))
            .findText(QStringLiteral("nProt"));
    }
    static QString eventStat(const QString& reply)
    {
        // The reply's root has its own cStat for the batch of events; the verdict on the
        // cancellation is the one inside retEvento.
        return xml::Document::parse(reply.toUtf8(), QStringLiteral("r")).root().child(QStringLiteral("retEvento")).findText(QStringLiteral("cStat"));
    }
};

TEST_F(NfeCancelamento, AnAuthorisedNoteIsCancelledAndItsEventFileWritten)
{
    Nota n;
    n.numero = 8101;
    const QString nProt = autorizada(n);
    ASSERT_FALSE(nProt.isEmpty());
    const QString r = nfe.CancelarNFeEvento(n.chave(), nProt, QStringLiteral("Erro na Digitação da Nota Fiscal"), agoraNoFuso(),
                                            1, fusoMS, QStringLiteral("1"));
    EXPECT_EQ(eventStat(r), QStringLiteral("135"));
    EXPECT_NO_THROW(xml::Schemas::validate(r.toUtf8(), schema("retEnvEventoCancNFe_v1.00.xsd"), QStringLiteral("r")));
    EXPECT_EQ(fake.requests(QStringLiteral("NFeRecepcaoEvento4")), 1);
    EXPECT_EQ(fake.lastPath(), QStringLiteral("/MS-2/NFeRecepcaoEvento4.asmx"));
    const QByteArray pedido = fake.lastMessage(QStringLiteral("NFeRecepcaoEvento4"));
    EXPECT_NO_THROW(xml::Schemas::validate(pedido, schema("envEventoCancNFe_v1.00.xsd"), QStringLiteral("envEvento")));
    QString why;
    EXPECT_TRUE(xml::verifySignatures(pedido, &why)) << why.toStdString();
    // The Id is "ID", the event type 110111, the 44 digits of the key and the sequence number in
    // two digits, 54 characters in total.
    EXPECT_TRUE(pedido.contains("Id=\"ID110111" + n.chave().toLatin1() + "01\"")) << pedido.toStdString();
    // The clock is read a second time here, so only the date and the hour are compared, the first
    // thirteen characters; minutes and seconds may have moved on.
    EXPECT_TRUE(pedido.contains("<dhEvento>" + agoraNoFuso().left(13).toLatin1())) << pedido.toStdString();
    const QByteArray caneve = tests::readFile(xml(n.chave() + "-caneve.xml"));
    ASSERT_FALSE(caneve.isEmpty());
    EXPECT_NO_THROW(xml::Schemas::validate(caneve, schema("procEventoCancNFe_v1.00.xsd"), QStringLiteral("procEventoNFe")));
    // Both the request's signature and the one inside the stored record must verify: wrapping the
    // event with its answer may not alter the signed bytes.
    EXPECT_TRUE(xml::verifySignatures(caneve, &why)) << why.toStdString();
    EXPECT_EQ(nfe.UltimoArquivoCancelamento(n.chave()).arquivo, xml(n.chave() + "-caneve.xml"));
    // the consultation now answers 101 with the event
    const QString c = nfe.ConsultarNF(n.chave());
    // 101 is the authority's code for a cancelled note, where the consultation gave 100 before.
    EXPECT_EQ(cStat(c), QStringLiteral("101"));
    EXPECT_NO_THROW(xml::Schemas::validate(c.toUtf8(), schema("retConsSitNFe_v4.00.xsd"), QStringLiteral("r")));
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join('\n').toStdString();
}

// The authority's refusals of an event, each naming its rule; a justification the layout refuses is stopped here.
TEST_F(NfeCancelamento, RefusalsOfTheEventAndWhatIsStoppedBeforeTheCall)
{
    Nota n;
    n.numero = 8201;
    const QString nProt = autorizada(n);
    Nota nunca;
    nunca.numero = 8202;
    const QString just = QStringLiteral("Erro na Digitação da Nota Fiscal");
    // The order carries meaning. The two refusals come while the note is still uncancelled, the
    // third row cancels it, and only then can the fourth find an event already registered.
    const struct {
        const char* nome;
        QString chave, protocolo;
        const char* codigo;
    } casos[] = {
        {"another protocol", n.chave(), QStringLiteral("150260000000001"), "222"},
        {"never authorised", nunca.chave(), nProt, "217"},
        {"cancelled", n.chave(), nProt, "135"},
        {"a second cancellation", n.chave(), nProt, "573"},
    };
    for (const auto& c : casos) {
        const QString r = nfe.CancelarNFeEvento(c.chave, c.protocolo, just, agoraNoFuso(), 1, fusoMS, QStringLiteral("1"));
        EXPECT_EQ(eventStat(r), QString::fromLatin1(c.codigo)) << c.nome << r.toStdString();
        // The file is expected in the last two rows. The fourth call is refused, but it uses the
        // same key as the third, whose file must still be there.
        EXPECT_EQ(QFileInfo::exists(xml(c.chave + "-caneve.xml")), QLatin1String(c.codigo) == QLatin1String("135")
                                                                        || QLatin1String(c.nome).startsWith(QLatin1String("a second")))
            << c.nome;
    }
    const int antes = fake.requests();
    // Five letters, where the layout asks for at least fifteen.
    EXPECT_THROW(nfe.CancelarNFeEvento(n.chave(), nProt, QStringLiteral("curta"), agoraNoFuso(), 1, fusoMS, "1"),
                 fiscal::FiscalError);
    // The zone has to be a numeric offset such as -04:00; an abbreviation does not fit the event's
    // date field.
    EXPECT_THROW(nfe.CancelarNFeEvento(n.chave(), nProt, just, agoraNoFuso(), 1, QStringLiteral("BRT"), "1"),
                 fiscal::FiscalError);
    EXPECT_EQ(fake.requests(), antes);
}

// A lost answer after the registration: the call fails, no file; the consultation finds the event and writes it.
TEST_F(NfeCancelamento, ALostAnswerIsSettledByTheConsultation)
{
    Nota n;
    n.numero = 8301;
    const QString nProt = autorizada(n);
    // The fake registers the event and only its answer is lost. The exception therefore does not
    // mean that the note is still valid, and the absent file does not mean that it was not
    // cancelled.
    fake.setEventReplyLoss(Fake::ReplyLoss::Drop);
    EXPECT_THROW(nfe.CancelarNFeEvento(n.chave(), nProt, QStringLiteral("Erro na Digitação da Nota Fiscal"), agoraNoFuso(), 1,
                                       fusoMS, "1"),
                 fiscal::FiscalError);
    fake.setEventReplyLoss(Fake::ReplyLoss::None);
    EXPECT_EQ(fake.events(n.chave()).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(xml(n.chave() + "-caneve.xml")));
    // The consultation returns the registered event with the note's state, and from it the
    // component writes the file that the lost answer should have brought.
    EXPECT_EQ(cStat(nfe.ConsultarNF(n.chave())), QStringLiteral("101"));
    const QByteArray caneve = tests::readFile(xml(n.chave() + "-caneve.xml"));
    EXPECT_NO_THROW(xml::Schemas::validate(caneve, schema("procEventoCancNFe_v1.00.xsd"), QStringLiteral("procEventoNFe")));
    EXPECT_EQ(caneve.count("<tpEvento>110111</tpEvento>"), 2); // the event and its answer
}

TEST_F(NfeCancelamento, VoidingARangeAndTheRangesTheAuthorityRefuses)
{
    Nota n;
    n.numero = 8401;
    // Authorised first, so that number 8401 is in use when the range around it is asked for below.
    autorizada(n);
    const auto inutiliza = [&](const char* ini, const char* fim) {
        // The CNPJ is given with its punctuation; the Id checked further down has the fourteen
        // digits alone.
        const QString r = nfe.InutilizarNF({}, QStringLiteral("2026"), QStringLiteral("11.222.333/0001-81"),
                                           QStringLiteral("55"), QStringLiteral("1"), QLatin1String(ini), QLatin1String(fim),
                                           QStringLiteral("Numeração pulada por falha do sistema"));
        EXPECT_NO_THROW(xml::Schemas::validate(r.toUtf8(), schema("retInutNFe_v4.00.xsd"), QStringLiteral("r"))) << r.toStdString();
        return xml::Document::parse(r.toUtf8(), QStringLiteral("r")).root().findText(QStringLiteral("cStat"));
    };
    EXPECT_EQ(inutiliza("8410", "8412"), QStringLiteral("102"));
    const QByteArray pedido = fake.lastMessage(QStringLiteral("NFeInutilizacao4"));
    EXPECT_NO_THROW(xml::Schemas::validate(pedido, schema("inutNFe_v4.00.xsd"), QStringLiteral("inutNFe")));
    QString why;
    EXPECT_TRUE(xml::verifySignatures(pedido, &why)) << why.toStdString();
    const QString id = xml::Document::parse(pedido, QStringLiteral("p")).root().child(QStringLiteral("infInut")).attribute(QStringLiteral("Id"));
    // After "ID" come state 50, year 26, the CNPJ, model 55, series 001 and the two ends of the
    // range padded to nine digits: 2+2+14+2+3+9+9 makes the 41 of the next line.
    EXPECT_EQ(id, QStringLiteral("ID50261122233300018155001000008410000008412"));
    EXPECT_EQ(id.size(), 2 + 41);
    // One number in use is enough to refuse the whole range, although 8400 and 8402 are free.
    EXPECT_EQ(inutiliza("8400", "8402"), QStringLiteral("241")); // 8401 was authorised
    // Likewise a single voided number, the end of the first range, refuses the three free ones
    // after it.
    EXPECT_EQ(inutiliza("8412", "8415"), QStringLiteral("256")); // 8412 is voided
    EXPECT_EQ(fake.lastPath(), QStringLiteral("/MS-2/NFeInutilizacao4.asmx"));
    const int antes = fake.requests();
    // The range runs backwards, from 9 to 3, and the component stops it without a request.
    EXPECT_THROW(inutiliza("9", "3"), fiscal::FiscalError);
    EXPECT_EQ(fake.requests(), antes);
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join('\n').toStdString();
}

} // namespace


namespace {

// The signed request is kept before the post; a 102 leaves the range's record (valid, still verifying) and
// drops the copy. An answer lost after the authority voided the range leaves the copy (pending); the same
// range sent again gets 256 and is stored as voided with that answer; a range refused otherwise leaves nothing.
TEST_F(NfeCancelamento, AVoidingIsKeptBeforeThePostAndStoredAsItsRecord)
{
    // Taken from the notes' emission date rather than written out, so the request and the expected
    // file names follow the same year.
    const QString ano = fiscaltest::emissao().toString(QStringLiteral("yyyy"));
    const auto inutiliza = [&](int ini, int fim) {
        return nfe.InutilizarNF({}, ano, QStringLiteral("11222333000181"), QStringLiteral("55"), QStringLiteral("1"),
                                QString::number(ini), QString::number(fim), QStringLiteral("Numeração pulada por falha do sistema"));
    };
    const auto codigo = [](const QString& r) {
        return xml::Document::parse(r.toUtf8(), QStringLiteral("r")).root().findText(QStringLiteral("cStat"));
    };
    // Builds the range's identifier without the "ID" prefix, which is the form used in the file
    // names. For 8510 to 8512 it ends in 000008510000008512.
    const auto id = [&](int ini, int fim) {
        return QStringLiteral("50") + ano.right(2) + QStringLiteral("1122233300018155001")
               + QString::number(ini).rightJustified(9, u'0') + QString::number(fim).rightJustified(9, u'0');
    };
    // Checks the end state of a voided range: a valid record that still verifies, with the Id of
    // that range and the expected code, the signed copy gone and nothing pending. The code is a
    // parameter because a range settled by a repeated request is recorded with 256, not 102.
    const auto registro = [&](const QString& faixa, const char* cStat) {
        const QByteArray proc = tests::readFile(xml(faixa + "-inu.xml"));
        ASSERT_FALSE(proc.isEmpty()) << faixa.toStdString() << " " << nfe.UltimoArquivoInutilizacao().erro.toStdString();
        EXPECT_NO_THROW(xml::Schemas::validate(proc, schema("procInutNFe_v4.00.xsd"), QStringLiteral("procInutNFe")));
        QString why;
        EXPECT_TRUE(xml::verifySignatures(proc, &why)) << why.toStdString();
        const xml::Document d = xml::Document::parse(proc, QStringLiteral("p"));
        EXPECT_EQ(d.root().child(QStringLiteral("inutNFe")).child(QStringLiteral("infInut")).attribute(QStringLiteral("Id")),
                  QStringLiteral("ID") + faixa);
        EXPECT_EQ(d.root().child(QStringLiteral("retInutNFe")).findText(QStringLiteral("cStat")), QLatin1String(cStat));
        EXPECT_FALSE(QFileInfo::exists(xml(faixa + "-inu-assinado.xml")));
        EXPECT_EQ(nfe.UltimoArquivoInutilizacao().arquivo, xml(faixa + "-inu.xml"));
        EXPECT_FALSE(nfe.UltimoArquivoInutilizacao().pendente);
    };

    EXPECT_EQ(codigo(inutiliza(8510, 8512)), QStringLiteral("102"));
    registro(id(8510, 8512), "102");

    // The authority voids the range but the caller gets an exception, so what is known locally is
    // only that a signed request went out.
    fake.setVoidingReplyLoss(Fake::ReplyLoss::Drop);
    EXPECT_THROW(inutiliza(8520, 8521), fiscal::FiscalError);
    fake.setVoidingReplyLoss(Fake::ReplyLoss::None);
    const QByteArray kept = tests::readFile(xml(id(8520, 8521) + "-inu-assinado.xml"));
    EXPECT_FALSE(kept.isEmpty());
    // Pending tells the caller that the outcome is open, neither voided nor refused, and that the
    // same range may be sent again.
    EXPECT_TRUE(nfe.UltimoArquivoInutilizacao().pendente);
    EXPECT_FALSE(QFileInfo::exists(xml(id(8520, 8521) + "-inu.xml")));
    // The authority answers the repetition as it would answer for numbers voided by somebody else;
    // it is the repeated range that lets the component read this 256 as its own success.
    EXPECT_EQ(codigo(inutiliza(8520, 8521)), QStringLiteral("256"));
    registro(id(8520, 8521), "256");
    // The record contains the request kept from the first attempt, byte for byte, apart from its
    // XML declaration; that is the one with which the authority voided the range.
    EXPECT_TRUE(tests::readFile(xml(id(8520, 8521) + "-inu.xml")).contains(xml::withoutDeclaration(kept)));

    // a range that only overlaps a voided one: refused, nothing stored
    EXPECT_EQ(codigo(inutiliza(8512, 8513)), QStringLiteral("256"));
    EXPECT_FALSE(QFileInfo::exists(xml(id(8512, 8513) + "-inu.xml")));
    EXPECT_FALSE(QFileInfo::exists(xml(id(8512, 8513) + "-inu-assinado.xml")));
    EXPECT_TRUE(nfe.UltimoArquivoInutilizacao().arquivo.isEmpty());
}

} // namespace
