/*
 * Sends, queries and cancels a CTe against a fake tax authority through a real component, and
 * checks what the edoc reply readers make of the answers. Many expected values are taken from the
 * same reply with the XML parser, so reader and parser have to agree on where each value stands.
 * The status setters of the fake decide the code of the replies that follow, so they are called
 * before the request they are meant for. Tests that cancel or query the note send it first.
 */
#include "edoc/api/reply_readers.h"
#include "platform/fiscal/cte/tspd_cte.h"
#include "platform/xml/document.h"
#include "platform/xml/schema.h"
#include "platform/xml/xml_error.h"
#include "tests/fiscal/fiscal_fixture.h"
#include "tests/peers/fake_tax_authority.h"
#include "tests/support/reference_files.h"
#include <gtest/gtest.h>

namespace {

using Fake = peers::FakeTaxAuthority;

// The layouts' date-time as the readers give it, read here with Qt's ISO parser.
QString dataDe(const QString& iso)
{
    // The first 19 characters leave out the offset, so the local time is kept as written:
    // 2024-01-02T08:00:00-03:00 gives 02/01/2024 08:00:00. Text that doesn't parse gives an empty
    // string.
    return QDateTime::fromString(iso.left(19), Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// The authority's replies read as the native manager reads them.
class ReadersOnTheAuthority : public ::testing::Test {
protected:
    ReadersOnTheAuthority()
        : setup(fake.baseUrl())
    {
    }
    // Generates the XML from the TX2 text, signs it and sends it, each step working on the result
    // of the one before. The reply is returned unparsed, as the readers expect it.
    QString enviar()
    {
        fiscal::TspdCTe& cte = setup.cte();
        return cte.EnviarCTSincrono(cte.AssinarCT(cte.GerarXMLporTX2(fiscaltest::normalCte().text())));
    }
    QString cancelar()
    {
        return setup.cte().CancelarCTEvento(key, QStringLiteral("135240000000101"), QStringLiteral("1"),
                                            fiscaltest::layoutTime(),
                                            QStringLiteral("Erro na Digitação da Nota Fiscal"));
    }
    // Walks down one child per name, starting below the root. The path leaves the root's own name
    // out: under retCTe it begins with protCTe.
    static xml::Node at(const xml::Document& doc, const QString& path)
    {
        xml::Node n = doc.root();
        for (const QString& name : path.split('/'))
            n = n.child(name);
        return n;
    }

    // Declared before setup, whose constructor argument is the fake's address; members are built
    // in this order and destroyed in reverse, so the fake outlives the component.
    Fake fake;
    fiscaltest::ComponentSetup setup;
    // Has to belong to the same note that enviar sends, because cancellations and queries use it
    // and the replies are compared with it.
    const QString key = fiscaltest::normalCte().key();
};

TEST_F(ReadersOnTheAuthority, ServiceStatus107)
{
    fake.setStatusService(107);
    const frame::TRetornoManager r = edoc::lerRetornoStatusServico(setup.cte().StatusDoServico());
    EXPECT_EQ(r.situacao, "107");
    EXPECT_EQ(r.descricaoRetorno, QString::fromUtf8("Serviço em Operação"));
    // The status code is translated to a situation letter in a separate step: 107 gives D here,
    // and further down 100 gives A, 204 gives P and 101 gives C.
    EXPECT_EQ(edoc::situacaoPorCStat(r.situacao.toInt()), "D");
    // The reader also keeps the raw reply, as the single entry of the list.
    EXPECT_EQ(r.XML, QStringList{QString::fromUtf8(fake.lastReply("CTeStatusServicoV4"))});
}

TEST_F(ReadersOnTheAuthority, ReceptionAuthorisedAndDuplicate)
{
    const QString reply = enviar();
    const xml::Document doc = xml::Document::parse(reply.toUtf8(), "retCTe");
    frame::TRetornoManager r = edoc::lerRetornoConsultaRecibo(reply);
    EXPECT_EQ(r.situacao, "100");
    EXPECT_EQ(edoc::situacaoPorCStat(r.situacao.toInt()), "A");
    EXPECT_EQ(r.descricaoSituacao, "Autorizado o uso do CT-e");
    EXPECT_EQ(r.chaveAcesso, key);
    EXPECT_EQ(r.protocolo, at(doc, "protCTe/infProt/nProt").text());
    EXPECT_FALSE(r.protocolo.isEmpty());
    EXPECT_EQ(r.dataAutorizacao, dataDe(at(doc, "protCTe/infProt/dhRecbto").text()));
    // Two empty strings would satisfy the comparison above, so the date is also required to hold
    // something.
    EXPECT_FALSE(r.dataAutorizacao.trimmed().isEmpty());

    // Applies to the next reception; the same note is then sent again and answered as a duplicate.
    fake.setReceptionStatus(204);
    r = edoc::lerRetornoConsultaRecibo(enviar());
    EXPECT_EQ(r.situacao, "204");
    EXPECT_EQ(edoc::situacaoPorCStat(r.situacao.toInt()), "P");
    EXPECT_TRUE(r.descricaoSituacao.contains("Duplicidade"));
    EXPECT_EQ(r.chaveAcesso, key);
    EXPECT_TRUE(r.protocolo.isEmpty()); // the duplicate's protocol is only in the text
}

TEST_F(ReadersOnTheAuthority, QueryOfACancelledCteGivesBothProtocols)
{
    enviar();
    const frame::TRetornoManager cancelamento = edoc::lerRetornoEnvioEvento(cancelar());
    EXPECT_EQ(cancelamento.codigoRetorno, "135");
    const QString reply = setup.cte().ConsultarCT(key);
    const xml::Document doc = xml::Document::parse(reply.toUtf8(), "retConsSitCTe");
    // the event as the event's own schema has it (the query's schema leaves this content open)
    xml::Schemas::validateElement(at(doc, "procEventoCTe"), tests::cteSchemaDir() + "/procEventoCTe_v4.00.xsd",
                                  "procEventoCTe");

    const frame::TRetornoManager r = edoc::lerRetornoDocumento(reply);
    EXPECT_EQ(r.situacao, "101");
    EXPECT_EQ(edoc::situacaoPorCStat(r.situacao.toInt()), "C");
    EXPECT_EQ(r.chaveAcesso, key);
    // The two protocols stand in different branches of the reply: the authorisation's under
    // protCTe, the cancellation's under procEventoCTe/retEventoCTe. The inequality below would
    // expose a reader that took the same nProt for both.
    EXPECT_EQ(r.protocolo, at(doc, "protCTe/infProt/nProt").text());
    EXPECT_EQ(r.dataAutorizacao, dataDe(at(doc, "protCTe/infProt/dhRecbto").text()));
    EXPECT_EQ(r.protocoloCancelamento, at(doc, "procEventoCTe/retEventoCTe/infEvento/nProt").text());
    EXPECT_EQ(r.dataCancelamento, dataDe(at(doc, "procEventoCTe/retEventoCTe/infEvento/dhRegEvento").text()));
    EXPECT_NE(r.protocolo, r.protocoloCancelamento);
    EXPECT_FALSE(r.protocoloCancelamento.isEmpty());
    EXPECT_TRUE(r.protocoloEncerramento.isEmpty());
}

TEST_F(ReadersOnTheAuthority, ATruncatedReplyRaisesAndItsTagsAreStillFound)
{
    const QString reply = enviar();
    // Cut just before the end of infProt: the elements inside it are whole, but the document is no
    // longer well formed.
    const QString truncated = reply.left(reply.indexOf(QStringLiteral("</infProt>")));
    ASSERT_GT(truncated.size(), 0);
    EXPECT_THROW(edoc::lerRetornoDocumento(truncated), xml::XmlError);
    EXPECT_THROW(edoc::lerRetornoConsultaRecibo(truncated), xml::XmlError);
    const xml::Document doc = xml::Document::parse(reply.toUtf8(), "retCTe");
    // The tags are given without their closing bracket. The value is found in text that the XML
    // parser refuses, so a code or protocol can still be had from a damaged reply.
    EXPECT_EQ(edoc::extrairValorTag(truncated, "<cStat", "</cStat"), "100");
    EXPECT_EQ(edoc::extrairValorTag(truncated, "<nProt", "</nProt"), at(doc, "protCTe/infProt/nProt").text());
    EXPECT_EQ(edoc::extrairValorTag(truncated, "<xMotivo", "</xMotivo"), "Autorizado o uso do CT-e");
}

// The CTe cancellation accepts codigoRetorno 101/135 and recognises the refusal 219 by situacao.
TEST_F(ReadersOnTheAuthority, CancellationAnswersCarryTheirCodeWhereTheCancellationTestsIt)
{
    enviar();
    // 135 registers the cancellation; 219 and 220 stand for refusals, which have a code and a
    // reason but no cancellation protocol.
    for (int code : {135, 219, 220}) {
        SCOPED_TRACE(code);
        // Set in each round before cancelar(), so that the reply carries this round's code.
        fake.setEventStatus(code);
        const QString reply = cancelar();
        const frame::TRetornoManager r = edoc::lerRetornoEnvioEvento(reply);
        EXPECT_EQ(r.codigoRetorno, QString::number(code));
        EXPECT_EQ(r.situacao, QString::number(code));
        const xml::Document doc = xml::Document::parse(reply.toUtf8(), "retEventoCTe");
        EXPECT_EQ(r.descricaoRetorno, at(doc, "infEvento/xMotivo").text());
        EXPECT_EQ(r.descricaoSituacao, r.descricaoRetorno);
        if (code == 135) {
            EXPECT_EQ(r.chaveAcesso, key);
            EXPECT_EQ(r.protocoloCancelamento, at(doc, "infEvento/nProt").text());
            EXPECT_EQ(r.dataCancelamento, dataDe(at(doc, "infEvento/dhRegEvento").text()));
        } else {
            EXPECT_TRUE(r.protocoloCancelamento.isEmpty());
        }
    }
    // Checked once after the loop, so it covers the sending and the three cancellations together.
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join('\n').toStdString();
}

} // namespace
