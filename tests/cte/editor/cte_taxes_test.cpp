// The CTe's tax rules without a window: inputs opened and columns zeroed by tax type, the ICMS, PIS and
// COFINS values in exact cents (halves to even), the base reduction, the carrier's defaults, the parameter
// choice and the transitional year.
#include "cte/editor/cte_taxes.h"
#include <gtest/gtest.h>

using namespace cte::taxes;

namespace {

// Amounts are written as text so that no double ever enters the expected values. A text that does
// not parse fails the test and prints the literal, but the helper still returns the Decimal, so
// the checks after it run too.
Decimal dec(const char* text)
{
    Decimal d;
    EXPECT_TRUE(Decimal::parse(QString::fromLatin1(text), d)) << text;
    return d;
}

// Gives an empty optional a text of its own, so "the column is left alone" and "the column is set
// to zero" stay different in a comparison and readable in a failure message.
std::string show(const std::optional<Decimal>& d) { return d ? d->toString().toStdString() : "(kept)"; }

} // namespace

TEST(CteTaxes, RoundsOnceToCentsHalvesToEven)
{
    const struct {
        const char *base, *rate, *value;
    } cases[] = {
        {"1000.00", "12", "120.00"}, // plain
        {"17.50", "7", "1.22"},      // 1.225: the even cent (half-up or a double product give 1.23)
        {"17.70", "7", "1.24"},      // 1.239
        {"34.50", "3", "1.04"},      // 1.035: the even cent is the upper one
        {"0", "12", "0.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " at " + c.rate);
        const Decimal v = percentOf(dec(c.base), dec(c.rate));
        EXPECT_EQ(v.toString(), QString::fromLatin1(c.value));
    }
    // A tie looks at the digit before it: in 2.665 the 6 is even and stays, in -2.675 the 7 is odd
    // and moves to 8. The sign plays no part in the choice.
    EXPECT_EQ(RedondaValores(2, dec("2.665")).toString(), QStringLiteral("2.66"));
    EXPECT_EQ(RedondaValores(2, dec("-2.675")).toString(), QStringLiteral("-2.68"));
}

// Tax type 1 computes a value from base and rate; types 2, 3 and 0 close the rate and the
// reduction, zero the columns and open the base-zero box. The reduction is open only when type 1
// meets reduction type 1.
TEST(CteTaxes, IcmsInputsAndColumnsFollowTheTaxType)
{
    struct Case {
        const char* name;
        int tipo, reducaoTipo;
        bool simples;
        const char *base, *rate, *reduction;
        // expected
        bool rateOpen, reductionOpen, situationOpen, boxEnabled;
        // An empty optional means that the function must give no new value for that column; a
        // filled one is the value it must put there.
        std::optional<Decimal> base0, rate0, reduction0;
        const char* value;
        // 0 means the base-zero mark is cleared, which happens for type 1; empty means it is not
        // touched.
        std::optional<int> baseZero;
    };
    const Decimal z;
    // Both taxed rows expect 120.00 although a reduction of 5 is given: the base counts as already
    // reduced, so the value is 1000.00 at 12 % and not 950.00 at 12 %, which would be 114.00. The
    // row of type 3 carries reduction type 1 to show that this alone does not open the reduction.
    // With type 0, Simples additionally closes the situation.
    const Case cases[] = {
        {"taxed", 1, 0, false, "1000.00", "12", "5", true, false, true, false, {}, {}, z, "120.00", 0},
        {"taxed with reduction", 1, 1, false, "1000.00", "12", "5", true, true, true, false, {}, {}, {}, "120.00", 0},
        {"tie", 1, 0, false, "17.50", "7", "0", true, false, true, false, {}, {}, z, "1.22", 0},
        {"null base", 1, 0, false, "0", "12", "0", true, false, true, false, {}, {}, z, "0.00", 0},
        {"no rate 2", 2, 0, false, "1000.00", "12", "5", false, false, true, true, z, z, z, "0.00", {}},
        {"no rate 3", 3, 1, false, "1000.00", "12", "5", false, false, true, true, z, z, z, "0.00", {}},
        {"unknown", 0, 0, false, "1000.00", "12", "5", false, false, true, true, z, z, z, "0.00", {}},
        {"unknown, Simples", 0, 0, true, "1000.00", "12", "5", false, false, false, true, z, z, z, "0.00", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IcmsInput in;
        in.tipoTributacao = c.tipo;
        in.tipoReducao = c.reducaoTipo;
        in.simples = c.simples;
        // The origin has to be one that allows the base-zero box, otherwise boxEnabled could not
        // be true for types 2, 3 and 0; the next test shows that "I" disables it.
        in.origem = QStringLiteral("M");
        in.base = dec(c.base);
        in.aliquota = dec(c.rate);
        in.reducao = dec(c.reduction);
        const IcmsOutcome out = configuraCamposICMS(in);
        EXPECT_EQ(out.aliquotaEditable, c.rateOpen);
        EXPECT_EQ(out.reducaoEditable, c.reductionOpen);
        EXPECT_EQ(out.situacaoEditable, c.situationOpen);
        EXPECT_EQ(out.baseZeroEnabled, c.boxEnabled);
        EXPECT_EQ(show(out.base), show(c.base0));
        EXPECT_EQ(show(out.aliquota), show(c.rate0));
        EXPECT_EQ(show(out.reducao), show(c.reduction0));
        // The value has to be present in every case, and the line below dereferences it, so a
        // missing one ends the test here.
        ASSERT_TRUE(out.valor);
        EXPECT_EQ(out.valor->toString(), QString::fromLatin1(c.value));
        EXPECT_EQ(out.baseZero, c.baseZero);
    }
}

// The two answers are independent. In these rows the base is open for tipo_cte 1 whatever the
// origin, while the box needs tax type 2, fechado 0 and an origin other than "I". The fourth row
// separates them: base open, box disabled.
TEST(CteTaxes, TheBaseFieldAndTheBaseZeroBoxFollowFinalityOriginAndRelease)
{
    const struct {
        int tipoCte, fechado, tipo;
        const char* origem;
        bool baseOpen, boxEnabled;
    } cases[] = {
        {1, 0, 2, "M", true, true},  {0, 0, 2, "M", false, true},  {3, 0, 2, "V", false, true},
        {1, 0, 2, "I", true, false}, {0, 1, 2, "M", false, false}, {0, 0, 1, "M", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "tipo_cte " << c.tipoCte << " fechado " << c.fechado << " tipo " << c.tipo
                                        << " origem " << c.origem);
        IcmsInput in;
        in.tipoCte = c.tipoCte;
        in.fechado = c.fechado;
        in.tipoTributacao = c.tipo;
        in.origem = QString::fromLatin1(c.origem);
        const IcmsOutcome out = configuraCamposICMS(in);
        EXPECT_EQ(out.baseEditable, c.baseOpen);
        EXPECT_EQ(out.baseZeroEnabled, c.boxEnabled);
    }
}

// Type 2 would zero the columns of a row in editing, so with editing off the same input must yield
// no column values at all, while the rate input is still reported as closed.
TEST(CteTaxes, ARowNotBeingEditedKeepsItsColumns)
{
    IcmsInput in;
    in.tipoTributacao = 2;
    in.editing = false;
    in.base = dec("100");
    const IcmsOutcome out = configuraCamposICMS(in);
    // Each operand asks whether the optional holds something, not whether it is different from
    // zero, so a column reset to 0 would fail here as well.
    EXPECT_FALSE(out.base || out.aliquota || out.reducao || out.valor || out.baseZero);
    EXPECT_FALSE(out.aliquotaEditable);
}

// The caller has to keep the unreduced base and pass it each time. 10 % of 200.00 is 20.00,
// leaving 180.00, and the tax is then taken on that result: 180.00 at 12 % is 21.60.
TEST(CteTaxes, TheReductionAlwaysStartsFromTheUnreducedBase)
{
    const Decimal unreduced = dec("200.00"), reduction = dec("10");
    Decimal base = reducedBase(unreduced, reduction);
    EXPECT_EQ(base.toString(), QStringLiteral("180.00"));
    base = reducedBase(unreduced, reduction); // a second exit: still 180.00 (reducing the current base: 162.00)
    EXPECT_EQ(base.toString(), QStringLiteral("180.00"));
    EXPECT_EQ(percentOf(base, dec("12")).toString(), QStringLiteral("21.60"));
    // the reduction's product is rounded before it is subtracted: 50 % of 1.01 is 0.505, rounded 0.50, leaving
    // 0.51 (rounding the difference 0.505 instead gives 0.50)
    EXPECT_EQ(reducedBase(dec("1.01"), dec("50")).toString(), QStringLiteral("0.51"));
}

// The carrier's situation and rates are taken only when the situation is empty or blank and a
// carrier exists. The total then becomes both bases: 1234.56 at 1.65 % is 20.37024, so 20.37, and
// at 7.60 % it is 93.82656, so 93.83. Null rates count as zero.
TEST(CteTaxes, TheCarrierFillsAnEmptySituation)
{
    const CarrierPisCofins carrier{QStringLiteral("01"), dec("1.65"), dec("7.60")};
    struct Case {
        const char* name;
        QString situacao;
        const char* total;
        std::optional<CarrierPisCofins> carrier;
        QString situacaoAfter;
        const char *base, *pis, *cofins, *ratePis, *rateCofins;
    };
    const Case cases[] = {
        {"carrier", QString(), "1234.56", carrier, QStringLiteral("01"), "1234.56", "20.37", "93.83", "1.65", "7.60"},
        {"blank situation", QStringLiteral("  "), "1234.56", carrier, QStringLiteral("01"), "1234.56", "20.37", "93.83",
         "1.65", "7.60"},
        {"no total, rates null", QString(), "0", CarrierPisCofins{QStringLiteral("01"), {}, {}}, QStringLiteral("01"),
         "0.00", "0", "0", "0", "0"},
        {"situation set", QStringLiteral("06"), "1234.56", carrier, QStringLiteral("06"), "5.00", "0.05", "0.38",
         "1.00", "7.60"},
        {"no carrier", QString(), "1234.56", std::nullopt, QString(), "5.00", "0.05", "0.38", "1.00", "7.60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString situacao = c.situacao;
        // The row starts with its own consistent figures, 5.00 at 1.00 % and at 7.60 %, so a case
        // that must change nothing is told apart from one that was recalculated on the total.
        PisCofinsValues v{dec("1.00"), dec("7.60"), dec("5.00"), dec("5.00"), dec("0.05"), dec("0.38")};
        buscaPisCofinsTransportadora(situacao, v, dec(c.total), c.carrier);
        EXPECT_EQ(situacao.trimmed(), c.situacaoAfter);
        EXPECT_EQ(v.basePis, dec(c.base));
        EXPECT_EQ(v.baseCofins, dec(c.base));
        EXPECT_EQ(v.valorPis, dec(c.pis));
        EXPECT_EQ(v.valorCofins, dec(c.cofins));
        EXPECT_EQ(v.aliquotaPis, dec(c.ratePis));
        EXPECT_EQ(v.aliquotaCofins, dec(c.rateCofins));
    }
    // Starts from default-built values and checks the text, which also fixes the result at two
    // decimals.
    QString s;
    PisCofinsValues v;
    buscaPisCofinsTransportadora(s, v, dec("1234.56"), carrier);
    EXPECT_EQ(v.valorPis.toString(), QStringLiteral("20.37"));
    EXPECT_EQ(v.valorCofins.toString(), QStringLiteral("93.83"));
}

// COFINS is calculated on the PIS base, not on its own: 34.50 at 3 % is 1.035, so 1.04, whereas
// 999.00 would give 29.97. PIS is 0.22425, so 0.22. Types 2 and 3 keep the bases and zero rates
// and values; an unknown type zeroes the bases too.
TEST(CteTaxes, PisAndCofinsFollowTheTaxTypeOnThePisBase)
{
    struct Case {
        const char* name;
        int tipo;
        bool ratesOpen;
        // Empty for the unknown type, where the function gives no answer about the situation input
        // instead of closing it.
        std::optional<bool> situationOpen;
        const char *basePis, *baseCofins, *ratePis, *rateCofins, *pis, *cofins;
    };
    const Case cases[] = {
        {"one base", 1, true, true, "34.50", "999.00", "0.65", "3", "0.22", "1.04"},
        {"rates zero", 2, false, true, "34.50", "999.00", "0", "0", "0", "0"},
        {"rates zero 3", 3, false, true, "34.50", "999.00", "0", "0", "0", "0"},
        {"unknown", 0, false, std::nullopt, "0", "0", "0", "0", "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The values 7 and 8 match no expected result, so old values that were merely left
        // standing would show up.
        const PisCofinsValues in{dec("0.65"), dec("3"), dec("34.50"), dec("999.00"), dec("7"), dec("8")};
        const PisCofinsOutcome out = calculaPisCofins(c.tipo, in);
        EXPECT_EQ(out.ratesEditable, c.ratesOpen);
        EXPECT_EQ(out.situacaoEditable, c.situationOpen);
        EXPECT_EQ(out.values.basePis, dec(c.basePis));
        EXPECT_EQ(out.values.baseCofins, dec(c.baseCofins));
        EXPECT_EQ(out.values.aliquotaPis, dec(c.ratePis));
        EXPECT_EQ(out.values.aliquotaCofins, dec(c.rateCofins));
        // The expected figure is rounded to two places first, because the comparison is by text
        // and the table writes zero as "0".
        EXPECT_EQ(out.values.valorPis.toString(), dec(c.pis).rounded(2).toString());
        EXPECT_EQ(out.values.valorCofins.toString(), dec(c.cofins).rounded(2).toString());
    }
}

// The CFOP and its name come from the chosen parameter with or without Simples. Simples then sets
// situation 090 with the description passed in and empties rate and reduction, even when there is
// no candidate; outside Simples a missing candidate leaves all typed values as they are.
TEST(CteTaxes, TheParameterGivesCfopAlwaysAndTheRestOutsideSimples)
{
    const IcmsParameter chosen{
        6353, QStringLiteral("INTERESTADUAL"), QStringLiteral("00"), QStringLiteral("TRIB"), dec("12"), dec("5")};
    const IcmsParameterValues typed{
        5353, QStringLiteral("DENTRO"), QStringLiteral("20"), QStringLiteral("RED"), dec("7"), dec("10")};
    struct Case {
        const char* name;
        bool simples;
        std::optional<IcmsParameter> chosen;
        IcmsParameterValues expected;
    };
    const Case cases[] = {
        {"parameter",
         false,
         chosen,
         {6353, QStringLiteral("INTERESTADUAL"), QStringLiteral("00"), QStringLiteral("TRIB"), dec("12"), dec("5")}},
        {"Simples",
         true,
         chosen,
         {6353, QStringLiteral("INTERESTADUAL"), QStringLiteral("090"), QStringLiteral("SIMPLES"), {}, {}}},
        {"no candidate", false, std::nullopt, typed},
        {"Simples, no candidate",
         true,
         std::nullopt,
         {5353, QStringLiteral("DENTRO"), QStringLiteral("090"), QStringLiteral("SIMPLES"), {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a fresh copy of the typed values, since applyIcmsParameter
        // changes its argument in place.
        IcmsParameterValues v = typed;
        applyIcmsParameter(v, c.simples, QStringLiteral("SIMPLES"), c.chosen);
        EXPECT_EQ(v.cfop, c.expected.cfop);
        EXPECT_EQ(v.nomeCfop, c.expected.nomeCfop);
        EXPECT_EQ(v.situacao, c.expected.situacao);
        EXPECT_EQ(v.descricaoSituacao, c.expected.descricaoSituacao);
        EXPECT_EQ(v.aliquota, c.expected.aliquota);
        EXPECT_EQ(v.reducao, c.expected.reducao);
    }
}

// The current year itself counts, and later years are ignored: with 2024, 2025 and 2027 on file
// and 2026 asked for, the share is the 80 of 2025. When no row qualifies the result is empty, not
// zero.
TEST(CteTaxes, TheTransitionalYearIsTheLatestNotAfterTheServersYear)
{
    // The year is passed in, so the result does not depend on the clock of the machine running the
    // test.
    const int year = 2026;
    const struct {
        const char* name;
        QList<TransitionalYear> rows;
        std::optional<Decimal> share;
    } cases[] = {
        {"two back, one back, one ahead",
         {{year - 2, dec("60")}, {year - 1, dec("80")}, {year + 1, dec("100")}},
         dec("80")},
        {"this year", {{year - 1, dec("80")}, {year, dec("100")}}, dec("100")},
        {"only a future year", {{year + 1, dec("100")}}, std::nullopt},
        {"none", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(show(transitionalShare(c.rows, year)), show(c.share));
    }
}
