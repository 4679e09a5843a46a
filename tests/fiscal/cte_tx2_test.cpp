#include "platform/fiscal/fiscal_error.h"
#include "platform/fiscal/tspd_cte.h"
#include "platform/xml/document.h"
#include "platform/xml/signature.h"
#include "tests/fiscal/fiscal_fixture.h"
#include <functional>
#include <gtest/gtest.h>

namespace {

using fiscaltest::CteText;

// The text of the element at a path below the root ("infCte/ide/cUF"); "@name" at the end reads an
// attribute; "#n" after a step picks its n-th occurrence. Null when absent.
std::optional<QString> at(const xml::Document& doc, const QString& path)
{
    xml::Node node = doc.root();
    for (const QString& step : path.split('/')) {
        if (step.startsWith('@')) {
            if (node.get() == nullptr)
                return std::nullopt;
            QString value = node.attribute(step.mid(1));
            return value.isNull() ? std::nullopt : std::optional<QString>(value);
        }
        const QStringList parts = step.split('#');
        std::vector<xml::Node> found = node.children(parts[0]);
        const size_t index = parts.size() > 1 ? parts[1].toUInt() : 0;
        if (found.size() <= index)
            return std::nullopt;
        node = found[index];
    }
    return node.text();
}

QStringList childNames(const xml::Node& node)
{
    QStringList names;
    for (const xml::Node& c : node.children())
        names << c.name();
    return names;
}

QString nfeKey()
{
    return fiscaltest::withCheckDigit("3524014455566600017255001000001234100000123");
}

void replaceIcms(CteText& t, const std::vector<std::pair<QString, QString>>& fields)
{
    for (const char* name : {"cst_609", "vBC_610", "pICMS_611", "vICMS_612"})
        t.remove(name);
    for (const auto& [name, value] : fields)
        t.set(name, value);
}

void removeNormalParts(CteText& t)
{
    for (const char* name : {"vCarga_671", "proPred_271", "versaoModal_636", "nfat_637", "vOrig_638", "vLiq_640",
                             "rntrc_305"})
        t.remove(name);
    t.groups.clear();
}

struct ConversionCase {
    const char* name;
    std::function<void(CteText&)> change;
    std::vector<std::pair<const char*, const char*>> expected; // path -> value
    std::vector<const char*> absent;
};

void PrintTo(const ConversionCase& c, std::ostream* os)
{
    *os << c.name;
}

class CteConversion : public ::testing::TestWithParam<ConversionCase> {
protected:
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
    c.change(t);
    fiscal::TspdCTe& cte = setup().cte();
    const QString xmlText = cte.GerarXMLporTX2(t.text());
    const QString signedText = cte.AssinarCT(xmlText);
    const QByteArray signedBytes = signedText.toUtf8();
    try {
        cte.validarCTe(signedBytes);
    } catch (const fiscal::FiscalError& e) {
        FAIL() << e.message().toStdString() << "\n" << xmlText.toStdString();
    }
    QString why;
    EXPECT_TRUE(xml::verifySignatures(signedBytes, &why)) << why.toStdString();

    xml::Document doc = xml::Document::parse(signedBytes, "CTe");
    for (const auto& [path, value] : c.expected) {
        QString wanted = QString::fromUtf8(value);
        wanted.replace("{key}", t.key()).replace("{nfe}", nfeKey()).replace("{k99}", fiscaltest::normalCte(99).key());
        EXPECT_EQ(at(doc, path).value_or("<ausente>").toStdString(), wanted.toStdString()) << path;
    }
    for (const char* path : c.absent)
        EXPECT_FALSE(at(doc, path).has_value()) << path;
}

const ConversionCase conversionCases[] = {
    {"NFe",
     [](CteText&) {},
     {{"infCte/@Id", "CTe{key}"}, {"infCte/infCTeNorm/infDoc/infNFe/chave", "{nfe}"}, {"infCTeSupl/qrCodCTe", "https://qrcode.example/SP.2/cte/qrCode?chCTe={key}&tpAmb=2"}, {"infCte/infCTeNorm/infModal/@versaoModal", "4.00"},
      {"infCte/infCTeNorm/infModal/rodo/RNTRC", "12345678"}, {"infCte/ide/toma3/toma", "0"},
      {"infCte/rem/xNome", "REMETENTE & FILHOS S/A"}, {"infCte/infCTeNorm/infCarga/infQ/qCarga", "1200.0000"},
      {"infCte/vPrest/Comp/xNome", "FRETE PESO"}},
     {"infCte/infCTeNorm/infDoc/infNFe/PIN", "infCte/infCTeNorm/infDoc/infNF", "infCte/ide/toma4"}},
    {"paper note",
     [](CteText& t) {
         t.groups.erase(t.groups.begin(), t.groups.begin() + 4);
         t.groups.prepend("salvarInfNF");
         for (const char* f : {"uf_154=SP", "cnpj_145=44555666000172", "nCFOP_141=5101", "vNF_140=1000.00",
                               "vProd_139=1000.00", "vST_138=0.00", "vBCST_137=0.00", "vICMS_136=120.00",
                               "vBC_135=1000.00", "dEmi_134=2024-01-10", "nDoc_133=4567", "serie_132=1",
                               "mod_605=01", "incluirInfNF"})
             t.groups.prepend(f);
     },
     {{"infCte/infCTeNorm/infDoc/infNF/mod", "01"}, {"infCte/infCTeNorm/infDoc/infNF/nDoc", "4567"},
      {"infCte/infCTeNorm/infDoc/infNF/nCFOP", "5101"}},
     {"infCte/infCTeNorm/infDoc/infNFe"}},
    {"other documents",
     [](CteText& t) {
         t.groups.erase(t.groups.begin(), t.groups.begin() + 4);
         t.addGroup("InfOutros", {{"tpDoc_159", "99"}, {"descOutros_160", "Outros"}, {"nDoc_161", "77"},
                                  {"dEmi_162", "2024-01-10"}, {"vDocFisc_163", "100.00"}});
     },
     {{"infCte/infCTeNorm/infDoc/infOutros/tpDoc", "99"}, {"infCte/infCTeNorm/infDoc/infOutros/descOutros", "Outros"},
      {"infCte/infCTeNorm/infDoc/infOutros/vDocFisc", "100.00"}},
     {"infCte/infCTeNorm/infDoc/infNFe"}},
    {"ICMS 00", [](CteText&) {}, {{"infCte/imp/ICMS/ICMS00/CST", "00"}, {"infCte/imp/ICMS/ICMS00/vICMS", "180.00"}}, {}},
    {"ICMS 20",
     [](CteText& t) {
         replaceIcms(t, {{"cst_613", "20"}, {"pRedBC_614", "10.00"}, {"vBC_615", "1350.00"}, {"pICMS_616", "12.00"},
                         {"vICMS_617", "162.00"}, {"vICMSDeson_522", "18.00"}, {"cBenef_523", "SP812345"}});
     },
     {{"infCte/imp/ICMS/ICMS20/pRedBC", "10.00"}, {"infCte/imp/ICMS/ICMS20/cBenef", "SP812345"}},
     {"infCte/imp/ICMS/ICMS00"}},
    {"ICMS 40 (group 45)",
     [](CteText& t) { replaceIcms(t, {{"cst_618", "40"}}); },
     {{"infCte/imp/ICMS/ICMS45/CST", "40"}},
     {"infCte/imp/ICMS/ICMS00", "infCte/imp/ICMS/ICMS45/vICMSDeson"}},
    {"ICMS 60",
     [](CteText& t) {
         replaceIcms(t, {{"cst_619", "60"}, {"vBCSTRet_620", "1500.00"}, {"vICMSSTRet_621", "180.00"},
                         {"pICMSSTRet_622", "12.00"}});
     },
     {{"infCte/imp/ICMS/ICMS60/vBCSTRet", "1500.00"}, {"infCte/imp/ICMS/ICMS60/pICMSSTRet", "12.00"}},
     {}},
    {"ICMS 90 same state",
     [](CteText& t) {
         replaceIcms(t, {{"cst_624", "90"}, {"pRedBC_625", "5.00"}, {"vBC_626", "1425.00"}, {"pICMS_627", "12.00"},
                         {"vICMS_628", "171.00"}});
     },
     {{"infCte/imp/ICMS/ICMS90/CST", "90"}, {"infCte/imp/ICMS/ICMS90/pRedBC", "5.00"}},
     {"infCte/imp/ICMS/ICMSOutraUF"}},
    {"ICMS 90 other state",
     [](CteText& t) {
         replaceIcms(t, {{"cst_630", "90"}, {"vBCOutraUF_632", "1500.00"}, {"pICMSOutraUF_633", "12.00"},
                         {"vICMSOutraUF_634", "180.00"}});
     },
     {{"infCte/imp/ICMS/ICMSOutraUF/CST", "90"}, {"infCte/imp/ICMS/ICMSOutraUF/vICMSOutraUF", "180.00"}},
     {"infCte/imp/ICMS/ICMSOutraUF/pRedBCOutraUF"}},
    {"Simples Nacional",
     [](CteText& t) {
         replaceIcms(t, {{"indSN_635", "1"}});
         t.set("CRT_1573", "1");
     },
     {{"infCte/imp/ICMS/ICMSSN/CST", "90"}, {"infCte/imp/ICMS/ICMSSN/indSN", "1"}},
     {"infCte/imp/ICMS/ICMS00"}},
    {"observations go into compl",
     [](CteText&) {},
     {{"infCte/compl/xObs", "ENTREGA EM HORARIO COMERCIAL"}, {"infCte/compl/ObsCont#0/@xCampo", "PLACA"},
      {"infCte/compl/ObsCont#0/xTexto", "ABC1D23"}, {"infCte/compl/ObsCont#1/@xCampo", "MOTORISTA"},
      {"infCte/compl/ObsCont#1/xTexto", "JOAO DA SILVA"}},
     {}},
    {"taker of another party",
     [](CteText& t) {
         t.remove("toma_36");
         for (const auto& [n, v] : std::vector<std::pair<QString, QString>>{
                  {"toma_38", "4"}, {"cnpj_39", "22333444000166"}, {"IE_41", "112233445566"},
                  {"xNome_42", "TOMADOR TERCEIRO LTDA"}, {"xlgr_46", "RUA D"}, {"nro_47", "4"},
                  {"xBairro_49", "MOOCA"}, {"cMun_50", "3550308"}, {"xMun_51", "SAO PAULO"}, {"uf_53", "SP"},
                  {"Email_601", "tomador@example.com"}})
             t.set(n, v);
     },
     {{"infCte/ide/toma4/toma", "4"}, {"infCte/ide/toma4/CNPJ", "22333444000166"},
      {"infCte/ide/toma4/enderToma/xLgr", "RUA D"}, {"infCte/ide/toma4/email", "tomador@example.com"}},
     {"infCte/ide/toma3"}},
    {"complement of values",
     [](CteText& t) {
         removeNormalParts(t);
         t.set("tpCTE_18", "1");
         t.addGroup("infCTeComp", {{"chave_467", nfeKey()}});
         t.addGroup("compComp", {{"xNome_471", "FRETE PESO"}, {"vComp_472", "100.00"}});
         t.addGroup("infCTeComp", {{"chCTE_1414", fiscaltest::normalCte(99).key()}});
     },
     {{"infCte/infCteComp/chCTe", "{k99}"}},
     {"infCte/infCteComp#1", "infCte/infCTeNorm", "infCte/compl/ObsCont"}},
    {"substitute",
     [](CteText& t) {
         t.set("tpCTE_18", "3");
         for (const auto& [n, v] : std::vector<std::pair<QString, QString>>{
                  {"chcte_452", fiscaltest::normalCte(99).key()}, {"indAlteraToma_1412", "1"}, {"refNFe_454", nfeKey()},
                  {"cnpj_456", "44555666000172"}, {"mod_457", "01"}, {"serie_458", "1"}, {"nro_460", "10"},
                  {"valor_461", "100.00"}, {"dEmi_462", "2024-01-01"}})
             t.set(n, v);
     },
     {{"infCte/infCTeNorm/infCteSub/chCte", "{k99}"}, {"infCte/infCTeNorm/infCteSub/indAlteraToma", "1"}},
     {"infCte/infCTeNorm/infCteSub/tomaICMS", "infCte/infCTeNorm/infCteSub/refNFe"}},
};

INSTANTIATE_TEST_SUITE_P(Table, CteConversion, ::testing::ValuesIn(conversionCases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

} // namespace
