/*
 * Turns TX2 texts into CTe XML and correction-letter events through TspdCTe and checks the
 * outcome: where each field lands, schema validity, signatures, and the wording of refusals. The
 * conversion tests start from fiscaltest::normalCte(), change some fields or groups and hand
 * text() to GerarXMLporTX2; where a signed document is needed, AssinarCT comes next and validarCTe
 * sees the signed text. Two tables drive the accepted and the refused texts, with at() and
 * childNames() reading the parsed result. A ComponentSetup held in a function-local static
 * outlives one test body, so a case that changes the component's settings has to restore them.
 */
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/fiscal/core/tx2_reader.h"
#include "platform/fiscal/cte/tspd_cte.h"
#include "platform/xml/document.h"
#include "platform/xml/signature.h"
#include "tests/fiscal/fiscal_fixture.h"
#include "tests/peers/a1_certificate.h"
#include "tests/sys/test_files.h"
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>

namespace {

using fiscaltest::CteText;

// The text of the element at a path below the root ("infCte/ide/cUF"); "@name" at the end reads an
// attribute; "#n" after a step picks its n-th occurrence. Null when absent.
std::optional<QString> at(const xml::Document& doc, const QString& path)
{
    // Walks down one step at a time from the root element, which is itself not named in the path:
    // "infCte/ide/cUF" starts at the root's child infCte.
    xml::Node node = doc.root();
    for (const QString& step : path.split('/')) {
        if (step.startsWith('@')) {
            // Covers a document without a root when the path is just an attribute; after an
            // element step the node comes from found and was checked there.
            if (node.get() == nullptr)
                return std::nullopt;
            // An attribute step ends the walk, so anything after it in the path would be ignored.
            // An attribute that is present but empty still counts as present, since only a null
            // value means absent.
            QString value = node.attribute(step.mid(1));
            return value.isNull() ? std::nullopt : std::optional<QString>(value);
        }
        const QStringList parts = step.split('#');
        std::vector<xml::Node> found = node.children(parts[0]);
        // Occurrences count from zero: "ObsCont#1" is the second ObsCont, and a step without "#"
        // takes the first. A suffix that is not a number also reads as 0.
        const size_t index = parts.size() > 1 ? parts[1].toUInt() : 0;
        if (found.size() <= index)
            return std::nullopt;
        node = found[index];
    }
    return node.text();
}

// Direct children only, in document order, so that a test can compare the sequence of elements as
// one joined string.
QStringList childNames(const xml::Node& node)
{
    QStringList names;
    for (const xml::Node& c : node.children())
        names << c.name();
    return names;
}

// The literal holds 43 digits: 2 + 4 + 14 + 2 + 3 + 9 + 1 + 8, with the same CNPJ, 44555666000172,
// that the paper-note case uses. withCheckDigit completes it to a key.
QString nfeKey() { return fiscaltest::withCheckDigit("3524014455566600017255001000001234100000123"); }

// Swaps the ICMS 00 fields of the normal text for those of another group. The removal has to come
// along with the new fields, because a text that fills two ICMS groups is refused, as the "two
// ICMS groups" case shows.
void replaceIcms(CteText& t, const std::vector<std::pair<QString, QString>>& fields)
{
    for (const char* name : {"cst_609", "vBC_610", "pICMS_611", "vICMS_612"})
        t.remove(name);
    for (const auto& [name, value] : fields)
        t.set(name, value);
}

// Strips the cargo, modal, billing and carrier fields together with every repeated group, so that
// nothing is left to bring infCTeNorm or ObsCont into a complement CTe.
void removeNormalParts(CteText& t)
{
    for (const char* name :
         {"vCarga_671", "proPred_271", "versaoModal_636", "nfat_637", "vOrig_638", "vLiq_640", "rntrc_305"})
        t.remove(name);
    t.groups.clear();
}

// One accepted text: change edits a fresh normalCte(), expected lists paths that must hold exactly
// the given value, and absent lists paths that must lead nowhere. Expected values may use {key}
// for the changed text's own key, {nfe} for nfeKey() and {k99} for the key of normalCte(99).
struct ConversionCase {
    const char* name;
    std::function<void(CteText&)> change;
    std::vector<std::pair<const char*, const char*>> expected; // path -> value
    std::vector<const char*> absent;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// ConversionCase. Without it a failing case is printed as raw bytes.
void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

class CteConversion : public ::testing::TestWithParam<ConversionCase> {
protected:
    // Built on first use and then shared by the cases of this suite that run in the same process,
    // so a case must not leave the component configured differently.
    static fiscaltest::ComponentSetup& setup()
    {
        static fiscaltest::ComponentSetup s;
        return s;
    }
};

TEST_P(CteConversion, WritesTheLayoutPlaceOfEachNameAndPassesTheSchemaSigned)
{
    const ConversionCase& c = GetParam();
    CteText t = fiscaltest::normalCte();
    // Each case works on its own CteText, so edits do not leak into the next one.
    c.change(t);
    fiscal::TspdCTe& cte = setup().cte();
    const QString xmlText = cte.GerarXMLporTX2(t.text());
    const QString signedText = cte.AssinarCT(xmlText);
    const QByteArray signedBytes = signedText.toUtf8();
    // A schema refusal is caught here to show the unsigned XML next to the message. FAIL returns
    // from the test body, so the signature and path checks are skipped for a document that did not
    // validate.
    try {
        cte.validarCTe(signedBytes);
    } catch (const fiscal::FiscalError& e) {
        FAIL() << e.message().toStdString() << "\n" << xmlText.toStdString();
    }
    QString why;
    // The schema says nothing about whether digest and signature value are right, hence this
    // separate check on the same bytes.
    EXPECT_TRUE(xml::verifySignatures(signedBytes, &why)) << why.toStdString();

    xml::Document doc = xml::Document::parse(signedBytes, "CTe");
    for (const auto& [path, value] : c.expected) {
        QString wanted = QString::fromUtf8(value);
        // Placeholders are filled in only now because the key depends on the text after change has
        // run, and the table is built before any test starts.
        wanted.replace("{key}", t.key()).replace("{nfe}", nfeKey()).replace("{k99}", fiscaltest::normalCte(99).key());
        // A missing path is compared as "<ausente>", so the failure output tells an absent element
        // from an empty one.
        EXPECT_EQ(at(doc, path).value_or("<ausente>").toStdString(), wanted.toStdString()) << path;
    }
    for (const char* path : c.absent)
        EXPECT_FALSE(at(doc, path).has_value()) << path;
}

// Case names become test names through the generator below, so two of them must still differ once
// punctuation turns into underscores. Values are compared after parsing: the observation with "&"
// and "<8H>" is written here in plain form, not as XML entities. Paths follow the layout's
// spelling, which can differ from the TX2 group name, as with infCTeComp and infCteComp.
const ConversionCase conversionCases[] = {
    {"NFe",
     [](CteText&) {},
     {{"infCte/@Id", "CTe{key}"},
      {"infCte/infCTeNorm/infDoc/infNFe/chave", "{nfe}"},
      {"infCTeSupl/qrCodCTe", "https://qrcode.example/SP.2/cte/qrCode?chCTe={key}&tpAmb=2"},
      {"infCte/infCTeNorm/infModal/@versaoModal", "4.00"},
      {"infCte/infCTeNorm/infModal/rodo/RNTRC", "12345678"},
      {"infCte/ide/toma3/toma", "0"},
      {"infCte/rem/xNome", "CTE EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"},
      {"infCte/emit/xNome", "TRANSPORTADORA TESTE LTDA"},
      {"infCte/infCTeNorm/infCarga/infQ/qCarga", "1200.0000"},
      {"infCte/vPrest/Comp/xNome", "FRETE PESO"}},
     {"infCte/infCTeNorm/infDoc/infNFe/PIN", "infCte/infCTeNorm/infDoc/infNF", "infCte/ide/toma4"}},
    {"paper note",
     [](CteText& t) {
         // The first four entries of groups are the electronic note's lines. They have to go
         // before a paper note is added, since a text with two kinds of document is refused.
         t.groups.erase(t.groups.begin(), t.groups.begin() + 4);
         // Each prepend goes to the front, so the block is built backwards: the closing word
         // first, then the fields from last to first, and incluirInfNF at the end. Read from the
         // top it runs incluirInfNF, mod_605, serie_132 and so on down to salvarInfNF.
         t.groups.prepend("salvarInfNF");
         for (const char* f :
              {"uf_154=SP", "cnpj_145=44555666000172", "nCFOP_141=5101", "vNF_140=1000.00", "vProd_139=1000.00",
               "vST_138=0.00", "vBCST_137=0.00", "vICMS_136=120.00", "vBC_135=1000.00", "dEmi_134=2024-01-10",
               "nDoc_133=4567", "serie_132=1", "mod_605=01", "incluirInfNF"})
             t.groups.prepend(f);
     },
     {{"infCte/infCTeNorm/infDoc/infNF/mod", "01"},
      {"infCte/infCTeNorm/infDoc/infNF/nDoc", "4567"},
      {"infCte/infCTeNorm/infDoc/infNF/nCFOP", "5101"}},
     {"infCte/infCTeNorm/infDoc/infNFe"}},
    {"other documents",
     [](CteText& t) {
         // Takes out the electronic note as in the paper-note case. This depends on the note being
         // first in the fixture's groups and four lines long.
         t.groups.erase(t.groups.begin(), t.groups.begin() + 4);
         t.addGroup("InfOutros", {{"tpDoc_159", "99"},
                                  {"descOutros_160", "Outros"},
                                  {"nDoc_161", "77"},
                                  {"dEmi_162", "2024-01-10"},
                                  {"vDocFisc_163", "100.00"}});
     },
     {{"infCte/infCTeNorm/infDoc/infOutros/tpDoc", "99"},
      {"infCte/infCTeNorm/infDoc/infOutros/descOutros", "Outros"},
      {"infCte/infCTeNorm/infDoc/infOutros/vDocFisc", "100.00"}},
     {"infCte/infCTeNorm/infDoc/infNFe"}},
    {"ICMS 00",
     [](CteText&) {},
     {{"infCte/imp/ICMS/ICMS00/CST", "00"}, {"infCte/imp/ICMS/ICMS00/vICMS", "180.00"}},
     {}},
    {"ICMS 20",
     [](CteText& t) {
         // The amounts fit together: 1500.00 less 10% is 1350.00, 12% of that is 162.00, and 18.00
         // is the difference from the 180.00 of the full base.
         replaceIcms(t, {{"cst_613", "20"},
                         {"pRedBC_614", "10.00"},
                         {"vBC_615", "1350.00"},
                         {"pICMS_616", "12.00"},
                         {"vICMS_617", "162.00"},
                         {"vICMSDeson_522", "18.00"},
                         {"cBenef_523", "SP812345"}});
     },
     {{"infCte/imp/ICMS/ICMS20/pRedBC", "10.00"}, {"infCte/imp/ICMS/ICMS20/cBenef", "SP812345"}},
     {"infCte/imp/ICMS/ICMS00"}},
    {"ICMS 40 (group 45)",
     [](CteText& t) {
         // A lone CST is enough for this group. With no exemption amount in the text, vICMSDeson
         // must not be written at all, not even empty.
         replaceIcms(t, {{"cst_618", "40"}});
     },
     {{"infCte/imp/ICMS/ICMS45/CST", "40"}},
     {"infCte/imp/ICMS/ICMS00", "infCte/imp/ICMS/ICMS45/vICMSDeson"}},
    {"ICMS 60",
     [](CteText& t) {
         replaceIcms(t, {{"cst_619", "60"},
                         {"vBCSTRet_620", "1500.00"},
                         {"vICMSSTRet_621", "180.00"},
                         {"pICMSSTRet_622", "12.00"}});
     },
     {{"infCte/imp/ICMS/ICMS60/vBCSTRet", "1500.00"}, {"infCte/imp/ICMS/ICMS60/pICMSSTRet", "12.00"}},
     {}},
    {"ICMS 90 same state",
     [](CteText& t) {
         // A base of 1500.00 reduced by 5% gives 1425.00, and 12% of it is 171.00.
         replaceIcms(t, {{"cst_624", "90"},
                         {"pRedBC_625", "5.00"},
                         {"vBC_626", "1425.00"},
                         {"pICMS_627", "12.00"},
                         {"vICMS_628", "171.00"}});
     },
     {{"infCte/imp/ICMS/ICMS90/CST", "90"}, {"infCte/imp/ICMS/ICMS90/pRedBC", "5.00"}},
     {"infCte/imp/ICMS/ICMSOutraUF"}},
    {"ICMS 90 other state",
     [](CteText& t) {
         // CST is 90 here as in the case before; the names of the fields, not the CST value,
         // decide between ICMS90 and ICMSOutraUF. The reduction is not in the text, so
         // pRedBCOutraUF must be missing.
         replaceIcms(t, {{"cst_630", "90"},
                         {"vBCOutraUF_632", "1500.00"},
                         {"pICMSOutraUF_633", "12.00"},
                         {"vICMSOutraUF_634", "180.00"}});
     },
     {{"infCte/imp/ICMS/ICMSOutraUF/CST", "90"}, {"infCte/imp/ICMS/ICMSOutraUF/vICMSOutraUF", "180.00"}},
     {"infCte/imp/ICMS/ICMSOutraUF/pRedBCOutraUF"}},
    {"Simples Nacional",
     [](CteText& t) {
         // No cst field is given, yet ICMSSN must come out with CST 90: the converter supplies it
         // when indSN_635 is filled.
         replaceIcms(t, {{"indSN_635", "1"}});
         t.set("CRT_1573", "1");
     },
     {{"infCte/imp/ICMS/ICMSSN/CST", "90"}, {"infCte/imp/ICMS/ICMSSN/indSN", "1"}},
     {"infCte/imp/ICMS/ICMS00"}},
    {"observations go into compl",
     [](CteText&) {},
     {{"infCte/compl/xObs", "ENTREGA EM HORARIO COMERCIAL & SABADO <8H>"},
      {"infCte/compl/ObsCont#0/@xCampo", "PLACA"},
      {"infCte/compl/ObsCont#0/xTexto", "ABC1D23"},
      {"infCte/compl/ObsCont#1/@xCampo", "MOTORISTA"},
      {"infCte/compl/ObsCont#1/xTexto", "JOAO DA SILVA"}},
     {}},
    {"taker of another party",
     [](CteText& t) {
         // toma_36 has to go first, because a text with both toma_36 and toma_38 is refused.
         t.remove("toma_36");
         for (const auto& [n, v] : std::vector<std::pair<QString, QString>>{{"toma_38", "4"},
                                                                            {"cnpj_39", "22333444000166"},
                                                                            {"IE_41", "112233445566"},
                                                                            {"xNome_42", "TOMADOR TERCEIRO LTDA"},
                                                                            {"xlgr_46", "RUA D"},
                                                                            {"nro_47", "4"},
                                                                            {"xBairro_49", "MOOCA"},
                                                                            {"cMun_50", "3550308"},
                                                                            {"xMun_51", "SAO PAULO"},
                                                                            {"uf_53", "SP"},
                                                                            {"Email_601", "tomador@example.com"}})
             t.set(n, v);
     },
     {{"infCte/ide/toma4/toma", "4"},
      {"infCte/ide/toma4/CNPJ", "22333444000166"},
      {"infCte/ide/toma4/enderToma/xLgr", "RUA D"},
      {"infCte/ide/toma4/email", "tomador@example.com"}},
     {"infCte/ide/toma3"}},
    {"complement of values",
     [](CteText& t) {
         // Must run before the groups below are added, since it empties the whole group list.
         removeNormalParts(t);
         t.set("tpCTE_18", "1");
         // Two infCTeComp groups go in and one infCteComp comes out. The group holding chave_467
         // leaves no element; the one with chCTE_1414 provides the single chCTe, which is why
         // infCteComp#1 is listed as absent.
         t.addGroup("infCTeComp", {{"chave_467", nfeKey()}});
         t.addGroup("compComp", {{"xNome_471", "FRETE PESO"}, {"vComp_472", "100.00"}});
         t.addGroup("infCTeComp", {{"chCTE_1414", fiscaltest::normalCte(99).key()}});
     },
     {{"infCte/infCteComp/chCTe", "{k99}"}},
     {"infCte/infCteComp#1", "infCte/infCTeNorm", "infCte/compl/ObsCont"}},
    {"substitute",
     [](CteText& t) {
         // Of the substitution fields set below, the case looks for chcte_452 and
         // indAlteraToma_1412 in infCteSub. The others are accepted in the text, but neither
         // refNFe nor tomaICMS may appear.
         t.set("tpCTE_18", "3");
         for (const auto& [n, v] :
              std::vector<std::pair<QString, QString>>{{"chcte_452", fiscaltest::normalCte(99).key()},
                                                       {"indAlteraToma_1412", "1"},
                                                       {"refNFe_454", nfeKey()},
                                                       {"cnpj_456", "44555666000172"},
                                                       {"mod_457", "01"},
                                                       {"serie_458", "1"},
                                                       {"nro_460", "10"},
                                                       {"valor_461", "100.00"},
                                                       {"dEmi_462", "2024-01-01"}})
             t.set(n, v);
     },
     {{"infCte/infCTeNorm/infCteSub/chCte", "{k99}"}, {"infCte/infCTeNorm/infCteSub/indAlteraToma", "1"}},
     {"infCte/infCTeNorm/infCteSub/tomaICMS", "infCte/infCTeNorm/infCteSub/refNFe"}},
};

// GoogleTest accepts only letters, digits and underscores in a parameter name, so the readable
// case name is converted: "ICMS 40 (group 45)" becomes "ICMS_40__group_45_".
INSTANTIATE_TEST_SUITE_P(Table, CteConversion, ::testing::ValuesIn(conversionCases), [](const auto& info) {
    std::string name = info.param.name;
    // The cast below matters for names with non-ASCII characters: isalnum has undefined behaviour
    // for a negative char.
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});

} // namespace

namespace {

// One refused text. It is a function so that the fixture's text is built when the case runs, not
// during static initialisation of the table.
struct BadText {
    const char* name;
    std::function<QString()> text;
    std::vector<const char*> message; // fragments the error names
};

void PrintTo(const BadText& c, std::ostream* os) { *os << c.name; }

// Replaces every occurrence of from, with case respected. If from no longer occurs in the
// fixture's text, the text stays valid and the case fails with "no error", so a stale pattern does
// not pass unnoticed.
QString replaced(const QString& from, const QString& to)
{
    QString text = fiscaltest::normalCte().text();
    text.replace(from, to);
    return text;
}

class CteConversionRefusal : public ::testing::TestWithParam<BadText> { };

TEST_P(CteConversionRefusal, NamesLineAndField)
{
    static fiscaltest::ComponentSetup setup;
    const BadText& c = GetParam();
    try {
        setup.cte().GerarXMLporTX2(c.text());
        // FAIL returns instead of throwing, so the handler below does not see it.
        FAIL() << "no error";
    } catch (const fiscal::FiscalError& e) {
        // Every fragment must be in the message, in any order; the rest of the wording is free to
        // change.
        for (const char* fragment : c.message)
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(fragment)))
                << e.message().toStdString() << " / " << fragment;
    }
}

const BadText badTexts[] = {
    {"only the format line", [] { return QStringLiteral("Formato=tx2\r\n"); }, {"incluirCTe"}},
    {"no format line", [] { return fiscaltest::normalCte().text().mid(13); }, {"Formato=tx2"}},
    {"unknown field", [] { return replaced("xObs_87=", "xObsX_87="); }, {"linha 34", "xObsX_87", "incluirCTe"}},
    {"unknown group",
     [] { return replaced("incluirComp\r\n", "incluirCompX\r\n").replace("salvarComp\r\n", "salvarCompX\r\n"); },
     {"incluirCompX", "linha"}},
    {"group not closed", [] { return replaced("salvarinfQ\r\n", ""); }, {"incluirinfQ", "não foi fechado"}},
    {"closing word of another group",
     [] { return replaced("salvarComp\r\n", "salvarinfQ\r\n"); },
     {"salvarinfQ", "incluirComp"}},
    {"line that is neither",
     [] { return replaced("salvarCTe\r\n", "salvarCTe\r\nqualquer coisa\r\n"); },
     {"qualquer coisa", "linha 87"}},
    {"layout 3.00", [] { return replaced("versao_2=4.00", "versao_2=3.00"); }, {"linha 3", "3.00", "4.00"}},
    {"two CTe blocks",
     [] {
         // The second copy goes without its format line, so what is refused is the second
         // incluirCTe block and not a repeated header.
         QString t = fiscaltest::normalCte().text();
         return t + t.mid(13);
     },
     {"incluirCTe", "linha"}},
    {"taker twice", [] { return replaced("toma_36=0", "toma_36=0\r\ntoma_38=4"); }, {"toma_36", "toma_38"}},
    {"two kinds of document",
     [] {
         // The added group is well formed and properly closed; it is only its presence beside
         // infNFe within infDoc that makes the text invalid.
         return replaced("salvarInfNFe\r\n", "salvarInfNFe\r\nincluirInfOutros\r\ntpDoc_159=99\r\nsalvarInfOutros\r\n");
     },
     {"infDoc", "infNFe", "infOutros"}},
    {"two ICMS groups", [] { return replaced("cst_609=00", "cst_609=00\r\ncst_618=40"); }, {"ICMS00", "ICMS45"}},
    {"repeated field", [] { return replaced("xObs_87=", "xObs_87=A\r\nxObs_87="); }, {"xObs_87", "repetido"}},
    {"group inside another",
     [] { return replaced("salvarComp\r\n", "incluirinfQ\r\nsalvarinfQ\r\nsalvarComp\r\n"); },
     {"incluirinfQ", "incluirComp"}},
};

INSTANTIATE_TEST_SUITE_P(Table, CteConversionRefusal, ::testing::ValuesIn(badTexts), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});

TEST(CteConversionText, NamesAndWordsAreMatchedWithoutRegardToCaseAndSplitAtTheFirstEquals)
{
    static fiscaltest::ComponentSetup setup;
    CteText t = fiscaltest::normalCte();
    // The value itself contains equals signs: splitting at the first one gives the name xObs_87
    // and the value "A=B=C".
    t.set("xObs_87", "A=B=C");
    QString text = t.text();
    // Changes the case of a field name and of both group words. The lookups below then show that
    // emit/CNPJ and the Comp group were still recognised.
    text.replace("cnpj_95=", "CNPJ_95=").replace("incluirComp", "INCLUIRCOMP").replace("salvarComp", "SalvarComp");
    text.replace("CNPJ_471=", "cnpj_471=");
    const QByteArray xml = setup.cte().GerarXMLporTX2(text).toUtf8();
    // The local variable xml does not get in the way here: a name before "::" is looked up among
    // namespaces and types only.
    xml::Document doc = xml::Document::parse(xml, "CTe");
    EXPECT_EQ(at(doc, "infCte/compl/xObs").value_or("").toStdString(), "A=B=C");
    EXPECT_EQ(at(doc, "infCte/emit/CNPJ").value_or("").toStdString(), peers::testCnpj);
    EXPECT_EQ(at(doc, "infCte/infRespTec/CNPJ").value_or("").toStdString(), peers::testCnpj);
    EXPECT_EQ(at(doc, "infCte/vPrest/Comp/vComp").value_or("").toStdString(), "1500.00");
    // Schema order, whatever the order of the text: the observations (last in the text) come before emit.
    EXPECT_EQ(childNames(doc.root().child("infCte")).join(' ').toStdString(),
              "ide compl emit rem dest vPrest imp infCTeNorm infRespTec");
}

// Names and values are read in place: they keep what was read when the caller's text changes or goes, and a
// text handed over as the caller's own buffer (raw data) is copied first.
TEST(CteConversionText, FieldsKeepWhatWasReadWhenTheCallersTextChangesOrGoes)
{
    // The blanks around the name, the equals sign and the value are there on purpose; the expected
    // name and value below have none.
    QString text = QStringLiteral("Formato=tx2\r\nincluirCTe\r\n  xObs_87 = ENTREGA ÀS 8H \r\nsalvarCTe\r\n");
    // A QStringLiteral lives in static data that stays readable whatever happens to the QString.
    // Detaching moves the characters to a buffer of their own, which can really be changed or
    // released.
    text.detach();
    fiscal::Tx2Text tx2 = fiscal::readTx2(text);
    text.replace(QStringLiteral("ENTREGA"), QStringLiteral("RETIRADA"));
    // Gives up the caller's hold on the buffer, so from here on the characters exist only if the
    // Tx2Text keeps them alive.
    text = QString();
    const QString filler(200, u'z'); // the freed text's room handed out again
    // ASSERT and not EXPECT, because the lines below index into both vectors.
    ASSERT_EQ(tx2.groups.size(), 1u);
    ASSERT_EQ(tx2.groups[0].fields.size(), 1u);
    EXPECT_EQ(tx2.groups[0].name, QStringLiteral("CTe"));
    EXPECT_EQ(tx2.groups[0].fields[0].name, QStringLiteral("xObs_87"));
    EXPECT_EQ(tx2.groups[0].fields[0].value, QStringLiteral("ENTREGA ÀS 8H"));
    // Lines count from 1 and include the format line: Formato, incluirCTe, then this field.
    EXPECT_EQ(tx2.groups[0].fields[0].line, 3);

    // The reader itself takes bare LF endings and a text without the format line; it is
    // GerarXMLporTX2 that demands "Formato=tx2".
    std::u16string buffer = u"incluirX\nnome_1=PRIMEIRO\nsalvarX";
    // fromRawData makes a QString that points into buffer without owning it, so sharing that
    // QString would not keep the characters.
    tx2 =
        fiscal::readTx2(QString::fromRawData(reinterpret_cast<const QChar*>(buffer.data()), qsizetype(buffer.size())));
    // "SEGUNDO!" has the same eight characters' length as "PRIMEIRO", so the string is overwritten
    // in place and a field still pointing into buffer would show the new word.
    buffer.replace(buffer.find(u"PRIMEIRO"), 8, u"SEGUNDO!");
    ASSERT_EQ(tx2.groups.size(), 1u);
    EXPECT_EQ(tx2.groups[0].fields[0].value, QStringLiteral("PRIMEIRO"));
}

TEST(CteConversionText, EmptyValuesAndGroupsWithoutPlaceWriteNothing)
{
    static fiscaltest::ComponentSetup setup;
    CteText t = fiscaltest::normalCte();
    // An empty value counts as not given: the element is left out, not written empty.
    t.set("xFant_98", "");
    t.set("forpag_9", "1");
    // Unlike an unknown group, which is refused, seg and veic are recognised names whose content
    // has no place in the XML, so they are dropped without an error.
    t.addGroup("seg", {{"respSeg_299", "4"}, {"xSeg_300", "SEGURADORA"}});
    t.addGroup("veic", {{"placa_334", "ABC1D23"}});
    // The group's only field is empty, so the parents that would enclose it must not appear
    // either.
    t.addGroup("emiDocAnt", {{"CNPJ_284", ""}});
    const QByteArray xml = setup.cte().GerarXMLporTX2(t.text()).toUtf8();
    EXPECT_FALSE(xml.contains("xFant")) << xml.toStdString();
    EXPECT_FALSE(xml.contains("SEGURADORA"));
    EXPECT_FALSE(xml.contains("docAnt"));
    // Looks at the whole document, so it also catches self-closed elements that the named checks
    // above do not cover.
    EXPECT_FALSE(xml.contains("/>")) << "no empty element";
}

TEST(CteConversionText, PreviousDocumentsKeepTheirKeysInsideTheEmitter)
{
    static fiscaltest::ComponentSetup setup;
    CteText t = fiscaltest::normalCte();
    // The block is written line by line because it nests: idDocAntEle is opened inside emiDocAnt
    // before that one is closed. This nesting belongs to the layout, while infQ inside Comp is
    // refused as a group inside another.
    t.groups << "incluiremiDocAnt"
             << "CNPJ_284=44555666000172"
             << "IE_286=123456789"
             << "UF_287=SP"
             << "xNome_288=TRANSPORTADORA ANTERIOR"
             << "incluiridDocAntEle"
             << "chCTe_1410=" + fiscaltest::normalCte(7).key() << "salvaridDocAntEle"
             << "incluiridDocAntEle"
             << "chCTe_1410=" + fiscaltest::normalCte(8).key() << "salvaridDocAntEle"
             << "salvaremiDocAnt";
    const QString signedXml = setup.cte().AssinarCT(setup.cte().GerarXMLporTX2(t.text()));
    // A FiscalError is not caught here; escaping from the test body, it makes the test fail.
    setup.cte().validarCTe(signedXml.toUtf8());
    xml::Document doc = xml::Document::parse(signedXml.toUtf8(), "CTe");
    EXPECT_EQ(at(doc, "infCte/infCTeNorm/docAnt/emiDocAnt/xNome").value_or("").toStdString(),
              "TRANSPORTADORA ANTERIOR");
    // Both keys must sit under one idDocAnt in the order given, so the second idDocAntEle holds
    // the key of normalCte(8).
    EXPECT_EQ(at(doc, "infCte/infCTeNorm/docAnt/emiDocAnt/idDocAnt/idDocAntEle#1/chCTe").value_or(""),
              fiscaltest::normalCte(8).key());
    // The previous documents come last in the text's groups, yet docAnt must be written between
    // infDoc and infModal.
    EXPECT_EQ(childNames(doc.root().child("infCte").child("infCTeNorm")).join(' ').toStdString(),
              "infCarga infDoc docAnt infModal cobr");
}

// Goes into xCondUso as it stands and is checked by the event validation, so an edit here can make
// validarEvento refuse the letter.
const char* const condicaoUso =
    "A Carta de Correcao e disciplinada pelo Art. 58-B do CONVENIO/SINIEF 06/89: Fica permitida a utilizacao de carta "
    "de correcao, para regularizacao de erro ocorrido na emissao de documentos fiscais relativos a prestacao de servico "
    "de transporte, desde que o erro nao esteja relacionado com: I - as variaveis que determinam o valor do imposto tais "
    "como: base de calculo, aliquota, diferenca de preco, quantidade, valor da prestacao;II - a correcao de dados "
    "cadastrais que implique mudanca do emitente, tomador, remetente ou do destinatario;III - a data de emissao ou de "
    "saida.";

// A letter starts directly with INCLUIR, with no format line. xCondUso_2 stands before the
// corrections here although the XML needs it after them, and the second correction has two
// consecutive spaces in its value; the test below checks both.
QString cceText()
{
    return QStringList{"INCLUIR",
                       "descEvento_1=Carta de Correcao",
                       QString("xCondUso_2=") + condicaoUso,
                       "INCLUIRINFCORRECAO",
                       "grupoAlterado_3=ide",
                       "campoAlterado_4=natOp",
                       "valorAlterado_5=PRESTACAO DE SERVICO",
                       "nroItemAlterado_6=1",
                       "SALVARINFCORRECAO",
                       "INCLUIRINFCORRECAO",
                       "grupoAlterado_3=ObsCont",
                       "campoAlterado_4=xTexto",
                       "valorAlterado_5=JOSE  SOUZA",
                       "nroItemAlterado_6=2",
                       "SALVARINFCORRECAO",
                       "SALVAR"}
               .join("\r\n")
           + "\r\n";
}

TEST(CorrectionLetter, DetailInSchemaOrderAndSignedEventPassesBothSchemas)
{
    static fiscaltest::ComponentSetup setup;
    fiscal::TspdCTe& cte = setup.cte();
    const QByteArray detail = cte.GerarXMLCCeporTX2(cceText()).toUtf8();
    xml::Document doc = xml::Document::parse(detail, "CCe");
    EXPECT_EQ(childNames(doc.root()).join(' ').toStdString(), "descEvento infCorrecao infCorrecao xCondUso");
    // Inner double spaces are part of the corrected value and must not be collapsed.
    EXPECT_EQ(at(doc, "infCorrecao#1/valorAlterado").value_or("").toStdString(), "JOSE  SOUZA");

    const QString key = fiscaltest::normalCte().key();
    // Sequence number 2 is used so that it can be told from a default of 1 in the Id and in
    // nSeqEvento.
    const QByteArray event = cte.montarEvento(key, "110110", "2", "2024-01-16T09:00:00-03:00", detail);
    cte.validarEvento(event);
    QString why;
    EXPECT_TRUE(xml::verifySignatures(event, &why)) << why.toStdString();
    xml::Document ev = xml::Document::parse(event, "evento");
    // The Id pads the sequence to three digits: "ID" + 110110 + the 44-digit key + 002. nSeqEvento
    // keeps the plain "2".
    EXPECT_EQ(at(ev, "infEvento/@Id").value_or("").toStdString(), ("ID110110" + key + "002").toStdString());
    EXPECT_EQ(at(ev, "infEvento/cOrgao").value_or("").toStdString(), "35");
    EXPECT_EQ(at(ev, "infEvento/CNPJ").value_or("").toStdString(), peers::testCnpj);
    EXPECT_EQ(at(ev, "infEvento/tpAmb").value_or("").toStdString(), "2");
    EXPECT_EQ(at(ev, "infEvento/nSeqEvento").value_or("").toStdString(), "2");
    EXPECT_EQ(childNames(ev.root()).join(' ').toStdString(), "infEvento Signature");

    // The detail is checked against its own schema: a correction group without its field fails there.
    try {
        QByteArray badDetail = detail;
        // Removes the field from the first correction only. The validator then meets valorAlterado
        // where campoAlterado was due, and that is the name the message must carry.
        badDetail.replace("<campoAlterado>natOp</campoAlterado>", "");
        cte.validarEvento(cte.montarEvento(key, "110110", "2", "2024-01-16T09:00:00-03:00", badDetail));
        FAIL();
    } catch (const fiscal::FiscalError& e) {
        EXPECT_TRUE(e.message().contains("evCCeCTe_v4.00.xsd")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("valorAlterado")) << e.message().toStdString();
    }
}

TEST(CorrectionLetter, TextMustBeginWithIncluirAndCarryACorrection)
{
    // A component without ComponentSetup is enough, since these texts must be refused on their
    // content.
    fiscal::TspdCTe cte;
    EXPECT_THROW(cte.GerarXMLCCeporTX2("formato=tx2\r\nINCLUIR\r\nSALVAR\r\n"), fiscal::FiscalError);
    try {
        cte.GerarXMLCCeporTX2("INCLUIR\r\ndescEvento_1=Carta de Correcao\r\nSALVAR\r\n");
        FAIL();
    } catch (const fiscal::FiscalError& e) {
        EXPECT_TRUE(e.message().contains("INCLUIRINFCORRECAO")) << e.message().toStdString();
    }
}

// Has xmlsec1 judge the signatures, independently of xml::verifySignatures. The program must be on
// the PATH of the machine running the tests.
TEST(Signatures, OurCteAndEventVerifyWithTheCommandLine)
{
    static fiscaltest::ComponentSetup setup;
    fiscal::TspdCTe& cte = setup.cte();
    const QString key = fiscaltest::normalCte().key();
    const QByteArray signedCte = cte.AssinarCT(cte.GerarXMLporTX2(fiscaltest::normalCte().text())).toUtf8();
    const QByteArray event =
        cte.montarEvento(key, "110110", "1", "2024-01-16T09:00:00-03:00", cte.GerarXMLCCeporTX2(cceText()).toUtf8());
    // The test authority is written out as the trust anchor, so xmlsec1 checks the certificate
    // chain as well as the signature value.
    const QString ca = tests::writeFile(setup.path("ca-cli.pem"), peers::testAuthority().certificatePem);
    // The element name goes with the bytes because no DTD tells xmlsec1 which attribute is an ID;
    // --id-attr declares Id on that element so the signature's reference can be resolved.
    for (const auto& [bytes, element] : {std::pair{signedCte, "infCte"}, std::pair{event, "infEvento"}}) {
        const QString file = tests::writeFile(setup.path(QString("%1.xml").arg(element)), bytes);
        QProcess p;
        p.start("xmlsec1", {"--verify", "--id-attr:Id", element, "--trusted-pem", ca, file});
        // Also false when the program cannot be started, so a missing xmlsec1 fails the test
        // instead of skipping it.
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitCode(), 0) << element << ": " << p.readAllStandardError().toStdString();
    }
}

} // namespace

namespace {

// The key of a text made again from its fields (the way the manager's view makes it), id_3 and cDV_16 set.
void rekey(CteText& t)
{
    // The key needs year and month as four digits: "2024-02-15T..." gives "24" and "02".
    const QString dhEmi = t.value("dhEmi_13");
    // The pieces add up to 43 digits: 2 + 4 + 14 + 2 + 3 + 9 + 1 + 8. Series and number are
    // padded, so 2 becomes 002 and 124 becomes 000000124, but cUF_5, mod_10, tpEmis_15 and cCT_6
    // are joined as they are and must already have their full width.
    const QString key43 = t.value("cUF_5") + dhEmi.mid(2, 2) + dhEmi.mid(5, 2) + t.value("cnpj_95").rightJustified(14, '0')
                          + t.value("mod_10") + t.value("serie_11").rightJustified(3, '0')
                          + t.value("nCT_12").rightJustified(9, '0') + t.value("tpEmis_15") + t.value("cCT_6");
    const QString key = fiscaltest::withCheckDigit(key43);
    // Both fields are written together, because a cDV_16 that differs from the key's last digit is
    // refused.
    t.set("id_3", "CTe" + key);
    t.set("cDV_16", key.right(1));
}

struct KeyField {
    const char* field; // the TX2 field changed
    const char* value;
    const char* named; // the layout field the refusal names
};

// Each field the key is made of, changed in turn while the key stays: refused before anything is signed,
// naming the field.
TEST(CteKeyComposition, AFieldThatDiffersFromTheKeyIsNamed)
{
    static fiscaltest::ComponentSetup setup;
    // One row for each part of the key. The third column is the layout name, given with its parent
    // for emit/CNPJ.
    const KeyField cases[] = {
        {"cUF_5", "41", "cUF"},
        {"dhEmi_13", "2024-02-15T10:20:30-03:00", "dhEmi"},
        {"cnpj_95", "44555666000172", "emit/CNPJ"},
        {"mod_10", "67", "mod"},
        {"serie_11", "2", "serie"},
        {"nCT_12", "124", "nCT"},
        {"tpEmis_15", "7", "tpEmis"},
        {"cCT_6", "00000011", "cCT"},
        {"cDV_16", "*", "cDV"}, // * : a digit other than the key's
    };
    for (const KeyField& c : cases) {
        SCOPED_TRACE(c.field);
        CteText t = fiscaltest::normalCte();
        // Adding 1 modulo 10 gives a single digit that differs from the right one, even for 9,
        // which becomes 0.
        t.set(c.field, QLatin1String(c.value) == QLatin1String("*")
                           ? QString::number((t.key().right(1).toInt() + 1) % 10)
                           : QString::fromLatin1(c.value));
        try {
            setup.cte().GerarXMLporTX2(t.text());
            // ADD_FAILURE records the failure and lets the loop go on to the remaining fields,
            // where FAIL would end the test.
            ADD_FAILURE() << "accepted";
        } catch (const fiscal::FiscalError& e) {
            // The space after %1 closes the field name, so a longer name that merely begins the
            // same way does not match.
            EXPECT_TRUE(e.message().contains(QStringLiteral("não corresponde ao campo %1 ").arg(c.named)))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("linha 4")) << e.message().toStdString(); // the line of id_3
        }
        // with the key made again from the changed fields, the same text converts
        if (QLatin1String(c.field) != QLatin1String("cDV_16") && QLatin1String(c.field) != QLatin1String("tpEmis_15")) {
            // Two rows are left out: for cDV_16, rekey would just put the right digit back, and
            // tpEmis 7 needs the moSVCRS mode however well the key matches.
            rekey(t);
            EXPECT_NO_THROW(setup.cte().GerarXMLporTX2(t.text()));
        }
    }
    // A check digit that is not the key's (in id_3 and cDV_16 alike).
    CteText t = fiscaltest::normalCte();
    // Taken before id_3 is overwritten, because the checks below still need the right digit.
    const QString key = t.key();
    const QString wrong = QString::number((key.right(1).toInt() + 1) % 10);
    // id_3 and cDV_16 agree with each other here, so comparing the field with the key finds no
    // difference; only recalculating the digit from the first 43 can reveal the error.
    t.set("id_3", "CTe" + key.left(43) + wrong);
    t.set("cDV_16", wrong);
    try {
        setup.cte().GerarXMLporTX2(t.text());
        ADD_FAILURE() << "accepted";
    } catch (const fiscal::FiscalError& e) {
        EXPECT_TRUE(e.message().contains("dígito verificador")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("calculado é %1").arg(key.right(1)))) << e.message().toStdString();
    }
}

// The emission forms the component can send: 7 and 8 only in their contingency mode, 4 and 5 not while the
// QR code carries no sign=.
TEST(CteKeyComposition, EmissionFormsFollowTheComponentsMode)
{
    static fiscaltest::ComponentSetup setup;
    struct Case {
        const char* tpEmis;
        fiscal::TModoOperacao mode;
        const char* refusal; // empty: converted
    };
    // The refusal names the service the form belongs to, not the mode in use: form 7 under moSVCSP
    // must mention SVC-RS. Forms 4 and 5 are refused even in their own modes, moEPEC and moFSDA.
    const Case cases[] = {
        {"1", fiscal::moNormal, ""},   {"7", fiscal::moNormal, "SVC-RS"}, {"7", fiscal::moSVCRS, ""},
        {"7", fiscal::moSVCSP, "SVC-RS"}, {"8", fiscal::moSVCSP, ""},     {"8", fiscal::moNormal, "SVC-SP"},
        {"4", fiscal::moEPEC, "sign="},  {"5", fiscal::moFSDA, "sign="},  {"5", fiscal::moNormal, "sign="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tpEmis) + " in mode " + std::to_string(c.mode));
        CteText t = fiscaltest::normalCte();
        t.set("tpEmis_15", c.tpEmis);
        // tpEmis is part of the key, so without a new key the text would be refused for the
        // mismatch before showing anything about the mode.
        rekey(t);
        // The same component goes through all cases, so each sets its mode before converting.
        setup.cte().setModoOperacao(c.mode);
        try {
            const QString xml = setup.cte().GerarXMLporTX2(t.text());
            // Conversion is right only for the rows that list no refusal; the handler below makes
            // the opposite check.
            EXPECT_STREQ(c.refusal, "") << "converted";
            EXPECT_TRUE(xml.contains(QStringLiteral("<tpEmis>%1</tpEmis>").arg(c.tpEmis)));
        } catch (const fiscal::FiscalError& e) {
            EXPECT_STRNE(c.refusal, "") << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.refusal))) << e.message().toStdString();
        }
    }
    // The static setup outlives this body, so the mode goes back to normal for a repeated run in
    // the same process.
    setup.cte().setModoOperacao(fiscal::moNormal);
}

} // namespace
