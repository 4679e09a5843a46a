// The NFe component's DANFE of notes authorised by the fake authority: what it prints, its sheets, marks and
// refusals, read back from the PDF and from the rendered page.
#define ZX_USE_UTF8
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/fiscal/print/fiscal_print.h"
#include "platform/report/document.h"
#include "platform/report/document_output.h"
#include "platform/xml/document.h"
#include "tests/fiscal/nfe_component_fixture.h"
#include "tests/fiscal/print_output.h"
#include "tests/peers/fake_smtp_server.h"
#include "tests/support/mail_reader.h"
#include <QImage>
#include <QRegularExpression>
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

namespace {

using fiscaltest::Nota;

// The pages' text on one line each.
QStringList danfePdfText(const QString& file)
{
    QStringList pages = fiscaltest::pdfText(file);
    for (QString& p : pages)
        p.replace('\n', ' ');
    return pages;
}

// The text of a note with items items (each 1 000 kg at 10,00), its totals the items' sum.
QString notaComItens(const Nota& nota, int items)
{
    QStringList linhas = nota.linhas();
    const int inicio = int(linhas.indexOf("INCLUIRITEM")), fim = int(linhas.indexOf("SALVARITEM"));
    const QStringList item = linhas.mid(inicio, fim - inicio + 1);
    QStringList todos;
    for (int i = 1; i <= items; ++i)
        for (QString l : item) {
            if (l.startsWith("nItem_H02="))
                l = "nItem_H02=" + QString::number(i);
            else if (l.startsWith("cProd_I02="))
                l = "cProd_I02=" + QString::number(5000 + i);
            else if (l.startsWith("xProd_I04="))
                l = QStringLiteral("xProd_I04=PRODUTO DE TESTE NUMERO %1").arg(i, 3, 10, QLatin1Char('0'));
            todos << l;
        }
    linhas = linhas.mid(0, inicio) + todos + linhas.mid(fim + 1);
    const auto total = [&](double each) { return QString::number(each * items, 'f', 2); };
    const std::pair<const char*, double> totais[] = {
        {"vBC_W03", 10000},  {"vICMS_W04", 1800}, {"vProd_W07", 10000}, {"vPIS_W13", 165},    {"vCOFINS_W14", 760},
        {"vNF_W16", 10000},  {"vTotTrib_W16a", 2725}, {"vOrig_Y04", 10000}, {"vLiq_Y06", 10000}, {"vDup_Y10", 10000},
        {"VPAG_YA03", 10000}};
    for (QString& l : linhas)
        for (const auto& [campo, valor] : totais)
            if (l.startsWith(QLatin1String(campo) + "="))
                l = QLatin1String(campo) + "=" + total(valor);
    return linhas.join("\r\n");
}

class Danfe : public fiscaltest::NfeComponentTest {
protected:
    // The nfeProc the component stored for a note authorised through its receipt.
    QString autorizada(const QString& texto, const QString& chave)
    {
        const QString assinada =
            nfe.AssinarNota(nfe.ConverterLoteParaXml(texto, fiscal::lkTXTDataSet, QStringLiteral("pl_009o")));
        const QString recepcao = nfe.EnviarNF(QStringLiteral("1"), assinada);
        nfe.ConsultarRecibo(xml::Document::parse(recepcao.toUtf8(), "r").root().findText("nRec"));
        return QString::fromUtf8(tests::readFile(xml(chave + "-nfe.xml")));
    }
    QString autorizada(const Nota& n) { return autorizada(n.linhas().join("\r\n"), n.chave()); }
};

TEST_F(Danfe, TheDemoSaleShowsKeyNumberProtocolRecipientAndItsItem)
{
    const Nota nota;
    const QString proc = autorizada(nota);
    ASSERT_FALSE(proc.isEmpty());
    const xml::Document doc = xml::Document::parse(proc.toUtf8(), "nfeProc");
    const QString nProt = doc.root().find("protNFe").findText("nProt");
    ASSERT_FALSE(nProt.isEmpty());

    const QString pdf = fiscaltest::outputDir() + "/danfe-demo.pdf";
    // The template path of the callers is accepted and not read.
    nfe.ExportarDanfe("1", proc, "/nao/existe/Danfe/retrato.rtm", 1, pdf, false);
    const QStringList pages = danfePdfText(pdf);
    ASSERT_EQ(pages.size(), 1);
    const QString& text = pages[0];
    QStringList grupos;
    for (int i = 0; i < 44; i += 4)
        grupos << nota.chave().mid(i, 4);
    for (const QString& esperado :
         {grupos.join(' '), QString("000.001.001"), QString("SÉRIE 1"), nProt, QString("DANFE"),
          QString(fiscaltest::homologacao), QString("24.567.890/0001-86"), QString("DOURADOS"),
          QString("CARNE BOVINA CONGELADA"), QString("1001"), QString("02023000"), QString("5101"),
          QString("10.000,00"), QString("1.800,00"), QString("VENDA DE MERCADORIA"),
          QString("TRANSPORTES DEMONSTRACAO LTDA"), QString("31/12/2026"), QString("SEM VALOR FISCAL"),
          QString("FOLHA 1/1")})
        EXPECT_TRUE(text.contains(esperado)) << esperado.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("CANCELADA"));

    // The key's Code 128 (set C): modules of at most 0.30 mm, the symbol with its quiet zones inside 9 cm.
    const report::Document danfe = fiscal::danfeDocument(proc.toUtf8(), nfe.DanfeSettings());
    const report::Page& page = danfe.pages[0];
    const fiscaltest::Bars b = fiscaltest::bars(page);
    ASSERT_LT(b.narrowest, 1e9);
    EXPECT_LE(b.narrowest, 0.30 + 1e-9);
    EXPECT_LE(b.right - b.left + 20 * b.narrowest, 90 + 1e-9);

    const QImage image = report::DocumentOutput::pageImage(page, 300);
    image.save(fiscaltest::outputDir() + "/danfe-demo.png");
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    hints.setFormats(ZXing::BarcodeFormat::Code128);
    const ZXing::Result read = ZXing::ReadBarcode(
        ZXing::ImageView(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum, int(gray.bytesPerLine())),
        hints);
    EXPECT_EQ(QString::fromStdString(read.text()), nota.chave());
}

TEST_F(Danfe, SixtyItemsContinueOnASecondSheetUnderTheSameHeader)
{
    Nota nota;
    nota.numero = 1060;
    const QString proc = autorizada(notaComItens(nota, 60), nota.chave());
    ASSERT_FALSE(proc.isEmpty());
    const QString pdf = fiscaltest::outputDir() + "/danfe-60-itens.pdf";
    nfe.ExportarDanfe("1", proc, {}, 1, pdf);
    const QStringList pages = danfePdfText(pdf);
    ASSERT_EQ(pages.size(), 2);
    for (int i = 1; i <= 60; ++i) {
        const QString nome = QStringLiteral("PRODUTO DE TESTE NUMERO %1").arg(i, 3, 10, QLatin1Char('0'));
        EXPECT_EQ(int(pages[0].contains(nome)) + int(pages[1].contains(nome)), 1) << i;
    }
    EXPECT_TRUE(pages[1].contains("PRODUTO DE TESTE NUMERO 060"));
    const QString grupos = nota.chave().left(4) + " " + nota.chave().mid(4, 4);
    for (const QString& cabecalho : {QString("FOLHA 2/2"), QString("DANFE"), QString("TRANSPORTES DEMONSTRACAO LTDA"),
                                     QString("000.001.060"), grupos, QString("DADOS DOS PRODUTOS")})
        EXPECT_TRUE(pages[1].contains(cabecalho)) << cabecalho.toStdString();
    EXPECT_TRUE(pages[0].contains("FOLHA 1/2"));
    EXPECT_TRUE(pages[0].contains("600.000,00")) << "the totals of all items";
    const report::Document danfe = fiscal::danfeDocument(proc.toUtf8(), {});
    report::DocumentOutput::pageImage(danfe.pages[1], 100).save(fiscaltest::outputDir() + "/danfe-60-itens-2.png");
}

TEST_F(Danfe, ARegisteredCancellationOfTheKeyPrintsCancelada)
{
    const Nota nota;
    const QString proc = autorizada(nota);
    const auto evento = [](const QString& chave, const char* cStat) {
        return QStringLiteral("<procEventoNFe versao=\"1.00\"><evento versao=\"1.00\"><infEvento><chNFe>%1</chNFe>"
                              "<tpEvento>110111</tpEvento></infEvento></evento><retEvento versao=\"1.00\"><infEvento>"
                              "<cStat>%2</cStat><chNFe>%1</chNFe><tpEvento>110111</tpEvento>"
                              "<dhRegEvento>2026-12-02T08:00:00-04:00</dhRegEvento><nProt>150260000000999</nProt>"
                              "</infEvento></retEvento></procEventoNFe>")
            .arg(chave, QLatin1String(cStat));
    };
    struct Caso {
        const char* nome;
        QString evento;
        bool cancelada;
    };
    Nota outra;
    outra.numero = 1999;
    const std::vector<Caso> casos = {{"registered", evento(nota.chave(), "135"), true},
                                     {"refused event", evento(nota.chave(), "573"), false},
                                     {"another key", evento(outra.chave(), "135"), false}};
    for (const Caso& c : casos) {
        QString arquivo = proc;
        arquivo.replace("</nfeProc>", c.evento + "</nfeProc>");
        const QStringList texts = fiscal::danfeDocument(arquivo.toUtf8(), {}).texts();
        EXPECT_EQ(texts.contains("CANCELADA"), c.cancelada) << c.nome;
        EXPECT_EQ(texts.contains("SEM VALOR FISCAL"), !c.cancelada) << c.nome;
        if (c.cancelada)
            report::DocumentOutput::pageImage(fiscal::danfeDocument(arquivo.toUtf8(), {}).pages[0], 100)
                .save(fiscaltest::outputDir() + "/danfe-cancelada.png");
    }
}

TEST_F(Danfe, RefusalsGiveAClearMessageAndWriteNoFile)
{
    const Nota nota;
    const QString proc = autorizada(nota);
    // A signed note without its protocol, as issued in production.
    QString semProtocolo =
        nfe.AssinarNota(nfe.ConverterLoteParaXml(nota.linhas().join("\r\n"), fiscal::lkTXTDataSet, "pl_009o"));
    semProtocolo.replace("<tpAmb>2</tpAmb>", "<tpAmb>1</tpAmb>");
    struct Caso {
        const char* nome;
        QString xml;
        int formato;
        const char* mensagem;
    };
    const std::vector<Caso> casos = {
        {"format 2", proc, 2, "Formato de exportação 2 não suportado"},
        {"no protocol in production", semProtocolo, 1, "não tem protocolo de autorização"},
        {"a CTe", "<cteProc><CTe><infCte Id=\"CTe1\"/></CTe></cteProc>", 1, "não é uma NF-e"},
        {"not XML", "Formato=tx2", 1, "não pôde ser lido"},
    };
    for (const Caso& c : casos) {
        const QString pdf = fiscaltest::outputDir() + "/danfe-recusado.pdf";
        QFile::remove(pdf);
        try {
            nfe.ExportarDanfe("1", c.xml, {}, c.formato, pdf);
            ADD_FAILURE() << c.nome << ": not refused";
        } catch (const fiscal::FiscalError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.mensagem))) << c.nome << ": " << e.what();
        }
        EXPECT_FALSE(QFile::exists(pdf)) << c.nome;
    }
    EXPECT_THROW(nfe.ImprimirDanfe("1", proc, {}, "Impressora Inexistente 42"), fiscal::FiscalError);
}

// A note without invoice prints its payments by their forms' names, never their codes; "Sem pagamento" without a
// value; the note's own description for "Outros" and for a form outside the table.
TEST(DanfePagamentos, PaymentsArePrintedByTheirFormsNames)
{
    struct Caso {
        const char* nome;
        QString pag; // detPag elements
        QStringList impressos, ausentes;
    };
    const auto det = [](const char* tPag, const char* vPag, const char* xPag = nullptr) {
        return QStringLiteral("<detPag><tPag>%1</tPag>%3<vPag>%2</vPag></detPag>")
            .arg(QLatin1String(tPag), QLatin1String(vPag),
                 xPag ? QStringLiteral("<xPag>%1</xPag>").arg(QString::fromUtf8(xPag)) : QString());
    };
    const std::vector<Caso> casos = {
        {"without payment", det("90", "0.00"), {"SEM PAGAMENTO"}, {"PAGAMENTO 90", "90:", "R$ 0,00"}},
        {"a bank slip", det("15", "10000.00"), {QStringLiteral("BOLETO BANCÁRIO: R$ 10.000,00")}, {"15:"}},
        {"two forms", det("01", "2500.00") + det("17", "7500.00"),
         {"DINHEIRO: R$ 2.500,00", "PAGAMENTO INSTANTÂNEO (PIX): R$ 7.500,00"}, {"01:", "17:"}},
        {"others with a description", det("99", "10000.00", "PERMUTA DE GADO"), {"PERMUTA DE GADO: R$ 10.000,00"}, {"99:"}},
        {"a form outside the table", det("77", "10000.00"), {"OUTROS: R$ 10.000,00"}, {"77:"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString xml =
            QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe><infNFe "
                           "Id=\"NFe50261211222333000181550010000012341000012345\" versao=\"4.00\"><ide><natOp>VENDA</natOp>"
                           "<serie>1</serie><nNF>1234</nNF><dhEmi>2026-12-01T09:30:00-04:00</dhEmi><tpNF>1</tpNF>"
                           "<tpAmb>2</tpAmb></ide><emit><CNPJ>11222333000181</CNPJ><xNome>EMITENTE</xNome></emit><dest>"
                           "<CNPJ>24567890000186</CNPJ><xNome>CLIENTE</xNome></dest><det nItem=\"1\"><prod><cProd>1</cProd>"
                           "<xProd>ITEM</xProd><qCom>1.0000</qCom><vProd>10000.00</vProd></prod></det><total><ICMSTot>"
                           "<vNF>10000.00</vNF></ICMSTot></total><pag>%1</pag></infNFe></NFe></nfeProc>")
                .arg(c.pag);
        const QString texto = fiscal::danfeDocument(xml.toUtf8(), {}).texts().join(QLatin1Char('\n'));
        for (const QString& t : c.impressos)
            EXPECT_TRUE(texto.contains(t)) << t.toStdString() << "\n" << texto.toStdString();
        for (const QString& t : c.ausentes)
            EXPECT_FALSE(texto.contains(t)) << t.toStdString() << "\n" << texto.toStdString();
    }
}

// The component's e-mail: PDF then XML attached byte for byte, the hidden copy in the envelope only, and a
// refused recipient named with the server, never the password.
TEST_F(Danfe, TheNoteIsMailedWithItsPdfAndXmlOverTls)
{
    const QString usuario = QStringLiteral("nfe@transportadora.example"), senha = QStringLiteral("Smtp-s3nh@!");
    peers::TestCa ca;
    peers::FakeSmtpServer smtp(ca, usuario, senha);
    ca.writeCertificate(dir.filePath("smtp-ca.pem"));
    const QString chave = Nota().chave();
    const QByteArray xmlBytes = QStringLiteral("<nfeProc>Dourados – São Paulo</nfeProc>").toUtf8();
    const QByteArray pdfBytes = QByteArray("%PDF-1.4\r\n.\r\n") + QByteArray(70000, 'p');
    tests::writeFile(dir.filePath(chave + ".xml"), xmlBytes);
    tests::writeFile(dir.filePath(chave + ".pdf"), pdfBytes);
    fiscal::TEmailSettings& e = nfe.EmailSettings();
    e.ServidorSmtp = "127.0.0.1";
    e.Porta = smtp.port();
    e.EmailRemetente = e.Usuario = usuario;
    e.Senha = senha;
    e.ArquivoCertificadosAC = dir.filePath("smtp-ca.pem");
    e.EmailDestinatario = "fiscal@boacarne.com.br, compras@boacarne.com.br";
    e.CCo = "arquivo@transportadora.example";
    e.Assunto = QStringLiteral("NOTA FISCAL ELETRÔNICA : 1001");
    e.Mensagem = QStringLiteral("Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica");
    nfe.EnviarNotaDestinatarioAnexos(dir.filePath(chave + ".pdf"), dir.filePath(chave + ".xml"));
    const auto mensagens = smtp.messages();
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_TRUE(mensagens[0].tls);
    EXPECT_EQ(mensagens[0].recipients, (QStringList{"fiscal@boacarne.com.br", "compras@boacarne.com.br",
                                                    "arquivo@transportadora.example"}));
    EXPECT_FALSE(mensagens[0].data.contains("arquivo@transportadora"));
    const tests::ReadMail mail = tests::readMail(mensagens[0].data);
    EXPECT_EQ(tests::decodeWords(mail.header("Subject")), e.Assunto);
    EXPECT_EQ(mail.body, e.Mensagem);
    ASSERT_EQ(mail.attachments.size(), 2u);
    EXPECT_EQ(mail.attachments[0], std::make_pair(chave + ".pdf", pdfBytes));
    EXPECT_EQ(mail.attachments[1], std::make_pair(chave + ".xml", xmlBytes));

    smtp.refuseRecipient("compras@boacarne.com.br");
    try {
        nfe.EnviarNotaDestinatarioAnexos(dir.filePath(chave + ".pdf"), dir.filePath(chave + ".xml"));
        ADD_FAILURE() << "a refused recipient passed";
    } catch (const fiscal::FiscalError& f) {
        EXPECT_TRUE(f.message().contains("127.0.0.1")) << f.what();
        EXPECT_TRUE(f.message().contains("compras@boacarne.com.br")) << f.what();
        EXPECT_FALSE(f.message().contains(senha)) << f.what();
    }
    EXPECT_EQ(smtp.messages().size(), 1u);
}

} // namespace
