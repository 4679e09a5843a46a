// The NFe component against the fake authority on 127.0.0.1: a TX2 batch converted, signed, sent, its receipt
// queried and each note's file written, checked against the published schemas.
#include "platform/fiscal/cte_tx2.h"
#include "platform/fiscal/fiscal_error.h"
#include "platform/fiscal/tspd_nfe.h"
#include "platform/xml/document.h"
#include "platform/xml/schema.h"
#include "platform/xml/signature.h"
#include "platform/xml/xml_error.h"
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
const char* const senha = "teste-nfe";
const char* const homologacao = "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";

QString schema(const char* name) { return tests::nfeSchemaDir() + u'/' + QLatin1String(name); }

// The demo sale (MS, homologation) as the TX2 builder writes it, with its own number and emission form.
struct Nota {
    int numero = 1001;
    QString tpEmis = QStringLiteral("1");
    QString versao = QStringLiteral("4.00");
    QString nome = QString::fromLatin1(homologacao);
    QString cdv; // empty: the right digit

    QString chave43() const
    {
        return QStringLiteral("502612112223330001815500") + QStringLiteral("1")
               + QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0')) + tpEmis + QStringLiteral("20011001");
    }
    QString chave() const
    {
        return chave43() + (cdv.isEmpty() ? QString::number(fiscal::accessKeyCheckDigit(chave43())) : cdv);
    }
    QStringList linhas() const
    {
        const QString k = chave();
        return {"INCLUIR", "versao_A02=" + versao, "ID_A03=NFe" + k, "cUF_B02=50", "cNF_B03=20011001",
                "natOp_B04=VENDA DE MERCADORIA", "mod_B06=55", "serie_B07=1", "nNF_B08=" + QString::number(numero),
                "dhEmi_B09=2026-12-01T09:30:00-04:00", "dhSaiEnt_B10=2026-12-01T10:00:00-04:00", "tpNF_B11=1",
                "cMunFG_B12=5002704", "tpImp_B21=1", "tpEmis_B22=" + tpEmis, "cDV_B23=" + k.right(1), "tpAmb_B24=2",
                "finNFe_B25=1", "indFinal_B25a=0", "indPres_B25b=9", "indIntermed_b25c=0", "procEmi_B26=0",
                "verProc_B27=TALMO 1.0", "CNPJ_C02=11222333000181", "xNome_C03=TRANSPORTES DEMONSTRACAO LTDA",
                "xLgr_C06=AVENIDA AFONSO PENA", "nro_C07=1500", "xBairro_C09=CENTRO", "cMun_C10=5002704",
                "xMun_C11=CAMPO GRANDE", "UF_C12=MS", "CEP_C13=79002000", "cPais_C14=1058", "xPais_C15=BRASIL",
                "IE_C17=283456789", "CRT_C21=3", "CNPJ_E02=24567890000186", "xNome_E04=" + nome,
                "indIEDest_E16a=1", "xLgr_E06=RUA HAYEL BON FAKER", "nro_E07=3200", "xBairro_E09=CENTRO",
                "cMun_E10=5003702", "xMun_E11=DOURADOS", "UF_E12=MS", "CEP_E13=79800000", "IE_E17=283111222",
                "vBC_W03=10000.00", "vICMS_W04=1800.00", "vICMSDeson_W04a=0.00", "vBCST_W05=0", "vST_W06=0",
                "vFCPST_W06a=0.00", "vFCPSTRet_W06b=0.00", "vProd_W07=10000.00", "vFrete_W08=0.00", "vSeg_W09=0.00",
                "vDesc_W10=0.00", "vII_W11=0.00", "vIPI_W12=0.00", "vIPIDevol_W12a=0.00", "vPIS_W13=165.00",
                "vCOFINS_W14=760.00", "vOutro_W15=0.00", "vNF_W16=10000.00", "vTotTrib_W16a=2725.00",
                "modFrete_X02=9", "idDest_B11a=1", "vFCP_W04h=0.00", "impressora=Fila Fiscal", "INCLUIRCOBRANCA",
                "nFat_Y03=" + QString::number(numero), "vOrig_Y04=10000.00", "vDesc_Y05=0.00", "vLiq_Y06=10000.00",
                "SALVARCOBRANCA", "INCLUIRCOBRANCA", "nDup_Y08=001", "dVenc_Y09=2026-12-31", "vDup_Y10=10000.00",
                "SALVARCOBRANCA", "INCLUIRITEM", "nItem_H02=1", "cProd_I02=1001", "cEAN_I03=7891234567895",
                "xProd_I04=CARNE BOVINA CONGELADA", "NCM_I05=02023000", "CFOP_I08=5101", "uCom_I09=KG",
                "qCom_I10=1000.0000", "vUnCom_I10a=10.0000000000", "vProd_I11=10000.00", "cEANTrib_I12=7891234567895",
                "uTrib_I13=KG", "qTrib_I14=1000.0000", "vUnTrib_I14a=10.0000000000", "indTot_I17b=1", "orig_N11=0",
                "CST_N12=00", "modBC_N13=3", "vBC_N15=10000.00", "pICMS_N16=18.0000", "vICMS_N17=1800.00",
                "cEnq_O06=999", "CST_O09=53", "CST_Q06=01", "vBC_Q07=10000.00", "pPis_Q08=1.6500", "vPIS_Q09=165.00",
                "CST_S06=01", "vBC_S07=10000.00", "pcofins_S08=7.6000", "vcofins_S11=760.00",
                "vTotTrib_M02=2725.00", "SALVARITEM", "INCLUIRPARTE=YA", "TPAG_YA02=15", "VPAG_YA03=10000.00",
                "SALVARPARTE=YA", "EmailDestinatario=fiscal@boacarne.com.br", "Assunto=NOTA FISCAL ELETRÔNICA : 1001",
                "AnexaPDF=1", "SALVAR"};
    }
};

QString lote(const std::vector<Nota>& notas)
{
    QStringList out;
    for (const Nota& n : notas)
        out << n.linhas();
    return out.join(QStringLiteral("\r\n"));
}

std::vector<Nota> tres()
{
    std::vector<Nota> n(3);
    n[1].numero = 1002;
    n[2].numero = 1003;
    return n;
}

class NfeAgainstTheAuthority : public ::testing::Test {
protected:
    NfeAgainstTheAuthority()
    {
        QDir(dir.path()).mkpath(QStringLiteral("xml"));
        tests::writeFile(dir.filePath("a1.pfx"), peers::pkcs12(peers::testClientCertificate(), QString::fromLatin1(senha)));
        QByteArray servers = "[UF]\r\nMS=MS\r\nSP=SP\r\n[SVC]\r\nMS=SVC-RS\r\nSP=SVC-AN\r\n";
        for (const char* section : {"MS.2", "SP.2", "SVC-AN.2", "SVC-RS.2"}) {
            const QByteArray base = fake.baseUrl().toUtf8() + '/' + QByteArray(section).replace('.', '-');
            servers += "[" + QByteArray(section) + "]\r\n";
            for (const char* s : {"NFeAutorizacao4", "NFeRetAutorizacao4", "NFeConsultaProtocolo4", "NFeStatusServico4"})
                servers += QByteArray(s) + "=" + base + "/" + s + ".asmx\r\n";
        }
        tests::writeFile(dir.filePath("servidores.ini"), servers);
        tests::writeFile(dir.filePath("ca.pem"), peers::testAuthority().certificatePem);
        tests::writeFile(dir.filePath("nfeConfig.ini"),
                         "[Componente]\r\nAmbiente=1\r\nDiretorioEsquemas=" + tests::nfeSchemaDir().toUtf8()
                             + "\r\nDiretorioXmlDestinatario=xml\r\nArquivoServidores=servidores.ini\r\n"
                               "ArquivoCertificadosAC=ca.pem\r\nTempoLimiteConexao=2\r\nTempoLimiteResposta=2\r\n");
        nfe.LoadConfig(dir.filePath("nfeConfig.ini"));
        nfe.setCNPJ(QStringLiteral("11222333000181"));
        nfe.setUF(QStringLiteral("MS"));
        nfe.setCaminhoCertificado(dir.filePath("a1.pfx"));
        nfe.setSenhaCertificado(QString::fromLatin1(senha));
    }
    QString assinado(const std::vector<Nota>& notas)
    {
        return nfe.AssinarNota(nfe.ConverterLoteParaXml(lote(notas), fiscal::lkTXTDataSet, QStringLiteral("pl_009o")));
    }
    QString xml(const QString& name) const { return dir.filePath(QStringLiteral("xml/") + name); }
    QStringList written() const { return QDir(dir.filePath("xml")).entryList(QDir::Files); }
    static QString nRec(const QString& reply)
    {
        return xml::Document::parse(reply.toUtf8(), QStringLiteral("r")).root().findText(QStringLiteral("nRec"));
    }
    static QString cStat(const QString& reply)
    {
        return xml::Document::parse(reply.toUtf8(), QStringLiteral("r")).root().child(QStringLiteral("cStat")).text();
    }
    // cStat of each protNFe of a reply, by key.
    static QMap<QString, QString> protocolos(const QString& reply)
    {
        QMap<QString, QString> out;
        const xml::Document d = xml::Document::parse(reply.toUtf8(), QStringLiteral("r"));
        for (const xml::Node& p : d.root().children(QStringLiteral("protNFe")))
            out.insert(p.findText(QStringLiteral("chNFe")), p.findText(QStringLiteral("cStat")));
        return out;
    }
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

    Fake fake;
    QTemporaryDir dir;
    fiscal::TspdNFe nfe;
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
    EXPECT_EQ(signedBatch.count(QStringLiteral("<Signature ")), 3);
    EXPECT_FALSE(signedBatch.contains(QStringLiteral("Fila Fiscal"))); // a setting line, not XML
    EXPECT_EQ(nfe.ConfiguracoesNota(notas[0].chave()).front(),
              std::make_pair(QStringLiteral("impressora"), QStringLiteral("Fila Fiscal")));

    const QString recepcao = nfe.EnviarNF(QStringLiteral("1"), signedBatch);
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join('\n').toStdString();
    EXPECT_EQ(cStat(recepcao), QStringLiteral("103"));
    EXPECT_NO_THROW(xml::Schemas::validate(recepcao.toUtf8(), schema("retEnviNFe_v4.00.xsd"), QStringLiteral("r")));
    EXPECT_TRUE(fake.lastPath().contains(QStringLiteral("/MS-2/"))) << fake.lastPath().toStdString();
    EXPECT_EQ(written().size(), 3); // the signed copies, kept until the receipt answers

    const QString recibo = nfe.ConsultarRecibo(nRec(recepcao));
    EXPECT_EQ(cStat(recibo), QStringLiteral("104"));
    EXPECT_NO_THROW(xml::Schemas::validate(recibo.toUtf8(), schema("retConsReciNFe_v4.00.xsd"), QStringLiteral("r")));
    for (const Nota& n : notas) {
        EXPECT_EQ(protocolos(recibo).value(n.chave()), QStringLiteral("100"));
        expectProc(n.chave());
    }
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
    Nota digito;
    digito.cdv = digito.chave().right(1) == QLatin1String("0") ? QStringLiteral("1") : QStringLiteral("0");
    Nota forma;
    forma.tpEmis = QStringLiteral("1");
    Nota versao;
    versao.versao = QStringLiteral("3.10");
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
        Nota primeira;
        primeira.numero = 3001;
        const QString r = nfe.EnviarNF(QStringLiteral("1"), assinado({primeira}));
        nfe.ConsultarRecibo(nRec(r));
        ASSERT_TRUE(QFileInfo::exists(xml(primeira.chave() + "-nfe.xml")));
        QFile::remove(xml(primeira.chave() + "-nfe.xml"));
    }
    Nota repetida;
    repetida.numero = 3001;
    Nota outraChave;
    outraChave.numero = 3001;
    Nota boa;
    boa.numero = 3002;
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
    const QString k43 = outraChave.chave43().left(35) + QStringLiteral("20011002");
    const QString k = k43 + QString::number(fiscal::accessKeyCheckDigit(k43));
    outra.replaceInStrings(QStringLiteral("ID_A03=NFe") + outraChave.chave(), QStringLiteral("ID_A03=NFe") + k);
    outra.replaceInStrings(QStringLiteral("cNF_B03=20011001"), QStringLiteral("cNF_B03=20011002"));
    outra.replaceInStrings(QStringLiteral("cDV_B23=") + outraChave.chave().right(1), QStringLiteral("cDV_B23=") + k.right(1));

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
    for (const QString& key : {repetida.chave(), nome.chave()}) {
        EXPECT_FALSE(QFileInfo::exists(xml(key + "-nfe.xml"))) << key.toStdString();
        EXPECT_FALSE(QFileInfo::exists(xml(key + "-nfe-assinado.xml"))) << key.toStdString();
    }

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
    tampered.replace(QStringLiteral("CARNE BOVINA CONGELADA</xProd>"), QStringLiteral("CARNE BOVINA RESFRIADA</xProd>"));
    // only the first note's item changes: the second note's text follows it and is restored
    const qsizetype second = tampered.indexOf(QStringLiteral("<NFe "), tampered.indexOf(QStringLiteral("<NFe ")) + 1);
    tampered.replace(tampered.indexOf(QStringLiteral("RESFRIADA"), second), 9, QStringLiteral("CONGELADA"));
    const QString rt = nfe.EnviarNF(QStringLiteral("4"), tampered);
    const QMap<QString, QString> pt = protocolos(nfe.ConsultarRecibo(nRec(rt)));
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
    nfe.setModoOperacao(fiscal::moSVCRS);
    const QString r = nfe.EnviarNF(QStringLiteral("1"), assinado({svc}));
    EXPECT_TRUE(fake.lastPath().contains(QStringLiteral("/SVC-RS-2/"))) << fake.lastPath().toStdString();
    EXPECT_EQ(protocolos(nfe.ConsultarRecibo(nRec(r))).value(svc.chave()), QStringLiteral("100"));
    expectProc(svc.chave());

    Nota normalNoSvc;
    normalNoSvc.numero = 4002; // form 1 at SVC-RS
    const QString r2 = nfe.EnviarNF(QStringLiteral("2"), assinado({normalNoSvc}));
    EXPECT_EQ(protocolos(nfe.ConsultarRecibo(nRec(r2))).value(normalNoSvc.chave()), QStringLiteral("516"));
    EXPECT_FALSE(QFileInfo::exists(xml(normalNoSvc.chave() + "-nfe.xml")));

    // MS is not served by SVC-AN: refused before any post
    nfe.setModoOperacao(fiscal::moSVCAN);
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
    fake.setReceiptProcessing(1);
    const QString r = nfe.EnviarNF(QStringLiteral("1"), assinado({n}));
    EXPECT_EQ(cStat(nfe.ConsultarRecibo(nRec(r))), QStringLiteral("105"));
    EXPECT_TRUE(QFileInfo::exists(xml(n.chave() + "-nfe-assinado.xml")));
    EXPECT_EQ(cStat(nfe.ConsultarRecibo(nRec(r))), QStringLiteral("104"));
    expectProc(n.chave());
    EXPECT_EQ(cStat(nfe.ConsultarRecibo(QStringLiteral("999999999999999"))), QStringLiteral("106"));

    Nota perdida;
    perdida.numero = 5002;
    fake.setReplyLoss(Fake::ReplyLoss::Drop);
    EXPECT_THROW(nfe.EnviarNF(QStringLiteral("2"), assinado({perdida})), fiscal::FiscalError);
    fake.setReplyLoss(Fake::ReplyLoss::None);
    EXPECT_TRUE(QFileInfo::exists(xml(perdida.chave() + "-nfe-assinado.xml")));
    // the batch reached the fake and was judged: the consultation finds the note authorised
    const QString c = nfe.ConsultarNF(perdida.chave());
    EXPECT_EQ(cStat(c), QStringLiteral("100"));
    EXPECT_NO_THROW(xml::Schemas::validate(c.toUtf8(), schema("retConsSitNFe_v4.00.xsd"), QStringLiteral("r")));
    expectProc(perdida.chave());

    // a kept copy of another digest is not paired
    QFile::remove(xml(perdida.chave() + "-nfe.xml"));
    QStringList outra = perdida.linhas();
    outra.replaceInStrings(QStringLiteral("natOp_B04=VENDA DE MERCADORIA"), QStringLiteral("natOp_B04=VENDA"));
    const QString outraAssinada = nfe.AssinarNota(
        nfe.ConverterLoteParaXml(outra.join(u'\n'), fiscal::lkTXTDataSet, QStringLiteral("pl_009o")));
    const xml::Document d = xml::Document::parse(outraAssinada.toUtf8(), QStringLiteral("lote"));
    tests::writeFile(xml(perdida.chave() + "-nfe-assinado.xml"),
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                         + xml::Document::elementInScope(outraAssinada.toUtf8(), d.root().child(QStringLiteral("NFe"))));
    nfe.ConsultarNF(perdida.chave());
    EXPECT_FALSE(QFileInfo::exists(xml(perdida.chave() + "-nfe.xml")));
    EXPECT_TRUE(nfe.UltimoArquivoAutorizado(perdida.chave()).erro.contains(QStringLiteral("DigestValue")))
        << nfe.UltimoArquivoAutorizado(perdida.chave()).erro.toStdString();

    // a key never received: 217 drops its kept copy
    Nota nunca;
    nunca.numero = 5003;
    tests::writeFile(xml(nunca.chave() + "-nfe-assinado.xml"), "<NFe/>");
    EXPECT_EQ(cStat(nfe.ConsultarNF(nunca.chave())), QStringLiteral("217"));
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

} // namespace
