#pragma once
// The net value of a payable title as the editor shows it: what it costs to pay it today.
#include "platform/db/decimal.h"
#include <QDate>
#include <QString>

namespace finance {

// The values of a title row the net value reads; an invalid date is an empty one.
struct ValoresTitulo {
    bool liquidado = false; // DATA_BAIXA filled
    db::Decimal valor, abatimento, multa, moraDiaria, valorJuros, desconto, descontoDiario, taxaBoleto;
    QString tipoDesconto; // DESC_TIPO_DESCONTO: "%" or "$"
    QDate vencimentoOriginal;
    QDate dataDesconto;
};

// 0 for a settled title. Otherwise the value (less the abatement), with the fine and the late charge per day
// once the first due date has passed (on a Monday a Saturday or Sunday due date counts as that Monday; no due
// date counts as 30/12/1899), the interest value, less the fixed discount while its date has not passed
// ("%" of the value) or the daily discount for the days before the due date — with an abatement only one of
// the two, the fixed one first — plus the slip fee. No rounding.
db::Decimal CalculaValorLiquidoTitulo(const ValoresTitulo& v, const QDate& hoje);

} // namespace finance
