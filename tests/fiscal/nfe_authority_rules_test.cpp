// The fake authority's own NFe rules, as the component meets them: each refusal with its code and text, and
// what the authority keeps of the refused (nothing) and of the accepted.
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/xml/document.h"
#include "tests/fiscal/nfe_component_fixture.h"
#include "tests/peers/a1_other_company.h"
#include <QFileInfo>

namespace {

using fiscaltest::Nota;

// MS's local time (the notes' offset) moved by seconds, as the layouts write it.
QString horaMS(qint64 seconds)
{
    // The instant is moved first and then shown at -04:00: with 12:00 UTC on the clock, 3600 gives
    // 09:00:00-04:00. Qt::ISODate writes the offset because the value carries one.
    return QDateTime::currentDateTimeUtc().addSecs(seconds).toOffsetFromUtc(-4 * 3600).toString(Qt::ISODate);
}

// Reads a field found below the root, such as nRec or cStat, so it suits replies in which one such
// element matters. Those with a code per note are read through their own node instead.
QString campo(const QString& xml, const char* nome)
{
    return xml::Document::parse(xml.toUtf8(), QStringLiteral("r")).root().findText(QLatin1String(nome));
}

// Adds to the common set-up the means to send one altered note, to build a second component with a
// foreign certificate and to void a range.
class NfeAuthorityRules : public fiscaltest::NfeComponentTest {
protected:
    // The note's protNFe of its receipt: cStat and xMotivo.
    std::pair<QString, QString> enviada(fiscal::TspdNFe& component, const QStringList& linhas)
    {
        // The note goes the whole way as a batch of one: converted, signed, sent, and its receipt
        // queried by the nRec of the reception. The component is a parameter, so that the same
        // lines can be sent under either certificate.
        const QString recepcao = component.EnviarNF(
            QStringLiteral("1"), component.AssinarNota(component.ConverterLoteParaXml(
                                     linhas.join(QStringLiteral("\r\n")), fiscal::lkTXTDataSet, QStringLiteral("pl_009o"))));
        const QString recibo = component.ConsultarRecibo(campo(recepcao, "nRec"));
        const xml::Document d = xml::Document::parse(recibo.toUtf8(), QStringLiteral("r"));
        const xml::Node prot = d.root().find(QStringLiteral("infProt"));
        // Without an infProt the authority judged no note. The code is then empty, which matches
        // no expected value, and the two replies take the place of the text so that the failure
        // prints them.
        if (!prot)
            return {QString(), recepcao + recibo};
        return {prot.findText(QStringLiteral("cStat")), prot.findText(QStringLiteral("xMotivo"))};
    }
    // Works on its own copy of the lines. The "=" in the prefix makes the field name match whole,
    // and a field that occurs more than once is changed in each place. If the field is absent, the
    // note comes back unaltered.
    static QStringList trocado(QStringList linhas, const QString& campo, const QString& valor)
    {
        for (QString& l : linhas)
            if (l.startsWith(campo + u'='))
                l = campo + u'=' + valor;
        return linhas;
    }
    static QStringList comContingencia(QStringList linhas, const QString& dhCont)
    {
        // Both fields go in just before the issuer's CNPJ line, which must be present in exactly
        // this form. The index is looked up again for the second insertion because the first moved
        // the line down, giving the order dhCont, xJust, CNPJ.
        linhas.insert(linhas.indexOf(QStringLiteral("CNPJ_C02=11222333000181")),
                      QStringLiteral("dhCont_B28=") + dhCont);
        linhas.insert(linhas.indexOf(QStringLiteral("CNPJ_C02=11222333000181")),
                      QStringLiteral("xJust_B29=Falha de comunicacao com a SEFAZ"));
        return linhas;
    }
    QString inutiliza(fiscal::TspdNFe& component, const QString& ano, const QString& cnpj, int ini, int fim)
    {
        // Model 55 and series 1 are fixed, as in the notes of these tests; the year, the CNPJ and
        // the range are what the cases vary. The justification is long enough for the layout.
        return component.InutilizarNF({}, ano, cnpj, QStringLiteral("55"), QStringLiteral("1"), QString::number(ini),
                                      QString::number(fim), QStringLiteral("Numeração pulada por falha do sistema"));
    }
    // A component of the same set-up signing with another company's A1.
    void outraEmpresa(fiscal::TspdNFe& c)
    {
        // Only the certificate is foreign: the CNPJ and the configuration stay those of the usual
        // component, so the mismatch is left for the authority to find.
        tests::writeFile(dir.filePath("outra.pfx"), peers::pkcs12(peers::clientCertificateOf(QStringLiteral("24567890000186")),
                                                                  QStringLiteral("outra")));
        c.LoadConfig(dir.filePath("nfeConfig.ini"));
        c.setCNPJ(QStringLiteral("11222333000181"));
        c.setUF(QStringLiteral("MS"));
        c.setCaminhoCertificado(dir.filePath("outra.pfx"));
        c.setSenhaCertificado(QStringLiteral("outra"));
    }
};

// Each rule refuses its note with the manual's code and text; the refused note is not authorised, so a second
// send of the same number, mended, is.
TEST_F(NfeAuthorityRules, TheNotesRulesEachWithItsCode)
{
    // One component with the foreign certificate serves the whole table; the row's flag chooses
    // between it and the usual one.
    fiscal::TspdNFe outra;
    outraEmpresa(outra);
    // the range the note of rule 206 falls in
    ASSERT_EQ(campo(inutiliza(nfe, fiscaltest::emissao().toString(QStringLiteral("yyyy")), QStringLiteral("11222333000181"), 5090, 5091),
                    "cStat"),
              QStringLiteral("102"));

    // Each row has a note number of its own, so what the authority answers to one row cannot turn
    // another into a duplicate.
    const auto nota = [](int numero) {
        Nota n;
        n.numero = numero;
        return n;
    };
    // For mesmoNumero the numeric code is the note number 5005 padded to the eight digits of cNF,
    // the equality that 897 refuses. The other two differ from an ordinary note only in their
    // emission time.
    Nota velha = nota(5006), futura = nota(5007), mesmoNumero = nota(5005);
    velha.emitida = fiscaltest::emissao().addDays(-31);
    futura.emitida = fiscaltest::emissao().addSecs(3600);
    mesmoNumero.cnf = QStringLiteral("00005005");
    struct Caso {
        const char* nome;
        QStringList linhas;
        const char* codigo;
        const char* motivo;
        // Defaults to false, so only the row with the foreign certificate has to name it.
        bool outraEmpresa = false;
    };
    // The totals are altered in the text before the note is signed, so the signature holds and the
    // refusal comes from the rule under test. The last row is the counterpart of the 558 row: the
    // same contingency fields, dated ten minutes back instead of an hour ahead, are accepted.
    const std::vector<Caso> casos = {
        {"products total", trocado(nota(5001).linhas(), "vProd_W07", "9999.00"), "564",
         "Total do Produto / Serviço difere do somatório dos itens"},
        {"ICMS base total", trocado(nota(5002).linhas(), "vBC_W03", "9000.00"), "531",
         "Total da BC ICMS difere do somatório dos itens"},
        {"ICMS total", trocado(nota(5003).linhas(), "vICMS_W04", "1700.00"), "532",
         "Total do ICMS difere do somatório dos itens"},
        {"note total", trocado(nota(5004).linhas(), "vNF_W16", "10100.00"), "610",
         "Total da NF difere do somatório dos Valores compõe o valor Total da NF."},
        {"cNF equal to nNF", mesmoNumero.linhas(), "897", "Código numérico em formato inválido"},
        {"emitted 31 days ago", velha.linhas(), "228", "Data de Emissão muito atrasada"},
        {"emitted an hour ahead", futura.linhas(), "703", "Data-Hora de Emissão posterior ao horário de recebimento"},
        {"contingency an hour ahead", comContingencia(nota(5008).linhas(), horaMS(3600)), "558",
         "Data de entrada em contingência posterior a data de recebimento"},
        {"another company's certificate", nota(5009).linhas(), "213",
         "CNPJ-Base do Emitente difere do CNPJ-Base do Certificado Digital", true},
        {"a voided number", nota(5090).linhas(), "206", "NF-e já está inutilizada na Base de dados da SEFAZ"},
        {"contingency entered before the reception", comContingencia(nota(5010).linhas(), horaMS(-600)), "100",
         "Autorizado o uso da NF-e"},
    };
    for (const Caso& c : casos) {
        const auto [cStat, xMotivo] = enviada(c.outraEmpresa ? outra : nfe, c.linhas);
        EXPECT_EQ(cStat, QLatin1String(c.codigo)) << c.nome << " " << xMotivo.toStdString();
        EXPECT_TRUE(xMotivo.contains(QString::fromUtf8(c.motivo))) << c.nome << " " << xMotivo.toStdString();
        // The rows keep only lines, so the key is read from a fresh conversion: the Id of infNFe
        // is "NFe" followed by the 44 digits, and mid(3) drops the prefix.
        const QString key = xml::Document::parse(
                                nfe.ConverterLoteParaXml(c.linhas.join(QStringLiteral("\r\n")), fiscal::lkTXTDataSet,
                                                         QStringLiteral("pl_009o"))
                                    .toUtf8(),
                                QStringLiteral("l"))
                                .root()
                                .find(QStringLiteral("infNFe"))
                                .attribute(QStringLiteral("Id"))
                                .mid(3);
        // Both sides are true for a refused note and false for the accepted one, so one line
        // checks that a refusal stores nothing and that an acceptance does.
        EXPECT_EQ(fake.authorisedNfe(key).isEmpty(), QLatin1String(c.codigo) != QLatin1String("100")) << c.nome;
    }
    // the products-total note mended: the number was never taken
    const auto [cStat, xMotivo] = enviada(nfe, nota(5001).linhas());
    // Only a total had been altered, so the mended note has the same number and key as the refused
    // one. Had the refusal been recorded as an authorisation, this send would meet the duplicate
    // rule.
    EXPECT_EQ(cStat, QStringLiteral("100")) << xMotivo.toStdString();
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join('\n').toStdString();
}

// A cancellation dated before the emission or ahead of the clock, or sent after the deadline; a voiding of
// another company or of a year ahead.
TEST_F(NfeAuthorityRules, CancellationAndVoidingRules)
{
    Nota n;
    n.numero = 5201;
    // The cancellation cases refer to this note and its protocol, so the test stops here if it was
    // not authorised.
    ASSERT_EQ(enviada(nfe, n.linhas()).first, QStringLiteral("100"));
    const QString protocolo =
        xml::Document::parse(tests::readFile(xml(n.chave() + "-nfe.xml")), QStringLiteral("p")).root().findText(QStringLiteral("nProt"));
    ASSERT_FALSE(protocolo.isEmpty());
    const QString just = QStringLiteral("Erro na Digitação da Nota Fiscal");
    // The event's time is passed as local time without an offset, and the offset goes beside it as
    // an argument. The code is read inside retEvento because the reply's root has a cStat of its
    // own for the batch.
    const auto cancela = [&](const QDateTime& quando) {
        const QString r = nfe.CancelarNFeEvento(n.chave(), protocolo, just,
                                                quando.toOffsetFromUtc(-4 * 3600).toString("yyyy-MM-ddTHH:mm:ss"), 1,
                                                QStringLiteral("-04:00"), QStringLiteral("1"));
        const xml::Document d = xml::Document::parse(r.toUtf8(), QStringLiteral("r"));
        const xml::Node ret = d.root().child(QStringLiteral("retEvento"));
        return std::make_pair(ret.findText(QStringLiteral("cStat")), ret.findText(QStringLiteral("xMotivo")));
    };
    // Read once, so that the rows' dates are all measured from the same instant.
    const QDateTime agora = QDateTime::currentDateTimeUtc();
    struct Caso {
        const char* nome;
        QDateTime quando;
        // In seconds; it moves only the authority's idea of the present, not that of the
        // component.
        qint64 relogio; // the authority's clock ahead by
        const char* codigo;
        const char* motivo;
    };
    // For the late row the clock moves 25 hours along with the event's date. Without that shift
    // the date would lie in the future and meet 578 instead of the deadline's 501. The accepted
    // row must stay last, since after it the note has its event.
    const Caso casos[] = {
        {"before the emission", fiscaltest::emissao().addSecs(-3600), 0, "577",
         "A data do evento não pode ser menor que a data de emissão da NF-e"},
        {"an hour ahead", agora.addSecs(3600), 0, "578", "A data do evento não pode ser maior que a data do processamento"},
        {"a day after the authorisation", agora.addSecs(25 * 3600), 25 * 3600, "501",
         "Prazo de cancelamento superior ao previsto na Legislação"},
        {"in time", agora, 0, "135", "Evento registrado e vinculado a NF-e"},
    };
    for (const Caso& c : casos) {
        // Set on each pass, so the 25 hours of the late row do not carry over into the one that
        // must be in time.
        fake.setClockShift(c.relogio);
        const auto [cStat, xMotivo] = cancela(c.quando);
        EXPECT_EQ(cStat, QLatin1String(c.codigo)) << c.nome << " " << xMotivo.toStdString();
        EXPECT_TRUE(xMotivo.contains(QString::fromUtf8(c.motivo))) << c.nome << " " << xMotivo.toStdString();
        // The authority holds no event through the three refusals and exactly one after the 135.
        EXPECT_EQ(fake.events(n.chave()).size(), QLatin1String(c.codigo) == QLatin1String("135") ? 1 : 0) << c.nome;
    }
    fake.setClockShift(0);

    fiscal::TspdNFe outra;
    outraEmpresa(outra);
    const QString ano = fiscaltest::emissao().toString(QStringLiteral("yyyy"));
    // The first two rows reach 213 from opposite sides: a foreign certificate with the usual CNPJ,
    // then the usual certificate with a foreign CNPJ. The year 2005 is the last one below the
    // limit.
    const struct {
        const char* nome;
        fiscal::TspdNFe* componente;
        QString ano, cnpj;
        const char* codigo;
        const char* motivo;
    } inutilizacoes[] = {
        {"another company's certificate", &outra, ano, QStringLiteral("11222333000181"), "213",
         "CNPJ-Base do Emitente difere do CNPJ-Base do Certificado Digital"},
        {"another CNPJ than the certificate's", &nfe, ano, QStringLiteral("24567890000186"), "213",
         "CNPJ-Base do Emitente difere do CNPJ-Base do Certificado Digital"},
        {"a year ahead", &nfe, QString::number(ano.toInt() + 1), QStringLiteral("11222333000181"), "453",
         "Ano de inutilização não pode ser superior ao Ano atual"},
        {"before 2006", &nfe, QStringLiteral("2005"), QStringLiteral("11222333000181"), "454",
         "Ano de inutilização não pode ser inferior a 2006"},
        {"this year", &nfe, ano, QStringLiteral("11222333000181"), "102", "Inutilização de número homologado"},
    };
    for (const auto& c : inutilizacoes) {
        // The rows ask for the same range, 5210 to 5211. That works because only the last row
        // voids it; a success placed earlier would leave the numbers taken for those after it.
        const QString r = inutiliza(*c.componente, c.ano, c.cnpj, 5210, 5211);
        EXPECT_EQ(campo(r, "cStat"), QLatin1String(c.codigo)) << c.nome << " " << r.toStdString();
        EXPECT_TRUE(campo(r, "xMotivo").contains(QString::fromUtf8(c.motivo))) << c.nome << " " << r.toStdString();
    }
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join('\n').toStdString();
}

} // namespace
