/*
 * Computes the CTe's tax values from plain inputs, without window or database. The ICMS and
 * PIS/COFINS rules return an outcome for the caller to apply, while the carrier defaults and the
 * ICMS parameter are written straight into the values passed in. Every percentage goes through
 * percentOf, so rounding is the same throughout.
 */
#include "cte/editor/cte_taxes.h"

namespace cte::taxes {

namespace {
const Decimal kHundredth = Decimal::fromUnits(1, 2);
}

Decimal RedondaValores(int Casas, const Decimal& Vr) { return Vr.rounded(Casas, Decimal::Rounding::HalfEven); }

// The product is rounded only at the end, a half going to the even cent: 100.50 at 5 is 5.025 and
// gives 5.02, while 100.70 at 5 is 5.035 and gives 5.04.
Decimal percentOf(const Decimal& base, const Decimal& rate) { return RedondaValores(2, base * rate * kHundredth); }

IcmsOutcome configuraCamposICMS(const IcmsInput& in)
{
    IcmsOutcome out;
    out.baseEditable = in.tipoCte == 1;
    if (in.origem == QLatin1String("I") || in.fechado != 0)
        out.baseZeroEnabled = false;
    else
        out.baseZeroEnabled = in.tipoTributacao != 1;

    // Working copies follow the zeros written below, so the ICMS value at the end is computed on
    // the new figures and not on the input's.
    Decimal base = in.base, aliquota = in.aliquota, reducao = in.reducao;
    const Decimal zero;
    switch (in.tipoTributacao) {
    case 1:
        out.aliquotaEditable = true;
        out.reducaoEditable = in.tipoReducao != 0;
        // Column values are set only while editing; otherwise the outcome carries just the state
        // of the inputs.
        if (in.editing) {
            if (!out.reducaoEditable)
                out.reducao = reducao = zero;
            out.baseZero = 0;
        }
        break;
    default:
        // 2 and 3 keep the situation open, any other type closes it; the Simples rule below decides it
        // in the end for both.
        if (in.editing) {
            out.base = base = zero;
            out.aliquota = aliquota = zero;
            out.reducao = reducao = zero;
            out.valor = zero;
        }
        break;
    }
    out.situacaoEditable = !in.simples;
    if (in.editing)
        out.valor = percentOf(base, aliquota);
    return out;
}

Decimal reducedBase(const Decimal& unreduced, const Decimal& reducao)
{
    // For 1000.00 reduced by 33.33 the reduction is 333.30 and the result 666.70.
    return unreduced - percentOf(unreduced, reducao);
}

PisCofinsOutcome calculaPisCofins(int tipoTributacao, const PisCofinsValues& current)
{
    PisCofinsOutcome out;
    PisCofinsValues& v = out.values;
    v = current;
    const Decimal zero;
    switch (tipoTributacao) {
    case 1:
        out.situacaoEditable = true;
        out.ratesEditable = true;
        break;
    case 2:
    case 3:
        out.situacaoEditable = true;
        // The bases stay; with both rates 0 the computation after the switch gives 0 again.
        v.aliquotaPis = v.valorPis = v.aliquotaCofins = v.valorCofins = zero;
        break;
    // An unknown type clears the bases as well, and leaves situacaoEditable empty.
    default: v = PisCofinsValues{}; break;
    }
    v.valorPis = percentOf(v.basePis, v.aliquotaPis);
    v.valorCofins = percentOf(v.basePis, v.aliquotaCofins);
    return out;
}

void buscaPisCofinsTransportadora(QString& situacao, PisCofinsValues& values, const Decimal& valorServico,
                                  const std::optional<CarrierPisCofins>& carrier)
{
    // A situation already filled in keeps its rates and bases; one of blanks only counts as empty.
    if (!situacao.trimmed().isEmpty() || !carrier)
        return;
    situacao = carrier->situacao;
    values.aliquotaPis = carrier->aliquotaPis;
    values.aliquotaCofins = carrier->aliquotaCofins;
    values.basePis = values.baseCofins = RedondaValores(2, valorServico);
    // Cleared first, so a total of 0 or below leaves both values at 0 although the bases take that
    // total.
    values.valorPis = values.valorCofins = Decimal();
    if (valorServico.sign() > 0) {
        values.valorPis = percentOf(values.basePis, values.aliquotaPis);
        values.valorCofins = percentOf(values.baseCofins, values.aliquotaCofins);
    }
}

void applyIcmsParameter(IcmsParameterValues& values, bool simples, const QString& descricao090,
                        const std::optional<IcmsParameter>& chosen)
{
    // Comes before the check for a candidate, so "090" and the zero rates are set even when none
    // was found. The second check of simples then keeps the candidate from overwriting them.
    if (simples) {
        values.situacao = QStringLiteral("090");
        values.descricaoSituacao = descricao090;
        values.aliquota = values.reducao = Decimal();
    }
    if (!chosen)
        return;
    values.cfop = chosen->cfop;
    values.nomeCfop = chosen->nomeCfop;
    if (simples)
        return;
    values.situacao = chosen->situacao;
    values.descricaoSituacao = chosen->descricaoSituacao;
    values.aliquota = chosen->aliquota;
    values.reducao = chosen->reducao;
}

std::optional<Decimal> transitionalShare(const QList<TransitionalYear>& rows, int ano)
{
    const TransitionalYear* best = nullptr;
    // The rows may come in any order: with 2016, 2017 and 2019, the year 2018 takes 2017. Of two
    // rows for the same year the first one stays.
    for (const TransitionalYear& r : rows)
        if (r.ano <= ano && (!best || r.ano > best->ano))
            best = &r;
    if (!best)
        return std::nullopt;
    return best->percDestino;
}

} // namespace cte::taxes
