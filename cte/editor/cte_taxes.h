#pragma once
// The CTe's tax rules without a window: which inputs open for a tax situation, which columns become 0 and
// the ICMS, PIS and COFINS values, the base reduction, the carrier's PIS/COFINS defaults, the ICMS parameter
// chosen for a CTe and the transitional sharing of the interstate difference. Amounts are exact decimals
// (null read as 0); each computed amount is rounded once to cents, halves to even.
#include "platform/db/decimal.h"
#include <QList>
#include <QString>
#include <optional>

namespace cte::taxes {

using db::Decimal;

// Vr rounded at Casas places, halves to even.
Decimal RedondaValores(int Casas, const Decimal& Vr);
// base × rate ÷ 100, rounded to cents.
Decimal percentOf(const Decimal& base, const Decimal& rate);

// ---- ICMS

// What the ICMS rules read of the CTe and of its situation (codigo_tipo_tributacao and
// codigo_tipo_reducao; both 0 for an unknown situation).
struct IcmsInput {
    int tipoCte = 0;
    QString origem;
    int fechado = 0;
    bool simples = false;
    bool editing = true; // the row is open and being edited or inserted
    int tipoTributacao = 0;
    int tipoReducao = 0;
    Decimal base, aliquota, reducao;
};

// The inputs' state and the columns written (empty: the column is left as it is).
struct IcmsOutcome {
    bool baseEditable = false;
    bool baseZeroEnabled = false;
    bool situacaoEditable = false;
    bool aliquotaEditable = false;
    bool reducaoEditable = false;
    std::optional<Decimal> base, aliquota, reducao, valor;
    std::optional<int> baseZero;
};

IcmsOutcome configuraCamposICMS(const IcmsInput& in);

// The reduced base: the unreduced base less reduction × unreduced ÷ 100 (rounded to cents).
Decimal reducedBase(const Decimal& unreduced, const Decimal& reducao);

// ---- PIS/COFINS

struct PisCofinsValues {
    Decimal aliquotaPis, aliquotaCofins, basePis, baseCofins, valorPis, valorCofins;
    bool operator==(const PisCofinsValues&) const = default;
};

struct PisCofinsOutcome {
    bool ratesEditable = false;
    // Opened for taxed and rate-less types; an unknown type leaves the situation field as it is.
    std::optional<bool> situacaoEditable;
    PisCofinsValues values;
};

// By the situation's codigo_tipo_tributacao (0 when unknown). Both values are computed on the PIS base.
PisCofinsOutcome calculaPisCofins(int tipoTributacao, const PisCofinsValues& current);

// The carrier's PIS/COFINS settings (rates null read as 0).
struct CarrierPisCofins {
    QString situacao;
    Decimal aliquotaPis, aliquotaCofins;
};

// For an empty situation and a carrier that issues CTe: its situation and rates, the service total as both
// bases and, for a total above 0, the two values. Otherwise nothing changes.
void buscaPisCofinsTransportadora(QString& situacao, PisCofinsValues& values, const Decimal& valorServico,
                                  const std::optional<CarrierPisCofins>& carrier);

// ---- ICMS parameters

// One candidate of the parameter look-up, with its looked-up names.
struct IcmsParameter {
    int cfop = 0;
    QString nomeCfop;
    QString situacao;
    QString descricaoSituacao;
    Decimal aliquota, reducao;
};

// The values the look-up fills (CFOP 0: no CFOP).
struct IcmsParameterValues {
    int cfop = 0;
    QString nomeCfop;
    QString situacao;
    QString descricaoSituacao;
    Decimal aliquota, reducao;
    bool operator==(const IcmsParameterValues&) const = default;
};

// The Simples regime gives the situation "090" (its description given) with rates 0; the first candidate, in
// the look-up's order, gives the CFOP and its name, and outside the Simples regime its situation and rates.
// No candidate: the rest stays.
void applyIcmsParameter(IcmsParameterValues& values, bool simples, const QString& descricao090,
                        const std::optional<IcmsParameter>& chosen);

// ---- transitional sharing

struct TransitionalYear {
    int ano = 0;
    Decimal percDestino;
};

// The destination's share of the row with the greatest year not after `ano`; none when every row is later.
std::optional<Decimal> transitionalShare(const QList<TransitionalYear>& rows, int ano);

} // namespace cte::taxes
