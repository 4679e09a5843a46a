/*
 * Feeds XML replies to the reader functions, compares the records they return, and then checks the
 * small routines for status letters, dates and tag text. Readers that return a single record run
 * through a table: the record is reduced to a map of its filled fields, and that map must equal
 * the expected one, so an extra field fails just as a missing one does. Broken replies and the
 * batch reader, which has another signature, have tests of their own. The database's time zone is
 * a setting that outlives a test, so a test that sets one has to clear it again; the batch test
 * expects times as written and does not clear it itself.
 */
#include "edoc/api/reply_readers.h"
#include "edoc/api/zona_horaria.h"
#include "platform/xml/xml_error.h"
#include <QMap>
#include <functional>
#include <tuple>
#include <gtest/gtest.h>

namespace {

using frame::TRetornoManager;
using Fields = QMap<QString, QString>;

// The record's filled fields by name (XML apart).
Fields filled(const TRetornoManager& r)
{
    // Pairs a name with a pointer into the record, so no text is copied until it is known to be
    // filled. A text field missing from this list would not be seen by the comparisons: a reader
    // could fill it wrongly and the tests would still pass. Add new text fields of the record
    // here.
    const std::pair<const char*, const QString*> texts[] = {{"recibo", &r.recibo},
                                                            {"protocolo", &r.protocolo},
                                                            {"chaveAcesso", &r.chaveAcesso},
                                                            {"digitoChaveAcesso", &r.digitoChaveAcesso},
                                                            {"formaEmissao", &r.formaEmissao},
                                                            {"modeloDocumento", &r.modeloDocumento},
                                                            {"codigoRetorno", &r.codigoRetorno},
                                                            {"descricaoRetorno", &r.descricaoRetorno},
                                                            {"situacao", &r.situacao},
                                                            {"descricaoSituacao", &r.descricaoSituacao},
                                                            {"eMailEnviado", &r.eMailEnviado},
                                                            {"destinatariosEmail", &r.destinatariosEmail},
                                                            {"descricaoFormaEmissao", &r.descricaoFormaEmissao},
                                                            {"dataCancelamento", &r.dataCancelamento},
                                                            {"dataAutorizacao", &r.dataAutorizacao},
                                                            {"numero_documento", &r.numero_documento},
                                                            {"serie_documento", &r.serie_documento},
                                                            {"protocoloCancelamento", &r.protocoloCancelamento},
                                                            {"xmlDestinatario", &r.xmlDestinatario},
                                                            {"dataEncerramento", &r.dataEncerramento},
                                                            {"protocoloEncerramento", &r.protocoloEncerramento},
                                                            {"retorno_completo", &r.retorno_completo}};
    Fields out;
    // Empty texts are left out, so the expected maps name just what a reader has to fill. The
    // price is that a field set to an empty text looks the same as one left alone.
    for (const auto& [name, value] : texts)
        if (!value->isEmpty())
            out.insert(QLatin1String(name), *value);
    // Zero counts as not filled. The readers get no document number, so this entry turning up in a
    // reader's result is a failure.
    if (r.id_documento != 0)
        out.insert(QStringLiteral("id_documento"), QString::number(r.id_documento));
    // Entered as text when set and left out when not, because the map holds strings; a reader that
    // sets the mark by mistake shows up as an extra entry.
    if (r.EPEC)
        out.insert(QStringLiteral("EPEC"), QStringLiteral("true"));
    return out;
}

// Starts with a blank so that it can follow an element name directly: retCTe%1 becomes the name, a
// blank and the namespace. Cases without it show that the readers also accept replies that declare
// no namespace.
const char* const CTE = " xmlns=\"http://www.portalfiscal.inf.br/cte\"";
// A key of 44 digits with 57, the CTe model, at digits 21 and 22; K2 has 58, the MDFe model, in
// the same place. The readers are expected to copy the key and leave its pieces (model, series,
// number, digit) unfilled. Other cases use the single letter K as key, so a reader must not insist
// on the length.
const char* const K1 = "35240111222333000181570010000001231000001230";
const char* const K2 = "35240111222333000181580010000000071000000071";

// One row of the table. The reader is held as a std::function so that rows for different functions
// share one type, and the XML is a QString because many rows are put together at run time.
struct ReaderCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits or underscores; GoogleTest refuses other names when it registers the tests.
    const char* name;
    std::function<TRetornoManager(const QString&)> reader;
    QString xml;
    // The complete set of filled fields, not a selection. XML is not listed here because the test
    // compares it separately.
    Fields expected;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of ReaderCase. Without it a failure would show the object's raw bytes instead
// of the case's name.
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

// Puts the code in situacao but the message in descricaoRetorno. Direct children of the root count
// and the last one wins: with 108, then a nested 999, then 107, the result is 107, and the nested
// message is not picked up.
const auto status = &edoc::lerRetornoStatusServico;
// Here code and message both go to the situation fields. Elements are matched whatever their
// prefix, and of two nRec the first is kept (351000000000111, not 351000000000222). From a
// protocol just the first child element is read: the line break and XML comment before infProt
// don't count as one, and the nProt 999 in the following infFisco must not replace the real
// protocol.
const auto recibo = &edoc::lerRetornoConsultaRecibo;
// The shape of the answer decides where the message goes: directly under retEventoCTe it fills
// descricaoSituacao, inside a retEnvEvento batch it fills descricaoRetorno. The same infEvento
// under retEventoMDFe gives an empty record, not an error.
const auto eventoCTe = &edoc::lerRetornoEventoCTe;
// The root's code stands: the NFe query gives 101 although its protocol says 100. Events are
// sorted by type: 110111 fills the cancellation fields, 110112 the closing fields of an MDFe, and
// 110110 is passed over. On a CTe, 110112 is skipped whole, so not even the key is taken from it.
// The request inside procEventoNFe also has an nProt, and that one must not be mistaken for the
// answer's.
const auto documento = &edoc::lerRetornoDocumento;
// The event text is joined to the message with a full stop, as in Registrado. Cancelamento;
// without an event text the message stands alone. In the case with one retEnvEvento inside another
// (made by the replace calls, which swap the resposta tags) the code goes to codigoRetorno and
// situacao stays empty; the cases with a single retEnvEvento expect it in situacao. An MDFe answer
// fills both.
const auto envioEvento = &edoc::lerRetornoEnvioEvento;
// Voiding reports through codigoRetorno and descricaoRetorno and leaves the situation fields
// empty, unlike the receipt and query readers.
const auto inutilizacao = &edoc::lerRetornoInutilizacao;

// The literals hold accented text such as Serviço em Operação, so they have to be decoded as
// UTF-8; reading them as Latin-1 would garble both the input and the comparison.
QString x(const char* text) { return QString::fromUtf8(text); }

// an event wrapper of a document query: its infEvento with the type, key, protocol and date
QString eventGroup(const char* wrapper, const char* keyTag, const char* type, const char* key, const char* prot)
{
    // The arg overload with several texts replaces the markers in one pass, so %1 and %3 can serve
    // both the opening and the closing tag, and a percent sign inside a value is not taken for a
    // marker. The event's own code 135 is there on purpose: the MDFeCancellation case has no code
    // at the root and expects situacao to stay empty, so the query reader must not borrow the
    // event's.
    return QStringLiteral("<%1><infEvento><cStat>135</cStat>%2<%3>%4</%3><dhRegEvento>2024-02-01T10:00:00-03:00"
                          "</dhRegEvento><nProt>%5</nProt></infEvento></%1>")
        .arg(QLatin1String(wrapper),
             type ? QStringLiteral("<tpEvento>%1</tpEvento>").arg(QLatin1String(type)) : QString(),
             QLatin1String(keyTag), QLatin1String(key), QLatin1String(prot));
}

// The table is a local static, built on the first call and returned by reference, so the rows
// exist whenever the test registration asks for them.
const std::vector<ReaderCase>& readerCases()
{
    // Dates are expected rearranged but not moved: 2024-01-15T10:21:00-03:00 becomes 15/01/2024
    // 10:21:00, which holds as long as no database zone is set. When adding a row, list every
    // field that the reader fills, because the comparison is for equality. Where the replies
    // repeat an element or carry one in the wrong place, that is the point of the case; tidying
    // the XML would empty the test.
    static const std::vector<ReaderCase> cases = {
        {"StatusReadsTheRootsCodeAndMessage",
         status,
         x("<retConsStatServCTe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\"><tpAmb>2</tpAmb>"
           "<cStat>107</cStat><xMotivo>Serviço em Operação</xMotivo><dhRecbto>2024-01-01T10:00:00-03:00</dhRecbto>"
           "</retConsStatServCTe>"),
         {{"situacao", "107"}, {"descricaoRetorno", "Serviço em Operação"}}},
        {"StatusTakesTheLastOccurrenceAndOnlyTheRootsChildren",
         status,
         x("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<retConsStatServNFe>\r\n<cStat>108</cStat><grupo><cStat>999</cStat><xMotivo>dentro</xMotivo></grupo>"
           "<cStat>107</cStat></retConsStatServNFe>"),
         {{"situacao", "107"}}},
        {"ReceiptTakesTheFirstNRecAndPrefixedNamespaces",
         recibo,
         x("<m:retEnviMDFe xmlns:m=\"http://www.portalfiscal.inf.br/mdfe\"><m:cStat>103</m:cStat><m:xMotivo>Lote "
           "recebido</m:xMotivo><m:infRec><m:nRec>351000000000111</m:nRec><m:nRec>351000000000222</m:nRec>"
           "<m:dhRecbto>2024-01-01T10:00:00-03:00</m:dhRecbto></m:infRec></m:retEnviMDFe>"),
         {{"situacao", "103"}, {"descricaoSituacao", "Lote recebido"}, {"recibo", "351000000000111"}}},
        {"ReceiptReadsOnlyTheFirstElementChildOfTheProtocol",
         recibo,
         QStringLiteral(
             "<retCTe%1><cStat>100</cStat><xMotivo>Autorizado</xMotivo><protCTe>\n  <!-- p -->"
             "<infProt><chCTe>%2</chCTe><dhRecbto>2024-01-15T10:21:00-03:00</dhRecbto><nProt>135240000000001"
             "</nProt></infProt><infFisco><nProt>999</nProt><chCTe>outra</chCTe></infFisco></protCTe></retCTe>")
             .arg(QLatin1String(CTE), QLatin1String(K1)),
         {{"situacao", "100"},
          {"descricaoSituacao", "Autorizado"},
          {"chaveAcesso", K1},
          {"protocolo", "135240000000001"},
          {"dataAutorizacao", "15/01/2024 10:21:00"}}},
        {"ReceiptOfAnMDFe",
         recibo,
         QStringLiteral("<retConsReciMDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\"><cStat>104</cStat><xMotivo>"
                        "Processado</xMotivo><protMDFe><infProt><chMDFe>%1</chMDFe><nProt>958240000000002</nProt>"
                        "<dhRecbto>2024-01-15T11:00:00-03:00</dhRecbto></infProt></protMDFe></retConsReciMDFe>")
             .arg(QLatin1String(K2)),
         {{"situacao", "104"},
          {"descricaoSituacao", "Processado"},
          {"chaveAcesso", K2},
          {"protocolo", "958240000000002"},
          {"dataAutorizacao", "15/01/2024 11:00:00"}}},
        {"CorrectionLetterUnderRetEventoCTe",
         eventoCTe,
         QStringLiteral("<retEventoCTe%1><infEvento><cStat>135</cStat><xMotivo>Evento registrado</xMotivo><chCTe>%2"
                        "</chCTe><tpEvento>110110</tpEvento><dhRegEvento>2024-01-16T09:05:00-03:00</dhRegEvento>"
                        "<nProt>135240000000009</nProt></infEvento></retEventoCTe>")
             .arg(QLatin1String(CTE), QLatin1String(K1)),
         {{"situacao", "135"},
          {"descricaoSituacao", "Evento registrado"},
          {"chaveAcesso", K1},
          {"protocolo", "135240000000009"},
          {"dataAutorizacao", "16/01/2024 09:05:00"}}},
        {"CorrectionLetterInfEventoUnderAnotherRootIsNotRead",
         eventoCTe,
         x("<retEventoMDFe><infEvento><cStat>135</cStat><nProt>1</nProt></infEvento></retEventoMDFe>"),
         {}},
        {"CorrectionLetterInABatchAnswer",
         eventoCTe,
         x("<resposta><retEnvEvento><idLote>1</idLote><retEvento><infEvento><cStat>135</cStat><xMotivo>Registrado"
           "</xMotivo><dhRegEvento>2024-01-16T09:05:00-03:00</dhRegEvento><nProt>77</nProt></infEvento></retEvento>"
           "</retEnvEvento></resposta>"),
         {{"situacao", "135"},
          {"descricaoRetorno", "Registrado"},
          {"protocolo", "77"},
          {"dataAutorizacao", "16/01/2024 09:05:00"}}},
        {"NFeQueryWithAuthorisationAndCancellation",
         documento,
         x("<retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><cStat>101</cStat><xMotivo>Cancelamento "
           "homologado</xMotivo><protNFe><infProt><chNFe>K</chNFe><nProt>135000000000001</nProt><dhRecbto>"
           "2024-01-10T08:00:00-03:00</dhRecbto><cStat>100</cStat></infProt></protNFe><procEventoNFe>"
           "<evento><infEvento><tpEvento>110111</tpEvento><nProt>1</nProt></infEvento></evento>"
           "<retEvento><infEvento><tpEvento>110111</tpEvento><chNFe>K</chNFe><dhRegEvento>2024-01-11T09:00:00-03:00"
           "</dhRegEvento><nProt>135000000000002</nProt></infEvento></retEvento></procEventoNFe><procEventoNFe>"
           "<retEvento><infEvento><tpEvento>110110</tpEvento><chNFe>K</chNFe><nProt>135000000000003</nProt>"
           "</infEvento></retEvento></procEventoNFe></retConsSitNFe>"),
         {{"situacao", "101"},
          {"descricaoSituacao", "Cancelamento homologado"},
          {"chaveAcesso", "K"},
          {"protocolo", "135000000000001"},
          {"dataAutorizacao", "10/01/2024 08:00:00"},
          {"protocoloCancelamento", "135000000000002"},
          {"dataCancelamento", "11/01/2024 09:00:00"}}},
        {"NFeOldCancellation",
         documento,
         x("<retConsSitNFe><cStat>101</cStat><retCancNFe><infCanc><chNFe>K</chNFe><nProt>5</nProt><dhRecbto>"
           "2023-12-31T23:59:59</dhRecbto></infCanc></retCancNFe></retConsSitNFe>"),
         {{"situacao", "101"},
          {"chaveAcesso", "K"},
          {"protocoloCancelamento", "5"},
          {"dataCancelamento", "31/12/2023 23:59:59"}}},
        {"MDFeClosingFillsTheClosingFields",
         documento,
         QStringLiteral("<retConsSitMDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\"><cStat>132</cStat>"
                        "<procEventoMDFe>%1</procEventoMDFe></retConsSitMDFe>")
             .arg(eventGroup("retEventoMDFe", "chMDFe", "110112", K2, "958240000000005")),
         {{"situacao", "132"},
          {"chaveAcesso", K2},
          {"protocoloEncerramento", "958240000000005"},
          {"dataEncerramento", "01/02/2024 10:00:00"}}},
        {"MDFeCancellation",
         documento,
         QStringLiteral("<retConsSitMDFe><procEventoMDFe>%1</procEventoMDFe></retConsSitMDFe>")
             .arg(eventGroup("retEventoMDFe", "chMDFe", "110111", K2, "958240000000006")),
         {{"chaveAcesso", K2},
          {"protocoloCancelamento", "958240000000006"},
          {"dataCancelamento", "01/02/2024 10:00:00"}}},
        {"AClosingTypeOnACTeIsSkipped",
         documento,
         QStringLiteral("<retConsSitCTe%1><cStat>100</cStat><procEventoCTe>%2</procEventoCTe></retConsSitCTe>")
             .arg(QLatin1String(CTE), eventGroup("retEventoCTe", "chCTe", "110112", K1, "7")),
         {{"situacao", "100"}}},
        {"EventBatchOfAQuery",
         documento,
         x("<resposta><retEnvEvento><retEvento><infEvento><cStat>135</cStat><xMotivo>Registrado</xMotivo><chNFe>K"
           "</chNFe><nProt>9</nProt><dhRegEvento>2024-01-11T09:00:00-03:00</dhRegEvento></infEvento></retEvento>"
           "</retEnvEvento></resposta>"),
         {{"situacao", "135"},
          {"descricaoSituacao", "Registrado"},
          {"chaveAcesso", "K"},
          {"protocoloCancelamento", "9"},
          {"dataCancelamento", "11/01/2024 09:00:00"}}},
        {"NFeCancellationBatchAnswer",
         envioEvento,
         x("<retEnvEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\"><resposta><retEvento><infEvento><chNFe>K"
           "</chNFe><cStat>135</cStat><xMotivo>Evento registrado</xMotivo><xEvento>Cancelamento</xEvento><nProt>3"
           "</nProt><dhRegEvento>2024-01-11T09:00:00-03:00</dhRegEvento></infEvento></retEvento></resposta>"
           "</retEnvEvento>")
             .replace(QStringLiteral("<resposta>"), QStringLiteral("<retEnvEvento>"))
             .replace(QStringLiteral("</resposta>"), QStringLiteral("</retEnvEvento>")),
         {{"chaveAcesso", "K"},
          {"codigoRetorno", "135"},
          {"descricaoRetorno", "Evento registrado. Cancelamento"},
          {"protocoloCancelamento", "3"},
          {"dataCancelamento", "11/01/2024 09:00:00"}}},
        {"NFeCancellationWithoutEventTextTakesTheSituationText",
         envioEvento,
         x("<retEnvEvento><retEvento><infEvento><chNFe>K</chNFe><cStat>573</cStat><xMotivo>Rejeição: Duplicidade"
           "</xMotivo></infEvento></retEvento></retEnvEvento>"),
         {{"chaveAcesso", "K"},
          {"situacao", "573"},
          {"descricaoSituacao", "Rejeição: Duplicidade"},
          {"descricaoRetorno", "Rejeição: Duplicidade"}}},
        {"NFeCancellationWithEventTextAfterTheSituation",
         envioEvento,
         x("<retEnvEvento><retEvento><infEvento><cStat>135</cStat><xMotivo>Registrado</xMotivo><xEvento>"
           "Cancelamento</xEvento></infEvento></retEvento></retEnvEvento>"),
         {{"situacao", "135"}, {"descricaoSituacao", "Registrado"}, {"descricaoRetorno", "Registrado. Cancelamento"}}},
        {"MDFeCancellationAnswerGivesTheCodeWhereTheCancellationTestsIt",
         envioEvento,
         QStringLiteral("<retEventoMDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\"><infEvento><cStat>135</cStat>"
                        "<xMotivo>Evento registrado</xMotivo><chMDFe>%1</chMDFe><dhRegEvento>2024-02-01T10:00:00-03:00"
                        "</dhRegEvento><nProt>9582</nProt></infEvento></retEventoMDFe>")
             .arg(QLatin1String(K2)),
         {{"chaveAcesso", K2},
          {"situacao", "135"},
          {"codigoRetorno", "135"},
          {"descricaoSituacao", "Evento registrado"},
          {"descricaoRetorno", "Evento registrado"},
          {"protocoloCancelamento", "9582"},
          {"dataCancelamento", "01/02/2024 10:00:00"}}},
        {"Voiding",
         inutilizacao,
         x("<retInutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infInut><cStat>102</cStat><xMotivo>Inutilização "
           "homologada</xMotivo><dhRecbto>2024-03-05T14:07:09-03:00</dhRecbto><nProt>135240000000077</nProt>"
           "</infInut></retInutNFe>"),
         {{"codigoRetorno", "102"},
          {"descricaoRetorno", "Inutilização homologada"},
          {"dataAutorizacao", "05/03/2024 14:07:09"},
          {"protocolo", "135240000000077"}}},
    };
    return cases;
}

// The readers' own texts: no database zone to write the replies' times in.
class Readers : public ::testing::TestWithParam<ReaderCase> {
protected:
    // Runs before each row. A zone left behind by another test would shift the expected times:
    // with UTC set, 10:21:00-03:00 would come out as 13:21:00.
    void SetUp() override { edoc::definirZonaHorariaBanco({}); }
};

// Runs one row through its reader. Besides the fields, the reply must be kept exactly as received,
// in a list with one entry; the row that begins with an XML declaration and a CRLF shows that the
// text may not be trimmed or rewritten.
TEST_P(Readers, FillOnlyTheirFieldsAndKeepTheWholeReply)
{
    const ReaderCase& c = GetParam();
    const TRetornoManager r = c.reader(c.xml);
    EXPECT_EQ(filled(r), c.expected);
    EXPECT_EQ(r.XML, QStringList{c.xml});
}

// The generator names each test after its row instead of a running number, so a failure can be
// found, and filtered, by the case's name.
INSTANTIATE_TEST_SUITE_P(Table, Readers, ::testing::ValuesIn(readerCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A reply that can't be read to its end, or that lacks something the reader needs, must raise
// XmlError and not return a half-filled record.
TEST(Readers, RaiseOnBrokenTextMissingRootCodesAndUntypedEvents)
{
    // Some rows break after the useful values: the first holds a complete 107 and the truncated
    // event a closed infEvento, yet both must fail, so a reader can't stop at the values it wants.
    // The query's event without tpEvento must fail too, since the type decides which fields its
    // protocol belongs in.
    const struct {
        const char* name;
        std::function<TRetornoManager(const QString&)> reader;
        QString xml;
    } cases[] = {
        {"truncated", status, x("<retConsStatServCTe><cStat>107</cStat><xMot")},
        {"empty", documento, QString()},
        {"receipt without xMotivo", recibo, x("<retCTe><cStat>100</cStat><protCTe/></retCTe>")},
        {"receipt without cStat", recibo, x("<retCTe><xMotivo>a</xMotivo></retCTe>")},
        {"event without tpEvento", documento,
         x("<retConsSitCTe><procEventoCTe><retEventoCTe><infEvento><nProt>1</nProt></infEvento></retEventoCTe>"
           "</procEventoCTe></retConsSitCTe>")},
        {"truncated event", envioEvento, x("<retEventoCTe><infEvento><cStat>135</cStat></infEvento>")},
        {"truncated voiding", inutilizacao, x("<retInutNFe><infInut>")},
        {"truncated correction", eventoCTe, x("<retEventoCTe><infEvento>")},
    };
    for (const auto& c : cases) {
        // The loop shares one assertion, so the trace is what tells which reply failed.
        SCOPED_TRACE(c.name);
        // An EXPECT, so one failing row doesn't hide the results of those after it.
        EXPECT_THROW(c.reader(c.xml), xml::XmlError);
    }
    // Kept out of the table because the batch reader also takes a count and returns another record
    // type.
    EXPECT_THROW(edoc::lerRetornoLoteNFe(x("<retConsReciNFe><protNFe>"), 1), xml::XmlError);
    // a root without children asks for no code
    EXPECT_TRUE(filled(edoc::lerRetornoConsultaRecibo(x("<retCTe/>"))).isEmpty());
}

// Builds a batch reply with the given number of protocols. The same number gives the same text, so
// a test may call it again to get the expected XML.
QString lote(int notes)
{
    QString text = QStringLiteral("<retConsReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><cUF>35</cUF>"
                                  "<nRec>351000000000333</nRec><cStat>104</cStat><xMotivo>Lote processado</xMotivo>"
                                  "<dhRecbto>2024-01-10T08:00:00-03:00</dhRecbto>\n");
    // For i = 2 this gives key K2, protocol P2, message M2, minute 08:02 and the code 110, while
    // the others get 100. The first arg fills each %1 and the second the remaining %2, so their
    // order matters. The minute has a fixed leading zero, so the times are valid up to nine notes.
    for (int i = 1; i <= notes; ++i)
        text += QStringLiteral("<protNFe><infProt><chNFe>K%1</chNFe><dhRecbto>2024-01-10T08:0%1:00-03:00</dhRecbto>"
                               "<nProt>P%1</nProt><cStat>%2</cStat><xMotivo>M%1</xMotivo></infProt></protNFe>\n")
                    .arg(i)
                    .arg(i == 2 ? 110 : 100);
    return text + QStringLiteral("</retConsReciNFe>");
}

TEST(Readers, BatchFillsItsEntriesInDocumentOrderWithinTheCallersCount)
{
    // The caller's count equals the number of protocols here; the calls further down cover a
    // lower, a higher and a non-positive count.
    const frame::TRetornoRecibo r = edoc::lerRetornoLoteNFe(lote(3), 3);
    EXPECT_EQ(r.nRec, "351000000000333");
    EXPECT_EQ(r.cStat, "104");
    EXPECT_EQ(r.xMotivo, "Lote processado");
    EXPECT_EQ(r.dhRecbto, "10/01/2024 08:00:00");
    // The reply does carry a cUF of 35, so this records that the reader leaves the field empty.
    EXPECT_TRUE(r.cUF.isEmpty());
    // An ASSERT, because the loop below indexes the entries and must not run on a shorter list.
    ASSERT_EQ(r.protNFe.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Entries count from 0 and the notes from 1: entry 1 must hold K2, P2 and the 110. That
        // one different code shows that the values of neighbouring notes are not mixed.
        const QString n = QString::number(i + 1);
        EXPECT_EQ(filled(r.protNFe[i]), (Fields{{"chaveAcesso", "K" + n},
                                                {"situacao", i == 1 ? "110" : "100"},
                                                {"protocolo", "P" + n},
                                                {"descricaoSituacao", "M" + n},
                                                {"dataAutorizacao", "10/01/2024 08:0" + n + ":00"}}));
        // Each entry keeps the text of the whole batch, not just its own protNFe.
        EXPECT_EQ(r.protNFe[i].XML, QStringList{lote(3)});
    }
    // more notes than the caller counted: the surplus is ignored
    const frame::TRetornoRecibo dois = edoc::lerRetornoLoteNFe(lote(3), 2);
    // The list takes its size from the caller's count, and the first notes in document order are
    // the ones that stay.
    ASSERT_EQ(dois.protNFe.size(), 2u);
    EXPECT_EQ(dois.protNFe[1].chaveAcesso, "K2");
    // fewer: the rest stay empty
    const frame::TRetornoRecibo quatro = edoc::lerRetornoLoteNFe(lote(3), 4);
    // The list still has the four entries asked for. The fourth found no note, so it has no XML
    // either, which tells it apart from an entry that was filled.
    ASSERT_EQ(quatro.protNFe.size(), 4u);
    EXPECT_TRUE(filled(quatro.protNFe[3]).isEmpty());
    EXPECT_TRUE(quatro.protNFe[3].XML.isEmpty());
    // A count of zero or below gives an empty list, not an error, even though the reply has notes.
    for (int count : {0, -1})
        EXPECT_TRUE(edoc::lerRetornoLoteNFe(lote(3), count).protNFe.empty());
}

TEST(StatusCodes, SituationLetters)
{
    // Neighbouring codes may differ: 101 is C, 102 is D and 103 is P, so the letter can't be taken
    // from a range by eye. Codes with no meaning as a reply, such as 0 and -1, come out as D and
    // don't fail. The function sees just the number; letters that depend on the document's model
    // are not its business.
    const std::pair<int, const char*> cases[] = {
        {1, "A"},   {100, "A"}, {138, "A"}, {3, "C"},   {101, "C"}, {135, "C"}, {151, "C"}, {103, "P"},
        {104, "P"}, {105, "P"}, {204, "P"}, {501, "P"}, {110, "G"}, {132, "E"}, {656, "X"}, {2, "D"},
        {0, "D"},   {107, "D"}, {219, "D"}, {-1, "D"},  {102, "D"}, {539, "D"},
    };
    for (const auto& [code, letter] : cases)
        EXPECT_EQ(edoc::situacaoPorCStat(code), letter) << code;
}

TEST(TextRoutines, ConverterDataHoraISO)
{
    // The rows expect the clock time as written, even with an offset or a Z, which holds only with
    // no zone set.
    edoc::definirZonaHorariaBanco({});
    // The pieces are cut by position and nothing is validated, so short input gives short pieces
    // and no error: 2024-12 has no day and becomes /12/2024 with a trailing blank, and an empty
    // text leaves the two slashes and the blank. What follows the 19th character, such as
    // fractions and the offset, is dropped.
    const std::pair<const char*, const char*> cases[] = {
        {"2024-03-05T14:07:09-03:00", "05/03/2024 14:07:09"},
        {"2024-12-31T23:59:59", "31/12/2024 23:59:59"},
        {"2024-12-31T23:59:59.123Z", "31/12/2024 23:59:59"},
        {"2024-12-31", "31/12/2024 "},
        {"2024-12", "/12/2024 "},
        {"", "// "},
        {"2024-1T-05T", "05/1 /2024 "}, // every T among the first 19 characters becomes a blank
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(edoc::converterDataHoraISO(QLatin1String(in)), QLatin1String(out)) << in;
}

// With the database's zone known, a time with its offset is the same instant in that zone; one without an
// offset stays as written.
TEST(TextRoutines, ConverterDataHoraISOWritesTheInstantInTheDatabasesZone)
{
    // 14:07:09 at -03:00 is 17:07:09 in UTC and 13:07:09 in Campo Grande, four hours behind UTC.
    // Tokyo is nine hours ahead, so the last second of 2024 in UTC falls on the next morning, and
    // day, month and year must all roll over.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"UTC", "2024-03-05T14:07:09-03:00", "05/03/2024 17:07:09"},
        {"America/Campo_Grande", "2024-03-05T14:07:09-03:00", "05/03/2024 13:07:09"},
        {"Asia/Tokyo", "2024-12-31T23:59:59Z", "01/01/2025 08:59:59"},
        {"UTC", "2024-12-31T23:59:59", "31/12/2024 23:59:59"},
    };
    for (const auto& [zona, in, out] : cases) {
        // The zone is looked up by its IANA name, so this test needs the time zone data of the
        // system or of Qt.
        edoc::definirZonaHorariaBanco(QTimeZone(zona));
        EXPECT_EQ(edoc::converterDataHoraISO(QLatin1String(in)), QLatin1String(out)) << zona << " " << in;
    }
    // Clears the zone for the tests that run later. The loop uses EXPECT, so a failed comparison
    // still gets here.
    edoc::definirZonaHorariaBanco({});
}

TEST(TextRoutines, FormatarDataHoraISO)
{
    // The offset is appended as text and does not move the clock: 14:07:09 stays 14:07:09 with
    // -03:00, with -04:00 or with nothing behind it. The caller must therefore pass a time that
    // already belongs to that offset.
    const QDateTime t(QDate(2024, 3, 5), QTime(14, 7, 9));
    EXPECT_EQ(edoc::formatarDataHoraISO(QStringLiteral("-03:00"), t), "2024-03-05T14:07:09-03:00");
    EXPECT_EQ(edoc::formatarDataHoraISO(QString(), t), "2024-03-05T14:07:09");
    EXPECT_EQ(edoc::formatarDataHoraISO(QStringLiteral("-04:00"), QDateTime(QDate(2023, 12, 31), QTime(23, 5, 0))),
              "2023-12-31T23:05:00-04:00");
}

TEST(TextRoutines, ExtrairValorTag)
{
    // The tags are passed without their closing bracket, and the bracket must not end up in the
    // value. Every failure gives an empty text, the same as an element with nothing in it, so a
    // caller can't tell the two apart. With two cStat in the text the first one, 100, is returned.
    const struct {
        const char* xml;
        const char* inicio;
        const char* fim;
        const char* out;
    } cases[] = {
        {"<cStat>100</cStat>", "<cStat", "</cStat", "100"},
        {"<a><cStat>100</cStat><cStat>200</cStat></a>", "<cStat", "</cStat", "100"},
        {"<cStat>100", "<cStat", "</cStat", ""},                     // no closing tag
        {"<x>1</cStat><cStat>100</cStat>", "<cStat", "</cStat", ""}, // closing tag before the opening one
        {"<cStat></cStat>", "<cStat", "</cStat", ""},                // nothing between
        {"<cStat>1</cStat>", "<cStat", "</cStat", "1"},
        {"<xMotivo>Rejeição: 539</xMotivo>", "<xMotivo", "</xMotivo", "Rejeição: 539"},
        {"<CSTAT>100</CSTAT>", "<cStat", "</cStat", ""}, // case matters
        {"<cStat>100</cStat>", "", "</cStat", ""},
        {"<cStat>100</cStat>", "<cStat", "", ""},
        {"", "<cStat", "</cStat", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(edoc::extrairValorTag(QString::fromUtf8(c.xml), QLatin1String(c.inicio), QLatin1String(c.fim)),
                  QString::fromUtf8(c.out))
            << c.xml;
}

} // namespace
